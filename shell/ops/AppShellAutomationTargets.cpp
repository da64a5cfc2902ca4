// What the user can automate on a track or the master, and how each target
// reads: its name in menus and lanes, its value as lane editors and the
// status line show it, a typed value, and where a lane's fill starts. Nothing
// is cached: every call reads the engine's device chains and the store afresh.

#include "shell/AppShell.h"
#include "realtime/RelaxedValue.h"
#include "store/StateStore.h"
#include "engine/HostAudioProcessor.h"
#include "editors/PianoRollContainer.h"
#include "editors/pianoroll/LaneTargets.h"
#include "arrangement/headers/TrackAutomationOptions.h"

#include "Common/AppLog.h"
#include "Common/DeviceDisplayNames.h"
#include "Common/ParameterDisplayNames.h"
#include "engine/AutomationTargets.h"
#include "engine/Track.h"
#include "engine/TrackContent.h"
#include "shell/RackIntentActions.h"
#include "shell/ops/AutomationTargetTexts.h"
#include "store/actions/AutomationActions.h"
#include "store/actions/ClipDataActions.h"
#include "store/json/AutomationLaneJson.h"
#include "widgets/HostedParameterList.h"
#include "rack/RackTabComponent.h"
#include "arrangement/view/TracksArrangementPanel.h"

#include <algorithm>

namespace Texts = Virodad::AutomationTargetTexts;
using Virodad::ModulatableParameterDescriptor;

namespace
{
// Takes a snapshot: the live value is read once through relaxedLoad and copied into the descriptor
// with the range, so later changes do not show in it. A parameter without a value pointer reads as
// 0, even when 0 lies outside its minimum and maximum.
std::optional<ModulatableParameterDescriptor> describe (const ModulatableParameter& p)
{
    return ModulatableParameterDescriptor{p.id, p.value != nullptr ? Virodad::relaxedLoad (p.value) : 0.0f, p.minimum, p.maximum, (int) p.flags};
}

// Built-in audio and MIDI effects list their parameters the same way.
template <typename Effect>
std::optional<ModulatableParameterDescriptor> findEffectParameter (const Effect* effect, const juce::String& id)
{
    // A null effect is an ordinary case and gives nullopt, like an unknown id. Callers pass a
    // slot's processor pointer without testing it first and rely on this. The first parameter with
    // a matching id wins.
    if (effect != nullptr)
        for (const auto& p : effect->getModulatableParameters())
            if (p.id == id)
                return describe (p);
    return std::nullopt;
}

std::optional<ModulatableParameterDescriptor> findInternalEffectParameter (const InternalEffectProcessor* effect,
                                                                          const juce::String& id)
{
    return findEffectParameter (effect, id);
}

// Used for the name of a "midi_effect:" target; the value, parsing and baseline paths do not look
// MIDI effects up.
std::optional<ModulatableParameterDescriptor> findMidiEffectParameter (const InternalMidiEffectProcessor* effect,
                                                                      const juce::String& id)
{
    return findEffectParameter (effect, id);
}

// A built-in instrument lists its targets through getModulationTargets instead, so they are copied
// into the descriptor form the effects use. Without an instrument the list is empty, and callers
// can loop over it without a test. Every call builds a new vector.
std::vector<ModulatableParameterDescriptor> instrumentParameters (InternalInstrumentProcessor* instrument)
{
    std::vector<ModulatableParameterDescriptor> out;
    if (instrument != nullptr)
        for (const auto& t : instrument->getModulationTargets())
            out.push_back ({t.id, t.value != nullptr ? *t.value : 0.0f, t.minimum, t.maximum, t.mapping});
    return out;
}

// The normalised position of the value zero, where a lane's fill starts. A range of 0 to 10 gives
// 0, a range of -24 to 0 gives 1, and an unskewed range of -12 to 12 gives 0.5.
float hostedParameterBaseline (const juce::RangedAudioParameter& p)
{
    const auto& range = p.getNormalisableRange();
    if (range.start >= 0.0f)
        return 0.0f;
    if (range.end <= 0.0f)
        return 1.0f;
    // Only a range with zero strictly inside it gets here. The parameter's own conversion is used
    // because it follows any skew of the range, which plain division by the length would miss.
    return juce::jlimit (0.0f, 1.0f, p.convertTo0to1 (0.0f));
}

// A hosted parameter addressed by the digits of its index; null for anything else.
juce::AudioProcessorParameter* hostedParameter (juce::AudioPluginInstance* plugin, const juce::String& indexText)
{
    // containsOnly is true for an empty string, so emptiness needs its own test, or "instrument:"
    // with nothing after it would read as parameter 0. Allowing digits alone also turns away "-1"
    // and built-in ids such as "midi:pitch", which callers then look up among the built-in
    // parameters.
    if (plugin == nullptr || indexText.isEmpty() || !indexText.containsOnly ("0123456789"))
        return nullptr;
    const auto& params = plugin->getParameters();
    const int index = indexText.getIntValue();
    // The id may have been stored when the plugin had more parameters, so both ends are checked:
    // index 12 of a plugin with 10 parameters gives null.
    return index >= 0 && index < params.size() ? params[index] : nullptr;
}

// The device parameter an id names: a hosted one, or a built-in one by its id.
struct DeviceParameter
{
    // Points into the plugin, which owns the parameter. Use it within the call that looked it up
    // and do not keep it.
    juce::AudioProcessorParameter* hosted = nullptr;
    // A copy taken at lookup, so unlike the hosted pointer it does not follow later changes of the
    // parameter.
    std::optional<ModulatableParameterDescriptor> builtIn;
    bool found() const noexcept { return hosted != nullptr || builtIn.has_value(); }
};

// "effect:<slot>:<parameter>" in a chain; the parameter is the third part.
DeviceParameter slotParameter (const juce::OwnedArray<EffectSlot>& slots, const juce::String& id)
{
    // "effect:2:7" splits into "effect", "2" and "7": slot 2, parameter 7. The first part is not
    // compared with anything, so "master_effect:2:7" reads the same way, and the caller must pass
    // the chain that belongs to the prefix. Parts after the third are ignored.
    const auto parts = juce::StringArray::fromTokens (id, ":", {});
    if (parts.size() < 3 || !parts[1].containsOnly ("0123456789") || parts[1].isEmpty())
        return {};
    // OwnedArray returns null for an index past its end, so a slot that does not exist and an
    // empty one both end in the test below.
    const auto* slot = slots[parts[1].getIntValue()];
    if (slot == nullptr)
        return {};
    // The hosted plugin is asked first. If it has no such parameter, the lookup goes on to the
    // built-in test rather than ending here.
    if (slot->hostedPlugin != nullptr)
        if (auto* p = hostedParameter (slot->hostedPlugin, parts[2]))
            return {p, {}};
    if (slot->isBuiltIn)
        return {nullptr, findInternalEffectParameter (slot->builtInProcessor.get(), parts[2])};
    return {};
}

DeviceParameter instrumentParameter (Track& track, const juce::String& id)
{
    // "instrument:12" leaves "12", which can be a hosted index, and "instrument:midi:pitch" leaves
    // "midi:pitch", which can match a built-in id alone. The number 11 is the length of the prefix
    // and must change with it.
    const auto key = id.substring (11); // after "instrument:"
    if (auto* p = hostedParameter (track.hostedInstrument, key))
        return {p, {}};
    for (const auto& d : instrumentParameters (track.builtInInstrument))
        if (d.id == key)
            return {nullptr, d};
    return {};
}

juce::String trimmedName (const juce::String& name, int maximum)
{
    // Cuts without an ellipsis. A plugin is told the longest text wanted but may return more, so
    // callers cut its answer again here.
    return name.length() > maximum ? name.substring (0, maximum) : name;
}

struct LaneIdSets
{
    // Filled before any parameter is listed. "withPoints" decides whether a target is marked as
    // having lane data, "all" keeps a hosted parameter on offer because it has a lane, even an
    // empty one, and "clipWithPoints" marks targets with data in a clip. Being sets, they take the
    // same id from engine and store once.
    std::set<juce::String> withPoints, all, clipWithPoints;
};

void appendHostedPluginAutomationParams (std::vector<Virodad::AutomatableParam>& out, juce::AudioPluginInstance& plugin,
                                         const juce::String& prefix, const juce::String& category,
                                         const juce::String& deviceName, int deviceIndex,
                                         const std::set<juce::String>& idsWithData,
                                         const std::set<juce::String>& idsWithLanes)
{
    namespace Params = Virodad::HostedParameterList;
    // A parameter that already has a lane is always offered, automatable or not.
    const auto offered = Params::offeredForAutomation (
        Params::fromPlugin (plugin), [&] (int index) { return idsWithLanes.count (prefix + juce::String (index)) > 0; });
    for (const auto& e : offered)
    {
        Virodad::AutomatableParam p;
        // The number is the plugin's own parameter index, not the place in the filtered list,
        // because hostedParameter reads it back as that index. With the prefix "effect:1:" and
        // index 7 the id is "effect:1:7", whatever was filtered out before it.
        p.id = prefix + juce::String (e.index);
        p.name = e.name;
        p.category = category;
        p.deviceName = deviceName;
        p.deviceIndex = deviceIndex;
        p.hasLaneData = idsWithData.count (p.id) > 0;
        p.parameterGroup = e.group;
        out.push_back (std::move (p));
    }
}

Virodad::AutomatableParam fixedParam (const char* id, const char* name, const char* category)
{
    // The lane and clip data flags are not set here; getAutomatableParamsForTrack fills them in
    // for the whole list, or overrides them for volume and pan.
    Virodad::AutomatableParam p;
    p.id = id;
    p.name = name;
    p.category = category;
    return p;
}

// Each filled slot's parameters, for a track's chain and the master's alike.
void appendEffectChainParams (std::vector<Virodad::AutomatableParam>& out, const juce::OwnedArray<EffectSlot>& slots,
                              const juce::String& prefix, const LaneIdSets& lanes)
{
    // Empty slots are passed over but still counted, since the id carries the slot's place in the
    // chain. With slot 0 empty and slot 1 filled, the first ids begin with "effect:1:", the
    // category is "Effect:1" and the device index is 2. Device index 0 belongs to the instrument.
    for (int i = 0; i < slots.size(); ++i)
    {
        auto* slot = slots[i];
        // Past this test a slot has a hosted plugin or a built-in processor. The loop over
        // built-in parameters below dereferences the processor on the strength of it.
        if (slot == nullptr || !(slot->hostedPlugin != nullptr || (slot->isBuiltIn && slot->builtInProcessor != nullptr)))
            continue;
        // The slot's own name comes first, then the plugin's name or the display name of the
        // built-in type, and last the place in the chain: the third slot becomes "Effect 3".
        auto name = slot->name;
        if (name.isEmpty())
            name = slot->hostedPlugin != nullptr
                       ? slot->hostedPlugin->getName()
                       : Virodad::DeviceDisplayNames::effectName (slot->builtInTypeId).value_or (juce::String());
        if (name.isEmpty())
            name = "Effect " + juce::String (i + 1);
        const auto category = "Effect:" + juce::String (i);
        const auto slotPrefix = prefix + juce::String (i) + ":";
        if (slot->hostedPlugin != nullptr)
        {
            appendHostedPluginAutomationParams (out, *slot->hostedPlugin, slotPrefix, category, name, i + 1,
                                                lanes.withPoints, lanes.all);
            // A slot with a hosted plugin lists that plugin's parameters alone. Going on would
            // dereference the built-in processor, which may be null here.
            continue;
        }
        for (const auto& mp : slot->builtInProcessor->getModulatableParameters())
        {
            Virodad::AutomatableParam p;
            p.id = slotPrefix + mp.id;
            p.name = Virodad::automationParamDisplayName (mp.id);
            p.category = category;
            p.deviceName = name;
            p.deviceIndex = i + 1;
            p.hasLaneData = lanes.withPoints.count (p.id) > 0;
            out.push_back (std::move (p));
        }
    }
}

// The engine keeps every slot; one the project does not use is empty here.
Track* usedTrack (HostAudioProcessor& engine, const VirodadStore::AppState& state, int trackIndex)
{
    // The sign is tested before the cast, since -1 as size_t would be a huge number. The master
    // and unused tracks give null, so callers must test the result before using it.
    return trackIndex >= 0 && (size_t) trackIndex < state.tracks.size() ? engine.getTrack (trackIndex) : nullptr;
}

// The parameter a device target id names: a master slot's for the master
// (track -1), else the track's instrument or effect slot; none for other ids.
DeviceParameter findDeviceParameter (HostAudioProcessor& engine, const VirodadStore::AppState& state, int trackIndex,
                                     const juce::String& id)
{
    // The master chain answers for track -1 alone. A "master_effect:" id asked with a real track
    // finds nothing, because it does not start with "effect:" either; getAutomationBaselineValue
    // therefore passes -1 itself for such ids.
    if (trackIndex == -1 && id.startsWith ("master_effect:"))
        return slotParameter (engine.masterEffectSlots, id);
    if (auto* track = usedTrack (engine, state, trackIndex))
        return id.startsWith ("instrument:") ? instrumentParameter (*track, id)
               : id.startsWith ("effect:")   ? slotParameter (track->effectSlots, id)
                                             : DeviceParameter{};
    return {};
}

template <typename Lanes> void collectLaneIds (const Lanes& lanes, LaneIdSets& sets, bool countPoints)
{
    for (const auto& lane : lanes)
    {
        // Presence and data are kept apart: an empty lane goes into "all" but not into
        // "withPoints". The sets are added to, not cleared, so several sources can be gathered one
        // after another.
        sets.all.insert (lane.parameterId);
        if (countPoints && !lane.points.empty())
            sets.withPoints.insert (lane.parameterId);
    }
}
} // namespace

// What can be automated (shell/ops/AppShellAutomationTargets.cpp): the
// targets a track (-1: the master) offers, their names, value texts, typed
// values and fill baselines. Read afresh from the engine and the store.
std::vector<Virodad::AutomatableParam> AppShell::getAutomatableParamsForTrack (int trackIndex)
{
    std::vector<Virodad::AutomatableParam> out;
    const auto& state = store.getState();
    LaneIdSets lanes;
    if (trackIndex == -1)
    {
        // Whether a lane has data is judged by the engine's points. The store's lanes below add to
        // "all" alone: they keep a hosted parameter on offer but do not mark it as holding data.
        collectLaneIds (engine.masterAutomationLanes, lanes, true);
        for (const auto& lane : state.project.masterAutomationLanes)
            lanes.all.insert (lane.parameterId);
        out.push_back (fixedParam ("master:volume", "Volume", "Track"));
        out.push_back (fixedParam ("master:pan", "Pan", "Track"));
        for (const auto& [id, name] : {std::pair{"instrument:midi:modwheel", "Modwheel"},
                                       std::pair{"instrument:midi:aftertouch", "Aftertouch"},
                                       std::pair{"instrument:midi:pitch", "Pitch"}})
            out.push_back (fixedParam (id, name, "MIDI"));
        appendEffectChainParams (out, engine.masterEffectSlots, "master_effect:", lanes);
        // The fixed entries were added without a data flag, so it is set here in one pass over the
        // finished list. Flags set while listing are kept by the "or".
        for (auto& p : out)
            p.hasLaneData = p.hasLaneData || lanes.withPoints.count (p.id) > 0;
        return out;
    }

    auto* track = usedTrack (engine, store.getState(), trackIndex);
    if (track == nullptr)
        return out;
    {
        // The lock covers just the copying of ids and ends with this block. The plugin calls
        // further down can be slow and must not run while a spin lock is held.
        const juce::SpinLock::ScopedLockType sl (track->lanesLock);
        collectLaneIds (track->automationLanes, lanes, true);
    }
    if ((size_t) trackIndex < state.tracks.size())
        for (const auto& lane : state.tracks[(size_t) trackIndex].automationLanes)
            lanes.all.insert (lane.parameterId);
    // Clip lanes count as present as well, so a hosted parameter automated in a clip alone stays
    // on offer. Their points go into a separate set, because clip data is marked apart from the
    // track's own.
    for (auto* clip : track->contents)
        if (clip != nullptr)
            for (const auto& lane : clip->clipAutomationLanes)
            {
                lanes.all.insert (lane.parameterId);
                if (!lane.points.empty())
                    lanes.clipWithPoints.insert (lane.parameterId);
            }

    // The legacy ids "volume" and "pan" count as the track's own.
    for (const auto& [id, name, legacy] : {std::tuple{"track:volume", "Volume", "volume"}, std::tuple{"track:pan", "Pan", "pan"}})
    {
        auto p = fixedParam (id, name, "Track");
        // A lane kept as "volume" marks the entry "track:volume" as having data, although no lane
        // carries that exact id.
        p.hasLaneData = lanes.withPoints.count (id) > 0 || lanes.withPoints.count (legacy) > 0;
        out.push_back (std::move (p));
    }
    if (state.project.masterLayout != 0)
        for (const auto& [id, name] : {std::pair{"surround:az", "Surround Azimuth"}, std::pair{"surround:el", "Surround Elevation"},
                                       std::pair{"surround:width", "Surround Width"}, std::pair{"surround:lfe", "Surround LFE Send"}})
            out.push_back (fixedParam (id, name, "Track"));
    // These targets keep the "instrument:" prefix although their category is "Track".
    // buildClipAutomationParameters selects by prefix, so this is what lets them be automated in a
    // clip while volume, pan and surround are left out.
    if (track->kind == 0)
        for (const auto& [id, name] : {std::pair{"instrument:midi:pitch", "Pitch"}, std::pair{"instrument:midi:modwheel", "Modwheel"},
                                       std::pair{"instrument:midi:aftertouch", "Aftertouch"}})
            out.push_back (fixedParam (id, name, "Track"));
    if (track->hostedInstrument != nullptr)
    {
        auto name = track->instrumentName.isNotEmpty() ? track->instrumentName : track->hostedInstrument->getName();
        if (name.isEmpty())
            name = "Instrument";
        appendHostedPluginAutomationParams (out, *track->hostedInstrument, "instrument:", "Instrument", name, 0,
                                            lanes.withPoints, lanes.all);
    }
    if (track->builtInInstrument != nullptr)
    {
        auto name = track->builtInInstrument->getName();
        if (name.isEmpty())
            name = "Instrument";
        // Built-in parameters are listed without a filter, so unlike hosted ones they need no
        // existing lane to be on offer, and "all" plays no part.
        for (const auto& d : instrumentParameters (track->builtInInstrument))
        {
            Virodad::AutomatableParam p;
            p.id = "instrument:" + d.id;
            p.name = Virodad::automationParamDisplayName (d.id);
            p.category = "Instrument";
            p.deviceName = name;
            p.deviceIndex = 0;
            p.hasLaneData = lanes.withPoints.count (p.id) > 0;
            out.push_back (std::move (p));
        }
    }
    appendEffectChainParams (out, track->effectSlots, "effect:", lanes);
    for (auto& p : out)
        if (lanes.clipWithPoints.count (p.id) > 0)
            p.hasClipData = true;
    // Must add to the flag and not overwrite it: volume and pan may have been marked through their
    // legacy ids, which this exact comparison does not find.
    for (auto& p : out)
        p.hasLaneData = p.hasLaneData || lanes.withPoints.count (p.id) > 0;
    return out;
}

juce::String AppShell::getAutomationParamName (int trackIndex, const juce::String& id)
{
    // Fixed names come before any device or track lookup, so they resolve even for a track that is
    // not in use.
    if (const auto fixed = Texts::fixedTargetName (id))
        return *fixed;
    // When no name is found the id itself is returned, so a lane left behind by a removed device
    // still has something to show.
    const auto named = [&id] (const DeviceParameter& p, bool builtInNamed)
    {
        if (p.hosted != nullptr)
        {
            const auto name = trimmedName (p.hosted->getName (50), 50);
            if (name.isNotEmpty())
                return name;
        }
        if (builtInNamed && p.builtIn)
            return Virodad::automationParamDisplayName (p.builtIn->id);
        return id;
    };
    // Resolved before the track lookup, since master slots need no track. The name is found for -1
    // and for any other track index alike.
    if (id.startsWith ("master_effect:"))
        return named (slotParameter (engine.masterEffectSlots, id), true);
    auto* track = usedTrack (engine, store.getState(), trackIndex);
    if (track == nullptr)
        return id;
    if (id.startsWith ("instrument:"))
        return named (instrumentParameter (*track, id), true);
    if (id.startsWith ("midi_effect:"))
    {
        // The same id form as in slotParameter, over the MIDI effect slots. Empty or non-digit
        // slot parts are refused before conversion, as getIntValue would read them as 0 and name
        // the wrong slot.
        const auto parts = juce::StringArray::fromTokens (id, ":", {});
        if (parts.size() >= 3 && parts[1].isNotEmpty() && parts[1].containsOnly ("0123456789"))
            if (const auto* slot = track->midiEffectSlots[parts[1].getIntValue()])
                if (const auto d = findMidiEffectParameter (slot->builtInProcessor.get(), parts[2]))
                    return Virodad::automationParamDisplayName (d->id);
        return id;
    }
    if (id.startsWith ("effect:"))
        return named (slotParameter (track->effectSlots, id), true);
    return id;
}

juce::String AppShell::formatAutomationValue (int trackIndex, const juce::String& id, float normalised)
{
    // Clamped before use, so a point dragged past the lane's edge shows the text of the edge: 1.2
    // reads as 1.
    const float v = juce::jlimit (0.0f, 1.0f, normalised);
    const auto p = Texts::isDeviceParameterId (id) ? findDeviceParameter (engine, store.getState(), trackIndex, id)
                                                   : DeviceParameter{};
    if (p.hosted != nullptr)
    {
        // Asks the plugin for the text at v, not at its current value, so a lane point can be
        // described without moving the parameter. An empty answer falls through to the fixed text
        // below.
        const auto text = trimmedName (p.hosted->getText (v, 64), 64);
        if (text.isNotEmpty())
            return text;
    }
    if (p.builtIn)
        return Texts::formatParameterNumber (
            Texts::interpolateParameterValue (v, p.builtIn->minimum, p.builtIn->maximum, p.builtIn->scaleKind));
    return Texts::fixedTargetValueText (id, v);
}

std::optional<float> AppShell::parseAutomationValueText (int trackIndex, const juce::String& id, const juce::String& typed)
{
    // From here the readers are tried from the most specific to the most general: fixed target,
    // then device parameter, then the generic parser. Blank input gives nullopt, which is
    // different from a typed zero.
    const auto text = typed.trim();
    if (text.isEmpty())
        return std::nullopt;
    if (const auto fixed = Texts::parseFixedTargetText (id, text))
        return *fixed;
    if (Texts::isDeviceParameterId (id))
    {
        const auto p = findDeviceParameter (engine, store.getState(), trackIndex, id);
        // For a hosted parameter the plugin's reading is final, limited to 0 to 1. The generic
        // parser is not tried after it.
        if (p.hosted != nullptr)
            return juce::jlimit (0.0f, 1.0f, p.hosted->getValueForText (text));
        // Text without a number, or a range of practically no width, goes on to the generic
        // parser. The width test keeps a range such as 1 to 1 out of the normalising step, where a
        // value has no meaningful position.
        if (p.builtIn)
            if (const auto n = Texts::extractFirstNumber (text); n && p.builtIn->maximum - p.builtIn->minimum >= 1.0e-9f)
                return juce::jlimit (0.0f, 1.0f,
                                     Texts::normaliseParameterValue ((float) *n, p.builtIn->minimum, p.builtIn->maximum,
                                                                     p.builtIn->scaleKind));
    }
    return Texts::parseGenericValueText (text);
}

float AppShell::getAutomationBaselineValue (int trackIndex, const juce::String& id)
{
    if (!Texts::isDeviceParameterId (id))
        return Texts::fixedTargetBaseline (id);
    // A master slot's id names the master whatever track asks.
    const auto p = findDeviceParameter (engine, store.getState(), id.startsWith ("master_effect:") ? -1 : trackIndex, id);
    // The cast gives null both for a missing parameter and for a hosted one that exposes no range.
    // The latter has no built-in descriptor either and ends at 0.
    if (auto* ranged = dynamic_cast<juce::RangedAudioParameter*> (p.hosted))
        return hostedParameterBaseline (*ranged);
    if (p.builtIn)
        return Virodad::normalisedZeroOfRange (p.builtIn->minimum, p.builtIn->maximum);
    return 0.0f;
}

void AppShell::showAutomationLane (int trackIndex, const juce::String& id)
{
    if (arrangementPresenter == nullptr)
        return;
    const auto& state = store.getState();
    // The master, -1, is let through explicitly, because usedTrack returns null for it.
    if (trackIndex != -1 && usedTrack (engine, state, trackIndex) == nullptr)
        return;
    // A lane kept under the other spelling of the target is the one shown, not a second, empty one.
    auto laneId = id;
    if (const auto alias = trackTargetAlias (id); alias.isNotEmpty() && trackIndex >= 0
                                                  && (size_t) trackIndex < state.tracks.size())
    {
        const auto& lanes = state.tracks[(size_t) trackIndex].automationLanes;
        const auto has = [&lanes] (const juce::String& wanted)
        { return std::any_of (lanes.begin(), lanes.end(), [&] (const auto& l) { return l.parameterId == wanted; }); };
        // The alias is used only when its lane exists and the asked one does not. With a lane
        // "volume" and none under "track:volume", asking for the latter shows the former; with
        // both or neither, the id stays as asked.
        if (! has (id) && has (alias))
            laneId = alias;
    }
    store.dispatch (VirodadStore::SetAutomationLaneEnabledAction{
        trackIndex, laneId, true, VirodadStore::makeActionUndoInfo ("Toggle automation lane", true, false)});
}

// A header's "Hide all automation" (shown false) and the track's automation
// switch: hiding is one undo step "Hide automation"; -1 is the master.
void AppShell::setAutomationShown (int trackIndex, bool shown)
{
    if (trackIndex < -1 || trackIndex >= HostAudioProcessor::maxTracks)
        return;
    const auto& state = store.getState();
    // The master has no visibility switch here, so showing it does nothing while hiding it goes on
    // to its lanes. Showing a track turns on its switch alone: lanes hidden one by one are not
    // brought back.
    if (trackIndex >= (int) state.tracks.size() || (trackIndex == -1 && shown))
        return;
    if (trackIndex >= 0 && shown)
    {
        store.dispatch (VirodadStore::SetAutomationVisibleAction{
            trackIndex, true, VirodadStore::makeActionUndoInfo ("Toggle automation", false, false)});
        return;
    }
    // Ids first: every dispatch below replaces the state they came from.
    juce::StringArray laneIds;
    for (const auto& lane : trackIndex < 0 ? state.project.masterAutomationLanes : state.tracks[(size_t) trackIndex].automationLanes)
        if (lane.enabled)
            laneIds.add (lane.parameterId);
    const VirodadStore::StateStore::ScopedTransaction step (store, "Hide automation");
    if (trackIndex >= 0)
        store.dispatch (VirodadStore::SetAutomationVisibleAction{
            trackIndex, false, VirodadStore::makeActionUndoInfo ("Toggle automation", false, false)});
    for (const auto& id : laneIds)
        store.dispatch (VirodadStore::SetAutomationLaneEnabledAction{
            trackIndex, id, false, VirodadStore::makeActionUndoInfo ("Toggle automation lane", true, false)});
    // The header counts the shown lanes of the track's selected clip too: they go with the rest.
    if (isSelectedNotesClipOnTrack (trackIndex))
        if (const auto* content = store.getState().findContent (activeContent->uniqueId))
        {
            // The clip is looked up in the store again because the dispatches above replaced the
            // earlier state. Its lanes are stored as one value, so they are unpacked, changed and
            // written back as a whole.
            auto lanes = VirodadStore::automationLanesFromVar (content->clipAutomationData);
            bool changed = false;
            // The exchange must stand to the left of the "or". The other way round, evaluation
            // would stop once "changed" is true, and of three shown lanes just the first would be
            // hidden.
            for (auto& lane : lanes)
                changed = std::exchange (lane.enabled, false) || changed;
            if (changed)
                store.dispatch (VirodadStore::SetContentClipAutomationAction{
                    content->id, VirodadStore::automationLanesToVar (lanes),
                    VirodadStore::makeActionUndoInfo ("Edit clip automation", true, false)});
        }
}

void AppShell::showAutomationEditStatus (int trackIndex, const juce::String& id, const juce::String& actionText,
                                         double beat, std::optional<float> value)
{
    // Builds a line such as "Track 3 Volume" followed by the action text, the value if one is
    // given, and "at beat 4.50". Index 2 reads as "Track 3" until the track has a name of its own.
    juce::String label = trackIndex < 0 ? juce::String ("Master") : "Track " + juce::String (trackIndex + 1);
    const auto& tracks = store.getState().tracks;
    if (trackIndex >= 0 && (size_t) trackIndex < tracks.size() && tracks[(size_t) trackIndex].name.isNotEmpty())
        label = tracks[(size_t) trackIndex].name;
    auto text = label + " " + getAutomationParamName (trackIndex, id) + " " + actionText;
    if (value)
        text << ": " << formatAutomationValue (trackIndex, id, *value);
    text << " at beat " << juce::String (beat, 2);
    showStatusMessage (text, 3000);
}

std::vector<std::pair<juce::String, juce::String>>
// The piano roll's clip-automation targets: the track's instrument and
// effect targets, then the clip's own other lanes (controllers, gone devices).
AppShell::buildClipAutomationParameters (int trackIndex, const TrackContent* clip, std::map<juce::String, juce::String>* groups)
{
    std::vector<std::pair<juce::String, juce::String>> out;
    if (clip == nullptr || clip->type != TrackContent::notesKind)
        return out;
    // Ids already listed. The insert stands last in both conditions, so an id turned away by its
    // prefix is not recorded: a clip lane "track:volume" is refused among the track's targets but
    // still listed from the clip's own lanes. Lanes starting with "singer:" are left out
    // altogether.
    std::set<juce::String> listed;
    const auto params = getAutomatableParamsForTrack (trackIndex);
    Virodad::AppLog::verbose ("[ClipAuto] buildClipAutomationParameters: trackIdx=" + juce::String (trackIndex)
                              + " getAutomatableParamsForTrack returned " + juce::String ((int) params.size()) + " params");
    // Track volume, pan and surround are never clip targets; the instrument's MIDI targets are.
    for (const auto& p : params)
        if (p.id.isNotEmpty() && (p.id.startsWith ("instrument:") || p.id.startsWith ("effect:")) && listed.insert (p.id).second)
        {
            out.emplace_back (p.id, p.name);
            if (groups != nullptr && p.parameterGroup.isNotEmpty())
                (*groups)[p.id] = p.parameterGroup;
        }
    // The clip's own lanes stay listed: controllers, poly aftertouch, parameters no longer offered.
    for (const auto& lane : clip->clipAutomationLanes)
        if (lane.parameterId.isNotEmpty() && !lane.parameterId.startsWith ("singer:") && listed.insert (lane.parameterId).second)
            out.emplace_back (lane.parameterId, getAutomationParamName (trackIndex, lane.parameterId));
    return out;
}

void AppShell::refreshPianoRollClipAutomationParameters()
{
    const auto* clip = activeContent;
    if (clip == nullptr || clip->type != TrackContent::notesKind)
    {
        Virodad::AppLog::verbose ("[ClipAuto] refreshPianoRollClipAutomationParameters: no selectedContent or not Notes");
        // Empties the list, so the piano roll does not go on offering the targets of the clip
        // shown before.
        pianoRoll.setClipAutomationParameters ({}, {}, {});
        return;
    }
    // The owner is settled in three steps: the track the store records for the clip, then
    // findTrackIndexForContent, and the selected track last. The clip's own track comes first
    // because it need not be the selected one.
    int owner = -1;
    if (const auto* content = store.getState().findContent (clip->uniqueId);
        content != nullptr && content->trackIndex >= 0 && content->trackIndex < HostAudioProcessor::maxTracks)
        owner = content->trackIndex;
    if (owner < 0)
        owner = findTrackIndexForContent (clip);
    if (owner < 0)
        owner = currentTrackIndex;
    std::map<juce::String, juce::String> groups;
    std::vector<Virodad::LaneTargets::Parameter> list;
    for (auto& [id, name] : buildClipAutomationParameters (owner, clip, &groups))
        list.push_back ({id, name});
    // Counts the clip's own lanes that hold points. A lane just added is empty and is not marked,
    // and automation on the track does not count here.
    std::set<juce::String> withData;
    for (const auto& lane : clip->clipAutomationLanes)
        if (!lane.points.empty())
            withData.insert (lane.parameterId);
    // Reads the sizes before the containers are moved into the piano roll below; afterwards they
    // could no longer be relied on.
    Virodad::AppLog::verbose ("[ClipAuto] refreshPianoRollClipAutomationParameters: ownerTrack=" + juce::String (owner)
                              + " selectedTrack=" + juce::String (currentTrackIndex) + " contentId="
                              + juce::String (clip->uniqueId) + " params=" + juce::String ((int) list.size())
                              + " withData=" + juce::String ((int) withData.size()));
    pianoRoll.setClipAutomationParameters (std::move (list), std::move (withData), std::move (groups));
}

// Whether the clip shown in the editors is a notes clip on this track.
bool AppShell::isSelectedNotesClipOnTrack (int trackIndex) const
{
    if (trackIndex < 0 || activeContent == nullptr || activeContent->type != TrackContent::notesKind)
        return false;
    // The pointer supplies the kind and the id, but the track comes from the store. A clip the
    // store does not hold counts as on no track.
    const auto* content = store.getState().findContent (activeContent->uniqueId);
    return content != nullptr && content->trackIndex == trackIndex;
}

// A clip-automation lane for the shown notes clip (one undo step), or a status message why not.
void AppShell::addClipAutomationLane (int trackIndex, const juce::String& id)
{
    if (id.isEmpty())
        return;
    if (!isSelectedNotesClipOnTrack (trackIndex))
    {
        showStatusMessage ("Select a pianoroll clip on this track to add clip automation", 3000);
        return;
    }
    const auto* content = store.getState().findContent (activeContent->uniqueId);
    if (content == nullptr)
        return;
    // The store takes a clip's lanes as one value, so the full set is unpacked, extended and sent
    // back. Sending the new lane alone would drop the others.
    auto lanes = VirodadStore::automationLanesFromVar (content->clipAutomationData);
    // A hidden lane of this target comes back rather than a second one.
    const auto it = std::find_if (lanes.begin(), lanes.end(), [&id] (const AutomationLane& l) { return l.parameterId == id; });
    if (it != lanes.end())
        it->enabled = true;
    else
    {
        AutomationLane lane;
        lane.parameterId = id;
        lanes.push_back (std::move (lane));
    }
    store.dispatch (VirodadStore::SetContentClipAutomationAction{
        content->id, VirodadStore::automationLanesToVar (lanes),
        VirodadStore::makeActionUndoInfo ("Edit clip automation", true, false)});
    // The arrangement shows a lane for the target under the track's row.
    if (arrangementPresenter != nullptr && !arrangementPanel->hasAutomationLaneShown (trackIndex, id))
        arrangementPanel->showAutomationLane (trackIndex, id, getAutomationParamName (trackIndex, id),
                                             getAutomationBaselineValue (trackIndex, id));
    refreshPianoRollClipAutomationParameters();
}

bool AppShell::hasAutomationFor (int trackIndex, const juce::String& parameterId) const
{
    // Answers from the engine's state, not from the store's lanes.
    return engine.hasAutomation (trackIndex, parameterId);
}

// -1 for the master; the owner's index inside the track list, else the
// index of its track id; a negative index without an id: the selected
// track; -2 when it names no track.
int AppShell::automationTrackOf (const Virodad::Rack::RackOwner& owner) const
{
    if (owner.isMaster())
        return -1;
    const int track = Virodad::resolveRackTrack (store.getState(), owner, currentTrackIndex);
    // Failure becomes -2 because -1 already means the master. Passing a lookup failure on as -1
    // would make callers act on the master's automation; -2 is refused by usedTrack and by
    // setAutomationShown.
    return track >= 0 ? track : -2;
}
