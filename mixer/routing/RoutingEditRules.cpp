#include "mixer/routing/RoutingEditRules.h"

#include "store/AppState.h"

#include <algorithm>
#include <vector>

namespace Virodad::RoutingEditRules
{
namespace S = VirodadStore;

juce::String rejectionMessage (Rejection rejection)
{
    switch (rejection)
    {
        case Rejection::missingNode: return "That node no longer exists";
        case Rejection::incompatiblePorts: return "These ports cannot be connected";
        case Rejection::selfRoute: return "A track cannot be routed to itself";
        case Rejection::feedbackLoop: return "That route would create a feedback loop";
        case Rejection::alreadyConnected: return "Already connected";
        case Rejection::auxTargetKind:
            return "An instrument's extra outputs can only go to Master, a bus track or an audio interface output";
        case Rejection::none: break;
    }
    return {};
}

namespace
{
// Every track index that track `from` feeds directly.
std::vector<int> successors (const S::AppState& state, int from)
{
    std::vector<int> next;
    const auto& tracks = state.tracks;
    const auto& track = tracks[(size_t)from];
    auto addId = [&] (juce::int64 id) {
        if (id > 0)
            if (const int i = state.findTrackIndex (id); i >= 0)
                next.push_back (i);
    };
    for (auto id : track.effectOutputBusTargets)
        addId (id);
    for (const auto& aux : track.instrumentAuxOutputTargets)
        for (auto id : aux)
            addId (id);
    for (const auto& slot : track.midiEffects)
    {
        if (slot.internalPluginId != "midi_router" || slot.bypass)
            continue;
        if (const auto* outputs = slot.state.getProperty ("outputs", {}).getArray())
            for (const auto& output : *outputs)
            {
                if (!(bool)output.getProperty ("enabled", true) || (int)output.getProperty ("type", 0) != 0)
                    continue;
                const auto uid = output.getProperty ("targetId", {}).toString();
                for (size_t i = 0; i < tracks.size(); ++i)
                    if (uid.isNotEmpty() && tracks[i].trackUid == uid)
                        next.push_back ((int)i);
            }
    }
    // Keys: the source of a sidechain feeds the keyed track.
    const auto myId = track.trackId;
    for (size_t i = 0; i < tracks.size(); ++i)
    {
        bool keyed = tracks[i].instrumentSidechainSourceTrackId == myId;
        for (const auto& slot : tracks[i].effects)
            keyed = keyed || slot.sidechainSourceTrackId == myId;
        if (keyed && myId != 0)
            next.push_back ((int)i);
    }
    return next;
}
} // namespace

bool wouldCreateRoutingCycle (const S::AppState& state, juce::int64 sourceTrackId, juce::int64 targetTrackId)
{
    const int source = state.findTrackIndex (sourceTrackId);
    const int target = state.findTrackIndex (targetTrackId);
    if (source < 0 || target < 0)
        return false;
    if (source == target)
        return true;
    std::vector<bool> seen (state.tracks.size(), false);
    std::vector<int> stack{target};
    seen[(size_t)target] = true;
    while (!stack.empty())
    {
        const int at = stack.back();
        stack.pop_back();
        for (int n : successors (state, at))
        {
            if (n == source)
                return true;
            if (!seen[(size_t)n])
            {
                seen[(size_t)n] = true;
                stack.push_back (n);
            }
        }
    }
    return false;
}

namespace
{
constexpr juce::int64 firstHardwareId = -1000000;

RuleResult refuse (Rejection r) { return {false, r}; }

RuleResult checkTrackTarget (const S::AppState& state, juce::int64 sourceTrackId, juce::int64 targetId)
{
    if (state.findTrackIndex (sourceTrackId) < 0)
        return refuse (Rejection::missingNode);
    if (targetId == 0 || targetId <= firstHardwareId)
        return {};
    if (targetId < 0)
        return refuse (Rejection::incompatiblePorts);
    if (state.findTrackIndex (targetId) < 0)
        return refuse (Rejection::missingNode);
    if (targetId == sourceTrackId)
        return refuse (Rejection::selfRoute);
    if (wouldCreateRoutingCycle (state, sourceTrackId, targetId))
        return refuse (Rejection::feedbackLoop);
    return {};
}
} // namespace

RuleResult canConnectAudio (const S::AppState& state, juce::int64 sourceTrackId, juce::int64 targetId)
{
    const auto result = checkTrackTarget (state, sourceTrackId, targetId);
    if (!result.ok)
        return result;
    const auto& targets = state.tracks[(size_t)state.findTrackIndex (sourceTrackId)].effectOutputBusTargets;
    const bool present = std::find (targets.begin(), targets.end(), targetId) != targets.end()
                         || (targets.empty() && targetId == 0);
    return present ? refuse (Rejection::alreadyConnected) : RuleResult{};
}

RuleResult canConnectAux (const S::AppState& state, juce::int64 sourceTrackId, juce::int64 targetId)
{
    if (targetId > 0)
        if (const int t = state.findTrackIndex (targetId);
            t >= 0 && state.tracks[(size_t)t].type != S::TrackState::Type::Bus)
            return refuse (Rejection::auxTargetKind);
    return checkTrackTarget (state, sourceTrackId, targetId);
}

RuleResult canSetSidechain (const S::AppState& state, juce::int64 keyedTrackId, juce::int64 sourceTrackId)
{
    if (state.findTrackIndex (keyedTrackId) < 0 || state.findTrackIndex (sourceTrackId) < 0)
        return refuse (Rejection::missingNode);
    if (keyedTrackId == sourceTrackId)
        return refuse (Rejection::selfRoute);
    if (wouldCreateRoutingCycle (state, sourceTrackId, keyedTrackId))
        return refuse (Rejection::feedbackLoop);
    return {};
}

RuleResult canConnectMidi (const S::AppState& state, juce::int64 sourceTrackId, const juce::String& targetTrackUid)
{
    if (state.findTrackIndex (sourceTrackId) < 0)
        return refuse (Rejection::missingNode);
    if (targetTrackUid.isEmpty())
        return {}; // a device output
    for (const auto& t : state.tracks)
        if (t.trackUid == targetTrackUid)
        {
            if (t.trackId == sourceTrackId)
                return refuse (Rejection::selfRoute);
            return wouldCreateRoutingCycle (state, sourceTrackId, t.trackId) ? refuse (Rejection::feedbackLoop)
                                                                            : RuleResult{};
        }
    return refuse (Rejection::missingNode);
}
} // namespace Virodad::RoutingEditRules
