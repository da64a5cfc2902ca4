#pragma once

// The runtime handles a singing-voice render would hold: one environment, one
// options handle, six session slots, the model files and the work buffers.
// Nothing in this build opens sessions into it; it only releases what is set.
// Owned by the shell's render state, touched by one render worker at a time.

#include <juce_core/juce_core.h>

#include <array>
#include <vector>

struct OrtApi;
struct OrtEnv;
struct OrtSessionOptions;
struct OrtSession;

namespace Virodad
{
struct SingerModelSet
{
    static constexpr int sessionSlotCount = 6;

    SingerModelSet() = default;
    // The sessions from the last slot to the first, then the options, then the
    // environment; each only when set, through the table they came from.
    ~SingerModelSet();

    const OrtApi* api = nullptr; // set together with the first handle
    OrtEnv* env = nullptr;
    OrtSessionOptions* options = nullptr;
    std::array<OrtSession*, sessionSlotCount> sessions{};
    std::array<juce::File, sessionSlotCount> modelPaths;
    std::vector<float> inputBuffer, outputBuffer;

    JUCE_DECLARE_NON_COPYABLE (SingerModelSet)
};
} // namespace Virodad
