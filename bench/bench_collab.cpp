#include "cloud/CollabTestStates.h"
#include "cloud/collab/CollabSession.h"
#include "cloud/collab/CollabWire.h"
#include "cloud/collab/SharedDocHash.h"
#include "cloud/collab/StateDifferences.h"

#include "store/Reducer.h"
#include "store/StateStore.h"
#include "store/codec/ActionJson.h"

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

// The same hash as the session takes it, through its hasher, with one clip's
// notes edited between two passes (a new array, as the reducer makes).
static void BM_SessionDocHash (benchmark::State& state)
{
    auto doc = VirodadTest::makeCollabState (128, 20, 64);
    VirodadCollab::SharedDocHasher hasher;
    hasher.compute (doc);
    int round = 0;
    for (auto _ : state)
    {
        state.PauseTiming();
        juce::Array<juce::var> notes;
        for (int n = 0; n < 64; ++n)
            notes.add (VirodadTest::noteObject (60 + n % 12, n * 0.25 + round, 0.25, 90));
        doc.contents.at ((juce::int64)(1 + round++ % 2560)).notesData = notes;
        doc.releaseEdits();
        state.ResumeTiming();
        benchmark::DoNotOptimize (hasher.compute (doc));
    }
}
BENCHMARK (BM_SessionDocHash)->Unit (benchmark::kMillisecond);

namespace
{
struct QuietSocket : VirodadCollab::CollabSocket
{
    void start() override {}
    void stop (int) override {}
    bool isRunning() const override { return true; }
    void sendText (const juce::String&) override {}
};

juce::String actionMessage (juce::int64 seq, const VirodadStore::Action& action)
{
    auto payload = VirodadStore::makeActionDocument (action);
    auto m = std::make_unique<juce::DynamicObject>();
    m->setProperty ("t", "action");
    m->setProperty ("seq", seq);
    m->setProperty ("payload", payload);
    return VirodadCollab::writeCollabMessage (juce::var (m.release()));
}
} // namespace

// A burst of 1,000 collaborators' actions (volumes, notes, clip moves) on a
// 32-track document, parsed and applied; target under 250 ms.
static void BM_RemoteActionBurst (benchmark::State& state)
{
    using namespace VirodadStore;
    juce::ScopedJuceInitialiser_GUI juce;
    const auto doc = VirodadTest::makeCollabState (32, 8, 64);
    juce::StringArray burst;
    for (int i = 0; i < 1000; ++i)
    {
        const auto clip = (juce::int64)(1 + i % 256);
        if (i % 3 == 0)
            burst.add (actionMessage (i + 1, SetTrackVolumeAction{i % 32, 0.5f + 0.001f * (float)i, {}}));
        else if (i % 3 == 1)
            burst.add (actionMessage (i + 1, MoveContentAction{clip, (double)(i % 64), {}}));
        else
        {
            juce::Array<juce::var> notes;
            for (int n = 0; n < 8; ++n)
                notes.add (VirodadTest::noteObject (60 + n, n * 0.5 + (i % 4), 0.5, 90));
            burst.add (actionMessage (i + 1, SetContentNotesAction{clip, notes, {}}));
        }
    }
    for (auto _ : state)
    {
        state.PauseTiming();
        StateStore store;
        store.resetState (doc);
        VirodadCollab::CollabSession session (store, [] (auto&, int, auto) { return std::make_unique<QuietSocket>(); });
        session.start ("wss://bench.invalid", "p", "t", false);
        auto& client = session.getClient();
        client.handleText (R"({"t":"welcome","connId":"c1","userId":"u","projectRole":"edit"})");
        client.handleText (R"({"t":"sync","seq":0,"actions":[]})");
        state.ResumeTiming();
        for (const auto& message : burst)
            client.handleText (message);
        benchmark::DoNotOptimize (store.getState().tracks.size());
    }
}
BENCHMARK (BM_RemoteActionBurst)->Unit (benchmark::kMillisecond)->Iterations (5);

// The state difference and inverse of one clip edit in the 128-track document; target under 1 ms.
static void BM_ClipEditInverse (benchmark::State& state)
{
    using namespace VirodadStore;
    // Both states as the store hands them over: installed, their edits released.
    auto before = VirodadTest::makeCollabState (128, 20, 64);
    before.releaseEdits();
    auto after = reduce (before, MoveContentAction{1234, std::as_const (before).contents.at (1234).startBeat + 2.0, {}});
    after.releaseEdits();
    VirodadCollab::PendingSend entry;
    for (auto _ : state)
    {
        VirodadCollab::captureInverse (entry, before, after);
        benchmark::DoNotOptimize (entry.hasInverse);
    }
}
BENCHMARK (BM_ClipEditInverse)->Unit (benchmark::kMicrosecond);

BENCHMARK_MAIN();
