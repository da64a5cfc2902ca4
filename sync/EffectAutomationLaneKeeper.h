#pragma once

#include "engine/HostAudioProcessor.h"
#include "store/StateStore.h"

#include <functional>
#include <vector>

namespace VirodadStore
{
// Keeps automation lane ids ("effect:<slot>:<param>", "master_effect:...",
// "midi_effect:...") in step when effect slots are inserted, moved or
// removed, and lists and clears the lanes of an effect that goes. Reads the
// lanes from the engine; changes them only through undoable store actions.
// Message thread.
class EffectAutomationLaneKeeper
{
public:
    struct LaneRef
    {
        juce::String parameterId;
        juce::String displayName;
        juce::int64 pointCount = 0;
        juce::int64 contentId = 0; // 0: a lane of the track or the master
        juce::String clipName;
    };

    EffectAutomationLaneKeeper (HostAudioProcessor& engine, StateStore& store);

    std::function<juce::String (int trackIndex, const juce::String& parameterId)> describeParameter;

    std::vector<LaneRef> collectLanes (int trackIndex,
                                       const std::function<bool (const AutomationLane&)>& predicate) const;
    static juce::String describeLanes (const std::vector<LaneRef>& lanes);
    void clearLanes (int trackIndex, const std::vector<LaneRef>& lanes,
                     const std::function<bool (const AutomationLane&)>& clipPredicate);

    void shiftEffectLanesOnInsert (int trackIndex, int firstSlot, int count);
    void moveEffectLanes (int trackIndex, int fromSlot, int toSlot);
    void shiftEffectLanesOnRemove (int trackIndex, int removedSlot);
    void shiftMidiEffectLanesOnInsert (int trackIndex, int firstSlot, int count);
    void moveMidiEffectLanes (int trackIndex, int fromSlot, int toSlot);
    void shiftMidiEffectLanesOnRemove (int trackIndex, int removedSlot);

    // The slot an id names after `prefix`, or -1.
    static int parseSlotIndex (const juce::String& prefix, const juce::String& id);

private:
    struct Rename
    {
        int slot;
        juce::String from, to;
    };

    void renumberAfterInsert (int trackIndex, int firstSlot, int count, const juce::String& prefix);
    void renumberAfterMove (int trackIndex, int from, int to, const juce::String& prefix);
    void renumberAfterRemove (int trackIndex, int removedSlot, const juce::String& prefix);

    // Track or master lane ids, and the ids of the track's notes-clip lanes by clip.
    std::vector<juce::String> laneIds (int trackIndex) const;
    std::vector<std::pair<juce::int64, std::vector<juce::String>>> clipLaneIds (int trackIndex) const;
    // Renames the track's (or master's) lanes, then its clips' lanes, with the
    // pairs made for each id list.
    using PairMaker = std::function<std::vector<Rename> (const std::vector<juce::String>&)>;
    void renumber (int trackIndex, const PairMaker& pairsFor);

    HostAudioProcessor& engine;
    StateStore& store;
};
} // namespace VirodadStore
