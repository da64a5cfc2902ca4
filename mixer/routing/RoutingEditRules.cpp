/*
 * Decides whether a routing edit is allowed and says why not, without changing the state. The
 * checks look up the tracks, reject self routes and duplicates, and then walk the existing
 * connections from the proposed target to see whether they lead back to the source. Two walks
 * exist: wouldCreateRoutingCycle goes by track index and includes MIDI routes, while
 * wouldCreateFeedbackLoop goes by track id and follows audio outputs and sidechain keys.
 * evaluateConnection applies the rules to two graph nodes and returns a request describing the
 * edit; outputChoices lists the possible outputs for one target.
 */
#include "mixer/routing/RoutingEditRules.h"

#include "Common/BeatsMidiOutTarget.h"
#include "Common/DrumRoutingNames.h"
#include "store/AppState.h"

#include <algorithm>
#include <limits>
#include <vector>

namespace Virodad::RoutingEditRules
{
namespace S = VirodadStore;

// Gives the text for a refused edit; Rejection::none yields an empty string.
juce::String rejectionMessage (Rejection rejection)
{
    switch (rejection)
    {
        case Rejection::nodeMissing: return "That node no longer exists";
        case Rejection::portsIncompatible: return "These ports cannot be connected";
        case Rejection::selfRoute: return "A track cannot be routed to itself";
        case Rejection::feedbackLoop: return "That route would create a feedback loop";
        case Rejection::alreadyConnected: return "Already connected";
        case Rejection::setElsewhere: return "This connection is set elsewhere";
        case Rejection::extraOutputTarget:
            return "An instrument's extra outputs can only go to Master, a bus track or an audio interface output";
        case Rejection::outputNotEnabled: return "The plugin has not enabled this output";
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
        // Only positive ids are tracks; Master, no output and hardware outputs lead nowhere
        // further. Ids of deleted tracks are dropped as well.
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
        // A bypassed router contributes no connections.
        if (slot.internalPluginId != "midi_router" || slot.bypass)
            continue;
        if (const auto* outputs = slot.state.getProperty (Virodad::RoutingKeys::outputs(), {}).getArray())
            for (const auto& output : *outputs)
            {
                // An output without an enabled flag counts as enabled, and one without a type
                // counts as type 0, the only type matched against track uids here.
                if (!(bool)output.getProperty (Virodad::RoutingKeys::enabled(), true) || (int)output.getProperty ("type", 0) != 0)
                    continue;
                const auto uid = output.getProperty (Virodad::RoutingKeys::targetId(), {}).toString();
                // Router outputs name their target by uid text, so the tracks are searched. The
                // empty test keeps an unset target from matching a track that has no uid.
                for (size_t i = 0; i < tracks.size(); ++i)
                    if (uid.isNotEmpty() && tracks[i].trackUid == uid)
                        next.push_back ((int)i);
            }
    }
    // A drum track's pattern played into another track, read as the engine reads it.
    if (track.type == S::TrackState::Type::Drums)
    {
        const auto out = readBeatsMidiOutTarget (track.beatsEngineState);
        if (out.kind == BeatsMidiOutTarget::track && out.isSet())
            for (size_t i = 0; i < tracks.size(); ++i)
                if (tracks[i].trackUid == out.targetId)
                    next.push_back ((int)i);
    }
    // Keys: the source of a sidechain feeds the keyed track.
    const auto myId = track.trackId;
    // Keys are stored on the track that receives them, so finding whom this track feeds means
    // scanning all tracks.
    for (size_t i = 0; i < tracks.size(); ++i)
    {
        bool keyed = tracks[i].instrumentSidechainSourceTrackId == myId;
        for (const auto& slot : tracks[i].effects)
            keyed = keyed || slot.sidechainSourceTrackId == myId;
        // With an id of 0, a track whose key source is 0 would look keyed by this one, hence the
        // test on myId.
        if (keyed && myId != 0)
            next.push_back ((int)i);
    }
    return next;
}
} // namespace

// A route from source to target closes a loop exactly when target already reaches source. With A
// feeding B and B feeding C, asking for C to A starts at A, finds B, then C, and returns true.
// Unknown ids give false, so a caller has to report missing tracks itself.
bool wouldCreateRoutingCycle (const S::AppState& state, juce::int64 sourceTrackId, juce::int64 targetTrackId)
{
    const int source = state.findTrackIndex (sourceTrackId);
    const int target = state.findTrackIndex (targetTrackId);
    if (source < 0 || target < 0)
        return false;
    if (source == target)
        return true;
    // Marking tracks when they are pushed means each is expanded once, so the walk ends even if
    // the state already holds a loop.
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
// Pairs the refusal flag with its reason, so no check can refuse without giving one.
CheckResult refuse (Rejection r) { return {false, r}; }

// The pointer refers into state.tracks and holds only while that list is unchanged; an unknown id
// gives null.
const S::TrackState* findTrack (const S::AppState& state, juce::int64 id)
{
    const int i = state.findTrackIndex (id);
    return i < 0 ? nullptr : &state.tracks[(size_t)i];
}

// An empty target list stands for Master, so target 0 is connected both for {} and for {0}.
bool mainOutputConnected (const S::TrackState& t, juce::int64 target)
{
    const auto& list = t.effectOutputBusTargets;
    return std::find (list.begin(), list.end(), target) != list.end() || (list.empty() && target == 0);
}

// Adds track targets only: values that give no id, and ids of 0 or below, are passed over.
void appendIdList (const juce::var& list, std::vector<juce::int64>& out)
{
    if (const auto* ids = list.getArray())
        for (const auto& v : *ids)
            if (const auto id = Virodad::routeTargetId (v); id && *id > 0)
                out.push_back (*id);
}

// Accepts an array of lists or an object whose property values are lists: [[3], [4, 5]] adds 3, 4
// and 5. Property names are ignored, and any other value adds nothing.
void appendListOfLists (const juce::var& value, std::vector<juce::int64>& out)
{
    if (const auto* lists = value.getArray())
        for (const auto& l : *lists)
            appendIdList (l, out);
    else if (auto* obj = value.getDynamicObject())
        for (const auto& p : obj->getProperties())
            appendIdList (p.value, out);
}
} // namespace

// Appends the track ids reached through drum, voice, group, extra instrument and audio router
// outputs. The main outputs are not included, so wouldCreateFeedbackLoop adds them separately. The
// vector is not cleared and duplicates stay in.
void collectOutputTargets (const S::TrackState& track, std::vector<juce::int64>& targets)
{
    if (track.beatsEngineState.isObject())
        appendListOfLists (track.beatsEngineState.getProperty (Virodad::RoutingKeys::drumOutputTargets(), {}), targets);
    if (track.internalInstrumentState.isObject())
    {
        appendListOfLists (track.internalInstrumentState.getProperty (Virodad::RoutingKeys::voiceOutputTargets(), {}), targets);
        appendListOfLists (track.internalInstrumentState.getProperty (Virodad::RoutingKeys::groupOutputTargets(), {}), targets);
    }
    for (const auto& aux : track.instrumentAuxOutputTargets)
        for (auto id : aux)
            if (id > 0)
                targets.push_back (id);
    // Every router output counts, whichever scene it belongs to.
    for (const auto& fx : track.effects)
        if (fx.isInternal && fx.internalPluginId == "audio_router" && fx.internalState.isObject())
            if (const auto* outputs = fx.internalState.getProperty (Virodad::RoutingKeys::outputs(), {}).getArray())
                for (const auto& o : *outputs)
                    if ((bool)o.getProperty (Virodad::RoutingKeys::enabled(), true))
                        if (const auto id = Virodad::routeTargetId (o.getProperty (Virodad::RoutingKeys::targetId(), {}));
                            id && *id > 0)
                            targets.push_back (*id);
}

// Lists (source, keyed track) pairs, in the direction the key signal flows. A track keyed from
// itself adds no pair, and the same pair can occur more than once.
std::vector<std::pair<juce::int64, juce::int64>> sidechainDependencies (const S::AppState& state)
{
    std::vector<std::pair<juce::int64, juce::int64>> pairs;
    for (const auto& t : state.tracks)
    {
        if (t.instrumentSidechainSourceTrackId > 0 && t.instrumentSidechainSourceTrackId != t.trackId)
            pairs.emplace_back (t.instrumentSidechainSourceTrackId, t.trackId);
        for (const auto& fx : t.effects)
            if (fx.sidechainSourceTrackId > 0 && fx.sidechainSourceTrackId != t.trackId)
                pairs.emplace_back (fx.sidechainSourceTrackId, t.trackId);
    }
    return pairs;
}

// Walks from the target along main outputs, the targets from collectOutputTargets and sidechain
// keys until it meets the source. If 5 outputs to 7 and 7 keys 9, then asking for 9 to 5 visits 5,
// 7 and 9 and returns true. Equal ids give true at once; a target of 0 or below can't lead back
// and gives false.
bool wouldCreateFeedbackLoop (const S::AppState& state, juce::int64 sourceTrackId, juce::int64 targetTrackId)
{
    if (targetTrackId <= 0)
        return false;
    // Built once per query, since it scans all tracks and their effects.
    const auto keys = sidechainDependencies (state);
    std::vector<juce::int64> stack{targetTrackId};
    std::vector<juce::int64> visited;
    std::vector<juce::int64> more;
    while (!stack.empty())
    {
        const auto id = stack.back();
        stack.pop_back();
        if (id <= 0)
            continue;
        if (id == sourceTrackId)
            return true;
        // Without this test a loop already in the state would keep the walk going forever.
        if (std::find (visited.begin(), visited.end(), id) != visited.end())
            continue;
        visited.push_back (id);
        if (const auto* t = findTrack (state, id))
        {
            for (auto target : t->effectOutputBusTargets)
                if (target > 0)
                    stack.push_back (target);
            // collectOutputTargets appends, so the reused buffer has to be emptied for each track.
            more.clear();
            collectOutputTargets (*t, more);
            stack.insert (stack.end(), more.begin(), more.end());
        }
        for (const auto& [from, keyed] : keys)
            if (from == id)
                stack.push_back (keyed);
    }
    return false;
}

// The order of tests decides which reason is reported. -1, no output, is accepted as soon as the
// source track is found, even if it is already set. Master and hardware ids skip the track lookup
// and can fail only as already connected.
CheckResult checkMainOutputTarget (const S::AppState& state, juce::int64 trackId, juce::int64 targetId)
{
    const auto* t = findTrack (state, trackId);
    if (t == nullptr)
        return refuse (Rejection::nodeMissing);
    if (targetId == -1)
        return {};
    if (targetId == trackId)
        return refuse (Rejection::selfRoute);
    if (targetId > 0 && findTrack (state, targetId) == nullptr)
        return refuse (Rejection::nodeMissing);
    if (mainOutputConnected (*t, targetId))
        return refuse (Rejection::alreadyConnected);
    if (wouldCreateFeedbackLoop (state, trackId, targetId))
        return refuse (Rejection::feedbackLoop);
    return {};
}

// The stored lists may be fewer than the plugin's outputs; an index beyond them is simply not
// connected. Unlike the main output, an empty list here does not stand for Master.
bool isAuxOutputConnected (const S::TrackState& track, int auxIndex, juce::int64 targetId)
{
    if (auxIndex < 0 || auxIndex >= (int)track.instrumentAuxOutputTargets.size())
        return false;
    const auto& list = track.instrumentAuxOutputTargets[(size_t)auxIndex];
    return std::find (list.begin(), list.end(), targetId) != list.end();
}

// Stricter than the main output check: -1 is refused, and a positive id must name a bus. Master
// and hardware ids pass the type test because they are not tracks.
CheckResult checkAuxOutputTarget (const S::AppState& state, juce::int64 trackId, int auxIndex, juce::int64 targetId)
{
    const auto* t = findTrack (state, trackId);
    if (t == nullptr)
        return refuse (Rejection::nodeMissing);
    if (auxIndex < 0 || targetId == -1)
        return refuse (Rejection::portsIncompatible);
    if (targetId == trackId)
        return refuse (Rejection::selfRoute);
    if (targetId > 0)
    {
        const auto* target = findTrack (state, targetId);
        if (target == nullptr)
            return refuse (Rejection::nodeMissing);
        if (target->type != S::TrackState::Type::Bus)
            return refuse (Rejection::extraOutputTarget);
    }
    if (isAuxOutputConnected (*t, auxIndex, targetId))
        return refuse (Rejection::alreadyConnected);
    // A bus can itself lead back to this track, so the loop test is still needed after the type
    // test.
    if (wouldCreateFeedbackLoop (state, trackId, targetId))
        return refuse (Rejection::feedbackLoop);
    return {};
}

// Carries only the reason and leaves the other fields at their defaults; evaluateConnection also
// starts its working request from it, with Rejection::none.
ConnectionRequest rejectedRequest (Rejection rejection)
{
    ConnectionRequest r;
    r.rejection = rejection;
    return r;
}

// The port is the one on the target node; the source always connects from its output. Nodes come
// from the snapshot, while the loop and duplicate tests read the state. The result describes what
// to do, and nothing is applied here.
ConnectionRequest evaluateConnection (const S::AppState& state, const RoutingGraph::Snapshot& snapshot,
                                      const juce::String& sourceNodeId, const juce::String& targetNodeId,
                                      RoutingGraph::PortKind port)
{
    using namespace RoutingGraph;
    using Kind = ConnectionRequest::Kind;
    const auto* source = snapshot.findNode (sourceNodeId);
    const auto* target = snapshot.findNode (targetNodeId);
    if (source == nullptr || target == nullptr)
        return rejectedRequest (Rejection::nodeMissing);
    // An output can't receive a connection, so it is refused even if the target has one.
    if (port == PortKind::output || !hasPort (*source, PortKind::output) || !hasPort (*target, port))
        return rejectedRequest (Rejection::portsIncompatible);

    auto request = rejectedRequest (Rejection::none);
    const bool targetIsTrack = target->kind == NodeKind::track || target->kind == NodeKind::bus;
    if (targetIsTrack)
    {
        request.targetTrackId = target->trackId;
        request.targetTrackIndex = target->trackIndex;
    }
    // Returns a copy of the request as it stands, so fields belonging to the kind must be filled
    // in before the call.
    auto become = [&request] (Kind kind) {
        request.kind = kind;
        request.rejection = Rejection::none;
        return request;
    };
    const auto incompatible = rejectedRequest (Rejection::portsIncompatible);

    switch (source->kind)
    {
        case NodeKind::master:
            if (port == PortKind::audioIn && target->kind == NodeKind::hardwareOutput)
            {
                // Hardware ids count downwards: an id two below the first one gives index 2. A
                // result outside the int range becomes -1.
                const auto n = firstHardwareOutputId - outputTargetIdOf (*target);
                request.hardwareOutputIndex = n >= 0 && n <= std::numeric_limits<std::int32_t>::max() ? (int)n : -1;
                return become (Kind::masterOutput);
            }
            return incompatible;
        // Inputs lead to picker requests; no source track id is filled in and no loop test is made
        // for them.
        case NodeKind::midiInput:
            return port == PortKind::midiIn && target->kind == NodeKind::track ? become (Kind::midiInputPicker)
                                                                               : incompatible;
        case NodeKind::audioInput:
            if (port == PortKind::audioIn && target->kind == NodeKind::track && target->trackType == 1)
                return become (Kind::audioInputPicker);
            if (port == PortKind::key && targetIsTrack)
                return become (Kind::sidechainInputPicker);
            return incompatible;
        case NodeKind::track:
        case NodeKind::bus:
        {
            request.sourceTrackId = source->trackId;
            // The excluded kinds have no place as an audio destination; for the others the node is
            // turned into a target id and judged like a main output edit.
            if (port == PortKind::audioIn && target->kind != NodeKind::audioInput
                && target->kind != NodeKind::midiInput && target->kind != NodeKind::midiOutput)
            {
                const auto t = outputTargetIdOf (*target);
                const auto check = checkMainOutputTarget (state, source->trackId, t);
                if (!check.allowed)
                    return rejectedRequest (check.rejection);
                request.outputTargetId = t;
                return become (Kind::audioRoute);
            }
            if (port == PortKind::midiIn && target->kind == NodeKind::midiOutput)
            {
                // Takes all text after the first colon, so "a:b:c" gives "b:c" and colons inside
                // the device id survive.
                request.midiDeviceId = target->id.fromFirstOccurrenceOf (":", false, false);
                request.midiDeviceName = target->label;
                return become (Kind::midiRoute);
            }
            if (port == PortKind::midiIn && target->kind == NodeKind::track)
            {
                if (target->trackId == source->trackId)
                    return rejectedRequest (Rejection::selfRoute);
                // The uid is read from the state, and a node whose track is no longer there is
                // refused.
                const auto* t = findTrack (state, target->trackId);
                if (t == nullptr)
                    return rejectedRequest (Rejection::nodeMissing);
                request.midiTargetUid = t->trackUid;
                return become (Kind::midiRoute);
            }
            if (port == PortKind::key && targetIsTrack)
            {
                if (target->trackId == source->trackId)
                    return rejectedRequest (Rejection::selfRoute);
                // The key signal flows from source to target, so it can close a loop just as an
                // audio route can.
                if (wouldCreateFeedbackLoop (state, source->trackId, target->trackId))
                    return rejectedRequest (Rejection::feedbackLoop);
                return become (Kind::sidechainRoute);
            }
            return incompatible;
        }
        default: return incompatible;
    }
}

// Lists the main output first and then the extra outputs in the order given, each marked as
// connected, available or refused with a reason. An unknown track gives an empty list.
std::vector<OutputChoice> outputChoices (const S::AppState& state, juce::int64 trackId, juce::int64 targetId,
                                         const std::vector<AuxOutputInfo>& auxOutputs)
{
    const auto* t = findTrack (state, trackId);
    if (t == nullptr)
        return {};
    std::vector<OutputChoice> choices;
    OutputChoice main;
    // -1 stands for the main output here, since extra outputs use indices from 0.
    main.output = -1;
    main.label = "Main output";
    main.connected = mainOutputConnected (*t, targetId);
    // The check runs only for unconnected outputs; otherwise a connected one would be listed as
    // refused with "Already connected".
    if (!main.connected)
        main.rejection = checkMainOutputTarget (state, trackId, targetId).rejection;
    choices.push_back (main);
    for (const auto& aux : auxOutputs)
    {
        OutputChoice c;
        c.output = aux.index;
        // The main output counts as the first, so an unnamed extra output with index 0 is called
        // "Output 2".
        c.label = aux.name.isNotEmpty() ? aux.name : "Output " + juce::String (aux.index + 2);
        c.connected = isAuxOutputConnected (*t, aux.index, targetId);
        // A disabled output is reported as such before its target is looked at.
        if (!c.connected)
            c.rejection = aux.enabled ? checkAuxOutputTarget (state, trackId, aux.index, targetId).rejection
                                      : Rejection::outputNotEnabled;
        choices.push_back (c);
    }
    return choices;
}

// The keyed track comes first in the parameters, but the signal runs from sourceTrackId to
// keyedTrackId, so the two are swapped for the loop test. That test includes MIDI routes.
CheckResult canSetSidechain (const S::AppState& state, juce::int64 keyedTrackId, juce::int64 sourceTrackId)
{
    if (findTrack (state, keyedTrackId) == nullptr || findTrack (state, sourceTrackId) == nullptr)
        return refuse (Rejection::nodeMissing);
    if (keyedTrackId == sourceTrackId)
        return refuse (Rejection::selfRoute);
    if (wouldCreateRoutingCycle (state, sourceTrackId, keyedTrackId))
        return refuse (Rejection::feedbackLoop);
    return {};
}

// MIDI targets are named by uid while the loop test needs track ids, so the matching track is
// looked up first. The first match decides, and a uid that no track has is reported as a missing
// node.
CheckResult canConnectMidi (const S::AppState& state, juce::int64 sourceTrackId, const juce::String& targetTrackUid)
{
    if (findTrack (state, sourceTrackId) == nullptr)
        return refuse (Rejection::nodeMissing);
    // Accepted without a loop test, because a device output leads to no track.
    if (targetTrackUid.isEmpty())
        return {}; // a device output
    for (const auto& t : state.tracks)
        if (t.trackUid == targetTrackUid)
        {
            if (t.trackId == sourceTrackId)
                return refuse (Rejection::selfRoute);
            return wouldCreateRoutingCycle (state, sourceTrackId, t.trackId) ? refuse (Rejection::feedbackLoop)
                                                                            : CheckResult{};
        }
    return refuse (Rejection::nodeMissing);
}
} // namespace Virodad::RoutingEditRules
