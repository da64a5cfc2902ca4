#include "app/headless/HeadlessProjectLoad.h"
#include "engine/export/SongExport.h"
#include "engine/workers/RenderWorkerPool.h"
#include "support/ChildRun.h"
#include "support/RoutedProjects.h"
#include "support/SongExportArgs.h"

#include <gtest/gtest.h>

#include <sched.h>

// A project with echoes, reverbs, busses and sends, rendered by the program's
// "render" command on 1, 2, 3, 4 and 9 cores (it starts a worker for each but
// its own): every count writes the file of one core, to the byte, in the large
// offline block and in the live block a tempo change keeps.
namespace
{
using namespace VirodadTest::RoutedProjects;

// Four seconds of a seeded stereo tone with noise, so echoes and tails differ sample by sample.
void writeNoiseSample (const juce::File& file)
{
    juce::AudioBuffer<float> audio (2, (int)(4 * rate));
    juce::Random random (21);
    for (int i = 0; i < audio.getNumSamples(); ++i)
        for (int ch = 0; ch < 2; ++ch)
            audio.setSample (ch, i,
                             0.3f * std::sin ((float)i * (0.031f + 0.004f * (float)ch))
                                 + 0.2f * (random.nextFloat() - 0.5f));
    juce::WavAudioFormat wav;
    file.deleteFile();
    std::unique_ptr<juce::AudioFormatWriter> writer (
        wav.createWriterFor (file.createOutputStream().release(), rate, 2, 24, {}, 0));
    ASSERT_NE (writer, nullptr);
    writer->writeFromAudioSampleBuffer (audio, 0, audio.getNumSamples());
}

juce::String delayJson (int n, double ms)
{
    return R"({"uid": "d)" + juce::String (n) + R"(", "isInternal": true, "internalPluginId": "delay", "name": "Delay",)"
           + R"( "internalState": {"time": )" + juce::String (ms) + R"(, "timeR": )" + juce::String (ms * 1.37)
           + R"(, "sustain": 0.4, "echoVolume": 0.3, "dryWet": 0.3, "stateVersion": 1}})";
}

juce::String reverbJson (int n)
{
    return R"({"uid": "r)" + juce::String (n) + R"(", "isInternal": true, "internalPluginId": "reverb2", "name": "Reverb",)"
           R"( "internalState": {"mode": 1, "mix": 0.35, "stateVersion": 1}})";
}

// Ten tracks with ids unlike the engine's (large, sparse, a bus first): each
// echoes, every third also reverberates; two busses, one with its own
// reverb, take sends beside the tracks' own outputs; one bus feeds the other.
juce::String songJson (bool tempoChange)
{
    std::vector<TrackFile> tracks;
    tracks.push_back ({7001, 3, 0.8f, 0.3f, false, false, {0}, {1.0f}, false,
                       R"(, "effects": [)" + reverbJson (90) + "]"});
    tracks.push_back ({6500, 3, 0.7f, -0.4f, false, false, {7001, 0}, {0.5f, 1.0f}, false,
                       R"(, "effects": [)" + delayJson (91, 333.0) + "]"});
    for (int t = 0; t < 10; ++t)
    {
        juce::String effects = delayJson (t, 90.0 + 37.0 * t);
        if (t % 3 == 1)
            effects += ", " + reverbJson (t);
        const juce::int64 id = 5000 - 123 * t;
        const std::vector<juce::int64> targets = t % 2 == 0 ? std::vector<juce::int64>{0, 7001}
                                                            : std::vector<juce::int64>{6500, 0};
        tracks.push_back ({id, 1, 0.3f + 0.05f * (float)t, -0.9f + 0.2f * (float)t, false, false, targets,
                           {1.0f, 0.25f + 0.05f * (float)t}, true, R"(, "effects": [)" + effects + "]"});
    }
    auto json = projectJson (tracks).replace ("project:level.wav", "project:noise.wav");
    if (tempoChange)
        json = json.replace (R"("global": {"bpm": 120.0})",
                             R"("global": {"bpm": 120.0, "tempoPoints": [{"beat": 0.0, "bpm": 120.0}, {"beat": 2.0, "bpm": 97.0}]})");
    return json;
}

class WorkerCountRender : public ::testing::Test
{
protected:
    juce::TemporaryFile folderName;
    juce::File folder = folderName.getFile();
    cpu_set_t ownCpus{};

    void SetUp() override
    {
        folder.createDirectory();
        folder.getChildFile ("home").createDirectory();
        writeNoiseSample (folder.getChildFile ("noise.wav"));
        ASSERT_EQ (sched_getaffinity (0, sizeof (ownCpus), &ownCpus), 0);
    }
    void TearDown() override
    {
        sched_setaffinity (0, sizeof (ownCpus), &ownCpus);
        folder.deleteRecursively();
    }

    // The first `cores` of this process's cores.
    cpu_set_t firstCores (int cores) const
    {
        cpu_set_t some;
        CPU_ZERO (&some);
        for (int cpu = 0, given = 0; cpu < CPU_SETSIZE && given < cores; ++cpu)
            if (CPU_ISSET (cpu, &ownCpus))
            {
                CPU_SET (cpu, &some);
                ++given;
            }
        return some;
    }

    // The program's render on the first `cores` of this process's cores (a
    // child inherits them), as a 32-bit float file's bytes.
    juce::MemoryBlock render (const juce::File& project, int cores, const juce::String& name)
    {
        const auto some = firstCores (cores);
        EXPECT_EQ (sched_setaffinity (0, sizeof (some), &some), 0);
        const auto output = folder.getChildFile (name + ".wav");
        juce::StringPairArray environment;
        environment.set ("HOME", folder.getChildFile ("home").getFullPathName());
        environment.set ("DISPLAY", "");
        const auto result = VirodadTest::runChild ({VIRODAD_MAIN_PROGRAM, "render", project.getFullPathName(), "--output",
                                                    output.getFullPathName(), "--bit-depth", "32", "--no-dither",
                                                    "--quiet"},
                                                   120000, environment);
        sched_setaffinity (0, sizeof (ownCpus), &ownCpus);
        EXPECT_EQ (result.code, 0) << name << ": " << result.output << result.error;
        juce::MemoryBlock bytes;
        output.loadFileAsData (bytes);
        return bytes;
    }
};
} // namespace

TEST_F (WorkerCountRender, EveryWorkerCountWritesTheFileOfOneCore)
{
    const int available = CPU_COUNT (&ownCpus);
    for (const bool tempoChange : {false, true})
    {
        SCOPED_TRACE (tempoChange ? "live block (tempo change)" : "large offline block");
        const auto project = folder.getChildFile (tempoChange ? "tempo.kelv" : "song.kelv");
        ASSERT_TRUE (project.replaceWithText (songJson (tempoChange)));

        const auto single = render (project, 1, "one");
        ASSERT_GT (single.getSize(), (size_t)(4 * rate * 2 * 4)) << "the clip and the echoes' tail";
        for (const int cores : {2, 3, 4, 9})
        {
            if (cores > available)
                continue;
            SCOPED_TRACE (cores);
            EXPECT_TRUE (render (project, cores, "cores" + juce::String (cores)) == single)
                << "workers: " << cores - 1;
        }
    }
}

// The program's "rendertracks" renders the stems one after another on the
// engine it loaded once: each stem is, to the byte, what an export of that
// track alone writes from a freshly loaded project, so nothing a stem before
// it left behind (echoes, tails, bus lines) is heard in it.
TEST_F (WorkerCountRender, EachStemIsWhatAnExportOfThatTrackAloneWritesOnAFreshLoad)
{
    const auto project = folder.getChildFile ("stems.kelv");
    ASSERT_TRUE (project.replaceWithText (songJson (false)));
    const auto stems = folder.getChildFile ("stems");
    juce::StringPairArray environment;
    environment.set ("HOME", folder.getChildFile ("home").getFullPathName());
    environment.set ("DISPLAY", "");
    const auto result = VirodadTest::runChild ({VIRODAD_MAIN_PROGRAM, "rendertracks", project.getFullPathName(),
                                                "--output-dir", stems.getFullPathName(), "--base-name", "s",
                                                "--bit-depth", "32", "--no-dither", "--quiet"},
                                               120000, environment);
    ASSERT_EQ (result.code, 0) << result.output << result.error;

    auto files = stems.findChildFiles (juce::File::findFiles, false, "s_*.wav");
    ASSERT_GE (files.size(), 10) << "a stem for every audio track";
    files.sort(); // in track order, as the program renders them
    for (const auto& file : files)
    {
        SCOPED_TRACE (file.getFileName());
        const int slot = file.getFileNameWithoutExtension().fromFirstOccurrenceOf ("s_", false, false).getIntValue() - 1;
        ASSERT_GE (slot, 0);
        Virodad::HeadlessRender::EngineSet set;
        ASSERT_EQ (Virodad::HeadlessRender::loadProjectHeadless (project, rate, set), "");
        VirodadTest::SongExportArgs request;
        request.file = folder.getChildFile ("alone.wav");
        request.bitDepth = 32;
        request.sampleRate = rate;
        request.dither = false;
        request.soloTrackIndex = slot;
        juce::String error;
        ASSERT_TRUE (VirodadTest::exportSongToWavFile (set.engine, request, error)) << error;

        juce::MemoryBlock stem, alone;
        file.loadFileAsData (stem);
        request.file.loadFileAsData (alone);
        EXPECT_GT (stem.getSize(), (size_t)(4 * rate * 2 * 4));
        EXPECT_TRUE (stem == alone);
    }
}

// A headless load on n cores starts a render thread for each but its own and
// no more: a thread beyond the offline count has no tracks of its own, yet it
// took a stage's wake-ups and jobs, so tracks moved between cores block after
// block while their own worker slept.
TEST_F (WorkerCountRender, AHeadlessLoadStartsARenderThreadForEachCoreButItsOwn)
{
    const auto project = folder.getChildFile ("song.kelv");
    ASSERT_TRUE (project.replaceWithText (songJson (false)));
    const int available = CPU_COUNT (&ownCpus);
    for (const int cores : {1, 2, 3, 4, 6})
    {
        if (cores > available)
            continue;
        SCOPED_TRACE (cores);
        const auto some = firstCores (cores);
        ASSERT_EQ (sched_setaffinity (0, sizeof (some), &some), 0);
        Virodad::HeadlessRender::EngineSet set;
        ASSERT_EQ (Virodad::HeadlessRender::loadProjectHeadless (project, rate, set), "");
        sched_setaffinity (0, sizeof (ownCpus), &ownCpus);
        EXPECT_EQ (set.engine.getRenderWorkerPool().getThreadCount(), cores - 1);
    }
}
