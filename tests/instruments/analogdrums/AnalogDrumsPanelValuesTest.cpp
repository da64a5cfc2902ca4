/*
 * Checks the static helpers that turn engine data into panel values: the text of a matrix amount,
 * reading and writing single matrix cells, and the switch that puts the three hats into one choke
 * group. The helpers work on plain copies of the matrix or the kit settings, so most cases need no
 * engine. Only the last case hands a changed kit back to an engine and reads it again from the
 * settings and the saved state.
 */
#include "instruments/analogdrums/AnalogDrumsEngine.h"

#include <gtest/gtest.h>

#include <limits>

using Kit = AnalogDrumsEngine::KitSettings;

TEST (AnalogDrumsPanelValues, MatrixAmountTextsAsATable)
{
    const float nan = std::numeric_limits<float>::quiet_NaN();
    struct Case
    {
        int destination;
        float amount;
        const char* text;
    };
    // The destination picks scale and unit: 0 is 24 semitones at full amount, 1 to 3 are percent,
    // 4 is 5 octaves and 5 is 5 Q, so -0.2 on 4 reads -1.00 oct. The sign comes from the amount
    // before rounding, hence "+0%" for 0.004 but "0%" for exactly 0. NaN reads as zero in its own
    // unit, and an unknown destination as "0%".
    const Case cases[] = {
        {0, 0.5f, "+12.0 st"},   {0, -0.25f, "-6.0 st"}, {1, 0.25f, "+25%"},  {2, -1.0f, "-100%"},
        {3, 0.0f, "0%"},         {4, -0.2f, "-1.00 oct"}, {4, 1.0f, "+5.00 oct"}, {5, 0.5f, "+2.50 Q"},
        {5, -0.1f, "-0.50 Q"},   {3, 0.004f, "+0%"},     {6, 0.7f, "0%"},     {-1, 0.5f, "0%"},
        {0, nan, "0.0 st"},      {1, 0.333f, "+33%"},
    };
    for (const auto& c : cases)
        EXPECT_EQ (AnalogDrumsEngine::formatMatrixAmount (c.destination, c.amount), juce::String (c.text))
            << c.destination << " " << c.amount;
}

TEST (AnalogDrumsPanelValues, MatrixCellsReadAndWriteOnlyCellsThatExist)
{
    AnalogDrumsEngine::PerformanceMatrix cells {};
    for (size_t i = 0; i < cells.size(); ++i)
        cells[i] = 0.01f * (float)(i + 1);

    struct Read
    {
        int source, destination;
        float value;
    };
    // Source and destination must be checked separately: (0, 6) and (1, -1) would compute to the
    // valid indices 6 and 5 and return another row's cell.
    const Read reads[] = {{0, 0, 0.01f}, {1, 5, 0.12f}, {2, 3, 0.16f}, {3, 3, 0.22f}, {3, 4, 0.0f},
                          {3, 5, 0.0f},  {4, 0, 0.0f},  {0, 6, 0.0f},  {-1, 2, 0.0f}, {1, -1, 0.0f}};
    for (const auto& r : reads)
        EXPECT_FLOAT_EQ (AnalogDrumsEngine::readMatrixCell (cells, r.source, r.destination), r.value)
            << r.source << "," << r.destination;

    struct Write
    {
        int source, destination;
        float value;
        int index;      // the cell that changes, -1 for none
        float stored;
    };
    const float nan = std::numeric_limits<float>::quiet_NaN();
    // Existing cells clamp to -1..1 and take NaN as 0. Index 22 lies inside the array but has no
    // meaning, so writing 0.5 there stores 0; positions outside the grid change nothing.
    const Write writes[] = {{2, 1, -0.5f, 13, -0.5f}, {0, 0, 3.0f, 0, 1.0f},  {1, 4, -7.0f, 10, -1.0f},
                            {0, 2, nan, 2, 0.0f},     {3, 4, 0.5f, 22, 0.0f}, {3, 2, 0.75f, 20, 0.75f},
                            {0, 6, 0.5f, -1, 0.0f},   {4, 0, 0.5f, -1, 0.0f}, {-1, 0, 0.5f, -1, 0.0f}};
    for (const auto& w : writes)
    {
        // The writes build on each other, so the expected array is copied anew each time.
        // Comparing all cells also catches a write that hits a neighbour.
        auto before = cells;
        AnalogDrumsEngine::writeMatrixCell (cells, w.source, w.destination, w.value);
        if (w.index >= 0)
            before[(size_t)w.index] = w.stored;
        EXPECT_EQ (cells, before) << w.source << "," << w.destination;
    }
}

namespace
{
Kit kitWithGroups (std::array<std::uint8_t, AnalogDrumsEngine::strips> groups)
{
    Kit kit;
    // Bits 0 and 5 mute one ordinary strip and one hat, so grouping that disturbed the mutes of
    // either would show.
    kit.muteMask = 0x21;
    kit.chokeGroups = groups;
    return kit;
}
} // namespace

TEST (AnalogDrumsPanelValues, HatGroupingAsATable)
{
    using Groups = std::array<std::uint8_t, AnalogDrumsEngine::strips>;
    struct Case
    {
        Groups groups;
        // grouped and canGroup are expected of the kit before the change; on is the requested
        // switch position and result the return value, which is false only when grouping is
        // refused.
        bool grouped, canGroup;
        bool on, result;
        Groups after;
    };
    // Strips 5, 6 and 7 are the hats, and group 0 means no group. Grouping picks the lowest of
    // groups 1 to 7 that no other strip uses.
    const Case cases[] = {
        // No groups at all: the hats take group 1.
        {{0, 0, 0, 0, 0, 0, 0, 0, 0, 0}, false, true, true, true, {0, 0, 0, 0, 0, 1, 1, 1, 0, 0}},
        // Groups 1 and 3 in use elsewhere: group 2.
        {{1, 3, 0, 0, 0, 0, 0, 0, 1, 0}, false, true, true, true, {1, 3, 0, 0, 0, 2, 2, 2, 1, 0}},
        // Already grouped (in a group another strip uses too): left as it is.
        {{4, 0, 0, 0, 0, 4, 4, 4, 0, 0}, true, true, true, true, {4, 0, 0, 0, 0, 4, 4, 4, 0, 0}},
        // All seven taken by the other strips: refused, nothing changes.
        {{1, 2, 3, 4, 5, 0, 6, 0, 6, 7}, false, false, true, false, {1, 2, 3, 4, 5, 0, 6, 0, 6, 7}},
        // Grouped while every other group is taken: still grouped, and can be switched off.
        {{1, 2, 3, 4, 5, 6, 6, 6, 6, 7}, true, false, false, true, {1, 2, 3, 4, 5, 0, 0, 0, 6, 7}},
        // Two hats sharing a group is not grouped; the hats' own groups count as free.
        {{0, 0, 0, 0, 0, 2, 2, 3, 0, 0}, false, true, true, true, {0, 0, 0, 0, 0, 1, 1, 1, 0, 0}},
        // Strip 5 in group 0 is never grouped.
        {{0, 0, 0, 0, 0, 0, 0, 0, 0, 0}, false, true, false, true, {0, 0, 0, 0, 0, 0, 0, 0, 0, 0}},
    };
    for (size_t i = 0; i < std::size (cases); ++i)
    {
        const auto& c = cases[i];
        auto kit = kitWithGroups (c.groups);
        // Both queries come before setHatsGrouped, which changes the kit in place.
        EXPECT_EQ (AnalogDrumsEngine::areHatsGrouped (kit), c.grouped) << i;
        EXPECT_EQ (AnalogDrumsEngine::canGroupHats (kit), c.canGroup) << i;
        EXPECT_EQ (AnalogDrumsEngine::setHatsGrouped (kit, c.on), c.result) << i;
        EXPECT_EQ (kit.chokeGroups, c.after) << i;
        EXPECT_EQ (kit.muteMask, 0x21) << i;
    }
}

TEST (AnalogDrumsPanelValues, GroupedHatsSurviveTheEnginesKitSettings)
{
    AnalogDrumsEngine engine;
    auto kit = engine.getKitSettings();
    ASSERT_TRUE (AnalogDrumsEngine::setHatsGrouped (kit, true));
    engine.setKitSettings (kit);
    EXPECT_TRUE (AnalogDrumsEngine::areHatsGrouped (engine.getKitSettings()));
    // The kit section appears in the state because the groups now differ from the defaults.
    const auto groups = engine.getState()["kit"]["chokeGroups"];
    ASSERT_TRUE (groups.isArray());
    EXPECT_EQ ((int)groups[5], (int)groups[7]);
    EXPECT_NE ((int)groups[5], 0);
}
