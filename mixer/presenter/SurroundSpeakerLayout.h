#pragma once

#include <vector>

namespace Virodad::Mixer
{
// The speakers of a master layout as the surround panner pictures them: every
// channel but the LFE, in channel order. Ids outside the table give stereo.
struct SurroundSpeakerLayout
{
    struct Speaker
    {
        float azimuthDeg = 0.0f, elevationDeg = 0.0f;
    };
    std::vector<Speaker> speakers;
    bool hasHeight = false;
};

SurroundSpeakerLayout surroundSpeakerLayout (int masterLayoutId);
} // namespace Virodad::Mixer
