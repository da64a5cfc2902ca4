/*
 * Draws a toggle button whose face is a vector glyph chosen by tool number. paintButton() has the
 * look-and-feel paint the background, then scales the path from glyphFor() into the button and
 * fills it. The text goes to the base class and is not drawn here.
 */
#include "editors/pianoroll/ToolGlyphButton.h"

namespace Virodad
{
ToolGlyphButton::ToolGlyphButton (const juce::String& text, int t) : ThemedControls::ToggleButton (text), tool (t)
{
}

// The path is meant to be filled, so strokes have to be shapes of their own. A number outside 0 to
// 3 gets the struck-through speaker.
juce::Path ToolGlyphButton::glyphFor (int t)
{
    juce::Path p;
    switch (t)
    {
        case 0: // pencil
            p.startNewSubPath (2.0f, 14.0f);
            p.lineTo (3.0f, 10.5f);
            p.lineTo (11.5f, 2.0f);
            p.lineTo (14.0f, 4.5f);
            p.lineTo (5.5f, 13.0f);
            p.closeSubPath();
            break;
        case 1: // pointer
            p.startNewSubPath (3.0f, 1.0f);
            p.lineTo (3.0f, 14.0f);
            p.lineTo (6.5f, 10.5f);
            p.lineTo (9.0f, 15.0f);
            p.lineTo (11.0f, 14.0f);
            p.lineTo (8.5f, 9.5f);
            p.lineTo (13.0f, 9.5f);
            p.closeSubPath();
            break;
        case 2: // knife
            p.startNewSubPath (1.0f, 15.0f);
            p.lineTo (11.0f, 2.0f);
            p.quadraticTo (15.0f, 1.0f, 13.0f, 5.0f);
            p.lineTo (4.0f, 15.0f);
            p.closeSubPath();
            break;
        case 3: // eraser
            p.addRoundedRectangle (1.0f, 5.0f, 14.0f, 7.0f, 1.5f);
            // Turns the block about its own centre, (8, 8.5), which lifts its right end.
            p.applyTransform (juce::AffineTransform::rotation (-0.6f, 8.0f, 8.5f));
            break;
        default: // a speaker, struck through
            p.startNewSubPath (1.0f, 6.0f);
            p.lineTo (4.0f, 6.0f);
            p.lineTo (8.0f, 2.0f);
            p.lineTo (8.0f, 14.0f);
            p.lineTo (4.0f, 10.0f);
            p.lineTo (1.0f, 10.0f);
            p.closeSubPath();
            p.addLineSegment ({10.0f, 5.0f, 15.0f, 11.0f}, 1.6f);
            p.addLineSegment ({15.0f, 5.0f, 10.0f, 11.0f}, 1.6f);
            break;
    }
    return p;
}

void ToolGlyphButton::paintButton (juce::Graphics& g, bool highlighted, bool down)
{
    auto& look = getLookAndFeel();
    const auto background = findColour (getToggleState() ? buttonOnColourId : buttonColourId);
    look.drawButtonBackground (g, *this, background, highlighted, down);
    const auto box = getLocalBounds().toFloat().reduced (5.0f);
    const auto size = std::min (box.getWidth(), box.getHeight());
    auto glyph = glyphFor (tool);
    // The fit uses the path's own bounds, not the 16 by 16 box, and keeps the proportions. In a 30
    // by 24 button the square is 14 wide, so the pointer, 10 by 14 units, is drawn at scale 1 and
    // centred.
    glyph.applyTransform (glyph.getTransformToScaleToFit (box.withSizeKeepingCentre (size, size), true));
    g.setColour (ThemedControls::buttonTextColour (*this).withMultipliedAlpha (isEnabled() ? 1.0f : 0.5f));
    g.fillPath (glyph);
}
} // namespace Virodad
