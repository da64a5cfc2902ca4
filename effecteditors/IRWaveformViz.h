#pragma once

// The impulse-response editor's picture of the enabled slots' responses on
// one time axis, one colour per slot, with wheel zoom around the pointer and
// a scroll bar. It reads the first two seconds (88200 samples) of the first
// channel of each slot's file on the message thread, and only when a slot's
// file, its modification time or its switch changed. Message thread.

#include "effects/processors/IRState.h"
#include "widgets/SectionSwitches.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <array>
#include <vector>

class IRWaveformViz : public Virodad::MutedVisualizerComponent, public juce::ScrollBar::Listener
{
public:
    static constexpr int maxSamples = 88200;

    struct Summary
    {
        bool present = false;
        std::vector<float> minima, maxima, rms;
        double sampleRate = 44100.0;
        int sampleCount = 0;
        double lengthMs() const { return sampleRate > 0.0 ? sampleCount * 1000.0 / sampleRate : 0.0; }
    };

    // The points of n samples: one per sample below 8000, else n / 4000 samples each.
    static void summarise (const float* samples, int n, Summary& out);
    static double findDecayEndMs (const std::array<Summary, IRState::slotCount>& summaries);
    static juce::Colour slotColour (int slot);

    IRWaveformViz();
    ~IRWaveformViz() override;

    void updateFromState (const IRState& state);
    void paintContent (juce::Graphics& g) override;
    void mouseWheelMove (const juce::MouseEvent&, const juce::MouseWheelDetails&) override;
    void resized() override;
    void scrollBarMoved (juce::ScrollBar*, double newRangeStart) override;

    juce::Rectangle<int> getPlotArea() const;
    double getZoom() const noexcept { return zoom; }
    double getScrollStart() const noexcept { return scrollStart; }
    double getTotalLengthMs() const noexcept { return totalLengthMs; }
    const Summary& getSummary (int slot) const { return summaries[(size_t) slot]; }
    // How often files were read (for tests).
    int getRebuildCount() const noexcept { return rebuildCount; }

private:
    struct FileCache
    {
        bool valid = false;
        juce::String presetName, filePath, resolvedPath;
    };
    struct Column
    {
        float x = 0, minimum = 0, maximum = 0, rms = 0;
        bool valid = false;
    };

    void drawSlotWaveform (juce::Graphics& g, juce::Rectangle<int> plot, int slot, double start, double end,
                           int drawnSlots);

    std::array<Summary, IRState::slotCount> summaries;
    juce::String filesSignature;
    std::array<FileCache, IRState::slotCount> fileCache;
    std::vector<Column> columns;
    double totalLengthMs = 100.0;
    double zoom = 1.0;
    double scrollStart = 0.0;
    juce::ScrollBar scrollBar{false};
    int rebuildCount = 0;
};
