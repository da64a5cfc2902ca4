#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <array>

// The triggered trace of the output view's oscilloscope mode: a window of the
// latest mono samples that starts on a rising zero crossing, so a steady tone
// stands still. Free-runs on the newest window when no crossing is found.
// Message thread: the owner pushes what its analysis tick collected.
class OscilloscopeView : public juce::Component
{
public:
    static constexpr int ringSize = 2048, windowSize = 512;

    OscilloscopeView();

    void pushSamples (const float* mono, int n) noexcept;
    void clear() noexcept;

    // Ring index of the window's first sample.
    int findTrigger() const noexcept;
    float sampleAt (int ringIndex) const noexcept { return ring[(size_t)(((ringIndex % ringSize) + ringSize) % ringSize)]; }

    void paint (juce::Graphics&) override;

private:
    std::array<float, ringSize> ring{};
    int writeIndex = 0, filled = 0;
};
