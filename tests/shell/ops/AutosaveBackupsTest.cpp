/*
 * Checks autosave backups at three depths: the plain rules for when one is due and how it is
 * named, the writing of a snapshot into a folder, and a whole shell that backs up its own project.
 * A Snapshot carries the state, plug-in entries, folder and time stamp, so the writer is handed no
 * engine. The LastBackup that the caller passes from call to call lets the writer notice that
 * nothing has changed. The shell test starts a run and then pumps messages until it is over.
 */
#include "shell/AppShell.h"
#include "store/StateStore.h"
#include "engine/HostAudioProcessor.h"
#include "sync/StateStoreProjectPersistence.h"
#include "shell/ShellFakes.h"
#include "shell/ShellMaker.h"
#include "shell/ops/AutosaveBackups.h"
#include "store/actions/TrackActions.h"
#include "support/MessagePump.h"
#include "shell/ShellMixer.h"
#include "shell/ShellTitleBar.h"
#include "shell/ShellControlHost.h"
#include "shell/ShellControlServer.h"
#include "shell/ops/LiveAudioTakePreview.h"
#include "shell/ops/TakeRecorder.h"
#include "rack/RackTabComponent.h"
#include "arrangement/view/TracksArrangementPanel.h"

#include <gtest/gtest.h>

namespace
{
using Autosave = Virodad::AutosaveBackups;

// Gives a test a folder of its own, deleted with its contents when the scope ends, even after a
// failed ASSERT, which leaves the test early.
struct TempFolder
{
    // Declared before the folder, whose initialiser reads it; members are built in order of
    // declaration, so swapping the two would read an unbuilt object.
    juce::TemporaryFile name;
    juce::File folder = name.getFile();
    TempFolder() { folder.createDirectory(); }
    ~TempFolder() { folder.deleteRecursively(); }
    juce::StringArray names() const
    {
        juce::StringArray out;
        for (const auto& e : juce::RangedDirectoryIterator (folder, false, "*", juce::File::findFilesAndDirectories))
            out.add (e.getFile().getFileName());
        out.sort (false);
        return out;
    }
};

TEST (AutosaveRules, TheIntervalSettingAndTheClockDecideWhenABackupIsDue)
{
    EXPECT_EQ (Autosave::intervalMinutes ("Every 5 minutes"), 5);
    EXPECT_EQ (Autosave::intervalMinutes ("Never"), 0);
    // An interval that is not on offer gives 0 like Never, so it leaves autosave off.
    EXPECT_EQ (Autosave::intervalMinutes ("Every 7 minutes"), 0);
    // Times are in milliseconds. An interval of 0 or a clean project is not due however long ago
    // the last backup was. A last time of 0 means that no clock runs yet, so it is started and
    // nothing is written. One minute after 1000 is 61'000: a millisecond earlier is too early, the
    // exact moment is due.
    const struct
    {
        int minutes;
        bool dirty;
        juce::int64 last, now;
        Autosave::Due due;
    } cases[] = {
        {0, true, 1, 10'000'000, Autosave::Due::no},
        {1, false, 1, 10'000'000, Autosave::Due::no},
        {1, true, 0, 5000, Autosave::Due::startClock},
        {1, true, 1000, 60'999, Autosave::Due::no},
        {1, true, 1000, 61'000, Autosave::Due::now},
    };
    for (const auto& c : cases)
        EXPECT_EQ (Autosave::checkDue (c.minutes, c.dirty, c.last, c.now), c.due) << c.minutes << " " << c.now;
}

TEST (AutosaveRules, NamesAreTimeStampsNumberedWhenTaken)
{
    const juce::Time when (2024, 2, 5, 14, 7, 9, 0, true); // months count from 0
    EXPECT_EQ (Autosave::stampFor (when), "2024-03-05_14-07-09");
    TempFolder t;
    // Asking for a target creates no file, so the test makes each one itself before the next call.
    // The plain stamp comes first and the numbers start at 2, skipping names that exist.
    EXPECT_EQ (Autosave::uniqueTarget (t.folder, "2024-03-05_14-07-09").getFileName(), "2024-03-05_14-07-09.kelv");
    t.folder.getChildFile ("2024-03-05_14-07-09.kelv").create();
    EXPECT_EQ (Autosave::uniqueTarget (t.folder, "2024-03-05_14-07-09").getFileName(), "2024-03-05_14-07-09_2.kelv");
    t.folder.getChildFile ("2024-03-05_14-07-09_2.kelv").create();
    EXPECT_EQ (Autosave::uniqueTarget (t.folder, "2024-03-05_14-07-09").getFileName(), "2024-03-05_14-07-09_3.kelv");

    // Ours means a stamp of exactly this shape, optionally an underscore and digits, then the
    // extension. An underscore without digits, a letter after it, a blank between date and time or
    // a trailing .tmp makes it a foreign file.
    const struct
    {
        const char* name;
        bool ours;
    } names[] = {{"2024-03-05_14-07-09.kelv", true},   {"2024-03-05_14-07-09_12.kelv", true},
                 {"2024-03-05_14-07-09_.kelv", false}, {"2024-03-05_14-07-09.kelv.tmp", false},
                 {"Song.kelv", false},                 {"2024-03-05 14-07-09.kelv", false},
                 {"2024-03-05_14-07-09_x.kelv", false}};
    for (const auto& n : names)
        EXPECT_EQ (Autosave::isBackupName (n.name), n.ours) << n.name;
}

TEST (AutosaveWrite, EveryBackupIsANewFileAndNoOlderOneOrOtherFileIsDeleted)
{
    HostAudioProcessor engine;
    TempFolder t;
    const auto folder = t.folder.getChildFile ("Backups");
    ASSERT_TRUE (folder.createDirectory());
    const auto base = juce::Time::getCurrentTime() - juce::RelativeTime::hours (1);
    juce::StringArray before;
    for (int i = 0; i < 24; ++i)
    {
        auto f = folder.getChildFile (Autosave::stampFor (base + juce::RelativeTime::seconds (i)) + ".kelv");
        f.replaceWithText ("x");
        f.setLastModificationTime (base + juce::RelativeTime::seconds (i));
        before.add (f.getFileName());
    }
    for (const char* other : {"Song.kelv", "notes.txt"})
    {
        folder.getChildFile (other).replaceWithText ("mine");
        before.add (other);
    }

    Autosave::Snapshot snap;
    snap.state = VirodadStore::makeDefaultAppState (2);
    snap.pluginEntries = VirodadStore::StateStoreProjectPersistence::capturePluginEntries (snap.state, engine);
    snap.folder = folder;
    Autosave::LastBackup last;
    for (int i = 0; i < 3; ++i)
    {
        // The text has to differ from the last one written, or the second and third round would be
        // reported as unchanged.
        snap.state.tracks[0].name = "Take " + juce::String (i);
        snap.stamp = "2024-03-05_14-07-09"; // the same second: each gets a name of its own
        const auto out = Autosave::writeBackup (snap, last);
        ASSERT_EQ (out.kind, Autosave::Outcome::Kind::written) << out.error;
        EXPECT_FALSE (before.contains (out.target.getFileName()));
        before.add (out.target.getFileName());
    }

    // Comparing sorted lists finds a deleted file as well as one left behind, such as a temporary.
    // Expected are 24 old backups, 2 other files and 3 new ones, 29 names.
    juce::StringArray left;
    for (const auto& f : folder.findChildFiles (juce::File::findFiles, false, "*"))
        left.add (f.getFileName());
    left.sort (false);
    before.sort (false);
    EXPECT_EQ (left, before);
}

TEST (AutosaveWrite, ABackupIsByteIdenticalToASaveAndAnUnchangedTextIsSkipped)
{
    HostAudioProcessor engine;
    TempFolder t;
    Autosave::Snapshot snap;
    snap.state = VirodadStore::makeDefaultAppState (3);
    snap.state.tracks[1].name = "Bass";
    snap.pluginEntries = VirodadStore::StateStoreProjectPersistence::capturePluginEntries (snap.state, engine);
    // The folder does not exist yet; the writer has to create it.
    snap.folder = t.folder.getChildFile ("Backups");
    snap.stamp = "2024-03-05_14-07-09";

    Autosave::LastBackup last;
    auto first = Autosave::writeBackup (snap, last);
    ASSERT_EQ (first.kind, Autosave::Outcome::Kind::written) << first.error;
    EXPECT_EQ (first.target.getFileName(), "2024-03-05_14-07-09.kelv");

    const auto saved = t.folder.getChildFile ("saved.kelv");
    ASSERT_TRUE (VirodadStore::StateStoreProjectPersistence::saveProject (saved, snap.state, engine, nullptr).wasOk());
    juce::MemoryBlock a, b;
    first.target.loadFileAsData (a);
    saved.loadFileAsData (b);
    EXPECT_TRUE (a == b) << "a backup opens as the save would";

    // Nothing in the snapshot changed since the first call, so no file is written. The rename
    // below changes the text, and as the first file still holds the plain stamp, the new one gets
    // _2.
    EXPECT_EQ (Autosave::writeBackup (snap, last).kind, Autosave::Outcome::Kind::unchanged);
    snap.state.tracks[1].name = "Bass 2";
    EXPECT_EQ (Autosave::writeBackup (snap, last).target.getFileName(), "2024-03-05_14-07-09_2.kelv");
    Autosave::LastBackup elsewhere; // another storage's digest never skips
    EXPECT_EQ (Autosave::writeBackup (snap, elsewhere).kind, Autosave::Outcome::Kind::written);
}

TEST (AutosaveWrite, AFailedWriteLeavesNoTemporaryAndNoBackup)
{
    HostAudioProcessor engine;
    TempFolder t;
    Autosave::Snapshot snap;
    snap.state = VirodadStore::makeDefaultAppState (1);
    snap.folder = t.folder;
    snap.stamp = "2024-03-05_14-07-09";
    // The temporary's name is taken by a folder: the stream cannot open it.
    t.folder.getChildFile ("2024-03-05_14-07-09.kelv.tmp").getChildFile ("inside").create();
    Autosave::LastBackup last;
    auto out = Autosave::writeBackup (snap, last);
    EXPECT_EQ (out.kind, Autosave::Outcome::Kind::failed);
    EXPECT_TRUE (out.error.startsWith ("Failed to write to file: ")) << out.error;
    EXPECT_FALSE (t.folder.getChildFile ("2024-03-05_14-07-09.kelv").exists());

    // This time it fails one step earlier: a plain file sits at the folder's path, so no directory
    // can be made there.
    snap.folder = t.folder.getChildFile ("notes.txt");
    snap.folder.replaceWithText ("a file, not a folder");
    out = Autosave::writeBackup (snap, last);
    EXPECT_TRUE (out.error.startsWith ("Could not create Backups folder:\n")) << out.error;
}

// Holds the engine and device manager as members because the shell made in the test body is built
// on them and has to be gone before they are.
class AutosaveShell : public VirodadTest::ShellHomeFixture
{
protected:
    HostAudioProcessor engine;
    juce::AudioDeviceManager devices;
};
} // namespace

TEST_F (AutosaveShell, OnlyAChangedProjectIsBackedUpAndAnUntouchedOneOnlyOnce)
{
    auto shell = VirodadTest::makeShell (engine, devices, true);
    EXPECT_FALSE (shell->autosaveProjectToBackup (true)) << "nothing unsaved";
    VirodadStore::AddTrackAction add;
    add.insertIndex = -1;
    add.undo = VirodadStore::makeActionUndoInfo ("Add track", true, false);
    shell->getStore().dispatch (add);
    VirodadStore::SetTrackNameAction rename;
    rename.name = "Lead";
    rename.undo = VirodadStore::makeActionUndoInfo ("Rename track", true, false);
    shell->getStore().dispatch (rename);
    ASSERT_TRUE (shell->getStore().getState().isDirty);

    ASSERT_TRUE (shell->autosaveProjectToBackup (true));
    const auto folder = shell->getBackupsFolder();
    auto count = [&] { return folder.findChildFiles (juce::File::findFiles, false, "*.kelv").size(); };
    // The call reports only that a run began; the file appears later, so both the end of the run
    // and the file are awaited.
    ASSERT_TRUE (VirodadTest::pumpMessagesUntil ([&] { return !shell->getAutosaveBackups().isRunning() && count() == 1; }, 5000));
    EXPECT_GT (shell->getLastAutosaveMs(), 0);

    // Still dirty, nothing changed: the next run writes nothing.
    ASSERT_TRUE (shell->autosaveProjectToBackup (true));
    // The count is 1 already and says nothing about this run, so its end is awaited alone, and a
    // further pump lets late messages arrive.
    ASSERT_TRUE (VirodadTest::pumpMessagesUntil ([&] { return !shell->getAutosaveBackups().isRunning(); }, 5000));
    VirodadTest::pumpMessages (50);
    EXPECT_EQ (count(), 1);
    EXPECT_EQ (folder.findChildFiles (juce::File::findFiles, false, "*.tmp").size(), 0);
}
