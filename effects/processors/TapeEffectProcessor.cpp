/*
 * Passes audio through a modulated delay line, a 4x oversampled saturator and tone, noise and wear
 * stages. Type 0 is a plain path; the other types add emphasis, bias, random speed drift and a low
 * bump from their profile. processBlock works in three passes over pieces of at most maxBlock
 * samples: delay and emphasis, saturation, then the rest of the chain. Paths that bypass the
 * oversampler are delayed to match it. The level difference measured in one block sets the output
 * gain of the next. prepareToPlay must run first, as it sizes the lines and buffers.
 */
#include "effects/processors/TapeEffectProcessor.h"

#include "effects/framework/StateValues.h"

#include <algorithm>
#include <cmath>

namespace
{
constexpr double twoPi = 6.283185307179586;

float unitOrZero (float v) noexcept
{
    return limitFinite (v, 0.0f, 1.0f, 0.0f);
}

// Per-sample smoothing coefficient for a time constant in seconds: 0.01 s at 48000 Hz gives about
// 0.0021.
float onePole (double sampleRate, double seconds) noexcept
{
    return (float)(1.0 - std::exp (-1.0 / (sampleRate * seconds)));
}
} // namespace

const TapeEffectProcessor::Profile& TapeEffectProcessor::profileOf (int type) noexcept
{
    static const Profile rows[4] = {
        {5.0f, 0, 0, 0, 0, 0, 0, 1.0f, 0, 20000.0f, 3000.0f, 0, 0, 0, 0, 0, 0},
        {8.1f, 0.3f, 1.9f, 0.22f, 0.18f, 2200.0f, 8.0f, 1.0f, 0.0f, 20000.0f, 6000.0f, 55.0f, 2.0f, 25.0f, 9000.0f,
         180.0f, 0.8f},
        {7.4f, 0.35f, 1.8f, 0.25f, 0.22f, 1600.0f, 10.0f, 1.2f, 0.01f, 16000.0f, 4500.0f, 65.0f, 2.5f, 30.0f, 7000.0f,
         160.0f, 1.15f},
        {9.5f, 0.5f, 2.3f, 0.28f, 0.30f, 1100.0f, 12.0f, 1.35f, 0.035f, 11000.0f, 2800.0f, 120.0f, 3.5f, 70.0f,
         4500.0f, 250.0f, 1.6f},
    };
    return rows[std::clamp (type, 0, 3)];
}

// Prepares a sine that rotate advances by the angle-sum formulas, without calling sin for each
// sample. Restarting from the double phase in each block keeps float rounding from building up.
void TapeEffectProcessor::Oscillator::start() noexcept
{
    s = (float)std::sin (phase);
    c = (float)std::cos (phase);
    rs = (float)std::sin (increment);
    rc = (float)std::cos (increment);
}

void TapeEffectProcessor::Oscillator::rotate() noexcept
{
    // The new sine is held back because the cosine update still needs the old one.
    const float ns = s * rc + c * rs;
    c = c * rc - s * rs;
    s = ns;
}

TapeEffectProcessor::TapeEffectProcessor() : random (juce::Time::getHighResolutionTicks())
{
    addModulatableParameter ("wow", state.wow.data(), 0.0f, 1.0f);
    addModulatableParameter ("flutter", state.flutter.data(), 0.0f, 1.0f);
    addModulatableParameter ("drive", state.drive.data(), 0.0f, 1.0f);
    addModulatableParameter ("noise", state.noise.data(), 0.0f, 1.0f);
    addModulatableParameter ("tone", state.tone.data(), 0.0f, 1.0f);
    addModulatableParameter ("age", state.age.data(), 0.0f, 1.0f);
}

// Derives the coefficients that depend on the type and the sample rate, so sampleRate must be set
// first. Oscillator phases and filter histories are left alone, which lets the type change while
// audio runs.
void TapeEffectProcessor::applyType (int type) noexcept
{
    appliedType = std::clamp (type, 0, 3);
    const auto& p = profileOf (appliedType);
    oscillators[0].increment = twoPi * 0.5 / sampleRate;
    oscillators[1].increment = twoPi * p.flutterRate / sampleRate;
    oscillators[2].increment = twoPi * p.wow2Rate / sampleRate;
    wow2 = p.wow2Share;
    wowRandom = p.wowRandom;
    // The three shares add up to 1, so changing the type redistributes the wow without raising its
    // full depth.
    wowMain = 1.0f - wow2 - wowRandom;
    flutterRandom = p.flutterRandom;
    flutterSine = 1.0f - flutterRandom;
    if (appliedType == 0)
    {
        preB0 = 1.0f, preB1 = 0.0f, preA1 = 0.0f;
        kUpper = kLower = hissGain = 0.0f;
        return;
    }
    // A first-order shelf with unity gain at DC and a gain of m at the top of the spectrum; 8 dB
    // of emphasis means m is about 2.51. processBlock inverts it after saturation with the same
    // three coefficients.
    const double o = std::tan (juce::MathConstants<double>::pi * p.emphasisHz / sampleRate);
    const double m = std::pow (10.0, p.emphasisDb / 20.0);
    preB0 = (float)((o + m) / (o + 1.0));
    preB1 = (float)((o - m) / (o + 1.0));
    preA1 = (float)((o - 1.0) / (o + 1.0));
    kUpper = (float)(1.0 - std::exp (-twoPi * p.hissUpper / sampleRate));
    kLower = (float)(1.0 - std::exp (-twoPi * p.hissLower / sampleRate));
    hissGain = p.hissLevel * 0.03f * 1.35f;
    const double w = twoPi * std::min (0.45 * sampleRate, (double)p.bumpHz) / sampleRate;
    bumpSin = (float)std::sin (w);
    bumpCos = (float)std::cos (w);
}

// Starts the smoothed values at the current controls, so that playback doesn't begin with a ramp.
void TapeEffectProcessor::initialiseSmoothing() noexcept
{
    smoothedDrive = limitFinite (state.drive, 0.0f, 1.0f, 0.2f);
    smoothedNoise = limitFinite (state.noise, 0.0f, 1.0f, 0.05f);
    smoothedTone = limitFinite (state.tone, 0.0f, 1.0f, 0.0f);
    smoothedAge = limitFinite (state.age, 0.0f, 1.0f, 0.0f);
    wasEnabled = state.enabled;
}

void TapeEffectProcessor::clearHistory() noexcept
{
    for (auto& l : lines)
        std::fill (l.begin(), l.end(), 0.0f);
    writeIndex = {};
    slowTarget = slowWalk = fastTarget = fastWalk = 0.0f;
    slowCounter = fastCounter = 0;
    // -1 means that no dropout interval has been drawn yet; processBlock draws one when wear is
    // first active.
    dropoutCountdown = -1;
    dropoutRemaining = 0;
    dropoutDepth = 0.0f;
    dropoutGain = 1.0f;
    azimuthPhase = azimuthTarget = azimuthWalk = azimuthTimer = azimuth = 0.0f;
    channels = {};
    if (oversampler != nullptr)
        oversampler->reset();
    for (auto& a : cleanAlign)
        a.clear();
    for (auto& a : dryAlign)
        a.clear();
    fadeAlign.clear();
    compGain = 1.0f;
    compDb = 0.0f;
}

void TapeEffectProcessor::prepareToPlay (double newSampleRate, int maximumBlockSize)
{
    sampleRate = std::isfinite (newSampleRate) && newSampleRate > 0.0 && newSampleRate <= 768000.0 ? newSampleRate
                                                                                                     : 44100.0;
    maxBlock = std::max (maximumBlockSize, 1);
    // The nominal delay is 480 samples at 44100 Hz and scales with the rate: at 48000 Hz it is
    // 522.45, and latency becomes 522.
    const double nominal = sampleRate * 480.0 / 44100.0;
    latency = (int)std::lround (nominal);
    // Room for the nominal delay plus full wow, flutter and azimuth, with 8 spare samples for
    // interpolation. At 44100 Hz this is 953 + 8 = 961.
    const int length = (int)std::ceil (nominal + sampleRate * (450.0 / 44100.0 + 20.0 / 44100.0 + 0.00006)) + 8;
    for (auto& l : lines)
        l.assign ((size_t)length, 0.0f);
    writeIndex = {};

    // Two stages of doubling give the factor of 4 that the saturation loop assumes when it maps j
    // / 4 back to a base-rate sample.
    oversampler = std::make_unique<juce::dsp::Oversampling<float>> (
        2, 2, juce::dsp::Oversampling<float>::filterHalfBandPolyphaseIIR, true, false);
    oversampler->initProcessing ((size_t)maxBlock);
    oversamplerLatency = (int)std::lround (oversampler->getLatencyInSamples());
    // The whole path (line plus alignment) delays by the nominal latency; only
    // its rounded value is reported.
    baseDelay = std::max ((float)(nominal - oversamplerLatency), 3.0f);
    wowDepth = (float)(sampleRate * 450.0 / 44100.0);
    flutterDepth = (float)(sampleRate * 20.0 / 44100.0);
    azimuthScale = (float)(sampleRate * 0.00006);

    preSaturation.setSize (2, maxBlock);
    saturated.setSize (2, maxBlock);
    dryDelayed.setSize (2, maxBlock);
    driveAt.assign ((size_t)maxBlock, 0.0f);
    noiseAt.assign ((size_t)maxBlock, 0.0f);
    dropoutAt.assign ((size_t)maxBlock, 1.0f);
    for (auto* a : {&cleanAlign[0], &cleanAlign[1], &dryAlign[0], &dryAlign[1], &fadeAlign})
        a->line.assign ((size_t)oversamplerLatency, 0.0f), a->index = 0;

    applyType (state.type);
    for (auto& o : oscillators)
        o.phase = 0.0;
    slowCoefficient = onePole (sampleRate, 0.35);
    fastCoefficient = onePole (sampleRate, 0.0035);
    dropoutCoefficient = onePole (sampleRate, 0.0015);
    azimuthCoefficient = onePole (sampleRate, 0.004);
    envelopeCoefficient = onePole (sampleRate, 0.01);
    slowPeriod = std::max (1, (int)(sampleRate * 0.7));
    fastPeriod = std::max (1, (int)(sampleRate * 0.006));
    clearHistory();
    initialiseSmoothing();
}

void TapeEffectProcessor::reset()
{
    applyType (appliedType);
    for (auto& o : oscillators)
        o.phase = 0.0;
    clearHistory();
    initialiseSmoothing();
}

float TapeEffectProcessor::nextInterval (float age) noexcept
{
    // Mean spacing in seconds falls with the square of age: 0.9 at age 1, 3.6 at 0.5, and at most
    // 24. The random factor spreads it from 0.35 to 1.65 times, and the minimum of 1 keeps the
    // result apart from the -1 marker.
    const float spacing = std::min (0.9f / (std::max (age, 0.05f) * std::max (age, 0.05f)), 24.0f);
    return std::max (1.0f, std::trunc ((rand() * 1.3f + 0.35f) * spacing * (float)sampleRate));
}

void TapeEffectProcessor::processBlock (juce::AudioBuffer<float>& buffer)
{
    const int n = buffer.getNumSamples();
    const int c = std::min (buffer.getNumChannels(), 2);
    if (n == 0 || c == 0 || lines[0].empty())
        return;
    const juce::ScopedNoDenormals noDenormals;

    if (state.enabled)
        wasEnabled = true;
    else if (wasEnabled)
    {
        // Runs only in the first block after disabling; wasEnabled then keeps later blocks from
        // clearing again.
        clearHistory();
        wasEnabled = false;
    }
    // compDb feeds its own next value, so a non-finite one would never recover by itself.
    if (!std::isfinite (compGain) || !std::isfinite (compDb))
        compGain = 1.0f, compDb = 0.0f;
    const float gain = compGain;

    const float wowTarget = unitOrZero (state.wow), flutterTarget = unitOrZero (state.flutter);
    const float driveTarget = unitOrZero (state.drive), noiseTarget = unitOrZero (state.noise);
    const float toneTarget = unitOrZero (state.tone), ageTarget = unitOrZero (state.age);
    for (auto [smoothed, target] : {std::pair<float*, float>{&smoothedDrive, driveTarget}, {&smoothedNoise, noiseTarget},
                                    {&smoothedTone, toneTarget}, {&smoothedAge, ageTarget}})
        if (!std::isfinite (*smoothed))
            *smoothed = target;
    if (std::clamp (state.type.load(), 0, 3) != appliedType)
        applyType (state.type);
    const bool cassette = appliedType != 0;
    const auto& profile = profileOf (appliedType);

    const float dt = (float)(n / sampleRate);
    // Tone and age move once per block with a 30 ms time constant, whatever the block size: 480
    // samples at 48000 Hz cover about 28% of the remaining distance.
    const float k = dt > 0.0f ? 1.0f - std::exp (-dt / 0.03f) : 1.0f;
    smoothedTone += (toneTarget - smoothedTone) * k;
    smoothedAge += (ageTarget - smoothedAge) * k;
    // An exponential approach doesn't land on zero, so the tail is cut off; otherwise the tone
    // stage would stay active with the control at 0.
    if (toneTarget == 0.0f && smoothedTone < 0.0001f)
        smoothedTone = 0.0f;
    if (ageTarget == 0.0f && smoothedAge < 0.0001f)
        smoothedAge = 0.0f;
    const float toneAmount = smoothedTone * 0.6f;
    const bool toneActive = toneAmount > 0.0f;
    const float a = smoothedAge;
    const bool wear = a > 0.0f;
    const float spacing = std::min (0.9f / (std::max (a, 0.05f) * std::max (a, 0.05f)), 24.0f);

    // When age rises, an interval drawn at a lower age is shortened to the longest one possible
    // now. At age 1 that is 0.9 * 1.65 = 1.485 s.
    if (wear && dropoutCountdown >= 0)
        dropoutCountdown = std::min (dropoutCountdown, (int)(spacing * 1.65f * (float)sampleRate));
    else if (!wear && dropoutCountdown >= 0)
    {
        dropoutGain = 1.0f, dropoutDepth = 0.0f, dropoutRemaining = 0, dropoutCountdown = -1;
        azimuth = 0.0f;
    }

    float kTone = 0.0f, bb0 = 1.0f, bb1 = 0.0f, bb2 = 0.0f, ba1 = 0.0f, ba2 = 0.0f, kCut = 0.0f;
    if (toneActive)
    {
        // The cutoff moves geometrically, so equal control steps sound alike: halfway from 20000
        // Hz to 5000 Hz is 10000 Hz. It stays below 0.45 of the sample rate.
        const double fc = std::min (0.45 * sampleRate,
                                    profile.toneStart * std::pow (profile.toneEnd / profile.toneStart, (double)toneAmount));
        kTone = (float)(1.0 - std::exp (-twoPi * fc / sampleRate));
        if (cassette)
        {
            // A peaking filter whose boost grows with the tone amount. At A = 1 its numerator and
            // denominator are equal and it changes nothing.
            const float A = std::pow (10.0f, toneAmount * profile.bumpDb / 40.0f);
            const float alpha = bumpSin / 2.2f;
            const float a0 = 1.0f + alpha / A;
            bb0 = (1.0f + alpha * A) / a0;
            bb1 = ba1 = -2.0f * bumpCos / a0;
            bb2 = (1.0f - alpha * A) / a0;
            ba2 = (1.0f - alpha / A) / a0;
            // Coefficient of a low-pass that is later subtracted from the signal, making a low
            // cut. The 5 Hz floor keeps it working at small tone amounts.
            kCut = (float)(1.0 - std::exp (-twoPi * std::max (toneAmount * profile.lowCutHz, 5.0f) / sampleRate));
        }
    }

    float azTarget = azimuth;
    if (wear && c == 2)
    {
        azimuthPhase = std::fmod (azimuthPhase + dt * (float)twoPi * 0.35f, (float)twoPi);
        azimuthTimer -= dt;
        if (azimuthTimer <= 0.0f)
        {
            azimuthTarget = 2.0f * rand() - 1.0f;
            azimuthTimer = 0.6f;
        }
        azimuthWalk += (azimuthTarget - azimuthWalk) * (1.0f - std::exp (-dt / 0.8f));
        // The weights add up to 1, so the sine and the random walk together stay within -1 to 1.
        // The two channels then get opposite delay offsets, which is why this needs stereo.
        azTarget = std::sin (azimuthPhase) * 0.65f + azimuthWalk * 0.35f;
    }
    const float azimuthDepth = a * azimuthScale * 0.5f;

    const float bias = cassette ? a * 0.06f + profile.bias : 0.0f;
    const float G = profile.saturationGain;
    // The shaper's output for silence at the drive the block starts with; subtracting it removes
    // the DC that the bias adds.
    const float offset = bias > 0.0f ? std::tanh (G * bias * (1.0f + smoothedDrive)) : 0.0f;
    const float wowAmount = wowTarget * wowDepth, flutterAmount = flutterTarget * flutterDepth;
    for (auto& o : oscillators)
        o.start();

    double dryEnergy = 0.0, wetEnergy = 0.0;
    const int length = (int)lines[0].size();
    for (int start = 0; start < n; start += maxBlock)
    {
        const int count = std::min (maxBlock, n - start);
        for (int i = 0; i < count; ++i)
        {
            const float s1 = oscillators[0].s, s2 = oscillators[1].s, s3 = oscillators[2].s;
            float wowMod, flutterMod;
            if (!cassette)
                wowMod = s1, flutterMod = s2;
            else
            {
                // Drift is a random target, renewed every slowPeriod samples and approached
                // gradually. The fast pair does the same for flutter.
                if (--slowCounter <= 0)
                    slowTarget = 2.0f * rand() - 1.0f, slowCounter = slowPeriod;
                slowWalk += (slowTarget - slowWalk) * slowCoefficient;
                if (--fastCounter <= 0)
                    fastTarget = 2.0f * rand() - 1.0f, fastCounter = fastPeriod;
                fastWalk += (fastTarget - fastWalk) * fastCoefficient;
                wowMod = s3 * wow2 + s1 * wowMain + wowRandom * slowWalk;
                flutterMod = s2 * flutterSine + flutterRandom * fastWalk;
            }
            for (auto& o : oscillators)
                o.rotate();

            float offsets[2] = {0.0f, 0.0f};
            if (wear)
            {
                if (dropoutCountdown == -1)
                    dropoutCountdown = (int)nextInterval (a);
                if (--dropoutCountdown <= 0)
                {
                    // A dropout lasts from 3 to 14 ms and lowers the gain by 0.4 to 0.9 times the
                    // age. The gain glides there, so its edges don't click.
                    dropoutRemaining = std::max (1, (int)((rand() * 0.011f + 0.003f) * (float)sampleRate));
                    dropoutDepth = (rand() * 0.5f + 0.4f) * a;
                    dropoutCountdown = (int)nextInterval (a);
                }
                float target = 1.0f;
                if (dropoutRemaining > 0)
                    target = 1.0f - dropoutDepth, --dropoutRemaining;
                dropoutGain += (target - dropoutGain) * dropoutCoefficient;
                if (c == 2)
                {
                    azimuth += (azTarget - azimuth) * azimuthCoefficient;
                    offsets[0] = azimuth * azimuthDepth;
                    offsets[1] = -azimuth * azimuthDepth;
                }
            }
            smoothedDrive += (driveTarget - smoothedDrive) * 0.05f;
            smoothedNoise += (noiseTarget - smoothedNoise) * 0.05f;
            // The per-sample values are kept because later passes need them, after the whole piece
            // has been through the delay.
            driveAt[(size_t)i] = smoothedDrive;
            noiseAt[(size_t)i] = smoothedNoise;
            dropoutAt[(size_t)i] = dropoutGain;

            // Both lines run even for mono, with silence in the second, because the oversampler is
            // set up for two channels.
            for (int ch = 0; ch < 2; ++ch)
            {
                float x = ch < c ? buffer.getSample (ch, start + i) : 0.0f;
                if (!std::isfinite (x))
                    x = 0.0f;
                float delay = flutterMod * flutterAmount + wowMod * wowAmount + offsets[ch] + baseDelay;
                // Written as a negation so that a NaN delay also falls back to baseDelay.
                if (!(delay >= 1.0f))
                    delay = baseDelay;
                // At least 3 samples of delay keep whole + 2 at or before w - 1, so the four
                // points are already written when they are read. The upper limit keeps the read
                // clear of the oldest end.
                delay = std::clamp (delay, 3.0f, (float)length - 3.0f);
                auto& line = lines[(size_t)ch];
                int& w = writeIndex[(size_t)ch];
                float p = (float)w - delay;
                if (p < 0.0f)
                    p += (float)length;
                const int whole = std::min ((int)p, length - 1);
                const float t = p - (float)whole;
                auto at = [&] (int idx) { return line[(size_t)((idx % length + length) % length)]; };
                const float x0 = at (whole - 1), x1 = at (whole), x2 = at (whole + 1), x3 = at (whole + 2);
                line[(size_t)w] = x;
                if (++w == length)
                    w = 0;
                // Cubic interpolation through the four points; it equals x1 at t = 0 and x2 at t =
                // 1, so a moving delay reads a continuous curve.
                const float y =
                    ((x0 - 2.5f * x1 + 2.0f * x2 - 0.5f * x3 + (1.5f * (x1 - x2) + 0.5f * (x3 - x0)) * t) * t +
                     0.5f * (x2 - x0)) * t + x1;
                dryDelayed.setSample (ch, i, y);
                float pre = y;
                if (cassette)
                {
                    auto& st = channels[(size_t)ch];
                    pre = preB0 * y + preB1 * st.preX - preA1 * st.preY;
                    st.preX = y;
                    st.preY = pre;
                }
                preSaturation.setSample (ch, i, pre);
            }
        }

        juce::dsp::AudioBlock<float> block (preSaturation.getArrayOfWritePointers(), 2, 0, (size_t)count);
        auto up = oversampler->processSamplesUp (block);
        for (size_t ch = 0; ch < up.getNumChannels(); ++ch)
        {
            float* d = up.getChannelPointer (ch);
            for (size_t j = 0; j < up.getNumSamples(); ++j)
            {
                const float g = driveAt[std::min (j / 4, (size_t)count - 1)];
                // Dividing by G undoes the profile's gain for small signals, while the drive's own
                // gain stays and is left to the level compensation.
                d[j] = cassette ? (std::tanh ((1.0f + g) * G * (d[j] + bias)) - offset) / G : std::tanh ((1.0f + g) * d[j]);
            }
        }
        juce::dsp::AudioBlock<float> down (saturated.getArrayOfWritePointers(), 2, 0, (size_t)count);
        oversampler->processSamplesDown (down);

        for (int i = 0; i < count; ++i)
        {
            // tanh bends the signal even at zero drive, so the clean path is used there and fades
            // to the saturated one by a drive of 1/256. The fade, clean and dry values pass
            // through alignment lines to match the oversampler's delay.
            const float f = fadeAlign.push (std::min (driveAt[(size_t)i] * 256.0f, 1.0f));
            const float v = noiseAt[(size_t)i];
            for (int ch = 0; ch < 2; ++ch)
            {
                auto& st = channels[(size_t)ch];
                const float clean = cleanAlign[(size_t)ch].push (preSaturation.getSample (ch, i));
                const float dry = dryAlign[(size_t)ch].push (dryDelayed.getSample (ch, i));
                float s = f > 0.0f ? clean + (saturated.getSample (ch, i) - clean) * f : clean;
                if (cassette)
                {
                    // Exact inverse of the emphasis filter, so without saturation the pair cancels
                    // out.
                    const float y = (s + preA1 * st.deX - preB1 * st.deY) / preB0;
                    st.deX = s;
                    st.deY = y;
                    s = y;
                }
                if (ch >= c)
                    continue;
                // Energy is taken before hiss, tone and wear, so the compensation corrects the
                // level change from saturation and doesn't fight dropouts or tone cuts.
                dryEnergy += (double)dry * dry;
                wetEnergy += (double)s * s;
                if (cassette && v > 0.0f)
                {
                    const float w = 2.0f * rand() - 1.0f;
                    st.u1 += (w - st.u1) * kUpper;
                    st.u2 += (st.u1 - st.u2) * kLower;
                    // The difference of two low-passes leaves a band of noise. It is added before
                    // the tone stage, so the hiss is dulled with the signal; the plain type adds
                    // its noise after it.
                    s += (st.u1 - st.u2) * v * hissGain;
                }
                if (toneActive)
                {
                    st.lp1 += (s - st.lp1) * kTone;
                    st.lp2 += (st.lp1 - st.lp2) * kTone;
                    s = st.lp2;
                    if (cassette)
                    {
                        const float y = bb0 * s + bb1 * st.bx1 + bb2 * st.bx2 - ba1 * st.by1 - ba2 * st.by2;
                        st.bx2 = st.bx1, st.bx1 = s, st.by2 = st.by1, st.by1 = y;
                        st.lowCut += (y - st.lowCut) * kCut;
                        s = y - st.lowCut;
                    }
                }
                if (wear)
                {
                    s *= dropoutAt[(size_t)i];
                    // The wear noise follows the signal's envelope, so it fades out in silence.
                    st.envelope += (std::abs (s) - st.envelope) * envelopeCoefficient;
                    s += a * 0.06f * (2.0f * rand() - 1.0f) * st.envelope;
                }
                if (!cassette && v > 0.0f)
                    s += (2.0f * rand() - 1.0f) * v * 0.03f;
                buffer.setSample (ch, start + i, s * gain);
            }
        }
    }

    // Advances the stored phase by the whole block, matching the rotations made above, and wraps
    // it to keep its precision.
    for (auto& o : oscillators)
        o.phase = std::fmod (o.phase + n * o.increment, twoPi);

    const double samples = (double)n * c;
    const double dryRms = std::sqrt (dryEnergy / samples), wetRms = std::sqrt (wetEnergy / samples);
    double ratio = 1.0;
    if (std::isfinite (dryRms) && std::isfinite (wetRms) && dryRms > 1e-6 && wetRms > 1e-6 &&
        std::isfinite (dryRms / wetRms))
        ratio = (dryRms / wetRms - 1.0) * 0.7 + 1.0;
    const float targetDb = (float)(20.0 * std::log10 (std::clamp (ratio, 0.1, 10.0)));
    // Gain rises with a 26 ms time constant but falls in 6.3 ms, so a sudden increase in level is
    // pulled down quickly.
    const float tau = targetDb > compDb ? 0.026f : 0.0063f;
    compDb += (targetDb - compDb) * (1.0f - std::exp (-dt / tau));
    compGain = std::pow (10.0f, compDb / 20.0f);
}
