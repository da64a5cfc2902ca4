/*
 * Keeps a panel's section switches and their appearance in step. The set and toggle functions
 * change only an off flag in the table; refreshSectionSwitches must then run to carry the flags to
 * titles, visualizers and controls. A title's Style records where its text was last drawn, and its
 * mouse handlers test against that rectangle, so a title reacts to the pointer only after it has
 * been painted as switchable. The table holds plain pointers, so whatever is bound to it must live
 * for as long as refreshes are made.
 */
#include "widgets/SectionSwitches.h"

#include "theme/ThemedDrawing.h"

namespace Virodad
{
// The order matters because paintTitle picks by index: 0 idle, 1 hovered, 2 struck, 3 struck and
// hovered, 4 disabled.
std::array<juce::Colour, 5> accentAlphaRamp()
{
    const auto w = juce::Colours::white;
    return {w.withAlpha (0.35f), w.withAlpha (0.75f), w.withAlpha (0.8f), w.withAlpha (1.0f), w.withAlpha (0.22f)};
}

SectionTitleLabel::Style::Style (juce::Component* o) : owner (o), colours (accentAlphaRamp()) {}

void SectionTitleLabel::Style::repaintOwner() const
{
    if (owner != nullptr)
        owner->repaint();
}

// Draws the title and, if it is switchable, works out the rectangle the text covers for later hit
// tests. Without a given font it uses a plain one of height 9.5.
void SectionTitleLabel::Style::paintTitle (juce::Graphics& g, juce::Rectangle<float> area,
                                           juce::Justification justification, std::optional<juce::Font> given)
{
    // Cleared first, so that a title which is empty, too small or not switchable leaves no
    // clickable area behind from an earlier paint.
    hitRect = {};
    if (title.isEmpty() || area.getWidth() < 4.0f || area.getHeight() < 4.0f)
        return;
    const auto font = given.value_or (juce::Font (9.5f));
    auto colour = colours[0];
    if (switchable)
        colour = !enabled ? colours[4] : struck ? (hovered ? colours[3] : colours[2]) : (hovered ? colours[1] : colours[0]);
    g.setColour (colour);
    g.setFont (font);
    g.drawText (title, area, justification, false);
    if (!switchable)
        return;
    // Measuring text is costly compared with a paint, so the width is kept until the title or the
    // font changes.
    if (title != cachedText || !(font == cachedFont))
    {
        cachedText = title;
        cachedFont = font;
        cachedTextWidth = font.getStringWidthFloat (title);
    }
    // The rectangle follows the justification and is clipped to the area. For example, text 40
    // wide, right-justified in an area from x 10 with width 100, starts at 10 + 100 - 40 = 70.
    const float w = juce::jmin (cachedTextWidth, area.getWidth()), h = juce::jmin (font.getHeight(), area.getHeight());
    float x = area.getX(), y = area.getY();
    if (justification.testFlags (juce::Justification::right))
        x = area.getRight() - w;
    else if (justification.testFlags (juce::Justification::horizontallyCentred))
        x = area.getCentreX() - w / 2.0f;
    if (justification.testFlags (juce::Justification::bottom))
        y = area.getBottom() - h;
    else if (justification.testFlags (juce::Justification::verticallyCentred))
        y = area.getCentreY() - h / 2.0f;
    hitRect = {x, y, w, h};
    // The strike is one pixel thick, runs one pixel past the text on both sides and sits a little
    // above the middle of the line, at 0.55 of the ascent.
    if (struck)
        g.fillRect (x - 1.0f, y + 0.55f * font.getAscent() - 0.5f, w + 2.0f, 1.0f);
}

bool SectionTitleLabel::Style::hitTest (juce::Point<float> p) const
{
    if (!switchable || !enabled || hitRect.getWidth() <= 0.0f || hitRect.getHeight() <= 0.0f)
        return false;
    // Three extra pixels on each side make the small text easier to hit.
    return hitRect.expanded (3.0f).contains (p);
}

bool SectionTitleLabel::Style::handleMouseMove (juce::Point<float> p)
{
    const bool now = hitTest (p);
    if (now == hovered)
        return false;
    hovered = now;
    repaintOwner();
    return true;
}

// Leaving also cancels a press, so a release that follows does not count as a click.
bool SectionTitleLabel::Style::handleMouseExit()
{
    if (!hovered && !pressed)
        return false;
    hovered = pressed = false;
    repaintOwner();
    return true;
}

bool SectionTitleLabel::Style::handleMouseDown (juce::Point<float> p)
{
    pressed = hitTest (p);
    return pressed;
}

// Returns true for any release that ends a press begun on the title, even if the pointer has moved
// off it; onClick runs only when the release is on the title too.
bool SectionTitleLabel::Style::handleMouseUp (juce::Point<float> p)
{
    if (!pressed)
        return false;
    // Cleared before onClick runs, so the callback finds the title no longer pressed.
    pressed = false;
    if (hitTest (p) && onClick)
        onClick();
    return true;
}

SectionTitleLabel::SectionTitleLabel (const juce::String& name, const juce::String& text) : juce::Label (name, text) {}

// This does not make the title switchable. refreshSectionSwitches does that for titles bound at
// indexes 0 to 3, and until then clicks have no effect on the switch.
void SectionTitleLabel::setSwitchAction (const juce::String& tooltip, std::function<void()> onClick)
{
    style.switchTooltip = tooltip;
    style.onClick = std::move (onClick);
    setInterceptsMouseClicks (true, false);
    setMouseCursor (juce::MouseCursor::PointingHandCursor);
}

void SectionTitleLabel::mouseMove (const juce::MouseEvent& e)
{
    style.handleMouseMove (e.position);
}

void SectionTitleLabel::mouseExit (const juce::MouseEvent&)
{
    style.handleMouseExit();
}

void SectionTitleLabel::mouseDown (const juce::MouseEvent& e)
{
    style.handleMouseDown (e.position);
}

void SectionTitleLabel::mouseUp (const juce::MouseEvent& e)
{
    // A release the title did not consume goes on to the label's own handling.
    if (!style.handleMouseUp (e.position))
        juce::Label::mouseUp (e);
}

void SectionTitleLabel::paint (juce::Graphics& g)
{
    if (!style.switchable)
    {
        juce::Label::paint (g);
        return;
    }
    if (style.title != getText())
        style.title = getText();
    const auto c = findColour (juce::Label::textColourId);
    // The label's text colour replaces the white ramp at each paint. Struck and idle share one
    // colour here, so the line through the text is what tells them apart.
    style.colours = {c, c.brighter (0.4f), c, c.brighter (0.4f), c.withMultipliedAlpha (0.35f)};
    auto& lf = getLookAndFeel();
    const auto area = lf.getLabelBorderSize (*this).subtractedFrom (getLocalBounds()).toFloat();
    style.paintTitle (g, area, getJustificationType(), lf.getLabelFont (*this));
}

juce::String SectionTitleLabel::getTooltip()
{
    if (style.hovered && style.switchTooltip.isNotEmpty())
        return style.switchTooltip;
    return juce::Label::getTooltip();
}

// Fully transparent pixels are skipped, so the empty parts of an image stay empty.
void scaleImageSaturationAndBrightness (juce::Image& image, float saturationFactor, float brightnessFactor)
{
    if (!image.isValid())
        return;
    juce::Image::BitmapData bits (image, juce::Image::BitmapData::readWrite);
    for (int y = 0; y < image.getHeight(); ++y)
        for (int x = 0; x < image.getWidth(); ++x)
        {
            const auto p = bits.getPixelColour (x, y);
            if (p.getAlpha() == 0)
                continue;
            bits.setPixelColour (x, y, p.withMultipliedSaturation (saturationFactor).withMultipliedBrightness (brightnessFactor));
        }
}

// When dimmed, the content is drawn into a cleared image, its colours are reduced there, and the
// result is copied to the screen. Subclasses therefore draw in full colour and need not know about
// dimming.
void MutedVisualizerComponent::paint (juce::Graphics& g)
{
    if (!isDimmed())
    {
        paintContent (g);
        return;
    }
    if (getWidth() <= 0 || getHeight() <= 0)
        return;
    juce::Image image (juce::Image::ARGB, getWidth(), getHeight(), true);
    {
        juce::Graphics ig (image);
        paintContent (ig);
    }
    scaleImageSaturationAndBrightness (image, 0.16f, 0.9f);
    g.drawImageAt (image, 0, 0);
}

// The image is placed at the component's position within its parent, so g must have the parent's
// origin.
void drawDimmedSnapshot (juce::Graphics& g, juce::Component& component)
{
    if (component.getWidth() <= 0 || component.getHeight() <= 0)
        return;
    auto image = component.createComponentSnapshot (component.getLocalBounds(), true, 1.0f);
    scaleImageSaturationAndBrightness (image, 0.16f, 0.9f);
    g.drawImageAt (image, component.getX(), component.getY());
}

// Returns true only when the flag really changed, so a caller can tell whether a refresh is
// needed. An index outside the table changes nothing and gives false.
bool sectionSwitchSet (SectionSwitchTable& table, int index, bool off)
{
    if (index < 0 || index >= (int) table.size() || table[(size_t) index].off == off)
        return false;
    table[(size_t) index].off = off;
    return true;
}

void sectionSwitchToggle (SectionSwitchTable& table, int index)
{
    if (index >= 0 && index < (int) table.size())
        table[(size_t) index].off = !table[(size_t) index].off;
}

void sectionSwitchBind (SectionSwitchTable& table, int index, MutedVisualizerComponent* visualizer,
                        SectionTitleLabel::Style* title)
{
    if (index < 0 || index >= (int) table.size())
        return;
    table[(size_t) index].visualizer = visualizer;
    table[(size_t) index].title = title;
}

void sectionSwitchAddControl (SectionSwitchTable& table, int index, juce::Component* control, juce::Component* label)
{
    if (index >= 0 && index < (int) table.size())
        table[(size_t) index].controls.push_back ({control, label});
}

namespace
{
// Repaints only when something visible changed. The first call counts as a change, because it also
// makes the title switchable.
void setTitle (SectionTitleLabel::Style* title, bool struck, bool enabled, bool clearPointer)
{
    if (title == nullptr)
        return;
    const bool changed = !title->switchable || title->struck != struck || title->enabled != enabled
                         || (clearPointer && (title->hovered || title->pressed));
    title->switchable = true;
    title->struck = struck;
    title->enabled = enabled;
    if (clearPointer)
        title->hovered = title->pressed = false;
    if (changed)
        title->repaintOwner();
}

// A section that is off keeps its controls enabled and opaque: sliders are told about the state
// and labels fade to 0.45.
void applyControls (const SectionSwitch& s, bool off)
{
    for (auto [control, label] : s.controls)
    {
        if (control != nullptr)
        {
            // Undoes the disabling and fading that refreshSectionSwitches gives to section 1 while
            // section 0 is off.
            control->setEnabled (true);
            if (dynamic_cast<juce::Slider*> (control) != nullptr)
                setSectionOff (*control, off);
            control->setAlpha (1.0f);
        }
        if (label != nullptr)
            label->setAlpha (off ? 0.45f : 1.0f);
    }
}
} // namespace

// Section 1 depends on section 0: while 0 is off, the title and controls of 1 are disabled, yet
// its own flag is kept and comes back into effect when 0 is switched on. Sections 2 and 3 stand
// alone. Entry 4 contributes only its flag.
void refreshSectionSwitches (SectionSwitchTable& table)
{
    const bool b = table[0].off, a = table[1].off;
    // The last term matters only when a is false, and then it equals table[4].off. So the
    // visualizer of section 1 dims when any of entries 0, 1 and 4 is off.
    const bool f = a || b || (a != table[4].off);
    setTitle (table[0].title, b, true, false);
    // Hover and press are cleared while b is set, as a disabled title must not look hovered or
    // finish a click.
    setTitle (table[1].title, a, !b, b);
    setTitle (table[2].title, table[2].off, true, false);
    setTitle (table[3].title, table[3].off, true, false);

    if (table[0].visualizer != nullptr)
        table[0].visualizer->setSectionOff (b);
    if (table[1].visualizer != nullptr)
        table[1].visualizer->setSectionOff (f);
    for (int i : {2, 3})
        if (table[(size_t) i].visualizer != nullptr)
            table[(size_t) i].visualizer->setSectionOff (table[(size_t) i].off);

    applyControls (table[0], b);
    applyControls (table[2], table[2].off);
    applyControls (table[3], table[3].off);
    if (b)
    {
        for (auto [control, label] : table[1].controls)
        {
            if (control != nullptr)
            {
                control->setEnabled (false);
                // The slider is still given the section's own state a, not b, so what it shows of
                // its own switch does not change with section 0.
                if (dynamic_cast<juce::Slider*> (control) != nullptr)
                    setSectionOff (*control, a);
                control->setAlpha (0.3f);
            }
            if (label != nullptr)
                label->setAlpha (0.3f);
        }
    }
    else
    {
        applyControls (table[1], a);
    }
}
} // namespace Virodad
