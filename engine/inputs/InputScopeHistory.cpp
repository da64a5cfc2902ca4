/*
 * Reads one input's meter history, or fills in default entries, at most historyLength, when the
 * input is out of range.
 */
#include "engine/HostAudioProcessor.h"

#include <algorithm>

void HostAudioProcessor::readInputScopeHistory (int input, int n, std::vector<InputHistoryEntry>& out) const
{
    if (input >= 0 && input < EngineMeterBank::maxInputs)
        meterBank.readInputHistory (input, n, out);
    else
        out.assign ((size_t)std::clamp (n, 0, EngineMeterBank::historyLength), InputHistoryEntry{});
}
