#include "cloud/CollabTestStates.h"
#include "cloud/collab/SharedDocHash.h"

#include <benchmark/benchmark.h>

// The shared-document hash the message thread takes once a second during a
// session: 128 tracks x 20 clips x 64 notes; target under 25 ms.
static void BM_SharedDocHash (benchmark::State& state)
{
    const auto doc = VirodadTest::makeCollabState (128, 20, 64);
    for (auto _ : state)
        benchmark::DoNotOptimize (VirodadCollab::computeSharedDocHash (doc));
}
BENCHMARK (BM_SharedDocHash)->Unit (benchmark::kMillisecond);

BENCHMARK_MAIN();
