#include "rack/ModulatorStepShapes.h"

#include "theme/ThemePalette.h"

#include <cmath>

namespace Virodad::Rack
{
namespace
{
const char* const presetNames[] = {"All on", "All off",  "Alternate", "Every 4th", "Every 3rd", "Ramp up",
                                   "Ramp down", "Triangle", "Sine", "Stairs", "Random", "Random gate"};
constexpr int presetTotal = (int) (sizeof (presetNames) / sizeof (presetNames[0]));

float presetValue (int preset, int i, int n, float t)
{
    switch (preset)
    {
        case 0: return 1.0f;
        case 1: return 0.0f;
        case 2: return i % 2 == 0 ? 1.0f : 0.0f;
        case 3: return i % 4 == 0 ? 1.0f : 0.0f;
        case 4: return i % 3 == 0 ? 1.0f : 0.0f;
        case 5: return t;
        case 6: return 1.0f - t;
        case 7:
        {
            const int h = n / 2;
            if (h == 0)
                return 1.0f;
            return i <= h ? (float) i / (float) h : (float) (n - i) / (float) (n - h);
        }
        case 8: return 0.5f - 0.5f * std::cos (juce::MathConstants<float>::twoPi * t);
        case 9: return (float) (i % 4) / 3.0f;
        case 10: return juce::Random::getSystemRandom().nextFloat();
        case 11: return juce::Random::getSystemRandom().nextBool() ? 1.0f : 0.0f;
        default: return 0.0f;
    }
}
} // namespace

int stepShapeCount() { return presetTotal; }

juce::String stepShapeName (int index)
{
    return index >= 0 && index < presetTotal ? juce::String (presetNames[index]) : juce::String();
}

void applyStepShape (int index, float* values, int count)
{
    if (values == nullptr || index < 0 || index >= presetTotal || count < 1)
        return;
    const int n = juce::jmin (count, 32);
    for (int i = 0; i < n; ++i)
    {
        float t = 0.0f;
        if (n > 1)
            t = index == 8 ? (float) i / (float) n : (float) i / (float) (n - 1);
        values[i] = juce::jlimit (0.0f, 1.0f, presetValue (index, i, n, t));
    }
}

int stepIndexAt (juce::Rectangle<float> area, float x, int count)
{
    if (count <= 0 || area.getWidth() <= 0.0f || x < area.getX() || x > area.getRight())
        return -1;
    const float w = area.getWidth() / (float) count;
    return juce::jlimit (0, count - 1, (int) ((x - area.getX()) / w));
}

float stepValueAt (juce::Rectangle<float> area, float y)
{
    if (area.getHeight() <= 0.0f)
        return 0.0f;
    return juce::jlimit (0.0f, 1.0f, (area.getHeight() + area.getY() - y) / area.getHeight());
}

juce::Rectangle<float> stepBarBounds (juce::Rectangle<float> area, int index, int count, float gap)
{
    if (count <= 0 || index < 0 || index >= count)
        return {};
    const float w = area.getWidth() / (float) count;
    const float g = gap < 0.0f ? 0.0f : juce::jlimit (0.0f, juce::jmax (w - 1.0f, 0.0f), gap);
    return {area.getX() + (float) index * w + g / 2.0f, area.getY(), juce::jmax (w - g, 1.0f), area.getHeight()};
}

void paintStepBars (juce::Graphics& g, juce::Rectangle<float> area, const float* values, int count,
                   const StepBarStyle& options)
{
    if (values == nullptr || count <= 0 || area.getWidth() <= 0.0f || area.getHeight() <= 0.0f)
        return;
    const auto& palette = ThemePalette::instance();
    const float baseline = options.bipolar ? area.getCentreY() : area.getBottom();
    for (int i = 0; i < count; ++i)
    {
        const auto column = stepBarBounds (area, i, count, options.gap);
        if (options.showColumns)
        {
            g.setColour (palette.knob.arcBackground.withMultipliedAlpha (0.35f));
            g.fillRect (column);
        }
        const float v = juce::jlimit (0.0f, 1.0f, values[i]);
        const float top = area.getY() + area.getHeight() - area.getHeight() * v;
        float y0 = juce::jmin (top, baseline), y1 = juce::jmax (top, baseline);
        // A flat bar stays visible: a sliver on the bottom line, or across the middle one.
        if (y1 - y0 < 2.0f && area.getHeight() >= 2.0f)
        {
            y0 = juce::jmax (area.getY(), juce::jmin (baseline - 1.0f, area.getBottom() - 2.0f));
            y1 = y0 + 2.0f;
        }
        auto colour = palette.accent.primary;
        if (options.bipolar && top > baseline)
            colour = colour.withMultipliedAlpha (0.65f);
        if (i == options.highlightIndex)
            colour = colour.brighter (0.55f);
        g.setColour (colour);
        g.fillRect (column.getX(), y0, column.getWidth(), y1 - y0);
    }
    g.setColour (palette.text.muted.withMultipliedAlpha (options.bipolar ? 0.55f : 0.3f));
    g.fillRect (area.getX(), baseline - 0.5f, area.getWidth(), 1.0f);
}
} // namespace Virodad::Rack
