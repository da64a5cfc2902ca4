/*
 * Folds the mappings into one source and one target range, widens both, then chooses between the
 * source alone, two keyboards or one merged span.
 */
#include "effects/editors/PitchKeyRanges.h"

#include "Common/EditorRoutines.h"

#include <algorithm>

PitchKeyboards pitchEffectKeyRanges (const std::vector<PitchMapping>& mappings)
{
    // The target bounds start inverted, so tgtHi stays at -1 when no mapping has a target.
    int srcLo = 60, srcHi = 67, tgtLo = 128, tgtHi = -1;
    if (!mappings.empty())
    {
        srcLo = 127;
        srcHi = 0;
        for (const auto& m : mappings)
        {
            srcLo = std::min (srcLo, m.source);
            srcHi = std::max (srcHi, m.source);
            if (!m.noTarget)
            {
                tgtLo = std::min (tgtLo, m.target);
                tgtHi = std::max (tgtHi, m.target);
            }
        }
    }
    PitchKeyboards out;
    const auto source = widenKeyRange (srcLo, srcHi);
    if (tgtHi < 0)
    {
        out.first = source;
        return out;
    }
    auto lower = source, upper = widenKeyRange (tgtLo, tgtHi);
    // From here first is the lower keyboard, which may be the target's, so callers can't take
    // first for the source.
    if (upper.low < lower.low)
        std::swap (lower, upper);
    if (Virodad::countWhiteKeys (lower.high + 1, upper.low - 1) > 3)
    {
        out.count = 2;
        out.first = lower;
        out.second = upper;
        return out;
    }
    out.first.low = std::min (lower.low, upper.low);
    out.first.high = std::min (127, std::max (lower.high, upper.high));
    out.first.whiteKeys = Virodad::countWhiteKeys (out.first.low, out.first.high);
    return out;
}
