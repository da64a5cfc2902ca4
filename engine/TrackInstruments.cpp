#include "engine/HostAudioProcessor.h"

#include "Common/RenderPathGuard.h"
#include "plugins/PluginInstanceLifetime.h"

void HostAudioProcessor::setCurrentTrack (int index) noexcept
{
    currentTrackIndex = juce::jlimit (0, maxTracks - 1, index);
}

void HostAudioProcessor::setInstrument (std::unique_ptr<juce::AudioPluginInstance> instance)
{
    Virodad::warnIfOnRenderPath ("HostAudioProcessor::setInstrument");
    auto* track = getTrack (currentTrackIndex);
    if (track == nullptr)
        return;

    if (instance != nullptr)
    {
        const int block = std::max (currentBlockSize, 1);
        instance->setPlayHead (this);
        instance->setRateAndBufferSizeDetails (currentSampleRate, block * 4);
        instance->prepareToPlay (currentSampleRate, block * 4);
    }

    juce::AudioPluginInstance* previous = nullptr;
    bool previousCrashed = false;
    {
        const juce::ScopedLock sl (engineLock);
        previous = std::exchange (track->hostedInstrument, instance.release());
        previousCrashed = track->instrumentCrashed.exchange (false);
        track->instrumentPrepared.store (track->hostedInstrument != nullptr);
        track->hostedInstrumentDescription = track->hostedInstrument != nullptr
                                                 ? track->hostedInstrument->getPluginDescription()
                                                 : juce::PluginDescription();
    }

    // A crashed instance is never asked to release; the deleter keeps it.
    if (previous != nullptr && !previousCrashed)
        previous->releaseResources();
    destroyPluginInstance (previous);
}
