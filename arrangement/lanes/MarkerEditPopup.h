#pragma once

// The call-out that edits one marker: name, comment, colour and OK. Escape
// in an editor closes it without applying. Message thread.

#include "widgets/ColourSwatch.h"
#include "widgets/TutorialAnchorProvider.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

class MarkerEditPopup : public juce::Component, public Virodad::TutorialAnchorProvider
{
public:
    MarkerEditPopup (const juce::String& name, const juce::String& comment, juce::uint32 colour);
    ~MarkerEditPopup() override;

    std::function<void (const juce::String& name, const juce::String& comment, juce::uint32 colour)> onApply;

    juce::Label nameLabel{{}, "Name:"}, commentLabel{{}, "Comment:"}, colourLabel{{}, "Color:"};
    juce::TextEditor nameEditor, commentEditor;
    Virodad::Swatch swatch;
    juce::TextButton okButton{"OK"};

    // Closes this popup and opens the colour picker at the swatch; a choice
    // applies the texts with that colour at once.
    void openColorChooser();

    void resized() override;
    bool findTutorialAnchor (const juce::String& name, juce::Component*& component, juce::Rectangle<int>& bounds) override;

private:
    void dismiss();
    juce::uint32 colour;
};
