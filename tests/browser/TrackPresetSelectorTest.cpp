/*
 * Drives the list style of the track preset picker, with the state it shares with the browser
 * style. Some tests build the selector directly and read its rows as text; others open it in a
 * call-out, so they need a display and pump messages until the view is deleted. A SharedStateGuard
 * comes first in each test that touches the static settings, so one test's stars, sort order or
 * recent list do not reach the next. The style switch test follows one request from the list into
 * the dialog and on to its callback.
 */
#include "TrackPresetPickerFixtures.h"

#include "browser/TrackPresetDialog.h"
#include "browser/TrackPresetSelectorComponent.h"
#include "support/DesktopWindows.h"
#include "support/GoldenImages.h"
#include "support/MessagePump.h"
#include "support/MouseEvents.h"
#include "theme/ThemePalette.h"

#include <gtest/gtest.h>

using namespace TrackPresetTest;

namespace
{
// Entries of kind 0 are headers and get a "# " in front, so one list of texts shows grouping and
// order together. The "no matches" line is such a header too.
std::vector<juce::String> labels (const SelectorComponentBase& picker)
{
    std::vector<juce::String> out;
    for (const auto& e : picker.getEntries())
        out.push_back ((e.kind == 0 ? "# " : "") + e.label);
    return out;
}

} // namespace

TEST (TrackPresetPickerState, RecentListStylesAndTheStarredOnlySave)
{
    SharedStateGuard guard;
    // Adding the same path again must not make a second entry.
    for (int i = 0; i < 3; ++i)
        Picker::addRecentPreset ("/a.json");
    EXPECT_EQ (Picker::recentPresets(), (std::vector<juce::String>{"/a.json"}));
    // With "/a.json" that is 14 paths for 12 places, so "/a.json" and "/p0.json" drop off the end
    // and "/p1.json" is the last one left.
    for (int i = 0; i < 13; ++i)
        Picker::addRecentPreset ("/p" + juce::String (i) + ".json");
    ASSERT_EQ (Picker::recentPresets().size(), 12u);
    EXPECT_EQ (Picker::recentPresets().front(), "/p12.json");
    EXPECT_EQ (Picker::recentPresets().back(), "/p1.json") << "the oldest two went";
    // An empty path is ignored and takes no place in the list.
    Picker::addRecentPreset ({});
    EXPECT_EQ (Picker::recentPresets().front(), "/p12.json");

    std::vector<juce::String> fifteen;
    for (int i = 0; i < 15; ++i)
        fifteen.push_back ("/f" + juce::String (i));
    // A list that is too long is cut at its end: "/f0" to "/f11" stay.
    Picker::setRecentPresets (fifteen);
    EXPECT_EQ (Picker::recentPresets().size(), 12u);
    EXPECT_EQ (Picker::recentPresets().back(), "/f11");

    struct Case
    {
        const char* text;
        Picker::Style style;
    };
    // Case and outer blanks do not matter, and an unknown or empty text falls back to the list
    // style.
    for (const auto& c : {Case{" Browser ", Picker::Style::Browser}, Case{"browser", Picker::Style::Browser},
                          Case{"list", Picker::Style::List}, Case{"", Picker::Style::List},
                          Case{"browsr", Picker::Style::List}})
        EXPECT_EQ (Picker::styleFromString (c.text), c.style) << c.text;
    EXPECT_EQ (Picker::styleToString (Picker::Style::Browser), "browser");
    EXPECT_EQ (Picker::styleToString (Picker::Style::List), "list");

    // The guard has already set this to false, so the first call changes nothing and must not
    // save.
    Picker::setStarredOnlyAndNotify (false);
    EXPECT_EQ (guard.settingsSaves, 0) << "no change, no save";
    Picker::setStarredOnlyAndNotify (true);
    EXPECT_EQ (guard.settingsSaves, 1);
    EXPECT_TRUE (Picker::getStarredOnly());
}

TEST (TrackPresetSelector, GroupedUnderCategoriesThenOtherOrAToZ)
{
    SharedStateGuard guard;
    // Without a callback for changing the style there is no style switch either.
    TrackPresetSelectorComponent grouped (sampleEntries(), nullptr, nullptr);
    EXPECT_EQ (labels (grouped), (std::vector<juce::String>{"# BASS", "Deep Sub", "Wobble", "# PADS", "Glass Pad",
                                                            "# OTHER", "Vocal Chain", "Drum Bus"}));
    EXPECT_EQ (grouped.getStyleSwitch(), nullptr);

    // Case is ignored in a search. A header appears only while its group has a match, so "BASS"
    // and "OTHER" go.
    grouped.setSearchText ("  AIRY "); // a tag, with blanks around it
    grouped.rebuildEntries();
    EXPECT_EQ (labels (grouped), (std::vector<juce::String>{"# PADS", "Glass Pad"}));
    grouped.setSearchText ("shimmer"); // only in a description: the list does not search it
    grouped.rebuildEntries();
    EXPECT_EQ (labels (grouped), (std::vector<juce::String>{"# (no matches)"}));
    grouped.setSearchText ("audio"); // the track type
    grouped.rebuildEntries();
    EXPECT_EQ (labels (grouped), (std::vector<juce::String>{"# OTHER", "Vocal Chain", "Drum Bus"}));

    // Sorting from A to Z drops the headers, ignores case and compares numbers by value, so "pad
    // 2" comes before "Pad 10".
    SelectorComponentBase::setSortAlphabetical (true);
    TrackPresetSelectorComponent sorted ({entry ("Pad 10", "A"), entry ("pad 2", "B"), entry ("Pad 1", "")}, nullptr,
                                         nullptr);
    EXPECT_EQ (labels (sorted), (std::vector<juce::String>{"Pad 1", "pad 2", "Pad 10"}));

    TrackPresetSelectorComponent empty ({}, nullptr, nullptr);
    EXPECT_EQ (labels (empty), (std::vector<juce::String>{"# (no matches)"}));
}

TEST (TrackPresetSelector, StarsFollowTheHooksAndTheFilterDropsAnUnstarredRow)
{
    SharedStateGuard guard;
    const auto entries = sampleEntries();
    guard.starred = {pathOf (entries[0]), pathOf (entries[2])};
    Picker::setStarredOnly (true);
    TrackPresetSelectorComponent picker (entries, nullptr, nullptr);
    EXPECT_TRUE (picker.isStarFilterOn());
    EXPECT_EQ (labels (picker), (std::vector<juce::String>{"# BASS", "Deep Sub", "# PADS", "Glass Pad"}));
    // Item indices count presets, not rows: 0 is "Deep Sub", though the first row is the "BASS"
    // header. With the filter on, removing the star takes out the row and its emptied group.
    picker.toggleItemStar (0);
    EXPECT_EQ (guard.starred, (std::set<juce::String>{pathOf (entries[2])}));
    EXPECT_EQ (labels (picker), (std::vector<juce::String>{"# PADS", "Glass Pad"}));

    Picker::setStarredOnly (false);
    TrackPresetSelectorComponent unfiltered (entries, nullptr, nullptr);
    const auto before = labels (unfiltered);
    unfiltered.toggleItemStar (1);
    EXPECT_TRUE (unfiltered.isItemStarred (1));
    EXPECT_EQ (labels (unfiltered), before);
    // An index past the end is ignored, so the write count stays at 2, one for each of the two
    // valid toggles.
    unfiltered.toggleItemStar (99);
    EXPECT_EQ (guard.favouriteWrites, 2);

    // A second guard swaps in empty hooks while the first is still alive. Without hooks nothing
    // can be starred, the toggle does nothing and the star filter is hidden.
    SharedStateGuard noHooks (false);
    TrackPresetSelectorComponent plain (entries, nullptr, nullptr);
    EXPECT_FALSE (plain.canStarItem (0));
    plain.toggleItemStar (0);
    EXPECT_FALSE (plain.getStarFilterComponent().isVisible());
}

TEST (TrackPresetSelector, AChoiceReportsOnceAndLeavesTheRecentListAlone)
{
    if (!VirodadTest::prepareDesktopForWindows())
        GTEST_SKIP() << "no display";
    SharedStateGuard guard;
    std::vector<juce::String> chosen;
    Picker::showListStyle (sampleEntries(), [&] (const Entry& e) { chosen.push_back (e.name); }, {500, 300, 400, 300},
                           nullptr);
    // The view is deleted when its call-out closes, so it is held by a SafePointer, which then
    // turns null. A plain pointer would dangle.
    juce::Component::SafePointer<TrackPresetSelectorComponent> picker (openView<TrackPresetSelectorComponent>());
    ASSERT_NE (picker, nullptr);
    VirodadTest::pumpMessages (50);
    // The index -1 is no preset and does not use up the choice. Index 2 reports "Glass Pad", and
    // the later 0 is ignored because a choice has been made.
    picker->itemChosen (-1);
    picker->itemChosen (2);
    picker->itemChosen (0);
    EXPECT_EQ (chosen, (std::vector<juce::String>{"Glass Pad"}));
    // Picking does not record the preset as recent; that is left to the code that receives the
    // choice.
    EXPECT_TRUE (Picker::recentPresets().empty());
    EXPECT_TRUE (VirodadTest::pumpMessagesUntil ([&] { return picker == nullptr; }, 3000));
}

TEST (TrackPresetSelector, TheStyleSwitchReopensTheRequestInTheOtherStyleAndSavesIt)
{
    if (!VirodadTest::prepareDesktopForWindows())
        GTEST_SKIP() << "no display";
    SharedStateGuard guard;
    Picker::setStyle (Picker::Style::List);
    std::vector<juce::String> chosen;
    Picker::Request request;
    request.presets = sampleEntries();
    request.onChosen = [&] (const Entry& e) { chosen.push_back (e.name); };
    request.area = {300, 200, 600, 400};
    Picker::show (request);

    juce::Component::SafePointer<TrackPresetSelectorComponent> list (openView<TrackPresetSelectorComponent>());
    ASSERT_NE (list, nullptr);
    ASSERT_NE (list->getStyleSwitch(), nullptr);
    auto& toggle = *list->getStyleSwitch();
    // The switch has two halves: x = 40 falls on the list side, already in use, and x = 10 on the
    // browser side.
    toggle.mouseDown (VirodadTest::mouseEventOn (toggle, {40.0f, 10.0f})); // its own style: nothing
    EXPECT_EQ (guard.settingsSaves, 0);
    toggle.mouseDown (VirodadTest::mouseEventOn (toggle, {10.0f, 10.0f}));
    EXPECT_EQ (Picker::getStyle(), Picker::Style::Browser);
    EXPECT_EQ (guard.settingsSaves, 1);
    // The old view goes away through the message loop, so the test waits for that before it looks
    // for the dialog.
    EXPECT_TRUE (VirodadTest::pumpMessagesUntil ([&] { return list == nullptr; }, 3000));

    juce::Component::SafePointer<Virodad::TrackPresetDialog> dialog (openView<Virodad::TrackPresetDialog>());
    ASSERT_NE (dialog, nullptr);
    // The first category counts the whole set, so 5 means the request's presets came across
    // complete.
    EXPECT_EQ (dialog->getCategories().front().count, 5) << "the same presets";
    dialog->selectPresetRow (1);
    dialog->loadSelectedPreset();
    EXPECT_EQ (chosen, (std::vector<juce::String>{"Wobble"})) << "the same callback";
    EXPECT_TRUE (VirodadTest::pumpMessagesUntil ([&] { return dialog == nullptr; }, 3000));
}

TEST (TrackPresetSelector, GoldenImageAtItsDefaultSize)
{
    ThemePalette::resetToDefaultsForTesting();
    SharedStateGuard guard;
    const auto entries = sampleEntries();
    guard.starred.insert (pathOf (entries[2]));
    // The empty callback is enough to make the style switch part of the picture.
    TrackPresetSelectorComponent picker (entries, nullptr, [] (Picker::Style) {});
    juce::Image image (juce::Image::ARGB, picker.getWidth(), picker.getHeight(), true);
    {
        juce::Graphics g (image);
        picker.paintEntireComponent (g, false);
    }
    EXPECT_TRUE (VirodadTest::matchesGolden (
        image, juce::File (VIRODAD_SOURCE_DIR).getChildFile ("tests/browser/golden/trackPresetList.png")));
}

TEST (TrackPresetPicker, ARequestWhoseViewIsGoneOpensOverItsStoredArea)
{
    if (!VirodadTest::prepareDesktopForWindows())
        GTEST_SKIP() << "no display";
    SharedStateGuard guard;
    Picker::setStyle (Picker::Style::List);
    Picker::Request request;
    request.presets = sampleEntries();
    {
        // The view dies at the end of this block while the request still refers to it. The target
        // must notice that, so that show falls back to the stored area.
        auto view = std::make_unique<juce::Component>();
        request.target = view.get();
    }
    request.area = {700, 500, 100, 60};
    Picker::show (request);
    juce::Component::SafePointer<TrackPresetSelectorComponent> list (openView<TrackPresetSelectorComponent>());
    ASSERT_NE (list, nullptr);
    const auto centre = list->getScreenBounds().getCentre();
    // The area's centre is (750, 530); the tolerance of 2 leaves room for rounding when the view
    // is centred on it.
    EXPECT_NEAR (centre.x, request.area.getCentreX(), 2);
    EXPECT_NEAR (centre.y, request.area.getCentreY(), 2);
    list->itemChosen (0); // no callback: it only closes
    EXPECT_TRUE (VirodadTest::pumpMessagesUntil ([&] { return list == nullptr; }, 3000));
}
