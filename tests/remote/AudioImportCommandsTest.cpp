/*
 * Runs the audio.importClip and audio.importFile commands against a store and a temporary folder
 * tree. A command goes through run to the executor, checks its parameters and files, and asks the
 * host to drop the sample; ImportHost records the attempt and creates the clip in the store. The
 * tests then compare the reply with what is left on disk, in the store and in the undo history.
 * Refusals matter as much as successes: they must leave no file and no drop behind.
 */
#include "ControlTestHost.h"
#include "remote/ControlReplies.h"
#include "remote/commands/AudioImportCommands.h"
#include "store/actions/ClipActions.h"
#include "store/dispatch/TypedDispatch.h"
#include "support/WavWithIxml.h"

#include <gtest/gtest.h>

#include <juce_audio_formats/juce_audio_formats.h>

#include <sys/stat.h>

namespace Virodad
{
namespace
{
using namespace ControlTest;

// Makes a mono 16-bit WAV of silence in memory. With 0 frames the result is a WAV without audio,
// which the tests use as a file that must be refused.
juce::MemoryBlock wavBytes (int frames)
{
    juce::MemoryBlock block;
    {
        juce::WavAudioFormat wav;
        // The writer owns the raw stream and deletes it. The inner scope ends both before the
        // block is returned, because the header is completed and the block trimmed to its real
        // size only on destruction.
        std::unique_ptr<juce::AudioFormatWriter> writer (
            wav.createWriterFor (new juce::MemoryOutputStream (block, false), 44100.0, 1, 16, {}, 0));
        juce::AudioBuffer<float> buffer (1, frames);
        buffer.clear();
        writer->writeFromAudioSampleBuffer (buffer, 0, frames);
    }
    return block;
}

// Places a sample clip the way the browser's drop would.
struct ImportHost : TestHost
{
    // Makes the folders that the overrides below return, and "Elsewhere", which none of them
    // returns, as a place outside the allowed folders.
    ImportHost()
    {
        addAudioImportCommands (executor);
        root.createDirectory();
        for (auto* name : {"Documents", "Install", "Received", "Elsewhere"})
            root.getChildFile (name).createDirectory();
    }
    // Removes the whole tree, including files the commands wrote into "Received".
    ~ImportHost() override { root.deleteRecursively(); }

    bool hasSampleDropController() override { return dropController; }
    bool dropSampleOnTrack (int track, const juce::File& file, double beat) override
    {
        // Recorded before the track is checked, so an empty list proves that a command gave up
        // before reaching the drop, not merely that the drop failed.
        drops.add (juce::String (track) + "@" + juce::String (beat) + ":" + file.getFileName());
        if (track < 0 || track >= static_cast<int> (store.getState().tracks.size()))
            return false;
        VirodadStore::CreateContentAction create;
        create.trackIndex = track;
        create.type = 1;
        create.startBeat = beat;
        create.lengthBeats = 4.0;
        create.name = file.getFileNameWithoutExtension();
        create.sampleFilePath = file.getFullPathName();
        // The drop brings its own undo label. The import must still end as one step under the
        // import's label, which the undo checks below rely on.
        create.undo = VirodadStore::makeActionUndoInfo ("Drop sample", true, false);
        VirodadStore::dispatchCreateContentAction (store, create);
        return true;
    }
    juce::Array<juce::File> getSampleRoots() override
    {
        // The order counts: a relative path found in both folders resolves to the one in
        // "Documents".
        return {root.getChildFile ("Documents"), root.getChildFile ("Install")};
    }
    juce::Array<juce::File> getControlFileFolders (bool) override { return getSampleRoots(); }
    juce::File getReceivedAudioFolder() override { return root.getChildFile ("Received"); }

    juce::var run (const juce::String& method, const juce::var& params) { return executor.execute (method, params); }
    static juce::var with (std::initializer_list<std::pair<const char*, juce::var>> properties)
    {
        // The returned var takes over the reference-counted object, so nothing here deletes it.
        auto* object = new juce::DynamicObject();
        for (const auto& [name, value] : properties)
            object->setProperty (name, value);
        return juce::var (object);
    }

    // This only picks an unused name in the temporary folder; the constructor makes the directory.
    // Each host gets its own tree, so tests do not see each other's files.
    juce::File root = juce::File::createTempFile ("audio-import");
    bool dropController = true;
    juce::StringArray drops;
};

TEST (AudioImportCommands, ReceivedAudioIsCheckedBeforeAnythingIsWritten)
{
    ImportHost host;
    const auto folder = host.getReceivedAudioFolder();
    struct Case
    {
        juce::var data;
        const char* message;
    };
    // From a missing value to one that is too large, each row has its own reason for refusal.
    // Base64 uses 4 characters for 3 bytes, so the last row's length is the limit in characters
    // plus 64. For 16 MiB that is 22369684 characters, or 16777263 bytes, 47 over the limit.
    const Case cases[] = {
        {juce::var(), "data (base64 WAV) is required"},
        {"@@not base64@@", "Failed to decode base64 data"},
        {juce::Base64::toBase64 ("just some text, not audio"), "data is not a WAV file"},
        {juce::Base64::toBase64 (wavBytes (0).getData(), wavBytes (0).getSize()), "data is not a WAV file"},
        {juce::String::repeatedString ("A", static_cast<int> (maxReceivedAudioBytes / 3 * 4 + 64)), "data is larger than 16 MiB"},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.message);
        const auto reply = host.run ("audio.importClip", ImportHost::with ({{"data", c.data}}));
        EXPECT_EQ (codeOf (reply), "INVALID_PARAM");
        EXPECT_EQ (messageOf (reply), c.message);
    }
    // A place past the timeline is refused before the file is written.
    const auto far = wavBytes (100);
    // The first place is a little under twice the limit. The second fits no integer type, yet must
    // get the same plain message.
    for (const double place : {2.0e6, 1.0e300})
    {
        const auto reply = host.run ("audio.importClip", ImportHost::with ({{"data", juce::Base64::toBase64 (far.getData(), far.getSize())},
                                                                            {"beatPos", place}}));
        EXPECT_EQ (messageOf (reply), "beatPos must lie within the first 1048576 beats") << place;
    }
    // Covers all the refusals above at once: no drop was tried and no file was written.
    EXPECT_TRUE (host.drops.isEmpty());
    EXPECT_EQ (folder.getNumberOfChildFiles (juce::File::findFiles), 0);
    // The audio is now valid and only the drop controller is missing. The folder must still be
    // empty, so that check also comes before the write.
    host.dropController = false;
    const auto wav = wavBytes (100);
    EXPECT_EQ (codeOf (host.run ("audio.importClip", ImportHost::with ({{"data", juce::Base64::toBase64 (wav.getData(), wav.getSize())}}))),
               "INTERNAL_ERROR");
    EXPECT_EQ (folder.getNumberOfChildFiles (juce::File::findFiles), 0);
}

// Received audio is read as every sample is: a WAV whose iXML chunk another
// program wrote badly is taken for its audio.
TEST (AudioImportCommands, ReceivedAudioWithAnUnreadableIxmlChunkIsTaken)
{
    ImportHost host;
    for (const auto& row : VirodadTest::unreadableIxmlChunks())
    {
        SCOPED_TRACE (row.what);
        const auto wav = VirodadTest::wavWithIxml (row.bytes, 441);
        const auto reply = host.run ("audio.importClip", ImportHost::with ({{"data", juce::Base64::toBase64 (wav.getData(), wav.getSize())},
                                                                            {"trackIndex", 0}}));
        ASSERT_TRUE (static_cast<bool> (reply["ok"])) << juce::JSON::toString (reply);
        EXPECT_TRUE (juce::File (reply["data"]["tempFile"].toString()).existsAsFile());
    }
    // One drop for each of three rows. The fixed count also keeps the test from passing on an
    // empty table, where the loop would check nothing.
    EXPECT_EQ (host.drops.size(), 3);
}

TEST (AudioImportCommands, ReceivedAudioBecomesAPrivateFileAndOneUndoStep)
{
    ImportHost host;
    const auto wav = wavBytes (441);
    const auto reply = host.run ("audio.importClip", ImportHost::with ({{"data", juce::Base64::toBase64 (wav.getData(), wav.getSize())},
                                                                        {"trackIndex", 1}, {"beatPos", 2.5}, {"name", "  Take  "}}));
    ASSERT_TRUE (static_cast<bool> (reply["ok"])) << juce::JSON::toString (reply);
    const juce::File file (reply["data"]["tempFile"].toString());
    EXPECT_TRUE (file.existsAsFile());
    EXPECT_EQ (file.getParentDirectory(), host.getReceivedAudioFolder());
    EXPECT_EQ (file.getSize(), static_cast<juce::int64> (wav.getSize()));
    // The permission bits are read through stat; the mask removes the file type bits. 0600 lets
    // only the owner read and write the recording.
    struct stat info {};
    ASSERT_EQ (stat (file.getFullPathName().toRawUTF8(), &info), 0);
    EXPECT_EQ (info.st_mode & 0777, 0600u);
    // More than 16 characters must stand between the prefix and the extension. A time in
    // milliseconds has 13 digits and would fail.
    EXPECT_GT (file.getFileName().length(), juce::String ("virodad_browser_rec_.wav").length() + 16); // not a time stamp

    // Creating the clip and giving it the requested name must merge into a single step, so one
    // undo removes the import.
    ASSERT_EQ (host.store.getUndoCount(), 1u);
    EXPECT_EQ (host.store.getUndoLabels()[0], "Import audio clip");
    bool renamed = false;
    // The clip is searched for by its trimmed name and its place: "  Take  " must arrive as "Take"
    // at beat 2.5.
    for (const auto& [id, clip] : host.store.getState().contents)
        renamed = renamed || (clip.name == "Take" && clip.startBeat == 2.5);
    EXPECT_TRUE (renamed);
}

TEST (AudioImportCommands, FilesAreFoundOnlyInsideTheSampleFolders)
{
    ImportHost host;
    const auto documents = host.root.getChildFile ("Documents");
    const auto install = host.root.getChildFile ("Install");
    const auto wav = wavBytes (100);
    // The same relative path goes into both roots so that the lookup order shows. create() comes
    // first because it also makes the missing "kit" folder.
    for (const auto& folder : {documents, install})
        folder.getChildFile ("kit/kick.wav").create(), folder.getChildFile ("kit/kick.wav").replaceWithData (wav.getData(), wav.getSize());
    install.getChildFile ("only-here.wav").replaceWithData (wav.getData(), wav.getSize());
    // The extension says audio but the content is text, so a check by name alone would let it
    // through.
    install.getChildFile ("notes.wav").replaceWithText ("not audio");
    const auto noFrames = wavBytes (0);
    install.getChildFile ("silent.wav").replaceWithData (noFrames.getData(), noFrames.getSize());
    // A valid WAV, so its place is the only ground for refusing it.
    const auto outside = host.root.getChildFile ("Elsewhere/secret.wav");
    outside.replaceWithData (wav.getData(), wav.getSize());

    // The backslash is taken as a folder separator, and the reply names the copy in "Documents",
    // the first root.
    auto reply = host.run ("audio.importFile", ImportHost::with ({{"path", "kit\\kick.wav"}, {"trackIndex", 0}}));
    ASSERT_TRUE (static_cast<bool> (reply["ok"])) << juce::JSON::toString (reply);
    EXPECT_EQ (reply["data"]["path"].toString(), documents.getChildFile ("kit/kick.wav").getFullPathName());

    struct Case
    {
        juce::String path;
        const char* code;
        juce::String message;
    };
    // The first path would end inside a root, but ".." is refused whatever it leads to. The second
    // shows that blanks around a path are dropped before the lookup and in the message. A WAV with
    // no frames counts as no audio file, as it does for received data.
    const Case cases[] = {
        {"kit/../kit/kick.wav", "INVALID_PARAM", "a relative path may not contain '..'"},
        {"  missing.wav ", "FILE_NOT_FOUND", "no audio file at: missing.wav"},
        {outside.getFullPathName(), "INVALID_PARAM", "path is outside the allowed folders"},
        {"notes.wav", "INVALID_PARAM", "the file is not an audio file: notes.wav"},
        {"silent.wav", "INVALID_PARAM", "the file is not an audio file: silent.wav"},
        {"", "INVALID_PARAM", "path is required"},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.path);
        reply = host.run ("audio.importFile", ImportHost::with ({{"path", c.path}, {"trackIndex", 0}}));
        EXPECT_EQ (codeOf (reply), c.code);
        EXPECT_EQ (messageOf (reply), c.message);
    }

    // The file is only in the second root, so the search goes on past "Documents". Given both
    // startBeat 4 and beatPos 8, beatPos wins.
    reply = host.run ("audio.importFile", ImportHost::with ({{"path", "only-here.wav"}, {"trackIndex", 2}, {"startBeat", 4}, {"beatPos", 8}, {"name", "   "}}));
    ASSERT_TRUE (static_cast<bool> (reply["ok"]));
    // Finds the clip through the id in the reply, which shows that contentId names the clip just
    // created.
    const auto* clip = host.store.getState().findContent (static_cast<juce::int64> (reply["data"]["contentId"]));
    ASSERT_NE (clip, nullptr);
    EXPECT_EQ (clip->startBeat, 8.0);
    EXPECT_EQ (clip->name, "only-here"); // a blank name renames nothing
    // The file is valid here, so the message can only come from the track number.
    EXPECT_EQ (messageOf (host.run ("audio.importFile", ImportHost::with ({{"path", "only-here.wav"}, {"trackIndex", 9}}))),
               "trackIndex is out of range");
}
} // namespace
} // namespace Virodad
