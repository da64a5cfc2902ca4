#pragma once

#include <functional>

namespace Virodad
{
// How one sample clip is rendered for export: its rate and tempo, where the
// clip sits in its audio, its gain and, when it has fades, the gain factor at
// a position in beats from the clip's start.
struct ClipExportParams
{
    double sampleRate = 44100.0;
    double secondsPerBeat = 0.5;
    double startOffsetBeats = 0.0;
    double lengthBeats = 0.0;
    float gain = 1.0f;
    std::function<float (double beatsIntoClip)> fadeEnvelope; // empty without fades
};
} // namespace Virodad
