// The test sound card keeps every output block for a test to read. One block
// of 128 stereo samples must cost the same on a full capture (the device has
// run for minutes) as on an empty one: well under 5 us.
#include "app/audio/TestAudioDevice.h"

#include <benchmark/benchmark.h>

#include <vector>

static void BM_AppendBlockToFullCapture (benchmark::State& state)
{
    Virodad::TestHostIo::AudioBus bus;
    bus.configure (48000.0, 128, 0, 2);
    std::vector<float> left (128, 0.25f), right (128, -0.25f);
    const float* channels[] = {left.data(), right.data()};
    const auto fill = (juce::int64)state.range (0) * (juce::int64)Virodad::TestHostIo::AudioBus::maxCaptureSamples / 100;
    for (juce::int64 done = 0; done < fill; done += 128)
        bus.appendOutput (channels, 2, 128);
    for (auto _ : state)
        bus.appendOutput (channels, 2, 128);
}
BENCHMARK (BM_AppendBlockToFullCapture)->Arg (0)->Arg (100);

BENCHMARK_MAIN();
