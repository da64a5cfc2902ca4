/*
 * Plays the input through a short modulated delay line and adds record noises to it, sample by
 * sample. One rotation phase drives both the delay wobble and the scratch triggers, and artifact
 * voices or synthesised resonators supply the pops. prepareToPlay must size the delay lines first;
 * until then processBlock leaves the buffer alone. Settings are smoothed once per block, then held
 * for its samples.
 */
#include "effects/processors/VinylEffectProcessor.h"

#include <algorithm>
#include <cmath>

namespace
{
constexpr double twoPi = 6.283185307179586;

// Constants of one record type. The speeds in the rows come to about 33.3, 45 and 78.3 turns per
// minute.
struct TypeProfile
{
    double revolutionsPerSecond;
    float fixedLowpass, ageLowpass, highpass, hiss, hissUpper, dustRate, wowSecond, scratchLevel;
};

const TypeProfile& profileOf (int type) noexcept
{
    static const TypeProfile rows[3] = {
        {0.5555555555555556, 18000.0f, 3000.0f, 40.0f, 1.0f, 9000.0f, 1.0f, 0.35f, 1.0f},
        {0.75, 18000.0f, 3200.0f, 40.0f, 0.9f, 10000.0f, 0.9f, 0.3f, 0.95f},
        {1.3043333333333333, 8500.0f, 2200.0f, 110.0f, 2.6f, 6500.0f, 2.2f, 0.5f, 1.25f},
    };
    return rows[std::clamp (type, 0, 2)];
}

// Two-pole resonator: e is the decay per sample and w the ringing frequency in radians per sample.
// A unit impulse rings as e^n * sin((n + 1) * w), so its peak stays within 1 at any pitch. It
// needs e below 1 to die away.
float resonate (float& y1, float& y2, float e, float w, float x) noexcept
{
    const float y = 2.0f * e * std::cos (w) * y1 - e * e * y2 + std::sin (w) * x;
    y2 = y1;
    y1 = y;
    return y;
}
} // namespace

VinylEffectProcessor::VinylEffectProcessor() : bank (&VinylArtifactBank::instance()), random (juce::Time::getHighResolutionTicks())
{
    addModulatableParameter ("wow", state.wow.data(), 0.0f, 1.0f);
    addModulatableParameter ("drive", state.drive.data(), 0.0f, 1.0f);
    addModulatableParameter ("age", state.age.data(), 0.0f, 1.0f);
    addModulatableParameter ("wear", state.wear.data(), 0.0f, 1.0f);
    addModulatableParameter ("dust", state.dust.data(), 0.0f, 1.0f);
    addModulatableParameter ("noise", state.noise.data(), 0.0f, 1.0f);
}

bool VinylEffectProcessor::producesSoundWithoutInput() const
{
    return state.noise > 0.0f || state.dust > 0.0f || state.wear > 0.0f;
}

// Gain of a one-pole low-pass, used as y += (x - y) * k. The clamp keeps k between 0 and 1 at low
// sample rates too. 700 Hz at 44100 gives about 0.095.
float VinylEffectProcessor::coefficient (double hz) const noexcept
{
    return (float)(1.0 - std::exp (-twoPi * std::clamp (hz, 1.0, 0.45 * sampleRate) / sampleRate));
}

void VinylEffectProcessor::prepareToPlay (double newSampleRate, int)
{
    sampleRate = newSampleRate > 0.0 ? newSampleRate : 44100.0;
    // The resting delay is the same 120/44100 s that getLatencySamples reports, so the two have to
    // change together.
    baseDelay = (float)(sampleRate * 120.0 / 44100.0);
    wowDepth = (float)(sampleRate * 0.0016);
    // Room for the resting delay, the widest wow swing (0.0016 s * 1.5 = 0.0024 s, below the
    // 0.00256 s reserved) and the interpolation neighbours. At 44100 this is 233 + 7 = 240
    // samples.
    const int length = (int)std::ceil (sampleRate * (120.0 / 44100.0 + 0.00256)) + 7;
    for (auto& l : lines)
        l.assign ((size_t)length, 0.0f);
    // The decay factor that reaches 0.001, or -60 dB, after 4.5 ms; the thump below takes 55 ms.
    clickE = (float)std::pow (0.001, 1.0 / (sampleRate * 0.0045));
    clickW = (float)(twoPi * std::min (0.45 * sampleRate, 3200.0) / sampleRate);
    thumpE = (float)std::pow (0.001, 1.0 / (sampleRate * 0.055));
    thumpW = (float)(twoPi * std::min (0.45 * sampleRate, 130.0) / sampleRate);
    // Band-pass biquad with Q 1.4 and unity gain at its centre. Its b1 is zero, which is why no
    // such coefficient is kept.
    const double w = twoPi * std::min (0.45 * sampleRate, 8500.0) / sampleRate;
    const double alpha = std::sin (w) / 2.8;
    bpB0 = (float)(alpha / (1.0 + alpha));
    bpB2 = -bpB0;
    bpA1 = (float)(-2.0 * std::cos (w) / (1.0 + alpha));
    bpA2 = (float)((1.0 - alpha) / (1.0 + alpha));
    reset();
}

void VinylEffectProcessor::reset()
{
    for (auto& l : lines)
        std::fill (l.begin(), l.end(), 0.0f);
    writeIndex = 0;
    channels = {};
    limiterEnvelope = 0.0f;
    for (auto& v : voices)
        v = {};
    phase = 0.0;
    publishedPhase.store (0.0f);
    bedIndex = bank->loaded && !bank->bedLeft.empty() ? (size_t)random.nextInt ((int)bank->bedLeft.size()) : 0;
    // Starting at the current settings avoids a glide from old values in the first block.
    smoothed = {state.wow, state.drive, state.age, state.wear, state.dust, state.noise};
}

// Starts an artifact in a free voice, or replaces the one that has played the largest share of its
// length: 900 of 1000 samples goes before 2000 of 8000. The voice stores just a pointer, so the
// artifact must stay in place while it sounds.
void VinylEffectProcessor::startVoice (const VinylArtifact& artifact, float gainL, float gainR) noexcept
{
    if (artifact.length() == 0)
        return;
    Voice* target = nullptr;
    for (auto& v : voices)
        if (v.artifact == nullptr)
        {
            target = &v;
            break;
        }
    if (target == nullptr)
    {
        float most = -1.0f;
        for (auto& v : voices)
        {
            const float played = (float)v.position / (float)std::max (v.artifact->length(), 1);
            if (played > most)
                most = played, target = &v;
        }
    }
    *target = {&artifact, 0, gainL, gainR};
}

void VinylEffectProcessor::processBlock (juce::AudioBuffer<float>& buffer)
{
    const int n = buffer.getNumSamples();
    const int numChannels = buffer.getNumChannels();
    if (n <= 0 || numChannels == 0 || lines[0].empty())
        return;
    const juce::ScopedNoDenormals noDenormals;

    // fromVar yields seeds of 1 or more, so the initial layoutSeed of 0 makes the first block
    // build the layout for any loaded state.
    if (state.seed != layoutSeed)
    {
        recordLayout = VinylRecordLayout::fromSeed (state.seed);
        layoutSeed = state.seed;
    }
    const float targets[6] = {state.wow, state.drive, state.age, state.wear, state.dust, state.noise};
    // Smoothing with a 30 ms time constant that allows for block length: 512 samples at 44100
    // cover about 32 % of the remaining distance.
    const float k = 1.0f - std::exp (-(float)n / (float)(sampleRate * 0.03));
    for (size_t i = 0; i < 6; ++i)
    {
        // A NaN let into smoothed would stay there for good, so non-finite targets become 0.
        const float t = std::isfinite (targets[i]) ? std::clamp (targets[i], 0.0f, 1.0f) : 0.0f;
        smoothed[i] += (t - smoothed[i]) * k;
        // Snapping lets a value turned down really reach 0, which switches off the stages tested
        // below.
        if (std::abs (smoothed[i] - t) <= 0.00001f)
            smoothed[i] = t;
    }
    const float wow = smoothed[0], drive = smoothed[1], age = smoothed[2], wear = smoothed[3], dust = smoothed[4],
                noise = smoothed[5];
    const auto& row = profileOf (state.type);

    // The cutoff falls geometrically with age. For the first type, age 0.5 gives sqrt(18000 *
    // 3000), about 7350 Hz; at age 0 it is 18000 Hz and the filter is skipped.
    const double ageCutoff = 18000.0 * std::pow (row.ageLowpass / 18000.0, (double)age);
    const bool ageActive = ageCutoff < 17500.0;
    const float kAge = coefficient (ageCutoff);
    const bool fixedActive = row.fixedLowpass < 17500.0f;
    const float kFixed = coefficient (row.fixedLowpass);
    const bool highActive = row.highpass > 0.0f;
    const float kHigh = coefficient (row.highpass);
    const double step = row.revolutionsPerSecond / sampleRate;
    const float wowAmount = wowDepth * wow;
    const bool wowActive = wowAmount > 1e-6f;
    const bool driveActive = drive > 1e-6f;
    // The makeup gain tames the louder drive: at full drive G is 6 and makeup 2.75 / 6, about
    // 0.46.
    const float G = 1.0f + 5.0f * drive, makeup = ((G - 1.0f) * 0.35f + 1.0f) / G;
    const float bedGain = noise * noise;
    const float hissLevel = noise * noise * 0.04f * row.hiss;
    const float kHiss = coefficient (row.hissUpper), k700 = coefficient (700.0);
    const float J = (float)std::exp (-twoPi * std::min (0.45 * sampleRate, 40.0) / sampleRate);
    const float k40 = 1.0f - J;
    // Low-passing white noise at 40 Hz leaves little level; the square root restores roughly what
    // the filter takes away.
    const float rumbleLevel = std::sqrt (2.0f / std::max (1.0f - J, 1e-6f)) * noise * noise * 0.0333f;
    const bool surface = hissLevel > 0.0f || rumbleLevel > 0.0f;
    // Chance of a tick per sample. Full dust on the first type averages 24 ticks per second.
    const float dustRate = (float)(dust * dust * 24.0f * row.dustRate / sampleRate);
    // Rounds wear to a number of scratches: 0.2 gives 1.8 + 0.5, so the first two of the layout
    // are active.
    const int activeScratches = std::clamp ((int)(wear * 9.0f + 0.5f), 0, 9);
    const float scratchLevel = (wear * 0.65f + 0.35f) * row.scratchLevel * 0.5f;
    const float kSide = coefficient (160.0);
    const float attack = (float)(1.0 - std::exp (-1.0 / (sampleRate * 0.0008)));
    const float release = (float)(1.0 - std::exp (-1.0 / (sampleRate * 0.06)));
    const bool loaded = bank->loaded;
    const bool stereo = numChannels >= 2;
    const int length = (int)lines[0].size();
    fired = 0;

    float* out[2] = {buffer.getWritePointer (0), stereo ? buffer.getWritePointer (1) : nullptr};
    for (int i = 0; i < n; ++i)
    {
        const double p0 = phase;
        phase += step;
        const bool wrapped = phase >= 1.0;
        if (wrapped)
            phase -= 1.0;

        float impulse[2] = {0.0f, 0.0f};
        for (int s = 0; s < activeScratches; ++s)
        {
            const auto& sc = recordLayout.scratches[(size_t)s];
            const double tau = sc.triggerPhase;
            // A scratch fires when its phase lies in the half-open step (p0, phase], so
            // neighbouring steps cannot both fire it. On a wrap the step covers the end of one
            // turn and the start of the next, hence the "or".
            const bool fires = wrapped ? (p0 < tau || tau <= phase) : (p0 < tau && tau <= phase);
            if (!fires)
                continue;
            ++fired;
            // The pan of up to 0.075 either way becomes a gain difference of up to 0.225 per side.
            // The 0.3 floor keeps the faintest scratch audible.
            const float a = (sc.level * 0.7f + 0.3f) * scratchLevel, q = 3.0f * sc.pan;
            if (loaded)
            {
                const int count = (int)bank->scratches.size();
                startVoice (bank->scratches[(size_t)std::clamp ((int)(count * sc.level), 0, count - 1)], (1.0f + q) * a,
                            (1.0f - q) * a);
            }
            else
                impulse[0] += (1.0f + q) * a, impulse[1] += (1.0f - q) * a;
        }

        float artifact[2] = {0.0f, 0.0f};
        if (loaded)
        {
            if (dustRate > 0.0f && dustRate > random.nextFloat())
            {
                const float u = random.nextFloat(), v = random.nextFloat();
                // Cubing u makes most ticks quiet: u = 0.5 gives about 0.06, against a maximum of
                // 0.3.
                const float amplitude = (0.92f * u * u * u + 0.08f) * 0.3f, s = (v - 0.5f) * 0.5f;
                startVoice (bank->dust[(size_t)random.nextInt ((int)bank->dust.size())], (1.0f + s) * amplitude,
                            (1.0f - s) * amplitude);
            }
            for (auto& v : voices)
            {
                if (v.artifact == nullptr)
                    continue;
                artifact[0] += v.artifact->left[(size_t)v.position] * v.gainL;
                artifact[1] += v.artifact->right[(size_t)v.position] * v.gainR;
                // Clearing the voice at its end frees the slot and keeps position inside the
                // artifact for the next read.
                if (++v.position >= v.artifact->length())
                    v = {};
            }
            if (bedGain > 0.0f && !bank->bedLeft.empty())
            {
                artifact[0] += bank->bedLeft[bedIndex] * bedGain;
                artifact[1] += bank->bedRight[bedIndex] * bedGain;
                if (++bedIndex >= bank->bedLeft.size())
                    bedIndex = 0;
            }
        }

        float d = baseDelay;
        if (wowActive)
        {
            const float theta = (float)(twoPi * phase);
            // Both sines complete whole cycles per turn, so the wobble repeats each revolution
            // without a jump when phase wraps.
            d += (std::sin (2.0f * theta + 1.7f) * row.wowSecond + std::sin (theta)) * wowAmount;
        }

        float x[2] = {out[0][i], stereo ? out[1][i] : 0.0f};
        // Two high-passes at 160 Hz strip the bass from the side signal, leaving low notes mono.
        // There is one side signal, so its state lives in channels[0] alone.
        if (stereo)
        {
            const float mid = (x[0] + x[1]) * 0.5f;
            float side = (x[0] - x[1]) * 0.5f;
            auto& st = channels[0];
            st.side1 += (side - st.side1) * kSide;
            side -= st.side1;
            st.side2 += (side - st.side2) * kSide;
            side -= st.side2;
            x[0] = mid + side;
            x[1] = mid - side;
        }
        float band[2] = {0.0f, 0.0f};
        const int used = stereo ? 2 : 1;
        for (int c = 0; c < used; ++c)
        {
            auto& st = channels[(size_t)c];
            const float y = bpB0 * x[c] + bpB2 * st.bx2 - bpA1 * st.by1 - bpA2 * st.by2;
            st.bx2 = st.bx1, st.bx1 = x[c], st.by2 = st.by1, st.by1 = y;
            band[c] = y;
        }
        // The louder channel drives one shared envelope, so limiting does not shift the stereo
        // image.
        const float level = std::max (std::abs (band[0]), std::abs (band[1]));
        limiterEnvelope += (level - limiterEnvelope) * (level > limiterEnvelope ? attack : release);
        // Band gain above the 0.04 threshold: an envelope of 0.08 gives 0.5, and from 0.2 upwards
        // it stays at 0.2.
        const float f = limiterEnvelope > 0.04f ? std::max (0.04f / limiterEnvelope, 0.2f) : 1.0f;

        // These limits keep all four interpolation points in written history: the newest is at
        // least one sample behind writeIndex, and the oldest has not been overwritten.
        const float delay = std::clamp (d, 3.0f, (float)length - 3.0f);
        for (int c = 0; c < used; ++c)
        {
            auto& st = channels[(size_t)c];
            // Swaps the band's share of the signal for f times itself; with f at 1 the sample is
            // unchanged.
            float sample = x[c] + (f - 1.0f) * band[c];
            auto& line = lines[(size_t)c];
            float pos = (float)writeIndex - delay;
            if (pos < 0.0f)
                pos += (float)length;
            // Adding length to a tiny negative pos can round to exactly length, so the index is
            // capped.
            const int whole = std::min ((int)pos, length - 1);
            const float t = pos - (float)whole;
            auto at = [&] (int idx) { return line[(size_t)((idx % length + length) % length)]; };
            const float x0 = at (whole - 1), x1 = at (whole), x2 = at (whole + 1), x3 = at (whole + 2);
            line[(size_t)writeIndex] = sample;
            // Catmull-Rom cubic between x1 and x2; t = 0 returns x1 exactly.
            sample = ((x0 - 2.5f * x1 + 2.0f * x2 - 0.5f * x3 + (1.5f * (x1 - x2) + 0.5f * (x3 - x0)) * t) * t +
                      0.5f * (x2 - x0)) * t + x1;
            if (driveActive)
                sample += (std::tanh (G * sample) * makeup - sample) * drive;
            if (ageActive)
            {
                st.age1 += (sample - st.age1) * kAge;
                st.age2 += (st.age1 - st.age2) * kAge;
                sample = st.age2;
            }
            float sum = artifact[c];
            if (surface)
            {
                const float w1 = 2.0f * random.nextFloat() - 1.0f;
                st.hiss1 += (w1 - st.hiss1) * kHiss;
                st.hiss2 += (st.hiss1 - st.hiss2) * k700;
                const float w2 = 2.0f * random.nextFloat() - 1.0f;
                st.rumble += (w2 - st.rumble) * k40;
                // The difference of the two low-passes leaves hiss between 700 Hz and the type's
                // upper limit.
                sum += (st.hiss1 - st.hiss2) * hissLevel + st.rumble * rumbleLevel;
            }
            // Without a loaded bank, scratches and ticks excite the resonators instead. The dust
            // draw is made per channel here, so ticks fall independently left and right.
            if (!loaded)
            {
                float crackle = 0.0f;
                if (dustRate > 0.0f && dustRate > random.nextFloat())
                {
                    const float u = random.nextFloat();
                    crackle = (random.nextBool() ? 1.0f : -1.0f) * (0.92f * u * u * u + 0.08f) * 0.3f;
                }
                const float imp = impulse[c];
                sum += resonate (st.click.y1, st.click.y2, clickE, clickW, 0.9f * imp + crackle) +
                       resonate (st.thump.y1, st.thump.y2, thumpE, thumpW, 0.8f * imp) + 0.25f * imp;
            }
            // Noise joins after drive and age, which therefore colour the music alone, but before
            // the type filters, which shape both.
            sample += sum;
            if (fixedActive)
            {
                st.type1 += (sample - st.type1) * kFixed;
                st.type2 += (st.type1 - st.type2) * kFixed;
                sample = st.type2;
            }
            if (highActive)
            {
                st.high1 += (sample - st.high1) * kHigh;
                sample -= st.high1;
                st.high2 += (sample - st.high2) * kHigh;
                sample -= st.high2;
            }
            out[c][i] = sample;
        }
        if (++writeIndex == length)
            writeIndex = 0;
    }
    publishedPhase.store ((float)phase);
}
