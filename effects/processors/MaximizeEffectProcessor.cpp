/*
 * Delays the first two channels by a fixed number of samples while shaping them through two
 * stages, and crossfades to whichever one the mode picks. processBlock takes pending settings,
 * cuts the block into pieces by modulation point and prepared size, and hands each piece to
 * processChunk, which runs both stages and their delay rings. The contour stage has its own start,
 * hold and fade logic in runContourStage. prepareToPlay must come first: until it has set the
 * latency, processBlock returns with the buffer untouched.
 */
#include "effects/processors/MaximizeEffectProcessor.h"

#include <juce_dsp/juce_dsp.h>

#include <algorithm>
#include <cmath>

MaximizeEffectProcessor::MaximizeEffectProcessor()
{
    amountRamp = addModulatableParameter ("amount", &amount, 0.0f, 1.0f);
}

void MaximizeEffectProcessor::setState (const juce::var& state)
{
    const auto s = MaximizeState::fromVar (state);
    pendingAmount.store (s.amount);
    pendingEnabled.store (s.enabled);
    pendingMode.store (s.mode);
    // The release store comes last, so the exchange that sees the flag also sees the three values
    // above.
    pendingStateDirty.store (true, std::memory_order_release);
}

juce::var MaximizeEffectProcessor::getState() const
{
    // Built from the pending values, so it returns the last state set even before the audio side
    // has taken it, and not a modulated amount.
    MaximizeState s;
    s.amount = pendingAmount.load();
    s.enabled = pendingEnabled.load();
    s.mode = pendingMode.load();
    return s.toVar();
}

void MaximizeEffectProcessor::applyPendingState()
{
    // The flag is lowered before the values are read: a setState arriving in between raises it
    // again, and the next call reads them once more.
    if (!pendingStateDirty.exchange (false, std::memory_order_acquire))
        return;
    amount = pendingAmount.load();
    activeMode = pendingMode.load();
    modeCrossfade.setTarget (activeMode == 2 ? 1.0f : 0.0f);
}

void MaximizeEffectProcessor::passAmount() noexcept
{
    // The low band gets less lift than the high one: an amount of 0.5 gives 0.35 low and 0.5 high.
    contour.setLowAmount (0.7f * amount);
    contour.setHighAmount (amount);
    allpass.setAmount (amount);
}

void MaximizeEffectProcessor::prepareToPlay (double sampleRate, int maximumBlockSize)
{
    applyPendingState();
    passAmount();
    if (!std::isfinite (sampleRate) || sampleRate < 8000.0 || sampleRate > 384000.0)
        sampleRate = 44100.0;
    // At least 1, because processBlock advances by this value and a step of 0 would not end.
    maxBlockSize = std::max (1, maximumBlockSize);

    {
        // The exciter's oversampler configuration fixes the latency; nothing here oversamples.
        using Oversampling = juce::dsp::Oversampling<float>;
        Oversampling os (2);
        os.clearOversamplingStages();
        os.addOversamplingStage (Oversampling::filterHalfBandPolyphaseIIR, 0.05f, -90.0f, 0.06f, -75.0f);
        os.addOversamplingStage (Oversampling::filterHalfBandPolyphaseIIR, 0.1f, -80.0f, 0.12f, -65.0f);
        os.setUsingIntegerLatency (true);
        os.initProcessing (1);
        // At least 1: the all-pass ring has this length and is indexed modulo it, and 0 stands for
        // not prepared.
        latencySamples = std::max (1, (int)std::lround (os.getLatencyInSamples()));
    }

    allpass.prepare (sampleRate);
    contour.prepare (sampleRate, maxBlockSize, 2);
    // 150 ms, but no less than 4096 samples: 7200 at 48 kHz, while 8 kHz would give 1200 and gets
    // 4096.
    holdLength = std::max (4096, (int)(0.15 * sampleRate));
    fadeLength = std::max (1, (int)(0.008 * sampleRate));
    modeCrossfade.length = (int)std::floor (0.02 * sampleRate);
    // Playback starts in the chosen mode instead of fading into it.
    modeCrossfade.current = modeCrossfade.target;
    modeCrossfade.remaining = 0;

    auto size = [] (juce::AudioBuffer<float>& b, int n)
    {
        if (b.getNumChannels() != 2 || b.getNumSamples() != n)
            b.setSize (2, n);
        b.clear();
    };
    size (work, maxBlockSize);
    size (dry, maxBlockSize);
    size (contourDelay, latencySamples + 1);
    size (allpassDelay, latencySamples);
    // The ring lengths may have changed, so the write positions have to return to 0 with them.
    reset();
}

void MaximizeEffectProcessor::reset()
{
    passAmount();
    allpass.reset();
    contour.reset();
    contourDelay.clear();
    contourWrite = 0;
    holdCounter = 0;
    contourFade = 0.0f;
    contourRunning = false;
    modeCrossfade.current = modeCrossfade.target = activeMode == 2 ? 1.0f : 0.0f;
    modeCrossfade.remaining = 0;
    allpassDelay.clear();
    allpassWrite = 0;
}

void MaximizeEffectProcessor::processBlock (juce::AudioBuffer<float>& buffer)
{
    applyPendingState();
    const int channels = buffer.getNumChannels(), n = buffer.getNumSamples();
    if (latencySamples == 0 || channels == 0)
        return;
    const juce::ScopedNoDenormals noDenormals;
    // Modulation overwrites amount piece by piece; the set value is put back at the end, or the
    // next unmodulated block would keep the last piece's value.
    const float remembered = amount;
    const bool modulatedBlock = amountRamp != nullptr && amountRamp->usable();
    const int points = modulatedBlock ? std::min (amountRamp->pointCount, ParameterRamp::maxPoints) : 0;
    const int parts = modulatedBlock ? points - 1 : 1;
    const int used = std::min (channels, 2);
    for (int i = 0; i < parts; ++i)
    {
        if (modulatedBlock)
        {
            const int k = std::min (i, points - 2);
            // Each piece uses the mean of the two points around it. Five points over 512 samples
            // make four pieces of 128.
            amount = (amountRamp->points[(size_t)k] + amountRamp->points[(size_t)k + 1]) * 0.5f;
        }
        // Bounds come from the whole length, so rounding leaves no gap: 100 samples in three parts
        // run 0-33, 33-66 and 66-100. The 64-bit product cannot overflow.
        const int start = (int)((juce::int64)n * i / parts);
        const int end = (int)((juce::int64)n * (i + 1) / parts);
        for (int at = start; at < end; at += maxBlockSize)
        {
            const int length = std::min (maxBlockSize, end - at);
            // Refers to the caller's memory, so the result is written in place. Channels past the
            // second are left as they came.
            juce::AudioBuffer<float> chunk (buffer.getArrayOfWritePointers(), used, at, length);
            processChunk (chunk);
        }
    }
    amount = remembered;
}

void MaximizeEffectProcessor::processChunk (juce::AudioBuffer<float>& chunk) noexcept
{
    passAmount();
    const int n = chunk.getNumSamples(), c = chunk.getNumChannels();
    auto sanitise = [] (float x) { return std::isfinite (x) ? std::clamp (x, -1.0e6f, 1.0e6f) : 0.0f; };
    for (int j = 0; j < n; ++j)
    {
        work.setSample (0, j, sanitise (chunk.getSample (0, j)));
        // A mono input feeds both channels of the contour stage.
        work.setSample (1, j, sanitise (chunk.getSample (std::min (1, c - 1), j)));
    }
    juce::AudioBuffer<float> view (work.getArrayOfWritePointers(), 2, 0, n);
    runContourStage (view);

    // Each ring is read one place past the write, at its oldest sample. With a latency of 4, the
    // contour ring of 5 gives 4 samples of delay and the all-pass ring of 4 gives 3.
    const int contourLength = latencySamples + 1;
    for (int j = 0; j < n; ++j)
    {
        float aL = chunk.getSample (0, j), aR = chunk.getSample (c - 1, j);
        allpass.processSample (aL, aR);
        const float x = modeCrossfade.next();
        const float a[2] = {aL, aR};
        for (int ch = 0; ch < 2; ++ch)
        {
            contourDelay.setSample (ch, contourWrite, work.getSample (ch, j));
            allpassDelay.setSample (ch, allpassWrite, a[ch]);
            const float dA = contourDelay.getSample (ch, (contourWrite + 1) % contourLength);
            const float dB = allpassDelay.getSample (ch, (allpassWrite + 1) % latencySamples);
            // At either end of the fade the chosen path is passed on exactly, with nothing of the
            // other mixed in.
            const float out = x >= 1.0f ? dB : x <= 0.0f ? dA : dA + (dB - dA) * x;
            if (ch < c)
                chunk.setSample (ch, j, out);
        }
        contourWrite = (contourWrite + 1) % contourLength;
        allpassWrite = (allpassWrite + 1) % latencySamples;
    }
}

void MaximizeEffectProcessor::runContourStage (juce::AudioBuffer<float>& view) noexcept
{
    const int n = view.getNumSamples();
    // Refilled by each chunk with some amount, so the contour runs on for holdLength samples after
    // the amount falls to 0 and then fades out.
    if (amount > 0.0f)
        holdCounter = holdLength;
    float t;
    if (!contourRunning)
    {
        if (holdCounter <= 0)
            return;
        // Starts from cleared filters and a fade of 0, so no old signal is heard and the stage
        // comes in without a step.
        contour.reset();
        contourFade = 0.0f;
        contourRunning = true;
        t = 1.0f;
    }
    else
        t = holdCounter > 0 ? 1.0f : 0.0f;
    // Lowered after the target is chosen, so a chunk that begins with some hold left still counts
    // as held throughout.
    holdCounter = std::max (0, holdCounter - n);

    if (contourFade >= 1.0f && t >= 1.0f)
    {
        contour.processBlock (view);
        return;
    }
    for (int ch = 0; ch < 2; ++ch)
        dry.copyFrom (ch, 0, view, ch, 0, n);
    contour.processBlock (view);
    const float step = 1.0f / (float)fadeLength;
    for (int i = 0; i < n; ++i)
    {
        // Moves at most one step per sample and keeps its place between chunks. An amount that
        // returns during the fade-out turns it round from where it is, without a reset.
        contourFade = t > contourFade ? std::min (t, contourFade + step) : std::max (t, contourFade - step);
        for (int ch = 0; ch < 2; ++ch)
        {
            const float d = dry.getSample (ch, i);
            view.setSample (ch, i, d + (view.getSample (ch, i) - d) * contourFade);
        }
    }
    // Stops once the fade-out has reached 0; later chunks then skip the stage until the amount
    // rises again.
    if (contourFade <= 0.0f && t <= 0.0f)
        contourRunning = false;
}
