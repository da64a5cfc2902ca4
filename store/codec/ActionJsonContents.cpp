// Payloads of the clip kinds and of clip data: notes, clip automation, singer,
// samples, slices, pitch edits, generators and drum steps.

#include "Common/JsonReaders.h"
#include "store/codec/ActionJsonRecords.h"
#include "store/json/JsonHelpers.h"
#include "store/json/SingerLyricGroups.h"

namespace VirodadStore::ActionJson
{
using namespace Virodad;

namespace
{
// Supplies the contentId for the kinds that carry one, so they agree on the key and on the
// fallback of 0. It uses the 64-bit reader because ids are juce::int64: an id such as 5000000000
// does not fit in an int.
juce::int64 contentIdFrom (const juce::var& in)
{
    return readJsonInt64 (in, "contentId", 0);
}

// Hands the reader an empty string as the fallback, so callers name only the key.
// ActionJsonDevices.cpp has a helper of the same name; both sit in unnamed namespaces, which keeps
// the two definitions from clashing at link time.
juce::String textFrom (const juce::var& in, const char* key)
{
    return readJsonString (in, key, {});
}

// Accepts any record that has the four flag members, with no common base type needed. The keys go
// straight into the payload being written, not into a nested object, so they must not collide with
// a key the caller sets itself.
template <typename Record> void writePlaybackOptions (const Record& record, PayloadWriter& out)
{
    out.set ("reverse", record.reverse).set ("removeDc", record.removeDc);
    out.set ("reversePolarity", record.reversePolarity).set ("normalize", record.normalize);
}

// Counterpart of writePlaybackOptions; the keys of the two must stay spelled alike. All four flags
// are assigned on each call, so a payload holding just "reverse": true gives reverse on and the
// other three off, whatever the record held before.
template <typename Record> void readPlaybackOptions (const juce::var& in, Record& record)
{
    record.reverse = readJsonBool (in, "reverse", false);
    record.removeDc = readJsonBool (in, "removeDc", false);
    record.reversePolarity = readJsonBool (in, "reversePolarity", false);
    record.normalize = readJsonBool (in, "normalize", false);
}
} // namespace

// {"contentId"} alone.
#define VIRODAD_CONTENT_ID_PAYLOAD(Record)                                                                             \
    void writePayload (const Record& record, PayloadWriter& out)                                                       \
    {                                                                                                                  \
        out.set ("contentId", record.contentId);                                                                       \
    }                                                                                                                  \
    void readPayload (const juce::var& in, Record& record)                                                             \
    {                                                                                                                  \
        record.contentId = contentIdFrom (in);                                                                         \
    }

// Each use expands to a writePayload and readPayload overload for the named record, and the record
// type picks the pair. These four kinds give payloads of the same shape, so the payload alone
// cannot tell a delete from a regenerate; the kind has to be known before readPayload is called.
VIRODAD_CONTENT_ID_PAYLOAD (DeleteContentAction)
VIRODAD_CONTENT_ID_PAYLOAD (ResetContentLengthToAutoAction)
VIRODAD_CONTENT_ID_PAYLOAD (RegenerateGeneratedContentAction)
VIRODAD_CONTENT_ID_PAYLOAD (ConvertGeneratedContentToManualAction)
#undef VIRODAD_CONTENT_ID_PAYLOAD

// {"contentId", <one text>} and {"contentId", <one stored value>}.
#define VIRODAD_CONTENT_TEXT_PAYLOAD(Record, field)                                                                    \
    void writePayload (const Record& record, PayloadWriter& out)                                                       \
    {                                                                                                                  \
        out.set ("contentId", record.contentId).set (#field, record.field);                                            \
    }                                                                                                                  \
    void readPayload (const juce::var& in, Record& record)                                                             \
    {                                                                                                                  \
        record.contentId = contentIdFrom (in);                                                                         \
        record.field = textFrom (in, #field);                                                                          \
    }

VIRODAD_CONTENT_TEXT_PAYLOAD (SetContentSampleHashAction, sampleHash)
VIRODAD_CONTENT_TEXT_PAYLOAD (SetContentSamplePathLocalAction, sampleFilePath)
VIRODAD_CONTENT_TEXT_PAYLOAD (RenameContentAction, newName)
VIRODAD_CONTENT_TEXT_PAYLOAD (SetContentSingerLyricsAction, singerLyrics)
VIRODAD_CONTENT_TEXT_PAYLOAD (SetContentSingerPhonemeOverridesAction, singerPhonemeOverrides)
VIRODAD_CONTENT_TEXT_PAYLOAD (SetContentSingerPhonemeTimingAction, singerPhonemeTiming)
VIRODAD_CONTENT_TEXT_PAYLOAD (SetContentSingerSubbankAction, singerSubbank)
#undef VIRODAD_CONTENT_TEXT_PAYLOAD

#define VIRODAD_CONTENT_VALUE_PAYLOAD(Record, field)                                                                   \
    void writePayload (const Record& record, PayloadWriter& out)                                                       \
    {                                                                                                                  \
        out.set ("contentId", record.contentId).set (#field, record.field);                                            \
    }                                                                                                                  \
    void readPayload (const juce::var& in, Record& record)                                                             \
    {                                                                                                                  \
        record.contentId = contentIdFrom (in);                                                                         \
        record.field = jsonProperty (in, #field);                                                                      \
    }

VIRODAD_CONTENT_VALUE_PAYLOAD (UpsertContentAction, contentData)
VIRODAD_CONTENT_VALUE_PAYLOAD (SetContentNotesAction, notesData)
VIRODAD_CONTENT_VALUE_PAYLOAD (SetContentClipAutomationAction, clipAutomationData)
VIRODAD_CONTENT_VALUE_PAYLOAD (SetSliceMarkersAction, slicePointsData)
VIRODAD_CONTENT_VALUE_PAYLOAD (SetPitchEditsAction, pitchEditsData)
#undef VIRODAD_CONTENT_VALUE_PAYLOAD

void writePayload (const CreateContentAction& record, PayloadWriter& out)
{
    // The payload holds both trackIndex, an int, and targetTrackId, a 64-bit id. Both are written
    // as they stand, with no check here that they name the same track.
    out.set ("trackIndex", record.trackIndex).set ("type", record.type).set ("startBeat", record.startBeat);
    out.set ("lengthBeats", record.lengthBeats).set ("name", record.name);
    out.set ("sampleFilePath", record.sampleFilePath).set ("sampleRate", record.sampleRate);
    out.set ("sampleLengthSeconds", record.sampleLengthSeconds).set ("sampleLoaded", record.sampleLoaded);
    out.set ("contentId", record.contentId).set ("targetTrackId", record.targetTrackId);
}

void readPayload (const juce::var& in, CreateContentAction& record)
{
    record.trackIndex = readJsonInt (in, "trackIndex", 0);
    // The content type travels as a plain number, so the numbers behind it are part of the stored
    // form: giving an old number a new meaning changes how existing payloads read.
    record.type = readJsonInt (in, "type", 0);
    record.startBeat = readJsonDouble (in, "startBeat", 0.0);
    // The fallback length is one beat and not zero, so a payload without the key does not describe
    // an empty clip. ResizeContentAction uses the same fallback for its new length.
    record.lengthBeats = readJsonDouble (in, "lengthBeats", 1.0);
    record.name = textFrom (in, "name");
    record.sampleFilePath = textFrom (in, "sampleFilePath");
    // The same 44100 fallback stands in the ReplaceSampleSourceAction reader. Change both
    // together, or the two kinds will read a payload without a rate differently.
    record.sampleRate = readJsonDouble (in, "sampleRate", 44100.0);
    record.sampleLengthSeconds = readJsonDouble (in, "sampleLengthSeconds", 0.0);
    record.sampleLoaded = readJsonBool (in, "sampleLoaded", false);
    record.contentId = contentIdFrom (in);
    // Read as 64 bits like contentId, while trackIndex goes through the int reader. An absent id
    // becomes 0 in both cases.
    record.targetTrackId = readJsonInt64 (in, "targetTrackId", 0);
}

// This kind has no data of its own: which contents are selected is not stored, so the code that
// applies it must take the selection from elsewhere. The empty pair lets callers treat it like the
// other kinds.
void writePayload (const DeleteSelectedContentsAction&, PayloadWriter&) {}

// Leaves the record untouched and ignores whatever the payload holds.
void readPayload (const juce::var&, DeleteSelectedContentsAction&) {}

void writePayload (const MergeSelectedClipsAction& record, PayloadWriter& out)
{
    // Stores where the merged result goes but not which clips are merged; as with the delete
    // above, the selection is not part of the payload.
    out.set ("targetTrackIndex", record.targetTrackIndex);
}

void readPayload (const juce::var& in, MergeSelectedClipsAction& record)
{
    record.targetTrackIndex = readJsonInt (in, "targetTrackIndex", 0);
}

void writePayload (const SplitSelectedClipsAction& record, PayloadWriter& out)
{
    // One beat position serves for the whole selection. The kind that splits a single clip,
    // SplitContentAction, adds a contentId to the same splitAtBeat key.
    out.set ("splitAtBeat", record.splitAtBeat);
}

void readPayload (const juce::var& in, SplitSelectedClipsAction& record)
{
    record.splitAtBeat = readJsonDouble (in, "splitAtBeat", 0.0);
}

void writePayload (const MoveContentAction& record, PayloadWriter& out)
{
    // Holds the new start and not a distance moved, so reading the payload needs no knowledge of
    // the old position.
    out.set ("contentId", record.contentId).set ("newStartBeat", record.newStartBeat);
}

void readPayload (const juce::var& in, MoveContentAction& record)
{
    record.contentId = contentIdFrom (in);
    record.newStartBeat = readJsonDouble (in, "newStartBeat", 0.0);
}

void writePayload (const MoveContentToTrackAction& record, PayloadWriter& out)
{
    // Same as MoveContentAction with a track added. The track is given by index, so the payload
    // depends on the track order at the time it is applied.
    out.set ("contentId", record.contentId).set ("newTrackIndex", record.newTrackIndex);
    out.set ("newStartBeat", record.newStartBeat);
}

void readPayload (const juce::var& in, MoveContentToTrackAction& record)
{
    record.contentId = contentIdFrom (in);
    record.newTrackIndex = readJsonInt (in, "newTrackIndex", 0);
    record.newStartBeat = readJsonDouble (in, "newStartBeat", 0.0);
}

void writePayload (const ResizeContentAction& record, PayloadWriter& out)
{
    // A resize can move the start as well as the end, so start, length, content offset and loop
    // length travel together. The reader assigns all of them; a payload that leaves one out gets
    // that field's fallback, not the clip's present value.
    out.set ("contentId", record.contentId).set ("newStartBeat", record.newStartBeat);
    out.set ("newLengthBeats", record.newLengthBeats).set ("newContentStartOffset", record.newContentStartOffset);
    out.set ("newLoopLengthBeats", record.newLoopLengthBeats);
}

void readPayload (const juce::var& in, ResizeContentAction& record)
{
    record.contentId = contentIdFrom (in);
    record.newStartBeat = readJsonDouble (in, "newStartBeat", 0.0);
    record.newLengthBeats = readJsonDouble (in, "newLengthBeats", 1.0);
    record.newContentStartOffset = readJsonDouble (in, "newContentStartOffset", 0.0);
    // The fallback is -1.0, which no real length can equal, so an absent key stays distinct from a
    // stored 0.0. A payload without the key yields -1.0, and one with "newLoopLengthBeats": 4
    // yields 4.0.
    record.newLoopLengthBeats = readJsonDouble (in, "newLoopLengthBeats", -1.0);
}

void writePayload (const SetContentLoopAction& record, PayloadWriter& out)
{
    out.set ("contentId", record.contentId).set ("loopLengthBeats", record.loopLengthBeats);
    out.set ("allowLooping", record.allowLooping);
}

void readPayload (const juce::var& in, SetContentLoopAction& record)
{
    record.contentId = contentIdFrom (in);
    // Falls back to 0.0 here, not to the -1.0 that ResizeContentAction uses for its
    // newLoopLengthBeats. The two fallbacks are not interchangeable.
    record.loopLengthBeats = readJsonDouble (in, "loopLengthBeats", 0.0);
    // Defaults to true, unlike most flags in these readers: a payload that says nothing about
    // looping reads as looping allowed.
    record.allowLooping = readJsonBool (in, "allowLooping", true);
}

void writePayload (const ConvertAliasContentsAction& record, PayloadWriter& out)
{
    // The lambda is needed because a constructor cannot be passed as a function. Its parameter is
    // juce::int64, so each id becomes a 64-bit var and large ids are not cut down to int.
    out.set ("contentIds", listToVar (record.contentIds, [] (juce::int64 id) { return juce::var (id); }));
}

void readPayload (const juce::var& in, ConvertAliasContentsAction& record)
{
    // Has to stay the 64-bit list reader to match the writer; the int version used for note
    // indices is too narrow for ids.
    record.contentIds = int64ListFromVar (jsonProperty (in, "contentIds"));
}

void writePayload (const DuplicateContentAction& record, PayloadWriter& out)
{
    // contentId names the source and newContentId is a separate id carried alongside it. The
    // position is an offset in beats, not an absolute start.
    out.set ("contentId", record.contentId).set ("offsetBeats", record.offsetBeats);
    out.set ("asAlias", record.asAlias).set ("newContentId", record.newContentId);
}

void readPayload (const juce::var& in, DuplicateContentAction& record)
{
    record.contentId = contentIdFrom (in);
    record.offsetBeats = readJsonDouble (in, "offsetBeats", 0.0);
    // Without the key the duplicate is read as a plain one and not as an alias.
    record.asAlias = readJsonBool (in, "asAlias", false);
    // An absent key gives 0, the same value contentIdFrom gives for an absent contentId.
    record.newContentId = readJsonInt64 (in, "newContentId", 0);
}

void writePayload (const DuplicateContentToTrackAction& record, PayloadWriter& out)
{
    // Differs from DuplicateContentAction in two ways: it names a destination track and start beat
    // in place of an offset, and it has no key for a new id.
    out.set ("contentId", record.contentId).set ("destTrackIndex", record.destTrackIndex);
    out.set ("destStartBeat", record.destStartBeat).set ("asAlias", record.asAlias);
}

void readPayload (const juce::var& in, DuplicateContentToTrackAction& record)
{
    record.contentId = contentIdFrom (in);
    record.destTrackIndex = readJsonInt (in, "destTrackIndex", 0);
    record.destStartBeat = readJsonDouble (in, "destStartBeat", 0.0);
    record.asAlias = readJsonBool (in, "asAlias", false);
}

void writePayload (const SplitContentAction& record, PayloadWriter& out)
{
    // splitAtBeat is stored as given. Whether it falls inside the clip is not checked on writing
    // or reading.
    out.set ("contentId", record.contentId).set ("splitAtBeat", record.splitAtBeat);
}

void readPayload (const juce::var& in, SplitContentAction& record)
{
    record.contentId = contentIdFrom (in);
    record.splitAtBeat = readJsonDouble (in, "splitAtBeat", 0.0);
}

void writePayload (const SetContentSelectedNotesAction& record, PayloadWriter& out)
{
    out.set ("contentId", record.contentId);
    // Indices are ints, so the lambda takes an int and the reader uses intListFromVar. An empty
    // selection still goes through listToVar and sets the key.
    out.set ("selectedNoteIndices", listToVar (record.selectedNoteIndices, [] (int i) { return juce::var (i); }));
}

void readPayload (const juce::var& in, SetContentSelectedNotesAction& record)
{
    // Read before contentId, which makes no difference: both values are looked up by key in the
    // same payload and neither depends on the other.
    record.selectedNoteIndices = intListFromVar (jsonProperty (in, "selectedNoteIndices"));
    record.contentId = contentIdFrom (in);
}

void writePayload (const SetContentSingerLyricGroupsAction& record, PayloadWriter& out)
{
    // The layout of a group belongs to singerLyricGroupsToVar and singerLyricGroupsFromVar; this
    // kind knows just the key. A change to that layout has to be made in both converters at once.
    out.set ("contentId", record.contentId)
        .set ("singerLyricGroups", singerLyricGroupsToVar (record.singerLyricGroups));
}

void readPayload (const juce::var& in, SetContentSingerLyricGroupsAction& record)
{
    record.contentId = contentIdFrom (in);
    // The reader keeps each group at note 0 or later and at least one note long.
    record.singerLyricGroups = singerLyricGroupsFromVar (jsonProperty (in, "singerLyricGroups"));
}

void writePayload (const SetContentSingerRenderedAudioAction& record, PayloadWriter& out)
{
    // Stores the path of the rendered audio, not the audio itself, together with a signature text
    // that is passed on without being interpreted.
    out.set ("contentId", record.contentId).set ("audioFilePath", record.audioFilePath);
    out.set ("signature", record.signature);
}

void readPayload (const juce::var& in, SetContentSingerRenderedAudioAction& record)
{
    record.contentId = contentIdFrom (in);
    // Path and signature both fall back to an empty string, so a payload with neither key gives a
    // record with two empty texts.
    record.audioFilePath = textFrom (in, "audioFilePath");
    record.signature = textFrom (in, "signature");
}

void writePayload (const SetSampleGainAction& record, PayloadWriter& out)
{
    out.set ("contentId", record.contentId).set ("gain", record.gain);
}

void readPayload (const juce::var& in, SetSampleGainAction& record)
{
    record.contentId = contentIdFrom (in);
    // Falls back to 1.0 and not to 0.0, so a payload without the key does not read as zero gain.
    record.gain = readJsonFloat (in, "gain", 1.0f);
}

void writePayload (const SetContentFadesAction& record, PayloadWriter& out)
{
    // Describes both fades at once. Changing one side still means filling in the other, because
    // the reader resets whatever the payload omits.
    out.set ("contentId", record.contentId).set ("fadeInBeats", record.fadeInBeats);
    out.set ("fadeOutBeats", record.fadeOutBeats).set ("fadeInCurveY", record.fadeInCurveY);
    out.set ("fadeOutCurveY", record.fadeOutCurveY).set ("fadeInIsAuto", record.fadeInIsAuto);
    out.set ("fadeOutIsAuto", record.fadeOutIsAuto).set ("fadeInUserSized", record.fadeInUserSized);
    out.set ("fadeOutUserSized", record.fadeOutUserSized);
}

void readPayload (const juce::var& in, SetContentFadesAction& record)
{
    record.contentId = contentIdFrom (in);
    // A payload of contentId and "fadeInBeats": 2 reads as a fade-in of 2.0 beats, a fade-out of
    // 0.0, both curves at 0.5 and all four flags false. It is a full description of the fades and
    // not a partial update.
    record.fadeInBeats = readJsonDouble (in, "fadeInBeats", 0.0);
    record.fadeOutBeats = readJsonDouble (in, "fadeOutBeats", 0.0);
    // Both curves share the fallback 0.5, so payloads that lack the curve keys give the two sides
    // the same value.
    record.fadeInCurveY = readJsonFloat (in, "fadeInCurveY", 0.5f);
    record.fadeOutCurveY = readJsonFloat (in, "fadeOutCurveY", 0.5f);
    record.fadeInIsAuto = readJsonBool (in, "fadeInIsAuto", false);
    record.fadeOutIsAuto = readJsonBool (in, "fadeOutIsAuto", false);
    record.fadeInUserSized = readJsonBool (in, "fadeInUserSized", false);
    record.fadeOutUserSized = readJsonBool (in, "fadeOutUserSized", false);
}

void writePayload (const ModifySampleBufferAction& record, PayloadWriter& out)
{
    // Refers to a snapshot by id and holds a description and the edit operations; there is no key
    // for sample data itself.
    out.set ("contentId", record.contentId).set ("snapshotId", record.snapshotId);
    out.set ("description", record.description).set ("sampleEditOpsData", record.sampleEditOpsData);
    out.set ("sampleLengthSeconds", record.sampleLengthSeconds);
}

void readPayload (const juce::var& in, ModifySampleBufferAction& record)
{
    record.contentId = contentIdFrom (in);
    record.snapshotId = readJsonInt64 (in, "snapshotId", 0);
    record.description = textFrom (in, "description");
    // Kept as a juce::var just as jsonProperty returns it. No shape is checked here, so the code
    // that interprets the operations has to deal with a value of another kind.
    record.sampleEditOpsData = jsonProperty (in, "sampleEditOpsData");
    record.sampleLengthSeconds = readJsonDouble (in, "sampleLengthSeconds", 0.0);
}

void writePayload (const ReplaceSampleSourceAction& record, PayloadWriter& out)
{
    // Carries everything that describes the new source in one payload: file, rate, length, loaded
    // flag, edit operations and playback options.
    out.set ("contentId", record.contentId).set ("sampleFilePath", record.sampleFilePath);
    out.set ("sampleRate", record.sampleRate).set ("sampleLengthSeconds", record.sampleLengthSeconds);
    out.set ("sampleLoaded", record.sampleLoaded).set ("sampleEditOpsData", record.sampleEditOpsData);
    // Adds the four option flags at the same level as the keys above, in the form
    // SetSamplePlaybackOptionsAction uses too.
    writePlaybackOptions (record, out);
}

void readPayload (const juce::var& in, ReplaceSampleSourceAction& record)
{
    record.contentId = contentIdFrom (in);
    record.sampleFilePath = textFrom (in, "sampleFilePath");
    record.sampleRate = readJsonDouble (in, "sampleRate", 44100.0);
    record.sampleLengthSeconds = readJsonDouble (in, "sampleLengthSeconds", 0.0);
    record.sampleLoaded = readJsonBool (in, "sampleLoaded", false);
    record.sampleEditOpsData = jsonProperty (in, "sampleEditOpsData");
    // Matches writePlaybackOptions in the writer. A payload without these flags reads as all four
    // off, so replacing a source does not carry over the old options by itself.
    readPlaybackOptions (in, record);
}

void writePayload (const SetSamplePlaybackOptionsAction& record, PayloadWriter& out)
{
    out.set ("contentId", record.contentId);
    // Going through the shared helper keeps the option keys equal to those of
    // ReplaceSampleSourceAction; a new option added to the helper pair reaches both kinds,
    // provided both records have the member.
    writePlaybackOptions (record, out);
}

void readPayload (const juce::var& in, SetSamplePlaybackOptionsAction& record)
{
    record.contentId = contentIdFrom (in);
    readPlaybackOptions (in, record);
}

void writePayload (const SetContentGeneratorConfigAction& record, PayloadWriter& out)
{
    // Type and mode are plain numbers, while generatorState is a var whose layout this codec does
    // not look into.
    out.set ("contentId", record.contentId).set ("generatorType", record.generatorType);
    out.set ("generatorMode", record.generatorMode).set ("generatorState", record.generatorState);
    out.set ("regenerateNow", record.regenerateNow);
}

void readPayload (const juce::var& in, SetContentGeneratorConfigAction& record)
{
    record.contentId = contentIdFrom (in);
    record.generatorType = readJsonInt (in, "generatorType", 0);
    record.generatorMode = readJsonInt (in, "generatorMode", 0);
    record.generatorState = jsonProperty (in, "generatorState");
    // Defaults to true, like allowLooping: leaving the key out asks for regeneration, and only an
    // explicit false holds it back.
    record.regenerateNow = readJsonBool (in, "regenerateNow", true);
}

void writePayload (const SetBeatsEditorSettingsAction& record, PayloadWriter& out)
{
    // Has no contentId or track, so the settings are not tied to one clip.
    out.set ("colorScheme", record.colorScheme).set ("cellWidth", record.cellWidth);
    out.set ("maxVoices", record.maxVoices);
}

void readPayload (const juce::var& in, SetBeatsEditorSettingsAction& record)
{
    // None of these three fallbacks is 0. An empty payload reads as colorScheme 2, cellWidth 28
    // and maxVoices 1.
    record.colorScheme = readJsonInt (in, "colorScheme", 2);
    record.cellWidth = readJsonInt (in, "cellWidth", 28);
    record.maxVoices = readJsonInt (in, "maxVoices", 1);
}

void writePayload (const SetBeatsStepAction& record, PayloadWriter& out)
{
    // Addresses one cell of a pattern by content, drum track and step, where SetBeatsPatternAction
    // below replaces the pattern as a whole.
    out.set ("contentId", record.contentId).set ("drumTrack", record.drumTrack).set ("step", record.step);
    out.set ("active", record.active).set ("velocity", record.velocity).set ("pan", record.pan);
}

void readPayload (const juce::var& in, SetBeatsStepAction& record)
{
    record.contentId = contentIdFrom (in);
    record.drumTrack = readJsonInt (in, "drumTrack", 0);
    record.step = readJsonInt (in, "step", 0);
    record.active = readJsonBool (in, "active", false);
    // Velocity falls back to 1.0 and pan to 0.0. A payload with drumTrack 2, step 5 and "active":
    // true therefore switches that step on at velocity 1.0 and pan 0.0.
    record.velocity = readJsonFloat (in, "velocity", 1.0f);
    record.pan = readJsonFloat (in, "pan", 0.0f);
}

void writePayload (const SetBeatsPatternAction& record, PayloadWriter& out)
{
    // Grid, velocities and pans are three separate vars, and numSteps is stored beside them
    // instead of being worked out from the grid. Code that changes the step count of a pattern has
    // to keep the four in line.
    out.set ("contentId", record.contentId).set ("gridData", record.gridData);
    out.set ("velocityData", record.velocityData).set ("panData", record.panData);
    out.set ("numSteps", record.numSteps);
}

void readPayload (const juce::var& in, SetBeatsPatternAction& record)
{
    record.contentId = contentIdFrom (in);
    record.gridData = jsonProperty (in, "gridData");
    record.velocityData = jsonProperty (in, "velocityData");
    record.panData = jsonProperty (in, "panData");
    // Uses the same fallback of 32 steps as SetBeatsNumStepsAction; keep the two equal.
    record.numSteps = readJsonInt (in, "numSteps", 32);
}

void writePayload (const SetBeatsDrumParamAction& record, PayloadWriter& out)
{
    // Addressed by trackIndex and not by contentId, so the parameter belongs to a track's drum and
    // not to one pattern.
    out.set ("trackIndex", record.trackIndex).set ("drumTrack", record.drumTrack);
    out.set ("param", record.param).set ("value", record.value);
}

void readPayload (const juce::var& in, SetBeatsDrumParamAction& record)
{
    record.trackIndex = readJsonInt (in, "trackIndex", 0);
    record.drumTrack = readJsonInt (in, "drumTrack", 0);
    // Calls readJsonString directly because textFrom can fall back only to an empty string. With
    // neither key present the record reads as param "volume" with value 0.0.
    record.param = readJsonString (in, "param", "volume");
    record.value = readJsonFloat (in, "value", 0.0f);
}

void writePayload (const LoadBeatsKitAction& record, PayloadWriter& out)
{
    // Stores the kit by name alone; none of the kit's contents are in the payload.
    out.set ("trackIndex", record.trackIndex).set ("kitName", record.kitName);
}

void readPayload (const juce::var& in, LoadBeatsKitAction& record)
{
    record.trackIndex = readJsonInt (in, "trackIndex", 0);
    record.kitName = textFrom (in, "kitName");
}

void writePayload (const SetBeatsNumStepsAction& record, PayloadWriter& out)
{
    out.set ("contentId", record.contentId).set ("numSteps", record.numSteps);
}

void readPayload (const juce::var& in, SetBeatsNumStepsAction& record)
{
    // Changes just the step count of one content; grid, velocity and pan data have no keys here.
    record.contentId = contentIdFrom (in);
    record.numSteps = readJsonInt (in, "numSteps", 32);
}

void writePayload (const SetBeatsEngineStateAction& record, PayloadWriter& out)
{
    // The state goes out as an uninterpreted var, addressed by track index.
    out.set ("trackIndex", record.trackIndex).set ("newState", record.newState);
}

void readPayload (const juce::var& in, SetBeatsEngineStateAction& record)
{
    record.trackIndex = readJsonInt (in, "trackIndex", 0);
    // Taken over with no fallback of its own and no check, so the code that applies the state
    // decides what a missing or odd value means.
    record.newState = jsonProperty (in, "newState");
}
} // namespace VirodadStore::ActionJson
