#include "shell/RackRuntimeReadings.h"

#include <gtest/gtest.h>

// The readings cover the stored slots (at most the bank's sixteen) and give
// no readings for tracks the engine does not have.
TEST (RackRuntimeReadings, SlotCountsAndUnknownTracks)
{
    HostAudioProcessor engine;
    Virodad::RackRuntimeReadings readings (engine);
    readings.effectSlotCount = [] (int) { return 40; };
    readings.masterSlotCount = [] { return 3; };
    EXPECT_TRUE (readings.trackRuntime (-1).effectSlots.empty());
    EXPECT_TRUE (readings.trackRuntime (500).effectSlots.empty());
    EXPECT_EQ (readings.masterRuntime().effectSlots.size(), 3u);
    if (engine.getTrack (0) != nullptr)
    {
        const auto rt = readings.trackRuntime (0);
        EXPECT_EQ (rt.effectSlots.size(), (size_t) MeterSnapshot::maxSlots);
        EXPECT_FLOAT_EQ (rt.effectSlots[0].levelLeft, 0.0f);
    }
}
