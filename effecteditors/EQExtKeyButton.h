#pragma once

#include "widgets/MixerStyleButton.h"

#include <functional>

// The "EXT" sidechain key button: a left click is a normal click; a
// secondary-button press calls onSecondaryClick and does not toggle.
class EQExtKeyButton : public MixerStyleButton
{
public:
    explicit EQExtKeyButton (juce::Colour onColour) : MixerStyleButton (onColour, "EXT") { setButtonText ("EXT"); }

    std::function<void()> onSecondaryClick;

    void mouseDown (const juce::MouseEvent& e) override
    {
        if (e.mods.isPopupMenu())
        {
            if (onSecondaryClick)
                onSecondaryClick();
            return;
        }
        MixerStyleButton::mouseDown (e);
    }
};
