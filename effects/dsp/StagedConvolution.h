#pragma once

#include "effects/dsp/PartitionedConvolver.h"

#include <juce_dsp/juce_dsp.h>

#include <memory>
#include <vector>

// A long impulse response convolved in two stages: the first 2048 samples through
// a zero-latency convolution with 256-sample partitions, the rest through
// partitions of 2048, whose latency of 2048 lands exactly where its part of the
// response starts. One convolution with 256-sample partitions over the whole of a
// 2 s response does seven times the multiplications.
//
// Built, loaded and prepared off the audio thread (the response is already at the
// processing rate, trimmed and normalised: it is convolved as it stands); process
// and reset on the audio thread, which allocates nothing.
class StagedConvolution
{
public:
    static constexpr int headSize = 256, headSpan = 2048, laterPartition = 2048;

    // leadBlocks: how many blocks of silence the later stage is taken to have had on each reset,
    // so that several of these (slots, paths) do their large transforms in different blocks; odd
    // counts keep them out of the blocks where the head does its own.
    explicit StagedConvolution (const juce::AudioBuffer<float>& response, int leadBlocks = 1);

    void prepare (const juce::dsp::ProcessSpec& spec);
    void reset() noexcept;
    // In place, at most the prepared block size.
    void process (const juce::dsp::ProcessContextReplacing<float>& context) noexcept;

    int stageCount() const noexcept { return later.empty() ? 1 : 2; }

private:
    juce::AudioBuffer<float> response;
    int leadBlocks, blockSize = 0;
    // One per processed channel; a mono response serves both.
    std::vector<std::unique_ptr<PartitionedConvolver>> head, later;
    juce::AudioBuffer<float> input;
};

// Preparing a response as JUCE's convolution prepares one it loads, so that the stages give what
// one convolution given the file's response gives. Message thread.
// Leading and trailing samples below -80 dB in every channel go; all silent leaves one zero sample.
void trimSilence (juce::AudioBuffer<float>& response);
// Resampled with JUCE's resampling source, to the nearest sample of the new length; no gain.
juce::AudioBuffer<float> responseAtRate (const juce::AudioBuffer<float>& response, double fileRate, double processRate);
// The first two channels, trimmed, at the processing rate, the loudest channel's energy made 1/64.
juce::AudioBuffer<float> conditionedResponse (const juce::AudioBuffer<float>& file, double fileRate, double processRate);
