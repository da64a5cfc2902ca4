/*
 * Draws title bar menus and two kinds of linear slider, and keeps right-button events away from
 * ZoomBarSlider. For menus, a tab in the item text separates name from shortcut: the measuring
 * method reserves room for the gap and the drawing method splits the text, so both must agree on
 * that convention. The slider methods paint straight from the position they are given and keep no
 * state between calls.
 */
#include "widgets/WidgetLooks.h"

#include "theme/ThemePalette.h"

namespace
{
// "Name\tCtrl+N" shows the name with the rest as its shortcut.
void splitAtTab (juce::String& text, juce::String& shortcut, bool isSeparator)
{
    // A shortcut supplied by the menu wins, and the text then keeps its tab.
    if (isSeparator || shortcut.isNotEmpty() || !text.containsChar ('\t'))
        return;
    // Must come before the text is cut, since the cut removes the part this reads. Only the first
    // tab splits: "A\tB\tC" gives the name "A" and the shortcut "B\tC".
    shortcut = text.fromFirstOccurrenceOf ("\t", false, false).trim();
    text = text.upToFirstOccurrenceOf ("\t", false, false);
}
} // namespace

juce::Path TitleBarMenuLookAndFeel::getTickShape (float height)
{
    return application.getTickShape (height);
}

void TitleBarMenuLookAndFeel::playAlertSound()
{
    application.playAlertSound();
}

void TitleBarMenuLookAndFeel::drawButtonBackground (juce::Graphics& g, juce::Button& button, const juce::Colour&,
                                                    bool highlighted, bool down)
{
    // A pressed button is usually highlighted too, so down is tested first. In neither state
    // nothing is painted and whatever lies behind shows through.
    if (down)
        g.setColour (juce::Colour (0xff353545));
    else if (highlighted)
        g.setColour (juce::Colour (0xff252535));
    else
        return;
    g.fillRect (button.getLocalBounds());
}

void TitleBarMenuLookAndFeel::drawPopupMenuBackground (juce::Graphics& g, int width, int height)
{
    // The fill covers the whole area, so the outline has to follow it.
    g.fillAll (ThemePalette::instance().app.pluginWindow.background);
    g.setColour (juce::Colour (0xff252535));
    g.drawRect (0, 0, width, height, 1);
}

void TitleBarMenuLookAndFeel::drawPopupMenuItem (juce::Graphics& g, const juce::Rectangle<int>& area, bool isSeparator,
                                                 bool isActive, bool isHighlighted, bool isTicked, bool hasSubMenu,
                                                 const juce::String& text, const juce::String& shortcutKeyText,
                                                 const juce::Drawable* icon, const juce::Colour* textColour)
{
    // The parameters are const, so the split works on copies; the base class then draws both parts
    // as if the menu had supplied them separately.
    auto shownText = text;
    auto shortcut = shortcutKeyText;
    splitAtTab (shownText, shortcut, isSeparator);
    juce::LookAndFeel_V4::drawPopupMenuItem (g, area, isSeparator, isActive, isHighlighted, isTicked, hasSubMenu,
                                             shownText, shortcut, icon, textColour);
}

juce::Font TitleBarMenuLookAndFeel::getPopupMenuFont()
{
    // The base class uses this font both to measure and to draw items, so a new size changes the
    // menu's width as well as its look.
    return juce::Font (13.0f);
}

void TitleBarMenuLookAndFeel::getIdealPopupMenuItemSize (const juce::String& text, bool isSeparator, int standardHeight,
                                                         int& idealWidth, int& idealHeight)
{
    juce::LookAndFeel_V4::getIdealPopupMenuItemSize (text, isSeparator, standardHeight, idealWidth, idealHeight);
    if (isSeparator)
        return;
    // The height is raised first because the width below depends on it. An item measured as 120 by
    // 18 becomes 22 high and, with a tab, 142 wide; the extra 22 px separate name and shortcut.
    idealHeight = std::max (idealHeight, 22);
    if (text.containsChar ('\t'))
        idealWidth += idealHeight;
}

void TitleBarMenuLookAndFeel::drawMenuBarBackground (juce::Graphics& g, int, int, bool, juce::MenuBarComponent&)
{
    g.fillAll (ThemePalette::instance().app.pluginWindow.background);
}

juce::Font TitleBarMenuLookAndFeel::getMenuBarFont (juce::MenuBarComponent&, int, const juce::String&)
{
    // Keep this at the size drawMenuBarItem sets: JUCE's default item width is measured with this
    // font, so a larger drawn size could cut titles short.
    return juce::Font (13.0f);
}

void TitleBarMenuLookAndFeel::drawMenuBarItem (juce::Graphics& g, int width, int height, int, const juce::String& text,
                                               bool isMouseOverItem, bool isMenuOpen, bool, juce::MenuBarComponent&)
{
    // An open menu keeps its title lit after the mouse has moved from the title into the menu.
    const bool active = isMenuOpen || isMouseOverItem;
    if (active)
    {
        g.setColour (ThemePalette::instance().accent.primary.withAlpha (0.25f));
        g.fillRect (0, 0, width, height);
    }
    g.setColour (active ? juce::Colours::white : juce::Colour (0xff888888));
    g.setFont (13.0f);
    // Leaves 8 px on both sides. An item narrower than 16 px gets width 0 rather than a negative
    // one, and a title that does not fit ends in an ellipsis.
    g.drawText (text, 8, 0, std::max (width - 16, 0), height, juce::Justification::centredLeft, true);
}

void ScratchSpeedSliderLookAndFeel::drawLinearSlider (juce::Graphics& g, int x, int y, int width, int height, float pos,
                                                      float minPos, float maxPos, juce::Slider::SliderStyle style,
                                                      juce::Slider& slider)
{
    // Only the plain vertical style is drawn here; all others, the vertical bar style included,
    // keep the CustomLookAndFeel drawing.
    if (style != juce::Slider::LinearVertical)
    {
        CustomLookAndFeel::drawLinearSlider (g, x, y, width, height, pos, minPos, maxPos, style, slider);
        return;
    }
    const float tw = std::max ((float)width / 2.0f, 0.0f);
    // Half the width, centred: with x = 0 and width 20 the track spans 5 to 15, while the thumb
    // below, at nine tenths, spans 1 to 19. pos is the thumb's centre, so its 12 px reach 6 to
    // either side.
    const juce::Rectangle<float> track ((float)x + (float)width / 2.0f - tw / 2.0f, (float)y, tw, (float)height);
    g.setColour (slider.findColour (juce::Slider::backgroundColourId));
    g.fillRoundedRectangle (track, 3.5f);
    g.setColour (slider.findColour (juce::Slider::rotarySliderOutlineColourId));
    g.drawRoundedRectangle (track, 3.5f, 0.65f);
    const float thumbW = 0.9f * (float)width;
    g.setColour (slider.findColour (juce::Slider::thumbColourId).withAlpha (0.82f));
    g.fillRoundedRectangle ((float)x + ((float)width - thumbW) / 2.0f, pos - 6.0f, thumbW, 12.0f, 2.0f);
}

void ZoomStripLookAndFeel::drawLinearSlider (juce::Graphics& g, int x, int y, int width, int height, float pos, float,
                                             float, juce::Slider::SliderStyle style, juce::Slider& slider)
{
    const bool vertical = style == juce::Slider::LinearVertical || style == juce::Slider::LinearBarVertical;
    // Inset by 3 px across the direction of travel, which leaves room for the wider thumb. The max
    // keeps a strip thinner than 6 px from getting a negative size.
    const auto track =
        vertical ? juce::Rectangle<float> ((float)x + 3.0f, (float)y, (float)std::max (width - 6, 0), (float)height)
                 : juce::Rectangle<float> ((float)x, (float)y + 3.0f, (float)width, (float)std::max (height - 6, 0));
    g.setColour (juce::Colour (0xff060606));
    g.fillRoundedRectangle (track, 2.0f);
    g.setColour (juce::Colour (0xff151515));
    g.drawRoundedRectangle (track.reduced (0.5f), 2.0f, 1.0f);

    const juce::Colour base (0xff303030);
    if (vertical)
    {
        // Filled from the thumb down to the bottom, as y grows downwards. A pos below the track is
        // held at its bottom: with the bottom at 100 and pos 104 the part has height 0.
        const float top = std::min (track.getBottom(), pos);
        const juce::Rectangle<float> part (track.getX(), top, track.getWidth(), track.getBottom() - top);
        g.setGradientFill (juce::ColourGradient (base.brighter (0.15f), 0.0f, part.getBottom(), base.darker (0.15f),
                                                 0.0f, part.getY(), false));
        g.fillRoundedRectangle (part, 2.0f);
    }
    else
    {
        const float left = std::min (track.getX(), pos);
        // Filled from the track's left edge to the thumb: with the edge at 0 and pos 60 it spans 0
        // to 60. A pos left of the edge gives width 0.
        const juce::Rectangle<float> part (left, track.getY(), std::max (pos - track.getX(), 0.0f), track.getHeight());
        g.setGradientFill (juce::ColourGradient (base.darker (0.15f), part.getX(), 0.0f, base.brighter (0.15f),
                                                 part.getRight(), 0.0f, false));
        g.fillRoundedRectangle (part, 2.0f);
    }

    // The thumb is centred on pos, 11 px along the travel and 3 px wider than the track across it.
    // In a vertical strip 20 px wide at x = 0, the track spans 3 to 17 and the thumb 1.5 to 18.5.
    const auto thumb = vertical
                           ? juce::Rectangle<float> (track.getCentreX() - (track.getWidth() + 3.0f) / 2.0f, pos - 5.5f,
                                                     track.getWidth() + 3.0f, 11.0f)
                           : juce::Rectangle<float> (pos - 5.5f, track.getCentreY() - (track.getHeight() + 3.0f) / 2.0f,
                                                     11.0f, track.getHeight() + 3.0f);
    const juce::Colour thumbColour (0xff444444);
    g.setColour (thumbColour.withAlpha (slider.isMouseOver() ? 1.0f : 0.8f));
    g.fillRoundedRectangle (thumb, 2.0f);
    g.setColour (thumbColour.brighter (0.25f));
    g.drawRoundedRectangle (thumb.reduced (0.5f), 2.0f, 1.0f);
}

void ZoomBarSlider::mouseDown (const juce::MouseEvent& e)
{
    // All three handlers make the same test, so the base slider never sees part of a right-button
    // gesture, such as a release without its press.
    if (!e.mods.isRightButtonDown())
        juce::Slider::mouseDown (e);
}

void ZoomBarSlider::mouseDrag (const juce::MouseEvent& e)
{
    if (!e.mods.isRightButtonDown())
        juce::Slider::mouseDrag (e);
}

void ZoomBarSlider::mouseUp (const juce::MouseEvent& e)
{
    // JUCE reports the buttons as they were just before the release, so the end of a right click
    // is still recognised here.
    if (!e.mods.isRightButtonDown())
        juce::Slider::mouseUp (e);
}
