/*
 * Converts effect slots and MIDI effect slots to JSON objects and back, with one writer and one
 * reader for each kind. Both kinds share the colour helpers and the rule for missing uids. Some
 * values are left out when they are zero or empty, and the reader's fallback for such a key is
 * that same value, so a writer and its reader must be changed together. State payloads are passed
 * on without being looked into.
 */
#include "store/json/DeviceSlotJson.h"

#include "Common/JsonReaders.h"
#include "Common/PropertyNames.h"
#include "store/json/JsonHelpers.h"

namespace VirodadStore
{
using namespace Virodad;

namespace
{
// The text has no leading zeros: 0xff808080 becomes "ff808080", while 0x00ff0000 becomes "ff0000".
// The shorter text still reads back as the same number.
juce::String colourToText (juce::Colour colour)
{
    return juce::String::toHexString ((int)colour.getARGB());
}

// Every hex digit of the text counts, in order; anything else is skipped, so
// "0xff808080" and "ff808080" read alike.
juce::Colour colourFromText (const juce::var& object, juce::Colour defaultColour)
{
    // The default goes in as text, so a missing key takes the same path as a stored one and comes
    // out as defaultColour. With only six digits the alpha byte is 0: "808080" is read as
    // 0x00808080.
    const auto text = readJsonString (object, "color", colourToText (defaultColour));
    return juce::Colour ((juce::uint32)text.getHexValue32());
}

// Each call with an empty uid makes another random one, so reading the same slot without a uid
// twice gives two different identities. A stored uid is kept and is not compared with those of
// other slots.
juce::String uidOrFresh (const juce::String& uid)
{
    return uid.isNotEmpty() ? uid : juce::Uuid().toString();
}

} // namespace

juce::var effectSlotStateToVar (const EffectSlotState& slot)
{
    auto* object = new juce::DynamicObject();
    // The var owns the object from here on; the lambda below captures only the raw pointer, so it
    // must not be used after result is gone.
    juce::var result (object);
    const auto set = [object] (const char* key, const juce::var& value)
    { object->setProperty (Virodad::propertyName (key), value); };

    set ("uid", slot.uid);
    set ("pluginPath", slot.pluginPath);
    // Zero can be left out because the reader falls back on 0 when the key is missing.
    if (slot.pluginUniqueId != 0)
        set ("pluginUniqueId", slot.pluginUniqueId);
    if (slot.pluginStateBase64.isNotEmpty())
        set ("pluginStateBase64", slot.pluginStateBase64);
    set ("name", slot.name);
    set ("color", colourToText (slot.color));
    set ("mixLevel", (double)slot.mixLevel);
    set ("pan", (double)slot.pan);
    set ("mute", slot.mute);
    set ("solo", slot.solo);
    set ("iconFileName", slot.iconFileName);
    set ("isInternal", slot.isInternal);
    set ("internalPluginId", slot.internalPluginId);
    set ("internalState", slot.internalState);
    set ("internalCollapsed", slot.internalCollapsed);
    set ("vstCollapsed", slot.vstCollapsed);
    // Only an array is written. The reader keeps whatever value it finds, so anything else is
    // dropped at the next save.
    if (slot.modulatorSlots.isArray())
        set ("modulatorSlots", slot.modulatorSlots);
    set ("modulatorsPanelOpen", slot.modulatorsPanelOpen);
    if (slot.sidechainSourceTrackId != 0)
        set ("sidechainSourceTrackId", slot.sidechainSourceTrackId);
    if (slot.sidechainInputName.isNotEmpty())
        set ("sidechainInputName", slot.sidechainInputName);
    return result;
}

// Reads each key on its own, then renames old built-in effects on the filled slot. The renaming
// has to come last because it looks at the id and name just read.
EffectSlotState effectSlotStateFromVar (const juce::var& object)
{
    const EffectSlotState defaults;
    EffectSlotState slot;
    slot.uid = uidOrFresh (readJsonString (object, "uid", {}));
    slot.pluginPath = readJsonString (object, "pluginPath", {});
    slot.pluginUniqueId = readJsonInt (object, "pluginUniqueId", 0);
    slot.pluginStateBase64 = readJsonString (object, "pluginStateBase64", {});
    slot.name = readJsonString (object, "name", {});
    slot.color = colourFromText (object, defaults.color);
    slot.mixLevel = readJsonFloat (object, "mixLevel", defaults.mixLevel);
    slot.pan = readJsonFloat (object, "pan", defaults.pan);
    slot.mute = readJsonBool (object, "mute", false);
    slot.solo = readJsonBool (object, "solo", false);
    slot.iconFileName = readJsonString (object, "iconFileName", {});
    slot.isInternal = readJsonBool (object, "isInternal", false);
    slot.internalPluginId = readJsonString (object, "internalPluginId", {});
    // Kept whatever its type is, and void when the key is missing.
    slot.internalState = jsonProperty (object, "internalState");
    slot.internalCollapsed = readJsonBool (object, "internalCollapsed", false);
    slot.vstCollapsed = readJsonBool (object, "vstCollapsed", false);
    slot.modulatorSlots = jsonProperty (object, "modulatorSlots");
    slot.modulatorsPanelOpen = readJsonBool (object, "modulatorsPanelOpen", false);
    slot.sidechainSourceTrackId = readJsonInt64 (object, "sidechainSourceTrackId", 0);
    slot.sidechainInputName = readJsonString (object, "sidechainInputName", {});

    // Built-in effects known under older ids and names.
    if (slot.internalPluginId == "cabinet")
        slot.internalPluginId = "ir";
    // Both id and name must match: a gate called "Gate" becomes "Noise Gate", while one called
    // "Drum Gate" keeps its name. The next save writes the new name, so the change is needed once
    // per file.
    if (slot.internalPluginId == "gate" && slot.name == "Gate")
        slot.name = "Noise Gate";

    return slot;
}

// Leaves pluginPath out when it is empty, unlike the effect writer, which writes it regardless;
// both forms read back as an empty path.
juce::var midiEffectSlotStateToVar (const MidiEffectSlotState& slot)
{
    auto* object = new juce::DynamicObject();
    juce::var result (object);
    const auto set = [object] (const char* key, const juce::var& value)
    { object->setProperty (Virodad::propertyName (key), value); };

    set ("uid", slot.uid);
    set ("internalPluginId", slot.internalPluginId);
    if (slot.pluginPath.isNotEmpty())
        set ("pluginPath", slot.pluginPath);
    if (slot.pluginUniqueId != 0)
        set ("pluginUniqueId", slot.pluginUniqueId);
    if (slot.pluginStateBase64.isNotEmpty())
        set ("pluginStateBase64", slot.pluginStateBase64);
    set ("name", slot.name);
    set ("color", colourToText (slot.color));
    set ("bypass", slot.bypass);
    set ("solo", slot.solo);
    set ("collapsed", slot.collapsed);
    set ("state", slot.state);
    if (slot.modulatorSlots.isArray())
        set ("modulatorSlots", slot.modulatorSlots);
    set ("modulatorsPanelOpen", slot.modulatorsPanelOpen);
    return result;
}

// The slot colour falls back on the default of MidiEffectSlotState, which may differ from that of
// an effect slot. No older ids or names are translated here.
MidiEffectSlotState midiEffectSlotStateFromVar (const juce::var& object)
{
    const MidiEffectSlotState defaults;
    MidiEffectSlotState slot;
    slot.uid = uidOrFresh (readJsonString (object, "uid", {}));
    slot.internalPluginId = readJsonString (object, "internalPluginId", {});
    slot.pluginPath = readJsonString (object, "pluginPath", {});
    slot.pluginUniqueId = readJsonInt (object, "pluginUniqueId", 0);
    slot.pluginStateBase64 = readJsonString (object, "pluginStateBase64", {});
    slot.name = readJsonString (object, "name", {});
    slot.color = colourFromText (object, defaults.color);
    slot.bypass = readJsonBool (object, "bypass", false);
    slot.solo = readJsonBool (object, "solo", false);
    slot.collapsed = readJsonBool (object, "collapsed", false);
    slot.state = jsonProperty (object, "state");
    slot.modulatorSlots = jsonProperty (object, "modulatorSlots");
    slot.modulatorsPanelOpen = readJsonBool (object, "modulatorsPanelOpen", false);
    return slot;
}
} // namespace VirodadStore
