/*
 * Starts, releases and renders voices one sample at a time from the current snapshot. The shared
 * envelope values must be filled by updateEnvelopeParameters before startVoice or release, which
 * turn them into per-sample steps. Rendering advances the envelopes on each sample, refreshes
 * glide, pitch envelope and filter every 32 samples, then runs oscillators and noise through the
 * low-pass stages and the resonance peak to the amplitude. A released voice goes on rendering
 * until its gate ramp or envelope reaches zero, and only then turns inactive.
 */
#include "instruments/zezarezozo/ZezarEzozoEngine.h"
#include "instruments/zezarezozo/WaveSets.h"

#include <algorithm>
#include <cmath>

namespace Virodad::ZezarEzozo
{
namespace
{
// Natural logarithm of 100: a coefficient of exp(-ln100 / N) leaves 1/100 of the distance, or -40
// dB, after N samples.
constexpr double ln100 = 4.605170185988091;
constexpr double twoPi = 6.283185307179586;

// Moves the phase first and then reads between two neighbours, so a step of 0 reads in place. The
// phase counts table samples: 10.25 mixes 0.75 of entry 10 with 0.25 of entry 11. Steps must not
// be negative, since only the upper end wraps.
double readTable (const std::vector<float>& table, double& phase, double step) noexcept
{
    constexpr double n = waveTableSize;
    phase += step;
    if (phase >= n)
        phase -= n * std::floor (phase / n);
    const int i = (int)phase;
    const double f = phase - i;
    return table[(size_t)i] * (1.0 - f) + table[(size_t)((i + 1) % waveTableSize)] * f;
}

// One read of a pulse-width entry at the current position, with its cached segment.
double readPwmEntry (const Engine::PwmWaveSet::Entry& entry, int& segment, double& phase, double step, double position) noexcept
{
    constexpr double n = waveTableSize;
    phase += step;
    if (phase >= n)
        phase -= n * std::floor (phase / n);
    const auto& pos = entry.positions;
    // The phase has already moved by now, so it keeps running even while an entry with fewer than
    // two positions yields silence.
    if (pos.size() < 2)
        return 0.0;
    const double e = std::clamp (position, pos.front(), pos.back());
    // The position moves slowly compared with the sample rate, so the last segment usually still
    // fits. The range tests also catch the initial value and an index left from a longer entry.
    if (segment < 1 || segment >= (int)pos.size() || !(pos[(size_t)segment - 1] <= e && e <= pos[(size_t)segment]))
    {
        segment = 1;
        while (segment < (int)pos.size() - 1 && pos[(size_t)segment] < e)
            ++segment;
    }
    const double gap = pos[(size_t)segment] - pos[(size_t)segment - 1];
    // Positions 0.2 and 0.6 read at 0.3 give 0.25, that is three quarters of the first table and
    // one quarter of the second. Positions that coincide use the first table alone.
    const double w = gap > 0.000000001 ? (e - pos[(size_t)segment - 1]) / gap : 0.0;
    const int i = (int)phase;
    const double f = phase - i;
    auto read = [&] (const std::vector<float>& t) { return t[(size_t)i] * (1.0 - f) + t[(size_t)((i + 1) % waveTableSize)] * f; };
    return (1.0 - w) * read (entry.tables[(size_t)segment - 1]) + w * read (entry.tables[(size_t)segment]);
}
} // namespace

// Refreshes values that all voices share. A sounding voice meets them only at its next stage
// change or release, because the steps and targets it runs on are its own copies.
void Engine::updateEnvelopeParameters (const Snapshot& s) noexcept
{
    T1 = tableLookup (s.envT1, live.envT1);
    T2 = tableLookup (s.envT2, live.envT2);
    T3 = tableLookup (s.envT3, live.envT3);
    T4 = tableLookup (s.envT4, live.envT4);
    L1 = tableLookup (s.envL1, live.envL1);
    L2 = tableLookup (s.envL2, live.envL2);
    L3 = tableLookup (s.envL3, live.envL3);
    K2 = s.kT2Factor;
    K3 = s.kT3Factor;
    K4 = s.kT4Factor;
    // The fall times are looked up by the time settings, the targets are the level settings scaled
    // straight to 0..1. Without these tables the followers are still loaded by startVoice and
    // release, but the renderer neither advances nor reads them.
    if (s.hasCvFall)
    {
        F2 = tableLookup (s.cvFallT2, live.envT2);
        F3 = tableLookup (s.cvFallT3, live.envT3);
        F4 = tableLookup (s.cvFallT4, live.envT4);
        C1 = std::clamp (live.envL1, 0.0f, 127.0f) / 127.0;
        C2 = std::clamp (live.envL2, 0.0f, 127.0f) / 127.0;
        C3 = std::clamp (live.envL3, 0.0f, 127.0f) / 127.0;
    }
}

// Works out the filter values that are the same for every voice, once per block; the voice adds
// its own envelope, key and LFO on top.
Engine::FilterBlockParams Engine::computeFilterBlockParameters (const Snapshot& s) const noexcept
{
    const auto& p = *s.profile;
    FilterBlockParams f;
    // Held below half the sample rate: at 48000 Hz the corner stops at 21600 Hz.
    f.cutoffHz = std::min (0.45 * sampleRate, p.vcfCornerHz (live.cutoff));
    // One-pole smoothing coefficient: 1000 Hz at 48000 Hz gives about 0.123.
    f.coef = 1.0 - std::exp (-twoPi * f.cutoffHz / sampleRate);
    f.envOctaves = p.lawValue ("vcf_env_octaves", live.vcfEnvMod,
                               live.vcfEnvMod / 127.0 * (p.filterEnvOctavesAtFull > 0.0 ? p.filterEnvOctavesAtFull : 5.0));
    f.lfoOctaves = p.lawValue ("vcf_lfo_octaves", live.vcfLfoMod, live.vcfLfoMod / 127.0 * 2.0);
    f.keyFollow = p.lawValue ("vcf_key_follow", live.vcfKeyFollow, live.vcfKeyFollow / 127.0);
    f.afterOctaves = p.lawValue ("vcf_after_octaves", live.vcfAfterMod, 0.0);
    // Below half a step the resonance stays off and the peak is skipped altogether.
    if (live.resonance >= 0.5f && !s.resCutoffs.empty())
    {
        f.resonanceOn = true;
        const auto& cut = s.resCutoffs;
        size_t i = 1;
        while (i < cut.size() - 1 && cut[i] < live.cutoff)
            ++i;
        // With a single cutoff row both indices stay 0 and the blend returns that row unchanged.
        size_t r0 = 0, r1 = 0;
        double m = 0.0;
        if (cut.size() >= 2)
        {
            r0 = i - 1;
            r1 = i;
            // Cutoffs of 40 and 80 with a live value of 50 give 0.25. Values outside the grid hold
            // the nearest row.
            m = cut[i] > cut[i - 1] ? std::clamp ((live.cutoff - cut[i - 1]) / (double)(cut[i] - cut[i - 1]), 0.0, 1.0) : 0.0;
        }
        // Interpolates over resonance inside each of the two rows, then over cutoff between them.
        auto blend = [&] (const std::vector<Table128>& t)
        {
            const double a = tableLookup (t[r0], live.resonance), b = tableLookup (t[r1], live.resonance);
            return a + m * (b - a);
        };
        // Blended in decibels and converted to a gain afterwards.
        f.peakGain = std::pow (10.0, blend (s.resBiquadDb) / 20.0);
        f.peakQ = blend (s.resQ);
        f.trimGain = std::pow (10.0, blend (s.resTrimDb) / 20.0);
        f.peakFreqRatio = blend (s.resFreqRatio);
    }
    return f;
}

// Builds a clean voice and copies it over the old one, so any field not carried over explicitly
// returns to its default. Needs a current snapshot and a positive sample rate.
void Engine::startVoice (Voice& v, int n, int vel) noexcept
{
    const auto& s = *current;
    const auto& p = *s.profile;
    Voice fresh;
    if (v.active)
    {
        // A stolen or retriggered voice keeps what would click if it jumped.
        fresh.envValue = v.envValue;
        fresh.gateLevel = v.gateLevel;
        fresh.filterCv.value = v.filterCv.value;
        fresh.pitchCv.value = v.pitchCv.value;
        fresh.phaseSaw = v.phaseSaw;
        fresh.phasePulse = v.phasePulse;
        fresh.phaseSub = v.phaseSub;
        std::copy (std::begin (v.stages), std::end (v.stages), std::begin (fresh.stages));
        fresh.z1 = v.z1;
        fresh.z2 = v.z2;
        fresh.hx1 = v.hx1;
        fresh.hx2 = v.hx2;
        fresh.hy1 = v.hy1;
        fresh.hy2 = v.hy2;
        fresh.dcIn = v.dcIn;
        fresh.dcOut = v.dcOut;
    }
    v = fresh;
    v.active = v.keyHeld = true;
    v.note = n;
    v.serial = ++voiceStartCounter;
    // The fallback reaches full dynamics at velocity 100, and the clamp holds it there for
    // anything higher.
    v.velocityDynamics = std::clamp (p.lawValue ("velocity_dynamics", vel, vel / 100.0), 0.0, 1.0);
    v.vcaVelocityDynamics = std::clamp (p.lawValue ("vca_velocity_dynamics", vel, vel / 100.0), 0.0, 1.0);
    // The fallback gives 0.4 at velocity 100 and stops at 0.5 from 125 on.
    v.mode3Static = p.lawValue ("mode3_velocity_static", vel, std::min (vel / 250.0, 0.5));
    v.baseHz = equalTemperedHz (n) * rangeFactor;
    // A negative source note means there is nothing to glide from. Going from 60 to 67 starts 7
    // semitones low, with a factor of about 0.667.
    if (live.portamentoOn >= 0.5f && glideSourceNote >= 0.0)
    {
        v.glideOffset = glideSourceNote - n;
        v.glideFactor = std::pow (2.0, v.glideOffset / 12.0);
    }
    newestVoice = v.serial;

    // Tables are chosen by the pitch that sounds, after the range shift, not by the key.
    const int t = n + rangeSemitones;
    const auto saw = s.saw.tableForNote (t), pulse = s.pulse.tableForNote (t), sub = s.sub.tableForNote (t);
    v.sawTable = saw.table;
    v.sawRatio = saw.ratio;
    v.pulseTable = pulse.table;
    v.pulseRatio = pulse.ratio;
    v.subTable = sub.table;
    v.subRatio = sub.ratio;
    if (s.twoSawPwm)
    {
        const auto c = s.pwmSaw.tableForNote (t);
        v.pwmSawTable = c.table;
        v.pwmSawRatio = c.ratio;
        // The renderer tries the plain pulse table first, so it must be null for the two-saw path
        // to be reached.
        v.pulseTable = nullptr;
    }
    // The plain table is dropped only when an entry exists for this note; otherwise it goes on
    // sounding.
    if (s.sawPwm.valid && (v.sawPwmEntry = s.sawPwm.entryForNote (t)) != nullptr)
        v.sawTable = nullptr;
    if (s.pulsePwm.valid && (v.pulsePwmEntry = s.pulsePwm.entryForNote (t)) != nullptr)
    {
        v.pulseTable = nullptr;
        v.pwmSawTable = nullptr;
    }
    v.subGain = s.sub.gain;
    // Multiplying by an odd number maps 32-bit counts one to one, so voices started together begin
    // from different seeds.
    v.noiseSeed = (std::uint32_t)voiceStartCounter * 2654435761u ^ 2654435769u;

    const double A = tableLookup (s.envKeyFollow, live.envKeyFollow);
    const double B = (n - 60) / 12.0;
    // Counts octaves from note 60: with a key follow of 1, note 72 halves the envelope times and
    // note 48 doubles them.
    v.envTimeScale = std::pow (2.0, -B * A);
    // A full gate ramp takes 2 ms, or 96 samples at 48000 Hz, which avoids a click at note edges.
    v.gateStep = 1.0 / (sampleRate * 0.002);
    v.envStage = 0;
    v.envTarget = L1;
    // The step covers the whole way from 0 to L1, so a stolen voice that starts higher arrives
    // sooner. The limit of one sample avoids a division by zero for a zero time.
    v.attackStep = L1 / std::max (1.0, v.envTimeScale * T1 * sampleRate);
    v.pitchTimeScale = v.envTimeScale * s.pitchTimeScale;
    v.filterCv.stage = 0;
    v.filterCv.target = C1;
    // Unlike the level, this slope is measured from the present value, so the follower needs the
    // full T1 wherever it starts.
    v.filterCv.slope = (C1 - v.filterCv.value) / std::max (1.0, v.envTimeScale * T1 * sampleRate);
    v.pitchCv.stage = 0;
    v.pitchCv.target = C1;
    v.pitchCv.slope = (C1 - v.pitchCv.value) / std::max (1.0, v.pitchTimeScale * T1 * sampleRate);
    v.cutoffKeyFactor = std::pow (2.0, B * p.lawValue ("vcf_key_follow", live.vcfKeyFollow, live.vcfKeyFollow / 127.0));
    // Makes the control section run on the first sample, so that filter coefficients exist before
    // they are used.
    v.controlCountdown = 0;
}

// Moves level and followers to their release stage from wherever they stand, so a note let go
// during its attack does not jump. The voice stays active; renderVoiceSample ends it.
void Engine::Voice::release (const Engine& e, double fs) noexcept
{
    releasing = true;
    envStage = 4;
    envTarget = 0.0;
    envCoef = std::exp (-ln100 / std::max (1.0, e.K4 * e.T4 * envTimeScale * fs));
    filterCv.stage = 4;
    filterCv.target = 0.0;
    // The slope is a full-scale rate: from 1.0 the fall takes F4, from 0.5 half as long.
    filterCv.slope = -1.0 / std::max (1.0, envTimeScale * e.F4 * fs);
    pitchCv.stage = 4;
    pitchCv.target = 0.0;
    pitchCv.slope = -1.0 / std::max (1.0, pitchTimeScale * e.F4 * fs);
}

// Moves a control value in straight lines through its targets. Stages 3 and 5 rest, holding C3 and
// zero.
void Engine::CvFollower::advance (const Engine& e, double fs, double ts) noexcept
{
    if (stage == 3 || stage == 5)
        return;
    value += slope;
    // The sign of the slope tells which side the target is approached from. A slope of 0 counts as
    // rising, so a value already on its target arrives at once.
    if (!((slope >= 0.0 && value >= target) || (slope < 0.0 && value <= target)))
        return;
    value = target;
    switch (stage)
    {
        case 0:
            stage = 1;
            target = e.C2;
            // The time is that of a full-scale move: going from 1.0 to 0.5 takes half of F2. Equal
            // levels pass this stage in one sample instead of waiting.
            slope = (e.C1 <= e.C2 ? 1.0 : -1.0) / std::max (1.0, ts * e.F2 * fs);
            break;
        case 1:
            stage = 2;
            target = e.C3;
            slope = (e.C2 <= e.C3 ? 1.0 : -1.0) / std::max (1.0, ts * e.F3 * fs);
            break;
        case 2:
            stage = 3;
            target = e.C3;
            slope = 0.0;
            break;
        case 4:
            stage = 5;
            value = 0.0;
            slope = 0.0;
            break;
        default:
            break;
    }
}

// Returns one mono sample. A voice that ends here does so on a sample of amplitude zero, so
// nothing is cut off.
double Engine::renderVoiceSample (Voice& v, double pitchFactor, double lfo, const BlockValues& b) noexcept
{
    const auto& s = *current;
    const double fs = sampleRate;
    switch (v.envStage)
    {
        case 0:
            v.envValue += v.attackStep;
            if (v.envValue >= v.envTarget)
            {
                v.envValue = v.envTarget;
                v.envStage = 1;
                v.envTarget = L2;
                v.envCoef = std::exp (-ln100 / std::max (1.0, K2 * T2 * v.envTimeScale * fs));
                // The second stage ends by count, not by arrival. With K2 = 2 a tenth of the
                // distance to L2 is still left after T2, and the next stage goes on from that
                // level.
                v.breakSamples = (int)std::max (1.0, v.envTimeScale * T2 * fs);
            }
            break;
        case 1:
            v.envValue = v.envTarget + (v.envValue - v.envTarget) * v.envCoef;
            if (--v.breakSamples <= 0)
            {
                v.envStage = 2;
                v.envTarget = L3;
                v.envCoef = std::exp (-ln100 / std::max (1.0, K3 * T3 * v.envTimeScale * fs));
            }
            break;
        case 2:
        case 4:
            v.envValue = v.envTarget + (v.envValue - v.envTarget) * v.envCoef;
            // An exponential never quite reaches its target, so 0.0001 counts as there. After
            // stage 2 the level then holds until release; after stage 4 it is set to exactly zero
            // and the voice may end.
            if (std::abs (v.envValue - v.envTarget) < 0.0001)
            {
                if (v.envStage == 2)
                {
                    v.envStage = 3;
                    v.envTarget = L3;
                }
                else
                {
                    v.envStage = 5;
                    v.envValue = 0.0;
                }
            }
            break;
        default:
            break;
    }
    // Advanced on every sample although read only every 32, because the slopes are per sample.
    if (s.hasCvFall)
    {
        v.filterCv.advance (*this, fs, v.envTimeScale);
        v.pitchCv.advance (*this, fs, v.pitchTimeScale);
    }

    double fc = b.filter.cutoffHz;
    // Powers, exponentials and sines are too costly per sample; at 48000 Hz this section runs
    // every 0.67 ms.
    if (--v.controlCountdown <= 0)
    {
        v.controlCountdown = 32;
        if (v.glideOffset != 0.0)
        {
            // The rate is in semitones per second: 100 at 48000 Hz moves about 0.067 semitones per
            // pass. With portamento off the whole rest is taken in one step.
            const double step = b.portamentoOn ? b.portamentoRate * 32.0 / fs : std::abs (v.glideOffset);
            if (step >= std::abs (v.glideOffset))
                v.glideOffset = 0.0;
            else
                v.glideOffset += v.glideOffset > 0.0 ? -step : step;
            v.glideFactor = std::pow (2.0, v.glideOffset / 12.0);
        }
        // Only the newest voice reports its pitch, so the next note glides from the point reached,
        // even in the middle of a glide.
        if (v.serial == newestVoice)
            glideSourceNote = v.note + v.glideOffset;

        double filterCvValue = 0.0, pitchCvValue = 0.0;
        if (s.hasCvFall)
        {
            filterCvValue = v.filterCv.value;
            pitchCvValue = v.pitchCv.value;
        }
        else
        {
            double e = 0.0;
            if (v.envValue >= 0.0)
            {
                // A level of 0.5 reads entry 128. Full level is caught separately, since it would
                // need an entry past the end.
                const double u = std::min (v.envValue, 1.0) * 256.0;
                const int i = (int)u;
                e = i >= 256 ? s.envCvFromLevel[256]
                             : s.envCvFromLevel[(size_t)i] + (u - i) * (s.envCvFromLevel[(size_t)i + 1] - s.envCvFromLevel[(size_t)i]);
            }
            else
                e = s.envCvFromLevel[0];
            filterCvValue = pitchCvValue = e;
        }
        if (b.envCents > 0.0)
        {
            const double vel = b.dcoVelocity ? v.velocityDynamics : 1.0;
            const double sign = b.dcoInverted ? -1.0 : 1.0;
            // 1200 cents at full envelope double the pitch, or halve it when inverted.
            v.pitchEnvFactor = std::pow (2.0, b.envCents * pitchCvValue * vel * sign / 1200.0);
        }
        const auto& f = b.filter;
        if (f.envOctaves > 0.0 || f.lfoOctaves > 0.0 || f.keyFollow > 0.0 || f.afterOctaves > 0.0)
        {
            double env = 0.0;
            // In this mode the velocity sets a fixed shift and the envelope is left out.
            if (b.vcfVelocityOnly)
                env = v.mode3Static * f.envOctaves;
            else
                env = (b.vcfInverted ? -filterCvValue : filterCvValue) * f.envOctaves * (b.vcfVelocity ? v.velocityDynamics : 1.0);
            // The modulations add up as octaves before the power: +2 octaves turn 500 Hz into 2000
            // Hz.
            fc = f.cutoffHz * v.cutoffKeyFactor * std::pow (2.0, f.afterOctaves * channelPressure + env + lfo * f.lfoOctaves);
            fc = fc < 20.0 ? 20.0 : std::min (fc, 0.45 * fs);
            v.filterCoef = 1.0 - std::exp (-twoPi * fc / fs);
        }
        else
            v.filterCoef = f.coef;
        if (f.resonanceOn)
        {
            // A peaking biquad. Using the square root as A makes the gain at its centre equal to
            // peakGain, and b1 and a1 are equal in this filter type. The limit at 0.4 of the
            // sample rate keeps the centre below the Nyquist frequency.
            const double w0 = twoPi * std::min (0.4 * fs, fc * f.peakFreqRatio) / fs;
            const double A = std::sqrt (f.peakGain);
            const double alpha = std::sin (w0) / (2.0 * f.peakQ);
            const double a0 = 1.0 + alpha / A;
            v.b0 = (1.0 + alpha * A) / a0;
            v.b1 = v.a1 = -2.0 * std::cos (w0) / a0;
            v.b2 = (1.0 - alpha * A) / a0;
            v.a2 = (1.0 - alpha / A) / a0;
        }
    }

    // Table samples per output sample: 480 Hz at 48000 Hz moves one hundredth of the table.
    const double inc = pitchFactor * v.baseHz * v.pitchEnvFactor * v.glideFactor * waveTableSize / fs;
    double x = 0.0;
    if (v.sawTable != nullptr)
        x += readTable (*v.sawTable, v.phaseSaw, inc * v.sawRatio);
    else if (v.sawPwmEntry != nullptr)
        x += readPwmEntry (*v.sawPwmEntry, v.sawSegment, v.phaseSaw, inc * v.sawPwmEntry->ratio, pwmValue);
    if (v.pulseTable != nullptr)
        x += readTable (*v.pulseTable, v.phasePulse, inc * v.pulseRatio);
    else if (v.pulsePwmEntry != nullptr)
        x += readPwmEntry (*v.pulsePwmEntry, v.pulseSegment, v.phasePulse, inc * v.pulsePwmEntry->ratio, pwmValue);
    else if (v.pwmSawTable != nullptr)
    {
        const auto& t = *v.pwmSawTable;
        const double a = readTable (t, v.phasePulse, inc * v.pwmSawRatio);
        // Subtracting the same saw shifted by the pulse width leaves a pulse. The shifted phase is
        // a local copy read with step 0, so the stored phase advances only once per sample.
        double other = v.phasePulse + waveTableSize * pwmWidth;
        if (other >= waveTableSize)
            other -= waveTableSize;
        const double bValue = readTable (t, other, 0.0);
        const double d = a - bValue;
        // DC blocker: a constant offset fades by a factor of 0.995 per sample.
        const double y = d - v.dcIn + 0.995 * v.dcOut;
        v.dcIn = d;
        v.dcOut = y;
        x += y;
    }
    if (v.subTable != nullptr)
        x += readTable (*v.subTable, v.phaseSub, inc * v.subRatio) * v.subGain;
    if (s.noiseGain > 0.0)
    {
        // Xorshift generator; its state must not be zero, or it would stay there.
        v.noiseSeed ^= v.noiseSeed << 13;
        v.noiseSeed ^= v.noiseSeed >> 17;
        v.noiseSeed ^= v.noiseSeed << 5;
        // Scales the 32-bit state to -1..1, then by the square root of 3, which gives uniform
        // noise an RMS of 1.
        double r = (float)(v.noiseSeed * (1.0 / 2147483648.0) - 1.0) * 1.7320508075688772;
        if (!s.noiseFir.empty())
        {
            // 63 is also the length buildSnapshot asks for when it designs this filter.
            const int L = std::min ((int)s.noiseFir.size(), 63);
            if (++v.noiseIndex >= L)
                v.noiseIndex = 0;
            v.noiseRing[v.noiseIndex] = (float)r;
            // ring[(index - k) mod L] x tap k, as two runs without a modulo
            double sum = 0.0;
            const float* taps = s.noiseFir.data();
            int k = 0;
            // With index 2 and 63 taps, taps 0 to 2 take ring entries 2, 1 and 0, and taps 3 to 62
            // take entries 62 down to 3.
            for (int j = v.noiseIndex; j >= 0; --j, ++k)
                sum += v.noiseRing[j] * taps[k];
            for (int j = L - 1; k < L; --j, ++k)
                sum += v.noiseRing[j] * taps[k];
            r = sum;
        }
        if (s.hpfActive)
        {
            const auto& h = s.hpf;
            const double y = h.b0 * r + h.b1 * v.hx1 + h.b2 * v.hx2 - h.a1 * v.hy1 - h.a2 * v.hy2;
            v.hx2 = v.hx1;
            v.hx1 = r;
            v.hy2 = v.hy1;
            v.hy1 = y;
            r = y;
        }
        x += r * s.noiseGain;
    }
    // Each pass is one more one-pole low-pass fed by the one before. The clamp bounds the count to
    // 1..4 whatever the profile says.
    for (int k = 0; k < std::clamp (s.poles, 1, 4); ++k)
    {
        v.stages[k] += v.filterCoef * (x - v.stages[k]);
        x = v.stages[k];
    }
    if (b.filter.resonanceOn)
    {
        // Transposed direct form II, which needs just two state values; the trim then offsets the
        // level change of the peak.
        const double y = v.b0 * x + v.z1;
        v.z1 = v.b1 * x - v.a1 * y + v.z2;
        v.z2 = v.b2 * x - v.a2 * y;
        x = y * b.filter.trimGain;
    }

    const double vel = b.vcaVelocity ? v.vcaVelocityDynamics : 1.0;
    double amplitude = 0.0;
    // In gate mode the level follows the short ramp and the voice ends with it, even if the
    // envelope, which may still move pitch and filter, has not finished.
    if (b.gate)
    {
        if (v.releasing)
        {
            v.gateLevel -= v.gateStep;
            if (v.gateLevel <= 0.0)
            {
                v.gateLevel = 0.0;
                v.active = false;
            }
        }
        else if (v.gateLevel < 1.0)
            v.gateLevel = std::min (1.0, v.gateLevel + v.gateStep);
        amplitude = v.gateLevel;
    }
    else
    {
        // Stage 5 alone is not enough to go by; the voice must also have been released.
        if (v.releasing && v.envStage == 5)
            v.active = false;
        amplitude = v.envValue;
    }
    return vel * amplitude * x;
}
} // namespace Virodad::ZezarEzozo
