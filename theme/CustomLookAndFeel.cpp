/*
 * Gives the application's controls their look, with most colours taken from the theme palette. The
 * palette arrives by two paths: applyThemePalette copies colours into the framework's colour ids,
 * which stay as they are until it is called again, while painters that ask palette() directly
 * follow it at once. applyUiTypography separately picks the default typeface. Per-control flags,
 * kept as component properties, choose between variants such as the plain linear slider and the
 * metal fader cap. Tree, table-header and linear-slider drawing is also offered as free functions
 * for callers outside this look.
 */
#include "theme/CustomLookAndFeel.h"

#include "theme/AlertSoundSuppression.h"
#include "theme/ControlDrawing.h"
#include "theme/FocusCaret.h"
#include "theme/ThemePalette.h"
#include "theme/ThemedDrawing.h"
#include "theme/Typefaces.h"
#include "theme/Typography.h"

namespace
{
const ThemePalette& palette()
{
    return ThemePalette::instance();
}

juce::Colour panelButtonShadow()
{
    return ThemePalette::panelButtonBaseColour();
}

juce::Rectangle<float> insetBy (juce::Rectangle<float> r, float d)
{
    // The size stops at 0 but the origin still moves: a 5 px wide rectangle inset by 3 becomes 0
    // wide, 3 px further right.
    return {r.getX() + d, r.getY() + d, juce::jmax (r.getWidth() - 2 * d, 0.0f),
            juce::jmax (r.getHeight() - 2 * d, 0.0f)};
}

juce::Rectangle<float> expandedBy (juce::Rectangle<float> r, float d)
{
    return {r.getX() - d, r.getY() - d, juce::jmax (r.getWidth() + 2 * d, 0.0f),
            juce::jmax (r.getHeight() + 2 * d, 0.0f)};
}

juce::PathStrokeType roundStroke (float width)
{
    return juce::PathStrokeType (width, juce::PathStrokeType::curved, juce::PathStrokeType::rounded);
}

// Angles run clockwise from 12 o'clock, as the rotary slider gives them.
juce::Path arc (float cx, float cy, float radius, float from, float to)
{
    juce::Path p;
    // The last argument starts a new sub-path at the arc's first point; without it a line would
    // lead there from the path's origin.
    p.addCentredArc (cx, cy, radius, radius, 0.0f, from, to, true);
    return p;
}

juce::ColourGradient bodyGradient (juce::Colour top, juce::Colour bottom, float cx, float cy, float radius)
{
    // Runs straight down from the top to the bottom of the circle, so knob parts given the same
    // radius are shaded as one piece.
    return juce::ColourGradient (top, cx, cy - radius, bottom, cx, cy + radius, false);
}

bool hasFlag (const juce::Component& c, const juce::Identifier& id)
{
    // A property that was never set reads as false, so a control without flags gets the standard
    // drawing.
    return static_cast<bool> (c.getProperties().getWithDefault (id, false));
}

juce::Colour greyed (juce::Colour c)
{
    // Alpha is untouched, so edges smoothed against transparency stay smooth.
    return c.withSaturation (0.0f).withMultipliedBrightness (0.6f);
}
} // namespace

// Records the default family and face name and fills the colour ids; no typeface is installed
// until applyUiTypography runs.
CustomLookAndFeel::CustomLookAndFeel() : uiFontFamilyKey ("defaultSans"), uiFaceName (Virodad::defaultSansFaceName())
{
    applyThemePalette();
}

// Copies values, so it has to run again after the palette changes. A colour set on a component
// itself still wins over these ids, since the component's findColour looks there first.
void CustomLookAndFeel::applyThemePalette()
{
    const auto& p = palette();
    // drawScrollbar repeats this formula instead of reading thumbColourId, so a change here has to
    // be made there as well.
    const auto scrollThumb = p.accent.primary.withMultipliedSaturation (1.2f).withMultipliedBrightness (0.66f);
    const auto scrollTrack = p.background.gradientStart.withMultipliedBrightness (0.419f);

    const std::pair<int, juce::Colour> ids[] = {
        {juce::Slider::thumbColourId, p.accent.primary},
        {juce::Slider::rotarySliderFillColourId, p.accent.secondary},
        {juce::Slider::rotarySliderOutlineColourId, p.knob.arcBackground},
        {juce::Slider::textBoxTextColourId, p.text.bright},
        {juce::Slider::textBoxBackgroundColourId, p.background.gradientStart.withAlpha (0.3f)},
        {juce::Slider::textBoxOutlineColourId, p.combo.outline},
        {juce::Label::textColourId, p.text.label},
        {juce::TextEditor::focusedOutlineColourId, p.accent.primary},
        {juce::ComboBox::backgroundColourId, p.menu.background},
        {juce::ComboBox::textColourId, p.text.muted},
        {juce::ComboBox::outlineColourId, p.combo.outline},
        {juce::ComboBox::arrowColourId, p.button.text},
        {juce::PopupMenu::backgroundColourId, p.menu.background},
        {juce::PopupMenu::textColourId, p.text.muted},
        {juce::PopupMenu::highlightedBackgroundColourId, p.accent.primary},
        {juce::PopupMenu::highlightedTextColourId, juce::Colour (0xffffffff)},
        {juce::TooltipWindow::backgroundColourId, p.menu.background},
        {juce::TooltipWindow::textColourId, p.text.bright},
        {juce::TooltipWindow::outlineColourId, p.combo.outline},
        {juce::TextButton::buttonColourId, p.button.background},
        {juce::TextButton::textColourOffId, p.button.text},
        {juce::TextButton::textColourOnId, p.button.text},
        {juce::TabbedButtonBar::tabOutlineColourId, p.menu.highlight},
        {juce::TabbedButtonBar::frontOutlineColourId, p.menu.highlight},
        {juce::TabbedButtonBar::tabTextColourId, p.button.text},
        {juce::ToggleButton::textColourId, p.text.bright},
        {juce::ToggleButton::tickColourId, p.accent.primary},
        {juce::ScrollBar::thumbColourId, scrollThumb},
        {juce::ScrollBar::trackColourId, scrollTrack},
        {juce::ScrollBar::backgroundColourId, scrollTrack},
    };
    for (const auto& [id, colour] : ids)
        setColour (id, colour);
}

// Tries the sources in a fixed order and stops at the first hit: the override face name, the
// script typeface, the fallback UI typeface, the Fira or Inter typeface for its key, the system
// typeface, and last a lookup by name. In the framework an installed typeface object takes
// precedence over a default name, which is why the paths that set a name clear the object first.
void CustomLookAndFeel::applyUiTypography (const juce::String& presetOrLabel)
{
    uiFontFamilyKey = Virodad::normaliseFontFamilyKey (presetOrLabel);
    // The default face is resolved through this look-and-feel: the face of an
    // earlier choice (another language's script) must not answer for it.
    setDefaultSansSerifTypeface (nullptr);
    setDefaultSansSerifTypefaceName ({});
    // Provisional: an override or an installed typeface replaces it, and the last branch hands it
    // to the framework as the name to look up.
    uiFaceName = Virodad::faceNameForFamilyKey (uiFontFamilyKey);

    const auto& cache = Virodad::typographyFontCache();
    if (cache.overrideFaceName.isNotEmpty())
    {
        // The override ignores the chosen family, though uiFontFamilyKey still records the choice.
        setDefaultSansSerifTypeface (nullptr);
        setDefaultSansSerifTypefaceName (cache.overrideFaceName);
        uiFaceName = cache.overrideFaceName;
        return;
    }
    // Needs a non-null typeface, since it asks for its name; the callers test before they call it.
    auto install = [this] (juce::Typeface::Ptr typeface)
    {
        setDefaultSansSerifTypeface (typeface);
        uiFaceName = typeface->getName();
    };
    if (cache.scriptTypeface != nullptr)
        return install (cache.scriptTypeface);

    // A fallback typeface beats the chosen preset: the two tests after it take effect only while
    // chosen is still null.
    juce::Typeface::Ptr chosen = Virodad::fallbackUiTypeface();
    if (chosen == nullptr && uiFontFamilyKey == "firaSans")
        chosen = Virodad::firaSansTypeface();
    if (chosen == nullptr && uiFontFamilyKey == "interSans")
        chosen = Virodad::interTypeface();
    if (chosen != nullptr)
        return install (chosen);

    if (uiFontFamilyKey == "systemUi")
        if (auto system = Virodad::systemUiTypeface())
        {
            setDefaultSansSerifTypeface (system);
            return;
        }

    // Reached for a key without a typeface of its own, and when the wanted typeface came back
    // null: the framework then looks the face up by name.
    setDefaultSansSerifTypeface (nullptr);
    setDefaultSansSerifTypefaceName (uiFaceName);
}

void CustomLookAndFeel::drawScrollbar (juce::Graphics& g, juce::ScrollBar&, int x, int y, int width, int height,
                                       bool isVertical, int thumbStart, int thumbSize, bool isMouseOver, bool)
{
    // thumbStart and thumbSize run along the bar, the other two values across it. After the 1 px
    // inset a vertical bar 10 px wide with a 20 px thumb shows 8 x 18 px.
    auto thumb = isVertical ? juce::Rectangle<int> (x, thumbStart, width, thumbSize)
                            : juce::Rectangle<int> (thumbStart, y, thumbSize, height);
    thumb = {thumb.getX() + 1, thumb.getY() + 1, juce::jmax (thumb.getWidth() - 2, 0),
             juce::jmax (thumb.getHeight() - 2, 0)};
    auto colour = palette().accent.primary.withMultipliedSaturation (1.2f).withMultipliedBrightness (0.66f);
    if (isMouseOver)
        colour = colour.brighter (0.25f);
    g.setColour (colour);
    g.fillRoundedRectangle (thumb.toFloat(), 4.0f);
}

juce::Path CustomLookAndFeel::getTickShape (float height)
{
    return Virodad::makeTickPath (height);
}

void CustomLookAndFeel::playAlertSound()
{
    // The call also counts the beep, so it belongs here once per alert and must not be repeated as
    // a mere query.
    if (shouldSuppressAlertSound())
        return;
    juce::LookAndFeel::playAlertSound();
}

// Paints from the back forwards: drop shadow, hover wash, body, pressed shadow, border, then the
// inner hover and on rings. Being held down and being toggled on share the pressed shadows, but
// the accent border and ring depend on the toggle state alone.
void CustomLookAndFeel::drawButtonBackground (juce::Graphics& g, juce::Button& button, const juce::Colour&,
                                              bool highlighted, bool down)
{
    if (Virodad::shadowedButtonMissesClip (g, button))
        return;
    const auto& p = palette();
    const auto bounds = button.getLocalBounds().toFloat();
    const bool on = button.getToggleState();
    const bool pressedOrOn = down || on;

    // Has to come before the clip below, which would cut off what falls outside the button.
    Virodad::drawButtonDropShadow (g, button, bounds, 4.0f, pressedOrOn, panelButtonShadow(), false);

    const juce::Graphics::ScopedSaveState save (g);
    // Holds the hover wash, 3 px wider than the button on each side, inside the bounds. The body
    // is painted over it, so it shows at the rounded corners and through a translucent background.
    g.reduceClipRegion (button.getLocalBounds());
    if (highlighted)
    {
        g.setColour (p.button.borderHover.withAlpha (0.15f));
        g.fillRoundedRectangle (expandedBy (bounds, 3.0f), 6.0f);
    }
    g.setColour (p.button.background);
    g.fillRoundedRectangle (bounds, 4.0f);
    Virodad::drawPressedInnerShadow (g, bounds, 4.0f, pressedOrOn, panelButtonShadow());

    // On outranks hover. At rest the border is mixed half and half with the opaque background
    // colour, which makes it quieter.
    const auto border =
        on ? p.accent.secondary
           : (highlighted ? p.button.borderHover
                          : p.button.border.interpolatedWith (p.button.background.withAlpha (1.0f), 0.5f));
    g.setColour (border);
    // A stroke is centred on its path, so the half-pixel inset keeps a 1 px line within the
    // button.
    g.drawRoundedRectangle (bounds.getX() + 0.5f, bounds.getY() + 0.5f, bounds.getWidth() - 1.0f,
                            bounds.getHeight() - 1.0f, 4.0f, highlighted ? 1.5f : 1.0f);
    if (highlighted)
    {
        g.setColour (p.button.borderHover.withAlpha (0.25f));
        g.drawRoundedRectangle (insetBy (bounds, 1.5f), 3.0f, 2.0f);
    }
    if (on)
    {
        g.setColour (p.accent.secondary.withAlpha (highlighted ? 0.35f : 0.2f));
        g.drawRoundedRectangle (insetBy (bounds, 1.0f), 4.0f, 2.0f);
    }
}

juce::Font CustomLookAndFeel::getTextButtonFont (juce::TextButton& button, int buttonHeight)
{
    auto font = LookAndFeel_V4::getTextButtonFont (button, buttonHeight);
    // Two pixels below the framework's size, with 1 px as the floor so that the height stays
    // positive.
    if (hasFlag (button, Virodad::ControlFlags::compactText))
        font = font.withHeight (juce::jmax (font.getHeight() - 2.0f, 1.0f));
    return font;
}

void CustomLookAndFeel::drawToggleButton (juce::Graphics& g, juce::ToggleButton& button, bool, bool)
{
    const auto& p = palette();
    const auto b = button.getLocalBounds();
    // The shorter side sets the box. A 100 x 24 button gets a 16 x 16 box at (4, 4); its text
    // starts at 28 and is 68 px wide, which leaves 4 px on the right.
    const int side = juce::jmin (b.getWidth(), b.getHeight());
    const int s = juce::jmax (side - 8, 0), hb = juce::jmax (b.getHeight() - 8, 0);
    const auto box = juce::Rectangle<int> (b.getX() + 4, b.getY() + 4, s, hb).toFloat();
    const bool on = button.getToggleState();

    g.setColour (p.button.background);
    g.fillRoundedRectangle (box, 3.0f);
    g.setColour (p.checkbox.border);
    g.drawRoundedRectangle (box, 3.0f, 1.0f);
    if (on)
    {
        // The wash reaches 2 px past the box and the solid mark sits 3 px within it, so the border
        // drawn earlier is tinted and still shows around the mark.
        g.setColour (p.accent.primary.withAlpha (0.3f));
        g.fillRoundedRectangle (box.getX() - 2, box.getY() - 2, box.getWidth() + 4, box.getHeight() + 4, 4.0f);
        const auto inner =
            juce::Rectangle<float> (box.getX() + 3, box.getY() + 3, juce::jmax (box.getWidth() - 6, 0.0f),
                                    juce::jmax (box.getHeight() - 6, 0.0f));
        g.setGradientFill (juce::ColourGradient (p.accent.primary, inner.getTopLeft(), p.accent.primary.brighter (0.3f),
                                                 inner.getBottomRight(), false));
        g.fillRoundedRectangle (inner, 2.0f);
    }
    g.setColour (on ? p.accent.secondary : p.button.text);
    g.setFont (14.0f);
    g.drawFittedText (
        button.getButtonText(),
        juce::Rectangle<int> (b.getX() + side + 4, b.getY(), juce::jmax (b.getWidth() - side - 8, 0), b.getHeight()),
        juce::Justification::centredLeft, 1, 1.0f);
}

void CustomLookAndFeel::drawImageButton (juce::Graphics& g, juce::Image* image, int imageX, int imageY, int imageW,
                                         int imageH, const juce::Colour& overlayColour, float imageOpacity,
                                         juce::ImageButton& button)
{
    // Must precede the base call, which draws the scaled image with whatever quality the context
    // holds.
    g.setImageResamplingQuality (juce::Graphics::highResamplingQuality);
    LookAndFeel_V2::drawImageButton (g, image, imageX, imageY, imageW, imageH, overlayColour, imageOpacity, button);
}

juce::CaretComponent* CustomLookAndFeel::createCaretComponent (juce::Component* keyFocusOwner)
{
    // The caller takes ownership of the new caret, as the framework expects from this override.
    return new Virodad::FocusCaret (keyFocusOwner);
}

void CustomLookAndFeel::drawTextEditorOutline (juce::Graphics& g, int width, int height, juce::TextEditor& editor)
{
    if (!editor.isEnabled())
        return;
    // Focus in a child counts too. A read-only editor keeps the ordinary outline even when
    // focused, since it takes no typing.
    const bool focused = editor.hasKeyboardFocus (true) && !editor.isReadOnly();
    g.setColour (
        editor.findColour (focused ? juce::TextEditor::focusedOutlineColourId : juce::TextEditor::outlineColourId));
    g.drawRect (0, 0, width, height, 1);
}

void CustomLookAndFeel::drawTreeviewPlusMinusBox (juce::Graphics& g, const juce::Rectangle<float>& area, juce::Colour,
                                                  bool isOpen, bool isMouseOver)
{
    Virodad::drawThemedPlusMinusBox (g, area, isOpen, isMouseOver);
}

void CustomLookAndFeel::drawBubble (juce::Graphics& g, juce::BubbleComponent&, const juce::Point<float>& tip,
                                    const juce::Rectangle<float>& body)
{
    // The half-pixel inset puts the 1 px outline on whole pixels.
    const juce::Rectangle<float> bodyArea (body.getX() + 0.5f, body.getY() + 0.5f, body.getWidth() - 1.0f,
                                           body.getHeight() - 1.0f);
    const juce::Rectangle<float> tipBox (tip.x, tip.y, 1.0f, 1.0f);
    // The allowed area has to include the tip for the arrow to reach it. An empty body leaves the
    // 1 x 1 tip box alone.
    const auto maximumArea = body.isEmpty() ? tipBox : body.getUnion (tipBox);
    // The arrow's base shrinks with the body: 200 x 40 gives the smallest of 40, 8 and 15, so 8
    // px.
    const float arrowBase = juce::jmin (0.2f * body.getWidth(), 0.2f * body.getHeight(), 15.0f);

    juce::Path bubble;
    bubble.addBubble (bodyArea, maximumArea, tip, 5.0f, arrowBase);
    g.setColour (findColour (juce::TooltipWindow::backgroundColourId));
    g.fillPath (bubble);
    g.setColour (findColour (juce::TooltipWindow::outlineColourId));
    g.strokePath (bubble, juce::PathStrokeType (1.0f));
}

void CustomLookAndFeel::drawPopupMenuBackground (juce::Graphics& g, int width, int height)
{
    g.fillAll (palette().menu.background);
    g.setColour (palette().menu.highlight);
    g.drawRect (0, 0, width, height, 1);
}

void CustomLookAndFeel::drawPopupMenuItem (juce::Graphics& g, const juce::Rectangle<int>& area, bool isSeparator,
                                           bool isActive, bool isHighlighted, bool isTicked, bool hasSubMenu,
                                           const juce::String& text, const juce::String& shortcutKeyText,
                                           const juce::Drawable* icon, const juce::Colour* textColour)
{
    // "Save", a tab and "Ctrl+S" in one text become the name "Save" with the shortcut "Ctrl+S". A
    // shortcut passed in by the caller wins, and then the text is left whole.
    auto itemText = text;
    auto shortcut = shortcutKeyText;
    // "Name<tab>Key" items carry their shortcut in the text.
    if (!isSeparator && shortcut.isEmpty() && text.containsChar ('\t'))
    {
        itemText = text.upToFirstOccurrenceOf ("\t", false, false);
        shortcut = text.fromFirstOccurrenceOf ("\t", false, false).trim();
    }
    Virodad::drawThemedPopupMenuItem (*this, g, area, isSeparator, isActive, isHighlighted, isTicked, hasSubMenu,
                                      itemText, shortcut, icon, textColour);
}

juce::Font CustomLookAndFeel::getPopupMenuFont()
{
    return juce::Font (13.0f);
}

void CustomLookAndFeel::getIdealPopupMenuItemSize (const juce::String& text, bool isSeparator,
                                                   int standardMenuItemHeight, int& idealWidth, int& idealHeight)
{
    LookAndFeel_V4::getIdealPopupMenuItemSize (text, isSeparator, standardMenuItemHeight, idealWidth, idealHeight);
    // Comes after the base call, which sets idealHeight; that height then serves as extra room
    // between name and key, so 120 wide and 20 high becomes 140 wide.
    if (!isSeparator && text.containsChar ('\t'))
        idealWidth += idealHeight;
}

void CustomLookAndFeel::drawComboBox (juce::Graphics& g, int width, int height, bool, int, int, int, int,
                                      juce::ComboBox& box)
{
    const float h = static_cast<float> (height);
    // The visible body is three quarters of the height, centred: a 32 px box paints 24 px starting
    // at y = 4. positionComboBoxText uses the same share for the label, so the two have to change
    // together.
    const juce::Rectangle<float> body (0.0f, (h - 0.75f * h) / 2.0f, static_cast<float> (width), 0.75f * h);

    g.setColour (box.findColour (juce::ComboBox::backgroundColourId));
    g.fillRoundedRectangle (body, 4.0f);
    g.setColour (box.findColour (juce::ComboBox::outlineColourId));
    g.drawRoundedRectangle (insetBy (body, 0.5f), 4.0f, 1.0f);
    // Asks about the box itself; focus within a child, such as an editor in its label, does not
    // bring up the ring.
    if (box.hasKeyboardFocus (false))
    {
        g.setColour (palette().focus.outline);
        g.drawRoundedRectangle (insetBy (body, 1.0f), 4.0f, 1.0f);
    }

    // The arrow's horizontal place comes from the full box and its vertical middle from the body.
    // The zone is as wide as the strip comboTextZone cuts off, so the label stays clear of the
    // chevron.
    const auto zone = Virodad::comboArrowZone (juce::Rectangle<int> (0, 0, width, height)).toFloat();
    const auto arrow = box.findColour (juce::ComboBox::arrowColourId);
    Virodad::drawDropdownChevron (g, zone.withY (body.getY()).withHeight (body.getHeight()),
                             arrow.withMultipliedAlpha (box.isEnabled() ? 1.0f : 0.45f));
}

juce::Font CustomLookAndFeel::getComboBoxFont (juce::ComboBox&)
{
    return Virodad::comboBoxFont();
}

void CustomLookAndFeel::positionComboBoxText (juce::ComboBox& box, juce::Label& label)
{
    // comboTextZone shrinks this rectangle in place, so its return value is not needed.
    auto area = box.getLocalBounds();
    Virodad::comboTextZone (area);
    const int h = juce::jmax (1, juce::roundToInt (0.75f * static_cast<float> (box.getHeight())));
    // Width and height stay at 1 px or more, so a collapsed box still gives the label a valid
    // area.
    label.setBounds (area.getX(), (box.getHeight() - h) / 2, juce::jmax (1, area.getWidth()), h);
    label.setFont (getComboBoxFont (box));
}

juce::Font CustomLookAndFeel::getLabelFont (juce::Label& label)
{
    const float lh = static_cast<float> (label.getHeight());
    // Height 0, as before the first layout, does not count as small; otherwise the font would drop
    // to the 4 px floor.
    const bool small = lh > 0.0f && lh <= 14.0f;
    // The value box of a horizontal slider ignores its own font: it gets 11 px or, in a label of
    // 14 px or less, 72 % of the height, so 10 px give 7.2.
    if (auto* slider = dynamic_cast<juce::Slider*> (label.getParentComponent());
        slider != nullptr && slider->getSliderStyle() == juce::Slider::LinearHorizontal)
        return juce::Font (small ? juce::jmax (0.72f * lh, 4.0f) : 11.0f);

    // Only large fonts are fitted to a short label; a label that asked for
    // 13 px or less keeps its own size, face and style.
    const auto own = label.getFont();
    // A 16 px font in a 12 px label is cut to 8.64 px; a 12 px font in the same label is left
    // alone.
    if (own.getHeight() > 13.0f && small)
        return juce::Font (juce::jmax (0.72f * lh, 4.0f));
    return own;
}

// Builds the knob from the back: shadow, body, pointer, track arc, value arc, end dot. Sizes are
// shares of the radius r, so the knob scales as a whole, and the factor a fades the layers of a
// dimmed control.
void CustomLookAndFeel::drawRotarySlider (juce::Graphics& g, int x, int y, int width, int height, float pos,
                                          float startAngle, float endAngle, juce::Slider& slider)
{
    const float w6 = static_cast<float> (juce::jmax (width - 6, 0)),
                h6 = static_cast<float> (juce::jmax (height - 6, 0));
    const float r = juce::jmin (w6, h6) / 2.0f;
    // Also catches sizes that the 6 px margin has reduced to 0, so the divisions by sr further
    // down have a radius to work with.
    if (r <= 1.0f)
        return;
    const float cx = static_cast<float> (x) + 3.0f + w6 / 2.0f, cy = static_cast<float> (y) + 3.0f + h6 / 2.0f;
    // pos is the 0 to 1 share of the sweep: from 4 to 8 radians, 0.25 points at 5.
    const float angle = startAngle + pos * (endAngle - startAngle);

    const bool dimmed = Virodad::isControlDimmed (slider);
    const bool hover = !dimmed && slider.isMouseOverOrDragging();
    const float a = dimmed ? 0.45f : 1.0f;

    // With r = 20 the arc is 3.6 px thick on a radius of 16, the body reaches 17.8, the pointer is
    // 5.6 px long and the shadow ends at 29.8.
    const float aw = 0.18f * r, ar = 0.8f * r, br = ar + aw / 2.0f, pl = 0.28f * r;
    const float pt = juce::jmax (0.065f * r, 1.0f), sr = br + 0.6f * r;

    // Shadow
    const auto c = juce::Colour (0xff1c1c1e).darker (0.8f).withMultipliedAlpha (a);
    juce::ColourGradient shadow (c, cx, cy, c.withAlpha (0.0f), cx + sr, cy, true);
    // br / sr is about 0.6 for any r, so the shade stays full under the body and then falls to 0.3
    // and 0.05 at about 0.75 and 0.95 of the shadow's radius. withAlpha replaces the alpha already
    // in c, hence the factor a again.
    shadow.addColour (br / sr, c);
    shadow.addColour (juce::jmin (1.0, br / sr + 0.15), c.withAlpha (0.3f * a));
    shadow.addColour (juce::jmin (1.0, br / sr + 0.35), c.withAlpha (0.05f * a));
    g.setGradientFill (shadow);
    g.fillEllipse (cx - sr, cy - sr, 2 * sr, 2 * sr);

    // Body
    const auto body = juce::Colour (0xff1c1c1e).darker (0.1f).withMultipliedAlpha (a);
    g.setGradientFill (bodyGradient (body, body.withMultipliedBrightness (0.4f), cx, cy, br));
    g.fillEllipse (cx - br, cy - br, 2 * br, 2 * br);

    // Pointer
    if (pl >= 2.0f)
    {
        // The line runs from 0.38 r to 0.66 r, clear of the arc's inner edge at 0.71 r. Sine gives
        // x and minus cosine gives y, because angle 0 points up while y grows downwards.
        const float d1 = ar - aw / 2.0f - 0.05f * r, d0 = juce::jmax (d1 - pl, 0.0f);
        g.setColour (palette().knob.sliderThumb.withMultipliedBrightness (0.525f).withMultipliedAlpha (a));
        g.drawLine (cx + std::sin (angle) * d0, cy - std::cos (angle) * d0, cx + std::sin (angle) * d1,
                    cy - std::cos (angle) * d1, pt);
    }

    // Track arc
    const auto track = juce::Colour (0xff1c1c1e).darker (0.8f).brighter (0.25f).withMultipliedAlpha (a);
    g.setGradientFill (bodyGradient (track, track.withMultipliedBrightness (0.4f), cx, cy, br));
    g.strokePath (arc (cx, cy, ar, startAngle, endAngle), roundStroke (aw));

    // At the minimum the value arc has no length, yet its round caps and the end dot would still
    // show as a spot.
    if (pos <= 0.0f)
        return;

    // Value arc
    auto fill = slider.isColourSpecified (juce::Slider::rotarySliderFillColourId)
                    ? slider.findColour (juce::Slider::rotarySliderFillColourId)
                    : palette().accent.primary;
    // fill is the slider's own colour or else the primary accent; findColour alone would have
    // found the secondary accent that applyThemePalette registers for this id. Dimming takes the
    // colour out here, and the fading is left to a.
    if (dimmed)
        fill = fill.withSaturation (0.0f);
    const auto valueArc = arc (cx, cy, ar, startAngle, angle);
    float bottomFactor = 0.4f;
    if (hover)
    {
        // Two wider, faint strokes form the glow. They are laid down before the arc itself, which
        // covers their middle.
        fill = fill.withMultipliedSaturation (1.125f).withMultipliedBrightness (1.125f).brighter (0.15f);
        g.setColour (fill.withAlpha (0.07f));
        g.strokePath (valueArc, roundStroke (2.0f * aw));
        g.setColour (fill.withAlpha (0.14f));
        g.strokePath (valueArc, roundStroke (1.5f * aw));
        bottomFactor = 0.6f;
    }
    g.setGradientFill (bodyGradient (fill.withMultipliedAlpha (a),
                                     fill.withMultipliedBrightness (bottomFactor).withMultipliedAlpha (a), cx, cy, br));
    g.strokePath (valueArc, roundStroke (aw));

    // End dot
    const float dot = 0.55f * aw;
    // The dot is 1.1 times as wide as the arc, so it stands out slightly over the round end.
    g.setColour (juce::Colours::white.withAlpha (0.4f * a));
    g.fillEllipse (cx + std::sin (angle) * ar - dot, cy - std::cos (angle) * ar - dot, 2 * dot, 2 * dot);
}

void CustomLookAndFeel::drawLinearSlider (juce::Graphics& g, int x, int y, int width, int height, float sliderPos,
                                          float minSliderPos, float maxSliderPos, juce::Slider::SliderStyle style,
                                          juce::Slider& slider)
{
    // simpleLinear has two jobs: it keeps a slider out of the fader and framework branches, and it
    // is passed on as the vertical argument, so a flagged slider is drawn upright. An unflagged
    // horizontal slider uses the same painter lying down; the remaining styles go to the
    // framework.
    const bool simpleLinear = hasFlag (slider, Virodad::ControlFlags::simpleLinear);
    if (style == juce::Slider::LinearVertical && !simpleLinear)
        return drawFader (g, x, y, width, height, sliderPos, slider);
    if (style != juce::Slider::LinearHorizontal && !simpleLinear)
        return LookAndFeel_V4::drawLinearSlider (g, x, y, width, height, sliderPos, minSliderPos, maxSliderPos, style,
                                                 slider);

    // An image needs a positive size, so an empty slider skips this branch.
    if (Virodad::isControlDimmed (slider) && slider.getWidth() > 0 && slider.getHeight() > 0)
    {
        // Greyed by rendering the normal look offscreen and desaturating it.
        juce::Image image (juce::Image::ARGB, slider.getWidth(), slider.getHeight(), true);
        {
            // The inner block ends this context before the pixels are read. The image starts at
            // (0, 0), so the thumb position is shifted by the origin of the slider area: lying
            // down with x = 8, position 58 becomes 50.
            juce::Graphics ig (image);
            drawStandardLinearSlider (ig, 0, 0, width, height, sliderPos - static_cast<float> (simpleLinear ? y : x),
                                      slider, simpleLinear);
        }
        // Fully transparent pixels are passed over; they have no colour to grey, and the
        // background shows through them when the image is drawn.
        const juce::Image::BitmapData pixels (image, juce::Image::BitmapData::readWrite);
        for (int py = 0; py < pixels.height; ++py)
            for (int px = 0; px < pixels.width; ++px)
                if (const auto c = pixels.getPixelColour (px, py); c.getAlpha() != 0)
                    pixels.setPixelColour (px, py, greyed (c));
        g.drawImageAt (image, x, y);
        return;
    }
    drawStandardLinearSlider (g, x, y, width, height, sliderPos, slider, simpleLinear);
}

// Draws track, filled part, thumb shadow and thumb for both directions. sliderPos is a pixel
// coordinate along the track, not a 0 to 1 share.
void CustomLookAndFeel::drawStandardLinearSlider (juce::Graphics& g, int x, int y, int width, int height,
                                                  float sliderPos, juce::Slider& slider, bool vertical)
{
    const float fx = static_cast<float> (x), fy = static_cast<float> (y);
    const float fw = static_cast<float> (width), fh = static_cast<float> (height);
    // The track is thin and stops growing: 16 px across give 2 px, 24 px and more give 4.
    const float t = juce::jmin (0.25f * (vertical ? fw : fh), 6.0f) - 2.0f;
    const auto trackArea = vertical ? juce::Rectangle<float> (fx + (fw - t) / 2.0f, fy, t, fh)
                                    : juce::Rectangle<float> (fx, fy + (fh - t) / 2.0f, fw, t);

    // The shading runs across the track, not along it, so the empty and the filled part line up
    // whatever the position.
    auto trackGradient = [&] (juce::Colour c)
    {
        const auto far = c.withMultipliedBrightness (0.6f).withMultipliedSaturation (0.6f);
        return vertical ? juce::ColourGradient::horizontal (c, trackArea.getX(), far, trackArea.getRight())
                        : juce::ColourGradient::vertical (c, trackArea.getY(), far, trackArea.getBottom());
    };

    g.setGradientFill (trackGradient (slider.findColour (juce::Slider::backgroundColourId).withSaturation (0.0f)));
    g.fillRoundedRectangle (trackArea, t / 2.0f);

    // Upright, the fill runs from the thumb to the bottom; lying down, from the left end to the
    // thumb. The limits keep it in the track when the position lies outside.
    const auto filled = vertical
                            ? trackArea.withTop (juce::jlimit (trackArea.getY(), trackArea.getBottom(), sliderPos))
                            : trackArea.withRight (juce::jlimit (trackArea.getX(), trackArea.getRight(), sliderPos));
    if (filled.getWidth() > 0 && filled.getHeight() > 0)
    {
        // Paints the whole track shape through a clip instead of a shorter shape, so the outer end
        // keeps its curve and the end at the thumb is cut straight.
        const juce::Graphics::ScopedSaveState save (g);
        g.reduceClipRegion (filled.getSmallestIntegerContainer());
        g.setGradientFill (trackGradient (palette().accent.primary.withMultipliedBrightness (0.64f)));
        g.fillRoundedRectangle (trackArea, t / 2.0f);
    }

    // A radius of 10 gives a 7.5 x 12 px thumb lying down and a 12 x 5 px one upright, both
    // centred on sliderPos.
    const float r = static_cast<float> (getSliderThumbRadius (slider));
    const auto thumb =
        vertical ? juce::Rectangle<float> (1.2f * r, 0.5f * r).withCentre ({trackArea.getCentreX(), sliderPos})
                 : juce::Rectangle<float> (0.75f * r, 1.2f * r).withCentre ({sliderPos, trackArea.getCentreY()});
    const juce::Rectangle<float> shadow (thumb.getX() - 1.0f, thumb.getY() - 1.0f + juce::jmax (0.26f * r, 2.0f),
                                         thumb.getWidth() + 2.0f, thumb.getHeight() + 2.0f);
    // The shade begins to fade 1 px above the thumb's lower edge and is gone at the shadow's own;
    // the thumb painted next covers most of the part above.
    g.setGradientFill (juce::ColourGradient::vertical (juce::Colours::black.withAlpha (0.5f), thumb.getBottom() - 1.0f,
                                                       juce::Colours::transparentBlack, shadow.getBottom()));
    g.fillRoundedRectangle (shadow, 3.0f);
    g.setColour (palette().knob.sliderThumb);
    g.fillRoundedRectangle (thumb, 2.0f);
}

// Draws a vertical fader: track, optional fill below the position, border, then one of two thumbs.
// pos is a pixel coordinate and the fill lies between it and the track's bottom.
void CustomLookAndFeel::drawFader (juce::Graphics& g, int x, int y, int width, int height, float pos,
                                   juce::Slider& slider)
{
    const auto& p = palette();
    const float fw = static_cast<float> (width), fh = static_cast<float> (height);
    const bool capThumb = hasFlag (slider, Virodad::ControlFlags::faderCapThumb);
    const bool dimmed = Virodad::isControlDimmed (slider);
    // A 40 px slider has a 20 px track; with the cap thumb it narrows to 0.67 of that, 13.4 px, so
    // more of the cap stands out on both sides.
    const float tw = capThumb ? Virodad::sliderTrackWidth (fw / 2.0f) : juce::jmax (fw / 2.0f, 0.0f);
    const juce::Rectangle<float> track (static_cast<float> (x) + fw / 2.0f - tw / 2.0f, static_cast<float> (y), tw, fh);

    g.setGradientFill (juce::ColourGradient::vertical (p.background.gradientStart, track.getY(),
                                                       p.background.gradientStart.withMultipliedBrightness (0.4f),
                                                       track.getBottom()));
    g.fillRoundedRectangle (track, 4.0f);

    if (hasFlag (slider, Virodad::ControlFlags::fillBelowThumb))
    {
        // Keeps the edge of the fill inside the track even where pos runs past its ends.
        const float k = juce::jlimit (track.getY(), track.getBottom(), pos);
        // The property holds the ARGB word as a signed int, so an opaque colour is negative; the
        // cast through uint32 restores the bits. 0, which is also the default, means the primary
        // accent.
        const int stored =
            static_cast<int> (slider.getProperties().getWithDefault (Virodad::ControlFlags::fillBelowThumbColour, 0));
        auto colour = stored != 0 ? juce::Colour (static_cast<juce::uint32> (stored)) : p.accent.primary;
        if (dimmed)
            colour = greyed (colour);
        const juce::Graphics::ScopedSaveState save (g);
        // This clip gives the plain rectangle filled below the rounded corners of the track.
        juce::Path outline;
        outline.addRoundedRectangle (track, 4.0f);
        g.reduceClipRegion (outline);
        g.setGradientFill (
            juce::ColourGradient::vertical (colour, k, colour.withMultipliedBrightness (0.5f), track.getBottom()));
        g.fillRect (track.withTop (k));
    }

    // Comes after the fill, which would otherwise cover the inner half of the line.
    g.setColour (p.knob.sliderTrackBorder);
    g.drawRoundedRectangle (track, 4.0f, 1.0f);

    auto thumbColour = slider.findColour (juce::Slider::thumbColourId);
    if (dimmed)
        thumbColour = greyed (thumbColour);

    if (capThumb)
    {
        // The cap is placed within the full slider area, not the narrow track, and takes its width
        // from there.
        const auto area = juce::Rectangle<float> (static_cast<float> (x), static_cast<float> (y), fw, fh);
        Virodad::drawShadowedPanel (g, Virodad::sliderThumbBounds (area, pos), thumbColour);
        return;
    }

    const float cw = 0.9f * fw;
    const float cx = static_cast<float> (x) + fw / 2.0f;
    if (slider.isMouseOverOrDragging() && !dimmed)
    {
        // With pos = 50 the cap spans 44 to 56 and this hover halo 41 to 59, 3 px more on each
        // side.
        g.setColour (thumbColour.withAlpha (0.3f));
        g.fillRoundedRectangle (cx - cw / 2.0f - 3.0f, pos - 9.0f, cw + 6.0f, 18.0f, 3.0f);
    }
    const juce::Rectangle<float> cap (cx - cw / 2.0f, pos - 6.0f, cw, 12.0f);
    g.setGradientFill (juce::ColourGradient::vertical (thumbColour.withAlpha (0.8f), cap.getY(),
                                                       thumbColour.withMultipliedBrightness (0.4f), cap.getBottom()));
    g.fillRoundedRectangle (cap, 2.0f);
    g.setColour (juce::Colours::white.withAlpha (0.4f));
    for (const float lineY : {pos - 2.0f, pos + 2.0f})
        g.drawLine (cap.getX() + 2.0f, lineY, cap.getRight() - 2.0f, lineY, 1.0f);
}

// Shared by getTooltipBounds and drawTooltip, so that the measured window and the painted text
// break their lines alike.
juce::TextLayout CustomLookAndFeel::layoutTooltip (const juce::String& text) const
{
    juce::AttributedString s;
    s.setJustification (juce::Justification::centred);
    // Lets text without blanks, such as a long path, break at the 400 px limit.
    s.setWordWrap (juce::AttributedString::byChar);
    s.setLineSpacing (4.8f);
    s.append (text, juce::Font (15.0f), findColour (juce::TooltipWindow::textColourId));
    juce::TextLayout layout;
    layout.createLayout (s, 400.0f);
    return layout;
}

juce::Rectangle<int> CustomLookAndFeel::getTooltipBounds (const juce::String& tipText, juce::Point<int> screenPos,
                                                          juce::Rectangle<int> parentArea)
{
    const auto layout = layoutTooltip (tipText);
    // Leaves about 14.5 px at each side and 9.5 px above and below. The cast drops fractions: a
    // layout 100.6 px wide gives 129.
    const int w = static_cast<int> (layout.getWidth() + 29.0f);
    const int h = static_cast<int> (layout.getHeight() + 19.0f);
    // The tip goes to the side of the pointer with more room, 32 px away. With a parent from 0 to
    // 1000, a pointer at 900 and a width of 200, x is 668.
    int x = screenPos.x > parentArea.getCentreX() ? screenPos.x - w - 32 : screenPos.x + 32;
    int y = screenPos.y - h / 2;
    // The left and top limits are applied last, so a tip larger than the parent starts at the
    // parent's edge; the intersection then cuts the far side.
    x = juce::jmax (parentArea.getX(), juce::jmin (x, parentArea.getRight() - w));
    y = juce::jmax (parentArea.getY(), juce::jmin (y, parentArea.getBottom() - h));
    return juce::Rectangle<int> (x, y, w, h).getIntersection (parentArea);
}

void CustomLookAndFeel::drawTooltip (juce::Graphics& g, const juce::String& text, int width, int height)
{
    const juce::Rectangle<int> bounds (width, height);
    g.setColour (findColour (juce::TooltipWindow::backgroundColourId));
    g.fillRect (bounds);
    g.setColour (findColour (juce::TooltipWindow::outlineColourId));
    g.drawRect (bounds, 1);
    // The layout's centred justification shares the padding out evenly.
    layoutTooltip (text).draw (g, bounds.toFloat());
}

void CustomLookAndFeel::drawTabButton (juce::TabBarButton& button, juce::Graphics& g, bool isMouseOver, bool)
{
    // Reduces the button to plain values, so drawTab itself needs no TabBarButton.
    drawTab (g, button.getLocalBounds().toFloat(), button.getButtonText(), button.getToggleState(), isMouseOver,
             button.getTabbedButtonBar().getOrientation() == juce::TabbedButtonBar::TabsAtBottom);
}

void CustomLookAndFeel::drawTab (juce::Graphics& g, juce::Rectangle<float> b, const juce::String& text, bool front,
                                 bool isMouseOver, bool atBottom)
{
    // The 6 px gap lies on the side away from the tab's content: above the body for tabs at the
    // top, below it for tabs at the bottom. The rounded corners are on that side too.
    const float bodyHeight = juce::jmax (b.getHeight() - 6.0f, 0.0f);
    const float top = atBottom ? b.getY() : b.getY() + 6.0f;
    const juce::Rectangle<float> body (b.getX() + 1.0f, top, juce::jmax (b.getWidth() - 2.0f, 0.0f), bodyHeight);

    auto fill = front ? juce::Colour (0xff5a5a5a) : juce::Colour (0xff2f2f2f);
    // The front tab does not react to the mouse, as it is already chosen.
    if (!front && isMouseOver)
        fill = fill.brighter (0.08f);
    juce::Path path;
    path.addRoundedRectangle (body.getX(), body.getY(), body.getWidth(), body.getHeight(), 4.0f, 4.0f, !atBottom,
                              !atBottom, atBottom, atBottom);
    g.setColour (fill);
    g.fillPath (path);

    if (front)
    {
        g.setColour (palette().menu.highlight);
        g.strokePath (path, juce::PathStrokeType (1.0f));
        // The accent strip marks the front tab on the edge facing the content and is never taller
        // than the body.
        const float strip = juce::jmin (body.getHeight(), 2.0f);
        g.setColour (palette().accent.primary);
        g.fillRect (atBottom ? body.withHeight (strip) : body.withTop (body.getBottom() - strip));
    }
    g.setColour (front ? juce::Colours::white : juce::Colour (0xffd3d3d3));
    g.setFont (juce::Font (13.0f));
    const auto textArea = body.toNearestInt();
    // The trimmed text is the translation key. getTabButtonBestWidth has to look it up the same
    // way, or the measured width would belong to another string.
    g.drawFittedText (TRANS (text.trim()),
                      {textArea.getX() + 8, textArea.getY() + 2, juce::jmax (textArea.getWidth() - 16, 0),
                       juce::jmax (textArea.getHeight() - 4, 0)},
                      juce::Justification::centred, 1, 1.0f);
}

int CustomLookAndFeel::getTabButtonBestWidth (juce::TabBarButton& button, int tabDepth)
{
    // drawTabButton's 13-point text, 8 pixels either side and the body's 1-pixel inset.
    int width = juce::Font (13.0f).getStringWidth (TRANS (button.getButtonText().trim())) + 2 * 8 + 2 + 4;
    // In a vertical bar the tab's length runs downwards, so there the extra component's height
    // counts.
    if (auto* extra = button.getExtraComponent())
        width += button.getTabbedButtonBar().isVertical() ? extra->getHeight() : extra->getWidth();
    // The width stays between two and eight times the depth: 60 px of text need 82 px, which a
    // depth of 30 allows (60 to 240), while a depth of 50 raises it to 100.
    return juce::jlimit (tabDepth * 2, tabDepth * 8, width);
}

void CustomLookAndFeel::drawTabbedButtonBarBackground (juce::TabbedButtonBar& bar, juce::Graphics& g)
{
    g.setColour (palette().menu.background);
    g.fillRect (bar.getLocalBounds());
}

void CustomLookAndFeel::drawTableHeaderColumn (juce::Graphics& g, juce::TableHeaderComponent& header,
                                               const juce::String& columnName, int, int width, int height,
                                               bool isMouseOver, bool isMouseDown, int columnFlags)
{
    Virodad::drawThemedTableHeaderColumn (g, header, columnName, width, height, isMouseOver, isMouseDown, columnFlags);
}

void CustomLookAndFeel::drawCallOutBoxBackground (juce::CallOutBox&, juce::Graphics& g, const juce::Path& path,
                                                  juce::Image&)
{
    // Paints from the path on each call and leaves the framework's cached-image argument unused.
    g.setColour (juce::Colour (0xff101010));
    g.fillPath (path);
    g.setColour (ThemePalette::callOutOutlineColour());
    g.strokePath (path, juce::PathStrokeType (1.0f));
}

void Virodad::drawThemedPlusMinusBox (juce::Graphics& g, juce::Rectangle<float> area, bool isOpen, bool isMouseOver)
{
    juce::Path triangle;
    if (isOpen)
        triangle.addTriangle (0.0f, 0.0f, 1.0f, 0.0f, 0.5f, 1.0f);
    else
        triangle.addTriangle (0.0f, 0.0f, 1.0f, 0.5f, 0.0f, 1.0f);
    // A 16 x 16 area gives a 12 x 8 px target at (2, 4). The triangle is defined in a unit square
    // and scaled with its proportions kept, so it comes out 8 x 8 px in the middle.
    const juce::Rectangle<float> target (area.getX() + 2.0f, area.getY() + area.getHeight() / 4.0f,
                                         juce::jmax (area.getWidth() - 4.0f, 0.0f), area.getHeight() / 2.0f);
    auto colour = juce::Colour::greyLevel (0.42f);
    if (isMouseOver)
        colour = colour.brighter (0.4f);
    g.setColour (colour);
    g.fillPath (triangle, triangle.getTransformToScaleToFit (target, true));
}

void Virodad::drawThemedTableHeaderColumn (juce::Graphics& g, juce::TableHeaderComponent& header,
                                           const juce::String& columnName, int width, int height, bool isMouseOver,
                                           bool isMouseDown, int columnFlags)
{
    // Pressed outranks hover; with neither, nothing is filled and the header's background stays
    // visible.
    const auto highlight = header.findColour (juce::TableHeaderComponent::highlightColourId);
    if (isMouseDown)
        g.fillAll (highlight);
    else if (isMouseOver)
        g.fillAll (highlight.withMultipliedAlpha (0.625f));

    juce::Rectangle<int> area (4, 0, juce::jmax (width - 8, 0), height);
    const auto textColour = header.findColour (juce::TableHeaderComponent::textColourId);
    const bool forwards = (columnFlags & juce::TableHeaderComponent::sortedForwards) != 0;
    const bool backwards = (columnFlags & juce::TableHeaderComponent::sortedBackwards) != 0;
    if (forwards || backwards)
    {
        // The triangle's strip is taken from the text area, so a long name cannot run under it. A
        // 100 x 24 column has 92 px inside its margins: 12 go to the strip, where the triangle
        // gets a box 8 px wide, and 80 to the name.
        const int w = juce::jmin (area.getWidth(), height / 2);
        area.removeFromRight (w);
        juce::Path triangle;
        // A negative tip points up for forwards, a positive one down for backwards. Coordinates
        // below 0 do no harm, since the transform maps the path's bounds onto the target.
        triangle.addTriangle (0.0f, 0.0f, 0.5f, forwards ? -0.8f : 0.8f, 1.0f, 0.0f);
        g.setColour (textColour.withMultipliedAlpha (0.7f));
        g.fillPath (triangle, triangle.getTransformToScaleToFit (
                                  juce::Rectangle<float> (static_cast<float> (area.getRight() + 2), 2.0f,
                                                          static_cast<float> (juce::jmax (w - 4, 0)),
                                                          static_cast<float> (juce::jmax (height - 4, 0))),
                                  true));
    }
    g.setColour (textColour);
    g.setFont (juce::Font (11.0f, juce::Font::bold));
    g.drawFittedText (columnName, area, juce::Justification::centredLeft, 1);
}

void Virodad::drawThemedLinearSlider (juce::Graphics& g, int x, int y, int width, int height, float sliderPos,
                                      float minSliderPos, float maxSliderPos, juce::Slider::SliderStyle style,
                                      juce::Slider& slider)
{
    // Asks the application-wide default look, not the slider's own, so a slider with a different
    // look-and-feel is still drawn like the rest. The cast gives null while another look is the
    // default.
    if (auto* app = dynamic_cast<CustomLookAndFeel*> (&juce::LookAndFeel::getDefaultLookAndFeel()))
    {
        app->drawLinearSlider (g, x, y, width, height, sliderPos, minSliderPos, maxSliderPos, style, slider);
        return;
    }
    // Built for this one call and not attached to the slider, so it may end with the function.
    juce::LookAndFeel_V4 plain;
    plain.drawLinearSlider (g, x, y, width, height, sliderPos, minSliderPos, maxSliderPos, style, slider);
}
