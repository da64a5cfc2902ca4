#pragma once

#include "rack/RackIntent.h"
#include "editors/AppClipboard.h"

#include "store/Action.h"
#include "store/AppState.h"

#include <vector>

namespace Virodad
{
// The store side of a rack intent: the actions to dispatch, one undo step
// under `transaction` when it is set, and the status line to show. Intents
// the store does not take (choosers, menus, editor windows, freezing,
// preview notes, takes) plan nothing here; the shell handles those itself.
struct RackIntentPlan
{
    juce::String transaction;
    std::vector<VirodadStore::Action> actions;
    juce::String statusMessage;
    // Copies and cuts fill the clipboard; reported for the status line and tests.
    bool clipboardChanged = false;
    // A plug-in dropped on the master: the rack turns to the master afterwards.
    bool showsMasterRack = false;
    // Audio effects the shell removes one by one, highest first, after the
    // actions: each with its editor windows and its lanes (track -1: the master).
    int removalTrack = -1;
    std::vector<int> effectRemovals;
    // The instrument of removalTrack comes off through the shell's removal.
    bool removesInstrument = false;
};

// The target track of an owner: its index when inside the track list, else
// the track its id names, else (a negative index without an id) the selected
// track; -1 when none resolves (and for the master).
int resolveRackTrack (const VirodadStore::AppState& state, const Rack::RackOwner& owner, int selectedTrack);

RackIntentPlan planRackIntent (const VirodadStore::AppState& state, int selectedTrack, const Rack::RackIntent& intent,
                               AppClipboard& clipboard);

// The status line texts of mix, pan and rack output changes.
juce::String panStatusText (float pan);
juce::String gainStatusText (float gainDb);
} // namespace Virodad
