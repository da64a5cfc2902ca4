#pragma once

// Freezing tracks: which requested tracks can freeze, the signature of
// everything that shapes a freeze render (so a view can tell a stale freeze),
// the render of a job's tracks one after another on a worker thread, and the
// store steps of a finished freeze or an unfreeze, each one undo step.

#include "engine/HostAudioProcessor.h"
#include "store/StateStore.h"

#include <functional>
#include <map>
#include <vector>

namespace Virodad
{
// Valid, not a bus, each once, in request order.
std::vector<int> collectFreezableTrackIndices (const VirodadStore::AppState& state, const std::vector<int>& requested);
// A live audio input (ids -1000 - channel) keys the instrument or an effect.
bool isKeyedByLiveInput (const VirodadStore::TrackState& track);
// 0 for an index out of range.
juce::int64 computeFreezeSignature (const VirodadStore::AppState& state, int trackIndex);

// 0 not frozen, 1 frozen and current, 2 frozen and stale; a frozen track's
// answer is kept for 500 ms.
class FreezeStatusCache
{
public:
    int statusOf (const VirodadStore::AppState& state, int trackIndex, juce::uint32 nowMs);

private:
    struct Entry
    {
        juce::uint32 checkedMs = 0;
        int status = 0;
    };
    std::map<int, Entry> entries;
};

struct FreezeItem
{
    int trackIndex = 0;
    juce::String trackName;
    juce::File file;
    double sampleRate = 0.0, lengthSeconds = 0.0;
    bool rendered = false;
};

// The worker's loop over a job's items: the first failure ends it. `report`
// gets the status text and the job's progress 0..1; `shouldExit` cancels.
bool renderFreezeItems (HostAudioProcessor& engine, std::vector<FreezeItem>& items,
                        const std::function<bool()>& shouldExit,
                        const std::function<void (const juce::String&, double)>& report, juce::String& errorText);

// One undo step "Freeze track(s)" with every item's file and the current signature.
void applyFreezeResults (VirodadStore::StateStore& store, const std::vector<FreezeItem>& items);
// One undo step "Unfreeze track(s)" for the frozen ones; false when none was frozen.
bool unfreezeTracks (VirodadStore::StateStore& store, const std::vector<int>& requested);
} // namespace Virodad
