#pragma once

#include "effects/framework/SoundingNotes.h"
#include "effects/framework/StatefulMidiEffectProcessor.h"

#include <atomic>

// A stateful MIDI effect that ends what it started: it follows the notes it
// sends, and after a reset, a transport stop or a loop wrap it opens its next
// block with a note-off for each of them; releaseSoundingNotes does the same
// at once for a bypass or a removal. Subclasses write renderMidi and say in
// forgetNotes what they drop with the released notes.
template <typename State> class NoteReleasingMidiEffect : public StatefulMidiEffectProcessor<State>
{
public:
    void processMidi (juce::MidiBuffer& midi, double bpm, double positionBeats, int numSamples) final
    {
        const bool release = releaseRequested.exchange (false, std::memory_order_acq_rel);
        if (release)
        {
            releaseBuffer.clear();
            sounding.releaseAll (releaseBuffer, 0);
            forgetNotes();
        }

        renderMidi (midi, bpm, positionBeats, numSamples);
        sounding.track (midi);

        if (release && !releaseBuffer.isEmpty())
        {
            // The note-offs go first, before anything the block starts.
            releaseBuffer.addEvents (midi, 0, -1, 0);
            midi.swapWith (releaseBuffer);
        }
    }

    void setTransportInfo (const TransportInfo& info) override
    {
        const bool stopped = wasPlaying && !info.playing;
        const bool looped = wasPlaying && info.playing && info.beatPosition + 1.0e-9 < lastBeat;
        if (info.mainPass)
        {
            if (stopped || looped)
                requestRelease();
            wasPlaying = info.playing;
            lastBeat = info.beatPosition;
        }
    }

    void releaseSoundingNotes (juce::MidiBuffer& out, int samplePosition) override
    {
        sounding.releaseAll (out, samplePosition);
        forgetNotes();
    }

    int soundingNoteCount() const noexcept { return sounding.total(); }

protected:
    virtual void renderMidi (juce::MidiBuffer& midi, double bpm, double positionBeats, int numSamples) = 0;
    // Audio thread: drop held-note bookkeeping (stacks, queued note events).
    virtual void forgetNotes() = 0;

    void requestRelease() noexcept { releaseRequested.store (true, std::memory_order_release); }

    // Message thread, before the effect runs: room for the release block.
    void reserveReleaseBuffer (int bytes) { releaseBuffer.ensureSize ((size_t)bytes); }

private:
    SoundingNotes sounding;
    juce::MidiBuffer releaseBuffer;
    std::atomic<bool> releaseRequested{false};
    bool wasPlaying = false;
    double lastBeat = 0.0;
};
