#pragma once

// The rows of the system meters' CPU breakdown: what each track's instrument
// and effect slots, the master chain and the control server's connections
// take of the audio block's real time. Message thread.

#include "widgets/SystemMeters.h"

#include <utility>
#include <vector>

class HostAudioProcessor;

namespace VirodadStore
{
struct AppState;
}

namespace Virodad
{
// Largest first, at most 24 rows, each fraction within 0..1; the total is
// the kept rows' sum, within 0..1.
CpuBreakdownSnapshot rankCpuBreakdown (std::vector<CpuBreakdownSnapshot::Entry> entries);

// `connectionLoads` are the control server's shares by name (none without a server).
CpuBreakdownSnapshot gatherCpuBreakdown (HostAudioProcessor& engine, const VirodadStore::AppState& state,
                                         const std::vector<std::pair<juce::String, float>>& connectionLoads);
} // namespace Virodad
