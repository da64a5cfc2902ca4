/*
 * Runs one of three reverb engines on each block in place and mixes the result with a saved copy
 * of the input. processBlock takes a snapshot of the settings, saves the dry input, runs the
 * engine the mode picks, lets guardOutput judge the wet part and applies the output level last.
 * The guard finds the wet part by subtracting the dry share again, so this order must hold. A trip
 * clears the engines and starts a mute, during which blocks pass the dry share alone.
 */
#include "effects/processors/Reverb2EffectProcessor.h"

#include "Common/EffectRoutines.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
#include <thread>

namespace
{
constexpr double twoPi = 6.283185307179586;

// Tank coefficient for a decay time and a size.
float tankCoefficient (float decay, float size) noexcept
{
    return Virodad::aeroReverbFeedback (decay, size);
}

int roundUpTo4 (int n) noexcept
{
    return (n + 3) / 4 * 4;
}
} // namespace

// Registers the modulation targets as pointers into the working copy, which setState assigns in
// place, so they stay good for the processor's lifetime. Some ranges are narrower than the state
// reader's: decay goes from 0.3 to 20 here, while a stored decay may reach 60.
Reverb2EffectProcessor::Reverb2EffectProcessor()
{
    struct Target
    {
        const char* id;
        float Reverb2State::*member;
        float minimum, maximum;
        int flags;
    };
    using S = Reverb2State;
    const Target targets[] = {
        {"mix", &S::mix, 0, 1, 0},
        {"decay", &S::decay, 0.3f, 20, 0},
        {"damping", &S::damping, 0, 1, 0},
        {"shimmer", &S::shimmer, 0, 1, 0},
        {"modRate", &S::modRate, 0.02f, 6, 1},
        {"shimModDepth", &S::shimModDepth, 0, 1, 0},
        {"reverbMix", &S::reverbMix, 0, 1, 0},
        {"maximize", &S::maximize, 0, 1, 0},
        {"boost", &S::boost, 0, 1, 0},
        {"lpCutoff", &S::lpCutoff, 25, 22000, 1},
        {"hpCutoff", &S::hpCutoff, 25, 22000, 1},
        {"echoDelay", &S::echoDelay, 0.02f, 20, 1},
        {"echoFeedback", &S::echoFeedback, 0, 0.99f, 0},
        {"jpSize", &S::jpSize, 0.5f, 5, 0},
        {"jpEarlyDiff", &S::jpEarlyDiff, 0, 0.99f, 0},
        {"jpModDepth", &S::jpModDepth, 0, 1, 0},
        {"jpLow", &S::jpLow, 0, 1, 0},
        {"jpMid", &S::jpMid, 0, 1, 0},
        {"jpHigh", &S::jpHigh, 0, 1, 0},
        {"jpLowCut", &S::jpLowCut, 100, 6000, 1},
        {"jpHighCut", &S::jpHighCut, 1000, 10000, 1},
        {"bhGravity", &S::bhGravity, 0.4f, 0.8f, 0},
        {"bhSize", &S::bhSize, 0.5f, 5, 0},
        {"bhModDepth", &S::bhModDepth, 0, 1, 0},
        {"bhSpread", &S::bhSpread, 0, 1, 0},
        {"bhTone", &S::bhTone, 0, 1, 0},
        {"ztPreDelay", &S::ztPreDelay, 20, 100, 0},
        {"ztLfCross", &S::ztLfCross, 50, 1000, 1},
        {"ztLowRT60", &S::ztLowRT60, 1, 8, 0},
        {"ztMidRT60", &S::ztMidRT60, 1, 8, 0},
        {"ztHfDamp", &S::ztHfDamp, 1500, 23520, 1},
        {"ztEq1Freq", &S::ztEq1Freq, 40, 2500, 1},
        {"ztEq1Level", &S::ztEq1Level, -15, 15, 0},
        {"ztEq2Freq", &S::ztEq2Freq, 160, 10000, 1},
        {"ztEq2Level", &S::ztEq2Level, -15, 15, 0},
        {"smFeedback", &S::smFeedback, 0, 0.99f, 0},
        {"smSize", &S::smSize, 0.5f, 5, 0},
        {"smDiffusion", &S::smDiffusion, 0, 0.99f, 0},
        {"smTankDiff", &S::smTankDiff, 0, 0.99f, 0},
        {"smModDepth", &S::smModDepth, 0, 1, 0},
        {"smDamping", &S::smDamping, 0, 1, 0},
        {"smEarlyMix", &S::smEarlyMix, 0, 1, 0},
        {"smPreDelay", &S::smPreDelay, 0, 100, 0},
    };
    for (const auto& t : targets)
        addModulatableParameter (t.id, &(working.*t.member), t.minimum, t.maximum, t.flags);
}

// Spins for twenty tries, then yields between tries. The flag doesn't know its owner: a thread
// that calls this while holding it waits forever.
void Reverb2EffectProcessor::lock() const noexcept
{
    for (int i = 0; i < 20; ++i)
        if (tryLock())
            return;
    while (!tryLock())
        std::this_thread::yield();
}

// The acquire pairs with the release in unlock, so whoever gets the flag sees what the previous
// holder wrote. The strong form fails just when the flag is really taken.
bool Reverb2EffectProcessor::tryLock() const noexcept
{
    int expected = 0;
    return spin.compare_exchange_strong (expected, 1, std::memory_order_acquire);
}

void Reverb2EffectProcessor::setState (const juce::var& state)
{
    // Parsed before the flag is taken, so slow parsing doesn't make the audio thread miss its try.
    const auto s = Reverb2State::fromVar (state);
    lock();
    lastSet = s;
    working = s;
    unlock();
}

juce::var Reverb2EffectProcessor::getState() const
{
    lock();
    const auto copy = lastSet;
    unlock();
    return copy.toVar();
}

// Looks at both copies, because modulation can raise the working shimmer above a set value of 0 or
// pull it down to 0 for a while.
bool Reverb2EffectProcessor::haloFollowsTheBlock() const noexcept
{
    lock();
    const bool halo = (lastSet.mode == Reverb2State::shimmerMode && lastSet.shimmer > 0.0f) ||
                      (working.mode == Reverb2State::shimmerMode && working.shimmer > 0.0f);
    unlock();
    return halo;
}

void Reverb2EffectProcessor::prepareToPlay (double newSampleRate, int maximumBlockSize)
{
    lock();
    sampleRate = newSampleRate > 0.0 ? newSampleRate : 44100.0;
    inputLowPass.clear();
    inputHighPass.clear();
    shimmerTank.prepare (sampleRate);
    haloLeft.prepare (sampleRate, 2.0, 2.0, {3600, 0.25f, true});
    haloRight.prepare (sampleRate, 2.0, 2.0, {3600, 0.25f, true});
    jp.prepare (sampleRate);
    darkStarTank.prepare (sampleRate);
    maximizer.setLowAmount (0.0f);
    maximizer.setHighAmount (0.0f);
    maximizer.prepare (sampleRate, maximumBlockSize, 2);
    // The guard's times in samples: 11025, 44100, 220500 and 88 at 44100 Hz. The lower limit of 1
    // keeps the mute and the fade from having no length.
    quarterSecond = (int)(std::max (sampleRate, 1.0) * 0.25);
    oneSecond = std::max ((int)sampleRate, 1);
    fiveSeconds = std::max ((int)(sampleRate * 5.0), 1);
    fadeLength = std::max ((int)(sampleRate * 0.002), 1);
    hot = muteCountdown = healthy = trips = 0;
    dry.setSize (2, roundUpTo4 (std::max (maximumBlockSize, 1)));
    jpOut.setSize (2, dry.getNumSamples());
    dryKnownClear = false;
    linesSilent.store (true); // the engines' prepare left their lines zeroed
    resetEngines();
    unlock();
}

void Reverb2EffectProcessor::reset()
{
    lock();
    // Ends a running mute but keeps trips, so the next trip still gets the longer mute that
    // earlier ones led to. prepareToPlay clears trips as well.
    hot = muteCountdown = healthy = 0;
    resetEngines();
    unlock();
}

// Clears what carries over from block to block. It also runs on the audio thread, after a guard
// trip. The exchange marks the lines silent and tells in the same step whether they already were,
// so a second reset in a row takes the short path.
void Reverb2EffectProcessor::resetEngines() noexcept
{
    inputLowPass.clear();
    inputHighPass.clear();
    // Lines nothing has run through since they were cleared hold zeros already.
    if (linesSilent.exchange (true))
    {
        jp.resetState();
        darkStarTank.resetState();
        shimmerTank.resetState();
    }
    else
    {
        jp.reset();
        darkStarTank.reset();
        shimmerTank.reset();
    }
    haloLeft.reset();
    haloRight.reset();
    haloStateL = haloStateR = 0.0f;
    crossL = crossR = 0.0f;
    buildUp = envelope = 0.0f;
    maximizer.reset();
}

// Has to run before an engine asks the buffer for a write pointer: the engines overwrite the
// input, and taking that pointer drops the cleared mark tested here. The dry buffer must already
// hold n samples.
void Reverb2EffectProcessor::copyDryInput (const juce::AudioBuffer<float>& buffer, int channels, int n) noexcept
{
    bool allClear = true;
    for (int c = 0; c < channels; ++c)
    {
        if (buffer.hasBeenCleared())
        {
            if (!dryKnownClear)
                dry.clear (c, 0, n);
        }
        else
        {
            dry.copyFrom (c, 0, buffer, c, 0, n);
            allClear = false;
        }
    }
    dryKnownClear = allClear;
}

void Reverb2EffectProcessor::setMaximizeAmounts() noexcept
{
    maximizer.setLowAmount (0.7f * audio.maximize);
    maximizer.setHighAmount (audio.maximize);
}

// Filters the input, runs it through the tank with a crossed feedback path around it and adds a
// pitch-shifted halo made from the tank's output. The halo isn't fed back, so shifted sound isn't
// shifted again on later rounds. In mono the left sample feeds both sides and the right result is
// dropped.
void Reverb2EffectProcessor::processShimmer (juce::AudioBuffer<float>& buffer, int channels, int n) noexcept
{
    const double sr = sampleRate;
    // The cutoffs must stay under half the sample rate. At 44100 Hz the limit is 21609, so a
    // stored 22000 is lowered to that.
    CookbookDesign::designLowPass (inputLowPass, sr, std::clamp ((double)audio.lpCutoff, 1.0, 0.49 * sr), 0.707);
    CookbookDesign::designHighPass (inputHighPass, sr, std::clamp ((double)audio.hpCutoff, 1.0, 0.49 * sr), 0.707);

    DiffusionTank::Settings t;
    t.cMid = std::clamp (audio.bhGravity, 0.4f, 0.8f);
    // The crossed feedback below comes on top of the tank's own, and here the coefficient stops at
    // 0.7. processDarkStar passes no cross signal and sets no such limit.
    t.cLR = std::min (tankCoefficient (audio.decay, audio.bhSize), 0.7f);
    // Damping 0 gives a cutoff of 21000 and damping 1 gives 1500; a damping of 0.6 gives 0.4 *
    // 19500 + 1500 = 9300.
    t.pole = onePoleCoefficient (sr, (1.0f - std::clamp (audio.damping, 0.0f, 1.0f)) * 19500.0f + 1500.0f, 16);
    t.rate = std::clamp (audio.modRate, 0.02f, 6.0f);
    t.size = audio.bhSize;
    t.depth = audio.bhModDepth;
    t.spread = 0.25f;
    t.side = 1.0f;
    shimmerTank.beginBlock (t);

    // The gain at which a loop loses 60 dB over the decay time: 10 to the power of -3 * loop time
    // / decay. The loop time is 9410 / 44100 s times the size, so size 1 takes 0.213 s, and a
    // decay of 4.68 s gives about 0.73. A gain under 1 keeps this path from building up by itself.
    const float loopGain =
        std::clamp (std::pow (10.0f, -3.0f * (std::clamp (audio.bhSize, 0.5f, 5.0f) * 9410.0f / 44100.0f) /
                                         std::max (audio.decay, 0.1f)),
                    0.0f, 0.995f);
    const float haloCoefficient = (float)std::exp (-twoPi * 6000.0 / sr);
    const float attack = (float)std::exp (-1.0 / (0.01 * sr)), release = (float)std::exp (-1.0 / (0.5 * sr));
    // The halo gathers over the tail: a smoothstep of the build-up past half a
    // second, taken once per block like the other coefficients.
    const float b = std::clamp ((buildUp - 0.5f) / 1.5f, 0.0f, 1.0f);
    // A build-up of 1.25 s makes b 0.5 and the smoothstep 0.5, so k is half the shimmer amount.
    const float k = (3.0f - 2.0f * b) * b * b * std::clamp (audio.shimmer, 0.0f, 1.0f);
    // Keeps the power of tail plus halo about level when the two are unrelated: at k = 1 both are
    // scaled by 0.707.
    const float norm = 1.0f / std::sqrt (1.0f + k * k);
    const float mix = audio.mix;

    auto* left = buffer.getWritePointer (0);
    auto* right = channels > 1 ? buffer.getWritePointer (1) : nullptr;
    for (int i = 0; i < n; ++i)
    {
        const float inL = left[i], inR = right != nullptr ? right[i] : left[i];
        const float xL = inputHighPass.process (0, inputLowPass.process (0, inL));
        const float xR = right != nullptr ? inputHighPass.process (1, inputLowPass.process (1, inR)) : xL;

        float tL, tR;
        shimmerTank.process (xL, xR, crossL, crossR, tL, tR);
        const float e = (std::abs (tL) + std::abs (tR)) * 0.5f;
        envelope += (e - envelope) * (e > envelope ? 1.0f - attack : 1.0f - release);
        // buildUp counts seconds of sounding tail, up to 2. Once the envelope is under the
        // threshold it runs down eight times as fast, so a full count is gone after 0.25 s.
        if (envelope < 0.0001f)
            buildUp = std::max (buildUp - 8.0f / (float)sr, 0.0f);
        else
            buildUp = std::min (buildUp + 1.0f / (float)sr, 2.0f);
        crossR = loopGain * tL;
        crossL = loopGain * tR;

        // A one-pole low-pass at 6 kHz on the halo. The shifters run even while k is 0, so they
        // already hold current sound when the halo fades in.
        haloStateL += (haloLeft.process (tL) - haloStateL) * (1.0f - haloCoefficient);
        haloStateR += (haloRight.process (tR) - haloStateR) * (1.0f - haloCoefficient);
        float wL = (k * haloStateL + tL) * norm, wR = (k * haloStateR + tR) * norm;
        maximizer.process (wL, wR);

        left[i] = (1.0f - mix) * dry.getSample (0, i) + mix * wL;
        if (right != nullptr)
            right[i] = (1.0f - mix) * dry.getSample (1, i) + mix * wR;
    }
}

// The engine writes to jpOut and not over the buffer, because the loop below still needs the
// untouched input. With mix 0.5 and reverbMix 0.8 the output is 0.4 of the maximized engine signal
// plus 0.6 of the input.
void Reverb2EffectProcessor::processJpverb (juce::AudioBuffer<float>& buffer, int channels, int n) noexcept
{
    jp.updateParameters (audio.decay, audio.jpSize, audio.damping, audio.jpEarlyDiff, audio.jpModDepth, audio.jpLowCut,
                         audio.jpHighCut);
    const float rate = std::clamp (audio.modRate, 0.02f, 6.0f);
    const float mix = audio.mix, inner = audio.reverbMix;
    auto* left = buffer.getWritePointer (0);
    auto* right = channels > 1 ? buffer.getWritePointer (1) : nullptr;
    auto* wetL = jpOut.getWritePointer (0);
    auto* wetR = jpOut.getWritePointer (1);
    jp.processBlock (left, right != nullptr ? right : left, n, audio.jpLow, audio.jpMid, audio.jpHigh, rate, wetL, wetR);
    maximizer.processBlock (wetL, wetR, n);
    for (int i = 0; i < n; ++i)
    {
        const float inL = left[i], inR = right != nullptr ? right[i] : left[i];
        const float oL = wetL[i], oR = wetR[i];
        left[i] = ((1.0f - inner) * inL + inner * oL) * mix + (1.0f - mix) * dry.getSample (0, i);
        if (right != nullptr)
            right[i] = ((1.0f - inner) * inR + inner * oR) * mix + (1.0f - mix) * dry.getSample (1, i);
    }
}

void Reverb2EffectProcessor::processDarkStar (juce::AudioBuffer<float>& buffer, int channels, int n) noexcept
{
    DiffusionTank::Settings t;
    t.cMid = std::clamp (audio.bhGravity, 0.4f, 0.8f);
    t.cLR = tankCoefficient (audio.decay, audio.bhSize);
    t.pole = onePoleCoefficient (sampleRate, (1.0f - std::clamp (audio.damping, 0.0f, 1.0f)) * 19500.0f + 1500.0f, 16);
    t.rate = std::clamp (audio.modRate, 0.02f, 6.0f);
    t.size = audio.bhSize;
    t.depth = audio.bhModDepth;
    t.spread = audio.bhSpread;
    t.side = 1.0f;
    darkStarTank.beginBlock (t);

    const float mix = audio.mix, inner = audio.reverbMix;
    auto* left = buffer.getWritePointer (0);
    auto* right = channels > 1 ? buffer.getWritePointer (1) : nullptr;
    for (int i = 0; i < n; ++i)
    {
        const float inL = left[i], inR = right != nullptr ? right[i] : left[i];
        float tL, tR;
        darkStarTank.process (inL, inR, 0.0f, 0.0f, tL, tR);
        maximizer.process (tL, tR);
        left[i] = ((1.0f - inner) * inL + inner * tL) * mix + (1.0f - mix) * dry.getSample (0, i);
        if (right != nullptr)
            right[i] = ((1.0f - inner) * inR + inner * tR) * mix + (1.0f - mix) * dry.getSample (1, i);
    }
}

// Judges the wet signal, taken as the output minus (1 - mix) times the dry input, so the output
// level must not have been applied yet. A value that isn't finite or a peak of 32 trips at once; a
// peak of 8 or more trips once it has lasted a quarter of a second. Short of a trip, the wet part
// is limited to plus or minus 8.
void Reverb2EffectProcessor::guardOutput (juce::AudioBuffer<float>& buffer, int channels, int n) noexcept
{
    const float a = 1.0f - audio.mix;
    // The largest |wet| four lanes wide, and whether any is not finite. The
    // sum below only tells whether it overflows, which it cannot while every
    // value is finite and n times the peak is far from the float limit: then
    // the one-by-one pass is left out (it decides the same in any case).
    using Lanes = float __attribute__ ((vector_size (16)));
    Lanes lanePeak = {}, laneBad = {};
    const Lanes mixes = {a, a, a, a}, largest = {std::numeric_limits<float>::max(), std::numeric_limits<float>::max(),
                                                 std::numeric_limits<float>::max(), std::numeric_limits<float>::max()};
    float quickPeak = 0.0f;
    bool quickBad = false;
    for (int c = 0; c < channels; ++c)
    {
        const auto* out = buffer.getReadPointer (c);
        const auto* d = dry.getReadPointer (c);
        int i = 0;
        for (; i + 4 <= n; i += 4)
        {
            Lanes o, e;
            std::memcpy (&o, out + i, sizeof o);
            std::memcpy (&e, d + i, sizeof e);
            const Lanes diff = o - mixes * e;
            const Lanes w = diff < 0.0f ? -diff : diff;
            lanePeak = w > lanePeak ? w : lanePeak;
            laneBad = w <= largest ? laneBad : largest; // NaN and infinity compare false
        }
        for (; i < n; ++i)
        {
            const float w = std::abs (out[i] - a * d[i]);
            quickPeak = w > quickPeak ? w : quickPeak;
            quickBad = quickBad || !(w <= std::numeric_limits<float>::max());
        }
    }
    for (int k = 0; k < 4; ++k)
    {
        quickPeak = lanePeak[k] > quickPeak ? lanePeak[k] : quickPeak;
        quickBad = quickBad || laneBad[k] != 0.0f;
    }

    float sum = 0.0f, peak = quickPeak;
    // With two channels of 512 samples the product reaches the limit at a peak of about 1e33, so
    // ordinary peaks skip the slow pass.
    if (quickBad || quickPeak * (float)(n * channels) >= 1.0e36f)
    {
        peak = 0.0f;
        for (int c = 0; c < channels; ++c)
        {
            const auto* out = buffer.getReadPointer (c);
            const auto* d = dry.getReadPointer (c);
            for (int i = 0; i < n; ++i)
            {
                const float w = std::abs (out[i] - a * d[i]);
                sum += w;
                peak = std::max (peak, w);
                // std::max keeps the old peak when w is NaN, so the bad value is stored by hand.
                // After that no later sample can make the peak finite again.
                if (!std::isfinite (w))
                    peak = w;
            }
        }
    }

    const bool finite = std::isfinite (sum) && std::isfinite (peak);
    bool trip = false;
    if (!finite)
    {
        hot += n;
        trip = true;
    }
    else
    {
        if (peak >= 8.0f)
        {
            // With 512-sample blocks at 44100 Hz the 22nd loud block in a row passes 11025 and
            // trips. One block under 8 starts the count again.
            hot += n;
            trip = hot >= quarterSecond;
        }
        else
            hot = 0;
        trip = trip || peak >= 32.0f;
    }

    if (trip)
    {
        // The mute lasts 1, 2, 4 or 8 seconds for trips of 0, 1, 2 or 3.
        muteCountdown = oneSecond << std::min (trips, 3);
        trips = std::min (trips + 1, 3);
        hot = healthy = 0;
        // A finite wet part is limited to plus or minus 1 and ramped to zero over about 2 ms to
        // soften the cut. Otherwise there is nothing usable to fade, and the dry share alone is
        // written.
        const int fade = finite ? std::min (fadeLength, n) : 0;
        for (int c = 0; c < channels; ++c)
        {
            auto* out = buffer.getWritePointer (c);
            const auto* d = dry.getReadPointer (c);
            for (int j = 0; j < n; ++j)
            {
                const float e = a * d[j];
                out[j] = j < fade ? std::clamp (out[j] - e, -1.0f, 1.0f) * (1.0f - (float)j / (float)fade) + e : e;
            }
        }
        // Without this the engines would still hold the runaway sound when the mute ends.
        resetEngines();
        return;
    }

    // Five seconds of blocks without a trip make the next mute short again. Muted blocks don't get
    // here, so they don't count.
    if (trips > 0)
    {
        healthy += n;
        if (healthy >= fiveSeconds)
            healthy = trips = 0;
    }
    // Limits the wet part alone: a dry share of 0.3 with a wet value of 10 comes out as 8.3.
    if (peak > 8.0f)
        for (int c = 0; c < channels; ++c)
        {
            auto* out = buffer.getWritePointer (c);
            const auto* d = dry.getReadPointer (c);
            for (int j = 0; j < n; ++j)
            {
                const float e = a * d[j];
                out[j] = std::clamp (out[j] - e, -8.0f, 8.0f) + e;
            }
        }
}

// Scales dry and wet together. A boost from 0 to 1 spans -60 to +6 dB: 0 is turned into full
// silence, about 0.909 leaves the level alone and 1 nearly doubles it.
void Reverb2EffectProcessor::applyOutputLevel (juce::AudioBuffer<float>& buffer, int channels) noexcept
{
    const float db = std::clamp (audio.boost, 0.0f, 1.0f) * 66.0f - 60.0f;
    const float gain = db <= -59.99f ? 0.0f : std::pow (10.0f, db / 20.0f);
    if (std::abs (gain - 1.0f) < 0.000001f || buffer.hasBeenCleared())
        return;
    for (int c = 0; c < channels; ++c)
        buffer.applyGain (c, 0, buffer.getNumSamples(), gain);
}

void Reverb2EffectProcessor::processBlock (juce::AudioBuffer<float>& buffer)
{
    const juce::ScopedNoDenormals noDenormals;
    if (tryLock())
    {
        // Numbers only: the preset name is never copied on this thread.
        audio.enabled = working.enabled;
        audio.mode = working.mode;
        int count = 0;
        const auto* keys = Reverb2State::floatKeys (count);
        for (int k = 0; k < count; ++k)
            audio.*keys[k].member = working.*keys[k].member;
        unlock();
    }

    const int channels = std::min (buffer.getNumChannels(), 2);
    const int n = buffer.getNumSamples();
    if (channels < 1 || n == 0)
        return;
    linesSilent.store (false, std::memory_order_relaxed);

    // Modulators write the working copy directly; keep what the engines see in range.
    for (auto* v : {&audio.mix, &audio.damping, &audio.shimmer, &audio.reverbMix, &audio.maximize, &audio.boost})
        *v = std::isfinite (*v) ? std::clamp (*v, 0.0f, 1.0f) : 0.0f;
    if (!std::isfinite (audio.decay))
        audio.decay = 4.68f;

    // No engine runs during a mute. The input passes at its dry share, so a mix of 1 gives
    // silence. The count drops by whole blocks, so the mute ends at a block border.
    if (muteCountdown > 0)
    {
        muteCountdown = std::max (muteCountdown - n, 0);
        if (!buffer.hasBeenCleared())
            for (int c = 0; c < channels; ++c)
                buffer.applyGain (c, 0, n, 1.0f - audio.mix);
        applyOutputLevel (buffer, channels);
        return;
    }

    if (dry.getNumSamples() < n)
    {
        // Only a block longer than prepared allocates.
        dry.setSize (2, roundUpTo4 (n), false, false, true);
        jpOut.setSize (2, roundUpTo4 (n), false, false, true);
    }
    copyDryInput (buffer, channels, n);
    setMaximizeAmounts();
    if (audio.mode == Reverb2State::jpverbMode)
        processJpverb (buffer, channels, n);
    else if (audio.mode == Reverb2State::darkStarMode)
        processDarkStar (buffer, channels, n);
    else
        processShimmer (buffer, channels, n);
    // Must come before the output level: after a gain other than 1 the guard would subtract the
    // wrong dry share.
    guardOutput (buffer, channels, n);
    applyOutputLevel (buffer, channels);
}
