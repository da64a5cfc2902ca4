/*
 * Renders a DC instrument under lanes for its output gain and pan, then reads back the two values
 * the track reports. One engine and one track serve the whole table, so each case replaces and
 * publishes the lanes, sets the stored values and renders three blocks before it compares.
 */
#include "engine/support/EngineBuilder.h"
#include "engine/support/RenderStandIns.h"

#include <gtest/gtest.h>

using namespace VirodadTest;

// The rack marks the instrument's gain and pan knobs with the automated
// values the render applied, normalised over -60..20 dB and -1..1; a value
// that is not automated reports -1 (no marker), whatever the stored gain.
TEST (InstrumentGainReport, AutomatedGainAndPanAreReportedNormalisedAndOthersAsNone)
{
    HostAudioProcessor engine;
    EngineBuilder build (engine, 48000.0, 128);
    build.instrument (0, std::make_unique<DcInstrument>());
    auto& track = *engine.getTrack (0);
    EXPECT_FLOAT_EQ (track.reportedInstrumentGain.load(), -1.0f);
    EXPECT_FLOAT_EQ (track.reportedInstrumentPan.load(), -1.0f);

    struct Case
    {
        const char* what;
        float gainDb, pan;
        float gainLane, panLane; // lane values 0..1; below 0 no lane
        float gain01, pan01;
    };
    // A gain lane of 0.75 stands for -60 + 0.75 x 80 = 0 dB, a pan lane of 0.25 for 2 x 0.25 - 1 =
    // -0.5. The stored -20 dB and pan 0.5 would come out as 0.5 and 0.75, so a report made from
    // the stored values would fail.
    const Case cases[] = {
        {"not automated", 0.0f, 0.0f, -1.0f, -1.0f, -1.0f, -1.0f},
        {"not automated, stored values off centre", -20.0f, 0.5f, -1.0f, -1.0f, -1.0f, -1.0f},
        {"gain automated to 0 dB", -20.0f, 0.5f, 0.75f, -1.0f, 0.75f, -1.0f},
        {"pan automated", 0.0f, 0.0f, -1.0f, 0.25f, -1.0f, 0.25f},
        {"both automated to the ends", 0.0f, 0.0f, 0.0f, 1.0f, 0.0f, 1.0f},
    };
    for (const auto& c : cases)
    {
        {
            // The scope ends before the lanes are published: a juce::SpinLock is not re-entrant,
            // so taking lanesLock again on this thread would hang.
            const juce::SpinLock::ScopedLockType sl (track.lanesLock);
            track.automationLanes.clear();
            for (const auto& [id, value] : {std::pair{"instrument-post-volume", c.gainLane},
                                            std::pair{"instrument-post-pan", c.panLane}})
                if (value >= 0.0f)
                {
                    AutomationLane lane;
                    lane.parameterId = id;
                    lane.points = {{0.0, value}};
                    track.automationLanes.push_back (lane);
                }
        }
        track.publishAutomationLanes();
        track.instrumentOutputGainDb = c.gainDb;
        track.instrumentOutputPan = c.pan;
        build.play();
        renderBlocks (engine, 3);
        EXPECT_NEAR (track.reportedInstrumentGain.load(), c.gain01, 1e-6f) << c.what;
        EXPECT_NEAR (track.reportedInstrumentPan.load(), c.pan01, 1e-6f) << c.what;
    }
}
