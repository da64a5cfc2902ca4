#include "effects/dsp/StagedConvolution.h"

#include <algorithm>
#include <cmath>

namespace
{
// Each later stage's partition and where it begins; a stage ends where the next begins.
struct StagePlan
{
    int start, partition;
};
// One later stage: with JUCE's plain FFT each stage's transforms cost about as much as the
// multiplications they save, so a second one would not pay.
constexpr StagePlan laterStages[] = {{StagedConvolution::headSpan, 2048}};

juce::AudioBuffer<float> part (const juce::AudioBuffer<float>& from, int start, int end)
{
    juce::AudioBuffer<float> b (from.getNumChannels(), end - start);
    for (int c = 0; c < from.getNumChannels(); ++c)
        b.copyFrom (c, 0, from, c, start, end - start);
    return b;
}
} // namespace

StagedConvolution::StagedConvolution (const juce::AudioBuffer<float>& r, juce::dsp::ConvolutionMessageQueue& q,
                                      int leadBlocksIn)
    : response (r), queue (q), leadBlocks (std::max (0, leadBlocksIn))
{
}

void StagedConvolution::build (int maximumBlockSize, double rate)
{
    stages.clear();
    const int length = response.getNumSamples();
    // A later stage's latency is its partition or the block size, whichever is larger (as a power
    // of two); it must not pass the start of its part, else the head takes the whole response.
    const bool staged = juce::nextPowerOfTwo (std::max (maximumBlockSize, laterStages[0].partition)) <= laterStages[0].start;
    const int headEnd = staged ? std::min (length, (int)headSpan) : length;

    Stage head;
    head.convolution = std::make_unique<juce::dsp::Convolution> (juce::dsp::Convolution::NonUniform{headSize}, queue);
    head.convolution->loadImpulseResponse (part (response, 0, headEnd), rate, juce::dsp::Convolution::Stereo::yes,
                                           juce::dsp::Convolution::Trim::no, juce::dsp::Convolution::Normalise::no);
    stages.push_back (std::move (head));

    for (size_t k = 0; staged && k < std::size (laterStages) && laterStages[k].start < length; ++k)
    {
        const int end = k + 1 < std::size (laterStages) ? std::min (length, laterStages[k + 1].start) : length;
        Stage s;
        s.start = laterStages[k].start;
        s.partition = laterStages[k].partition;
        s.convolution = std::make_unique<juce::dsp::Convolution> (juce::dsp::Convolution::Latency{s.partition}, queue);
        s.convolution->loadImpulseResponse (part (response, s.start, end), rate, juce::dsp::Convolution::Stereo::yes,
                                            juce::dsp::Convolution::Trim::no, juce::dsp::Convolution::Normalise::no);
        stages.push_back (std::move (s));
    }
}

void StagedConvolution::prepare (const juce::dsp::ProcessSpec& spec)
{
    const int block = (int)spec.maximumBlockSize;
    build (block, spec.sampleRate);
    for (auto& s : stages)
    {
        // The rate given with each part is the processing rate, so nothing is resampled or rescaled.
        s.convolution->prepare (spec);
        s.inputDelay = std::max (0, s.start - s.convolution->getLatency());
        if (s.start > 0)
            s.delayLine.setSize ((int)spec.numChannels, s.inputDelay + block);
    }
    input.setSize ((int)spec.numChannels, block);
    stageBuffer.setSize ((int)spec.numChannels, block);
    reset();
}

void StagedConvolution::reset() noexcept
{
    const int block = input.getNumSamples();
    for (size_t k = 0; k < stages.size(); ++k)
    {
        auto& s = stages[k];
        s.convolution->reset();
        s.delayLine.clear();
        s.writeIndex = 0;
        // A stage does its transforms once its partition is full. Fed some silence first (less
        // than a partition, so nothing is transformed here), the later stage fills its partition
        // in other blocks than its neighbours' do. Its latency, and so the output, stays as it is.
        for (int lead = k == 0 ? 0 : std::min (leadBlocks * block, s.partition - 1); lead > 0;)
        {
            const int n = std::min (lead, block);
            stageBuffer.clear();
            juce::dsp::AudioBlock<float> silence (stageBuffer.getArrayOfWritePointers(), (size_t)stageBuffer.getNumChannels(),
                                                  (size_t)n);
            s.convolution->process (juce::dsp::ProcessContextReplacing<float> (silence));
            lead -= n;
        }
    }
}

void StagedConvolution::process (const juce::dsp::ProcessContextReplacing<float>& context) noexcept
{
    auto& block = context.getOutputBlock();
    const int n = (int)block.getNumSamples();
    const int channels = std::min ((int)block.getNumChannels(), input.getNumChannels());
    if (stages.size() > 1)
        for (int c = 0; c < channels; ++c)
            input.copyFrom (c, 0, block.getChannelPointer ((size_t)c), n);

    stages.front().convolution->process (context);

    for (size_t k = 1; k < stages.size(); ++k)
    {
        auto& s = stages[k];
        const int length = s.delayLine.getNumSamples();
        for (int c = 0; c < channels; ++c)
        {
            auto* line = s.delayLine.getWritePointer (c);
            const auto* in = input.getReadPointer (c);
            auto* out = stageBuffer.getWritePointer (c);
            int w = s.writeIndex, r = s.writeIndex - s.inputDelay;
            if (r < 0)
                r += length;
            for (int i = 0; i < n; ++i)
            {
                line[w] = in[i];
                out[i] = line[r];
                if (++w == length)
                    w = 0;
                if (++r == length)
                    r = 0;
            }
        }
        s.writeIndex = (s.writeIndex + n) % length;
        juce::dsp::AudioBlock<float> delayed (stageBuffer.getArrayOfWritePointers(), (size_t)channels, (size_t)n);
        s.convolution->process (juce::dsp::ProcessContextReplacing<float> (delayed));
        for (int c = 0; c < channels; ++c)
            juce::FloatVectorOperations::add (block.getChannelPointer ((size_t)c), stageBuffer.getReadPointer (c), n);
    }
}

void trimSilence (juce::AudioBuffer<float>& b)
{
    int first = b.getNumSamples(), last = -1;
    for (int c = 0; c < b.getNumChannels(); ++c)
        for (int i = 0; i < b.getNumSamples(); ++i)
            if (std::abs (b.getSample (c, i)) >= 0.0001f)
                first = std::min (first, i), last = std::max (last, i);
    if (last < 0)
    {
        b.setSize (b.getNumChannels(), 1);
        b.clear();
    }
    else
    {
        juce::AudioBuffer<float> kept (b.getNumChannels(), last - first + 1);
        for (int c = 0; c < b.getNumChannels(); ++c)
            kept.copyFrom (c, 0, b, c, first, last - first + 1);
        b = std::move (kept);
    }
}

juce::AudioBuffer<float> responseAtRate (const juce::AudioBuffer<float>& b, double fileRate, double processRate)
{
    if (fileRate == processRate)
        return b;
    const auto ratio = fileRate / processRate;
    juce::AudioBuffer<float> original = b;
    juce::MemoryAudioSource source (original, false);
    juce::ResamplingAudioSource resampling (&source, false, b.getNumChannels());
    const auto length = juce::roundToInt (std::max (1.0, b.getNumSamples() / ratio));
    resampling.setResamplingRatio (ratio);
    resampling.prepareToPlay (length, fileRate);
    juce::AudioBuffer<float> result (b.getNumChannels(), length);
    resampling.getNextAudioBlock ({&result, 0, length});
    return result;
}

namespace
{
// JUCE's normalisation of a loaded response: the loudest channel's energy to 1/64.
void normaliseEnergy (juce::AudioBuffer<float>& b)
{
    float loudest = 0.0f;
    for (int c = 0; c < b.getNumChannels(); ++c)
    {
        float sum = 0.0f;
        for (int i = 0; i < b.getNumSamples(); ++i)
            sum += b.getSample (c, i) * b.getSample (c, i);
        loudest = std::max (loudest, sum);
    }
    if (loudest >= 1e-8f)
        b.applyGain (0.125f / std::sqrt (loudest));
}
} // namespace

juce::AudioBuffer<float> conditionedResponse (const juce::AudioBuffer<float>& file, double fileRate, double processRate)
{
    juce::AudioBuffer<float> pair (std::max (1, std::min (file.getNumChannels(), 2)), std::max (1, file.getNumSamples()));
    pair.clear();
    for (int c = 0; c < std::min (file.getNumChannels(), 2); ++c)
        pair.copyFrom (c, 0, file, c, 0, file.getNumSamples());
    trimSilence (pair);
    auto atRate = responseAtRate (pair, fileRate, processRate);
    normaliseEnergy (atRate);
    return atRate;
}
