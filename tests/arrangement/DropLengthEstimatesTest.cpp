#include "arrangement/view/DropLengthEstimates.h"
#include "arrangement/view/MidiDropLength.h"
#include "support/MessagePump.h"

#include <juce_audio_formats/juce_audio_formats.h>
#include <gtest/gtest.h>

namespace
{
using Virodad::Arrangement::DropLengthEstimates;

juce::MemoryBlock midiBytes (double lastNoteEndBeats, short ticksPerQuarter = 480)
{
    juce::MidiMessageSequence track;
    track.addEvent (juce::MidiMessage::noteOn (1, 60, 0.8f), 0.0);
    track.addEvent (juce::MidiMessage::noteOff (1, 60), lastNoteEndBeats * ticksPerQuarter);
    juce::MidiFile file;
    file.setTicksPerQuarterNote (ticksPerQuarter);
    file.addTrack (track);
    juce::MemoryOutputStream out;
    file.writeTo (out);
    return out.getMemoryBlock();
}

double lengthOf (const juce::MemoryBlock& bytes)
{
    juce::MemoryInputStream in (bytes, false);
    return Virodad::Arrangement::readMidiDropLengthBeats (in);
}

TEST (MidiDropLength, WholeFourBeatBarsAndAFloorOfFour)
{
    EXPECT_EQ (lengthOf (midiBytes (9.5)), 12.0);
    EXPECT_EQ (lengthOf (midiBytes (8.0)), 8.0);
    EXPECT_EQ (lengthOf (midiBytes (1.0)), 4.0);
    EXPECT_EQ (lengthOf (midiBytes (17.0, 96)), 20.0);
    const juce::MemoryBlock junk ("MThd nonsense", 13);
    EXPECT_EQ (lengthOf (junk), 4.0);
    EXPECT_EQ (lengthOf ({}), 4.0);
    EXPECT_EQ (Virodad::Arrangement::readMidiDropLengthBeats (juce::File ("/nonexistent/x.mid")), 4.0);
}

TEST (DropLengthEstimates, PlaceholderUntilTheEstimateArrivesThenTheCachedLength)
{
    juce::TemporaryFile midi (".mid");
    midi.getFile().replaceWithData (midiBytes (9.5).getData(), midiBytes (9.5).getSize());
    int arrived = 0;
    DropLengthEstimates estimates ([&] { ++arrived; });
    EXPECT_EQ (estimates.estimateMidiDropLengthBeats (midi.getFile()), 4.0);
    EXPECT_EQ (estimates.estimateMidiDropLengthBeats (midi.getFile()), 4.0); // still pending: no second worker
    EXPECT_EQ (estimates.startedEstimates(), 1);
    ASSERT_TRUE (VirodadTest::pumpMessagesUntil ([&] { return arrived == 1; }));
    EXPECT_EQ (estimates.estimateMidiDropLengthBeats (midi.getFile()), 12.0);
    EXPECT_EQ (estimates.startedEstimates(), 1);
}

TEST (DropLengthEstimates, SampleLengthsByType)
{
    juce::TemporaryFile wavFile (".wav");
    {
        juce::WavAudioFormat wav;
        std::unique_ptr<juce::AudioFormatWriter> writer (
            wav.createWriterFor (new juce::FileOutputStream (wavFile.getFile()), 48000.0, 1, 16, {}, 0));
        juce::AudioBuffer<float> silence (1, 48000 * 3);
        silence.clear();
        writer->writeFromAudioSampleBuffer (silence, 0, silence.getNumSamples());
    }
    const auto path = wavFile.getFile().getFullPathName();
    EXPECT_DOUBLE_EQ (DropLengthEstimates::readSampleDropLengthBeats (path, "browser_sample"), 6.0);
    EXPECT_DOUBLE_EQ (DropLengthEstimates::readSampleDropLengthBeats (path, "cloud_sample"), 4.0);
    EXPECT_DOUBLE_EQ (DropLengthEstimates::readSampleDropLengthBeats (path, "recorder_take"), 4.0);
    EXPECT_DOUBLE_EQ (DropLengthEstimates::readSampleDropLengthBeats ("/nonexistent.wav", "browser_sample"), 4.0);
}

TEST (DropLengthEstimates, FiveHundredFilesShareTwoThreadsAndNoneOutlivesTheOwner)
{
    const auto folder = juce::File::createTempFile ("drops");
    ASSERT_TRUE (folder.createDirectory());
    const auto bytes = midiBytes (9.5);
    for (int i = 0; i < 500; ++i)
        folder.getChildFile (juce::String (i) + ".mid").replaceWithData (bytes.getData(), bytes.getSize());
    int arrived = 0;
    {
        DropLengthEstimates estimates ([&] { ++arrived; });
        for (int i = 0; i < 500; ++i)
            estimates.estimateMidiDropLengthBeats (folder.getChildFile (juce::String (i) + ".mid"));
        EXPECT_EQ (estimates.startedEstimates(), 500);
        EXPECT_EQ (estimates.poolThreads(), 2);
    } // destroyed with jobs waiting: they are cancelled and joined here
    VirodadTest::pumpMessages (50);
    EXPECT_EQ (arrived, 0) << "results after the owner went are dropped";
    folder.deleteRecursively();
}
} // namespace
