// DAWproject export and import: a generated project of 128 tracks x 20 clips
// (100 notes per note clip; audio clips on 32 tracks sharing 16 one-second
// samples; one hosted effect with a state per track), and the 8-track demo
// project loaded as the program loads it. The import's peak memory above
// its start (heap bytes, counted at the allocator) is reported against the
// size of its project.xml and media.
#include "app/headless/HeadlessProjectLoad.h"
#include "interchange/dawproject/DawProjectExport.h"
#include "interchange/dawproject/DawProjectImport.h"
#include "interchange/rpp/ReaperChunks.h"
#include "Common/NotesJson.h"
#include "sync/StateStoreProjectPersistence.h"

#include <benchmark/benchmark.h>
#include <juce_audio_formats/juce_audio_formats.h>

#include <malloc.h>

#include <atomic>
#include <cstdlib>
#include <string>

// Live heap bytes and their peak, counted at the C allocator (JUCE's blocks
// and strings and every operator new pass through it).
namespace
{
// Both counters are constant-initialised, so they are valid for allocations made before any other
// static object is built. Only counted() changes liveBytes; peakBytes is also set back by
// runImport.
std::atomic<long long> liveBytes{0}, peakBytes{0};

// Adds or removes one block by the size the allocator reports for it, which can exceed the size
// asked for. The block must be allocated at the time of the call, since its size is read from the
// heap itself.
void counted (void* p, bool added)
{
    if (p == nullptr)
        return;
    const auto size = (long long) malloc_usable_size (p);
    if (!added)
    {
        liveBytes -= size;
        return;
    }
    const auto now = liveBytes += size;
    // A failed exchange reloads peak, so the loop ends once another thread has stored something as
    // high. With now 500 and peak 400, a thread that stores 600 first makes the exchange fail,
    // peak becomes 600, and 500 is dropped.
    for (auto peak = peakBytes.load(); now > peak && !peakBytes.compare_exchange_weak (peak, now);)
    {
    }
}
} // namespace

// These definitions take the place of the C library's allocator for the whole program. They
// forward to glibc's own entry points, because a call to malloc from inside malloc would recurse
// without end.
extern "C"
{
void* __libc_malloc (size_t);
void* __libc_calloc (size_t, size_t);
void* __libc_realloc (void*, size_t);
void* __libc_memalign (size_t, size_t);
void __libc_free (void*);

void* malloc (size_t n)
{
    auto* p = __libc_malloc (n);
    counted (p, true);
    return p;
}
void* calloc (size_t n, size_t size)
{
    auto* p = __libc_calloc (n, size);
    counted (p, true);
    return p;
}
void* realloc (void* old, size_t n)
{
    // The old block is counted off first: after the call it may be gone and its size no longer
    // readable.
    counted (old, false);
    auto* p = __libc_realloc (old, n);
    // A null result has two meanings. With n above zero the call failed and the old block still
    // lives, so it is counted back in; with n zero glibc has freed it and nothing is added.
    counted (p != nullptr ? p : (n == 0 ? nullptr : old), true);
    return p;
}
void* memalign (size_t alignment, size_t n)
{
    auto* p = __libc_memalign (alignment, n);
    counted (p, true);
    return p;
}
void* aligned_alloc (size_t alignment, size_t n)
{
    // Goes through the memalign above, which does the counting, so the block is counted once.
    return memalign (alignment, n);
}
int posix_memalign (void** out, size_t alignment, size_t n)
{
    *out = memalign (alignment, n);
    // Failure is told by the return value: zero comes with a block in *out, non-zero with null.
    return *out != nullptr ? 0 : 12;
}
void free (void* p)
{
    // Counted before the release, while the block's size can still be read.
    counted (p, false);
    __libc_free (p);
}
}

namespace
{
using namespace VirodadStore;

// Declared first in each benchmark that uses it, so that JUCE is shut down only after the project
// and files declared below it are destroyed.
struct JuceScope
{
    juce::ScopedJuceInitialiser_GUI juce;
};

// A VST3 state text as the hosting layer keeps it: 2 KB of component state.
juce::String vst3StateText (int seed)
{
    juce::MemoryBlock component;
    for (int i = 0; i < 2048; ++i)
    {
        // The seed shifts the pattern, so each of the 128 tracks gets a different state. With seed
        // 5 the bytes begin 5, 36, 67 and wrap at 256: the tenth is 284 - 256 = 28.
        const auto b = (char) ((i * 31 + seed) & 0xff);
        component.append (&b, 1);
    }
    juce::XmlElement xml ("VST3PluginState");
    xml.createNewChildElement ("IComponent")->addTextElement (component.toBase64Encoding());
    juce::MemoryBlock binary;
    // The text is encoded twice: the component bytes as base64 inside the XML, then the whole
    // binary form of that XML as base64 again.
    juce::AudioProcessor::copyXmlToBinary (xml, binary);
    return binary.toBase64Encoding();
}

// The constructor writes the samples to a temporary folder and fills the state that names them by
// full path, so the object must outlive every export of its state. The benchmarks put their
// archives in the same folder, and the destructor removes it all.
struct BigProject
{
    juce::TemporaryFile folderName;
    juce::File folder = folderName.getFile();
    AppState state;
    juce::var pluginStates;

    BigProject()
    {
        folder.createDirectory();
        juce::WavAudioFormat wav;
        juce::AudioBuffer<float> second (2, 44100);
        for (int i = 0; i < second.getNumSamples(); ++i)
            second.setSample (0, i, std::sin ((float) i * 0.01f) * 0.5f), second.setSample (1, i, 0.25f);
        for (int s = 0; s < 16; ++s)
        {
            const auto file = folder.getChildFile ("sample" + juce::String (s) + ".wav");
            // The writer takes over the released stream. It is destroyed at the end of each pass,
            // which completes the WAV file and closes it.
            std::unique_ptr<juce::AudioFormatWriter> writer (
                wav.createWriterFor (file.createOutputStream().release(), 44100.0, 2, 24, {}, 0));
            writer->writeFromAudioSampleBuffer (second, 0, second.getNumSamples());
        }
        auto* plugins = new juce::DynamicObject();
        // The var shares ownership of the object, so the raw pointer stays usable for adding
        // entries in the track loop.
        pluginStates = juce::var (plugins);
        // Ids run on across tracks: clip c of track t gets t * 20 + c + 1, from 1 to 2560.
        juce::int64 id = 1;
        for (int t = 0; t < 128; ++t)
        {
            TrackState track;
            track.index = t;
            track.name = "Track " + juce::String (t + 1);
            // Tracks 0 to 31 give 640 audio clips; the other 96 give 1920 note clips with 192,000
            // notes.
            const bool audio = t < 32;
            track.type = audio ? TrackState::Type::Audio : TrackState::Type::Instrument;
            track.instrumentPluginPath = audio ? "" : "/plugins/Synth.vst3";
            EffectSlotState fx;
            fx.pluginPath = "/plugins/Gain.vst3";
            fx.name = "Gain";
            track.effects.push_back (fx);
            for (int c = 0; c < 20; ++c, ++id)
            {
                ContentState clip;
                clip.id = id;
                clip.trackIndex = t;
                clip.startBeat = c * 8.0;
                clip.lengthBeats = 4.0;
                clip.name = "Clip " + juce::String (c);
                if (audio)
                {
                    clip.type = ContentState::Type::Sample;
                    // Each sample file is used by 40 clips, spread over the tracks: clip 15 of
                    // track 3 takes (3 + 15) % 16, sample2.wav.
                    clip.sampleFilePath = folder.getChildFile ("sample" + juce::String ((t + c) % 16) + ".wav").getFullPathName();
                    clip.sampleLengthSeconds = 1.0;
                }
                else
                {
                    juce::Array<juce::var> notes;
                    for (int n = 0; n < 100; ++n)
                    {
                        auto* o = new juce::DynamicObject();
                        // 5 and 48 share no factor, so 48 different pitches from 36 to 83 pass
                        // before one repeats.
                        o->setProperty ("note", 36 + (n * 5) % 48);
                        o->setProperty ("velocity", 90);
                        // The last note starts at 3.96 and ends at 3.99, inside the clip's four
                        // beats.
                        o->setProperty ("start", n * 0.04);
                        o->setProperty ("duration", 0.03);
                        notes.add (juce::var (o));
                    }
                    clip.notesData = notes;
                }
                // The clip is stored under its id and the track lists the same id; the two must
                // agree for the track to find its clip.
                state.contents[id] = clip;
                track.contentIds.push_back (id);
            }
            state.tracks.push_back (track);
            auto* entry = new juce::DynamicObject();
            auto* effect = new juce::DynamicObject();
            effect->setProperty ("state", vst3StateText (t));
            entry->setProperty ("effects", juce::Array<juce::var>{juce::var (effect)});
            // Keyed by the track's index as text, with one entry in "effects" for the track's one
            // effect slot.
            plugins->setProperty (juce::String (t), juce::var (entry));
        }
    }
    ~BigProject() { folder.deleteRecursively(); }
};

// The paths are the ones BigProject writes into its tracks and effect slots; change them together.
const std::vector<Virodad::PluginCandidate> database{{"Synth", "/plugins/Synth.vst3", "Instrument", 1},
                                                     {"Gain", "/plugins/Gain.vst3", "Effect", 2}};
const std::vector<juce::uint32> palette (12, 0xff336699u);

// Sums the unpacked size of each archive entry, so the memory ratio does not depend on how well
// the archive compresses.
juce::int64 importInputBytes (const juce::File& archive)
{
    juce::ZipFile zip (archive);
    juce::int64 total = 0;
    for (int i = 0; i < zip.getNumEntries(); ++i)
        total += zip.getEntry (i)->uncompressedSize;
    return total;
}

void runImport (benchmark::State& state, const juce::File& archive)
{
    juce::TemporaryFile destinationName;
    const auto destination = destinationName.getFile();
    destination.createDirectory();
    const auto inputBytes = importInputBytes (archive);
    double peakRatio = 0.0;
    for (auto _ : state)
    {
        // What is already live, such as the caller's project, is in this figure and is subtracted
        // from the peak below.
        const auto before = liveBytes.load();
        peakBytes = before; // the peak restarts from here
        const auto result = Virodad::importDawProject (archive, destination, database);
        if (!result.ok)
            state.SkipWithError (result.error.toRawUTF8());
        // Keeps the worst pass: a peak 30 MB above the start for 10 MB of input gives 3.0.
        peakRatio = std::max (peakRatio, (double) (peakBytes.load() - before) / (double) inputBytes);
        // Deleting the imported project is not timed, and it keeps the passes from piling up on
        // disk.
        state.PauseTiming();
        juce::File (result.projectFile).getParentDirectory().deleteRecursively();
        state.ResumeTiming();
    }
    state.counters["peak_over_input"] = peakRatio;
    state.counters["input_MB"] = (double) inputBytes / 1.0e6;
    destination.deleteRecursively();
}

void BM_ExportLargeProject (benchmark::State& state)
{
    JuceScope juce;
    BigProject project;
    const auto target = project.folder.getChildFile ("out.dawproject");
    for (auto _ : state)
    {
        const auto result = Virodad::exportDawProject (project.state, palette, target, project.pluginStates);
        if (!result.ok)
            state.SkipWithError (result.error.toRawUTF8());
    }
    // Read while the project still exists, since its destructor deletes the folder that holds the
    // archive.
    state.counters["archive_MB"] = (double) target.getSize() / 1.0e6;
}
BENCHMARK (BM_ExportLargeProject)->Unit (benchmark::kMillisecond)->Iterations (3);

void BM_ImportLargeProject (benchmark::State& state)
{
    JuceScope juce;
    BigProject project;
    // The archive is written once, before the timed loop in runImport.
    const auto archive = project.folder.getChildFile ("in.dawproject");
    Virodad::exportDawProject (project.state, palette, archive, project.pluginStates);
    runImport (state, archive);
}
BENCHMARK (BM_ImportLargeProject)->Unit (benchmark::kMillisecond)->Iterations (3);

juce::File demoProject()
{
    // The environment variable wins. Otherwise the path is found from the program's own folder: a
    // program in build/bench looks for build/demo/demo.kelv.
    const auto named = juce::SystemStats::getEnvironmentVariable ("VIRODAD_DEMO_PROJECT", {});
    if (named.isNotEmpty())
        return juce::File (named);
    return juce::File::getSpecialLocation (juce::File::currentExecutableFile)
        .getParentDirectory()
        .getSiblingFile ("demo")
        .getChildFile ("demo.kelv");
}

void BM_DemoProjectEachWay (benchmark::State& state)
{
    JuceScope juce;
    Virodad::HeadlessRender::EngineSet set;
    if (Virodad::HeadlessRender::loadProjectHeadless (demoProject(), 44100.0, set).isNotEmpty())
    {
        state.SkipWithError ("the demo project did not load (build virodad_demo_project)");
        return;
    }
    // The exporter takes plugin states apart from the app state, so they are read here from the
    // loaded engine, once and outside the timing.
    const auto plugins =
        StateStoreProjectPersistence::buildProjectJson (set.state, set.engine, demoProject(), nullptr)["plugins"];
    juce::TemporaryFile archiveName (".dawproject");
    const auto archive = archiveName.getFile();
    // Argument 0 times the export; argument 1 writes the archive untimed and times the import.
    const bool exportWay = state.range (0) == 0;
    if (!exportWay)
        Virodad::exportDawProject (set.state, palette, archive, plugins);
    if (exportWay)
        for (auto _ : state)
            Virodad::exportDawProject (set.state, palette, archive, plugins);
    else
        runImport (state, archive);
    state.SetLabel (exportWay ? "export" : "import");
}
BENCHMARK (BM_DemoProjectEachWay)->Arg (0)->Arg (1)->Unit (benchmark::kMillisecond);
} // namespace

// A million notes whose (pitch, start) pairs repeat about 21 times each, read
// as a project load reads a clip's notes. Target: well under 5 s.
static void BM_NotesFromJsonRepeatedPairs (benchmark::State& state)
{
    constexpr int count = 1000000, repeats = 21;
    juce::Array<juce::var> list;
    list.ensureStorageAllocated (count);
    for (int n = 0; n < count; ++n)
    {
        // Groups of 21 neighbouring notes share one pair: 47,619 full groups, and the last note
        // alone in its own.
        const int distinct = n / repeats;
        auto* o = new juce::DynamicObject();
        o->setProperty ("note", 36 + distinct % 48);
        // The start moves on a quarter beat after 48 pitches, so no two groups share a pair: group
        // 100 has pitch 40 at beat 0.5.
        o->setProperty ("start", (distinct / 48) * 0.25);
        // Notes of one pair differ only in length, from 0.25 to 2.75 beats.
        o->setProperty ("duration", 0.25 + 0.125 * (n % repeats));
        list.add (juce::var (o));
    }
    const juce::var notes (list);
    juce::MidiMessageSequence read;
    for (auto _ : state)
    {
        Virodad::notesFromJson (notes, read, 1);
        benchmark::DoNotOptimize (read.getNumEvents());
    }
}
BENCHMARK (BM_NotesFromJsonRepeatedPairs)->Unit (benchmark::kMillisecond)->Iterations (3);

// One attribute line of the given megabytes in a Reaper project: linear, so
// 20 MB takes about ten times 2 MB.
static void BM_ReaperLongLine (benchmark::State& state)
{
    const auto megabytes = (int) state.range (0);
    juce::String text ("<REAPER_PROJECT 0.1\n  NOTES ");
    // The x's hold no space or line break, so the parser meets them as one unbroken run; the text
    // is built outside the timing.
    text << juce::String::repeatedString ("x", megabytes * 1024 * 1024) << "\n>\n";
    for (auto _ : state)
        benchmark::DoNotOptimize (Virodad::parseReaperChunks (text).ok);
}
BENCHMARK (BM_ReaperLongLine)->Arg (2)->Arg (20)->Unit (benchmark::kMillisecond)->Iterations (3);

BENCHMARK_MAIN();
