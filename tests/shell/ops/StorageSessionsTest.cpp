/*
 * Checks how a project's storage folder carries over from one run to the next. A run leaves a
 * marker in its folder with a process id, a running flag and the project's path; from that marker
 * and the file times the code decides what was interrupted, which backup to offer and which
 * finished folder to take up again. The first two tests and the last build such folders by hand
 * with leftStorage, while the tests in between drive a real ProjectStorage or ClipArchive. The
 * tests work under a TempRoot, so nothing outside the system's temporary folder is touched.
 */
#include "shell/ops/ClipArchive.h"
#include "shell/ops/ProjectStorage.h"
#include "shell/ops/StorageSessions.h"

#include <gtest/gtest.h>

#include <unistd.h>

namespace
{
using Virodad::StorageSession;
namespace Sessions = Virodad::StorageSessions;

// Declare it before the objects whose callbacks refer to it, as the tests do: locals are destroyed
// in reverse, so the storage goes first and the folder is deleted last.
struct TempRoot
{
    // A random 64-bit name keeps test processes running side by side out of each other's folders.
    juce::File folder = juce::File::getSpecialLocation (juce::File::tempDirectory)
                            .getChildFile ("sessions-" + juce::String::toHexString (juce::Random::getSystemRandom().nextInt64()));
    TempRoot() { folder.createDirectory(); }
    ~TempRoot() { folder.deleteRecursively(); }
};

// No process has this id: above the kernel's largest.
constexpr int goneProcess = 0x3ffffff0;

// A storage folder as a run leaves it: its marker, its backups (name, seconds
// after `base`) and whatever else is named.
juce::File leftStorage (const juce::File& root, const juce::String& name, StorageSession session,
                        std::initializer_list<std::pair<const char*, int>> backups, juce::Time base)
{
    const auto folder = root.getChildFile (name);
    for (const auto* sub : {"Samples", "Clips", "Backups"})
        folder.getChildFile (sub).createDirectory();
    // EXPECT rather than ASSERT, because GoogleTest's fatal assertions need a function that
    // returns void.
    EXPECT_TRUE (session.write (folder));
    for (const auto& [file, seconds] : backups)
    {
        const auto backup = folder.getChildFile ("Backups").getChildFile (file);
        backup.replaceWithText ("{}");
        // The time is set after the text, since writing the file would stamp it with the present.
        // Tests order backups by these offsets, not by the dates in the names.
        backup.setLastModificationTime (base + juce::RelativeTime::seconds (seconds));
    }
    return folder;
}

TEST (StorageSessions, OnlyARunningMarkerOfAGoneProcessIsInterrupted)
{
    // Each session lists process id, running flag and project path. Both conditions have to hold:
    // the flag still set and the process gone. An id of 0 does not count as a gone process, even
    // with the flag set.
    const struct
    {
        StorageSession session;
        bool interrupted;
    } cases[] = {
        {{goneProcess, true, "/p/a.kelv"}, true},
        {{goneProcess, false, "/p/a.kelv"}, false},      // ended cleanly
        {{(int) ::getpid(), true, "/p/a.kelv"}, false},  // this very run
        {{1, true, ""}, false},                          // a live process of someone else's
        {{0, true, ""}, false},
    };
    for (const auto& c : cases)
        EXPECT_EQ (c.session.wasInterrupted(), c.interrupted) << c.session.processId << " " << c.session.running;

    TempRoot root;
    const auto base = juce::Time::getCurrentTime();
    const auto crashed = leftStorage (root.folder, "2026-01-01_10_00_00_project", {goneProcess, true, ""}, {}, base);
    leftStorage (root.folder, "2026-01-01_11_00_00_project", {goneProcess, false, ""}, {}, base);
    leftStorage (root.folder, "2026-01-01_12_00_00_project", StorageSession::current (""), {}, base);
    root.folder.getChildFile ("no marker").createDirectory();
    // Comparing the whole vector also proves that the cleanly ended folder, this run's own and the
    // unmarked one are left out.
    EXPECT_EQ (Sessions::interruptedUnder (root.folder), std::vector<juce::File> ({crashed}));
}

TEST (StorageSessions, TheNewestBackupNewerThanTheLastSaveIsOfferedAndTemporariesGo)
{
    TempRoot root;
    // An hour back, so the offsets used below, up to 500 seconds, still lie in the past.
    const auto base = juce::Time::getCurrentTime() - juce::RelativeTime::hours (1);
    const auto project = root.folder.getChildFile ("song.kelv");
    project.replaceWithText ("{}");
    // The save sits at 100 on the test's time line: the backup at 50 is older, those at 180 and
    // 300 are newer.
    project.setLastModificationTime (base + juce::RelativeTime::seconds (100));

    // Older than the save: nothing to offer from this run.
    const auto older = leftStorage (root.folder, "a_project", {goneProcess, true, project.getFullPathName()},
                                    {{"2026-01-01_10-00-00.kelv", 50}}, base);
    // Two backups after the save, a stray temporary and a file of the user's own.
    const auto newer = leftStorage (root.folder, "b_project", {goneProcess, true, project.getFullPathName()},
                                    {{"2026-01-01_10-03-00.kelv", 180}, {"2026-01-01_10-05-00.kelv", 300},
                                     {"2026-01-01_10-06-00.kelv.tmp", 360}, {"notes.kelv.tmp", 10}},
                                    base);
    const auto offer = Sessions::findRecovery ({root.folder});
    ASSERT_TRUE (offer.has_value());
    // The backup at 300 wins over the one at 180. The temporary at 360 is later than both but is
    // no candidate.
    EXPECT_EQ (offer->backup, newer.getChildFile ("Backups/2026-01-01_10-05-00.kelv"));
    EXPECT_EQ (offer->projectPath, project.getFullPathName());
    // Compared in whole seconds, because a file's modification time may be stored more coarsely
    // than the milliseconds in base.
    EXPECT_EQ (offer->made.toMilliseconds() / 1000, (base + juce::RelativeTime::seconds (300)).toMilliseconds() / 1000);
    // a_project is listed too, although its backup was too old to offer, so that both runs get
    // marked as handled together.
    EXPECT_EQ (offer->storages.size(), 2u);
    // The search itself removes this file. A temporary goes when its name has the form of a timed
    // backup; notes.kelv.tmp has not and must survive, being the user's.
    EXPECT_FALSE (newer.getChildFile ("Backups/2026-01-01_10-06-00.kelv.tmp").exists());
    EXPECT_TRUE (newer.getChildFile ("Backups/notes.kelv.tmp").exists());
    EXPECT_TRUE (Sessions::recoveryQuestion (*offer).contains ("\"song.kelv\""));
    EXPECT_TRUE (Sessions::recoveryQuestion (*offer).contains (offer->made.formatted ("%H:%M:%S")));

    // Offered once.
    Sessions::markHandled (offer->storages);
    EXPECT_FALSE (Sessions::findRecovery ({root.folder}).has_value());
    EXPECT_TRUE (older.getChildFile ("Backups/2026-01-01_10-00-00.kelv").existsAsFile()) << "backups are kept";

    // Saved after every backup: the run is handled but nothing is offered.
    leftStorage (root.folder, "c_project", {goneProcess, true, project.getFullPathName()},
                 {{"2026-01-01_10-07-00.kelv", 420}}, base);
    // The save moves to 500, past the backup at 420, which would otherwise have been offered.
    project.setLastModificationTime (base + juce::RelativeTime::seconds (500));
    const auto none = Sessions::findRecovery ({root.folder});
    ASSERT_TRUE (none.has_value());
    // A result with an empty backup file means there are runs to mark as handled but nothing to
    // ask the user. Callers have to look at the backup, not just at whether there is a value.
    EXPECT_EQ (none->backup, juce::File());

    // An untitled project: any backup is its only copy.
    leftStorage (root.folder, "d_project", {goneProcess, true, ""}, {{"2026-01-01_09-00-00.kelv", 1}}, base);
    // c_project was not marked as handled, so this search sees two interrupted runs. Its backup at
    // 420 still loses to the save at 500, while the untitled backup at 1 is taken because no save
    // exists to compare it with.
    const auto untitled = Sessions::findRecovery ({root.folder});
    ASSERT_TRUE (untitled.has_value());
    EXPECT_EQ (untitled->backup.getFileName(), "2026-01-01_09-00-00.kelv");
    EXPECT_TRUE (Sessions::recoveryQuestion (*untitled).contains ("an untitled project"));
}

TEST (StorageSessions, AStorageIsMarkedWhileInUseFinishedWhenReleasedAndTakenUpAgain)
{
    TempRoot root;
    // juce::Time counts months from 0, so this is 1 January. The clock given to the storage moves
    // on one second per reading, which keeps two folders made in a row from sharing a time.
    auto when = juce::Time (2026, 0, 1, 10, 0, 0);
    Virodad::ProjectStorage storage ([&] { return root.folder; }, [&] { return when += juce::RelativeTime::seconds (1); });
    ASSERT_TRUE (storage.ensure());
    const auto first = storage.getProjectFolder();
    auto marker = StorageSession::read (first);
    ASSERT_TRUE (marker.has_value());
    EXPECT_TRUE (marker->running);
    EXPECT_EQ (marker->processId, (int) ::getpid());
    EXPECT_TRUE (storage.isUnused()) << "the marker alone does not count";

    // The marker on disk follows the path at once, not at release, so a crash right after this
    // would still leave the right project name behind.
    storage.setProjectPath ("/p/song.kelv");
    EXPECT_EQ (StorageSession::read (first)->projectPath, "/p/song.kelv");
    // One archived clip is enough to turn the folder from unused to used, which is also what saves
    // it from removal at release.
    ASSERT_TRUE (first.getChildFile ("Clips/Riff_1_abcdef12.json").replaceWithText ("{}"));
    EXPECT_FALSE (storage.isUnused());
    // The path already matches, but a running marker keeps the folder from being handed out while
    // it is in use.
    EXPECT_EQ (Sessions::finishedStorageFor (root.folder, "/p/song.kelv"), juce::File()) << "still in use";

    storage.release();
    ASSERT_TRUE (first.isDirectory());
    // Read again from disk: the earlier value is a copy taken before the release and would still
    // say running.
    marker = StorageSession::read (first);
    ASSERT_TRUE (marker.has_value());
    EXPECT_FALSE (marker->running);
    EXPECT_EQ (Sessions::finishedStorageFor (root.folder, "/p/song.kelv"), first);
    EXPECT_EQ (Sessions::finishedStorageFor (root.folder, "/p/other.kelv"), juce::File());

    // The next run starts in a fresh folder and takes the earlier one up for the project.
    ASSERT_TRUE (storage.ensure());
    // Noted before adopt(), which switches the storage to the other folder and leaves no way to
    // ask for this one.
    const auto fresh = storage.getProjectFolder();
    ASSERT_NE (fresh, first);
    // Adopting does three things, checked in turn: the storage now points at the earlier folder,
    // the unused fresh one is deleted, and the earlier marker is set to running again.
    ASSERT_TRUE (storage.adopt (first));
    EXPECT_EQ (storage.getProjectFolder(), first);
    EXPECT_FALSE (fresh.exists()) << "the unused fresh folder goes";
    EXPECT_TRUE (StorageSession::read (first)->running);
}

TEST (StorageSessions, AnUntitledRunsArchiveGoesWithItUnlessSamplesOrBackupsStay)
{
    TempRoot root;
    auto when = juce::Time (2026, 0, 1, 10, 0, 0);
    Virodad::ProjectStorage storage ([&] { return root.folder; }, [&] { return when += juce::RelativeTime::seconds (1); });
    // An archived clip alone does not keep an untitled run's folder, since no project will come
    // back for it. A sample, a backup or a project path does keep it.
    const struct
    {
        const char* projectPath;
        const char* extraFile; // beside the archived clip
        bool stays;
    } cases[] = {
        {"", nullptr, false},
        {"", "Samples/take.wav", true},
        {"", "Backups/2026-01-01_10-00-00.kelv", true},
        {"/p/song.kelv", nullptr, true}, // kept for the project's next run
    };
    for (const auto& c : cases)
    {
        // One storage object goes through all four cases, so the path is set anew each round.
        // Otherwise a case would inherit the one before it.
        storage.setProjectPath (c.projectPath);
        ASSERT_TRUE (storage.ensure());
        // Taken before the release so the folder can still be checked on disk afterwards.
        const auto folder = storage.getProjectFolder();
        ASSERT_TRUE (folder.getChildFile ("Clips/Riff_1_abcdef12.json").replaceWithText ("{}"));
        if (c.extraFile != nullptr)
        {
            ASSERT_TRUE (folder.getChildFile (c.extraFile).replaceWithText ("x"));
        }
        storage.release();
        EXPECT_EQ (folder.isDirectory(), c.stays) << c.projectPath << " " << (c.extraFile != nullptr ? c.extraFile : "");
    }
}

TEST (StorageSessions, AnAdoptedClipArchiveWritesOnlyTheClipsThatChanged)
{
    TempRoot root;
    const auto clips = root.folder.getChildFile ("Clips");
    clips.createDirectory();
    VirodadStore::AppState state = VirodadStore::makeDefaultAppState (1);
    // The ids differ enough to give start beats of 31/3 and 7/3. Like the 0.1 and 0.333... in the
    // notes, these have no exact binary form, so they test that a clip still counts as unchanged
    // after a trip through its JSON file.
    for (juce::int64 id : {31, 7})
    {
        VirodadStore::ContentState clip;
        clip.id = id;
        clip.trackIndex = 0;
        clip.type = VirodadStore::ContentState::Type::Notes;
        clip.name = "Riff " + juce::String (id);
        clip.startBeat = (double) id / 3.0;
        clip.lengthBeats = 4.0;
        clip.notesData = juce::JSON::parse (R"([{"note": 60, "start": 0.1, "duration": 0.3333333333333333, "velocity": 90}])");
        state.contents.edit()[id] = clip;
    }
    Virodad::ClipArchive first;
    first.clipsFolder = [&] { return clips; };
    first.persist (state);
    // The write count is settled only after this wait, so each count below is read behind one.
    first.waitForWrites();
    ASSERT_EQ (first.getWriteCount(), 2);
    const auto riff31 = first.fileFor (31);

    // A later run over the same folder: nothing changed, nothing written, every file listed.
    Virodad::ClipArchive again;
    again.clipsFolder = [&] { return clips; };
    juce::StringArray listed;
    again.onWritten = [&] (const Virodad::ClipArchive::Written& w) { listed.add (w.file.getFileName()); };
    // Has to come before persist(): the archive learns here what the files already hold, and then
    // has something to compare the clips with.
    EXPECT_EQ (again.adoptFiles (clips), 2);
    again.persist (state);
    again.waitForWrites();
    EXPECT_EQ (again.getWriteCount(), 0);
    // Two files are reported although none was written, so a listener to onWritten hears of
    // adopted files as well.
    EXPECT_EQ (listed.size(), 2);
    EXPECT_EQ (again.fileFor (31), riff31);

    // One clip moves: only its file is rewritten, under its old name.
    state.contents.edit()[31].startBeat = 12.0;
    again.persist (state);
    again.waitForWrites();
    EXPECT_EQ (again.getWriteCount(), 1);
    // Still two files: had the moved clip been given a new name, there would be three.
    EXPECT_EQ (clips.findChildFiles (juce::File::findFiles, false, "*.json").size(), 2);
    // The start beat was 31/3 before the move. The text "12.0" shows that it is stored as a
    // floating-point number, as an integer would read "12".
    EXPECT_EQ (juce::JSON::parse (riff31.loadFileAsString())["startBeat"].toString(), "12.0");
}
} // namespace

namespace
{
// Which files count as the autosave's own, never a place to save to, and the
// project each is a copy of.
TEST (StorageSessions, AnAutosaveBackupIsKnownByItsNameItsFolderAndItsStoragesMarker)
{
    TempRoot root;
    const auto base = juce::Time::getCurrentTime();
    const auto song = root.folder.getChildFile ("song.kelv");
    // The markers say the run ended cleanly, so recognising a backup does not depend on a crash.
    // The three names are a plain timed one, one with a number appended and one the user might
    // have chosen.
    const auto titled = leftStorage (root.folder, "titled", {goneProcess, false, song.getFullPathName()},
                                     {{"2026-01-01_10-05-00.kelv", 0}, {"2026-01-01_10-05-00_3.kelv", 1}, {"mix.kelv", 2}}, base);
    const auto untitled = leftStorage (root.folder, "untitled", {goneProcess, false, {}}, {{"2026-01-01_10-05-00.kelv", 0}}, base);
    // A folder named like a storage's, with no marker: someone's own folder.
    const auto own = root.folder.getChildFile ("mine").getChildFile ("Backups").getChildFile ("2026-01-01_10-05-00.kelv");
    own.create();

    // Name, folder and marker all have to fit. mix.kelv fails by its name and the file under
    // "mine" by the missing marker. The untitled backup gives true with an empty project, so an
    // empty project alone does not mean "not a backup".
    const struct
    {
        juce::File file;
        bool backup;
        juce::File project;
    } cases[] = {
        {titled.getChildFile ("Backups").getChildFile ("2026-01-01_10-05-00.kelv"), true, song},
        {titled.getChildFile ("Backups").getChildFile ("2026-01-01_10-05-00_3.kelv"), true, song},
        {titled.getChildFile ("Backups").getChildFile ("mix.kelv"), false, {}},
        {untitled.getChildFile ("Backups").getChildFile ("2026-01-01_10-05-00.kelv"), true, {}},
        {own, false, {}},
        {song, false, {}},
        {juce::File(), false, {}},
    };
    for (const auto& c : cases)
    {
        // Starts out filled, so the cases that expect an empty file prove that the call clears the
        // output instead of leaving the old value in place.
        juce::File project ("/left/over");
        EXPECT_EQ (Sessions::isAutosaveBackup (c.file, project), c.backup) << c.file.getFullPathName();
        EXPECT_EQ (project, c.project) << c.file.getFullPathName();
    }
}
} // namespace
