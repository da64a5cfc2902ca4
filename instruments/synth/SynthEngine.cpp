/*
 * Creates the voices, ties the modulatable settings' stored values to their live copies, and
 * applies single-cell edits of the modulation matrix. The constructor registers the settings
 * first, then binds the matrix cells as further stored and live pairs. The ids and ranges given at
 * registration are used again by setState, which looks them up through target() to clamp what it
 * reads. An edit in matrix row 2 or 3 is also folded back into the simple pair of destination and
 * amount.
 */
#include "instruments/synth/SynthEngine.h"

#include <algorithm>

SynthEngine::SynthEngine()
{
    for (int i = 0; i < voiceCount; ++i)
        voices.push_back (std::make_unique<SynthVoice>());
    registerTargets();
    // The matrix amounts reach the render through the block start's copy, as the targets do.
    for (int r = 0; r < SynthModMatrix::rows; ++r)
        for (int c = 0; c < SynthModMatrix::columns; ++c)
            addBoundValue (&matrix.amount[r][c], &liveMatrix[r][c]);
    // Stored and live cells are both set, so they agree before the first block start copies one to
    // the other.
    matrix.amount[2][fixed.modWheelDest] = stored.modWheelAmount;
    matrix.amount[3][fixed.aftertouchDest] = stored.aftertouchAmount;
    liveMatrix[2][fixed.modWheelDest] = stored.modWheelAmount;
    liveMatrix[3][fixed.aftertouchDest] = stored.aftertouchAmount;
}

SynthEngine::~SynthEngine() = default;

void SynthEngine::registerTargets()
{
    for (int i = 0; i < 3; ++i)
    {
        // Gives ids such as osc0/pwm; setState builds the same prefix to find these ranges.
        const auto prefix = "osc" + juce::String (i) + "/";
        addBoundModulationTarget (prefix + "pwm", &stored.osc[i].pwm, &live.osc[i].pwm, 0.05f, 0.95f);
        addBoundModulationTarget (prefix + "octave", &stored.osc[i].octave, &live.osc[i].octave, -3.0f, 3.0f);
        addBoundModulationTarget (prefix + "volume", &stored.osc[i].volume, &live.osc[i].volume, 0.0f, 1.0f);
        addBoundModulationTarget (prefix + "detune", &stored.osc[i].detune, &live.osc[i].detune, -100.0f, 100.0f);
    }
    // The ids that setState's readTarget passes are JSON keys as well, so renaming one only here
    // would leave that value unclamped.
    const auto add = [this] (const char* id, float SynthModulatedValues::*member, float lo, float hi, int mapping = 0)
    { return &addBoundModulationTarget (id, &(stored.*member), &(live.*member), lo, hi, mapping); };
    add ("attack", &SynthModulatedValues::attack, 0.001f, 5.0f);
    add ("decay", &SynthModulatedValues::decay, 0.001f, 5.0f);
    add ("sustain", &SynthModulatedValues::sustain, 0.0f, 1.0f);
    add ("release", &SynthModulatedValues::release, 0.001f, 10.0f);
    add ("filterCutoff", &SynthModulatedValues::filterCutoff, 20.0f, 20000.0f, 1);
    add ("filterResonance", &SynthModulatedValues::filterResonance, 0.0f, 1.0f);
    add ("filterAttack", &SynthModulatedValues::filterAttack, 0.001f, 5.0f);
    add ("filterDecay", &SynthModulatedValues::filterDecay, 0.001f, 5.0f);
    add ("filterSustain", &SynthModulatedValues::filterSustain, 0.0f, 1.0f);
    add ("filterRelease", &SynthModulatedValues::filterRelease, 0.001f, 10.0f);
    add ("masterLevel", &SynthModulatedValues::masterLevel, -60.0f, 6.0f);
    add ("filterEnvAmount", &SynthModulatedValues::filterEnvAmount, -1.0f, 1.0f);
    add ("portamentoTime", &SynthModulatedValues::portamentoTime, 0.0f, 2.0f);
    add ("unisonSpread", &SynthModulatedValues::unisonSpread, 0.0f, 100.0f);
    add ("filterKeyTrack", &SynthModulatedValues::filterKeyTrack, 0.0f, 1.0f);
    add ("modWheelAmount", &SynthModulatedValues::modWheelAmount, 0.0f, 1.0f);
    add ("aftertouchAmount", &SynthModulatedValues::aftertouchAmount, 0.0f, 1.0f);
    add ("vintage", &SynthModulatedValues::vintage, 0.0f, 1.0f);
    driveRamp = add ("filterDrive", &SynthModulatedValues::filterDrive, 0.0f, 1.0f);
    add ("stereoWidth", &SynthModulatedValues::stereoWidth, 0.0f, 1.0f);
    add ("oscMorph", &SynthModulatedValues::oscMorph, 0.0f, 1.0f);
}

const ModulationTarget* SynthEngine::target (const juce::String& id) const
{
    // Null for an unknown id, which setState takes as having no range to clamp to.
    const auto index = findModulationTarget (id);
    return index >= 0 ? &getModulationTargets()[(size_t)index] : nullptr;
}

void SynthEngine::setModMatrixCell (int row, int column, float value)
{
    const auto alive = getAliveFlag();
    if (alive == nullptr || !alive->load() || row < 0 || row >= SynthModMatrix::rows || column < 0
        || column >= SynthModMatrix::columns)
        return;
    matrix.amount[row][column] = std::clamp (value, -1.0f, 1.0f);
    if (row == 2 || row == 3)
    {
        // A row fits the simple pair when its one non-zero cell is positive and in columns 0 to 6:
        // 0.6 alone in column 4 of row 2 gives modWheelDest 4 and modWheelAmount 0.6. A negative
        // cell, column 7 or a second cell leaves the pair as it was.
        const float* cells = matrix.amount[row];
        int nonZero = 0, only = -1;
        for (int c = 0; c < SynthModMatrix::columns; ++c)
            if (cells[c] != 0.0f)
            {
                ++nonZero;
                only = c;
            }
        auto& amount = row == 2 ? stored.modWheelAmount : stored.aftertouchAmount;
        auto& destination = row == 2 ? fixed.modWheelDest : fixed.aftertouchDest;
        // An emptied row keeps its destination and only drops the amount.
        if (nonZero == 0)
            amount = 0.0f;
        else if (nonZero == 1 && only <= 6 && cells[only] > 0.0f)
        {
            destination = only;
            amount = cells[only];
        }
    }
    if (onMatrixCellChanged && !suppressMatrixNotifications)
        onMatrixCellChanged (row, column);
}
