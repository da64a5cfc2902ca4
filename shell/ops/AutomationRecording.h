#pragma once

// Knob moves that become automation. While a take records, values gather in
// a buffer per (track, target) with the recorder's thinning and become one
// undo step "Record automation" at the stop; while playing without a take,
// the live writer's passes land in the store one undo step each. Message thread.

#include "shell/AutomationWriteEngine.h"
#include "store/StateStore.h"

#include <map>
#include <vector>

namespace Virodad
{
class AutomationRecordBuffer
{
public:
    static constexpr double samePositionBeats = 1.0 / 960.0;
    static constexpr double thinningBeats = 1.0 / 240.0;
    static constexpr float thinningValue = 0.001f;

    // False when thinning folded the value into the last point.
    bool add (int trackIndex, const juce::String& targetId, double beat, float value);
    void clear() { entries.clear(); }
    bool isEmpty() const noexcept { return entries.empty(); }
    // Lane ranges replaced and lanes shown, one undo step; false when nothing was written.
    bool commit (VirodadStore::StateStore& store);

    using Key = std::pair<int, juce::String>;
    const std::map<Key, std::vector<VirodadStore::AutomationPointState>>& getEntries() const noexcept { return entries; }

private:
    std::map<Key, std::vector<VirodadStore::AutomationPointState>> entries;
};

// One finished live pass: the lane's range replaced and the lane shown, one undo step.
void commitLiveAutomationPass (VirodadStore::StateStore& store, const AutomationWriteEngine::Commit& pass);
} // namespace Virodad
