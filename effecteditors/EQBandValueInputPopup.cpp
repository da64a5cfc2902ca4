/*
 * Shows the current value preselected, so typing replaces it, and sends both Return and the button
 * through commit.
 */
#include "effecteditors/EQBandValueInputPopup.h"

#include "widgets/SelectorComponentBase.h"
#include "widgets/ThemedButtons.h"

EQBandValueInputPopup::EQBandValueInputPopup (float value, float lo, float hi) : minimum (lo), maximum (hi)
{
    // This filters characters, not form: text such as "1-2" can still be typed.
    editor.setInputRestrictions (0, "-0123456789.");
    editor.setText (juce::String (value, 3), false);
    editor.selectAll();
    editor.onReturnKey = [this] { commit(); };
    ok.onClick = [this] { commit(); };
    ok.setLookAndFeel (&Virodad::ThemedControls::InstrumentButtonLF::instance());
    addAndMakeVisible (editor);
    addAndMakeVisible (ok);
    setSize (130, 56);
}

void EQBandValueInputPopup::commit()
{
    // Text without a number reads as 0 and is then limited, so an empty field with a range of 20
    // to 20000 commits 20.
    const float v = juce::jlimit (minimum, maximum, editor.getText().getFloatValue());
    if (onCommit)
        onCommit (v);
    dismissEnclosingCallOutBox (this);
}

void EQBandValueInputPopup::resized()
{
    auto area = getLocalBounds().reduced (4);
    editor.setBounds (area.removeFromTop (juce::jmin (getHeight() - 8, 26)));
    area.removeFromTop (juce::jmin (4, area.getHeight()));
    ok.setBounds (area.removeFromTop (juce::jmin (22, area.getHeight())));
}
