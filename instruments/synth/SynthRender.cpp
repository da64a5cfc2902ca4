// The audio-thread side of SynthEngine: MIDI, voice allocation, the per-block
// control values and the per-sample voice loop with drive, filter and gain.

#include "instruments/synth/SynthEngine.h"

#include "effects/dsp/FastMath.h"
#include "instruments/synth/SynthOscillatorMath.h"
#include "instruments/synth/SynthWaveforms.h"

#include <algorithm>
#include <cmath>

using SynthOscillatorMath::pi;
using SynthOscillatorMath::twoPi;

namespace
{
// Rows are modulation sources. The code below reads row 0 as velocity, 1 as key position, 2 as mod
// wheel, 3 as aftertouch and 4 as pitch wheel.
constexpr int rows = SynthModMatrix::rows;
// Columns are destinations, used in renderVoice as 0 cutoff, 1 resonance, 2 shape, 3 level, 4
// pitch, 5 balance or morph position, 6 vibrato depth and 7 drive.
constexpr int columns = SynthModMatrix::columns;

// A unipolar source made bipolar around 64/127.
float centredOnWheelMiddle (float w) noexcept
{
    // The halves have different widths, 64 and 63 steps of 127, so each is scaled on its own to
    // reach exactly one at its end. Byte 0 gives -1, byte 32 gives -0.5, byte 64 gives about 0 and
    // byte 127 gives 1.
    const float y = w <= 0.503937f ? w / 0.503937f - 1.0f : (w - 0.503937f) / 0.496063f;
    return std::clamp (y, -1.0f, 1.0f);
}

// Polarity 2 asks for a bipolar reading of a source that runs from 0 to 1; other values pass it
// through unchanged.
float unipolarSource (float w, int polarity) noexcept { return polarity == 2 ? centredOnWheelMiddle (w) : w; }
// Polarity 1 folds a signed source into 0 to 1, so a centred wheel then contributes 0.5 of its
// matrix cell rather than nothing.
float bipolarSource (float p, int polarity) noexcept { return polarity == 1 ? std::clamp ((p + 1.0f) * 0.5f, 0.0f, 1.0f) : p; }

// Equal temperament around note 69 at 440 Hz: note 81 gives 880 Hz and note 60 about 261.6 Hz.
double noteFrequency (int note) noexcept { return 440.0 * std::exp2 ((note - 69) / 12.0); }
} // namespace

// Values shared by all voices of one block. prepareBlock fills it on the stack of render, and
// renderVoice reads it as const, so no voice can change what the next one sees.
struct SynthEngine::BlockControl
{
    int unison = 1;
    float unisonGain = 1.0f;
    bool morphActive = false;
    // Oscillator slots that take part in the morph, in ascending order. Entries from morphCount
    // onwards hold no meaning.
    int morphList[3] {};
    int morphCount = 0;
    // Private copy of liveMatrix with the simple mod wheel and aftertouch assignments applied on
    // top, so liveMatrix itself stays as it was.
    float matrix[rows][columns] {};
    // Sum of the sources that are equal for every voice, mod wheel and pitch wheel, per
    // destination.
    float global[columns] {};
    bool driveActive = false;
    double maximumCutoff = 20000.0;
    bool stereo = false;
    // Pan gains per unison copy, filled when stereo is true and then for the first unison entries.
    float panL[7] {}, panR[7] {};
    float vintageCurve = 0.0f;
};

// Sizes every buffer that render uses, so it has to run first; render returns early while gainRamp
// is empty. Ends in reset because the voices and the delay line must start from rest at the new
// rate.
void SynthEngine::prepare (double rate, int maximumBlockSize)
{
    sampleRate = rate > 0.0 ? rate : 44100.0;
    preparedBlock = std::max (maximumBlockSize, 1);
    // Largest gain change per sample. At 48 kHz this is 1/960, so a move from 0 to 1 takes 960
    // samples.
    gainStep = (float)(1.0 / (0.02 * sampleRate));
    gainRamp.assign ((size_t)preparedBlock, 0.0f);
    driveValues.assign ((size_t)preparedBlock, 0.0f);
    // A 12 ms delay line, 529 samples at 44.1 kHz, and at least one so that the wrap in runWidener
    // never divides by zero.
    widenerDelay.assign ((size_t)std::max ((int)std::lround (0.012 * sampleRate), 1), 0.0f);
    widenerWrite = 0;
    for (int i = 0; i < voiceCount; ++i)
        voices[(size_t)i]->prepare (sampleRate, 0x9E3779B9u + (std::uint32_t)i * 0x85EBCA6Bu);
    reset();
}

void SynthEngine::reset()
{
    // Current gain jumps straight to its target, so playback after a reset starts at the set level
    // without a fade. Levels at or below -99.999 dB count as true zero; -20 dB gives 0.1.
    gainTarget = gainCurrent = stored.masterLevel <= -99.999f ? 0.0f : std::pow (10.0f, stored.masterLevel / 20.0f);
    for (auto& v : voices)
        v->hardStop();
    noteCounter = 0;
    // Zero marks that no note has been played yet, which keeps the first note from gliding.
    lastNoteFrequency = 0.0;
    pitchBendCents = 0.0f;
    sustainPedal = false;
    std::fill (std::begin (heldNotes), std::end (heldNotes), false);
    pitchWheelRaw = 8192;
    modWheel = channelAftertouch = 0.0f;
    std::fill (widenerDelay.begin(), widenerDelay.end(), 0.0f);
    widenerWrite = 0;
    widenerGain = 0.0f;
    widenerActive = false;
    display.velocity = display.key = display.modWheel = display.aftertouch = display.pitchWheel = 0.0f;
}

void SynthEngine::hardStopAll()
{
    // Pedal and held flags go together with the voices; a flag left behind would send a noteOff
    // for that key at the next pedal release.
    sustainPedal = false;
    std::fill (std::begin (heldNotes), std::end (heldNotes), false);
    for (auto& v : voices)
        v->hardStop();
}

// Starts the release of a note, or only records it while the pedal is down. The voice keeps its
// note number and goes on rendering until its amplitude envelope is idle.
void SynthEngine::noteOff (int note)
{
    if (sustainPedal)
    {
        heldNotes[note] = true;
        return;
    }
    for (auto& v : voices)
        if (v->note == note && v->active)
        {
            v->active = false;
            v->ampEnv.noteOff();
            v->filterEnv.noteOff();
        }
}

void SynthEngine::releaseHeldNotes()
{
    // The pedal flag is lowered during the loop because noteOff would otherwise just mark each
    // note as held again and return. It is put back afterwards.
    const bool pedal = sustainPedal;
    sustainPedal = false;
    for (int n = 0; n < 128; ++n)
        if (heldNotes[n])
            noteOff (n);
    sustainPedal = pedal;
    std::fill (std::begin (heldNotes), std::end (heldNotes), false);
}

// Picks a voice in four steps: one already playing this note, an idle one, the oldest in its
// release, and last the oldest of all. A repeated key thus reuses its voice instead of stacking a
// second one.
void SynthEngine::noteOn (int note, int velocityByte)
{
    const double frequency = noteFrequency (note);
    ++noteCounter;
    // A glide starts at the pitch of the previous note, whether or not that note still sounds.
    // Times up to 1 ms count as no glide.
    const double start = live.portamentoTime > 0.001f && lastNoteFrequency > 0.0 ? lastNoteFrequency : frequency;
    lastNoteFrequency = frequency;
    // The key is down again, so lifting the pedal must not release it on account of an earlier
    // noteOff.
    heldNotes[note] = false;

    SynthVoice* chosen = nullptr;
    for (auto& v : voices)
        if (v->note == note && v->active)
        {
            chosen = v.get();
            break;
        }
    if (chosen == nullptr)
        for (auto& v : voices)
            if (v->ampEnv.isIdle() && !v->active)
            {
                chosen = v.get();
                break;
            }
    if (chosen == nullptr)
        for (auto& v : voices)
            if (v->ampEnv.getStage() == AdsrEnvelope::release
                && (chosen == nullptr || v->startCounter < chosen->startCounter))
                chosen = v.get();
    // Every voice is busy and none is releasing: the smallest startCounter, the note started
    // longest ago, gives way.
    if (chosen == nullptr)
        for (auto& v : voices)
            if (chosen == nullptr || v->startCounter < chosen->startCounter)
                chosen = v.get();

    auto& v = *chosen;
    v.note = note;
    v.velocity = (float)velocityByte / 127.0f;
    v.targetFrequency = frequency;
    v.currentFrequency = start;
    v.active = true;
    v.ampEnv.noteOn();
    v.filterEnv.noteOn();
    v.vibratoPhase = 0.0;
    v.polyAftertouch = 0.0f;
    // Makes the cutoff smoother begin at the new note's own cutoff instead of sweeping from where
    // the voice's last note left it.
    v.smoothedCutoffValid = false;
    v.startCounter = noteCounter;
    for (int slot = 0; slot < 3; ++slot)
        for (int u = 0; u <= SynthVoice::unisonCopies; ++u)
        {
            auto& o = v.copy (slot, u);
            o.noteStart (frequency);
            // With stereo width, the extra copies start at scattered phases so that the sides
            // differ from the first sample. In slot 0, copy 1 starts at 0.618 of a cycle and copy
            // 2 at 0.236, the fraction of 1.236.
            if (u > 0 && u < fixed.unisonVoices && live.stereoWidth > 0.0f)
                o.setPhase (twoPi * SynthOscillatorMath::frac (u * 0.61803398875 + slot * 0.33988749895));
        }
}

// Applies all events of the block before any audio is made; their sample positions are not used,
// so timing is as coarse as the block.
void SynthEngine::handleMidi (const juce::MidiBuffer& midi)
{
    for (const auto metadata : midi)
    {
        if (metadata.numBytes < 1)
            continue;
        const auto* d = metadata.data;
        const int status = d[0] & 0xF0;
        const int b1 = metadata.numBytes > 1 ? (d[1] & 0x7F) : 0;
        const int b2 = metadata.numBytes > 2 ? (d[2] & 0x7F) : 0;
        // System messages carry no channel, so masking their low bits would misread them; they are
        // skipped along with single-byte events.
        if (d[0] >= 0xF0 || metadata.numBytes < 2)
            continue;
        switch (status)
        {
            case 0x90:
                if (metadata.numBytes < 3)
                    break;
                // A note-on with velocity 0 is a note-off by the MIDI convention.
                if (b2 > 0)
                    noteOn (b1, b2);
                else
                    noteOff (b1);
                break;
            case 0x80:
                if (metadata.numBytes >= 3)
                    noteOff (b1);
                break;
            case 0xE0:
                // Fourteen bits with the low seven first: bytes 0 and 64 give 8192, the centre.
                if (metadata.numBytes >= 3)
                    pitchWheelRaw = b1 | (b2 << 7);
                break;
            case 0xD0: channelAftertouch = (float)b1 / 127.0f; break;
            case 0xA0:
                // Releasing voices still carry their note number and so follow the pressure too; a
                // finished voice has note -1 and cannot match.
                if (metadata.numBytes >= 3)
                    for (auto& v : voices)
                        if (v->note == b1)
                            v->polyAftertouch = (float)b2 / 127.0f;
                break;
            case 0xB0:
                if (metadata.numBytes < 3)
                    break;
                if (b1 == 1)
                    modWheel = (float)b2 / 127.0f;
                else if (b1 == 64)
                {
                    const bool down = b2 > 63;
                    // Notes are released on the change from down to up, so repeated pedal-up
                    // messages do nothing further.
                    if (!down && sustainPedal)
                    {
                        sustainPedal = false;
                        releaseHeldNotes();
                    }
                    sustainPedal = down;
                }
                else if (b1 == 120 || b1 == 123)
                    hardStopAll();
                else if (b1 == 121)
                {
                    pitchWheelRaw = 8192;
                    modWheel = channelAftertouch = 0.0f;
                    for (auto& v : voices)
                        v->polyAftertouch = 0.0f;
                    sustainPedal = false;
                    releaseHeldNotes();
                }
                break;
            default: break;
        }
    }
}

// Has to run after handleMidi, whose wheel and pressure values it reads, and once per block, since
// it advances the shared gain ramp; a call per voice would make fades run too fast.
void SynthEngine::prepareBlock (int numSamples, int numChannels, BlockControl& block)
{
    // Raw 0 gives -1 and 8192 gives 0, while the top value 16383 stops just short of 1.
    const float pitchWheel = (float)(pitchWheelRaw - 8192) * (1.0f / 8192.0f);
    // The range is in semitones: with a range of 2, a wheel at -0.5 bends by -100 cents.
    pitchBendCents = (float)fixed.pitchBendRange * pitchWheel * 100.0f;
    display.pitchWheel.store (pitchWheel, std::memory_order_relaxed);

    block.unison = std::clamp ((int)fixed.unisonVoices, 1, 7);
    // Detuned copies add up roughly in power, so dividing by the root of their number keeps
    // loudness steady; four copies play at 0.5 each.
    block.unisonGain = block.unison >= 2 ? 1.0f / std::sqrt ((float)block.unison) : 1.0f;

    block.morphCount = 0;
    // Membership follows the stored volumes while the levels in renderVoice come from the live
    // ones, so a live volume passing through zero does not shift the slots along the morph range.
    if (fixed.oscMorphOn != 0)
        for (int i = 0; i < 3; ++i)
            if (stored.osc[i].volume > 0.0f)
                block.morphList[block.morphCount++] = i;
    block.morphActive = block.morphCount >= 1;

    std::copy (&liveMatrix[0][0], &liveMatrix[0][0] + rows * columns, &block.matrix[0][0]);
    SynthModMatrixRules::applySimpleForm (block.matrix[2], fixed.modWheelDest, live.modWheelAmount);
    SynthModMatrixRules::applySimpleForm (block.matrix[3], fixed.aftertouchDest, live.aftertouchAmount);
    for (int d = 0; d < columns; ++d)
        block.global[d] = unipolarSource (modWheel, matrix.polarity[2][d]) * block.matrix[2][d]
                          + bipolarSource (pitchWheel, matrix.polarity[4][d]) * block.matrix[4][d];

    // Output level: 20 ms per unit of linear gain.
    gainTarget = live.masterLevel <= -99.999f ? 0.0f : std::pow (10.0f, live.masterLevel / 20.0f);
    // The ramp buffers hold preparedBlock samples. In a longer block the remaining samples reuse
    // the last ramp entry, through lastRamp in renderVoice.
    const int rampLength = std::min (numSamples, preparedBlock);
    for (int s = 0; s < rampLength; ++s)
    {
        // The clamp lets the final, smaller difference through whole, so the ramp settles on the
        // target without overshooting.
        gainCurrent += std::clamp (gainTarget - gainCurrent, -gainStep, gainStep);
        gainRamp[(size_t)s] = gainCurrent;
    }

    bool driveCells = false;
    // Any non-zero cell in the drive column switches the stage on, even if its source is at rest,
    // because the per-voice amount is known only in renderVoice.
    for (int r = 0; r < rows; ++r)
        driveCells = driveCells || block.matrix[r][7] != 0.0f;
    const bool rampActive = driveRamp != nullptr && driveRamp->active;
    block.driveActive = fixed.filterBypass == 0 && (driveCells || live.filterDrive > 0.000001f || rampActive);
    if (block.driveActive)
    {
        // Spreads the ramp's points evenly over the block, and at least two are needed for the
        // division. With 64 samples and three points, samples 0 to 31 run from the first point
        // towards the second and 32 to 63 towards the third.
        if (rampActive && driveRamp->count >= 2)
        {
            const int points = std::min (driveRamp->count, (int)driveRamp->values.size());
            for (int j = 1; j < points; ++j)
            {
                const int from = rampLength * (j - 1) / (points - 1);
                const int to = rampLength * j / (points - 1);
                const float a = driveRamp->values[(size_t)j - 1], b = driveRamp->values[(size_t)j];
                for (int s = from; s < to; ++s)
                    driveValues[(size_t)s] = a + (b - a) * (float)(s - from) / (float)std::max (to - from, 1);
            }
        }
        else
            std::fill (driveValues.begin(), driveValues.begin() + rampLength, live.filterDrive);
    }
    // Stays under half the sample rate, where the tangent in the filter set-up would run off to
    // infinity. At 32 kHz the limit is 15680 Hz; at 44.1 kHz the 20000 Hz cap applies.
    block.maximumCutoff = std::min (0.49 * sampleRate, 20000.0);
    block.vintageCurve = std::pow (live.vintage, 1.15f);

    block.stereo = live.stereoWidth > 0.0f && block.unison >= 2 && numChannels >= 2;
    if (block.stereo)
    {
        const float w = std::min (live.stereoWidth, 1.0f);
        for (int u = 0; u < block.unison; ++u)
        {
            // Signed distance from the middle copy. Only its sign is used: copies below the middle
            // go to one side by the full width, those above to the other, and with an odd number
            // the middle one stays centred.
            const float side = (float)u - (float)(block.unison - 1) * 0.5f;
            const float c = side > 0.0f ? w : (side < 0.0f ? -w : 0.0f);
            // Equal-power pan scaled so that the centre has a gain of 1 in both channels; at full
            // width the left copies get about 1.414 on the left and 0 on the right.
            const float angle = (c + 1.0f) * (float)pi * 0.25f;
            block.panL[u] = std::sqrt (2.0f) * std::cos (angle);
            block.panR[u] = std::sqrt (2.0f) * std::sin (angle);
        }
    }
}

// Adds its voices to whatever the buffer holds, then widens the sum. MIDI is handled before the
// early return, so events are not lost when a block has no samples.
void SynthEngine::render (juce::AudioBuffer<float>& output, juce::MidiBuffer& midi)
{
    handleMidi (midi);
    const int numSamples = output.getNumSamples();
    if (gainRamp.empty() || numSamples <= 0)
        return;

    BlockControl block;
    prepareBlock (numSamples, output.getNumChannels(), block);

    const SynthVoice* newest = nullptr;
    // A released voice is no longer active but still sounds until its envelope is idle, hence both
    // tests.
    for (auto& v : voices)
        if (!v->ampEnv.isIdle() || v->active)
        {
            renderVoice (*v, output, numSamples, block);
            if (newest == nullptr || v->startCounter > newest->startCounter)
                newest = v.get();
        }

    // Runs even when no voice sounded, so what is left in the delay line still plays out.
    runWidener (output, numSamples);

    // Relaxed order is enough because each display value stands alone and guards no other data.
    display.modWheel.store (modWheel, std::memory_order_relaxed);
    if (newest != nullptr)
    {
        display.velocity.store (newest->velocity, std::memory_order_relaxed);
        // The newest voice may have ended during this very block, which sets its note to -1; the
        // key then shows as 0.
        display.key.store (newest->note >= 0 ? (float)(newest->note - 60) / 60.0f : 0.0f, std::memory_order_relaxed);
        display.aftertouch.store (std::max (newest->polyAftertouch, channelAftertouch), std::memory_order_relaxed);
    }
    else
    {
        display.velocity.store (0.0f, std::memory_order_relaxed);
        display.key.store (0.0f, std::memory_order_relaxed);
        display.aftertouch.store (channelAftertouch, std::memory_order_relaxed);
    }
}

// Renders one voice into the buffer. Modulation, pitch and levels are worked out once per block;
// envelopes, cutoff, drive and gain move per sample. Returns early when the amplitude envelope
// ends.
void SynthEngine::renderVoice (SynthVoice& v, juce::AudioBuffer<float>& output, int numSamples, const BlockControl& block)
{
    const auto& L = live;
    const double rate = sampleRate;
    const float vintage = L.vintage;
    const float vc = block.vintageCurve;

    // Envelopes.
    if (fixed.ampEnvBypass != 0)
        v.ampEnv.setParameters (0.002f, 0.0f, 1.0f, 0.002f);
    else
        v.ampEnv.setParameters (L.attack, L.decay, L.sustain, L.release);
    v.filterEnv.setParameters (L.filterAttack, L.filterDecay, L.filterSustain, L.filterRelease);
    v.ampEnv.setAnalogAmount (vintage);
    v.filterEnv.setAnalogAmount (vintage);

    // Modulation sums: global, aftertouch, velocity, key.
    const float aftertouch = std::max (v.polyAftertouch, channelAftertouch);
    // Middle C is 0 and note 0 is -1; note 127 gives about 1.12, slightly above the range.
    const float key = v.note >= 0 ? (float)(v.note - 60) / 60.0f : 0.0f;
    // The four sources are kept apart because resonance, shape and level apply them one after
    // another with a limit at each step. Destinations without such steps use the total.
    float contribution[columns][4];
    float total[columns];
    for (int d = 0; d < columns; ++d)
    {
        contribution[d][0] = block.global[d];
        contribution[d][1] = unipolarSource (aftertouch, matrix.polarity[3][d]) * block.matrix[3][d];
        contribution[d][2] = unipolarSource (v.velocity, matrix.polarity[0][d]) * block.matrix[0][d];
        contribution[d][3] = bipolarSource (key, matrix.polarity[1][d]) * block.matrix[1][d];
        total[d] = contribution[d][0] + contribution[d][1] + contribution[d][2] + contribution[d][3];
    }

    // The upper limit acts after each source and the lower one at the end. Starting at 0.8, +0.5
    // then -0.3 gives 1.0 and then 0.7, where a plain sum would give 1.0.
    float r = L.filterResonance;
    for (const float c : contribution[1])
        if (c != 0.0f)
            r = std::min (r + c, 1.0f);
    r = std::max (r, 0.0f);

    float oscillatorDrift = 0.0f, keyTrackScale = 1.0f;
    if (vintage > 0.0f)
    {
        // Slow random pitch wander. The countdown is in samples, and a new target is drawn after
        // roughly 0.7 seconds or more.
        v.driftCountdown -= numSamples;
        if (v.driftCountdown <= 0)
        {
            v.driftTarget = v.driftRandom.nextBipolar();
            const float next = v.driftRandom.nextBipolar();
            v.driftCountdown = std::max (numSamples, (int)((std::abs (next) * 0.8f + 0.7f) * (float)rate));
        }
        // One-pole approach with a 0.65 s time constant. Taking the exponent from numSamples keeps
        // the speed the same for any block size.
        v.driftValue += (float)(1.0 - std::exp (-numSamples / (0.65 * rate))) * (v.driftTarget - v.driftValue);
        oscillatorDrift = vintage * vintage * 3.5f * v.driftValue;
        keyTrackScale = 1.0f + vc * 0.08f * v.keyTrackTolerance;
        r = std::clamp ((vc * 0.15f * v.resonanceTolerance + 1.0f) * r, 0.0f, 1.0f);
    }
    // Damping of the filter, the inverse of its Q: resonance 0 gives 2 (Q 0.5) and resonance 1
    // gives 0.05 (Q 20). The limits on r keep it positive.
    const double k = 1.0 / (r * 19.5 + 0.5);

    float vibrato = 0.0f;
    // A 5.5 Hz sine, advanced once per block and held for its length, up to 30 cents either way at
    // a depth of 1. Negative sums give no vibrato.
    if (total[6] > 0.001f)
    {
        v.vibratoPhase = SynthOscillatorMath::frac (v.vibratoPhase + numSamples * 5.5 / rate);
        vibrato = (float)std::sin (twoPi * v.vibratoPhase) * total[6] * 30.0f;
    }

    float level[3];
    for (int i = 0; i < 3; ++i)
    {
        // Each source moves the level part of the way to full (unisonGain) if positive or to
        // silence if negative. With one copy and a volume of 0.5, +0.5 gives 0.75 and -0.5 gives
        // 0.25. A slot at zero stays silent.
        level[i] = L.osc[i].volume * block.unisonGain;
        for (const float c : contribution[3])
            if (c != 0.0f && level[i] > 0.0f)
                level[i] += ((c > 0.0f ? block.unisonGain : 0.0f) - level[i]) * std::min (std::abs (c), 1.0f);
    }
    const float m = total[5];
    if (!block.morphActive)
    {
        const float b = std::clamp (m, -1.0f, 1.0f);
        const float s = level[0] + level[1];
        // Shifts weight between the first two slots while keeping their sum. Levels 0.6 and 0.2
        // with b at 0.5 raise the second share from 0.25 to 0.625, giving 0.3 and 0.5. The third
        // slot is untouched.
        if (b != 0.0f && s > 0.0f)
        {
            float share = level[1] / s;
            share = b > 0.0f ? (1.0f - share) * b + share : share * (b + 1.0f);
            level[0] = (1.0f - share) * s;
            level[1] = share * s;
        }
    }
    else
    {
        const int count = block.morphCount;
        // Position along the listed slots: with three slots and a morph of 0.75 it is 1.5, so the
        // second and third each sound at half level.
        const float p = (float)(count - 1) * std::clamp (L.oscMorph + m, 0.0f, 1.0f);
        const int j = std::clamp ((int)std::floor (p), 0, count - 1);
        const int next = block.morphList[std::min (j + 1, count - 1)];
        float morphed[3] {};
        morphed[block.morphList[j]] = (1.0f - (p - (float)j)) * level[block.morphList[j]];
        // Added rather than assigned, because at the top of the range both indices name the same
        // slot and an assignment would overwrite its level with zero.
        morphed[next] += (p - (float)j) * level[next];
        std::copy (std::begin (morphed), std::end (morphed), level);
    }

    if (L.portamentoTime > 0.001f)
    {
        // Exponential glide in hertz with portamentoTime as its time constant, stepped once per
        // block.
        const double c = std::exp (-numSamples / (L.portamentoTime * rate));
        v.currentFrequency = (1.0 - c) * v.targetFrequency + c * v.currentFrequency;
    }
    else
        v.currentFrequency = v.targetFrequency;

    const int leaderPolarity = block.morphActive ? SynthWaveforms::polarity (fixed.waveform[block.morphList[0]]) : 1;
    for (int i = 0; i < 3; ++i)
    {
        float shape = L.osc[i].pwm;
        // Each source shifts the shape by up to 0.45 and is limited at once, so 0.5 reaches 0.95
        // at full modulation. Without modulation the set value passes through unlimited.
        for (const float c : contribution[2])
            if (c != 0.0f)
                shape = std::clamp (shape + 0.45f * c, 0.05f, 0.95f);
        const int octave = std::clamp ((int)std::lround (L.osc[i].octave), -3, 3);
        float cents = L.osc[i].detune;
        for (const float c : contribution[4])
            if (c != 0.0f)
                cents += 100.0f * c;
        const int wave = fixed.waveform[i] == SynthWaveforms::pwmSaw ? SynthWaveforms::saw : fixed.waveform[i];
        for (int u = 0; u < block.unison; ++u)
        {
            auto& o = v.copy (i, u);
            // Copies are spaced evenly across unisonSpread around the centre: three copies with a
            // spread of 20 cents sit at -10, 0 and +10.
            const float detune = block.unison >= 2
                                     ? ((float)u / (float)(block.unison - 1) - 0.5f) * L.unisonSpread
                                     : 0.0f;
            o.setWaveform (wave);
            o.setVintage (vintage);
            o.voiceDriftCents = oscillatorDrift;
            o.shapeTarget = shape;
            o.octave = octave;
            o.amplitude = std::clamp (level[i], 0.0f, 1.0f);
            o.morphFollower = block.morphActive;
            // The morph locks phases to the leader, so a waveform of opposite polarity would
            // cancel against it in the crossfade; it is flipped instead.
            o.invert = block.morphActive && SynthWaveforms::polarity (wave) != leaderPolarity;
            o.pitchCents = cents + pitchBendCents + detune + vibrato;
            o.baseFrequency = v.currentFrequency;
            o.update();
        }
    }

    // Filter set-up for the block.
    const bool filterOn = fixed.filterBypass == 0;
    double fc = L.filterCutoff;
    if (filterOn)
    {
        if (v.note >= 0 && L.filterKeyTrack > 0.001f)
        {
            // Semitones above the reference note, including pitch bend and any glide still under
            // way, so the cutoff moves with the heard pitch. Values below zero are cut off next,
            // so lower notes do not close the filter. An octave up at full tracking doubles the
            // cutoff.
            double t = v.note - fixed.filterKeyTrackRef + pitchBendCents / 100.0;
            if (v.currentFrequency != v.targetFrequency && v.targetFrequency > 0.0)
                t += 12.0 * std::log2 (v.currentFrequency / v.targetFrequency);
            fc = std::clamp (std::exp2 (std::max (t, 0.0) * L.filterKeyTrack * keyTrackScale / 12.0) * fc, 20.0, 20000.0);
        }
        if (vintage > 0.0f)
        {
            // Place of the cutoff on a logarithmic 20 to 20000 Hz scale, from 0 to 1. The voice's
            // tolerance weighs more towards the top: at full vintage 7.7 percent at 20 Hz and 22
            // percent at 20 kHz per unit.
            const double p = std::clamp (std::log2 (std::max (fc, 20.0) / 20.0) / std::log2 (1000.0), 0.0, 1.0);
            fc = std::clamp (((0.65 * p + 0.35) * 0.22 * vc * v.cutoffTolerance + 1.0) * fc, 20.0, 20000.0);
        }
    }
    else
        v.clearFilterIntegrators();
    // Per-sample coefficient for a smoother of at most about 2 ms at full vintage; near zero the
    // time constant would divide by zero, so the cutoff is followed directly.
    const double smoothing = vc > 0.000001f ? 1.0 - std::exp (-1.0 / (rate * 0.002 * vc)) : 1.0;
    const double knee = 0.65 * r + 0.35;
    const double satMix = 0.26 * vc;
    const double bias = 0.045 * vc * v.filterBiasRandom;
    const float envAmount = (fixed.filterEnvBypass != 0 || !filterOn) ? 0.0f : L.filterEnvAmount;
    const double log2fc = std::log2 (fc);
    const double log2top = std::log2 (20000.0), log2bottom = std::log2 (20.0);
    const double outputScale = 1.0 - 0.08 * vc * r;
    const int type = fixed.filterType;
    const float driveCells = contribution[7][0] + contribution[7][1] + contribution[7][2] + contribution[7][3];

    const bool stereo = block.stereo;
    // When stereo begins in mid-note, the right channel takes over the left filter and DC-blocker
    // states, since stale ones would make it jump. Leaving stereo marks them stale again.
    if (stereo && !v.rightStatesValid)
    {
        v.right = v.left;
        v.rightStatesValid = true;
    }
    else if (!stereo)
        v.rightStatesValid = false;

    const int lastRamp = std::min (numSamples, preparedBlock) - 1;
    const int channels = output.getNumChannels();
    float* const* out = output.getArrayOfWritePointers();
    // The oscillators that run this block, slot by slot, with their unison copy for the pan.
    SynthOscillator* sounding[3 * 7];
    int soundingCopy[3 * 7];
    int running = 0;
    for (int i = 0; i < 3; ++i)
        for (int u = 0; u < block.unison; ++u)
        {
            sounding[running] = &v.copy (i, u);
            soundingCopy[running++] = u;
        }
    double a1 = 0.0, a2 = 0.0, a3 = 0.0, kEff = k, previousL = 0.0, targetCutoff = 20.0, lastCutoff = -1.0;
    // Local to the call, so the first filtered sample of each block computes fresh coefficients
    // from this block's cutoff and resonance.
    bool coefficientsValid = false;
    float previousDrive = -1.0f;
    double drivePre = 0.0, driveNorm = 1.0;

    // Trapezoidal state-variable filter step with two integrator states. Type 1 is band-pass
    // scaled to a peak of 1, type 2 high-pass, type 3 notch, and the rest low-pass.
    const auto filterChannel = [&] (SynthVoice::ChannelState& st, double x)
    {
        const double e = x - st.ic2;
        const double band = a1 * st.ic1 + a2 * e;
        const double low = st.ic2 + a2 * st.ic1 + a3 * e;
        st.ic1 = 2.0 * band - st.ic1;
        st.ic2 = 2.0 * low - st.ic2;
        switch (type)
        {
            case 1: return kEff * band;
            case 2: return x - kEff * band - low;
            case 3: return x - kEff * band;
            default: return low;
        }
    };
    // Soft limit for a filter state, linear up to 0.55. The bias makes it uneven for the two signs
    // and is subtracted again. With no bias, knee 0.35 and mix 0.26, 1.55 bends to 1.291 and the
    // result is about 1.483.
    const auto saturate = [&] (double s)
    {
        double t = s + bias;
        if (std::abs (t) > 0.55)
        {
            const double over = std::abs (t) - 0.55;
            t = (t < 0.0 ? -1.0 : 1.0) * (0.55 + over / (over * knee + 1.0));
        }
        return s + (t - bias - s) * satMix;
    };
    // High-pass with a very low corner: a constant input fades by a factor of 0.9995 per sample,
    // to about 37 percent after 2000 samples.
    const auto dcBlock = [] (SynthVoice::ChannelState& st, double in)
    {
        const double out = in - st.previousInput + 0.9995 * st.previousOutput;
        st.previousInput = in;
        st.previousOutput = out;
        return out;
    };

    // The block runs in chunks of three passes: envelopes and oscillators (each
    // oscillator's run at once unless a silent sample or the morph lock needs
    // them sample by sample), the drive's saturation over the whole chunk at
    // once, then filter and output.
    constexpr int chunk = 64;
    double sumL[chunk], sumR[chunk], ampAt[chunk], filterAt[chunk], driveNormAt[chunk];
    float drivenL[chunk], drivenR[chunk];
    bool audible[chunk];
    for (int chunkStart = 0; chunkStart < numSamples; chunkStart += chunk)
    {
        const int count = std::min (chunk, numSamples - chunkStart);
        // Both envelopes step once per sample up to the one that ends the voice.
        const int steps = v.ampEnv.nextSamplesUntilIdle (ampAt, count);
        // Takes the same number of steps as the amplitude envelope, so the two stay in line when
        // the voice ends inside the chunk.
        v.filterEnv.nextSamples (filterAt, steps);
        const bool ended = v.ampEnv.isIdle();
        // The step on which the envelope became idle is not rendered, so the count is one lower.
        const int end = ended ? steps - 1 : count;
        if (ended)
            v.note = -1;
        bool allAudible = true;
        for (int i = 0; i < end; ++i)
        {
            audible[i] = !(ampAt[i] < 0.0001);
            allAudible = allAudible && audible[i];
        }
        if (allAudible && !block.morphActive)
        {
            // Summed in the same order as sample by sample.
            std::fill (sumL, sumL + end, 0.0);
            std::fill (sumR, sumR + end, 0.0);
            double run[chunk];
            for (int j = 0; j < running; ++j)
            {
                sounding[j]->nextSamples (run, end);
                if (stereo)
                {
                    const double panL = block.panL[soundingCopy[j]], panR = block.panR[soundingCopy[j]];
                    for (int i = 0; i < end; ++i)
                    {
                        sumL[i] += panL * run[i];
                        sumR[i] += panR * run[i];
                    }
                }
                else
                    for (int i = 0; i < end; ++i)
                        sumL[i] += run[i];
            }
        }
        else
        {
            for (int i = 0; i < end; ++i)
            {
                // A silent sample does not advance the oscillators and leaves its sums unset; the
                // later passes test audible before reading them.
                if (!audible[i])
                    continue;

                if (block.morphActive)
                {
                    // Each copy takes the phase of the leader's copy with the same index before
                    // the sample is made, so the morphing slots cannot drift apart.
                    const int leader = block.morphList[0];
                    for (int o = 0; o < 3; ++o)
                        if (o != leader)
                            for (int u = 0; u < block.unison; ++u)
                                v.copy (o, u).copyPhaseFrom (v.copy (leader, u));
                }

                double left = 0.0, right = 0.0;
                if (stereo)
                    for (int j = 0; j < running; ++j)
                    {
                        const double y = sounding[j]->nextSample();
                        left += block.panL[soundingCopy[j]] * y;
                        right += block.panR[soundingCopy[j]] * y;
                    }
                else
                    for (int j = 0; j < running; ++j)
                        left += sounding[j]->nextSample();
                sumL[i] = left;
                sumR[i] = right;
            }
        }

        if (filterOn && block.driveActive)
        {
            for (int i = 0; i < end; ++i)
            {
                // Zero marks a sample that bypasses the drive; a real factor is the inverse of a
                // tanh and so is above 1. The zeroed inputs give the tanh pass defined values for
                // skipped samples.
                driveNormAt[i] = 0.0;
                drivenL[i] = drivenR[i] = 0.0f;
                if (!audible[i])
                    continue;
                const int rs = std::min (chunkStart + i, lastRamp);
                const float d = std::clamp (driveCells + driveValues[(size_t)rs], 0.0f, 1.0f);
                if (d > 0.000001f)
                {
                    // The tanh is recomputed when the amount changes, not per sample; the start
                    // value of -1 forces the first computation.
                    if (d != previousDrive)
                    {
                        previousDrive = d;
                        drivePre = 4.0 * d;
                        // Scales so that an input of 1 leaves as 1 for any drive. At 0.1 the
                        // pre-gain is 0.4, its tanh 0.38 and the factor 2.63.
                        driveNorm = 1.0 / std::tanh (drivePre);
                    }
                    driveNormAt[i] = driveNorm;
                    drivenL[i] = (float)(drivePre * sumL[i]);
                    if (stereo)
                        drivenR[i] = (float)(drivePre * sumR[i]);
                }
            }
            FastMath::tanh (drivenL, end);
            if (stereo)
                FastMath::tanh (drivenR, end);
            for (int i = 0; i < end; ++i)
                if (driveNormAt[i] != 0.0)
                {
                    sumL[i] = drivenL[i] * driveNormAt[i];
                    if (stereo)
                        sumR[i] = drivenR[i] * driveNormAt[i];
                }
        }

        // The filter and DC-blocker states stay in locals for the chunk: kept in
        // the voice, each sample's chain would wait on its own stores.
        SynthVoice::ChannelState stateL = v.left, stateR = v.right;
        double smoothedCutoff = v.smoothedCutoff;
        bool smoothedCutoffValid = v.smoothedCutoffValid;
        for (int i = 0; i < end; ++i)
        {
            if (!audible[i])
                continue;
            const int s = chunkStart + i;
            const double a = ampAt[i];
            const double f = filterAt[i];
            double left = sumL[i], right = sumR[i];
            const int rs = std::min (s, lastRamp);
            if (filterOn)
            {
                if (vintage > 0.0f)
                {
                    // One draw feeds both channels, so the noise sits in the centre of the image.
                    const double n = v.noiseRandom.nextBipolar() * vc * 0.0018;
                    left += n;
                    right += n;
                }
                const double Lpos = std::clamp ((double)envAmount * f + total[0], -1.0, 1.0);
                // Without vintage, coefficients change only with the cutoff position. With vintage
                // the branch runs for each audible sample because the smoother must keep moving.
                if (vintage > 0.0f || !coefficientsValid || Lpos != previousL)
                {
                    if (!coefficientsValid || Lpos != previousL)
                    {
                        // Interpolates in octaves, up towards 20 kHz or down towards 20 Hz. From
                        // 200 Hz, +0.5 gives 2000 Hz and -0.5 about 63 Hz.
                        const double target = Lpos >= 0.0 ? std::exp2 (log2fc + Lpos * (log2top - log2fc))
                                                           : std::exp2 (log2fc + Lpos * (log2fc - log2bottom));
                        targetCutoff = std::clamp (target, 20.0, block.maximumCutoff);
                    }
                    // Read before the flag is set, so the first pass computes coefficients
                    // whatever lastCutoff holds.
                    const bool first = !coefficientsValid;
                    coefficientsValid = true;
                    previousL = Lpos;
                    double u = targetCutoff;
                    if (vintage > 0.0f)
                    {
                        if (smoothedCutoffValid)
                            smoothedCutoff += (u - smoothedCutoff) * smoothing;
                        else
                        {
                            smoothedCutoff = u;
                            smoothedCutoffValid = true;
                        }
                        u = std::clamp (smoothedCutoff, 20.0, block.maximumCutoff);
                    }
                    // Under vintage the smoother settles: an unchanged cutoff keeps its coefficients.
                    if (first || u != lastCutoff)
                    {
                    lastCutoff = u;
                    // The tangent corrects for the frequency warping of the bilinear transform, so
                    // the filter turns over at u itself.
                    const double g = std::tan (pi * u / rate);
                    kEff = k;
                    if (vintage > 0.0f)
                    {
                        const double ratio = u / block.maximumCutoff;
                        // Extra damping close to the cutoff limit: the fourth power leaves 1/16 of
                        // it at half the limit, so resonance is tamed mainly at the very top.
                        kEff += 0.07 * vc * r * ratio * ratio * ratio * ratio;
                    }
                    a1 = 1.0 / (1.0 + g * (g + kEff));
                    a2 = g * a1;
                    a3 = g * a2;
                    }
                }
                left = filterChannel (stateL, left);
                if (stereo)
                    right = filterChannel (stateR, right);
                if (vintage > 0.0f)
                {
                    // Acts on the states after the output was taken, so the saturation is heard
                    // from the next sample on through the filter's feedback.
                    stateL.ic1 = saturate (stateL.ic1);
                    stateL.ic2 = saturate (stateL.ic2);
                    if (stereo)
                    {
                        stateR.ic1 = saturate (stateR.ic1);
                        stateR.ic2 = saturate (stateR.ic2);
                    }
                    // A state that is infinite or not a number would stay so for good; both
                    // channels restart from zero and this sample is silent.
                    const bool broken = !std::isfinite (stateL.ic1) || !std::isfinite (stateL.ic2)
                                        || (stereo && (!std::isfinite (stateR.ic1) || !std::isfinite (stateR.ic2)));
                    if (broken)
                    {
                        stateL.ic1 = stateL.ic2 = stateR.ic1 = stateR.ic2 = 0.0;
                        left = right = 0.0;
                    }
                    left *= outputScale;
                    right *= outputScale;
                }
            }

            const double gain = gainRamp[(size_t)rs] * v.velocity * a;
            // The DC blocker comes after the gain, so it also removes offset that the drive and
            // the biased saturation bring in.
            const auto outL = (float)dcBlock (stateL, gain * left);
            if (stereo)
            {
                const auto outR = (float)dcBlock (stateR, gain * right);
                out[0][s] += outL;
                out[1][s] += outR;
                // Channels beyond the second get the mean of left and right.
                for (int c = 2; c < channels; ++c)
                    out[c][s] += 0.5f * (outL + outR);
            }
            else
                for (int c = 0; c < channels; ++c)
                    out[c][s] += outL;
        }
        // Written back before the early return as well; the next chunk or block continues from
        // these values.
        v.left = stateL;
        v.right = stateR;
        v.smoothedCutoff = smoothedCutoff;
        v.smoothedCutoffValid = smoothedCutoffValid;
        if (ended)
            return;
    }
}

// Adds a delayed mid signal to the left and subtracts it from the right, so the sum of both
// channels stays the same in mono.
void SynthEngine::runWidener (juce::AudioBuffer<float>& output, int numSamples)
{
    const float width = live.stereoWidth;
    if (!(width > 0.0f) || output.getNumChannels() < 2 || widenerDelay.empty())
    {
        widenerActive = false;
        return;
    }
    // Switched on again after a pause: the old delay content is dropped and the gain starts at 0,
    // which fades the effect in.
    if (!widenerActive)
    {
        std::fill (widenerDelay.begin(), widenerDelay.end(), 0.0f);
        widenerGain = 0.0f;
    }
    const float target = 0.5f * std::min (width, 1.0f);
    // Reaches the target at the end of the block, so a change of width does not step.
    const float step = (target - widenerGain) / (float)std::max (numSamples, 1);
    auto* left = output.getWritePointer (0);
    auto* right = output.getWritePointer (1);
    const int length = (int)widenerDelay.size();
    for (int s = 0; s < numSamples; ++s)
    {
        // Read before write at the same index, so the delay equals the full length of the line.
        // The dry mid is stored before the channels are altered, which keeps the effect from
        // feeding back into itself.
        const float d = widenerDelay[(size_t)widenerWrite];
        widenerDelay[(size_t)widenerWrite] = (left[s] + right[s]) * 0.5f;
        widenerWrite = (widenerWrite + 1) % length;
        widenerGain += step;
        left[s] += d * widenerGain;
        right[s] -= d * widenerGain;
    }
    widenerActive = true;
}
