/*
 * Drives a picker, a searchable list of grouped items laid out in columns, through its layout,
 * clicks, search, starring, sorting and call-out window. Items turn into a flat list of entries in
 * which group headers take places too, so an entry index and an item index differ. The tests read
 * those entries or the recorded choices after each action. Column preference, sort order, display
 * width and the save callback are static, shared by all pickers, and the fixture sets them before
 * a test and resets them after it.
 */
#include "TestPicker.h"

#include "DialogTestWindows.h"
#include "support/DesktopWindows.h"
#include "support/GoldenImages.h"
#include "support/MessagePump.h"
#include "support/MouseEvents.h"
#include "theme/ThemePalette.h"

#include <gtest/gtest.h>

namespace
{
class Pickers : public ::testing::Test
{
protected:
    void SetUp() override
    {
        VirodadTest::prepareDesktopForWindows(); // before the first editor opens the display
        SelectorComponentBase::setDisplayWidthForTesting (1920);
        SelectorComponentBase::setColumnsPreference (0);
        SelectorComponentBase::setSortAlphabetical (false);
        // The callback captures this fixture, so TearDown has to clear it before the fixture is
        // destroyed; otherwise a later picker could call into a dead object.
        SelectorComponentBase::setPreferencesChangedCallback ([this] { ++preferenceSaves; });
    }
    void TearDown() override
    {
        SelectorComponentBase::setDisplayWidthForTesting (0);
        SelectorComponentBase::setColumnsPreference (0);
        SelectorComponentBase::setSortAlphabetical (false);
        SelectorComponentBase::setPreferencesChangedCallback ({});
    }
    int preferenceSaves = 0;
};

juce::MouseEvent clickAt (juce::Component& c, juce::Point<float> p, juce::ModifierKeys mods)
{
    return VirodadTest::mouseEventOn (c, p, mods);
}

TEST_F (Pickers, EmptyListAndAutomaticColumns)
{
    TestPicker empty ({});
    // An empty list keeps a height of 1 px instead of 0, and the visible part does not go below 60
    // px.
    EXPECT_EQ (empty.getListComponent().getHeight(), 1);
    EXPECT_EQ (empty.getVisibleHeight(), 60);
    EXPECT_EQ (empty.getHeight(), 60 + 47 + 24);

    // 30 items, one group header: 31 rows of 18 px = 558 px in one column.
    SelectorComponentBase::setDisplayWidthForTesting (666);
    // 666 px is the narrowest display that gives two columns here; 665 gives one. In two columns
    // the 30 items take 15 rows under the 18 px header, 288 px in all.
    TestPicker wide (numberedItems (30));
    EXPECT_EQ (wide.getColumnsUsed(), 2);
    EXPECT_EQ (wide.getContentHeight(), 18 + 15 * 18);
    EXPECT_EQ (wide.getWidth(), 2 * 280 + 16);

    SelectorComponentBase::setDisplayWidthForTesting (665);
    TestPicker narrow (numberedItems (30));
    EXPECT_EQ (narrow.getColumnsUsed(), 1);
    // The single column needs 558 px but shows at most 480, and the picker is then 10 px wider
    // than its column and margins; the two-column picker above fits and has no such extra.
    EXPECT_EQ (narrow.getVisibleHeight(), 480);
    EXPECT_EQ (narrow.getWidth(), 280 + 16 + 10);
}

TEST_F (Pickers, ColumnPreferenceIsCappedByTheDisplay)
{
    SelectorComponentBase::setDisplayWidthForTesting (1000);
    SelectorComponentBase::setColumnsPreference (5);
    TestPicker picker (numberedItems (12));
    EXPECT_EQ (picker.getColumnsUsed(), 3);
    // Neither the static setter nor capping 5 columns to 3 counts as a user change, so nothing has
    // been saved yet.
    EXPECT_EQ (preferenceSaves, 0);
    picker.setColumnCount (3); // already 3 after capping? the stored preference is 5
    EXPECT_EQ (SelectorComponentBase::getColumnsPreference(), 3);
    EXPECT_EQ (preferenceSaves, 1);
    picker.setColumnCount (3);
    EXPECT_EQ (preferenceSaves, 1); // back to the same: nothing
    picker.setColumnCount (1);
    EXPECT_EQ (picker.getColumnsUsed(), 1);
    picker.setColumnCount (0);
    EXPECT_EQ (SelectorComponentBase::getColumnsPreference(), 0);
    // The changes to 3, 1 and 0 saved once each, which makes 3; a negative count adds no save
    // after 0.
    picker.setColumnCount (-2);
    EXPECT_EQ (preferenceSaves, 3);
}

TEST_F (Pickers, HitTestsAndClicks)
{
    SelectorComponentBase::setColumnsPreference (2);
    auto items = numberedItems (3);
    // With canStar off, a click on this item cannot be taken as starring.
    items[1].canStar = false;
    TestPicker picker (items);
    auto& list = picker.getListComponent();
    // Row 0: the group header; row 1: items 0 and 1; row 2: item 2 and a gap.
    EXPECT_EQ (picker.entryAt (10, 5), 0);
    // Columns are 280 px wide and rows 18 px high: y = 20 is row 1, so x = 10 gives entry 1 and x
    // = 300 gives entry 2. The header is entry 0, so these are items 0 and 1.
    EXPECT_EQ (picker.entryAt (10, 20), 1);
    EXPECT_EQ (picker.entryAt (300, 20), 2);
    EXPECT_EQ (picker.entryAt (300, 40), -1);
    // Negative positions need their own check, since an integer division of -1 by 280 gives 0 and
    // would land in the first column.
    EXPECT_EQ (picker.entryAt (-1, 20), -1);

    list.mouseDown (clickAt (list, {300.0f, 40.0f}, juce::ModifierKeys::leftButtonModifier)); // the gap
    list.mouseDown (clickAt (list, {10.0f, 5.0f}, juce::ModifierKeys::leftButtonModifier));   // a header
    EXPECT_TRUE (picker.chosen.empty());
    // x = 260 lies near the right edge of the first column, where a click toggles the star and
    // does not choose the item.
    list.mouseDown (clickAt (list, {260.0f, 27.0f}, juce::ModifierKeys::leftButtonModifier)); // star zone
    EXPECT_TRUE (picker.items[0].starred);
    EXPECT_TRUE (picker.chosen.empty());
    list.mouseDown (clickAt (list, {290.0f, 27.0f}, juce::ModifierKeys::rightButtonModifier)); // cannot star: chosen
    EXPECT_EQ (picker.chosen, (std::vector<int>{1}));
    list.mouseDown (clickAt (list, {40.0f, 27.0f}, juce::ModifierKeys::leftButtonModifier));
    EXPECT_EQ (picker.chosen, (std::vector<int>{1, 0}));
}

TEST_F (Pickers, SearchWaitsForThePauseAndReturnSkipsIt)
{
    VirodadTest::prepareDesktopForWindows();
    TestPicker picker (numberedItems (40, 2));
    const int before = picker.rebuilds;
    picker.getSearchBox().setText ("instrument 1", true);
    // setText posts its change message instead of calling the listener at once, so messages must
    // run before the pause can even begin.
    VirodadTest::pumpMessages (20); // the editor's change message, well inside the pause
    EXPECT_EQ (picker.rebuilds, before);
    // Return applies the waiting search at once and ends the pause, which is why a second Return
    // finds nothing to do.
    picker.textEditorReturnKeyPressed (picker.getSearchBox());
    EXPECT_EQ (picker.rebuilds, before + 1);
    picker.textEditorReturnKeyPressed (picker.getSearchBox()); // no pause pending: nothing
    EXPECT_EQ (picker.rebuilds, before + 1);
    // "instrument 1", "10".."19": 11 items in the two groups.
    int items = 0;
    // Kind 2 marks an item; group headers carry another kind and must not be counted.
    for (const auto& e : picker.getEntries())
        items += e.kind == 2 ? 1 : 0;
    EXPECT_EQ (items, 11);
    const int width = picker.getWidth();
    picker.getSearchBox().setText ("instrument 33", true);
    // No Return this time: the rebuild has to come from the pause running out, with up to 2 s
    // allowed.
    VirodadTest::pumpMessagesUntil ([&] { return picker.rebuilds == before + 2; }, 2000);
    EXPECT_EQ (picker.getWidth(), width); // typing keeps the width
    // The header is entry 0, so the single match is entry 1, while choosing it reports 32, its
    // zero-based place in the full item list.
    EXPECT_EQ (picker.findEntryByName ("instrument 33"), 1);
    EXPECT_TRUE (picker.chooseEntryByName ("instrument 33"));
    EXPECT_EQ (picker.chosen, (std::vector<int>{32}));
}

TEST_F (Pickers, StarFilterAndSortRebuildWithANewLayout)
{
    auto items = numberedItems (60, 3);
    items[5].starred = items[50].starred = true;
    TestPicker picker (items);
    auto& star = picker.getStarFilterComponent();
    star.mouseDown (clickAt (star, {5.0f, 5.0f}, juce::ModifierKeys::leftButtonModifier));
    EXPECT_EQ (picker.starFilterChanges, (std::vector<bool>{true}));
    int shown = 0;
    for (const auto& e : picker.getEntries())
        shown += e.kind == 2 ? 1 : 0;
    EXPECT_EQ (shown, 2);
    // Turning the filter on works out the columns again, so two remaining items fit in one column;
    // typing in the search box keeps the old width instead.
    EXPECT_EQ (picker.getColumnsUsed(), 1);
    picker.toggleItemStar (5); // unstarred in starred-only mode: it leaves the list
    shown = 0;
    for (const auto& e : picker.getEntries())
        shown += e.kind == 2 ? 1 : 0;
    EXPECT_EQ (shown, 1);

    SelectorComponentBase::setSortAlphabetical (true);
    // The sort order was changed through the static setter, so this picker, already built, is
    // rebuilt explicitly. Sorted lists have no group headers, which leaves entries of kind 2
    // alone.
    picker.resetLayoutAndRebuild();
    for (const auto& e : picker.getEntries())
        EXPECT_EQ (e.kind, 2);
}

TEST_F (Pickers, NaturalOrderWhenSortedAlphabetically)
{
    SelectorComponentBase::setSortAlphabetical (true);
    TestPicker picker ({{"Pad 10", "A"}, {"pad 2", "B"}, {"Bass", "A"}});
    juce::StringArray names;
    for (const auto& e : picker.getEntries())
        names.add (e.label);
    // Groups are ignored, letter case does not count and digits compare as numbers, so 2 comes
    // before 10. Comparing plain characters would put "Pad 10" ahead of "pad 2".
    EXPECT_EQ (names, juce::StringArray ({"Bass", "pad 2", "Pad 10"}));
}

TEST_F (Pickers, OpensInACallOutAndClosesOnChoiceOrEscape)
{
    if (!VirodadTest::prepareDesktopForWindows())
        GTEST_SKIP();
    ThemePalette::resetToDefaultsForTesting();
    auto items = numberedItems (24, 3);
    items[2].starred = true;
    auto picker = std::make_unique<TestPicker> (items);
    auto* raw = picker.get();
    // Ownership moves to the call-out below. The safe pointer turns null when the picker is
    // deleted, whereas the raw one would dangle, so the raw one is used only while the picker is
    // open.
    juce::Component::SafePointer<juce::Component> safe (raw);
    SelectorComponentBase::launchCallOut (std::move (picker), {400, 300, 40, 20}, nullptr);
    VirodadTest::pumpMessages (50);
    ASSERT_NE (safe.getComponent(), nullptr);
    raw->getListComponent().mouseMove (clickAt (raw->getListComponent(), {40.0f, 27.0f}, {}));
    VirodadTest::pumpMessages (30);
    DialogTest::saveScreenshot (*raw->getParentComponent(), "picker");
    raw->textEditorEscapeKeyPressed (raw->getSearchBox());
    // Closing happens through the message loop, so the test pumps messages until the picker is
    // really gone.
    EXPECT_TRUE (VirodadTest::pumpMessagesUntil ([&] { return safe.getComponent() == nullptr; }, 2000));
}

TEST (PluginTypeTag, Widths)
{
    // No text means no tag at all, so the 10 px of padding is left out too; otherwise the text
    // width is rounded up before the padding is added.
    EXPECT_EQ (pluginTypeTagWidth (""), 0);
    EXPECT_EQ (pluginTypeTagWidth ("VST3"),
               (int) std::ceil (juce::Font (9.0f, juce::Font::bold).getStringWidthFloat ("VST3")) + 10);
}
} // namespace

// The star filter draws the browser's star icon: outer radius half the
// icon's width, inner radius a quarter, first point up, a 1-px outline when off.
TEST_F (Pickers, StarFilterDrawsTheStarIcon)
{
    TestPicker picker (numberedItems (3));
    auto& filter = picker.getStarFilterComponent();
    ASSERT_EQ (filter.getWidth(), 28);
    ASSERT_EQ (filter.getHeight(), 20);
    // Draws the button independently of the component, in the same order of fill, outline and
    // star, so that the two images can be compared pixel by pixel.
    auto expected = [&filter] (bool on) {
        const auto& palette = ThemePalette::instance();
        const auto base = on ? palette.accent.primary : palette.button.backgroundIdle;
        juce::Image image (juce::Image::ARGB, filter.getWidth(), filter.getHeight(), true);
        juce::Graphics g (image);
        const auto bounds = filter.getLocalBounds().toFloat().reduced (0.5f);
        g.setColour (base);
        g.fillRoundedRectangle (bounds, 5.0f);
        g.setColour (base.contrasting (0.35f).withAlpha (0.4f));
        g.drawRoundedRectangle (bounds, 5.0f, 1.0f);
        // At 28 by 20 this is min(28, 20) - 6 = 14, limited to 13, so the radii are 6.5 and 3.25.
        const int size = juce::jlimit (8, 13, juce::jmin (filter.getWidth(), filter.getHeight()) - 6);
        const auto area = filter.getLocalBounds().withSizeKeepingCentre (size, size);
        // Whole-number halves are intended: the area starts at (7, 3) and 13 / 2 gives 6, so the
        // centre is (13, 9). Fractional halves would shift the edges and change pixels.
        const float cx = (float) (area.getX() + area.getWidth() / 2), cy = (float) (area.getY() + area.getHeight() / 2);
        const float outer = (float) size * 0.5f, inner = (float) size * 0.25f;
        juce::Path star;
        for (int i = 0; i < 10; ++i)
        {
            // Ten corners lie 36 degrees apart, even ones on the outer radius and odd ones on the
            // inner. Since y grows downwards, -90 degrees points up.
            const float a = juce::degreesToRadians (-90.0f + 36.0f * (float) i), r = i % 2 == 0 ? outer : inner;
            const juce::Point<float> p (cx + r * std::cos (a), cy + r * std::sin (a));
            if (i == 0)
                star.startNewSubPath (p);
            else
                star.lineTo (p);
        }
        star.closeSubPath();
        g.setColour (base.contrasting (on ? 0.82f : 0.45f));
        if (on)
            g.fillPath (star);
        else
            g.strokePath (star, juce::PathStrokeType (1.0f));
        return image;
    };
    auto painted = [&filter] {
        juce::Image image (juce::Image::ARGB, filter.getWidth(), filter.getHeight(), true);
        juce::Graphics g (image);
        filter.paintEntireComponent (g, true);
        return image;
    };
    EXPECT_EQ (VirodadTest::differingPixels (painted(), expected (false)), 0);
    filter.mouseDown (clickAt (filter, {5.0f, 5.0f}, juce::ModifierKeys::leftButtonModifier));
    ASSERT_TRUE (picker.isStarFilterOn());
    EXPECT_EQ (VirodadTest::differingPixels (painted(), expected (true)), 0);
}
