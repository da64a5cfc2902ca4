/*
 * Reads and writes the tube effect's settings and holds the numbers that shape each model's
 * saturation. fromVar ends with limit, so a record built from outside data is ranged before anyone
 * uses it. tubeTransferCurve joins the two tables: tubeModelParameters gives the shape that goes
 * into the tanh, tubeModelCurveAt the gain that scales its result.
 */
#include "effects/processors/TubeState.h"

#include "Common/JsonReaders.h"
#include "effects/framework/StateValues.h"

#include <array>
#include <cmath>

void TubeState::limit() noexcept
{
    model = limitInt (model, 0, 4);
    drive = limitFinite (drive, 0.0f, 1.0f, 0.5f);
    sag = limitFinite (sag, 0.0f, 1.0f, 0.35f);
    presence = limitFinite (presence, 0.0f, 1.0f, 0.5f);
}

TubeState TubeState::fromVar (const juce::var& v)
{
    using namespace Virodad;
    TubeState s;
    s.enabled = readJsonBool (v, "enabled", true);
    s.model = readJsonInt (v, "model", 1);
    s.drive = readJsonFloat (v, "drive", 0.5f);
    s.sag = readJsonFloat (v, "sag", 0.35f);
    s.presence = readJsonFloat (v, "presence", 0.5f);
    s.limit();
    return s;
}

juce::var TubeState::toVar() const
{
    auto* o = new juce::DynamicObject();
    o->setProperty ("enabled", enabled);
    o->setProperty ("model", model);
    o->setProperty ("drive", drive);
    o->setProperty ("sag", sag);
    o->setProperty ("presence", presence);
    return juce::var (o);
}

const TubeModelParameters& tubeModelParameters (int model) noexcept
{
    static const std::array<TubeModelParameters, 5> rows{{
        {1.0f, 4.0f, 4.5f, 0.1f, 0.95f, true},
        {1.2f, 6.0f, 4.0f, 0.08f, 0.95f, false},
        {1.5f, 5.0f, 6.5f, 0.18f, 0.95f, false},
        {0.9f, 8.0f, 5.0f, 0.06f, 1.0f, false},
        {1.6f, 7.0f, 12.0f, 0.35f, 0.9f, false},
    }};
    // A model number outside the table is the clean "None" row.
    return rows[(size_t)(model >= 0 && model < (int)rows.size() ? model : 0)];
}

float tubeModelCurveAt (int model, float drive) noexcept
{
    static const float rows[5][5] = {{1.0f, 1.0f, 1.0f, 1.0f, 1.0f},
                                     {0.533f, 0.225f, 0.169f, 0.147f, 0.135f},
                                     {0.439f, 0.205f, 0.16f, 0.142f, 0.132f},
                                     {0.678f, 0.272f, 0.197f, 0.166f, 0.149f},
                                     {0.262f, 0.154f, 0.134f, 0.126f, 0.122f}};
    const auto& row = rows[juce::jlimit (0, 4, model)];
    const float x = 4.0f * juce::jlimit (0.0f, 1.0f, drive);
    const int i = std::min ((int)std::floor (x), 4);
    const int next = std::min (i + 1, 4);
    return row[i] + (row[next] - row[i]) * (x - (float)i);
}

namespace
{
// log(1 + e^v) without overflow: past 20 the difference from v is too small for a float, and below
// -20 the result is practically e^v.
float softPlus (float v) noexcept
{
    if (v > 20.0f)
        return v;
    if (v < -20.0f)
        return std::exp (v);
    return std::log1p (std::exp (v));
}
} // namespace

// Negating x swaps p and q, so the curve is odd and passes through zero whatever the bias.
float tubeTransferCurve (float x, int model, float drive, float shape) noexcept
{
    const auto& m = tubeModelParameters (model);
    if (m.clean)
        return x;
    const float s = (drive * 1.6f + 0.2f) * (m.inputGain * m.driveScale) * (1.0f - shape * 0.35f) * x;
    const float p = softPlus ((s + m.bias) * m.hardness), q = softPlus ((m.bias - s) * m.hardness);
    return tubeModelCurveAt (model, drive) * std::tanh ((p - q) / m.hardness * m.outputFactor);
}
