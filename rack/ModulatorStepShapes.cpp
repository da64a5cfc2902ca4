/*
 * Fills step values from a fixed table of shapes and converts between step values and pixels in a
 * row of bars. applyStepShape picks a shape by its position in the table, runs its function for
 * the steps and clamps the results. The geometry functions split an area into equal columns, and
 * paintStepBars draws through stepBarBounds, so a bar lies in the column that stepIndexAt reports
 * for it. No state is kept between calls apart from the system random generator behind two of the
 * shapes.
 */
#include "rack/ModulatorStepShapes.h"

#include "theme/ThemePalette.h"

#include <cmath>

namespace Virodad::Rack
{
namespace
{
// One entry of the step menu: its name, whether it repeats over the steps
// (then t runs to just before 1, so the first step follows the last), and its
// value at step i of n, t being the step's place from 0 to 1.
struct StepShape
{
    const char* name;
    bool periodic;
    float (*value) (int i, int n, float t);
};

// Rises to 1 at step n / 2, then falls over the remaining steps without reaching 0 again, which
// the next round's first step supplies: 5 steps give 0, 0.5, 1, 0.67, 0.33. A single step has h =
// 0 and returns before the division.
float triangle (int i, int n, float)
{
    const int h = n / 2;
    if (h == 0)
        return 1.0f;
    return i <= h ? (float) i / (float) h : (float) (n - i) / (float) (n - h);
}

// The position in this table is the index callers pass, so moving or inserting an entry changes
// which shape an index selects.
const StepShape stepShapes[] = {
    {"All on", false, [] (int, int, float) { return 1.0f; }},
    {"All off", false, [] (int, int, float) { return 0.0f; }},
    {"Alternate", false, [] (int i, int, float) { return i % 2 == 0 ? 1.0f : 0.0f; }},
    {"Every 4th", false, [] (int i, int, float) { return i % 4 == 0 ? 1.0f : 0.0f; }},
    {"Every 3rd", false, [] (int i, int, float) { return i % 3 == 0 ? 1.0f : 0.0f; }},
    {"Ramp up", false, [] (int, int, float t) { return t; }},
    {"Ramp down", false, [] (int, int, float t) { return 1.0f - t; }},
    {"Triangle", false, triangle},
    {"Sine", true, [] (int, int, float t) { return 0.5f - 0.5f * std::cos (juce::MathConstants<float>::twoPi * t); }},
    {"Stairs", false, [] (int i, int, float) { return (float) (i % 4) / 3.0f; }},
    {"Random", false, [] (int, int, float) { return juce::Random::getSystemRandom().nextFloat(); }},
    {"Random gate", false, [] (int, int, float) { return juce::Random::getSystemRandom().nextBool() ? 1.0f : 0.0f; }},
};
constexpr int stepShapeTotal = (int) (sizeof (stepShapes) / sizeof (stepShapes[0]));
} // namespace

int stepShapeCount() { return stepShapeTotal; }

juce::String stepShapeName (int index)
{
    return index >= 0 && index < stepShapeTotal ? juce::String (stepShapes[index].name) : juce::String();
}

void applyStepShape (int index, float* values, int count)
{
    if (values == nullptr || index < 0 || index >= stepShapeTotal || count < 1)
        return;
    const auto& shape = stepShapes[index];
    const int n = juce::jmin (count, 32);
    for (int i = 0; i < n; ++i)
    {
        // A lone step keeps t = 0 instead of dividing by n - 1 = 0. With 4 steps a periodic shape
        // sees 0, 0.25, 0.5, 0.75 and the others see 0, 1/3, 2/3, 1.
        float t = 0.0f;
        if (n > 1)
            t = shape.periodic ? (float) i / (float) n : (float) i / (float) (n - 1);
        values[i] = juce::jlimit (0.0f, 1.0f, shape.value (i, n, t));
    }
}

int stepIndexAt (juce::Rectangle<float> area, float x, int count)
{
    if (count <= 0 || area.getWidth() <= 0.0f || x < area.getX() || x > area.getRight())
        return -1;
    const float w = area.getWidth() / (float) count;
    // The right edge counts as inside, so the raw index can reach count: 16 bars over 160 pixels
    // give 16 at the far edge, clamped to 15.
    return juce::jlimit (0, count - 1, (int) ((x - area.getX()) / w));
}

float stepValueAt (juce::Rectangle<float> area, float y)
{
    if (area.getHeight() <= 0.0f)
        return 0.0f;
    // y grows downwards, so it is measured up from the bottom: top 10, height 100 and y 35 give
    // 0.75. Points above or below the area clamp to 1 or 0.
    return juce::jlimit (0.0f, 1.0f, (area.getHeight() + area.getY() - y) / area.getHeight());
}

juce::Rectangle<float> stepBarBounds (juce::Rectangle<float> area, int index, int count, float gap)
{
    if (count <= 0 || index < 0 || index >= count)
        return {};
    const float w = area.getWidth() / (float) count;
    // A wide gap is cut to leave one pixel of bar: w = 4 and gap = 10 give g = 3. In columns
    // narrower than a pixel g becomes 0 and the one-pixel bars overlap.
    const float g = gap < 0.0f ? 0.0f : juce::jlimit (0.0f, juce::jmax (w - 1.0f, 0.0f), gap);
    return {area.getX() + (float) index * w + g / 2.0f, area.getY(), juce::jmax (w - g, 1.0f), area.getHeight()};
}

void paintStepBars (juce::Graphics& g, juce::Rectangle<float> area, const float* values, int count,
                   const StepBarStyle& options)
{
    // There is no cap at 32 here, so values must hold at least count floats.
    if (values == nullptr || count <= 0 || area.getWidth() <= 0.0f || area.getHeight() <= 0.0f)
        return;
    const auto& palette = ThemePalette::instance();
    const float baseline = options.bipolar ? area.getCentreY() : area.getBottom();
    for (int i = 0; i < count; ++i)
    {
        const auto column = stepBarBounds (area, i, count, options.gap);
        if (options.showColumns)
        {
            g.setColour (palette.knob.arcBackground.withAlpha (0.35f));
            g.fillRect (column);
        }
        const float v = juce::jlimit (0.0f, 1.0f, values[i]);
        const float top = area.getY() + area.getHeight() - area.getHeight() * v;
        float y0 = juce::jmin (top, baseline), y1 = juce::jmax (top, baseline);
        // A flat bar stays visible: a sliver on the bottom line, or across the middle one.
        if (y1 - y0 < 2.0f && area.getHeight() >= 2.0f)
        {
            // In an area from 0 to 100 the sliver covers 98..100 with the baseline at the bottom
            // and 49..51 with it in the middle.
            y0 = juce::jmax (area.getY(), juce::jmin (baseline - 1.0f, area.getBottom() - 2.0f));
            y1 = y0 + 2.0f;
        }
        auto colour = palette.accent.primary;
        if (options.bipolar && top > baseline)
            colour = colour.withAlpha (0.65f);
        if (i == options.highlightIndex)
            colour = colour.brighter (0.55f);
        g.setColour (colour);
        g.fillRect (column.getX(), y0, column.getWidth(), y1 - y0);
    }
    g.setColour (palette.text.muted.withAlpha (options.bipolar ? 0.55f : 0.3f));
    g.fillRect (area.getX(), baseline - 0.5f, area.getWidth(), 1.0f);
}
} // namespace Virodad::Rack
