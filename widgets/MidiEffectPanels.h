#pragma once

#include "widgets/ModulatableSlotComponent.h"

#include <array>

// First forms of two MIDI-effect panels whose paints carry their own marks;
// their controls and state come with the effect editors.

// The humanizer's three columns (timing, velocity, length), divided by two
// faint lines while expanded.
class HumanizerMidiEffect : public InternalMidiEffectComponent
{
public:
    HumanizerMidiEffect();

    // The dividers' x positions in the content area.
    std::array<int, 2> dividerXs() const;

    void paint (juce::Graphics&) override;
};

// The key and chord panel: below its title an octave keyboard that marks the
// root and the tones of the chosen scale.
class ScaleChordMidiEffect : public InternalMidiEffectComponent
{
public:
    ScaleChordMidiEffect();

    // The owner sets the key from the effect's state (semitones above the root).
    void setScale (int rootKey, const int* semitones, int count);
    int getRootKey() const noexcept { return rootKey; }
    bool isInScale (int pitchClass) const noexcept;

    // The keyboard's keys in panel coordinates, by pitch class (C = 0);
    // black keys lie over the white ones.
    juce::Rectangle<int> keyBounds (int pitchClass) const;
    juce::Rectangle<int> keyboardArea() const;

    void paint (juce::Graphics&) override;
    void paintKeyboard (juce::Graphics&);

private:
    int rootKey = 0;
    std::array<bool, 12> inScale{};
};
