// Payloads of the instrument, effect-slot, MIDI-effect and master-effect kinds.

#include "Common/JsonReaders.h"
#include "store/codec/ActionJsonRecords.h"
#include "store/json/DeviceSlotJson.h"
#include "store/json/JsonHelpers.h"

namespace VirodadStore::ActionJson
{
using namespace Virodad;

namespace
{
// Gives the index reads below a common fallback of 0, which callers can override. Several
// insertIndex reads pass -1 so that an absent position differs from 0, a usable one.
int intFrom (const juce::var& in, const char* key, int defaultValue = 0)
{
    return readJsonInt (in, key, defaultValue);
}

// Fixes the fallback at an empty string. A separate definition from the helper of the same name in
// ActionJsonContents.cpp, kept local by the unnamed namespace.
juce::String textFrom (const juce::var& in, const char* key)
{
    return readJsonString (in, key, {});
}

// The cabinet effect was renamed; older documents still name it.
juce::String internalEffectIdFrom (const juce::var& in)
{
    // The mapping happens on reading only. The writers store internalPluginId as the record holds
    // it, so a document read with the old id has the new one when it is written again.
    const auto id = textFrom (in, "internalPluginId");
    // The match is exact and case-sensitive: "cabinet" becomes "ir", while "Cabinet", any other id
    // and the empty fallback pass through unchanged.
    return id == "cabinet" ? juce::String ("ir") : id;
}

// Works on any record with trackIndex and slotIndex members. It sets two keys and leaves the rest
// of the payload to the caller.
template <typename Record> void writeTrackAndSlot (const Record& record, PayloadWriter& out)
{
    out.set ("trackIndex", record.trackIndex).set ("slotIndex", record.slotIndex);
}

// One defaultValue covers both indices, so a kind cannot have -1 for the slot and 0 for the track
// through this helper. With -1, a payload holding just "trackIndex": 3 reads as track 3, slot -1.
template <typename Record> void readTrackAndSlot (const juce::var& in, Record& record, int defaultValue = 0)
{
    record.trackIndex = intFrom (in, "trackIndex", defaultValue);
    record.slotIndex = intFrom (in, "slotIndex", defaultValue);
}

// Shared by the track, MIDI and master move kinds. The first two add a trackIndex themselves; the
// master chain needs none.
template <typename Record> void writeMove (const Record& record, PayloadWriter& out)
{
    out.set ("fromIndex", record.fromIndex).set ("toIndex", record.toIndex);
}

// Both ends fall back to 0, so a payload with neither key reads as a move from 0 to 0.
template <typename Record> void readMove (const juce::var& in, Record& record)
{
    record.fromIndex = intFrom (in, "fromIndex");
    record.toIndex = intFrom (in, "toIndex");
}

// Leaves the key out for 0 instead of storing it. This depends on the readers of pluginUniqueId
// falling back to 0: the value then survives a write and a read without appearing in the payload.
void writeUniqueId (int pluginUniqueId, PayloadWriter& out)
{
    // For id 0 no key is set and intFrom returns its default of 0; for id 1234 the key is set and
    // 1234 is read back. A reader with another fallback would turn an unset id into that number.
    if (pluginUniqueId != 0)
        out.set ("pluginUniqueId", pluginUniqueId);
}

// Returns the bare list, and the caller puts it under "slots". Used for the track and the master
// paste, whose slots have the same type.
juce::var effectSlotsToVar (const std::vector<EffectSlotState>& slots)
{
    return listToVar (slots, effectSlotStateToVar);
}

// Takes the whole payload and looks up "slots" itself, unlike its counterpart above, which knows
// nothing of the key. Passing the list in directly would make it search for "slots" in the wrong
// place.
std::vector<EffectSlotState> effectSlotsFrom (const juce::var& in)
{
    // The element type is named explicitly, and effectSlotStateFromVar turns each entry into a
    // slot, the reverse of effectSlotStateToVar.
    return listFromVar<EffectSlotState> (jsonProperty (in, "slots"), effectSlotStateFromVar);
}
} // namespace

void writePayload (const LoadInstrumentAction& record, PayloadWriter& out)
{
    // The plugin is named by its path, with the unique id as an extra key when it is not 0.
    out.set ("trackIndex", record.trackIndex).set ("pluginPath", record.pluginPath);
    writeUniqueId (record.pluginUniqueId, out);
}

void readPayload (const juce::var& in, LoadInstrumentAction& record)
{
    record.trackIndex = intFrom (in, "trackIndex");
    record.pluginPath = textFrom (in, "pluginPath");
    // The default of 0 is what makes the omission in writeUniqueId reversible; keep it at 0.
    record.pluginUniqueId = intFrom (in, "pluginUniqueId");
}

void writePayload (const LoadEffectAction& record, PayloadWriter& out)
{
    // Same plugin keys as LoadInstrumentAction, with a slot added. The target is a slot index and
    // not an insert position, which is what AddEffectAction carries.
    writeTrackAndSlot (record, out);
    out.set ("pluginPath", record.pluginPath);
    writeUniqueId (record.pluginUniqueId, out);
}

void readPayload (const juce::var& in, LoadEffectAction& record)
{
    readTrackAndSlot (in, record);
    record.pluginPath = textFrom (in, "pluginPath");
    record.pluginUniqueId = intFrom (in, "pluginUniqueId");
}

void writePayload (const AddEffectAction& record, PayloadWriter& out)
{
    // Holds a position but no plugin: the kinds that also say what to put there are
    // LoadEffectAction and AddInternalEffectAction.
    out.set ("trackIndex", record.trackIndex).set ("insertIndex", record.insertIndex);
}

void readPayload (const juce::var& in, AddEffectAction& record)
{
    record.trackIndex = intFrom (in, "trackIndex");
    // The fallback is -1 so that "no position given" can be told from 0. A payload with just
    // "trackIndex": 2 gives track 2 and insertIndex -1.
    record.insertIndex = intFrom (in, "insertIndex", -1);
}

void writePayload (const RemoveInstrumentAction& record, PayloadWriter& out)
{
    // A track index is enough here: unlike the effect kinds, the instrument kinds carry no slot
    // index.
    out.set ("trackIndex", record.trackIndex);
}

void readPayload (const juce::var& in, RemoveInstrumentAction& record)
{
    record.trackIndex = intFrom (in, "trackIndex");
}

void writePayload (const LoadInternalInstrumentAction& record, PayloadWriter& out)
{
    // Selects the instrument by id and carries its starting state in the same payload, so loading
    // and setting the state can be applied as one step.
    out.set ("trackIndex", record.trackIndex).set ("instrumentId", record.instrumentId);
    out.set ("initialState", record.initialState);
}

void readPayload (const juce::var& in, LoadInternalInstrumentAction& record)
{
    record.trackIndex = intFrom (in, "trackIndex");
    // The id is taken unchanged. The renaming in internalEffectIdFrom concerns effects, so it must
    // not be applied here.
    record.instrumentId = textFrom (in, "instrumentId");
    record.initialState = jsonProperty (in, "initialState");
}

// The {"trackIndex", "newState"} kinds.
#define VIRODAD_TRACK_STATE_PAYLOAD(Record)                                                                            \
    void writePayload (const Record& record, PayloadWriter& out)                                                       \
    {                                                                                                                  \
        out.set ("trackIndex", record.trackIndex).set ("newState", record.newState);                                   \
    }                                                                                                                  \
    void readPayload (const juce::var& in, Record& record)                                                             \
    {                                                                                                                  \
        record.trackIndex = intFrom (in, "trackIndex");                                                                \
        record.newState = jsonProperty (in, "newState");                                                               \
    }

// The three kinds share one shape, so nothing in the payload says whether newState is an
// instrument, a visual or a modulator state. The record type chooses the overload, and the state
// is passed on as a var without being looked into.
VIRODAD_TRACK_STATE_PAYLOAD (SetInternalInstrumentStateAction)
VIRODAD_TRACK_STATE_PAYLOAD (SetInternalInstrumentVisualStateAction)
VIRODAD_TRACK_STATE_PAYLOAD (SetInstrumentModulatorStateAction)
#undef VIRODAD_TRACK_STATE_PAYLOAD

// The {"trackIndex", "slotIndex"} kinds and those with one more key.
#define VIRODAD_TRACK_SLOT_PAYLOAD(Record)                                                                             \
    void writePayload (const Record& record, PayloadWriter& out)                                                       \
    {                                                                                                                  \
        writeTrackAndSlot (record, out);                                                                               \
    }                                                                                                                  \
    void readPayload (const juce::var& in, Record& record)                                                             \
    {                                                                                                                  \
        readTrackAndSlot (in, record);                                                                                 \
    }

VIRODAD_TRACK_SLOT_PAYLOAD (RemoveEffectAction)
VIRODAD_TRACK_SLOT_PAYLOAD (RemoveMidiEffectAction)
#undef VIRODAD_TRACK_SLOT_PAYLOAD

#define VIRODAD_TRACK_SLOT_FLAG_PAYLOAD(Record, field, defaultIndex)                                                   \
    void writePayload (const Record& record, PayloadWriter& out)                                                       \
    {                                                                                                                  \
        writeTrackAndSlot (record, out);                                                                               \
        out.set (#field, record.field);                                                                                \
    }                                                                                                                  \
    void readPayload (const juce::var& in, Record& record)                                                             \
    {                                                                                                                  \
        readTrackAndSlot (in, record, defaultIndex);                                                                   \
        record.field = readJsonBool (in, #field, false);                                                               \
    }

VIRODAD_TRACK_SLOT_FLAG_PAYLOAD (SetEffectMuteAction, mute, 0)
VIRODAD_TRACK_SLOT_FLAG_PAYLOAD (SetEffectSoloAction, solo, 0)
VIRODAD_TRACK_SLOT_FLAG_PAYLOAD (SetEffectModulatorsOpenAction, open, -1)
VIRODAD_TRACK_SLOT_FLAG_PAYLOAD (SetMidiEffectModulatorsOpenAction, open, -1)
VIRODAD_TRACK_SLOT_FLAG_PAYLOAD (SetInternalEffectCollapsedAction, collapsed, 0)
VIRODAD_TRACK_SLOT_FLAG_PAYLOAD (SetVSTEffectCollapsedAction, collapsed, 0)
VIRODAD_TRACK_SLOT_FLAG_PAYLOAD (SetInternalEffectBypassAction, bypassed, 0)
VIRODAD_TRACK_SLOT_FLAG_PAYLOAD (SetMidiEffectBypassAction, bypass, 0)
VIRODAD_TRACK_SLOT_FLAG_PAYLOAD (SetMidiEffectSoloAction, solo, 0)
VIRODAD_TRACK_SLOT_FLAG_PAYLOAD (SetMidiEffectCollapsedAction, collapsed, 0)
#undef VIRODAD_TRACK_SLOT_FLAG_PAYLOAD

#define VIRODAD_TRACK_SLOT_STATE_PAYLOAD(Record)                                                                       \
    void writePayload (const Record& record, PayloadWriter& out)                                                       \
    {                                                                                                                  \
        writeTrackAndSlot (record, out);                                                                               \
        out.set ("newState", record.newState);                                                                         \
    }                                                                                                                  \
    void readPayload (const juce::var& in, Record& record)                                                             \
    {                                                                                                                  \
        readTrackAndSlot (in, record);                                                                                 \
        record.newState = jsonProperty (in, "newState");                                                               \
    }

VIRODAD_TRACK_SLOT_STATE_PAYLOAD (SetInternalEffectStateAction)
VIRODAD_TRACK_SLOT_STATE_PAYLOAD (SetEffectModulatorStateAction)
VIRODAD_TRACK_SLOT_STATE_PAYLOAD (SetMidiEffectStateAction)
VIRODAD_TRACK_SLOT_STATE_PAYLOAD (SetMidiEffectModulatorStateAction)
#undef VIRODAD_TRACK_SLOT_STATE_PAYLOAD

#define VIRODAD_TRACK_SLOT_COLOUR_PAYLOAD(Record)                                                                      \
    void writePayload (const Record& record, PayloadWriter& out)                                                       \
    {                                                                                                                  \
        writeTrackAndSlot (record, out);                                                                               \
        out.set ("color", record.color);                                                                               \
    }                                                                                                                  \
    void readPayload (const juce::var& in, Record& record)                                                             \
    {                                                                                                                  \
        readTrackAndSlot (in, record);                                                                                 \
        record.color = slotColourFrom (in, "color");                                                                   \
    }

VIRODAD_TRACK_SLOT_COLOUR_PAYLOAD (SetEffectColorAction)
VIRODAD_TRACK_SLOT_COLOUR_PAYLOAD (SetMidiEffectColorAction)
#undef VIRODAD_TRACK_SLOT_COLOUR_PAYLOAD

void writePayload (const PasteEffectSlotsAction& record, PayloadWriter& out)
{
    // Holds the slots themselves and not references to where they were copied from, so the payload
    // stays complete if the source slots change or go away.
    out.set ("trackIndex", record.trackIndex).set ("insertIndex", record.insertIndex);
    out.set ("slots", effectSlotsToVar (record.slots));
}

void readPayload (const juce::var& in, PasteEffectSlotsAction& record)
{
    record.trackIndex = intFrom (in, "trackIndex");
    record.insertIndex = intFrom (in, "insertIndex", -1);
    // Gets the whole payload, because effectSlotsFrom looks up the "slots" key itself.
    record.slots = effectSlotsFrom (in);
}

void writePayload (const MoveEffectAction& record, PayloadWriter& out)
{
    // A single trackIndex covers both ends, so this kind moves an effect within one track.
    out.set ("trackIndex", record.trackIndex);
    writeMove (record, out);
}

void readPayload (const juce::var& in, MoveEffectAction& record)
{
    record.trackIndex = intFrom (in, "trackIndex");
    // Adds the two positions to the record; trackIndex has to be read separately, since readMove
    // knows nothing of it.
    readMove (in, record);
}

void writePayload (const SetEffectPropertiesAction& record, PayloadWriter& out)
{
    writeTrackAndSlot (record, out);
    // Name, colour, mix and pan are always sent together. To change one of them, the sender has to
    // fill in the present values of the other three.
    out.set ("name", record.name).set ("color", record.color).set ("mixLevel", record.mixLevel);
    out.set ("pan", record.pan);
}

void readPayload (const juce::var& in, SetEffectPropertiesAction& record)
{
    readTrackAndSlot (in, record);
    record.name = textFrom (in, "name");
    // Colours go through slotColourFrom instead of a plain reader, so the treatment of a missing
    // or odd value is decided there, and in the same way for track, MIDI and master slots.
    record.color = slotColourFrom (in, "color");
    // Mix falls back to 1.0 and pan to 0.0, the same pair as in SetMasterEffectPropertiesAction.
    // Keep them equal so that both chains read a sparse payload alike.
    record.mixLevel = readJsonFloat (in, "mixLevel", 1.0f);
    record.pan = readJsonFloat (in, "pan", 0.0f);
}

void writePayload (const SetEffectSidechainSourceAction& record, PayloadWriter& out)
{
    writeTrackAndSlot (record, out);
    // The two tracks are named in different ways: the effect's own track by index, the source by a
    // 64-bit id. An id is not tied to track order as an index is, so the two must not be swapped.
    out.set ("sourceTrackId", record.sourceTrackId).set ("sourceInputName", record.sourceInputName);
}

void readPayload (const juce::var& in, SetEffectSidechainSourceAction& record)
{
    readTrackAndSlot (in, record);
    // An absent source reads as id 0, with an empty input name beside it.
    record.sourceTrackId = readJsonInt64 (in, "sourceTrackId", 0);
    record.sourceInputName = textFrom (in, "sourceInputName");
}

void writePayload (const SetInstrumentAuxOutputTargetsAction& record, PayloadWriter& out)
{
    out.set ("trackIndex", record.trackIndex).set ("busIndex", record.busIndex);
    // The targets are 64-bit ids, and the lambda's parameter type keeps their width. One bus can
    // have several targets, so they form a list, which replaces the bus's targets as a unit.
    out.set ("targets", listToVar (record.targets, [] (juce::int64 id) { return juce::var (id); }));
}

void readPayload (const juce::var& in, SetInstrumentAuxOutputTargetsAction& record)
{
    // The order of these reads does not matter, as each looks up its own key. The list needs the
    // 64-bit reader to match what the writer puts in.
    record.targets = int64ListFromVar (jsonProperty (in, "targets"));
    record.trackIndex = intFrom (in, "trackIndex");
    record.busIndex = intFrom (in, "busIndex");
}

void writePayload (const SetInstrumentSidechainSourceAction& record, PayloadWriter& out)
{
    // Uses the same two source keys as SetEffectSidechainSourceAction but no slotIndex, which is
    // why it does not go through writeTrackAndSlot.
    out.set ("trackIndex", record.trackIndex).set ("sourceTrackId", record.sourceTrackId);
    out.set ("sourceInputName", record.sourceInputName);
}

void readPayload (const juce::var& in, SetInstrumentSidechainSourceAction& record)
{
    record.trackIndex = intFrom (in, "trackIndex");
    record.sourceTrackId = readJsonInt64 (in, "sourceTrackId", 0);
    record.sourceInputName = textFrom (in, "sourceInputName");
}

void writePayload (const SetEffectIconAction& record, PayloadWriter& out)
{
    writeTrackAndSlot (record, out);
    // Stores a file name, not the image.
    out.set ("iconFileName", record.iconFileName);
}

void readPayload (const juce::var& in, SetEffectIconAction& record)
{
    readTrackAndSlot (in, record);
    record.iconFileName = textFrom (in, "iconFileName");
}

void writePayload (const AddInternalEffectAction& record, PayloadWriter& out)
{
    // Writes the id as the record holds it. Records filled by the reader below already have the
    // current name, so the old one is not written back.
    out.set ("trackIndex", record.trackIndex).set ("internalPluginId", record.internalPluginId);
    out.set ("insertIndex", record.insertIndex).set ("initialState", record.initialState);
}

void readPayload (const juce::var& in, AddInternalEffectAction& record)
{
    // Maps the old cabinet id before the record leaves the codec, so the code that applies it has
    // to know only "ir". AddMasterEffectAction does the same; a further kind that stores an effect
    // id needs the same call.
    record.internalPluginId = internalEffectIdFrom (in);
    record.trackIndex = intFrom (in, "trackIndex");
    // As in AddEffectAction, -1 stands for an absent position, and 0 is kept when the payload
    // gives it.
    record.insertIndex = intFrom (in, "insertIndex", -1);
    record.initialState = jsonProperty (in, "initialState");
}

void writePayload (const SetMasterEffectModulatorsOpenAction& record, PayloadWriter& out)
{
    // The master chain is a single one, so the slot index alone is enough to find the effect.
    out.set ("slotIndex", record.slotIndex).set ("open", record.open);
}

void readPayload (const juce::var& in, SetMasterEffectModulatorsOpenAction& record)
{
    // Falls back to -1, like the track and MIDI kinds that open modulators. The master flag macro
    // further down falls back to 0, so this kind cannot be moved to it without changing what a
    // payload lacking slotIndex reads as.
    record.slotIndex = intFrom (in, "slotIndex", -1);
    record.open = readJsonBool (in, "open", false);
}

void writePayload (const SetInstrumentModulatorsOpenAction& record, PayloadWriter& out)
{
    // The instrument version of the same flag, with a track index in place of a slot.
    out.set ("trackIndex", record.trackIndex).set ("open", record.open);
}

void readPayload (const juce::var& in, SetInstrumentModulatorsOpenAction& record)
{
    // Uses -1 like the other modulators-open kinds, while most reads of trackIndex in these
    // functions fall back to 0.
    record.trackIndex = intFrom (in, "trackIndex", -1);
    record.open = readJsonBool (in, "open", false);
}

void writePayload (const AddMidiEffectAction& record, PayloadWriter& out)
{
    // Sets the same four keys as AddInternalEffectAction, so the two payloads look alike; they
    // differ in how the id is read back.
    out.set ("trackIndex", record.trackIndex).set ("internalPluginId", record.internalPluginId);
    out.set ("insertIndex", record.insertIndex).set ("initialState", record.initialState);
}

void readPayload (const juce::var& in, AddMidiEffectAction& record)
{
    // MIDI effects never had a cabinet: the id is taken as it is.
    record.trackIndex = intFrom (in, "trackIndex");
    // Keep textFrom here. With internalEffectIdFrom, a MIDI effect whose id happened to be
    // "cabinet" would come back as "ir".
    record.internalPluginId = textFrom (in, "internalPluginId");
    record.insertIndex = intFrom (in, "insertIndex", -1);
    record.initialState = jsonProperty (in, "initialState");
}

void writePayload (const LoadMidiEffectAction& record, PayloadWriter& out)
{
    // Adds a display name and an insert position to the plugin keys; LoadEffectAction has neither
    // and names a slot instead.
    out.set ("trackIndex", record.trackIndex).set ("pluginPath", record.pluginPath);
    out.set ("displayName", record.displayName).set ("insertIndex", record.insertIndex);
    writeUniqueId (record.pluginUniqueId, out);
}

void readPayload (const juce::var& in, LoadMidiEffectAction& record)
{
    // Both the track and the insert position fall back to -1. LoadEffectAction reads an absent
    // track as 0, so the two loading kinds differ for a payload without trackIndex.
    record.trackIndex = intFrom (in, "trackIndex", -1);
    record.pluginPath = textFrom (in, "pluginPath");
    record.displayName = textFrom (in, "displayName");
    record.insertIndex = intFrom (in, "insertIndex", -1);
    record.pluginUniqueId = intFrom (in, "pluginUniqueId");
}

void writePayload (const MoveMidiEffectAction& record, PayloadWriter& out)
{
    // Same shape as MoveEffectAction; the record type alone says that the indices count MIDI
    // effect slots.
    out.set ("trackIndex", record.trackIndex);
    writeMove (record, out);
}

void readPayload (const juce::var& in, MoveMidiEffectAction& record)
{
    record.trackIndex = intFrom (in, "trackIndex");
    readMove (in, record);
}

void writePayload (const PasteMidiEffectSlotsAction& record, PayloadWriter& out)
{
    out.set ("trackIndex", record.trackIndex).set ("insertIndex", record.insertIndex);
    // Goes straight to listToVar because effectSlotsToVar accepts only EffectSlotState; MIDI slots
    // have a type and a converter pair of their own.
    out.set ("slots", listToVar (record.slots, midiEffectSlotStateToVar));
}

void readPayload (const juce::var& in, PasteMidiEffectSlotsAction& record)
{
    record.trackIndex = intFrom (in, "trackIndex");
    record.insertIndex = intFrom (in, "insertIndex", -1);
    // The key is "slots" as in the other paste kinds, but the entries are MidiEffectSlotState. The
    // element type and the converter have to change together.
    record.slots = listFromVar<MidiEffectSlotState> (jsonProperty (in, "slots"), midiEffectSlotStateFromVar);
}

void writePayload (const LoadMasterEffectAction& record, PayloadWriter& out)
{
    // The master form of LoadEffectAction: the same plugin keys, with no trackIndex.
    out.set ("slotIndex", record.slotIndex).set ("pluginPath", record.pluginPath);
    writeUniqueId (record.pluginUniqueId, out);
}

void readPayload (const juce::var& in, LoadMasterEffectAction& record)
{
    record.slotIndex = intFrom (in, "slotIndex");
    record.pluginPath = textFrom (in, "pluginPath");
    record.pluginUniqueId = intFrom (in, "pluginUniqueId");
}

void writePayload (const AddMasterEffectAction& record, PayloadWriter& out)
{
    // One kind covers internal effects and plugins. Both internalPluginId and pluginPath are
    // written whatever isInternal says, so the flag and not the presence of a key tells the two
    // apart. There is no pluginUniqueId key here.
    out.set ("isInternal", record.isInternal).set ("internalPluginId", record.internalPluginId);
    out.set ("name", record.name).set ("color", record.color).set ("pluginPath", record.pluginPath);
    out.set ("insertIndex", record.insertIndex).set ("initialState", record.initialState);
}

void readPayload (const juce::var& in, AddMasterEffectAction& record)
{
    // Without the key the effect reads as not internal, even if internalPluginId is filled in.
    record.isInternal = readJsonBool (in, "isInternal", false);
    // Applies the same renaming as the track version, so an old master chain with "cabinet" also
    // comes back as "ir". For a plugin the id may be empty and passes through as it is.
    record.internalPluginId = internalEffectIdFrom (in);
    record.name = textFrom (in, "name");
    record.color = slotColourFrom (in, "color");
    record.pluginPath = textFrom (in, "pluginPath");
    record.insertIndex = intFrom (in, "insertIndex", -1);
    record.initialState = jsonProperty (in, "initialState");
}

void writePayload (const RemoveMasterEffectAction& record, PayloadWriter& out)
{
    // The index counts slots in the master chain; there is no track to give.
    out.set ("slotIndex", record.slotIndex);
}

void readPayload (const juce::var& in, RemoveMasterEffectAction& record)
{
    record.slotIndex = intFrom (in, "slotIndex");
}

void writePayload (const PasteMasterEffectSlotsAction& record, PayloadWriter& out)
{
    // Uses the same slot conversion as PasteEffectSlotsAction, so a slot has one stored form
    // whether it goes to a track or to the master chain.
    out.set ("insertIndex", record.insertIndex).set ("slots", effectSlotsToVar (record.slots));
}

void readPayload (const juce::var& in, PasteMasterEffectSlotsAction& record)
{
    record.insertIndex = intFrom (in, "insertIndex", -1);
    // As in the track paste, the whole payload is passed in and the "slots" lookup happens in the
    // helper.
    record.slots = effectSlotsFrom (in);
}

void writePayload (const MoveMasterEffectAction& record, PayloadWriter& out)
{
    // The two positions are the entire payload.
    writeMove (record, out);
}

void readPayload (const juce::var& in, MoveMasterEffectAction& record)
{
    readMove (in, record);
}

void writePayload (const SetMasterEffectPropertiesAction& record, PayloadWriter& out)
{
    // Has the keys of SetEffectPropertiesAction apart from trackIndex, and the same rule that all
    // four properties travel together.
    out.set ("slotIndex", record.slotIndex).set ("name", record.name).set ("color", record.color);
    out.set ("mixLevel", record.mixLevel).set ("pan", record.pan);
}

void readPayload (const juce::var& in, SetMasterEffectPropertiesAction& record)
{
    record.slotIndex = intFrom (in, "slotIndex");
    record.name = textFrom (in, "name");
    record.color = slotColourFrom (in, "color");
    // Mix 1.0 and pan 0.0 when absent, as for track effects.
    record.mixLevel = readJsonFloat (in, "mixLevel", 1.0f);
    record.pan = readJsonFloat (in, "pan", 0.0f);
}

// The master chain's {"slotIndex", <flag>} and {"slotIndex", "newState"} kinds.
#define VIRODAD_MASTER_SLOT_FLAG_PAYLOAD(Record, field)                                                                \
    void writePayload (const Record& record, PayloadWriter& out)                                                       \
    {                                                                                                                  \
        out.set ("slotIndex", record.slotIndex).set (#field, record.field);                                            \
    }                                                                                                                  \
    void readPayload (const juce::var& in, Record& record)                                                             \
    {                                                                                                                  \
        record.slotIndex = intFrom (in, "slotIndex");                                                                  \
        record.field = readJsonBool (in, #field, false);                                                               \
    }

// The macro turns the field argument into the key with #field, so the member name is also the
// stored name: renaming the member mute would change the key and make existing payloads read as
// false. The two collapsed kinds produce identical payloads, told apart by record type. An absent
// slotIndex reads as 0 and an absent flag as false.
VIRODAD_MASTER_SLOT_FLAG_PAYLOAD (SetMasterEffectMuteAction, mute)
VIRODAD_MASTER_SLOT_FLAG_PAYLOAD (SetMasterEffectSoloAction, solo)
VIRODAD_MASTER_SLOT_FLAG_PAYLOAD (SetMasterInternalEffectCollapsedAction, collapsed)
VIRODAD_MASTER_SLOT_FLAG_PAYLOAD (SetMasterVSTEffectCollapsedAction, collapsed)
#undef VIRODAD_MASTER_SLOT_FLAG_PAYLOAD

#define VIRODAD_MASTER_SLOT_STATE_PAYLOAD(Record)                                                                      \
    void writePayload (const Record& record, PayloadWriter& out)                                                       \
    {                                                                                                                  \
        out.set ("slotIndex", record.slotIndex).set ("newState", record.newState);                                     \
    }                                                                                                                  \
    void readPayload (const juce::var& in, Record& record)                                                             \
    {                                                                                                                  \
        record.slotIndex = intFrom (in, "slotIndex");                                                                  \
        record.newState = jsonProperty (in, "newState");                                                               \
    }

VIRODAD_MASTER_SLOT_STATE_PAYLOAD (SetMasterInternalEffectStateAction)
VIRODAD_MASTER_SLOT_STATE_PAYLOAD (SetMasterEffectModulatorStateAction)
#undef VIRODAD_MASTER_SLOT_STATE_PAYLOAD
} // namespace VirodadStore::ActionJson
