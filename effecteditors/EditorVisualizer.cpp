#include "effecteditors/EditorVisualizer.h"

#include "theme/ThemePalette.h"

#include <cmath>

EditorVisualizer::EditorVisualizer (int tickHz, int clockMode) : Virodad::UiClockedTimer (this, clockMode)
{
    setInterceptsMouseClicks (false, false);
    if (tickHz > 0)
        startTimerHz (tickHz);
}

void EditorVisualizer::tick()
{
    if (isDimmed() || !onShownWindow())
        return;
    ++tickWork;
    if (advance())
        repaint();
}

bool EditorVisualizer::onShownWindow() const
{
    // Every component up to a window visible. Whether that window is
    // minimised costs the window system a round trip, and the frame clock has
    // asked it just before this tick (its owner-bound check).
    const juce::Component* c = this;
    for (; c->getParentComponent() != nullptr; c = c->getParentComponent())
        if (!c->isVisible())
            return false;
    return c->isVisible() && c->isOnDesktop();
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
