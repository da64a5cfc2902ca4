/*
 * Checks the test audio device with its bus, and the opening of audio at program start. The device
 * tests either run a device that calls a LoopbackCallback from its own thread, or drive an
 * AudioBus directly through configure, takeInput and appendOutput, where no timing is involved.
 * The startup tests use the AudioStartup fixture, which points HOME and the log at a temporary
 * folder. They leave a marker or set an environment switch, call startAudioDevice, then look at
 * the device manager and the log's text. The safe mode flag and the fake audio switch are shared
 * by the whole process, so the fixture resets them after each test.
 */
#include "Common/AppLog.h"
#include "app/audio/AudioDeviceStartup.h"
#include "app/audio/StartupMarkers.h"
#include "app/audio/TestAudioDevice.h"
#include "platform/AudioDeviceTypes.h"
#include "platform/ProcessMemory.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <thread>

namespace
{
using namespace Virodad;
using namespace Virodad::TestHostIo;

// Copies input channel 0 to every output and counts its blocks.
class LoopbackCallback final : public juce::AudioIODeviceCallback
{
public:
    void audioDeviceIOCallbackWithContext (const float* const* inputs, int numInputs, float* const* outputs,
                                           int numOutputs, int numSamples,
                                           const juce::AudioIODeviceCallbackContext&) override
    {
        // Without an input the outputs get a constant 0.25, so a running callback can still be
        // told from silence.
        for (int c = 0; c < numOutputs; ++c)
            for (int i = 0; i < numSamples; ++i)
                outputs[c][i] = numInputs > 0 ? inputs[0][i] : 0.25f;
        ++blocks;
    }
    void audioDeviceAboutToStart (juce::AudioIODevice*) override { ++starts; }
    void audioDeviceStopped() override { ++stops; }
    // Atomic because the device's thread counts while the test's thread polls.
    std::atomic<int> blocks{0}, starts{0}, stops{0};
};

TEST (TestAudioDevice, OpenSubstitutesDefaultsAndClampsChannels)
{
    auto bus = std::make_shared<AudioBus>();
    AudioIODeviceType type (bus);
    EXPECT_EQ (type.getDeviceNames(), juce::StringArray{"Virodad Test Audio Device"});
    EXPECT_EQ (type.createDevice ("Other", "Other"), nullptr);
    std::unique_ptr<juce::AudioIODevice> device (type.createDevice ("Virodad Test Audio Device", {}));
    ASSERT_NE (device, nullptr);
    // The bits of 15 ask for four inputs and those of 3 for two outputs; the inputs are cut to
    // two. Rate 0 and size 0 ask for the defaults, 48000 Hz and 128 samples.
    EXPECT_EQ (device->open (juce::BigInteger (15), juce::BigInteger (3), 0.0, 0), "");
    EXPECT_EQ (device->getCurrentSampleRate(), 48000.0);
    EXPECT_EQ (device->getCurrentBufferSizeSamples(), 128);
    const auto state = bus->getState();
    EXPECT_EQ (state.inputChannels, 2);
    EXPECT_EQ (state.outputChannels, 2);
    // The names cover more channels than can be opened together: index 7 still has one although
    // only two outputs are active.
    EXPECT_EQ (device->getOutputChannelNames()[7], "Out 8");
}

TEST (TestAudioDevice, SineInputIsPlayedThroughAndCaptured)
{
    auto bus = std::make_shared<AudioBus>();
    AudioIODevice device (bus);
    device.open (juce::BigInteger (3), juce::BigInteger (3), 48000.0, 128);

    bus->pushInputSine (1000.0, 0.25, 0.5f, -1); // 12000 samples per queue
    bus->pushInputSine (1000.0, 1.0, 0.5f, 5);    // no such channel: nothing

    LoopbackCallback callback;
    device.start (&callback);
    EXPECT_TRUE (bus->getState().running);
    // 94 blocks empty the queues; 32 more fill the newest 4096 samples with silence.
    for (int i = 0; i < 800 && bus->getState().blocksRendered < 130; ++i)
        std::this_thread::sleep_for (std::chrono::milliseconds (10));
    // Stopped before the counts are compared, so no further block can arrive between reading the
    // state and reading the capture.
    device.stop();
    EXPECT_EQ (callback.starts.load(), 1);
    EXPECT_EQ (callback.stops.load(), 1);
    EXPECT_FALSE (bus->getState().running);

    const auto state = bus->getState();
    ASSERT_GE (state.blocksRendered, 130);
    // Each block is a full 128 samples, so 130 blocks make 16640 captured samples.
    EXPECT_EQ (state.capturedSamples, state.blocksRendered * 128);
    // At 48 kHz a 1000 Hz sine has 48 samples a cycle, so sample 12 falls exactly on the crest and
    // the peak reaches the whole gain of 0.5.
    EXPECT_NEAR (state.peak, 0.5f, 1.0e-3f);

    const auto capture = bus->readCapture (1 << 20);
    ASSERT_EQ (capture.size(), 2u);
    EXPECT_EQ (capture[0].size(), 4096u); // the newest, at most 4096
    for (const float v : capture[0])
        EXPECT_EQ (v, 0.0f); // the sine ran out long ago
    // A negative count gives empty channels, not a missing channel list, so indexing channel 0
    // stays valid.
    EXPECT_TRUE (bus->readCapture (-1)[0].empty());

    bus->clearCapture();
    EXPECT_EQ (bus->getState().capturedSamples, 0);
    EXPECT_EQ (bus->getState().blocksRendered, 0);
}

TEST (TestAudioDevice, SineIsCutBelowNyquistAndStartsAtPhaseZero)
{
    AudioBus bus;
    bus.configure (48000.0, 128, 1, 1);
    // Three values are settled here: 30000 Hz is cut to 0.45 of the rate, 0.45 x 48000 = 21600 Hz,
    // gain 2 is cut to 1, and 0.001 s gives 48 samples.
    bus.pushInputSine (30000.0, 0.001, 2.0f, 0); // 48 samples at 21.6 kHz, gain 1
    juce::AudioBuffer<float> in (1, 64);
    bus.takeInput (in.getArrayOfWritePointers(), 1, 64);
    EXPECT_EQ (in.getSample (0, 0), 0.0f);
    // Sample 1 is 0.45 of a cycle in, sin (162 degrees) = 0.309. An uncut gain would give 0.618,
    // so this one value checks both the frequency and the gain.
    EXPECT_NEAR (in.getSample (0, 1), std::sin (2.0 * juce::MathConstants<double>::pi * 21600.0 / 48000.0), 1.0e-6);
    EXPECT_NE (in.getSample (0, 47), 0.0f);
    // The queue held samples 0 to 47; the rest of the 64 asked for is filled with silence.
    EXPECT_EQ (in.getSample (0, 48), 0.0f);
}

TEST (TestAudioDevice, CaptureKeepsTheNewestTwoMinutes)
{
    AudioBus bus;
    bus.configure (48000.0, 128, 0, 1);
    // Ten seconds a block: thirteen of them are 130 s, ten more than the capture holds, so the
    // count has to stop at the limit and not reach 6240000.
    std::vector<float> block (480000, 1.0f);
    const float* channels[] = {block.data()};
    for (int i = 0; i < 13; ++i)
        bus.appendOutput (channels, 1, (int)block.size());
    EXPECT_EQ (bus.getState().capturedSamples, (juce::int64)AudioBus::maxCaptureSamples);
}

// Blocks that straddle the ring's end come back whole and in order, and the
// levels cover every block since the last clear.
TEST (TestAudioDevice, CaptureReadsTheNewestSamplesInOrderAcrossTheRingsEnd)
{
    AudioBus bus;
    bus.configure (48000.0, 128, 0, 2);
    constexpr int blockSize = 1000; // no divisor of the ring's length
    std::vector<float> left (blockSize), right (blockSize);
    const float* channels[] = {left.data(), right.data()};
    // Three blocks more than the limit holds, so the oldest samples have been overwritten by the
    // time the capture is read.
    const auto blocks = (int)(AudioBus::maxCaptureSamples / blockSize) + 3;
    for (int b = 0; b < blocks; ++b)
    {
        for (int i = 0; i < blockSize; ++i)
        {
            // A ramp that repeats every 100000 samples gives neighbours different values, so a
            // read that is off by one sample fails. The right channel is the negative of the left,
            // which would expose swapped channels.
            left[(size_t)i] = (float)((b * blockSize + i) % 100000) / 100000.0f;
            right[(size_t)i] = -left[(size_t)i];
        }
        bus.appendOutput (channels, 2, blockSize);
    }
    const auto last = bus.readCapture (4096);
    ASSERT_EQ (last.size(), 2u);
    ASSERT_EQ (last[0].size(), 4096u);
    const auto total = (juce::int64)blocks * blockSize;
    for (size_t i = 0; i < 4096; ++i)
    {
        // The index in the whole stream, counted from the first append: the first sample returned
        // is number total - 4096.
        const auto index = total - 4096 + (juce::int64)i;
        ASSERT_FLOAT_EQ (last[0][i], (float)(index % 100000) / 100000.0f) << i;
        ASSERT_FLOAT_EQ (last[1][i], -last[0][i]) << i;
    }
    auto state = bus.getState();
    EXPECT_EQ (state.capturedSamples, (juce::int64)AudioBus::maxCaptureSamples);
    EXPECT_NEAR (state.peak, 0.99999f, 1.0e-5f);
    // A ramp from 0 to 1 has a mean square of 1/3, and the negated right channel has the same. The
    // tolerance leaves room for the ramp that is cut short.
    EXPECT_NEAR (state.rms, std::sqrt (1.0f / 3.0f), 5.0e-3f); // a sawtooth, a part period at the end

    bus.clearCapture();
    state = bus.getState();
    EXPECT_EQ (state.capturedSamples, 0);
    EXPECT_EQ (state.peak, 0.0f);
    EXPECT_TRUE (bus.readCapture (4096)[0].empty());
}

// A stopped program renders silence: a minute of it touches none of the
// capture's memory (two channels of it are 23 MB), and silence between sound
// reads back exactly, across the stretches the ring is kept in and its end.
TEST (TestAudioDevice, SilenceTouchesNoCaptureMemoryAndReadsBackAsItCame)
{
    AudioBus bus;
    bus.configure (48000.0, 128, 0, 2);
    std::vector<float> left (128, 0.0f), right (128, 0.0f);
    const float* channels[] = {left.data(), right.data()};
    // One block goes in before the measurement, so whatever a first append sets up is already part
    // of `before`.
    bus.appendOutput (channels, 2, 128);
    const double before = processWorkingSetMb();
    for (int b = 0; b < 60 * 48000 / 128; ++b)
        bus.appendOutput (channels, 2, 128);
    EXPECT_LT (processWorkingSetMb() - before, 4.0) << "a silent minute filled the capture's pages";
    // Silence still counts as captured: 22500 blocks of 128 in the loop and the one before it make
    // 2880128 samples.
    EXPECT_EQ (bus.getState().capturedSamples, 60 * 48000 + 128);
    for (const auto& channel : bus.readCapture (4096))
        for (const float v : channel)
            ASSERT_EQ (v, 0.0f);

    // Sound, silence and a negative zero in turn, blocks of 1000 (no divisor of a stretch),
    // until the ring wrapped: the newest samples come back as they were appended.
    bus.clearCapture();
    constexpr int blockSize = 1000;
    std::vector<float> l (blockSize), r (blockSize);
    const float* pair[] = {l.data(), r.data()};
    // Gives the sample for any stream index, so the writing loop and the check share one rule.
    // Index 1954 lies in block 1, which is silent, and is 2 x 977, so it is -0.0f; index 2005 lies
    // in block 2 and gives 0.005 + 0.001 = 0.006. The added 0.001 keeps sounding blocks free of
    // zeros, and as 977 is less than 1000, each silent block has at least one negative zero.
    auto sampleAt = [] (juce::int64 index)
    {
        const auto block = index / blockSize;
        if (block % 3 == 1)
            return index % 977 == 0 ? -0.0f : 0.0f;
        return block % 7 == 0 ? 0.0f : (float)(index % 1000) / 1000.0f + 0.001f;
    };
    const auto blocks = (juce::int64)(AudioBus::maxCaptureSamples / blockSize) + 5;
    for (juce::int64 b = 0; b < blocks; ++b)
    {
        for (int i = 0; i < blockSize; ++i)
        {
            l[(size_t)i] = sampleAt (b * blockSize + i);
            r[(size_t)i] = -l[(size_t)i];
        }
        bus.appendOutput (pair, 2, blockSize);
    }
    // 4096 samples are four whole blocks and 96 samples of a fifth, enough to include both a
    // silent block and a sounding one wherever the stream ends.
    const auto last = bus.readCapture (4096);
    ASSERT_EQ (last.size(), 2u);
    ASSERT_EQ (last[0].size(), 4096u);
    const auto total = blocks * blockSize;
    for (size_t i = 0; i < 4096; ++i)
    {
        const auto expected = sampleAt (total - 4096 + (juce::int64)i);
        ASSERT_EQ (last[0][i], expected) << i;
        // -0.0f compares equal to 0.0f, so the line above cannot notice a lost sign; only the sign
        // bit shows it.
        ASSERT_EQ (std::signbit (last[0][i]), std::signbit (expected)) << i;
        ASSERT_EQ (last[1][i], -expected) << i;
    }
}

//==============================================================================
// The process's home moves to a folder of the test's own, so the markers and
// the log land there.
class AudioStartup : public ::testing::Test
{
protected:
    // The order of these fields matters, since each initialiser uses those above it: homeName
    // supplies an unused path, home is that path and log lies inside it. previousHome is read at
    // construction, before SetUp changes HOME.
    juce::TemporaryFile homeName;
    juce::File home = homeName.getFile();
    juce::String previousHome = juce::SystemStats::getEnvironmentVariable ("HOME", {});
    juce::File log = home.getChildFile ("log.txt");

    void SetUp() override
    {
        home.createDirectory();
        setenv ("HOME", home.getFullPathName().toRawUTF8(), 1);
        // If set, this variable names the configuration folder itself, and the markers could land
        // outside the test's home.
        unsetenv ("XDG_CONFIG_HOME");
        AppLog::setLogFile (log);
        audioSafeModeActive = false;
    }
    void TearDown() override
    {
        setenv ("HOME", previousHome.toRawUTF8(), 1);
        audioSafeModeActive = false;
        TestHostIo::setFakeAudioEnabled (false);
        home.deleteRecursively();
    }
};

// Settings saved with a Windows type name must still lead to a type that exists here: the Windows
// Audio family and DirectSound go to ALSA, ASIO goes to JACK, and names already registered come
// back unchanged.
TEST (AudioDeviceTypes, StoredWindowsTypeNamesFindTheTypesThatStandInForThem)
{
    const std::pair<const char*, const char*> cases[] = {
        {"Windows Audio", "ALSA"},     {"Windows Audio (Exclusive Mode)", "ALSA"}, {"WASAPI(shared)", "ALSA"},
        {"DirectSound", "ALSA"},       {"ASIO", "JACK"},                           {"ALSA", "ALSA"},
        {"JACK", "JACK"},              {"Virodad Test Audio", "Virodad Test Audio"}, {"", ""}};
    for (const auto& [stored, registered] : cases)
        EXPECT_EQ (platform::registeredDeviceTypeName (stored), registered) << stored;
}

TEST_F (AudioStartup, ALeftoverMarkerMeansSafeModeAndNoDeviceOpen)
{
    // An assertion and not an expectation: if HOME had no effect, the test ends here, before it
    // writes a marker into the user's own folder.
    ASSERT_TRUE (audioSafeModeMarkerFile().isAChildOf (home));
    markAudioDeviceOpenInProgress(); // as a run that died inside the open leaves it
    EXPECT_EQ (audioSafeModeMarkerFile().loadFileAsString(), "audio device open in progress");

    LoopbackCallback player;
    auto result = startAudioDevice (false, player);
    EXPECT_TRUE (audioSafeModeActive);
    EXPECT_EQ (result.deviceManager->getCurrentAudioDevice(), nullptr);
    // Staying without a device in safe mode is a chosen outcome, so no error text is returned; the
    // log gives the reason.
    EXPECT_EQ (result.deviceError, "");
    const auto text = log.loadFileAsString();
    EXPECT_TRUE (text.contains ("[STARTUP] *** AUDIO SAFE MODE active"));
    EXPECT_TRUE (text.contains ("[STARTUP] NOT opening any audio device (audio safe mode); starting with audio disabled"));
    EXPECT_TRUE (text.contains ("[STARTUP] device type 'DirectSound' - not available in this build (null)"));
    // The log keeps the Windows name and puts the registered one in brackets, while the device
    // manager's list checked below has only the registered names.
    EXPECT_TRUE (text.contains ("[STARTUP] + created device type 'WASAPI(shared)' [ALSA]"));
    // Listed under the names a Linux user knows.
    juce::StringArray types;
    for (auto* type : result.deviceManager->getAvailableDeviceTypes())
        types.add (type->getTypeName());
    EXPECT_EQ (types[0], "ALSA");
    for (const auto* windowsName : {"Windows Audio", "ASIO", "DirectSound", "WASAPI(shared)"})
        EXPECT_FALSE (types.contains (windowsName)) << windowsName;

    // The saved set-up is not restored either.
    juce::XmlElement setup ("DEVICESETUP");
    // Skipping also returns an empty text, the same as no error, so only the log line that follows
    // proves that nothing was restored.
    EXPECT_EQ (restoreSavedDeviceSetup (*result.deviceManager, &setup), "");
    EXPECT_TRUE (log.loadFileAsString().contains ("[Settings] AUDIO SAFE MODE: skipping saved DEVICESETUP restore"));
    result.deviceManager->removeAudioCallback (&player);
}

TEST_F (AudioStartup, TheTestDeviceOpensEvenInSafeModeAndPlays)
{
    // The same marker that keeps devices closed in the test above; passing true to
    // startAudioDevice opens the test device in spite of it.
    markAudioDeviceOpenInProgress();
    // Declared before result and so destroyed after it: the callback outlives the object that
    // holds the device manager.
    LoopbackCallback player;
    auto result = startAudioDevice (true, player);
    EXPECT_TRUE (TestHostIo::isFakeAudioEnabled());
    auto* device = result.deviceManager->getCurrentAudioDevice();
    ASSERT_NE (device, nullptr) << result.deviceError;
    EXPECT_EQ (device->getName(), "Virodad Test Audio Device");
    EXPECT_EQ (device->getCurrentSampleRate(), 48000.0);
    // Waits at most 200 x 10 ms = 2 s. Five blocks of 128 samples at 48 kHz last about 13 ms, so a
    // working device ends the loop early.
    for (int i = 0; i < 200 && player.blocks < 5; ++i)
        std::this_thread::sleep_for (std::chrono::milliseconds (10));
    EXPECT_GE (player.blocks.load(), 5);
    result.deviceManager->removeAudioCallback (&player);
    result.deviceManager->closeAudioDevice();
}

// The marker and the switch each forbid opening a device; when both are present the log must give
// the switch as the reason.
TEST_F (AudioStartup, TheNoDeviceSwitchIsNamedBeforeSafeMode)
{
    markAudioDeviceOpenInProgress();
    setenv ("VIRODAD_NO_AUDIO_DEVICE", "yes", 1);
    setenv ("VIRODAD_SKIP_ASIO", "Yes", 1);
    LoopbackCallback player;
    auto result = startAudioDevice (false, player);
    // Cleared as soon as startAudioDevice has read them, so that later tests in this process do
    // not inherit the switches.
    unsetenv ("VIRODAD_NO_AUDIO_DEVICE");
    unsetenv ("VIRODAD_SKIP_ASIO");
    EXPECT_EQ (result.deviceManager->getCurrentAudioDevice(), nullptr);
    const auto text = log.loadFileAsString();
    EXPECT_TRUE (text.contains ("[STARTUP] NOT opening any audio device (VIRODAD_NO_AUDIO_DEVICE); starting with audio disabled"));
    EXPECT_TRUE (text.contains ("[STARTUP] ASIO enumeration SKIPPED (VIRODAD_SKIP_ASIO set)"));
    // A skipped type is not even tried, so it gets neither a created line nor a not-available
    // line.
    EXPECT_FALSE (text.contains ("device type 'ASIO'"));
    result.deviceManager->removeAudioCallback (&player);
}

TEST_F (AudioStartup, EnvironmentSwitchesReadOnlyTheOnWords)
{
    // Case and surrounding blanks do not matter, but the word does: " Yes " is on, while 2 is off
    // although it is a number other than zero.
    for (const auto& [value, on] : std::vector<std::pair<const char*, bool>>{
             {"1", true}, {" Yes ", true}, {"ON", true}, {"true", true}, {"2", false}, {"", false}, {"off", false}})
    {
        setenv ("VIRODAD_SKIP_ASIO", value, 1);
        EXPECT_EQ (isEnvironmentSwitchOn ("VIRODAD_SKIP_ASIO"), on) << value;
    }
    unsetenv ("VIRODAD_SKIP_ASIO");
}
} // namespace

namespace
{
using namespace Virodad::TestHostIo;

// The levels are those of the samples the capture still holds: a loud start
// that two minutes of quieter output pushed out no longer counts.
TEST (TestAudioDevice, LevelsCoverOnlyTheSamplesTheCaptureHolds)
{
    AudioBus bus;
    bus.configure (48000.0, 128, 0, 2);
    std::vector<float> loud (1000, 1.0f), quiet (480000, 0.5f), silent (480000, 0.0f);
    // Both channels point at the same data, so peak and mean square are exactly those of one loud
    // channel.
    const float* loudBlock[] = {loud.data(), loud.data()};
    bus.appendOutput (loudBlock, 2, (int) loud.size());
    auto state = bus.getState();
    EXPECT_FLOAT_EQ (state.peak, 1.0f);
    EXPECT_NEAR (state.rms, 1.0f, 1.0e-6f);

    const float* quietBlock[] = {quiet.data(), silent.data()};
    // Twelve blocks of 480000 are 5760000 samples, two minutes at 48 kHz, just enough to push out
    // all 1000 loud samples.
    for (int i = 0; i < 12; ++i)
        bus.appendOutput (quietBlock, 2, (int) quiet.size());
    state = bus.getState();
    EXPECT_EQ (state.capturedSamples, (juce::int64) AudioBus::maxCaptureSamples);
    EXPECT_FLOAT_EQ (state.peak, 0.5f) << "the loud start has left the capture";
    // Left holds 0.5 throughout, right silence: the mean square is 0.125.
    EXPECT_NEAR (state.rms, std::sqrt (0.125f), 1.0e-5f);

    bus.clearCapture();
    // With only 100 samples held, the mean must be taken over those 100; dividing by the capture's
    // full length would bring the level close to zero.
    bus.appendOutput (quietBlock, 2, 100);
    state = bus.getState();
    EXPECT_FLOAT_EQ (state.peak, 0.5f);
    EXPECT_NEAR (state.rms, std::sqrt (0.125f), 1.0e-5f);
}
} // namespace
