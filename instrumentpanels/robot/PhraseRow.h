#pragma once

#include "widgets/NoteNaming.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <vector>

// One of the robot panel's eight stored phrases: its number, the text (edited
// in place after a double-click, committed by Return or focus loss), the
// trigger-note button with its picker, pitch, volume and pan sliders and the
// play button. It touches no engine: the panel binds the parts and hears the
// callbacks. Message thread; the picker's callback holds a safe pointer.
class PhraseRow : public juce::Component
{
public:
    class PlayIconButton : public juce::Button
    {
    public:
        PlayIconButton();
        juce::Image icon;
        void paintButton (juce::Graphics&, bool highlighted, bool down) override;
    };

    PhraseRow();

    int index = 0;
    bool selected = false;
    std::function<void()> onSelect;
    std::function<void (const juce::String&)> onTextChanged;
    std::function<void()> onPlay;
    std::function<void (int)> onTriggerNoteChanged;
    std::function<void (std::function<void (int, float)>)> midiNoteSource;
    std::function<std::vector<int>()> usedNotesProvider;
    juce::String text;

    juce::TextEditor editor;
    PlayIconButton playButton;
    juce::Slider pitch, volume, pan;
    juce::TextButton noteButton;
    int triggerNote = 60;
    int textLeft = 32, textRight = 0;

    void setTriggerNote (int note);
    bool isEditing() const { return editor.isVisible(); }

    void mouseDown (const juce::MouseEvent&) override;
    void mouseDoubleClick (const juce::MouseEvent&) override;
    void paint (juce::Graphics&) override;
    void resized() override;

private:
    void setupSlider (juce::Slider& slider, const juce::String& name, double minimum, double maximum, double defaultValue,
                      juce::Colour fill);
    void showNoteSelector();
    void commitEdit();
    void applyChosenTriggerNote (int note);

    Virodad::NoteNaming::ScopedSubscription naming;
};
