#include "ShellMaker.h"
#include "app/audio/AudioDeviceStartup.h"
#include "app/audio/TestAudioDevice.h"
#include "remote/server/TlsCredentials.h"
#include "shell/AppShell.h"
#include "support/MessagePump.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>

// The running program on the test sound card, driven only by control
// commands: what a test client feeds in and reads back is what the engine
// recorded and played.
namespace
{
using VirodadTest::pumpMessages;
using VirodadTest::pumpMessagesUntil;

class ShellAudioHarness : public VirodadTest::ShellHomeFixture
{
protected:
    HostAudioProcessor engine;
    juce::AudioProcessorPlayer player;
    Virodad::AudioDeviceStartupResult audio;
    std::unique_ptr<AppShell> shell;
    bool fakeAudioBefore = false;

    void startShell (int port = 5555, bool remote = false)
    {
        ShellHomeFixture::SetUp();
        fakeAudioBefore = Virodad::TestHostIo::isFakeAudioEnabled();
        Virodad::TestHostIo::setFakeAudioEnabled (true);
        audio = Virodad::startAudioDevice (true, player);
        ASSERT_NE (audio.deviceManager, nullptr);
        player.setProcessor (&engine);
        shell = VirodadTest::makeShell (engine, *audio.deviceManager, true, Virodad::GpuStartupOverride::none, {}, {}, {},
                                        port, remote);
        shell->setSize (1000, 700);
    }

    void SetUp() override {}

    void TearDown() override
    {
        shell.reset();
        pumpMessages (20);
        if (audio.deviceManager != nullptr)
        {
            audio.deviceManager->removeAudioCallback (&player);
            audio.deviceManager->closeAudioDevice();
        }
        player.setProcessor (nullptr);
        audio = Virodad::AudioDeviceStartupResult {};
        Virodad::TestHostIo::setFakeAudioEnabled (fakeAudioBefore);
        ShellHomeFixture::TearDown();
    }

    juce::var run (const juce::String& method, const juce::String& params = "{}")
    {
        return shell->executeControlCommand (method, juce::JSON::parse (params));
    }
    static bool ok (const juce::var& reply) { return static_cast<bool> (reply["ok"]); }
};

// Peak and RMS of one channel of a file's samples in [from, from + count).
std::pair<float, float> fileLevels (const juce::File& file, double fromSeconds, double seconds, double& rate)
{
    juce::AudioFormatManager formats;
    formats.registerBasicFormats();
    std::unique_ptr<juce::AudioFormatReader> reader (formats.createReaderFor (file));
    if (reader == nullptr)
        return {-1.0f, -1.0f};
    rate = reader->sampleRate;
    const auto start = (juce::int64) (fromSeconds * rate);
    const auto count = (int) std::min<juce::int64> ((juce::int64) (seconds * rate), reader->lengthInSamples - start);
    if (count <= 0)
        return {-1.0f, -1.0f};
    juce::AudioBuffer<float> buffer ((int) reader->numChannels, count);
    reader->read (&buffer, 0, count, start, true, true);
    return {buffer.getMagnitude (0, 0, count), buffer.getRMSLevel (0, 0, count)};
}

// The largest difference of interleaved frames from the tuning fork's tone
// (0.3 x sin at 440 Hz, its phase fitted), each channel the same; -1 when the
// frames are not that tone at all.
double toneError (const std::vector<float>& frames, int channels, double rate)
{
    const auto count = frames.size() / (size_t) channels;
    if (count < 64)
        return -1.0;
    const auto step = juce::MathConstants<double>::twoPi * 440.0 / rate;
    double a = 0.0, b = 0.0;
    for (size_t k = 0; k < count; ++k)
    {
        a += frames[k * (size_t) channels] * std::cos ((double) k * step);
        b += frames[k * (size_t) channels] * std::sin ((double) k * step);
    }
    const auto phase = std::atan2 (a, b);
    double worst = 0.0;
    for (size_t k = 0; k < count; ++k)
        for (int c = 0; c < channels; ++c)
            worst = std::max (worst, std::abs (frames[k * (size_t) channels + (size_t) c] - 0.3 * std::sin (phase + (double) k * step)));
    return worst > 0.15 ? -1.0 : worst;
}

TEST_F (ShellAudioHarness, ASineRecordedForTwoSecondsIsTheTakeFilesLevel)
{
    ASSERT_NO_FATAL_FAILURE (startShell());
    ASSERT_TRUE (ok (run ("test.audio.reset")));
    const auto device = run ("test.audio.getState")["data"];
    ASSERT_TRUE (static_cast<bool> (device["enabled"])) << juce::JSON::toString (device);
    ASSERT_GE (static_cast<int> (device["inputChannels"]), 1);
    const auto rate = static_cast<double> (device["sampleRate"]);

    const auto made = run ("track.create", R"({"type": "audio", "name": "Mic"})");
    ASSERT_TRUE (ok (made)) << juce::JSON::toString (made);
    ASSERT_TRUE (ok (run ("track.setAudioInput", R"({"trackIndex": 0, "channel": 0, "stereo": false})")));
    ASSERT_TRUE (ok (run ("track.setArmed", R"({"trackIndex": 0, "value": true})")));
    // An empty song ends after its first bar, where the transport stops: at
    // 60 BPM that bar is four seconds long.
    ASSERT_TRUE (ok (run ("transport.setTempo", R"({"bpm": 60})")));
    ASSERT_TRUE (ok (run ("transport.setRecording", R"({"value": true})")));
    ASSERT_TRUE (pumpMessagesUntil ([&] { return static_cast<bool> (run ("test.recording.getStreamState")["data"]["recording"]); }))
        << juce::JSON::toString (run ("test.recording.getStreamState"));

    // More sine than is recorded, so the take is the tone throughout.
    ASSERT_TRUE (ok (run ("test.audio.pushInputSine", R"({"frequencyHz": 1000, "durationSeconds": 3, "gain": 0.5, "channel": 0})")));
    const auto recorded = [&] {
        const auto lanes = run ("test.recording.getStreamState")["data"]["lanes"];
        return lanes.size() > 0 ? static_cast<double> (lanes[0]["recordedSamples"]) : 0.0;
    };
    ASSERT_TRUE (pumpMessagesUntil ([&] { return recorded() >= 2.0 * rate; }, 20000))
        << juce::JSON::toString (run ("test.recording.getStreamState"));
    const auto during = run ("test.recording.getStreamState")["data"];
    ASSERT_EQ (static_cast<int> (during["laneCount"]), 1) << juce::JSON::toString (during);
    EXPECT_EQ (static_cast<int> (during["lanes"][0]["trackIndex"]), 0);

    // While it records, the lane names the file the take streams into.
    const juce::File take (during["lanes"][0]["activeFile"].toString());
    ASSERT_TRUE (take.getFileName().endsWithIgnoreCase (".wav")) << juce::JSON::toString (during);
    EXPECT_GT (static_cast<double> (during["lanes"][0]["bytes"]), 0.0);

    ASSERT_TRUE (ok (run ("transport.setRecording", R"({"value": false})")));
    ASSERT_TRUE (pumpMessagesUntil ([&] { return ! static_cast<bool> (run ("test.recording.getStreamState")["data"]["recording"]); }));
    // The finished take is the track's new audio clip, playing that file.
    const auto clipFile = [&] {
        for (const auto& [id, content] : shell->getStore().getState().contents)
            if (content.trackIndex == 0 && content.type == VirodadStore::ContentState::Type::Sample)
                return content.sampleFilePath;
        return juce::String();
    };
    ASSERT_TRUE (pumpMessagesUntil ([&] { return clipFile().isNotEmpty(); }))
        << juce::JSON::toString (run ("test.recording.getStreamState"));
    EXPECT_TRUE (clipFile().endsWith (take.getFileName())) << clipFile();
    ASSERT_TRUE (take.existsAsFile());
    EXPECT_GE (static_cast<double> (run ("test.recording.getStreamState")["data"]["lanes"][0]["recordedSamples"]), 2.0 * rate);

    // Away from the take's edges the file holds the sine at its gain.
    double fileRate = 0.0;
    const auto [peak, rms] = fileLevels (take, 0.5, 1.0, fileRate);
    EXPECT_NEAR (fileRate, rate, 0.5);
    EXPECT_NEAR (peak, 0.5f, 0.01f) << take.getFullPathName();
    EXPECT_NEAR (rms, 0.5f / std::sqrt (2.0f), 0.01f);
}

// A listener in the browser hears the master output: through the real server
// over TLS, the stream's frames are the engine's tone frame for frame, as the
// sound card played it.
TEST_F (ShellAudioHarness, TheMonitorStreamCarriesTheMasterOutputsToneFrameForFrame)
{
    const auto wanted = 20000 + (int) (juce::Time::getMillisecondCounter() % 20000);
    ASSERT_NO_FATAL_FAILURE (startShell (wanted, true));
    const auto port = shell->getControlServerPort();
    ASSERT_GE (port, wanted);
    // Made before the first connection, so the client trusts only this certificate.
    const auto folder = Virodad::settingsFile().getParentDirectory();
    ASSERT_TRUE (Virodad::loadOrCreateTlsCredentials (folder, Virodad::currentLocalAddresses(), [] (const juce::String&) {}).isValid());

    ASSERT_TRUE (ok (run ("tuningFork.setActive", R"({"value": true})")));
    ASSERT_TRUE (ok (run ("test.audio.clearCapture")));

    constexpr int frames = 9600;
    const auto out = home.getChildFile ("monitor.f32");
    const auto script = juce::File (VIRODAD_SOURCE_DIR).getChildFile ("tests/shell/monitor_stream_client.py");
    juce::ChildProcess client;
    ASSERT_TRUE (client.start ({"/usr/bin/python3", script.getFullPathName(), juce::String (port),
                                folder.getChildFile ("control-cert.pem").getFullPathName(), out.getFullPathName(),
                                juce::String (frames)},
                               juce::ChildProcess::wantStdOut | juce::ChildProcess::wantStdErr));
    // Its commands wait for the message thread, which this one pumps.
    EXPECT_TRUE (pumpMessagesUntil ([&] { return ! client.isRunning(); }, 30000));
    if (client.isRunning())
        client.kill();
    const auto output = client.readAllProcessOutput();
    ASSERT_EQ (client.getExitCode(), 0u) << output;
    const auto format = juce::JSON::parse (output.upToFirstOccurrenceOf ("\n", false, false));
    EXPECT_EQ (format["format"].toString(), "f32le-interleaved") << output;
    EXPECT_EQ (static_cast<int> (format["channels"]), 2);
    EXPECT_DOUBLE_EQ (static_cast<double> (format["sampleRate"]), engine.getSampleRate());

    juce::MemoryBlock bytes;
    ASSERT_TRUE (out.loadFileAsData (bytes));
    ASSERT_GE (bytes.getSize(), (size_t) frames * 8);
    std::vector<float> heard (bytes.getSize() / sizeof (float));
    std::memcpy (heard.data(), bytes.getData(), heard.size() * sizeof (float));

    ASSERT_TRUE (static_cast<bool> (run ("tuningFork.getState")["data"]["active"]));
    const auto played = Virodad::TestHostIo::getBus().readCapture (4096);
    ASSERT_TRUE (ok (run ("tuningFork.setActive", R"({"value": false})")));
    EXPECT_FALSE (static_cast<bool> (run ("tuningFork.getState")["data"]["active"]));

    // The fork's tone, frame after frame: a lost, doubled or reordered frame
    // moves the phase by 0.058 rad, an error of 0.017, far above the tolerance.
    const auto rate = engine.getSampleRate();
    const auto streamedError = toneError (heard, 2, rate);
    EXPECT_GE (streamedError, 0.0) << "not the tone";
    EXPECT_LT (streamedError, 2.0e-3);
    ASSERT_GE (played.size(), 2u);
    std::vector<float> card;
    for (size_t i = 0; i < played[0].size(); ++i)
        card.insert (card.end(), {played[0][i], played[1][i]});
    const auto cardError = toneError (card, 2, rate);
    EXPECT_GE (cardError, 0.0) << "the sound card played no tone";
    EXPECT_LT (cardError, 2.0e-3) << "the sound card played the same tone";
}
} // namespace
