// The synth's JSON state: what getState writes and setState reads, with the
// conversions of older states.

#include "instruments/synth/SynthEngine.h"

#include "Common/JsonReaders.h"
#include "instruments/synth/SynthWaveforms.h"

#include <algorithm>
#include <cmath>

using Virodad::readJsonBool;
using Virodad::readJsonFloat;
using Virodad::readJsonInt;

namespace
{
// Arrays of arrays, outer index the row, which is the layout cellNumber reads back.
juce::var numberRows (const float (&cells)[SynthModMatrix::rows][SynthModMatrix::columns])
{
    juce::Array<juce::var> rows;
    for (const auto& row : cells)
    {
        juce::Array<juce::var> values;
        for (const auto v : row)
            values.add ((double)v);
        rows.add (values);
    }
    return rows;
}

juce::var intRows (const std::int32_t (&cells)[SynthModMatrix::rows][SynthModMatrix::columns])
{
    juce::Array<juce::var> rows;
    for (const auto& row : cells)
    {
        juce::Array<juce::var> values;
        for (const auto v : row)
            values.add ((int)v);
        rows.add (values);
    }
    return rows;
}

// Reads one cell of a saved matrix without trusting its shape: a missing matrix, a short row or a
// value that is no number counts as 0, so a state with fewer rows or columns still loads.
double cellNumber (const juce::var& rows, int r, int c)
{
    if (!rows.isArray() || r >= rows.size() || !rows[r].isArray() || c >= rows[r].size())
        return 0.0;
    const auto& v = rows[r][c];
    // Numbers saved as text are accepted too. Non-finite results become 0 here because std::clamp
    // in setState would let a NaN through.
    if (v.isString())
    {
        const double x = v.toString().getDoubleValue();
        return std::isfinite (x) ? x : 0.0;
    }
    const double x = v.isInt() || v.isInt64() || v.isDouble() || v.isBool() ? (double)v : 0.0;
    return std::isfinite (x) ? x : 0.0;
}
} // namespace

// Optional settings are written only when they differ from what setState assumes for a missing
// key. The two methods must therefore agree on those defaults: changing a fallback in setState
// alone would change how saved states sound.
juce::var SynthEngine::getState()
{
    auto* o = new juce::DynamicObject();
    juce::Array<juce::var> oscillators;
    for (int i = 0; i < 3; ++i)
    {
        auto* e = new juce::DynamicObject();
        const auto wave = fixed.waveform[i];
        const auto& s = stored.osc[i];
        e->setProperty ("waveform", wave);
        e->setProperty ("pwm", s.pwm);
        // setState resets the pwm of these waveforms to 0.5 unless the flag is there. A saw with
        // pwm 0.3 needs sawShape to come back as 0.3; at 0.5 the reset changes nothing, so the
        // flag is left out.
        if (wave == SynthWaveforms::saw && s.pwm != 0.5f)
            e->setProperty ("sawShape", true);
        else if (SynthWaveforms::isShapedPulse (wave) && s.pwm != 0.5f)
            e->setProperty ("shapedPw", true);
        e->setProperty ("octave", s.octave);
        e->setProperty ("volume", s.volume);
        e->setProperty ("detune", s.detune);
        oscillators.add (juce::var (e));
    }
    o->setProperty ("oscillators", oscillators);
    const auto& s = stored;
    o->setProperty ("attack", s.attack);
    o->setProperty ("decay", s.decay);
    o->setProperty ("sustain", s.sustain);
    o->setProperty ("release", s.release);
    o->setProperty ("filterCutoff", s.filterCutoff);
    o->setProperty ("filterResonance", s.filterResonance);
    o->setProperty ("filterAttack", s.filterAttack);
    o->setProperty ("filterDecay", s.filterDecay);
    o->setProperty ("filterSustain", s.filterSustain);
    o->setProperty ("filterRelease", s.filterRelease);
    // The key differs from the target's id, masterLevel, because setState reads that one as a
    // linear level.
    o->setProperty ("masterLevelDb", s.masterLevel);
    o->setProperty ("filterEnvAmount", s.filterEnvAmount);
    o->setProperty ("portamentoTime", s.portamentoTime);
    o->setProperty ("unisonVoices", fixed.unisonVoices);
    o->setProperty ("unisonSpread", s.unisonSpread);
    o->setProperty ("filterKeyTrack", s.filterKeyTrack);
    // Written even at its default, since setState takes a missing reference as the mark of an
    // older state and lowers the cutoff.
    o->setProperty ("filterKeyTrackRef", fixed.filterKeyTrackRef);
    o->setProperty ("pitchBendRange", fixed.pitchBendRange);
    o->setProperty ("modWheelDest", fixed.modWheelDest);
    o->setProperty ("modWheelAmount", s.modWheelAmount);
    o->setProperty ("aftertouchDest", fixed.aftertouchDest);
    o->setProperty ("aftertouchAmount", s.aftertouchAmount);
    o->setProperty ("presetName", presetName.get());
    if (s.vintage != 0.0f)
        o->setProperty ("vintage", s.vintage);
    if (s.filterDrive != 0.0f)
        o->setProperty ("filterDrive", s.filterDrive);
    if (s.stereoWidth != 0.0f)
        o->setProperty ("stereoWidth", s.stereoWidth);
    // A morph amount with the switch off must save the false as well: for a missing switch
    // setState assumes on when oscMorph is above 0.
    if (fixed.oscMorphOn != 0 || s.oscMorph != 0.0f)
        o->setProperty ("oscMorphOn", fixed.oscMorphOn != 0);
    if (s.oscMorph != 0.0f)
        o->setProperty ("oscMorph", s.oscMorph);
    if (fixed.filterBypass != 0)
        o->setProperty ("filterBypass", true);
    if (fixed.filterEnvBypass != 0)
        o->setProperty ("filterEnvBypass", true);
    if (fixed.ampEnvBypass != 0)
        o->setProperty ("ampEnvBypass", true);
    if (fixed.pitchEnvBypass != 0)
        o->setProperty ("pitchEnvBypass", true);
    if (fixed.filterType != 0)
        o->setProperty ("filterType", fixed.filterType);

    // The matrix is saved only if the mod-wheel and aftertouch pairs cannot express it. Rows 0, 1
    // and 4 have no such pair, so a single non-zero cell there is enough.
    bool fullMatrix = false;
    for (int r : {0, 1, 4})
        for (int c = 0; c < SynthModMatrix::columns; ++c)
            fullMatrix = fullMatrix || matrix.amount[r][c] != 0.0f;
    for (int r : {2, 3})
    {
        float simple[SynthModMatrix::columns];
        std::copy (std::begin (matrix.amount[r]), std::end (matrix.amount[r]), simple);
        fullMatrix = fullMatrix || !SynthModMatrixRules::isSimpleRow (simple);
    }
    if (fullMatrix)
        o->setProperty ("modMatrix", numberRows (matrix.amount));
    // All-zero polarities are left out, as setState reads missing cells as 0.
    bool anyPolarity = false;
    for (const auto& row : matrix.polarity)
        for (const auto p : row)
            anyPolarity = anyPolarity || p != 0;
    if (anyPolarity)
        o->setProperty ("modPolarity", intRows (matrix.polarity));
    return juce::var (o);
}

// Anything but an object is ignored and changes nothing. Otherwise a missing key takes its
// fallback, not the present value, so little of the previous sound survives a load; the exception
// is an oscillator without an object in the list, which keeps its settings.
void SynthEngine::setState (const juce::var& state)
{
    if (!state.isObject())
        return;
    // Uses the range given at registration, so modulation and loading share one set of limits.
    const auto clamped = [this] (const juce::String& id, float value)
    {
        if (const auto* t = target (id))
            return std::clamp (value, t->minimum, t->maximum);
        return value;
    };
    const auto readTarget = [&] (const char* key, float fallback) { return clamped (key, readJsonFloat (state, key, fallback)); };

    const auto& list = state["oscillators"];
    if (list.isArray())
        for (int i = 0; i < std::min (3, list.size()); ++i)
        {
            const auto& e = list[i];
            if (!e.isObject())
                continue;
            const auto prefix = "osc" + juce::String (i) + "/";
            int wave = std::clamp (readJsonInt (e, "waveform", 1), 0, SynthWaveforms::count - 1);
            float pwm = clamped (prefix + "pwm", readJsonFloat (e, "pwm", 0.5f));
            // The order of these cases matters. A pwmSaw becomes a saw but keeps its pwm without
            // needing the sawShape flag, and getState then saves it as a saw with the flag.
            // Testing the saw first, after the change of id, would reset that pwm to 0.5.
            if (wave == SynthWaveforms::pwmSaw)
                wave = SynthWaveforms::saw;
            else if (wave == SynthWaveforms::saw && !readJsonBool (e, "sawShape", false))
                pwm = 0.5f;
            else if (SynthWaveforms::isShapedPulse (wave) && !readJsonBool (e, "shapedPw", false))
                pwm = 0.5f;
            fixed.waveform[i] = wave;
            stored.osc[i].pwm = pwm;
            stored.osc[i].octave = clamped (prefix + "octave", readJsonFloat (e, "octave", 0.0f));
            // By default only the first oscillator sounds.
            stored.osc[i].volume = clamped (prefix + "volume", readJsonFloat (e, "volume", i == 0 ? 0.8f : 0.0f));
            stored.osc[i].detune = clamped (prefix + "detune", readJsonFloat (e, "detune", 0.0f));
        }

    auto& s = stored;
    s.attack = readTarget ("attack", 0.01f);
    s.decay = readTarget ("decay", 0.3f);
    s.sustain = readTarget ("sustain", 0.7f);
    s.release = readTarget ("release", 0.3f);
    s.filterCutoff = readTarget ("filterCutoff", 1000.0f);
    s.filterResonance = readTarget ("filterResonance", 0.0f);
    s.filterAttack = readTarget ("filterAttack", 0.01f);
    s.filterDecay = readTarget ("filterDecay", 0.3f);
    s.filterSustain = readTarget ("filterSustain", 0.5f);
    s.filterRelease = readTarget ("filterRelease", 0.3f);

    float level;
    if (state.hasProperty ("masterLevelDb"))
        level = readJsonFloat (state, "masterLevelDb", -1.9382f);
    else
    {
        // Converts a linear level to decibels: 0.8 gives 20 · log10 (0.8) = -1.9382, the fallback
        // used above. The test keeps zero and negative levels out of the logarithm; their -100
        // ends at the clamp's floor of -60.
        const auto linear = readJsonFloat (state, "masterLevel", 0.8f);
        level = linear > 0.00001f ? 20.0f * std::log10 (linear) : -100.0f;
    }
    s.masterLevel = std::clamp (level, -60.0f, 6.0f);

    s.filterEnvAmount = readTarget ("filterEnvAmount", 0.0f);
    s.portamentoTime = readTarget ("portamentoTime", 0.0f);
    fixed.unisonVoices = std::clamp (readJsonInt (state, "unisonVoices", 1), 1, 7);
    s.unisonSpread = readTarget ("unisonSpread", 0.0f);
    s.filterKeyTrack = readTarget ("filterKeyTrack", 0.0f);

    if (state.hasProperty ("filterKeyTrackRef"))
        fixed.filterKeyTrackRef = std::clamp (readJsonInt (state, "filterKeyTrackRef", 24), 0, 127);
    else
    {
        // Older states tracked from note 0: keep their notes' brightness.
        fixed.filterKeyTrackRef = 24;
        // Needs the cutoff and key tracking read above. Full tracking divides the cutoff by 8, so
        // 8000 becomes 1000; a cutoff of 100 would give 12.5 and is held at 20.
        if (s.filterKeyTrack > 0.0f)
            s.filterCutoff = std::clamp (s.filterCutoff * std::exp2 (-3.0f * s.filterKeyTrack), 20.0f, 20000.0f);
    }

    fixed.pitchBendRange = std::clamp (readJsonInt (state, "pitchBendRange", 12), 1, 24);
    // The clamp also keeps the destination a valid matrix column, since it is used as an index
    // below.
    fixed.modWheelDest = std::clamp (readJsonInt (state, "modWheelDest", 0), 0, 6);
    s.modWheelAmount = readTarget ("modWheelAmount", 1.0f);
    fixed.aftertouchDest = std::clamp (readJsonInt (state, "aftertouchDest", 1), 0, 6);
    s.aftertouchAmount = readTarget ("aftertouchAmount", 1.0f);

    s.vintage = readTarget ("vintage", 0.0f);
    s.filterDrive = readTarget ("filterDrive", 0.0f);
    s.stereoWidth = readTarget ("stereoWidth", 0.0f);
    s.oscMorph = readTarget ("oscMorph", 0.0f);
    // Must follow the reading of oscMorph, whose value decides the fallback.
    fixed.oscMorphOn = readJsonBool (state, "oscMorphOn", s.oscMorph > 0.0f) ? 1 : 0;

    fixed.filterBypass = readJsonBool (state, "filterBypass", false) ? 1 : 0;
    fixed.filterEnvBypass = readJsonBool (state, "filterEnvBypass", false) ? 1 : 0;
    fixed.ampEnvBypass = readJsonBool (state, "ampEnvBypass", false) ? 1 : 0;
    fixed.pitchEnvBypass = readJsonBool (state, "pitchEnvBypass", false) ? 1 : 0;
    const auto type = readJsonInt (state, "filterType", 0);
    // An unknown type falls back to 0 instead of the nearest valid one: 7 gives 0, not 3.
    fixed.filterType = type == 1 || type == 2 || type == 3 ? type : 0;

    const auto& rows = state["modMatrix"];
    // The whole matrix is overwritten, so cells of the previous state cannot linger when the new
    // one has no matrix.
    for (int r = 0; r < SynthModMatrix::rows; ++r)
        for (int c = 0; c < SynthModMatrix::columns; ++c)
            matrix.amount[r][c] = rows.isArray() ? (float)std::clamp (cellNumber (rows, r, c), -1.0, 1.0) : 0.0f;
    // Without a saved matrix the two simple pairs are its only content. This has to come after the
    // loop above, which clears the cells.
    if (!rows.isArray())
    {
        matrix.amount[2][fixed.modWheelDest] = s.modWheelAmount;
        matrix.amount[3][fixed.aftertouchDest] = s.aftertouchAmount;
    }
    const auto& polarities = state["modPolarity"];
    // Clamped before the cast, which drops the fraction: 1.7 is stored as 1 and 5 as 2.
    for (int r = 0; r < SynthModMatrix::rows; ++r)
        for (int c = 0; c < SynthModMatrix::columns; ++c)
            matrix.polarity[r][c] = (std::int32_t)std::clamp (cellNumber (polarities, r, c), 0.0, 2.0);

    presetName.set (Virodad::readJsonString (state, "presetName", {}));
}
