/*
 * Picks a row's colour by scheme, from one shared table of twelve or from the theme. Categories
 * get their numbers on first request, so the result under scheme 2 depends on the order of earlier
 * calls.
 */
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
    // The double modulo wraps negative indices too: -1 gives 11, and 14 gives 2.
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
    // 7 and 12 share no factor, so the first twelve categories take twelve different slots: 0, 7,
    // 2, 9 and so on.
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
