#pragma once

// The call-out that edits one marker: name, comment and OK. Escape in an
// editor closes it without applying. Message thread.

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

class MarkerEditPopup : public juce::Component
{
public:
    MarkerEditPopup (const juce::String& name, const juce::String& comment, juce::uint32 colour);
    ~MarkerEditPopup() override;

    std::function<void (const juce::String& name, const juce::String& comment, juce::uint32 colour)> onApply;

    juce::Label nameLabel{{}, "Name:"}, commentLabel{{}, "Comment:"};
    juce::TextEditor nameEditor, commentEditor;
    juce::TextButton okButton{"OK"};

    void resized() override;

private:
    void dismiss();
    juce::uint32 colour;
};
