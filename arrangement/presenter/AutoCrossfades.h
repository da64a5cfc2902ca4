#pragma once

// The automatic crossfades of overlapping sample clips on one track: pure
// computation, the presenter dispatches the changes.

#include <cstdint>
#include <vector>

namespace Virodad::Arrangement
{
struct ClipFadeInput
{
    int64_t contentId = 0;
    double startBeat = 0.0;
    double lengthBeats = 0.0;
    double fadeInBeats = 0.0;
    double fadeOutBeats = 0.0;
    bool isSample = false;
    bool fadeInIsAuto = false;
    bool fadeOutIsAuto = false;
    bool fadeInUserSized = false;
    bool fadeOutUserSized = false;
};

struct ClipFadeChange
{
    int64_t contentId = 0;
    double fadeInBeats = 0.0;
    double fadeOutBeats = 0.0;
    bool fadeInIsAuto = false;
    bool fadeOutIsAuto = false;
    bool fadeInUserSized = false;
    bool fadeOutUserSized = false;
};

// Only clips whose fades or flags move are reported.
std::vector<ClipFadeChange> computeAutoCrossfades (std::vector<ClipFadeInput> clips);
} // namespace Virodad::Arrangement
