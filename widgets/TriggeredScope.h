#pragma once

#include <juce_audio_basics/juce_audio_basics.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include <array>
#include <functional>

// A two-channel oscilloscope that holds a repeating wave still: each trace
// starts on the latest rising zero crossing of channel 0 that leaves a whole
// screen of samples after it. It draws only the traces (no background, no
// border), samples per pixel and vertical zoom set by the owner. It has no
// timer: the owner's clock calls step(), which drains the source and
// repaints. Message thread.
class TriggeredScope : public juce::Component
{
public:
    static constexpr int numChannels = 2, ringSize = 8192, drainSize = 4096;

    // Fills the buffer (2 channels) with what arrived since the last call; returns the count.
    using Source = std::function<int (juce::AudioBuffer<float>&)>;
    explicit TriggeredScope (Source source);

    void setSamplesPerPixel (int samples) noexcept { samplesPerPixel = juce::jmax (1, samples); }
    int getSamplesPerPixel() const noexcept { return samplesPerPixel; }
    // An amplitude of 1 lies zoom / 2 of the height from the centre.
    void setVerticalZoom (float zoom) noexcept { verticalZoom = zoom; }
    float getVerticalZoom() const noexcept { return verticalZoom; }
    void setSampleRate (double rate) noexcept { sampleRate = rate; }
    double getSampleRate() const noexcept { return sampleRate; }
    void setTraceColour (int channel, juce::Colour colour);
    juce::Colour getTraceColour (int channel) const noexcept { return traceColours[(size_t) juce::jlimit (0, 1, channel)]; }

    // Takes the new samples and repaints when any arrived.
    void step();
    void pushSamples (const juce::AudioBuffer<float>& buffer, int count) noexcept;
    // Ring index of the first sample drawn at the left edge.
    int findTrigger() const noexcept;
    float sampleAt (int channel, int index) const noexcept
    {
        return rings[(size_t) channel][(size_t) (((index % ringSize) + ringSize) % ringSize)];
    }

    void paint (juce::Graphics& g) override;

private:
    Source source;
    juce::AudioBuffer<float> drained{numChannels, drainSize};
    std::array<std::array<float, ringSize>, numChannels> rings{};
    int writeIndex = 0, filled = 0;
    int samplesPerPixel = 4;
    float verticalZoom = 0.8f;
    double sampleRate = 44100.0;
    std::array<juce::Colour, numChannels> traceColours{juce::Colours::white, juce::Colours::white};
};
