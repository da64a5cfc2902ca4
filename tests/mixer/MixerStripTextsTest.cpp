/*
 * Checks the texts of the input level and delay bars by running small tables of inputs through the
 * free functions that format them; no store, engine or window is involved.
 */
#include "mixer/MixerViewModel.h"
#include "mixer/panel/MixerStripTexts.h"

#include <gtest/gtest.h>

namespace
{
using Virodad::Mixer::ChannelVM;

TEST (MixerStripTexts, TheInputLevelBarReadsDecibelsFromMinusAHundredToPlusTwenty)
{
    // The expected texts follow -100 + 120 * level: 0.5 gives -40 and 5/6 gives 0. A level of
    // 0.004 would come to -99.5 but already reads -inf.
    const struct { float level; const char* text; } cases[] = {
        {0.0f, "-inf"}, {0.004f, "-inf"}, {0.005f, "-99.4 dB"}, {0.5f, "-40.0 dB"}, {5.0f / 6.0f, "0.0 dB"}, {1.0f, "20.0 dB"}};
    for (const auto& c : cases)
        EXPECT_EQ (Virodad::Mixer::inputLevelText (c.level), c.text) << c.level;
}

TEST (MixerStripTexts, TheDelayBarReadsTheTrimOnTracksAndTheRoundTripOnTheMaster)
{
    struct Case
    {
        bool master;
        int delay, compensation, extra;
        double rate;
        std::pair<int, int> device;
        const char* text;
    };
    // In the last row 480 compensation, 96 chain and 240 + 144 device samples add up to 960, which
    // is 20 ms at 48000; the 480 alone are the 10 ms in brackets.
    const Case cases[] = {
        {false, 48000, 0, 0, 48000.0, {}, "1000.0ms / 48000smp"},
        {false, 48000, 256, 0, 48000.0, {}, "PDC 5.3 + 1000.0ms / 48000smp"},
        {false, 0, 0, 0, 44100.0, {}, "0.0ms / 0smp"},
        {false, 100, 0, 0, 0.0, {}, "100000.0ms / 100smp"}, // no engine rate yet: taken as 1
        {true, 0, 0, 0, 48000.0, {}, "RT 0.0ms"},
        {true, 0, 480, 96, 48000.0, {240, 144}, "RT 20.0ms (PDC 10.0)"}};
    for (const auto& c : cases)
    {
        ChannelVM vm;
        vm.isMaster = c.master;
        vm.delaySamples = c.delay;
        vm.compensationSamples = c.compensation;
        vm.chainLatencySamples = c.extra;
        EXPECT_EQ (Virodad::Mixer::delayBarText (vm, c.rate, c.device), c.text) << c.text;
    }
}
} // namespace
