// DAWproject and Reaper files through the shell's File commands: the chosen
// file handed to the completions as the chooser would, the converter behind
// its window, and what the user sees afterwards.

#include "shell/ops/OpsShellFixture.h"
#include "shell/ops/ProjectImportKind.h"
#include "shell/ProjectLifecycleController.h"
#include "shell/ops/ProjectSampleFiles.h"
#include "shell/ops/ProjectInterchangeTexts.h"
#include "Common/AppLog.h"
#include "interchange/dawproject/DawProjectImport.h"
#include "store/actions/ClipActions.h"
#include "store/actions/ClipDataActions.h"
#include "store/actions/SelectionTransportProjectActions.h"
#include "shell/ShellMixer.h"
#include "shell/ShellTitleBar.h"
#include "rack/RackTabComponent.h"
#include "arrangement/view/TracksArrangementPanel.h"

#include <gtest/gtest.h>

namespace
{
using Kind = AppShell::ProjectImportKind;

// Each command here finishes asynchronously, so a test starts one, pumps messages until the state
// or a message shows the result, and only then checks it. The fixture records the shell's
// messages, which lets a test check both that a failure was reported and that a success stayed
// silent.
class ProjectInterchangeShell : public VirodadTest::OpsShellFixture
{
protected:
    // Title first, text second, in order of arrival. Tests with several cases clear the list
    // before each one, because front() would otherwise still return an earlier case's message.
    std::vector<std::pair<juce::String, juce::String>> messages;
    void SetUp() override
    {
        // The base set-up runs first because the hook is placed on the shell it provides.
        OpsShellFixture::SetUp();
        shell->shellMessageHook = [this] (const juce::String& t, const juce::String& m) { messages.emplace_back (t, m); };
    }
    // Only builds the path an import is expected to open, without creating or checking anything:
    // "Song One" gives Song One/Song One.kelv under the projects folder.
    juce::File nativeFileInProjects (const juce::String& folderName) const
    {
        return shell->resolveProjectsFolder().getChildFile (folderName).getChildFile (folderName + ".kelv");
    }
    // A track "Lead" with one notes clip, written through the export command.
    juce::File exportLeadProject (const juce::File& chosen)
    {
        auto& store = shell->getStore();
        const int track = addTrack (VirodadStore::TrackState::Type::Instrument);
        store.dispatch (VirodadStore::SetTrackNameAction{track, "Lead", VirodadStore::makeActionUndoInfo ("Rename track", true, false)});
        VirodadStore::CreateContentAction create;
        create.trackIndex = track;
        create.lengthBeats = 4.0;
        create.name = "Riff";
        // The id is drawn before the clip is created so that the notes action below can address
        // the same clip.
        create.contentId = store.nextEntityId();
        create.undo = VirodadStore::makeActionUndoInfo ("Create clip", true, false);
        store.dispatch (create);
        store.dispatch (VirodadStore::SetContentNotesAction{
            create.contentId, juce::JSON::parse (R"([{"note": 64, "velocity": 100, "start": 1, "duration": 0.5}])"),
            VirodadStore::makeActionUndoInfo ("Edit notes", true, true)});
        // The status label is the sign that the export has ended. The wait uses EXPECT because
        // this helper returns a value, and gtest's ASSERT macros work only in functions that
        // return void.
        shell->completeDawProjectExportChoice (chosen);
        EXPECT_TRUE (VirodadTest::pumpMessagesUntil ([&] { return shell->getStatusLabel().getText().startsWith ("Exported: "); }));
        // The export swaps the chosen extension, so the caller gets the path that was really
        // written: "Song One.txt" comes back as "Song One.dawproject".
        return chosen.withFileExtension (".dawproject");
    }
};

// Follows one clip out to an archive and back in, then imports the same archive again to see how a
// taken project name is handled.
TEST_F (ProjectInterchangeShell, AnExportWritesAnArchiveThatImportsBackAsTheOpenProject)
{
    // The save name's other extension is replaced.
    const auto archive = exportLeadProject (home.getChildFile ("Song One.txt"));
    EXPECT_EQ (shell->getStatusLabel().getText(), "Exported: Song One.dawproject");
    ASSERT_TRUE (archive.existsAsFile());
    EXPECT_FALSE (home.getChildFile ("Song One.txt").exists());

    // With the open track renamed, a track called "Lead" found after the import has to come from
    // the archive and not from the project that was open before.
    shell->getStore().dispatch (VirodadStore::SetTrackNameAction{0, "Changed", VirodadStore::makeActionUndoInfo ("Rename track", true, false)});
    shell->completeProjectImportChoice (Kind::dawProject, archive);
    const auto imported = nativeFileInProjects ("Song One");
    // The changed file path shows that the imported project is the open one. An ASSERT is needed,
    // since the checks below would otherwise read the old project.
    ASSERT_TRUE (VirodadTest::pumpMessagesUntil ([&] { return shell->getStore().getState().filePath == imported.getFullPathName(); }));
    const auto& state = shell->getStore().getState();
    // Searched by name, so the test does not depend on the position the import gives the track.
    const auto lead = std::find_if (state.tracks.begin(), state.tracks.end(), [] (const auto& t) { return t.name == "Lead"; });
    // These checks come in the order in which the values are used: the iterator, the single clip
    // id, the clip pointer and the single note each have to hold before the next line reads
    // through them.
    ASSERT_NE (lead, state.tracks.end());
    ASSERT_EQ (lead->contentIds.size(), 1u);
    const auto* clip = state.findContent (lead->contentIds.front());
    ASSERT_NE (clip, nullptr);
    ASSERT_EQ (clip->notesData.size(), 1);
    EXPECT_EQ ((int) clip->notesData[0]["note"], 64);
    // The streamed part is evaluated only when the expectation fails, which is when the list has
    // an entry, so front() is never called on an empty list.
    EXPECT_TRUE (messages.empty()) << messages.front().second;

    // A second import of the same file gets a folder of its own.
    shell->completeProjectImportChoice (Kind::dawProject, archive);
    // The folder "Song One" is taken by the first import, so the second one counts on from two.
    // The wait itself is the check: it fails if that folder name never appears.
    EXPECT_TRUE (VirodadTest::pumpMessagesUntil (
        [&] { return juce::File (shell->getStore().getState().filePath).getParentDirectory().getFileName() == "Song One (2)"; }));
}

// Covers three ways to fail: an archive that is no zip, a Reaper file with no content and a file
// that does not exist. All of them have to end in the same message title with a text that is not
// empty.
TEST_F (ProjectInterchangeShell, FailedImportsSayWhyAndLeaveTheOpenProject)
{
    const auto garbage = home.getChildFile ("broken.dawproject");
    garbage.replaceWithText ("not a zip");
    const auto emptyRpp = home.getChildFile ("empty.rpp");
    emptyRpp.replaceWithText ("");
    // A copy, not a reference into the state, so a project opened by mistake would show up as a
    // difference.
    const auto pathBefore = shell->getStore().getState().filePath;
    const struct
    {
        Kind kind;
        juce::File file;
    } cases[] = {{Kind::dawProject, garbage}, {Kind::reaper, emptyRpp}, {Kind::reaper, home.getChildFile ("missing.rpp")}};
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.file.getFileName());
        // Without this the wait below would end at once on the previous case's message.
        messages.clear();
        shell->completeProjectImportChoice (c.kind, c.file);
        ASSERT_TRUE (VirodadTest::pumpMessagesUntil ([&] { return !messages.empty(); }));
        EXPECT_EQ (messages.front().first, "Import Failed");
        EXPECT_TRUE (messages.front().second.isNotEmpty());
        // The message alone does not prove that nothing opens after it. Pumping a little longer
        // gives a late open the chance to happen before the path is compared.
        VirodadTest::pumpMessages (100);
        EXPECT_EQ (shell->getStore().getState().filePath, pathBefore);
    }
}

// The cancel concerns what the user sees, not the conversion itself: the converter may still write
// its project file, but the shell must neither open it nor report anything.
TEST_F (ProjectInterchangeShell, AnImportCancelledWhileItRunsOpensAndShowsNothing)
{
    const auto archive = exportLeadProject (home.getChildFile ("Cancelled.dawproject"));
    const auto pathBefore = shell->getStore().getState().filePath;
    // The test pumps no messages between this start and the closing of the window, so the cancel
    // comes before it lets any completion message through.
    shell->completeProjectImportChoice (Kind::dawProject, archive);
    // Closing the progress window is the user's cancel.
    for (int i = juce::TopLevelWindow::getNumTopLevelWindows(); --i >= 0;)
        if (auto* w = juce::TopLevelWindow::getTopLevelWindow (i); w != nullptr && w->getName() == "Import DAW Project")
            w->setVisible (false);
    // The expected outcome is that nothing happens, which gives no condition to wait for, so the
    // messages are pumped for a fixed time instead.
    VirodadTest::pumpMessages (400);
    EXPECT_EQ (shell->getStore().getState().filePath, pathBefore);
    EXPECT_TRUE (messages.empty());
    // Proves that the quiet result comes from the cancel. Had the converter not run at all, the
    // two checks above would pass as well.
    EXPECT_TRUE (nativeFileInProjects ("Cancelled").existsAsFile()) << "the converter ran to its end";
}

// The proposed name follows the project title, with two different fallbacks: an empty title gives
// "song", while a title of nothing but question marks gives "project".
TEST_F (ProjectInterchangeShell, TheExportProposesTheProjectNameInItsFolder)
{
    const auto projects = shell->resolveProjectsFolder();
    const struct
    {
        const char* title;
        const char* expected;
    } cases[] = {{"", "song.dawproject"}, {"???", "project.dawproject"}, {"My Tune", "My Tune.dawproject"}};
    for (const auto& c : cases)
    {
        VirodadStore::SetProjectMetadataAction title;
        title.projectTitle = c.title;
        title.undo = VirodadStore::makeActionUndoInfo ("Project info", true, false);
        shell->getStore().dispatch (title);
        const auto proposed = shell->defaultDawProjectExportFile();
        EXPECT_EQ (proposed.getFileName(), c.expected) << c.title;
        // The folder is the same for each title, so a title can change the file name but not the
        // place.
        EXPECT_EQ (proposed.getParentDirectory(), projects);
    }
    // The proposed folder has to exist on disk and not just as a path.
    EXPECT_TRUE (projects.isDirectory());
}

// The notes sort warnings by their wording, whatever the case of the letters: "Instrument" and
// "EFFECT" both count as devices, "Automation" and "automation" both as automation lanes. A
// warning that fits no group becomes an "other item", groups with no warnings are left out, and a
// count of one takes the singular.
TEST (ProjectInterchangeTexts, ImportNotesCountEachKindOfWarning)
{
    // The ending is the same for every count, so the cases below spell out only the part that
    // varies.
    const juce::String tail = ".\nNotes, audio, matched plugins and automation were imported; anything unmatched loads at a default.";
    const struct
    {
        juce::StringArray warnings;
        juce::String expected;
    } cases[] = {
        {{"Could not extract media 'a.wav' - that clip will be silent."}, "1 item could not be fully imported (1 media file)"},
        {{"Device 'Comp' has no match", "Automation of Volume skipped", "automation of pan skipped"},
         "3 items could not be fully imported (1 device, 2 automation lanes)"},
        {{"Something odd", "Instrument 'X' unmatched", "EFFECT 'Y' unmatched", "Could not extract media 'b'"},
         "4 items could not be fully imported (2 devices, 1 media file, 1 other item)"},
    };
    // In the last case the four warnings split into two devices, one media file and one other
    // item, and the groups add up to the total at the front.
    for (const auto& c : cases)
        EXPECT_EQ (Virodad::dawProjectImportNotes (c.warnings), c.expected + tail);
    // The Reaper import and the export get a bare number instead of the warnings, so their texts
    // cannot name groups and use "item(s)" for one as well as for several.
    EXPECT_EQ (Virodad::reaperImportNotes (2), "2 item(s) were not fully imported. Notes, audio, tempo, markers and volume/pan "
                                               "automation were imported; FX chains load at defaults.");
    EXPECT_EQ (Virodad::dawProjectExportNotes (1), "1 item(s) were not fully exported. Internal instruments/effects and plugin "
                                                   "state have no dawproject equivalent.");
}
} // namespace

#include "widgets/GuardableDialogWindow.h"
#include "widgets/ThemedDialogContents.h"

namespace
{
// Finds the open question by type and not by title: both the window and its content have to match,
// so other windows are passed over. The result is null when no question is open. The dialog keeps
// ownership, so the pointer must not be used once the question has closed.
Virodad::ThemedDialog::detail::OkCancelDialogContent* openQuestion()
{
    for (int i = juce::TopLevelWindow::getNumTopLevelWindows(); --i >= 0;)
        if (auto* w = dynamic_cast<Virodad::ThemedDialog::GuardableDialogWindow*> (juce::TopLevelWindow::getTopLevelWindow (i)))
            if (auto* c = dynamic_cast<Virodad::ThemedDialog::detail::OkCancelDialogContent*> (w->getContentComponent()))
                return c;
    return nullptr;
}

// An import waits for an unconfirmed cloud save only when the user says so.
TEST_F (ProjectInterchangeShell, AnUnconfirmedCloudSaveIsAskedAboutBeforeAnImportGoesOn)
{
    // Counts how often the guarded action has run, which shows a missing run as well as a double
    // one.
    int ran = 0;
    shell->guardUnconfirmedCloudSave ([&] { ++ran; });
    EXPECT_EQ (ran, 1) << "no cloud session: at once";

    // The hook reads this variable by reference, so its value decides at each call whether a save
    // counts as unconfirmed.
    bool uploading = true;
    shell->isCloudSaveUnconfirmed = [&] { return uploading; };
    // "Wait" comes first, so the count is still 1 when the second round starts and "Open anyway"
    // has to bring it to exactly 2.
    for (const bool openAnyway : {false, true})
    {
        SCOPED_TRACE (openAnyway ? "Open anyway" : "Wait");
        shell->guardUnconfirmedCloudSave ([&] { ++ran; });
        ASSERT_TRUE (VirodadTest::pumpMessagesUntil ([] { return openQuestion() != nullptr; }, 3000));
        auto* question = openQuestion();
        EXPECT_EQ (question->message.getText(), "Your last \"Save to Cloud\" hasn't finished uploading yet. Opening "
                                                "another project now may discard it.\n\nOpen anyway?");
        EXPECT_EQ (question->okButton.getButtonText(), "Open anyway");
        EXPECT_EQ (question->cancelButton.getButtonText(), "Wait");
        // While the question is open the action has not run again; the 1 is left from the call
        // without a cloud session.
        EXPECT_EQ (ran, 1);
        question->finish (openAnyway);
        EXPECT_EQ (ran, 1) << "never from inside the dialog's own callback";
        // For "Wait" the count is already right, so only the closing of the dialog ends this wait;
        // for "Open anyway" the action must have run too. The extra pumping after it would reveal
        // a second or unwanted run.
        VirodadTest::pumpMessagesUntil ([&] { return openQuestion() == nullptr && ran == (openAnyway ? 2 : 1); }, 3000);
        VirodadTest::pumpMessages (20);
        EXPECT_EQ (ran, openAnyway ? 2 : 1);
    }

    // The import command asks first and opens no chooser while the user waits.
    shell->getMainCommands().execute ("file.importDawproject");
    // The command has to reach the question first. This also makes sure the pointer used below is
    // not null.
    ASSERT_TRUE (VirodadTest::pumpMessagesUntil ([] { return openQuestion() != nullptr; }, 3000));
    EXPECT_FALSE (shell->isFileChooserActive());
    openQuestion()->finish (false);
    VirodadTest::pumpMessagesUntil ([] { return openQuestion() == nullptr; }, 3000);
    // Checked once more after the refusal, because a chooser could also open by mistake when the
    // dialog closes.
    EXPECT_FALSE (shell->isFileChooserActive());
    uploading = false;
}
} // namespace

namespace
{
// Every file under the folder, however deep.
juce::StringArray filesBelow (const juce::File& folder)
{
    // The paths are absolute and come in the order of the directory search, so a caller that
    // expects more than one file has to sort them. A folder that does not exist gives an empty
    // list.
    juce::StringArray out;
    for (const auto& f : folder.findChildFiles (juce::File::findFiles, true))
        out.add (f.getFullPathName());
    return out;
}

// An item whose media is a device that never ends: the import refuses it, and
// opening the imported project copies nothing of it anywhere, neither into
// the storage of the project open before nor into the new one's.
TEST_F (ProjectInterchangeShell, MediaThatIsNoRegularFileIsNeverCopied)
{
    // A take in the open project's storage, so that storage stays (an empty one is removed).
    juce::AudioBuffer<float> take (1, 480);
    // JUCE does not zero a new buffer, so it is cleared to write defined silence: 480 samples at
    // 48000 Hz, or 10 ms.
    take.clear();
    const auto kept = shell->getProjectSampleFiles().writeProjectSampleFile ("Take", take, 48000.0, 16);
    ASSERT_TRUE (kept.existsAsFile());
    // Noted before the import, because the same getter returns another folder once the imported
    // project is open.
    const auto previousStorage = shell->getProjectStorage().getProjectFolder();
    ASSERT_TRUE (kept.isAChildOf (previousStorage));
    const auto rpp = home.getChildFile ("in/Device.rpp");
    rpp.getParentDirectory().createDirectory();
    // A small project with one track and one item. The device's path is the only media it names,
    // so any additional file found later must have come from it.
    rpp.replaceWithText ("<REAPER_PROJECT 0.1 \"6.0\" 0\n  TEMPO 120 4 4\n  <TRACK\n    NAME Dev\n    <ITEM\n"
                         "      POSITION 0\n      LENGTH 2\n      <SOURCE WAVE\n        FILE \"/dev/zero\"\n      >\n    >\n  >\n>\n");
    shell->completeProjectImportChoice (Kind::reaper, rpp);
    const auto imported = nativeFileInProjects ("Device");
    // Both conditions matter: the path tells which project is open, and isLoading() tells that its
    // loading has ended. The folders are compared only after that, when a copy made during loading
    // would be there.
    ASSERT_TRUE (VirodadTest::pumpMessagesUntil (
        [&] { return shell->getStore().getState().filePath == imported.getFullPathName() && !shell->getProjectController().isLoading(); },
        20000));
    VirodadTest::pumpMessages (20);

    // The old storage must hold exactly the take written above; on failure the whole folder is
    // listed.
    EXPECT_EQ (filesBelow (previousStorage.getChildFile ("Samples")), juce::StringArray (kept.getFullPathName()))
        << filesBelow (previousStorage).joinIntoString ("\n");
    const auto storage = shell->getProjectStorage().getProjectFolder();
    EXPECT_NE (storage, previousStorage) << "an opened project gets a storage of its own";
    EXPECT_TRUE (filesBelow (storage.getChildFile ("Samples")).isEmpty()) << filesBelow (storage).joinIntoString ("\n");
    // The imported project's own folder holds its .kelv file and nothing beside it.
    EXPECT_EQ (filesBelow (imported.getParentDirectory()), juce::StringArray (imported.getFullPathName()));

    // Asked directly, the sample list copies no device either.
    EXPECT_EQ (shell->getProjectSampleFiles().importSample (juce::File ("/dev/zero")), juce::File());
    EXPECT_TRUE (filesBelow (storage.getChildFile ("Samples")).isEmpty());
}
} // namespace

#include "interchange/DawProjectTestArchives.h"

namespace
{
// A project.xml with a DOCTYPE, as the format's own schema and tools accept
// it, is read; one that declares entities or names an outside DTD is refused
// with its own reason, and the open project stays.
TEST_F (ProjectInterchangeShell, ADoctypeIsReadAndEntitiesOrAnOutsideDtdAreRefusedWithTheirOwnReason)
{
    // The same valid body follows each prolog, so the DOCTYPE alone decides the outcome. The body
    // uses no entity, which means that declaring one is enough for a refusal.
    const juce::String body = "<Project version=\"1.0\"><Structure><Track id=\"t7\" name=\"Lead\" contentType=\"notes\">"
                              "<Channel role=\"regular\"/></Track></Structure><Arrangement/></Project>";
    // The outside file really exists, so a refusal cannot be explained by a missing target.
    const juce::String secret = home.getChildFile ("secret.txt").getFullPathName();
    home.getChildFile ("secret.txt").replaceWithText ("private");
    const struct
    {
        // Also names the archive and therefore the imported project's folder, so the names must
        // differ between the cases.
        const char* name;
        juce::String prolog;
        const char* refusal; // empty: the project opens
    } cases[] = {
        {"Plain", "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<!DOCTYPE Project>\n", ""},
        {"Commented", "<?xml version=\"1.0\"?><!-- written by hand -->\r\n<!DOCTYPE Project >", ""},
        {"Declared", "<!DOCTYPE Project [\n  <!ELEMENT Project ANY>\n  <!ATTLIST Project version CDATA #REQUIRED>\n]>", ""},
        {"Entities", "<?xml version=\"1.0\"?><!DOCTYPE Project [<!ENTITY a \"&b;&b;\"><!ENTITY b \"Lead\">]>",
         "project.xml declares entities in its DOCTYPE and was not read (entities are not expanded)."},
        {"Parameter", "<!DOCTYPE Project [<!ENTITY % p SYSTEM \"file://" + secret + "\"> %p;]>",
         "project.xml declares entities in its DOCTYPE and was not read (entities are not expanded)."},
        {"Outside", "<!DOCTYPE Project SYSTEM \"file://" + secret + "\">",
         "project.xml names an outside DTD and was not read (outside files are not fetched)."},
        {"Public", "<!DOCTYPE Project PUBLIC \"-//x//y\" \"http://127.0.0.1:9/p.dtd\">",
         "project.xml names an outside DTD and was not read (outside files are not fetched)."},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        messages.clear();
        const auto archive = home.getChildFile (juce::String (c.name) + ".dawproject");
        DawProjectTest::writeZip (archive, {{"project.xml", DawProjectTest::textBytes (c.prolog + body)}});
        const auto pathBefore = shell->getStore().getState().filePath;
        shell->completeProjectImportChoice (Kind::dawProject, archive);
        // An empty refusal selects the branch for a project that opens; any other text must match
        // the message exactly.
        if (juce::String (c.refusal).isEmpty())
        {
            const auto imported = nativeFileInProjects (c.name);
            // If the project does not open, the output shows the first message received, or an
            // empty text when there was none.
            ASSERT_TRUE (VirodadTest::pumpMessagesUntil (
                [&] { return shell->getStore().getState().filePath == imported.getFullPathName() && !shell->getProjectController().isLoading(); },
                10000))
                << (messages.empty() ? juce::String() : messages.front().second);
            const auto& tracks = shell->getStore().getState().tracks;
            EXPECT_TRUE (std::any_of (tracks.begin(), tracks.end(), [] (const auto& t) { return t.name == "Lead"; }));
            EXPECT_TRUE (messages.empty()) << messages.front().second;
            continue;
        }
        ASSERT_TRUE (VirodadTest::pumpMessagesUntil ([&] { return !messages.empty(); }, 10000));
        EXPECT_EQ (messages.front().first, "Import Failed");
        EXPECT_EQ (messages.front().second, c.refusal);
        VirodadTest::pumpMessages (50);
        EXPECT_EQ (shell->getStore().getState().filePath, pathBefore);
        // A refusal comes before anything is written: not even a project file is left behind under
        // the case's name.
        EXPECT_FALSE (nativeFileInProjects (c.name).exists());
    }
}

// A Reaper project whose items name a system file and text dressed as a WAV:
// neither is copied anywhere, on import or when the imported project opens,
// both are named in the import report, and the real audio beside them is.
TEST_F (ProjectInterchangeShell, OnlyFilesThatReadAsAudioAreCopiedFromAnImportedProject)
{
    // Plain text without an extension, outside the project's folder and named by its full path in
    // the project file.
    const auto users = home.getChildFile ("system/users");
    users.getParentDirectory().createDirectory();
    ASSERT_TRUE (users.replaceWithText ("root:x:0:0:root:/root:/bin/bash\nuser:x:1000:1000::/home/user:/bin/sh\n"));
    const auto rpp = home.getChildFile ("in/Mixed.rpp");
    rpp.getParentDirectory().getChildFile ("Media").createDirectory();
    // It has the right extension and even starts with the letters RIFF, so a check of the name or
    // of the first four bytes would let it through.
    const auto disguised = rpp.getParentDirectory().getChildFile ("Media/notes.wav");
    ASSERT_TRUE (disguised.replaceWithText ("RIFF but not really a wave file at all, just words"));
    const auto wav = DawProjectTest::wavBytes (0.5f, 4410, 44100.0);
    ASSERT_TRUE (rpp.getParentDirectory().getChildFile ("Media/kick.wav").replaceWithData (wav.getData(), wav.getSize()));
    // Builds one item block for each file. The two Media paths are written with backslashes, as a
    // project saved on Windows has them, so the import has to resolve them to the files created
    // above with forward slashes.
    const auto item = [] (const juce::String& position, const juce::String& file)
    {
        return "    <ITEM\n      POSITION " + position + "\n      LENGTH 1\n      <SOURCE WAVE\n        FILE \"" + file
               + "\"\n      >\n    >\n";
    };
    rpp.replaceWithText ("<REAPER_PROJECT 0.1 \"6.0\" 0\n  TEMPO 120 4 4\n  <TRACK\n    NAME Mixed\n"
                         + item ("0", users.getFullPathName()) + item ("1", "Media\\notes.wav")
                         + item ("2", "Media\\kick.wav") + "  >\n>\n");

    // The log goes to a file of its own for the length of the import, so the checks below see only
    // what this import wrote.
    const auto sharedLog = Virodad::AppLog::getLogFile();
    const auto ownLog = home.getChildFile ("reaper-import.log");
    Virodad::AppLog::setLogFile (ownLog);
    shell->completeProjectImportChoice (Kind::reaper, rpp);
    const auto imported = nativeFileInProjects ("Mixed");
    // The result is kept and asserted later: an ASSERT here would leave the test on failure before
    // the shared log is set back.
    const bool opened = VirodadTest::pumpMessagesUntil (
        [&] { return shell->getStore().getState().filePath == imported.getFullPathName() && !shell->getProjectController().isLoading(); },
        20000);
    VirodadTest::pumpMessages (20);
    Virodad::AppLog::setLogFile (sharedLog);
    ASSERT_TRUE (opened);

    // The new folder holds the project and the one audio file.
    auto inFolder = filesBelow (imported.getParentDirectory());
    // Sorting makes the comparison independent of the directory order. It is case-sensitive, so
    // "Mixed.kelv" comes before "kick.wav", as in the expected list.
    inFolder.sort (false);
    EXPECT_EQ (inFolder, juce::StringArray (imported.getFullPathName(), imported.getParentDirectory().getChildFile ("kick.wav").getFullPathName()));
    // The opened project's storage copies the audio and nothing else.
    const auto storage = shell->getProjectStorage().getProjectFolder();
    // Comparing the content catches the system file even when it was copied under another name;
    // the disguised file is looked for by its name.
    for (const auto& path : filesBelow (storage))
    {
        const juce::File copied (path);
        EXPECT_NE (copied.loadFileAsString(), users.loadFileAsString()) << path;
        EXPECT_NE (copied.getFileName(), "notes.wav") << path;
    }
    // The log quotes each refused file as the project wrote it, one with its full path and the
    // other with its backslash.
    const auto log = ownLog.loadFileAsString();
    EXPECT_TRUE (log.contains ("'" + users.getFullPathName() + "'")) << log;
    EXPECT_TRUE (log.contains ("'Media\\notes.wav'")) << log;
    ASSERT_FALSE (messages.empty());
    EXPECT_EQ (messages.back().first, "Import Notes");

    // Asked directly, the sample list copies neither either.
    EXPECT_EQ (shell->getProjectSampleFiles().importSample (users).getFullPathName(), juce::String());
    EXPECT_EQ (shell->getProjectSampleFiles().importSample (disguised).getFullPathName(), juce::String());
    // The storage is listed again, since the direct calls above could have added files after the
    // first pass.
    for (const auto& path : filesBelow (storage))
        EXPECT_NE (juce::File (path).loadFileAsString(), users.loadFileAsString()) << path;
}
} // namespace
