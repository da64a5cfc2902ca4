#include "effecteditors/EditorVisualizer.h"

#include "theme/ThemePalette.h"

#include <cmath>

EditorVisualizer::EditorVisualizer (int tickHz) : Virodad::UiClockedTimer (this, Virodad::UiClockedTimer::ownerBound)
{
    setInterceptsMouseClicks (false, false);
    if (tickHz > 0)
        startTimerHz (tickHz);
}

void EditorVisualizer::tick()
{
    // The flags first: isShowing asks the window system on some platforms.
    if (isDimmed() || !isVisible() || !isShowing())
        return;
    ++tickWork;
    if (advance())
        repaint();
}

bool EditorVisualizer::follow (float& shown, float target, float k, float threshold) noexcept
{
    if (!std::isfinite (target) || std::abs (target - shown) <= threshold)
        return false;
    shown += (target - shown) * k;
    return true;
}

void EditorVisualizer::paintContent (juce::Graphics& g)
{
    ++paints;
    if (paintsOwnBackground())
    {
        paintPicture (g);
        return;
    }
    const auto& v = ThemePalette::instance().app.visualizer;
    auto b = getLocalBounds().toFloat();
    g.setGradientFill (juce::ColourGradient (v.bgStart, 0.0f, b.getY(), v.bgEnd, 0.0f, b.getBottom(), false));
    g.fillRoundedRectangle (b, 3.0f);
    paintPicture (g);
    g.setColour (v.border);
    g.drawRoundedRectangle (b.reduced (0.5f), 3.0f, 1.0f);
}
