/*
 * Checks saving a drumkit from the engine up to the editor's dialogs. The engine tests build a kit
 * on disk, change its rows, save it under the user's kits folder and load it into a second engine,
 * comparing row values and the frame at which each sample clicks. The editor tests drive the name,
 * overwrite and failure dialogs and record the editor's callbacks in the order they arrive. Tests
 * that save set up a TemporaryHome before anything asks for the user's folders, so that the kits
 * are written there.
 */
#include "BeatsEditorRig.h"
#include "DialogProbes.h"
#include "DrumSampleFiles.h"
#include "KitFolders.h"

#include "engine/beats/DrumPatterns.h"
#include "engine/beats/KitBeatsEngine.h"
#include "support/DesktopWindows.h"
#include "support/TemporaryHome.h"

#include <gtest/gtest.h>

using namespace EditorsTest;

namespace
{
constexpr double rate = 48000.0;
constexpr int block = 256;

// Builds an engine that has loaded one kit out of a list. The load is checked with EXPECT because
// ASSERT returns without a value and cannot be used in a function that returns one; after a failed
// load the caller still gets the engine, without the kit it asked for.
std::unique_ptr<KitBeatsEngine> engineOver (std::vector<DrumKitEntry> kits, const juce::String& kitName)
{
    auto engine = std::make_unique<KitBeatsEngine>();
    engine->prepare (rate, block);
    engine->setKitList (std::move (kits));
    EXPECT_TRUE (engine->loadKitByName (kitName)) << kitName;
    return engine;
}

// Where each row's sample clicks: the row is hit alone and the first sounding frame is its mark.
std::vector<int> clickFrames (KitBeatsEngine& engine)
{
    // The result has one entry per row, in row order, and -1 for a row that stays silent. The
    // clicks lie at frame 19 or earlier, so a single block of 256 frames is enough to find them.
    std::vector<int> frames;
    juce::AudioBuffer<float> buffer (2, block);
    for (int row = 0; row < engine.getNumRows(); ++row)
    {
        // Without this, a click left in the buffer from the row before could be taken for this
        // row's, and a silent row would not give -1.
        buffer.clear();
        engine.triggerVoice (row, 1.0f, 0.0f, 0);
        engine.renderRows (buffer, block);
        // The loop ends at the first frame above the threshold, because its condition needs
        // "first" to be negative still.
        int first = -1;
        for (int i = 0; i < block && first < 0; ++i)
            if (std::abs (buffer.getSample (0, i)) > 1e-4f)
                first = i;
        frames.push_back (first);
    }
    return frames;
}

juce::String rowSummary (const KitBeatsEngine& engine)
{
    juce::StringArray rows;
    for (int i = 0; i < engine.getNumRows(); ++i)
    {
        const auto& p = engine.getRowParams (i);
        rows.add (engine.getRowInfo (i).name + " " + juce::String (engine.getRowInfo (i).midiNote) + " "
                  + juce::String (p.volume.load(), 2) + " " + juce::String (p.pan.load(), 2) + " "
                  + juce::String (p.pitch.load(), 1));
    }
    return rows.joinIntoString (" | ");
}

juce::StringArray fileNames (const juce::File& folder)
{
    // The order in which a folder search returns files is not fixed, so the names are sorted,
    // ignoring case, before they are compared. Subfolders are not listed.
    juce::StringArray names;
    for (const auto& f : folder.findChildFiles (juce::File::findFiles, false))
        names.add (f.getFileName());
    names.sort (true);
    return names;
}

// A kit of its own in a scratch folder: a hat with two velocity layers, a
// kick with sends, a snare in a subfolder and a drum whose sample is gone,
// with a pattern file; and a second kick.wav elsewhere.
struct SourceKit
{
    // Must be declared before the two paths: members are initialised in the order of declaration,
    // and both paths start from its root.
    ScratchFolder scratch;
    juce::File folder = scratch.root.getChildFile ("Origin Folder");
    juce::File elsewhere = scratch.root.getChildFile ("Elsewhere").getChildFile ("kick.wav");

    SourceKit()
    {
        // Creating the subfolder also creates the kit folder above it, which the files below need.
        folder.getChildFile ("sub").createDirectory();
        elsewhere.getParentDirectory().createDirectory();
        // Each sample clicks at a frame of its own (7, 8, 3, 11 and 19), so the frame found in the
        // output tells which file a row played. The two files named kick.wav differ in this way
        // too.
        writeSample (folder.getChildFile ("hat.wav"), clickSample (64, {{7, 1.0f}}));
        writeSample (folder.getChildFile ("hat_loud.flac"), clickSample (64, {{8, 1.0f}}));
        writeSample (folder.getChildFile ("kick.wav"), clickSample (64, {{3, 1.0f}}));
        writeSample (folder.getChildFile ("sub").getChildFile ("snare.wav"), clickSample (64, {{11, 1.0f}}));
        writeSample (elsewhere, clickSample (64, {{19, 1.0f}}));
        // The hat lists its louder layer first, so that a loaded kit shows whether layers are put
        // in order. Ghost names a file that is not written, which gives the save a sample it
        // cannot copy.
        folder.getChildFile ("drumkit.json").replaceWithText (R"({"kitName": "Origin", "instruments": [
            {"name": "Hat", "note": 42, "layers": [{"minVelocity": 0.6, "files": ["hat_loud.flac"]},
                                                   {"minVelocity": 0, "files": ["hat.wav"]}]},
            {"name": "Kick", "file": "kick.wav", "note": 36, "volume": 0.5, "ambience": 0.25},
            {"name": "Snare", "file": "sub/snare.wav", "note": 38, "category": "snare"},
            {"name": "Ghost", "file": "ghost.wav"}]})");
        folder.getChildFile ("patterns.json")
            .replaceWithText (R"({"patterns": [{"name": "Basic", "steps": {"Kick": "1000", "Snare": "0010"}}]})");
    }

    // The whole scratch root is searched, but "Elsewhere" holds no drumkit.json, so Origin is the
    // one kit in the list.
    std::vector<DrumKitEntry> kits() const { return DrumkitLibrary::listKits (juce::Array<juce::File> {scratch.root}); }
};
} // namespace

TEST (DrumkitSave, TheSavedKitLoadsBackThroughTheKitListWithItsSamplesRowsAndPatterns)
{
    VirodadTest::TemporaryHome home;
    SourceKit source;
    auto engine = engineOver (source.kits(), "Origin");
    ASSERT_EQ (engine->getNumRows(), 4);

    // Edits the kit file never saw: a reorder, knob values, a rename and a row from elsewhere.
    engine->moveDrum (2, 0); // Snare, Hat, Kick, Ghost
    // Row numbers count from the order after the move: 1 is the hat, 3 is Ghost and 0 is the
    // snare.
    engine->setRowValue (1, "volume", 0.3f);
    engine->setRowValue (1, "pan", -0.5f);
    engine->setRowValue (3, "pitch", -3.0f);
    engine->setRowName (0, "Rim");
    engine->setRowMidiNote (0, 40);
    ASSERT_TRUE (engine->addDrum (source.elsewhere)); // a second kick.wav
    // Taken after the last edit and before the save, as the state that both the saving engine and
    // a fresh one must show.
    const auto rowsBefore = rowSummary (*engine);

    juce::StringArray missing;
    // An empty string means success. The spaces around the name are trimmed before it becomes the
    // kit and folder name. A sample that cannot be found does not fail the save; it is reported
    // through the second argument.
    EXPECT_EQ (engine->saveDrumkit ("  Saved Kit ", missing), "");
    EXPECT_EQ (missing, juce::StringArray ({"ghost.wav"})) << "written as it stood, reported once";

    const auto target = DrumkitLibrary::userKitsFolder().getChildFile ("Saved Kit");
    // The snare came from "sub/snare.wav" and is copied to the top of the folder. The two kick.wav
    // files would collide there, so the second is stored as kick_2.wav.
    EXPECT_EQ (fileNames (target), juce::StringArray ({"drumkit.json", "hat.wav", "hat_loud.flac", "kick.wav",
                                                       "kick_2.wav", "patterns.json", "snare.wav"}));
    const auto text = target.getChildFile ("drumkit.json").loadFileAsString();
    // The layout is checked on the raw text, since parsing it would hide both the line ends and a
    // byte-order mark.
    EXPECT_TRUE (text.contains ("\r\n")) << "JUCE's multi-line layout";
    juce::MemoryBlock bytes;
    target.getChildFile ("drumkit.json").loadFileAsData (bytes);
    EXPECT_EQ (bytes[0], '{') << "no byte-order mark";
    const auto written = juce::JSON::parse (text);
    const auto& drums = *written["instruments"].getArray();
    // The entries are read by index from here on, so the test stops if the count is wrong. Their
    // order is Snare (now Rim), Hat, Kick, Ghost, and the added kick.
    ASSERT_EQ (drums.size(), 5);
    EXPECT_EQ (written["kitName"].toString(), "Saved Kit");
    EXPECT_EQ (drums[0]["file"].toString(), "snare.wav");
    // A row is written with either "file" or "layers", not both: the snare has a single sample
    // without a minimum velocity, the hat has two layers.
    EXPECT_FALSE (drums[0].hasProperty ("layers"));
    EXPECT_EQ (drums[1]["layers"].getArray()->size(), 2) << "two layers are written as layers";
    EXPECT_FALSE (drums[1].hasProperty ("file"));
    EXPECT_EQ ((double)drums[2]["ambience"], 0.25);
    EXPECT_FALSE (drums[0].hasProperty ("ambience")) << "0 is left out";
    // As a double, 0.3f is about 0.3000000119. A file holding 0.3 would be off by about 1.2e-8 and
    // miss the tolerance.
    EXPECT_NEAR ((double)drums[1]["volume"], (double)0.3f, 1.0e-12) << "the value as it stands, not rounded";
    EXPECT_EQ (drums[3]["file"].toString(), "ghost.wav");
    EXPECT_EQ (drums[4]["file"].toString(), "kick_2.wav");
    EXPECT_EQ (drums[4]["category"].toString(), "custom");

    // The engine now plays the saved kit, the same rows as before.
    ASSERT_NE (engine->getActiveKitEntry(), nullptr);
    // Saving under a new name also switches the engine to the saved kit, so later reads use the
    // copied samples and not the source folder.
    EXPECT_EQ (engine->getActiveKitEntry()->name, "Saved Kit");
    EXPECT_EQ (engine->getActiveKitEntry()->folder, target.getFullPathName());
    EXPECT_EQ (rowSummary (*engine), rowsBefore);

    // A fresh engine reads it the way the program lists kits.
    auto loaded = engineOver (DrumkitLibrary::listKits(), "Saved Kit");
    EXPECT_EQ (rowSummary (*loaded), rowsBefore);
    // The rows in order: snare 11, loud hat 8, kick 3, Ghost silent, added kick 19. An 18-frame
    // mix-up between two kicks would show here: 3 in the last place would mean that kick_2.wav
    // holds the wrong file.
    EXPECT_EQ (clickFrames (*loaded), (std::vector<int>{11, 8, 3, -1, 19})) << "the hat's loud layer at full velocity";
    EXPECT_TRUE (loaded->isDrumSampleMissing (3));
    EXPECT_EQ (loaded->getPatternNames(), juce::StringArray ({"Basic"}));
    // The kit's pattern still plays the snare, now the row named "Rim".
    TrackContent clip;
    // The pattern was written for a row called "Snare", which the rename would leave without a
    // match. That it still lands shows that the save carried the new name over to the pattern.
    DrumPatterns::applyPattern (*loaded->getPattern (0), loaded->getRowNames(), *clip.beatsStepData);
    juce::StringArray basic;
    for (int r = 0; r < loaded->getNumRows(); ++r)
    {
        juce::String text;
        for (int j = 0; j < 4; ++j)
            text << (clip.beatsStepData->steps[r][j] ? "1" : "0");
        basic.add (text);
    }
    // Row 0, the former snare, gets "0010" and row 2, the kick, gets "1000". The other three rows
    // have no steps in the pattern and stay dark.
    EXPECT_EQ (basic.joinIntoString (" "), "0010 0000 1000 0000 0000");
    const auto* hat = loaded->getActiveKitEntry();
    ASSERT_NE (hat, nullptr);
    // Checked before indexing. The source listed the 0.6 layer first, yet it is found at index 1,
    // so the layers are held from the lowest minimum velocity upwards.
    ASSERT_EQ (hat->layers[1].size(), 2u);
    EXPECT_FLOAT_EQ (hat->layers[1][1].minVelocity, 0.6f);

    // Saving again copies nothing twice.
    missing.clear();
    // The kit's own folder is now both source and target. Treating its samples as new arrivals
    // would produce names such as hat_2.wav and raise the count above seven.
    EXPECT_EQ (loaded->saveDrumkit ("Saved Kit", missing), "");
    EXPECT_EQ (fileNames (target).size(), 7);
    EXPECT_EQ (missing, juce::StringArray ({"ghost.wav"}));
}

TEST (DrumkitSave, AFailedSaveSaysWhyAndChangesNothing)
{
    VirodadTest::TemporaryHome home;
    SourceKit source;
    const auto users = DrumkitLibrary::userKitsFolder();
    users.createDirectory();
    // Two obstacles on disk: a plain file where the folder "Blocked" is needed, and a folder where
    // the kit document of "Jammed" is needed. The first stops the save before there is a folder,
    // the second at writing the document.
    users.getChildFile ("Blocked").replaceWithText ("a file where the kit folder would go");
    users.getChildFile ("Jammed").getChildFile ("drumkit.json").createDirectory();

    struct Case
    {
        const char* name;
        juce::String expected; // empty: any message
    } cases[] = {
        {"   ", "The drumkit needs a name."},
        {"..", "\"..\" cannot be a drumkit folder name."},
        {"Blocked", {}},
        {"Jammed", "Could not write " + users.getChildFile ("Jammed").getChildFile ("drumkit.json").getFullPathName()},
    };
    auto engine = engineOver (source.kits(), "Origin");
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        juce::StringArray missing;
        // A message that is not empty means failure. The same engine goes through all cases, so a
        // failed save that changed its list or active kit would show in this round or a later one.
        const auto message = engine->saveDrumkit (c.name, missing);
        if (c.expected.isNotEmpty())
            EXPECT_EQ (message, c.expected);
        else
            EXPECT_TRUE (message.isNotEmpty());
        EXPECT_EQ (engine->getKitNames(), juce::StringArray ({"Origin"}));
        EXPECT_EQ (engine->getActiveKitEntry()->name, "Origin");
    }
    // As a folder name, ".." would lead to the parent of the user's kits folder, so this looks for
    // a kit document there.
    EXPECT_FALSE (DrumkitLibrary::userKitsFolder().getParentDirectory().getChildFile ("drumkit.json").exists());
    EXPECT_TRUE (users.getChildFile ("Blocked").existsAsFile()) << "the file in the way is kept";

    // An empty kit has nothing to save.
    engine->newKit ("Blank");
    EXPECT_EQ (engine->getNumRows(), 0);
    EXPECT_EQ (engine->getActiveKitEntry()->name, "Blank");
    EXPECT_TRUE (engine->getPatternNames().isEmpty());
    juce::StringArray missing;
    EXPECT_EQ (engine->saveDrumkit ("Blank", missing), "The drumkit has no drums to save.");
    EXPECT_FALSE (DrumkitLibrary::userDrumkitExists ("Blank"));
}

TEST (DrumkitSave, SampleNamesInTheNewKitAreUniqueIgnoringCase)
{
    struct Case
    {
        // The number goes in front of the last extension, so "a.b.flac" becomes "a.b_2.flac", and
        // at the end of a name without one. Counting starts at 2 and passes over taken names: with
        // kick.wav and Kick_2.wav in use the result is kick_3.wav.
        const char* file;
        juce::StringArray taken;
        const char* expected;
    } cases[] = {
        {"kick.wav", {}, "kick.wav"},
        {"kick.wav", {"KICK.WAV"}, "kick_2.wav"},
        {"kick.wav", {"kick.wav", "Kick_2.wav"}, "kick_3.wav"},
        {"a.b.flac", {"a.b.flac"}, "a.b_2.flac"},
        {"noise", {"noise"}, "noise_2"},
    };
    for (const auto& c : cases)
        EXPECT_EQ (DrumkitLibrary::makeUniqueSampleName (c.file, c.taken), c.expected) << c.file;

    // One file, no minimum velocity: "file"; a raised minimum or a second file: "layers".
    DrumKitEntry kit;
    // The three lists run in parallel by row. Row A has a layer, B has neither layer nor file, and
    // C has a plain file, which rowLayers turns into one layer with a minimum of 0, so callers can
    // handle both forms alike.
    kit.drumNames = {"A", "B", "C"};
    kit.drumFiles = {"", "", "c.wav"};
    kit.layers = {{DrumLayerSpec{0.5f, {"a.wav"}}}, {}, {}};
    EXPECT_EQ (DrumkitLibrary::rowLayers (kit, 0).size(), 1u);
    EXPECT_TRUE (DrumkitLibrary::rowLayers (kit, 1).empty());
    EXPECT_EQ (DrumkitLibrary::rowLayers (kit, 2), (std::vector<DrumLayerSpec>{{0.0f, {"c.wav"}}}));
}

namespace
{
// Adds a record of the editor's callbacks to the rig. Text entries in one list show not just which
// callbacks ran but in what order.
struct SaveRig : EditorRig
{
    std::vector<juce::String> calls;

    SaveRig()
    {
        editor.onKitChosen = [this] (juce::int64, const juce::String& name) { calls.push_back ("chosen " + name); };
        editor.onKitEdited = [this] (juce::int64) { calls.push_back ("edited"); };
        editor.onKitListChanged = [this] { calls.push_back ("list changed"); };
    }

    // Opens the name dialog, checks it and answers it with `name`.
    void nameDialog (const juce::String& title, const juce::String& prompt, const juce::String& initial,
                     const juce::String& okText, const juce::String& name)
    {
        using Virodad::ThemedDialog::detail::TextInputDialogContent;
        // The caller must already have asked for the dialog; this waits until it is there. A
        // failed ASSERT leaves this helper alone, not the test that called it, which then goes on.
        auto* input = waitForDialog<TextInputDialogContent>();
        ASSERT_NE (input, nullptr);
        EXPECT_EQ (dialogTitle (input), title);
        EXPECT_EQ (input->prompt.getText(), prompt);
        EXPECT_EQ (input->editor.getText(), initial);
        EXPECT_EQ (input->okButton.getButtonText(), okText);
        input->editor.setText (name);
        input->submit();
        // Lets the message loop run, so that whatever the answer sets off has happened before the
        // caller checks it.
        VirodadTest::pumpMessages (50);
    }
};
} // namespace

TEST (BeatsEditorKits, SavingAsksBeforeReplacingAKitAndAFailedWriteSaysSo)
{
    if (!VirodadTest::prepareDesktopForWindows())
        GTEST_SKIP() << "no display for the dialogs";
    using namespace Virodad::ThemedDialog::detail;
    VirodadTest::TemporaryHome home;
    SaveRig rig;
    // Forgets the labels reported during set-up, so that the final check counts just those from
    // the steps below.
    rig.labels.clear();

    // The kit's own name is taken by the listed kit: asked, then saved as a user kit.
    rig.editor.getSaveKitButton().triggerClick();
    rig.nameDialog ("Save Drumkit", "Enter a name for the drumkit:", "Rows", "Save", "Rows");
    auto* question = waitForDialog<OkCancelDialogContent>();
    ASSERT_NE (question, nullptr);
    EXPECT_EQ (dialogTitle (question), "Drumkit Exists");
    EXPECT_EQ (question->message.getText(),
               "Rows\n\nA built-in drumkit already uses this name. Your saved copy will replace it in the drumkit list.");
    EXPECT_EQ (question->okButton.getButtonText(), "Save");
    question->finish (true);
    VirodadTest::pumpMessages (50);
    EXPECT_TRUE (DrumkitLibrary::userDrumkitExists ("Rows"));
    // The name stays "Rows", so the save is reported as an edit of the chosen kit. A save under
    // another name reports a newly chosen kit instead.
    EXPECT_EQ (rig.calls, (std::vector<juce::String>{"list changed", "edited"}));
    EXPECT_EQ (rig.editor.getKitList().getText(), "Rows");

    // Now a user kit of that name exists: asked to overwrite; cancelling saves nothing.
    rig.calls.clear();
    const auto kitFile = DrumkitLibrary::userKitFolder ("Rows").getChildFile ("drumkit.json");
    // Stands in for the saved document. An overwrite after the cancelled question would replace
    // these two characters.
    kitFile.replaceWithText ("{}");
    rig.editor.handleSaveDrumkit();
    rig.nameDialog ("Save Drumkit", "Enter a name for the drumkit:", "Rows", "Save", "Rows");
    question = waitForDialog<OkCancelDialogContent>();
    ASSERT_NE (question, nullptr);
    EXPECT_EQ (question->message.getText(), "Rows\n\nThis drumkit already exists. Overwrite it?");
    EXPECT_EQ (question->okButton.getButtonText(), "Overwrite");
    question->finish (false);
    VirodadTest::pumpMessages (50);
    EXPECT_EQ (kitFile.loadFileAsString(), "{}");
    EXPECT_TRUE (rig.calls.empty());

    // A new name saves at once and the clip's track takes the new kit.
    rig.editor.handleSaveDrumkit();
    rig.nameDialog ("Save Drumkit", "Enter a name for the drumkit:", "Rows", "Save", "Fresh Kit");
    // Looks for an open dialog without waiting: the name is not in use, so no question may appear.
    EXPECT_EQ (openDialog<OkCancelDialogContent>(), nullptr);
    EXPECT_EQ (rig.calls, (std::vector<juce::String>{"list changed", "chosen Fresh Kit"}));
    EXPECT_EQ (rig.editor.getKitList().getText(), "Fresh Kit");
    EXPECT_EQ (rig.editor.getNumRowControls(), 4);

    // A write that fails says so with the reason, and the editor shows what it showed.
    rig.calls.clear();
    // A plain file takes the place of the kit folder, which makes the write fail. Calling the save
    // by name skips the name dialog.
    DrumkitLibrary::userKitsFolder().getChildFile ("Stuck").replaceWithText ("in the way");
    rig.editor.saveDrumkitNamed ("Stuck");
    auto* failed = waitForDialog<MessageWithDetailsDialogContent>();
    ASSERT_NE (failed, nullptr);
    EXPECT_EQ (dialogTitle (failed), "Save Failed");
    EXPECT_EQ (failed->message.getText(), "Could not save the drumkit.");
    EXPECT_TRUE (failed->details.getText().isNotEmpty());
    closeMessage (failed);
    // A failed save must stop before the callbacks; "list changed" here would announce a kit that
    // was not stored.
    EXPECT_TRUE (rig.calls.empty());
    EXPECT_EQ (rig.editor.getKitList().getText(), "Fresh Kit");
    EXPECT_TRUE (rig.labels.empty()) << "no grid edit was reported";
}

// Saving refills the pattern list: an empty clip then takes the kit's "init"
// pattern, as it does when it is bound; a clip with lit steps keeps them.
TEST (BeatsEditorKits, SavingAKitGivesAnEmptyClipItsInitPattern)
{
    VirodadTest::TemporaryHome home;
    SaveRig rig;
    const auto folder = rig.kit.scratch.root.getChildFile ("Kit");
    folder.getChildFile ("patterns.json")
        .replaceWithText (R"({"patterns": [{"name": "Busy", "steps": {"Hat": "1111"}}, {"name": "Init", "steps": {"Kick": "0010"}}]})");
    // The kit is given its folder and loaded again before the engine and the clip are bound,
    // because the patterns are read from that folder.
    rig.kit.kits[0].folder = folder.getFullPathName();
    rig.engine.setKitList (rig.kit.kits);
    rig.engine.loadKit (0);
    rig.editor.setEngine (&rig.engine);
    rig.editor.bindContent (&rig.clip);
    ASSERT_EQ (rig.litSteps(), "0,1,2,3,-1") << "lit steps are kept on binding";

    rig.editor.saveDrumkitNamed ("Lit Kit");
    EXPECT_EQ (rig.litSteps(), "0,1,2,3,-1") << "lit steps are kept on a save";

    // Clears the steps, so that the next save meets a clip with nothing lit.
    rig.editor.newEmptyPattern();
    ASSERT_EQ (rig.litSteps(), "-1,-1,-1,-1,-1");
    rig.editor.saveDrumkitNamed ("Empty Kit");
    EXPECT_EQ (rig.editor.getPatternList().getText(), "Init");
    // "Init" is the second pattern in the file, so it is picked by name and not by position.
    // Kick's "0010" lights step 2, and the entries with nothing lit show -1.
    EXPECT_EQ (rig.litSteps(), "2,-1,-1,-1,-1");
    EXPECT_EQ (rig.clip.beatsStepData->patternName, "Init");
}

TEST (BeatsEditorKits, ANewKitStartsEmptyAndCannotBeSavedUntilItHasADrum)
{
    if (!VirodadTest::prepareDesktopForWindows())
        GTEST_SKIP() << "no display for the dialogs";
    using namespace Virodad::ThemedDialog::detail;
    VirodadTest::TemporaryHome home;
    SaveRig rig;

    rig.editor.getNewKitButton().triggerClick();
    rig.nameDialog ("New Drumkit", "Enter a name for the new drumkit:", "My Drumkit", "Create", "Blank");
    EXPECT_EQ (rig.engine.getNumRows(), 0);
    EXPECT_EQ (rig.editor.getNumRowControls(), 0);
    EXPECT_EQ (rig.editor.getKitList().getText(), "Blank");
    EXPECT_EQ (rig.calls, (std::vector<juce::String>{"chosen Blank"}));

    // With no rows the editor gives a message instead of asking for a name.
    rig.editor.handleSaveDrumkit();
    auto* told = waitForDialog<MessageDialogContent>();
    ASSERT_NE (told, nullptr);
    EXPECT_EQ (dialogTitle (told), "Save Drumkit");
    EXPECT_EQ (told->message.getText(), "Add at least one drum before saving the drumkit.");
    closeMessage (told);

    // With a drum it saves, under the new name by default, and loads back with its sample.
    rig.editor.addOrReplaceDrumFromFile (rig.kit.sample ("Clap.wav"), -1);
    rig.calls.clear();
    rig.editor.handleSaveDrumkit();
    rig.nameDialog ("Save Drumkit", "Enter a name for the drumkit:", "Blank", "Save", "Blank");
    // "Blank" is listed only as the new kit itself, which nothing on disk holds:
    // saved at once, no built-in kit to warn about.
    EXPECT_EQ (openDialog<OkCancelDialogContent>(), nullptr);
    // The kit keeps the name it was created with, so the save counts as an edit, as with "Rows"
    // above.
    EXPECT_EQ (rig.calls, (std::vector<juce::String>{"list changed", "edited"}));
    // Reads the kit from disk into a second engine, so neither the row nor its sample can come
    // from the editor's own state.
    auto loaded = engineOver (DrumkitLibrary::listKits(), "Blank");
    EXPECT_EQ (loaded->getRowNames(), juce::StringArray ({"Clap"}));
    EXPECT_EQ (clickFrames (*loaded), (std::vector<int>{3}));
}
