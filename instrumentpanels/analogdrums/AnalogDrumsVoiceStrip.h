#pragma once

#include "instruments/InstrumentEngineRef.h"
#include "instruments/analogdrums/AnalogDrumsEngine.h"
#include "instruments/analogdrums/AnalogDrumsParameters.h"
#include "widgets/MappedKnob.h"
#include "widgets/MixerStyleButton.h"
#include "widgets/NoteNaming.h"
#include "widgets/NoteSelector.h"
#include "widgets/ThemedComboBox.h"

#include <functional>
#include <vector>

// One of the drum panel's ten columns: the voice's name (click previews, a
// right-click or the arrow opens its output menu), model, mute and solo, MIDI
// note, preview and EQ buttons, and decay, pitch (in Hz where the model has a
// base frequency), level and pan. Knob, mute and solo edits go into the
// engine; the rest goes to the panel through the callbacks. Message thread.
class AnalogDrumsVoiceStrip : public juce::Component
{
public:
    // A 24-px knob over its caption; the name, model and button rows above take 101.
    static constexpr int knobRowLeast = 34;
    static constexpr int fullHeight = 101 + 2 * knobRowLeast;

    class VoiceNameLabel : public juce::Label
    {
    public:
        std::function<void()> onMenuRequested, onClicked;
        bool hovered = false, overArrow = false;

        juce::Rectangle<int> arrowZone() const;
        void mouseMove (const juce::MouseEvent&) override;
        void mouseEnter (const juce::MouseEvent&) override;
        void mouseExit (const juce::MouseEvent&) override;
        void mouseUp (const juce::MouseEvent&) override;
        void paint (juce::Graphics&) override;
    };

    AnalogDrumsVoiceStrip();

    std::function<void()> onEdited;
    std::function<void (int voice, int note)> onNoteChanged;
    std::function<void (int voice)> onPreview;
    std::function<void (int voice, juce::Rectangle<int> anchorScreenBounds)> onShowEq;
    std::function<void (int voice, int model)> onModelChanged;
    std::function<void (int voice)> onShowOutputMenu;
    // Drains the notes the engine played into the sink (the note picker shows them).
    std::function<void (const NoteSelector::NoteSink&)> pollNoteInput;
    std::function<std::vector<int> (int voice)> notesUsedByOtherVoices;

    void bindVoice (AnalogDrumsEngine* engine, int voice, int note, int model);
    void refreshFromEngine();
    void applyThemeColours();
    juce::Colour getAccentColour() const;
    void showNoteSelector();
    juce::Rectangle<int> flashArea() const;

    void paint (juce::Graphics&) override;
    void resized() override;

    InstrumentEngineRef<AnalogDrumsEngine> engine;
    int voiceIndex = 0;
    double flashStartMs = 0.0;
    bool flashesSuppressed = false;
    int note = 36;
    MappedKnob decayKnob, pitchKnob, levelKnob, panKnob;
    juce::Label decayLabel, pitchLabel, levelLabel, panLabel;
    VoiceNameLabel nameLabel;
    MixerStyleButton muteButton, soloButton;
    juce::TextButton noteButton, eqButton{"EQ"};
    juce::ImageButton previewButton;
    juce::Image playIcon; // empty when the embedded image is missing
    Virodad::ThemedControls::ComboBox modelBox;

private:
    void setupKnob (MappedKnob& knob, const AnalogDrums::Parameters::Parameter& parameter, const juce::String& tooltip);
    void writeVoiceParameter (float AnalogDrumsEngine::VoiceParameters::*field, MappedKnob& knob);
    AnalogDrumsEngine* live() const;

    Virodad::NoteNaming::ScopedSubscription noteNamingSubscription;
    JUCE_DECLARE_WEAK_REFERENCEABLE (AnalogDrumsVoiceStrip)
};
