#pragma once

#include <juce_dsp/juce_dsp.h>

#include <memory>
#include <vector>

// A long impulse response convolved in two stages: the first 2048 samples
// through a zero-latency convolution with a 256-sample head (partitions of the
// block size, then of 256), the rest through partitions of 2048, whose latency
// of 2048 lands exactly where its part of the response starts. One convolution
// with 256-sample partitions over the whole of a 2 s response does seven times
// the multiplications. With blocks longer than 2048 the head takes it all.
//
// Built, loaded and prepared on the message thread (the response is already at
// the processing rate, trimmed and normalised: it is loaded as it stands);
// process and reset on the audio thread, which allocates nothing.
class StagedConvolution
{
public:
    static constexpr int headSize = 256, headSpan = 2048;

    // leadBlocks: how many blocks of silence the later stage is fed ahead on each reset, so that
    // several of these (slots, paths) do their large transforms in different blocks; odd counts
    // keep them out of the blocks where the head does its own.
    StagedConvolution (const juce::AudioBuffer<float>& response, juce::dsp::ConvolutionMessageQueue& queue,
                       int leadBlocks = 1);

    void prepare (const juce::dsp::ProcessSpec& spec);
    void reset() noexcept;
    // In place, at most the prepared block size.
    void process (const juce::dsp::ProcessContextReplacing<float>& context) noexcept;

    int stageCount() const noexcept { return (int)stages.size(); }

private:
    struct Stage
    {
        int start = 0, partition = 0;
        std::unique_ptr<juce::dsp::Convolution> convolution;
        int inputDelay = 0;               // start minus the convolution's own latency
        juce::AudioBuffer<float> delayLine; // inputDelay + block samples per channel
        int writeIndex = 0;
    };

    juce::AudioBuffer<float> response;
    juce::dsp::ConvolutionMessageQueue& queue;
    int leadBlocks;
    std::vector<Stage> stages;
    juce::AudioBuffer<float> input, stageBuffer;

    void build (int maximumBlockSize, double rate);
};

// Preparing a response as JUCE's convolution prepares one it loads, so that the stages give what
// one convolution given the file's response gives. Message thread.
// Leading and trailing samples below -80 dB in every channel go; all silent leaves one zero sample.
void trimSilence (juce::AudioBuffer<float>& response);
// Resampled with JUCE's resampling source, to the nearest sample of the new length; no gain.
juce::AudioBuffer<float> responseAtRate (const juce::AudioBuffer<float>& response, double fileRate, double processRate);
// The first two channels, trimmed, at the processing rate, the loudest channel's energy made 1/64.
juce::AudioBuffer<float> conditionedResponse (const juce::AudioBuffer<float>& file, double fileRate, double processRate);
