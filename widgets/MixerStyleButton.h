#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

// The small toggle of mixer strips and track headers: a rounded fill in the
// on or off colour, a hover wash, and an image or 11.5 px text. Clicking
// toggles it; being held down does not change its look.
class MixerStyleButton : public juce::Button
{
public:
    explicit MixerStyleButton (juce::Colour onColour, const juce::String& name = {});

    void paintButton (juce::Graphics&, bool mouseOver, bool down) override;

    juce::Colour onColour;
    juce::Colour offColour = juce::Colour (0xff151515).withAlpha (0.55f);
    juce::Colour onTextColour = juce::Colours::white.withAlpha (0.98f);
    juce::Colour offTextColour = juce::Colours::white.withAlpha (0.72f);
    juce::Image onImage, offImage;
};

// A button whose press an owner may claim on mouse-down: a claimed press,
// its drags and its release never reach the button.
template <typename ButtonType>
class ClaimableButton : public ButtonType
{
public:
    using ButtonType::ButtonType;

    std::function<bool (const juce::MouseEvent&)> onMouseDownClaim;

    void mouseDown (const juce::MouseEvent& e) override
    {
        claimed = onMouseDownClaim && onMouseDownClaim (e);
        if (!claimed)
            ButtonType::mouseDown (e);
    }
    void mouseDrag (const juce::MouseEvent& e) override
    {
        if (!claimed)
            ButtonType::mouseDrag (e);
    }
    void mouseUp (const juce::MouseEvent& e) override
    {
        if (claimed)
            claimed = false;
        else
            ButtonType::mouseUp (e);
    }

    bool isClaimed() const noexcept { return claimed; }

private:
    bool claimed = false;
};
