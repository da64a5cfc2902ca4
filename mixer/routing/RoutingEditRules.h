#pragma once

#include "mixer/routing/RoutingGraph.h"

#include <juce_core/juce_core.h>

namespace VirodadStore
{
struct AppState;
struct TrackState;
} // namespace VirodadStore

// Whether a route drawn in the mixer or the routing graph may be made, why
// not, and what an allowed wire means. The signal-flow graph joins tracks by
// their audio outputs, instrument extra outputs, router outputs and sidechain
// keys, so a route that closes a loop through any of them is refused. Pure
// functions of the state and snapshot; message thread.
namespace Virodad::RoutingEditRules
{
enum class Rejection : std::int32_t
{
    none = 0,
    nodeMissing = 1,
    portsIncompatible = 2,
    selfRoute = 3,
    feedbackLoop = 4,
    alreadyConnected = 5,
    setElsewhere = 6,
    extraOutputTarget = 7,
    outputNotEnabled = 8
};

struct CheckResult
{
    bool allowed = true;
    Rejection rejection = Rejection::none;
};

struct ConnectionRequest
{
    enum class Kind : std::int32_t
    {
        rejected = 0,
        audioRoute = 1,
        midiRoute = 2,
        sidechainRoute = 3,
        masterOutput = 4,
        midiInputPicker = 5,
        audioInputPicker = 6,
        sidechainInputPicker = 7
    };

    Kind kind = Kind::rejected;
    Rejection rejection = Rejection::none;
    juce::int64 sourceTrackId = 0;
    juce::int64 targetTrackId = 0;
    std::int32_t targetTrackIndex = -1;
    juce::int64 outputTargetId = 0;
    juce::String midiTargetUid;
    juce::String midiDeviceId;
    juce::String midiDeviceName;
    std::int32_t hardwareOutputIndex = -1;
};

// One extra output bus of a track's instrument; index 0 is its second output.
struct AuxOutputInfo
{
    std::int32_t index = 0;
    juce::String name;
    bool enabled = true;
};

// One line of the "Which output?" menu.
struct OutputChoice
{
    std::int32_t output = -1; // -1 the main output, else an aux index
    juce::String label;
    bool connected = false;
    Rejection rejection = Rejection::none;
};

juce::String rejectionMessage (Rejection rejection);

CheckResult checkMainOutputTarget (const VirodadStore::AppState& state, juce::int64 trackId, juce::int64 targetId);
CheckResult checkAuxOutputTarget (const VirodadStore::AppState& state, juce::int64 trackId, int auxIndex,
                                  juce::int64 targetId);
bool isAuxOutputConnected (const VirodadStore::TrackState& track, int auxIndex, juce::int64 targetId);
// True when audio from the target can already reach the source (MIDI routes never count).
bool wouldCreateFeedbackLoop (const VirodadStore::AppState& state, juce::int64 sourceTrackId, juce::int64 targetTrackId);
// (source track id, keyed track id) for every track-to-track key.
std::vector<std::pair<juce::int64, juce::int64>> sidechainDependencies (const VirodadStore::AppState& state);
// Every output target of the track other than its main outputs.
void collectOutputTargets (const VirodadStore::TrackState& track, std::vector<juce::int64>& targets);
ConnectionRequest evaluateConnection (const VirodadStore::AppState& state, const RoutingGraph::Snapshot& snapshot,
                                      const juce::String& sourceNodeId, const juce::String& targetNodeId,
                                      RoutingGraph::PortKind targetPort);
ConnectionRequest rejectedRequest (Rejection rejection);
std::vector<OutputChoice> outputChoices (const VirodadStore::AppState& state, juce::int64 trackId, juce::int64 targetId,
                                         const std::vector<AuxOutputInfo>& auxOutputs);

// The mixer's stricter test: also counts MIDI router routes and drum patterns
// played into tracks, so its menus and keys never close a circle of MIDI either.
bool wouldCreateRoutingCycle (const VirodadStore::AppState& state, juce::int64 sourceTrackId,
                              juce::int64 targetTrackId);
CheckResult canSetSidechain (const VirodadStore::AppState& state, juce::int64 keyedTrackId, juce::int64 sourceTrackId);
// A MIDI route from the source track to the track with that uid (empty: a device).
CheckResult canConnectMidi (const VirodadStore::AppState& state, juce::int64 sourceTrackId,
                            const juce::String& targetTrackUid);
} // namespace Virodad::RoutingEditRules
