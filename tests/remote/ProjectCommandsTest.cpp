/*
 * Checks the project commands for metadata, saving, loading and starting anew, with real files in
 * a temporary folder tree. ProjectHost names the folders that may be read or written and stands in
 * for persistence with a one-word marker text. A command first has its path checked against those
 * folders, then calls the host's save or load, and the reply describes the project state left in
 * the store. The tests create the folders they need and compare replies, files on disk and the
 * store. The whole tree is removed with the host.
 */
#include "ControlTestHost.h"
#include "remote/ControlPaths.h"
#include "remote/ControlReplies.h"
#include "remote/commands/ProjectCommands.h"

#include <gtest/gtest.h>

#include <unistd.h>

namespace Virodad
{
namespace
{
using namespace ControlTest;

// Saves a marker text; a load reads it back or fails as the persistence would.
struct ProjectHost : TestHost
{
    ProjectHost() { addProjectCommands (executor); }
    ~ProjectHost() override { root.deleteRecursively(); }
    juce::Array<juce::File> getControlFileFolders (bool forReading) override
    {
        // Documents may be read and written; the sample folder is added for reading alone. The
        // tests use that difference to show that save and load ask for different lists.
        juce::Array<juce::File> folders {documents.getFullPathName()};
        if (forReading)
            folders.add (samples.getFullPathName());
        return folders;
    }
    bool saveProjectTo (const juce::File& file, juce::String& error) override
    {
        if (! file.replaceWithText ("project"))
        {
            error = "Could not write the project file";
            return false;
        }
        // Reached after a successful write only, so an empty list means that no save went through.
        saved.add (file.getFullPathName());
        return true;
    }
    bool loadProjectFrom (const juce::File& file, juce::String& error,
                          std::function<void (const juce::String&)> finished) override
    {
        // A missing file reads as empty text and so fails here as well. The store is touched only
        // after this check, which is what lets a failed load keep the open project.
        if (file.loadFileAsString() != "project")
        {
            error = "Not a project file";
            return false;
        }
        auto state = store.getState();
        // The path goes into the state so that the reply can report it and derive a display name
        // from it.
        state.filePath = file.getFullPathName();
        store.replaceState (state, true);
        // The callback may be empty, and it runs before this call returns, with an empty text for
        // success.
        if (finished)
            finished ({});
        return true;
    }
    juce::var run (const juce::String& method, const juce::var& params) { return executor.execute (method, params); }
    juce::var pathParams (const juce::String& path)
    {
        // The var takes shared ownership of the object, so it needs no delete. Setting the
        // property directly also spares the path any JSON escaping.
        auto* object = new juce::DynamicObject();
        object->setProperty ("path", path);
        return juce::var (object);
    }

    // This only picks an unused name; nothing is created yet. It must stay above the three
    // folders, because members are initialised in declaration order and those are built from it.
    juce::File root = juce::File::createTempFile ("control-paths");
    juce::File documents = root.getChildFile ("Documents");
    juce::File samples = root.getChildFile ("Samples");
    juce::File outside = root.getChildFile ("Elsewhere");
    juce::StringArray saved;
};

TEST (ProjectCommands, MetadataKeepsWhatIsNotGiven)
{
    ProjectHost host;
    host.run ("project.setMetadata", parse (R"({"title": "Song", "author": "Me"})"));
    const auto reply = host.run ("project.setMetadata", parse (R"({"genre": "Dub"})"));
    EXPECT_EQ (reply["data"]["title"].toString(), "Song");
    EXPECT_EQ (reply["data"]["author"].toString(), "Me");
    EXPECT_EQ (reply["data"]["genre"].toString(), "Dub");
    EXPECT_EQ (reply["data"]["displayName"].toString(), "Song");
    // Index 0 is the latest step.
    EXPECT_EQ (host.store.getUndoLabels()[0], "Set project info");
    const auto undo = host.run ("general.getUndoInfo", {})["data"];
    // Two edits put the position at 2, while the count of 3 is one more than the edits. The two
    // changes share a label but were not merged.
    EXPECT_EQ (undo["historyPos"], juce::var (2));
    EXPECT_EQ (undo["historyCount"], juce::var (3));
    EXPECT_EQ (undo["undoHint"].toString(), "Set project info");
}

TEST (ProjectCommands, SaveCreatesItsFolderAndReportsThePath)
{
    ProjectHost host;
    // Neither Documents nor "new folder" exists at this point, so the save succeeds only if the
    // command creates both.
    const auto file = host.documents.getChildFile ("new folder/Song.kelv");
    auto* params = new juce::DynamicObject();
    params->setProperty ("filePath", "/nowhere/else.kelv");
    params->setProperty ("path", file.getFullPathName()); // "path" wins
    const auto reply = host.run ("project.save", juce::var (params));
    ASSERT_TRUE (static_cast<bool> (reply["ok"])) << juce::JSON::toString (reply);
    EXPECT_TRUE (file.existsAsFile());
    EXPECT_EQ (reply["data"]["fileName"].toString(), "Song.kelv");
    EXPECT_EQ (reply["data"]["directory"].toString(), file.getParentDirectory().getFullPathName());
    EXPECT_TRUE (static_cast<bool> (reply["data"]["hasPath"]));
    EXPECT_EQ (host.store.getState().filePath, file.getFullPathName());
    // Saving changes the stored path but must not add a step the user could undo.
    EXPECT_EQ (host.store.getUndoCount(), 0u);
}

TEST (ProjectCommands, PathsOutsideTheAllowedFoldersAreRefused)
{
    ProjectHost host;
    host.documents.createDirectory();
    host.outside.createDirectory();
    host.samples.createDirectory();
    const auto link = host.documents.getChildFile ("escape");
    // The link lies inside Documents but leads out of it, so a check that compares path text alone
    // would accept it.
    ASSERT_EQ (symlink (host.outside.getFullPathName().toRawUTF8(), link.getFullPathName().toRawUTF8()), 0);
    // The file really exists, so loading it through the link must fail for its place and not
    // because it is missing.
    host.outside.getChildFile ("Other.kelv").replaceWithText ("project");
    host.samples.getChildFile ("Kept.kelv").replaceWithText ("project");

    struct Case
    {
        const char* method;
        juce::String path;
        const char* code;
        const char* message;
    };
    // "Documents/../Elsewhere" starts with an allowed folder and still leads out. The sample
    // folder is refused for saving although it can be read. Documents itself is refused too, as a
    // project must lie below the folder. "notes.txt" is in the right place and fails on its ending
    // alone.
    const Case cases[] = {
        {"project.save", host.outside.getChildFile ("Song.kelv").getFullPathName(), "INVALID_PARAM", "path is outside the allowed folders"},
        {"project.save", link.getChildFile ("Song.kelv").getFullPathName(), "INVALID_PARAM", "path is outside the allowed folders"},
        {"project.save", host.documents.getFullPathName() + "/../Elsewhere/Song.kelv", "INVALID_PARAM", "path is outside the allowed folders"},
        {"project.save", host.samples.getChildFile ("Song.kelv").getFullPathName(), "INVALID_PARAM", "path is outside the allowed folders"},
        {"project.save", "Song.kelv", "INVALID_PARAM", "path is outside the allowed folders"},
        {"project.save", host.documents.getFullPathName(), "INVALID_PARAM", "path is outside the allowed folders"},
        {"project.save", host.documents.getChildFile ("notes.txt").getFullPathName(), "INVALID_PARAM", "a project file ends in .kelv"},
        {"project.save", "   ", "INVALID_PARAM", "path is required"},
        {"project.load", link.getChildFile ("Other.kelv").getFullPathName(), "INVALID_PARAM", "path is outside the allowed folders"},
        {"project.load", host.documents.getChildFile ("Missing.kelv").getFullPathName(), "INVALID_PROJECT", "Project file does not exist"},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (juce::String (c.method) + " " + c.path);
        const auto reply = host.run (c.method, host.pathParams (c.path));
        EXPECT_EQ (codeOf (reply), c.code);
        EXPECT_EQ (messageOf (reply), c.message);
    }
    EXPECT_TRUE (host.saved.isEmpty());
    EXPECT_FALSE (host.outside.getChildFile ("Song.kelv").exists());
    // reading may also come from the sample roots
    EXPECT_TRUE (static_cast<bool> (host.run ("project.load", host.pathParams (host.samples.getChildFile ("Kept.kelv").getFullPathName()))["ok"]));
    // A number is not turned into a path.
    EXPECT_EQ (codeOf (host.run ("project.save", parse (R"({"path": 5})"))), "INVALID_PARAM");
}

TEST (ProjectCommands, AFailedLoadKeepsTheOpenProject)
{
    ProjectHost host;
    host.documents.createDirectory();
    const auto broken = host.documents.getChildFile ("Broken.kelv");
    broken.replaceWithText ("not a project");
    // The loaded marker carries no tracks of its own, so the track count shows whether the failed
    // load disturbed the document.
    const auto tracksBefore = host.store.getState().tracks.size();
    const auto reply = host.run ("project.load", host.pathParams (broken.getFullPathName()));
    EXPECT_EQ (codeOf (reply), "COMMAND_FAILED");
    EXPECT_EQ (messageOf (reply), "Not a project file");
    EXPECT_EQ (host.store.getState().tracks.size(), tracksBefore);

    const auto good = host.documents.getChildFile ("Good.kelv");
    good.replaceWithText ("project");
    const auto loaded = host.run ("project.load", host.pathParams (good.getFullPathName()))["data"];
    EXPECT_EQ (loaded["path"].toString(), good.getFullPathName());
    // No title was set, so the display name comes from the file name without its ending.
    EXPECT_EQ (loaded["displayName"].toString(), "Good");
}

TEST (ProjectCommands, NewProjectWithoutTheLifecycleResetsTheDocument)
{
    ProjectHost host;
    const auto reply = host.run ("project.new", {});
    // The document now has eight tracks, and with neither title nor path it is called "Untitled".
    EXPECT_EQ (reply["data"]["trackCount"], juce::var (8));
    EXPECT_EQ (reply["data"]["displayName"].toString(), "Untitled");
}
} // namespace
} // namespace Virodad
