// A clip's stored pitch edits come from project files and pasted actions:
// whatever the bytes, the parsed plan stays within its ranges and the
// correction curve built from it is finite and within an octave either way.

#include "fuzz/FuzzInput.h"

#include "engine/pitch/PitchRenderStage.h"
#include "engine/PitchRenderPlan.h"

#include <cmath>

extern "C" int LLVMFuzzerTestOneInput (const std::uint8_t* data, std::size_t size)
{
    const auto plan = Virodad::parsePitchEdits (VirodadFuzz::jsonFromBytes (data, size));
    VirodadFuzz::check (plan.keyRoot >= 0 && plan.keyRoot <= 11, "key root out of range");
    VirodadFuzz::check (plan.strength >= 0.0f && plan.strength <= 1.0f, "strength out of range");
    VirodadFuzz::check (plan.retuneMs >= 0.0f && plan.retuneMs <= 1000.0f, "retune out of range");
    VirodadFuzz::check (plan.vibratoKeep >= 0.0f && plan.vibratoKeep <= 1.0f, "vibrato keep out of range");
    for (const auto& n : plan.notes)
    {
        VirodadFuzz::check (n.startSample < n.endSample, "empty note kept");
        VirodadFuzz::check (n.detectionOctaveShift >= -3 && n.detectionOctaveShift <= 3, "octave shift out of range");
        const double target = n.targetPitch (Virodad::pitchScaleMask (plan.scaleId, plan.keyRoot));
        VirodadFuzz::check (std::isfinite (target), "target not finite");
    }

    // A short voiced contour the plan's notes fall on.
    Virodad::PitchContour contour;
    contour.sampleRate = 44100.0;
    for (int k = 0; k < 64; ++k)
        contour.frames.push_back ({ 200.0f + (float)(k % 7), 0.95f, -12.0f, 0.97f });
    for (float v : computeCorrectionCurve (contour, plan))
        VirodadFuzz::check (std::isfinite (v) && std::abs (v) <= 1200.0f, "curve value out of range");
    return 0;
}
