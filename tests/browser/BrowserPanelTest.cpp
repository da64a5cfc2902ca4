/*
 * Drives BrowserPanel through its public calls and checks the tree rows, star keys, drag payloads,
 * previews and callbacks that result. The fixture writes a small set of real files under a
 * temporary path, builds a new panel for the running test and gives it devices and folders. Tests
 * then find rows by unique name, usually opening a folder row before reading its children, and act
 * on them with synthetic mouse events or direct calls. Row pointers are looked up again after
 * calls that may rebuild the tree, as an earlier pointer may then no longer be a live row. Work
 * that arrives by timer or message needs the message loop pumped before it can be checked.
 */
#include "browser/BrowserPanel.h"
#include "browser/BrowserTreeItems.h"
#include "browser/TrackPresetTreeItems.h"

#include "support/MessagePump.h"

#include <juce_audio_formats/juce_audio_formats.h>
#include "support/MouseEvents.h"

#include "support/DesktopWindows.h"

#include <gtest/gtest.h>

namespace
{
using Virodad::Browser::StarredTreeItem;
using Virodad::Browser::TrackPresetsRootItem;

// Looks at direct children for an exact, case-sensitive unique name. A null parent gives null
// instead of a crash, so a lookup under a missing folder can be passed along and caught by one
// later ASSERT_NE.
juce::TreeViewItem* child (juce::TreeViewItem* item, const juce::String& id)
{
    for (int i = 0; item != nullptr && i < item->getNumSubItems(); ++i)
        if (item->getSubItem (i)->getUniqueName() == id)
            return item->getSubItem (i);
    return nullptr;
}

// Keeps the order of the rows, so comparing the result checks sorting as well as content. A null
// item also gives an empty list: where no children are expected, the parent has to be asserted
// non-null first, or a missing folder would look like an empty one.
juce::StringArray childIds (juce::TreeViewItem* item)
{
    juce::StringArray ids;
    for (int i = 0; item != nullptr && i < item->getNumSubItems(); ++i)
        ids.add (item->getSubItem (i)->getUniqueName());
    return ids;
}

// Creates the parent folders first, so a nested path such as Loops/Deep/Bass Loop.wav can be
// passed directly. The result is mono, 16 bit, and by default 4410 frames at 44100 Hz, which is
// 0.1 s. The writer owns the output stream, and the file is complete once the writer is destroyed
// on return.
void writeSilentWav (const juce::File& file, int frames = 4410)
{
    file.getParentDirectory().createDirectory();
    juce::WavAudioFormat wav;
    std::unique_ptr<juce::AudioFormatWriter> writer (
        wav.createWriterFor (new juce::FileOutputStream (file), 44100.0, 1, 16, {}, 0));
    juce::AudioBuffer<float> buffer (1, frames);
    // AudioBuffer leaves its samples uninitialised when built with a size, so the silence has to
    // be written explicitly.
    buffer.clear();
    writer->writeFromAudioSampleBuffer (buffer, 0, frames);
}

// Members are destroyed in reverse order, so the panel goes before the temporary path that its
// folders live under. Keep panel declared last.
struct BrowserPanelTest : ::testing::Test
{
    // Just reserves an unused path; nothing exists there until SetUp writes the first wav, which
    // creates the path as a directory.
    juce::TemporaryFile folder;
    juce::File samples, linked, presets;
    std::unique_ptr<BrowserPanel> panel;

    // Writes the files before the panel is told about the folders, so its first listing finds
    // them. The setters run inside one begin/end suspension pair, and the end call must come after
    // the last of them, since the tests expect a finished tree as soon as SetUp returns.
    void SetUp() override
    {
        const auto root = folder.getFile();
        samples = root.getChildFile ("Samples");
        linked = root.getChildFile ("Linked");
        presets = root.getChildFile ("presets");
        writeSilentWav (samples.getChildFile ("Kick 01.wav"));
        writeSilentWav (samples.getChildFile ("Loops/Deep/Bass Loop.wav"));
        writeSilentWav (linked.getChildFile ("Snare.wav"));
        // A file that is no sample, placed beside Kick 01.wav. The exact list comparison for the
        // samples root would fail if it got a row.
        samples.getChildFile ("notes.txt").replaceWithText ("not a sample");
        presets.getChildFile ("Leads").createDirectory();
        // The file is called Bright but the preset inside is named Bright Lead, so a check can
        // tell whether a row took its name from the path or from the contents.
        presets.getChildFile ("Leads/Bright.json")
            .replaceWithText (R"({"format":"virodad-track-preset","version":1,"meta":{"name":"Bright Lead"},
                                  "track":{"internalInstrumentId":"synth","instrumentName":"Synth"}})");

        panel = std::make_unique<BrowserPanel>();
        panel->setSize (300, 700);
        panel->beginRebuildSuspension();
        // Alpha precedes Synth alphabetically and is the one with a non-zero uid, 7. That makes
        // the built-in-first order visible and shows whether the uid reaches drag payloads and
        // callbacks. Synth's second preset, Warm Pad, is what a search for "warm" finds.
        panel->setInstruments ({{"Synth", "internal-instrument:synth", {{0, "Init"}, {1, "Warm Pad"}}, {"keys"}, 0},
                                {"Alpha", "/plugins/alpha.clap", {}, {}, 7}});
        panel->setEffects ({{"Delay", "internal-effect:delay", {}, {"echo", "Time"}, 0}});
        panel->setUserSamplesFolder (samples);
        panel->setLinkedSampleFolders ({linked});
        panel->setTrackPresetFolders ({}, presets);
        panel->endRebuildSuspension();
    }

    // Asks the tree afresh on each call and keeps no pointer, so it stays valid to use after a
    // rebuild.
    juce::TreeViewItem* root() { return panel->getTree().getRootItem(); }
};

TEST_F (BrowserPanelTest, LibraryShowsCategoriesInOrderWithDevicesSortedBuiltInFirst)
{
    // Tutorials and notes categories have no root here because the fixture sets neither; other
    // tests add them and then find their rows.
    EXPECT_EQ (childIds (root()).joinIntoString (","), "instruments-root,effects-root,midi-effects-root,track-presets-root,samples-root");
    auto* instruments = child (root(), "instruments-root");
    instruments->setOpen (true);
    ASSERT_EQ (instruments->getNumSubItems(), 2);
    // Built-in devices come first even when a hosted one sorts before them by name.
    EXPECT_EQ (instruments->getSubItem (0)->getAccessibilityName(), "Synth");
    const auto drag = instruments->getSubItem (1)->getDragSourceDescription();
    EXPECT_EQ (drag["type"].toString(), "instrument");
    EXPECT_EQ (drag["path"].toString(), "/plugins/alpha.clap");
    EXPECT_EQ ((int) drag["uid"], 7);

    auto* samplesRoot = child (root(), "samples-root");
    samplesRoot->setOpen (true);
    // The expected order is linked folders, then the sample folder's own sub-folders, then its
    // files. The list is compared whole, so an extra row fails as surely as a missing one.
    juce::StringArray expected;
    expected.add ("sample-link-" + linked.getFullPathName());
    expected.add ("sample-folder-" + samples.getChildFile ("Loops").getFullPathName());
    expected.add ("sample-" + samples.getChildFile ("Kick 01.wav").getFullPathName());
    EXPECT_EQ (childIds (samplesRoot), expected);
    const auto sampleDrag = samplesRoot->getSubItem (2)->getDragSourceDescription();
    EXPECT_EQ (sampleDrag["type"].toString(), "browser_sample");
    EXPECT_EQ (sampleDrag["path"].toString(), samples.getChildFile ("Kick 01.wav").getFullPathName());
}

TEST_F (BrowserPanelTest, TheLibraryRootIsAnInvisibleRowOfNoHeight)
{
    ASSERT_NE (root(), nullptr);
    EXPECT_EQ (root()->getUniqueName(), "browser-root");
    EXPECT_TRUE (root()->mightContainSubItems());
    EXPECT_EQ (root()->getItemHeight(), 0);
}

// Clicks through a window, as the tree gets them: a folder several rows down
// and indented opens from its name, never from its star, and the star's click
// stars it.
TEST_F (BrowserPanelTest, AFolderDownTheTreeOpensFromItsNameAndNotFromItsStar)
{
    // The click path below needs a real native window, so the test is skipped where none can be
    // made.
    if (!VirodadTest::prepareDesktopForWindows())
        GTEST_SKIP() << "no display";
    auto* samplesRoot = child (root(), "samples-root");
    samplesRoot->setOpen (true);
    auto* loops = child (samplesRoot, "sample-folder-" + samples.getChildFile ("Loops").getFullPathName());
    ASSERT_NE (loops, nullptr);
    auto& tree = panel->getTree();
    panel->addToDesktop (0);
    panel->setVisible (true);
    auto* peer = panel->getPeer();
    ASSERT_NE (peer, nullptr);
    VirodadTest::pumpMessages (50);
    // getItemPosition (true) is relative to the tree view. Adding the tree's position gives panel
    // coordinates, which are the window's, as the panel itself is the desktop component that the
    // peer belongs to.
    const auto row = loops->getItemPosition (true) + tree.getPosition();
    // The row must be offset both ways for the clicks to mean anything: at the tree's origin, tree
    // and row coordinates would coincide and a mix-up between them would go unnoticed.
    ASSERT_GT (row.getY(), tree.getY());
    ASSERT_GT (row.getX(), tree.getX());

    int starsChanged = 0;
    panel->onStarsChanged = [&] { ++starsChanged; };
    juce::int64 time = juce::Time::currentTimeMillis();
    // Sends a move without buttons, a press and a release, 5 ms apart, then jumps the clock by
    // 1000 ms. Starting from t, the first press is at t+10 and the second click's press at t+1025,
    // so the two are 1015 ms apart. The timestamps are made up; the pump afterwards is what lets
    // real time pass.
    const auto click = [&] (juce::Point<int> at)
    {
        const auto left = juce::ModifierKeys (juce::ModifierKeys::leftButtonModifier);
        for (const auto mods : {juce::ModifierKeys(), left, juce::ModifierKeys()})
        {
            // This is global state that code may read instead of the event's own modifiers, so
            // both have to agree for each step.
            juce::ModifierKeys::currentModifiers = mods;
            peer->handleMouseEvent (juce::MouseInputSource::InputSourceType::mouse, at.toFloat(), mods,
                                    juce::MouseInputSource::defaultPressure, 0.0f, time += 5);
        }
        time += 1000; // never a double click
        VirodadTest::pumpMessages (260); // past the single-click guard
    };
    click ((BrowserPanel::starSquare (row.getWidth(), row.getHeight()) + row.getPosition()).getCentre());
    EXPECT_FALSE (loops->isOpen()) << "the star's click opened the folder";
    EXPECT_EQ (starsChanged, 1);

    // 30 pixels in from the row's left edge lands on the name, far from the star at the right. The
    // star count staying at 1 shows that opening the folder left the favourite alone.
    click (row.getPosition() + juce::Point<int> (30, row.getHeight() / 2));
    EXPECT_TRUE (loops->isOpen());
    EXPECT_EQ (starsChanged, 1);
    // Resets the global modifiers so that later tests in the same process don't inherit a value
    // from this one.
    juce::ModifierKeys::currentModifiers = {};
    panel->removeFromDesktop();
}

TEST_F (BrowserPanelTest, SearchRebuildsOnceAfterTheLastKeystrokeAndOpensTheCategories)
{
    const auto before = panel->getRebuildCount();
    auto& box = panel->getSearchBox();
    // Passing true asks the editor to announce the change, as typing would. Three changes arrive
    // well inside one debounce period.
    for (const char* text : {"b", "ba", "bas"})
        box.setText (text, true);
    // Checked before the message loop has run: a changed text by itself must not rebuild the tree.
    EXPECT_EQ (panel->getRebuildCount(), before);
    // The extra 150 ms leaves room for a late timer. The count must then be exactly one higher, so
    // three changes collapse into a single rebuild.
    VirodadTest::pumpMessages (BrowserPanel::searchDebounceMs + 150);
    EXPECT_EQ (panel->getRebuildCount(), before + 1);
    EXPECT_EQ (panel->getSearchText(), "bas");
    // Only the samples match, three folders deep; the category is open.
    EXPECT_EQ (childIds (root()), juce::StringArray ({"samples-root"}));
    auto* samplesRoot = child (root(), "samples-root");
    EXPECT_TRUE (samplesRoot->isOpen());
    // Loops does not contain "bas" itself; it stays because Loops/Deep/Bass Loop.wav does. The
    // Kick file and the linked folder, which holds just Snare.wav, are gone. The explicit
    // juce::String picks the constructor that takes a single string.
    EXPECT_EQ (childIds (samplesRoot), juce::StringArray (juce::String ("sample-folder-" + samples.getChildFile ("Loops").getFullPathName())));

    // Escape empties the box and rebuilds at once.
    box.onEscapeKey();
    // No messages are pumped between the key and this check, so the rebuild has to happen inside
    // the escape handler and not through the debounce.
    EXPECT_EQ (panel->getRebuildCount(), before + 2);
    EXPECT_TRUE (panel->getSearchText().isEmpty());
}

TEST_F (BrowserPanelTest, DevicesMatchByNameKeywordOrPresetAndFoldersByContentsAtBoundedDepth)
{
    // One search and whether it should match the first effect, Delay, and the first instrument,
    // Synth.
    struct Case
    {
        const char* search;
        bool delay, synth;
    };
    // "time" and "ECHO" hit Delay's keywords whatever the case, "dela" is part of its name, and
    // "warm" is found in Synth's preset Warm Pad. The last search checks that a text found nowhere
    // matches neither device.
    for (const auto& c : {Case{"time", true, false}, Case{"ECHO", true, false}, Case{"warm", false, true},
                          Case{"dela", true, false}, Case{"nothing", false, false}})
    {
        // Sets the text silently and calls the handler by hand. The new search then counts at once
        // for the match functions, with no message loop and no wait for the debounced rebuild.
        panel->getSearchBox().setText (c.search, false);
        panel->getSearchBox().onTextChange();
        EXPECT_EQ (panel->deviceMatchesSearch (panel->getEffects()[0]), c.delay) << c.search;
        EXPECT_EQ (panel->deviceMatchesSearch (panel->getInstruments()[0]), c.synth) << c.search;
    }
    panel->getSearchBox().setText ("bass", false);
    panel->getSearchBox().onTextChange();
    // The match lies two folders down, in Loops/Deep, so the walk must go deeper than the direct
    // children.
    EXPECT_TRUE (panel->folderMatchesSearch (samples));
    EXPECT_FALSE (panel->folderMatchesSearch (linked));

    auto deep = folder.getFile().getChildFile ("Deep");
    auto leaf = deep;
    // Builds Deep/d/d/... with 33 folders below Deep and the file in the last one. Asked from
    // Deep, the walk stops before reaching it and reports no match; asked from the last folder's
    // parent, the same file is one folder down and is found. Neither "Deep" nor "d" contains
    // "far", so a folder name can't cause a match.
    for (int i = 0; i < 33; ++i)
        leaf = leaf.getChildFile ("d");
    writeSilentWav (leaf.getChildFile ("far.wav"));
    panel->getSearchBox().setText ("far", false);
    panel->getSearchBox().onTextChange();
    EXPECT_FALSE (panel->folderMatchesSearch (deep));
    EXPECT_TRUE (panel->folderMatchesSearch (leaf.getParentDirectory()));
}

// A description text matches a search it contains in any case; with no search
// every text but the empty one matches.
TEST_F (BrowserPanelTest, ADescriptionMatchesTheSearchItContainsAndAnyTextMatchesNoSearch)
{
    const struct
    {
        const char* search;
        const char* text;
        bool matches;
    } cases[] = {{"", "Warm tape echo", true}, {"", "", false},     {"echo", "Warm tape ECHO", true},
                 {"echo", "Plate reverb", false}, {"echo", "", false}};
    for (const auto& c : cases)
    {
        SCOPED_TRACE (juce::String (c.search) + " / " + c.text);
        // Each case replaces the search left by the one before, so the cases can share one panel
        // and don't depend on their order.
        panel->getSearchBox().setText (c.search, false);
        panel->getSearchBox().onTextChange();
        EXPECT_EQ (panel->matchesSearchText (c.text), c.matches);
    }
}

// Two links lead back to the top, so a walk that followed them blindly would reach the top twice
// as often with each round: after 10 rounds, 1024 times. A depth limit alone would therefore still
// be slow; folders already visited have to be recognised.
TEST_F (BrowserPanelTest, LinksBackToAParentAreWalkedOnce)
{
    auto top = folder.getFile().getChildFile ("Loop");
    top.getChildFile ("a").createDirectory();
    top.getChildFile ("b").createDirectory();
    // The call is made on the target, and the argument is where the link is created: a/up points
    // to the top folder.
    ASSERT_TRUE (top.createSymbolicLink (top.getChildFile ("a/up"), true));
    ASSERT_TRUE (top.createSymbolicLink (top.getChildFile ("b/up"), true));
    // The text matches no name here, so the walk can't end early on a hit and has to cover the
    // whole structure.
    panel->getSearchBox().setText ("zzz", false);
    panel->getSearchBox().onTextChange();
    const auto start = juce::Time::getMillisecondCounterHiRes();
    EXPECT_FALSE (panel->folderMatchesSearch (top));
    // A generous limit of one second: it is meant to catch repeated walking, not to measure speed.
    EXPECT_LT (juce::Time::getMillisecondCounterHiRes() - start, 1000.0);
}

TEST_F (BrowserPanelTest, StarSquareClickTogglesTheFavouriteAndElsewherePreviews)
{
    int starsChanged = 0;
    juce::File clicked;
    panel->onStarsChanged = [&] { ++starsChanged; };
    panel->onSampleClicked = [&] (const juce::File& f) { clicked = f; };
    auto* samplesRoot = child (root(), "samples-root");
    samplesRoot->setOpen (true);
    auto* kick = samplesRoot->getSubItem (2);
    auto& tree = panel->getTree();
    const auto row = kick->getItemPosition (true);
    // In tree coordinates, like the row. The calls below subtract the row's position again,
    // because handleStarClick expects the event relative to the row.
    const auto star = BrowserPanel::starSquare (row.getWidth(), row.getHeight()) + row.getPosition();

    // Note the argument order: height comes before width here, the reverse of starSquare. The
    // return value says whether the click was used up by the star. The key is taken as passed and
    // need not belong to the row, which is why a made-up one works.
    EXPECT_TRUE (panel->handleStarClick (VirodadTest::mouseEventOn (tree, (star.getCentre() - row.getPosition()).toFloat(),
                                                                   juce::ModifierKeys::leftButtonModifier),
                                         row.getHeight(), row.getWidth(), "star:sample:x", kick));
    EXPECT_EQ (starsChanged, 1);
    EXPECT_TRUE (panel->isStarred ("star:sample:x"));
    // A right click on the star is not used up, so the row can still handle it, and it toggles
    // nothing.
    EXPECT_FALSE (panel->handleStarClick (VirodadTest::mouseEventOn (tree, (star.getCentre() - row.getPosition()).toFloat(),
                                                                    juce::ModifierKeys::rightButtonModifier),
                                          row.getHeight(), row.getWidth(), "star:sample:x", kick));
    // With an empty key the click on the star square is still used up, but no favourite changes:
    // the count stays at 1 below. A row without a key thus doesn't treat the click as one on its
    // name.
    EXPECT_TRUE (panel->handleStarClick (VirodadTest::mouseEventOn (tree, (star.getCentre() - row.getPosition()).toFloat()),
                                         row.getHeight(), row.getWidth(), "", kick));
    EXPECT_EQ (starsChanged, 1);
    EXPECT_EQ (clicked, juce::File());

    // The same row does report its sample once activated, which shows that the empty result above
    // came from the star and not from a callback that was never connected. The preview's title
    // keeps the extension, unlike the name in the drag payload.
    panel->activateItem (kick);
    EXPECT_EQ (clicked, samples.getChildFile ("Kick 01.wav"));
    EXPECT_TRUE (panel->getSamplePreview().isVisible());
    EXPECT_EQ (panel->getSamplePreview().getTitle(), "Kick 01.wav");
}

// Lists the keys in the order the object holds them, so the order of a payload's properties can be
// checked too. A value that is not an object gives an empty string.
juce::String propertyNames (const juce::var& v)
{
    juce::StringArray names;
    if (auto* o = v.getDynamicObject())
        for (const auto& p : o->getProperties())
            names.add (p.name.toString());
    return names.joinIntoString (",");
}

TEST_F (BrowserPanelTest, DeviceRowsCarryTheirNamesKeysAndPayloads)
{
    // Covers two awkward cases: two presets that share the name Echo and differ just by index, 3
    // and 4, and an effect with an empty path. The roots are fetched after this call because it
    // changes the tree.
    panel->setEffects ({{"Delay", "internal-effect:delay", {{3, "Echo"}, {4, "Echo"}}, {}, 0}, {"Verb", "", {}, {}, 0}});
    auto* instruments = child (root(), "instruments-root");
    auto* effects = child (root(), "effects-root");
    ASSERT_NE (effects, nullptr);
    EXPECT_EQ (effects->getAccessibilityName(), "Audio Effects");
    instruments->setOpen (true);
    effects->setOpen (true);
    auto* synth = child (instruments, "instrument-internal-instrument:synth-Synth");
    auto* delay = child (effects, "effect-internal-effect:delay-Delay");
    ASSERT_NE (synth, nullptr);
    ASSERT_NE (delay, nullptr);
    delay->setOpen (true);

    // The table fixes the star key forms. An internal device uses its path alone, a hosted one
    // path and name, and one without a path its name under "effect-name". Preset keys end in the
    // index, so the two Echo presets can be starred separately. The unique name is kind, path and
    // name joined by hyphens, hence the double hyphen in "effect--Verb". Changing a key form would
    // orphan favourites stored under the old one.
    struct Row
    {
        juce::TreeViewItem* item;
        // An empty payload means that the row must not be draggable, as for the category root in
        // the last entry.
        const char *uniqueName, *starKey, *payload;
    } rows[] = {
        {synth, "instrument-internal-instrument:synth-Synth", "star:instrument:internal-instrument:synth",
         R"({"type": "instrument", "name": "Synth", "path": "internal-instrument:synth", "uid": 0})"},
        {child (instruments, "instrument-/plugins/alpha.clap-Alpha"), "instrument-/plugins/alpha.clap-Alpha",
         "star:instrument:/plugins/alpha.clap:Alpha",
         R"({"type": "instrument", "name": "Alpha", "path": "/plugins/alpha.clap", "uid": 7})"},
        {delay, "effect-internal-effect:delay-Delay", "star:effect:internal-effect:delay",
         R"({"type": "effect", "name": "Delay", "path": "internal-effect:delay", "uid": 0})"},
        {child (delay, "effect-preset-internal-effect:delay-Delay-3"), "effect-preset-internal-effect:delay-Delay-3",
         "star:effect-preset:internal-effect:delay:Echo:3",
         R"({"type": "effect", "name": "Delay", "path": "internal-effect:delay", "uid": 0, "presetIndex": 3, "presetName": "Echo"})"},
        {child (delay, "effect-preset-internal-effect:delay-Delay-4"), "effect-preset-internal-effect:delay-Delay-4",
         "star:effect-preset:internal-effect:delay:Echo:4",
         R"({"type": "effect", "name": "Delay", "path": "internal-effect:delay", "uid": 0, "presetIndex": 4, "presetName": "Echo"})"},
        {child (effects, "effect--Verb"), "effect--Verb", "star:effect-name:Verb",
         R"({"type": "effect", "name": "Verb", "path": "", "uid": 0})"},
        {effects, "effects-root", "star:folder:effects", ""},
    };
    for (const auto& row : rows)
    {
        ASSERT_NE (row.item, nullptr) << row.uniqueName;
        EXPECT_EQ (row.item->getUniqueName(), row.uniqueName);
        EXPECT_EQ (dynamic_cast<StarredTreeItem*> (row.item)->getStarKey(), row.starKey) << row.uniqueName;
        const auto drag = row.item->getDragSourceDescription();
        if (juce::String (row.payload).isEmpty())
        {
            EXPECT_TRUE (drag.isVoid()) << row.uniqueName;
            continue;
        }
        // The expected text is parsed and written out again, so spacing in the table doesn't
        // matter while values and their types do.
        EXPECT_EQ (juce::JSON::toString (drag, true), juce::JSON::toString (juce::JSON::parse (row.payload), true))
            << row.uniqueName;
        EXPECT_EQ (propertyNames (drag), propertyNames (juce::JSON::parse (row.payload))) << row.uniqueName;
    }
}

TEST_F (BrowserPanelTest, DoubleClickLoadsAnInstrumentAndTogglesOtherFoldersBack)
{
    panel->setEffects ({{"Delay", "internal-effect:delay", {{3, "Echo"}}, {}, 0}});
    juce::StringArray chosen;
    // Joins the arguments into one text per call, so a single comparison checks the number of
    // loads, their order and their values.
    panel->onInstrumentDoubleClicked = [&] (const juce::String& id, const juce::String& name, int index,
                                            const juce::String& preset, int uid)
    { chosen.add (id + "|" + name + "|" + juce::String (index) + "|" + preset + "|" + juce::String (uid)); };
    auto* instruments = child (root(), "instruments-root");
    auto* effects = child (root(), "effects-root");
    instruments->setOpen (true);
    effects->setOpen (true);
    auto& tree = panel->getTree();
    // A double click is passed on as itemClicked followed by itemDoubleClicked, both with a click
    // count of 2, so the row's handling of the two calls together is what gets tested.
    const auto clickOn = [&] (juce::TreeViewItem* item, int clicks)
    {
        // 40 pixels in from the row's left edge, which keeps the event well away from the star on
        // the right.
        const auto at = item->getItemPosition (true).getPosition().toFloat() + juce::Point<float> (40.0f, 5.0f);
        const auto e = VirodadTest::mouseEventOn (tree, at, juce::ModifierKeys::leftButtonModifier, clicks);
        item->itemClicked (e);
        if (clicks == 2)
            item->itemDoubleClicked (e);
    };

    auto* synth = child (instruments, "instrument-internal-instrument:synth-Synth");
    clickOn (synth, 1);
    EXPECT_TRUE (synth->isOpen());
    clickOn (synth, 2);
    EXPECT_TRUE (synth->isOpen()) << "a loading double click leaves the row open";
    clickOn (child (synth, "instrument-preset-internal-instrument:synth-Synth-1"), 2);
    // Index -1 with an empty preset name stands for the device itself, with no preset chosen. The
    // preset row passes its own index and name, 1 and Warm Pad. The earlier single click added no
    // entry.
    EXPECT_EQ (chosen.joinIntoString (";"),
               "internal-instrument:synth|Synth|-1||0;internal-instrument:synth|Synth|1|Warm Pad|0");

    auto* delay = child (effects, "effect-internal-effect:delay-Delay");
    clickOn (delay, 1);
    EXPECT_TRUE (delay->isOpen());
    clickOn (delay, 2);
    EXPECT_FALSE (delay->isOpen()) << "an effect row is toggled back, loading nothing";
    // Still the two loads from the instrument rows; the effect's double click added none.
    EXPECT_EQ (chosen.size(), 2);
}

// The notes folder's sub-folders, hidden ones included, become category roots
// after Samples, ordered by file name ignoring case (not by the numbers in them).
TEST_F (BrowserPanelTest, NotesCategoriesListEverySubFolderByNameIgnoringCase)
{
    const auto notes = folder.getFile().getChildFile ("NotesOrder");
    // take2 and Take10 tell the orderings apart. By number, 2 would precede 10; compared as text,
    // '1' sorts before '2', so Take10 comes first. The mixed capitals would scatter the names if
    // case counted, and .drafts shows that hidden folders are listed.
    for (const auto* name : {"take2", "Take10", ".drafts", "beats", "Melodic"})
        notes.getChildFile (name).createDirectory();
    // A file directly in the notes folder, which must not become a category.
    notes.getChildFile ("loose.mid").replaceWithText ("MThd");
    panel->setNotesFolder (notes);
    juce::StringArray names;
    // The text after the prefix is the folder's full path, from which the plain name is taken for
    // comparison.
    for (const auto& id : childIds (root()))
        if (id.startsWith ("notes-category-root-"))
            names.add (juce::File (id.fromFirstOccurrenceOf ("notes-category-root-", false, false)).getFileName());
    EXPECT_EQ (names.joinIntoString (","), ".drafts,beats,Melodic,Take10,take2");
    EXPECT_EQ (childIds (root()).indexOf ("samples-root") + 1,
               childIds (root()).indexOf ("notes-category-root-" + notes.getChildFile (".drafts").getFullPathName()));
}

// Covers the rows that stand for files and folders: links, sub-folders, samples, MIDI files,
// presets and tutorials. Names and keys carry full paths, so two files with the same name in
// different folders stay distinct.
TEST_F (BrowserPanelTest, FileRowsAreNamedByPathAndCarryTheirKeysAndPayloads)
{
    const auto base = folder.getFile();
    const auto kits = base.getChildFile ("Kits");
    const auto notes = base.getChildFile ("Notes");
    kits.createDirectory();
    notes.getChildFile ("Beats/Funk").createDirectory();
    notes.getChildFile ("Beats/Groove.mid").replaceWithText ("MThd");
    // This folder appears among the sample links, but its star key is the fixed "beats-drumkits"
    // and holds no path. A folder the user linked is keyed by its path instead.
    panel->setDrumKitsFolder (kits);
    panel->setNotesFolder (notes);
    panel->setTutorials ({"Basics"});

    auto* samplesRoot = child (root(), "samples-root");
    samplesRoot->setOpen (true);
    const auto beats = notes.getChildFile ("Beats");
    auto* beatsRoot = child (root(), "notes-category-root-" + beats.getFullPathName());
    ASSERT_NE (beatsRoot, nullptr);
    beatsRoot->setOpen (true);
    auto* presetsRoot = child (root(), "track-presets-root");
    presetsRoot->setOpen (true);
    auto* leads = child (presetsRoot, "track-preset-cat-Leads");
    ASSERT_NE (leads, nullptr);
    auto* tutorials = child (root(), "tutorials-root");
    tutorials->setOpen (true);

    // These paths go into the expected payloads through JSON::toString, which adds the quotes and
    // escapes characters such as backslashes; pasted in raw, a path containing one would not parse
    // as intended. In the payloads, samples and MIDI files are named without extension, while the
    // preset uses the name stored in its file, Bright Lead.
    const auto kick = samples.getChildFile ("Kick 01.wav").getFullPathName();
    const auto groove = beats.getChildFile ("Groove.mid").getFullPathName();
    const auto bright = presets.getChildFile ("Leads/Bright.json").getFullPathName();
    struct Row
    {
        juce::TreeViewItem* parent;
        // An empty starKey means a row without a favourite, and an empty payload one that can't be
        // dragged. The tutorial row is both.
        juce::String uniqueName, starKey, payload;
    } rows[] = {
        {samplesRoot, "sample-link-" + kits.getFullPathName(), "star:sample-link:beats-drumkits", ""},
        {samplesRoot, "sample-link-" + linked.getFullPathName(), "star:sample-link:user:" + linked.getFullPathName(), ""},
        {samplesRoot, "sample-folder-" + samples.getChildFile ("Loops").getFullPathName(),
         "star:sample-folder:" + samples.getChildFile ("Loops").getFullPathName(), ""},
        {samplesRoot, "sample-" + kick, "star:sample:" + kick,
         R"({"type": "browser_sample", "name": "Kick 01", "path": )" + juce::JSON::toString (kick) + "}"},
        {root(), "notes-category-root-" + beats.getFullPathName(), "star:folder:notes:" + beats.getFullPathName(), ""},
        {beatsRoot, "drumbeat-folder-" + beats.getChildFile ("Funk").getFullPathName(),
         "star:drumbeat-folder:" + beats.getChildFile ("Funk").getFullPathName(), ""},
        {beatsRoot, "drumbeat-" + groove, "star:drumbeat:" + groove,
         R"({"type": "browser_midi", "name": "Groove", "path": )" + juce::JSON::toString (groove) + "}"},
        {presetsRoot, "track-preset-cat-Leads", "star:track-preset-cat:Leads", ""},
        {leads, "track-preset-" + bright, "star:track-preset:" + bright,
         R"({"type": "browser_track_preset", "name": "Bright Lead", "path": )" + juce::JSON::toString (bright) + "}"},
        {tutorials, "tutorial-Basics", "", ""},
    };
    for (const auto& row : rows)
    {
        auto* item = child (row.parent, row.uniqueName);
        ASSERT_NE (item, nullptr) << row.uniqueName << " among " << childIds (row.parent).joinIntoString (", ");
        auto* starrable = dynamic_cast<StarredTreeItem*> (item);
        // A row that is not a StarredTreeItem counts as having an empty key, so the table needs no
        // separate flag for it.
        EXPECT_EQ (starrable != nullptr ? starrable->getStarKey() : juce::String(), row.starKey) << row.uniqueName;
        const auto drag = item->getDragSourceDescription();
        if (row.payload.isEmpty())
            EXPECT_TRUE (drag.isVoid()) << row.uniqueName;
        else
            EXPECT_EQ (juce::JSON::toString (drag, true), juce::JSON::toString (juce::JSON::parse (row.payload), true))
                << row.uniqueName;
    }
}

TEST_F (BrowserPanelTest, OpeningTheSamplesRootMakesAMissingSamplesFolder)
{
    const auto missing = folder.getFile().getChildFile ("New Samples");
    panel->setUserSamplesFolder (missing);
    // The test itself does not create the folder, so it must exist as a result of the panel calls
    // once the root has been opened.
    child (root(), "samples-root")->setOpen (true);
    EXPECT_TRUE (missing.isDirectory());
}

TEST_F (BrowserPanelTest, ProjectRowsAreSortedSkipMissingFilesAndAHistoryStepActsOnOneClick)
{
    const auto clipsFolder = folder.getFile().getChildFile ("Clips");
    clipsFolder.getChildFile ("b.json").create();
    clipsFolder.getChildFile ("a.json").create();
    const auto b = clipsFolder.getChildFile ("b.json").getFullPathName();
    const auto a = clipsFolder.getChildFile ("a.json").getFullPathName();
    // Each entry is id, name, type and path. The two names differ just in case and are given in
    // reverse of the expected order. The third clip's file was not created, so it must get no row.
    panel->setProjectClips ({{"id2", "groove", "Beats", b},
                             {"id1", "Groove", "notes", a},
                             {"id3", "Gone", "notes", clipsFolder.getChildFile ("gone.json").getFullPathName()}});
    const auto kick = samples.getChildFile ("Kick 01.wav");
    const auto bass = samples.getChildFile ("Loops/Deep/Bass Loop.wav");
    // Sorting goes by file name, not by path: Bass Loop comes before Kick 01, although the path
    // Loops/Deep/... would follow Kick 01.wav. The missing file is left out.
    panel->setProjectSamples ({kick, samples.getChildFile ("missing.wav"), bass});
    panel->setUndoHistoryEvents ({{"Initial State", 0, false, false, false, true, 0}, {"Add track", 1000, false, true, false, false, 1}});
    juce::StringArray clicked;
    panel->onUndoHistoryEventClicked = [&] (const Virodad::Browser::UndoHistoryEvent& event, int index,
                                            const std::vector<Virodad::Browser::UndoHistoryEvent>&)
    { clicked.add (event.label + "@" + juce::String (index)); };
    panel->setMode (BrowserPanel::Project);

    auto* clips = child (root(), "project-clips-root");
    clips->setOpen (true);
    EXPECT_EQ (childIds (clips).joinIntoString (","), "project-clip-id1,project-clip-id2");
    // The label is derived from the clip's type: "notes" shows as [Piano] and "Beats" as [Drums].
    // The payload below still carries the raw type.
    EXPECT_EQ (clips->getSubItem (0)->getAccessibilityName(), "[Piano] Groove");
    EXPECT_EQ (clips->getSubItem (1)->getAccessibilityName(), "[Drums] groove");
    const auto drag = clips->getSubItem (1)->getDragSourceDescription();
    EXPECT_EQ (propertyNames (drag), "type,path,name,clipType,clipId");
    EXPECT_EQ (juce::JSON::toString (drag, true),
               juce::JSON::toString (juce::JSON::parse (R"({"type": "project_clip", "path": )" + juce::JSON::toString (b)
                                                        + R"(, "name": "groove", "clipType": "Beats", "clipId": "id2"})"),
                                     true));

    auto* projectSamples = child (root(), "project-samples-root");
    projectSamples->setOpen (true);
    EXPECT_EQ (childIds (projectSamples).joinIntoString ("|"),
               "sample-" + bass.getFullPathName() + "|sample-" + kick.getFullPathName());

    auto* history = child (root(), "undo-history-root");
    history->setOpen (true);
    ASSERT_EQ (childIds (history).joinIntoString (","), "history-event-0,history-event-1");
    auto& tree = panel->getTree();
    auto* first = history->getSubItem (0);
    // The position is taken after the history has been opened, so it belongs to a row that is laid
    // out.
    const auto at = first->getItemPosition (true).getCentre().toFloat();
    first->itemClicked (VirodadTest::mouseEventOn (tree, at, juce::ModifierKeys::rightButtonModifier));
    EXPECT_TRUE (clicked.isEmpty()) << "a right click is no step";
    first->itemClicked (VirodadTest::mouseEventOn (tree, at, juce::ModifierKeys::leftButtonModifier));
    EXPECT_EQ (clicked.joinIntoString (","), "Initial State@0");

    // The memory use the shell measures shows on the history's row.
    panel->setUndoHistoryMemoryText ("12.3 MB");
    // Fetched again by name, so the check holds whether or not the row was replaced.
    history = child (root(), "undo-history-root");
    ASSERT_NE (history, nullptr);
    EXPECT_TRUE (history->getTooltip().contains (": 12.3 MB")) << history->getTooltip();
    // Clearing the text must take the figure off the tooltip again.
    panel->setUndoHistoryMemoryText ({});
    history = child (root(), "undo-history-root");
    EXPECT_FALSE (history->getTooltip().contains ("MB"));
}

// The right edge stays 4 pixels inside the row whatever the height: 185+11, 188+8 and 190+6 are
// all 196 for a width of 200. The square is centred vertically with the remainder rounded down, as
// in (22-11)/2 = 5. The function is static, so no fixture is needed.
TEST (BrowserStarSquare, SideFollowsTheRowHeight)
{
    EXPECT_EQ (BrowserPanel::starSquare (200, 22), juce::Rectangle<int> (185, 5, 11, 11));
    EXPECT_EQ (BrowserPanel::starSquare (200, 12), juce::Rectangle<int> (188, 2, 8, 8));
    EXPECT_EQ (BrowserPanel::starSquare (200, 8), juce::Rectangle<int> (190, 1, 6, 6));
}

TEST_F (BrowserPanelTest, StarredOnlyKeepsFoldersLeadingToFavourites)
{
    // One favourite lies two folders below the samples root, the other is a whole preset category,
    // so both ways of keeping a parent visible are covered.
    panel->setStarredKeys ({"star:sample:" + samples.getChildFile ("Loops/Deep/Bass Loop.wav").getFullPathName(),
                            "star:track-preset-cat:Leads"});
    panel->setStarredOnly (true);
    // The device roots hold no favourite and disappear; the two that remain keep their usual
    // order.
    EXPECT_EQ (childIds (root()), juce::StringArray ({"track-presets-root", "samples-root"}));
    auto* samplesRoot = child (root(), "samples-root");
    samplesRoot->setOpen (true);
    // Loops has no star of its own and is kept for the file in Loops/Deep. The linked folder and
    // the Kick file are filtered out.
    EXPECT_EQ (childIds (samplesRoot), juce::StringArray (juce::String ("sample-folder-" + samples.getChildFile ("Loops").getFullPathName())));
    auto* presetsRoot = child (root(), "track-presets-root");
    presetsRoot->setOpen (true);
    ASSERT_EQ (childIds (presetsRoot), juce::StringArray ({"track-preset-cat-Leads"}));
    // Bright.json is not starred itself; it shows because its category is.
    EXPECT_EQ (presetsRoot->getSubItem (0)->getNumSubItems(), 1);

    // A favourite only in a linked folder outside the samples folder does not count for it.
    EXPECT_FALSE (panel->samplesHaveStarred (linked.getParentDirectory().getChildFile ("Other")));
}

TEST_F (BrowserPanelTest, SwitchingModesRestoresOpenFoldersAndProjectOpensTheHistory)
{
    child (root(), "samples-root")->setOpen (true);
    panel->setUndoHistoryEvents ({{"Initial State", 0, false, false, false, true, 0}, {"Add track", 1000, false, true, false, false, 1}});
    panel->getTabs().setCurrentTabIndex (1, true);
    // The tab change reaches the panel through the message loop, so the mode is awaited for up to
    // two seconds instead of being read straight away.
    VirodadTest::pumpMessagesUntil ([&] { return panel->getMode() == BrowserPanel::Project; }, 2000);
    EXPECT_EQ (panel->getMode(), BrowserPanel::Project);
    EXPECT_FALSE (panel->getSearchBox().isVisible());
    auto* history = child (root(), "undo-history-root");
    ASSERT_NE (history, nullptr);
    // The test never opened the history: switching to Project did.
    EXPECT_TRUE (history->isOpen());
    EXPECT_EQ (history->getNumSubItems(), 2);

    panel->setMode (BrowserPanel::Library);
    // Which folders are open is remembered across the switch: samples was opened before it and
    // returns open, instruments was not and stays closed.
    EXPECT_TRUE (child (root(), "samples-root")->isOpen());
    EXPECT_FALSE (child (root(), "instruments-root")->isOpen());
}

TEST_F (BrowserPanelTest, ResetViewListsWhatItDidAndRebuildsOnce)
{
    panel->setMode (BrowserPanel::Cloud);
    panel->setStarredOnly (true);
    panel->getSearchBox().setText ("kick", false);
    panel->getSearchBox().onTextChange();
    // Taken after the three changes, so the difference below counts just what resetView causes.
    const auto before = panel->getRebuildCount();
    // Reports one entry for each thing it really changed, in this order, and rebuilds once for the
    // three together. The second call finds the view already in its default state and returns an
    // empty list.
    EXPECT_EQ (panel->resetView(), juce::StringArray ({"Library tab", "starred only off", "search cleared"}));
    EXPECT_EQ (panel->getRebuildCount(), before + 1);
    EXPECT_EQ (panel->resetView(), juce::StringArray());
}

TEST_F (BrowserPanelTest, LinkedFoldersAreAddedOnceAndRemovedWithEveryCopy)
{
    int changed = 0;
    panel->onLinkedSampleFoldersChanged = [&] { ++changed; };
    // The fixture has linked this folder already, so adding it must change nothing and stay
    // silent.
    panel->addLinkedSampleFolder (linked);
    EXPECT_EQ (changed, 0);
    // The list contains the folder twice, around another one. The count then covers this call and
    // the removal together: one notification, and no copy left behind.
    panel->setLinkedSampleFolders ({linked, samples, linked});
    panel->removeLinkedSampleFolder (linked);
    EXPECT_EQ (changed, 1);
    EXPECT_EQ (panel->getLinkedSampleFolders(), std::vector<juce::File> ({samples}));
}

TEST_F (BrowserPanelTest, FindingItemsByPathAndText)
{
    // The path is split at slashes. The first part is a row's unique name, and "loo" finds Loops
    // by part of its name in another case. The selected folder is reported by unique name, whereas
    // the sample further down is reported by its shown name.
    EXPECT_TRUE (panel->revealItem ("samples-root/loo"));
    EXPECT_EQ (panel->getSelectedItemName(), "sample-folder-" + samples.getChildFile ("Loops").getFullPathName());
    // An empty part between two slashes makes the search fail instead of matching just any row.
    EXPECT_FALSE (panel->revealItem ("samples-root//x"));
    EXPECT_TRUE (panel->revealItem ("Kick 01"));
    EXPECT_EQ (panel->getSelectedItemName(), "Kick 01");
    juce::Rectangle<int> bounds;
    // Gives the tree a chance to lay out and scroll before positions are read.
    VirodadTest::pumpMessages (50);
    EXPECT_TRUE (panel->getItemBounds ("Kick 01", bounds));
    EXPECT_GT (bounds.getY(), panel->getTree().getY());
}

TEST_F (BrowserPanelTest, ShowInOsPassesThePathAsOneArgument)
{
    juce::File opened;
    // Replaces the call that would open the system's file manager, so the test sees the file
    // passed and no window appears.
    panel->openInFileManager = [&] (const juce::File& f) { opened = f; };
    // Quotes, spaces, a dollar sign and a semicolon all have meaning in a command line. The File
    // must arrive unchanged, which shows that the path was not taken apart or rewritten on the
    // way.
    const auto odd = samples.getChildFile ("a \"quoted\" $(name); rm x");
    odd.createDirectory();
    panel->showInOS (odd);
    EXPECT_EQ (opened, odd);
    panel->showInOS (samples.getChildFile ("Kick 01.wav"));
    EXPECT_EQ (opened, samples.getChildFile ("Kick 01.wav")) << "the file itself, to be shown selected";
    // Clears the previous result; otherwise the last check could not tell a skipped call from an
    // old value. A file that doesn't exist must not reach the hook.
    opened = juce::File();
    panel->showInOS (samples.getChildFile ("missing.wav"));
    EXPECT_EQ (opened, juce::File());
}
} // namespace

// Follows one panel through three selections, a track preset, an effect and an instrument, and
// checks that showing one preview hides the one before it.
TEST_F (BrowserPanelTest, SelectingRowsShowsOneDevicePanelOrTheTrackPresetStrip)
{
    auto& tree = panel->getTree();
    // Selects the row first, dropping other selections, and then delivers the click, because a
    // preview may depend on either step.
    const auto clickOn = [&] (juce::TreeViewItem* item)
    {
        const auto at = item->getItemPosition (true).getPosition().toFloat() + juce::Point<float> (40.0f, 5.0f);
        item->setSelected (true, true);
        item->itemClicked (VirodadTest::mouseEventOn (tree, at, juce::ModifierKeys::leftButtonModifier));
    };
    auto* presetsRoot = child (root(), "track-presets-root");
    presetsRoot->setOpen (true);
    auto* leads = child (presetsRoot, "track-preset-cat-Leads");
    ASSERT_NE (leads, nullptr);
    leads->setOpen (true);
    ASSERT_EQ (leads->getNumSubItems(), 1);
    panel->activateItem (leads->getSubItem (0));
    auto& strip = panel->getTrackPresetPreview();
    EXPECT_TRUE (strip.isVisible());
    EXPECT_EQ (strip.getCurrentFile(), presets.getChildFile ("Leads/Bright.json"));
    // The preset holds a single device, and its chip takes the instrumentName from the file.
    ASSERT_EQ (strip.getChips().size(), 1);
    EXPECT_EQ (strip.getChips()[0].name, "Synth");
    EXPECT_EQ (strip.subtitleLabel.getText(), "Instrument Track");
    // The strip sits at the foot of the panel with a margin of 6 pixels.
    EXPECT_EQ (strip.getBottom(), panel->getHeight() - 6) << "below the tree";

    auto* effects = child (root(), "effects-root");
    effects->setOpen (true);
    clickOn (child (effects, "effect-internal-effect:delay-Delay"));
    EXPECT_FALSE (strip.isVisible());
    // Being hidden is not enough: the strip must also let go of its file, so it can't act on a
    // preset that is no longer selected.
    EXPECT_TRUE (strip.getCurrentFile() == juce::File());
    auto& effect = panel->getEffectPreview();
    ASSERT_TRUE (effect.isVisible());
    EXPECT_EQ (effect.nameLabel.getText(), "Delay");
    EXPECT_EQ (effect.subtitleLabel.getText(), "Internal Audio Effect");
    EXPECT_TRUE (effect.descriptionLabel.getText().startsWith ("Stereo tap delay"));

    std::vector<std::pair<juce::String, int>> auditions;
    panel->getInstrumentPreview().onPreviewRequested = [&] (const juce::String& id, int uid)
    { auditions.emplace_back (id, uid); };
    auto* instruments = child (root(), "instruments-root");
    instruments->setOpen (true);
    clickOn (instruments->getSubItem (1)); // the hosted one
    auto& instrument = panel->getInstrumentPreview();
    EXPECT_FALSE (effect.isVisible());
    ASSERT_TRUE (instrument.isVisible());
    // The device data has no field for the plug-in format; the .clap ending of its path is the one
    // hint to it.
    EXPECT_EQ (instrument.subtitleLabel.getText(), "CLAP Instrument");
    EXPECT_TRUE (auditions.empty()) << "instruments are not auditioned on selection by default";
    instrument.previewButton.triggerClick();
    // triggerClick posts a message instead of calling the handler directly, so the loop has to run
    // briefly before the callback can be counted.
    juce::MessageManager::getInstance()->runDispatchLoopUntil (10);
    ASSERT_EQ (auditions.size(), 1u);
    EXPECT_EQ (auditions[0], std::make_pair (juce::String ("/plugins/alpha.clap"), 7));
}

TEST_F (BrowserPanelTest, TrackPresetsGroupByCategoryInTextOrderAndAStarredCategoryShowsAll)
{
    // Writes a minimal preset at a path relative to the presets folder, creating the category
    // folder when it is missing. The name is inserted without escaping, so it must not contain
    // quotes or backslashes.
    const auto write = [&] (const char* relative, const char* name)
    {
        const auto file = presets.getChildFile (relative);
        file.getParentDirectory().createDirectory();
        file.replaceWithText (juce::String (R"({"format":"virodad-track-preset","name":")") + name
                              + R"(","track":{"internalInstrumentId":"sub"}})");
    };
    write ("Drums/Kit.json", "Kit");
    write ("bass/Low.json", "Low");
    write ("Bass/Sub/Deep.json", "Deep");
    write ("Bass/Sub/Wide.json", "Wide");
    write ("Loose.json", "Loose");
    // The entry cache is shared and outlives a panel. The files were written after the fixture had
    // listed the folder, so the cache is cleared and the tree rebuilt by hand to make them show.
    Virodad::TrackPresetManager::clearEntryCache();
    panel->setTutorials ({"Basics", "Bass lines"});
    panel->rebuildTree();

    auto* presetsRoot = child (root(), "track-presets-root");
    ASSERT_NE (dynamic_cast<TrackPresetsRootItem*> (presetsRoot), nullptr);
    presetsRoot->setOpen (true);
    const auto loose = "track-preset-" + presets.getChildFile ("Loose.json").getFullPathName();
    // Presets outside a category come first. Categories are flat and named by relative path, so
    // Bass/Sub is one row and Bass, which has no preset directly in it, gets none. Their order is
    // case-sensitive: capitals sort before small letters, which puts "bass" after "Leads".
    EXPECT_EQ (childIds (presetsRoot).joinIntoString (","),
               loose + ",track-preset-cat-Bass/Sub,track-preset-cat-Drums,track-preset-cat-Leads,track-preset-cat-bass");
    auto* sub = child (presetsRoot, "track-preset-cat-Bass/Sub");
    sub->setOpen (true);
    ASSERT_EQ (sub->getNumSubItems(), 2);
    const auto drag = sub->getSubItem (0)->getDragSourceDescription();
    EXPECT_EQ (propertyNames (drag), "type,name,path");
    EXPECT_EQ (drag["type"].toString(), "browser_track_preset");
    EXPECT_EQ (drag["name"].toString(), "Deep");
    EXPECT_EQ (drag["path"].toString(), presets.getChildFile ("Bass/Sub/Deep.json").getFullPathName());

    // Starred only: the starred category shows every preset, another only its starred one.
    panel->setStarredKeys ({"star:track-preset-cat:Bass/Sub",
                            "star:track-preset:" + presets.getChildFile ("Drums/Kit.json").getFullPathName()});
    panel->setStarredOnly (true);
    presetsRoot = child (root(), "track-presets-root");
    ASSERT_NE (presetsRoot, nullptr);
    presetsRoot->setOpen (true);
    // Loose, Leads and bass have neither a star nor a starred preset and are gone. Drums stays for
    // its one starred preset, Bass/Sub for its own star.
    EXPECT_EQ (childIds (presetsRoot).joinIntoString (","), "track-preset-cat-Bass/Sub,track-preset-cat-Drums");
    sub = child (presetsRoot, "track-preset-cat-Bass/Sub");
    sub->setOpen (true);
    EXPECT_EQ (sub->getNumSubItems(), 2);
    EXPECT_EQ (child (root(), "tutorials-root"), nullptr) << "no tutorials under the star filter";

    // A search keeps the tutorials root only when some lesson matches.
    panel->setStarredOnly (false);
    panel->getSearchBox().setText ("bass", true);
    ASSERT_TRUE (VirodadTest::pumpMessagesUntil ([&] { return panel->getSearchText() == "bass"; }, 2000));
    // Rebuilds directly once the text has arrived, so the check doesn't depend on when the
    // debounce timer fires.
    panel->rebuildTree();
    auto* tutorials = child (root(), "tutorials-root");
    ASSERT_NE (tutorials, nullptr);
    tutorials->setOpen (true);
    // "Basics" contains "bas" but not "bass", so a search that stopped after three letters would
    // show up here as a second row.
    EXPECT_EQ (childIds (tutorials).joinIntoString (","), "tutorial-Bass lines");
    panel->getSearchBox().setText ("zzz", true);
    ASSERT_TRUE (VirodadTest::pumpMessagesUntil ([&] { return panel->getSearchText() == "zzz"; }, 2000));
    panel->rebuildTree();
    EXPECT_EQ (child (root(), "tutorials-root"), nullptr);
}

// Starring the Track Presets folder itself lists the folder under the star
// filter, but its presets still show only through their own stars or their
// category's: the folder's star is not handed down.
TEST_F (BrowserPanelTest, AStarredTrackPresetsFolderDoesNotStarItsPresets)
{
    const auto loose = presets.getChildFile ("Loose.json");
    loose.replaceWithText (R"({"format":"virodad-track-preset","version":1,"meta":{"name":"Loose"},"track":{}})");
    // Drops entries cached before Loose.json was written, so the panel reads the folder again.
    Virodad::TrackPresetManager::clearEntryCache();
    panel->setStarredKeys ({"star:folder:track-presets"});
    panel->setStarredOnly (true);
    auto* presetsRoot = child (root(), "track-presets-root");
    ASSERT_NE (presetsRoot, nullptr) << "the starred folder is listed";
    presetsRoot->setOpen (true);
    // Loose and the Leads category both exist on disk, so an empty list means that they were
    // filtered out, not that there was nothing to show.
    EXPECT_EQ (childIds (presetsRoot).size(), 0) << childIds (presetsRoot).joinIntoString (",");

    // Replaces the whole set of keys while the star filter stays on. The tree must follow without
    // an explicit rebuild, and Leads must remain hidden.
    panel->setStarredKeys ({"star:folder:track-presets", "star:track-preset:" + loose.getFullPathName()});
    presetsRoot = child (root(), "track-presets-root");
    ASSERT_NE (presetsRoot, nullptr);
    presetsRoot->setOpen (true);
    EXPECT_EQ (childIds (presetsRoot), juce::StringArray ({"track-preset-" + loose.getFullPathName()}));
}

// The half-minute memory figure only repaints the history folder's row: the
// events under it are the same items, so a selected one stays selected.
TEST_F (BrowserPanelTest, TheUndoMemoryFigureRepaintsTheHistoryFolderWithoutRebuildingIt)
{
    panel->setUndoHistoryEvents ({{"Initial State", 0, false, false, false, true, 0}, {"Add track", 1000, false, true, false, false, 1}});
    panel->setMode (BrowserPanel::Project);
    auto* history = child (root(), "undo-history-root");
    ASSERT_NE (history, nullptr);
    ASSERT_TRUE (history->isOpen());
    ASSERT_EQ (history->getNumSubItems(), 2);
    auto* event = history->getSubItem (1);
    event->setSelected (true, true);

    // The history and event pointers are deliberately kept and used again after this call. They
    // are valid just because the items are not replaced; a rebuild here would leave them dangling.
    panel->setUndoHistoryMemoryText ("3.2 MB");
    ASSERT_EQ (history->getNumSubItems(), 2);
    // Compares the pointers, not the names: an equal row built anew would have lost its selection.
    EXPECT_EQ (history->getSubItem (1), event);
    EXPECT_TRUE (event->isSelected());
    EXPECT_EQ (panel->getTree().getNumSelectedItems(), 1);
}

// A track preset row shows when its category matched the search or its own
// name holds the text, and under the star filter when it or its category is starred.
TEST_F (BrowserPanelTest, ATrackPresetIsVisibleByItsCategoryOrItsOwnNameAndStar)
{
    // The entry is put together by hand and the panel is asked directly, so no row or tree rebuild
    // is involved in the answer.
    Virodad::TrackPresetManager::PresetEntry entry;
    entry.name = "Bright Lead";
    entry.category = "Leads";
    entry.file = presets.getChildFile ("Leads/Bright.json");
    struct Case
    {
        const char* search;
        // The two category flags are passed in by the caller, who has already judged the category;
        // starred refers to the preset's own key.
        bool starredOnly, starred, categoryMatched, categoryStarred, visible;
    };
    // "pad" is not part of Bright Lead, so it hides the preset unless the category matched. Under
    // the star filter, a star on either the preset or its category is enough. The last case
    // combines both filters: the preset is starred, but the search fails, so it stays hidden.
    const Case cases[] = {
        {"", false, false, false, false, true},   {"bright", false, false, false, false, true},
        {"pad", false, false, false, false, false}, {"pad", false, false, true, false, true},
        {"", true, false, false, false, false},   {"", true, true, false, false, true},
        {"", true, false, false, true, true},     {"pad", true, true, false, false, false},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (juce::String (c.search) + (c.starredOnly ? " starred-only" : "") + (c.starred ? " starred" : ""));
        panel->getSearchBox().setText (c.search, false);
        panel->getSearchBox().onTextChange();
        // Sets the keys in both branches, so a star from the previous case can't carry over into
        // this one.
        panel->setStarredKeys (c.starred ? std::set<juce::String> {"star:track-preset:" + entry.file.getFullPathName()}
                                         : std::set<juce::String>());
        panel->setStarredOnly (c.starredOnly);
        EXPECT_EQ (panel->isTrackPresetVisible (entry, c.categoryMatched, c.categoryStarred), c.visible);
    }
}
