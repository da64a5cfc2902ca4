/*
 * Draws the robot panel's syllable line, its waveform and the ring shown during loading. The
 * syllable line and the waveform hold plain data handed to them from outside and draw whatever was
 * stored last. The spinner stores no animation state: a 30 Hz clock asks for repaints and the
 * angle is worked out from the current time, so a late tick makes it jump but not slow down.
 */
#include "instrumentpanels/robot/RobotDisplays.h"

#include "theme/ThemePalette.h"
#include "theme/ThemedDrawing.h"

#include <cmath>

void SyllableDisplayComponent::setSyllables (const juce::StringArray& list, int index, const juce::String& text)
{
    if (list == syllables && index == highlighted && text == caption)
        return;
    syllables = list;
    highlighted = index;
    caption = text;
    repaint();
}

int SyllableDisplayComponent::shownHighlight() const noexcept
{
    // The stored index may run past the end of the list, as a running counter does: with 3
    // syllables, 7 lights entry 1. The empty test comes first because the modulo would otherwise
    // divide by zero.
    return highlighted < 0 || syllables.isEmpty() ? -1 : highlighted % syllables.size();
}

void SyllableDisplayComponent::paint (juce::Graphics& g)
{
    if (syllables.isEmpty())
        return;
    auto area = getLocalBounds().toFloat();
    // removeFromTop() also shrinks area, which leaves the lower 40 percent for the caption.
    const auto upper = area.removeFromTop (area.getHeight() * 0.6f);
    const int lit = shownHighlight();
    juce::AttributedString line;
    line.setJustification (juce::Justification::centred);
    line.setWordWrap (juce::AttributedString::byWord);
    const auto accent = ThemePalette::instance().accent.primary;
    for (int i = 0; i < syllables.size(); ++i)
    {
        if (i > 0)
            line.append (juce::String::fromUTF8 (" \xc2\xb7 "), juce::Font (11.0f), juce::Colour (0xff47474f));
        if (i == lit)
            line.append (syllables[i], juce::Font (15.0f, juce::Font::bold), accent);
        else
            line.append (syllables[i], juce::Font (13.0f), juce::Colour (0xff737d87));
    }
    juce::TextLayout layout;
    layout.createLayout (line, upper.getWidth());
    layout.draw (g, upper.withSizeKeepingCentre (upper.getWidth(), juce::jmin (upper.getHeight(), layout.getHeight())));
    if (caption.isNotEmpty())
    {
        g.setColour (juce::Colour (0xff636c75));
        g.setFont (juce::Font (10.0f));
        g.drawFittedText (caption, area.toNearestInt(), juce::Justification::centredTop, 2);
    }
}

void RobotWaveformDisplay::paintContent (juce::Graphics& g)
{
    const auto area = getLocalBounds().toFloat().reduced (1.0f);
    Virodad::fillThemedPanel (g, area, 3.0f);
    const int width = juce::jmax (1, (int) area.getWidth());
    const float centre = area.getCentreY(), height = area.getHeight();
    juce::Path path;
    bool sound = false;
    // This affects only the style of the line; quiet samples are still plotted at their true
    // height.
    for (auto s : samples)
        sound = sound || std::abs (s) > 0.001f;
    for (int x = 0; x < width; ++x)
    {
        // Column 0 shows the sample at writePosition, the oldest one. With a width of 256 and
        // writePosition 500, column 10 reads 500 + 20 = 520, which wraps to 8. The second wrap
        // keeps the index in range for a negative position too.
        const auto i = (size_t) ((writePosition + x * 512 / width) % 512 + 512) % 512;
        const float y = juce::jlimit (area.getY(), area.getBottom(), centre - height * samples[i] * 0.42f);
        if (x == 0)
            path.startNewSubPath (area.getX(), y);
        else
            path.lineTo (area.getX() + (float) x, y);
    }
    const auto& palette = ThemePalette::instance();
    const auto accent = palette.accent.primary;
    if (sound)
    {
        g.setColour (accent.withAlpha (0.15f));
        g.strokePath (path, juce::PathStrokeType (4.0f));
        g.setColour (accent);
    }
    else
    {
        // Silence: a dim line without glow.
        g.setColour (accent.darker (1.2f).withAlpha (0.6f));
    }
    g.strokePath (path, juce::PathStrokeType (1.5f));
    g.setColour (palette.border.divider.withAlpha (0.35f));
    g.fillRect (area.getX(), centre, area.getWidth(), 1.0f);
}

LoadingSpinnerComponent::LoadingSpinnerComponent() : UiClockedTimer (this, UiClockedTimer::ownerBoundDivided)
{
    startTimerHz (30);
}

LoadingSpinnerComponent::~LoadingSpinnerComponent()
{
    stopTimer();
}

void LoadingSpinnerComponent::timerCallback()
{
    if (isVisible())
        repaint();
}

void LoadingSpinnerComponent::paint (juce::Graphics& g)
{
    const auto bounds = getLocalBounds().toFloat();
    g.setColour (juce::Colour (0x44000000));
    g.fillRoundedRectangle (bounds.reduced (1.0f), 6.0f);
    const auto c = bounds.getCentre();
    const float r = 0.4f * juce::jmin (bounds.getWidth(), bounds.getHeight());
    const double now = juce::Time::getMillisecondCounterHiRes();
    for (int i = 0; i < 12; ++i)
    {
        // The dots sit 30 degrees apart and 0.008 radians per millisecond gives a turn in about
        // 785 ms. The remainder is taken in double, since a large millisecond count would lose its
        // fine steps as a float.
        const float a = (float) i * juce::MathConstants<float>::pi / 6.0f + (float) std::fmod (0.008 * now, juce::MathConstants<double>::twoPi);
        // Opacity climbs from 1/12 to 1 in the direction of travel, so the brightest dot leads and
        // the others trail it.
        g.setColour (juce::Colours::white.withAlpha ((float) (i + 1) / 12.0f));
        g.fillEllipse (c.x + r * std::cos (a) - 1.5f, c.y + r * std::sin (a) - 1.5f, 3.0f, 3.0f);
    }
    g.setColour (juce::Colour (0xffbfc6cf));
    g.setFont (juce::Font (11.0f));
    g.drawText (juce::translate ("Loading phonemes..."), bounds.reduced (6.0f, 4.0f), juce::Justification::centredBottom, false);
}
