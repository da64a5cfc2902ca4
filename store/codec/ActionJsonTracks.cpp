// Payloads of the track-list and track-property kinds.

#include "Common/JsonReaders.h"
#include "store/codec/ActionJsonRecords.h"
#include "store/json/ContentJson.h"
#include "store/json/ControllerMappingJson.h"
#include "store/json/JsonHelpers.h"
#include "store/json/TrackJson.h"

namespace VirodadStore::ActionJson
{
using namespace Virodad;

namespace
{
// Builds the object for one filter, {"name", "channel"}. The PayloadWriter is a local one, so
// these keys end up in a nested object and not beside "trackIndex" in the action's own payload.
juce::var midiFilterToVar (const MidiDeviceFilter& filter)
{
    PayloadWriter out;
    out.set ("name", filter.name).set ("channel", filter.channel);
    return out.result();
}


// Shared by the output-bus kinds. It is a template because the records are separate types that
// merely have the same two fields, and a record without either field fails to compile.
template <typename Record> void writeTrackIndexAndTarget (const Record& record, PayloadWriter& out)
{
    out.set ("trackIndex", record.trackIndex).set ("targetTrackId", record.targetTrackId);
}

// Counterpart of writeTrackIndexAndTarget, so the keys must be changed in both together. An absent
// target reads as id 0.
template <typename Record> void readTrackIndexAndTarget (const juce::var& in, Record& record)
{
    record.trackIndex = readJsonInt (in, "trackIndex", 0);
    record.targetTrackId = readJsonInt64 (in, "targetTrackId", 0);
}

// The many {"trackIndex", <one value>} kinds.
template <typename Record, typename Value>
void writeTrackValue (const Record& record, const char* key, const Value& value, PayloadWriter& out)
{
    // Value is deduced, so a bool, number, string or ready-made var reaches set with its own type.
    // The key is the caller's, and the matching readPayload has to spell it the same way.
    out.set ("trackIndex", record.trackIndex).set (key, value);
}

// Keeps the key and its fallback of 0 in one place for the readers that take a single track.
int trackIndexFrom (const juce::var& in)
{
    return readJsonInt (in, "trackIndex", 0);
}
} // namespace

void writePayload (const AddTrackAction& record, PayloadWriter& out)
{
    out.set ("trackType", record.trackType).set ("insertIndex", record.insertIndex).set ("trackId", record.trackId);
    // An empty uid or name is left out. The reader falls back to an empty string for both, so the
    // round trip loses nothing.
    out.setIfNotEmpty ("trackUid", record.trackUid).setIfNotEmpty ("name", record.name);

    // Index 0 is a real value and is written. A negative index is left out and reads back as -1,
    // whichever negative number it was.
    if (record.colorIndex >= 0)
        out.set ("colorIndex", record.colorIndex);
}

void readPayload (const juce::var& in, AddTrackAction& record)
{
    record.trackType = readJsonInt (in, "trackType", 0);
    // Falls back to -1 and not 0, because 0 is a position in the list and would read as a request
    // to insert at the front.
    record.insertIndex = readJsonInt (in, "insertIndex", -1);
    record.trackId = readJsonInt64 (in, "trackId", 0);
    record.trackUid = readJsonString (in, "trackUid", {});
    record.name = readJsonString (in, "name", {});
    record.colorIndex = readJsonInt (in, "colorIndex", -1);
}

void writePayload (const RemoveTrackAction& record, PayloadWriter& out)
{
    // Index and id travel side by side. Neither is checked against the other here, and an absent
    // id reads as 0.
    out.set ("trackIndex", record.trackIndex).set ("trackId", record.trackId);
}

void readPayload (const juce::var& in, RemoveTrackAction& record)
{
    record.trackIndex = trackIndexFrom (in);
    record.trackId = readJsonInt64 (in, "trackId", 0);
}

void writePayload (const RemoveTracksAction& record, PayloadWriter& out)
{
    out.set ("trackIndices", appendedList (record.trackIndices)).set ("trackIds", appendedList (record.trackIds));
}

void readPayload (const juce::var& in, RemoveTracksAction& record)
{
    // Indices use the int reader and ids the 64-bit one. The lists are decoded separately, and
    // this code does not compare their lengths.
    record.trackIndices = intListFromVar (jsonProperty (in, "trackIndices"));
    record.trackIds = int64ListFromVar (jsonProperty (in, "trackIds"));
}

void writePayload (const DuplicateTrackAction& record, PayloadWriter& out)
{
    out.set ("sourceTrackIndex", record.sourceTrackIndex).set ("insertIndex", record.insertIndex);
    // The track and its contents are nested as complete snapshots, next to the index of the
    // source, so the payload describes the copy without a lookup of the source track.
    out.set ("trackSnapshot", trackStateToVar (record.trackSnapshot));
    // listToVar is given the converter for one element. The reader must pass the inverse,
    // contentStateFromVar, or the entries would not decode to what was written.
    out.set ("contentSnapshots", listToVar (record.contentSnapshots, contentStateToVar));
    out.set ("newTrackId", record.newTrackId).setIfNotEmpty ("newTrackUid", record.newTrackUid);
}

void readPayload (const juce::var& in, DuplicateTrackAction& record)
{
    // An absent source reads as -1, unlike trackIndex in the other kinds, so a payload without it
    // does not name the track at index 0.
    record.sourceTrackIndex = readJsonInt (in, "sourceTrackIndex", -1);
    record.insertIndex = readJsonInt (in, "insertIndex", -1);
    record.trackSnapshot = trackStateFromVar (jsonProperty (in, "trackSnapshot"));
    record.contentSnapshots = listFromVar<ContentState> (jsonProperty (in, "contentSnapshots"), contentStateFromVar);
    // With these two keys absent the id is 0 and the uid is empty, which is also how
    // AddTrackAction reads them.
    record.newTrackId = readJsonInt64 (in, "newTrackId", 0);
    record.newTrackUid = readJsonString (in, "newTrackUid", {});
}

void writePayload (const SetTrackNameAction& record, PayloadWriter& out)
{
    // An empty name is written too, in contrast to AddTrackAction, which leaves it out. Both forms
    // read back as an empty name.
    writeTrackValue (record, "name", record.name, out);
}

void readPayload (const juce::var& in, SetTrackNameAction& record)
{
    record.trackIndex = trackIndexFrom (in);
    record.name = readJsonString (in, "name", {});
}

void writePayload (const SetEffectOutputBusAction& record, PayloadWriter& out)
{
    // Setting, adding and removing a target produce the same two keys. The payload does not say
    // which of them it is, so the kind must be known before the right readPayload overload can be
    // chosen.
    writeTrackIndexAndTarget (record, out);
}

void readPayload (const juce::var& in, SetEffectOutputBusAction& record)
{
    readTrackIndexAndTarget (in, record);
}

void writePayload (const AddEffectOutputBusTargetAction& record, PayloadWriter& out)
{
    writeTrackIndexAndTarget (record, out);
}

void readPayload (const juce::var& in, AddEffectOutputBusTargetAction& record)
{
    readTrackIndexAndTarget (in, record);
}

void writePayload (const RemoveEffectOutputBusTargetAction& record, PayloadWriter& out)
{
    writeTrackIndexAndTarget (record, out);
}

void readPayload (const juce::var& in, RemoveEffectOutputBusTargetAction& record)
{
    readTrackIndexAndTarget (in, record);
}

void writePayload (const SetEffectOutputBusTargetLevelAction& record, PayloadWriter& out)
{
    writeTrackIndexAndTarget (record, out);
    // Added to the same payload after the shared pair, so the level sits beside "trackIndex" and
    // "targetTrackId" and not in a nested object.
    out.set ("level", record.level);
}

void readPayload (const juce::var& in, SetEffectOutputBusTargetLevelAction& record)
{
    readTrackIndexAndTarget (in, record);
    // Falls back to 1.0, so a payload without the key does not read as level 0.
    record.level = readJsonFloat (in, "level", 1.0f);
}

void writePayload (const SetEffectChainOutputGainAction& record, PayloadWriter& out)
{
    writeTrackValue (record, "gainDb", record.gainDb, out);
}

void readPayload (const juce::var& in, SetEffectChainOutputGainAction& record)
{
    record.trackIndex = trackIndexFrom (in);
    // 0 dB is a factor of 10^(0/20) = 1, so an absent key stands for unchanged gain. No range is
    // applied here, in contrast to the track input gain further down.
    record.gainDb = readJsonFloat (in, "gainDb", 0.0f);
}

void writePayload (const SetInstrumentOutputGainAction& record, PayloadWriter& out)
{
    writeTrackValue (record, "gainDb", record.gainDb, out);
}

void readPayload (const juce::var& in, SetInstrumentOutputGainAction& record)
{
    record.trackIndex = trackIndexFrom (in);
    // Several kinds use the key "gainDb". They cannot be confused, as each payload belongs to a
    // single action and is read by the overload for its record type.
    record.gainDb = readJsonFloat (in, "gainDb", 0.0f);
}

void writePayload (const SetInstrumentOutputPanAction& record, PayloadWriter& out)
{
    writeTrackValue (record, "pan", record.pan, out);
}

void readPayload (const juce::var& in, SetInstrumentOutputPanAction& record)
{
    record.trackIndex = trackIndexFrom (in);
    record.pan = readJsonFloat (in, "pan", 0.0f);
}

void writePayload (const SetTrackVolumeAction& record, PayloadWriter& out)
{
    writeTrackValue (record, "volume", record.volume, out);
}

void readPayload (const juce::var& in, SetTrackVolumeAction& record)
{
    record.trackIndex = trackIndexFrom (in);
    // The fallback is 1.0 where the dB fields use 0.0. Swapping the two conventions would turn an
    // absent volume into 0.
    record.volume = readJsonFloat (in, "volume", 1.0f);
}

void writePayload (const SetTrackPanAction& record, PayloadWriter& out)
{
    writeTrackValue (record, "pan", record.pan, out);
}

void readPayload (const juce::var& in, SetTrackPanAction& record)
{
    record.trackIndex = trackIndexFrom (in);
    record.pan = readJsonFloat (in, "pan", 0.0f);
}

void writePayload (const SetTrackSurroundPanAction& record, PayloadWriter& out)
{
    // Written without writeTrackValue, which takes just one value besides the track index.
    out.set ("trackIndex", record.trackIndex).set ("azimuthDeg", record.azimuthDeg);
    out.set ("elevationDeg", record.elevationDeg).set ("widthDeg", record.widthDeg).set ("lfeSend", record.lfeSend);
}

void readPayload (const juce::var& in, SetTrackSurroundPanAction& record)
{
    record.trackIndex = trackIndexFrom (in);
    record.azimuthDeg = readJsonFloat (in, "azimuthDeg", 0.0f);
    record.elevationDeg = readJsonFloat (in, "elevationDeg", 0.0f);
    // The width is the one angle with a fallback other than 0. For example {"trackIndex": 2,
    // "azimuthDeg": 30} reads as azimuth 30, elevation 0, width 60 and lfeSend 0.
    record.widthDeg = readJsonFloat (in, "widthDeg", 60.0f);
    record.lfeSend = readJsonFloat (in, "lfeSend", 0.0f);
}

void writePayload (const SetTrackMuteAction& record, PayloadWriter& out)
{
    writeTrackValue (record, "mute", record.mute, out);
}

void readPayload (const juce::var& in, SetTrackMuteAction& record)
{
    record.trackIndex = trackIndexFrom (in);
    // An absent flag reads as false, and the solo, armed, monitor, bypassed and frozen readers
    // below do the same.
    record.mute = readJsonBool (in, "mute", false);
}

void writePayload (const SetTrackSoloAction& record, PayloadWriter& out)
{
    writeTrackValue (record, "solo", record.solo, out);
}

void readPayload (const juce::var& in, SetTrackSoloAction& record)
{
    record.trackIndex = trackIndexFrom (in);
    record.solo = readJsonBool (in, "solo", false);
}

void writePayload (const SetTrackArmedAction& record, PayloadWriter& out)
{
    writeTrackValue (record, "armed", record.armed, out);
}

void readPayload (const juce::var& in, SetTrackArmedAction& record)
{
    record.trackIndex = trackIndexFrom (in);
    record.armed = readJsonBool (in, "armed", false);
}

void writePayload (const SetTrackMonitorAction& record, PayloadWriter& out)
{
    writeTrackValue (record, "monitor", record.monitor, out);
}

void readPayload (const juce::var& in, SetTrackMonitorAction& record)
{
    record.trackIndex = trackIndexFrom (in);
    record.monitor = readJsonBool (in, "monitor", false);
}

void writePayload (const SetTrackEffectChainBypassedAction& record, PayloadWriter& out)
{
    writeTrackValue (record, "bypassed", record.bypassed, out);
}

void readPayload (const juce::var& in, SetTrackEffectChainBypassedAction& record)
{
    record.trackIndex = trackIndexFrom (in);
    record.bypassed = readJsonBool (in, "bypassed", false);
}

void writePayload (const SetTrackAudioInputChannelAction& record, PayloadWriter& out)
{
    out.set ("trackIndex", record.trackIndex).set ("channelIndex", record.channelIndex).set ("stereo", record.stereo);
}

void readPayload (const juce::var& in, SetTrackAudioInputChannelAction& record)
{
    record.trackIndex = trackIndexFrom (in);
    // -1 marks an absent channel, since 0 is a usable index.
    record.channelIndex = readJsonInt (in, "channelIndex", -1);
    // This flag falls back to true, unlike the other flags in these payloads, so a document
    // without the key means stereo.
    record.stereo = readJsonBool (in, "stereo", true);
}

void writePayload (const SetTrackInputGainAction& record, PayloadWriter& out)
{
    writeTrackValue (record, "gainDb", record.gainDb, out);
}

void readPayload (const juce::var& in, SetTrackInputGainAction& record)
{
    record.trackIndex = trackIndexFrom (in);
    // The value is limited to -100..20 dB as it is read: 35 becomes 20 and -140 becomes -100. The
    // writer sends the record's value as it is, so a gain outside the range changes on a round
    // trip.
    record.gainDb = juce::jlimit (-100.0f, 20.0f, readJsonFloat (in, "gainDb", 0.0f));
}

void writePayload (const SetTrackDelayOffsetAction& record, PayloadWriter& out)
{
    // This offset is in samples and the MIDI playback offset below is in milliseconds. At 48000
    // Hz, 10 ms are 480 samples, so the two values must not be exchanged.
    writeTrackValue (record, "delayOffsetSamples", record.delayOffsetSamples, out);
}

void readPayload (const juce::var& in, SetTrackDelayOffsetAction& record)
{
    record.trackIndex = trackIndexFrom (in);
    record.delayOffsetSamples = readJsonInt (in, "delayOffsetSamples", 0);
}

void writePayload (const SetTrackMidiPlaybackOffsetAction& record, PayloadWriter& out)
{
    writeTrackValue (record, "offsetMs", record.offsetMs, out);
}

void readPayload (const juce::var& in, SetTrackMidiPlaybackOffsetAction& record)
{
    record.trackIndex = trackIndexFrom (in);
    record.offsetMs = readJsonInt (in, "offsetMs", 0);
}

void writePayload (const SetTrackFrozenAction& record, PayloadWriter& out)
{
    // Carries the flag alone. The file and figures of a finished freeze travel in
    // ApplyFreezeResultAction.
    writeTrackValue (record, "frozen", record.frozen, out);
}

void readPayload (const juce::var& in, SetTrackFrozenAction& record)
{
    record.trackIndex = trackIndexFrom (in);
    record.frozen = readJsonBool (in, "frozen", false);
}

void writePayload (const ApplyFreezeResultAction& record, PayloadWriter& out)
{
    // The audio itself is not in the payload, just the path of its file. Whoever applies the
    // action needs access to that path to use the result.
    out.set ("trackIndex", record.trackIndex).set ("freezeFilePath", record.freezeFilePath);
    out.set ("freezeSampleRate", record.freezeSampleRate).set ("freezeLengthSeconds", record.freezeLengthSeconds);
    out.set ("freezeSignature", record.freezeSignature);
}

void readPayload (const juce::var& in, ApplyFreezeResultAction& record)
{
    record.trackIndex = trackIndexFrom (in);
    record.freezeFilePath = readJsonString (in, "freezeFilePath", {});
    // Absent figures read as 0.0. Zero is not a real sample rate, so code that divides by it has
    // to check first.
    record.freezeSampleRate = readJsonDouble (in, "freezeSampleRate", 0.0);
    record.freezeLengthSeconds = readJsonDouble (in, "freezeLengthSeconds", 0.0);
    // Read as 64 bits, because narrowing to int would change a large signature.
    record.freezeSignature = readJsonInt64 (in, "freezeSignature", 0);
}

void writePayload (const SetTrackMidiInputAction& record, PayloadWriter& out)
{
    // Appended: no filter leaves "filters" void, which reads back as none.
    juce::var filters;

    // The first append turns the void var into an array, and each later one adds to its end, so
    // the order of the filters is kept. Two filters give an array of two objects.
    for (const auto& filter : record.filters)
        filters.append (midiFilterToVar (filter));

    out.set ("trackIndex", record.trackIndex).set ("filters", filters);
}

void readPayload (const juce::var& in, SetTrackMidiInputAction& record)
{
    // The helper gets the whole payload and four key names, not just the "filters" property. The
    // writer above emits "filters" alone, so the other names matter for payloads that did not come
    // from it. The names are passed by position, so their order must stay.
    record.filters = midiFiltersFromVar (in, {"filters", "channel", "deviceNames", "deviceName"});
    record.trackIndex = trackIndexFrom (in);
}

void writePayload (const SetTrackColorAction& record, PayloadWriter& out)
{
    // The index and the custom color are both written, even when the color string is empty. Which
    // of them takes effect is not decided here.
    out.set ("trackIndex", record.trackIndex).set ("colorIndex", record.colorIndex);
    out.set ("customColor", record.customColor);
}

void readPayload (const juce::var& in, SetTrackColorAction& record)
{
    record.trackIndex = trackIndexFrom (in);
    // Falls back to 0, while AddTrackAction uses -1 for an absent color index.
    record.colorIndex = readJsonInt (in, "colorIndex", 0);
    record.customColor = readJsonString (in, "customColor", {});
}

void writePayload (const SetMasterBusColorAction& record, PayloadWriter& out)
{
    // The master bus has no track index, so the color is the whole payload.
    out.set ("color", record.color);
}

void readPayload (const juce::var& in, SetMasterBusColorAction& record)
{
    record.color = readJsonString (in, "color", {});
}

void writePayload (const SetTrackIconAction& record, PayloadWriter& out)
{
    // Sends the name of the icon file, not the image.
    writeTrackValue (record, "iconFileName", record.iconFileName, out);
}

void readPayload (const juce::var& in, SetTrackIconAction& record)
{
    record.trackIndex = trackIndexFrom (in);
    record.iconFileName = readJsonString (in, "iconFileName", {});
}

void writePayload (const SetTrackCollapsedAction& record, PayloadWriter& out)
{
    writeTrackValue (record, "collapsed", record.collapsed, out);
}

void readPayload (const juce::var& in, SetTrackCollapsedAction& record)
{
    record.trackIndex = trackIndexFrom (in);
    record.collapsed = readJsonBool (in, "collapsed", false);
}

void writePayload (const SetAllTracksCollapsedAction& record, PayloadWriter& out)
{
    // No track index, as the flag is meant for all tracks. The payload looks the same as that of
    // the master and mixer-wide kinds below, so it cannot be read without knowing its kind.
    out.set ("collapsed", record.collapsed);
}

void readPayload (const juce::var& in, SetAllTracksCollapsedAction& record)
{
    record.collapsed = readJsonBool (in, "collapsed", false);
}

void writePayload (const SetMasterCollapsedAction& record, PayloadWriter& out)
{
    out.set ("collapsed", record.collapsed);
}

void readPayload (const juce::var& in, SetMasterCollapsedAction& record)
{
    record.collapsed = readJsonBool (in, "collapsed", false);
}

void writePayload (const SetTrackMixerCollapsedAction& record, PayloadWriter& out)
{
    // Same keys as SetTrackCollapsedAction. The mixer has an action of its own, so the two
    // collapsed states can be changed separately.
    writeTrackValue (record, "collapsed", record.collapsed, out);
}

void readPayload (const juce::var& in, SetTrackMixerCollapsedAction& record)
{
    record.trackIndex = trackIndexFrom (in);
    record.collapsed = readJsonBool (in, "collapsed", false);
}

void writePayload (const SetMasterMixerCollapsedAction& record, PayloadWriter& out)
{
    out.set ("collapsed", record.collapsed);
}

void readPayload (const juce::var& in, SetMasterMixerCollapsedAction& record)
{
    record.collapsed = readJsonBool (in, "collapsed", false);
}

void writePayload (const SetAllMixerChannelsCollapsedAction& record, PayloadWriter& out)
{
    out.set ("collapsed", record.collapsed);
}

void readPayload (const juce::var& in, SetAllMixerChannelsCollapsedAction& record)
{
    record.collapsed = readJsonBool (in, "collapsed", false);
}

void writePayload (const SetAllEffectsCollapsedAction& record, PayloadWriter& out)
{
    // The track index is written even when isMaster is true, which keeps the shape of the payload
    // the same in both cases.
    out.set ("trackIndex", record.trackIndex).set ("isMaster", record.isMaster).set ("collapsed", record.collapsed);
}

void readPayload (const juce::var& in, SetAllEffectsCollapsedAction& record)
{
    record.trackIndex = trackIndexFrom (in);
    // An absent key reads as false, so such a payload refers to the track at trackIndex.
    record.isMaster = readJsonBool (in, "isMaster", false);
    record.collapsed = readJsonBool (in, "collapsed", false);
}

void writePayload (const SetTrackTypeFilterAction& record, PayloadWriter& out)
{
    out.set ("filterMask", record.filterMask);
}

void readPayload (const juce::var& in, SetTrackTypeFilterAction& record)
{
    // 15 is binary 1111, so an absent key reads as a mask with the four lowest bits set. An
    // explicit 0 is kept as 0, and 5 (binary 0101) comes back as 5.
    record.filterMask = readJsonInt (in, "filterMask", 15);
}

void writePayload (const SetMixerTrackTypeFilterAction& record, PayloadWriter& out)
{
    out.set ("filterMask", record.filterMask);
}

void readPayload (const juce::var& in, SetMixerTrackTypeFilterAction& record)
{
    // Same fallback as the track filter above, though the two masks travel in separate kinds and
    // do not affect each other here.
    record.filterMask = readJsonInt (in, "filterMask", 15);
}

void writePayload (const ReplaceTrackStateAction& record, PayloadWriter& out)
{
    // The complete state is nested under one key, not a list of changed fields, so a replacement
    // does not depend on what the receiver held before.
    writeTrackValue (record, "trackState", trackStateToVar (record.trackState), out);
}

void readPayload (const juce::var& in, ReplaceTrackStateAction& record)
{
    record.trackIndex = trackIndexFrom (in);
    record.trackState = trackStateFromVar (jsonProperty (in, "trackState"));
}

void writePayload (const SetTrackHeightAction& record, PayloadWriter& out)
{
    out.set ("trackIndex", record.trackIndex).set ("height", record.height);

    // -2 keeps the current value and is what a missing key reads as.
    if (record.automationSpace != -2)
        out.set ("automationSpace", record.automationSpace);
    // Tested apart from automationSpace, so either can travel alone. Height 120 with space -2 and
    // lanes 3 gives "height": 120 and "automationLanesInHeight": 3. A value of -1 is not the
    // marker and is written.
    if (record.automationLanesInHeight != -2)
        out.set ("automationLanesInHeight", record.automationLanesInHeight);
}

void readPayload (const juce::var& in, SetTrackHeightAction& record)
{
    record.trackIndex = trackIndexFrom (in);
    record.height = readJsonInt (in, "height", 80);
    // Both fallbacks must equal the value the writer skips. If one side changed alone, a field
    // left out to keep the current value would read as a new setting.
    record.automationSpace = readJsonInt (in, "automationSpace", -2);
    record.automationLanesInHeight = readJsonInt (in, "automationLanesInHeight", -2);
}

// The links travel too: without them a peer or a replay would apply the
// action as the removal of the mapping. A document without "links" still
// means the removal.
void writePayload (const SetControlMappingAction& record, PayloadWriter& out)
{
    out.set ("targetControlId", record.targetControlId);
    // Each link becomes one entry through controllerLinkToVar, and the reader needs the inverse
    // converter to get the same links back.
    out.set ("links", listToVar (record.links, controllerLinkToVar));
}

void readPayload (const juce::var& in, SetControlMappingAction& record)
{
    record.targetControlId = readJsonString (in, "targetControlId", {});
    record.links = listFromVar<ControllerLink> (jsonProperty (in, "links"), controllerLinkFromVar);
}

void writePayload (const MoveTrackAction& record, PayloadWriter& out)
{
    // The id of the moved track goes along with its index. A move from 5 to 2 is written as
    // "fromIndex": 5 and "toIndex": 2, and the reader leaves both as they are, with no adjustment
    // for the gap left by the removed track.
    out.set ("fromIndex", record.fromIndex).set ("toIndex", record.toIndex).set ("fromTrackId", record.fromTrackId);
}

void readPayload (const juce::var& in, MoveTrackAction& record)
{
    // With both indices absent the record reads as a move from 0 to 0, which names the same
    // position twice.
    record.fromIndex = readJsonInt (in, "fromIndex", 0);
    record.toIndex = readJsonInt (in, "toIndex", 0);
    record.fromTrackId = readJsonInt64 (in, "fromTrackId", 0);
}
} // namespace VirodadStore::ActionJson
