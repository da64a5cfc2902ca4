#pragma once

// One harmless instance of every action kind, for the collaboration sweep of
// the control API: it dispatches each kind in turn and compares the peers'
// state fingerprints.

#include "store/Action.h"

#include <juce_core/juce_core.h>

#include <vector>

namespace VirodadStore
{
class StateStore;

struct ActionProbe
{
    Action action;
    // Null for a kind the sweep may dispatch; otherwise why it must skip it.
    const char* note = nullptr;
};

// The probe of one kind: its probe values, its label and flags stamped now.
// The store supplies the current state and fresh ids; contentId names an
// existing clip chosen by the caller.
template <typename Kind>
requires isActionKind<Kind> ActionProbe makeProbeAction (StateStore& store, juce::int64 contentId);

// One probe factory per action kind, in the variant's order (201 entries).
using ProbeFactory = ActionProbe (*) (StateStore&, juce::int64);
std::vector<ProbeFactory> buildProbeActionTable();

// The probe at a variant index. Any index outside 0..200 gives an "Undo"
// probe with both flags off, noted "probe index out of range".
ActionProbe makeProbeActionAt (int kindIndex, StateStore& store, juce::int64 contentId);

inline constexpr int probeKindCount = (int)actionKindCount;
} // namespace VirodadStore
