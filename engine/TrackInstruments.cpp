/*
 * Swaps the instrument hosted on a track. The new instance is configured and prepared outside
 * engineLock, the track's pointer and state are exchanged under it, and the old instance is
 * released and destroyed after it, so slow plug-in calls on either instance stay out of the locked
 * section. Each swap raises the track's serial, which lets a delayed fallback tell whether it
 * still concerns the current instrument.
 */
#include "engine/HostAudioProcessor.h"
#include "engine/hosting/LatencyChangeListener.h"
#include "engine/hosting/PluginBuses.h"

#include "Common/RenderPathGuard.h"
#include "plugins/PluginInstanceLifetime.h"

namespace
{
// In milliseconds. The log line in the fallback spells out 5s, so the two have to change together.
constexpr int loadingPendingFallbackMs = 5000;
}

void HostAudioProcessor::setCurrentTrack (int index) noexcept
{
    // An index out of range is clamped to the nearest track and not rejected: -1 selects track 0.
    currentTrackIndex.store (juce::jlimit (0, maxTracks - 1, index), std::memory_order_relaxed);
}

void HostAudioProcessor::setInstrument (std::unique_ptr<juce::AudioPluginInstance> instance)
{
    setTrackInstrument (currentTrackIndex, std::move (instance));
}

void HostAudioProcessor::setTrackInstrument (int trackIndex, std::unique_ptr<juce::AudioPluginInstance> instance)
{
    Virodad::warnIfOnRenderPath ("HostAudioProcessor::setInstrument");
    juce::Logger::writeToLog ("[INSTRUMENT] setInstrument called for track " + juce::String (trackIndex) + " with " +
                              (instance != nullptr ? instance->getName() : juce::String ("null")));

    auto* track = getTrack (trackIndex);
    if (track == nullptr)
        return; // the instance is deleted with the argument

    // Read now because the instance pointer is empty after the swap, while the final log line
    // still needs the name.
    const juce::String name = instance != nullptr ? instance->getName() : juce::String();
    // A lower bound: the count can only grow from here. With 2 scratch channels, a plug-in
    // reporting 6 and then 16 once its aux buses are on, it ends at 16.
    int channels = renderScratchChannels;

    // Preparation happens before the lock: the audio thread keeps rendering
    // the outgoing instrument meanwhile.
    if (instance != nullptr)
    {
        const int largest = Virodad::largestHostedBlock (currentBlockSize);
        instance->setPlayHead (this);
        Virodad::setMainOutputBusStereo (*instance);
        channels = std::max (renderScratchChannels, Virodad::pluginOutputChannelCount (*instance));

        juce::Logger::writeToLog ("[PluginLoad] >>> setInstrument::setPlayConfigDetails (maxBs=" +
                                  juce::String (largest) + " outCh=" + juce::String (channels) + ")");
        instance->setPlayConfigDetails (0, channels, currentSampleRate, largest);
        juce::Logger::writeToLog ("[PluginLoad] <<< setInstrument::setPlayConfigDetails");

        // Enabling aux buses can change the channel count, so it is asked for again before
        // prepareToPlay and before the scratch buffers are sized.
        if (Virodad::enableInstrumentAuxOutputBuses (*instance))
            channels = std::max (channels, Virodad::pluginOutputChannelCount (*instance));

        // Without a known sample rate there is nothing valid to prepare with, so the instance is
        // only configured.
        if (currentSampleRate > 0.0)
        {
            juce::Logger::writeToLog ("[PluginLoad] >>> setInstrument::prepareToPlay (sr=" +
                                      juce::String (currentSampleRate) + " maxBs=" + juce::String (largest) + ")");
            instance->prepareToPlay (currentSampleRate, largest);
            juce::Logger::writeToLog ("[PluginLoad] <<< setInstrument::prepareToPlay");
        }
    }

    // Must precede the swap: the moment the track points to the new instrument, rendering may need
    // this many channels.
    ensureRenderScratchWideCapacity (channels);

    // Remembered here because release() below empties instance, after which a null test would give
    // the wrong answer.
    const bool given = instance != nullptr;
    const bool pending = given && expectInstrumentEditor.load();
    juce::AudioPluginInstance* previous = nullptr;
    bool previousCrashed = false;
    uint64_t serial = 0;
    juce::String previousName;
    {
        const juce::ScopedLock sl (engineLock);
        // Ownership moves into the track's raw pointer and the old pointer comes out; from here
        // this method must dispose of previous.
        previous = std::exchange (track->hostedInstrument, instance.release());
        previousName = previous != nullptr ? track->instrumentName : juce::String();
        // Read before the flag is reset below, since it describes the outgoing instrument and
        // decides whether that one may still be called.
        previousCrashed = track->instrumentCrashed.load();

        track->instrumentName = name;
        track->instrumentOutputChannels.store (given ? channels : 2);
        captureInstrumentAuxBusGeometry (track->hostedInstrument, *track);
        track->instrumentCrashed.store (false);
        track->instrumentCrashReported.store (false);
        track->instrumentLoadingPending.store (pending);
        track->instrumentPrepared.store (given);
        track->hostedInstrumentDescription =
            given ? track->hostedInstrument->getPluginDescription() : juce::PluginDescription();
        // fetch_add returns the old value, hence the + 1. If the serial was 4, the fallback
        // captures 5; another swap makes it 6 and the fallback then does nothing.
        serial = track->instrumentSerial.fetch_add (1) + 1;
        // Needs the new hostedInstrument in place, and has to run before the old one is destroyed
        // so that the bridge no longer points to it.
        track->ensureInstrumentBridge();
    }

    if (pending)
    {
        // Lifts the silence when the shell never opens the editor; a later
        // replacement makes this one harmless (the serial moved on).
        juce::Timer::callAfterDelay (
            loadingPendingFallbackMs,
            [trackIndex, track, serial, token = aliveToken]
            {
                // The token is tested first: track may be dereferenced only while the host
                // processor is alive.
                if (token == nullptr || !token->load() || track->instrumentSerial.load() != serial)
                    return;
                // exchange makes the log line appear only if the flag was still set, not when it
                // had been cleared in the meantime.
                if (track->instrumentLoadingPending.exchange (false))
                    juce::Logger::writeToLog (
                        "[HostAudioProcessor] instrumentLoadingPending fallback cleared on track " +
                        juce::String (trackIndex) + " - editor was not created within 5s");
            });
    }

    juce::Logger::writeToLog ("[INSTRUMENT] Track " + juce::String (trackIndex) +
                              " now has instrument: " + (name.isNotEmpty() ? name : juce::String ("(null)")) +
                              " (was: " + (previousName.isNotEmpty() ? previousName : juce::String ("(null)")) + ")");

    if (previous != nullptr)
    {
        // The listener comes off before destruction, for a crashed instance too.
        if (latencyListener != nullptr)
            previous->removeListener (latencyListener.get());
        // A crashed instance is never called again; the deleter quarantines it.
        if (!previousCrashed)
            previous->releaseResources();
        destroyPluginInstance (previous);
    }

    refreshLatencyPlanIfChanged();
}
