#include "theme/StereoMeterState.h"

#include <cmath>

bool StereoMeterState::update (std::pair<float, float> level, std::pair<float, float> secondary, double nowMs)
{
    auto clean = [] (float v) { return std::isfinite (v) && v > 0.0f ? v : 0.0f; };
    const float oldLeft = secondaryLeft, oldRight = secondaryRight;
    secondaryLeft = clean (secondary.first);
    secondaryRight = clean (secondary.second);
    left.update (std::isfinite (level.first) ? level.first : 0.0f, nowMs);
    right.update (std::isfinite (level.second) ? level.second : 0.0f, nowMs);
    const float decayedLeft = left.decayedPeakDb (nowMs), decayedRight = right.decayedPeakDb (nowMs);
    const float heldLeft = left.heldPeakDb (nowMs), heldRight = right.heldPeakDb (nowMs);
    auto movedDb = [] (float a, float b) { return std::abs (a - b) >= 0.05f; };
    const bool changed = movedDb (decayedLeft, lastDecayedLeftDb) || movedDb (decayedRight, lastDecayedRightDb)
                         || movedDb (heldLeft, lastHeldLeftDb) || movedDb (heldRight, lastHeldRightDb)
                         || std::abs (secondaryLeft - oldLeft) >= 0.001f || std::abs (secondaryRight - oldRight) >= 0.001f;
    lastDecayedLeftDb = decayedLeft;
    lastDecayedRightDb = decayedRight;
    lastHeldLeftDb = heldLeft;
    lastHeldRightDb = heldRight;
    return changed;
}
