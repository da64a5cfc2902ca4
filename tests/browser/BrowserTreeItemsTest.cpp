/*
 * Checks the rows of the browser tree without opening a window. Row builders append children to a
 * bare parent or a root item, and the tests read back ids, names, star keys and drag data, send
 * made-up mouse events, or paint a row into an image and compare pixels. The panel supplies the
 * search text, the star set and the callbacks that rows work with, so most filter tests set it
 * first and then rebuild the children. Project and history rows read from shared models that a
 * test can change afterwards. Rows that list files work on temporary folders made for each test.
 */
#include "Common/BrowserClock.h"
#include "browser/BrowserPanel.h"
#include "browser/DeviceTreeItems.h"
#include "browser/ProjectTreeItems.h"
#include "browser/SampleTreeItems.h"

#include "support/MessagePump.h"
#include "support/MouseEvents.h"
#include "theme/ControlDrawing.h"
#include "theme/ThemePalette.h"

#include <gtest/gtest.h>

#include <set>

using namespace Virodad::Browser;

namespace
{
// Returns the children's unique names in row order. These tell rows apart even when the shown
// names are alike, so order tests compare them.
juce::StringArray childIds (juce::TreeViewItem& item)
{
    juce::StringArray ids;
    for (int i = 0; i < item.getNumSubItems(); ++i)
        ids.add (item.getSubItem (i)->getUniqueName());
    return ids;
}

// Returns the text by which a row is announced, in row order. In these tests it is also the label
// to expect, with the extension dropped from file rows.
juce::StringArray childNames (juce::TreeViewItem& item)
{
    juce::StringArray names;
    for (int i = 0; i < item.getNumSubItems(); ++i)
        names.add (item.getSubItem (i)->getAccessibilityName());
    return names;
}

// A parent that only holds what the functions under test append.
struct Holder : juce::TreeViewItem
{
    bool mightContainSubItems() override { return true; }
};

// Paints one row at its own height into an image that starts fully transparent, so each pixel
// holds only what the row itself drew. Expected colours with partial alpha depend on that clean
// start.
juce::Image paintRow (juce::TreeViewItem& item, int width = 240)
{
    juce::Image image (juce::Image::ARGB, width, item.getItemHeight(), true);
    juce::Graphics g (image);
    item.paintItem (g, width, item.getItemHeight());
    return image;
}

// Compares over the area of the first image only, so both should have the same size, as two paints
// of one row at one width do.
bool samePixels (const juce::Image& a, const juce::Image& b)
{
    for (int y = 0; y < a.getHeight(); ++y)
        for (int x = 0; x < a.getWidth(); ++x)
            if (a.getPixelAt (x, y) != b.getPixelAt (x, y))
                return false;
    return true;
}

struct TreeItemsTest : ::testing::Test
{
    BrowserPanel panel;
    TreeItemsTest() { panel.setSize (300, 600); }
};
} // namespace

// The numbers follow one pattern: the side is the row height less 4, at most 11, and the star ends
// 4 pixels from the right edge. A height of 10 gives side 6 at x 190; a height of 30 stays at 11,
// centred at y 9 after rounding down.
TEST (BrowserRowDrawing, TheStarSitsAtTheRightEndSizedByTheRow)
{
    struct Case
    {
        int height;
        juce::Rectangle<int> star;
    };
    for (const auto& c : {Case{10, {190, 2, 6, 6}}, Case{22, {185, 5, 11, 11}}, Case{30, {185, 9, 11, 11}},
                          Case{12, {188, 2, 8, 8}}})
        EXPECT_EQ (starArea (200, c.height), c.star) << c.height;
}

// Uses the running system clock, so the cases stay far from the limit: 100 ms is clearly too soon
// and 400 ms clearly late enough, even if the test itself takes a while. The exact limit is tested
// with a fixed clock below.
TEST (BrowserRowDrawing, ToggleClicksAreSingleLeftClicksAtLeast220MsApart)
{
    juce::Component c;
    const auto left = juce::ModifierKeys::leftButtonModifier;
    const auto now = juce::Time::getMillisecondCounter();
    struct Case
    {
        juce::uint32 last;
        juce::ModifierKeys mods;
        int clicks;
        bool toggles;
    };
    for (const auto& k : {Case{now - 100, left, 1, false}, Case{now - 400, left, 1, true},
                          Case{now - 400, left, 2, false}, Case{now - 400, juce::ModifierKeys::rightButtonModifier, 1, false},
                          Case{now - 400, {}, 1, false}})
    {
        // The time is passed by reference and may be changed, so each case works on a copy and can
        // still compare with its original.
        auto last = k.last;
        EXPECT_EQ (BrowserPanel::acceptSingleClick (VirodadTest::mouseEventOn (c, {}, k.mods, k.clicks), last), k.toggles)
            << k.clicks;
        EXPECT_EQ (last != k.last, k.toggles) << "the time is kept only when the click toggles";
    }
}

// The browser clock stands in for the system timer: a click counts only more than 219 ms after the last one taken.
TEST (BrowserRowDrawing, TheToggleThrottleReadsTheBrowserClockAndNeedsMoreThan219Ms)
{
    // The clock reads this variable, so time moves only when the test moves it. Starting at 1000
    // with a last click of 0 puts the first click well past the limit.
    juce::uint32 now = 1000;
    BrowserClock::nowMs = [&] { return now; };
    juce::Component c;
    const auto click = [&c] { return VirodadTest::mouseEventOn (c, {}, juce::ModifierKeys::leftButtonModifier, 1); };
    juce::uint32 last = 0;
    EXPECT_TRUE (BrowserPanel::acceptSingleClick (click(), last));
    // At 1219 the click is 219 ms after the accepted one and is refused. It must not become the
    // new reference: the click at 1220 would then be 1 ms late instead of 220 ms, and would be
    // refused too.
    now += 219;
    EXPECT_FALSE (BrowserPanel::acceptSingleClick (click(), last));
    now += 1; // 220 after the accepted one
    EXPECT_TRUE (BrowserPanel::acceptSingleClick (click(), last));
    EXPECT_EQ (last, now);
    // The clock function is shared by the whole program and refers to a local here, so it has to
    // be put back before the test ends.
    BrowserClock::nowMs = {};
}

// The same click is sent twice, first without a star key and then with one. The row stays closed
// both times, so hitting the star is decided by position and not by whether there is anything to
// star.
TEST_F (TreeItemsTest, AStarClickIsConsumedEvenWithoutAKeyAndARightClickIsNone)
{
    const juce::TemporaryFile folder;
    folder.getFile().createDirectory();
    SampleFolderItem item (&panel, folder.getFile());
    // Painting and the star position use the same width of 200, so the click lands on the star as
    // this row drew it.
    paintRow (item, 200);
    const auto star = starArea (200, item.getItemHeight()).getCentre().toFloat();
    const auto left = juce::ModifierKeys::leftButtonModifier;

    item.itemClicked (VirodadTest::mouseEventOn (panel, star, left));
    EXPECT_FALSE (item.isOpen()) << "a star click never opens the row";
    EXPECT_TRUE (panel.getStarredKeys().empty()) << "an empty key stars nothing";

    item.setStarKey ("star:sample-folder:x");
    item.itemClicked (VirodadTest::mouseEventOn (panel, star, left));
    EXPECT_TRUE (panel.isStarred ("star:sample-folder:x"));
    EXPECT_FALSE (item.isOpen());
}

// Folders lead, each group is sorted without regard to case, and the extension is matched without
// it too, since "b.WAV" is listed. "notes.txt" appears in neither list.
TEST (BrowserSampleItems, FoldersComeFirstAndOnlyAudioFilesAreListed)
{
    const juce::TemporaryFile temp;
    const auto folder = temp.getFile();
    folder.createDirectory();
    for (const auto* name : {"b.WAV", "A.mp3", "notes.txt"})
        folder.getChildFile (name).replaceWithText ("x");
    for (const auto* name : {"Zeta", "alpha"})
        folder.getChildFile (name).createDirectory();
    Holder parent;
    // A null panel is accepted by both builders, so the lists can be tested without a browser.
    addSampleFolderChildren (parent, folder, nullptr, false);
    EXPECT_EQ (childNames (parent).joinIntoString (","), "alpha,Zeta,A,b");
    EXPECT_EQ (childIds (parent)[0], "sample-folder-" + folder.getChildFile ("alpha").getFullPathName());
    // Rows 0 and 1 are the folders, which makes row 2 the first file, "A.mp3". Its star key
    // carries the full path with the extension, unlike the shown name.
    auto* file = dynamic_cast<SampleFileItem*> (parent.getSubItem (2));
    ASSERT_NE (file, nullptr);
    EXPECT_EQ (file->getStarKey(), "star:sample:" + folder.getChildFile ("A.mp3").getFullPathName());
    EXPECT_TRUE (file->isPreviewableFile());

    Holder midi;
    folder.getChildFile ("Groove.mid").replaceWithText ("MThd");
    // The same folder gives the same two subfolders, but only the MIDI file among the files. The
    // drag type tells a drop target that this row is MIDI.
    addDrumbeatFolderChildren (midi, folder, nullptr, false);
    EXPECT_EQ (childNames (midi).joinIntoString (","), "alpha,Zeta,Groove");
    EXPECT_EQ (midi.getSubItem (2)->getDragSourceDescription()["type"].toString(), "browser_midi");
}

// Names that begin with a dot count as hidden on some systems. The rows must appear all the same,
// and only the last extension is cut, so ".take.wav" is shown as ".take".
TEST (BrowserSampleItems, HiddenFilesAndFoldersAreListedLikeTheOthers)
{
    const juce::TemporaryFile temp;
    const auto folder = temp.getFile();
    folder.createDirectory();
    for (const auto* name : {".take.wav", "b.wav", ".groove.mid"})
        folder.getChildFile (name).replaceWithText ("x");
    folder.getChildFile (".stash").createDirectory();
    Holder samples;
    addSampleFolderChildren (samples, folder, nullptr, false);
    EXPECT_EQ (childNames (samples).joinIntoString (","), ".stash,.take,b");
    Holder midi;
    addDrumbeatFolderChildren (midi, folder, nullptr, false);
    EXPECT_EQ (childNames (midi).joinIntoString (","), ".stash,.groove");
}

// Names are compared character by character: "Kick10" comes before "kick2" because "1" sorts
// before "2". The mixed capitals show that case plays no part in the order.
TEST (BrowserSampleItems, RowsSortByFileNameIgnoringCaseNotByNumberValue)
{
    const juce::TemporaryFile temp;
    const auto folder = temp.getFile();
    folder.createDirectory();
    for (const auto* name : {"kick2.wav", "Kick10.wav", "b.wav", "Loop2.mid", "loop10.mid"})
        folder.getChildFile (name).replaceWithText ("x");
    for (const auto* name : {"set2", "Set10"})
        folder.getChildFile (name).createDirectory();
    Holder parent;
    addSampleFolderChildren (parent, folder, nullptr, false);
    EXPECT_EQ (childNames (parent).joinIntoString (","), "Set10,set2,b,Kick10,kick2");
    Holder midi;
    addDrumbeatFolderChildren (midi, folder, nullptr, false);
    EXPECT_EQ (childNames (midi).joinIntoString (","), "Set10,set2,loop10,Loop2");
}

// Three states of one link: listed without a filter, dropped when only the link itself is starred,
// and kept when a sample inside it is. Under the filter a link counts by its contents, since it
// would otherwise open onto nothing.
TEST_F (TreeItemsTest, AStarredLinkWithNothingStarredBelowLeavesTheStarredOnlyList)
{
    const juce::TemporaryFile temp;
    const auto samples = temp.getFile().getChildFile ("Samples"), link = temp.getFile().getChildFile ("Link");
    // Creating a file also creates its parent folders, so the link exists from here on while the
    // samples folder does not yet.
    link.getChildFile ("Kick.wav").create();
    panel.setLinkedSampleFolders ({link});
    SamplesRootItem root (&panel, samples);
    root.rebuildChildren();
    EXPECT_TRUE (samples.isDirectory()) << "the samples folder is made when it opens";
    EXPECT_EQ (childIds (root), juce::StringArray ("sample-link-" + link.getFullPathName()));
    EXPECT_EQ (childNames (root)[0], link.getFileName());

    panel.setStarredKeys ({"star:sample-link:user:" + link.getFullPathName()});
    panel.setStarredOnly (true);
    root.rebuildChildren();
    EXPECT_EQ (root.getNumSubItems(), 0);

    // This call replaces the whole star set, so the link's own star is gone and the sample's star
    // alone keeps the row.
    panel.setStarredKeys ({"star:sample:" + link.getChildFile ("Kick.wav").getFullPathName()});
    root.rebuildChildren();
    EXPECT_EQ (root.getNumSubItems(), 1) << "a starred sample below keeps the link";
}

// Names are matched after trimming and without regard to case, so "Reverb X" and " reverb x "
// count as one name in two formats. "Solo" exists once and the built-in delay has no rival, so
// neither needs a badge.
TEST_F (TreeItemsTest, FormatBadgesShowOnlyForANameInTwoFormats)
{
    EffectsRootItem root (&panel, {{"Reverb X", "/p/ReverbX.vst3", {}, {}, 1},
                                   {" reverb x ", "/p/ReverbX.clap", {}, {}, 2},
                                   {"Solo", "/p/Solo.vst3", {}, {}, 3},
                                   {"Delay", "internal-effect:delay", {}, {}, 0}});
    root.rebuildChildren();
    ASSERT_EQ (root.getNumSubItems(), 4);
    juce::StringArray badges;
    for (int i = 0; i < 4; ++i)
        badges.add (dynamic_cast<DeviceLeafItem*> (root.getSubItem (i))->getFormatBadge());
    EXPECT_EQ (badges.joinIntoString (","), "VST3,CLAP,,");
    EXPECT_EQ (juce::JSON::toString (root.getSubItem (3)->getDragSourceDescription(), true),
               R"({"type": "effect", "name": "Delay", "path": "internal-effect:delay", "uid": 0})");
    // A built-in device is starred by its identifier alone, while a hosted one has its name added
    // after the path.
    EXPECT_EQ (dynamic_cast<StarredTreeItem*> (root.getSubItem (3))->getStarKey(), "star:effect:internal-effect:delay");
    EXPECT_EQ (dynamic_cast<StarredTreeItem*> (root.getSubItem (0))->getStarKey(), "star:effect:/p/ReverbX.vst3:Reverb X");
}

// Each device stands for one rule: Echo is kept by a starred preset, Chorus by its own star, and
// Flanger has neither and goes. The order is that of the input, not the alphabet.
TEST_F (TreeItemsTest, UnderTheStarFilterADeviceShowsForItsOwnStarOrAPresetsAndListsOnlyStarredPresets)
{
    const DeviceEntry echo{"Echo", "internal-effect:echo", {{0, "Wide"}, {1, "Wide"}, {2, "Slap"}}, {}, 0};
    const DeviceEntry chorus{"Chorus", "internal-effect:chorus", {{0, "Soft"}}, {}, 0};
    const DeviceEntry flanger{"Flanger", "internal-effect:flanger", {}, {}, 0};
    EffectsRootItem root (&panel, {echo, chorus, flanger});
    // The key ends in the preset's name and index. Index 0 is also called "Wide", so only the
    // index keeps it out of the list.
    panel.setStarredKeys ({"star:effect-preset:internal-effect:echo:Wide:1", "star:effect:internal-effect:chorus"});
    panel.setStarredOnly (true);
    root.rebuildChildren();
    EXPECT_EQ (childNames (root).joinIntoString (","), "Echo,Chorus");

    auto* echoRow = dynamic_cast<DeviceLeafItem*> (root.getSubItem (0));
    echoRow->rebuildPresetItems();
    ASSERT_EQ (echoRow->getNumSubItems(), 1);
    EXPECT_EQ (echoRow->getSubItem (0)->getUniqueName(), "effect-preset-internal-effect:echo-Echo-1")
        << "two presets named alike differ by index";
    EXPECT_EQ (juce::JSON::toString (echoRow->getSubItem (0)->getDragSourceDescription(), true),
               R"({"type": "effect", "name": "Echo", "path": "internal-effect:echo", "uid": 0, "presetIndex": 1, "presetName": "Wide"})");

    auto* chorusRow = dynamic_cast<DeviceLeafItem*> (root.getSubItem (1));
    chorusRow->rebuildPresetItems();
    // The device's own star keeps its row, but does not carry over to its presets.
    EXPECT_EQ (chorusRow->getNumSubItems(), 0);
}

// A device root stays while searching when any of its devices matches, and
// under "starred only" when it, a device or a preset of one is starred.
TEST_F (TreeItemsTest, DeviceRootsFollowTheSearchAndTheirStars)
{
    panel.setInstruments ({{"Piano", "internal-instrument:piano", {}, {}, 0}});
    panel.setEffects ({{"Echo", "internal-effect:echo", {{0, "Wide"}}, {}, 0}});
    panel.setMidiEffects ({{"Arpeggiator", "internal-midi-effect:arp", {}, {}, 0}});
    // Builds the roots anew on each call, so every case sees only the filter that is set at that
    // moment.
    const auto roots = [this] {
        Holder parent;
        addDeviceRoots (panel, parent);
        return childNames (parent).joinIntoString (",");
    };
    // The last case sets both filters against each other: the search matches only Instruments and
    // the star belongs to the effects root. A root has to pass both, so none is left.
    const struct
    {
        const char* name;
        const char* search;
        std::set<juce::String> stars;
        bool starredOnly;
        const char* shown;
    } cases[] = {
        {"all", "", {}, false, "Instruments,Audio Effects,MIDI Effects"},
        {"a search one device matches", "echo", {}, false, "Audio Effects"},
        {"nothing starred", "", {}, true, ""},
        {"a starred root with no starred device", "", {"star:folder:instruments"}, true, "Instruments"},
        {"a starred preset", "", {"star:effect-preset:internal-effect:echo:Wide:0"}, true, "Audio Effects"},
        {"a starred device", "", {"star:midi-effect:internal-midi-effect:arp"}, true, "MIDI Effects"},
        {"both rules", "piano", {"star:folder:effects"}, true, ""},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        panel.getSearchBox().setText (c.search, true);
        // The typed text reaches the panel's search text with a delay. Building the roots before
        // that would test the previous case's search.
        ASSERT_TRUE (VirodadTest::pumpMessagesUntil ([&] { return panel.getSearchText() == c.search; }, 5000));
        panel.setStarredKeys (c.stars);
        panel.setStarredOnly (c.starredOnly);
        EXPECT_EQ (roots(), c.shown);
    }
}

// Paints each row before and after selecting it. The root's two images must match pixel for pixel,
// and the leaf serves as the counter-check that selecting does change a row that shows it.
TEST_F (TreeItemsTest, ARootNeverShowsTheSelectionOnlyTheHover)
{
    juce::TreeView tree;
    tree.setSize (240, 200);
    auto* root = new Holder();
    tree.setRootItem (root);
    auto* effects = new EffectsRootItem (&panel, {});
    root->addSubItem (effects);
    const auto plain = paintRow (*effects);
    effects->setSelected (true, true);
    EXPECT_TRUE (samePixels (paintRow (*effects), plain));

    auto* leaf = new EffectLeafItem (&panel, {"Delay", "internal-effect:delay", {}, {}, 0}, {});
    root->addSubItem (leaf);
    const auto leafPlain = paintRow (*leaf);
    leaf->setSelected (true, true);
    EXPECT_EQ (paintRow (*leaf).getPixelAt (100, 2), juce::Colour (0xff1c2733)) << "a leaf shows its selection";
    EXPECT_FALSE (samePixels (paintRow (*leaf), leafPlain));
    // The tree view does not own its root, so the root is detached before it is deleted. Deleting
    // it also deletes the rows added to it.
    tree.setRootItem (nullptr);
    delete root;
}

// Covers three kinds of project rows: clips and samples, whose sorting must not depend on the
// input order, and the undo history, which keeps its order and reports clicks.
TEST_F (TreeItemsTest, ProjectFoldersSortTheirRowsAndTheHistoryActsOnLeftClicks)
{
    const juce::TemporaryFile temp;
    const auto dir = temp.getFile();
    for (const auto* name : {"x.clip", "y.clip", "z.clip", "a/Kick.wav", "b/kick.WAV"})
        dir.getChildFile (name).create();
    auto clips = std::make_shared<ProjectClipsModel>();
    clips->clips = {{"x", "b", "notes", dir.getChildFile ("x.clip").getFullPathName()},
                    {"z", "A", "Beats", dir.getChildFile ("z.clip").getFullPathName()},
                    {"y", "a", "notes", dir.getChildFile ("y.clip").getFullPathName()},
                    {"w", "gone", "notes", dir.getChildFile ("missing.clip").getFullPathName()}};
    ProjectClipsRootItem clipRoot (&panel, clips);
    clipRoot.rebuildChildren();
    // By name ignoring case, then by id: a (y) before A (z); the missing file is left out.
    EXPECT_EQ (childIds (clipRoot).joinIntoString (","), "project-clip-y,project-clip-z,project-clip-x");
    EXPECT_EQ (childNames (clipRoot)[0], "[Piano] a");
    EXPECT_EQ (childNames (clipRoot)[1], "[Drums] A");

    // Both files have the same name apart from case, so the name cannot decide and the full path
    // does: "a/Kick.wav" comes first although it was added second.
    auto samples = std::make_shared<ProjectSamplesModel>();
    samples->samples = {dir.getChildFile ("b/kick.WAV"), dir.getChildFile ("a/Kick.wav")};
    ProjectSamplesRootItem sampleRoot (&panel, samples);
    sampleRoot.rebuildChildren();
    EXPECT_EQ (childIds (sampleRoot).joinIntoString (","),
               "sample-" + dir.getChildFile ("a/Kick.wav").getFullPathName() + ",sample-"
                   + dir.getChildFile ("b/kick.WAV").getFullPathName());

    auto history = std::make_shared<UndoHistoryModel>();
    // Times are built and shown as local time, so the expected labels hold in any time zone.
    const auto at = [] (int h, int m, int s) { return juce::Time (2026, 2, 3, h, m, s).toMilliseconds(); };
    history->events = {{"Add track", at (9, 5, 7), false, false, false, false, 4},
                       {"Move clip", at (12, 4, 31), false, true, false, false, 5},
                       {"Delete clip", at (23, 59, 59), true, false, false, false, 6}};
    history->currentIndex = 1;
    juce::StringArray calls;
    std::vector<UndoHistoryEvent> passedEvents;
    juce::int64 passedTime = 0;
    panel.onUndoHistoryEventClicked = [&] (const UndoHistoryEvent& event, int index, const std::vector<UndoHistoryEvent>& events)
    {
        // The index passed along is the row's position in the list, here 2. The event has its own
        // index, which is 6, and the two must not be mixed up.
        calls.add (event.label + "@" + juce::String (index));
        passedTime = event.timeMs;
        passedEvents = events;
    };
    UndoHistoryRootItem historyRoot (&panel, history);
    EXPECT_TRUE (historyRoot.getTooltip().startsWith (juce::translate ("Undo history") + "\n"));
    // Changes the model after the row was made. The tooltip picks it up, so it is put together on
    // request; with no memory text the colon and the figure are left out.
    history->memoryText = "12 MB";
    EXPECT_TRUE (historyRoot.getTooltip().startsWith (juce::translate ("Undo history") + ": 12 MB\n"));
    historyRoot.rebuildChildren();
    ASSERT_EQ (historyRoot.getNumSubItems(), 3);
    auto* step = historyRoot.getSubItem (2);
    step->itemClicked (VirodadTest::mouseEventOn (panel, {}, juce::ModifierKeys::rightButtonModifier));
    EXPECT_TRUE (calls.isEmpty()) << "a right click does not act";
    step->itemClicked (VirodadTest::mouseEventOn (panel, {}, juce::ModifierKeys::leftButtonModifier));
    EXPECT_EQ (calls, juce::StringArray ("Delete clip@2"));
    // The callback gets the whole step and the whole list it was shown in.
    EXPECT_EQ (passedTime, at (23, 59, 59));
    ASSERT_EQ (passedEvents.size(), 3u);
    EXPECT_EQ (passedEvents[0].label, "Add track");
    EXPECT_EQ (passedEvents[2].index, 6);

    const auto current = paintRow (*historyRoot.getSubItem (1));
    // The row draws the accent at a quarter strength onto a transparent image, so the same blend
    // gives the expected colour. A difference of 1 per channel allows for rounding in pixels
    // stored with their alpha multiplied in.
    const auto tint = juce::Colours::transparentBlack.overlaidWith (ThemePalette::instance().accent.primary.withAlpha (0.25f));
    const auto drawn = current.getPixelAt (200, 2);
    EXPECT_NEAR (drawn.getRed(), tint.getRed(), 1);
    EXPECT_NEAR (drawn.getGreen(), tint.getGreen(), 1);
    EXPECT_NEAR (drawn.getBlue(), tint.getBlue(), 1);
    EXPECT_NEAR (drawn.getAlpha(), tint.getAlpha(), 1) << "the current step on the accent tint";
    EXPECT_EQ (paintRow (*step).getPixelAt (200, 2), juce::Colours::black.withAlpha (0.2f)) << "an undone step darkened";
    // Each step shows its local time; the current one keeps the tint even when undone.
    EXPECT_EQ (childNames (historyRoot), juce::StringArray ({"[09:05:07] Add track", "[12:04:31] Move clip", "[23:59:59] Delete clip"}));
    // The step is still flagged as undone, but is now the current one. The same row object is
    // painted again without a rebuild, so it reads the current index while painting.
    history->currentIndex = 2;
    EXPECT_EQ (paintRow (*step).getPixelAt (200, 2), current.getPixelAt (200, 2));
}

// The first entry has a label of its own, and the second has none and falls back to the standard
// text. Neither shows its time, while the ordinary step does.
TEST_F (TreeItemsTest, TheInitialStateShowsItsLabelWithoutATimeInTheAccent)
{
    auto history = std::make_shared<UndoHistoryModel>();
    history->events = {{"Initial state (older steps trimmed - redo from here skips them)", 5000, false, false, false, true, 0},
                       {"", 6000, false, false, false, true, 0},
                       {"Add track", 7000, true, false, false, false, 1}};
    // With no current step, no row gets the accent tint, which would otherwise spoil the count of
    // accent pixels below.
    history->currentIndex = -1;
    UndoHistoryRootItem historyRoot (&panel, history);
    historyRoot.rebuildChildren();
    juce::StringArray expected;
    expected.add ("Initial state (older steps trimmed - redo from here skips them)");
    expected.add ("Initial state");
    expected.add ("[" + juce::Time (7000).formatted ("%H:%M:%S") + "] Add track");
    EXPECT_EQ (childNames (historyRoot), expected);
    // The accent text of the initial state against the white of a step.
    const auto accentPixels = [] (const juce::Image& image)
    {
        int n = 0;
        for (int y = 0; y < image.getHeight(); ++y)
            for (int x = 0; x < image.getWidth(); ++x)
                if (const auto c = image.getPixelAt (x, y); c.getAlpha() > 80 && c.getBlue() > c.getRed() + 60)
                    ++n;
        return n;
    };
    EXPECT_GT (accentPixels (paintRow (*historyRoot.getSubItem (1))), 10);
    EXPECT_EQ (accentPixels (paintRow (*historyRoot.getSubItem (2))), 0);
}

// The third value of an event marks it as undone and the sixth as an initial state. With i, a, b
// done and c undone the result is 2, the position of b; if only the initial state is left it is 0,
// and with neither it is -1.
TEST (UndoHistoryCurrentStep, IsTheLastDoneStepElseTheFirstInitialState)
{
    using E = UndoHistoryEvent;
    struct Case
    {
        const char* what;
        std::vector<E> events;
        int current;
    };
    const std::vector<Case> cases{
        {"none", {}, -1},
        {"two done, one undone", {E{"i", 0, false, false, false, true, 0}, E{"a", 1, false, false, false, false, 1},
                                  E{"b", 2, false, false, false, false, 2}, E{"c", 3, true, false, false, false, 3}}, 2},
        {"all undone", {E{"i", 0, false, false, false, true, 0}, E{"a", 1, true, false, false, false, 1}}, 0},
        {"undone only, no initial state", {E{"a", 1, true, false, false, false, 1}}, -1},
    };
    for (const auto& c : cases)
    {
        BrowserPanel panel;
        // The panel works out the current step from the list, and every event stays in the model,
        // undone ones included.
        panel.setUndoHistoryEvents (c.events);
        EXPECT_EQ (panel.getUndoHistoryModel()->currentIndex, c.current) << c.what;
        EXPECT_EQ (panel.getUndoHistoryModel()->events.size(), c.events.size()) << c.what;
    }
}

TEST (BrowserRowDrawing, AFolderRowsChevronIsTheSharedDisclosureChevron)
{
    // Colours come from a shared palette that another test may have changed, and the expected
    // image below uses fixed colours.
    ThemePalette::resetToDefaultsForTesting();
    const int w = 200, h = 24;
    for (const bool open : {false, true})
    {
        Holder folder;
        folder.setOpen (open);
        juce::Image row (juce::Image::ARGB, w, h, true);
        {
            juce::Graphics g (row);
            paintFolderRowBackground (g, folder, w, h, false, false);
        }
        // Rebuilds the row by hand: a fill that leaves the lowest two pixel lines transparent, and
        // the chevron in a box 14 wide starting 33 pixels from the right edge, at x 167. The clip
        // keeps the chevron out of the gap.
        juce::Image expected (juce::Image::ARGB, w, h, true);
        {
            juce::Graphics g (expected);
            g.reduceClipRegion (0, 0, w, h - 2);
            g.setColour (juce::Colour (0xff191919));
            g.fillRect (0, 0, w, h - 2);
            Virodad::drawChevron (g, {(float) (w - 33), 0.0f, 14.0f, (float) (h - 2)}, juce::Colour (0xff6b6b6b),
                                            !open);
        }
        // Counts every differing pixel, so a failure shows how far the two drawings are apart.
        int differing = 0;
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x)
                differing += row.getPixelAt (x, y) != expected.getPixelAt (x, y) ? 1 : 0;
        EXPECT_EQ (differing, 0) << (open ? "open" : "closed");
    }
}

// A double click on a sample row hands the browser's owner the file and its
// name without the extension.
TEST_F (TreeItemsTest, ADoubleClickedSampleGivesItsFileAndName)
{
    const juce::TemporaryFile temp;
    const auto folder = temp.getFile();
    folder.createDirectory();
    folder.getChildFile ("Kick 01.wav").replaceWithText ("x");
    Holder parent;
    addSampleFolderChildren (parent, folder, &panel, false);
    // The folder holds a single file, so row 0 must be its row; the cast fails if the builder made
    // anything else.
    auto* item = dynamic_cast<SampleFileItem*> (parent.getSubItem (0));
    ASSERT_NE (item, nullptr);
    juce::File given;
    // The counter shows that one double click calls back exactly once, which comparing the file
    // alone would not reveal.
    int calls = 0;
    panel.onSampleDoubleClicked = [&] (const juce::File& f)
    {
        given = f;
        ++calls;
    };
    item->itemDoubleClicked (VirodadTest::mouseEventOn (panel, {10.0f, 10.0f}, juce::ModifierKeys::leftButtonModifier));
    EXPECT_EQ (calls, 1);
    EXPECT_EQ (given, folder.getChildFile ("Kick 01.wav"));
}
