/*
 * Converts the echo's settings to and from a juce::var and turns the time settings into a delay in
 * seconds. The parameter table drives both directions: row i supplies the key, range and default
 * for values[i], so saving and loading can't drift apart. Loading limits what it reads, while
 * saving writes the fields as they stand.
 */
#include "effects/processors/EchoState.h"

#include "Common/JsonReaders.h"

#include <algorithm>
#include <cmath>

const std::array<EchoParamInfo, EchoState::paramCount>& EchoState::params()
{
    // Row order is the index order of values, and delayTimeSeconds reads rows 0 and 1 by number,
    // so a row can't move on its own.
    static const std::array<EchoParamInfo, paramCount> table{{
        {"timeL", "Time L", 10.0f, 4000.0f, 375.0f, 1.0f, " ms", 0, false},
        {"timeR", "Time R", 10.0f, 4000.0f, 375.0f, 1.0f, " ms", 0, false},
        {"feedback", "Feedback", 0.0f, 0.95f, 0.45f, 100.0f, "%", 0, false},
        {"mix", "Mix", 0.0f, 1.0f, 0.3f, 100.0f, "%", 0, false},
        {"lowCut", "Low Cut", 20.0f, 2000.0f, 80.0f, 1.0f, " Hz", 0, true},
        {"highCut", "High Cut", 200.0f, 20000.0f, 8000.0f, 1.0f, " Hz", 0, true},
        {"diffusion", "Diffusion", 0.0f, 1.0f, 0.0f, 100.0f, "%", 0, false},
        {"drive", "Drive", 0.0f, 1.0f, 0.0f, 100.0f, "%", 0, false},
        {"modulation", "Modulation", 0.0f, 1.0f, 0.0f, 100.0f, "%", 0, false},
        {"modRate", "Mod Rate", 0.05f, 5.0f, 0.35f, 1.0f, " Hz", 2, true},
        {"duck", "Duck", 0.0f, 1.0f, 0.0f, 100.0f, "%", 0, false},
        {"duckRelease", "Duck Release", 50.0f, 2000.0f, 300.0f, 1.0f, " ms", 0, false},
    }};
    return table;
}

double EchoState::divisionBeats (int division) noexcept
{
    static constexpr double beats[6] = {4.0, 2.0, 1.0, 0.5, 0.25, 0.125};
    return beats[std::clamp (division, 0, 5)];
}

EchoState EchoState::fromVar (const juce::var& v)
{
    using namespace Virodad;
    EchoState s;
    // A var that isn't an object yields the record's defaults.
    if (v.getDynamicObject() == nullptr)
        return s;
    s.enabled = readJsonBool (v, "enabled", true);
    s.tempoSync = readJsonBool (v, "tempoSync", false);
    s.stereoLinked = readJsonBool (v, "stereoLinked", true);
    s.pingPong = readJsonBool (v, "pingPong", false);
    const float mode = readJsonFloat (v, "mode", 0.0f);
    // The range is tested before the cast because converting NaN or an out-of-range float to int
    // is undefined. Fractions truncate, so 1.9 becomes mode 1.
    s.mode = !std::isfinite (mode) || mode < 0.0f ? 0 : mode > 2.0f ? 2 : (int)mode;
    auto division = [&] (const char* key)
    {
        const float d = readJsonFloat (v, key, 2.0f);
        return !std::isfinite (d) ? 2 : d < 0.0f ? 0 : d > 5.0f ? 5 : (int)d;
    };
    s.syncDivisionL = division ("syncDivisionL");
    s.syncDivisionR = division ("syncDivisionR");
    for (size_t i = 0; i < (size_t)paramCount; ++i)
    {
        const auto& p = params()[i];
        const float x = readJsonFloat (v, p.key, p.defaultValue);
        // std::clamp would let NaN through, hence the finite test. A feedback of 2.0 becomes 0.95,
        // but a NaN becomes the default 0.45.
        s.values[i] = std::isfinite (x) ? std::clamp (x, p.minimum, p.maximum) : p.defaultValue;
    }
    s.presetName = readJsonString (v, "presetName", {});
    return s;
}

juce::var EchoState::toVar() const
{
    auto* o = new juce::DynamicObject();
    o->setProperty ("enabled", enabled.load());
    o->setProperty ("mode", mode.load());
    o->setProperty ("tempoSync", tempoSync.load());
    o->setProperty ("stereoLinked", stereoLinked.load());
    o->setProperty ("pingPong", pingPong.load());
    o->setProperty ("syncDivisionL", syncDivisionL.load());
    o->setProperty ("syncDivisionR", syncDivisionR.load());
    for (size_t i = 0; i < (size_t)paramCount; ++i)
        o->setProperty (params()[i].key, (double)values[i]);
    o->setProperty ("presetName", presetName);
    return juce::var (o);
}

double EchoState::delayTimeSeconds (int channel, double bpm) const noexcept
{
    // While linked, channel 1 uses the left time and division too.
    const bool right = channel == 1 && !stereoLinked;
    if (tempoSync)
    {
        const double tempo = std::isfinite (bpm) ? std::clamp (bpm, 20.0, 400.0) : 120.0;
        // Division 2 at 120 bpm gives 60 / 120 * 1 = 0.5 s. The 4000 ms limit doesn't apply here:
        // 20 bpm with division 0 gives 12 s.
        return 60.0 / tempo * divisionBeats (right ? syncDivisionR : syncDivisionL);
    }
    const float ms = values[right ? 1 : 0];
    // Limited again because values is public and can be set without passing through fromVar.
    return (std::isfinite (ms) ? std::clamp ((double)ms, 10.0, 4000.0) : 375.0) * 0.001;
}
