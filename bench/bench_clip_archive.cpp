// The clip archive's pass after a state change, on a 128-track project of
// 20 notes clips a track (16 notes each), every clip archived once before:
// after an edit of one clip (that clip's file is rewritten), after a change
// that leaves the clip table shared (a tempo edit), and after one that copies
// the table but changes no archived field (a clip selected). Then the first
// write of one clip of a million notes, as a project open makes it: notes
// whose (pitch, start) pairs stand 21 times, and notes of a million
// different starts (a played take). Each figure includes the wait for the
// archive's own thread to write.
#include "BenchStoreProject.h"
#include "shell/ops/ClipArchive.h"

#include <benchmark/benchmark.h>
#include <juce_events/juce_events.h>

using namespace VirodadStore;

namespace
{
struct Project
{
    juce::ScopedJuceInitialiser_GUI juce;
    juce::File folder = juce::File::getSpecialLocation (juce::File::tempDirectory).getChildFile ("bench_clip_archive");
    AppState state = VirodadBench::makeStoreProject128 (false);
    Virodad::ClipArchive archive;

    Project()
    {
        folder.deleteRecursively();
        folder.createDirectory();
        state.releaseEdits();
        archive.clipsFolder = [this] { return folder; };
        archive.persist (state);
    }
    ~Project() { folder.deleteRecursively(); }
};

Project& project()
{
    static Project p;
    return p;
}

// Two states that differ in one clip's notes, passed in turn.
void BM_ClipArchiveAfterOneClipEdit (benchmark::State& st)
{
    auto& p = project();
    AppState edited[2] = {p.state, p.state};
    for (int i = 0; i < 2; ++i)
    {
        edited[i].contents[1300].notesData = VirodadBench::storeNoteList (16, i + 1);
        edited[i].releaseEdits();
    }
    const auto writesBefore = p.archive.getWriteCount();
    int n = 0;
    for (auto _ : st)
    {
        p.archive.persist (edited[n++ & 1]);
        p.archive.waitForWrites();
    }
    st.counters["files written per pass"] = (double) (p.archive.getWriteCount() - writesBefore) / (double) n;
    p.archive.persist (p.state);
    p.archive.waitForWrites();
}
BENCHMARK (BM_ClipArchiveAfterOneClipEdit)->Unit (benchmark::kMillisecond);

void BM_ClipArchiveAfterATempoEdit (benchmark::State& st)
{
    auto& p = project();
    AppState tempo[2] = {p.state, p.state};
    tempo[0].project.bpm = 100.0;
    tempo[1].project.bpm = 101.0;
    p.archive.persist (tempo[0]);
    int n = 0;
    for (auto _ : st)
        p.archive.persist (tempo[n++ & 1]);
}
BENCHMARK (BM_ClipArchiveAfterATempoEdit)->Unit (benchmark::kMillisecond);

void BM_ClipArchiveAfterASelectionThatCopiesTheClipTable (benchmark::State& st)
{
    auto& p = project();
    AppState selected[2] = {p.state, p.state};
    for (int i = 0; i < 2; ++i)
    {
        selected[i].contents[1300].selected = i == 0;
        selected[i].releaseEdits();
    }
    const auto writesBefore = p.archive.getWriteCount();
    int n = 0;
    for (auto _ : st)
        p.archive.persist (selected[n++ & 1]);
    st.counters["files written"] = (double) (p.archive.getWriteCount() - writesBefore);
}
BENCHMARK (BM_ClipArchiveAfterASelectionThatCopiesTheClipTable)->Unit (benchmark::kMillisecond);
// 47,620 (pitch, start) pairs 21 times each, or a start of its own for every note.
AppState millionNoteClip (bool distinctStarts)
{
    constexpr int distinct = 47620, repeats = 21;
    juce::Array<juce::var> notes;
    notes.ensureStorageAllocated (distinct * repeats);
    for (int r = 0; r < repeats; ++r)
        for (int n = 0; n < distinct; ++n)
        {
            const int i = r * distinct + n;
            auto* o = new juce::DynamicObject();
            o->setProperty ("note", 30 + n % 61);
            o->setProperty ("start", distinctStarts ? i * 0.0137 + 0.001 * (i % 7) : (n / 61) * 0.25);
            o->setProperty ("duration", 0.125 * (1 + (r + n) % 8));
            o->setProperty ("velocity", 1 + (n * 7 + r) % 127);
            notes.add (juce::var (o));
        }
    AppState state = makeDefaultAppState (1);
    ContentState clip;
    clip.id = 7701;
    clip.type = ContentState::Type::Notes;
    clip.name = "Dense";
    clip.startBeat = 3.0;
    clip.lengthBeats = 12000.0;
    clip.notesData = notes;
    state.contents[clip.id] = clip;
    state.releaseEdits();
    return state;
}

void BM_ClipArchiveFirstWriteOfAMillionNoteClip (benchmark::State& st)
{
    auto& p = project();
    const auto state = millionNoteClip (st.range (0) != 0);
    Virodad::ClipArchive archive;
    archive.clipsFolder = [&p] { return p.folder; };
    double messageThreadMs = 0.0;
    for (auto _ : st)
    {
        archive.reset();
        const auto started = juce::Time::getMillisecondCounterHiRes();
        archive.persist (state);
        messageThreadMs += juce::Time::getMillisecondCounterHiRes() - started;
        archive.waitForWrites();
    }
    // The part the window waits for; the rest is the archive's own thread.
    st.counters["message thread ms"] = messageThreadMs / (double) st.iterations();
    st.counters["file MB"] = (double) archive.fileFor (7701).getSize() / 1.0e6;
}
BENCHMARK (BM_ClipArchiveFirstWriteOfAMillionNoteClip)->Arg (0)->Arg (1)->Unit (benchmark::kMillisecond)->Iterations (3);
} // namespace

BENCHMARK_MAIN();
