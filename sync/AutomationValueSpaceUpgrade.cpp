/*
 * Rewrites stored automation values so that they fit the current parameter mapping. Lane ids are
 * resolved against the live engine to find a parameter's range and kind, and the points are
 * converted with that range; a second step halves the drum volume values. Both steps cover track
 * lanes and the lanes stored inside clips, which are parsed and written back only when something
 * changed. The state's version number decides which steps run and is raised at the end, since
 * halving a second time would alter the values again.
 */
#include "sync/AutomationValueSpaceUpgrade.h"

#include "store/json/AutomationLaneJson.h"

#include <algorithm>
#include <cmath>
#include <set>

namespace VirodadStore
{
namespace
{
constexpr int currentValueSpace = 2;

// The framework marks a parameter linear (0) or logarithmic (1); both take
// part in the conversion, so linear becomes kind 2 here.
int kindOfFlags (int32_t flags) noexcept
{
    // Values other than 1 count as linear. Kind 0 is not returned, because convertLane skips lanes
    // of that kind.
    return flags == 1 ? 1 : 2;
}

AutomationParameterRange findParameter (const std::vector<ModulatableParameter>& list, const juce::String& id)
{
    for (const auto& p : list)
        if (p.id == id)
            return {true, p.minimum, p.maximum, kindOfFlags (p.flags), false};
    return {};
}

AutomationParameterRange findTarget (const std::vector<ModulationTarget>& list, const juce::String& id)
{
    for (const auto& t : list)
        if (t.id == id)
            return {true, t.minimum, t.maximum, kindOfFlags (t.mapping), false};
    return {};
}

// "<prefix><slot>:<parameter>": the slot index and the parameter text, or -1.
int slotIndexAfter (const juce::String& id, int start, juce::String& parameter)
{
    // For "effect:3:cutoff" and start 7 this finds the second colon, returns 3 and sets parameter
    // to "cutoff". On -1 the parameter is left untouched.
    const int colon = id.indexOfChar (start, ':');
    if (colon < 0)
        return -1;
    const auto digits = id.substring (start, colon);
    // At most six digits are accepted, so the number fits an int.
    if (digits.isEmpty() || !digits.containsOnly ("0123456789") || digits.length() > 6)
        return -1;
    parameter = id.substring (colon + 1);
    return digits.getIntValue();
}

AutomationParameterRange inEffectChain (const juce::OwnedArray<EffectSlot>& chain, const juce::String& id, int start)
{
    juce::String parameter;
    const int index = slotIndexAfter (id, start, parameter);
    if (index < 0 || index >= chain.size() || chain[index] == nullptr)
        return {};
    const auto* slot = chain[index];
    if (slot->isBuiltIn && slot->builtInProcessor != nullptr)
        return findParameter (slot->builtInProcessor->getModulatableParameters(), parameter);
    // A hosted plugin is reported as not found but marked as hosted, so its lane is neither
    // converted nor counted as unresolved.
    if (slot->hostedPlugin != nullptr)
        return {false, 0.0f, 1.0f, 0, true};
    return {};
}

float convertPoint (float stored, const AutomationParameterRange& r)
{
    const float v = juce::jlimit (0.0f, 1.0f, stored);
    // The stored value was a linear share of the range, so this recovers the plain parameter value
    // that the new mapping has to reproduce.
    const double plain = r.minimum + ((double)r.maximum - r.minimum) * v;
    double result;
    // The logarithm needs a minimum above zero and a range that is not empty; otherwise the linear
    // branch is taken. For 20 to 20000, a stored 0.5 means 10010, and log(500.5) / log(1000) gives
    // about 0.90.
    if (r.kind == 1 && r.minimum > 0.0f && r.minimum < r.maximum)
    {
        const double p = juce::jlimit ((double)r.minimum, (double)r.maximum, plain);
        result = std::log (p / r.minimum) / std::log ((double)r.maximum / r.minimum);
    }
    else
    {
        // The linear case leads back to the clamped input; an empty range returns it directly and
        // so avoids dividing by zero.
        result = r.maximum != r.minimum ? (plain - r.minimum) / ((double)r.maximum - r.minimum) : v;
    }
    return juce::jlimit (0.0f, 1.0f, (float)result);
}

// Converts one lane's values when its parameter is known; true when converted.
template <typename Points>
bool convertLane (const HostAudioProcessor& engine, int trackIndex, const juce::String& id, Points&& points,
                  AutomationUpgradeCounts& counts)
{
    const auto range = resolveAutomationParameterRange (engine, trackIndex, id);
    if (range.found && range.kind != 0)
    {
        // The points come from a callable, so detachPoints() runs only for a lane that is really
        // converted.
        for (auto& p : points())
            p.value = convertPoint (p.value, range);
        // Counts lanes, not points, and includes linear ones whose values come out the same.
        ++counts.converted;
        return true;
    }
    if (!range.found && !range.hostedSlot && isNamedDeviceParameterId (id))
        ++counts.unresolved;
    return false;
}
} // namespace

bool isNamedDeviceParameterId (const juce::String& id)
{
    const bool device = id.startsWith ("effect:") || id.startsWith ("master_effect:") ||
                        id.startsWith ("midi_effect:") ||
                        (id.startsWith ("instrument:") && !id.startsWith ("instrument:midi:"));
    if (!device)
        return false;
    // The last part must be a name: "effect:0:cutoff" qualifies, "effect:0:5" does not. This keeps
    // lanes with numbered parameters and the two slot controls out of the unresolved count.
    const auto last = id.fromLastOccurrenceOf (":", false, false);
    return last.isNotEmpty() && !last.containsOnly ("0123456789") && last != "slot_mix" && last != "slot_pan";
}

AutomationParameterRange resolveAutomationParameterRange (const HostAudioProcessor& engine, int trackIndex,
                                                          const juce::String& id)
{
    // Handled before the track lookup, because master lanes are resolved with track index -1. The
    // number passed along is the length of the prefix, where the slot digits begin.
    if (id.startsWith ("master_effect:"))
        return inEffectChain (engine.masterEffectSlots, id, 14);

    const auto* track = engine.getTrack (trackIndex);
    if (track == nullptr)
        return {};

    if (id.startsWith ("instrument:"))
    {
        if (track->builtInInstrument == nullptr)
            return {};
        // Instrument ids carry no slot number, so everything after the prefix is the target id.
        return findTarget (track->builtInInstrument->getModulationTargets(), id.substring (11));
    }
    if (id.startsWith ("effect:"))
        return inEffectChain (track->effectSlots, id, 7);
    if (id.startsWith ("midi_effect:"))
    {
        juce::String parameter;
        const int index = slotIndexAfter (id, 12, parameter);
        if (index < 0 || index >= track->midiEffectSlots.size() || track->midiEffectSlots[index] == nullptr)
            return {};
        const auto* slot = track->midiEffectSlots[index];
        if (slot->builtInProcessor != nullptr)
            return findParameter (slot->builtInProcessor->getModulatableParameters(), parameter);
        if (slot->hostedPlugin != nullptr)
            return {false, 0.0f, 1.0f, 0, true};
        return {};
    }
    return {};
}

void convertLegacyLinearAutomation (AppState& state, const HostAudioProcessor& engine, AutomationUpgradeCounts& counts)
{
    for (auto& track : state.tracks)
        for (auto& lane : track.automationLanes)
            convertLane (
                engine, track.index, lane.parameterId, [&lane]() -> auto& { return lane.detachPoints(); }, counts);

    for (auto& lane : state.project.masterAutomationLanes)
        convertLane (
            engine, -1, lane.parameterId, [&lane]() -> auto& { return lane.detachPoints(); }, counts);

    for (auto& [id, clip] : state.contents)
    {
        if (!clip.clipAutomationData.isArray())
            continue;
        auto lanes = automationLanesFromVar (clip.clipAutomationData);
        bool changed = false;
        // The |= form calls convertLane for each lane even after one has changed; a
        // short-circuiting || would skip the rest.
        for (auto& lane : lanes)
            changed |= convertLane (
                engine, clip.trackIndex, lane.parameterId, [&lane]() -> auto& { return lane.points; }, counts);
        if (changed)
            clip.clipAutomationData = automationLanesToVar (lanes);
    }
}

void rescaleAnalogDrumsVolumeAutomation (AppState& state, AutomationUpgradeCounts& counts)
{
    static const juce::String laneId ("instrument:masterVolume");
    std::set<int> drumTracks;

    for (auto& track : state.tracks)
    {
        if (track.internalInstrumentId != "analogdrums")
            continue;
        // Remembered by index, because clips name their track that way and are visited in a later
        // loop.
        drumTracks.insert (track.index);

        for (auto& lane : track.automationLanes)
            if (lane.parameterId == laneId)
            {
                // The range doubled, so half the value keeps the gain: 0.8 of 0..1 was gain 0.8,
                // and 0.4 of 0..2 is 0.8 again.
                for (auto& p : lane.detachPoints())
                    p.value = juce::jlimit (0.0f, 1.0f, p.value) * 0.5f;
                ++counts.rescaled;
            }

        if (!track.instrumentModulatorSlots.isArray())
            continue;
        // Copies of a juce::var share their arrays and objects, so editing in place would also
        // reach other states that hold the same data. The deep clone is edited instead and stored
        // only if a connection changed.
        auto copy = track.instrumentModulatorSlots.clone();
        bool changed = false;
        for (auto& slot : *copy.getArray())
            if (auto* connections = slot["connections"].getArray())
                for (auto& connection : *connections)
                    if (auto* obj = connection.getDynamicObject();
                        obj != nullptr && obj->getProperty ("paramId") == "masterVolume")
                    {
                        // A modulation depth spans the same doubled range, so it is halved like
                        // the points, but not clamped.
                        obj->setProperty ("depth", (double)obj->getProperty ("depth") * 0.5);
                        ++counts.rescaled;
                        changed = true;
                    }
        if (changed)
            track.instrumentModulatorSlots = copy;
    }

    if (drumTracks.empty())
        return;

    for (auto& [id, clip] : state.contents)
    {
        if (!clip.clipAutomationData.isArray() || drumTracks.count (clip.trackIndex) == 0)
            continue;
        auto lanes = automationLanesFromVar (clip.clipAutomationData);
        bool changed = false;
        for (auto& lane : lanes)
            if (lane.parameterId == laneId)
            {
                for (auto& p : lane.points)
                    p.value = juce::jlimit (0.0f, 1.0f, p.value) * 0.5f;
                ++counts.rescaled;
                changed = true;
            }
        if (changed)
            clip.clipAutomationData = automationLanesToVar (lanes);
    }
}

AutomationUpgradeCounts upgradeAutomationValueSpace (AppState& state, const HostAudioProcessor& engine)
{
    AutomationUpgradeCounts counts;
    // A state already at the current version is left alone and yields zero counts.
    if (state.automationValueSpace >= currentValueSpace)
        return counts;
    // Version 0 or below gets both steps; version 1 needs only the drum volume step.
    if (state.automationValueSpace <= 0)
        convertLegacyLinearAutomation (state, engine, counts);
    rescaleAnalogDrumsVolumeAutomation (state, counts);
    state.automationValueSpace = currentValueSpace;
    return counts;
}
} // namespace VirodadStore
