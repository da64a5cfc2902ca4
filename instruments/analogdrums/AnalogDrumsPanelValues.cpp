// The drum machine's value helpers for its panel: matrix cells, the text of a
// matrix amount and the hi-hat choke grouping. Message thread only.

#include "instruments/analogdrums/AnalogDrumsEngine.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace
{
constexpr int sources = 4, destinations = 6, hatStrips[] = {5, 6, 7};

// The poly pressure row (source 3) stops at destination 3: poly pressure is kept per strip, while
// cutoff and resonance belong to the one master filter.
bool cellExists (int source, int destination) noexcept
{
    return source >= 0 && source < sources && destination >= 0 && destination < destinations
           && !(source == 3 && destination > 3);
}

// The lowest choke group 1..7 that none of the strips other than the hats uses, or 0.
int freeGroupForHats (const AnalogDrumsEngine::KitSettings& kit) noexcept
{
    // One bit per group. If the other strips use groups 1 and 2 and some use none, the mask is
    // 0b111 and the search returns 3. Bit 0 only collects ungrouped strips, which is why the
    // search starts at 1.
    std::uint8_t used = 0;
    for (int strip = 0; strip < AnalogDrumsEngine::strips; ++strip)
        if (strip < 5 || strip > 7)
            used = (std::uint8_t)(used | (1u << (kit.chokeGroups[(size_t)strip] & 7u)));
    for (int group = 1; group <= 7; ++group)
        if ((used & (1u << group)) == 0)
            return group;
    // Seven strips are not hats, so this is reached only when they hold seven different groups.
    return 0;
}
} // namespace

float AnalogDrumsEngine::readMatrixCell (const PerformanceMatrix& cells, int source, int destination) noexcept
{
    return cellExists (source, destination) ? cells[(size_t)(source * destinations + destination)] : 0.0f;
}

void AnalogDrumsEngine::writeMatrixCell (PerformanceMatrix& cells, int source, int destination, float value) noexcept
{
    // An index outside the table writes nothing, while the two absent poly cells and a non-finite
    // value are stored as 0.
    if (source < 0 || source >= sources || destination < 0 || destination >= destinations)
        return;
    const bool stored = cellExists (source, destination) && std::isfinite (value);
    cells[(size_t)(source * destinations + destination)] = stored ? std::clamp (value, -1.0f, 1.0f) : 0.0f;
}

juce::String AnalogDrumsEngine::formatMatrixAmount (int destination, float amount)
{
    const bool known = destination >= 0 && destination < destinations;
    // A pitch amount of 0.5 reads +12.0 st, a decay amount of 0.25 reads +25%, and a cutoff amount
    // of -0.2 reads -1.00 oct.
    const double x = known && std::isfinite (amount) ? (double)amount * matrixDestinationScale[destination] : 0.0;
    char text[48];
    if (destination == 0)
        std::snprintf (text, sizeof (text), "%.1f st", x);
    else if (destination == 4)
        std::snprintf (text, sizeof (text), "%.2f oct", x);
    else if (destination == 5)
        std::snprintf (text, sizeof (text), "%.2f Q", x);
    else
        std::snprintf (text, sizeof (text), "%.0f%%", x * 100.0);
    return (x > 0.0 ? "+" : "") + juce::String (text);
}

bool AnalogDrumsEngine::areHatsGrouped (const KitSettings& kit) noexcept
{
    const auto group = kit.chokeGroups[5];
    return group != 0 && kit.chokeGroups[6] == group && kit.chokeGroups[7] == group;
}

bool AnalogDrumsEngine::canGroupHats (const KitSettings& kit) noexcept { return freeGroupForHats (kit) != 0; }

bool AnalogDrumsEngine::setHatsGrouped (KitSettings& kit, bool on) noexcept
{
    // Hats that already share a group keep it, even when a lower one is free.
    if (on && areHatsGrouped (kit))
        return true;
    const int group = on ? freeGroupForHats (kit) : 0;
    // Refusing before the loop leaves kit untouched.
    if (on && group == 0)
        return false;
    for (const int strip : hatStrips)
        kit.chokeGroups[(size_t)strip] = (std::uint8_t)group;
    return true;
}
