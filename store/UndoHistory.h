#pragma once

// Decisions the undo history takes about states and actions, kept apart from
// the store so that they can be tested on plain values.

#include "store/ActionFwd.h"
#include "store/AppState.h"

#include <cstdint>
#include <unordered_set>

namespace VirodadStore
{
// Whether two actions of the same kind edit the same thing, so that the second
// may fold into the entry of the first. Kinds that are not merge-capable give false.
bool actionsShareMergeTarget (const Action& newest, const Action& incoming);

// Project, tracks, clips or controller mappings differ (record equality).
bool documentPartsDiffer (const AppState& a, const AppState& b);

// The state holds what was saved: the document parts and project metadata are
// equal, clip selection flags and selected notes aside.
bool matchesSavedDocument (const AppState& state, const AppState& saved);

// A running estimate of the heap that states hold. Shared blocks (texts, JSON
// values, automation point lists) are counted once, by the first state that
// reaches them, for as long as this object lives.
class StateMemoryEstimate
{
public:
    void addState (const AppState& state);
    void addBytes (juce::uint64 bytes) noexcept { total += bytes; }
    juce::uint64 getTotal() const noexcept { return total; }

private:
    bool isNewBlock (const void* block);
    void addText (const juce::String& text);
    void addVar (const juce::var& value);
    template <typename Element> void addList (const std::vector<Element>& list);
    void addEffectSlot (const EffectSlotState& slot);
    void addMidiEffectSlot (const MidiEffectSlotState& slot);
    void addLane (const AutomationLaneState& lane);
    void addTrack (const TrackState& track);
    void addContent (const ContentState& content);

    juce::uint64 total = 0;
    std::unordered_set<const void*> counted;
};
} // namespace VirodadStore
