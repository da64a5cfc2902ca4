/*
 * Converts the recorder's settings and take edits to and from a JSON-style var. Reading repairs
 * rather than rejects: a non-finite float becomes its default and an out-of-range number is
 * clamped. Writing checks no ranges, so a value set directly on a field is brought into range only
 * when it is next read.
 */
#include "effects/recorder/RecorderState.h"

#include "Common/JsonReaders.h"

#include <cmath>

namespace
{
bool nonEmptyArray (const juce::var& v) { return v.isArray() && v.size() > 0; }

// The take's clip gain reaches +30 dB in the embedded editor: a saved take
// must read back with the gain it was saved with.
constexpr float maximumTakeGain = 31.622776f; // 10^1.5

// The finite test is needed because a NaN would pass through jlimit unchanged. An infinity also
// gives the fallback, not the nearer limit.
float finiteClamped (const juce::var& v, const char* key, float fallback, float lo, float hi)
{
    const float x = Virodad::readJsonFloat (v, key, fallback);
    return std::isfinite (x) ? juce::jlimit (lo, hi, x) : fallback;
}
} // namespace

RecorderState RecorderState::fromVar (const juce::var& v)
{
    using namespace Virodad;
    RecorderState s;
    // Anything but an object, void included, yields the default state.
    if (v.getDynamicObject() == nullptr)
        return s;
    s.enabled = readJsonBool (v, "enabled", true);
    s.sampleFilePath = readJsonString (v, "sampleFilePath", {});
    s.name = readJsonString (v, "name", "Take");
    s.recordMode = juce::jlimit (0, 2, readJsonInt (v, "recordMode", 0));
    s.signalThresholdDb = finiteClamped (v, "signalThresholdDb", -40.0f, -80.0f, 0.0f);
    s.maxSeconds = juce::jlimit (0, 3600, readJsonInt (v, "maxSeconds", 600));
    s.extraWidth = juce::jlimit (0, 900, readJsonInt (v, "extraWidth", 0));
    const double start = readJsonDouble (v, "recordStartBeat", -1.0);
    s.recordStartBeat = std::isfinite (start) ? start : -1.0;
    s.loopPlayback = readJsonBool (v, "loopPlayback", false);
    // An empty array stays void here, so both forms of "no edits" read alike. The var shares its
    // reference-counted array with v, so changing it in place would change both.
    if (const auto ops = v.getProperty ("sampleEditOps", {}); nonEmptyArray (ops))
        s.sampleEditOps = ops;
    s.reverse = readJsonBool (v, "reverse", false);
    s.removeDc = readJsonBool (v, "removeDc", false);
    s.reversePolarity = readJsonBool (v, "reversePolarity", false);
    s.normalize = readJsonBool (v, "normalize", false);
    s.gain = finiteClamped (v, "gain", 1.0f, 0.0f, maximumTakeGain);
    if (const auto slices = v.getProperty ("slicePoints", {}); nonEmptyArray (slices))
        s.slicePoints = slices;
    return s;
}

juce::var RecorderState::toVar() const
{
    // The returned var takes ownership through the object's reference count.
    auto* o = new juce::DynamicObject();
    o->setProperty ("enabled", enabled);
    o->setProperty ("sampleFilePath", sampleFilePath);
    o->setProperty ("name", name);
    o->setProperty ("recordMode", recordMode);
    o->setProperty ("signalThresholdDb", signalThresholdDb);
    o->setProperty ("maxSeconds", maxSeconds);
    o->setProperty ("extraWidth", extraWidth);
    o->setProperty ("recordStartBeat", recordStartBeat);
    // Leaving it out when false loses nothing, since fromVar falls back to false.
    if (loopPlayback)
        o->setProperty ("loopPlayback", true);
    if (nonEmptyArray (sampleEditOps))
        o->setProperty ("sampleEditOps", sampleEditOps);
    o->setProperty ("reverse", reverse);
    o->setProperty ("removeDc", removeDc);
    o->setProperty ("reversePolarity", reversePolarity);
    o->setProperty ("normalize", normalize);
    o->setProperty ("gain", gain);
    if (nonEmptyArray (slicePoints))
        o->setProperty ("slicePoints", slicePoints);
    return juce::var (o);
}

float RecorderState::linearThreshold() const noexcept
{
    // -40 dB gives 10^-2 = 0.01. fromVar clamps at -80 dB (0.0001), so the zero case needs a
    // threshold set directly on the field.
    return signalThresholdDb <= -100.0f ? 0.0f : std::pow (10.0f, signalThresholdDb / 20.0f);
}

// File path, name and recording settings stay as they are.
void RecorderState::clearTakeEdits()
{
    sampleEditOps = juce::var();
    slicePoints = juce::var();
    reverse = removeDc = reversePolarity = normalize = false;
    gain = 1.0f;
}
