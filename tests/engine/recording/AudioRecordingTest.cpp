/*
 * Checks that audio fed to the recorder comes back sample for sample, from memory and from the WAV
 * file streamed alongside. The fixture tests drive a whole HostAudioProcessor: they arm lanes,
 * push blocks through processBlock with feed(), stop, then read the takes back by lane index. The
 * remaining tests drive a bare AudioRecordingLane through arm, capture and disarm with hand-made
 * buffers. Expected samples come from the same generated() function that filled the input, or from
 * constant levels. The provider that places stream files is shared program-wide, so tests that set
 * it also clear it.
 */
#include "Common/AppLog.h"
#include "engine/HostAudioProcessor.h"
#include "support/realtime/RealtimeChecker.h"

#include <gtest/gtest.h>

#include <cmath>

namespace
{
constexpr double rate = 48000.0;
constexpr int blockSize = 128;

// Distinct, non-periodic values per channel and sample, so a shifted or
// swapped sample cannot pass.
float generated (int channel, int64_t sample)
{
    // Channel 0 is a sine within ±0.5. Any other channel steps through values from -0.25 up to
    // just below 0.25: sample 1 gives 7919 % 1000 = 919, so -0.25 + 0.4595 = 0.2095.
    return channel == 0 ? 0.5f * (float)std::sin (0.0123 * (double)sample)
                        : -0.25f + 0.5f * (float)((sample * 7919) % 1000) / 1000.0f;
}

// `first` is the absolute position of the buffer's first sample, so blocks filled at 0, 128, 256
// join into one continuous signal.
void fillBlock (juce::AudioBuffer<float>& buffer, int64_t first)
{
    for (int ch = 0; ch < buffer.getNumChannels(); ++ch)
        for (int i = 0; i < buffer.getNumSamples(); ++i)
            buffer.setSample (ch, i, generated (ch, first + i));
}

// Takes stream into a fresh folder for the test.
struct TakeFolder
{
    // Must stay declared before `folder`, which is initialised from it. TemporaryFile picks an
    // unused path without creating anything there, which leaves the name free for
    // createDirectory().
    juce::TemporaryFile temp;
    juce::File folder = temp.getFile();

    TakeFolder()
    {
        folder.createDirectory();
        Virodad::setTakeStreamTargetProvider (
            [dir = folder] (const juce::String& base) {
                return Virodad::TakeStreamTarget{dir.getChildFile (base + ".wav"), 32};
            });
    }
    ~TakeFolder()
    {
        // Clear the provider before deleting the folder. It outlives this object and holds its own
        // copy of the path, so a later recording would otherwise be pointed at a deleted folder.
        Virodad::setTakeStreamTargetProvider ({});
        folder.deleteRecursively();
    }
};

class AudioRecording : public ::testing::Test
{
protected:
    HostAudioProcessor engine;
    juce::AudioBuffer<float> buffer{2, blockSize};
    juce::MidiBuffer midi;

    void SetUp() override
    {
        // Prepare first, then run four blocks with no lane armed. Whatever one-off work those
        // first blocks do stays outside the counts taken in feed().
        engine.prepareToPlay (rate, blockSize);
        midi.ensureSize (1024);
        for (int i = 0; i < 4; ++i)
            engine.processBlock (buffer, midi);
    }

    // Feeds `blocks` blocks of the generated signal through the device input.
    VirodadTest::RealtimeCounts feed (int blocks)
    {
        VirodadTest::RealtimeCounts counts;
        // The signal restarts at sample 0 on every call, so a take matches generated() from its
        // start only if the lane was armed before a single feed().
        int64_t position = 0;
        {
            // The checker lives just for this inner scope, and its counts are copied out before it
            // is destroyed. Filling the buffer is measured along with processBlock.
            VirodadTest::RealtimeChecker armed;
            for (int b = 0; b < blocks; ++b)
            {
                // Refilled for every block because processBlock works in place and may leave
                // output where the input was.
                fillBlock (buffer, position);
                position += blockSize;
                engine.processBlock (buffer, midi);
            }
            counts = armed.counts();
        }
        return counts;
    }

    static void expectGenerated (const juce::AudioBuffer<float>& take, int length)
    {
        // A wrong length returns from this helper before the loop can read past the end, but the
        // calling test carries on. Samples are compared exactly, and mismatches are summed so a
        // bad take gives one failure instead of thousands.
        ASSERT_EQ (take.getNumSamples(), length);
        int mismatches = 0;
        for (int ch = 0; ch < take.getNumChannels(); ++ch)
            for (int i = 0; i < length; ++i)
                mismatches += take.getSample (ch, i) != generated (ch, i) ? 1 : 0;
        EXPECT_EQ (mismatches, 0);
    }
};

TEST_F (AudioRecording, StereoTakeInMemoryAndOnDiskEqualsTheInputToTheSample)
{
    TakeFolder folder;
    // Track index 4 with input -1 in stereo records the first two inputs. The file name counts
    // tracks from one, hence Recording_5.
    ASSERT_EQ (engine.startAudioRecording ({{4, -1, true}}, false, 10.0, true), 1);
    EXPECT_EQ (engine.getCaptureLaneStreamFile (0), folder.folder.getChildFile ("Recording_5.wav"));

    const auto counts = feed (300);
    EXPECT_TRUE (counts.clean()) << VirodadTest::describe (counts);

    ASSERT_TRUE (engine.stopAudioRecording());
    EXPECT_EQ (engine.getCaptureLaneLength (0), 300 * blockSize);
    EXPECT_EQ (engine.getCaptureLaneTrackIndex (0), 4);
    EXPECT_FALSE (engine.isCaptureLaneTruncated (0));
    expectGenerated (engine.getCaptureLaneTake (0), 300 * blockSize);

    const auto file = engine.getCaptureLaneTakeFile (0);
    ASSERT_TRUE (file.existsAsFile());
    juce::WavAudioFormat wav;
    // The reader takes ownership of the released stream. Being declared after `folder`, it is
    // destroyed first, so the file is closed before the folder is deleted.
    std::unique_ptr<juce::AudioFormatReader> reader (wav.createReaderFor (file.createInputStream().release(), true));
    ASSERT_NE (reader, nullptr);
    EXPECT_EQ (reader->numChannels, 2u);
    EXPECT_EQ (reader->sampleRate, rate);
    juce::AudioBuffer<float> onDisk (2, (int)reader->lengthInSamples);
    reader->read (&onDisk, 0, onDisk.getNumSamples(), 0, true, true);
    expectGenerated (onDisk, 300 * blockSize);
}

TEST_F (AudioRecording, CaptureWaitsForTheTransportUnlessToldOtherwise)
{
    // The third argument's neighbour, `true`, ties capture to the transport, which this test never
    // starts. Ten blocks therefore leave the lane empty, and an empty take yields no file.
    ASSERT_EQ (engine.startAudioRecording ({{0, 0, false}}, true, 10.0, false), 1);
    feed (10);
    EXPECT_EQ (engine.getCaptureLaneLength (0), 0);
    engine.stopAudioRecording();
    EXPECT_EQ (engine.getCaptureLaneTakeFile (0), juce::File());
}

TEST_F (AudioRecording, ATakeBeyondItsCapacityIsTruncatedAndTheLossCounted)
{
    // 0 s asks for the 0.1 s minimum: 4800 samples, so 37 blocks of 128 fit.
    ASSERT_EQ (engine.startAudioRecording ({{0, -1, false}}, false, 0.0, false), 1);
    feed (40);
    engine.stopAudioRecording();
    EXPECT_TRUE (engine.isCaptureLaneTruncated (0));
    // 37 blocks make 4736 samples. The 38th would need 4864, so it is dropped whole instead of
    // being split to fill the last 64, and blocks 38 to 40 count as 384 lost samples.
    EXPECT_EQ (engine.getCaptureLaneLength (0), 37 * blockSize);
    EXPECT_EQ (engine.getCaptureLaneDroppedSamples (0), 3 * blockSize);
    expectGenerated (engine.getCaptureLaneTake (0), 37 * blockSize);
}

TEST_F (AudioRecording, AnUnwritableTakeFolderRecordsInMemoryOnly)
{
    // A plain file stands where the folder should be, so no child file can be created under it.
    // Arming must still succeed.
    juce::TemporaryFile notAFolder;
    notAFolder.getFile().replaceWithText ("x");
    Virodad::setTakeStreamTargetProvider (
        [f = notAFolder.getFile()] (const juce::String& base) {
            return Virodad::TakeStreamTarget{f.getChildFile (base + ".wav"), 32};
        });
    ASSERT_EQ (engine.startAudioRecording ({{0, -1, true}}, false, 10.0, true), 1);
    Virodad::setTakeStreamTargetProvider ({});
    EXPECT_EQ (engine.getCaptureLaneStreamFile (0), juce::File());
    feed (20);
    EXPECT_TRUE (engine.stopAudioRecording());
    EXPECT_EQ (engine.getCaptureLaneTakeFile (0), juce::File());
    expectGenerated (engine.getCaptureLaneTake (0), 20 * blockSize);
}

TEST_F (AudioRecording, MoreThanSixteenRequestsArmSixteenAndAnEmptyListKeepsTheTakes)
{
    std::vector<CaptureLaneRequest> requests;
    for (int t = 0; t < 20; ++t)
        requests.push_back ({t, -1, false});
    // Requests are taken in list order: lane 15 holds track 15, and tracks 16 to 19 get no lane.
    EXPECT_EQ (engine.startAudioRecording (requests, false, 1.0, false), 16);
    feed (2);
    engine.stopAudioRecording();
    EXPECT_EQ (engine.getCaptureLaneTrackIndex (15), 15);
    EXPECT_EQ (engine.getCaptureLaneLength (15), 2 * blockSize);

    EXPECT_EQ (engine.startAudioRecording ({}, false, 1.0, false), 0);
    EXPECT_EQ (engine.getCaptureLaneLength (3), 2 * blockSize);
}

TEST_F (AudioRecording, LaneIndicesOutsideTheLanesGiveNeutralResults)
{
    // The indices just below and just above the valid range 0 to 15. The neutral track index is -1
    // because 0 is a real track.
    for (int lane : {-1, 16})
    {
        EXPECT_EQ (engine.getCaptureLaneTake (lane).getNumChannels(), 0);
        EXPECT_EQ (engine.getCaptureLaneNumChannels (lane), 0);
        EXPECT_EQ (engine.getCaptureLaneLength (lane), 0);
        EXPECT_EQ (engine.getCaptureLaneTrackIndex (lane), -1);
        EXPECT_FALSE (engine.isCaptureLaneTruncated (lane));
        EXPECT_EQ (engine.getCaptureLaneTakeFile (lane), juce::File());
        EXPECT_EQ (engine.getCaptureLaneStreamFile (lane), juce::File());
        juce::AudioBuffer<float> dest (1, 4);
        dest.clear();
        engine.copyCaptureLaneRange (dest, 0, 0, 4, lane);
        EXPECT_EQ (dest.getSample (0, 0), 0.0f);
    }
}

//==============================================================================
// Which input channel each side of a lane records on a 4-input device.
TEST (AudioRecordingLaneChannels, InputChannelSelection)
{
    struct Case
    {
        bool stereo;
        int inputChannel;
        float expectLeft, expectRight; // channel c carries the value c + 1; 0 is silence
    };
    // A stereo lane takes its input and the next one. Starting at 3, the last of four, there is no
    // next, so the right side repeats input 3 and both read 4. A mono lane on the missing input 5
    // still records 16 samples, all silent.
    const Case cases[] = {{true, 2, 3.0f, 4.0f},
                          {true, 3, 4.0f, 4.0f},
                          {true, -1, 1.0f, 2.0f},
                          {false, 5, 0.0f, 0.0f},
                          {false, 1, 2.0f, 0.0f}};
    juce::AudioBuffer<float> input (4, 16);
    for (int ch = 0; ch < 4; ++ch)
        juce::FloatVectorOperations::fill (input.getWritePointer (ch), (float)(ch + 1), 16);

    for (const auto& c : cases)
    {
        AudioRecordingLane lane;
        ASSERT_TRUE (lane.arm ({0, c.inputChannel, c.stereo}, 64, 10, {}, rate));
        lane.capture (input, 16);
        ASSERT_EQ (lane.getCapturedSamples(), 16);
        const auto take = lane.takeCopy();
        EXPECT_EQ (take.getSample (0, 7), c.expectLeft) << c.inputChannel;
        if (c.stereo)
        {
            EXPECT_EQ (take.getSample (1, 7), c.expectRight) << c.inputChannel;
        }
        EXPECT_TRUE (lane.disarm (10));
    }
}

TEST (AudioRecordingLaneChannels, AMonoTakeFillsEveryChannelOfACopyAndPastItsEndIsSilence)
{
    juce::AudioBuffer<float> input (1, 8);
    juce::FloatVectorOperations::fill (input.getWritePointer (0), 0.5f, 8);
    AudioRecordingLane lane;
    ASSERT_TRUE (lane.arm ({0, 0, false}, 64, 10, {}, rate));
    lane.capture (input, 8);

    juce::AudioBuffer<float> dest (2, 12);
    // 9.0 occurs neither in the take nor as silence, so samples the copy leaves alone can be told
    // from those it writes.
    juce::FloatVectorOperations::fill (dest.getWritePointer (0), 9.0f, 12);
    juce::FloatVectorOperations::fill (dest.getWritePointer (1), 9.0f, 12);
    // Copies 10 samples from take position 4 to destination position 2. The take holds 8, so 4..7
    // land on 2..5 and 6..11 become silence.
    lane.copyRange (dest, 2, 4, 10);
    for (int ch = 0; ch < 2; ++ch)
    {
        EXPECT_EQ (dest.getSample (ch, 1), 9.0f); // before the destination start
        EXPECT_EQ (dest.getSample (ch, 5), 0.5f); // samples 4..7 of the take
        EXPECT_EQ (dest.getSample (ch, 6), 0.0f); // past the take
        EXPECT_EQ (dest.getSample (ch, 11), 0.0f);
    }
}

// The writer thread cannot take a block larger than its FIFO: the file is
// abandoned and removed, the take in memory stays whole.
TEST (AudioRecordingLaneStream, AWriterThatFallsBehindLosesTheFileButNotTheTake)
{
    TakeFolder folder;
    const auto file = folder.folder.getChildFile ("t.wav");
    AudioRecordingLane lane;
    ASSERT_TRUE (lane.arm ({0, 0, false}, 100000, 10, {file, 32}, 8000.0)); // FIFO of 32768 samples
    ASSERT_TRUE (lane.isStreaming());

    juce::AudioBuffer<float> small (1, 100), big (1, 40000);
    fillBlock (small, 0);
    // Continues the signal at sample 100, so the take reads as one run of 40100 samples. The small
    // block fits the FIFO; the 40000-sample one exceeds its 32768.
    fillBlock (big, 100);
    lane.capture (small, 100);
    lane.capture (big, 40000);
    ASSERT_TRUE (lane.disarm (100));

    EXPECT_EQ (lane.getTakeFile(), juce::File());
    EXPECT_FALSE (file.existsAsFile());
    const auto take = lane.takeCopy();
    ASSERT_EQ (take.getNumSamples(), 40100);
    EXPECT_EQ (take.getSample (0, 39999), generated (0, 39999));
}

// Blocks queued behind the writer are all in the file once the lane closes.
TEST (AudioRecordingLaneStream, StoppingDrainsEverythingQueuedIntoTheFile)
{
    TakeFolder folder;
    const auto file = folder.folder.getChildFile ("t.wav");
    AudioRecordingLane lane;
    ASSERT_TRUE (lane.arm ({0, 0, false}, 100000, 10, {file, 32}, 48000.0));
    juce::AudioBuffer<float> block (1, 30000);
    for (int b = 0; b < 3; ++b)
    {
        fillBlock (block, b * 30000);
        lane.capture (block, 30000);
    }
    ASSERT_TRUE (lane.disarm (100)); // straight after the last block, no wait for the thread
    ASSERT_EQ (lane.getTakeFile(), file);

    juce::WavAudioFormat wav;
    std::unique_ptr<juce::AudioFormatReader> reader (wav.createReaderFor (file.createInputStream().release(), true));
    ASSERT_NE (reader, nullptr);
    EXPECT_EQ (reader->lengthInSamples, 90000);
    juce::AudioBuffer<float> onDisk (1, 90000);
    reader->read (&onDisk, 0, 90000, 0, true, false);
    EXPECT_EQ (onDisk.getSample (0, 89999), generated (0, 89999));
    // Sample 30000 is the first of the second block, so a lost or repeated sample at the join
    // would show here.
    EXPECT_EQ (onDisk.getSample (0, 30000), generated (0, 30000));
}
TEST_F (AudioRecording, AStopLogsATruncatedTakeInTheExactWords)
{
    const auto previous = Virodad::AppLog::getLogFile();
    juce::TemporaryFile log (".log");
    Virodad::AppLog::setLogFile (log.getFile());
    ASSERT_EQ (engine.startAudioRecording ({{5, -1, false}}, false, 0.0, false), 1);
    feed (40);
    engine.stopAudioRecording();
    // Put the previous log file back before reading, so later messages no longer go to the
    // temporary one.
    Virodad::AppLog::setLogFile (previous);

    juce::StringArray lines;
    lines.addLines (log.getFile().loadFileAsString());
    int found = 0;
    for (const auto& line : lines)
        if (line.contains ("[RECORDING] take on lane"))
        {
            ++found;
            // Matching the end allows for a prefix on the line. The track appears as the raw index
            // 5, not counted from one as in the file name.
            EXPECT_TRUE (line.endsWith ("[RECORDING] take on lane 0 (track 5) TRUNCATED at its buffer capacity - "
                                        "the tail of the take was discarded"))
                << line;
        }
    // Without this count the test would pass when no such line was logged, since the check inside
    // the loop would never run.
    EXPECT_EQ (found, 1);
}
} // namespace
