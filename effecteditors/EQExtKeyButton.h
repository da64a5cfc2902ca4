#pragma once

#include "widgets/MixerStyleButton.h"

#include <functional>

// The "EXT" sidechain key button: a left click is a normal click; a
// secondary-button press calls onRightClick and neither toggles nor clicks.
class EQExtKeyButton : public MixerStyleButton
{
public:
    explicit EQExtKeyButton (juce::Colour onColour, const juce::String& text = "EXT") : MixerStyleButton (onColour, text)
    {
        setButtonText (text);
    }

    std::function<void()> onRightClick;

    void mouseDown (const juce::MouseEvent& e) override
    {
        if (e.mods.isPopupMenu())
        {
            if (onRightClick)
                onRightClick();
            return;
        }
        MixerStyleButton::mouseDown (e);
    }
    void mouseUp (const juce::MouseEvent& e) override
    {
        if (! e.mods.isPopupMenu())
            MixerStyleButton::mouseUp (e);
    }
};
