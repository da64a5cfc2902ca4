/*
 * Covers the path from a folder of SFZ files to the list a user picks from, and the keyboard drawn
 * for the mapped keys. Scan tests build small libraries in temporary folders, including looping
 * links, and check the entries and popup rows made from them. Cache tests replace the scanner with
 * one that can be held half way, so that readers, repeated requests and destruction meet a running
 * scan. The remaining tests drive the selector and the keyboard without a window and compare rows,
 * widths, callbacks and notes with expected values.
 */
#include "instrumentpanels/orchestra/OrchestraSfzLibrary.h"
#include "instrumentpanels/orchestra/PianoKeyboardView.h"
#include "instrumentpanels/orchestra/SfzLibraryCache.h"
#include "instrumentpanels/sfz/SfzSelectorComponent.h"

#include "PanelTestSupport.h"
#include "support/MouseEvents.h"

#include <gtest/gtest.h>

#include <atomic>
#include <future>
#include <thread>

#include <unistd.h>

namespace
{
// Owns a folder with a random name, so several can exist at once. The destructor passes false so
// that links are not followed: some tests put links in here that lead back to the folder itself or
// to another one.
struct TempFolder
{
    TempFolder() { folder.createDirectory(); }
    ~TempFolder() { folder.deleteRecursively (false); }
    juce::File folder = juce::File::getSpecialLocation (juce::File::tempDirectory)
                            .getChildFile ("orchestra_lib_" + juce::String::toHexString (juce::Random().nextInt64()));
};

// The same text goes into each file, readme.txt included, so the scan can tell them apart only by
// name.
void touch (const juce::File& f)
{
    f.getParentDirectory().createDirectory();
    f.replaceWithText ("<region> sample=a.wav");
}

// Both ends are included: keys (48, 48) sets one key. There is no range check, so from and to must
// lie within 0 to 127.
std::array<bool, 128> keys (int from, int to)
{
    std::array<bool, 128> k{};
    for (int n = from; n <= to; ++n)
        k[(size_t) n] = true;
    return k;
}

// Reduces the rows to what the tests compare. In the expected lists kind 0 is the "no matches"
// message, 1 a category heading and 2 an item that can be chosen.
std::vector<std::pair<int, juce::String>> rowsOf (const SfzSelectorComponent& s)
{
    std::vector<std::pair<int, juce::String>> rows;
    for (const auto& e : s.getEntries())
        rows.emplace_back (e.kind, e.label);
    return rows;
}
} // namespace

TEST (OrchestraSfzLibrary, ScansCategoriesSortedAndNamesEntries)
{
    TempFolder t;
    touch (t.folder.getChildFile ("Strings/Violins/legato.sfz"));
    touch (t.folder.getChildFile ("solo-cello.sfz"));
    touch (t.folder.getChildFile ("Brass/horn.sfz"));
    touch (t.folder.getChildFile ("Brass/readme.txt"));
    const auto list = Virodad::scanSfzLibrary (t.folder);
    // Four files were created, but readme.txt is not listed. The rest come sorted by category,
    // which for a file directly in the library folder is "Other".
    ASSERT_EQ (list.size(), 3u);
    EXPECT_EQ (list[0].category, "Brass");
    EXPECT_EQ (list[1].category, "Other");
    EXPECT_EQ (list[1].relativePath, "solo-cello.sfz");
    EXPECT_EQ (list[2].category, "Strings/Violins");

    // "(None)" takes index 0, so library entry i sits at i + 1. A star belongs to a key made of
    // "star:sfz:" and the relative path, and display names lose the extension and turn hyphens
    // into spaces: solo-cello.sfz becomes "solo cello".
    const auto entries = Virodad::buildSfzPopupEntries (list, {"star:sfz:Strings/Violins/legato.sfz"});
    ASSERT_EQ (entries.size(), 4u);
    EXPECT_TRUE (entries[0].noneEntry);
    EXPECT_EQ (entries[0].displayName, "(None)");
    EXPECT_EQ (entries[2].displayName, "solo cello");
    EXPECT_EQ (entries[3].displayName, "legato");
    EXPECT_EQ (entries[3].starKey, "star:sfz:Strings/Violins/legato.sfz");
    EXPECT_TRUE (entries[3].starred);
    EXPECT_FALSE (entries[2].starred);
}

TEST (OrchestraSfzLibrary, ALinkLoopEndsTheScanInsteadOfHangingIt)
{
    TempFolder t;
    touch (t.folder.getChildFile ("Winds/flute.sfz"));
    // Winds/back -> the library folder itself: a cycle.
    ASSERT_EQ (symlink (t.folder.getFullPathName().toRawUTF8(),
                        t.folder.getChildFile ("Winds/back").getFullPathName().toRawUTF8()),
               0);
    const auto started = juce::Time::getMillisecondCounterHiRes();
    const auto list = Virodad::scanSfzLibrary (t.folder);
    // A generous limit: it is there to catch a scan that keeps circling, not to measure speed.
    EXPECT_LT (juce::Time::getMillisecondCounterHiRes() - started, 5000.0);
    ASSERT_GE (list.size(), 1u);
    EXPECT_EQ (list[0].relativePath, "Winds/flute.sfz");
    // Leaves room for the flute to be listed once more through the link, but not again for each
    // further turn of the cycle.
    EXPECT_LE (list.size(), 2u);
}

TEST (OrchestraSfzLibrary, AFolderLinkedFromOutsideIsListedOnceEvenWhenItLinksToItself)
{
    TempFolder t, outside;
    touch (outside.folder.getChildFile ("a.sfz"));
    // The library links to a folder elsewhere, which links to itself.
    ASSERT_TRUE (outside.folder.createSymbolicLink (t.folder.getChildFile ("Ext"), true));
    // createSymbolicLink is called on the target and takes the link's place as its argument, so
    // this puts "self" inside the outside folder, pointing back at it.
    ASSERT_TRUE (outside.folder.createSymbolicLink (outside.folder.getChildFile ("self"), true));
    const auto list = Virodad::scanSfzLibrary (t.folder);
    ASSERT_EQ (list.size(), 1u);
    // The path runs through the link's name inside the library, not through the place the folder
    // really has.
    EXPECT_EQ (list[0].relativePath, "Ext/a.sfz");
    EXPECT_EQ (list[0].category, "Ext");
}

TEST (OrchestraSfzLibrary, AMissingFolderGivesOnlyNone)
{
    const auto list = Virodad::scanSfzLibrary (juce::File ("/nonexistent/orchestra"));
    EXPECT_TRUE (list.empty());
    EXPECT_EQ (Virodad::buildSfzPopupEntries (list, {}).size(), 1u);
}

namespace
{
// A scanner whose later runs wait for the test's word, so a rescan can be
// held open while readers look at the list.
struct GatedScanner
{
    // Atomic because a scan can count up on the cache's worker while the test reads it.
    std::atomic<int> runs{0};
    std::promise<void> gate;
    // Declared after gate, which it is made from. Once the gate is opened it stays ready, so later
    // runs pass without waiting.
    std::shared_future<void> opened = gate.get_future().share();

    std::vector<Virodad::SfzLibraryEntry> operator()()
    {
        // Each run keeps its own number and returns 200 times as many entries, named after it: run
        // 1 gives 200 in "Run1", run 2 gives 400 in "Run2". A list therefore shows which scan made
        // it.
        const int run = ++runs;
        if (run > 1)
            opened.wait();
        std::vector<Virodad::SfzLibraryEntry> list;
        for (int i = 0; i < 200 * run; ++i)
            list.push_back ({"Run" + juce::String (run), "f" + juce::String (i) + ".sfz"});
        return list;
    }
};

// Checks the size and then each entry, so a list that is cut short or put together from two runs
// fails.
bool isWholeRun (const std::vector<Virodad::SfzLibraryEntry>& list, int run)
{
    if (list.size() != (size_t) (200 * run))
        return false;
    for (size_t i = 0; i < list.size(); ++i)
        if (list[i].category != "Run" + juce::String (run) || list[i].relativePath != "f" + juce::String ((int) i) + ".sfz")
            return false;
    return true;
}
} // namespace

TEST (SfzLibraryCache, ARescanNeverMakesTheCallerWaitNorChangesAHeldList)
{
    GatedScanner scan;
    // The scanner holds a promise and an atomic and cannot be copied, so the lambda refers to it.
    // It is declared before the cache and so outlives it.
    Virodad::SfzLibraryCache cache ([&] { return scan(); });
    // The first run does not wait at the gate, so this returns a finished list.
    const auto first = cache.current();
    ASSERT_TRUE (isWholeRun (*first, 1));

    const auto asked = juce::Time::getMillisecondCounterHiRes();
    cache.requestRescan(); // the scan now blocks on the gate
    EXPECT_LT (juce::Time::getMillisecondCounterHiRes() - asked, 100.0);
    // While it runs the chooser keeps getting the last finished list.
    EXPECT_EQ (cache.current().get(), first.get());
    // The scan is still held, so the wait runs out and reports that the cache is not idle.
    EXPECT_FALSE (cache.waitUntilIdle (20));

    // Readers on other threads see one whole list or the other, never a mix.
    std::atomic<bool> torn{false}, stop{false};
    std::thread reader ([&] {
        while (!stop)
        {
            // Holding the result in s keeps both checks on the same list, even if the cache
            // replaces its own in between.
            const auto s = cache.current();
            if (!isWholeRun (*s, 1) && !isWholeRun (*s, 2))
                torn = true;
        }
    });
    // Opened only after the reader has been started, so that the change from run 1 to run 2 can
    // happen while it is reading.
    scan.gate.set_value();
    ASSERT_TRUE (cache.waitUntilIdle (5000));
    stop = true;
    // The reader uses local variables by reference, so it must have ended before they go away and
    // before its verdict is read.
    reader.join();
    EXPECT_FALSE (torn);
    EXPECT_TRUE (isWholeRun (*first, 1)); // the held list outlived its replacement unchanged
    EXPECT_TRUE (isWholeRun (*cache.current(), 2));
    // The scanner ran twice, but the first list does not count as a rescan.
    EXPECT_EQ (cache.getRescanCount(), 1);
}

TEST (SfzLibraryCache, RequestsDuringAScanFoldIntoOneMoreAndDestructionWaitsForTheWorker)
{
    GatedScanner scan;
    {
        // The inner block destroys the cache while the scanner it calls is still alive.
        Virodad::SfzLibraryCache cache ([&] { return scan(); });
        (void) cache.current();
        cache.requestRescan();
        // Waits until run 2 has really begun. Otherwise the five requests could arrive before it
        // and fold into that run instead of asking for another.
        while (scan.runs < 2)
            std::this_thread::yield();
        for (int i = 0; i < 5; ++i)
            cache.requestRescan();
        scan.gate.set_value();
        ASSERT_TRUE (cache.waitUntilIdle (5000));
        // Run 2 and one more for all five requests. The list is then that of run 3, with 600
        // entries.
        EXPECT_EQ (cache.getRescanCount(), 2);
        EXPECT_TRUE (isWholeRun (*cache.current(), 3));
        cache.requestRescan(); // still pending or running at destruction
    }
    // Three runs are certain. Whether the last request still got its own depends on timing, so a
    // fourth is allowed but not required.
    EXPECT_GE (scan.runs.load(), 3);
}

TEST (SfzSelector, RowsFollowQueryStarFilterAndCategories)
{
    using E = SfzSelectorComponent::Entry;
    // The fields are category, label, path, star key, starred, and the mark of the "(None)" entry.
    std::vector<E> entries{{"", "(None)", "", "", false, true},
                           {"Strings", "Violin", "s/v.sfz", "k1", true, false},
                           {"Strings", "Viola", "s/a.sfz", "k2", false, false},
                           {"", "Gong", "g.sfz", "k3", false, false}};
    struct Case
    {
        const char* name;
        const char* query;
        bool starredOnly;
        std::vector<std::pair<int, juce::String>> rows;
    };
    // Headings appear in capitals, and an empty category is shown as "OTHER". A query may match
    // the label or the category: "strings" keeps both instruments although neither label contains
    // it. A query or the star filter also drops "(None)", and headings with no item left
    // disappear.
    const std::vector<Case> cases{
        {"all", "", false, {{2, "(None)"}, {1, "STRINGS"}, {2, "Violin"}, {2, "Viola"}, {1, "OTHER"}, {2, "Gong"}}},
        {"query hides none", "vio", false, {{1, "STRINGS"}, {2, "Violin"}, {2, "Viola"}}},
        {"category match", "strings", false, {{1, "STRINGS"}, {2, "Violin"}, {2, "Viola"}}},
        {"starred", "", true, {{1, "STRINGS"}, {2, "Violin"}}},
        {"nothing", "zzz", false, {{0, "(no matches)"}}},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        SfzSelectorComponent s (entries, c.starredOnly, nullptr, nullptr, nullptr);
        s.setSearchText (c.query);
        s.rebuildEntries();
        EXPECT_EQ (rowsOf (s), c.rows);
    }
    SfzSelectorComponent empty ({}, false, nullptr, nullptr, nullptr);
    EXPECT_EQ (rowsOf (empty), (std::vector<std::pair<int, juce::String>>{{0, "(no matches)"}}));
}

TEST (SfzSelector, UnstarringUnderTheFilterRemovesTheRowAndChoosingRunsOnce)
{
    std::vector<SfzSelectorComponent::Entry> entries{{"Strings", "Violin", "s/v.sfz", "k1", true, false}};
    std::vector<juce::String> toggled, chosen;
    SfzSelectorComponent s (
        entries, true, nullptr, [&] (const juce::String& p) { chosen.push_back (p); },
        [&] (const juce::String& k) { toggled.push_back (k); });
    // A heading and the violin. The calls below count items, not rows, so index 0 is the violin
    // although the heading comes first.
    ASSERT_EQ (s.getEntries().size(), 2u);
    EXPECT_FALSE (s.toggleItemStar (0)) << "its new state: unstarred";
    EXPECT_EQ (toggled, std::vector<juce::String>{"k1"});
    EXPECT_EQ (rowsOf (s), (std::vector<std::pair<int, juce::String>>{{0, "(no matches)"}}));
    // A second rebuild must not bring the row back: the entry itself has lost its star, not just
    // its place in the list.
    s.rebuildRows();
    EXPECT_EQ (rowsOf (s), (std::vector<std::pair<int, juce::String>>{{0, "(no matches)"}}));
    // Item 0 can still be chosen although the filter hides its row. The second call must not run
    // the callback again.
    s.itemChosen (0);
    s.itemChosen (0);
    EXPECT_EQ (chosen, std::vector<juce::String>{"s/v.sfz"});
    // Without a star callback or key nothing can be starred.
    SfzSelectorComponent plain (entries, false, nullptr, nullptr, nullptr);
    EXPECT_FALSE (plain.canStarItem (0));
    EXPECT_FALSE (plain.toggleItemStar (0));
    // Starts without a star, so toggling returns true. With the filter off the item stays listed
    // and can be asked afterwards.
    entries[0].starred = false;
    SfzSelectorComponent unfiltered (entries, false, nullptr, nullptr, [&] (const juce::String& k) { toggled.push_back (k); });
    EXPECT_TRUE (unfiltered.toggleItemStar (0)) << "its new state: starred";
    EXPECT_TRUE (unfiltered.isItemStarred (0));
}

// The room right of the list: a short list keeps a 10-px margin, a list as
// high as it is wide none, and a list that scrolls keeps its scroll bar clear
// of the last column (where the stars are); the picker's width follows.
TEST (SfzSelector, TheMarginRightOfTheListFollowsItsHeight)
{
    // The layout depends on the display and on a shared column preference. Both are fixed so that
    // the numbers hold on any machine, and the preference is put back at the end for other tests.
    SelectorComponentBase::setDisplayWidthForTesting (1920);
    const int savedColumns = SelectorComponentBase::getColumnsPreference();
    SelectorComponentBase::setColumnsPreference (1);
    struct Case
    {
        int items, margin;
        bool scrolls;
    };
    for (const auto& c : {Case{3, 10, false}, Case{18, 0, false}, Case{60, 10, true}})
    {
        SCOPED_TRACE (c.items);
        std::vector<SfzSelectorComponent::Entry> entries{{"", "(None)", "", "", false, true}};
        for (int i = 0; i < c.items; ++i)
            entries.push_back ({"Strings", "Item " + juce::String (i), "s/" + juce::String (i) + ".sfz", "", false, false});
        SfzSelectorComponent s (entries, false, nullptr, nullptr, nullptr);
        // Confirms first that the case is the one it is meant to be: 3 items end above the cell
        // width, 18 reach it but still fit, and 60 need scrolling. If row heights change, this
        // fails rather than the margin check.
        ASSERT_EQ (s.getContentHeight() > s.getVisibleHeight(), c.scrolls) << s.getContentHeight();
        if (!c.scrolls)
        {
            ASSERT_EQ (s.getContentHeight() < SelectorComponentBase::cellWidth, c.margin == 10) << s.getContentHeight();
        }
        EXPECT_EQ (s.getExtraMargin(), c.margin);
        EXPECT_EQ (s.getWidth(), SelectorComponentBase::cellWidth + 16 + c.margin);
        // The picker is 16 px wider than its viewport, and the margin is part of both.
        EXPECT_EQ (s.getViewport().getWidth(), SelectorComponentBase::cellWidth + c.margin);
        // Typing keeps the width.
        s.setSearchText ("item 1");
        // Of 60 items 11 remain, "Item 1" and "Item 10" to "Item 19". The list is much shorter,
        // but the width chosen at the start must stay.
        s.rebuildEntries();
        EXPECT_EQ (s.getWidth(), SelectorComponentBase::cellWidth + 16 + c.margin);
    }
    SelectorComponentBase::setColumnsPreference (savedColumns);
    SelectorComponentBase::setDisplayWidthForTesting (0);
}

// The expected ends are multiples of 12 and at least 36 keys apart. For 60..61 the upper end is
// the next multiple, 72, and the lower one lies 36 below it. For 0..5 that would fall below 0, so
// the range becomes 0..36, and for 0..127 the upper end stops at 120.
TEST (PianoKeyboardView, TheVisibleRangeFollowsTheMappedKeys)
{
    struct Case
    {
        int from, to, low, high;
    };
    for (const auto& c : {Case{36, 40, 12, 48}, Case{60, 61, 36, 72}, Case{0, 5, 0, 36}, Case{0, 127, 0, 120},
                          Case{48, 48, 12, 48}})
    {
        SCOPED_TRACE (juce::String (c.from) + ".." + juce::String (c.to));
        EXPECT_EQ (PianoKeyboardView::visibleRangeForMappedKeys (keys (c.from, c.to)), std::make_pair (c.low, c.high));
    }
    // With no mapped key there is nothing to follow, so a fixed range of the same least width is
    // used.
    EXPECT_EQ (PianoKeyboardView::visibleRangeForMappedKeys ({}), std::make_pair (48, 84));
}

TEST (PianoKeyboardView, KeysUnderThePointerAndNoteOrder)
{
    PianoKeyboardView k;
    k.applyMappedKeyRange (48, 59); // C3..B3: seven white keys
    // Seven white keys on 140 px are 20 px each: x = 25 falls on the second, note 50, and x = 139
    // on the seventh, note 59. A height of 50 lies below the black keys, a height of 10 on them.
    k.setSize (140, 60);
    EXPECT_EQ (k.noteAt (5, 50), 48);
    EXPECT_EQ (k.noteAt (25, 50), 50);
    EXPECT_EQ (k.noteAt (20, 10), 49); // black key over the C/D border
    EXPECT_EQ (k.noteAt (139, 50), 59);
    // The white key is the whole key widths counted from the left edge: less than one
    // width to the left still counts as the first key, a whole width does not.
    EXPECT_EQ (k.noteAt (-5, 50), 48);
    EXPECT_EQ (k.noteAt (-20, 50), -1);

    std::vector<std::pair<int, bool>> notes;
    k.onNote = [&] (int n, bool down) { notes.emplace_back (n, down); };
    k.mouseDown (VirodadTest::mouseEventOn (k, {5, 50}));
    k.mouseDrag (VirodadTest::mouseEventOn (k, {25, 50}));
    k.mouseUp (VirodadTest::mouseEventOn (k, {400, 50}));
    // Sliding to another key ends the old note before the new one starts. The release at x = 400
    // is outside the keyboard, yet it still ends the held note, 50, so no note is left sounding.
    EXPECT_EQ (notes, (std::vector<std::pair<int, bool>>{{48, true}, {48, false}, {50, true}, {50, false}}));
    EXPECT_EQ (k.getMouseNote(), -1);

    // Outside every key only the pending note-off is sent.
    notes.clear();
    k.mouseDown (VirodadTest::mouseEventOn (k, {5, 50}));
    k.mouseDrag (VirodadTest::mouseEventOn (k, {-20, 50}));
    k.mouseUp (VirodadTest::mouseEventOn (k, {-20, 50}));
    // The drag off the keys already ended the note, so the release adds no second note-off.
    EXPECT_EQ (notes, (std::vector<std::pair<int, bool>>{{48, true}, {48, false}}));
}
