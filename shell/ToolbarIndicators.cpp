/*
 * Turns the song position into the toolbar's bar and sixteenth, and feeds master-output frames to
 * a visualizer view. Each tick drains the reader, carries peak, RMS and FFT-block state over from
 * earlier ticks, and writes smoothed levels and bands into the view. Only then does it judge
 * silence, because that test looks at the values the view would show. The resulting flag drives
 * mayRest, while mustWake tests fresh meter peaks.
 */
#include "shell/ToolbarIndicators.h"

#include "effects/editors/OutputVisualizerAnalysis.h"
#include "widgets/OutputViewValues.h"
#include "widgets/OutputVisualizer.h"

#include <cmath>
#include <limits>

namespace Virodad
{
// Bars come back from the map 0-based and are shown 1-based; negative seconds count as 0. The step
// scales beatInBar by 16 / denominator: beat 2.5 in 4/4 gives floor (10) + 1 = step 11, beat 3 in
// 6/8 gives step 7.
ToolbarTimePosition toolbarTimePosition (double seconds, const TempoMap& tempo, const MeterMap& meter)
{
    ToolbarTimePosition out;
    out.seconds = juce::jmax (0.0, seconds);
    const auto where = meter.beatToBarPosition (tempo.secondsToBeat (out.seconds));
    out.bar = juce::jmax (0, where.bar) + 1;
    const int denominator = juce::jmax (1, where.denominator);
    out.step = 1 + juce::jmax (0, (int)std::floor (16.0 * where.beatInBar / denominator));
    return out;
}

namespace
{
constexpr float silence = 1.0e-5f;
} // namespace

bool OutputVisualizerFeed::mustWake (bool playing, float masterPeakLeft, float masterPeakRight) noexcept
{
    return playing || masterPeakLeft >= silence || masterPeakRight >= silence;
}

void OutputVisualizerFeed::tick (OutputVisualizer& view)
{
    if (!read)
        return;
    if (position < 0)
    {
        // Start at the newest frame: nothing of what played before the view existed.
        position = std::numeric_limits<int64_t>::max();
        read (position, left.data(), right.data(), 1);
    }
    // The fall comes before this tick's peak is merged, so a new peak shows undiminished: a held
    // 1.0 falls to 0.92, then a peak of 0.95 replaces it.
    heldPeakLeft *= peakHoldFall;
    heldPeakRight *= peakHoldFall;
    float peakL = 0.0f, peakR = 0.0f; // of this tick's frames only
    int total = 0;
    for (int n; (n = read (position, left.data(), right.data(), (int)left.size())) > 0;)
    {
        for (int i = 0; i < n; ++i)
        {
            const float l = left[(size_t)i], r = right[(size_t)i];
            peakL = juce::jmax (peakL, std::abs (l));
            peakR = juce::jmax (peakR, std::abs (r));
            rmsSumLeft += (double)l * l;
            rmsSumRight += (double)r * r;
            // Windows run on across ticks: with 800 frames a tick, the second tick completes one
            // and carries 576 frames into the next.
            if (++rmsFrames == rmsWindow)
            {
                rmsLeft = (float)std::sqrt (rmsSumLeft / rmsFrames);
                rmsRight = (float)std::sqrt (rmsSumRight / rmsFrames);
                rmsSumLeft = rmsSumRight = 0.0;
                rmsFrames = 0;
            }
            filling[(size_t)fillCount] = 0.5f * (l + r);
            if (++fillCount == fftSize)
            {
                // When one tick completes several blocks, the later overwrites the earlier and
                // only the last is analysed.
                analysisBlock = filling;
                newBlock = true;
                fillCount = 0;
            }
        }
        // Only what fits in the rings matters: the newest 512 frames of the tick.
        const int keep = juce::jmin (n, OutputVisualizer::ringSize);
        view.pushWaveform (left.data() + n - keep, right.data() + n - keep, keep);
        total += n;
    }

    heldPeakLeft = juce::jmax (heldPeakLeft, peakL);
    heldPeakRight = juce::jmax (heldPeakRight, peakR);
    if (total == 0)
        rmsLeft = rmsRight = 0.0f; // no frames at all: nothing plays, the last window is not held up
    auto& levels = view.levels;
    levels.peakLeft += (heldPeakLeft - levels.peakLeft) * peakFollow;
    levels.peakRight += (heldPeakRight - levels.peakRight) * peakFollow;
    levels.averageLeft += (rmsLeft - levels.averageLeft) * rmsFollow;
    levels.averageRight += (rmsRight - levels.averageRight) * rmsFollow;
    analyseSpectrum (view);

    // Quiet input alone is not enough: the meters and bands must also have fallen below 0.001, so
    // the picture fades out first.
    const bool quietInput = peakL < silence && peakR < silence;
    float shown = juce::jmax (levels.peakLeft, levels.peakRight, levels.averageLeft, levels.averageRight);
    for (auto v : view.spectrum)
        shown = juce::jmax (shown, v);
    const bool silentNow = quietInput && shown < 1.0e-3f;
    // The first silent tick still repaints, so the last sound leaves the picture.
    view.repaintAfterTick = !(silentNow && showingSilence);
    // Stored after the repaint decision, which needs the previous tick's answer.
    showingSilence = silentNow;
    if (silentNow)
    {
        // Proportional falls never quite reach zero, so the rest is cut off here.
        levels = {};
        heldPeakLeft = heldPeakRight = rmsLeft = rmsRight = 0.0f;
        view.spectrum.fill (0.0f);
        bands.fill (0.0f);
    }
}

void OutputVisualizerFeed::analyseSpectrum (OutputVisualizer& view)
{
    // The master view's 48 tilted bands, analysed once per whole block.
    static_assert (OutputVisualizer::bandCount == OutputSpectrumBands::numBands);
    // The analysis receives bare pointers without lengths; these equalities keep its reads and
    // writes inside the arrays.
    static_assert (fftSize == OutputSpectrumBands::blockSize);
    if (newBlock)
    {
        const double rate = sampleRate ? sampleRate() : 0.0;
        spectrumBands.computeSpectrumBands (analysisBlock.data(), rate > 0.0 ? rate : 44100.0, bands.data());
        newBlock = false;
    }
    else
    {
        for (auto& b : bands)
            b *= 0.85f;
    }
    // Runs with or without a new block, so the view keeps moving between analyses.
    smoothDisplayValues (view.spectrum.data(), bands.data(), OutputVisualizer::bandCount);
}
} // namespace Virodad
