#include "engine/support/EngineBuilder.h"
#include "engine/support/RenderStandIns.h"

#include <gtest/gtest.h>

using namespace VirodadTest;

namespace
{
// Three DC tracks at different pans, playing.
struct MeteredFixture
{
    HostAudioProcessor engine;
    EngineBuilder build{engine, 48000.0, 256};

    explicit MeteredFixture (bool unseen)
    {
        engine.meterBank.setUnseen (unseen);
        for (int t = 0; t < 3; ++t)
        {
            build.instrument (t, std::make_unique<DcInstrument>());
            build.notes (t, {{60 + t, 60 + 20 * t, 0.0, 8.0}});
            const juce::ScopedLock sl (engine.getEngineLock());
            engine.getTrack (t)->pan = -0.5f + 0.5f * (float)t;
        }
        build.play();
    }
};
} // namespace

// A process that never shows its meters (the headless render) measures none,
// and the audio is the same to the bit as with every meter measured.
TEST (UnseenMeters, ARenderNoOneWatchesMeasuresNoLevelsAndSoundsTheSame)
{
    MeteredFixture seen (false), unseen (true);
    const auto a = renderBlocks (seen.engine, 40, 256);
    const auto b = renderBlocks (unseen.engine, 40, 256);

    ASSERT_GT (a.getMagnitude (0, a.getNumSamples()), 0.05f);
    ASSERT_EQ (a.getNumSamples(), b.getNumSamples());
    for (int ch = 0; ch < 2; ++ch)
        EXPECT_EQ (std::memcmp (a.getReadPointer (ch), b.getReadPointer (ch), sizeof (float) * (size_t)a.getNumSamples()),
                   0)
            << ch;

    EXPECT_GT (seen.engine.meterBank.getMasterMeterLevels().first, 0.0f);
    EXPECT_GT (seen.engine.meterBank.getTrackMeterLevels (1).first, 0.0f);
    EXPECT_GT (seen.engine.meterBank.getTrackPeakPair (1, 1).first, 0.0f);
    EXPECT_EQ (unseen.engine.meterBank.getMasterMeterLevels().first, 0.0f);
    EXPECT_EQ (unseen.engine.meterBank.getTrackMeterLevels (1).first, 0.0f);
    EXPECT_EQ (unseen.engine.meterBank.getTrackPeakPair (1, 1).first, 0.0f);
}
