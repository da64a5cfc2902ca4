#include "widgets/OscilloscopeView.h"
#include "widgets/OutputVisualizer.h"

#include "support/GoldenImages.h"
#include "theme/ThemePalette.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace
{
// Period 100 samples, starting at the given phase (in samples).
std::vector<float> sine (int n, int phase, float amplitude = 0.8f)
{
    std::vector<float> v ((size_t)n);
    for (int i = 0; i < n; ++i)
        v[(size_t)i] = amplitude * std::sin (juce::MathConstants<float>::twoPi * (float)(i + phase) / 100.0f);
    return v;
}

std::vector<float> window (const OscilloscopeView& scope)
{
    std::vector<float> w;
    const int start = scope.findTrigger();
    for (int i = 0; i < OscilloscopeView::windowSize; ++i)
        w.push_back (scope.sampleAt (start + i));
    return w;
}

TEST (OscilloscopeView, ASteadyToneStandsStillWhateverBlockSizeArrives)
{
    // The same tone delivered in pieces that end at different phases: each
    // time the window starts on a rising crossing and shows the same samples.
    std::vector<float> first;
    for (const int length : {1500, 1537, 1999, 2048 + 333, 5000})
    {
        OscilloscopeView scope;
        const auto tone = sine (length, 17);
        for (int at = 0; at < length; at += 97)
            scope.pushSamples (tone.data() + at, juce::jmin (97, length - at));
        const int t = scope.findTrigger();
        EXPECT_LT (scope.sampleAt (t - 1), 0.0f) << length;
        EXPECT_GE (scope.sampleAt (t), 0.0f) << length;
        const auto w = window (scope);
        if (first.empty())
            first = w;
        for (size_t i = 0; i < w.size(); i += 50)
            EXPECT_NEAR (w[i], first[i], 1e-4f) << length << " at " << i;
    }
}

TEST (OscilloscopeView, TheWindowNeverRunsPastTheNewestSample)
{
    OscilloscopeView scope;
    const auto tone = sine (3000, 0);
    scope.pushSamples (tone.data(), 1500);
    scope.pushSamples (tone.data() + 1500, 1500);
    // A crossing at the very end (sample 2999 -> the next) must not be chosen:
    // its window would read stale samples.
    const int distance = (3000 % OscilloscopeView::ringSize - scope.findTrigger() + OscilloscopeView::ringSize)
                         % OscilloscopeView::ringSize;
    EXPECT_GE (distance, OscilloscopeView::windowSize);
    EXPECT_LT (distance, OscilloscopeView::windowSize + 100);
}

TEST (OscilloscopeView, WithoutACrossingItFreeRunsOnTheNewestWindow)
{
    struct Case
    {
        const char* name;
        std::vector<float> samples;
    };
    std::vector<Case> cases{{"DC", std::vector<float> (1000, 0.5f)},
                            {"falling only", {}},
                            {"not a number", std::vector<float> (1000, std::nanf (""))}};
    for (int i = 0; i < 1000; ++i)
        cases[1].samples.push_back (1.0f - (float)i / 500.0f);
    for (const auto& c : cases)
    {
        OscilloscopeView scope;
        scope.pushSamples (c.samples.data(), (int)c.samples.size());
        EXPECT_EQ (scope.findTrigger(), 1000 - OscilloscopeView::windowSize) << c.name;
    }
    // A crossing only in the ring's unwritten part is not a crossing.
    OscilloscopeView scope;
    const std::vector<float> negatives (600, -0.5f);
    scope.pushSamples (negatives.data(), 600);
    EXPECT_EQ (scope.findTrigger(), 600 - OscilloscopeView::windowSize);
    // Samples outside -1..1 are limited, not-a-number reads as silence.
    const float wild[] = {7.0f, std::nanf ("")};
    scope.pushSamples (wild, 2);
    EXPECT_EQ (scope.sampleAt (600), 1.0f);
    EXPECT_EQ (scope.sampleAt (601), 0.0f);
}

TEST (OscilloscopeView, TheOutputViewFeedsItsTraceAndPaintsItInScopeMode)
{
    ThemePalette::resetToDefaultsForTesting();
    OutputVisualizer view;
    view.setBounds (0, 0, 160, 48);
    auto* scope = dynamic_cast<OscilloscopeView*> (view.getScopeView());
    ASSERT_NE (scope, nullptr);
    const auto left = sine (1500, 40), right = sine (1500, 40, 0.4f);
    view.pushWaveform (left.data(), right.data(), 1500);
    EXPECT_NEAR (scope->sampleAt (1499), 0.6f * std::sin (juce::MathConstants<float>::twoPi * 1539.0f / 100.0f), 1e-5f);

    view.setMode (OutputVisualizer::scopeMode);
    juce::Image image (juce::Image::ARGB, 160, 48, true);
    {
        juce::Graphics g (image);
        view.paintEntireComponent (g, false);
    }
    // The trace starts at the rising crossing on the centre line (3 + 42 / 2)
    // and reaches its crest (0.6 x 0.45 x 42 = 11 px above) a quarter period
    // on: 25 samples of 512 across 154 pixels, about 8 pixels in.
    const auto traceColour = ThemePalette::instance().app.visualizer.waveformLeft;
    auto isTrace = [&] (int x, int y)
    {
        const auto c = image.getPixelAt (x, y);
        return c.getBlue() > 150 && c.getGreen() > 120 && std::abs (c.getBlue() - traceColour.getBlue()) < 80;
    };
    EXPECT_TRUE (isTrace (3, 23) || isTrace (3, 24));
    EXPECT_FALSE (isTrace (2, 23)); // inside the content area only
    EXPECT_TRUE (isTrace (10, 13) || isTrace (11, 13) || isTrace (10, 12) || isTrace (11, 12));
    EXPECT_FALSE (isTrace (10, 35));
    EXPECT_TRUE (VirodadTest::matchesGolden (
        image, juce::File (VIRODAD_SOURCE_DIR).getChildFile ("tests/widgets/golden/scopeSteadyTone.png")));

    // Other modes leave the trace hidden.
    view.setMode (OutputVisualizer::waveformMode);
    EXPECT_FALSE (scope->isVisible());
}
} // namespace
