#pragma once

#include <juce_core/juce_core.h>

#include <cstdint>
#include <functional>

class HostAudioProcessor;

namespace Virodad
{
// Renders one track of the song offline (soloed, plug-ins non-realtime) and
// writes its signal after the effect chain, without the track's own plug-in
// delay, to a 32-bit float stereo WAV file. The song and a 2-second tail are
// held in memory and written once the engine has been given back; the file
// goes beside the target under a temporary name and replaces it only when
// complete, so a cancelled or failed freeze leaves no partial file.
// lengthSeconds is 0 on failure. Blocks the calling (worker) thread.
bool renderTrackFreezeToWavFile (HostAudioProcessor& engine, int trackIndex, const juce::File& file,
                                 const std::function<bool (double)>& progress, juce::String& errorMessage,
                                 double& lengthSeconds);

// Samples of a freeze render, at most (4 GiB of float stereo samples).
inline constexpr int64_t maxFreezeSamples = 536870912;
} // namespace Virodad
