#pragma once

#include "engine/TrackContent.h"

#include <juce_audio_basics/juce_audio_basics.h>

#include <memory>

namespace VirodadStore
{
// The processed audio of a sample clip as the sync builds it: rendered from
// the clip's source audio by its edit operations and flags (without pitch
// edits; those are rendered afterwards in the background), then installed
// under the track's contents lock. None of these takes a lock.
struct ProcessedClipAudio
{
    std::shared_ptr<const juce::AudioBuffer<float>> audio;
    double sampleRate = 44100.0;
    double lengthSeconds = 0.0;
    bool hasAudio = false;
};

// Everything that shapes the processed audio before pitch edits, as one text.
juce::String clipProcessingSignature (const TrackContent& clip);

// Reads the clip's sample file into its source audio; false (clip unchanged)
// when it is not a sample clip, the file is missing, unreadable, empty or too long.
bool loadClipSourceFromFile (TrackContent& clip);

// Copies a decoded buffer in as the clip's source audio; false for an empty one.
bool setClipSourceAudio (TrackContent& clip, const juce::AudioBuffer<float>& audio, double sampleRate);

ProcessedClipAudio renderProcessedClipAudio (const TrackContent& clip);
void adoptProcessedClipAudio (TrackContent& clip, const ProcessedClipAudio& processed);

// Pitch edits that change anything audible.
bool pitchEditsActive (const juce::var& pitchEdits);

// The pending-render guard: a ticket is current until the clip is edited.
juce::uint64 beginClipPitchRender (TrackContent& clip);
bool adoptClipPitchRender (TrackContent& clip, juce::uint64 ticket, const juce::String& signature,
                           const std::shared_ptr<const juce::AudioBuffer<float>>& base,
                           const std::shared_ptr<const juce::AudioBuffer<float>>& pitched);
} // namespace VirodadStore
