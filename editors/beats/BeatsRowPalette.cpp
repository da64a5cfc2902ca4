#include "editors/beats/BeatsRowPalette.h"

#include "editors/beats/BeatsGridGeometry.h"
#include "theme/ThemePalette.h"

#include <map>

namespace BeatsRowPalette
{
std::array<juce::Colour, 12>& colours()
{
    static std::array<juce::Colour, 12> table{
        juce::Colour (0xff88ff44), juce::Colour (0xff8888ff), juce::Colour (0xffff88cc), juce::Colour (0xff88ffcc),
        juce::Colour (0xffffcc88), juce::Colour (0xffcc88ff), juce::Colour (0xff88ccff), juce::Colour (0xffaaaaaa),
        juce::Colour (0xff00d4ff), juce::Colour (0xff00d4ff), juce::Colour (0xff00d4ff), juce::Colour (0xff00d4ff)};
    return table;
}

juce::Colour entry (int index)
{
    return colours()[(size_t)(((index % 12) + 12) % 12)];
}

namespace
{
std::map<juce::String, int>& categoryNumbers()
{
    static std::map<juce::String, int> numbers;
    return numbers;
}
} // namespace

juce::Colour colourForCategory (const juce::String& category)
{
    auto& numbers = categoryNumbers();
    const auto found = numbers.try_emplace (category, (int)numbers.size()).first;
    return entry (7 * found->second);
}

void forgetCategoriesForTesting()
{
    categoryNumbers().clear();
}

juce::Colour rowColour (int scheme, int row, const juce::String& category)
{
    if (scheme == 1)
        return entry (row);
    if (scheme == 2)
        return colourForCategory (category);
    return ThemePalette::drumCategoryColour (category);
}
} // namespace BeatsRowPalette

namespace BeatsGridGeometry
{
int stepAtX (int x, int cellWidth) noexcept
{
    for (int i = 0; i < maxSteps; ++i)
    {
        const auto left = stepLeft (i, cellWidth);
        if (x >= left && x < left + cellWidth)
            return i;
        if (x < left)
            return -1;
    }
    return -1;
}

int nearestStepAtX (int x, int cellWidth, int steps) noexcept
{
    int best = 0, bestDistance = 0;
    for (int i = 0; i < steps; ++i)
    {
        const auto left = stepLeft (i, cellWidth);
        const auto right = left + cellWidth - 1;
        const int distance = x < left ? left - x : (x > right ? x - right : 0);
        if (distance == 0)
            return i;
        if (i == 0 || distance < bestDistance)
        {
            best = i;
            bestDistance = distance;
        }
    }
    return best;
}
} // namespace BeatsGridGeometry
