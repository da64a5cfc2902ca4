/*
 * Runs the ambient engine on short sine recordings written to a temporary folder, so theme search,
 * background loading, playback and state can be checked without real content. A theme change
 * starts a loader thread, which publishes a sample set through the shared loader state; a later
 * render call takes it up and hands the old set back to be freed by the message thread. Most
 * playing tests therefore wait on the loader before they render. The folder is built anew for each
 * test and deleted after it.
 */
#include "EngineRenderHelpers.h"

#include "instruments/ambient/AmbientInstrumentEngine.h"

#include <juce_audio_formats/juce_audio_formats.h>

#include <gtest/gtest.h>

#include <thread>

using namespace VirodadTest;

namespace
{
// Writes the same half-scale sine to every channel as 16-bit audio. The path must be new, since
// juce::FileOutputStream appends to an existing file. The writer owns the stream and completes the
// file when it goes out of scope, so the file can be read once this returns.
void writeWav (const juce::File& file, int channels, double rate, int length, float frequency)
{
    file.getParentDirectory().createDirectory();
    juce::AudioBuffer<float> b (channels, length);
    for (int c = 0; c < channels; ++c)
        for (int i = 0; i < length; ++i)
            b.setSample (c, i, 0.5f * std::sin (2.0f * juce::MathConstants<float>::pi * frequency * (float)i / (float)rate));
    juce::WavAudioFormat wav;
    std::unique_ptr<juce::AudioFormatWriter> writer (
        wav.createWriterFor (new juce::FileOutputStream (file), rate, (unsigned)channels, 16, {}, 0));
    writer->writeFromAudioSampleBuffer (b, 0, length);
}

// An installation folder with Resources/ambient/<theme> folders, handed to the engine as its install path.
struct Ambient : ::testing::Test
{
    // Supplies only a unique path; SetUp makes a folder there, and TearDown removes it with its
    // contents.
    juce::TemporaryFile temp;
    juce::File root;
    SfzSearchRoots roots;

    void SetUp() override
    {
        root = temp.getFile();
        root.createDirectory();
        roots.installPath = root.getFullPathName();
        // This is the line that lets the themes be found. The search climbs from the program
        // folder, which need not exist, and its parent is root; the install path alone finds
        // nothing, as ThemesComeFromTheInstallationOnly shows.
        roots.executableFolder = root.getChildFile ("no-such-program-folder");
        // The one stereo 48 kHz file, so loading it at 44100 Hz needs both a mixdown and a
        // resample.
        writeWav (themeFile (0, "surf.wav"), 2, 48000.0, 48000, 220.0f);
        writeWav (themeFile (0, "wind.wav"), 1, 44100.0, 22050, 330.0f);
        writeWav (themeFile (1, "birds.wav"), 1, 44100.0, 22050, 440.0f);
        writeWav (themeFile (2, "bell.wav"), 1, 44100.0, 22050, 550.0f);
        writeWav (themeFile (3, "rain.wav"), 1, 44100.0, 22050, 660.0f);
        themeFile (4, "x").getParentDirectory().createDirectory(); // rainforest: empty
    }
    void TearDown() override { root.deleteRecursively(); }
    juce::File themeFile (int theme, const char* name)
    {
        return root.getChildFile ("Resources/ambient").getChildFile (AmbientInstrumentEngine::themeFolderNames[theme]).getChildFile (name);
    }

    // Polls for up to 500 x 10 ms, about 5 s, then tests once more, so a condition met during the
    // last sleep still counts.
    static bool waitFor (const std::function<bool()>& done)
    {
        for (int i = 0; i < 500 && !done(); ++i)
            std::this_thread::sleep_for (std::chrono::milliseconds (10));
        return done();
    }

    static juce::AudioBuffer<float> play (AmbientInstrumentEngine& e, int total, const std::vector<TimedEvent>& events = {})
    {
        // Blocks of 512 match the size the tests pass to prepare.
        return renderBlocks (e, total, events, 512);
    }
};
} // namespace

TEST_F (Ambient, StateDefaultsAndOlderGain)
{
    AmbientInstrumentEngine e;
    e.setThemeSearchRoots (roots);
    auto s = e.getState();
    EXPECT_EQ ((int)s["theme"], 0);
    EXPECT_EQ ((int)s["objectCount"], 10);
    EXPECT_NEAR ((double)s["masterGain"], 0.7, 0.001);
    // 20 x log10(0.7) is -3.0982: the linear gain and the decibel value describe one setting.
    EXPECT_NEAR ((double)s["masterGainDb"], -3.0982, 1e-4);
    EXPECT_FALSE ((bool)s["alwaysPlay"]);
    // The older linear gain is turned into decibels, 0.5 to -6.02, and values out of range are
    // held to the nearest limit: theme 7 to 4, 99 objects to 24, reverb -2 to 0.
    e.setState (juce::JSON::parse (R"({"masterGain": 0.5, "theme": 7, "objectCount": 99, "reverb": -2})"));
    s = e.getState();
    EXPECT_NEAR ((double)s["masterGainDb"], -6.0206, 1e-3);
    EXPECT_EQ ((int)s["theme"], 4);
    EXPECT_EQ ((int)s["objectCount"], 24);
    EXPECT_EQ ((double)s["reverb"], 0.0);
    // Zero has no logarithm, so it becomes the -100 dB floor, which must read back as a gain of
    // exactly 0.
    e.setState (juce::JSON::parse (R"({"masterGain": 0})"));
    EXPECT_EQ ((double)e.getState()["masterGainDb"], -100.0);
    EXPECT_EQ ((double)e.getState()["masterGain"], 0.0);
    // An older gain above the fader's top is held to it, so a written state reads back the same.
    e.setState (juce::JSON::parse (R"({"masterGain": 45})"));
    EXPECT_FLOAT_EQ ((float)(double)e.getState()["masterGainDb"], 6.0f);
    AmbientInstrumentEngine again;
    again.setState (juce::JSON::parse (juce::JSON::toString (e.getState())));
    EXPECT_EQ (juce::JSON::toString (again.getState()), juce::JSON::toString (e.getState()));
    // Puts the gain at a value far from the default, so a reset caused by the array on the next
    // line would show.
    e.setState (juce::JSON::parse (R"({"masterGain": 0})"));
    e.setState (juce::JSON::parse ("[1]")); // not an object: nothing changes
    EXPECT_EQ ((double)e.getState()["masterGainDb"], -100.0);
    EXPECT_EQ (e.getModulationTargets().size(), 9u);
    EXPECT_EQ (e.getModulationTargets()[8].id, "gain");
}

TEST_F (Ambient, LoadsAThemeResampledToOneChannelAndReportsMissingOnes)
{
    // Calling the load function directly runs it on this thread, so its results can be read as
    // soon as it returns. The second argument has to equal the state's generation for anything to
    // be published.
    auto loader = std::make_shared<AmbientInstrumentEngine::LoaderState>();
    loader->generation = 1;
    AmbientInstrumentEngine::loadThemeSamples (loader, 1, 0, 44100, roots);
    ASSERT_TRUE (loader->ready.load());
    auto* set = loader->pending.load();
    ASSERT_NE (set, nullptr);
    ASSERT_EQ (set->samples.size(), 2u);
    const auto& surf = set->samples[0];
    EXPECT_EQ (surf.name, "surf");
    EXPECT_EQ (surf.audio.getNumChannels(), 1);
    // One second at 48000 Hz must still be one second after resampling, 44100 samples.
    EXPECT_EQ (surf.audio.getNumSamples(), (int)std::lround (48000 * 44100.0 / 48000.0));
    EXPECT_EQ (surf.sampleRate, 44100);

    // A fresh state accepts generation 0. The same state then serves three failures in turn,
    // folder empty, folder gone and file undecodable, and each must replace the message before it.
    auto empty = std::make_shared<AmbientInstrumentEngine::LoaderState>();
    AmbientInstrumentEngine::loadThemeSamples (empty, 0, 4, 44100, roots);
    EXPECT_TRUE (empty->failed.load());
    EXPECT_EQ (empty->getMessage(), "Ambient theme \"Rainforest\" has no audio files in Resources/ambient/rainforest.");
    themeFile (4, "x").getParentDirectory().deleteRecursively();
    AmbientInstrumentEngine::loadThemeSamples (empty, 0, 4, 44100, roots);
    EXPECT_EQ (empty->getMessage(), "Ambient files missing for theme \"Rainforest\". Expected Resources/ambient/rainforest.");
    themeFile (4, "broken.wav").getParentDirectory().createDirectory();
    themeFile (4, "broken.wav").replaceWithText ("not audio");
    AmbientInstrumentEngine::loadThemeSamples (empty, 0, 4, 44100, roots);
    EXPECT_EQ (empty->getMessage(), "Ambient theme \"Rainforest\" files could not be decoded.");

    // A stale request (its generation has moved on) publishes nothing.
    auto stale = std::make_shared<AmbientInstrumentEngine::LoaderState>();
    // The state is at 5 while the load carries 4, as if a newer theme had been chosen meanwhile.
    stale->generation = 5;
    AmbientInstrumentEngine::loadThemeSamples (stale, 4, 1, 44100, roots);
    EXPECT_FALSE (stale->ready.load());
    EXPECT_EQ (stale->pending.load(), nullptr);
}

TEST_F (Ambient, ThemesComeFromTheInstallationOnly)
{
    const auto besideRoot = root.getChildFile ("Resources/ambient/beach");
    juce::TemporaryFile otherTemp;
    const auto install = otherTemp.getFile();
    writeWav (install.getChildFile ("Resources/ambient/beach/shore.wav"), 1, 44100.0, 100, 220.0f);

    // A working folder holding themes supplies nothing.
    const auto previous = juce::File::getCurrentWorkingDirectory();
    // The working folder belongs to the whole process, so it has to be put back before TearDown
    // deletes root.
    ASSERT_TRUE (root.setAsCurrentWorkingDirectory());
    struct Case
    {
        const char* what;
        juce::String installPath;
        juce::File executableFolder, expected;
    };
    const Case cases[] = {
        {"an install path is not searched", install.getFullPathName(), root.getChildFile ("bin"), besideRoot},
        {"beside the program", {}, root, besideRoot},
        {"four folders up", {}, root.getChildFile ("a/b/c/d"), besideRoot},
        {"nine folders up, the tenth base", {}, root.getChildFile ("a/b/c/d/e/f/g/h/i"), besideRoot},
        {"ten folders up is too far", {}, root.getChildFile ("a/b/c/d/e/f/g/h/i/j"), {}},
        {"only the install path has them", install.getFullPathName(), {}, {}},
        {"nothing configured: only the working folder has them", {}, {}, {}},
    };
    // The program folder is the first base and each parent the next, ten in all, so nine steps up
    // still reach root and ten do not. EXPECT rather than ASSERT keeps the loop going, so the
    // working folder is restored even after a failure.
    for (const auto& c : cases)
    {
        SfzSearchRoots r;
        r.installPath = c.installPath;
        r.executableFolder = c.executableFolder;
        EXPECT_EQ (AmbientInstrumentEngine::findThemeFolder (0, r), c.expected) << c.what;
    }
    previous.setAsCurrentWorkingDirectory();
    // This folder lies outside root, where TearDown does not reach.
    install.deleteRecursively();
}

TEST_F (Ambient, DestroyingTheEngineMidLoadStopsAndJoinsItsLoaders)
{
    // Long recordings, so the loads are still decoding when the engine goes.
    for (const char* name : {"long1.wav", "long2.wav", "long3.wav"})
        writeWav (themeFile (1, name), 2, 48000.0, 48000 * 40, 440.0f);
    // A weak pointer, so that watching the state does not itself keep it alive.
    std::weak_ptr<const AmbientInstrumentEngine::LoaderState> watch;
    double destroyMs = 0;
    {
        auto e = std::make_unique<AmbientInstrumentEngine>();
        e->setThemeSearchRoots (roots);
        e->prepare (44100.0, 512);
        // Three quick switches leave overtaken loads behind, and destruction has to deal with
        // those as well as the latest.
        e->setTheme (1);
        e->setTheme (2);
        e->setTheme (1);
        watch = e->watchLoaderState();
        EXPECT_GE (e->getRunningLoaderCount(), 1);
        const auto start = juce::Time::getMillisecondCounterHiRes();
        // The destructor runs here. Staying under 500 ms means the loads are broken off, not
        // decoded to the end of three 40 s stereo files.
        e.reset();
        destroyMs = juce::Time::getMillisecondCounterHiRes() - start;
    }
    EXPECT_TRUE (watch.expired()); // no loader thread holds the shared state any more
    EXPECT_LT (destroyMs, 500.0);

    // Finished loaders are joined on the message thread, so none accumulate.
    AmbientInstrumentEngine e;
    e.setThemeSearchRoots (roots);
    e.prepare (44100.0, 512);
    e.setTheme (2);
    // Waits for the count to fall to zero, not just for the samples, because a loader can have
    // published its set and still be counted.
    ASSERT_TRUE (waitFor ([&] { return e.getRunningLoaderCount() == 0; }));
    EXPECT_FALSE (e.getLoader().failed.load());
}

TEST_F (Ambient, QuickThemeSwitchesPublishOnlyTheLastAndSetsRetireOnTheMessageThread)
{
    AmbientInstrumentEngine e;
    e.setThemeSearchRoots (roots);
    e.prepare (44100.0, 512);
    e.setTheme (1);
    e.setTheme (2);
    e.setTheme (3);
    ASSERT_TRUE (waitFor ([&] { return !e.getLoader().loading.load(); }));
    // A finished load only takes effect during a render, so one block is played before the theme
    // is read.
    play (e, 512);
    EXPECT_EQ (e.getLoadedTheme(), 3);

    // A set the message thread has not collected yet keeps the next one waiting, so the audio
    // thread never has to free one.
    auto& loader = e.getLoaderState();
    // Fills the retired slot with a set nobody has collected. exchange gives back the previous
    // pointer, which this test then owns and must delete.
    delete loader.retired.exchange (new AmbientInstrumentEngine::SampleSet());
    auto* next = new AmbientInstrumentEngine::SampleSet();
    next->theme = 1;
    next->samples.resize (1);
    next->samples[0].audio.setSize (1, 1000);
    next->samples[0].audio.clear();
    delete loader.pending.exchange (next);
    // Set last: the flag tells render that pending holds a set, so the pointer must be in place
    // first.
    loader.ready = true;
    play (e, 512);
    EXPECT_EQ (e.getLoadedTheme(), 3);
    // Emptying the retired slot gives the next render room to put theme 3's set there and take up
    // the waiting one.
    e.collectRetiredSampleSets();
    play (e, 512);
    EXPECT_EQ (e.getLoadedTheme(), 1);
    EXPECT_EQ (e.getLoadedSampleCount(), 1);
    EXPECT_NE (loader.retired.load(), nullptr); // theme 3's set, for the message thread
    e.collectRetiredSampleSets();
    EXPECT_EQ (loader.retired.load(), nullptr);
}

TEST_F (Ambient, PlaysWithNotesOrAlwaysAndFallsToDigitalSilence)
{
    AmbientInstrumentEngine e;
    e.setThemeSearchRoots (roots);
    // No pauses between sounds, so the level checks do not depend on where a gap happens to fall.
    e.setState (juce::JSON::parse (R"({"objectCount": 6, "silenceBetween": 0})"));
    e.prepare (44100.0, 512);
    ASSERT_TRUE (waitFor ([&] { return e.getLoader().ready.load(); }));
    auto out = play (e, 44100, {{0, on (60, 100)}});
    // Only the second half second is measured, which leaves the onset out.
    EXPECT_GT (out.getRMSLevel (0, 22050, 22050), 0.001f);
    EXPECT_GT (out.getRMSLevel (1, 22050, 22050), 0.001f);
    for (int i = 0; i < out.getNumSamples(); ++i)
        ASSERT_TRUE (std::isfinite (out.getSample (0, i)) && std::abs (out.getSample (0, i)) <= 1.0f);

    play (e, 512, {{0, off (60)}});
    // Four seconds let everything still sounding die away; after that the output must be exactly
    // zero, not merely quiet.
    play (e, 44100 * 4);
    EXPECT_EQ (play (e, 4096).getMagnitude (0, 0, 4096), 0.0f);

    e.alwaysPlay = true;
    EXPECT_TRUE (e.playsWithoutNotes());
    EXPECT_GT (play (e, 22050).getRMSLevel (0, 11025, 11025), 0.001f);

    // A mono buffer stays silent; a block longer than prepared goes in pieces.
    juce::AudioBuffer<float> mono (1, 512);
    // Cleared first, so any sample render writes to the mono buffer would show.
    mono.clear();
    juce::MidiBuffer none;
    e.render (mono, none);
    EXPECT_EQ (mono.getMagnitude (0, 0, 512), 0.0f);
    EXPECT_GT (play (e, 4096).getRMSLevel (0, 0, 4096), 0.0f);
    // 3000 samples against a prepared 512 make five full pieces and one of 440.
    juce::AudioBuffer<float> longBlock (2, 3000);
    longBlock.clear();
    {
        // The checker's scope holds just the render and the reading of its counts, so allocations
        // made by the test's own setup are not charged to the engine.
        RealtimeChecker checker;
        e.render (longBlock, none);
        EXPECT_TRUE (checker.counts().clean()) << describe (checker.counts());
    }
    EXPECT_GT (longBlock.getRMSLevel (0, 0, 3000), 0.0f);
}

TEST_F (Ambient, SceneObjectsOrbitWithinTheirRadius)
{
    AmbientInstrumentEngine e;
    e.setThemeSearchRoots (roots);
    e.setState (juce::JSON::parse (R"({"objectCount": 24, "motionRadius": 10, "motionSpeed": 3})"));
    e.prepare (44100.0, 512);
    play (e, 44100);
    // Room for 24 dots, the highest objectCount that setState lets through.
    AmbientInstrumentEngine::DotState dots[24];
    const int n = e.getScene().copyDisplay (dots);
    ASSERT_EQ (n, 24);
    for (int i = 0; i < n; ++i)
    {
        const float r = std::sqrt (dots[i].x * dots[i].x + dots[i].z * dots[i].z);
        // With a radius of 10 the bound is 1.55 x 10 + 0.56 = 16.06. Height is left out; only x
        // and z count.
        EXPECT_LE (r, (1.0f + 0.55f) * 10.0f + 0.56f);
        EXPECT_GE (dots[i].glow, 0.0f);
        EXPECT_LE (dots[i].glow, 1.0f);
    }
}

TEST_F (Ambient, AnOfflineRenderWaitsForTheThemeFromItsFirstBlock)
{
    AmbientInstrumentEngine e;
    e.setThemeSearchRoots (roots);
    e.setState (juce::JSON::parse (R"({"alwaysPlay": true, "silenceBetween": 0, "theme": 1})"));
    // Set before prepare, and no waitFor follows: the first render itself has to hold until the
    // theme is loaded.
    e.setNonRealtime (true);
    e.prepare (44100.0, 512);
    juce::AudioBuffer<float> block (2, 512);
    block.clear();
    juce::MidiBuffer none;
    e.syncParameters();
    e.render (block, none);
    EXPECT_EQ (e.getLoadedTheme(), 1);
    EXPECT_GT (block.getMagnitude (0, 0, 512), 0.0f);
}
