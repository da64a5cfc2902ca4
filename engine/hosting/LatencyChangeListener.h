#pragma once

#include "engine/HostAudioProcessor.h"

// Hears every hosted plug-in; a plug-in may report from any thread, so a
// latency change only triggers the asynchronous refresh on the message thread.
struct HostAudioProcessor::LatencyChangeListener final : juce::AudioProcessorListener, juce::AsyncUpdater
{
    explicit LatencyChangeListener (HostAudioProcessor& e) : engine (e) {}
    ~LatencyChangeListener() override { cancelPendingUpdate(); }

    void audioProcessorParameterChanged (juce::AudioProcessor*, int, float) override {}
    void audioProcessorChanged (juce::AudioProcessor*, const ChangeDetails& details) override
    {
        if (details.latencyChanged)
            triggerAsyncUpdate();
    }
    void handleAsyncUpdate() override { engine.refreshLatencyPlanIfChanged(); }

    HostAudioProcessor& engine;
};
