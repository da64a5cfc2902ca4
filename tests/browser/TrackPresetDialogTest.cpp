/*
 * Tests the track preset dialog at two levels: the model functions that build category rows and
 * filter entries, and the dialog that ties them to its lists, search box, keys and preview pane.
 * Entries go in once at construction, and a row in the list is an index into them. Choosing a
 * category, searching or toggling a star rebuilds the rows, and the selected row decides what the
 * preview shows and what is loaded. Favourites and recent presets live outside the dialog, so each
 * dialog test holds a SharedStateGuard and sets up that state before it creates the dialog.
 */
#include "TrackPresetPickerFixtures.h"

#include "browser/TrackPresetDialog.h"
#include "support/DesktopWindows.h"
#include "support/GoldenImages.h"
#include "support/MessagePump.h"
#include "theme/ThemePalette.h"

#include <gtest/gtest.h>

using namespace TrackPresetTest;
using Virodad::TrackPresetDialog;
namespace Model = Virodad::TrackPresetDialogModel;

namespace
{
// Joins label and count into one text, such as "Bass 2", so a single comparison checks the rows,
// their order and their counts.
std::vector<juce::String> categoryRows (const std::vector<Model::Category>& categories)
{
    std::vector<juce::String> out;
    for (const auto& c : categories)
        out.push_back (c.label + " " + juce::String (c.count));
    return out;
}

// getRows holds indices into the entries given to the constructor, so the same vector in the same
// order must be passed here.
std::vector<juce::String> shownNames (const TrackPresetDialog& d, const std::vector<Entry>& entries)
{
    std::vector<juce::String> out;
    for (const int i : d.getRows())
        out.push_back (entries[(size_t) i].name);
    return out;
}

void type (TrackPresetDialog& d, const juce::String& text)
{
    // The editor's own change notice is posted; the dialog hears it at once here.
    d.getSearchBox().setText (text, false);
    // Calling the listener directly lets the checks follow at once, without pumping messages.
    d.textEditorTextChanged (d.getSearchBox());
}
} // namespace

TEST (TrackPresetDialogModel, CategoryRowsAndTheirCountsFollowTheSearch)
{
    auto entries = sampleEntries();
    entries.push_back (entry ("Lower", "bass")); // differs from "Bass" in case only
    const auto fav = [] (const Entry& e) { return e.name == "Wobble"; };
    // The middle path belongs to none of the entries, so the Recent row counts 2 and not 3.
    const std::vector<juce::String> recent{pathOf (entries[2]), "/gone.json", pathOf (entries[0])};

    // Category names are compared with their case, so "Bass" and "bass" are two rows, and capitals
    // sort first. The entries without a category gather under "Other" at the end: 2 + 1 + 1 + 2
    // make the 6 of "All Presets".
    EXPECT_EQ (categoryRows (Model::buildCategories (entries, "", fav, recent, true)),
               (std::vector<juce::String>{"All Presets 6", "Favorites 1", "Recent 2", "Bass 2", "Pads 1", "bass 1",
                                          "Other 2"}));
    // Named rows stay while nothing in them matches; no favourites row without hooks.
    EXPECT_EQ (categoryRows (Model::buildCategories (entries, "SHIMMER", fav, recent, false)),
               (std::vector<juce::String>{"All Presets 1", "Recent 1", "Bass 0", "Pads 1", "bass 0", "Other 0"}));
    const auto none = Model::buildCategories ({}, "", fav, recent, false);
    // The named rows and "Other" come from the entries, so without entries only the fixed rows
    // remain.
    EXPECT_EQ (categoryRows (none), (std::vector<juce::String>{"All Presets 0", "Recent 0"}));

    const Model::Category recentRow{Model::Category::recent, "Recent", {}, 0};
    // The result follows the recent list, newest first, and not the order of the entries: index 2
    // comes before 0.
    EXPECT_EQ (Model::filterEntries (entries, recentRow, "", fav, recent), (std::vector<int>{2, 0}));

    struct Case
    {
        const char* search;
        bool matches;
    };
    // Each search text but the last two hits a different field or the trailing space of the name.
    // The space counts as typed: "pad " matches "Warm Pad " with its one space, while two spaces
    // do not.
    const auto e = entry ("Warm Pad ", "Keys", {"Analog"}, "Slow strings", "instrument");
    for (const auto& c : {Case{"", true}, Case{"pad ", true}, Case{"analog", true}, Case{"strings", true},
                          Case{"instr", true}, Case{"pad  ", false}, Case{"zzz", false}})
        EXPECT_EQ (Model::presetMatchesSearch (e, c.search), c.matches) << c.search;
    const auto ending = entry ("Warm Pad", "Keys");
    // The name ends right after "Pad", and the search does not run on from there into the
    // category, so the typed space finds no match.
    EXPECT_FALSE (Model::presetMatchesSearch (ending, "pad "));

    // The dialog leaves 48 pixels of the display free in each direction: 900 - 48 = 852 and 600 -
    // 48 = 552. It grows no larger than 960 by 580, and a display smaller than the margin gives 0
    // rather than a negative size.
    EXPECT_EQ (TrackPresetDialog::sizeForDisplay ({0, 0, 900, 600}), juce::Point<int> (852, 552));
    EXPECT_EQ (TrackPresetDialog::sizeForDisplay ({0, 0, 1920, 1040}), juce::Point<int> (960, 580));
    EXPECT_EQ (TrackPresetDialog::sizeForDisplay ({0, 0, 20, 20}), juce::Point<int> (0, 0));
    EXPECT_EQ (Model::countText (1), "1 preset");
    EXPECT_EQ (Model::countText (0), "0 presets");
    EXPECT_EQ (Model::countText (12), "12 presets");
}

TEST (TrackPresetDialog, SearchJumpsFromAnEmptiedRecentRowToAllPresets)
{
    SharedStateGuard guard;
    const auto entries = sampleEntries();
    // Must come before the dialog is created, so that the dialog finds the entry when it builds
    // its rows.
    Picker::addRecentPreset (pathOf (entries[1]));
    TrackPresetDialog d (entries, nullptr, nullptr);
    EXPECT_EQ (d.getSelectedCategory(), 0);
    EXPECT_EQ (d.getSelectedRow(), 0);
    EXPECT_TRUE (d.getPreviewPane().hasEntry());

    const int recent = 2; // after "All Presets" and "Favorites"
    ASSERT_EQ (d.getCategories()[(size_t) recent].kind, Model::Category::recent);
    d.getCategoryList().selectRow (recent);
    EXPECT_EQ (shownNames (d, entries), (std::vector<juce::String>{"Wobble"}));

    // Recent holds just "Wobble", which does not match, while "All Presets" still has a match.
    // That combination triggers the jump.
    type (d, "glass");
    EXPECT_EQ (d.getSelectedCategory(), 0) << "Recent had no match, others did";
    EXPECT_EQ (shownNames (d, entries), (std::vector<juce::String>{"Glass Pad"}));
    EXPECT_EQ (d.getCountLabel().getText(), "1 preset");

    d.getCategoryList().selectRow (recent);
    EXPECT_EQ (d.getSelectedCategory(), 0) << "an empty row is left again while the search empties it";
    // Clearing the search makes Recent selectable again. The next text matches nothing in "All
    // Presets" either, so a jump would gain nothing and the selection stays where it is.
    type (d, "");
    d.getCategoryList().selectRow (recent);
    type (d, "nothing matches this");
    EXPECT_EQ (d.getSelectedCategory(), recent);
    EXPECT_TRUE (d.getRows().empty());
    EXPECT_EQ (d.getCountLabel().getText(), "0 presets");
    // With no row left there is no selected preset, so the load button and the preview must both
    // let go of the old one.
    EXPECT_FALSE (d.getLoadButton().isEnabled());
    EXPECT_FALSE (d.getPreviewPane().hasEntry());
}

TEST (TrackPresetDialog, KeysMoveTheSelectionByRowsAndPages)
{
    SharedStateGuard guard;
    std::vector<Entry> entries;
    for (int i = 0; i < 12; ++i)
        entries.push_back (entry ("Preset " + juce::String (i), "Cat"));
    TrackPresetDialog d (entries, nullptr, nullptr);
    const juce::KeyPress up (juce::KeyPress::upKey), down (juce::KeyPress::downKey),
        pageUp (juce::KeyPress::pageUpKey), pageDown (juce::KeyPress::pageDownKey);
    struct Case
    {
        int from;
        juce::KeyPress key;
        int to;
    };
    // A page is 8 rows: 2 goes to 10 and 3 to 11, while 5 - 8 stops at 0. Single steps stop at
    // both ends as well. With nothing selected (-1), up or down alike lands on the first row.
    for (const auto& c : {Case{5, pageUp, 0}, Case{3, pageDown, 11}, Case{0, up, 0}, Case{-1, down, 0},
                          Case{-1, pageUp, 0}, Case{10, down, 11}, Case{11, down, 11}, Case{2, pageDown, 10}})
    {
        // Each case sets its own starting row, so it does not depend on where the case before it
        // ended; -1 clears the selection.
        d.selectPresetRow (c.from);
        EXPECT_TRUE (d.keyPressed (c.key));
        EXPECT_EQ (d.getSelectedRow(), c.to) << c.from << " " << c.key.getTextDescription();
    }
    EXPECT_FALSE (d.keyPressed (juce::KeyPress ('a')));

    type (d, "no such preset");
    EXPECT_FALSE (d.keyPressed (down)) << "arrows with an empty list are not consumed";
    // Return counts as handled even though there is no preset to load.
    EXPECT_TRUE (d.keyPressed (juce::KeyPress (juce::KeyPress::returnKey)));
}

TEST (TrackPresetDialog, TheStarAreaTogglesAFavouriteAndKeepsTheSelection)
{
    SharedStateGuard guard;
    const auto entries = sampleEntries();
    TrackPresetDialog d (entries, nullptr, nullptr);
    d.setSize (TrackPresetDialog::defaultWidth, TrackPresetDialog::defaultHeight);
    // clickPresetRow gets the row's width along with x, so the star area can be tested without a
    // laid-out list. With 300, x = 270 is outside it, while 281 and 295 are inside.
    const int width = 300;
    d.selectPresetRow (2);
    d.clickPresetRow (2, width - 30, width); // too far left: only a choice
    EXPECT_TRUE (guard.starred.empty());
    d.clickPresetRow (2, width - 19, width);
    EXPECT_EQ (guard.starred, (std::set<juce::String>{pathOf (entries[2])}));
    EXPECT_EQ (d.getSelectedRow(), 2);
    // The Favorites count follows at once, without the dialog being rebuilt by the caller.
    EXPECT_EQ (d.getCategories()[1].count, 1);

    d.selectCategory (1); // "Favorites"
    EXPECT_EQ (shownNames (d, entries), (std::vector<juce::String>{"Glass Pad"}));
    // Row 0 of this category is "Glass Pad" again. Removing its star takes it out of the list
    // being shown, which leaves no rows.
    d.clickPresetRow (0, width - 5, width);
    EXPECT_TRUE (guard.starred.empty());
    EXPECT_TRUE (d.getRows().empty());

    // The second guard takes the favourite hooks away. A dialog created now has no Favorites row,
    // and a click in the star area changes nothing.
    SharedStateGuard withoutHooks (false);
    TrackPresetDialog plain (entries, nullptr, nullptr);
    EXPECT_EQ (plain.getCategories()[1].kind, Model::Category::recent) << "no favourites row";
    plain.clickPresetRow (0, width - 5, width);
    EXPECT_TRUE (guard.starred.empty());
}

TEST (TrackPresetDialog, LoadingReportsOnceAfterClosingAndHeadsTheRecentList)
{
    if (!VirodadTest::prepareDesktopForWindows())
        GTEST_SKIP() << "no display";
    SharedStateGuard guard;
    const auto entries = sampleEntries();
    std::vector<juce::String> loaded;
    bool closedFirst = false;
    // Turns null once the dialog is deleted, so both the callback and the final wait can ask about
    // it without touching a dead component.
    juce::Component::SafePointer<TrackPresetDialog> dialog;
    Picker::showBrowserStyle (
        entries,
        [&] (const Entry& e)
        {
            loaded.push_back (e.name);
            // Noted from inside the callback: the dialog must be gone, or at least off the screen,
            // by the time the caller hears of the choice. The capture is by reference, since
            // dialog is filled in only after the window has opened.
            closedFirst = dialog == nullptr || !dialog->isShowing();
        },
        {400, 300, 800, 500}, nullptr);
    dialog = openView<TrackPresetDialog>();
    ASSERT_NE (dialog, nullptr);
    EXPECT_EQ (dialog->getWidth(), TrackPresetDialog::defaultWidth);
    EXPECT_EQ (dialog->getHeight(), TrackPresetDialog::defaultHeight);
    EXPECT_EQ (dialog->getStyleSwitch(), nullptr);
    VirodadTest::pumpMessages (100);

    dialog->selectPresetRow (2);
    dialog->loadSelectedPreset();
    // The dialog still exists here because its deletion waits for the message loop. The second
    // call finds no callback left, so the name is reported once.
    dialog->loadSelectedPreset(); // the callback went with the first load
    EXPECT_EQ (loaded, (std::vector<juce::String>{"Glass Pad"}));
    EXPECT_TRUE (closedFirst);
    ASSERT_FALSE (Picker::recentPresets().empty());
    EXPECT_EQ (Picker::recentPresets().front(), pathOf (entries[2]));
    // Deletion comes later than closing, so messages are pumped until the pointer turns null, for
    // up to 3 seconds.
    EXPECT_TRUE (VirodadTest::pumpMessagesUntil ([&] { return dialog == nullptr; }, 3000));
}

TEST (TrackPresetDialog, PreviewShowsTypeFactoryAndTheChainReadFromTheFile)
{
    SharedStateGuard guard;
    const auto folder = juce::File::createTempFile ("tp");
    folder.createDirectory();
    const auto file = folder.getChildFile ("Lead.json");
    // The two effects cover both ways to a label. The first has a name and no isInternal flag, so
    // it becomes "fx" with that name. The second is internal and has no name, so its
    // internalPluginId "delay" stands in and its kind is "int-fx".
    file.replaceWithText (R"({"format":"virodad-track-preset","name":"Lead","track":{"internalInstrumentId":"synth",
        "effects":[{"type":"reverb","name":"Reverb"},{"isInternal":true,"internalPluginId":"delay"}]}})");
    auto withFile = entry ("Lead", "", {}, {}, "audio");
    withFile.file = file;
    withFile.isFactory = true;
    TrackPresetDialog d ({withFile, entry ("Missing", "Keys")}, nullptr, nullptr);
    auto& pane = d.getPreviewPane();
    // The entry has an empty category, which puts it under "Other", the last row. Choosing the
    // category also selects its first preset, so the pane shows "Lead".
    d.selectCategory ((int) d.getCategories().size() - 1); // "Other"
    EXPECT_EQ (pane.getCategoryText(), "Other");
    EXPECT_EQ (pane.getTypeText(), "Audio Track");
    EXPECT_TRUE (pane.isFactoryPreset());
    using Rows = std::vector<std::pair<juce::String, juce::String>>;
    // The instrument heads the chain, and the effects follow in the order of the file.
    EXPECT_EQ (pane.getChain(), (Rows{{"inst", "synth"}, {"fx", "Reverb"}, {"int-fx", "delay"}}));
    const auto& p = ThemePalette::instance();
    EXPECT_EQ (pane.chainColour ("fx"), p.button.backgroundHover) << "a hosted plug-in";
    EXPECT_EQ (pane.chainColour ("int-fx"), p.accent.tertiary) << "a built-in effect";
    d.selectCategory (0);
    // The pane must drop the chain of the preset shown before, so an unreadable file ends in an
    // empty chain and not in the old one.
    d.selectPresetRow (1); // the file does not exist: no chain, no failure
    EXPECT_EQ (pane.getName(), "Missing");
    EXPECT_EQ (pane.getCategoryText(), "Keys");
    EXPECT_EQ (pane.getTypeText(), "Instrument Track");
    EXPECT_TRUE (pane.getChain().empty());
    EXPECT_TRUE (pane.layout().heading.isEmpty()) << "no chain: no heading";
    folder.deleteRecursively();
}

TEST (TrackPresetDialog, GoldenImageAtItsDefaultSize)
{
    ThemePalette::resetToDefaultsForTesting();
    SharedStateGuard guard;
    const auto entries = sampleEntries();
    // The star and the recent entry are set before the dialog exists, so its first layout already
    // has them and the picture shows them.
    guard.starred.insert (pathOf (entries[1]));
    Picker::addRecentPreset (pathOf (entries[0]));
    TrackPresetDialog d (entries, nullptr, [] (Picker::Style) {});
    d.setSize (TrackPresetDialog::defaultWidth, TrackPresetDialog::defaultHeight);
    juce::Image image (juce::Image::ARGB, d.getWidth(), d.getHeight(), true);
    {
        juce::Graphics g (image);
        // Paints the dialog with its children straight into the image, so no window or display is
        // needed.
        d.paintEntireComponent (g, false);
    }
    // The selected first preset row carries the accent bar at its left edge.
    const auto list = d.getPresetList().getBounds();
    // Rows are 28 high, so 14 is the middle of the first one, and one pixel in lies on the accent
    // bar. Only the red channel is compared.
    EXPECT_EQ (image.getPixelAt (list.getX() + 1, list.getY() + 14).getRed(),
               ThemePalette::instance().accent.primary.getRed());
    EXPECT_TRUE (VirodadTest::matchesGolden (
        image, juce::File (VIRODAD_SOURCE_DIR).getChildFile ("tests/browser/golden/trackPresetDialog.png")));
}

// The row under the pointer fades from the accent at its left edge to nothing
// at its right edge; the rows around it keep the list's own background.
TEST (TrackPresetDialog, TheHoveredRowFadesFromTheAccentToTheRight)
{
    ThemePalette::resetToDefaultsForTesting();
    SharedStateGuard guard (false);
    const auto entries = sampleEntries();
    // Row 2 is hovered and row 3 serves as the plain row beside it, so at least four rows must
    // exist.
    ASSERT_GE (entries.size(), 4u);
    TrackPresetDialog d (entries, nullptr, nullptr);
    d.setSize (TrackPresetDialog::defaultWidth, TrackPresetDialog::defaultHeight);
    auto& list = d.getPresetList();
    constexpr int rowHeight = 28;
    // Relative to the list, which the event names as its component: 2.5 * 28 = 70 is the middle of
    // row 2.
    const juce::Point<float> overRow2 (40.0f, 2.5f * rowHeight);
    const auto now = juce::Time::getCurrentTime();
    const juce::MouseEvent move (juce::Desktop::getInstance().getMainMouseSource(), overRow2, {},
                                 juce::MouseInputSource::defaultPressure, 0.0f, 0.0f, 0.0f, 0.0f, &list, &list, now,
                                 overRow2, now, 0, false);
    // The event is handed straight to the dialog, so the real pointer's position does not matter.
    d.mouseMove (move);

    juce::Image image (juce::Image::ARGB, d.getWidth(), d.getHeight(), true);
    {
        juce::Graphics g (image);
        d.paintEntireComponent (g, false);
    }
    juce::Image shot = image;
    juce::File ("/tmp/shots/R7").createDirectory();
    juce::FileOutputStream out (juce::File ("/tmp/shots/R7/trackPresetDialogHover.png"));
    // The checks below read the image in memory. This copy on disk is skipped if its file cannot
    // be opened.
    if (out.openedOk())
        juce::PNGImageFormat().writeImageToStream (shot, out);

    const auto b = list.getBounds();
    // Four pixels below the top of a row. The same x in rows 2 and 3 gives a hovered and a plain
    // sample that differ only by the row.
    const auto at = [&] (int x, int row) { return image.getPixelAt (b.getX() + x, b.getY() + row * rowHeight + 4); };
    const auto& accent = ThemePalette::instance().accent.primary;
    // The fade starts from the accent at 80 percent brightness. Three pixels in it has hardly
    // moved on, which the tolerance of 8 allows for.
    const auto left = accent.withMultipliedBrightness (0.8f);
    const auto plainLeft = at (3, 3), hoveredLeft = at (3, 2);
    EXPECT_NEAR (hoveredLeft.getRed(), left.getRed(), 8);
    EXPECT_NEAR (hoveredLeft.getGreen(), left.getGreen(), 8);
    EXPECT_NEAR (hoveredLeft.getBlue(), left.getBlue(), 8);
    // Near the right end the fade has all but vanished.
    const int right = b.getWidth() - 14;
    EXPECT_NEAR (at (right, 2).getRed(), at (right, 3).getRed(), 10);
    EXPECT_NEAR (at (right, 2).getBlue(), at (right, 3).getBlue(), 10);
    // Guards against a pass without any hover effect, in case the plain background happened to lie
    // close to the accent.
    EXPECT_NE (plainLeft.getARGB(), hoveredLeft.getARGB());
}
