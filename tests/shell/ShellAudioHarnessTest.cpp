/*
 * Records a fake microphone through the whole application and compares the take file, the clip and
 * the editor with the tone that was fed in. Each test calls startShell, makes an armed audio
 * track, starts recording, waits until the stream state or the recorder reports a running take,
 * and only then pushes a sine into the input. The device works on its own while the test pumps
 * messages, so progress is awaited by polling, never assumed. Sample counts are compared against
 * the device or engine rate rather than a fixed one.
 */
#include "ShellMaker.h"
#include "app/audio/AudioDeviceStartup.h"
#include "app/audio/TestAudioDevice.h"
#include "shell/AppShell.h"
#include "app/StartupOptions.h"
#include "store/StateStore.h"
#include "engine/HostAudioProcessor.h"
#include "support/MessagePump.h"
#include "shell/ops/LiveAudioTakePreview.h"
#include "shell/ops/TakeRecorder.h"
#include "browser/BrowserPanel.h"
#include "browser/BrowserModels.h"
#include "editors/sample/SampleEditorContainer.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

// The running program on the test sound card, driven only by control
// commands: what a test client feeds in and reads back is what the engine
// recorded and played.
namespace
{
using VirodadTest::pumpMessages;
using VirodadTest::pumpMessagesUntil;

// Owns the engine, the player that feeds it and the shell, with the shell declared after the
// objects it refers to. Nothing is running until a test calls startShell, because SetUp is empty
// here.
class ShellAudioHarness : public VirodadTest::ShellHomeFixture
{
protected:
    HostAudioProcessor engine;
    juce::AudioProcessorPlayer player;
    Virodad::AudioDeviceStartupResult audio;
    std::unique_ptr<AppShell> shell;
    // The process-wide fake audio setting found at the start; TearDown puts it back so that one
    // test's choice does not leak into the next.
    bool fakeAudioBefore = false;

    // Does the base class's set-up first, then switches fake audio on before the device is opened,
    // and gives the shell an engine that the player already drives. The ASSERT inside leaves only
    // this function, so callers wrap the call in ASSERT_NO_FATAL_FAILURE; otherwise they would go
    // on with a null shell.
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

    // Left empty so that a test can choose the port and remote arguments itself; startShell calls
    // the base set-up in its place.
    void SetUp() override {}

    // Takes things down in the reverse order of use. The shell goes first because it holds
    // references to the engine and the device manager, then the callback is removed and the device
    // closed, and only then does the player lose its processor. The null check covers a start that
    // failed before a device manager existed.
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

    // Parses the parameters from JSON text and runs the command directly on the calling thread,
    // which in these tests is the message thread. The default text gives an empty object, not a
    // void value.
    juce::var run (const juce::String& method, const juce::String& params = "{}")
    {
        return shell->executeControlCommand (method, juce::JSON::parse (params));
    }
    // A reply without an "ok" property yields a void var, which converts to false, so a malformed
    // reply counts as a failure.
    static bool ok (const juce::var& reply) { return static_cast<bool> (reply["ok"]); }
};

// Peak and RMS of one channel of a file's samples in [from, from + count).
std::pair<float, float> fileLevels (const juce::File& file, double fromSeconds, double seconds, double& rate)
{
    // Only channel 0 is measured. A file that cannot be opened, or a start at or past its end,
    // gives -1 for both levels, which no real signal can have, so the caller's comparison fails.
    // The rate is written only once a reader exists.
    juce::AudioFormatManager formats;
    formats.registerBasicFormats();
    std::unique_ptr<juce::AudioFormatReader> reader (formats.createReaderFor (file));
    if (reader == nullptr)
        return {-1.0f, -1.0f};
    rate = reader->sampleRate;
    const auto start = (juce::int64) (fromSeconds * rate);
    // The length is cut to what the file still holds after the start. At 48000 Hz, 0.5 s in and 1
    // s long means start 24000 and count 48000; with a file of 60000 samples the count drops to
    // 36000.
    const auto count = (int) std::min<juce::int64> ((juce::int64) (seconds * rate), reader->lengthInSamples - start);
    if (count <= 0)
        return {-1.0f, -1.0f};
    juce::AudioBuffer<float> buffer ((int) reader->numChannels, count);
    reader->read (&buffer, 0, count, start, true, true);
    return {buffer.getMagnitude (0, 0, count), buffer.getRMSLevel (0, 0, count)};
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
    // The tone must not be pushed before the take runs, or its beginning could be consumed with
    // nothing recording it.
    ASSERT_TRUE (pumpMessagesUntil ([&] { return static_cast<bool> (run ("test.recording.getStreamState")["data"]["recording"]); }))
        << juce::JSON::toString (run ("test.recording.getStreamState"));

    // More sine than is recorded, so the take is the tone throughout.
    ASSERT_TRUE (ok (run ("test.audio.pushInputSine", R"({"frequencyHz": 1000, "durationSeconds": 3, "gain": 0.5, "channel": 0})")));
    // Reads the first lane's sample count afresh at each call. No lane yet counts as zero, so the
    // polling below simply continues.
    const auto recorded = [&] {
        const auto lanes = run ("test.recording.getStreamState")["data"]["lanes"];
        return lanes.size() > 0 ? static_cast<double> (lanes[0]["recordedSamples"]) : 0.0;
    };
    ASSERT_TRUE (pumpMessagesUntil ([&] { return recorded() >= 2.0 * rate; }, 20000))
        << juce::JSON::toString (run ("test.recording.getStreamState"));
    // One snapshot taken while the take is still running, so the lane count, track, file and byte
    // checks all describe the same moment.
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
    // The clip appears after recording has been reported as over, so it is awaited separately. The
    // content map is searched for a sample clip on track 0, the only armed track.
    ASSERT_TRUE (pumpMessagesUntil ([&] { return clipFile().isNotEmpty(); }))
        << juce::JSON::toString (run ("test.recording.getStreamState"));
    EXPECT_TRUE (clipFile().endsWith (take.getFileName())) << clipFile();
    ASSERT_TRUE (take.existsAsFile());
    // The take is one of the project's samples in the browser, as a written take is.
    const auto& listed = shell->getBrowserPanel().getProjectSamplesModel()->samples;
    EXPECT_TRUE (std::find (listed.begin(), listed.end(), juce::File (clipFile())) != listed.end())
        << "the streamed take is not in the browser's project samples";
    EXPECT_GE (static_cast<double> (run ("test.recording.getStreamState")["data"]["lanes"][0]["recordedSamples"]), 2.0 * rate);

    // Away from the take's edges the file holds the sine at its gain.
    double fileRate = 0.0;
    // The window runs from 0.5 to 1.5 s of a take at least 2 s long, clear of the gap before the
    // tone arrived and of the end. A sine of peak 0.5 has an RMS of 0.5 / √2, about 0.354, and 1 s
    // holds 1000 whole periods of 1000 Hz, so no partial period skews it.
    const auto [peak, rms] = fileLevels (take, 0.5, 1.0, fileRate);
    EXPECT_NEAR (fileRate, rate, 0.5);
    EXPECT_NEAR (peak, 0.5f, 0.01f) << take.getFullPathName();
    EXPECT_NEAR (rms, 0.5f / std::sqrt (2.0f), 0.01f);
}
} // namespace

namespace
{
// An empty song ends after its first bar. A take runs on past it (the song
// grows with the take); when the transport does stop, the take ends with it
// and is kept as the track's clip, and nothing reads as still recording.
TEST_F (ShellAudioHarness, ATakeRunsPastTheSongEndAndEndsWithTheTransport)
{
    ASSERT_NO_FATAL_FAILURE (startShell());
    ASSERT_TRUE (ok (run ("test.audio.reset")));
    const auto rate = static_cast<double> (run ("test.audio.getState")["data"]["sampleRate"]);
    ASSERT_TRUE (ok (run ("track.create", R"({"type": "audio", "name": "Mic"})")));
    ASSERT_TRUE (ok (run ("track.setAudioInput", R"({"trackIndex": 0, "channel": 0, "stereo": false})")));
    ASSERT_TRUE (ok (run ("track.setArmed", R"({"trackIndex": 0, "value": true})")));
    // At 240 BPM the empty song's one bar lasts a second.
    ASSERT_TRUE (ok (run ("transport.setTempo", R"({"bpm": 240})")));
    ASSERT_TRUE (ok (run ("transport.setRecording", R"({"value": true})")));
    ASSERT_TRUE (pumpMessagesUntil ([&] { return static_cast<bool> (run ("test.recording.getStreamState")["data"]["recording"]); }));
    ASSERT_TRUE (ok (run ("test.audio.pushInputSine", R"({"frequencyHz": 500, "durationSeconds": 3, "gain": 0.25, "channel": 0})")));
    const auto recorded = [&] {
        const auto lanes = run ("test.recording.getStreamState")["data"]["lanes"];
        return lanes.size() > 0 ? static_cast<double> (lanes[0]["recordedSamples"]) : 0.0;
    };
    // At 240 BPM a beat lasts 0.25 s and the four-beat bar 1 s, so 1.6 s of samples can only be
    // reached by recording past the song's first end. The 3 s of tone still cover that point.
    ASSERT_TRUE (pumpMessagesUntil ([&] { return recorded() >= 1.6 * rate; }, 20000))
        << "the take stopped at the song end: " << juce::JSON::toString (run ("test.recording.getStreamState"));
    EXPECT_TRUE (static_cast<bool> (run ("transport.getState")["data"]["playing"]));
    const juce::File take (run ("test.recording.getStreamState")["data"]["lanes"][0]["activeFile"].toString());

    // The transport stops as the engine stops on its own, with no command.
    {
        // The scope object covers the direct write to the engine's playing flag and ends with
        // these braces, before any message is pumped.
        const Virodad::TransportMutationScope sanctioned;
        engine.playing.store (false);
    }
    // Both views have to agree that the take is over: the recorder's stream state and the
    // recording flag in the store.
    ASSERT_TRUE (pumpMessagesUntil ([&] {
        return ! static_cast<bool> (run ("test.recording.getStreamState")["data"]["recording"])
               && ! shell->getStore().getState().transport.recording;
    })) << juce::JSON::toString (run ("test.recording.getStreamState"));
    const auto clipFile = [&] {
        for (const auto& [id, content] : shell->getStore().getState().contents)
            if (content.trackIndex == 0 && content.type == VirodadStore::ContentState::Type::Sample)
                return content.sampleFilePath;
        return juce::String();
    };
    ASSERT_TRUE (pumpMessagesUntil ([&] { return clipFile().isNotEmpty(); }));
    EXPECT_TRUE (clipFile().endsWith (take.getFileName())) << clipFile();
    double fileRate = 0.0;
    // Measures from 0.4 to 1.4 s, so the window includes audio from both sides of the old song end
    // at 1 s.
    const auto [peak, rms] = fileLevels (take, 0.4, 1.0, fileRate);
    EXPECT_NEAR (peak, 0.25f, 0.01f);
    EXPECT_FALSE (static_cast<bool> (run ("transport.getState")["data"]["recording"]));
}
} // namespace

namespace
{
// While a take records, its clip plays and shows what was captured so far:
// the clock hands it the lane's samples, the clip's length follows in
// beats, and the sample editor showing it takes the longer audio.
TEST_F (ShellAudioHarness, ARunningTakesClipPlaysAndShowsWhatWasRecordedSoFar)
{
    ASSERT_NO_FATAL_FAILURE (startShell());
    ASSERT_TRUE (ok (run ("test.audio.reset")));
    ASSERT_TRUE (ok (run ("track.create", R"({"type": "audio", "name": "Mic"})")));
    ASSERT_TRUE (ok (run ("track.setAudioInput", R"({"trackIndex": 0, "channel": 0, "stereo": false})")));
    ASSERT_TRUE (ok (run ("track.setArmed", R"({"trackIndex": 0, "value": true})")));
    ASSERT_TRUE (ok (run ("transport.setTempo", R"({"bpm": 60})")));
    ASSERT_TRUE (ok (run ("transport.setRecording", R"({"value": true})")));
    ASSERT_TRUE (pumpMessagesUntil ([&] { return shell->getTakeRecorder().isActive(); }));
    ASSERT_TRUE (ok (run ("test.audio.pushInputSine", R"({"frequencyHz": 700, "durationSeconds": 3, "gain": 0.5, "channel": 0})")));
    ASSERT_EQ (shell->getTakeRecorder().getAudioTargets().size(), 1u);
    // Copied, not referenced, because the content id and lane index are still needed after the
    // take has ended.
    const auto target = shell->getTakeRecorder().getAudioTargets()[0];
    auto& editor = shell->getSampleEditor();
    editor.setContent (target.contentId);

    // The number of samples the engine's clip holds now, or 0 while there is no such clip, which
    // keeps the wait below going.
    const auto shown = [&] {
        const auto* clip = shell->findEngineClip (target.contentId);
        return clip != nullptr ? clip->processedAudio->getNumSamples() : 0;
    };
    const double rate = engine.getEngineSampleRate();
    ASSERT_TRUE (pumpMessagesUntil ([&] { return shown() >= (int) (0.5 * rate); }, 20000));
    const int before = shown();
    ASSERT_TRUE (pumpMessagesUntil ([&] { return shown() > before; }, 5000)) << "it goes on growing";

    // Looked up again after the pumping instead of keeping an earlier pointer. No messages are
    // pumped from here to the editor check, so the comparisons follow directly on one another.
    const auto* clip = shell->findEngineClip (target.contentId);
    ASSERT_NE (clip, nullptr);
    // Hides the fixture's member of the same name for the rest of this test.
    const auto& audio = *clip->processedAudio;
    juce::AudioBuffer<float> lane (1, audio.getNumSamples());
    // Copies the lane from its first sample for exactly the clip's length. Capture goes on
    // meanwhile, so the lane may already hold more than the clip.
    engine.copyCaptureLaneRange (lane, 0, 0, audio.getNumSamples(), target.laneIndex);
    ASSERT_EQ (audio.getNumChannels(), 1);
    int differing = 0;
    for (int i = 0; i < audio.getNumSamples(); ++i)
        differing += audio.getSample (0, i) != lane.getSample (0, i) ? 1 : 0;
    EXPECT_EQ (differing, 0) << "the clip plays the samples captured so far";
    // The tone has a gain of 0.5, so this rules out the case where clip and lane match only
    // because both are silent.
    EXPECT_GT (audio.getMagnitude (0, 0, audio.getNumSamples()), 0.4f);
    const auto& tempo = engine.getTempoMap();
    const double seconds = audio.getNumSamples() / rate;
    // The expected length is the audio's end converted to beats minus the start beat, with a floor
    // of one beat. At 60 BPM from beat 0, half a second is 0.5 beats and gives 1.0, while 1.5 s
    // gives 1.5.
    EXPECT_NEAR (clip->lengthBeats,
                 std::max (tempo.secondsToBeat (seconds + tempo.beatToSeconds (clip->startBeat)) - clip->startBeat, 1.0),
                 1e-9);
    // Compares pointers, so the editor has to show the very buffer the clip plays and not an equal
    // copy.
    EXPECT_EQ (editor.getShownAudio(), clip->processedAudio);

    ASSERT_TRUE (ok (run ("transport.setRecording", R"({"value": false})")));
    ASSERT_TRUE (pumpMessagesUntil ([&] { return ! shell->getTakeRecorder().isActive(); }));
    EXPECT_EQ (shell->getLiveAudioTakePreview().getReservedSamples (target.contentId), 0u) << "the take's end frees it";
}
} // namespace
