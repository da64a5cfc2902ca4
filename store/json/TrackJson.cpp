/*
 * Writes a track's state as one JSON object and reads it back, older forms of some fields
 * included. The writer leaves out several optional settings while they hold their defaults and the
 * reader supplies those defaults, so a changed default has to change on both sides. Reading goes
 * key by key with a fallback for each value, then limits many of them to a range. Order counts
 * where one value rests on another: the automation lanes come before the count derived from them,
 * the bus targets before their send levels are sized, and the freeze path before the frozen flag.
 */
#include "store/json/TrackJson.h"

#include "Common/DrumKitNames.h"
#include "Common/JsonReaders.h"
#include "Common/PropertyNames.h"
#include "store/json/AutomationLaneJson.h"
#include "store/json/JsonHelpers.h"

#include <algorithm>

namespace VirodadStore
{
using namespace Virodad;

namespace
{
juce::var int64ListToVar (const std::vector<juce::int64>& values)
{
    return listToVar (values, [] (juce::int64 value) { return juce::var (value); });
}

// An unusable element becomes 0 instead of being skipped, so the entries after it keep their
// positions. Send levels are matched to bus targets by position and rely on that.
std::vector<juce::int64> int64ListFromVar (const juce::var& value)
{
    return listFromVar<juce::int64> (value, [] (const juce::var& element) { return int64FromElement (element, 0); });
}

// Has to test the same flag as the reader's fallback count, since it tells the writer when that
// fallback would give something other than 0.
bool anyLaneEnabled (const std::vector<AutomationLaneState>& lanes)
{
    return std::any_of (lanes.begin(), lanes.end(), [] (const auto& lane) { return lane.enabled; });
}

// These four numbers have to match the fallbacks in trackStateFromVar: a track that holds exactly
// them is written without surround keys and gets them back on reading. The width rests at 60, so a
// width of 0 counts as a setting and is written.
bool hasSurroundSettings (const TrackState& track)
{
    return track.surroundAzimuthDeg != 0.0f || track.surroundElevationDeg != 0.0f || track.surroundWidthDeg != 60.0f ||
           track.surroundLfeSend != 0.0f;
}

// A list whose entries are all empty counts as nothing to store, so its length is not kept: three
// empty entries read back as an empty list.
bool hasAuxOutputTargets (const TrackState& track)
{
    return std::any_of (track.instrumentAuxOutputTargets.begin(), track.instrumentAuxOutputTargets.end(),
                        [] (const auto& targets) { return !targets.empty(); });
}

juce::var midiFiltersToVar (const std::vector<MidiDeviceFilter>& filters)
{
    // No filters give a void value, not an empty array. The reader then finds no array under the
    // list key and tries the older keys, which trackStateToVar does not write, so the result is
    // still an empty list.
    if (filters.empty())
        return {};

    return listToVar (filters,
                      [] (const MidiDeviceFilter& filter)
                      {
                          auto* object = new juce::DynamicObject();
                          juce::var result (object);
                          object->setProperty ("name", filter.name);
                          object->setProperty ("channel", filter.channel);
                          return result;
                      });
}

int midiChannelFrom (const juce::var& object, const char* key)
{
    return juce::jlimit (0, 16, readJsonInt (object, key, 0));
}


TrackState::Type trackTypeFromVar (const juce::var& object)
{
    const auto value = jsonProperty (object, "type");

    // Older files name the type.
    if (value.isString())
    {
        const auto name = value.toString();

        // The match is case-sensitive, and any name not listed here, an empty one included, gives
        // an instrument track.
        if (name == "beats")
            return TrackState::Type::Drums;
        if (name == "bus")
            return TrackState::Type::Bus;
        if (name == "sample")
            return TrackState::Type::Audio;
        return TrackState::Type::Instrument;
    }

    // Limited before the cast: 7 reads as type 3 and -1 as type 0. The writer stores the enum's
    // own number, so giving the enumerators other values would change the type of tracks in
    // existing files.
    return (TrackState::Type)juce::jlimit (0, 3, readJsonInt (object, "type", 0));
}

// Kits renamed since the file was written get their current names. The
// engine state from the file is shared, so a renamed kit goes into a copy.
void readDrumKit (const juce::var& object, TrackState& track)
{
    track.beatsKitName = DrumkitLibrary::currentKitName (readJsonString (object, "beatsKitName", {}));
    track.beatsEngineState = jsonProperty (object, "beatsEngineState");

    // Not isObject(): juce::var calls an array an object too.
    if (track.beatsEngineState.getDynamicObject() == nullptr)
        return;

    // The engine state carries a kit name of its own beside beatsKitName. It goes through the same
    // lookup, or the two would disagree after a rename.
    const auto kitName = readJsonString (track.beatsEngineState, "kitName", {});
    const auto currentName = DrumkitLibrary::currentKitName (kitName);

    if (currentName != kitName)
    {
        // Cloned only on a rename; otherwise the track keeps sharing the document's object. The
        // early return above let only a DynamicObject through, so the clone has one to set the
        // name on.
        auto copy = track.beatsEngineState.clone();
        copy.getDynamicObject()->setProperty ("kitName", currentName);
        track.beatsEngineState = copy;
    }
}

std::vector<EffectSlotState> effectsFromVar (const juce::var& object)
{
    // The presence of the key decides, not its content: an empty "effects" array means no effects,
    // and the older path is then not looked at.
    if (hasJsonProperty (object, "effects"))
        return listFromVar<EffectSlotState> (jsonProperty (object, "effects"), effectSlotStateFromVar);

    // Older files hold at most one plug-in effect per track.
    const auto pluginPath = readJsonString (object, "effectPluginPath", {});

    if (pluginPath.isEmpty())
        return {};

    EffectSlotState slot;
    slot.pluginPath = pluginPath;
    slot.name = "Effect 1";
    return {slot};
}

void readOutputRouting (const juce::var& object, TrackState& track)
{
    const auto targets = jsonProperty (object, "effectOutputBusTargets");

    // size() is 0 for anything that is no array, so a missing, unusable or empty list leaves the
    // targets that a new TrackState starts with. An empty array does not clear them.
    if (targets.size() > 0)
        track.effectOutputBusTargets = int64ListFromVar (targets);

    const auto levels = jsonProperty (object, "effectOutputBusSendLevels");

    if (levels.size() > 0)
        track.effectOutputBusSendLevels =
            listFromVar<float> (levels, [] (const juce::var& element)
                                { return (float)juce::jlimit (0.0, 1.0, doubleFromElement (element, 1.0)); });

    // Gives each target one level, so it has to follow both reads above. Three targets with the
    // stored levels [0.5] end with 0.5, 1.0 and 1.0; levels beyond the last target are cut off.
    track.effectOutputBusSendLevels.resize (track.effectOutputBusTargets.size(), 1.0f);
}

// Writes one level per target, whatever the length of the level list: two targets with the single
// level 0.3 give 0.3 and 1.0, and surplus levels are not written.
juce::var sendLevelsToVar (const TrackState& track)
{
    juce::Array<juce::var> levels;

    for (size_t i = 0; i < track.effectOutputBusTargets.size(); ++i)
    {
        const auto level = i < track.effectOutputBusSendLevels.size()
                               ? juce::jlimit (0.0f, 1.0f, track.effectOutputBusSendLevels[i])
                               : 1.0f;
        levels.add ((double)level);
    }

    return juce::var (std::move (levels));
}
} // namespace

juce::var trackStateToVar (const TrackState& track)
{
    auto* object = new juce::DynamicObject();
    juce::var result (object);
    // The lambda holds a plain pointer, which stays valid because result keeps the object alive
    // until the return.
    const auto set = [object] (const char* key, const juce::var& value)
    { object->setProperty (Virodad::propertyName (key), value); };

    set ("trackId", track.trackId);
    set ("index", track.index);
    set ("type", (int)track.type);
    set ("name", track.name);
    set ("trackUid", track.trackUid);
    set ("volume", (double)track.volume);
    set ("pan", (double)track.pan);
    set ("mute", track.mute);
    set ("solo", track.solo);
    set ("armed", track.armed);
    set ("monitor", track.monitor);
    set ("effectChainBypassed", track.effectChainBypassed);
    set ("audioInputChannelIndex", track.audioInputChannelIndex);
    set ("audioInputStereo", track.audioInputStereo);
    set ("audioInputGainDb", (double)track.audioInputGainDb);
    set ("midiFilters", midiFiltersToVar (track.midiFilters));
    set ("colorIndex", track.colorIndex);
    if (track.customColor.isNotEmpty())
        set ("customColor", track.customColor);
    set ("iconFileName", track.iconFileName);
    set ("instrumentPluginPath", track.instrumentPluginPath);
    if (track.instrumentPluginUniqueId != 0)
        set ("instrumentPluginUniqueId", track.instrumentPluginUniqueId);
    if (track.instrumentPluginStateBase64.isNotEmpty())
        set ("instrumentPluginStateBase64", track.instrumentPluginStateBase64);
    set ("internalInstrumentId", track.internalInstrumentId);
    set ("internalInstrumentState", track.internalInstrumentState);
    if (track.instrumentModulatorSlots.isArray())
        set ("instrumentModulatorSlots", track.instrumentModulatorSlots);
    set ("instrumentModulatorsPanelOpen", track.instrumentModulatorsPanelOpen);
    set ("beatsKitName", track.beatsKitName);
    set ("beatsEngineState", track.beatsEngineState);
    set ("midiEffects", listToVar (track.midiEffects, midiEffectSlotStateToVar));
    set ("effects", listToVar (track.effects, effectSlotStateToVar));
    set ("collapsed", track.collapsed);
    set ("mixerCollapsed", track.mixerCollapsed);
    set ("height", track.height);
    // Any negative value means unset: the key is left out, and the reader turns a missing or
    // negative number into -1. 0 is a set value and is written.
    if (track.automationSpace >= 0)
        set ("automationSpace", track.automationSpace);
    // Without the key the reader counts the enabled lanes, so a 0 next to an
    // enabled lane has to be written.
    if (track.automationLanesInHeight != 0 || anyLaneEnabled (track.automationLanes))
        set ("automationLanesInHeight", track.automationLanesInHeight);
    set ("effectOutputBusTargets", int64ListToVar (track.effectOutputBusTargets));
    set ("effectOutputBusSendLevels", sendLevelsToVar (track));
    set ("effectChainOutputGainDb", (double)track.effectChainOutputGainDb);
    set ("instrumentOutputGainDb", (double)track.instrumentOutputGainDb);
    set ("instrumentOutputPan", (double)track.instrumentOutputPan);
    set ("delayOffsetSamples", track.delayOffsetSamples);
    if (track.midiPlaybackOffsetMs != 0)
        set ("midiPlaybackOffsetMs", track.midiPlaybackOffsetMs);

    // The freeze fields travel as a group, and a path alone is enough to write them. A track that
    // is not frozen but still names a rendered file so keeps that file's rate, length and
    // signature.
    if (track.frozen || track.freezeFilePath.isNotEmpty())
    {
        set ("frozen", track.frozen);
        set ("freezeFilePath", track.freezeFilePath);
        set ("freezeSampleRate", track.freezeSampleRate);
        set ("freezeLengthSeconds", track.freezeLengthSeconds);
        set ("freezeSignature", track.freezeSignature);
    }

    if (hasAuxOutputTargets (track))
        set ("instrumentAuxOutputTargets", listToVar (track.instrumentAuxOutputTargets, int64ListToVar));
    if (track.instrumentSidechainSourceTrackId != 0)
        set ("instrumentSidechainSourceTrackId", track.instrumentSidechainSourceTrackId);
    if (track.instrumentSidechainInputName.isNotEmpty())
        set ("instrumentSidechainInputName", track.instrumentSidechainInputName);

    if (hasSurroundSettings (track))
    {
        set ("surroundAzimuthDeg", (double)track.surroundAzimuthDeg);
        set ("surroundElevationDeg", (double)track.surroundElevationDeg);
        set ("surroundWidthDeg", (double)track.surroundWidthDeg);
        set ("surroundLfeSend", (double)track.surroundLfeSend);
    }

    set ("contentIds", int64ListToVar (track.contentIds));
    set ("automationLanes", listToVar (track.automationLanes, automationLaneToVar));
    set ("automationVisible", track.automationVisible);
    set ("visibleAutomationParam", track.visibleAutomationParam);
    return result;
}

TrackState trackStateFromVar (const juce::var& object)
{
    // Supplies the fallbacks for fields whose default is set in TrackState, so those values are
    // not repeated here. The literal fallbacks further down have to be kept in step by hand.
    const TrackState defaults;
    TrackState track;
    // The id and the index are provisional. When a whole document is read, repairReferences
    // replaces an id of 0 or less, or a repeated one, and sets the index to the track's position
    // in the list.
    track.trackId = readJsonInt64 (object, "trackId", 0);
    track.index = juce::jmax (0, readJsonInt (object, "index", 0));
    track.type = trackTypeFromVar (object);
    track.name = readJsonString (object, "name", {});

    track.trackUid = readJsonString (object, "trackUid", {});
    // The new id is random, so reading the same document twice gives such a track two different
    // ids; it becomes lasting only once the state has been written.
    if (track.trackUid.isEmpty())
        track.trackUid = juce::Uuid().toString();

    track.volume = readJsonFloat (object, "volume", defaults.volume);
    track.pan = readJsonFloat (object, "pan", defaults.pan);
    track.mute = readJsonBool (object, "mute", false);
    track.solo = readJsonBool (object, "solo", false);
    track.armed = readJsonBool (object, "armed", false);
    track.monitor = readJsonBool (object, "monitor", false);
    track.effectChainBypassed = readJsonBool (object, "effectChainBypassed", false);
    track.audioInputChannelIndex = readJsonInt (object, "audioInputChannelIndex", defaults.audioInputChannelIndex);
    track.audioInputStereo = readJsonBool (object, "audioInputStereo", defaults.audioInputStereo);
    track.audioInputGainDb = juce::jlimit (-100.0f, 20.0f, readJsonFloat (object, "audioInputGainDb", 0.0f));
    track.midiFilters = midiFiltersFromVar (object, {"midiFilters", "midiInputChannel", "midiInputDeviceNames", "midiInputDeviceName"});
    track.colorIndex = readJsonInt (object, "colorIndex", 0);
    track.customColor = readJsonString (object, "customColor", {});
    track.iconFileName = readJsonString (object, "iconFileName", {});
    track.instrumentPluginPath = readJsonString (object, "instrumentPluginPath", {});
    track.instrumentPluginUniqueId = readJsonInt (object, "instrumentPluginUniqueId", 0);
    track.instrumentPluginStateBase64 = readJsonString (object, "instrumentPluginStateBase64", {});
    track.internalInstrumentId = readJsonString (object, "internalInstrumentId", {});
    track.internalInstrumentState = jsonProperty (object, "internalInstrumentState");
    track.instrumentModulatorSlots = jsonProperty (object, "instrumentModulatorSlots");
    track.instrumentModulatorsPanelOpen = readJsonBool (object, "instrumentModulatorsPanelOpen", false);
    readDrumKit (object, track);
    track.midiEffects =
        listFromVar<MidiEffectSlotState> (jsonProperty (object, "midiEffects"), midiEffectSlotStateFromVar);
    track.effects = effectsFromVar (object);
    track.collapsed = readJsonBool (object, "collapsed", false);
    track.mixerCollapsed = readJsonBool (object, "mixerCollapsed", false);
    track.height = readJsonInt (object, "height", defaults.height);

    const auto automationSpace = readJsonInt (object, "automationSpace", -1);
    track.automationSpace = automationSpace < 0 ? -1 : automationSpace;

    track.automationLanes =
        listFromVar<AutomationLaneState> (jsonProperty (object, "automationLanes"), automationLaneFromVar);
    // Needs the lanes read just above. Without the key, lanes that are on, off and on give 2. With
    // it the stored number is taken, a negative one as 0, and is not compared with the number of
    // lanes.
    track.automationLanesInHeight =
        hasJsonProperty (object, "automationLanesInHeight")
            ? juce::jmax (0, readJsonInt (object, "automationLanesInHeight", 0))
            : (int)std::count_if (track.automationLanes.begin(), track.automationLanes.end(),
                                  [] (const auto& lane) { return lane.enabled; });

    readOutputRouting (object, track);
    track.effectChainOutputGainDb =
        juce::jlimit (-100.0f, 20.0f, readJsonFloat (object, "effectChainOutputGainDb", 0.0f));
    // The floor here is -60, not the -100 of the other two gains: a stored -80 becomes -60 here
    // but stays -80 for the effect chain.
    track.instrumentOutputGainDb = juce::jlimit (-60.0f, 20.0f, readJsonFloat (object, "instrumentOutputGainDb", 0.0f));
    track.instrumentOutputPan = juce::jlimit (-1.0f, 1.0f, readJsonFloat (object, "instrumentOutputPan", 0.0f));
    track.delayOffsetSamples = juce::jlimit (0, 96000, readJsonInt (object, "delayOffsetSamples", 0));
    track.midiPlaybackOffsetMs = juce::jlimit (-500, 500, readJsonInt (object, "midiPlaybackOffsetMs", 0));

    track.freezeFilePath = readJsonString (object, "freezeFilePath", {});
    // A frozen track without its rendered file plays live again.
    track.frozen = readJsonBool (object, "frozen", false) && track.freezeFilePath.isNotEmpty();
    track.freezeSampleRate = readJsonDouble (object, "freezeSampleRate", 0.0);
    track.freezeLengthSeconds = readJsonDouble (object, "freezeLengthSeconds", 0.0);
    track.freezeSignature = readJsonInt64 (object, "freezeSignature", 0);

    track.instrumentAuxOutputTargets =
        listFromVar<std::vector<juce::int64>> (jsonProperty (object, "instrumentAuxOutputTargets"), int64ListFromVar);
    track.instrumentSidechainSourceTrackId = readJsonInt64 (object, "instrumentSidechainSourceTrackId", 0);
    track.instrumentSidechainInputName = readJsonString (object, "instrumentSidechainInputName", {});

    // Angles are clamped, not wrapped: an azimuth of 190 reads as 180, not as -170.
    track.surroundAzimuthDeg = juce::jlimit (-180.0f, 180.0f, readJsonFloat (object, "surroundAzimuthDeg", 0.0f));
    track.surroundElevationDeg = juce::jlimit (0.0f, 90.0f, readJsonFloat (object, "surroundElevationDeg", 0.0f));
    track.surroundWidthDeg = juce::jlimit (0.0f, 180.0f, readJsonFloat (object, "surroundWidthDeg", 60.0f));
    track.surroundLfeSend = juce::jlimit (0.0f, 1.0f, readJsonFloat (object, "surroundLfeSend", 0.0f));

    // Taken as listed, repeats and ids without a clip included; repairClipOwners drops those once
    // tracks and clips are both known.
    track.contentIds = int64ListFromVar (jsonProperty (object, "contentIds"));
    track.automationVisible = readJsonBool (object, "automationVisible", false);
    track.visibleAutomationParam = readJsonString (object, "visibleAutomationParam", defaults.visibleAutomationParam);
    return track;
}
// Tries three forms, newest first: the filter list, the list of device names, the single name. The
// forms are not merged. An array counts as present even when it is empty, so an empty filter list
// gives no filters although older keys may stand beside it.
std::vector<MidiDeviceFilter> midiFiltersFromVar (const juce::var& object, const MidiFilterKeys& keys)
{
    std::vector<MidiDeviceFilter> filters;
    const auto current = jsonProperty (object, keys.list);

    if (const auto* array = current.getArray())
    {
        for (const auto& element : *array)
        {
            MidiDeviceFilter filter{readJsonString (element, "name", {}), midiChannelFrom (element, "channel")};

            if (filter.name.isNotEmpty())
                filters.push_back (filter);
        }

        return filters;
    }

    // Older form: device names with one channel for all of them.
    const auto channel = midiChannelFrom (object, keys.channel);

    if (const auto* names = jsonProperty (object, keys.deviceNames).getArray())
    {
        for (const auto& name : *names)
            filters.push_back ({name.toString(), channel});
    }
    else
    {
        // Reached only when the names key holds no array. A single name with channel 3 gives one
        // filter on channel 3; without a name the channel has no effect.
        const auto name = readJsonString (object, keys.deviceName, {});

        if (name.isNotEmpty())
            filters.push_back ({name, channel});
    }

    return filters;
}

} // namespace VirodadStore
