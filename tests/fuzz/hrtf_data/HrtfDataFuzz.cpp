// "kemar.bin" response files: whatever the reader accepts must be whole (one
// entry list per ring, as many entries as the ring says, taps in range and
// finite); whatever it refuses must say why.

#include "fuzz/FuzzInput.h"

#include "effects/hrtf/HrtfDataSet.h"

#include <cmath>

extern "C" int LLVMFuzzerTestOneInput (const std::uint8_t* data, std::size_t size)
{
    const auto result = readHrtfData (data, size);
    if (!result.contents.has_value())
    {
        VirodadFuzz::check (result.error.isNotEmpty(), "a refused file has a reason");
        return 0;
    }

    const auto& c = *result.contents;
    VirodadFuzz::check (c.numTaps >= 0 && c.numTaps <= HrirPair::maxTaps, "tap count within 0..128");
    VirodadFuzz::check (c.rings.size() == c.elevations.size() && c.rings.size() == c.azimuthCounts.size(),
                        "one entry list per ring");
    for (size_t r = 0; r < c.rings.size(); ++r)
    {
        VirodadFuzz::check ((int)c.rings[r].size() == c.azimuthCounts[r], "a ring holds its azimuth count");
        for (const auto& pair : c.rings[r])
            for (int j = 0; j < HrirPair::maxTaps; ++j)
                VirodadFuzz::check (std::isfinite (pair.left[j]) && std::isfinite (pair.right[j]), "finite taps");
    }
    return 0;
}
