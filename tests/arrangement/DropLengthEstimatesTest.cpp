/*
 * Checks how long a file dragged over the lanes is shown, first by reading MIDI and audio files
 * directly and then through the estimator that does the MIDI reading on worker threads. The
 * estimator answers at once with a placeholder of 4 beats, reads the file in the background and
 * calls its owner back when the length is known; the next question then gets the cached value. The
 * callback needs the message loop, so the tests pump it before they expect a result. The helpers
 * build small MIDI files in memory to feed both ways.
 */
#include "arrangement/view/DropLengthEstimates.h"
#include "arrangement/view/MidiDropLength.h"
#include "support/MessagePump.h"

#include <juce_audio_formats/juce_audio_formats.h>
#include <gtest/gtest.h>

namespace
{
using Virodad::Arrangement::DropLengthEstimates;

// Writes one note from beat 0 to the given beat. Times in a MIDI file are ticks, so beat 9.5 at
// 480 ticks per quarter becomes 4560.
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
    // The stream reads the caller's bytes without copying them, so they have to live until the
    // length has been returned.
    juce::MemoryInputStream in (bytes, false);
    return Virodad::Arrangement::readMidiDropLengthBeats (in);
}

TEST (MidiDropLength, WholeFourBeatBarsAndAFloorOfFour)
{
    // Lengths are rounded up to whole bars, 9.5 to 12, while 8.0 is already whole and gains no
    // extra bar. The case with 96 ticks shows that the file's own resolution is used: 17 beats
    // become 20.
    EXPECT_EQ (lengthOf (midiBytes (9.5)), 12.0);
    EXPECT_EQ (lengthOf (midiBytes (8.0)), 8.0);
    EXPECT_EQ (lengthOf (midiBytes (1.0)), 4.0);
    EXPECT_EQ (lengthOf (midiBytes (17.0, 96)), 20.0);
    // The right signature with a broken header after it: unreadable content gives the same 4 beats
    // as an empty or missing file.
    const juce::MemoryBlock junk ("MThd nonsense", 13);
    EXPECT_EQ (lengthOf (junk), 4.0);
    EXPECT_EQ (lengthOf ({}), 4.0);
    EXPECT_EQ (Virodad::Arrangement::readMidiDropLengthBeats (juce::File ("/nonexistent/x.mid")), 4.0);
}

// The drop is as long as the clip it makes: a note whose velocity byte a
// damaged file sets above 127 is no note there, nor here; a note of no length
// on the last tick still counts.
TEST (MidiDropLength, OnlyTheNotesTheClipGetsCount)
{
    // Puts the file together byte by byte, because the damaged velocity has to reach the reader
    // exactly as written.
    const auto file = [] (std::initializer_list<unsigned char> events)
    {
        juce::MemoryOutputStream out;
        const unsigned char head[] = {'M', 'T', 'h', 'd', 0, 0, 0, 6, 0, 0, 0, 1, 0x01, 0xe0}; // 480 ticks a beat
        out.write (head, sizeof (head));
        out.write ("MTrk", 4);
        // The track length also covers the four bytes of the end-of-track event that are added
        // after the given events.
        out.writeIntBigEndian ((int) events.size() + 4);
        for (const auto b : events)
            out.writeByte ((char) b);
        const unsigned char end[] = {0x00, 0xff, 0x2f, 0x00};
        out.write (end, sizeof (end));
        return out.getMemoryBlock();
    };
    // A note from beat 0 to 8 (3840 ticks), then at beat 40 a note-on and a note-off whose velocity bytes are 0xc0.
    const auto damaged = file ({0x00, 0x90, 0x3c, 0x40, 0x9e, 0x00, 0x80, 0x3c, 0x40,
                                0xf8, 0x00, 0x90, 0x3d, 0xc0, 0x00, 0x80, 0x3d, 0xc0});
    {
        juce::MemoryInputStream in (damaged, false);
        juce::MidiFile midi;
        ASSERT_TRUE (midi.readFrom (in, false));
        // Four note events and the end of the track. Without this check the length below could be
        // right merely because the reader had stopped early.
        ASSERT_EQ (midi.getTrack (0)->getNumEvents(), 5) << "JUCE reads the damaged note";
    }
    // The bytes 0x9e 0x00 mean 30 times 128, so 3840 ticks or 8 beats. Had the damaged note at
    // beat 40 counted, the result would be 40.
    EXPECT_EQ (lengthOf (damaged), 8.0);
    // A note of no length at beat 12 after a note from 0 to 8.
    EXPECT_EQ (lengthOf (file ({0x00, 0x90, 0x3c, 0x40, 0x9e, 0x00, 0x80, 0x3c, 0x40, 0x8f, 0x00, 0x90, 0x3c, 0x40, 0x00, 0x80, 0x3c, 0x40})),
               12.0);
}

TEST (DropLengthEstimates, PlaceholderUntilTheEstimateArrivesThenTheCachedLength)
{
    juce::TemporaryFile midi (".mid");
    midi.getFile().replaceWithData (midiBytes (9.5).getData(), midiBytes (9.5).getSize());
    int arrived = 0;
    DropLengthEstimates estimates ([&] { ++arrived; });
    EXPECT_EQ (estimates.estimateMidiDropLengthBeats (midi.getFile()), 4.0);
    EXPECT_EQ (estimates.estimateMidiDropLengthBeats (midi.getFile()), 4.0); // still pending: no second worker
    // Counts the jobs started, not the questions asked: the second one found the first still
    // running.
    EXPECT_EQ (estimates.startedEstimates(), 1);
    ASSERT_TRUE (VirodadTest::pumpMessagesUntil ([&] { return arrived == 1; }));
    EXPECT_EQ (estimates.estimateMidiDropLengthBeats (midi.getFile()), 12.0);
    EXPECT_EQ (estimates.startedEstimates(), 1);
}

TEST (DropLengthEstimates, SampleLengthsByType)
{
    juce::TemporaryFile wavFile (".wav");
    {
        // The scope ends the writer before the file is read; only then is the WAV header complete.
        juce::WavAudioFormat wav;
        std::unique_ptr<juce::AudioFormatWriter> writer (
            wav.createWriterFor (new juce::FileOutputStream (wavFile.getFile()), 48000.0, 1, 16, {}, 0));
        juce::AudioBuffer<float> silence (1, 48000 * 3);
        silence.clear();
        writer->writeFromAudioSampleBuffer (silence, 0, silence.getNumSamples());
    }
    const auto path = wavFile.getFile().getFullPathName();
    // Three seconds give 6 beats, so the estimate counts two beats to the second. The same file
    // gives the fixed 4 beats under the other two types.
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
    // Declared outside the inner scope, since the callback refers to it and a late result must
    // have something valid to count into.
    int arrived = 0;
    {
        DropLengthEstimates estimates ([&] { ++arrived; });
        for (int i = 0; i < 500; ++i)
            estimates.estimateMidiDropLengthBeats (folder.getChildFile (juce::String (i) + ".mid"));
        EXPECT_EQ (estimates.startedEstimates(), 500);
        EXPECT_EQ (estimates.poolThreads(), 2);
    } // destroyed with jobs waiting: they are cancelled and joined here
    // Gives messages posted before the estimator was destroyed the chance to arrive; without this
    // the check for zero would prove nothing.
    VirodadTest::pumpMessages (50);
    EXPECT_EQ (arrived, 0) << "results after the owner went are dropped";
    folder.deleteRecursively();
}
} // namespace
