/*
 * Shows the transport position as centred text in fixed-width fields, so the numbers do not shift
 * while they run. setPosition() stores a new position, and paint() turns it into texts and places
 * them by widths measured beforehand. Those widths belong to the current font, so a new family,
 * look or size runs the fitting again from the unscaled font. The fitted size suits both modes,
 * which is why a click only needs a repaint.
 */
#include "widgets/PlaybackTimeDisplay.h"

#include "theme/ThemePalette.h"
#include "theme/Typefaces.h"
#include "theme/Typography.h"

#include <cmath>

namespace
{
// In a proportional font the digits differ in width; reserving the widest for each place keeps the
// fields still.
float widestDigit (const juce::Font& font)
{
    float widest = 0.0f;
    for (char c = '0'; c <= '9'; ++c)
        widest = juce::jmax (widest, font.getStringWidthFloat (juce::String::charToString (c)));
    return widest;
}
} // namespace

PlaybackTimeDisplay::PlaybackTimeDisplay()
{
    const auto& palette = ThemePalette::instance().app.playbackTime;
    textColour = palette.text;
    labelColour = palette.modeText;
    baseFont = Virodad::makeDisplayFont (fontFamily, baseHeight);
    fitFonts();
}

void PlaybackTimeDisplay::requestRepaint()
{
    ++repaintRequests;
    repaint();
}

void PlaybackTimeDisplay::setPosition (double newSeconds, int newBar, int newStep)
{
    if (newSeconds == seconds && newBar == bar && newStep == step)
        return;
    seconds = newSeconds;
    bar = newBar;
    step = newStep;
    requestRepaint();
}

void PlaybackTimeDisplay::setFontFamily (const juce::String& key)
{
    // Compared after resolving, so different texts that mean the same family do not rebuild the
    // fonts.
    const auto resolved = Virodad::resolveFontFamilyKey (key);
    if (resolved == fontFamily)
        return;
    fontFamily = resolved;
    baseFont = Virodad::makeDisplayFont (fontFamily, baseHeight);
    fitFonts();
    requestRepaint();
}

void PlaybackTimeDisplay::lookAndFeelChanged()
{
    if (!Virodad::isInterfaceTypography (fontFamily))
        return;
    baseFont = Virodad::makeDisplayFont (fontFamily, baseHeight);
    fitFonts();
    requestRepaint();
}

void PlaybackTimeDisplay::mouseDown (const juce::MouseEvent&)
{
    showsBars = !showsBars;
    requestRepaint();
}

void PlaybackTimeDisplay::resized()
{
    fitFonts();
}

// Must follow each change of mainFont, since paint() lays out with these widths. At 32 points the
// milliseconds are drawn at 19.2.
void PlaybackTimeDisplay::measure()
{
    smallFont = mainFont.withHeight (mainFont.getHeight() * 0.6f);
    digitWidth = widestDigit (mainFont);
    smallDigitWidth = widestDigit (smallFont);
    colonWidth = mainFont.getStringWidthFloat (":");
}

void PlaybackTimeDisplay::fitFonts()
{
    // Starting from the base font lets the digits grow back when the view widens and keeps
    // repeated shrinking from adding up.
    mainFont = baseFont;
    measure();
    const float W = (float) getWidth();
    // Before the first layout there is no width to fit; resized() calls again.
    if (W <= 0.0f)
        return;
    const float timeWidth = 2.0f * colonWidth + 4.0f * digitWidth + 3.0f * smallDigitWidth;
    const float barsWidth = 5.0f * digitWidth + colonWidth;
    // The wider mode decides the size. The 4 and 2 are the sums of the one-pixel gaps that paint()
    // puts between its fields.
    const bool timeWider = timeWidth + 4.0f >= barsWidth + 2.0f;
    const float content = timeWider ? timeWidth : barsWidth;
    const float padding = timeWider ? 4.0f : 2.0f;
    if (W >= content + padding)
        return;
    // If the time needs 121 pixels and 100 are there, the scale is 96 / 121, about 0.79, and 32
    // points become about 25.4. The lower limit keeps the height above zero in a very narrow view.
    const float scale = juce::jlimit (0.1f, 1.0f, (W - padding) / content);
    if (content > 0.0f)
    {
        mainFont = baseFont.withHeight (baseFont.getHeight() * scale);
        measure();
    }
}

// Each part is rounded down, so no field shows a value before it is reached: 83.5 gives 01, 23 and
// 500, and 59.9996 gives 00, 59 and 999 rather than 60 seconds.
juce::StringArray PlaybackTimeDisplay::timeTexts (double s)
{
    const int minutes = (int) std::floor (s / 60.0);
    const double rest = s - minutes * 60.0;
    const int whole = (int) std::floor (rest);
    const int millis = (int) std::floor ((rest - whole) * 1000.0);
    return {juce::String::formatted ("%02d", minutes), juce::String::formatted ("%02d", whole),
            juce::String::formatted ("%03d", millis)};
}

juce::StringArray PlaybackTimeDisplay::barTexts (int b, int s)
{
    return {juce::String::formatted ("%d", b), juce::String::formatted ("%02d", s)};
}

void PlaybackTimeDisplay::paint (juce::Graphics& g)
{
    const float h = (float) getHeight();
    g.setColour (textColour);
    g.setFont (mainFont);
    auto field = [&] (const juce::String& text, float x, float w, juce::Justification j)
    { g.drawText (text, juce::Rectangle<float> (x, 0.0f, w, h), j, false); };

    if (showsBars)
    {
        const auto texts = barTexts (bar, step);
        // Room for three bar digits is reserved and the number is right-aligned, so the colon
        // stays in place from bar 9 to bar 10.
        const float total = 3.0f * digitWidth + 1.0f + colonWidth + 1.0f + 2.0f * digitWidth;
        float x = ((float) getWidth() - total) / 2.0f;
        field (texts[0], x, 3.0f * digitWidth, juce::Justification::centredRight);
        x += 3.0f * digitWidth + 1.0f;
        field (":", x, colonWidth, juce::Justification::centred);
        x += colonWidth + 1.0f;
        field (texts[1], x, 2.0f * digitWidth, juce::Justification::centredLeft);
    }
    else
    {
        const auto texts = timeTexts (seconds);
        const float f = 2.0f * digitWidth;
        // This sum must match the steps of x below, or the text would sit off centre.
        const float total = (f + 1.0f) + colonWidth + 1.0f + f + 1.0f + colonWidth + 1.0f + 3.0f * smallDigitWidth;
        float x = ((float) getWidth() - total) / 2.0f;
        field (texts[0], x, f, juce::Justification::centred);
        field (":", x + f + 1.0f, colonWidth, juce::Justification::centred);
        x += f + 1.0f + colonWidth + 1.0f;
        field (texts[1], x, f, juce::Justification::centred);
        field (":", x + f + 1.0f, colonWidth, juce::Justification::centred);
        x += f + 1.0f + colonWidth + 1.0f;
        // Switched only now because the fields before it need the main font; this field's width
        // was measured with the small one.
        g.setFont (smallFont);
        field (texts[2], x, 3.0f * smallDigitWidth, juce::Justification::centred);
    }

    g.setColour (labelColour);
    g.setFont (labelFont);
    g.drawText (showsBars ? "B:S" : "M:S:ms", juce::Rectangle<int> (getWidth() - 52, getHeight() - 14, 50, 14),
                juce::Justification::bottomRight, false);
}
