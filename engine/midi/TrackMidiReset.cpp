/*
 * Silences hosted plugins by rendering a short block of reset messages through them, and ends the
 * notes of MIDI effects that have left a track's chain. The reset messages are either a stored
 * set, replaced under the engine lock, or channel mode messages built on the spot. A track's reset
 * request is taken once per flag: its hosted MIDI effects are rendered first, then its instrument.
 * Removed effects are found by comparing each track's chain with the one seen last, and their
 * closing notes go to a per-track buffer and the router outbox. All working buffers live in the
 * shared render state.
 */
#include "engine/HostAudioProcessor.h"

#include "Common/RenderPathGuard.h"
#include "engine/midi/MidiEffectChainRender.h"
#include "engine/mixing/MixingRoutines.h"
#include "engine/render/InstrumentStage.h"
#include "engine/render/RenderState.h"

#include <algorithm>

// Resets of hosted instruments and MIDI effects, and the notes that MIDI
// effects leave behind when they are taken out of a chain.

void HostAudioProcessor::setInstrumentResetMidi (const juce::MidiBuffer& data)
{
    Virodad::warnIfOnRenderPath ("HostAudioProcessor::setInstrumentResetMidi");
    const juce::ScopedLock sl (engineLock);
    instrumentResetMidi = data;
    instrumentResetMidiSet = true;
    // Grown here, under the lock, so that the copy in fillResetMidi finds room for the stored
    // bytes without allocating.
    render->resetMidi.ensureSize ((size_t)data.data.size() + 1024);
}

// The flag decides, not the content: a stored buffer without events counts as set and yields no
// messages, rather than the channel mode ones. The length of -1 takes the stored events to their
// end.
void HostAudioProcessor::fillResetMidi (juce::MidiBuffer& buffer, bool useStoredResetData) const noexcept
{
    buffer.clear();
    if (useStoredResetData && instrumentResetMidiSet)
        buffer.addEvents (instrumentResetMidi, 0, -1, 0);
    else
        Virodad::addChannelModeMessages (buffer, 0, true, 0);
}

bool HostAudioProcessor::resetHostedInstrument (Track& track, bool useStoredResetData) noexcept
{
    auto* plugin = track.hostedInstrument;
    auto& r = *render;
    if (plugin == nullptr || track.instrumentCrashed.load (std::memory_order_acquire) || plugin->isSuspended())
        return false;

    const int length = std::min (r.resetAudio.getNumSamples(), 64);
    // With 2 inputs, 6 outputs and 4 track channels this gives 6; if resetAudio holds fewer, the
    // reset is refused rather than rendered with too few channels.
    const int channels = std::max ({2, plugin->getTotalNumInputChannels(), plugin->getTotalNumOutputChannels(),
                                    (int)track.instrumentOutputChannels.load (std::memory_order_relaxed)});
    if (length < 1 || channels > r.resetAudio.getNumChannels())
        return false;

    // Cleared only once the reset is certain to be tried, so the early returns above leave a
    // requested flush pending.
    track.flushRequested.store (false, std::memory_order_release);
    juce::AudioBuffer<float> audio (r.resetAudio.getArrayOfWritePointers(), channels, length);
    audio.clear();
    fillResetMidi (r.resetMidi, useStoredResetData);
    if (!Virodad::renderHostedPluginGuarded (*plugin, audio, r.resetMidi))
    {
        // The check at the top then keeps later resets away from this instrument.
        track.instrumentCrashed.store (true, std::memory_order_release);
        return false;
    }
    return true;
}

void HostAudioProcessor::serveTrackResetRequests (const BlockTransport& transport) noexcept
{
    // Requests stay set during offline rendering and are served by the next block that is not
    // offline.
    if (transport.offline)
        return;

    auto& r = *render;
    for (int t = 0; t < maxTracks; ++t)
    {
        auto* track = getTrack (t);
        // Looked at first without a write: an exchange on every track costs a locked write each.
        if (track == nullptr || !track->resetRequested.load (std::memory_order_relaxed)
            || !track->resetRequested.exchange (false, std::memory_order_acq_rel))
            continue;

        // Hosted MIDI effects take the reset messages first, their output unheard.
        if (const auto* chain = track->midiChain.readForAudio())
            for (const auto& entry : chain->entries)
            {
                auto* slot = entry.slot;
                if (slot == nullptr || slot->isBuiltIn || slot->hostedPlugin == nullptr || slot->crashed ||
                    !slot->hostedPlugin->acceptsMidi())
                    continue;
                const int length = std::min (slot->scratch.getNumSamples(), 64);
                if (slot->scratch.getNumChannels() == 0 || length < 1)
                    continue;
                juce::AudioBuffer<float> audio (slot->scratch.getArrayOfWritePointers(), slot->scratch.getNumChannels(),
                                                length);
                audio.clear();
                // Refilled for every effect, because a plugin may replace the buffer's content
                // with its own output.
                fillResetMidi (r.resetMidi, true);
                if (!Virodad::renderHostedPluginGuarded (*slot->hostedPlugin, audio, r.resetMidi))
                    slot->crashed = true;
            }

        // The result is dropped: the request is already taken, so a refused reset is not tried
        // again.
        resetHostedInstrument (*track, true);
    }
}

void HostAudioProcessor::releaseRemovedMidiEffects (const EngineGraphSnapshot* graph) noexcept
{
    auto& r = *render;
    for (int t = 0; t < maxTracks; ++t)
    {
        const auto* track = getTrack (t);
        const auto* now = track != nullptr ? track->midiChain.readForAudio() : nullptr;
        // A reference, so the assignment at the loop's end updates the stored pointer for the next
        // block.
        auto& seen = r.seenMidiChain[(size_t)t];
        if (seen == now)
            continue;

        // The chain seen last block is still alive in the block after its
        // replacement, and so are the slots retired with it.
        if (seen != nullptr)
            for (const auto& old : seen->entries)
            {
                if (old.slot == nullptr)
                    continue;
                // Matched by slot, not position: going from A, B, C to C, A releases only B.
                // Without a current chain every old slot is released.
                const bool kept = now != nullptr && std::any_of (now->entries.begin(), now->entries.end(),
                                                                 [&] (const auto& e) { return e.slot == old.slot; });
                if (kept)
                    continue;

                Virodad::MidiRouterOutbox outbox;
                outbox.events = r.routerOutbox[(size_t)t].data();
                outbox.capacity = (int)r.routerOutbox[(size_t)t].size();
                outbox.count = &r.routerOutboxCount[(size_t)t];
                outbox.graph = graph;
                Virodad::releaseMidiEffectNotes (*old.slot, r.releasedMidi[(size_t)t], t, outbox);
            }
        // Stored even when null, so each change is handled once and the old chain is not read in a
        // later block.
        seen = now;
    }
}

// The outbox only points into the render state and the scratch, so both must outlive it. Events
// and count are those releaseRemovedMidiEffects writes to for the same track, but here device
// output is connected too.
Virodad::MidiRouterOutbox HostAudioProcessor::routerOutboxOf (int t, TrackRenderScratch& scratch,
                                                              const EngineGraphSnapshot* graph) noexcept
{
    auto& r = *render;
    Virodad::MidiRouterOutbox outbox;
    outbox.events = r.routerOutbox[(size_t)t].data();
    outbox.capacity = (int)r.routerOutbox[(size_t)t].size();
    outbox.count = &r.routerOutboxCount[(size_t)t];
    outbox.deviceOut = &scratch;
    outbox.graph = graph;
    return outbox;
}

juce::MidiBuffer& HostAudioProcessor::releasedMidiOf (int t) noexcept
{
    // An index out of range lands on the nearest track: -1 gives track 0, maxTracks gives the
    // last.
    return render->releasedMidi[(size_t)std::clamp (t, 0, maxTracks - 1)];
}
