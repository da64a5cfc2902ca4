/*
 * Builds a project document as a tree of shared JSON objects. addTrack comes first, since the
 * other calls address a track by the index it returns and then edit that track's object in place.
 * Clips go into one common list, while their ids are gathered per track on the side until
 * buildProject stores them in the tracks. A hosted plug-in is recorded twice: briefly in the
 * track, and in full under the track's index in a separate plug-in object.
 */
#include "interchange/project/ImportedProjectJson.h"

namespace Virodad
{
namespace
{
// Floor for clip lengths: a zero or negative length becomes this value, so a clip's length stays
// positive.
constexpr double minimumClipBeats = 0.000001;

// Returns a new list and leaves the old one as it was, so the caller must store the result back. A
// missing property counts as an empty list, which lets the first append create it.
juce::var appended (const juce::var& list, const juce::var& item)
{
    juce::Array<juce::var> copy;
    if (const auto* existing = list.getArray())
        copy = *existing;
    copy.add (item);
    return copy;
}
} // namespace

juce::String newCompactUuid()
{
    return juce::Uuid().toString().toLowerCase();
}

juce::int32 ImportedProjectJson::addTrack (const ImportedTrackInfo& info)
{
    // Taken before the track is added, so it equals the track's position in both tracks and
    // trackContentIds. Ids start at 1 and indices at 0: the first track has index 0 and trackId 1.
    const auto index = (juce::int32) tracks.size();
    const auto id = nextTrackId++;
    juce::DynamicObject::Ptr track = new juce::DynamicObject();
    track->setProperty ("trackId", (juce::int64) id);
    track->setProperty ("index", index);
    track->setProperty ("trackUid", newCompactUuid());
    track->setProperty ("name", info.name);
    track->setProperty ("type", info.type);
    track->setProperty ("volume", info.volume);
    track->setProperty ("pan", info.pan);
    track->setProperty ("mute", info.mute);
    track->setProperty ("solo", info.solo);
    track->setProperty ("monitor", info.monitor);
    track->setProperty ("armed", info.armed < 0 ? index == 0 : info.armed != 0);
    // Twelve values repeat: index 14 gets 14 % 12 = 2.
    track->setProperty ("colorIndex", index % 12);
    if (info.customColor.isNotEmpty())
        track->setProperty ("customColor", info.customColor);
    track->setProperty ("internalInstrumentId", info.internalInstrumentId);
    track->setProperty ("instrumentPluginPath", juce::String());
    // Zero means no bus, and both properties are then left out. Otherwise the two one-element
    // lists pair the target with a send level of 1.0.
    if (info.outputBusTarget != 0)
    {
        track->setProperty ("effectOutputBusTargets", juce::Array<juce::var>{juce::var (info.outputBusTarget)});
        track->setProperty ("effectOutputBusSendLevels", juce::Array<juce::var>{juce::var (1.0)});
    }
    // The list shares the object instead of copying it, which is why later calls can still change
    // the track. The empty id list added with it keeps both containers the same length.
    tracks.add (juce::var (track.get()));
    trackContentIds.emplace_back();
    return index;
}

// Fills in what note and audio clips have in common and returns the new id through the last
// parameter. The caller still has to add the clip to contents and its id to the track. A new clip
// names itself as its source.
juce::DynamicObject::Ptr ImportedProjectJson::newClip (juce::int32 trackIndex, int type, const juce::String& name,
                                                       double startBeat, double lengthBeats, juce::int32& id)
{
    id = nextContentId++;
    juce::DynamicObject::Ptr clip = new juce::DynamicObject();
    clip->setProperty ("id", (juce::int64) id);
    clip->setProperty ("sourceContentId", (juce::int64) id);
    clip->setProperty ("trackIndex", trackIndex);
    clip->setProperty ("type", type);
    clip->setProperty ("name", name);
    clip->setProperty ("startBeat", startBeat);
    clip->setProperty ("lengthBeats", juce::jmax (minimumClipBeats, lengthBeats));
    return clip;
}

// Clip type 0 carries its notes inline. An offset of zero or less is not written.
juce::int32 ImportedProjectJson::addNoteClip (juce::int32 trackIndex, const juce::String& name, double startBeat,
                                              double lengthBeats, const juce::var& notes, double contentStartOffset)
{
    juce::int32 id = 0;
    auto clip = newClip (trackIndex, 0, name, startBeat, lengthBeats, id);
    if (contentStartOffset > 0.0)
        clip->setProperty ("contentStartOffset", contentStartOffset);
    clip->setProperty ("notesData", notes);
    contents.add (juce::var (clip.get()));
    addContentIdToTrack (trackIndex, id);
    return id;
}

// Clip type 1 refers to a sample file by path. Gain is written only when it differs from 1.0, and
// offset and fades only when positive.
juce::int32 ImportedProjectJson::addAudioClip (juce::int32 trackIndex, const ImportedAudioClipInfo& info)
{
    juce::int32 id = 0;
    auto clip = newClip (trackIndex, 1, info.name, info.startBeat, info.lengthBeats, id);
    clip->setProperty ("sampleFilePath", info.sampleFilePath);
    // A rate of zero, the default in ImportedAudioClipInfo, or below becomes 44100.
    clip->setProperty ("sampleRate", info.sampleRate > 0.0 ? info.sampleRate : 44100.0);
    clip->setProperty ("sampleLengthSeconds", juce::jmax (0.0, info.sampleLengthSeconds));
    clip->setProperty ("sampleLoaded", true);
    if (info.contentStartOffset > 0.0)
        clip->setProperty ("contentStartOffset", info.contentStartOffset);
    if (info.sampleGain != 1.0)
        clip->setProperty ("sampleGain", info.sampleGain);
    if (info.fadeInBeats > 0.0)
        clip->setProperty ("fadeInBeats", info.fadeInBeats);
    if (info.fadeOutBeats > 0.0)
        clip->setProperty ("fadeOutBeats", info.fadeOutBeats);
    contents.add (juce::var (clip.get()));
    addContentIdToTrack (trackIndex, id);
    // Lists each path once, however many clips use it. The comparison respects case, so "Kick.wav"
    // and "kick.wav" are two entries.
    if (info.sampleFilePath.isNotEmpty())
        sampleFiles.addIfNotAlreadyThere (info.sampleFilePath, false);
    return id;
}

void ImportedProjectJson::addAutomationLane (juce::int32 trackIndex, const juce::String& parameterId,
                                             const juce::var& points, bool enabled)
{
    auto* track = trackObjectAt (trackIndex);
    if (track == nullptr)
        return;
    juce::DynamicObject::Ptr lane = new juce::DynamicObject();
    lane->setProperty ("parameterId", parameterId);
    lane->setProperty ("enabled", enabled);
    // Points that are not an array become an empty list, so the property is an array either way.
    lane->setProperty ("points", points.isArray() ? points : juce::var (juce::Array<juce::var>()));
    const auto before = track->getProperty ("automationLanes");
    // Must be tested before the append below. Only the first lane makes automation visible and
    // picks the shown parameter; later lanes leave that choice alone.
    const bool first = before.getArray() == nullptr || before.getArray()->isEmpty();
    track->setProperty ("automationLanes", appended (before, juce::var (lane.get())));
    if (first)
    {
        track->setProperty ("automationVisible", true);
        track->setProperty ("visibleAutomationParam", parameterId);
    }
}

// An unknown track index is ignored. The slot in the track and the full record in the plug-in
// object are appended in the same call, so both lists keep the same order and a slot's position
// finds its record.
void ImportedProjectJson::addHostedEffect (juce::int32 trackIndex, const ImportedPluginInfo& info)
{
    auto* track = trackObjectAt (trackIndex);
    if (track == nullptr)
        return;
    juce::DynamicObject::Ptr slot = new juce::DynamicObject();
    slot->setProperty ("uid", newCompactUuid());
    slot->setProperty ("pluginPath", info.identifier);
    slot->setProperty ("name", info.name);
    slot->setProperty ("isInternal", false);
    slot->setProperty ("mixLevel", 1.0);
    slot->setProperty ("pan", 0.0);
    // A bypassed plug-in is stored as a muted slot.
    slot->setProperty ("mute", info.bypassed);
    slot->setProperty ("solo", false);
    track->setProperty ("effects", appended (track->getProperty ("effects"), juce::var (slot.get())));
    auto& entry = pluginsEntryForTrack (trackIndex);
    entry.setProperty ("effects", appended (entry.getProperty ("effects"), makePluginRecord (info)));
}

void ImportedProjectJson::setInternalInstrument (juce::int32 trackIndex, const juce::String& instrumentId)
{
    if (auto* track = trackObjectAt (trackIndex))
    {
        track->setProperty ("internalInstrumentId", instrumentId);
        track->setProperty ("instrumentPluginPath", juce::String());
    }
}

void ImportedProjectJson::setPluginInstrument (juce::int32 trackIndex, const ImportedPluginInfo& info)
{
    auto* track = trackObjectAt (trackIndex);
    if (track == nullptr)
        return;
    // The two properties exclude each other: a plug-in path goes with an empty internal id, and
    // setInternalInstrument does the reverse.
    track->setProperty ("internalInstrumentId", juce::String());
    track->setProperty ("instrumentPluginPath", info.identifier);
    pluginsEntryForTrack (trackIndex).setProperty ("instrument", makePluginRecord (info));
}

// Returns 0 for an unknown index, which cannot be mistaken for a track as the ids handed out start
// at 1.
juce::int64 ImportedProjectJson::trackIdAt (juce::int32 trackIndex) const
{
    if (auto* track = trackObjectAt (trackIndex))
        return (juce::int64) track->getProperty ("trackId");
    return 0;
}

// The pointer is borrowed from the tracks list, which keeps the object alive; it is null for an
// index out of range.
juce::DynamicObject* ImportedProjectJson::trackObjectAt (juce::int32 trackIndex) const
{
    if (trackIndex < 0 || trackIndex >= tracks.size())
        return nullptr;
    return tracks.getReference (trackIndex).getDynamicObject();
}

juce::var ImportedProjectJson::makePluginRecord (const ImportedPluginInfo& info)
{
    juce::DynamicObject::Ptr record = new juce::DynamicObject();
    record->setProperty ("name", info.name);
    record->setProperty ("id", info.id);
    record->setProperty ("identifier", info.identifier);
    record->setProperty ("manufacturer", info.manufacturer);
    record->setProperty ("format", info.format.isNotEmpty() ? info.format : juce::String ("VST3"));
    record->setProperty ("state", info.state);
    return juce::var (record.get());
}

// Creates the plug-in object and the track's entry on first use. The key is the track index as
// text, such as "3", not the trackId.
juce::DynamicObject& ImportedProjectJson::pluginsEntryForTrack (juce::int32 trackIndex)
{
    if (plugins == nullptr)
        plugins = new juce::DynamicObject();
    const juce::Identifier key { juce::String (trackIndex) };
    if (auto* existing = plugins->getProperty (key).getDynamicObject())
        return *existing;
    // The var stored below holds the reference that keeps the entry alive, so returning it from
    // the raw pointer is valid.
    auto* entry = new juce::DynamicObject();
    plugins->setProperty (key, juce::var (entry));
    return *entry;
}

// With an unknown index the id is dropped: the clip stays in contents, but no track lists it.
void ImportedProjectJson::addContentIdToTrack (juce::int32 trackIndex, juce::int32 contentId)
{
    if (trackIndex < 0 || (size_t) trackIndex >= trackContentIds.size())
        return;
    trackContentIds[(size_t) trackIndex].add (juce::var ((juce::int64) contentId));
}

juce::var ImportedProjectJson::buildProject (const ImportedProjectInfo& info)
{
    // Both containers are public and could differ in length, so only the part they share is
    // walked.
    const auto count = juce::jmin ((size_t) tracks.size(), trackContentIds.size());
    for (size_t i = 0; i < count; ++i)
        if (auto* track = tracks.getReference ((int) i).getDynamicObject())
            track->setProperty ("contentIds", trackContentIds[i]);

    juce::DynamicObject::Ptr global = new juce::DynamicObject();
    global->setProperty ("bpm", info.bpm);
    global->setProperty ("beatsPerBar", info.beatsPerBar);
    global->setProperty ("beatUnit", info.beatUnit);
    // These three stay out of the document unless the importer supplied an array.
    if (info.tempoPoints.isArray())
        global->setProperty ("tempoPoints", info.tempoPoints);
    if (info.meterPoints.isArray())
        global->setProperty ("meterPoints", info.meterPoints);
    if (info.markers.isArray())
        global->setProperty ("markers", info.markers);
    // The loop keys are written together or not at all.
    if (info.hasLoop)
    {
        global->setProperty ("isLoopingEnabled", info.loopEnabled);
        global->setProperty ("loopStartBeat", info.loopStartBeat);
        global->setProperty ("loopEndBeat", info.loopEndBeat);
    }
    global->setProperty ("masterVolume", info.masterVolume);
    global->setProperty ("masterPan", info.masterPan);

    juce::DynamicObject::Ptr root = new juce::DynamicObject();
    root->setProperty ("version", 1);
    root->setProperty ("automationValueSpace", 2);
    root->setProperty ("appVersion", "0.9.0");
    root->setProperty ("projectTitle", info.projectTitle);
    root->setProperty ("author", info.author);
    root->setProperty ("comment", info.comment);
    root->setProperty ("global", juce::var (global.get()));
    // The array is copied but its objects are shared: a track added after this call is missing
    // from the returned root, while a later change to an existing track shows up in it.
    root->setProperty ("tracks", tracks);
    root->setProperty ("contents", contents);
    // The next free ids are saved too: after two tracks nextTrackId is 3.
    root->setProperty ("nextTrackId", nextTrackId);
    root->setProperty ("nextContentId", nextContentId);
    root->setProperty ("controllerMappings", juce::Array<juce::var>());
    if (plugins != nullptr && !plugins->getProperties().isEmpty())
        root->setProperty ("plugins", juce::var (plugins.get()));
    return juce::var (root.get());
}
} // namespace Virodad
