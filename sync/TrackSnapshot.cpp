/*
 * Turns one engine track into a JSON tree of juce::var objects, reading the live track and
 * changing nothing in it. trackSnapshotToVar builds the main object and leaves the clips, slots
 * and lanes to a helper for each kind of element. The states of hosted plug-ins stay out of that
 * object: trackPluginsToVar collects them separately, and trackSnapshotWithPlugins joins the two
 * under "plugins". Optional parts are either left out or written as void, so a key can be missing
 * or hold no value.
 */
#include "sync/TrackSnapshot.h"

#include "engine/beats/KitBeatsEngine.h"
#include "sync/PluginRestore.h"

namespace
{
// The numbers are the ones engineKindOf in the track state planner gives out. Its 0 has no case of
// its own here and comes out as "instrument", as does a number outside 1 to 3.
const char* kindName (int32_t kind)
{
    switch (kind)
    {
    case 1:
        return "sample";
    case 2:
        return "beats";
    case 3:
        return "bus";
    default:
        return "instrument";
    }
}

// The text is the ARGB value in hexadecimal, so 0xffff0000 (opaque red) becomes "ffff0000".
juce::String colourText (uint32_t argb)
{
    return juce::Colour (argb).toString();
}

// Holds just enough to identify the plug-in, without its state. The returned var takes a counted
// reference to the new object, so nothing has to delete it.
juce::var descriptionVar (const juce::PluginDescription& d)
{
    auto* o = new juce::DynamicObject();
    o->setProperty ("name", d.name);
    o->setProperty ("identifier", d.fileOrIdentifier);
    o->setProperty ("manufacturer", d.manufacturerName);
    o->setProperty ("format", d.pluginFormatName);
    return juce::var (o);
}

// Appending to a void value makes the array, so an empty list stays void.
void append (juce::var& list, const juce::var& element)
{
    if (!list.isArray())
        list = juce::Array<juce::var>();
    list.append (element);
}

juce::var midiSlotVar (const MidiEffectSlot& slot)
{
    auto* o = new juce::DynamicObject();
    o->setProperty ("uid", slot.uid);
    o->setProperty ("name", slot.name);
    o->setProperty ("internalPluginId", slot.builtInTypeId);
    o->setProperty ("color", colourText ((uint32_t)slot.colour));
    o->setProperty ("bypass", slot.muted);
    o->setProperty ("solo", slot.soloed);
    // The key is written even when the slot has no built-in processor; its value is void then. The
    // effect slots below leave their state key out instead.
    o->setProperty ("state", slot.builtInProcessor != nullptr ? slot.builtInProcessor->getState() : juce::var());
    return juce::var (o);
}

juce::var effectSlotVar (const EffectSlot& slot)
{
    auto* o = new juce::DynamicObject();
    o->setProperty ("uid", slot.uid);
    o->setProperty ("name", slot.name);
    o->setProperty ("mixLevel", slot.mix);
    o->setProperty ("pan", slot.pan);
    o->setProperty ("color", colourText (slot.colour));
    o->setProperty ("mute", slot.muted.load());
    o->setProperty ("solo", slot.soloed.load());
    o->setProperty ("iconFileName", slot.iconFileName);
    o->setProperty ("isInternal", slot.isBuiltIn);
    o->setProperty ("internalPluginId", slot.builtInTypeId);
    if (slot.isBuiltIn && slot.builtInProcessor != nullptr)
        o->setProperty ("internalState", slot.builtInProcessor->getState());
    if (slot.modulatorState.isArray())
        o->setProperty ("modulatorSlots", slot.modulatorState);
    o->setProperty ("modulatorsPanelOpen", slot.modulatorsPanelOpen);
    // A slot with no loaded instance still records which plug-in it belongs to, as long as its
    // description has a name or an identifier. A slot with none of the three gets no "desc" and no
    // "pluginPath".
    if (slot.hostedPlugin != nullptr || slot.description.name.isNotEmpty() ||
        slot.description.fileOrIdentifier.isNotEmpty())
    {
        o->setProperty ("desc", descriptionVar (slot.description));
        o->setProperty ("pluginPath", slot.description.fileOrIdentifier);
    }
    return juce::var (o);
}
} // namespace

juce::var trackSnapshotToVar (const Track& track)
{
    auto* o = new juce::DynamicObject();
    // The var holds a reference from here on, so the object stays owned while the raw pointer
    // fills it.
    const juce::var snapshot (o);
    o->setProperty ("type", kindName (track.kind));
    o->setProperty ("midiFileName", track.midiFileName);
    o->setProperty ("trackUid", track.uid);
    o->setProperty ("instrumentName", track.instrumentName);
    o->setProperty ("volume", track.volume.load());
    o->setProperty ("pan", track.pan.load());
    o->setProperty ("mute", track.muted.load());
    o->setProperty ("solo", track.soloed.load());
    o->setProperty ("recordArmed", track.recordArmed.load());
    o->setProperty ("monitorEnabled", track.monitoring.load());
    o->setProperty ("effectChainBypassed", track.effectChainBypassed.load());
    o->setProperty ("effectChainOutputGainDb", track.effectChainOutputGainDb.load());
    o->setProperty ("instrumentOutputGainDb", track.instrumentOutputGainDb);
    o->setProperty ("instrumentOutputPan", track.instrumentOutputPan);
    // A missing key stands for an offset of 0. The value is loaded once, so the number tested is
    // also the number written.
    if (const int offset = track.midiPlaybackOffsetMs.load(); offset != 0)
        o->setProperty ("midiPlaybackOffsetMs", offset);

    // Starts void and becomes an array with the first clip, so a track without clips writes a void
    // "contents". The MIDI effects, effects and lanes below work the same way.
    juce::var contents;
    for (auto* clip : track.contents)
        if (clip != nullptr)
            append (contents, trackContentToVar (*clip));
    o->setProperty ("contents", contents);

    if (track.builtInInstrument != nullptr)
    {
        o->setProperty ("internalInstrumentId", track.builtInInstrumentId);
        o->setProperty ("internalInstrumentState", track.builtInInstrument->getState());
    }
    if (track.modulatorState.isArray())
        o->setProperty ("instrumentModulatorSlots", track.modulatorState);
    o->setProperty ("instrumentModulatorsPanelOpen", track.instrumentModulatorsPanelOpen);
    if (const auto* beats = kitBeatsEngineOf (track))
        o->setProperty ("beatsEngineState", beats->toKitJson());
    // Only the identity of the hosted instrument goes in here; its state comes from
    // trackPluginsToVar.
    if (track.hostedInstrument != nullptr)
    {
        o->setProperty ("instrumentDesc", descriptionVar (track.hostedInstrumentDescription));
        o->setProperty ("instrumentPluginPath", track.hostedInstrumentDescription.fileOrIdentifier);
    }

    juce::var midiEffects;
    for (auto* slot : track.midiEffectSlots)
        if (slot != nullptr)
            append (midiEffects, midiSlotVar (*slot));
    o->setProperty ("midiEffects", midiEffects);

    juce::var effects;
    for (auto* slot : track.effectSlots)
        if (slot != nullptr)
            append (effects, effectSlotVar (*slot));
    o->setProperty ("effects", effects);

    juce::var lanes;
    for (const auto& lane : track.automationLanes)
        append (lanes, automationLaneToVar (lane));
    o->setProperty ("automationLanes", lanes);
    return snapshot;
}

// With no hosted instrument and no effect slots the result is an empty object, not void, so it can
// be stored as it is.
juce::var trackPluginsToVar (const Track& track)
{
    auto* plugins = new juce::DynamicObject();
    if (track.hostedInstrument != nullptr)
        plugins->setProperty ("instrument",
                              pluginEntryToVar (track.hostedInstrument, track.hostedInstrumentDescription));
    if (!track.effectSlots.isEmpty())
    {
        // Each slot adds one element, so an element's position is the slot's index. Three slots
        // with only the second hosted give void, entry, void.
        juce::Array<juce::var> effects;
        for (auto* slot : track.effectSlots)
            effects.add (slot != nullptr && slot->hostedPlugin != nullptr
                             ? pluginEntryToVar (slot->hostedPlugin, slot->description)
                             : juce::var());
        plugins->setProperty ("effects", effects);
    }
    return juce::var (plugins);
}

juce::var trackSnapshotWithPlugins (const Track& track)
{
    auto snapshot = trackSnapshotToVar (track);
    // getDynamicObject is never null here, because trackSnapshotToVar always returns an object.
    // The property is added to that same object, not to a copy.
    snapshot.getDynamicObject()->setProperty ("plugins", trackPluginsToVar (track));
    return snapshot;
}
