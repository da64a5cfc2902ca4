/*
 * Supplies the panels' note names and caption style and keeps one shared array of twelve colours.
 * Replacing that array affects later reads of the whole set and of blended positions alike, since
 * both go through palette().
 */
#include "instrumentpanels/common/NoteNames.h"

#include "widgets/NoteNaming.h"
#include "widgets/ValueTexts.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <cmath>

juce::String midiNoteName (int note)
{
    // The program's one note-naming rule ("--" outside 0..127, the user's octave numbering).
    return Virodad::noteNameWithOctave (note);
}

namespace
{
// A function-local static is built on its first use, so the default colours exist however early a
// caller asks for them.
std::array<juce::Colour, 12>& palette()
{
    static std::array<juce::Colour, 12> colours{
        juce::Colour (0xff2696ce), juce::Colour (0xff2d87cc), juce::Colour (0xff3478ca), juce::Colour (0xff3b69c8),
        juce::Colour (0xff435ac6), juce::Colour (0xff4a4bc4), juce::Colour (0xff563abf), juce::Colour (0xff6d30bb),
        juce::Colour (0xff8427b6), juce::Colour (0xff9b1db2), juce::Colour (0xffb214ad), juce::Colour (0xffc910a5)};
    return colours;
}
} // namespace

const std::array<juce::Colour, 12>& drumKitPalette()
{
    return palette();
}

void setDrumKitPalette (const std::array<juce::Colour, 12>& colours)
{
    // Overwrites the array in place, so a reference taken earlier from drumKitPalette() shows the
    // new colours too. Nothing is repainted here.
    palette() = colours;
}

juce::Colour drumKitPaletteColourAt (float t)
{
    // Stopping the index at 10 keeps i + 1 inside the array: t = 1 gives x = 11, i = 10 and a
    // blend of 1.0, the last colour. t = 0.5 gives 5.5, halfway between entries 5 and 6.
    const float x = juce::jlimit (0.0f, 1.0f, t) * 11.0f;
    const int i = juce::jlimit (0, 10, (int) std::floor (x));
    return palette()[(size_t) i].interpolatedWith (palette()[(size_t) i + 1], x - (float) i);
}


void styleCaption (juce::Component& parent, juce::Label& label, const juce::String& text)
{
    label.setText (text, juce::dontSendNotification);
    label.setFont (juce::Font (9.5f));
    label.setJustificationType (juce::Justification::centred);
    parent.addAndMakeVisible (label);
}
