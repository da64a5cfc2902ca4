#pragma once

#include "Common/MusicalTime.h"
#include "effects/editors/OutputVisualizerAnalysis.h"

#include <juce_dsp/juce_dsp.h>

#include <array>
#include <cstdint>
#include <functional>

class OutputVisualizer;

// What the toolbar's indicators are fed on the shell's clock: the song
// position for the time display and the master output for the visualizer.
// Message thread.
namespace Virodad
{
struct ToolbarTimePosition
{
    double seconds = 0.0;
    int bar = 1;  // 1-based
    int step = 1; // the 1-based sixteenth within the bar
};

// Seconds to bar and sixteenth under the song's tempo and meter maps.
ToolbarTimePosition toolbarTimePosition (double seconds, const TempoMap& tempo, const MeterMap& meter);

// Reads the newest master-output frames on each of the visualizer's ticks
// and turns them into its waveform, levels and spectrum. The meters hold each
// peak and let it fall by 0.92 a tick, take the RMS over windows of 1024
// frames, and follow both smoothly (0.2 and 0.22 of the distance a tick).
// The spectrum is analysed once per whole 1024-sample block; on a tick
// without a new block its bands fall by 0.85. When the output stays silent
// and the view already shows silence, the tick asks for no repaint.
class OutputVisualizerFeed
{
public:
    // Copies frames from `position` on, advancing it; answers how many.
    using Reader = std::function<int (int64_t& position, float* left, float* right, int capacity)>;

    Reader read;
    std::function<double()> sampleRate;

    void tick (OutputVisualizer& view);

    bool isShowingSilence() const noexcept { return showingSilence; }

    // Whether the view may rest: the output is silent, the picture shows it
    // and the transport is stopped.
    bool mayRest (bool playing) const noexcept { return showingSilence && !playing; }
    // Whether a resting view must wake: the transport plays or the master
    // meter shows signal.
    static bool mustWake (bool playing, float masterPeakLeft, float masterPeakRight) noexcept;

    static constexpr int fftOrder = 10, fftSize = 1 << fftOrder;

private:
    void analyseSpectrum (OutputVisualizer& view);

    static constexpr int rmsWindow = 1024;
    static constexpr float peakHoldFall = 0.92f, peakFollow = 0.2f, rmsFollow = 0.22f;

    int64_t position = -1; // -1: start at the newest frame
    float heldPeakLeft = 0.0f, heldPeakRight = 0.0f;
    double rmsSumLeft = 0.0, rmsSumRight = 0.0;
    int rmsFrames = 0;
    float rmsLeft = 0.0f, rmsRight = 0.0f; // of the last whole window
    std::array<float, 4096> left{}, right{};
    // Mono frames fill `filling`; a whole block is handed to `analysisBlock`
    // and analysed on that tick. `bands` are the last analysed levels.
    std::array<float, fftSize> filling{}, analysisBlock{};
    int fillCount = 0;
    bool newBlock = false;
    std::array<float, OutputSpectrumBands::numBands> bands{};
    OutputSpectrumBands spectrumBands;
    bool showingSilence = false;
};
} // namespace Virodad
