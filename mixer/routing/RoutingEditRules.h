#pragma once

#include <juce_core/juce_core.h>

namespace VirodadStore
{
struct AppState;
}

// Whether a route drawn in the mixer or the routing graph may be made. The
// signal-flow graph joins tracks by their audio outputs, instrument extra
// outputs, sidechain keys and MIDI router outputs, so a route that closes a
// loop through any of them is refused. Pure functions of the state.
namespace Virodad::RoutingEditRules
{
enum class Rejection
{
    none = 0,
    missingNode = 1,
    incompatiblePorts = 2,
    selfRoute = 3,
    feedbackLoop = 4,
    alreadyConnected = 5,
    auxTargetKind = 7
};

struct RuleResult
{
    bool ok = true;
    Rejection rejection = Rejection::none;
};

juce::String rejectionMessage (Rejection rejection);

// True when a new edge from the source track to the target track would let
// the target reach the source again.
bool wouldCreateRoutingCycle (const VirodadStore::AppState& state, juce::int64 sourceTrackId,
                              juce::int64 targetTrackId);

// Target ids: 0 the master, a positive track id, -1000000 - n hardware output n.
RuleResult canConnectAudio (const VirodadStore::AppState& state, juce::int64 sourceTrackId, juce::int64 targetId);
RuleResult canConnectAux (const VirodadStore::AppState& state, juce::int64 sourceTrackId, juce::int64 targetId);
// The key signal flows from the source track into the keyed track.
RuleResult canSetSidechain (const VirodadStore::AppState& state, juce::int64 keyedTrackId, juce::int64 sourceTrackId);
// A MIDI route from the source track to the track with that uid.
RuleResult canConnectMidi (const VirodadStore::AppState& state, juce::int64 sourceTrackId,
                           const juce::String& targetTrackUid);
} // namespace Virodad::RoutingEditRules
