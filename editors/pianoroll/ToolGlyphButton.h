#pragma once

// A piano roll tool button: the themed toggle's face with a drawn glyph in
// place of its text (pencil, pointer, knife, eraser, mute), so it stays
// legible at toolbar size without icon files. Message thread.

#include "widgets/ThemedButtons.h"

namespace Virodad
{
class ToolGlyphButton : public ThemedControls::ToggleButton
{
public:
    ToolGlyphButton (const juce::String& text, int tool);
    void paintButton (juce::Graphics&, bool highlighted, bool down) override;

    // The glyph of a tool in a 16 by 16 box.
    static juce::Path glyphFor (int tool);

private:
    int tool;
};
} // namespace Virodad
