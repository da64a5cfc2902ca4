#pragma once

#include "effecteditors/EditorVisualizer.h"

#include <array>
#include <limits>
#include <vector>

class VisualizerEffectProcessor;

// What the visualizer editor draws, in all six modes: the waveform, the two
// spectra, the scrolling spectrogram, peak and RMS meters, a triggered
// two-channel scope (4 samples per pixel, vertical zoom 0.8) and the stereo
// field as a receding stack of rows. It draws from its own copies, taken
// from the processor under the processor's analysis flag, which it only
// tries: a held flag leaves the last copies in place. Message thread.
class VisualizerCanvas : public EditorVisualizer
{
public:
    static constexpr int scopeSize = 2048, numBins = 1024;

    struct Copies
    {
        std::array<float, scopeSize> left{}, right{};
        int write = 0;
        std::array<float, numBins> spectrumLeft{}, spectrumRight{};
        std::vector<std::array<float, numBins>> newRows; // spectrogram rows since the last copy
        float peakLeft = 0.0f, peakRight = 0.0f, rmsLeft = 0.0f, rmsRight = 0.0f;
        double sampleRate = 44100.0;
        bool valid = false;
    };

    VisualizerCanvas();
    void setMode (int displayMode, int channelMode);
    int getMode() const noexcept { return mode; }
    void setPaused (bool p);
    bool isPaused() const noexcept { return paused; }
    // Copies the processor's buffers when its flag is free; false when it was held.
    bool pull (VisualizerEffectProcessor& p);
    Copies& copies() noexcept { return data; }
    // Takes the rows of data.newRows into the spectrogram and a new row into the 3D field.
    void absorb();
    void clearHistory();
    int getRowsWritten() const noexcept { return lastRowsWritten; }

    std::function<void()> onClicked;
    // The clock the 3D field's ripple and row shifts read (milliseconds); tests fix it.
    std::function<double()> nowMs = [] { return juce::Time::getMillisecondCounterHiRes(); };
    // The 3D field's history: rows x points values, row 0 the oldest; R = clamp(h / 4, 18, 40)
    // rows of clamp(w / 3, 80, 180) + 1 points, a row frozen every 120 ms.
    int getFieldRows() const noexcept { return fieldRowCount; }
    int getFieldPoints() const noexcept { return fieldPointCount; }
    float fieldValue (int row, int point) const noexcept { return fieldHistory[(size_t) (row * fieldPointCount + point)]; }
    void updateField (int rows, int points);
    // The meter read-outs as last written ("L", "R", "M") and how often one was rebuilt.
    const juce::String& getMeterText (int slot) const noexcept { return meterTexts[(size_t) slot].text; }
    int getMeterTextBuilds() const noexcept { return meterTextBuilds; }
    void mouseDown (const juce::MouseEvent&) override;

protected:
    void paintPicture (juce::Graphics& g) override;
    bool paintsOwnBackground() const override { return true; }

private:
    void paintWaveform (juce::Graphics& g, juce::Rectangle<float> r);
    void paintSpectrum (juce::Graphics& g, juce::Rectangle<float> r);
    void paintSpectrogram (juce::Graphics& g, juce::Rectangle<float> r);
    void paintMeters (juce::Graphics& g, juce::Rectangle<float> r);
    void paintScope (juce::Graphics& g, juce::Rectangle<float> r);
    void paintField (juce::Graphics& g, juce::Rectangle<float> r);

    int mode = 4, channels = 0;
    bool paused = false;
    Copies data;
    int lastRowsWritten = 0;
    juce::Image spectrogram; // one column per row, newest on the right
    std::vector<int> binOfRow;
    std::vector<float> fieldHistory, fieldCurrent;
    int fieldRowCount = 0, fieldPointCount = 0;
    double lastShiftMs = 0.0;
    std::vector<juce::Point<float>> previousRowPoints, rowPoints;
    juce::Image fieldGround;
    juce::uint64 fieldGroundGeneration = 0;
    struct MeterText
    {
        int tenths = std::numeric_limits<int>::min();
        juce::String text;
    };
    std::array<MeterText, 3> meterTexts;
    int meterTextBuilds = 0;
    void paintMeter (juce::Graphics& g, juce::Rectangle<float> r, float peak, float rms, juce::Colour c, int slot);
};
