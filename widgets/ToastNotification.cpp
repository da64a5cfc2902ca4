/*
 * Shows a short message and times its life with one countdown. show() resets the hold count and
 * the opacity, so a message arriving in mid-fade starts afresh, and then starts the timer.
 * timerCallback() spends the hold ticks first, lowers the opacity afterwards and stops the timer
 * once the bubble has faded out.
 */
#include "widgets/ToastNotification.h"

#include "theme/ThemePalette.h"

namespace
{
constexpr float fontHeight = 14.0f;
constexpr float fadeStep = 1.0f / 15.0f;
} // namespace

// Not bound to the toast: the clock keeps ticking while it is hidden.
ToastNotification::ToastNotification() : Virodad::UiClockedTimer (nullptr)
{
    setInterceptsMouseClicks (false, false);
    setAlwaysOnTop (true);
    setVisible (false);
}

ToastNotification::~ToastNotification() = default;

void ToastNotification::show (const juce::String& text)
{
    message = text;
    holdTicks = holdTicksOnShow;
    alpha = 1.0f;
    setAlpha (1.0f);
    if (getParentComponent() != nullptr && message.isNotEmpty())
        layoutInParent();
    setVisible (true);
    toFront (false);
    repaint();
    startTimer (1000 / ticksPerSecond);
}

void ToastNotification::layoutInParent()
{
    auto* parent = getParentComponent();
    if (parent == nullptr || message.isEmpty())
        return;
    const int textWidth = (int) std::ceil (juce::Font (fontHeight).getStringWidthFloat (message));
    // A 200 px text gives 232 px, as paint() insets the text by 16 px on each side. A longer one
    // is capped to keep both edge gaps, and paint() shortens it with an ellipsis.
    const int width = juce::jmin (parent->getWidth() - 2 * edgeGap, textWidth + 32);
    const int height = juce::roundToInt (fontHeight) + 20;
    setBounds (parent->getWidth() - width - edgeGap, parent->getHeight() - height - edgeGap, width, height);
}

void ToastNotification::paint (juce::Graphics& g)
{
    const auto& palette = ThemePalette::instance();
    const auto area = getLocalBounds().toFloat();
    g.setColour (palette.dialog.background);
    g.fillRoundedRectangle (area, 6.0f);
    g.setColour (palette.combo.outline);
    g.drawRoundedRectangle (area.reduced (0.5f), 6.0f, 1.0f);
    g.setColour (palette.dialog.titleText);
    g.setFont (juce::Font (fontHeight));
    g.drawText (message, getLocalBounds().reduced (16, 0), juce::Justification::centredLeft, true);
}

void ToastNotification::timerCallback()
{
    if (holdTicks > 0)
    {
        --holdTicks;
        return;
    }
    // Steps of 1/15 take about half a second at 30 ticks a second.
    alpha -= fadeStep;
    if (alpha <= 0.0f)
    {
        stopTimer();
        setVisible (false);
        setAlpha (1.0f);
        return;
    }
    setAlpha (alpha);
}
