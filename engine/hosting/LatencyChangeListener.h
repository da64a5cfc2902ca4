#pragma once

#include "engine/HostAudioProcessor.h"

// Refreshes the latency plan on the message thread once a listener asked for it.
struct HostAudioProcessor::LatencyRefreshUpdater final : juce::AsyncUpdater
{
    explicit LatencyRefreshUpdater (HostAudioProcessor& e) : engine (e) {}
    ~LatencyRefreshUpdater() override { cancelPendingUpdate(); }

    void handleAsyncUpdate() override { engine.refreshLatencyPlanIfChanged(); }

    HostAudioProcessor& engine;
};

// Hears every hosted plug-in; a plug-in may report from any thread, so a
// latency change only triggers the updater.
struct HostAudioProcessor::LatencyChangeListener final : juce::AudioProcessorListener
{
    explicit LatencyChangeListener (LatencyRefreshUpdater& u) : updater (u) {}

    void audioProcessorParameterChanged (juce::AudioProcessor*, int, float) override {}
    void audioProcessorChanged (juce::AudioProcessor*, const ChangeDetails& details) override
    {
        if (details.latencyChanged)
            updater.triggerAsyncUpdate();
    }

    LatencyRefreshUpdater& updater;
};
