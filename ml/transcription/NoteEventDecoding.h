#pragma once

// Note-model posteriors to note events: onset peaks followed while the frame
// energy lasts, a sweep over the energy left, velocities and optional
// pitch-bend curves from the contour. Pure; runs on the conversion's thread.

#include <cstdint>
#include <vector>

namespace Virodad::AudioToMidi
{
// The stitched note-model output, frame-major: bin j of frame i at i*88 + j
// (MIDI pitch j + 21); contour bin j (27.5 Hz * 2^(j/36)) at i*264 + j.
struct ModelOutput
{
    std::int32_t frames = 0;
    std::vector<float> note, onset, contour;
};

struct DecodeSettings
{
    float onsetThreshold = 0.5f;
    float frameThreshold = 0.3f;
    std::int32_t minNoteLengthFrames = 11;
    std::int32_t energyToleranceFrames = 11;
    bool inferOnsets = true;
    bool sweepRemainingEnergy = true;
    bool includePitchBends = true;
    std::int32_t pitchBendToleranceBins = 25;
    std::int32_t minMidiPitch = 21, maxMidiPitch = 108;
};

struct NoteEvent
{
    std::int32_t pitch = 60;
    std::int32_t velocity = 100; // 1..127
    double startSeconds = 0.0, endSeconds = 0.0;
    std::vector<float> pitchBends; // semitones from pitch, one per frame; empty when off or dropped
};

std::vector<NoteEvent> decodeNotes (const ModelOutput& output, const DecodeSettings& settings);
} // namespace Virodad::AudioToMidi
