#include "widgets/SystemMeters.h"

#include "support/DesktopWindows.h"

#include <gtest/gtest.h>

namespace
{
TEST (SystemMeters, RowsSplitTheHeightWithAGap)
{
    SystemMetersComponent meters;
    meters.setSize (120, 40); // R = 18
    struct Case
    {
        int y, row;
    };
    for (auto c : {Case{0, 0}, Case{17, 0}, Case{18, -1}, Case{21, -1}, Case{22, 1}, Case{39, 1}, Case{40, -1}})
        EXPECT_EQ (meters.rowAt (c.y), c.row) << c.y;

    meters.setSize (120, 5); // R = 0: no rows at all
    EXPECT_EQ (meters.rowAt (0), -1);
}

TEST (SystemMeters, PanelsSizeToTheirRows)
{
    VirodadTest::prepareDesktopForWindows(); // fonts open the display
    CpuBreakdownSnapshot big;
    big.entries.resize (30, {"Track", 0.1f});
    CpuBreakdownPanel many ([big] { return big; });
    many.refresh();
    EXPECT_EQ (many.getHeight(), 480);
    CpuBreakdownPanel none ({});
    none.refresh();
    EXPECT_EQ (none.getHeight(), 80);
    EXPECT_EQ (none.getWidth(), 530);

    MemBreakdownPanel withTotal (100.0, 16000.0, {{"Samples", "12 MB"}});
    MemBreakdownPanel withoutTotal (100.0, 0.0, {{"Samples", "12 MB"}});
    EXPECT_EQ (withTotal.getHeight(), 2 * 14 + 50);
    EXPECT_EQ (withoutTotal.getHeight(), withTotal.getHeight() - 14);
}

TEST (SystemMeters, AnIdleCpuShowsTextButNoFill)
{
    VirodadTest::prepareDesktopForWindows();
    SystemMetersComponent meters;
    meters.setSize (120, 40);
    meters.setFigures (0.0f, 512.0f, 16000.0);
    juce::Image idle (juce::Image::ARGB, 120, 40, true), busy (juce::Image::ARGB, 120, 40, true);
    {
        juce::Graphics g (idle);
        meters.paintEntireComponent (g, false);
    }
    meters.setFigures (1.0f, 512.0f, 16000.0);
    {
        juce::Graphics g (busy);
        meters.paintEntireComponent (g, false);
    }
    // Near the bar's left end, away from the centred text: the full bar is lit there.
    EXPECT_NE (idle.getPixelAt (32, 9).getARGB(), busy.getPixelAt (32, 9).getARGB());
    // The MEM row is the same in both.
    EXPECT_EQ (idle.getPixelAt (32, 31).getARGB(), busy.getPixelAt (32, 31).getARGB());
}

// The process's share of the machine: its user and kernel time grown since
// the last sample over the wall time, over every processor; the first
// sample (and one after an unreadable figure) gives 0.
TEST (ProcessCpuShare, GrowthOverWallTimeOverProcessorsLimitedToOne)
{
    double cpu = 10.0, wall = 100.0;
    ProcessCpuShare share;
    share.cpuSeconds = [&cpu] { return cpu; };
    share.wallSeconds = [&wall] { return wall; };
    share.processors = 4;
    EXPECT_EQ (share.sample(), 0.0f);
    const struct
    {
        double cpuGrowth, wallGrowth;
        float expected;
    } steps[] = {
        {1.0, 1.0, 0.25f},  // one busy thread of four processors
        {2.0, 0.5, 1.0f},   // more than the machine: limited
        {0.0, 1.0, 0.0f},   // idle
        {1.0, 0.0, 0.0f},   // no wall time passed
    };
    for (const auto& s : steps)
    {
        cpu += s.cpuGrowth;
        wall += s.wallGrowth;
        EXPECT_FLOAT_EQ (share.sample(), s.expected) << s.cpuGrowth << " / " << s.wallGrowth;
    }
    cpu = -1.0; // unreadable: 0, and the next readable one starts again
    wall += 1.0;
    EXPECT_EQ (share.sample(), 0.0f);
    cpu = 50.0;
    wall += 1.0;
    EXPECT_EQ (share.sample(), 0.0f);
    cpu += 2.0;
    wall += 1.0;
    EXPECT_FLOAT_EQ (share.sample(), 0.5f);
}
} // namespace
