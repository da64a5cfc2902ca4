// Sample files with lying headers (and one that is a FIFO), loaded the way the program loads a project,
// in a child process whose address space is limited: a header that makes the
// load allocate what it declares would fail there with an uncaught bad_alloc.

#include "support/ChildRun.h"
#include "sync/StateMockFormat.h"
#include "sync/StateStoreProjectPersistence.h"

#include <gtest/gtest.h>

#include <sys/resource.h>
#include <sys/stat.h>

#include <fstream>

using namespace VirodadStore;

namespace
{
void putTag (juce::MemoryOutputStream& out, const char* tag)
{
    out.write (tag, 4);
}

// A PCM WAV header with the RIFF and data sizes given, then `audio`.
juce::MemoryBlock wavBytes (int channels, int bits, juce::uint32 riffSize, juce::uint32 dataSize,
                            const juce::MemoryBlock& audio)
{
    juce::MemoryOutputStream out;
    putTag (out, "RIFF");
    out.writeInt ((int)riffSize);
    putTag (out, "WAVE");
    putTag (out, "fmt ");
    out.writeInt (16);
    out.writeShort (1);
    out.writeShort ((short)channels);
    out.writeInt (44100);
    out.writeInt (44100 * channels * bits / 8);
    out.writeShort ((short)(channels * bits / 8));
    out.writeShort ((short)bits);
    putTag (out, "data");
    out.writeInt ((int)dataSize);
    out.write (audio.getData(), audio.getSize());
    return out.getMemoryBlock();
}

// One second of a 16-bit mono ramp, sample i = i % 1000.
juce::MemoryBlock rampSecond()
{
    juce::MemoryOutputStream out;
    for (int i = 0; i < 44100; ++i)
        out.writeShort ((short)(i % 1000));
    return out.getMemoryBlock();
}

struct HostileSample
{
    const char* file;
    juce::MemoryBlock bytes;
    int expectedFrames; // 0: a load issue instead
};

std::vector<HostileSample> hostileSamples()
{
    return {
        // What a recorder cut off leaves: both sizes at their maximum, one second written.
        {"cut_off.wav", wavBytes (1, 16, 0xffffffff, 0xffffffff, rampSecond()), 44100},
        // 108 bytes declaring 4 GB of 8-bit data.
        {"tiny.wav", wavBytes (1, 8, 100, 0xfffffff0, juce::MemoryBlock (64, true)), 64},
        // A thousand channels, two frames present.
        {"wide.wav", wavBytes (1000, 16, 0xffffffff, 0xfffffff0, juce::MemoryBlock (4000, true)), 2},
        // A header and nothing after it.
        {"empty.wav", wavBytes (2, 16, 36, 0xffffffff, {}), 0},
    };
}

juce::String projectText (const juce::File& folder)
{
    juce::String contents;
    int id = 907;
    for (const auto& s : hostileSamples())
    {
        const int slot = id - 907;
        contents << (contents.isEmpty() ? "" : ",") << "{\"id\":" << id++ << ",\"trackIndex\":0,\"type\":1,"
                 << "\"name\":\"" << s.file << "\",\"startBeat\":" << slot * 4 << ",\"lengthBeats\":2,"
                 << "\"sampleFilePath\":" << juce::JSON::toString (folder.getChildFile (s.file).getFullPathName())
                 << ",\"sampleRate\":44100,\"sampleLengthSeconds\":1,\"sampleLoaded\":true}";
    }
    // A FIFO named like a sample would block the load for ever.
    contents << ",{\"id\":940,\"trackIndex\":0,\"type\":1,\"name\":\"loop.wav\",\"startBeat\":40,\"lengthBeats\":2,"
             << "\"sampleFilePath\":" << juce::JSON::toString (folder.getChildFile ("loop.wav").getFullPathName()) << "}";
    return "{\"version\":1,\"global\":{\"bpm\":120},\"nextContentId\":950,"
           "\"tracks\":[{\"trackId\":3,\"index\":0,\"type\":1,\"name\":\"Takes\",\"contentIds\":[907,908,909,910,940]}],"
           "\"contents\":["
           + contents + "]}";
}

// Room for the program's own needs, far too little for what the headers declare.
void limitAddressSpace()
{
#if !defined(__SANITIZE_ADDRESS__) && !defined(__SANITIZE_THREAD__)
    std::ifstream statm ("/proc/self/statm");
    long long pages = 0;
    statm >> pages;
    const auto used = (rlim_t)pages * (rlim_t)::sysconf (_SC_PAGESIZE);
    const rlimit limit{used + ((rlim_t)1 << 30), RLIM_INFINITY};
    ASSERT_EQ (::setrlimit (RLIMIT_AS, &limit), 0);
#endif
}
} // namespace

TEST (HostileSampleChild, LoadsTheProject)
{
    const auto folderPath = juce::SystemStats::getEnvironmentVariable ("VIRODAD_TEST_HOSTILE_SAMPLES", {});
    if (folderPath.isEmpty())
        GTEST_SKIP() << "only as a child of SampleHeadersThatLieLoadWhatTheFileHolds";
    const juce::File folder (folderPath);

    juce::AudioPluginFormatManager formats;
    formats.addFormat (new SyncTest::StateMockFormat());
    HostAudioProcessor engine;
    AppState state;
    ProjectPersistence::LoadIssueList issues;
    limitAddressSpace();
    const auto result = StateStoreProjectPersistence::loadProject (folder.getChildFile ("takes.kelv"), state, engine,
                                                                   formats, &issues, {}, nullptr, true, true);
    ASSERT_TRUE (result.wasOk()) << result.getErrorMessage();

    auto* track = engine.getTrack (0);
    ASSERT_NE (track, nullptr);
    juce::StringArray failed;
    for (const auto& issue : issues)
        failed.add (issue.title);
    for (const auto& sample : hostileSamples())
    {
        const TrackContent* clip = nullptr;
        for (auto* c : track->contents)
            if (c != nullptr && c->name == sample.file)
                clip = c;
        ASSERT_NE (clip, nullptr) << sample.file;
        const bool reported = failed.contains ("Sample file not found or failed to load: " + juce::String (sample.file));
        if (sample.expectedFrames == 0)
        {
            EXPECT_FALSE (clip->sampleLoaded) << sample.file;
            EXPECT_TRUE (reported) << sample.file;
            continue;
        }
        EXPECT_FALSE (reported) << sample.file;
        EXPECT_TRUE (clip->sampleLoaded) << sample.file;
        EXPECT_EQ (clip->sourceAudio->getNumSamples(), sample.expectedFrames) << sample.file;
    }

    EXPECT_TRUE (failed.contains ("Sample file not found or failed to load: loop.wav"));

    // The cut-off take is read to its last written sample.
    const TrackContent* cut = nullptr;
    for (auto* c : track->contents)
        if (c != nullptr && c->name == "cut_off.wav")
            cut = c;
    ASSERT_NE (cut, nullptr);
    for (const int i : {0, 999, 1000, 44099})
        EXPECT_NEAR (cut->sourceAudio->getSample (0, i), (float)(i % 1000) / 32768.0f, 1.0e-6f) << i;
}

TEST (HostileSampleLoad, SampleHeadersThatLieLoadWhatTheFileHolds)
{
    const auto folder = juce::File::createTempFile ("hostile-samples");
    ASSERT_TRUE (folder.createDirectory());
    for (const auto& s : hostileSamples())
        ASSERT_TRUE (folder.getChildFile (s.file).replaceWithData (s.bytes.getData(), s.bytes.getSize()));
    ASSERT_EQ (folder.getChildFile ("tiny.wav").getSize(), 108);
    ASSERT_EQ (::mkfifo (folder.getChildFile ("loop.wav").getFullPathName().toRawUTF8(), 0600), 0);
    ASSERT_TRUE (folder.getChildFile ("takes.kelv").replaceWithText (projectText (folder)));

    juce::StringPairArray env;
    env.set ("VIRODAD_TEST_HOSTILE_SAMPLES", folder.getFullPathName());
    const auto self = juce::File::getSpecialLocation (juce::File::currentExecutableFile).getFullPathName();
    const auto exit = VirodadTest::runChild ({self, "--gtest_filter=HostileSampleChild.LoadsTheProject"}, 30000, env);
    folder.deleteRecursively();

    EXPECT_TRUE (exit.exited) << "signal " << exit.signal << "\n" << exit.output;
    EXPECT_EQ (exit.code, 0) << exit.output;
    EXPECT_TRUE (exit.output.contains ("[  PASSED  ] 1 test")) << exit.output;
}
