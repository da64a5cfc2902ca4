// What a save keeps of the file it replaces, what it clears up beside it, and
// which files a load refuses to open, through the program's own save and load.

#include "sync/StateMockFormat.h"
#include "sync/StateStoreProjectPersistence.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <future>

using namespace VirodadStore;
using Persistence = StateStoreProjectPersistence;

namespace
{
struct ProjectFiles : ::testing::Test
{
    ProjectFiles() { folder.createDirectory(); }
    ~ProjectFiles() override { folder.deleteRecursively(); }

    // The number of tracks marks which save wrote a file, since tests read it back with tracksIn.
    juce::Result save (const juce::File& file, int tracks)
    {
        return Persistence::saveProject (file, makeDefaultAppState (tracks), engine, nullptr);
    }

    static int tracksIn (const juce::File& file)
    {
        // A missing or unreadable file gives 0 here, because a void var has no elements.
        return juce::JSON::parse (file.loadFileAsString())["tracks"].size();
    }

    static mode_t modeOf (const juce::File& file)
    {
        struct stat info;
        // stat follows links, so this is the mode of the target. The mask drops the file type and
        // keeps the permission bits with setuid, setgid and sticky; a failed stat gives 0.
        return ::stat (file.getFullPathName().toRawUTF8(), &info) == 0 ? (info.st_mode & 07777) : 0;
    }

    juce::File folder = juce::File::createTempFile ("identity");
    HostAudioProcessor engine;
};
} // namespace

TEST_F (ProjectFiles, ASaveKeepsTheFilesPermissions)
{
    const auto file = folder.getChildFile ("private.kelv");
    ASSERT_TRUE (save (file, 1).wasOk());
    ASSERT_EQ (::chmod (file.getFullPathName().toRawUTF8(), 0600), 0);
    ASSERT_TRUE (save (file, 2).wasOk());
    EXPECT_EQ (modeOf (file), 0600u);
    EXPECT_EQ (tracksIn (file), 2);
}

TEST_F (ProjectFiles, ASaveThroughALinkWritesTheFileItPointsAt)
{
    const auto real = folder.getChildFile ("store").getChildFile ("real.kelv");
    ASSERT_TRUE (real.getParentDirectory().createDirectory());
    ASSERT_TRUE (save (real, 1).wasOk());
    // A relative link, then a link to that link.
    const auto link = folder.getChildFile ("link.kelv");
    // The target is relative to the folder holding the link, not to the working folder, so a save
    // has to resolve it from there.
    ASSERT_EQ (::symlink ("store/real.kelv", link.getFullPathName().toRawUTF8()), 0);
    const auto chained = folder.getChildFile ("chained.kelv");
    ASSERT_TRUE (link.createSymbolicLink (chained, true));

    ASSERT_TRUE (save (chained, 3).wasOk());
    // Renaming a temporary over the link itself would turn it into a plain file; both links must
    // survive.
    EXPECT_TRUE (link.isSymbolicLink());
    EXPECT_TRUE (chained.isSymbolicLink());
    EXPECT_EQ (tracksIn (real), 3);
    EXPECT_EQ (tracksIn (chained), 3);
    // The temporary went beside the real file and is gone.
    EXPECT_EQ (folder.getNumberOfChildFiles (juce::File::findFiles), 2);
    // Hidden files are counted too, so a leftover temporary would show. The two above are the
    // links, the one here is real.kelv.
    EXPECT_EQ (real.getParentDirectory().getNumberOfChildFiles (juce::File::findFiles), 1);
}

TEST_F (ProjectFiles, ASaveRemovesItsOwnStaleTemporariesOnly)
{
    const auto file = folder.getChildFile ("song.kelv");
    const auto old = juce::Time::getCurrentTime() - juce::RelativeTime::days (2);
    struct Leftover
    {
        const char* name;
        bool stale; // made before this process started
        bool removed;
    };
    // Removal needs the whole pattern: a dot, the name of the file being saved, 1 to 16 hex digits
    // and .tmp, plus an age from before this process. The first entry has 16 digits, the second
    // has one; the last has 17 and stays.
    const Leftover leftovers[] = {
        {".song.kelv.1f2e3d4c5b6a7980.tmp", true, true},
        {".song.kelv.a.tmp", true, true},
        {".song.kelv.ffffffff.tmp", false, false},   // another copy may be writing it now
        {".other.kelv.1f2e3d4c.tmp", true, false},   // another project's
        {".song.kelv.notes.tmp", true, false},       // not our pattern
        {"song.kelv.1f2e3d4c.tmp", true, false},     // not hidden: not ours
        {".song.kelv.1f2e3d4c5b6a79801.tmp", true, false}, // too many digits
    };
    for (const auto& l : leftovers)
    {
        const auto f = folder.getChildFile (l.name);
        ASSERT_TRUE (f.replaceWithText ("partial"));
        if (l.stale)
        {
            ASSERT_TRUE (f.setLastModificationTime (old));
        }
    }
    ASSERT_TRUE (save (file, 1).wasOk());
    for (const auto& l : leftovers)
        EXPECT_EQ (folder.getChildFile (l.name).exists(), !l.removed) << l.name;
    EXPECT_EQ (tracksIn (file), 1);
}

TEST_F (ProjectFiles, ALoadOpensOnlyRegularFiles)
{
    juce::AudioPluginFormatManager formats;
    formats.addFormat (new SyncTest::StateMockFormat());
    const auto fifo = folder.getChildFile ("pipe.kelv");
    // Opening a pipe for reading blocks until somebody opens it for writing, so a load that went
    // straight to open would hang.
    ASSERT_EQ (::mkfifo (fifo.getFullPathName().toRawUTF8(), 0600), 0);
    const auto linkToFifo = folder.getChildFile ("via-link.kelv");
    ASSERT_TRUE (fifo.createSymbolicLink (linkToFifo, true));

    for (const auto& file : {fifo, linkToFifo})
    {
        // The load runs on its own thread, so that a hang becomes a timeout and a failed test
        // rather than a stuck run.
        auto loading = std::async (std::launch::async,
                                   [&]
                                   {
                                       AppState state;
                                       ProjectPersistence::LoadIssueList issues;
                                       HostAudioProcessor fresh;
                                       return Persistence::loadProjectNow (file, state, fresh, formats, issues);
                                   });
        if (loading.wait_for (std::chrono::seconds (10)) != std::future_status::ready)
        {
            // Let the blocked reader go before failing.
            const int writer = ::open (fifo.getFullPathName().toRawUTF8(), O_WRONLY | O_NONBLOCK);
            // With O_NONBLOCK, opening for writing fails when nobody is reading; otherwise the
            // open and close give the reader an end of file, so it can return.
            if (writer >= 0)
                ::close (writer);
            // The task uses file and formats by reference, so it must end before the test returns.
            loading.wait();
            FAIL() << "the load blocked on " << file.getFileName();
        }
        const auto result = loading.get();
        EXPECT_TRUE (result.failed()) << file.getFileName();
        // The message gives the path that was asked for, so through the link it names the link.
        EXPECT_EQ (result.getErrorMessage(), "Not a regular file: " + file.getFullPathName());
    }
}
