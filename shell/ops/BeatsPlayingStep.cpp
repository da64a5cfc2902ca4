/*
 * Converts the play position to the pattern step to light, at four steps per beat.
 */
#include "shell/ops/BeatsPlayingStep.h"

#include <algorithm>
#include <cmath>

namespace Virodad
{
int beatsPlayingStep (const BeatsStepClock& c) noexcept
{
    if (!c.playing || c.stepCount < 1)
        return -1;
    double t = 0.0;
    if (c.previewOfShownClip)
        t = c.seconds / (c.previewSecondsPerBeat > 0.0 ? c.previewSecondsPerBeat : 0.5);
    else if (c.transport)
        t = c.beat - c.clipStartBeat;
    else
        return -1;
    if (!(t >= 0.0 && t < c.clipLengthBeats))
        return -1;
    // The offset shifts into the pattern: offset 1 and t 0.6 give floor (6.4), step 6.
    const double step = std::floor ((std::max (c.clipOffsetBeats, 0.0) + t) * 4.0);
    return step < (double) c.stepCount ? (int) step : -1;
}
} // namespace Virodad
