#pragma once

#include "widgets/MappedControlHelpers.h"

#include <juce_gui_basics/juce_gui_basics.h>

// The button family of the device panels, dialogs and toolbars. Every text
// button shares one look whose colours come from the palette; the component
// properties "dropdownArrowZone" (a chevron zone at the right edge) and
// "virodadMutedLook" (desaturated, for a muted device slot) steer it.
namespace Virodad::ThemedControls
{
class InstrumentButtonLF : public juce::LookAndFeel_V4
{
public:
    InstrumentButtonLF();

    // The process-wide look, made on first use.
    static InstrumentButtonLF& instance();

    void drawButtonBackground (juce::Graphics&, juce::Button&, const juce::Colour& backgroundColour,
                               bool shouldDrawButtonAsHighlighted, bool shouldDrawButtonAsDown) override;
    juce::Font getTextButtonFont (juce::TextButton&, int buttonHeight) override;
    void drawButtonText (juce::Graphics&, juce::TextButton&, bool shouldDrawButtonAsHighlighted,
                         bool shouldDrawButtonAsDown) override;
};

constexpr int chevronZoneWidth = 18;

void setupInstrumentToggle (juce::TextButton& button, const juce::String& text);
void setupInstrumentButton (juce::TextButton& button, const juce::String& text);
void setMutedLook (juce::Component& component, bool muted);
// The muted look on every button among the component's descendants, at any depth.
void applyMutedLookRecursively (juce::Component& component, bool muted);
bool hasDropdownArrowZone (const juce::Component& component);
juce::Colour buttonTextColour (const juce::Button& button);

class Button : public juce::TextButton
{
public:
    explicit Button (const juce::String& text = {});
    ~Button() override;
};

class MenuButton : public Button
{
public:
    explicit MenuButton (const juce::String& text = {});
    void paintButton (juce::Graphics&, bool highlighted, bool down) override;
};

// A split button: the chevron zone and a right click run onArrowClick, the
// rest of the button onMainClick.
class DropdownButton : public MenuButton
{
public:
    explicit DropdownButton (const juce::String& text = {});
    ~DropdownButton() override;

    std::function<void()> onMainClick;
    std::function<void()> onArrowClick;

    void paintButton (juce::Graphics&, bool highlighted, bool down) override;
    void mouseDown (const juce::MouseEvent&) override;

private:
    bool arrowPressed = false;
};

// An icon button with a menu chevron at its right edge; without an icon
// image it shows its name instead.
class MenuIconButton : public juce::ImageButton
{
public:
    explicit MenuIconButton (const juce::String& name = {});
    void paintButton (juce::Graphics&, bool highlighted, bool down) override;
};

// A toolbar image button. Toggled on, it paints the accent pill (inset 1,
// corner 3) with its image centred in the accent's contrasting colour; off,
// an ordinary image button. Without an image it shows its name instead, so
// a missing icon file never leaves a blank control.
class ToolButton : public juce::ImageButton
{
public:
    explicit ToolButton (const juce::String& name = {});
    void paintButton (juce::Graphics&, bool highlighted, bool down) override;
};

class ToolbarArrowButton : public juce::Button
{
public:
    explicit ToolbarArrowButton (const juce::String& name = {}) : juce::Button (name) {}
    void paintButton (juce::Graphics&, bool highlighted, bool down) override;
};

class Checkbox : public juce::ToggleButton
{
public:
    explicit Checkbox (const juce::String& text = {});
    ~Checkbox() override;
};

// A text button controller links can reach; a right click opens the
// standard controller menu, whose "Reset" runs a copy of onReset.
class MappedOptionButton : public juce::TextButton, public MappedControlHelpers::KeyboardMappedControl
{
public:
    using juce::TextButton::TextButton;

    std::function<void()> onReset;

    juce::Component* getComponent() override { return this; }
    void mouseDown (const juce::MouseEvent&) override;
};

// A text button controller links can reach; a right click opens the
// standard controller menu, whose "Reset" puts back the default state.
class MappedToggleButton : public juce::TextButton, public MappedControlHelpers::KeyboardMappedControl
{
public:
    explicit MappedToggleButton (const juce::String& text = {}, bool defaultState = false)
        : juce::TextButton (text), defaultToggleState (defaultState)
    {
    }

    bool defaultToggleState;

    juce::Component* getComponent() override { return this; }
    void mouseDown (const juce::MouseEvent&) override;
};

// A push button that controller links can press: a value of a half or more
// clicks it, below a half resets.
class OptionButton : public MappedOptionButton
{
public:
    explicit OptionButton (const juce::String& text = {});
    ~OptionButton() override;

    void applyRelativeChange (double amount, bool isPercent) override;
    void setValueFromMapping (double value, double normalised, bool useNormalised) override;
};

// An on/off button that controller links switch: a half or more is on.
class ToggleButton : public MappedToggleButton
{
public:
    explicit ToggleButton (const juce::String& text = {}, bool defaultState = false);
    ~ToggleButton() override;

    void applyRelativeChange (double amount, bool isPercent) override;
    void setValueFromMapping (double value, double normalised, bool useNormalised) override;
    double getNormalisedValue() const override { return getToggleState() ? 1.0 : 0.0; }
};
} // namespace Virodad::ThemedControls
