// A mixer UI path from outside (tutorials, the control server) on any bytes:
// the parse never crashes, names a track only in 0..127 and only with an
// element, and gives the same answer twice.

#include "fuzz/FuzzInput.h"

#include "mixer/panel/MixerUiPath.h"

extern "C" int LLVMFuzzerTestOneInput (const std::uint8_t* data, std::size_t size)
{
    const auto path = VirodadFuzz::textFromBytes (data, size);
    const auto target = Virodad::Mixer::parseMixerUiPath (path);
    using K = Virodad::Mixer::UiPathTarget::Kind;
    if (target.kind == K::trackElement)
    {
        VirodadFuzz::check (target.trackIndex >= 0 && target.trackIndex <= 127, "track index out of range");
        VirodadFuzz::check (target.element.isNotEmpty(), "a track target without an element");
    }
    if (target.kind == K::masterElement)
        VirodadFuzz::check (target.element.isNotEmpty(), "a master target without an element");
    const auto again = Virodad::Mixer::parseMixerUiPath (path);
    VirodadFuzz::check (again.kind == target.kind && again.trackIndex == target.trackIndex && again.element == target.element,
                        "two parses differ");
    return 0;
}
