/*
 * Lays out and paints the panel that previews a device: backdrop, screenshot or name in large
 * letters, outline and tag chips. previewPanelRows cuts the panel into rows, and
 * paintDevicePreview paints only the screenshot and tag rows. The title, subtitle and description
 * are child labels, which styleDevicePreviewLabels sets up. The painting steps share the graphics
 * context, so the colour one step leaves behind can matter to the next.
 */
#include "browser/DevicePreviewDrawing.h"

#include "theme/ThemePalette.h"

#include <cmath>

namespace Virodad::Browser
{
// Cuts the rows off the top one after another, so the order of the calls is the order on screen. A
// 300 x 200 panel at 0,0 has an inner area of 280 x 184 from 10,8; the fixed rows and the gap use
// 100, which leaves a screenshot 84 high from y = 108.
PreviewPanelRows previewPanelRows (juce::Rectangle<int> bounds)
{
    // The jmax calls keep a panel smaller than its margins at size 0 instead of a negative one.
    auto inner = juce::Rectangle<int> (bounds.getX() + 10, bounds.getY() + 8, juce::jmax (0, bounds.getWidth() - 20),
                                       juce::jmax (0, bounds.getHeight() - 16));
    // Takes no more than is left, so in a low panel the later rows shrink to height 0. The
    // screenshot goes first: at a height of 116 or less nothing remains for it.
    const auto take = [&inner] (int h) { return inner.removeFromTop (juce::jmin (inner.getHeight(), h)); };
    PreviewPanelRows rows;
    rows.title = take (18);
    rows.subtitle = take (14);
    rows.description = take (44);
    rows.tags = take (18);
    // The cut piece is dropped on purpose; it is the gap above the screenshot.
    take (6);
    rows.screenshot = inner;
    return rows;
}

void drawScreenshotPlaceholder (juce::Graphics& g, juce::Rectangle<int> area, const juce::String& text,
                                juce::Colour colour)
{
    if (text.isEmpty() || area.isEmpty())
        return;
    // Restores clip, font and colour on return, so the caller's context is as it was before.
    juce::Graphics::ScopedSaveState saved (g);
    juce::Path clip;
    clip.addRoundedRectangle (area.toFloat(), 4.0f);
    g.reduceClipRegion (clip);

    juce::StringArray words;
    words.addTokens (text, " ", {});
    words.removeEmptyStrings();
    // A text of spaces only has lost all its words by now; putting it back keeps n at 1 or more.
    if (words.isEmpty())
        words.add (text);
    // The size follows the height but not the width, so a long word can run past the sides, where
    // the clip cuts it.
    const float size = juce::jlimit (20.0f, 64.0f, (float) area.getHeight() * 0.55f);
    g.setFont (juce::Font (size, juce::Font::bold));
    g.setColour (colour.withAlpha (0.55f));
    const int n = words.size();
    const float step = size * 0.78f;
    // Centres the whole block: n - 1 steps plus one full line. An area 100 high from y = 0 gives
    // size 55 and step 42.9; two words make a block of 97.9, so the lines start near 1 and 44.
    const float top = (float) (area.getY() + area.getHeight() / 2) - (step * (float) (n - 1) + size) * 0.5f;
    for (int i = 0; i < n; ++i)
        g.drawText (words[i], area.getX(), juce::roundToInt (top + step * (float) i), area.getWidth(),
                    juce::roundToInt (size), juce::Justification::centred, false);
}

void drawTagChips (juce::Graphics& g, juce::Rectangle<int> area, const juce::StringArray& tags)
{
    if (tags.isEmpty() || area.isEmpty())
        return;
    const auto accent = ThemePalette::instance().accent.primary;
    const juce::Font font (10.5f);
    g.setFont (font);
    int x = area.getX();
    const int y = area.getY() + 1;
    for (const auto& tag : tags)
    {
        // Rounded up, so the text box is not narrower than the measured text and drawText has no
        // cause to shorten the tag.
        const int textWidth = (int) std::ceil (font.getStringWidthFloat (tag));
        const int chipWidth = textWidth + 12;
        if (x + chipWidth > area.getRight())
            break; // later ones are not tried
        g.setColour (accent);
        g.fillRoundedRectangle ((float) x, (float) y, (float) chipWidth, 16.0f, 3.0f);
        g.setColour (accent.contrasting (0.35f).withAlpha (0.4f));
        g.drawRoundedRectangle ((float) x + 0.5f, (float) y + 0.5f, (float) juce::jmax (0, chipWidth - 1), 15.0f, 3.0f,
                                0.5f);
        g.setColour (accent.contrasting (0.82f));
        g.drawText (tag, x + 6, y, textWidth, 16, juce::Justification::centredLeft, true);
        // With 30 px of text a chip is 42 wide, and the next one starts 46 px further right.
        x += chipWidth + 4;
    }
}

juce::String hostedDeviceSubtitle (const juce::StringArray& tags)
{
    if (tags.isEmpty())
        return {};
    // This is a copy, so appending to it below leaves the caller's array as it was.
    auto text = tags[tags.size() - 1];
    if (tags.size() > 1)
    {
        // Tags "Synth", "Bass", "VST3" give "VST3 | Synth, Bass"; a single tag is returned alone,
        // without the bar.
        juce::StringArray others (tags);
        others.remove (others.size() - 1);
        text << " | " << others.joinIntoString (", ");
    }
    return text;
}

void paintPreviewPanelBackdrop (juce::Graphics& g, int w, int h)
{
    g.setColour (juce::Colour (0xff3a3a3a));
    g.drawHorizontalLine (0, 4.0f, (float) (w - 4));
    // This colour is still set on return, and paintDevicePreview fills its screenshot area with
    // it.
    g.setColour (ThemePalette::instance().browser.background.darker (0.05f));
    g.fillRoundedRectangle (0.0f, 1.0f, (float) w, (float) (h - 1), 6.0f);
}

void paintDevicePreview (juce::Graphics& g, juce::Rectangle<int> bounds, const juce::Image& screenshot,
                         const juce::String& name, const juce::StringArray& tags, DevicePreviewLook look)
{
    // The backdrop gets a size only and starts at the context's origin, while the rows follow the
    // position of bounds, so bounds is expected to start at 0,0.
    paintPreviewPanelBackdrop (g, bounds.getWidth(), bounds.getHeight());

    const auto rows = previewPanelRows (bounds);
    const auto shot = rows.screenshot.toFloat();
    g.fillRoundedRectangle (shot, 4.0f);
    if (screenshot.isValid())
    {
        // The clip must end before the outline is drawn, which is why it lives in this inner
        // scope. onlyReduceInSize keeps a small image at its own size, centred, with the fill
        // showing around it.
        juce::Graphics::ScopedSaveState saved (g);
        juce::Path clip;
        clip.addRoundedRectangle (shot, 4.0f);
        g.reduceClipRegion (clip);
        g.drawImageWithin (screenshot, rows.screenshot.getX(), rows.screenshot.getY(), rows.screenshot.getWidth(),
                           rows.screenshot.getHeight(),
                           juce::RectanglePlacement::centred | juce::RectanglePlacement::onlyReduceInSize);
    }
    else
        drawScreenshotPlaceholder (g, rows.screenshot, name, look.placeholder);

    g.setColour (look.outline);
    // The half pixel inset puts the 1 px stroke inside the area, over the edge of the image.
    g.drawRoundedRectangle (shot.getX() + 0.5f, shot.getY() + 0.5f, juce::jmax (0.0f, shot.getWidth() - 1.0f),
                            juce::jmax (0.0f, shot.getHeight() - 1.0f), 4.0f, 1.0f);
    drawTagChips (g, rows.tags, tags);
}
} // namespace Virodad::Browser

namespace Virodad::Browser
{
// The labels become children of the panel but stay owned by the caller. Colours are copied from
// the palette here, so a later theme change reaches the labels only when they are set again.
void styleDevicePreviewLabels (juce::Component& panel, juce::Label& name, juce::Label& subtitle,
                               juce::Label& description)
{
    const auto text = ThemePalette::instance().browser.text;
    name.setJustificationType (juce::Justification::centredLeft);
    name.setColour (juce::Label::textColourId, text);
    name.setFont (juce::Font (13.0f, juce::Font::bold));
    subtitle.setJustificationType (juce::Justification::centredLeft);
    subtitle.setColour (juce::Label::textColourId, text.withAlpha (0.5f));
    subtitle.setFont (juce::Font (10.0f));
    description.setJustificationType (juce::Justification::topLeft);
    description.setColour (juce::Label::textColourId, text.withAlpha (0.7f));
    description.setFont (juce::Font (10.0f));
    description.setMinimumHorizontalScale (1.0f); // wrapped, never squeezed
    for (auto* l : {&name, &subtitle, &description})
    {
        // Lets mouse clicks through to the panel behind the text.
        l->setInterceptsMouseClicks (false, false);
        panel.addAndMakeVisible (*l);
    }
}
} // namespace Virodad::Browser
