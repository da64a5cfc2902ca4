#pragma once

#include "effects/processors/HumanizerMidiState.h"
#include "effects/processors/ScaleChordMidiState.h"
#include "widgets/EditorControls.h"
#include "widgets/ModulatableSlotComponent.h"

#include <array>

// Two MIDI-effect panels whose paints carry their own marks. Each holds its
// effect's state record: setState writes the controls without reporting, an
// edit reports the whole state once through onStateChanged; controls grey
// while the slot is bypassed and hide while it is collapsed.

// The humanizer's three columns (timing, velocity, length), divided by two
// faint lines while expanded.
class HumanizerMidiEffect : public InternalMidiEffectComponent
{
public:
    HumanizerMidiEffect();

    // The dividers' x positions in the content area.
    std::array<int, 2> dividerXs() const;

    juce::String getEffectTypeId() const override { return "midi_humanizer"; }
    int getPanelWidth() const override { return 270; }
    juce::var getState() const override { return record.toVar(); }
    void setState (const juce::var& state) override;
    juce::var getDefaultState() const override { return HumanizerMidiState{}.toVar(); }
    EditorControls* getEditorControls() override { return &controls; }

    void paint (juce::Graphics&) override;
    void resized() override;

protected:
    void updateEnabledStates() override;

private:
    HumanizerMidiState record;
    EditorControls controls{*this};
};

// The key and chord panel: below its title an octave keyboard that marks the
// root and the tones of the chosen scale.
class ScaleChordMidiEffect : public InternalMidiEffectComponent
{
public:
    ScaleChordMidiEffect();

    juce::String getEffectTypeId() const override { return "midi_scale_chord"; }
    int getPanelWidth() const override { return 340; }
    juce::var getState() const override { return record.toVar(); }
    void setState (const juce::var& state) override;
    juce::var getDefaultState() const override { return ScaleChordMidiState{}.toVar(); }
    EditorControls* getEditorControls() override { return &controls; }
    void resized() override;

    // The key from the effect's state (semitones above the root).
    void setScale (int rootKey, const int* semitones, int count);
    int getRootKey() const noexcept { return rootKey; }
    bool isInScale (int pitchClass) const noexcept;

    // The keyboard's keys in panel coordinates, by pitch class (C = 0);
    // black keys lie over the white ones.
    juce::Rectangle<int> keyBounds (int pitchClass) const;
    juce::Rectangle<int> keyboardArea() const;

    void paint (juce::Graphics&) override;
    void paintKeyboard (juce::Graphics&);

protected:
    void updateEnabledStates() override;

private:
    void showScale();
    int rootKey = 0;
    std::array<bool, 12> inScale{};
    ScaleChordMidiState record;
    EditorControls controls{*this};
};
