#include "effecteditors/KnobValueBoxes.h"

#include <array>

EditorControls::ValueBox knobValueBoxOf (const juce::String& typeId)
{
    struct Entry
    {
        const char* typeId;
        EditorControls::ValueBox box;
    };
    static const std::array<Entry, 13> table{{
        {"bitcrusher", {44, 13, true, true}},
        {"filter", {50, 14, true, true}},
        {"limiter", {50, 14, true, true}},
        {"pan3d", {50, 14, true, true}},
        {"tape", {50, 14, true, true}},
        {"vinyl", {50, 14, true, true}},
        {"pan2d", {45, 14, true, true}},
        {"reverb", {45, 14, true, true}},
        {"microshift", {42, 12, true, true}},
        {"overdrive", {40, 12, true, true}},
        {"tube", {40, 12, true, true}},
        // Viber's knobs carry no value text at all.
        {"viber", {0, 0, false, false}},
        // Aero names its knobs on labels; the box is kept but never seen.
        {"reverb2", {0, 7, true, false}},
    }};
    for (const auto& e : table)
        if (typeId == e.typeId)
            return e.box;
    return {};
}
