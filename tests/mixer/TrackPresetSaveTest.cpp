/*
 * Drives the track preset save form through a mixer panel and checks the JSON files it leaves on
 * disk, the messages it shows and the question it asks before replacing a preset. The rig edits a
 * copy of the store's state, puts it back, syncs it to the engine and points the panel at a
 * temporary folder. Its helpers then submit a filled form and parse the result. Refused input and
 * failed writes show up at once, while the overwrite question arrives through the message loop, so
 * that test has to pump messages before it looks.
 */
#include "MixerTestSupport.h"
#include "browser/TrackPresetManager.h"
#include "mixer/panel/MixerPanel.h"
#include "mixer/panel/TrackPresetSavePopup.h"
#include "support/CapturingLogger.h"
#include "support/DesktopWindows.h"
#include "support/GoldenImages.h"
#include "support/MessagePump.h"
#include "sync/StateStoreSync.h"
#include "widgets/DialogTestWindows.h"
#include "widgets/ThemedDialog.h"

#include <gtest/gtest.h>

namespace S = VirodadStore;
using MixerTest::Rig;

namespace
{
// A panel over a synced engine (so every track has its engine slot), saving
// into a folder of the test's own.
struct PresetRig : Rig
{
    // The steps build on each other: the names, types and volumes must be in the store before the
    // sync, and the queued commands must be drained before a save reads the engine's tracks.
    PresetRig() : Rig (4)
    {
        auto state = store.getState();
        state.tracks[1].name = "Keys";
        state.tracks[3].name = "Verb Bus";
        state.tracks[3].type = S::TrackState::Type::Bus;
        // Told apart in a saved preset, which holds the engine's track, not its name.
        state.tracks[1].volume = 0.7f;
        state.tracks[3].volume = 0.35f;
        store.replaceState (state, true);
        sync.syncToEngine (store.getState());
        engine.drainTrackCommands(); // the mixer values reach the engine's tracks as a block would
        panel = std::make_unique<MixerPanel> (engine, store, palette);
        presenter().attach (*panel);
        folder.createDirectory();
        panel->trackPresetsFolder = folder;
    }
    ~PresetRig()
    {
        // The panel goes before the folder it saves into is deleted. A test may already have reset
        // it, and a second reset does nothing.
        panel.reset();
        folder.deleteRecursively();
    }

    // The form for a track with its fields filled, submitted.
    void save (int trackIndex, const juce::String& name, const juce::String& category = {},
               const juce::String& tags = {}, const juce::String& description = {})
    {
        auto popup = panel->makeTrackPresetSavePopup (trackIndex);
        // Passing false keeps the editors from sending change notifications, so the fields are
        // filled without anything reacting as it would to typing.
        popup->nameEditor.setText (name, false);
        popup->categoryEditor.setText (category, false);
        popup->tagsEditor.setText (tags, false);
        popup->descriptionEditor.setText (description, false);
        popup->submit();
    }
    juce::var readBack (const juce::String& relativePath) const
    {
        // A missing file loads as an empty string and parses to a void value, so a preset that was
        // not written fails the caller's expectation instead of stopping here.
        return juce::JSON::parse (folder.getChildFile (relativePath).loadFileAsString());
    }

    S::StateStoreSync sync{engine};
    std::unique_ptr<MixerPanel> panel;
    // The random suffix gives each rig its own folder, so presets left by one case cannot turn up
    // as existing files in another.
    juce::File folder = juce::File::getSpecialLocation (juce::File::tempDirectory)
                            .getChildFile ("mixer-track-presets-"
                                           + juce::String::toHexString (juce::Random().nextInt64()));
};

juce::File goldenFolder() { return juce::File (VIRODAD_SOURCE_DIR).getChildFile ("tests/mixer/golden"); }
} // namespace

TEST (TrackPresetSavePopupTest, NameAndCategoryProblemsKeepTheFormOpenUntilTyped)
{
    ASSERT_TRUE (VirodadTest::prepareDesktopForWindows());
    PresetRig rig;
    // The last column names the editor at fault, which must receive the focus: "Synths//Bright"
    // has an empty part between its slashes, so the category gets it, while "Lead." is a bad name.
    const struct
    {
        juce::String name, category, message;
        bool categoryFocused;
    } cases[] = {
        {"", "", "Please enter a name.", false},
        {"Lead", "Synths//Bright", "A category cannot contain an empty folder name. Remove the extra slash.", true},
        {"a:b", "",
         "These characters cannot be used in a preset name or category:\n"
         "\\   /   :   *   ?   \"   <   >   |\nPlease remove them and try again.",
         false},
        {"Lead.", "", "A name cannot end with a dot or a space.", false},
        {"Lead", "Pads/CON", "That name is reserved by the operating system and cannot be used.", true},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.message);
        // Index 99 is past the rig's four tracks, so the form has no track behind it and the
        // refusals rest on the typed text.
        auto popup = rig.panel->makeTrackPresetSavePopup (99);
        // JUCE gives keyboard focus only to a component that is showing, so the focus checks below
        // need a real window.
        popup->addToDesktop (0);
        popup->setVisible (true);
        int saves = 0;
        // Replaces the form's save handler with a counter, so a submit that wrongly passed the
        // checks would be counted.
        popup->onSave = [&saves] (auto, auto, auto, auto) { ++saves; };
        popup->nameEditor.setText (c.name, false);
        popup->categoryEditor.setText (c.category, false);
        popup->submit();
        EXPECT_EQ (saves, 0);
        EXPECT_EQ (popup->getProblemText(), c.message);
        EXPECT_GT (popup->getProblemHeight(), 0);
        // The form grows by exactly the message's height: a message 30 high makes it 224.
        EXPECT_EQ (popup->getHeight(), 194 + popup->getProblemHeight());
        auto& focused = c.categoryFocused ? popup->categoryEditor : popup->nameEditor;
        EXPECT_TRUE (focused.hasKeyboardFocus (false));
        EXPECT_EQ (focused.getCaretPosition(), focused.getTotalNumChars());

        focused.insertTextAtCaret ("x"); // typing clears the message
        // JUCE delivers a text editor's change notification through the message queue, so the
        // message is cleared only once the loop has run.
        EXPECT_TRUE (VirodadTest::pumpMessagesUntil ([&popup] { return popup->getProblemText().isEmpty(); }, 3000));
        EXPECT_EQ (popup->getHeight(), TrackPresetSavePopup::formHeight);
    }
    EXPECT_TRUE (rig.folder.findChildFiles (juce::File::findFilesAndDirectories, true).isEmpty());
}

TEST (TrackPresetSavePopupTest, SavingWritesTheTrackWithTrimmedTagsAndItsKind)
{
    PresetRig rig;
    EXPECT_TRUE (rig.panel->makeTrackPresetSavePopup (1)->nameEditor.getText() == "Keys");
    // Index 4 is one past the last track, and the form still opens, with an empty name.
    EXPECT_TRUE (rig.panel->makeTrackPresetSavePopup (4)->nameEditor.getText().isEmpty());

    // Splitting the tags at commas gives "room", blank, "hall", blank and "plate" once trimmed,
    // and the blanks are dropped. Name and category are trimmed too, and the category's slash
    // becomes a subfolder.
    rig.save (3, "  Wide Verb ", " Busses/Wet ", " room , ,hall ,, plate ", "  long tail  ");
    const auto saved = rig.readBack ("Busses/Wet/Wide Verb.json");
    ASSERT_TRUE (saved.isObject());
    const auto meta = saved["meta"];
    EXPECT_EQ (meta["trackType"].toString(), "bus");
    EXPECT_EQ (meta["category"].toString(), "Busses/Wet");
    EXPECT_EQ (meta["description"].toString(), "long tail");
    juce::StringArray tags;
    for (const auto& t : *meta["tags"].getArray())
        tags.add (t.toString());
    EXPECT_EQ (tags.joinIntoString ("|"), "room|hall|plate");
    // The tolerance is needed because 0.35f widened to double is not exactly 0.35.
    EXPECT_NEAR ((double)saved["track"]["volume"], 0.35, 1.0e-6);
    EXPECT_EQ (saved["track"]["type"].toString(), "bus");

    // The track is found by id after a reorder; a deleted one saves nothing.
    auto popup = rig.panel->makeTrackPresetSavePopup (1);
    auto state = rig.store.getState();
    // The form was opened for index 1, but "Keys" now sits at 0. Going by the old index would save
    // its neighbour, which the 0.7 below would expose.
    std::swap (state.tracks[0], state.tracks[1]);
    rig.store.replaceState (state, true);
    rig.sync.reorderEngineTracks (rig.store.getState()); // as a track move does
    rig.sync.syncToEngine (rig.store.getState());
    popup->nameEditor.setText ("Moved", false);
    popup->submit();
    EXPECT_NEAR ((double)rig.readBack ("Moved.json")["track"]["volume"], 0.7, 1.0e-6);
    EXPECT_EQ (rig.readBack ("Moved.json")["meta"]["trackType"].toString(), "instrument");
    EXPECT_TRUE (rig.statusTexts.isEmpty());
}

// A write that fails must reach the user, not only the log.
TEST (TrackPresetSavePopupTest, AFailedWriteIsShownInTheStatusLine)
{
    const struct
    {
        const char* what;
        std::function<void (PresetRig&)> block;
    } cases[] = {
        {"folder under a file", [] (PresetRig& r) {
             // A plain file cannot hold a subfolder, so the presets folder can never be created
             // beneath it.
             const auto blocker = r.folder.getChildFile ("blocker");
             ASSERT_TRUE (blocker.replaceWithText ("x"));
             r.panel->trackPresetsFolder = blocker.getChildFile ("presets");
         }},
        {"target is a folder",
         [] (PresetRig& r) { ASSERT_TRUE (r.folder.getChildFile ("Keys.json").createDirectory()); }},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        // Each case blocks the folder in its own way, so each gets a new rig.
        PresetRig rig;
        c.block (rig);
        VirodadTest::CapturingLogger log;
        rig.save (1, "Keys");
        // No messages are pumped before this, so the failure must be reported within the submit
        // itself, and just once.
        ASSERT_EQ (rig.statusTexts.size(), 1);
        EXPECT_EQ (rig.statusTexts[0], "Track preset save failed: Failed to write preset file");
        EXPECT_EQ (log.linesContaining ("Track preset save failed: Failed to write preset file").size(), 1);
    }
}

TEST (TrackPresetSavePopupTest, AnExistingPresetIsOverwrittenOnlyWhenConfirmed)
{
    ASSERT_TRUE (VirodadTest::prepareDesktopForWindows());
    using Content = Virodad::ThemedDialog::detail::OkCancelDialogContent;
    PresetRig rig;
    rig.save (1, "Keys", "Pads", "", "first");
    ASSERT_EQ (rig.readBack ("Pads/Keys.json")["meta"]["description"].toString(), "first");

    // Cancel comes first: the file must still say "first" after it. Were the order reversed, the
    // file would already say "second" and a cancel that wrote anyway would go unnoticed.
    for (const bool overwrite : {false, true})
    {
        rig.save (1, "Keys", "Pads", "", "second");
        ASSERT_TRUE (VirodadTest::pumpMessagesUntil ([] { return DialogTest::lastOpened<Content>() != nullptr; }));
        auto* content = DialogTest::lastOpened<Content>();
        EXPECT_EQ (content->getTopLevelComponent()->getName(), "Preset Exists");
        EXPECT_EQ (content->message.getText(), "Pads/Keys\n\nThis preset already exists. Overwrite it?");
        EXPECT_EQ (content->okButton.getButtonText(), "Overwrite");
        (overwrite ? content->okButton : content->cancelButton).triggerClick();
        // triggerClick() only posts the click, so the loop must run for the dialog to close. The
        // further 30 ms lets a late write show itself before the file is read.
        VirodadTest::pumpMessagesUntil ([] { return DialogTest::openDialogs().empty(); });
        VirodadTest::pumpMessages (30);
        EXPECT_EQ (rig.readBack ("Pads/Keys.json")["meta"]["description"].toString(), overwrite ? "second" : "first");
    }

    // A panel gone before the question is due asks nothing.
    rig.save (1, "Keys", "Pads");
    rig.panel.reset();
    // Pads/Keys.json exists by now, so a surviving panel would have asked within this time.
    VirodadTest::pumpMessages (50);
    EXPECT_TRUE (DialogTest::openDialogs().empty());
    DialogTest::closeAll();
}

TEST (TrackPresetSavePopupTest, Golden)
{
    PresetRig rig;
    auto popup = rig.panel->makeTrackPresetSavePopup (1);
    popup->categoryEditor.setText ("Pads/Warm", false);
    popup->tagsEditor.setText ("soft, evolving", false);
    // The image is sized on each call because the form is taller once it shows a problem.
    auto paint = [&popup] {
        juce::Image image (juce::Image::ARGB, popup->getWidth(), popup->getHeight(), true);
        juce::Graphics g (image);
        popup->paintEntireComponent (g, true);
        return image;
    };
    EXPECT_TRUE (VirodadTest::matchesGolden (paint(), goldenFolder().getChildFile ("track_preset_popup.png")));
    // A question mark is among the refused characters, so this submit only brings up the message.
    popup->nameEditor.setText ("Keys?", false);
    popup->submit();
    EXPECT_TRUE (VirodadTest::matchesGolden (paint(), goldenFolder().getChildFile ("track_preset_popup_problem.png")));
}
