/*
 * Converts the tuner's settings to and from a var and holds the table of guitar tunings. The
 * guitarTuning setting is a row number in that table, so reordering rows changes what stored
 * settings select.
 */
#include "effects/processors/TunerState.h"

#include "Common/JsonReaders.h"
#include "effects/framework/StateValues.h"

TunerState TunerState::fromVar (const juce::var& v)
{
    using namespace Virodad;
    TunerState s;
    s.enabled = readJsonBool (v, "enabled", true);
    s.tuningMode = limitInt (readJsonInt (v, "tuningMode", 1), 0, 1);
    // The upper limit is the last row of guitarTunings() and has to move with the table's size.
    s.guitarTuning = limitInt (readJsonInt (v, "guitarTuning", 0), 0, 5);
    s.referencePitchHz = limitFinite (readJsonFloat (v, "referencePitchHz", 440.0f), 400.0f, 480.0f, 440.0f);
    return s;
}

juce::var TunerState::toVar() const
{
    // The returned var shares ownership of this reference-counted object, so nothing here deletes
    // it.
    auto* o = new juce::DynamicObject();
    o->setProperty ("enabled", enabled.load());
    o->setProperty ("tuningMode", tuningMode.load());
    o->setProperty ("guitarTuning", guitarTuning.load());
    o->setProperty ("referencePitchHz", referencePitchHz.load());
    return juce::var (o);
}

// Built once, on the first call, and the reference stays valid afterwards. The tuner takes its
// search range from the first and last frequency, so strings must stay in rising order.
const std::array<GuitarTuning, 6>& guitarTunings() noexcept
{
    static const std::array<GuitarTuning, 6> rows{{
        {"Standard", {"E2", "A2", "D3", "G3", "B3", "E4"}, {82.4069f, 110.0f, 146.832f, 195.998f, 246.942f, 329.628f}},
        {"Drop D", {"D2", "A2", "D3", "G3", "B3", "E4"}, {73.4162f, 110.0f, 146.832f, 195.998f, 246.942f, 329.628f}},
        {"Open G", {"D2", "G2", "D3", "G3", "B3", "D4"}, {73.4162f, 97.999f, 146.832f, 195.998f, 246.942f, 293.665f}},
        {"Open D", {"D2", "A2", "D3", "F#3", "A3", "D4"}, {73.4162f, 110.0f, 146.832f, 184.997f, 220.0f, 293.665f}},
        {"DADGAD", {"D2", "A2", "D3", "G3", "A3", "D4"}, {73.4162f, 110.0f, 146.832f, 195.998f, 220.0f, 293.665f}},
        {"Half Step Down", {"Eb2", "Ab2", "Db3", "Gb3", "Bb3", "Eb4"},
         {77.782f, 103.826f, 138.591f, 184.997f, 233.082f, 311.127f}},
    }};
    return rows;
}
