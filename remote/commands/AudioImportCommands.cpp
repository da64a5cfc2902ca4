/*
 * Turns audio named or sent by a client into a clip on a track. One path decodes Base64 text into
 * a new file, the other looks a file up by path; from there both check the file with
 * checkSampleFile and let the host's sample drop make the clip. The drop and the optional rename
 * run inside one store transaction. The two differ in how they find the clip to rename: the first
 * predicts its id, the second compares the ids before and after the drop.
 */
#include "remote/commands/AudioImportCommands.h"

#include "Common/SampleFileReading.h"
#include "remote/ControlParams.h"
#include "remote/ControlPaths.h"
#include "remote/ControlReplies.h"
#include "remote/StoreTransaction.h"
#include "store/ActionUndoInfo.h"
#include "store/actions/ClipActions.h"
#include "store/dispatch/TypedDispatch.h"

#include <juce_audio_formats/juce_audio_formats.h>

#include <cstdio>
#include <filesystem>
#include <set>

#include <cmath>

namespace Virodad
{
namespace
{
using namespace VirodadStore;

// A missing name, one that is not a string and one of spaces alone all give an empty text, and the
// callers then leave the clip's name as the drop made it.
juce::String trimmedName (const juce::var& params)
{
    const auto name = readControlParamVar (params, "name");
    return name.isString() ? name.toString().trim() : juce::String();
}

int trackOrSelection (StateStore& store, const juce::var& params)
{
    // A negative index counts as not given and falls back to the first selected track. With
    // nothing selected the result stays negative, and a given index may lie past the last track,
    // so importFile checks the range afterwards.
    auto index = readLooseInt (params, "trackIndex", -1);
    const auto& selected = store.getState().editorView.selectedTrackIndices;
    if (index < 0 && ! selected.empty())
        index = selected.front();
    return index;
}

void renameClip (StateStore& store, juce::int64 id, const juce::String& name)
{
    RenameContentAction rename;
    rename.contentId = id;
    rename.newName = name;
    rename.undo = makeActionUndoInfo ("Rename clip", true, false);
    dispatchRenameContentAction (store, rename);
}

// A new file only this user can read, under a name nobody can guess; never
// an existing file or a link planted there.
juce::File writeReceivedAudio (const juce::File& folder, const juce::MemoryBlock& data)
{
    // An empty File stands for any failure in here; importClip turns it into IO_ERROR.
    if (! folder.isDirectory() && ! folder.createDirectory())
        return {};
    const auto file = folder.getChildFile ("virodad_browser_rec_" + juce::Uuid().toString() + ".wav");
    // The "x" makes the open fail when the name already exists, instead of emptying that file.
    auto* handle = std::fopen (file.getFullPathName().toRawUTF8(), "wbx");
    if (handle == nullptr)
        return {};
    std::error_code error;
    // The rights are narrowed while the file is still empty, so no audio is written under wider
    // ones.
    std::filesystem::permissions (file.getFullPathName().toStdString(),
                                  std::filesystem::perms::owner_read | std::filesystem::perms::owner_write,
                                  std::filesystem::perm_options::replace, error);
    const auto written = std::fwrite (data.getData(), 1, data.getSize(), handle);
    // Buffered bytes may reach the disk only on closing, so a full disk can show up here first. A
    // partly written file is deleted below.
    const auto closed = std::fclose (handle) == 0;
    if (error || written != data.getSize() || ! closed)
    {
        file.deleteFile();
        return {};
    }
    return file;
}

// Inside the import's transaction: the shell's sample drop makes the clip,
// which takes the name when it got the id the state was about to give out.
void dropSampleAndRenameClip (ControlCommandHost& host, int track, const juce::File& file, double beat,
                              const juce::String& name, juce::int64 predictedId)
{
    auto& store = host.getControlStore();
    host.dropSampleOnTrack (track, file, beat);
    if (name.isNotEmpty() && store.getState().findContent (predictedId) != nullptr)
        renameClip (store, predictedId, name);
}

juce::var importClip (ControlCommandHost& host, const juce::var& params)
{
    auto& store = host.getControlStore();
    const auto text = readControlParamText (params, "data");
    if (text.isEmpty())
        return makeControlError ("INVALID_PARAM", "data (base64 WAV) is required");
    // Base64 grows data by a third: refuse before decoding what would be too big.
    if (static_cast<std::size_t> (text.length()) > maxReceivedAudioBytes / 3 * 4 + 8)
        return makeControlError ("INVALID_PARAM", "data is larger than 16 MiB");
    juce::MemoryOutputStream decoded;
    if (! juce::Base64::convertFromBase64 (decoded, text))
        return makeControlError ("INVALID_PARAM", "Failed to decode base64 data");
    // The limit on the text is slightly loose: 16777216 / 3 * 4 + 8 gives 22369628 characters,
    // while exactly 16 MiB encode to 22369624. A few bytes too many can pass there and are caught
    // by this exact check.
    if (decoded.getDataSize() > maxReceivedAudioBytes)
        return makeControlError ("INVALID_PARAM", "data is larger than 16 MiB");
    const auto data = decoded.getMemoryBlock();
    // This check and the one on the beat come before the file is written, so a command refused by
    // them leaves nothing on disk.
    if (! host.hasSampleDropController())
        return makeControlError ("INTERNAL_ERROR", "BrowserDropController not available");
    const auto beat = readControlParamDouble (params, "beatPos", 0.0);
    if (! isTimelineBeat (beat))
        return offTimelineBeat ("beatPos");

    // After a successful import the file stays where it is, and the reply names it as tempFile.
    const auto file = writeReceivedAudio (host.getReceivedAudioFolder(), data);
    if (file == juce::File())
        return makeControlError ("IO_ERROR", "Failed to create temp file");
    // Read as any sample is read: its ".wav" name takes it to the WAV reader alone.
    if (checkSampleFile (file) != SampleFileCheck::usable)
    {
        file.deleteFile();
        return makeControlError ("INVALID_PARAM", "data is not a WAV file");
    }

    const auto track = trackOrSelection (store, params);
    const auto name = trimmedName (params);
    // Read just before the drop. If this is 42 and the drop creates content 42, that clip gets the
    // name; if no content 42 exists afterwards, the rename is skipped.
    const auto predicted = store.getState().nextContentId;
    runInStoreTransaction (store, "Import audio clip",
                           [&] { dropSampleAndRenameClip (host, track, file, beat, name, predicted); });

    // juce::var counts references to the object and deletes it with the last one, so nothing is
    // freed here.
    auto* data2 = new juce::DynamicObject();
    data2->setProperty ("trackIndex", track);
    data2->setProperty ("tempFile", file.getFullPathName());
    return makeControlResult (juce::var (data2));
}

// The file a client's path names, or none.
juce::File findSampleFile (ControlCommandHost& host, const juce::String& path, juce::var& error)
{
    // There are three results: a file, an empty File with error set (the path is refused), and an
    // empty File with error still void (nothing found). The caller must test error first.
    if (juce::File::isAbsolutePath (path))
    {
        const juce::File file (path);
        // The folder test comes before the existence test, so a path outside gets the same answer
        // whether or not a file is there.
        if (! isInsideAllowedFolders (file, host.getControlFileFolders (true)))
        {
            error = makeControlError ("INVALID_PARAM", "path is outside the allowed folders");
            return {};
        }
        return file.existsAsFile() ? file : juce::File();
    }
    // With one kind of separator the test below also sees the parent step in "drums\..\kick.wav".
    const auto relative = path.replaceCharacter ('\\', '/');
    juce::StringArray parts;
    parts.addTokens (relative, "/", {});
    // Whole path parts are compared, so a name such as "kick..wav" is accepted.
    if (parts.contains (".."))
    {
        error = makeControlError ("INVALID_PARAM", "a relative path may not contain '..'");
        return {};
    }
    // Roots are tried in order and the first usable match wins. A match that leads out of its root
    // is passed over and the search goes on.
    for (const auto& root : host.getSampleRoots())
    {
        const auto candidate = root.getChildFile (relative);
        // the root's own links may lead anywhere; the name inside it may not
        if (candidate.existsAsFile() && isInsideAllowedFolders (candidate, {root}))
            return candidate;
    }
    return {};
}

juce::var importFile (ControlCommandHost& host, const juce::var& params)
{
    auto& store = host.getControlStore();
    const auto path = readControlParamText (params, "path").trim();
    if (path.isEmpty())
        return makeControlError ("INVALID_PARAM", "path is required");
    juce::var error;
    const auto file = findSampleFile (host, path, error);
    if (! error.isVoid())
        return error;
    if (file == juce::File())
        return makeControlError ("FILE_NOT_FOUND", "no audio file at: " + path);
    if (const auto check = checkSampleFile (file); check == SampleFileCheck::tooLarge)
        return makeControlError ("INVALID_PARAM", "the file is too large for a sample: " + path);
    else if (check != SampleFileCheck::usable)
        return makeControlError ("INVALID_PARAM", "the file is not an audio file: " + path);

    const auto track = trackOrSelection (store, params);
    // With three tracks, 0 to 2 pass. The -1 left when no track is given or selected is refused
    // here.
    if (track < 0 || track >= static_cast<int> (store.getState().tracks.size()))
        return makeControlError ("INVALID_TRACK", "trackIndex is out of range");
    auto beat = readControlParamDouble (params, "startBeat", 0.0);
    // beatPos wins over startBeat, which serves as its default: startBeat 4 alone gives 4, and
    // with beatPos 8 added the result is 8.
    beat = readControlParamDouble (params, "beatPos", beat);
    if (! isTimelineBeat (beat))
        return offTimelineBeat (hasControlParam (params, "beatPos") ? "beatPos" : "startBeat");
    beat = std::max (0.0, beat);
    if (! host.hasSampleDropController())
        return makeControlError ("INTERNAL_ERROR", "BrowserDropController not available");

    // Any id missing from this set after the drop belongs to a clip the drop made.
    std::set<juce::int64> before;
    for (const auto& [id, clip] : store.getState().contents)
        before.insert (id);
    const auto name = trimmedName (params);
    const auto placed = runInStoreTransaction (store, "Import audio clip", [&]
    {
        if (! host.dropSampleOnTrack (track, file, beat))
            return false;
        if (name.isNotEmpty())
            for (const auto& [id, clip] : store.getState().contents)
                if (before.count (id) == 0)
                {
                    // The rename changes the store whose contents this loop walks, so the loop
                    // must end right after it.
                    renameClip (store, id, name);
                    break;
                }
        return true;
    });
    if (! placed)
        return makeControlError ("COMMAND_FAILED", "the file could not be imported: " + file.getFullPathName());

    const ContentState* made = nullptr;
    for (const auto& [id, clip] : store.getState().contents)
        if (before.count (id) == 0)
            made = &clip;
    // The drop may report success without adding an id, and the reply below needs a clip to
    // describe.
    if (made == nullptr)
        return makeControlError ("COMMAND_FAILED", "the import created no clip");
    host.updateArrangementContentLayout();
    auto* data = new juce::DynamicObject();
    // Taken from the clip and not from the request, so the client learns where it really landed.
    data->setProperty ("trackIndex", made->trackIndex);
    data->setProperty ("contentId", made->id);
    data->setProperty ("path", file.getFullPathName());
    return makeControlResult (juce::var (data));
}
} // namespace

void addAudioImportCommands (ControlCommandExecutor& executor)
{
    // The handlers keep this reference, so the host must live as long as they can be called.
    auto& host = executor.getHost();
    executor.add ("audio.importClip", [&host] (const ControlCall& call) { return importClip (host, call.params); });
    executor.add ("audio.importFile", [&host] (const ControlCall& call) { return importFile (host, call.params); });
}
} // namespace Virodad
