/*
 * Checks the logic behind the lane's value popup and segment shape menu without showing either to
 * a user. Text is split into number and unit, and a typed number is committed through onMovePoint
 * as a lane value. For the menu, the target segments are worked out first and the chosen item id
 * is then applied to them through the callbacks, whose order is recorded in a log. The menu's
 * entries and tick are read straight from the built PopupMenu.
 */
#include "widgets/AutomationLanePopups.h"

#include "support/DesktopWindows.h"

#include <gtest/gtest.h>

namespace
{
using namespace Virodad::AutomationLanePopups;
using Callbacks = Virodad::AutomationLaneEditor::Callbacks;

TEST (AutomationLanePopups, SplitsNumberAndUnit)
{
    struct Case
    {
        const char* text;
        const char* number;
        const char* unit;
    };
    // Text without a number comes back whole as the number with an empty unit. A second decimal
    // point ends the number, so "1.2.3 x" leaves ".3 x" as the unit.
    for (auto c : {Case{"-3.5 dB", "-3.5", "dB"}, Case{"120.0 BPM", "120.0", "BPM"}, Case{"50%", "50", "%"},
                   Case{"off", "off", ""}, Case{"1.2.3 x", "1.2", ".3 x"}, Case{".5s", ".5", "s"}})
    {
        const auto d = splitNumberAndUnit (c.text);
        EXPECT_EQ (d.number, c.number) << c.text;
        EXPECT_EQ (d.unit, c.unit) << c.text;
    }
}

TEST (AutomationLanePopups, PercentFallbackParsesWithTheShownUnit)
{
    VirodadTest::prepareDesktopForWindows(); // labels open the display
    AutomationLane lane;
    AutomationPoint p;
    p.beatPosition = 2.0;
    p.value = 0.5f;
    lane.points = {p};
    juce::Component host;
    Callbacks callbacks;
    std::vector<std::pair<double, float>> moves;
    callbacks.onMovePoint = [&] (int, double beat, float value) { moves.emplace_back (beat, value); };

    auto popup = makeValuePopup (lane, 0, callbacks, &host);
    EXPECT_EQ (popup->getField().getText(), "50");
    EXPECT_EQ (popup->currentUnit, "%");

    struct Case
    {
        const char* typed;
        float committed;
    };
    // The typed number is read in the shown unit, so "0.3" means 0.3 % and gives 0.003, not 0.3.
    // "250" would be 2.5 and is held at 1.0.
    for (auto c : {Case{"75", 0.75f}, Case{"0.3", 0.003f}, Case{"250", 1.0f}})
    {
        popup->getField().setText (c.typed, false);
        popup->commit();
        ASSERT_FALSE (moves.empty()) << c.typed;
        EXPECT_NEAR (moves.back().second, c.committed, 1e-6f) << c.typed;
        // Committing a value must leave the point at its beat.
        EXPECT_DOUBLE_EQ (moves.back().first, 2.0);
    }
    // Emptied first, so that a move left from the cases above cannot hide what committing an empty
    // field does.
    moves.clear();
    popup->getField().setText ("", false);
    popup->commit();
    EXPECT_TRUE (moves.empty());
}

TEST (AutomationLanePopups, MenuTargetsASelectedRunInOneBatch)
{
    AutomationLane lane;
    lane.points.resize (4);
    for (int i = 0; i < 4; ++i)
        lane.points[(size_t)i].beatPosition = i;

    // Segment i runs from point i to point i + 1 and counts as selected when both ends are. Points
    // 0, 1 and 2 therefore give segments 0 and 1.
    EXPECT_EQ (segmentShapeTargets (0, lane, true, {0, 1, 2}), (std::vector<int>{0, 1}));
    EXPECT_EQ (segmentShapeTargets (2, lane, true, {0, 1, 2}), (std::vector<int>{2})); // its end is not selected
    EXPECT_EQ (segmentShapeTargets (0, lane, false, {0, 1, 2}), (std::vector<int>{0}));

    std::vector<juce::String> log;
    Callbacks callbacks;
    callbacks.onSetSegmentShape = [&] (int i, int s)
    { log.push_back ("shape " + juce::String (i) + " " + juce::String (s)); };
    callbacks.onSetSegmentCurve = [&] (int i, float c)
    { log.push_back ("curve " + juce::String (i) + " " + juce::String (c)); };
    callbacks.onBeginBatch = [&] { log.push_back ("begin"); };
    callbacks.onEndBatch = [&] { log.push_back ("end"); };

    applySegmentShapeResult (10, {0, 1}, callbacks);
    EXPECT_EQ (log,
               (std::vector<juce::String>{"begin", "shape 0 0", "curve 0 0.5", "shape 1 0", "curve 1 0.5", "end"}));
    log.clear();
    // One target goes out without the begin and end pair, and this id sets the curve alone.
    applySegmentShapeResult (20, {2}, callbacks);
    EXPECT_EQ (log, (std::vector<juce::String>{"curve 2 0"}));
    log.clear();
    // JUCE menus return 0 when dismissed without a choice, so nothing may be sent.
    applySegmentShapeResult (0, {2}, callbacks);
    EXPECT_TRUE (log.empty());
}

TEST (AutomationLanePopups, MenuEntriesFollowTheSCurveOption)
{
    const auto countItems = [] (const juce::PopupMenu& menu)
    {
        int n = 0;
        for (juce::PopupMenu::MenuItemIterator it (menu); it.next();)
            if (!it.getItem().isSeparator && !it.getItem().isSectionHeader)
                ++n;
        return n;
    };
    EXPECT_EQ (countItems (buildSegmentShapeMenu (0, true)), 10);
    EXPECT_EQ (countItems (buildSegmentShapeMenu (0, false)), 7);

    // The iterator keeps a reference: the menu must outlive it.
    const auto curveMenu = buildSegmentShapeMenu (1, true);
    // The shape passed in is 1 and the ticked entry has id 3. Checking equality on each item also
    // proves that no other entry is ticked.
    for (juce::PopupMenu::MenuItemIterator it (curveMenu); it.next();)
        EXPECT_EQ (it.getItem().isTicked, it.getItem().itemID == 3) << it.getItem().text;
}
} // namespace
