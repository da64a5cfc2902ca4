/*
 * Turns what is dropped from the browser into store actions and calls on the callbacks in deps.
 * The local sample drops that make a clip end in handleSampleDrop, which opens the file, creates
 * the clip and checks that it arrived; drops on a sampler or slicer change the instrument's state
 * instead. A cloud drop first fetches its file, then runs the matching local routine, so anything
 * it needs from the time of the drop travels in its callback. Edits of several steps sit in a
 * ScopedTransaction so that they undo together. Callbacks that arrive late test the shared alive
 * flag before they touch this object.
 */
#include "browser/BrowserDropController.h"

#include "Common/AudioFormats.h"
#include "Common/PluginDisplayName.h"
#include "Common/SampleFileReading.h"
#include "store/actions/ClipActions.h"
#include "store/actions/ClipDataActions.h"
#include "store/actions/InstrumentAndEffectSlotActions.h"
#include "store/actions/MidiAndMasterEffectActions.h"
#include "store/actions/TrackActions.h"

#include <juce_audio_formats/juce_audio_formats.h>

#include <limits>

namespace Virodad
{
namespace S = VirodadStore;
using Kind = S::TrackState::Type;

namespace
{
// The store's limit of a track's MIDI-effect chain.
constexpr int maxMidiEffectSlots = 16;

// Mergeable is asked for only by the sampler state and effect property updates; adds, loads,
// renames and deletes keep the default.
S::ActionUndoInfo recorded (const juce::String& label, bool mergeable = false)
{
    return S::makeActionUndoInfo (label, true, mergeable);
}

// Cuts at the last slash and then at the last dot: "Kit/Loops/kick.01.wav" gives "kick.01". A key
// such as "Kit/.wav" gives an empty name, and the track routines then fall back to the file's
// name.
juce::String nameFromCloudKey (const juce::String& key)
{
    auto name = key.containsChar ('/') ? key.fromLastOccurrenceOf ("/", false, false) : key;
    return name.containsChar ('.') ? name.upToLastOccurrenceOf (".", false, false) : name;
}

// Gives an empty string when the prefix does not occur, so an id that is the bare prefix and an id
// of another sort look alike here. Callers tell them apart with startsWith:
// "internal-effect:delay" gives "delay".
juce::String afterPrefix (const juce::String& id, const char* prefix)
{
    return id.fromFirstOccurrenceOf (prefix, false, false);
}
} // namespace

BrowserDropController::BrowserDropController (S::StateStore& s, Dependencies d) : store (s), deps (std::move (d)) {}

// The pending callbacks hold their own reference to the flag, so they can still read it after this
// object is gone and return without using it.
BrowserDropController::~BrowserDropController() { alive->store (false); }

// An index must lie below both maxTracks and the store's present track count. It has to be asked
// again after anything that adds, moves or deletes tracks.
bool BrowserDropController::validTrack (int track) const
{
    return track >= 0 && track < maxTracks && track < (int) store.getState().tracks.size();
}

// An index the store does not hold counts as Instrument, so a caller that means a real track
// checks validTrack first.
int BrowserDropController::trackKind (int track) const
{
    return validTrack (track) ? (int) store.getState().tracks[(size_t) track].type : (int) Kind::Instrument;
}

int BrowserDropController::findTrackIndexByUid (const juce::String& uid) const
{
    // An empty uid would match the first track that has none, so it finds nothing.
    if (uid.isEmpty())
        return -1;
    const auto& tracks = store.getState().tracks;
    // The scan stops at maxTracks as well, so an index returned here also passes validTrack.
    for (int i = 0; i < (int) tracks.size() && i < maxTracks; ++i)
        if (tracks[(size_t) i].trackUid == uid)
            return i;
    return -1;
}

void BrowserDropController::report (const juce::String& code, const juce::String& summary, const juce::String& details,
                                    const juce::String& source) const
{
    if (deps.reportCondition)
        deps.reportCondition (code, summary, details, source);
}

// An empty name or an invalid index leaves the track as it is. Where the caller has a transaction
// open, the rename belongs to it.
void BrowserDropController::nameTrack (int track, const juce::String& name)
{
    if (name.isNotEmpty() && validTrack (track))
        store.dispatch (S::SetTrackNameAction{track, name, recorded ("Rename track")});
}

// The name travels with the payload but a new track keeps its own default name.
void BrowserDropController::addOrSelectTrack (int64_t trackId, const juce::String&, const juce::String& kindName)
{
    // An id of 0 stands for no existing track. An id the store no longer knows gives -1 too, and
    // both cases go on to add a track.
    if (const int index = trackId != 0 ? store.getState().findTrackIndex (trackId) : -1; index >= 0)
    {
        if (deps.selectTrack)
            deps.selectTrack (index);
        return;
    }
    if (!deps.addTrack)
        return;
    // Any other kind name, the empty one included, makes an instrument track.
    const auto kind = kindName == "Audio" ? Kind::Audio
                      : kindName == "Drums" ? Kind::Drums
                      : kindName == "Bus"   ? Kind::Bus
                                            : Kind::Instrument;
    int index = -1;
    {
        // The transaction covers only the added track and closes before the selection and the
        // refresh.
        S::StateStore::ScopedTransaction step (store, "Add track");
        index = deps.addTrack ((int) kind);
    }
    if (validTrack (index) && deps.selectTrack)
        deps.selectTrack (index);
    if (deps.refreshViews)
        deps.refreshViews();
}

// Adds the track first and then moves it into place, so callers open the transaction that holds
// both steps. The result is the track's index after the move, or -1 when none was made.
int BrowserDropController::placeNewTrack (int kind, int insertIndex)
{
    if (!deps.addTrack || !deps.getTrackCount)
        return -1;
    const int count = deps.getTrackCount();
    // The count is taken before the add. With 5 tracks, an insertIndex of 2 stays 2 and the new
    // track 5 moves up to it; 9 becomes 5, so the track stays at the end. A negative index means
    // the top.
    const int position = insertIndex < 0 ? 0 : juce::jmin (insertIndex, count);
    const int made = deps.addTrack (kind);
    if (made < 0)
        return -1;
    if (position < made && deps.moveTrack)
        deps.moveTrack (made, position);
    // If the new track came out above the wanted position it was not moved, and its own index is
    // the lower one.
    return juce::jmin (position, made);
}

// ---- samples

bool BrowserDropController::handleSampleDrop (int track, const juce::File& file, double beat)
{
    // Returns true only when the clip is in the store as a sample and the engine, if it can be
    // asked, holds it. The beat is used as given, also when the clip goes to another track than
    // the one dropped on.
    if (!validTrack (track))
        return false;
    // Held by pointer because the transaction is needed only when a track has to be made, yet must
    // then stay open until the clip is created at the end of the method.
    std::unique_ptr<S::StateStore::ScopedTransaction> step;
    if (trackKind (track) != (int) Kind::Audio)
    {
        // A track that is not an audio track passes the drop on to the first audio track. From
        // here -1 means none found yet, which is also what ends the loop at the first match.
        track = -1;
        const auto& tracks = store.getState().tracks;
        for (int i = 0; i < (int) tracks.size() && i < maxTracks && track < 0; ++i)
            if (tracks[(size_t) i].type == Kind::Audio)
                track = i;
        if (track < 0)
        {
            if (!deps.addTrack)
                return false;
            // The new track and its clip are one step.
            step = std::make_unique<S::StateStore::ScopedTransaction> (store, "Create track with sample");
            track = deps.addTrack ((int) Kind::Audio);
        }
        if (!validTrack (track))
            return false;
    }

    juce::AudioFormatManager formats;
    Virodad::registerAudioFormats (formats);
    juce::String why;
    auto reader = openSampleFileReader (formats, file, why);
    if (reader == nullptr)
    {
        if (deps.showSampleLoadError)
            deps.showSampleLoadError (file.getFullPathName());
        return false;
    }
    // Tests the length the reader states, before the length really present is worked out. At 48000
    // Hz the int limit of 2147483647 samples is about 12.4 hours.
    if (reader->lengthInSamples > std::numeric_limits<int>::max()
        || (juce::int64) reader->numChannels > std::numeric_limits<int>::max())
    {
        report ("sample_too_large_to_load", "Sample file is too large to load into memory.",
                "Path: " + file.getFullPathName() + ", samples: " + juce::String (reader->lengthInSamples)
                    + ", channels: " + juce::String ((int) reader->numChannels),
                "BrowserDropController::handleSampleDrop");
        if (deps.showSampleLoadError)
            deps.showSampleLoadError (file.getFullPathName());
        return false;
    }

    // The clip takes its name and path from the resolved file, but only if that file exists. The
    // reader stays on the dropped file, which supplies the rate and the length.
    auto referenced = file;
    if (deps.resolveSampleFile)
        if (const auto resolved = deps.resolveSampleFile (file.getFullPathName()); resolved.existsAsFile())
            referenced = resolved;

    // The length the file can really supply, not what its header claims.
    const auto frames = juce::jmin (reader->lengthInSamples, framesPresentInFile (*reader, file));
    // For example, 96000 frames at 48000 Hz are 2 seconds, and at 120 bpm that is 120 / 60 * 2 = 4
    // beats.
    const double seconds = (double) frames / reader->sampleRate;
    // The lower bound keeps the clip's length above zero when the file holds no frames.
    const double lengthBeats = juce::jmax (0.000001, store.getState().project.bpm / 60.0 * seconds);

    S::CreateContentAction create;
    create.trackIndex = track;
    create.type = (int) S::ContentState::Type::Sample;
    create.startBeat = beat;
    create.lengthBeats = lengthBeats;
    create.name = referenced.getFileNameWithoutExtension();
    create.sampleFilePath = referenced.getFullPathName();
    create.sampleRate = reader->sampleRate;
    create.sampleLengthSeconds = seconds;
    create.sampleLoaded = true;
    // The id is drawn before the dispatch so that the clip can be looked up by it straight
    // afterwards.
    create.contentId = store.nextEntityId();
    create.undo = recorded ("Create clip");
    store.dispatch (create);

    // The dispatch returns nothing that is used here, so the store is asked whether the clip
    // exists. If it is absent the drop ends without a report; a wrong type or a clip the engine
    // lacks is reported.
    const auto& contents = store.getState().contents;
    const auto it = contents.find (create.contentId);
    if (it == contents.end())
        return false;
    if (it->second.type != S::ContentState::Type::Sample
        || (deps.engineHoldsAudioClip && !deps.engineHoldsAudioClip (create.contentId)))
    {
        report ("content_missing_after_create", "Sample clip missing after state-store creation.",
                "Could not find freshly-created sample clip with id " + juce::String (create.contentId)
                    + " in processor track contents.",
                "BrowserDropController::handleSampleDrop");
        return false;
    }
    // The followers hear of the clip only after the checks above, so a failed drop is neither
    // listed as a project sample nor selected. The track passed on is the one really used, which
    // may differ from the one dropped on.
    if (deps.onContentPlaced)
        deps.onContentPlaced (track, create.contentId, "Sample");
    if (deps.addProjectSample)
        deps.addProjectSample (track, create.contentId, referenced.getFullPathName());
    if (deps.selectTrack)
        deps.selectTrack (track);
    if (deps.refreshViews)
        deps.refreshViews();
    return true;
}

void BrowserDropController::handleSampleDrop (int track, const juce::String& filePath, double beat)
{
    handleSampleDrop (track, juce::File (filePath), beat);
}

// A drop on the track itself places the clip at beat 0. A track of another kind is ignored here,
// where handleSampleDrop would look for an audio track instead.
void BrowserDropController::handleSampleDropOnTrack (int track, const juce::String& filePath, const juce::String&)
{
    if (!validTrack (track) || trackKind (track) != (int) Kind::Audio)
        return;
    if (deps.selectTrack)
        deps.selectTrack (track);
    if (juce::File (filePath).existsAsFile())
        handleSampleDrop (track, juce::File (filePath), 0.0);
}

// Puts the file in place of a sample clip and keeps the clip's start.
void BrowserDropController::handleSampleDropOnContent (int track, int64_t contentId, const juce::String& filePath)
{
    const juce::File file (filePath);
    if (!file.existsAsFile() || !validTrack (track) || trackKind (track) != (int) Kind::Audio)
        return;
    const auto& contents = store.getState().contents;
    const auto it = contents.find (contentId);
    // If the clip is gone, lies on another track or is not a sample, nothing is deleted and the
    // file becomes a new clip at beat 0.
    if (it == contents.end() || it->second.trackIndex != track || it->second.type != S::ContentState::Type::Sample)
    {
        handleSampleDrop (track, file, 0.0);
        return;
    }
    // Copied before the delete, because the entry that the iterator points to goes away with the
    // clip.
    const auto start = it->second.startBeat;
    // Joins the delete and the create, so one undo brings the old clip back.
    S::StateStore::ScopedTransaction step (store, "Replace sample clip");
    store.dispatch (S::DeleteContentAction{contentId, recorded ("Delete clip")});
    handleSampleDrop (track, file, start);
}

// Changes only the sample path in the instrument's state. A track whose state is not an object is
// left alone, so an instrument must have been loaded first.
void BrowserDropController::loadSampleIntoSampler (int track, const juce::File& file)
{
    const auto& tracks = store.getState().tracks;
    if (track < 0 || track >= (int) tracks.size() || !tracks[(size_t) track].internalInstrumentState.isObject())
        return;
    // A juce::var shares its object by reference. Without the clone the edit would write into the
    // store's own state before the action is dispatched.
    auto state = tracks[(size_t) track].internalInstrumentState.clone();
    setSamplerSamplePath (state, file.getFullPathName());
    store.dispatch (S::SetInternalInstrumentStateAction{track, state, recorded ("Update internal instrument", true)});
}

// Edits the given var in place and keeps the path in two spots: at the top level and in the first
// layer. A state without layers gets only the top one, and further layers keep their own samples.
void BrowserDropController::setSamplerSamplePath (juce::var& state, const juce::String& path)
{
    auto* object = state.getDynamicObject();
    if (object == nullptr)
        return;
    object->setProperty ("samplePath", path);
    if (auto* layers = state.getProperty ("layers", {}).getArray(); layers != nullptr && !layers->isEmpty())
        if (auto* first = (*layers)[0].getDynamicObject())
        {
            // The layer's object is shared with the array inside state, so setting the property
            // here already changes the state's own layer.
            first->setProperty ("samplePath", path);
            object->setProperty ("layers", state.getProperty ("layers", {}));
        }
}

// Only the sampler and the slicer take a sample. With any other instrument the drop does nothing,
// not even select the track.
void BrowserDropController::handleSampleDropOnInstrument (int track, const juce::String& filePath, const juce::String&)
{
    const juce::File file (filePath);
    if (!validTrack (track) || trackKind (track) != (int) Kind::Instrument || !file.existsAsFile())
        return;
    const auto& id = store.getState().tracks[(size_t) track].internalInstrumentId;
    if (id != "sampler" && id != "slicer")
        return;
    if (deps.selectTrack)
        deps.selectTrack (track);
    loadSampleIntoSampler (track, file);
}

// The caller opens the transaction and makes sure that addTrack and getTrackCount are set. If the
// file does not exist, the named track stays without a clip.
void BrowserDropController::sampleToInsertedTrack (const juce::File& file, const juce::String& name, int insertIndex)
{
    const int index = placeNewTrack ((int) Kind::Audio, insertIndex);
    if (index < 0 || index >= maxTracks)
        return;
    // Uses the index after the move, so the name reaches the new track and not the one that stood
    // at the end before.
    nameTrack (index, name.isNotEmpty() ? name : file.getFileNameWithoutExtension());
    if (file.existsAsFile())
        handleSampleDrop (index, file, 0.0);
}

void BrowserDropController::handleSampleDropToInsertedTrack (const juce::String& filePath, const juce::String& name,
                                                             int insertIndex)
{
    if (!deps.addTrack || !deps.getTrackCount)
        return;
    // Opened before the track is made, so that the add, the move, the rename and the clip undo
    // together.
    S::StateStore::ScopedTransaction step (store, "Insert track with sample");
    sampleToInsertedTrack (juce::File (filePath), name, insertIndex);
}

// Calls addTrack without testing it, so each caller checks it first and opens the transaction, as
// the local drop and the cloud callback do.
void BrowserDropController::sampleToNewTrack (const juce::File& file, const juce::String& name)
{
    const int index = deps.addTrack ((int) Kind::Audio);
    if (index < 0 || index >= maxTracks)
        return;
    nameTrack (index, name.isNotEmpty() ? name : file.getFileNameWithoutExtension());
    if (file.existsAsFile())
        handleSampleDrop (index, file, 0.0);
}

void BrowserDropController::handleSampleDropToNewTrack (const juce::String& filePath, const juce::String& name)
{
    if (!deps.addTrack)
        return;
    S::StateStore::ScopedTransaction step (store, "Create track with sample");
    sampleToNewTrack (juce::File (filePath), name);
}

// Needs addTrack and loadInternalInstrument to be set and a transaction to be open. Returns false
// only when no usable track was made.
bool BrowserDropController::sampleToNewSamplerTrack (const juce::File& file, const juce::String& name)
{
    const int index = deps.addTrack ((int) Kind::Instrument);
    if (index < 0 || index >= maxTracks)
        return false;
    nameTrack (index, name.isNotEmpty() ? name : file.getFileNameWithoutExtension());
    // Must come before the sample: loadSampleIntoSampler does nothing until the track has an
    // instrument state to edit.
    deps.loadInternalInstrument (index, "sampler");
    loadSampleIntoSampler (index, file);
    if (deps.selectTrack)
        deps.selectTrack (index);
    return true;
}

void BrowserDropController::handleSampleDropToNewSamplerTrack (const juce::String& filePath, const juce::String& name)
{
    const juce::File file (filePath);
    // A missing file is turned away before the transaction, so it leaves no empty sampler track
    // behind.
    if (!deps.addTrack || !deps.loadInternalInstrument || !file.existsAsFile())
        return;
    S::StateStore::ScopedTransaction step (store, "Create sampler track from sample");
    sampleToNewSamplerTrack (file, name);
}

// The new track keeps its default name, unlike in the other new-track drops, and the clip starts
// at the given beat.
void BrowserDropController::handleSampleDropToNewTrackAtBeat (const juce::String& filePath, double beat)
{
    if (!deps.addTrack || !deps.getTrackCount)
        return;
    S::StateStore::ScopedTransaction step (store, "Create track with sample");
    const int index = deps.addTrack ((int) Kind::Audio);
    if (index >= 0 && index < maxTracks)
        handleSampleDrop (index, juce::File (filePath), beat);
}

// In each pair the first file gives the track its name and appears in error messages; the second
// is the one opened and placed. Without addTrack all counts stay 0; otherwise imported, failed and
// skipped add up to the number of pairs.
BrowserDropController::StemImportResult
BrowserDropController::importStems (const std::vector<std::pair<juce::File, juce::File>>& pairs, double beat)
{
    StemImportResult result;
    if (!deps.addTrack || pairs.empty())
        return result;
    juce::AudioFormatManager formats;
    Virodad::registerAudioFormats (formats);
    std::vector<std::pair<juce::File, juce::File>> kept;
    for (const auto& pair : pairs)
    {
        juce::String why;
        // The reader is opened only as a test and closed at once. Unreadable stems drop out here,
        // before any track is made for them.
        if (openSampleFileReader (formats, pair.second, why) != nullptr)
            kept.push_back (pair);
        else
        {
            ++result.failed;
            if (deps.showSampleLoadError)
                deps.showSampleLoadError (pair.first.getFullPathName());
        }
    }
    if (kept.empty())
        return result;
    juce::Array<juce::File> sources;
    for (const auto& pair : kept)
        sources.add (pair.first);
    // Named as a group and only from the stems kept, so that names[i] belongs to kept[i].
    const auto names = deriveStemTrackNames (sources);
    S::StateStore::ScopedTransaction step (store, "Import stems");
    for (size_t i = 0; i < kept.size(); ++i)
    {
        // True once the count has reached maxTracks. The loop goes on rather than ending, so that
        // each remaining stem is counted: with 4 pairs, one unreadable and room for two tracks,
        // the result is 1 failed, 2 imported and 1 skipped.
        if (deps.getTrackCount && deps.getTrackCount() > maxTracks - 1)
        {
            ++result.skipped;
            continue;
        }
        const int index = deps.addTrack ((int) Kind::Audio);
        if (index < 0 || index >= maxTracks)
        {
            ++result.skipped;
            continue;
        }
        nameTrack (index, names[(int) i]);
        // Reads the stem again through the usual drop, so a stem that passed the first test can
        // still fail here and leave its track without a clip.
        if (handleSampleDrop (index, kept[i].second, beat))
            ++result.imported;
        else
            ++result.failed;
    }
    return result;
}

// ---- cloud samples

template <typename Fn>
void BrowserDropController::fetchCloud (const juce::String& key, Fn&& onFile,
                                        std::function<void (const juce::String& path)> onMissing)
{
    // Callers check that fetchCloudSample is set. The file's existence is tested here for all
    // cloud drops, so onFile always gets a file that was there a moment ago; onMissing may be
    // null.
    deps.fetchCloudSample (key,
                           [flag = alive, onFile = std::forward<Fn> (onFile), onMissing] (const juce::File& file)
                           {
                               // Comes first because both handlers capture this, which must not be
                               // used once the destructor has cleared the flag.
                               if (!flag->load())
                                   return;
                               if (file.existsAsFile())
                                   onFile (file);
                               else if (onMissing)
                                   onMissing (file.getFullPathName());
                           });
}

void BrowserDropController::handleCloudSampleDrop (int track, const juce::String& key, const juce::String&)
{
    if (!deps.fetchCloudSample || !validTrack (track))
        return;
    // Tracks can move or go away during the download, so the uid is kept and not the index. If the
    // drop was on track 3 and a track above it is deleted, the uid finds it at 2.
    const auto uid = store.getState().tracks[(size_t) track].trackUid;
    fetchCloud (
        key, [this, uid] (const juce::File& file)
        {
            // A track that was deleted, or one without a uid, gives -1 and the sample is dropped
            // silently.
            if (const int index = findTrackIndexByUid (uid); index >= 0)
                handleSampleDrop (index, file, 0.0);
        },
        [this, uid] (const juce::String& path)
        {
            report ("cloud_sample_cache_missing", "Cloud sample cache returned missing file.",
                    "Track uid: " + uid + ", resolved path: " + path, "BrowserDropController::handleCloudSampleDrop");
        });
}

void BrowserDropController::handleCloudSampleDropAtBeat (int track, const juce::String& key, const juce::String&,
                                                         double beat)
{
    if (!deps.fetchCloudSample || !validTrack (track))
        return;
    // As with the plain cloud drop the track is found again by uid, while the beat stays the one
    // of the drop.
    const auto uid = store.getState().tracks[(size_t) track].trackUid;
    fetchCloud (
        key, [this, uid, beat] (const juce::File& file)
        {
            if (const int index = findTrackIndexByUid (uid); index >= 0)
                handleSampleDrop (index, file, beat);
        },
        [this, uid, beat] (const juce::String& path)
        {
            report ("cloud_sample_cache_missing_at_beat", "Cloud sample cache returned missing file for beat-targeted drop.",
                    "Track uid: " + uid + ", beatPos: " + juce::String (beat, 3) + ", resolved path: " + path,
                    "BrowserDropController::handleCloudSampleDropAtBeat");
        });
}

void BrowserDropController::handleCloudSampleDropOnContent (int track, int64_t contentId, const juce::String& key,
                                                            const juce::String&)
{
    if (!deps.fetchCloudSample || !validTrack (track))
        return;
    const auto uid = store.getState().tracks[(size_t) track].trackUid;
    fetchCloud (
        key, [this, uid, contentId] (const juce::File& file)
        {
            // The clip is checked only now, by handleSampleDropOnContent. If it was deleted or
            // moved to another track during the download, the sample becomes a new clip at beat 0.
            if (const int index = findTrackIndexByUid (uid); index >= 0)
                handleSampleDropOnContent (index, contentId, file.getFullPathName());
        },
        [this, uid, contentId] (const juce::String& path)
        {
            report ("cloud_sample_cache_missing_on_content",
                    "Cloud sample cache returned missing file for content replacement.",
                    "Track uid: " + uid + ", contentId: " + juce::String (contentId) + ", resolved path: " + path,
                    "BrowserDropController::handleCloudSampleDropOnContent");
        });
}

void BrowserDropController::handleCloudSampleDropOnInstrument (int track, const juce::String& key, const juce::String&)
{
    if (!deps.fetchCloudSample || !validTrack (track) || trackKind (track) != (int) Kind::Instrument)
        return;
    const auto& t = store.getState().tracks[(size_t) track];
    // Uid and instrument id are copied, because t refers into the store and the callback may run
    // much later.
    const auto uid = t.trackUid;
    const auto instrument = t.internalInstrumentId;
    if (instrument != "sampler" && instrument != "slicer")
        return;
    if (deps.selectTrack)
        deps.selectTrack (track);
    // The track is selected at once, while the sample follows when the file is there. A missing
    // file ends without a report, as no handler is given for it.
    fetchCloud (
        key, [this, uid, instrument] (const juce::File& file)
        {
            // Without a uid the sampler cannot be found again: another track may match.
            if (uid.isEmpty())
                return;
            const auto& tracks = store.getState().tracks;
            // The instrument must still be the one dropped on: if a sampler was swapped for a
            // slicer during the download, the sample is not loaded.
            for (int i = 0; i < (int) tracks.size() && i < maxTracks; ++i)
                if (tracks[(size_t) i].type == Kind::Instrument && tracks[(size_t) i].trackUid == uid
                    && tracks[(size_t) i].internalInstrumentId == instrument)
                {
                    loadSampleIntoSampler (i, file);
                    return;
                }
        },
        nullptr);
}

void BrowserDropController::handleCloudSampleDropToInsertedTrack (const juce::String& key, const juce::String& name,
                                                                  int insertIndex)
{
    if (!deps.fetchCloudSample)
        return;
    // Settled before the download so that the missing-file report can carry it too. A key
    // "Kit/kick.wav" without a name gives "kick".
    const auto trackName = name.isNotEmpty() ? name : nameFromCloudKey (key);
    fetchCloud (
        key, [this, trackName, insertIndex] (const juce::File& file)
        {
            if (!deps.addTrack || !deps.getTrackCount)
                return;
            // Opened only when the file has arrived, so edits made during the download stay out of
            // this step. insertIndex is fitted to the track count of this moment, not that of the
            // drop.
            S::StateStore::ScopedTransaction step (store, "Insert track with sample");
            sampleToInsertedTrack (file, trackName, insertIndex);
        },
        [this, trackName, insertIndex] (const juce::String& path)
        {
            report ("cloud_sample_cache_missing_inserted_track",
                    "Cloud sample cache returned missing file for inserted-track drop.",
                    "Insert index: " + juce::String (insertIndex) + ", resolved path: " + path + ", sampleName: " + trackName,
                    "BrowserDropController::handleCloudSampleDropToInsertedTrack");
        });
}

void BrowserDropController::handleCloudSampleDropToNewSamplerTrack (const juce::String& key, const juce::String& name)
{
    if (!deps.fetchCloudSample)
        return;
    const auto trackName = name.isNotEmpty() ? name : nameFromCloudKey (key);
    fetchCloud (
        key, [this, trackName] (const juce::File& file)
        {
            // The callbacks are tested on arrival, since sampleToNewSamplerTrack calls both
            // without a check of its own.
            if (!deps.addTrack || !deps.loadInternalInstrument)
                return;
            S::StateStore::ScopedTransaction step (store, "Create sampler track from sample");
            sampleToNewSamplerTrack (file, trackName);
        },
        [this, trackName] (const juce::String& path)
        {
            report ("cloud_sample_cache_missing_new_sampler_track",
                    "Cloud sample cache returned missing file for new-Sampler-track drop.",
                    "Resolved path: " + path + ", sampleName: " + trackName,
                    "BrowserDropController::handleCloudSampleDropToNewSamplerTrack");
        });
}

void BrowserDropController::handleCloudSampleDropToNewTrack (const juce::String& key, const juce::String& name)
{
    if (!deps.fetchCloudSample)
        return;
    const auto trackName = name.isNotEmpty() ? name : nameFromCloudKey (key);
    fetchCloud (
        key, [this, trackName] (const juce::File& file)
        {
            // Tested here because sampleToNewTrack calls addTrack unchecked.
            if (!deps.addTrack)
                return;
            S::StateStore::ScopedTransaction step (store, "Create track with sample");
            sampleToNewTrack (file, trackName);
        },
        [this, trackName] (const juce::String& path)
        {
            report ("cloud_sample_cache_missing_new_track", "Cloud sample cache returned missing file for new-track drop.",
                    "Resolved path: " + path + ", sampleName: " + trackName,
                    "BrowserDropController::handleCloudSampleDropToNewTrack");
        });
}

// ---- devices

void BrowserDropController::showRackLater()
{
    if (!deps.showRack)
        return;
    // Captures copies of the flag and of the callback instead of this, so the call can wait in the
    // queue longer than this object lives.
    auto call = [flag = alive, show = deps.showRack]
    {
        if (flag->load() && show)
            show();
    };
    // Without a post callback the call goes to JUCE's message queue; either way it is handed on
    // rather than made directly here.
    if (deps.post)
        deps.post (std::move (call));
    else
        juce::MessageManager::callAsync (std::move (call));
}

// A built-in effect is added by one action that carries its default state. A plugin needs a slot
// first, then the load, then its name.
void BrowserDropController::handleEffectDrop (int track, const juce::String& deviceId, const juce::String& name,
                                              int insertIndex, int pluginUid)
{
    if (!validTrack (track))
        return;
    if (deps.selectTrack)
        deps.selectTrack (track);
    if (deviceId.startsWith ("internal-effect:"))
    {
        // With an empty type nothing is added, yet the track is selected and the rack still shown.
        const auto typeId = afterPrefix (deviceId, "internal-effect:");
        {
            S::StateStore::ScopedTransaction step (store, "Drop effect");
            if (typeId.isNotEmpty())
            {
                const auto state = deps.defaultInternalEffectState ? deps.defaultInternalEffectState (typeId) : juce::var();
                // Later slots move only when the slot goes in before them (a full chain takes none).
                const int count = (int) store.getState().tracks[(size_t) track].effects.size();
                // The lanes are shifted inside the same transaction and by the count from before
                // the add. An append leaves the existing slots where they are, so no lane has to
                // follow.
                if (insertIndex >= 0 && insertIndex < count && count < maxEffectSlots && deps.shiftEffectLanesOnInsert)
                    deps.shiftEffectLanesOnInsert (track, insertIndex);
                store.dispatch (S::AddInternalEffectAction{track, typeId, insertIndex < 0 ? -1 : insertIndex, state,
                                                           recorded ("Add internal effect")});
            }
        }
        showRackLater();
        return;
    }
    const int count = (int) store.getState().tracks[(size_t) track].effects.size();
    // In a chain of 3, an insertIndex of 1 inserts before slot 1. An index of 3, -1 or 7 gives
    // position 3, the end, where no slot is opened first.
    const bool inserting = insertIndex >= 0 && insertIndex < count;
    // A full chain has no room to push slots back, so the drop ends before any lane is shifted.
    if (inserting && count >= maxEffectSlots)
        return;
    const int position = insertIndex >= 0 && insertIndex <= count ? insertIndex : count;
    {
        S::StateStore::ScopedTransaction step (store, "Drop effect");
        if (inserting)
        {
            if (deps.shiftEffectLanesOnInsert)
                deps.shiftEffectLanesOnInsert (track, position);
            // Opens the slot that LoadEffectAction fills next. Without it the load would be aimed
            // at the effect already at this position.
            store.dispatch (S::AddEffectAction{track, position, recorded ("Add effect slot")});
        }
        store.dispatch (S::LoadEffectAction{track, position, deviceId, pluginUid, recorded ("Load effect")});
        // An empty name sends no properties at all. Otherwise the name goes out with the colour
        // and the two numbers set here.
        if (name.isNotEmpty())
            store.dispatch (S::SetEffectPropertiesAction{track, position, name, juce::Colour(), 1.0f, 0.0f,
                                                         recorded ("Set effect properties", true)});
    }
    // Told only for plugins, after the transaction has closed; built-in effects have returned
    // before this.
    if (deps.noteDroppedEffectSlot)
        deps.noteDroppedEffectSlot (track, position);
    showRackLater();
}

// Only instrument tracks take MIDI effects. The id is judged before the track is selected, so an
// id that is turned away changes nothing.
void BrowserDropController::handleMidiEffectDrop (int track, const juce::String& deviceId, int insertIndex, int pluginUid)
{
    if (!validTrack (track) || trackKind (track) != (int) Kind::Instrument)
        return;
    const bool builtIn = deviceId.startsWith ("internal-midi-effect:");
    const auto effectId = afterPrefix (deviceId, "internal-midi-effect:");
    if (builtIn && effectId.isEmpty())
        return;
    // A plugin id is either an "AudioUnit:" id or the absolute path of something that exists. The
    // path is tested for being absolute first, because juce::File expects a full path.
    if (!builtIn && !deviceId.startsWith ("AudioUnit:")
        && !(juce::File::isAbsolutePath (deviceId) && juce::File (deviceId).exists()))
        return;
    if (deps.selectTrack)
        deps.selectTrack (track);
    {
        // The lane renames and the new slot undo as one step.
        S::StateStore::ScopedTransaction step (store, builtIn ? "Add MIDI effect" : "Add MIDI effect plugin");
        // In a chain of 4, an insertIndex of 2 shifts the lanes from there on, while 4 or -1
        // shifts none. At 16 effects no lane moves, since the chain takes no more.
        const int count = (int) store.getState().tracks[(size_t) track].midiEffects.size();
        if (insertIndex >= 0 && insertIndex < count && count < maxMidiEffectSlots && deps.shiftMidiEffectLanesOnInsert)
            deps.shiftMidiEffectLanesOnInsert (track, insertIndex);
        if (builtIn)
        {
            const auto state = deps.defaultInternalMidiEffectState ? deps.defaultInternalMidiEffectState (effectId) : juce::var();
            store.dispatch (S::AddMidiEffectAction{track, effectId, insertIndex, state, recorded ("Add MIDI effect")});
        }
        else
            store.dispatch (S::LoadMidiEffectAction{track, deviceId, displayNameFromPluginPath (deviceId), insertIndex,
                                                    pluginUid, recorded ("Add MIDI effect plugin")});
    }
    showRackLater();
}

// Does nothing unless the track is an instrument track. A built-in instrument is loaded by its id;
// anything else goes to replaceInstrument.
void BrowserDropController::handleInstrumentDrop (int track, const juce::String& deviceId, int presetIndex,
                                                  const juce::String& presetName, int pluginUid)
{
    if (track < 0 || track >= maxTracks)
        return;
    // The answer of getTrackType comes before the store's, so the index is held only against
    // maxTracks and not against the store's track list.
    const int kind = deps.getTrackType ? deps.getTrackType (track) : trackKind (track);
    if (kind != (int) Kind::Instrument)
        return;
    S::StateStore::ScopedTransaction step (store, "Drop instrument");
    if (deviceId.startsWith ("internal-instrument:"))
    {
        if (const auto id = afterPrefix (deviceId, "internal-instrument:"); id.isNotEmpty() && deps.loadInternalInstrument)
            deps.loadInternalInstrument (track, id);
        return;
    }
    // The preset and the track are noted before the replacement is asked for, so both are in place
    // when it runs. A negative presetIndex means that no preset came with the drop.
    if (presetIndex >= 0 && deps.rememberPendingPreset)
        deps.rememberPendingPreset (track, presetIndex, presetName);
    if (deps.noteDroppedInstrumentTrack)
        deps.noteDroppedInstrumentTrack (track);
    if (deps.replaceInstrument)
        deps.replaceInstrument (track, deviceId, pluginUid);
}

void BrowserDropController::handleInstrumentDropToNewTrack (const juce::String& deviceId, const juce::String& name,
                                                            int presetIndex, const juce::String& presetName,
                                                            int pluginUid)
{
    if (!deps.addTrack)
        return;
    // Encloses the transaction that handleInstrumentDrop opens, so the track, its name and its
    // instrument belong together.
    S::StateStore::ScopedTransaction step (store, "Create track with instrument");
    const int index = deps.addTrack ((int) Kind::Instrument);
    if (index < 0 || index >= maxTracks)
        return;
    // A drop without a name takes one from the device id, before the instrument is loaded.
    nameTrack (index, name.isNotEmpty() ? name : displayNameFromPluginPath (deviceId));
    handleInstrumentDrop (index, deviceId, presetIndex, presetName, pluginUid);
}

void BrowserDropController::handleInstrumentDropToInsertedTrack (const juce::String& deviceId, const juce::String& name,
                                                                 int presetIndex, const juce::String& presetName,
                                                                 int insertIndex, int pluginUid)
{
    if (!deps.addTrack || !deps.getTrackCount)
        return;
    S::StateStore::ScopedTransaction step (store, "Insert track with instrument");
    // The index is the track's place after the move, so the rename and the instrument below both
    // reach the new track.
    const int index = placeNewTrack ((int) Kind::Instrument, insertIndex);
    if (index < 0 || index >= maxTracks)
        return;
    nameTrack (index, name.isNotEmpty() ? name : displayNameFromPluginPath (deviceId));
    handleInstrumentDrop (index, deviceId, presetIndex, presetName, pluginUid);
}
} // namespace Virodad
