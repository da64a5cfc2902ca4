#pragma once

#include <juce_core/juce_core.h>

#include <vector>

namespace Virodad
{
// The parsed pitch edits of a sample clip.
struct PitchRenderPlan
{
    struct Note
    {
        int id = 0;
        juce::int64 startSample = 0;
        juce::int64 endSample = 0;
        double medianF0 = 0.0;   // detected pitch in Hz
        int targetMidi = -1;     // explicit target, -1 = none
        int autoTargetMidi = -1; // automatic scale target, -1 = none
        float offsetCents = 0.0f;
        float strength = -1.0f;       // negative = the plan's value
        float flatten = -1.0f;        // -1 or 0..1
        float vibratoKeep = -1.0f;    // -1 or 0..1
        int detectionOctaveShift = 0; // -3..3

        // The target as a fractional MIDI number, offset included.
        double targetPitch (int scaleMask) const noexcept;
    };

    bool enabled = true;
    int version = 1;
    juce::String renderSignature; // processing signature of the audio the notes were found on
    int keyRoot = 0;              // 0..11, 0 = C
    juce::String scaleId = "chromatic";
    float strength = 1.0f;    // 0..1
    float retuneMs = 80.0f;   // 0..1000
    float flatten = 0.15f;    // -1 (use strength) or 0..1
    float vibratoKeep = 1.0f; // 0..1
    bool correctAll = false;
    std::vector<Note> notes;

    // Whether rendering the plan would change anything audible.
    bool hasAudibleEdits() const noexcept;

    // The JSON object parsePitchEdits reads back to this plan; keys that
    // hold their unset value are left out.
    juce::var toVar() const;
};

// A value that is not an object gives a disabled plan; an object is read key
// by key with clamps, and a version above 1 disables the plan.
PitchRenderPlan parsePitchEdits (const juce::var& v);

// The pitch classes of a scale as 12 bits (bit 0 = C): "major" and "minor"
// rotated to the key, any other id all twelve.
int pitchScaleMask (const juce::String& scaleId, int keyRoot) noexcept;

// The in-scale semitone nearest a MIDI pitch (ties to the lower one).
int snapToScale (double midi, int scaleMask) noexcept;

// The scale note for a pitch, keeping the previous choice (when it is still
// in the scale) until the nearest note is closer by more than the margin, so
// an automatic target does not flip on a pitch near half-way.
int pickScaleNoteWithHysteresis (double midi, int scaleMask, int previous, double margin) noexcept;
} // namespace Virodad
