/*
 * Turns a block's MIDI and the current snapshot into audio: render derives fixed BlockValues from
 * the live parameters, mixes the voices in stretches between MIDI events, then runs chorus and
 * master gain over the whole buffer. Voices, LFOs, pedal and controllers are members, so they
 * carry on across stretches and blocks. A newly published snapshot is adopted at once if no voice
 * is active; otherwise the old one plays one more block with a fade, new notes wait in pending,
 * and adoption follows at the end. prepare sizes the chorus line, and without a line the chorus is
 * skipped.
 */
#include "instruments/zezarezozo/ZezarEzozoEngine.h"
#include "instruments/ChannelMidiBytes.h"

#include <algorithm>
#include <cmath>

namespace Virodad::ZezarEzozo
{
namespace
{
constexpr double twoPi = 6.283185307179586;

// At or below -59.95 dB the gain is exactly 0, so the bottom of the range is real silence; -6 dB
// gives about 0.501.
float dbToGain (float db) noexcept { return db <= -59.95f ? 0.0f : std::pow (10.0f, db * 0.05f); }
} // namespace

void Engine::prepare (double rate, int)
{
    const double previous = sampleRate;
    sampleRate = rate > 0.0 ? rate : 48000.0;
    // The snapshot is rebuilt on the first call or when the rate changes; a repeat call at the
    // same rate only clears playing state.
    if (sampleRate != previous || !everPrepared)
    {
        everPrepared = true;
        buildSnapshot();
    }
    // Holds 20 ms of sound, 960 samples at 48 kHz, and at least 64.
    chorusLine.assign ((size_t)std::max (64, (int)(sampleRate * 0.02)), 0.0f);
    chorusWrite = 0;
    chorusPhase = 0.0;
    // Starts at its target, so an enabled chorus does not fade in. The value comes from base
    // because live belongs to the audio thread.
    chorusWet = base.chorusOn.load (std::memory_order_relaxed) >= 0.5f ? 0.5 : 0.0;
    pwmPrimed = false;
    pwmCountdown = 0;
    pwmValueStep = pwmWidthStep = 0.0;
    resetVoices();
    previews.clear();
}

// Voices hold raw pointers into the tables of the current snapshot, so they must be wiped before
// another one replaces it. This also empties the pending queue, which render has to copy
// beforehand.
void Engine::resetVoices() noexcept
{
    for (auto& v : voices)
        v = Voice {};
    glideSourceNote = -1.0;
    newestVoice = 0;
    pendingCount = 0;
}

// Unlike prepare, this also returns pedal, wheel, pressure and LFO phases to rest; it keeps the
// snapshot and the chorus line's length.
void Engine::reset()
{
    resetVoices();
    sustain = false;
    bend = modWheel = channelPressure = 0.0;
    channelPressureCopy.store (0.0f);
    lfoPhase = 0.0;
    lfoFade = 1.0;
    std::fill (chorusLine.begin(), chorusLine.end(), 0.0f);
    chorusWrite = 0;
    chorusPhase = 0.0;
    chorusWet = base.chorusOn.load (std::memory_order_relaxed) >= 0.5f ? 0.5 : 0.0;
    pwmLfoPhase = 0.0;
    pwmPrimed = false;
    pwmCountdown = 0;
    pwmValueStep = pwmWidthStep = 0.0;
    previews.clear();
}

void Engine::adoptPublishedSnapshot() noexcept
{
    auto* p = published.load();
    if (p == current)
        return;
    // Announce, then confirm: a build that published meanwhile may free p.
    audioCandidate.store (p);
    // On a mismatch p must not be dereferenced: the announcement is withdrawn, current stays as it
    // was, and a later block tries again.
    if (published.load() != p)
    {
        audioCandidate.store (nullptr);
        return;
    }
    resetVoices();
    current = p;
    // Stored before the candidate is cleared, so the snapshot is visible in at least one of the
    // two slots throughout; the other order would leave a gap in which a build could free it.
    audioCurrent.store (p);
    audioCandidate.store (nullptr);
}

// Takes the first idle voice. With none idle it steals, preferring released keys over held ones
// and then the lowest serial: among a held voice 3 and released voices 7 and 9, it picks 7.
Engine::Voice& Engine::chooseVoice() noexcept
{
    for (auto& v : voices)
        if (!v.active)
            return v;
    Voice* best = &voices[0];
    for (auto& v : voices)
    {
        const bool better = (!v.keyHeld && best->keyHeld) || (v.keyHeld == best->keyHeld && v.serial < best->serial);
        if (better)
            best = &v;
    }
    return *best;
}

// Must run before the new voice starts, or that voice would count as active and the fade would not
// restart. Notes added to a sounding chord therefore share the running fade.
void Engine::restartLfoDelayIfIdle() noexcept
{
    for (const auto& v : voices)
        if (v.active)
            return;
    lfoFade = current != nullptr && current->profile->lfoDelaySeconds (live.lfoDelay) > 0.0 ? 0.0 : 1.0;
}

void Engine::noteOn (int note, int velocity) noexcept
{
    restartLfoDelayIfIdle();
    startVoice (chooseVoice(), note, velocity);
    noteStarted.store (true);
}

void Engine::noteOff (int note) noexcept
{
    // A note still waiting for the new snapshot is dropped by its note-off. The last entry fills
    // the hole, so i stays put to check that entry too.
    for (int i = 0; i < pendingCount;)
        if (pending[i].note == note)
            pending[i] = pending[--pendingCount];
        else
            ++i;
    // Needing keyHeld keeps voices that only the pedal sustains from being released here; with the
    // pedal down the voice merely loses its key and waits for pedal up.
    for (auto& v : voices)
        if (v.active && v.note == note && v.keyHeld)
        {
            v.keyHeld = false;
            if (!sustain)
                v.release (*this, sampleRate);
        }
}

// Adds samples from up to but not including to; an empty stretch does nothing. State lives in
// members, so cutting a block at MIDI events does not restart any modulation.
void Engine::renderVoices (juce::AudioBuffer<float>& buffer, int from, int to, const BlockValues& b) noexcept
{
    if (to <= from)
        return;
    const auto& s = *current;
    const auto& p = *s.profile;
    const double c = b.afterDepth * channelPressure;
    double afterFactor = 1.0;
    // A measured law is read on a 0 to 127 scale and gives decibels; without one the gain is
    // linear, so c = 0.5 gives 1.5.
    if (c > 0.0)
        afterFactor = p.findLaw ("vca_after_db") != nullptr ? std::pow (10.0, p.lawValue ("vca_after_db", c * 127.0, 0.0) / 20.0) : 1.0 + c;
    const double R = live.pwmRate > 0.0f ? p.pwmRateHz (live.pwmRate) : 0.0;
    const bool pwmRuns = s.twoSawPwm || s.sawPwm.valid || s.pulsePwm.valid;
    const int channels = buffer.getNumChannels();

    for (int i = from; i < to; ++i)
    {
        if (lfoFade < 1.0)
            lfoFade = std::min (1.0, lfoFade + b.fadeStep);
        double shape = std::sin (lfoPhase);
        // The arcsine straightens the sine into a triangle of the same range: at phase pi/4 the
        // sine is 0.707 and the result 0.5.
        if (s.lfoTriangle)
            shape = std::asin (shape) * 2.0 / juce::MathConstants<double>::pi;
        const double l = shape * lfoFade;
        // Cents over 1200 and semitones over 12 both become octaves. The LFO scales the cents but
        // not the bend: full bend with a range of 2 alone gives 2^(2/12), about 1.122.
        const double pitchFactor = std::exp2 ((modWheel * s.modSensitivityCents + b.lfoCents + b.afterCents * channelPressure) * l / 1200.0
                                              + bend * b.benderRange / 12.0);
        lfoPhase += b.lfoIncrement;

        if (pwmRuns)
        {
            if (R > 0.0)
                pwmLfoPhase += R * twoPi / sampleRate;
            // The pulse width is worked out every 32 samples and ramped linearly between. Landing
            // on the old target first removes rounding drift from the 32 added steps.
            if (--pwmCountdown <= 0)
            {
                pwmCountdown = 32;
                pwmValue = pwmValueTarget;
                pwmWidth = pwmWidthTarget;
                double e = live.pwmDepth;
                // The sine is mapped to 0 to 1, so the sweep runs between no depth and the set
                // depth; at rate 0 the depth is used unmodulated.
                if (R > 0.0)
                    e *= 0.5 + 0.5 * std::sin (pwmLfoPhase);
                // Fallback without measured widths: depth 0 gives 0.5 and depth 127 gives 0.05.
                double f = 0.5 - e * 0.45 / 127.0;
                if (s.pwPositions.size() >= 2)
                {
                    const auto& pos = s.pwPositions;
                    const auto& w = s.pwWidths;
                    if (e <= pos.front())
                        f = w.front();
                    else if (e >= pos.back())
                        f = w.back();
                    else
                        for (size_t k = 1; k < pos.size(); ++k)
                            if (e <= pos[k])
                            {
                                // Positions must ascend, with a width for each. Between positions
                                // 0 and 64 with widths 0.5 and 0.3, e = 32 gives t = 0.5 and width
                                // 0.4. Equal neighbours give t = 0 rather than a division by zero.
                                const double t = pos[k] > pos[k - 1] ? (e - pos[k - 1]) / (pos[k] - pos[k - 1]) : 0.0;
                                f = w[k - 1] + t * (w[k] - w[k - 1]);
                                break;
                            }
                }
                pwmValueTarget = e;
                pwmWidthTarget = f;
                // The first pass after a reset has no earlier value to ramp from, so it jumps
                // straight to the target.
                if (!pwmPrimed)
                {
                    pwmValue = e;
                    pwmWidth = f;
                    pwmPrimed = true;
                }
                pwmValueStep = (pwmValueTarget - pwmValue) / 32.0;
                pwmWidthStep = (pwmWidthTarget - pwmWidth) / 32.0;
            }
            pwmValue += pwmValueStep;
            pwmWidth += pwmWidthStep;
        }

        double sum = 0.0;
        for (auto& v : voices)
            if (v.active)
                sum += renderVoiceSample (v, pitchFactor, l, b);
        const auto out = (float)(sum * afterFactor * b.vcaGain);
        for (int ch = 0; ch < channels; ++ch)
            buffer.addSample (ch, i, out);
    }
}

// The chorus line read t samples behind the write index, linearly interpolated;
// the current sample is already stored, so a delay of 0 returns it.
double Engine::readChorusDelay (double t) const noexcept
{
    // Only positions below zero are wrapped, so t must not be negative. With length 960, write
    // index 10 and t = 20.25, the position becomes 949.75: a quarter of sample 949 plus three
    // quarters of 950.
    const int length = (int)chorusLine.size();
    double position = chorusWrite - t;
    while (position < 0.0)
        position += length;
    const int i = (int)position;
    const double f = position - i;
    return chorusLine[(size_t)i] * (1.0 - f) + chorusLine[(size_t)((i + 1) % length)] * f;
}

void Engine::processChorus (juce::AudioBuffer<float>& buffer) noexcept
{
    const int n = buffer.getNumSamples();
    if (chorusLine.empty() || current == nullptr || current->profile == nullptr || buffer.getNumChannels() == 0)
    {
        chorusPhase = 0.0;
        chorusWet = 0.0;
        return;
    }
    const int length = (int)chorusLine.size();
    const double target = live.chorusOn >= 0.5f ? 0.5 : 0.0;
    float* left = buffer.getWritePointer (0);
    float* right = buffer.getNumChannels() > 1 ? buffer.getWritePointer (1) : nullptr;
    // While fully off, the line is still fed, so switching the chorus on finds recent sound in it
    // instead of stale samples.
    if (target == 0.0 && chorusWet == 0.0)
    {
        for (int i = 0; i < n; ++i)
        {
            chorusLine[(size_t)chorusWrite] = left[i];
            if (++chorusWrite >= length)
                chorusWrite = 0;
        }
        chorusPhase = 0.0;
        return;
    }
    const auto& p = *current->profile;
    const double d = p.chorusRateHz (live.chorusRate);
    // For a sine sweep the peak slope of the delay is pi times rate times depth, and that slope is
    // the pitch deviation; solving for depth gives seconds. 10 cents at 0.5 Hz gives about 3.7 ms.
    // The rate floor avoids dividing by zero.
    const double depth = std::clamp ((std::pow (2.0, p.chorusDepthCents (live.chorusRate) / 1200.0) - 1.0)
                                         / (std::max (d, 0.05) * juce::MathConstants<double>::pi),
                                     0.0005, 0.008);
    const double D = sampleRate * current->chorusBaseDelay;
    // Half the depth to either side of D, capped so that the shortest delay stays at 2 samples or
    // more.
    const double A = std::min (sampleRate * depth * 0.5, D - 2.0);
    const double wetStep = 0.5 / std::max (1.0, sampleRate * 0.005);
    for (int i = 0; i < n; ++i)
    {
        // Crosses over in about 5 ms. The clamp makes the last step down land exactly on 0, which
        // the equality test for the off state relies on.
        chorusWet += std::clamp (target - chorusWet, -wetStep, wetStep);
        const double x = left[i];
        chorusLine[(size_t)chorusWrite] = (float)x;
        const double o = std::sin (chorusPhase);
        // Left and right sweep in opposite directions from one mono line, which makes the stereo
        // width.
        const double l = readChorusDelay (D + o * A), r = readChorusDelay (D - o * A);
        chorusPhase += d * twoPi / sampleRate;
        left[i] = (float)(l * chorusWet + x * (1.0 - chorusWet));
        if (right != nullptr)
            right[i] = (float)(r * chorusWet + x * (1.0 - chorusWet));
        if (++chorusWrite >= length)
            chorusWrite = 0;
    }
    if (chorusPhase >= twoPi)
        chorusPhase = std::fmod (chorusPhase, twoPi);
}

void Engine::applyMasterLevel (juce::AudioBuffer<float>& buffer) noexcept
{
    const int n = buffer.getNumSamples();
    if (masterLevelRamp != nullptr && masterLevelRamp->active && masterLevelRamp->count >= 2)
    {
        // Modulated within the block: a straight gain line between each pair of its points.
        const int points = std::min (masterLevelRamp->count, (int)masterLevelRamp->values.size());
        for (int e = 1; e < points; ++e)
        {
            // Neighbouring segments share their boundary, so no sample is skipped or scaled twice:
            // 100 samples and 4 points give 0-33, 33-66 and 66-100.
            const int from = n * (e - 1) / (points - 1), to = n * e / (points - 1);
            const float g0 = dbToGain (masterLevelRamp->values[(size_t)e - 1]), g1 = dbToGain (masterLevelRamp->values[(size_t)e]);
            for (int ch = 0; ch < buffer.getNumChannels(); ++ch)
                buffer.applyGainRamp (ch, from, to - from, g0, g1);
        }
        // Lets a following unmodulated block ramp on from here without a jump.
        lastMasterGain = dbToGain (masterLevelRamp->values[(size_t)points - 1]);
        return;
    }
    const float g = dbToGain (live.masterLevelDb);
    if (g != lastMasterGain)
    {
        for (int ch = 0; ch < buffer.getNumChannels(); ++ch)
            buffer.applyGainRamp (ch, 0, buffer.getNumSamples(), lastMasterGain, g);
        lastMasterGain = g;
    }
    else if (g != 1.0f)
        buffer.applyGain (g);
}

void Engine::render (juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midi)
{
    const int n = buffer.getNumSamples();
    // Preview notes join the MIDI buffer first and so take the same path as played ones.
    previews.inject (midi, n);

    bool handOver = false;
    if (published.load() != current)
    {
        bool anyActive = false;
        for (const auto& v : voices)
            anyActive = anyActive || v.active;
        if (anyActive && current != nullptr)
            handOver = true;
        else
            adoptPublishedSnapshot();
    }
    if (current == nullptr)
        return;
    const auto& s = *current;
    const auto& p = *s.profile;

    // Comes before the event loop, because notes started or released there use these envelope
    // values.
    updateEnvelopeParameters (s);
    const int d = std::clamp ((int)std::lround (live.dcoEnvMode), 0, 3);
    const int vm = std::clamp ((int)std::lround (live.vcfEnvMode), 0, 3);
    const int r = std::clamp ((int)std::lround (live.dcoRange), 0, 3);
    static constexpr double factors[] = {2.0, 1.0, 0.5, 0.25};
    static constexpr int semitones[] = {12, 0, -12, -24};
    rangeFactor = factors[r];
    rangeSemitones = semitones[r];
    BlockValues b;
    // Modes 2 and 3 respond to velocity, modes 1 and 3 invert. The filter differs: its mode 3 is
    // velocity only, so just mode 1 inverts.
    b.dcoVelocity = (d & 2) != 0;
    b.dcoInverted = d == 1 || d == 3;
    b.vcfVelocity = (vm & 2) != 0;
    b.vcfInverted = vm == 1;
    b.vcfVelocityOnly = vm == 3;
    b.filter = computeFilterBlockParameters (s);
    b.lfoCents = p.dcoLfoModCents (live.dcoLfoMod);
    b.envCents = p.dcoEnvModCents (live.dcoEnvMod);
    b.afterCents = p.lawValue ("dco_after_cents", live.dcoAfterMod, 0.0);
    b.portamentoOn = live.portamentoOn >= 0.5f;
    b.portamentoRate = b.portamentoOn ? p.portamentoRate (live.portamento) : 0.0;
    b.benderRange = live.benderRange;
    b.vcaGain = std::pow (10.0, (p.vcaLevelOffsetDb (live.vcaLevel) + s.outputTrimDb) / 20.0);
    b.afterDepth = live.vcaAfterMod / 127.0;
    const int vca = std::clamp ((int)std::lround (live.vcaEnvMode), 0, 3);
    b.gate = (vca & 1) != 0;
    b.vcaVelocity = (vca & 2) != 0;
    b.lfoIncrement = p.lfoRateHz (live.lfoRate) * twoPi / sampleRate;
    const double delay = p.lfoDelaySeconds (live.lfoDelay);
    // Per-sample rise of the LFO fade: a 2 s delay at 48 kHz gives 1/96000, while no delay
    // completes it in one sample.
    b.fadeStep = delay > 0.0 ? 1.0 / (delay * sampleRate) : 1.0;

    int position = 0;
    for (const auto metadata : midi)
    {
        // Sound up to the event is rendered before the event changes anything, which keeps timing
        // exact to the sample.
        const int at = std::clamp (metadata.samplePosition, 0, n);
        renderVoices (buffer, position, at, b);
        position = at;
        // Judged in place: a long SysEx never becomes a message, which would allocate.
        if (!isShortChannelMessage (metadata.data, metadata.numBytes))
            continue;
        const auto m = metadata.getMessage();
        if (m.isNoteOn())
        {
            if (handOver)
            {
                // The old snapshot is fading out, so new notes wait for the next one; beyond 12
                // they are dropped.
                if (pendingCount < 12)
                    pending[pendingCount++] = {m.getNoteNumber(), m.getVelocity()};
            }
            else
                noteOn (m.getNoteNumber(), m.getVelocity());
        }
        else if (m.isNoteOff())
            noteOff (m.getNoteNumber());
        else if (m.isSustainPedalOn())
            sustain = true;
        else if (m.isSustainPedalOff())
        {
            // Releases voices whose key is already up; held keys play on, and those already
            // releasing are not started again.
            sustain = false;
            for (auto& v : voices)
                if (v.active && !v.keyHeld && !v.releasing)
                    v.release (*this, sampleRate);
        }
        else if (m.isPitchWheel())
            bend = (m.getPitchWheelValue() - 8192) / 8192.0;
        else if (m.isChannelPressure())
        {
            channelPressure = m.getChannelPressureValue() / 127.0;
            channelPressureCopy.store ((float)channelPressure, std::memory_order_relaxed);
        }
        else if (m.isController())
        {
            // Controllers 120 and 123 cut the voices at once, without a release, and empty the
            // pending queue too.
            const int cc = m.getControllerNumber();
            if (cc == 1)
                modWheel = m.getControllerValue() / 127.0;
            else if (cc == 120 || cc == 123)
                resetVoices();
            else if (cc == 121)
            {
                bend = modWheel = channelPressure = 0.0;
                channelPressureCopy.store (0.0f, std::memory_order_relaxed);
                sustain = false;
            }
        }
    }
    renderVoices (buffer, position, n, b);
    // Wrapped once per block, not per sample; this keeps the phase small enough to stay precise.
    if (lfoPhase >= twoPi)
        lfoPhase = std::fmod (lfoPhase, twoPi);
    if (pwmLfoPhase >= twoPi)
        pwmLfoPhase = std::fmod (pwmLfoPhase, twoPi);

    if (handOver && n > 0)
    {
        // The notes of the old snapshot end with a 5 ms fade; the new one starts next block.
        const int fade = std::clamp ((int)(sampleRate * 0.005), 1, n);
        for (int ch = 0; ch < buffer.getNumChannels(); ++ch)
        {
            buffer.applyGainRamp (ch, 0, fade, 1.0f, 0.0f);
            if (fade < n)
                buffer.clear (ch, fade, n - fade);
        }
    }
    // Runs after the fade, so echoes of the old notes still ring out of the chorus line; the
    // master level then scales dry and wet alike.
    processChorus (buffer);
    applyMasterLevel (buffer);

    if (handOver)
    {
        // Copied with its count because adoption resets the voices, which zeroes pendingCount.
        const PendingNote replay[12] = {pending[0], pending[1], pending[2], pending[3], pending[4], pending[5],
                                        pending[6], pending[7], pending[8], pending[9], pending[10], pending[11]};
        const int count = pendingCount;
        adoptPublishedSnapshot();
        // A publish racing this block may leave the old snapshot current; its
        // voices were not reset then, and the notes still belong on them.
        if (current != nullptr)
            for (int i = 0; i < count; ++i)
            {
                if (replay[i].velocity > 0)
                    noteOn (replay[i].note, replay[i].velocity);
                else
                    noteOff (replay[i].note);
            }
        pendingCount = 0;
    }
}
} // namespace Virodad::ZezarEzozo
