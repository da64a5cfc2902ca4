/*
 * Draws the small parts of controls that the look-and-feel and the themed widgets have in common,
 * and computes the rectangles they sit in. The functions keep no state of their own; the popup
 * item asks the look-and-feel it is given for its highlight colours. Zone and thumb rectangles are
 * separate from the painters, so that layout and drawing can work from the same numbers.
 */
#include "theme/ControlDrawing.h"

#include "theme/Typefaces.h"

namespace Virodad
{
namespace
{
constexpr int arrowZoneWidth = 18;
const juce::PathStrokeType roundStroke (float width)
{
    return juce::PathStrokeType (width, juce::PathStrokeType::curved, juce::PathStrokeType::rounded);
}
} // namespace

void drawDropdownChevron (juce::Graphics& g, juce::Rectangle<float> zone, juce::Colour colour)
{
    // The mark sits half a pixel below the centre and spans 8 x 4 px whatever the zone's size, so
    // a smaller zone does not shrink it.
    const float cx = zone.getCentreX(), cy = zone.getCentreY() + 0.5f;
    juce::Path chevron;
    chevron.startNewSubPath (cx - 4.0f, cy - 2.0f);
    chevron.lineTo (cx, cy + 2.0f);
    chevron.lineTo (cx + 4.0f, cy - 2.0f);
    g.setColour (colour);
    g.strokePath (chevron, roundStroke (1.5f));
}

juce::Rectangle<int> comboArrowZone (juce::Rectangle<int> box)
{
    const int w = juce::jmin (box.getWidth(), arrowZoneWidth);
    return box.withLeft (box.getRight() - w);
}

juce::Rectangle<int> comboTextZone (juce::Rectangle<int>& r)
{
    // The arrow is cut first and so wins in a narrow box: 100 px leave 74 px of text starting 8 px
    // in, while 20 px lose 18 and then the last 2, leaving an empty zone.
    r.removeFromRight (juce::jmin (r.getWidth(), arrowZoneWidth));
    r.removeFromLeft (juce::jmin (r.getWidth(), 8));
    return r;
}

// Down unless pointRight; the drop-down button and the browser's folder rows draw their chevrons through it.
void drawChevron (juce::Graphics& g, juce::Rectangle<float> r, juce::Colour colour, bool pointRight)
{
    if (!pointRight)
    {
        drawDropdownChevron (g, r, colour);
        return;
    }
    const float cx = r.getCentreX() + 0.25f, cy = r.getCentreY();
    juce::Path chevron;
    chevron.startNewSubPath (cx - 2.0f, cy - 4.0f);
    chevron.lineTo (cx + 2.0f, cy);
    chevron.lineTo (cx - 2.0f, cy + 4.0f);
    g.setColour (colour);
    g.strokePath (chevron, roundStroke (1.5f));
}

juce::Path makeTickPath (float size) { return makeTickPath (size, 0.15f * size); }

juce::Path makeTickPath (float s, float thickness)
{
    // The corner points are fractions of s, measured from the origin, so a caller has to move the
    // outline into place as drawTick does.
    juce::Path line;
    line.startNewSubPath (0.2f * s, 0.52f * s);
    line.lineTo (0.43f * s, 0.76f * s);
    line.lineTo (0.82f * s, 0.26f * s);
    juce::Path outline;
    roundStroke (thickness).createStrokedPath (outline, line);
    return outline;
}

void drawTick (juce::Graphics& g, juce::Rectangle<float> area, juce::Colour colour)
{
    const float s = juce::jmin (area.getWidth(), area.getHeight());
    if (s <= 0.0f)
        return;
    // Keeps small ticks visible: an 8 px box would give 1.2 px and gets 1.5; from 10 px up the
    // 0.15 share rules.
    auto outline = makeTickPath (s, juce::jmax (0.15f * s, 1.5f));
    const auto box = juce::Rectangle<float> (s, s).withCentre (area.getCentre());
    outline.applyTransform (juce::AffineTransform::translation (box.getX(), box.getY()));
    g.setColour (colour);
    g.fillPath (outline);
}

void fillFadingHighlight (juce::Graphics& g, juce::Rectangle<float> area, juce::Colour colour, float corner)
{
    if (area.isEmpty())
        return;
    g.setGradientFill (juce::ColourGradient::horizontal (colour.withMultipliedBrightness (0.8f), area.getX(),
                                                         colour.withAlpha (0.0f), area.getRight()));
    if (corner > 0)
        g.fillRoundedRectangle (area, corner);
    else
        g.fillRect (area);
}

void drawThemedPopupMenuItem (juce::LookAndFeel_V4& lookAndFeel, juce::Graphics& g, const juce::Rectangle<int>& area,
                              bool isSeparator, bool isActive, bool isHighlighted, bool isTicked, bool hasSubMenu,
                              const juce::String& text, const juce::String& shortcutKeyText, const juce::Drawable* icon,
                              const juce::Colour* textColour)
{
    // An inactive item or a separator takes the plain path below, even when highlighted.
    if (isHighlighted && isActive && !isSeparator)
    {
        // A 1 px inset; a side under 3 px becomes 0, and fillFadingHighlight then draws nothing.
        const auto inner =
            juce::Rectangle<int> (area.getX() + 1, area.getY() + 1, area.getWidth() >= 3 ? area.getWidth() - 2 : 0,
                                  area.getHeight() >= 3 ? area.getHeight() - 2 : 0);
        const auto highlight = lookAndFeel.findColour (juce::PopupMenu::highlightedBackgroundColourId);
        fillFadingHighlight (g, inner.toFloat(), highlight, 0.0f);
        const auto highlightedText = lookAndFeel.findColour (juce::PopupMenu::highlightedTextColourId);
        // The base class fills the highlight itself; drawing the item as not
        // highlighted with the highlighted text colour keeps the gradient.
        lookAndFeel.LookAndFeel_V4::drawPopupMenuItem (g, area, isSeparator, isActive, false, isTicked, hasSubMenu,
                                                       text, shortcutKeyText, icon, &highlightedText);
        return;
    }
    lookAndFeel.LookAndFeel_V4::drawPopupMenuItem (g, area, isSeparator, isActive, isHighlighted, isTicked, hasSubMenu,
                                                   text, shortcutKeyText, icon, textColour);
}

void centreComboText (juce::ComboBox& box)
{
    for (auto* child : box.getChildren())
        if (auto* label = dynamic_cast<juce::Label*> (child))
            if (label->getJustificationType() != juce::Justification::centred)
            {
                // Reached just for a label not yet centred, so calling this again causes no
                // further repaints.
                label->setJustificationType (juce::Justification::centred);
                label->repaint();
            }
}

juce::Rectangle<float> sliderThumbBounds (juce::Rectangle<float> area, float pos)
{
    const float e = juce::jmin (area.getHeight(), 14.0f);
    // The cap height e never exceeds the area's, which keeps the limits in order. With y 0, height
    // 100 and pos 98, top would be 91 and is held at 86.
    const float top = juce::jlimit (area.getY(), area.getY() + area.getHeight() - e, pos - e / 2.0f);
    // At least 10 px wide, but never wider than a narrow track.
    const float w = juce::jmin (juce::jmax (1.2f * (area.getWidth() - 4.0f), 10.0f), area.getWidth());
    // A 20 px area gives 1.2 * 16 = 19.2 px; an 8 px one gives 4.8, raised to 10 and cut back to
    // 8.
    return {area.getCentreX() - w / 2.0f, top, w, e};
}

void drawShadowedPanel (juce::Graphics& g, juce::Rectangle<float> cap, juce::Colour colour)
{
    const float x = cap.getX(), y = cap.getY(), w = cap.getWidth(), h = cap.getHeight();
    // From the widest, faintest layer to the narrowest, darkest: n = 3 reaches 4 px out at alpha
    // 0.055, n = 0 reaches 1 px at 0.16. The overlap makes the shadow deepen towards the cap.
    for (int n = 3; n >= 0; --n)
    {
        const float k = static_cast<float> (n + 1);
        g.setColour (juce::Colours::black.withAlpha (0.16f - 0.035f * static_cast<float> (n)));
        g.fillRoundedRectangle (x - k, y + 1.5f, juce::jmax (0.0f, w + 2.0f * k),
                                juce::jmax (0.0f, h + 2.0f * (0.75f * static_cast<float> (n) + 0.5f)), static_cast<float> (n) + 4.0f);
    }
    juce::ColourGradient body (juce::Colour (0xff3a4250), x, y, juce::Colour (0xff1d232c), x, y + h, false);
    body.addColour (0.46, juce::Colour (0xff2b323e));
    body.addColour (0.54, juce::Colour (0xff222933));
    g.setGradientFill (body);
    g.fillRoundedRectangle (cap, 4.0f);
    g.setColour (juce::Colour (0x2effffff));
    g.fillRoundedRectangle (x + 2.0f, y + 1.0f, w - 4.0f, 1.5f, 0.75f);
    g.setColour (colour);
    // The coloured line runs through the cap's middle, which is the slider position unless
    // sliderThumbBounds held the cap at an end.
    g.fillRect (x + 2.0f, y + h / 2.0f - 1.0f, w - 4.0f, 2.0f);
    g.setColour (juce::Colour (0x73000000));
    g.drawRoundedRectangle (cap, 4.0f, 1.0f);
}

float sliderTrackWidth (float width)
{
    return juce::jmax (0.67f * width, 3.0f);
}
juce::Font dialogComboFont()
{
    return comboBoxFont();
}
} // namespace Virodad
