#include "engine/PitchRenderPlan.h"

#include "Common/JsonReaders.h"

#include <algorithm>
#include <cmath>

namespace Virodad
{
namespace
{
// -1 for anything below 0, else at most 1.
float unsetOrUnit (float v)
{
    return v < 0.0f ? -1.0f : std::min (v, 1.0f);
}

PitchRenderPlan::Note parseNote (const juce::var& v)
{
    PitchRenderPlan::Note n;
    n.id = readJsonInt (v, "id", 0);
    n.startSample = readJsonInt64 (v, "startSample", 0);
    n.endSample = readJsonInt64 (v, "endSample", 0);
    n.medianF0 = readJsonDouble (v, "medianF0", 0.0);
    n.targetMidi = readJsonInt (v, "targetMidi", -1);
    n.autoTargetMidi = readJsonInt (v, "autoTargetMidi", -1);
    n.offsetCents = readJsonFloat (v, "offsetCents", 0.0f);
    n.strength = readJsonFloat (v, "strength", -1.0f);
    n.flatten = unsetOrUnit (readJsonFloat (v, "flatten", -1.0f));
    n.vibratoKeep = unsetOrUnit (readJsonFloat (v, "vibratoKeep", -1.0f));
    n.detectionOctaveShift = std::clamp (readJsonInt (v, "detectionOctaveShift", 0), -3, 3);
    return n;
}
} // namespace

PitchRenderPlan parsePitchEdits (const juce::var& v)
{
    PitchRenderPlan plan;
    if (v.getDynamicObject() == nullptr)
    {
        plan.enabled = false;
        return plan;
    }

    plan.version = readJsonInt (v, "version", 1);
    plan.enabled = readJsonBool (v, "enabled", true);
    plan.renderSignature = readJsonString (v, "renderSignature", {});
    plan.keyRoot = std::clamp (readJsonInt (v, "keyRoot", 0), 0, 11);
    plan.scaleId = readJsonString (v, "scaleId", "chromatic");
    plan.strength = std::clamp (readJsonFloat (v, "strength", 1.0f), 0.0f, 1.0f);
    plan.retuneMs = std::clamp (readJsonFloat (v, "retuneMs", 80.0f), 0.0f, 1000.0f);
    plan.flatten = unsetOrUnit (readJsonFloat (v, "flatten", -1.0f));
    plan.vibratoKeep = std::clamp (readJsonFloat (v, "vibratoKeep", 0.0f), 0.0f, 1.0f);
    plan.correctAll = readJsonBool (v, "correctAll", false);

    if (auto* notes = v.getProperty ("notes", {}).getArray())
    {
        for (const auto& element : *notes)
        {
            auto note = parseNote (element);
            if (note.startSample < note.endSample)
                plan.notes.push_back (note);
        }
    }

    if (plan.version > 1)
        plan.enabled = false;
    return plan;
}

bool PitchRenderPlan::hasAudibleEdits() const noexcept
{
    if (!enabled)
        return false;
    const float effectiveFlatten = flatten >= 0.0f ? flatten : strength;
    if (correctAll && (strength > 1.0e-4f || effectiveFlatten > 1.0e-4f))
        return true;
    for (const auto& n : notes)
        if (n.targetMidi >= 0 || std::abs (n.offsetCents) > 1.0e-4f || n.strength >= 0.0f || n.flatten >= 0.0f ||
            n.vibratoKeep >= 0.0f)
            return true;
    return false;
}

int pitchScaleMask (const juce::String& scaleId, int keyRoot) noexcept
{
    int pattern = 4095;
    if (scaleId == "major")
        pattern = 2741;
    else if (scaleId == "minor")
        pattern = 1453;
    const int shift = ((keyRoot % 12) + 12) % 12;
    return ((pattern << shift) | (pattern >> (12 - shift))) & 4095;
}

int snapToScale (double midi, int scaleMask) noexcept
{
    const int n = (int)std::lround (midi);
    int best = n;
    double bestDistance = 1e9;
    for (int k = n - 6; k <= n + 6; ++k)
    {
        const int pitchClass = ((k % 12) + 12) % 12;
        if ((scaleMask & (1 << pitchClass)) == 0)
            continue;
        const double d = std::abs (midi - k);
        if (d < bestDistance)
        {
            bestDistance = d;
            best = k;
        }
    }
    return best;
}

double PitchRenderPlan::Note::targetPitch (int scaleMask) const noexcept
{
    double target;
    if (targetMidi >= 0)
        target = targetMidi;
    else if (autoTargetMidi >= 0 && (scaleMask & (1 << (autoTargetMidi % 12))) != 0)
        target = autoTargetMidi;
    else
        target = snapToScale (69.0 + 12.0 * std::log2 (std::max (medianF0 * std::pow (2.0, detectionOctaveShift), 1.0) / 440.0),
                              scaleMask);
    return target + offsetCents / 100.0;
}
} // namespace Virodad
