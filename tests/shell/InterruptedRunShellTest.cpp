#include "ShellMaker.h"
#include "widgets/CommandSet.h"
#include "app/StartupOptions.h"
#include "shell/ProjectLifecycleController.h"
#include "shell/ops/AutosaveBackups.h"

#include "shell/ops/ClipArchive.h"
#include "shell/ops/ProjectStorage.h"
#include "shell/ops/StorageSessions.h"
#include "support/MessagePump.h"
#include "widgets/ThemedDialogContents.h"
#include "rack/RackTabComponent.h"
#include "editors/sample/SampleEditorContainer.h"

#include <gtest/gtest.h>

// What a run that was killed leaves behind, met by the next start of the
// program as a user starts it; and what a clean run leaves for the next.
namespace
{
using VirodadTest::pumpMessages;
using VirodadTest::pumpMessagesUntil;
namespace Dialogs = Virodad::ThemedDialog::detail;

// The open dialog windows of one title and content kind.
template <typename Content>
std::vector<Content*> dialogsTitled (const juce::String& title)
{
    std::vector<Content*> found;
    for (int i = juce::TopLevelWindow::getNumTopLevelWindows(); --i >= 0;)
        if (auto* w = dynamic_cast<juce::DocumentWindow*> (juce::TopLevelWindow::getTopLevelWindow (i)))
            if (auto* c = dynamic_cast<Content*> (w->getContentComponent()); c != nullptr && w->getName() == title)
                found.push_back (c);
    return found;
}

// No process has this id: above the kernel's largest.
constexpr int goneProcess = 0x3ffffff0;

juce::String projectWithTracks (std::initializer_list<const char*> names, const juce::String& contents = "[]")
{
    juce::String tracks;
    int index = 0;
    for (const auto* name : names)
    {
        tracks << (index > 0 ? ", " : "") << R"({"trackId": )" << (90 - index * 7) << R"(, "index": )" << index
               << R"(, "type": 0, "name": ")" << name << R"(", "contentIds": []})";
        ++index;
    }
    return R"({"version": 1, "projectTitle": "Song", "global": {"bpm": 101.0}, "tracks": [)" + tracks
           + R"(], "contents": )" + contents + "}";
}

class InterruptedRun : public VirodadTest::ShellHomeFixture
{
protected:
    // Each start a program of its own: engine, devices, shell and window.
    std::unique_ptr<HostAudioProcessor> engine;
    std::unique_ptr<juce::AudioDeviceManager> devices;
    std::unique_ptr<AppShell> shell;
    std::unique_ptr<juce::DocumentWindow> window;
    juce::File root, project;

    void SetUp() override
    {
        ShellHomeFixture::SetUp();
        if (!VirodadTest::prepareDesktopForWindows())
            GTEST_SKIP() << "no display";
        root = Virodad::ProjectStorage::defaultProjectsFolder();
        root.createDirectory();
        project = home.getChildFile ("song.kelv");
    }

    void start (bool testMode, const juce::File& open = {})
    {
        engine = std::make_unique<HostAudioProcessor>();
        devices = std::make_unique<juce::AudioDeviceManager>();
        shell = VirodadTest::makeShell (*engine, *devices, testMode, Virodad::GpuStartupOverride::none, {},
                                        open == juce::File() ? juce::String() : open.getFullPathName());
        window = std::make_unique<juce::DocumentWindow> ("Virodad", juce::Colours::black, 0, true);
        window->setContentNonOwned (shell.get(), false);
        window->setBounds (0, 0, 1200, 800);
        window->setVisible (true);
    }

    // The window closed and the shell gone, as a clean quit leaves them.
    void quit()
    {
        juce::ModalComponentManager::getInstance()->cancelAllModalComponents();
        // Open questions and messages answered, as a user closes them.
        for (int i = juce::TopLevelWindow::getNumTopLevelWindows(); --i >= 0;)
            if (auto* w = dynamic_cast<juce::DocumentWindow*> (juce::TopLevelWindow::getTopLevelWindow (i)))
            {
                if (auto* q = dynamic_cast<Dialogs::OkCancelDialogContent*> (w->getContentComponent()))
                    q->cancelButton.triggerClick();
                else if (auto* m = dynamic_cast<Dialogs::MessageDialogContent*> (w->getContentComponent()))
                    m->okButton.triggerClick();
            }
        pumpMessages (50);
        if (window != nullptr)
            window->clearContentComponent();
        window.reset();
        shell.reset();
        pumpMessages (20);
        devices.reset();
        engine.reset();
    }

    void TearDown() override
    {
        quit();
        ShellHomeFixture::TearDown();
    }

    // What a killed run leaves in its storage folder `name` for the project:
    // its marker still says running, and two backups made after the project's
    // last save, the newest with the track "Unsaved Vox". Gives the newest.
    juce::File leaveKilledRun (const juce::String& name, juce::Time savedAt)
    {
        const auto left = root.getChildFile (name);
        for (const auto* sub : {"Samples", "Clips", "Backups"})
            left.getChildFile (sub).createDirectory();
        EXPECT_TRUE ((Virodad::StorageSession{goneProcess, true, project.getFullPathName()}.write (left)));
        const auto backups = left.getChildFile ("Backups");
        const auto earlier = backups.getChildFile ("2026-01-01_10-02-00.kelv");
        const auto newest = backups.getChildFile ("2026-01-01_10-05-00.kelv");
        EXPECT_TRUE (earlier.replaceWithText (projectWithTracks ({"Keys", "Half Done"})));
        EXPECT_TRUE (newest.replaceWithText (projectWithTracks ({"Keys", "Unsaved Vox"})));
        earlier.setLastModificationTime (savedAt + juce::RelativeTime::minutes (2));
        newest.setLastModificationTime (savedAt + juce::RelativeTime::minutes (5));
        return newest;
    }

    Dialogs::OkCancelDialogContent* recoveryQuestion()
    {
        Dialogs::OkCancelDialogContent* question = nullptr;
        pumpMessagesUntil (
            [&]
            {
                const auto open = dialogsTitled<Dialogs::OkCancelDialogContent> ("Recover Unsaved Work");
                question = open.empty() ? nullptr : open.front();
                return question != nullptr;
            },
            5000);
        return question;
    }

    // The backup's tracks are in, with no project file behind them.
    bool loadedAsUnsavedWork()
    {
        return pumpMessagesUntil (
            [&]
            {
                const auto& state = shell->getStore().getState();
                return !shell->getProjectController().isLoading() && state.tracks.size() == 2
                       && state.tracks[1].name == "Unsaved Vox" && state.filePath.isEmpty() && state.isDirty;
            });
    }

    bool loaded (const juce::File& file)
    {
        return pumpMessagesUntil (
            [&]
            {
                return !shell->getProjectController().isLoading()
                       && shell->getStore().getState().filePath == file.getFullPathName();
            });
    }
};

TEST_F (InterruptedRun, TheNewestUnsavedBackupIsOfferedOnceAndOpensBesideTheProject)
{
    const auto savedAt = juce::Time::getCurrentTime() - juce::RelativeTime::minutes (30);
    ASSERT_TRUE (project.replaceWithText (projectWithTracks ({"Keys"})));
    project.setLastModificationTime (savedAt);

    // The killed run: its marker still says running, two backups after the
    // save and the temporary of a third the kill cut short.
    const auto left = root.getChildFile ("2026-01-01_10_00_00_project");
    for (const auto* sub : {"Samples", "Clips", "Backups"})
        left.getChildFile (sub).createDirectory();
    ASSERT_TRUE ((Virodad::StorageSession{goneProcess, true, project.getFullPathName()}.write (left)));
    const auto backups = left.getChildFile ("Backups");
    const auto earlier = backups.getChildFile ("2026-01-01_10-02-00.kelv");
    const auto newest = backups.getChildFile ("2026-01-01_10-05-00.kelv");
    ASSERT_TRUE (earlier.replaceWithText (projectWithTracks ({"Keys", "Half Done"})));
    ASSERT_TRUE (newest.replaceWithText (projectWithTracks ({"Keys", "Unsaved Vox"})));
    earlier.setLastModificationTime (savedAt + juce::RelativeTime::minutes (2));
    newest.setLastModificationTime (savedAt + juce::RelativeTime::minutes (5));
    const auto cut = backups.getChildFile ("2026-01-01_10-06-00.kelv.tmp");
    ASSERT_TRUE (cut.replaceWithText (R"({"version": 1, "tra)"));

    start (false);
    ASSERT_TRUE (pumpMessagesUntil ([] { return !dialogsTitled<Dialogs::OkCancelDialogContent> ("Recover Unsaved Work").empty(); },
                                    5000))
        << "no recovery was offered";
    auto* question = dialogsTitled<Dialogs::OkCancelDialogContent> ("Recover Unsaved Work").front();
    const auto text = question->message.getText();
    EXPECT_TRUE (text.contains ("\"song.kelv\"")) << text;
    EXPECT_TRUE (text.contains ((savedAt + juce::RelativeTime::minutes (5)).formatted ("%H:%M:%S"))) << text;
    EXPECT_TRUE (text.contains (newest.getFullPathName())) << text;
    EXPECT_FALSE (cut.exists()) << "the cut-short temporary stays";

    question->okButton.triggerClick();
    ASSERT_TRUE (loadedAsUnsavedWork());
    const auto& state = shell->getStore().getState();
    ASSERT_EQ (state.tracks.size(), 2u);
    EXPECT_EQ (state.tracks[1].name, "Unsaved Vox");
    // Both files kept as they were.
    EXPECT_EQ (project.loadFileAsString(), projectWithTracks ({"Keys"}));
    EXPECT_TRUE (earlier.existsAsFile());

    // The next start asks nothing more about that run.
    quit();
    start (false);
    pumpMessages (300);
    EXPECT_TRUE (dialogsTitled<Dialogs::OkCancelDialogContent> ("Recover Unsaved Work").empty());
}

// The opened backup is unsaved work: the title says so, and the first save
// asks where, starting at the project's own file, never in the backups
// folder, where every backup stays as it was written.
TEST_F (InterruptedRun, ARecoveredBackupIsUnsavedWorkWhoseFirstSaveAsksWhereStartingAtItsProject)
{
    const auto savedAt = juce::Time::getCurrentTime() - juce::RelativeTime::minutes (30);
    ASSERT_TRUE (project.replaceWithText (projectWithTracks ({"Keys"})));
    project.setLastModificationTime (savedAt);
    const auto newest = leaveKilledRun ("2026-01-01_10_00_00_project", savedAt);
    const auto backups = newest.getParentDirectory();
    const auto backupsBefore = backups.findChildFiles (juce::File::findFiles, false, "*").size();
    const auto backupText = newest.loadFileAsString();

    start (false);
    auto* question = recoveryQuestion();
    ASSERT_NE (question, nullptr) << "no recovery was offered";
    question->okButton.triggerClick();
    ASSERT_TRUE (loadedAsUnsavedWork()) << shell->getStore().getState().filePath;
    EXPECT_EQ (shell->getProjectController().getCurrentProjectFile(), juce::File());
    EXPECT_TRUE (pumpMessagesUntil ([&] { return window->getName().endsWith (" *"); }, 3000)) << window->getName();

    std::vector<juce::File> startedAt;
    shell->getProjectController().dialogs.runChooser =
        [&] (juce::FileChooser&, int, std::function<void (const juce::File&)> chosen)
    {
        startedAt.push_back (shell->getProjectController().chooserStart (true));
        chosen (startedAt.back());
    };
    ASSERT_TRUE (shell->getMainCommands().execute ("file.save").succeeded);
    ASSERT_EQ (startedAt.size(), 1u) << "saved without asking where";
    EXPECT_EQ (startedAt[0], project);
    // The project is there: the program's own overwrite question comes first.
    std::vector<Dialogs::OkCancelDialogContent*> overwrite;
    ASSERT_TRUE (pumpMessagesUntil ([&] { return !(overwrite = dialogsTitled<Dialogs::OkCancelDialogContent> ("File Exists")).empty(); },
                                    3000));
    overwrite.front()->okButton.triggerClick();
    ASSERT_TRUE (pumpMessagesUntil ([&] { return shell->getStore().getState().filePath == project.getFullPathName(); }, 3000));
    EXPECT_FALSE (shell->getStore().getState().isDirty);
    EXPECT_TRUE (project.loadFileAsString().contains ("Unsaved Vox"));
    EXPECT_EQ (backups.findChildFiles (juce::File::findFiles, false, "*").size(), backupsBefore)
        << "something was saved into the backups folder";
    EXPECT_EQ (newest.loadFileAsString(), backupText) << "the backup was written over";

    // Saved once, the next save writes the project without asking.
    ASSERT_TRUE (shell->getMainCommands().execute ("file.save").succeeded);
    pumpMessages (20);
    EXPECT_EQ (startedAt.size(), 1u);
}

// A backup opened by hand from its folder is never saved back into it: the
// save asks where, starting at the project the backup is a copy of.
TEST_F (InterruptedRun, ABackupOpenedByHandIsNeverSavedBackIntoTheBackupsFolder)
{
    const auto savedAt = juce::Time::getCurrentTime() - juce::RelativeTime::minutes (30);
    ASSERT_TRUE (project.replaceWithText (projectWithTracks ({"Keys"})));
    project.setLastModificationTime (savedAt);
    const auto newest = leaveKilledRun ("2026-01-01_10_00_00_project", savedAt);
    // The run ended cleanly: nothing is offered, the user opens the backup.
    ASSERT_TRUE ((Virodad::StorageSession{goneProcess, false, project.getFullPathName()}.write (
        newest.getParentDirectory().getParentDirectory())));
    const auto backupText = newest.loadFileAsString();

    start (false);
    pumpMessages (100);
    ASSERT_TRUE (dialogsTitled<Dialogs::OkCancelDialogContent> ("Recover Unsaved Work").empty());
    shell->openProjectFile (newest);
    ASSERT_TRUE (loaded (newest));
    VirodadStore::SetProjectMetadataAction edit;
    edit.projectTitle = "Song, mended";
    edit.undo = VirodadStore::makeActionUndoInfo ("Project info", true, false);
    shell->getStore().dispatch (edit);

    std::vector<juce::File> startedAt;
    shell->getProjectController().dialogs.runChooser =
        [&] (juce::FileChooser&, int, std::function<void (const juce::File&)> chosen)
    {
        startedAt.push_back (shell->getProjectController().chooserStart (true));
        chosen ({}); // cancelled
    };
    ASSERT_TRUE (shell->getMainCommands().execute ("file.save").succeeded);
    pumpMessages (20);
    ASSERT_EQ (startedAt.size(), 1u) << "saved into the backups folder without asking";
    EXPECT_EQ (startedAt[0], project);
    EXPECT_EQ (newest.loadFileAsString(), backupText);
}

// A key as the user types it into the dialog's window.
void press (juce::Component& window, const juce::KeyPress& key)
{
    ASSERT_NE (window.getPeer(), nullptr);
    window.getPeer()->handleKeyPress (key);
}

// Whether the label's text, laid out as its look-and-feel draws it, stays
// inside the label: nothing cut off at the bottom or the right.
bool textFitsItsLabel (juce::Label& label)
{
    auto& look = label.getLookAndFeel();
    const auto font = look.getLabelFont (label);
    const auto area = look.getLabelBorderSize (label).subtractedFrom (label.getLocalBounds()).toFloat();
    juce::GlyphArrangement glyphs;
    glyphs.addFittedText (font, label.getText(), area.getX(), area.getY(), area.getWidth(), area.getHeight(),
                          label.getJustificationType(), juce::jmax (1, (int) (area.getHeight() / font.getHeight())),
                          label.getMinimumHorizontalScale());
    const auto drawn = glyphs.getBoundingBox (0, -1, false);
    return drawn.getBottom() <= area.getBottom() + 0.5f && drawn.getRight() <= area.getRight() + 0.5f;
}

// The recovery question answers the keys of the framework's alert windows:
// Return the focused button (the default one first), Tab the next button,
// Escape closes it asking nothing; also when the window behind holds the
// focus. Its last line, the backup's whole path, is there to read.
TEST_F (InterruptedRun, TheRecoveryQuestionAnswersTheKeyboardAndShowsTheWholeBackupPath)
{
    using Key = juce::KeyPress;
    const Key enter (Key::returnKey), tab (Key::tabKey), escape (Key::escapeKey);
    struct Case
    {
        const char* name;
        std::vector<Key> keys;
        bool focusBehind;
        bool opens;
    };
    const std::vector<Case> cases{{"Return", {enter}, false, true},
                                  {"Tab, Return", {tab, enter}, false, false},
                                  {"Tab, Tab, Return", {tab, tab, enter}, false, true},
                                  {"Escape", {escape}, false, false},
                                  {"Return with the main window focused", {enter}, true, true},
                                  {"Tab, Return with the main window focused", {tab, enter}, true, true}};
    // Not the very first start, whose welcome dialog would sit over the question.
    start (false);
    pumpMessages (100);
    quit();

    const auto savedAt = juce::Time::getCurrentTime() - juce::RelativeTime::minutes (30);
    int run = 0;
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        ASSERT_TRUE (project.replaceWithText (projectWithTracks ({"Keys"})));
        project.setLastModificationTime (savedAt);
        // A long storage name, as deep folders give: the path runs past the dialog's width.
        leaveKilledRun ("2026-01-01_10_00_0" + juce::String (run++) + "_project_of_a_long_evening_with_many_takes",
                        savedAt);
        start (false);
        auto* question = recoveryQuestion();
        ASSERT_NE (question, nullptr) << "no recovery was offered";
        auto* dialog = question->getTopLevelComponent();
        // A user types once the question is in front with its default button
        // lit; on a loaded machine the window's focus can come late.
        ASSERT_TRUE (pumpMessagesUntil (
            [&]
            {
                auto* peer = dialog->getPeer();
                return peer != nullptr && peer->isFocused() && question->okButton.hasKeyboardFocus (false);
            },
            3000))
            << "the question never took the keys";
        pumpMessages (50);
        if (run == 1)
        {
            juce::File ("/tmp/shots").createDirectory();
            const auto shot = dialog->createComponentSnapshot (dialog->getLocalBounds());
            juce::FileOutputStream out (juce::File ("/tmp/shots/recovery-question.png").getNonexistentSibling());
            juce::PNGImageFormat().writeImageToStream (shot, out);
            EXPECT_TRUE (textFitsItsLabel (question->message)) << "the backup path is cut off";
        }
        if (c.focusBehind)
            shell->grabKeyboardFocus();
        juce::Component::SafePointer<juce::Component> open (dialog);
        for (const auto& key : c.keys)
            if (open != nullptr)
                press (*open, key);
        EXPECT_TRUE (pumpMessagesUntil ([&] { return open == nullptr; }, 3000)) << "the question is still open";
        if (c.opens)
        {
            EXPECT_TRUE (loadedAsUnsavedWork()) << "the backup was not opened";
        }
        else
        {
            pumpMessages (300);
            EXPECT_EQ (shell->getStore().getState().tracks.size() == 2
                           && shell->getStore().getState().tracks[1].name == "Unsaved Vox",
                       false)
                << "the backup was opened";
        }
        quit();
    }
}

TEST_F (InterruptedRun, AProjectOpenedAgainKeepsItsStorageAndItsClipArchive)
{
    ASSERT_TRUE (project.replaceWithText (projectWithTracks (
        {"Keys"}, R"([{"id": 512, "trackIndex": 0, "type": 0, "name": "Verse", "startBeat": 0.0, "lengthBeats": 4.0,
                      "notesData": [{"note": 60, "start": 0.0, "duration": 1.0, "velocity": 100}]},
                     {"id": 77, "trackIndex": 0, "type": 0, "name": "Chorus", "startBeat": 8.0, "lengthBeats": 4.0,
                      "notesData": [{"note": 64, "start": 0.5, "duration": 0.25, "velocity": 90}]}])")
                                         .replace (R"("contentIds": [])", R"("contentIds": [512, 77])")));
    start (true, project);
    ASSERT_TRUE (loaded (project));
    ASSERT_TRUE (pumpMessagesUntil ([&] { return shell->getClipArchive().getWriteCount() == 2; }, 3000));
    const auto storage = shell->getProjectStorage().getProjectFolder();
    const auto archived = storage.getChildFile ("Clips").findChildFiles (juce::File::findFiles, false, "*.json");
    ASSERT_EQ (archived.size(), 2);
    const auto writtenAt = archived[0].getLastModificationTime();
    quit();

    start (true, project);
    ASSERT_TRUE (loaded (project));
    pumpMessages (100);
    EXPECT_EQ (shell->getProjectStorage().getProjectFolder(), storage);
    EXPECT_EQ (shell->getClipArchive().getWriteCount(), 0) << "the clips were archived again";
    EXPECT_EQ (archived[0].getLastModificationTime(), writtenAt);
    // No second storage folder holds a copy of them.
    int foldersWithClips = 0;
    for (const auto& folder : root.findChildFiles (juce::File::findDirectories, false))
        foldersWithClips += folder.getChildFile ("Clips").findChildFiles (juce::File::findFiles, false, "*.json").isEmpty() ? 0 : 1;
    EXPECT_EQ (foldersWithClips, 1);
}

// A large clip's archive file is written on the archive's own thread: a quit
// while it is on its way waits for it, and the storage keeps it for the next run.
TEST_F (InterruptedRun, AClipFileOnItsWayWhenTheProgramQuitsLandsAndItsStorageStays)
{
    juce::StringArray noteTexts;
    for (int i = 0; i < 120000; ++i)
        noteTexts.add (R"({"note": )" + juce::String (36 + i % 48) + R"(, "start": )" + juce::String (i * 0.125)
                       + R"(, "duration": 0.1, "velocity": 90})");
    const auto notes = noteTexts.joinIntoString (", ");
    ASSERT_TRUE (project.replaceWithText (projectWithTracks (
        {"Keys"}, R"([{"id": 4410, "trackIndex": 0, "type": 0, "name": "Long take", "startBeat": 0.0,
                      "lengthBeats": 15000.0, "notesData": [)" + notes + "]}]")
                                         .replace (R"("contentIds": [])", R"("contentIds": [4410])")));
    start (true, project);
    ASSERT_TRUE (loaded (project));
    const auto storage = shell->getProjectStorage().getProjectFolder();
    quit();

    const auto archived = storage.getChildFile ("Clips").findChildFiles (juce::File::findFiles, false, "*.json");
    ASSERT_EQ (archived.size(), 1) << "the storage went, or the file did not land";
    const auto clip = juce::JSON::parse (archived[0].loadFileAsString());
    EXPECT_EQ ((juce::int64) clip["sourceContentId"], 4410);
    EXPECT_EQ (clip["notesData"].size(), 120000);
}

// "New project" in the same run: the opened project's storage stays, finished, for its next run.
TEST_F (InterruptedRun, ANewProjectLeavesTheOpenedProjectsStorageForItsNextRun)
{
    ASSERT_TRUE (project.replaceWithText (projectWithTracks (
        {"Keys"}, R"([{"id": 300, "trackIndex": 0, "type": 0, "name": "Intro", "startBeat": 0.0, "lengthBeats": 4.0,
                      "notesData": [{"note": 62, "start": 0.0, "duration": 1.0, "velocity": 100}]}])")
                                         .replace (R"("contentIds": [])", R"("contentIds": [300])")));
    start (true, project);
    ASSERT_TRUE (loaded (project));
    ASSERT_TRUE (pumpMessagesUntil ([&] { return shell->getClipArchive().getWriteCount() == 1; }, 3000));
    const auto storage = shell->getProjectStorage().getProjectFolder();
    shell->newProject();
    pumpMessages (50);
    ASSERT_NE (shell->getProjectStorage().getProjectFolder(), storage);
    ASSERT_TRUE (storage.isDirectory()) << "the project's archive went with the new project";
    const auto marker = Virodad::StorageSession::read (storage);
    ASSERT_TRUE (marker.has_value());
    EXPECT_FALSE (marker->running);
    EXPECT_EQ (marker->projectPath, project.getFullPathName());
}

// A backup whose storage cannot be prepared is logged and leaves the last
// autosave time where it was, so the clock task tries again at its next run.
TEST_F (InterruptedRun, AnAutosaveWhoseStorageFailsIsTriedAgainAtTheNextRun)
{
    start (true);
    auto& store = shell->getStore();
    VirodadStore::AddTrackAction add;
    add.insertIndex = -1;
    add.undo = VirodadStore::makeActionUndoInfo ("Add track", true, false);
    store.dispatch (add);
    store.dispatch (VirodadTest::volumeAction (0, 0.5f));
    ASSERT_TRUE (store.getState().isDirty);
    const auto backups = shell->getBackupsFolder();
    ASSERT_TRUE (backups.deleteRecursively());
    ASSERT_TRUE (backups.replaceWithText ("in the way"));

    const auto before = shell->getLastAutosaveMs();
    EXPECT_FALSE (shell->autosaveProjectToBackup (true));
    EXPECT_EQ (shell->getLastAutosaveMs(), before) << "the next run of the clock task tries again";
    pumpMessages (20);
    ASSERT_TRUE (backups.deleteFile());
}

TEST_F (InterruptedRun, AFailingAutosaveIsToldOnceUntilOneSucceeds)
{
    start (true);
    auto& store = shell->getStore();
    auto change = [&] (float volume)
    {
        if (store.getState().tracks.empty())
        {
            VirodadStore::AddTrackAction add;
            add.insertIndex = -1;
            add.undo = VirodadStore::makeActionUndoInfo ("Add track", true, false);
            store.dispatch (add);
        }
        store.dispatch (VirodadTest::volumeAction (0, volume));
    };
    auto autosave = [&]
    {
        shell->autosaveProjectToBackup (true);
        pumpMessagesUntil ([&] { return !shell->getAutosaveBackups().isRunning(); }, 5000);
        pumpMessages (50);
        return dialogsTitled<Dialogs::MessageDialogContent> ("Autosave Failed").size();
    };
    // The disk refuses: the backups folder cannot be made.
    const auto backups = shell->getBackupsFolder();
    ASSERT_TRUE (backups.deleteRecursively());
    ASSERT_TRUE (backups.replaceWithText ("in the way"));

    change (0.5f);
    ASSERT_EQ (autosave(), 1u) << "a failed autosave went only to the log";
    dialogsTitled<Dialogs::MessageDialogContent> ("Autosave Failed").front()->okButton.triggerClick();
    pumpMessagesUntil ([] { return dialogsTitled<Dialogs::MessageDialogContent> ("Autosave Failed").empty(); }, 2000);
    change (0.25f);
    EXPECT_EQ (autosave(), 0u) << "told again at every failure";

    // Mended, a backup is written; the next failure is news again.
    ASSERT_TRUE (backups.deleteFile());
    change (0.75f);
    EXPECT_EQ (autosave(), 0u);
    EXPECT_EQ (backups.findChildFiles (juce::File::findFiles, false, "*.kelv").size(), 1);
    ASSERT_TRUE (backups.deleteRecursively());
    ASSERT_TRUE (backups.replaceWithText ("in the way"));
    change (0.125f);
    EXPECT_EQ (autosave(), 1u);
}
} // namespace
