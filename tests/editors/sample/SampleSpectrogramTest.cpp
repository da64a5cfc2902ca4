/*
 * Tests the waveform view's spectrogram from the computed levels to the finished picture. Audio
 * goes into the view, a table request for the visible range starts the missing columns, and they
 * arrive while messages are dispatched, so the tests settle the view before they read levels or
 * take a snapshot. Levels, caching, hop sizes and the colour ramp are checked by number, and a
 * stored image covers the whole drawing.
 */
#include "editors/sample/WaveformComponent.h"
#include "editors/sample/SpectrogramImage.h"
#include "support/GoldenImages.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace Virodad;

namespace
{
// Half of this rate, 8000 Hz, is the highest frequency the audio can hold; the tones and the sweep
// below stay under it.
constexpr double rate = 16000.0;

// At the default level the sine is full scale, which is what makes a reading near 0 dB the
// expected one.
std::shared_ptr<const juce::AudioBuffer<float>> tone (double hz, double seconds, int channels = 1, float level = 1.0f)
{
    auto b = std::make_shared<juce::AudioBuffer<float>> (channels, (int)(rate * seconds));
    for (int ch = 0; ch < channels; ++ch)
        for (int i = 0; i < b->getNumSamples(); ++i)
            b->setSample (ch, i, level * (float)std::sin (juce::MathConstants<double>::twoPi * hz * i / rate));
    return b;
}

// Pumps messages until the view's visible range is all computed.
void settle (SampleEditorContainer::WaveformComponent& view)
{
    std::vector<float> table;
    // The 10 s limit keeps a stuck computation from hanging the run; settle then simply returns
    // and leaves the verdict to the caller's checks.
    const auto end = juce::Time::getMillisecondCounter() + 10000;
    for (;;)
    {
        // Filling the table is repeated on each round because it also asks for the columns that
        // are still missing.
        view.fillSpectrogramTable (table, view.getWidth(), view.getHeight());
        if ((view.isSpectrogramComplete() && !view.getSpectrogram().isBusy()) || juce::Time::getMillisecondCounter() > end)
            break;
        juce::MessageManager::getInstance()->runDispatchLoopUntil (5);
    }
}

// The row of the table whose frequency is nearest hz.
int rowFor (const SampleEditorContainer::WaveformComponent& view, double hz)
{
    // Distance is measured as a ratio of frequencies, at the middle of each row, so being an
    // octave off counts the same at 250 Hz and at 4000 Hz.
    int best = 0;
    for (int y = 0; y < view.getHeight(); ++y)
        if (std::abs (std::log (view.frequencyAtY ((float)y + 0.5f) / hz)) <
            std::abs (std::log (view.frequencyAtY ((float)best + 0.5f) / hz)))
            best = y;
    return best;
}
} // namespace

TEST (SampleSpectrogram, AToneReadsNearZeroDbInItsRowAndLowElsewhere)
{
    SampleEditorContainer::WaveformComponent view;
    view.setSize (200, 120);
    view.setViewMode (SampleEditorContainer::WaveformComponent::spectrogramMode);
    for (const double hz : {250.0, 1000.0, 4000.0})
    {
        view.setAudio (tone (hz, 1.0), rate);
        settle (view);
        std::vector<float> table;
        ASSERT_TRUE (view.fillSpectrogramTable (table, 200, 120));
        const int row = rowFor (view, hz);
        // The table is stored row by row, 200 values each; column 100 is the middle of the tone,
        // away from its edges.
        const float at = table[(size_t)row * 200 + 100];
        EXPECT_NEAR (at, 0.0f, 3.0f) << hz << " Hz, row " << row;
        // The comparison row is picked from the other half of the view, at least 51 rows from the
        // tone.
        const int far = row < 60 ? 110 : 5;
        EXPECT_LT (table[(size_t)far * 200 + 100], at - 40.0f) << hz;
    }
    // Two channels are mixed equally: a tone in both reads the same.
    view.setAudio (tone (1000.0, 1.0, 2), rate);
    settle (view);
    std::vector<float> table;
    view.fillSpectrogramTable (table, 200, 120);
    EXPECT_NEAR (table[(size_t)rowFor (view, 1000.0) * 200 + 100], 0.0f, 3.0f);
}

TEST (SampleSpectrogram, ScrollingComputesOnlyTheNewColumns)
{
    SampleEditorContainer::WaveformComponent view;
    view.setSize (400, 100);
    view.setViewMode (SampleEditorContainer::WaveformComponent::spectrogramMode);
    view.setAudio (tone (500.0, 60.0), rate);
    view.setVisibleRange (0.0, 10.0);
    settle (view);
    const auto first = view.getSpectrogram().getComputedFrames();
    EXPECT_GT (first, 0);
    view.setVisibleRange (10.0, 20.0); // one screen on
    settle (view);
    const auto second = view.getSpectrogram().getComputedFrames() - first;
    // Frames are computed in chunks, so the second screen may cost up to one chunk more than the
    // first.
    EXPECT_LE (second, first + SpectrogramCache::chunkFrames) << "about one screen of columns";
    view.setVisibleRange (0.0, 10.0); // back: all cached
    settle (view);
    // This range straddles the two screens already computed, so the frame count must not grow.
    view.setVisibleRange (5.0, 15.0);
    settle (view);
    EXPECT_EQ (view.getSpectrogram().getComputedFrames(), first + second);
    // New audio starts over.
    view.setAudio (tone (500.0, 60.0), rate);
    // No settling here: the count has to be back at 0 as soon as the audio is replaced.
    EXPECT_EQ (view.getSpectrogram().getComputedFrames(), 0);
}

TEST (SampleSpectrogram, HopsKeepAboutFourFramesAPixel)
{
    struct Case
    {
        double samplesPerPixel;
        int hop;
    };
    // The hop is a quarter of the samples per pixel, rounded up to a power of two and at least
    // 256: 1100 / 4 = 275 gives 512, and 15000 / 4 = 3750 gives 4096.
    for (const auto& c : {Case{1.0, 256}, Case{1024.0, 256}, Case{1100.0, 512}, Case{15000.0, 4096}})
        EXPECT_EQ (SpectrogramCache::hopFor (c.samplesPerPixel), c.hop) << c.samplesPerPixel;
}

TEST (SampleSpectrogram, TheRampRunsFromNearBlackThroughTheBaseColour)
{
    const juce::Colour base (0xff4a9fff);
    const auto ramp = spectrogramRamp (base);
    EXPECT_EQ (ramp[0].getRed(), 0x05);
    EXPECT_EQ (ramp[0].getBlue(), 0x0a);
    const auto top = base.brighter (0.25f);
    EXPECT_EQ (ramp[255].getRed(), top.getRed());
    EXPECT_EQ (ramp[255].getBlue(), top.getBlue());

    // -80 dB below the gain is the first step, the gain itself the last.
    juce::Image image (juce::Image::RGB, 3, 1, true);
    // The gain of 6 is added to each level first, so -86, -6 and -46 become -80, 0 and -40 dB, the
    // bottom, top and middle of the ramp.
    EXPECT_TRUE (renderSpectrogramImage (image, {-86.0f, -6.0f, -46.0f}, base, 6.0f));
    EXPECT_EQ (image.getPixelAt (0, 0).getRed(), 0x05);
    EXPECT_EQ (image.getPixelAt (1, 0).getBlue(), top.getBlue());
    // 40 dB above the bottom times 1/80 is half the ramp: 127.5, cut to step 127.
    const auto middle = ramp[(size_t)(int)(40.0f * 0.0125f * 255.0f)];
    EXPECT_EQ (image.getPixelAt (2, 0).getGreen(), middle.getGreen());
    EXPECT_FALSE (renderSpectrogramImage (image, {0.0f}, base, 0.0f)) << "a table of another size";
    juce::Image none;
    EXPECT_FALSE (renderSpectrogramImage (none, {}, base, 0.0f));
}

TEST (SampleSpectrogram, Golden)
{
    // A rising sweep over a steady low tone, at the view's first paint and
    // once every column is in.
    auto b = std::make_shared<juce::AudioBuffer<float>> (1, (int)(rate * 2.0));
    // The phase is summed sample by sample because the frequency keeps changing; multiplying the
    // current frequency by the time would give a different pitch.
    double phase = 0.0;
    for (int i = 0; i < b->getNumSamples(); ++i)
    {
        // Rises by equal ratios from 100 Hz towards 6000 Hz.
        const double hz = 100.0 * std::pow (60.0, (double)i / b->getNumSamples());
        phase += juce::MathConstants<double>::twoPi * hz / rate;
        b->setSample (0, i, 0.5f * (float)std::sin (phase) + 0.2f * (float)std::sin (juce::MathConstants<double>::twoPi * 150.0 * i / rate));
    }
    SampleEditorContainer::WaveformComponent view;
    view.setSize (480, 160);
    view.setViewMode (SampleEditorContainer::WaveformComponent::spectrogramMode);
    view.setAudio (b, rate);
    // The selection and the slice markers are part of the stored picture, so it also covers how
    // they are drawn over the spectrogram.
    view.setSelection (0.5, 0.8);
    view.setSliceMarkers ({0, 8000, 20000});
    settle (view);
    const auto image = view.createComponentSnapshot (view.getLocalBounds(), true, 1.0f);
    const auto folder = juce::File (VIRODAD_SOURCE_DIR).getChildFile ("tests/editors/golden");
    EXPECT_TRUE (VirodadTest::matchesGolden (image, folder.getChildFile ("sampleSpectrogram.png")));
}
