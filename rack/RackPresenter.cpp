/*
 * Builds the view model of one rack, a track's or the master's, from the stored state and the
 * engine's runtime readings. A selection call records what to show; each buildViewModel call then
 * reads the state anew, checks that the selection still holds and assembles a fresh model. Stored
 * slots supply identity and settings, and runtime entries are paired with them by index. Callbacks
 * in deps add colours, labels and routing, and each is tested before it is called. Intents travel
 * the other way and are passed on unchanged.
 */
#include "rack/RackPresenter.h"

#include "Common/PluginDisplayName.h"

#include <map>

namespace Virodad::Rack
{
namespace
{
// Unnamed tracks are titled from one, so index 0 gives "Track 1".
juce::String trackTitle (const VirodadStore::TrackState& track, int index)
{
    return track.name.isNotEmpty() ? track.name : "Track " + juce::String (index + 1);
}

// Numbers slots that share both identity and name, in rack order: three slots called "Delay"
// become "Delay", "Delay 2" and "Delay 3". The same device under another name is counted
// separately. Running it twice over the same slots would number names that already carry a suffix.
template <typename Slot>
void numberDuplicates (std::vector<Slot>& slots, std::function<juce::String (const Slot&)> identity)
{
    std::map<juce::String, int> seen;
    for (auto& slot : slots)
    {
        // The key is built before the suffix is added, so later twins still match the plain name.
        // The line break keeps identity and name apart.
        const auto n = ++seen[identity (slot) + "\n" + slot.name];
        slot.instanceNumber = n;
        // A nameless slot still gets its instance number, but no suffix.
        if (n >= 2 && slot.name.isNotEmpty())
            slot.name << " " << n;
    }
}

void numberAudioDuplicates (std::vector<AudioEffectSlotViewModel>& slots)
{
    numberDuplicates<AudioEffectSlotViewModel> (slots, [] (const AudioEffectSlotViewModel& s) {
        // The prefixes keep an internal id from ever matching a plugin path with the same text.
        return s.isInternal ? "i:" + s.internalPluginId : "p:" + s.pluginPath;
    });
}

// Fills the model from the stored slot first and then lays the runtime values over it. rt is null
// when the runtime has no entry at this index, in which case the stored values and the model's
// defaults stand.
AudioEffectSlotViewModel makeAudioSlot (const VirodadStore::AppState& state, const RackOwner& owner,
                                        const VirodadStore::EffectSlotState& stored, int n,
                                        const EffectSlotRuntime* rt)
{
    AudioEffectSlotViewModel s;
    s.owner = owner;
    s.kind = RackSlotKind::AudioEffect;
    // The fallback id is built from the position, so unlike a stored uid it changes when the slot
    // moves.
    s.slotId = stored.uid.isNotEmpty() ? stored.uid : "effect-" + juce::String (n);
    s.slotIndex = n;
    s.colour = stored.color;
    // Internal and hosted effects keep separate collapsed flags, and the slot's type picks the one
    // that counts.
    s.collapsed = stored.isInternal ? stored.internalCollapsed : stored.vstCollapsed;
    s.modulatorsOpen = stored.modulatorsPanelOpen;
    s.isInternal = stored.isInternal;
    s.internalPluginId = stored.internalPluginId;
    s.pluginPath = stored.pluginPath;
    s.deviceName = stored.isInternal ? stored.name : displayNameFromPluginPath (stored.pluginPath);
    s.mix = stored.mixLevel;
    s.pan = stored.pan;
    s.muted = stored.mute;
    s.soloed = stored.solo;
    s.internalState = stored.internalState;
    s.modulatorSlots = stored.modulatorSlots;
    s.hasSidechainSource = stored.sidechainSourceTrackId != 0;
    s.sidechainSourceLabel = sidechainSourceLabel (state, stored.sidechainSourceTrackId, stored.sidechainInputName);
    if (rt != nullptr)
    {
        s.loadFailed = rt->loadFailed;
        s.loadError = rt->loadError;
        s.runtimeFlag = rt->editorOpen;
        // While a runtime entry exists, its flag replaces the stored one assigned above.
        s.modulatorsOpen = rt->modulatorsOpen;
        s.hostedSidechainInput = rt->hostedSidechainInput;
        // Assigns just the EffectSlotReadings part of the model, so fields added to that type are
        // carried over without a line here.
        static_cast<EffectSlotReadings&> (s) = *rt;
        s.engineValueA = rt->modulatedMix;
        s.engineValueB = rt->modulatedPan;
        s.modulatorEngine = rt->modulatorEngine;
        s.modulationBridge = rt->modulationBridge;
        s.processor = rt->processor;
        s.engineAux = rt->engineAux;
    }

    // A hosted plugin whose stored name is generic, such as "Effect 3", takes its device name
    // instead; internal effects keep the stored name. If the name is still empty, the device name
    // is used, then a number counted from one.
    auto name = stored.name;
    if (!stored.isInternal && s.deviceName.isNotEmpty() && isGenericEffectName (name))
        name = s.deviceName;
    if (name.isEmpty())
        name = s.deviceName.isNotEmpty() ? s.deviceName : "Effect " + juce::String (n + 1);
    s.name = name;
    return s;
}

// MIDI counterpart of makeAudioSlot, with the same order of stored values first and runtime
// second. The router targets are copied into every slot, whatever its type.
MidiEffectSlotViewModel makeMidiSlot (const RackOwner& owner, const VirodadStore::MidiEffectSlotState& stored, int n,
                                      const MidiEffectSlotRuntime* rt, const RackMidiRouterTargetsViewModel& router)
{
    MidiEffectSlotViewModel s;
    s.owner = owner;
    s.kind = RackSlotKind::MidiEffect;
    s.slotId = stored.uid.isNotEmpty() ? stored.uid : "midi-" + juce::String (n);
    s.slotIndex = n;
    s.name = stored.name.isNotEmpty() ? stored.name : "MIDI " + juce::String (n + 1);
    s.colour = stored.color;
    s.collapsed = stored.collapsed;
    s.modulatorsOpen = stored.modulatorsPanelOpen;
    s.internalPluginId = stored.internalPluginId;
    s.pluginPath = stored.pluginPath;
    // Here an empty path alone marks an internal effect; audio slots carry a stored flag for this.
    s.isInternal = stored.pluginPath.isEmpty();
    s.bypassed = stored.bypass;
    s.soloed = stored.solo;
    s.state = stored.state;
    s.modulatorSlots = stored.modulatorSlots;
    s.routerTrackTargets = router.trackTargets;
    s.routerDeviceTargets = router.deviceTargets;
    if (rt != nullptr)
    {
        s.activity = rt->activity;
        s.monitorEvents = rt->monitorEvents;
        s.engineHandles = rt->engineHandles;
        s.modulatorsOpen = rt->modulatorsOpen;
        s.loadFailed = rt->loadFailed;
        s.hostedReady = rt->hostedReady;
        s.hostedFlag = rt->hostedFlag;
    }
    return s;
}

bool equalsIgnoringCase (const juce::String& a, const char* b) { return a.equalsIgnoreCase (b); }

// Builds the one instrument slot of a track, which therefore has a fixed id and index. It is
// returned even if no instrument is set, under the name "Instrument".
InstrumentSlotViewModel makeInstrumentSlot (const RackOwner& owner, const VirodadStore::TrackState& track,
                                            const RackRuntime& rt)
{
    InstrumentSlotViewModel s;
    s.owner = owner;
    s.kind = RackSlotKind::Instrument;
    s.slotId = "instrument";
    s.slotIndex = 0;
    // A starting colour; buildTrackViewModel replaces it with the track's.
    s.colour = juce::Colour (0xff4aa3ff);
    s.internalInstrumentId = track.internalInstrumentId;
    s.pluginPath = track.instrumentPluginPath;
    s.pluginName = displayNameFromPluginPath (track.instrumentPluginPath);
    s.runtimeFlag = rt.instrumentEditorOpen;
    s.loadFailed = rt.instrumentLoadFailed;
    s.loadError = rt.instrumentText;
    s.trackMuted = track.mute;
    s.trackSoloed = track.solo;
    s.outputGainDb = track.instrumentOutputGainDb;
    s.outputPan = track.instrumentOutputPan;
    s.engineValueA = rt.instrumentModulatedGain;
    s.engineValueB = rt.instrumentModulatedPan;
    s.internalState = track.internalInstrumentState;
    s.modulatorSlots = track.instrumentModulatorSlots;
    // A view flag the store holds; the runtime's copy while it has an instrument.
    s.modulatorsOpen = rt.hasInstrument ? rt.instrumentModulatorsOpen : track.instrumentModulatorsPanelOpen;
    s.outputGroupCount = juce::jlimit (0, 16, rt.outputGroupCount);
    s.instrumentHandles = rt.instrumentHandles;

    // An internal instrument wins if both an id and a plugin path are stored. With neither,
    // instrumentKind keeps its default.
    if (s.internalInstrumentId.isNotEmpty())
    {
        s.instrumentKind = 2;
        s.name = rt.instrumentDisplayName.isNotEmpty() ? rt.instrumentDisplayName : s.internalInstrumentId;
    }
    else if (s.pluginPath.isNotEmpty())
    {
        s.instrumentKind = 1;
        s.name = rt.instrumentDisplayName.isNotEmpty() ? rt.instrumentDisplayName : s.pluginName;
        // A blank or generic runtime name says nothing about the plugin, so the name derived from
        // its path is used when there is one. The comparison ignores case and outer spaces.
        const auto trimmed = s.name.trim();
        if (s.pluginName.isNotEmpty()
            && (trimmed.isEmpty() || equalsIgnoringCase (trimmed, "Instrument")
                || equalsIgnoringCase (trimmed, "VST Instrument")))
            s.name = s.pluginName;
    }
    if (s.name.isEmpty())
        s.name = "Instrument";
    return s;
}

// Turns the stored bus ids into labelled targets with send levels. A track without any ids is
// shown as sending to the master at full level.
std::vector<RackRoutingTargetViewModel> makeOutputTargets (const VirodadStore::AppState& state,
                                                           const VirodadStore::TrackState& track)
{
    std::vector<RackRoutingTargetViewModel> out;
    const auto& ids = track.effectOutputBusTargets;
    const auto& levels = track.effectOutputBusSendLevels;
    if (ids.empty())
        return {{0, "Master", 1.0f}};
    for (size_t k = 0; k < ids.size(); ++k)
    {
        const auto id = ids[k];
        // The level list may be shorter than the id list; a missing entry counts as 1, and stored
        // levels are held between 0 and 1.
        const float level = juce::jlimit (0.0f, 1.0f, k < levels.size() ? levels[k] : 1.0f);
        // 0 is the master, -1 no output, and any lower id hardware. Other ids are looked up as
        // tracks: an unnamed one is numbered by its index plus one, while an id that is not found
        // is printed itself.
        juce::String label;
        if (id == 0)
            label = "Master";
        else if (id == -1)
            label = "None";
        else if (id < 0)
            label = "Hardware Out";
        else if (const auto i = state.findTrackIndex (id); i >= 0)
            label = state.tracks[(size_t) i].name.isNotEmpty() ? state.tracks[(size_t) i].name
                                                               : "Track " + juce::String (state.tracks[(size_t) i].index + 1);
        else
            label = "Track " + juce::String (id);
        out.push_back ({id, label, level});
    }
    return out;
}
} // namespace

// Tells whether a name is a placeholder, alone or followed by a number. "Effect 12" splits at the
// last space into "Effect" and "12" and passes; "Effect A" fails on its tail and "Delay 2" on its
// head.
bool isGenericEffectName (const juce::String& name)
{
    const auto isGeneric = [] (const juce::String& t) {
        return t.equalsIgnoreCase ("Effect") || t.equalsIgnoreCase ("Audio effect") || t.equalsIgnoreCase ("Master FX")
               || t.equalsIgnoreCase ("Master effect");
    };
    const auto trimmed = name.trim();
    if (isGeneric (trimmed))
        return true;
    const auto blank = trimmed.lastIndexOfChar (' ');
    if (blank < 0)
        return false;
    const auto tail = trimmed.substring (blank + 1);
    return tail.isNotEmpty() && tail.containsOnly ("0123456789") && isGeneric (trimmed.substring (0, blank).trim());
}

// Names the source feeding a sidechain. 0 means none and gives an empty string, as does a track id
// that no longer exists, so an empty label alone does not prove that no source is set.
juce::String sidechainSourceLabel (const VirodadStore::AppState& state, juce::int64 sourceId,
                                   const juce::String& inputName)
{
    if (sourceId == 0)
        return {};
    // Ids in this range denote inputs, not tracks, so they are settled before the track lookup:
    // -1003 gives the stored input name, or "Input" when that is empty.
    if (sourceId >= -999999 && sourceId <= -1000)
        return inputName.isNotEmpty() ? inputName : juce::String ("Input");
    const auto i = state.findTrackIndex (sourceId);
    if (i < 0)
        return {};
    const auto& track = state.tracks[(size_t) i];
    return track.name.isNotEmpty() ? track.name : "Track " + juce::String (i + 1);
}

RackPresenter::RackPresenter (Dependencies dependencies) : deps (std::move (dependencies)) {}

void RackPresenter::selectMaster()
{
    showingMaster = true;
    shownTrackIndex = -1;
    shownTrackId = 0;
}

// Remembers the track's id along with its index, so buildViewModel can notice when another track
// has moved into that position. With no state or an index out of range, the id stays 0.
void RackPresenter::selectTrack (int trackIndex)
{
    shownTrackIndex = trackIndex;
    showingMaster = false;
    shownTrackId = 0;
    if (deps.getState)
    {
        const auto& tracks = deps.getState().tracks;
        if (trackIndex >= 0 && trackIndex < (int) tracks.size())
            shownTrackId = tracks[(size_t) trackIndex].trackId;
    }
}

void RackPresenter::handleIntent (const RackIntent& intent)
{
    if (deps.onIntent)
        deps.onIntent (intent);
}

// Returns a default model when there is no state, the index is out of range or the id no longer
// matches. If a track is inserted ahead of the shown one, the index now finds a different id, and
// the model stays empty until selectTrack is called again.
RackViewModel RackPresenter::buildViewModel() const
{
    if (!deps.getState)
        return {};
    const auto& state = deps.getState();
    if (showingMaster)
        return buildMasterViewModel (state);
    if (shownTrackIndex < 0 || shownTrackIndex >= (int) state.tracks.size())
        return {};
    if (state.tracks[(size_t) shownTrackIndex].trackId != shownTrackId)
        return {};
    return buildTrackViewModel (state, shownTrackIndex);
}

RackViewModel RackPresenter::buildTrackViewModel (const VirodadStore::AppState& state, int i) const
{
    const auto& track = state.tracks[(size_t) i];
    // A local value: the slot pointers taken from it below are valid during this call, so the
    // makers copy what they need.
    const auto rt = deps.runtime != nullptr ? deps.runtime->trackRuntime (i) : RackRuntime{};

    RackViewModel v;
    v.owner = RackOwner::track (track.trackId, i);
    v.title = trackTitle (track, i);
    v.hasRack = true;
    v.colour = deps.trackColour ? deps.trackColour (track) : juce::Colour (0xff4488cc);
    using Type = VirodadStore::TrackState::Type;
    v.isInstrumentTrack = track.type == Type::Instrument;
    v.isAudioTrack = track.type == Type::Audio;
    v.isDrumTrack = track.type == Type::Drums;
    v.isBusTrack = track.type == Type::Bus;
    v.effectChainBypassed = track.effectChainBypassed;
    // Without the callback, the stored frozen flag is reduced to 1 or 0.
    v.freezeState = deps.freezeState ? deps.freezeState (track) : (track.frozen ? 1 : 0);
    v.instrumentLevels = rt.instrumentLevels;

    // MIDI effects and the instrument slot are built for instrument tracks alone; on other tracks
    // v.instrument is left as constructed.
    if (v.isInstrumentTrack)
    {
        const auto router = deps.midiRouterTargets ? deps.midiRouterTargets (i) : RackMidiRouterTargetsViewModel{};
        for (size_t n = 0; n < track.midiEffects.size(); ++n)
            v.midiSlots.push_back (makeMidiSlot (v.owner, track.midiEffects[n], (int) n,
                                                 n < rt.midiSlots.size() ? &rt.midiSlots[n] : nullptr, router));
        // Runs once the list is complete, since the numbering counts through all the slots in
        // order.
        numberDuplicates<MidiEffectSlotViewModel> (v.midiSlots, [] (const MidiEffectSlotViewModel& s) {
            return s.isInternal ? "i:" + s.internalPluginId : "p:" + s.pluginPath;
        });
        v.instrument = makeInstrumentSlot (v.owner, track, rt);
        v.instrument->colour = v.colour;
    }

    for (size_t n = 0; n < track.effects.size(); ++n)
    {
        auto slot = makeAudioSlot (state, v.owner, track.effects[n], (int) n,
                                   n < rt.effectSlots.size() ? &rt.effectSlots[n] : nullptr);
        slot.chainBypassed = v.effectChainBypassed;
        v.audioSlots.push_back (std::move (slot));
    }
    numberAudioDuplicates (v.audioSlots);

    v.showsAudioInput = v.isAudioTrack;
    v.audioInputLabel = deps.audioInputLabel ? deps.audioInputLabel (track) : juce::String();
    v.effectChainOutputGainDb = track.effectChainOutputGainDb;
    v.outputTargets = makeOutputTargets (state, track);

    // Labels supplied by the routing callback replace those from makeOutputTargets wherever the
    // ids match, so both lists show one wording for a destination.
    if (deps.routingTargets)
    {
        v.routingTargets = deps.routingTargets (i);
        for (auto& out : v.outputTargets)
            for (const auto& t : v.routingTargets)
                if (t.targetId == out.targetId)
                    out.label = t.label;
        // Router slots get the same destinations without -1, the id that stands for no output.
        std::vector<RackRoutingTargetViewModel> routerTargets;
        for (const auto& t : v.routingTargets)
            if (t.targetId != -1)
                routerTargets.push_back (t);
        for (auto& slot : v.audioSlots)
            if (slot.internalPluginId == "audio_router")
                slot.routerTargets = routerTargets;
    }
    return v;
}

// The master has effect slots but no MIDI effects, instrument or output targets, so those parts
// keep their defaults. Its effects come from the project, not from a track.
RackViewModel RackPresenter::buildMasterViewModel (const VirodadStore::AppState& state) const
{
    const auto rt = deps.runtime != nullptr ? deps.runtime->masterRuntime() : RackRuntime{};
    RackViewModel v;
    v.owner = RackOwner::master();
    v.title = "Master";
    v.hasRack = true;
    v.colour = deps.masterColour ? deps.masterColour() : juce::Colour (0xff888888);
    v.isMaster = true;
    const auto& effects = state.project.masterEffects;
    for (size_t n = 0; n < effects.size(); ++n)
    {
        v.audioSlots.push_back (makeAudioSlot (state, v.owner, effects[n], (int) n,
                                               n < rt.effectSlots.size() ? &rt.effectSlots[n] : nullptr));
    }
    numberAudioDuplicates (v.audioSlots);
    return v;
}
} // namespace Virodad::Rack
