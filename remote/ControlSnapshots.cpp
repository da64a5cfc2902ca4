/*
 * Turns the application state into the JSON documents that control clients read: tracks, clips,
 * transport, project, view, undo history, effects, mappings and plugins. Each builder fills a new
 * reference-counted object from the state it is given and changes nothing in that state. List
 * documents carry a count taken from the very list they send, so the two agree. Clip summaries
 * also carry a fingerprint of the clip's content, computed by a small hash class that walks the
 * stored data.
 */
#include "remote/ControlSnapshots.h"

#include "store/json/ControllerMappingJson.h"

#include <cstring>

namespace Virodad
{
namespace
{
// Running hash over a sequence of values. Every add method ends in addBytes, which folds one block
// into the seed, so the result depends on the values, their types and their order. Use a new
// object for each print, since there is no reset.
class Fingerprint
{
public:
    void addBytes (const void* data, std::size_t size)
    {
        // Each block gets its own FNV-1a hash, starting afresh, before it is mixed into the seed.
        juce::uint64 h = 0xcbf29ce484222325ull;
        for (std::size_t i = 0; i < size; ++i)
        {
            h ^= static_cast<const juce::uint8*> (data)[i];
            h *= 0x100000001b3ull;
        }
        // The shifted seed makes the mix depend on order and on block borders: "ab" then "c" gives
        // other steps than "a" then "bc". An empty block is mixed in as well, so an empty text
        // still counts as an item.
        seed ^= h + 0x9e3779b97f4a7c15ull + (seed << 6) + (seed >> 2);
    }
    void addInt32 (juce::int32 value)
    {
        // The bytes are taken by shifting, lowest first, so the print does not depend on the
        // machine's byte order. The value 258 gives 2, 1, 0, 0.
        const juce::uint8 bytes[] = {static_cast<juce::uint8> (value), static_cast<juce::uint8> (value >> 8),
                                     static_cast<juce::uint8> (value >> 16), static_cast<juce::uint8> (value >> 24)};
        addBytes (bytes, sizeof (bytes));
    }
    void addInt64 (juce::int64 value)
    {
        juce::uint8 bytes[8];
        // The value is made unsigned before the shift so that a negative number yields its plain
        // bit pattern.
        for (int i = 0; i < 8; ++i)
            bytes[i] = static_cast<juce::uint8> (static_cast<juce::uint64> (value) >> (8 * i));
        addBytes (bytes, sizeof (bytes));
    }
    void addText (const juce::String& text)
    {
        const auto utf8 = text.toUTF8();
        // sizeInBytes counts the terminating zero, which is left out. The pointer refers to memory
        // held by the text, which outlives this call.
        addBytes (utf8.getAddress(), utf8.sizeInBytes() - 1);
    }
    // Hashes a JSON value recursively, by stored type as well as by value: the integer 1 goes in
    // as four bytes and the double 1.0 as eight, so they give different prints although they are
    // equal as numbers.
    void addTree (const juce::var& value)
    {
        if (value.isInt())
            addInt32 (static_cast<int> (value));
        else if (value.isInt64())
            addInt64 (static_cast<juce::int64> (value));
        else if (value.isDouble())
        {
            auto number = static_cast<double> (value);
            if (number == 0.0)
                number = 0.0; // -0 and 0 alike
            juce::int64 bits = 0;
            // The exact bit pattern is hashed, so doubles that differ only in their last bit count
            // as different.
            std::memcpy (&bits, &number, sizeof (bits));
            addInt64 (bits);
        }
        else if (value.isString())
            addText (value.toString());
        else if (value.isBool())
            addInt32 (static_cast<bool> (value) ? 0x7401 : 0x7400);
        else if (auto* list = value.getArray())
        {
            // A marker and the size come before the elements so that nesting shows. Without them
            // [[1], 2] and [[1, 2]] would feed the same numbers, and an empty array would add
            // nothing.
            addInt32 (0x4152);
            addInt32 (list->size());
            for (const auto& element : *list)
                addTree (element);
        }
        else if (auto* object = value.getDynamicObject())
        {
            // Properties are hashed in their stored order, name before value. Two objects with the
            // same properties in another order give different prints.
            const auto& properties = object->getProperties();
            addInt32 (0x4f42);
            addInt32 (properties.size());
            for (const auto& property : properties)
            {
                addText (property.name.toString());
                addTree (property.value);
            }
        }
        else
            addInt32 (0x5644); // void and anything else
    }
    // Keeps the result between 0 and 4294967295, which a client holding JSON numbers as doubles
    // can store exactly. With 32 bits, different contents can share a print, so equal prints
    // suggest equal content but do not prove it.
    juce::int64 low32() const { return static_cast<juce::int64> (seed & 0xffffffffull); }

private:
    juce::uint64 seed = 0;
};
} // namespace

// trackIndex is written as given and not checked against the track, so the caller must pass the
// position that belongs to it. The effect chains are not part of the summary; effectChainToVar and
// midiEffectChainToVar give those.
juce::var trackSummaryToVar (const VirodadStore::TrackState& track, int trackIndex)
{
    auto* summary = new juce::DynamicObject();
    summary->setProperty ("trackIndex", trackIndex);
    summary->setProperty ("trackId", track.trackId);
    summary->setProperty ("trackUid", track.trackUid);
    summary->setProperty ("name", track.name);
    summary->setProperty ("volume", static_cast<double> (track.volume));
    summary->setProperty ("pan", static_cast<double> (track.pan));
    summary->setProperty ("mute", track.mute);
    summary->setProperty ("solo", track.solo);
    summary->setProperty ("armed", track.armed);
    summary->setProperty ("monitor", track.monitor);
    summary->setProperty ("colorIndex", track.colorIndex);
    summary->setProperty ("type", static_cast<int> (track.type));
    summary->setProperty ("instrumentPluginPath", track.instrumentPluginPath);
    summary->setProperty ("internalInstrumentId", track.internalInstrumentId);
    summary->setProperty ("audioInputChannel", track.audioInputChannelIndex);
    summary->setProperty ("audioInputStereo", track.audioInputStereo);
    return juce::var (summary);
}

// The names are words that parseTrackKind accepts and maps back to the same number: 2 gives
// "beats", which reads as 2 again. Keep the two in step. An unknown number is named "instrument".
juce::String trackTypeName (int type)
{
    switch (type)
    {
        case 1: return "sample";
        case 2: return "beats";
        case 3: return "bus";
        default: return "instrument";
    }
}

juce::var trackFocusToVar (const VirodadStore::AppState& state, int selectedTrackIndex)
{
    // The range is tested before the tracks are indexed. With no valid selection, such as -1, the
    // reply holds just trackIndex, so a client can tell by the missing trackId.
    if (selectedTrackIndex >= 0 && selectedTrackIndex < static_cast<int> (state.tracks.size()))
        return trackSummaryToVar (state.tracks[static_cast<size_t> (selectedTrackIndex)], selectedTrackIndex);
    auto* focus = new juce::DynamicObject();
    focus->setProperty ("trackIndex", selectedTrackIndex);
    return juce::var (focus);
}

// Covers what the clip contains, not how it is placed or named: moving, renaming or fading a clip
// leaves the print as it was, while editing its notes or steps feeds in different data.
juce::int64 contentFingerprint (const VirodadStore::ContentState& clip)
{
    using Type = VirodadStore::ContentState::Type;
    Fingerprint print;
    // The type goes first and decides which fields follow. A clip that is neither notes, beats nor
    // sample adds nothing more, so two such clips of one type have the same print.
    print.addInt32 (static_cast<int> (clip.type));
    if (clip.type == Type::Notes)
        print.addTree (clip.notesData);
    else if (clip.type == Type::Beats)
    {
        print.addText (clip.beatsGridData);
        print.addText (clip.beatsVelocityData);
        print.addText (clip.beatsPanData);
        print.addInt32 (clip.beatsNumSteps);
    }
    else if (clip.type == Type::Sample)
    {
        // The path stands for the sample; the audio data is not read, so a file changed under the
        // same path keeps its print. The loaded flag makes the print change when loading finishes.
        print.addText (clip.sampleFilePath);
        print.addInt32 (clip.sampleLoaded ? 1 : 0);
    }
    return print.low32();
}

// The notes themselves are left out, though their fingerprint is included; contentNotesToVar sends
// them in full.
juce::var contentSummaryToVar (const VirodadStore::ContentState& clip)
{
    auto* summary = new juce::DynamicObject();
    summary->setProperty ("contentId", clip.id);
    summary->setProperty ("sourceContentId", clip.resolvedSourceId());
    summary->setProperty ("trackIndex", clip.trackIndex);
    summary->setProperty ("type", static_cast<int> (clip.type));
    summary->setProperty ("name", clip.name);
    summary->setProperty ("startBeat", clip.startBeat);
    summary->setProperty ("lengthBeats", clip.lengthBeats);
    summary->setProperty ("contentStartOffset", clip.contentStartOffset);
    summary->setProperty ("loopLengthBeats", clip.loopLengthBeats);
    summary->setProperty ("loopDisabled", clip.loopDisabled);
    summary->setProperty ("selected", clip.selected);
    summary->setProperty ("sampleFilePath", clip.sampleFilePath);
    summary->setProperty ("sampleLoaded", clip.sampleLoaded);
    summary->setProperty ("sampleLengthSeconds", clip.sampleLengthSeconds);
    summary->setProperty ("sampleGain", static_cast<double> (clip.sampleGain));
    summary->setProperty ("fadeInBeats", clip.fadeInBeats);
    summary->setProperty ("fadeOutBeats", clip.fadeOutBeats);
    summary->setProperty ("fadeInCurveY", static_cast<double> (clip.fadeInCurveY));
    summary->setProperty ("fadeOutCurveY", static_cast<double> (clip.fadeOutCurveY));
    summary->setProperty ("fadeInIsAuto", clip.fadeInIsAuto);
    summary->setProperty ("fadeOutIsAuto", clip.fadeOutIsAuto);
    summary->setProperty ("beatsGridData", clip.beatsGridData);
    summary->setProperty ("beatsVelocityData", clip.beatsVelocityData);
    summary->setProperty ("beatsPanData", clip.beatsPanData);
    summary->setProperty ("beatsNumSteps", clip.beatsNumSteps);
    summary->setProperty ("clipAutomationData", clip.clipAutomationData);
    // Computed anew on every call by walking the clip's content, so the cost of a summary grows
    // with the number of notes.
    summary->setProperty ("contentHash", contentFingerprint (clip));
    return juce::var (summary);
}

juce::var contentNotesToVar (const VirodadStore::ContentState& clip)
{
    juce::Array<juce::var> notes;
    // Notes data that is not an array gives an empty list and a count of 0. The copied list still
    // shares its note objects with the clip, so the reply must be treated as read-only.
    if (auto* list = clip.notesData.getArray())
        notes = *list;
    auto* document = new juce::DynamicObject();
    document->setProperty ("contentId", clip.id);
    document->setProperty ("trackIndex", clip.trackIndex);
    document->setProperty ("count", notes.size());
    document->setProperty ("notes", notes);
    return juce::var (document);
}

// Joins two sources: the play position and engine flags come from facts, while playing, recording
// and the loop come from the state. A missing map in facts is replaced by one built from the
// project.
juce::var transportStateToVar (const VirodadStore::AppState& state, const TransportFacts& facts)
{
    const auto& project = state.project;
    // The position is the engine's, so its own maps turn it into beats and bars.
    const auto tempo = facts.tempoMap != nullptr ? *facts.tempoMap : project.buildTempoMap();
    const auto meter = facts.meterMap != nullptr ? *facts.meterMap : project.buildMeterMap();
    // The position goes from seconds to beats through the tempo map, then from beats to a bar
    // through the meter map. At a steady 120 bpm, 5 seconds are 10 beats, which the meter map then
    // splits into bar and beat.
    const auto beats = tempo.secondsToBeat (facts.playPositionSeconds);
    const auto bar = meter.beatToBarPosition (beats);
    const auto lengthBeats = state.projectLengthBeats();

    auto* document = new juce::DynamicObject();
    document->setProperty ("playing", state.transport.playing);
    document->setProperty ("recording", state.transport.recording);
    document->setProperty ("positionBeats", beats);
    document->setProperty ("positionSeconds", facts.playPositionSeconds);
    // This is the project's own bpm field, not the tempo at the play position.
    document->setProperty ("bpm", project.bpm);
    // The signature comes from the bar at the play position, so it can change during playback when
    // the meter map has several points.
    document->setProperty ("timeSigNumerator", bar.numerator);
    document->setProperty ("timeSigDenominator", bar.denominator);
    document->setProperty ("barIndex", bar.bar);
    document->setProperty ("beatInBar", bar.beatInBar);
    document->setProperty ("loopEnabled", project.isLoopingEnabled);
    document->setProperty ("loopStartBeat", project.loopStartBeat);
    document->setProperty ("loopEndBeat", project.loopEndBeat);
    document->setProperty ("loopOwnerContentId", project.loopOwnerContentId);
    document->setProperty ("metronomeEnabled", project.metronomeEnabled);
    document->setProperty ("metronomeVolume", static_cast<double> (project.metronomeVolume));
    document->setProperty ("metronomeAccentEnabled", project.metronomeAccentEnabled);
    document->setProperty ("countInEnabled", facts.countInEnabled);
    document->setProperty ("tuningForkActive", facts.tuningForkActive);
    document->setProperty ("tuningForkFrequency", facts.tuningForkFrequency);
    document->setProperty ("audioExportInProgress", facts.exportInProgress);
    document->setProperty ("projectLengthBeats", lengthBeats);
    // Uses the same tempo map as the position, so both times are on one scale and can be compared.
    document->setProperty ("projectLengthSeconds", tempo.beatToSeconds (lengthBeats));
    return juce::var (document);
}

// The path in the state wins; openPath is used when that one is empty.
juce::var projectInfoToVar (const VirodadStore::AppState& state, const juce::String& openPath, bool exportInProgress)
{
    const auto path = state.filePath.isNotEmpty() ? state.filePath : openPath;
    // JUCE expects an absolute path when a File is built from text. A relative path therefore
    // gives an empty File: path and hasPath still report it, but fileName and directory are empty.
    const auto file = path.isNotEmpty() && juce::File::isAbsolutePath (path) ? juce::File (path) : juce::File();
    auto displayName = state.projectTitle.trim();
    // The name is chosen in three steps: the trimmed title, then the file name without its
    // extension, then "Untitled". A blank title with "/songs/demo.xyz" shows as "demo".
    if (displayName.isEmpty())
        displayName = file.getFileNameWithoutExtension();
    if (displayName.isEmpty())
        displayName = "Untitled";
    const auto lengthBeats = state.projectLengthBeats();

    auto* info = new juce::DynamicObject();
    // The title is sent as stored, untrimmed and perhaps empty, so a client can tell a real title
    // from a substitute in displayName.
    info->setProperty ("title", state.projectTitle);
    info->setProperty ("displayName", displayName);
    info->setProperty ("author", state.author);
    info->setProperty ("genre", state.genre);
    info->setProperty ("comment", state.comment);
    info->setProperty ("path", path);
    info->setProperty ("fileName", path.isEmpty() ? juce::String() : file.getFileName());
    info->setProperty ("directory", path.isEmpty() ? juce::String() : file.getParentDirectory().getFullPathName());
    info->setProperty ("hasPath", path.isNotEmpty());
    info->setProperty ("isDirty", state.isDirty);
    info->setProperty ("lastSavedTime", state.lastSavedTime);
    info->setProperty ("appVersion", state.appVersion);
    info->setProperty ("trackCount", static_cast<int> (state.tracks.size()));
    info->setProperty ("contentCount", static_cast<int> (state.contents.size()));
    info->setProperty ("bpm", state.project.bpm);
    info->setProperty ("projectLengthBeats", lengthBeats);
    // The length is timed with a map built from the project, whereas transportStateToVar prefers
    // the engine's map when it has one.
    info->setProperty ("projectLengthSeconds", state.project.buildTempoMap().beatToSeconds (lengthBeats));
    info->setProperty ("audioExportInProgress", exportInProgress);
    return juce::var (info);
}

// The values are sent as stored. A grid snap of -1, for example, is passed on without being
// replaced by a working step.
juce::var viewStateToVar (const VirodadStore::EditorViewState& view)
{
    auto* document = new juce::DynamicObject();
    document->setProperty ("beatsPerPixel", view.beatsPerPixel);
    document->setProperty ("scrollPositionBeats", view.scrollPositionBeats);
    document->setProperty ("gridSnapBeats", view.gridSnapBeats);
    document->setProperty ("editorMode", view.editorMode);
    document->setProperty ("editingContentId", view.editingContentId);
    return juce::var (document);
}

juce::var undoInfoToVar (const VirodadStore::StateStore& store)
{
    // The labels are read once, and the counts, hints and history lists all come from these
    // copies, so they agree with one another.
    const auto undoLabels = store.getUndoLabels();
    const auto redoLabels = store.getRedoLabels();
    const auto undoCount = undoLabels.size();
    const auto redoCount = redoLabels.size();
    const auto footprint = store.getHistoryFootprint();
    const auto toArray = [] (const juce::StringArray& labels)
    {
        juce::Array<juce::var> list;
        for (const auto& label : labels)
            list.add (label);
        return list;
    };

    auto* document = new juce::DynamicObject();
    document->setProperty ("canUndo", store.canUndo());
    document->setProperty ("canRedo", store.canRedo());
    document->setProperty ("isDirty", store.getState().isDirty);
    document->setProperty ("undoCount", undoCount);
    document->setProperty ("redoCount", redoCount);
    // The history is counted in states, not steps, hence the extra 1. With 3 undo and 2 redo
    // labels there are 6 states, numbered 0 to 5, and the current one is number 3.
    document->setProperty ("historyCount", undoCount + redoCount + 1);
    document->setProperty ("historyLast", undoCount + redoCount);
    document->setProperty ("historyPos", undoCount);
    // The hint is the first label, so it relies on the store listing the next step to undo or redo
    // first.
    document->setProperty ("undoHint", undoLabels.isEmpty() ? juce::String() : undoLabels[0]);
    document->setProperty ("redoHint", redoLabels.isEmpty() ? juce::String() : redoLabels[0]);
    // A 64-bit value, so that a history above 2 GB does not wrap to a negative number.
    document->setProperty ("historyMemoryBytes", static_cast<juce::int64> (footprint.estimatedBytes));
    document->setProperty ("historyMemoryEntryCount", static_cast<int> (footprint.entryCount));
    document->setProperty ("initialStateReachable", store.isInitialStateReachable());
    document->setProperty ("undoHistory", toArray (undoLabels));
    document->setProperty ("redoHistory", toArray (redoLabels));
    return juce::var (document);
}

juce::var effectSlotSummaryToVar (const VirodadStore::EffectSlotState& slot, int slotIndex)
{
    auto* summary = new juce::DynamicObject();
    summary->setProperty ("slotIndex", slotIndex);
    summary->setProperty ("uid", slot.uid);
    summary->setProperty ("pluginPath", slot.pluginPath);
    summary->setProperty ("name", slot.name);
    // Alpha, red, green and blue as hexadecimal text without a prefix: opaque 0xff336699 gives
    // "ff336699". Leading zeros are not written, so a colour with zero alpha has fewer than eight
    // digits.
    summary->setProperty ("color", juce::String::toHexString (static_cast<int> (slot.color.getARGB())));
    summary->setProperty ("mixLevel", static_cast<double> (slot.mixLevel));
    summary->setProperty ("pan", static_cast<double> (slot.pan));
    summary->setProperty ("mute", slot.mute);
    summary->setProperty ("solo", slot.solo);
    summary->setProperty ("iconFileName", slot.iconFileName);
    summary->setProperty ("isInternal", slot.isInternal);
    summary->setProperty ("internalPluginId", slot.internalPluginId);
    summary->setProperty ("internalState", slot.internalState);
    summary->setProperty ("internalCollapsed", slot.internalCollapsed);
    summary->setProperty ("vstCollapsed", slot.vstCollapsed);
    return juce::var (summary);
}

juce::var effectChainToVar (const VirodadStore::TrackState& track, int trackIndex)
{
    juce::Array<juce::var> effects;
    // The slot index is the position in the chain at this moment, so a client must read the chain
    // again after slots are added, removed or moved.
    for (size_t i = 0; i < track.effects.size(); ++i)
        effects.add (effectSlotSummaryToVar (track.effects[i], static_cast<int> (i)));
    auto* chain = new juce::DynamicObject();
    chain->setProperty ("trackIndex", trackIndex);
    chain->setProperty ("trackId", track.trackId);
    chain->setProperty ("count", effects.size());
    chain->setProperty ("effects", effects);
    return juce::var (chain);
}

// liveness maps a slot index to the pair (live, produces MIDI), which the track state alone does
// not supply.
juce::var midiEffectChainToVar (const VirodadStore::TrackState& track, int trackIndex,
                                const std::function<std::pair<bool, bool> (int)>& liveness)
{
    juce::Array<juce::var> slots;
    for (size_t i = 0; i < track.midiEffects.size(); ++i)
    {
        const auto& slot = track.midiEffects[i];
        // Calling an empty std::function would throw, so without a callback each slot is reported
        // as neither live nor producing MIDI.
        const auto [live, producesMidi] = liveness ? liveness (static_cast<int> (i)) : std::pair {false, false};
        auto* entry = new juce::DynamicObject();
        entry->setProperty ("slotIndex", static_cast<int> (i));
        entry->setProperty ("uid", slot.uid);
        entry->setProperty ("name", slot.name);
        entry->setProperty ("internalPluginId", slot.internalPluginId);
        entry->setProperty ("pluginPath", slot.pluginPath);
        // Derived from the path: a slot with no plugin path counts as internal.
        entry->setProperty ("isInternal", slot.pluginPath.isEmpty());
        entry->setProperty ("bypass", slot.bypass);
        entry->setProperty ("solo", slot.solo);
        entry->setProperty ("pluginLive", live);
        // A slot that is not live never reports MIDI output, even if the callback returns (false,
        // true).
        entry->setProperty ("producesMidi", live && producesMidi);
        slots.add (juce::var (entry));
    }
    auto* chain = new juce::DynamicObject();
    chain->setProperty ("trackIndex", trackIndex);
    chain->setProperty ("trackId", track.trackId);
    chain->setProperty ("count", slots.size());
    chain->setProperty ("midiEffects", slots);
    return juce::var (chain);
}

juce::var controllerMappingsToVar (const VirodadStore::AppState& state)
{
    juce::Array<juce::var> mappings;
    for (const auto& mapping : state.controllerMappings)
        mappings.add (VirodadStore::controllerMappingToVar (mapping));
    auto* document = new juce::DynamicObject();
    document->setProperty ("count", mappings.size());
    document->setProperty ("mappings", mappings);
    return juce::var (document);
}
// Lists the rows in the order given, so index is a position in this one listing and may name
// another plugin in the next. A row without tags gets an empty array.
juce::var pluginDatabaseListToVar (const PluginDatabaseListing& listing)
{
    juce::Array<juce::var> plugins;
    for (size_t i = 0; i < listing.rows.size(); ++i)
    {
        const auto& row = listing.rows[i];
        juce::Array<juce::var> tags;
        for (const auto& tag : row.tags)
            tags.add (tag);
        auto* entry = new juce::DynamicObject();
        entry->setProperty ("index", static_cast<int> (i));
        entry->setProperty ("name", row.name);
        entry->setProperty ("path", row.path);
        entry->setProperty ("uid", row.uid);
        entry->setProperty ("type", row.type);
        entry->setProperty ("tags", tags);
        entry->setProperty ("presetCount", row.presetCount);
        plugins.add (juce::var (entry));
    }
    auto* data = new juce::DynamicObject();
    data->setProperty ("count", plugins.size());
    data->setProperty ("plugins", plugins);
    data->setProperty ("databasePath", listing.databasePath);
    return juce::var (data);
}
bool isConstantMeterMap (const MeterMap& map)
{
    // With no points or a single one there is no place where the meter could change. Two points
    // count as not constant even if both hold the same signature, as their values are not
    // compared.
    return map.getPoints().size() <= 1;
}
} // namespace Virodad
