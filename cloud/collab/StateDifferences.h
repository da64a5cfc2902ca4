#pragma once

// Inverses of edits, derived from the states before and after rather than
// written per action kind: whole clips and seven track properties. The checks
// are three-way: a value is put back only when nobody changed it since.

#include "store/Action.h"
#include "store/AppState.h"

#include <optional>
#include <vector>

namespace VirodadCollab
{
enum class TrackProperty
{
    volume = 0,
    pan = 1,
    name = 2,
    inputGain = 3,
    delayOffset = 4,
    midiPlaybackOffset = 5,
    color = 6
};

struct TrackPropertyChange
{
    juce::int64 trackId = 0;
    TrackProperty kind = TrackProperty::volume;
    float floatBefore = 0.0f, floatAfter = 0.0f;
    int intBefore = 0, intAfter = 0;
    juce::String textBefore, textAfter;
};

enum class Direction
{
    redo = 0,
    undo = 1
};

bool contentsEqualIgnoringSelection (const VirodadStore::ContentState& a, const VirodadStore::ContentState& b);
bool documentsEqual (const VirodadStore::AppState& a, const VirodadStore::AppState& b);

std::optional<VirodadStore::Action> contentRestoreAction (const VirodadStore::AppState& target, const VirodadStore::AppState& current,
                                                          juce::int64 id, bool ignoreSelection);
std::vector<VirodadStore::Action> contentRestoreActions (const VirodadStore::AppState& target, const VirodadStore::AppState& current);

std::vector<TrackPropertyChange> diffTrackProperties (const VirodadStore::AppState& before, const VirodadStore::AppState& after);
std::optional<VirodadStore::Action> trackChangeAction (const TrackPropertyChange& change, const VirodadStore::AppState& state,
                                                       Direction direction);
std::optional<std::vector<VirodadStore::Action>> trackChangeActions (const std::vector<TrackPropertyChange>& changes,
                                                                     const VirodadStore::AppState& state, Direction direction);

bool jsonValuesEqual (const juce::var& a, const juce::var& b);
std::optional<VirodadStore::ContentState> mergeContentThreeWay (const VirodadStore::ContentState& target,
                                                                const VirodadStore::ContentState& base,
                                                                const VirodadStore::ContentState& current);
std::optional<std::vector<VirodadStore::Action>> checkContentActions (const std::vector<VirodadStore::Action>& apply,
                                                                      const std::vector<VirodadStore::Action>& expected,
                                                                      const VirodadStore::AppState& state);

struct PendingSend;
// Fills the entry's inverse of one sent edit: the clip actions both ways, the
// track changes, and whether they turn after back into before exactly.
void captureInverse (PendingSend& entry, const VirodadStore::AppState& before, const VirodadStore::AppState& after);
} // namespace VirodadCollab
