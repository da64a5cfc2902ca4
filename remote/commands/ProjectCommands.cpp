/*
 * Answers the commands that describe, create, save and load the project, most of them replying
 * with the same project info read after the change. Save and load first pass their path through
 * readPath and checkPlace, so nothing touches the disk for a place that isn't allowed. Project
 * fields change through actions dispatched to the store, while the host does the file work. A load
 * may end after its handler has returned; a callback then sends the reply.
 */
#include "remote/commands/ProjectCommands.h"

#include "remote/ControlCommandBridge.h"
#include "remote/ControlParams.h"
#include "remote/ControlPaths.h"
#include "remote/ControlReplies.h"
#include "remote/ControlSnapshots.h"
#include "store/ActionUndoInfo.h"
#include "store/actions/SelectionTransportProjectActions.h"
#include "store/dispatch/TypedDispatch.h"

namespace Virodad
{
namespace
{
using namespace VirodadStore;

const char* const projectExtension = ".kelv";

juce::var info (ControlCommandHost& host)
{
    return makeControlResult (projectInfoToVar (host.getControlStore().getState(), host.getOpenProjectPath(),
                                                host.isAudioExportRunning()));
}

// "filePath", then "path", which wins; a JSON string, trimmed, not empty.
bool readPath (const juce::var& params, juce::String& path)
{
    juce::String given;
    const auto found = readStrictText (params, "filePath", given);
    juce::String alias;
    if (readStrictText (params, "path", alias))
    {
        path = alias;
        return true;
    }
    // A "path" that is present but unusable fails the call, even beside a good "filePath", which
    // counts only when "path" is absent.
    if (hasControlParam (params, "path"))
        return false;
    path = given;
    return found;
}

// An absolute path inside the allowed folders; else the error reply.
bool checkPlace (ControlCommandHost& host, const juce::String& path, bool forReading, juce::File& file, juce::var& error)
{
    // forReading chooses the list of folders, so a place open for loading need not be open for
    // saving. The file is set only on success.
    if (! juce::File::isAbsolutePath (path)
        || ! isInsideAllowedFolders (juce::File (path), host.getControlFileFolders (forReading)))
    {
        error = makeControlError ("INVALID_PARAM", "path is outside the allowed folders");
        return false;
    }
    file = juce::File (path);
    return true;
}

juce::var saveProject (ControlCommandHost& host, const juce::var& params)
{
    juce::String path;
    if (! readPath (params, path))
        return makeControlError ("INVALID_PARAM", "path is required");
    juce::File file;
    juce::var error;
    if (! checkPlace (host, path, false, file, error))
        return error;
    if (! file.hasFileExtension (projectExtension))
        return makeControlError ("INVALID_PARAM", juce::String ("a project file ends in ") + projectExtension);

    const auto folder = file.getParentDirectory();
    // A root folder is its own parent in juce::File, so equality means there is no folder to hold
    // a file. A missing folder is created together with its missing parents.
    if (folder == file || (! folder.isDirectory() && ! folder.createDirectory()))
        return makeControlError ("COMMAND_FAILED", "Could not create project directory");

    juce::String failure;
    if (! host.saveProjectTo (file, failure))
        return makeControlError ("COMMAND_FAILED", failure);
    // Done only after the file is written, so a failed save leaves the stored project path as it
    // was.
    dispatchSetProjectPathAction (host.getControlStore(), {file.getFullPathName(),
                                                           makeActionUndoInfo ("Set project path", false, false)});
    return info (host);
}

// The load runs on the window's own path. Posted from a client, the answer
// waits for it to end (the message thread runs on meanwhile); run directly on
// the message thread it answers once the load has started.
juce::var loadProject (ControlCommandHost& host, const juce::var& params)
{
    juce::String path;
    if (! readPath (params, path))
        return makeControlError ("INVALID_PARAM", "path is required");
    juce::File file;
    juce::var error;
    if (! checkPlace (host, path, true, file, error))
        return error;
    if (! file.existsAsFile())
        return makeControlError ("INVALID_PROJECT", "Project file does not exist");

    // Taken before the load starts, because the callback needs it to answer. If there is none,
    // finished stays empty and the reply is returned at the end of this function.
    const auto reply = ControlReplyDeferral::take();
    std::function<void (const juce::String&)> finished;
    if (reply)
        finished = [reply, weakHost = host.getWeakControlReference()] (const juce::String& failure)
        {
            // The load can outlast the host, so the callback holds only a weak reference and tests
            // it; the waiting client gets an answer even then.
            auto* h = weakHost.get();
            if (h == nullptr)
                reply.send (makeControlError ("SHUTTING_DOWN", "Application is shutting down"));
            else if (failure.isNotEmpty())
                reply.send (makeControlError ("COMMAND_FAILED", failure));
            else
            {
                // The new state is published before the reply goes out, as in the direct case
                // below.
                h->publishProjectState();
                reply.send (info (*h));
            }
        };
    juce::String failure;
    if (! host.loadProjectFrom (file, failure, std::move (finished)))
        return makeControlError ("COMMAND_FAILED", failure);
    // The callback owns the answer now, so nothing is returned here.
    if (reply)
        return {};
    host.publishProjectState();
    return info (host);
}
} // namespace

void addProjectCommands (ControlCommandExecutor& executor)
{
    auto& host = executor.getHost();

    executor.add ("project.getInfo", [&host] (const ControlCall&) { return info (host); });

    executor.add ("project.setMetadata", [&host] (const ControlCall& call)
    {
        auto& store = host.getControlStore();
        const auto& state = store.getState();
        // The action carries all four texts, so those the call leaves out are filled with their
        // current values: a call with only "title" keeps comment, author and genre.
        const auto textOr = [&call] (const char* name, const juce::String& current)
        {
            return hasControlParam (call.params, name) ? readControlParamText (call.params, name) : current;
        };
        SetProjectMetadataAction action;
        action.projectTitle = textOr ("title", state.projectTitle);
        action.comment = textOr ("comment", state.comment);
        action.author = textOr ("author", state.author);
        action.genre = textOr ("genre", state.genre);
        action.undo = makeActionUndoInfo ("Set project info", true, false);
        dispatchSetProjectMetadataAction (store, action);
        return info (host);
    });

    executor.add ("project.new", [&host] (const ControlCall&)
    {
        // If the host starts the new project itself, nothing is dispatched or published here.
        // Otherwise the store is reset by an action and the state published by hand.
        if (! host.startNewProject())
        {
            dispatchNewProjectAction (host.getControlStore(), {8, makeActionUndoInfo ("New project", false, false)});
            host.publishProjectState();
        }
        return info (host);
    });

    executor.add ("general.getUndoInfo",
                  [&host] (const ControlCall&) { return makeControlResult (undoInfoToVar (host.getControlStore())); });

    executor.add ("project.save", [&host] (const ControlCall& call) { return saveProject (host, call.params); });
    executor.add ("project.load", [&host] (const ControlCall& call) { return loadProject (host, call.params); });
}
} // namespace Virodad
