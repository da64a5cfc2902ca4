/*
 * Gives the buttons a common look and adds the click behaviour of dropdown arrows, context menus
 * and controller mappings. One shared look-and-feel draws the instrument buttons, and two
 * component properties steer it: one marks a dropdown zone, the other a muted look. The button
 * classes that set a look-and-feel take it off again in their destructors. The icon and arrow
 * buttons have painting of their own. Mapped buttons turn a controller's movement into a click, a
 * reset or a toggle state.
 */
#include "widgets/ThemedButtons.h"

#include "theme/ControlDrawing.h"
#include "theme/ThemePalette.h"
#include "theme/ThemedDrawing.h"
#include "theme/Typefaces.h"
#include "widgets/ThemedDialogLookAndFeel.h"

namespace Virodad::ThemedControls
{
namespace
{
const juce::Identifier dropdownArrowZoneProperty ("dropdownArrowZone");
const juce::Identifier mutedLookProperty ("virodadMutedLook");
const juce::Colour shadowBase (0xff1c1c1e);

juce::Colour mutedIf (juce::Colour colour, bool muted)
{
    // Keeps 16% of the saturation and 90% of the brightness: a saturation of 0.5 becomes 0.08,
    // nearly grey.
    return muted ? colour.withMultipliedSaturation (0.16f).withMultipliedBrightness (0.9f) : colour;
}

juce::Rectangle<int> chevronZone (juce::Rectangle<int> bounds)
{
    // The rectangle is a copy, so the caller's stays whole. A button narrower than the zone is all
    // zone.
    return bounds.removeFromRight (std::min (bounds.getWidth(), chevronZoneWidth));
}

float toolbarChevronAlpha (const juce::Button&, bool highlighted, bool down)
{
    return down ? 1.0f : (highlighted ? 0.9f : 0.6f);
}

// A button's name where its icon image is missing.
void drawMissingIconText (juce::Graphics& g, const juce::Button& button, juce::Rectangle<int> area, juce::Colour colour)
{
    g.setColour (colour);
    // A height of 22 gives a 12 px font; from 23 up it stays at 13, and from 20 down at 10.
    g.setFont (juce::Font (juce::jlimit (10.0f, 13.0f, (float)area.getHeight() - 10.0f)));
    g.drawFittedText (button.getButtonText(), area.reduced (2, 0), juce::Justification::centred, 1, 0.8f);
}

float iconTextAlpha (const juce::Button& button, bool highlighted, bool down)
{
    if (!button.isEnabled())
        return 0.3f;
    return down ? 1.0f : (highlighted ? 0.9f : 0.7f);
}

// The controller menu at the middle of the button's top edge.
juce::Point<int> menuPoint (const juce::Component& c)
{
    const auto screen = c.getScreenBounds();
    return {screen.getCentreX(), screen.getY()};
}
} // namespace

InstrumentButtonLF::InstrumentButtonLF()
{
    // These colours are copied from the palette once, when the shared instance is first used. The
    // drawing methods below read the palette again on each call.
    const auto& palette = ThemePalette::instance();
    setColour (juce::TextButton::buttonColourId, palette.button.backgroundIdle.withSaturation (0.0f));
    setColour (juce::TextButton::buttonOnColourId, palette.accent.primary.darker (0.3f));
    setColour (juce::TextButton::textColourOffId, palette.button.text);
    setColour (juce::TextButton::textColourOnId, juce::Colour (0xffffffff));
}

InstrumentButtonLF& InstrumentButtonLF::instance()
{
    static InstrumentButtonLF look;
    return look;
}

juce::Colour buttonTextColour (const juce::Button& button)
{
    const bool on = button.getToggleState();
    const int id = on ? juce::TextButton::textColourOnId : juce::TextButton::textColourOffId;
    // isColourSpecified looks at the button alone, so colours set on the look-and-feel do not
    // count here. A button without its own colour gets white when on and the palette's text colour
    // when off.
    auto colour = button.isColourSpecified (id)
                      ? button.findColour (id)
                      : (on ? juce::Colour (0xffffffff) : ThemePalette::instance().button.text);
    if (!button.isEnabled())
        colour = colour.withMultipliedAlpha (0.45f);
    return colour;
}

bool hasDropdownArrowZone (const juce::Component& component)
{
    // Only a number above zero marks a zone. A missing property, a bool or a string does not.
    const auto& v = component.getProperties()[dropdownArrowZoneProperty];
    return (v.isInt() || v.isInt64() || v.isDouble()) && (double)v > 0.0;
}

void setMutedLook (juce::Component& component, bool muted)
{
    auto& properties = component.getProperties();
    // Setting the same state again costs no repaint. A button that never had the property is
    // written and repainted once, even for false.
    if (properties.contains (mutedLookProperty) && (bool)properties[mutedLookProperty] == muted)
        return;
    properties.set (mutedLookProperty, muted);
    component.repaint();
}

void applyMutedLookRecursively (juce::Component& component, bool muted)
{
    // The component passed in is not changed itself, only the buttons below it at any depth.
    // Buttons added later keep their own state until the next call.
    for (auto* child : component.getChildren())
    {
        if (dynamic_cast<juce::Button*> (child) != nullptr)
            setMutedLook (*child, muted);
        applyMutedLookRecursively (*child, muted);
    }
}

void setupInstrumentToggle (juce::TextButton& button, const juce::String& text)
{
    button.setButtonText (text);
    button.setClickingTogglesState (true);
    // The look is shared and not owned by the button, so many buttons can point to the same
    // instance.
    button.setLookAndFeel (&InstrumentButtonLF::instance());
}

void setupInstrumentButton (juce::TextButton& button, const juce::String& text)
{
    button.setButtonText (text);
    button.setLookAndFeel (&InstrumentButtonLF::instance());
}

void InstrumentButtonLF::drawButtonBackground (juce::Graphics& g, juce::Button& button, const juce::Colour&,
                                               bool highlighted, bool down)
{
    if (shadowedButtonMissesClip (g, button))
        return;
    const auto& palette = ThemePalette::instance();
    const auto bounds = button.getLocalBounds().toFloat();
    const bool zone = hasDropdownArrowZone (button);
    const bool on = button.getToggleState();
    // A button that is switched on is drawn sunken, with the same shadows as one held down.
    const bool pressedOrOn = down || on;
    const auto shadow = shadowBase.darker (0.8f);

    // Buttons with a dropdown zone are drawn flat, with neither this shadow nor the inner one. It
    // comes before the clip below, so it may reach outside the button.
    if (!zone)
        drawButtonDropShadow (g, button, bounds, 4.0f, pressedOrOn, shadow, false);

    juce::Graphics::ScopedSaveState saved (g);
    g.reduceClipRegion (button.getLocalBounds());
    const bool muted = (bool)button.getProperties()[mutedLookProperty];

    juce::Colour base;
    if (on)
    {
        base = palette.accent.primary.darker (0.3f);
        // The button's own on colour replaces the accent unless it is transparent; a transparent
        // one counts as not set.
        if (button.isColourSpecified (juce::TextButton::buttonOnColourId) &&
            !button.findColour (juce::TextButton::buttonOnColourId).isTransparent())
            base = button.findColour (juce::TextButton::buttonOnColourId);
        if (down)
            base = base.darker (0.18f);
        else if (highlighted)
            base = base.brighter (0.08f);
    }
    else
    {
        // In the off state the saturation is removed even from a button's own colour, so only its
        // brightness shows: pure red, at full brightness, comes out white.
        const bool ownColour = button.isColourSpecified (juce::TextButton::buttonColourId) &&
                               !button.findColour (juce::TextButton::buttonColourId).isTransparent();
        base = (ownColour ? button.findColour (juce::TextButton::buttonColourId) : palette.button.backgroundIdle)
                   .withSaturation (0.0f);
        // A dropdown button with its own colour lightens that colour on hover and press. Other
        // buttons change to the palette's hover or down colour, which replaces their own colour
        // for that time.
        if (zone && ownColour)
        {
            if (down)
                base = base.brighter (0.1f);
            else if (highlighted)
                base = base.brighter (0.05f);
        }
        else if (down)
            base = palette.button.backgroundDown.withSaturation (0.0f);
        else if (highlighted)
            base = palette.button.backgroundHover.withSaturation (0.0f);
    }
    // Muting comes before the border is chosen, because the border of a switched-on button is
    // derived from this colour.
    base = mutedIf (base, muted);
    if (!button.isEnabled())
        base = base.withMultipliedAlpha (0.5f);

    g.setColour (base);
    g.fillRoundedRectangle (bounds, 4.0f);

    if (!zone)
        drawPressedInnerShadow (g, bounds, 4.0f, pressedOrOn, shadow);

    const bool focused = button.hasKeyboardFocus (false);
    juce::Colour border;
    // The first match wins, so keyboard focus shows even on a button that is on or hovered. It
    // also gets the thicker line of 1.5 px.
    if (focused)
        border = palette.focus.outline;
    else if (on)
        border = base.brighter (0.3f);
    else if (highlighted)
        border = palette.button.borderHover;
    else if (zone)
        border = palette.combo.outline;
    else
        border = blendedButtonBorder (base);
    border = mutedIf (border, muted);
    if (!button.isEnabled())
        border = border.withMultipliedAlpha (0.45f);

    g.setColour (border);
    // Inset by half a pixel so the line stays within the bounds; a tiny button gives a size of 0,
    // not a negative one.
    g.drawRoundedRectangle (bounds.getX() + 0.5f, bounds.getY() + 0.5f, std::max (bounds.getWidth() - 1.0f, 0.0f),
                            std::max (bounds.getHeight() - 1.0f, 0.0f), 4.0f, focused ? 1.5f : 1.0f);
}

juce::Font InstrumentButtonLF::getTextButtonFont (juce::TextButton&, int buttonHeight)
{
    // A height of 24 gives a 14 px font; it stays at 15 from 25 up and at 11 from 21 down.
    return juce::Font (juce::jlimit (11.0f, 15.0f, (float)buttonHeight - 10.0f));
}

void InstrumentButtonLF::drawButtonText (juce::Graphics& g, juce::TextButton& button, bool, bool)
{
    const auto local = button.getLocalBounds();
    const bool zone = hasDropdownArrowZone (button);
    auto area = local;
    // A dropdown button shares the combo boxes' text zone and font, which leaves room for the
    // chevron. Other buttons keep 8 px free at either side.
    if (zone)
        comboTextZone (area);
    else
        area = {local.getX() + 8, local.getY(), std::max (local.getWidth() - 16, 0), local.getHeight()};
    g.setColour (buttonTextColour (button));
    const auto font = zone ? comboBoxFont() : getTextButtonFont (button, button.getHeight());
    g.setFont (font);
    g.drawText (button.getButtonText(), area, juce::Justification::centred, true);
}

Button::Button (const juce::String& text) : juce::TextButton (text)
{
    setLookAndFeel (&InstrumentButtonLF::instance());
}

Button::~Button()
{
    // The shared look is taken off while the button still exists, as JUCE expects of a component
    // that was given one.
    setLookAndFeel (nullptr);
}

MenuButton::MenuButton (const juce::String& text) : Button (text)
{
    // This property is what makes the shared look draw the button flat and place its text clear of
    // the chevron.
    getProperties().set (dropdownArrowZoneProperty, chevronZoneWidth);
}

void MenuButton::paintButton (juce::Graphics& g, bool highlighted, bool down)
{
    // The look's background and text come first, since the background would cover a chevron drawn
    // before it.
    juce::TextButton::paintButton (g, highlighted, down);
    auto colour = buttonTextColour (*this);
    // An arrow colour set on the button replaces the text colour and fades by the same 0.45 when
    // disabled.
    if (isColourSpecified (juce::ComboBox::arrowColourId))
        colour = findColour (juce::ComboBox::arrowColourId).withMultipliedAlpha (isEnabled() ? 1.0f : 0.45f);
    drawChevron (g, chevronZone (getLocalBounds()).toFloat(), colour, false);
}

DropdownButton::DropdownButton (const juce::String& text) : MenuButton (text)
{
    // Both kinds of click arrive here, so owners set onMainClick and onArrowClick; replacing
    // onClick would cut off both.
    onClick = [this]
    {
        const bool arrow = arrowPressed;
        // Cleared before the callback, so a later click without a mouse press, from the keyboard
        // or triggerClick, counts as a main click.
        arrowPressed = false;
        if (arrow)
        {
            if (onArrowClick)
                onArrowClick();
        }
        else if (onMainClick)
            onMainClick();
    };
}

DropdownButton::~DropdownButton()
{
    onClick = nullptr;
    onArrowClick = nullptr;
    onMainClick = nullptr;
}

void DropdownButton::paintButton (juce::Graphics& g, bool highlighted, bool down)
{
    MenuButton::paintButton (g, highlighted, down);
    const auto zone = chevronZone (getLocalBounds());
    g.setColour (ThemePalette::instance().button.border.withMultipliedAlpha (isEnabled() ? 0.6f : 0.3f));
    g.fillRect ((float)zone.getX(), 4.0f, 1.0f, std::max (0.0f, (float)getHeight() - 8.0f));
}

void DropdownButton::mouseDown (const juce::MouseEvent& e)
{
    // A right press anywhere on the button acts as the arrow, at once and without the base class's
    // handling of the press.
    if (e.mods.isRightButtonDown())
    {
        arrowPressed = false;
        if (onArrowClick)
            onArrowClick();
        return;
    }
    // Uses the same width as chevronZone, so the part that reacts matches the part that is drawn.
    // It must be set before the base call, because a button triggered on mouse down clicks inside
    // that call.
    arrowPressed = e.x >= getWidth() - chevronZoneWidth;
    MenuButton::mouseDown (e);
}

MenuIconButton::MenuIconButton (const juce::String& name) : juce::ImageButton (name)
{
    // Neither tabbing nor clicking gives this button the keyboard focus, so a click leaves the
    // focus where it was.
    setWantsKeyboardFocus (false);
    setMouseClickGrabsKeyboardFocus (false);
}

void MenuIconButton::paintButton (juce::Graphics& g, bool highlighted, bool down)
{
    const int strip = std::min (getWidth(), 11);
    if (getNormalImage().isNull())
        drawMissingIconText (g, *this, getLocalBounds().withTrimmedRight (strip),
                             ThemePalette::instance().text.bright.withMultipliedAlpha (
                                 iconTextAlpha (*this, highlighted, down)));
    else
    {
        juce::Graphics::ScopedSaveState saved (g);
        // The clip must be set before the shift, or it would move left along with the image.
        g.reduceClipRegion (0, 0, getWidth() - strip, getHeight());
        // Half of the 11 px strip, which centres the image in the space left of the chevron: at a
        // width of 40 the centre moves from 20 to 14.5, the middle of the remaining 29.
        g.addTransform (juce::AffineTransform::translation (-5.5f, 0.0f));
        juce::ImageButton::paintButton (g, highlighted, down);
    }
    const float alpha = isEnabled() ? toolbarChevronAlpha (*this, highlighted, down) : 0.3f;
    drawDropdownChevron (g, juce::Rectangle<float> ((float)(getWidth() - strip), 0.0f, (float)strip, (float)getHeight()),
                    ThemePalette::instance().app.toolbar.labelText.withMultipliedAlpha (alpha));
}

ToolButton::ToolButton (const juce::String& name) : juce::ImageButton (name)
{
    setWantsKeyboardFocus (false);
    setMouseClickGrabsKeyboardFocus (false);
}

void ToolButton::paintButton (juce::Graphics& g, bool highlighted, bool down)
{
    const auto& palette = ThemePalette::instance();
    const bool on = getToggleState();
    // Switched on, the button gets an accent plate, and its icon or name is drawn in a colour that
    // contrasts with it.
    if (on)
    {
        g.setColour (palette.accent.primary.withMultipliedAlpha (isEnabled() ? 1.0f : 0.4f));
        g.fillRoundedRectangle (getLocalBounds().toFloat().reduced (1.0f), 3.0f);
    }
    const auto image = getNormalImage();
    if (image.isNull())
    {
        const auto colour = on ? palette.accent.primary.contrasting (1.0f) : palette.text.bright;
        drawMissingIconText (g, *this, getLocalBounds(), colour.withMultipliedAlpha (iconTextAlpha (*this, highlighted, down)));
        return;
    }
    // Switched off, the normal image button painting applies, with the image's own colours and its
    // hover and down states.
    if (!on)
    {
        juce::ImageButton::paintButton (g, highlighted, down);
        return;
    }
    // The image keeps its proportions inside the button, filled in one colour.
    const auto area = getLocalBounds().toFloat().reduced (3.0f);
    // The smaller ratio wins, so the whole image fits. A button of 30 by 26 leaves 24 by 20; an
    // image of 48 by 48 has ratios of 0.5 and 0.417 and is drawn at 20 by 20.
    const float scale = std::min (area.getWidth() / (float)image.getWidth(), area.getHeight() / (float)image.getHeight());
    const auto target = juce::Rectangle<float> ((float)image.getWidth() * scale, (float)image.getHeight() * scale)
                            .withCentre (area.getCentre());
    g.setColour (palette.accent.primary.contrasting (1.0f).withMultipliedAlpha (isEnabled() ? 1.0f : 0.4f));
    // The last argument makes the image a mask: only its transparency counts, and the current
    // colour fills the rest.
    g.drawImage (image, target, juce::RectanglePlacement::stretchToFit, true);
}

void ToolbarArrowButton::paintButton (juce::Graphics& g, bool highlighted, bool down)
{
    drawDropdownChevron (g, getLocalBounds().toFloat(),
                    ThemePalette::instance().app.toolbar.labelText.withMultipliedAlpha (
                        toolbarChevronAlpha (*this, highlighted, down)));
}

Checkbox::Checkbox (const juce::String& text) : juce::ToggleButton (text)
{
    // Checkboxes take the themed dialogs' look, not the instrument look of the other buttons here.
    setLookAndFeel (&ThemedDialog::getLookAndFeel());
}

Checkbox::~Checkbox()
{
    setLookAndFeel (nullptr);
}

OptionButton::OptionButton (const juce::String& text) : MappedOptionButton (text)
{
    setLookAndFeel (&InstrumentButtonLF::instance());
}

OptionButton::~OptionButton()
{
    setLookAndFeel (nullptr);
}

void OptionButton::applyRelativeChange (double amount, bool)
{
    // An option has no off state of its own, so an upward step clicks it and a downward one resets
    // it, if a reset is set. A step of 0 counts as upward.
    if (amount >= 0.0)
        triggerClick();
    else if (onReset)
        onReset();
}

void OptionButton::setValueFromMapping (double, double normalised, bool)
{
    // Only the normalised value decides: 0.5 clicks and 0.49 resets. triggerClick posts the click,
    // so its callback runs after this method has returned.
    if (normalised >= 0.5)
        triggerClick();
    else if (onReset)
        onReset();
}

void MappedOptionButton::mouseDown (const juce::MouseEvent& e)
{
    if (e.mods.isRightButtonDown())
    {
        // A right press opens the menu and skips the button's own press handling. The menu
        // receives a copy of onReset.
        showStandardContextMenu (menuPoint (*this), onReset);
        return;
    }
    juce::Button::mouseDown (e);
}

ToggleButton::ToggleButton (const juce::String& text, bool defaultState)
    : MappedToggleButton (text, defaultState)
{
    setLookAndFeel (&InstrumentButtonLF::instance());
}

ToggleButton::~ToggleButton()
{
    setLookAndFeel (nullptr);
}

void ToggleButton::applyRelativeChange (double amount, bool)
{
    // The direction picks the state and does not flip it. JUCE ignores a state that is already
    // set, so further steps the same way send no new notification.
    setToggleState (amount >= 0.0, juce::sendNotificationAsync);
}

void ToggleButton::setValueFromMapping (double, double normalised, bool)
{
    // Exactly half way counts as on, the same threshold that the option button uses.
    setToggleState (normalised >= 0.5, juce::sendNotificationAsync);
}

void MappedToggleButton::mouseDown (const juce::MouseEvent& e)
{
    if (e.mods.isRightButtonDown())
    {
        // The menu's callback may run after the button is gone. The safe pointer is null by then
        // and the reset is skipped, where a captured this would dangle.
        juce::Component::SafePointer<MappedToggleButton> safe (this);
        showStandardContextMenu (menuPoint (*this),
                                 [safe]
                                 {
                                     if (auto* b = safe.getComponent())
                                         b->setToggleState (b->defaultToggleState, juce::sendNotificationAsync);
                                 });
        return;
    }
    juce::Button::mouseDown (e);
}
} // namespace Virodad::ThemedControls
