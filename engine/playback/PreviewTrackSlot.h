#pragma once

#include "engine/Track.h"

#include <juce_audio_basics/juce_audio_basics.h>

#include <atomic>
#include <memory>

namespace Virodad
{
// Owns a preview track taken out of the engine. Destroyed after the engine
// lock is released (message thread): a built-in instrument first renders one
// silent block with all notes off and all sound off on every channel, so its
// voices end, then the track goes.
class PreviewTrackHolder
{
public:
    PreviewTrackHolder() = default;
    explicit PreviewTrackHolder (std::unique_ptr<Track> t) : track (std::move (t)) {}
    PreviewTrackHolder (PreviewTrackHolder&&) = default;
    PreviewTrackHolder& operator= (PreviewTrackHolder&&) = delete;
    ~PreviewTrackHolder();

    Track* get() const noexcept { return track.get(); }

private:
    std::unique_ptr<Track> track;
};

// The temporary track of a track-preset preview. Hand-off: everything here
// is replaced under the engine lock, which the audio callback try-locks; the
// render reads it inside that lock. Retire rule: a replaced track leaves
// through `take` in a PreviewTrackHolder, destroyed after the lock.
struct PreviewTrackSlot
{
    PreviewTrackSlot();

    // Under the engine lock: the track (or none) leaves, the slot is empty.
    PreviewTrackHolder take();

    std::unique_ptr<Track> track;
    juce::MidiBuffer startNotes; // the notes the preview starts with
    std::atomic<bool> active{false};
    std::atomic<int64_t> remainingSamples{0};
    juce::AudioBuffer<float> workBuffer{2, 0};
    juce::MidiBuffer emptyMidi; // what the preview's effects receive, and its closing silence
    juce::AudioBuffer<float> tailScratch{2, 0};
};
} // namespace Virodad
