#pragma once

#include "effects/processors/HumanizerMidiState.h"
#include "effects/processors/ScaleChordMidiState.h"
#include "widgets/EditorControls.h"
#include "widgets/HumanizerSectionVisualizer.h"
#include "widgets/ScaleChordKeyboard.h"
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
    juce::String getDisplayName() const override { return "Humanizer"; }
    int getPreferredWidth() const override { return 270; }
    juce::var getState() const override { return record.toVar(); }
    void setState (const juce::var& state) override;
    juce::var getDefaultState() const override { return HumanizerMidiState{}.toVar(); }
    EditorControls* getEditorControls() override { return &controls; }

    void paint (juce::Graphics&) override;
    void resized() override;

    const HumanizerSectionVisualizer& getSectionVisualizer (int section) const { return previews[(size_t) section]; }
    const juce::Label& getSectionTitle (int section) const { return titles[(size_t) section]; }

protected:
    void updateEnabledStates() override;

private:
    // One column: its title, the randomness knob over the shift knob and,
    // when the column is tall enough, its preview at the bottom.
    void layoutSection (int section, juce::Rectangle<int> column);
    // Each preview takes its section's shift and amount, normalised, and the seed.
    void updateSectionVisualizers();
    void setControlsVisible (bool shown);
    HumanizerMidiState record;
    EditorControls controls{*this};
    std::array<juce::Label, 3> titles;
    std::array<HumanizerSectionVisualizer, 3> previews{HumanizerSectionVisualizer (HumanizerSectionVisualizer::timing),
                                                       HumanizerSectionVisualizer (HumanizerSectionVisualizer::velocity),
                                                       HumanizerSectionVisualizer (HumanizerSectionVisualizer::length)};
};

// The key and chord panel: below its controls, when tall enough, a keyboard
// that lights the notes the effect plays and marks the key's roots.
class ScaleChordMidiEffect : public InternalMidiEffectComponent
{
public:
    ScaleChordMidiEffect();

    juce::String getEffectTypeId() const override { return "midi_scale_chord"; }
    juce::String getDisplayName() const override { return "Scale & Chord"; }
    int getPreferredWidth() const override { return 340; }
    juce::var getState() const override { return record.toVar(); }
    void setState (const juce::var& state) override;
    juce::var getDefaultState() const override { return ScaleChordMidiState{}.toVar(); }
    EditorControls* getEditorControls() override { return &controls; }
    void resized() override;

    int getRootKey() const noexcept { return record.rootKey; }

    // The slot's 128 output note levels (0..1), on every rack refresh;
    // repaints only the keyboard and only when it changed.
    void setNoteLevels (const float* levels);
    // The shown keys follow the lit notes; true when they moved.
    bool updateKeyboardRange() { return keyboard.updateRange(); }
    const ScaleChordKeyboard& getKeyboard() const noexcept { return keyboard; }
    // Empty when the content is too low for it.
    juce::Rectangle<int> getKeyboardRect() const noexcept { return keyboardRect; }

    void paint (juce::Graphics&) override;
    void paintKeyboard (juce::Graphics&);

protected:
    void updateEnabledStates() override;

private:
    void updateChordControlsEnabled();
    ScaleChordMidiState record;
    ScaleChordKeyboard keyboard;
    juce::Rectangle<int> keyboardRect;
    EditorControls controls{*this};
};
