/*
 * Paints a ring with a coloured arc whose angle comes straight from the millisecond clock. The
 * timer only asks for repaints and holds no animation state, so late or dropped frames do not slow
 * the turn. Visibility and parent changes both lead to the same check that starts or stops it.
 */
#include "shell/LoadingSpinner.h"

#include "theme/ThemePalette.h"

LoadingSpinner::LoadingSpinner() : Virodad::UiClockedTimer (this, ownerBound)
{
    setInterceptsMouseClicks (false, false);
}

LoadingSpinner::~LoadingSpinner() { stopTimer(); }

float LoadingSpinner::startAngleAt (juce::uint32 milliseconds) noexcept
{
    // Reading 250 gives a quarter turn. The remainder is taken before the conversion to float,
    // which could no longer tell single milliseconds apart in a large clock value.
    return juce::MathConstants<float>::twoPi * (float)(milliseconds % 1000) / 1000.0f;
}

void LoadingSpinner::visibilityChanged()
{
    // isShowing() also counts the parents, so a spinner inside a hidden parent does not start the
    // timer.
    if (isShowing())
        startTimerHz (30);
    else
        stopTimer();
}

void LoadingSpinner::paint (juce::Graphics& g)
{
    const auto& palette = ::ThemePalette::instance();
    const auto area = getLocalBounds().toFloat().reduced (2.0f);
    // Half the 3-pixel stroke is taken off so the ring stays inside the area: a size of 36 leaves
    // 32, and the radius is 16 - 1.5 = 14.5.
    const float radius = juce::jmin (area.getWidth(), area.getHeight()) * 0.5f - 1.5f;
    if (radius <= 0.0f)
        return;
    const auto c = area.getCentre();
    g.setColour (palette.border.panel.withMultipliedAlpha (0.35f));
    g.drawEllipse (c.x - radius, c.y - radius, radius * 2.0f, radius * 2.0f, 3.0f);
    const float start = startAngleAt (juce::Time::getMillisecondCounter());
    juce::Path arc;
    arc.addCentredArc (c.x, c.y, radius, radius, 0.0f, start, start + arcLength, true);
    g.setColour (palette.accent.primary);
    g.strokePath (arc, juce::PathStrokeType (3.0f, juce::PathStrokeType::curved, juce::PathStrokeType::rounded));
}
