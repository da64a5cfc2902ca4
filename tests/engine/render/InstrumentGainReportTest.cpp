#include "engine/support/EngineBuilder.h"
#include "engine/support/RenderStandIns.h"

#include <gtest/gtest.h>

using namespace VirodadTest;

// The rack marks the instrument's gain and pan knobs with what the render
// applied, normalised over -60..20 dB and -1..1; nothing is reported before
// an instrument has rendered.
TEST (InstrumentGainReport, TheAppliedGainAndPanAreReportedNormalisedAfterABlock)
{
    HostAudioProcessor engine;
    EngineBuilder build (engine, 48000.0, 128);
    build.instrument (0, std::make_unique<DcInstrument>());
    auto& track = *engine.getTrack (0);
    EXPECT_FLOAT_EQ (track.reportedInstrumentGain.load(), -1.0f);
    EXPECT_FLOAT_EQ (track.reportedInstrumentPan.load(), -1.0f);

    struct Case
    {
        float gainDb, pan, gain01, pan01;
    };
    for (const auto& c : {Case{0.0f, 0.0f, 0.75f, 0.5f}, Case{-20.0f, 0.5f, 0.5f, 0.75f},
                          Case{-90.0f, -1.0f, 0.0f, 0.0f}, Case{30.0f, 1.0f, 1.0f, 1.0f}})
    {
        track.instrumentOutputGainDb = c.gainDb;
        track.instrumentOutputPan = c.pan;
        renderBlocks (engine, 2);
        EXPECT_NEAR (track.reportedInstrumentGain.load(), c.gain01, 1e-6f) << c.gainDb << " dB";
        EXPECT_NEAR (track.reportedInstrumentPan.load(), c.pan01, 1e-6f) << "pan " << c.pan;
    }
}
