/*
 * Turns a clip's stored pitch edits into a clamped plan and back into JSON, and works out which
 * pitch a note should move to. Parsing gives missing keys defaults that match what toVar leaves
 * out, so the two must change together. Scales travel as 12-bit masks: pitchScaleMask builds one,
 * and snapToScale, the hysteresis pick and a note's targetPitch test pitch classes against it.
 */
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
        // The other fields keep the struct's defaults, and hasAudibleEdits is false whatever they
        // hold.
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
    // A missing key becomes -1, which means "use strength", and not the struct's default of 0.15;
    // toVar therefore writes the plan's flatten whatever its value.
    plan.flatten = unsetOrUnit (readJsonFloat (v, "flatten", -1.0f));
    plan.vibratoKeep = std::clamp (readJsonFloat (v, "vibratoKeep", 0.0f), 0.0f, 1.0f);
    plan.correctAll = readJsonBool (v, "correctAll", false);

    if (auto* notes = v.getProperty ("notes", {}).getArray())
    {
        for (const auto& element : *notes)
        {
            auto note = parseNote (element);
            // Empty and reversed ranges are dropped, so a note in a parsed plan covers at least
            // one sample.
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
    // With strength 0 and flatten 0.15, correctAll still counts as audible; with flatten -1 the
    // strength of 0 stands in and it does not.
    const float effectiveFlatten = flatten >= 0.0f ? flatten : strength;
    if (correctAll && (strength > 1.0e-4f || effectiveFlatten > 1.0e-4f))
        return true;
    // An override of exactly 0 counts as an edit, since it can differ from the plan's value. An
    // automatic target or an octave shift alone does not count.
    for (const auto& n : notes)
        if (n.targetMidi >= 0 || std::abs (n.offsetCents) > 1.0e-4f || n.strength >= 0.0f || n.flatten >= 0.0f ||
            n.vibratoKeep >= 0.0f)
            return true;
    return false;
}

int pitchScaleMask (const juce::String& scaleId, int keyRoot) noexcept
{
    // Bit n stands for the pitch class n semitones above the root: 4095 sets all twelve, 2741 sets
    // 0, 2, 4, 5, 7, 9, 11 and 1453 sets 0, 2, 3, 5, 7, 8, 10.
    int pattern = 4095;
    if (scaleId == "major")
        pattern = 2741;
    else if (scaleId == "minor")
        pattern = 1453;
    const int shift = ((keyRoot % 12) + 12) % 12;
    // Rotates within 12 bits: for key 7, bit 5 would land on 12 and wraps round to bit 0, while
    // bit 11 becomes bit 6.
    return ((pattern << shift) | (pattern >> (12 - shift))) & 4095;
}

int snapToScale (double midi, int scaleMask) noexcept
{
    const int n = (int)std::lround (midi);
    int best = n;
    double bestDistance = 1e9;
    // Six semitones either way cover every pitch class, so a mask with any of the twelve bits set
    // finds a note; an empty mask returns the rounded pitch.
    for (int k = n - 6; k <= n + 6; ++k)
    {
        const int pitchClass = ((k % 12) + 12) % 12;
        if ((scaleMask & (1 << pitchClass)) == 0)
            continue;
        const double d = std::abs (midi - k);
        // The strict comparison keeps the lower note on a tie: 61.0 in C major is 1 away from both
        // 60 and 62 and gives 60.
        if (d < bestDistance)
        {
            bestDistance = d;
            best = k;
        }
    }
    return best;
}

int pickScaleNoteWithHysteresis (double midi, int scaleMask, int previous, double margin) noexcept
{
    const int nearest = snapToScale (midi, scaleMask);
    // With all twelve notes allowed, previous 60 and margin 0.3, a pitch of 60.6 stays on 60 (0.4
    // + 0.3 >= 0.6), but 60.7 moves to 61 (0.3 + 0.3 < 0.7). A negative previous means there is
    // none.
    if (previous >= 0 && (scaleMask & (1 << (previous % 12))) != 0 &&
        std::abs (midi - nearest) + std::abs (margin) >= std::abs (midi - previous))
        return previous;
    return nearest;
}

juce::var PitchRenderPlan::toVar() const
{
    auto* object = new juce::DynamicObject();
    juce::var result (object);
    object->setProperty ("version", version);
    object->setProperty ("enabled", enabled);
    object->setProperty ("renderSignature", renderSignature);
    object->setProperty ("keyRoot", keyRoot);
    object->setProperty ("scaleId", scaleId);
    object->setProperty ("strength", strength);
    object->setProperty ("retuneMs", retuneMs);
    object->setProperty ("flatten", flatten);
    // Left out near 0 because the parser reads a missing key as 0, although a fresh plan starts at
    // 1.
    if (vibratoKeep > 1.0e-4f)
        object->setProperty ("vibratoKeep", vibratoKeep);
    object->setProperty ("correctAll", correctAll);
    if (notes.empty())
        return result;

    juce::Array<juce::var> list;
    for (const auto& n : notes)
    {
        auto* note = new juce::DynamicObject();
        note->setProperty ("id", n.id);
        note->setProperty ("startSample", n.startSample);
        note->setProperty ("endSample", n.endSample);
        note->setProperty ("medianF0", n.medianF0);
        note->setProperty ("targetMidi", n.targetMidi);
        if (n.autoTargetMidi >= 0)
            note->setProperty ("autoTargetMidi", n.autoTargetMidi);
        note->setProperty ("offsetCents", n.offsetCents);
        note->setProperty ("strength", n.strength);
        if (n.flatten >= 0.0f)
            note->setProperty ("flatten", n.flatten);
        if (n.vibratoKeep >= 0.0f)
            note->setProperty ("vibratoKeep", n.vibratoKeep);
        if (n.detectionOctaveShift != 0)
            note->setProperty ("detectionOctaveShift", n.detectionOctaveShift);
        list.add (juce::var (note));
    }
    object->setProperty ("notes", list);
    return result;
}

double PitchRenderPlan::Note::targetPitch (int scaleMask) const noexcept
{
    double target;
    // An explicit target wins even outside the scale. The automatic one counts only while its
    // pitch class is in the mask; otherwise the detected pitch is snapped, so 440 Hz starts from
    // 69, or from 81 with an octave shift of 1.
    if (targetMidi >= 0)
        target = targetMidi;
    else if (autoTargetMidi >= 0 && (scaleMask & (1 << (autoTargetMidi % 12))) != 0)
        target = autoTargetMidi;
    else
        target = snapToScale (69.0 + 12.0 * std::log2 (std::max (medianF0 * std::pow (2.0, detectionOctaveShift), 1.0) / 440.0),
                              scaleMask);
    // Added after snapping, so an offset of 50 cents gives 69.5 and is not pulled back into the
    // scale.
    return target + offsetCents / 100.0;
}
} // namespace Virodad
