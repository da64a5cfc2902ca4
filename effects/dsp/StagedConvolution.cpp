/*
 * Convolves each channel in place by adding the outputs of one or two partitioned convolvers built
 * from consecutive stretches of the same response. prepare builds the convolvers and the scratch
 * buffer that process needs, then resets them, so it must run first. The free functions turn a
 * response read from a file into one that can be convolved as it stands: trim, resample, then
 * scale.
 */
#include "effects/dsp/StagedConvolution.h"

#include <algorithm>
#include <cmath>

StagedConvolution::StagedConvolution (const juce::AudioBuffer<float>& r, int leadBlocksIn)
    : response (r), leadBlocks (std::max (0, leadBlocksIn))
{
}

void StagedConvolution::prepare (const juce::dsp::ProcessSpec& spec)
{
    blockSize = (int)spec.maximumBlockSize;
    head.clear();
    later.clear();
    const int length = response.getNumSamples();
    const int channels = std::min ((int)spec.numChannels, 2);
    for (int c = 0; c < channels; ++c)
    {
        // Clamping the channel index makes a mono response feed both convolvers, since channel 1
        // falls back to channel 0.
        const auto* samples = response.getReadPointer (std::min (c, response.getNumChannels() - 1));
        using Timing = PartitionedConvolver::Timing;
        head.push_back (std::make_unique<PartitionedConvolver> (samples, std::min (length, (int)headSpan), headSize,
                                                                Timing::zeroLatency));
        // The later list is either empty or holds one convolver per channel, so process need only
        // test for empty before indexing it. A response of exactly 2048 samples needs no second
        // stage.
        if (length > headSpan)
            later.push_back (std::make_unique<PartitionedConvolver> (samples + headSpan, length - headSpan, laterPartition,
                                                                     Timing::onePartitionLate));
    }
    input.setSize (channels, std::max (1, blockSize));
    reset();
}

// With a lead of 3 blocks of 512 the later stage starts 1536 samples into its partition; with
// blocks of 1024 the 3072 is cut to 2047, as a full partition would already be due for
// transforming.
void StagedConvolution::reset() noexcept
{
    for (auto& h : head)
        h->reset();
    // Taken to have had some silence already (less than a partition), the later stage fills its
    // partition in other blocks than its neighbours' do; its latency, and so the output, stays.
    for (auto& l : later)
        l->reset (std::min (leadBlocks * blockSize, laterPartition - 1));
}

void StagedConvolution::process (const juce::dsp::ProcessContextReplacing<float>& context) noexcept
{
    auto& block = context.getOutputBlock();
    const int n = std::min ((int)block.getNumSamples(), input.getNumSamples());
    const int channels = std::min ((int)block.getNumChannels(), (int)head.size());
    for (int c = 0; c < channels; ++c)
    {
        auto* io = block.getChannelPointer ((size_t)c);
        // The convolvers add to their output, so the dry input is copied aside and the channel
        // cleared before either one runs.
        input.copyFrom (c, 0, io, n);
        juce::FloatVectorOperations::clear (io, n);
        head[(size_t)c]->processAdding (input.getReadPointer (c), io, n);
        if (!later.empty())
            later[(size_t)c]->processAdding (input.getReadPointer (c), io, n);
    }
}

void trimSilence (juce::AudioBuffer<float>& b)
{
    // These start values cross over, so last stays -1 if no sample reaches the threshold. The
    // range is shared by all channels, which keeps them aligned in time.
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
    // Source samples per output sample: 1000 samples going from 48000 to 96000 Hz give a ratio of
    // 0.5 and a length of 2000.
    const auto ratio = fileRate / processRate;
    juce::AudioBuffer<float> original = b;
    // The source refers to this copy without owning it, so the copy must outlive the read below.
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
    // An energy of 4 gives a gain of 0.0625 and so an energy of 1/64. One gain for all channels
    // keeps their balance; a nearly silent response is left alone rather than hugely amplified.
    if (loudest >= 1e-8f)
        b.applyGain (0.125f / std::sqrt (loudest));
}
} // namespace

juce::AudioBuffer<float> conditionedResponse (const juce::AudioBuffer<float>& file, double fileRate, double processRate)
{
    // At least one channel and one sample, cleared, so an empty file becomes a single zero.
    juce::AudioBuffer<float> pair (std::max (1, std::min (file.getNumChannels(), 2)), std::max (1, file.getNumSamples()));
    pair.clear();
    for (int c = 0; c < std::min (file.getNumChannels(), 2); ++c)
        pair.copyFrom (c, 0, file, c, 0, file.getNumSamples());
    trimSilence (pair);
    // Energy is measured after resampling, because a changed sample count changes the sum of
    // squares.
    auto atRate = responseAtRate (pair, fileRate, processRate);
    normaliseEnergy (atRate);
    return atRate;
}
