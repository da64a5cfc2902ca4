/*
 * Renders the eight modulators of one device once per block and applies their output to parameters
 * for the length of that block. Scanning MIDI first updates gates, phases and source values.
 * Rendering then turns each configuration into a row of control points and one output value, which
 * the apply step scales by route depth and writes over the live floats. Ending the block restores
 * the base values, so modulation must be applied and ended in pairs. Routes come from a table that
 * the message thread builds privately and publishes whole, while configuration changes are found
 * by comparing types and revision counters with those last seen.
 */
#include "realtime/ModulatorEngine.h"
#include "realtime/RelaxedValue.h"

#include "Common/SyncDivision.h"

#include <algorithm>
#include <cmath>

namespace
{
// Controller value 64 on the 0..1 scale, about 0.504. Using it instead of 0.5 lets a controller
// resting at 64 convert to exactly 0 in bipolar output.
constexpr float restMidpoint = 64.0f / 127.0f;

// These numbers are compared with ModulatorConfig::midiSource and packed into learn events, so
// renumbering them changes which source an existing configuration selects.
enum MidiSourceKind : int32_t
{
    modWheelSource = 0,
    pressureSource = 1,
    pitchBendSource = 2,
    expressionSource = 3,
    breathSource = 4,
    velocitySource = 5,
    noteNumberSource = 6,
    controllerSource = 7
};

bool channelMatches (const ModulatorConfig& config, int channel) noexcept
{
    return config.midiChannel == 0 || config.midiChannel == channel;
}

bool isAllNotesOrSoundOff (int controller) noexcept
{
    return controller == 123 || controller == 120;
}

// The raw bytes of one MIDI event, read without building a juce::MidiMessage.
struct RawEvent
{
    int kind = 0; // status high nibble
    int channel = 1;
    int data1 = 0;
    int data2 = 0;

    bool isController() const noexcept { return kind == 0xB0; }
    // MIDI lets a note on with velocity 0 stand for a note off. Counting it as a note on would
    // leave gates and the held count raised.
    bool isNoteOn() const noexcept { return kind == 0x90 && data2 > 0; }
    bool isNoteOff() const noexcept { return kind == 0x80 || (kind == 0x90 && data2 == 0); }
};

// Splits a channel message into its parts and returns false for anything else, leaving the event
// untouched. The bytes 0x93 0x3C 0x64 give kind 0x90, channel 4, data1 60 and data2 100; a data
// byte that is absent reads as 0.
bool readEvent (const juce::MidiMessageMetadata& meta, RawEvent& event) noexcept
{
    if (meta.numBytes < 1 || meta.data == nullptr)
        return false;

    const int status = meta.data[0];
    // Below 0x80 is a data byte, not a status; from 0xF0 up are system messages, whose low bits
    // are not a channel.
    if (status < 0x80 || status >= 0xF0)
        return false;

    event.kind = status & 0xF0;
    event.channel = (status & 0x0F) + 1;
    event.data1 = meta.numBytes > 1 ? (meta.data[1] & 0x7F) : 0;
    event.data2 = meta.numBytes > 2 ? (meta.data[2] & 0x7F) : 0;
    return true;
}

// Rate in Hz of an oscillator or step sequencer: the free rate, or the
// synced one, never negative and at most a 128th of the sample rate. A rate
// that is no number counts as 0: it would leave the phase NaN for good.
float modulatorRate (const ModulatorConfig& config, float tempo, double sampleRate, double beatsPerCycle) noexcept
{
    double rate = config.rateHz;
    // At 120 beats per minute and half a beat per cycle this gives 2 / 0.5 = 4 Hz. A tempo of
    // about 0 falls back to the free rate.
    if (config.tempoSync && tempo > 1.0e-6f)
        rate = ((double)tempo / 60.0) / beatsPerCycle;

    if (!(rate > 0.0))
        return 0.0f;
    // A cycle then spans at least 128 samples, or two 64-sample control steps. At 44100 Hz the cap
    // is about 344.5 Hz.
    return (float)std::min (rate, sampleRate / 128.0);
}

// Retrigger rules out following the song, because the song position would overwrite the phase that
// a note on has just set to 0.
bool followsSongPosition (const ModulatorConfig& config, float tempo, bool playing) noexcept
{
    return config.tempoSync && tempo > 1.0e-6f && playing && !config.retrigger;
}

double wrapPhase (double phase) noexcept
{
    return phase >= 1.0 ? phase - std::floor (phase) : phase;
}
} // namespace

void ModulatorEngine::TargetTable::setModulationRoute (int modulatorIndex, int routeIndex, float* target, float depth,
                                                       float minimum, float maximum, ModulationRamp* ramp,
                                                       int32_t scale) noexcept
{
    if (modulatorIndex < 0 || modulatorIndex >= modulatorCount || routeIndex < 0 || routeIndex >= routesPerModulator)
        return;

    auto& slot = modulators[(size_t)modulatorIndex];
    auto& route = slot.routes[(size_t)routeIndex];
    route.target = target;
    // A NaN or infinite depth would spread through the summed offset into the target, so such a
    // route adds nothing instead.
    route.depth = std::isfinite (depth) ? depth : 0.0f;
    route.minimum = std::isfinite (minimum) ? minimum : 0.0f;
    route.maximum = std::isfinite (maximum) ? maximum : 1.0f;
    route.active = target != nullptr;
    route.ramp = ramp;
    route.scale = scale;
    // The count only grows. Clearing a route with a null target leaves it counted, and
    // applyToTargets skips it by its active flag. Writing index 5 first gives a count of 6, with
    // routes 0 to 4 still inactive.
    slot.routeCount = std::max (slot.routeCount, (int32_t)routeIndex + 1);
}

void ModulatorEngine::beginTargetEdit()
{
    Virodad::warnIfOnRenderPath ("ModulatorEngine::beginTargetEdit");
    const auto published = targets.readForMessageThread();
    // Starting from a copy keeps the routes that this edit does not touch. A second call before
    // publishing drops the entries of the open edit.
    pendingTargets = published != nullptr ? std::make_shared<TargetTable> (*published) : std::make_shared<TargetTable>();
}

void ModulatorEngine::setTargetEntry (int modulatorIndex, int routeIndex, float* target, float depth, float minimum,
                                      float maximum, ModulationRamp* ramp, int32_t scale) noexcept
{
    if (pendingTargets != nullptr)
        pendingTargets->setModulationRoute (modulatorIndex, routeIndex, target, depth, minimum, maximum, ramp, scale);
}

void ModulatorEngine::publishTargetEdit()
{
    if (pendingTargets != nullptr)
        targets.publish (std::move (pendingTargets), blocksCompletedProvider);
    // No writable pointer to the published table may stay here, or a later setTargetEntry could
    // change routes while the render reads them.
    pendingTargets.reset();
}

// The rate is held both here and in each sub-engine state: rates and MIDI smoothing use the
// engine's copy, phase steps and sequencer glide the state's. They must change together. Phases
// and levels carry on unchanged.
void ModulatorEngine::setSampleRate (double newSampleRate) noexcept
{
    sampleRate = newSampleRate;
    for (int j = 0; j < modulatorCount; ++j)
    {
        oscillators[(size_t)j].sampleRate = newSampleRate;
        envelopes[(size_t)j].sampleRate = newSampleRate;
        stepStates[(size_t)j].sampleRate = newSampleRate;
    }
}

void ModulatorEngine::setBlocksCompletedProvider (std::function<uint64_t()> provider)
{
    blocksCompletedProvider = std::move (provider);
}

//==============================================================================
float ModulatorEngine::restValue (int j) const noexcept
{
    const auto& config = configs[(size_t)j];
    // These two sources are already centred on 0, so their rest value needs no offset.
    const bool bipolarKind = config.midiSource == pitchBendSource || config.midiSource == noteNumberSource;
    // A one-sided source in bipolar mode rests at 64/127, which converts to 0. A rest value of 0
    // would convert to -1 and pull the target down before any controller has moved.
    return (config.type == ModulatorConfig::midiControllerType && config.polarity == 2 && !bipolarKind) ? restMidpoint
                                                                                                        : 0.0f;
}

float ModulatorEngine::convertPolarity (int j, float v) const noexcept
{
    const auto& config = configs[(size_t)j];
    const int32_t type = config.type;
    if (type != ModulatorConfig::oscillatorType && type != ModulatorConfig::midiControllerType &&
        type != ModulatorConfig::stepSequencerType)
        return v;

    // Shape 7 is the one oscillator shape treated as already 0..1, so unipolar leaves it alone and
    // bipolar stretches it.
    const bool naturallyBipolar = (type == ModulatorConfig::oscillatorType && oscillators[(size_t)j].shape != 7) ||
                                  (type == ModulatorConfig::midiControllerType &&
                                   (config.midiSource == pitchBendSource || config.midiSource == noteNumberSource));

    // Maps -1..1 onto 0..1, so a centred 0 becomes 0.5.
    if (config.polarity == 1 && naturallyBipolar)
        return std::clamp ((v + 1.0f) * 0.5f, 0.0f, 1.0f);

    if (config.polarity == 2 && !naturallyBipolar)
    {
        float bipolar = 2.0f * v - 1.0f;
        // Two slopes put controller values 0, 64 and 127 exactly on -1, 0 and 1, though there are
        // 64 steps below the middle and 63 above. Value 32 gives 32/64 - 1 = -0.5 and value 96
        // gives 32/63, about 0.508.
        if (type == ModulatorConfig::midiControllerType)
            bipolar = v <= restMidpoint ? v / restMidpoint - 1.0f : (v - restMidpoint) / (63.0f / 127.0f);
        return std::clamp (bipolar, -1.0f, 1.0f);
    }

    return v;
}

void ModulatorEngine::resetMidiSource (int j) noexcept
{
    midiValues[(size_t)j] = 0.0f;
    pressureMax[(size_t)j] = 0.0f;
    // With no value present, renderMidiController aims at the rest value instead of the 0 stored
    // above.
    midiValuePresent[(size_t)j] = false;
    // Smoothing restarts at rest, so the output does not glide away from the previous source's
    // last value.
    smoothedValues[(size_t)j] = restValue (j);
}

// Called at the start of scanMidi, so the block's events act on the new settings, and again in
// processBlock for changes made in between. The seen values make a repeated call do nothing.
void ModulatorEngine::syncConfigChanges() noexcept
{
    for (int j = 0; j < modulatorCount; ++j)
    {
        auto& config = configs[(size_t)j];

        if (config.type != seenTypes[(size_t)j])
        {
            envelopes[(size_t)j].stage = EnvelopeState::idle;
            envelopes[(size_t)j].level = 0.0f;
            stepStates[(size_t)j].phase = 0.0;
            stepStates[(size_t)j].index = -1;
            // Notes counted for the earlier type must not hold a new envelope open.
            gateCounts[(size_t)j] = 0;
            seenTypes[(size_t)j] = config.type;
            resetMidiSource (j);
        }

        // The revision is read before the fields it covers. Acquire order makes the fields written
        // before a releasing increment visible once the new count is seen.
        const int32_t sourceRevision = config.midiSourceRevision.load (std::memory_order_acquire);
        if (sourceRevision != seenMidiSourceRevisions[(size_t)j])
        {
            seenMidiSourceRevisions[(size_t)j] = sourceRevision;
            resetMidiSource (j);
        }

        // Checked after both resets, so a value injected together with a new type or source is not
        // wiped.
        const int32_t injectedRevision = config.injectedValueRevision.load (std::memory_order_acquire);
        if (injectedRevision != seenInjectedRevisions[(size_t)j])
        {
            seenInjectedRevisions[(size_t)j] = injectedRevision;
            midiValues[(size_t)j] = config.injectedValue;
            midiValuePresent[(size_t)j] = true;
            // Setting the smoothed value along with the target makes the output jump to the
            // injected value without a glide.
            smoothedValues[(size_t)j] = config.injectedValue;
        }
    }
}

void ModulatorEngine::releasePressure() noexcept
{
    pressureMax.fill (0.0f);
    for (int j = 0; j < modulatorCount; ++j)
    {
        if (configs[(size_t)j].midiSource == pressureSource)
        {
            midiValues[(size_t)j] = 0.0f;
            // The smoothed value is left alone, so the output glides back to rest rather than
            // dropping at once.
            midiValuePresent[(size_t)j] = false;
        }
    }
}

//==============================================================================
void ModulatorEngine::processBlock (int numSamples) noexcept
{
    numSamples = std::max (numSamples, 0);
    // applyToTargets also uses this count, so it has to be set before the idle return. A block of
    // 512 samples has 9 points, an empty one 0.
    pointCount = modulatorPointCount (numSamples);

    bool idle = true;
    // A modulator just switched off still has its old seen type or a nonzero output, so one more
    // full pass resets its state and zeroes the output before blocks are skipped.
    for (int j = 0; j < modulatorCount && idle; ++j)
        idle = configs[(size_t)j].type == 0 && seenTypes[(size_t)j] == 0 && configs[(size_t)j].output == 0.0f;
    if (idle)
        return;

    syncConfigChanges();

    for (int j = 0; j < modulatorCount; ++j)
    {
        auto& config = configs[(size_t)j];
        auto& jPoints = points[(size_t)j];
        const int32_t type = config.type;

        if (type == ModulatorConfig::noType || config.disabled)
        {
            // Skipping the render leaves the phase and envelope level where they are while
            // disabled, although scanMidi still acts on notes.
            config.output = 0.0f;
            config.currentStep = -1;
            std::fill_n (jPoints.begin(), pointCount, 0.0f);
            continue;
        }

        float value = 0.0f;
        switch (type)
        {
        case ModulatorConfig::oscillatorType:
            value = renderOscillator (j, numSamples);
            break;
        case ModulatorConfig::envelopeType:
            value = renderEnvelope (j, numSamples);
            break;
        case ModulatorConfig::midiControllerType:
            value = renderMidiController (j);
            break;
        case ModulatorConfig::stepSequencerType:
            value = renderStepSequencer (j, numSamples);
            break;
        default:
            continue; // unknown kinds keep their value and points
        }

        // Conversion comes after rendering, so the envelope, smoothing and glide states stay in
        // their natural range and are not converted again in the next block.
        for (int k = 0; k < pointCount; ++k)
            jPoints[(size_t)k] = convertPolarity (j, jPoints[(size_t)k]);
        config.output = convertPolarity (j, value);
    }
}

float ModulatorEngine::renderOscillator (int j, int n) noexcept
{
    const auto& config = configs[(size_t)j];
    auto& osc = oscillators[(size_t)j];
    auto& jPoints = points[(size_t)j];
    const int P = pointCount;

    osc.shape = config.waveformId;
    const double beatsPerCycle = Virodad::syncDivisionBeats (config.syncDivision);
    osc.rate = modulatorRate (config, tempo, sampleRate, beatsPerCycle);

    double lockedPhase = 0.0;
    // At beat 5.5 with 4 beats per cycle the phase becomes 0.375. If loopPhase fails, the
    // free-running phase carries on.
    if (followsSongPosition (config, tempo, playing) && loopPhase (beat, beatsPerCycle, lockedPhase))
        osc.phase = lockedPhase;

    // A stopped oscillator gives 0 and keeps its phase. For a shape centred on 0, unipolar
    // conversion then turns that into 0.5.
    if (osc.rate <= 0.0f || osc.sampleRate <= 0.0)
    {
        std::fill_n (jPoints.begin(), P, 0.0f);
        return 0.0f;
    }

    const double cycles = (double)osc.rate / osc.sampleRate * n;
    // The single output value is taken at the middle of the block, standing for the whole of it,
    // while the points below run from its start to its end.
    const float value = oscillatorShape (osc.shape, std::fmod (osc.phase + cycles * 0.5, 1.0));
    for (int k = 0; k < P; ++k)
    {
        // The last point lies at the end of the block, where the next block's first point falls,
        // so successive ramps join. P is at least 2 here, since an empty block has no points and
        // skips the loop.
        const double x = osc.phase + (double)k / (double)(P - 1) * cycles;
        jPoints[(size_t)k] = oscillatorShape (osc.shape, x - std::floor (x));
    }
    osc.phase = wrapPhase (osc.phase + cycles);
    return value;
}

float ModulatorEngine::renderEnvelope (int j, int n) noexcept
{
    const auto& config = configs[(size_t)j];
    auto& env = envelopes[(size_t)j];
    auto& jPoints = points[(size_t)j];
    const int P = pointCount;

    // Times and sustain are copied each block, so an edit takes effect during a held note.
    env.attackMs = config.attackMs;
    env.decayMs = config.decayMs;
    env.sustain = std::clamp (config.sustain, 0.0f, 1.0f);
    env.releaseMs = config.releaseMs;

    const float start = env.level;

    if (P > 2)
    {
        jPoints[0] = start;
        int previousEnd = 0;
        for (int k = 1; k < P; ++k)
        {
            // Computing each end from the block start makes the pieces add up to exactly n, with
            // no rounding drift. With n = 130 and P = 4 the ends are 43, 86 and 130, so the steps
            // are 43, 43 and 44 samples.
            const int end = (int)((int64_t)n * k / (P - 1));
            jPoints[(size_t)k] = end > previousEnd ? stepEnvelope (env, end - previousEnd) : jPoints[(size_t)k - 1];
            previousEnd = end;
        }
        // Unlike the oscillator, the envelope reports its level at the end of the block.
        return jPoints[(size_t)P - 1];
    }

    const float level = stepEnvelope (env, n);
    if (P >= 1)
        jPoints[0] = start;
    if (P == 2)
        jPoints[1] = level;
    return level;
}

float ModulatorEngine::renderMidiController (int j) noexcept
{
    const auto& config = configs[(size_t)j];
    auto& jPoints = points[(size_t)j];
    const int P = pointCount;

    float target = restValue (j);
    if (midiValuePresent[(size_t)j])
    {
        target = midiValues[(size_t)j];
        // Channel pressure is kept in midiValues and key pressure in pressureMax; the stronger one
        // wins.
        if (config.midiSource == pressureSource)
            target = std::max (target, pressureMax[(size_t)j]);
    }

    const float a = controlSmoothingCoefficient (config.midiSmoothMs, sampleRate);
    float t = smoothedValues[(size_t)j];

    if (P <= 0)
    {
        // An empty block has no points to fill but still moves the smoothing one step.
        t += (target - t) * a;
    }
    else
    {
        // The first point repeats the last value of the previous block, so the ramp has no jump.
        // From 0 towards 1 with a = 0.5, three points are 0, 0.5 and 0.75.
        jPoints[0] = t;
        for (int k = 1; k < P; ++k)
        {
            t += (target - t) * a;
            jPoints[(size_t)k] = t;
        }
    }

    smoothedValues[(size_t)j] = t;
    return t;
}

float ModulatorEngine::renderStepSequencer (int j, int n) noexcept
{
    auto& config = configs[(size_t)j];
    auto& seq = stepStates[(size_t)j];
    auto& jPoints = points[(size_t)j];
    const int P = pointCount;

    // The step index is limited by this count, so the clamp keeps it inside the steps array.
    seq.stepCount = std::clamp (config.stepCount, 1, ModulatorConfig::maxSteps);
    seq.glideMs = std::max (config.stepGlideMs, 0.0f);
    const double beatsPerStep = Virodad::syncDivisionBeats (config.syncDivision);
    // This rate counts steps per second, not whole patterns.
    seq.rate = modulatorRate (config, tempo, sampleRate, beatsPerStep);

    double lockedPhase = 0.0;
    // The phase covers the whole pattern. With 16 steps of a quarter beat the period is 4 beats,
    // so beat 5 gives phase 0.25, which is step 4.
    if (followsSongPosition (config, tempo, playing) && loopPhase (beat, beatsPerStep * seq.stepCount, lockedPhase))
        seq.phase = lockedPhase;

    auto stepValue = [&config] (int index) { return std::clamp (config.steps[(size_t)index], 0.0f, 1.0f); };

    float value = seq.value;
    int index = seq.index;

    if (P <= 0)
    {
        // An empty block holds the last value.
    }
    else if (seq.rate > 0.0f && seq.sampleRate > 0.0)
    {
        const float a = controlSmoothingCoefficient (seq.glideMs, seq.sampleRate);
        // Dividing by the step count turns steps into patterns: 8 Hz over 16 steps is half a
        // pattern per second.
        const double cycles = (double)seq.rate / seq.stepCount / seq.sampleRate * n;
        jPoints[0] = value;
        for (int h = 0; h <= P - 2; ++h)
        {
            // Point h + 1 moves towards the step found at point h, so a new step first shows one
            // control point after it starts.
            const double m = (double)h / (double)std::max (P - 1, 1) * cycles + seq.phase;
            // A position of 1.03 wraps to 0.03, and 0.03 * 16 = 0.48 selects step 0. The clamp
            // guards against rounding up to stepCount.
            index = std::clamp ((int)std::floor ((m - std::floor (m)) * seq.stepCount), 0, seq.stepCount - 1);
            const float target = stepValue (index);
            // Without smoothing the target is assigned directly, which avoids the rounding error
            // of adding a difference.
            value = a >= 1.0f ? target : value + (target - value) * a;
            jPoints[(size_t)h + 1] = value;
        }
        seq.phase = wrapPhase (seq.phase + cycles);
    }
    else
    {
        // A stopped sequencer holds the step at its current phase and jumps to edited step values
        // without a glide.
        index = std::clamp ((int)(seq.stepCount * seq.phase), 0, seq.stepCount - 1);
        value = stepValue (index);
        std::fill_n (jPoints.begin(), P, value);
    }

    seq.value = value;
    seq.index = index;
    config.currentStep = seq.index;
    return value;
}

//==============================================================================
void ModulatorEngine::writeLearnEvent (int controller, int channel, int kind, float value) noexcept
{
    // The sequence number tells two otherwise equal events apart, so a repeated controller move is
    // still seen as new.
    ++midiLearnSequence;
    midiLearnValue = value;
    // Controller 74 on channel 2 with kind 7 and sequence 1 packs to 0x10007024A. Going through
    // uint32_t keeps a negative sequence from extending its sign.
    const uint64_t event = (uint64_t)(controller & 0xFF) | ((uint64_t)(channel & 0xFF) << 8) |
                           ((uint64_t)(kind & 0xFF) << 16) | ((uint64_t)(uint32_t)midiLearnSequence << 32);
    // Release order publishes midiLearnValue first, so a reader that acquires this event sees a
    // value at least as new.
    midiLearnEvent.store (event, std::memory_order_release);
}

void ModulatorEngine::scanMidi (const juce::MidiBuffer& midi) noexcept
{
    syncConfigChanges();
    scanSourceEvents (midi);

    for (int j = 0; j < modulatorCount; ++j)
        scanGateEvents (j, midi);
}

void ModulatorEngine::scanSourceEvents (const juce::MidiBuffer& midi) noexcept
{
    // Without a MIDI-controller modulator, held notes are still counted and released, but no
    // source values are stored and no learn events are written.
    bool anyController = false;
    for (const auto& config : configs)
        anyController = anyController || config.type == ModulatorConfig::midiControllerType;

    // Every matching MIDI-controller modulator of `kind` takes `value`.
    auto offer = [this] (int kind, int channel, float value)
    {
        for (int j = 0; j < modulatorCount; ++j)
        {
            const auto& config = configs[(size_t)j];
            if (config.type == ModulatorConfig::midiControllerType && config.midiSource == kind &&
                channelMatches (config, channel))
            {
                midiValues[(size_t)j] = value;
                midiValuePresent[(size_t)j] = true;
            }
        }
    };

    for (const auto meta : midi)
    {
        RawEvent e;
        if (!readEvent (meta, e))
            continue;

        if (e.isController())
        {
            const int c = e.data1;
            if (isAllNotesOrSoundOff (c))
            {
                // The count covers all channels together, so one of these messages on any channel
                // clears it.
                heldNoteCount.store (0);
                releasePressure();
            }

            if (!anyController)
                continue;

            const float v = (float)e.data2 / 127.0f;
            for (int j = 0; j < modulatorCount; ++j)
            {
                const auto& config = configs[(size_t)j];
                if (config.type != ModulatorConfig::midiControllerType || !channelMatches (config, e.channel))
                    continue;

                const int kind = config.midiSource;
                if ((c == 1 && kind == modWheelSource) || (c == 2 && kind == breathSource) ||
                    (c == 11 && kind == expressionSource) || (kind == controllerSource && config.midiCc == c))
                {
                    midiValues[(size_t)j] = v;
                    midiValuePresent[(size_t)j] = true;
                }
            }

            // Controllers 120 to 127 are channel mode messages, so they are not offered for
            // learning.
            if (c < 120)
            {
                // Controllers 1, 2 and 11 are learned as their own source kinds, matching the test
                // above; the rest select a plain controller number.
                const int kind = c == 1    ? modWheelSource
                                 : c == 2  ? breathSource
                                 : c == 11 ? expressionSource
                                           : controllerSource;
                writeLearnEvent (c, e.channel, kind, v);
            }
        }
        else if (e.isNoteOn())
        {
            heldNoteCount.fetch_add (1);
            if (anyController)
            {
                offer (velocitySource, e.channel, (float)e.data2 / 127.0f);
                // Note 60 gives 0, note 72 gives 0.2 and note 127 about 1.12, so this source can
                // exceed 1 before a later clamp.
                offer (noteNumberSource, e.channel, (float)(e.data1 - 60) / 60.0f);
            }
        }
        else if (e.isNoteOff())
        {
            int32_t held = heldNoteCount.load();
            // The count must not fall below 0 when a note off arrives without its note on, which a
            // plain decrement would allow. A failed exchange reloads held and tests it again.
            while (held > 0 && !heldNoteCount.compare_exchange_weak (held, held - 1))
            {
            }
            if (heldNoteCount.load() == 0)
                releasePressure();
        }
        else if (e.kind == 0xD0 && anyController)
        {
            const float v = (float)e.data1 / 127.0f;
            offer (pressureSource, e.channel, v);
            writeLearnEvent (0, e.channel, pressureSource, v);
        }
        else if (e.kind == 0xA0 && anyController)
        {
            const float v = (float)e.data2 / 127.0f;
            for (int j = 0; j < modulatorCount; ++j)
            {
                const auto& config = configs[(size_t)j];
                if (config.type == ModulatorConfig::midiControllerType && config.midiSource == pressureSource &&
                    channelMatches (config, e.channel))
                {
                    // Keys are not told apart, so this holds the strongest pressure since the last
                    // release: 0.3, 0.8, then 0.5 leaves 0.8 until releasePressure clears it.
                    pressureMax[(size_t)j] = std::max (pressureMax[(size_t)j], v);
                    midiValuePresent[(size_t)j] = true;
                }
            }
            writeLearnEvent (0, e.channel, pressureSource, v);
        }
        else if (e.kind == 0xE0 && anyController)
        {
            // The first data byte holds the low 7 bits. The centre 8192 gives 0, the lowest bend
            // -1 and the highest, 16383, just under 1.
            const int bend = e.data1 | (e.data2 << 7);
            const float v = std::clamp ((float)(bend - 8192) / 8192.0f, -1.0f, 1.0f);
            offer (pitchBendSource, e.channel, v);
            writeLearnEvent (0, e.channel, pitchBendSource, v);
        }
    }
}

void ModulatorEngine::scanGateEvents (int j, const juce::MidiBuffer& midi) noexcept
{
    const auto& config = configs[(size_t)j];
    const int32_t type = config.type;
    const bool retriggers =
        config.retrigger && (type == ModulatorConfig::oscillatorType || type == ModulatorConfig::stepSequencerType);
    const bool gates = type == ModulatorConfig::envelopeType;
    if (!retriggers && !gates)
        return;

    auto& env = envelopes[(size_t)j];
    auto& gate = gateCounts[(size_t)j];

    for (const auto meta : midi)
    {
        RawEvent e;
        if (!readEvent (meta, e))
            continue;

        if (retriggers)
        {
            if (!e.isNoteOn())
                continue;
            // Event positions within the block are not used: the phase restarts from the block's
            // first sample.
            if (type == ModulatorConfig::oscillatorType)
                oscillators[(size_t)j].phase = 0.0;
            else
            {
                stepStates[(size_t)j].phase = 0.0;
                stepStates[(size_t)j].index = -1;
            }
            continue;
        }

        if (e.isController() && isAllNotesOrSoundOff (e.data1))
        {
            gate = 0;
            if (env.stage != EnvelopeState::idle)
                env.stage = EnvelopeState::release;
        }
        else if (e.isNoteOn())
        {
            ++gate;
            // Each note on restarts the attack, even with other notes held. The level is not
            // cleared, so the envelope goes on from where it is.
            env.stage = EnvelopeState::attack;
        }
        else if (e.isNoteOff())
        {
            // The count is unsigned, so it is tested before it is lowered. With two notes held,
            // the first note off leaves 1 and the second starts the release; an extra one changes
            // no idle envelope.
            if (gate >= 2)
                --gate;
            else
            {
                gate = 0;
                if (env.stage != EnvelopeState::idle)
                    env.stage = EnvelopeState::release;
            }
        }
    }
}

//==============================================================================
void ModulatorEngine::applyToTargets() noexcept
{
    // Cleared before the table test, so endBlock has nothing to restore when no table is
    // published.
    modulatedCount = 0;
    const auto* table = targets.readForAudio();
    if (table == nullptr)
        return;

    const int P = pointCount;

    for (int j = 0; j < modulatorCount; ++j)
    {
        const auto& config = configs[(size_t)j];
        if (config.type == ModulatorConfig::noType || config.disabled)
            continue;

        const float a = config.output;
        const auto& routes = table->modulators[(size_t)j];
        const int routeCount = std::clamp (routes.routeCount, 0, routesPerModulator);

        for (int r = 0; r < routeCount; ++r)
        {
            const auto& route = routes.routes[(size_t)r];
            // The negated comparison also rejects a NaN range, which a plain test for 0 or less
            // would let through.
            if (!route.active || route.target == nullptr || !(route.maximum - route.minimum > 0.0f))
                continue;

            ModulatedTarget* entry = nullptr;
            // Routes sharing a float are merged into one entry, so their offsets add up and the
            // base value is saved and restored once.
            for (int i = 0; i < modulatedCount && entry == nullptr; ++i)
                if (modulated[(size_t)i].target == route.target)
                    entry = &modulated[(size_t)i];

            if (entry == nullptr)
            {
                // Eight modulators with eight routes reach at most 64 distinct targets, so this
                // limit matters only if one of those constants changes.
                if (modulatedCount >= maxModulatedTargets)
                    continue;

                entry = &modulated[(size_t)modulatedCount++];
                entry->target = route.target;
                // This must read the unmodulated value. Applying twice without endBlock in between
                // would take the modulated value as the new base.
                entry->baseValue = Virodad::relaxedLoad (route.target);
                entry->minimum = route.minimum;
                entry->maximum = route.maximum;
                entry->total = 0.0f;
                entry->ramp = route.ramp;
                entry->scale = route.scale;
                if (entry->ramp != nullptr && P > 1)
                    std::fill_n (entry->pointSums.begin(), P, 0.0f);
            }

            // An output of 0.5 at depth 0.4 adds 0.2, a fifth of the target's range.
            entry->total += a * route.depth;
            if (entry->ramp != nullptr && P > 1)
                for (int k = 0; k < P; ++k)
                    entry->pointSums[(size_t)k] += points[(size_t)j][(size_t)k] * route.depth;
        }
    }

    // Values are written only after the offsets of all modulators are summed.
    for (int i = 0; i < modulatedCount; ++i)
    {
        auto& entry = modulated[(size_t)i];
        const float range = entry.maximum - entry.minimum;
        if (!(range > 0.0f) || entry.target == nullptr)
            continue;

        // A logarithm needs a minimum above 0; otherwise the target falls back to linear scaling.
        const bool logarithmic = entry.scale == 1 && entry.minimum > 0.0f && entry.maximum > entry.minimum;
        const double c = logarithmic ? std::log ((double)entry.maximum / entry.minimum) : 0.0;
        // Turns the base value into a position in the range. From 20 to 20000, a base of 200 sits
        // at about 0.333 logarithmically, and an offset of 0.333 moves it to about 2000. The
        // logarithmic case clamps first, since a base of 0 has no logarithm.
        const double base =
            logarithmic
                ? std::log ((double)std::clamp (entry.baseValue, entry.minimum, entry.maximum) / entry.minimum) / c
                : ((double)entry.baseValue - entry.minimum) / range;

        auto valueAt = [&] (float offset)
        {
            // Clamping the sum, not the offset, keeps the result between minimum and maximum
            // however many routes add up.
            const double f = std::clamp (base + offset, 0.0, 1.0);
            return logarithmic ? (float)(entry.minimum * std::exp (c * f)) : (float)(entry.minimum + f * range);
        };

        entry.writtenValue = valueAt (entry.total);
        Virodad::relaxedStore (entry.target, entry.writtenValue);

        if (entry.ramp != nullptr && P > 1)
        {
            entry.ramp->active = true;
            entry.ramp->count = P;
            for (int k = 0; k < P; ++k)
                entry.ramp->values[(size_t)k] = valueAt (entry.pointSums[(size_t)k]);
        }
    }
}

void ModulatorEngine::endBlock() noexcept
{
    for (int i = 0; i < modulatedCount; ++i)
    {
        auto& entry = modulated[(size_t)i];
        // A float that no longer holds the written value was set by something else during the
        // block. That newer value stays and becomes the base of the next block.
        if (entry.target != nullptr && Virodad::relaxedLoad (entry.target) == entry.writtenValue)
            Virodad::relaxedStore (entry.target, entry.baseValue);
        if (entry.ramp != nullptr)
        {
            // An inactive ramp tells the processor that the points belong to a finished block.
            entry.ramp->active = false;
            entry.ramp->count = 0;
        }
        // Clearing the entry drops its pointers, so none to a target or ramp outlives the block
        // here.
        entry = ModulatedTarget{};
    }
    modulatedCount = 0;
}
