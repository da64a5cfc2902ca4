// An anchor path or target text from outside (tutorials, the control server)
// on any bytes: the parse never crashes, gives the same answer twice, names
// track and slot indices only as 0 or more, and never yields an empty
// alternative.

#include "fuzz/FuzzInput.h"

#include "remote/UiAnchorPath.h"

extern "C" int LLVMFuzzerTestOneInput (const std::uint8_t* data, std::size_t size)
{
    const auto text = VirodadFuzz::textFromBytes (data, size);
    using K = Virodad::UiAnchorPath::Kind;
    for (const auto& alternative : Virodad::splitUiTargetAlternatives (text))
    {
        VirodadFuzz::check (alternative.isNotEmpty() && alternative == alternative.trim(), "an untrimmed or empty alternative");
        const auto path = Virodad::parseUiAnchorPath (alternative);
        if (path.kind == K::timeline || path.kind == K::automationButton || path.kind == K::automationPoint)
            VirodadFuzz::check (path.selectedTrack || path.index >= 0, "a negative track index");
        if (path.kind == K::rackSlot)
            VirodadFuzz::check (path.index >= 0, "a negative slot number");
        const auto again = Virodad::parseUiAnchorPath (alternative);
        VirodadFuzz::check (again.kind == path.kind && again.text == path.text && again.index == path.index
                                && again.mute == path.mute && again.routingView == path.routingView,
                            "two parses differ");
    }
    return 0;
}
