// Piano roll UI paths from tutorials and remote scripts: any text parses to
// a valid path with values in range, or to an invalid one.

#include "fuzz/FuzzInput.h"

#include "editors/pianoroll/PianoRollUiPath.h"

#include <cmath>

extern "C" int LLVMFuzzerTestOneInput (const std::uint8_t* data, std::size_t size)
{
    const auto text = VirodadFuzz::textFromBytes (data, size);
    for (const auto& candidate : {text, "pianoroll/" + text})
    {
        const auto path = Virodad::parsePianoRollUiPath (candidate);
        if (!path.valid)
            continue;
        if (path.kind < 0 || path.kind > 5 || !std::isfinite (path.beat) || !(path.length > 0.0) ||
            path.edgePart < 0 || path.edgePart > 2)
            VirodadFuzz::fail ("a valid path with values out of range");
    }
    return 0;
}
