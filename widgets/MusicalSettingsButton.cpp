/*
 * Draws a button showing the project's key and scale above its time signature, with a thin line
 * between them. setSummary shortens and stores the two texts and asks for a repaint; paintButton
 * then places them with layoutText, which depends only on the bounds it is given.
 */
#include "widgets/MusicalSettingsButton.h"

#include "theme/ThemePalette.h"
#include "theme/ThemedDrawing.h"

namespace Virodad
{
juce::String abbreviateScaleName (const juce::String& text)
{
    // Order matters, since the replacements run one after another on the same text. "C Natural
    // Minor" becomes "C Nat. Min."; were "Minor" handled first, the longer entry would no longer
    // match.
    static const std::pair<const char*, const char*> table[] = {
        {"Natural Minor", "Nat. Min."}, {"Harmonic Major", "Harm. Maj."}, {"Harmonic Minor", "Harm. Min."},
        {"Melodic Minor", "Mel. Min."}, {"Pentatonic Maj", "Pent. Maj."}, {"Pentatonic Min", "Pent. Min."},
        {"Chromatic", "Chrom."},        {"Major", "Maj."},                {"Minor", "Min."}};
    auto out = text;
    for (const auto& [from, to] : table)
        out = out.replace (from, to);
    return out;
}

MusicalSettingsButton::MusicalSettingsButton() : juce::Button ("Project musical settings")
{
    // Clicking the button leaves the keyboard focus with the component that had it.
    setMouseClickGrabsKeyboardFocus (false);
    setWantsKeyboardFocus (false);
}

void MusicalSettingsButton::setSummary (const juce::String& keyAndScale, const juce::String& timeSignature)
{
    const auto first = abbreviateScaleName (keyAndScale);
    if (first == firstLine && timeSignature == secondLine)
        return;
    firstLine = first;
    secondLine = timeSignature;
    // The button text keeps the full scale name; only the painted line is shortened.
    setButtonText (keyAndScale + " " + timeSignature);
    repaint();
}

// Splits the inset area around the separator. Bounds of 80 by 36 at the origin give text from y 3
// to 33, the separator at 18, the first row from 3 to 17 and the second from 19 to 33. The clamps
// make the rows empty rather than negative when there is no height.
MusicalSettingsButton::TextRows MusicalSettingsButton::layoutText (juce::Rectangle<int> bounds)
{
    const auto text = bounds.reduced (6, 3);
    const int half = text.getHeight() / 2;
    TextRows rows;
    rows.separatorY = text.getY() + half;
    rows.line1 = text.withHeight (juce::jmax (half - 1, 0));
    rows.line2 = juce::Rectangle<int>::leftTopRightBottom (text.getX(), rows.separatorY + 1, text.getRight(),
                                                           juce::jmax (rows.separatorY + 1, text.getBottom()));
    return rows;
}

void MusicalSettingsButton::paintButton (juce::Graphics& g, bool mouseOver, bool buttonDown)
{
    if (shadowedButtonMissesClip (g, *this))
        return;
    const auto& palette = ThemePalette::instance();
    const auto b = getLocalBounds().toFloat();
    const juce::Rectangle<float> area (b.getX() + 0.5f, b.getY() + 0.5f, juce::jmax (0.0f, b.getWidth() - 1.0f),
                                       juce::jmax (0.0f, b.getHeight() - 1.0f));
    // A toggled-on button gets the pressed shadows too, but the darker fill below follows only the
    // mouse button.
    const bool pressed = buttonDown || getToggleState();
    drawButtonDropShadow (g, *this, area, 3.0f, pressed, buttonShadowColour(), true);
    fillThemedPanel (g, area, 3.0f, buttonDown ? 0.8f : (mouseOver ? 1.36f : 1.0f), 0.0f, 1.0f, false);
    drawPressedInnerShadow (g, area, 3.0f, pressed, buttonShadowColour());
    if (mouseOver)
    {
        g.setColour (palette.accent.primary.withAlpha (0.7f));
        g.drawRoundedRectangle (area, 3.0f, 1.25f);
    }
    const auto rows = layoutText (getLocalBounds());
    g.setColour (juce::Colours::white.withAlpha (0.8f));
    g.setFont (12.0f);
    // Each text stays on one line and may be squeezed to 85 percent of its width before it is cut
    // short.
    g.drawFittedText (firstLine, rows.line1, juce::Justification::centred, 1, 0.85f);
    g.setColour (palette.app.toolbar.labelText.withAlpha (0.45f));
    g.drawHorizontalLine (rows.separatorY, (float)rows.line1.getX(), (float)rows.line1.getRight());
    g.setColour (juce::Colours::white.withAlpha (0.8f));
    g.setFont (11.0f);
    g.drawFittedText (secondLine, rows.line2, juce::Justification::centred, 1, 0.85f);
}
} // namespace Virodad
