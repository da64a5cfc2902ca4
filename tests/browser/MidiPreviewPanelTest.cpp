/*
 * Writes small MIDI files and shows them in a MidiPreviewPanel, then checks the paired notes, the
 * title and info line, the playhead, the buttons and the painted roll. writeMidi turns a list of
 * Note values into a file inside the fixture's temporary folder, and showFile reads that file
 * together with a tempo in beats per minute. Its results are checked straight after the call,
 * without running the message loop; only the button clicks need the loop. The last test compares a
 * snapshot of the panel with a stored image.
 */
#include "browser/MidiPreviewPanel.h"

#include "support/GoldenImages.h"

#include <gtest/gtest.h>

namespace
{
using Virodad::Browser::MidiPreviewPanel;

struct Note
{
    int track, channel, number;
    double on, off; // in beats; off < 0: never closed
    int velocity = 100;
};

// A file of 480 ticks per beat (or, for SMPTE, 25 fps x 40: a tick is 1 ms,
// so the times are seconds) with the notes on their tracks.
juce::File writeMidi (const juce::File& file, const std::vector<Note>& notes, bool smpte = false)
{
    juce::MidiFile midi;
    if (smpte)
        midi.setSmpteTimeFormat (25, 40);
    else
        midi.setTicksPerQuarterNote (480);
    const double tick = smpte ? 1000.0 : 480.0;
    // Starting at 1 gives an empty note list a file with one empty track, which the "0 notes" case
    // relies on. Otherwise the highest track index sets the count, and an index without notes
    // becomes an empty track.
    int tracks = 1;
    for (const auto& n : notes)
        tracks = std::max (tracks, n.track + 1);
    for (int t = 0; t < tracks; ++t)
    {
        juce::MidiMessageSequence seq;
        for (const auto& n : notes)
            if (n.track == t)
            {
                seq.addEvent (juce::MidiMessage::noteOn (n.channel, n.number, (juce::uint8)n.velocity), n.on * tick);
                // A negative end writes no note-off at all, so the reader has to supply an end of
                // its own.
                if (n.off >= 0.0)
                    seq.addEvent (juce::MidiMessage::noteOff (n.channel, n.number), n.off * tick);
            }
        seq.sort();
        midi.addTrack (seq);
    }
    // FileOutputStream appends to a file that exists. Without the delete, writing Loop.mid a
    // second time would leave the old data in front of the new.
    file.deleteFile();
    juce::FileOutputStream out (file);
    // The stream is flushed when it goes out of scope on return, so the caller gets a file that is
    // complete on disk.
    midi.writeTo (out);
    return file;
}

class MidiPreviewPanelTest : public ::testing::Test
{
protected:
    // TemporaryFile only supplies an unused name here; SetUp makes a folder of it. It must be
    // declared before folder, which is initialised from it.
    juce::TemporaryFile folderName;
    juce::File folder = folderName.getFile();
    MidiPreviewPanel panel;

    void SetUp() override
    {
        folder.createDirectory();
        panel.setSize (300, 120);
    }
    void TearDown() override { folder.deleteRecursively(); }
};

TEST_F (MidiPreviewPanelTest, NotesOfEveryTrackWithTheirEnds)
{
    // Track 0 and 1 both hold notes; channel 1 note 60 is opened twice before
    // its first note-off; note 64 is never closed.
    panel.showFile (writeMidi (folder.getChildFile ("Song Part.mid"),
                               {{0, 1, 60, 0.0, 2.0}, {0, 1, 60, 1.0, 3.0}, {1, 2, 60, 0.5, 1.5}, {1, 1, 64, 4.0, -1.0}}),
                    120.0);
    EXPECT_EQ (panel.titleLabel.getText(), "Song Part");
    const auto& notes = panel.getNotes();
    ASSERT_EQ (notes.size(), 4u);
    EXPECT_TRUE (panel.isTimeInBeats());
    // The notes of both tracks come in one list ordered by start. The note-off at 1.5 is on
    // channel 2, so it leaves the channel 1 note of the same number open until 2.0. The unclosed
    // note 64 gets a quarter of a beat: 4.0 to 4.25.
    struct Expected { int number; double start, end; };
    // Paired as an import pairs them: the first note-off ends the earlier
    // note, so the preview shows the notes a dropped clip gets.
    const Expected expected[] = {{60, 0.0, 2.0}, {60, 0.5, 1.5}, {60, 1.0, 3.0}, {64, 4.0, 4.25}};
    for (size_t i = 0; i < notes.size(); ++i)
    {
        EXPECT_EQ (notes[i].noteNumber, expected[i].number) << i;
        EXPECT_DOUBLE_EQ (notes[i].start, expected[i].start) << i;
        EXPECT_DOUBLE_EQ (notes[i].end, expected[i].end) << i;
    }
    // The length is the end of the last note, including the end given to an unclosed one.
    EXPECT_DOUBLE_EQ (panel.getLength(), 4.25);

    panel.showFile (writeMidi (folder.getChildFile ("smpte.mid"), {{0, 1, 50, 1.0, -1.0}}, true), 120.0);
    ASSERT_EQ (panel.getNotes().size(), 1u);
    EXPECT_FALSE (panel.isTimeInBeats());
    EXPECT_NEAR (panel.getNotes()[0].end - panel.getNotes()[0].start, 0.1, 1.0e-9) << "0.1 s in a SMPTE file";
    // The note starts at 1.0 s and gets 0.1 s, hence 1.1 s; the tempo has no part in it. Note 50
    // is D3, and the shown range reaches two semitones to each side: 48 (C3) to 52 (E3).
    EXPECT_EQ (panel.infoLabel.getText(), "1 notes | 1.1s | C3 - E3");
}

TEST_F (MidiPreviewPanelTest, RangeAndInfoLine)
{
    struct Case
    {
        std::vector<Note> notes;
        double bpm;
        int low, high;
        const char* info;
    };
    // Seconds are beats * 60 / bpm: 8 beats at 90 give 5.33, shown as 5.3. A tempo of 0 counts as
    // 120, so the same 8 beats give 4.0. The range adds two semitones at each end, 59 and 61
    // becoming 57 and 63, but stays within 0 to 127. With no notes it is 58 to 74.
    const Case cases[] = {
        {{{0, 1, 59, 0.0, 4.0}, {0, 1, 61, 4.0, 8.0}}, 90.0, 57, 63, "2 notes | 5.3s | A3 - D#4"},
        {{{0, 1, 59, 0.0, 4.0}, {0, 1, 61, 4.0, 8.0}}, 0.0, 57, 63, "2 notes | 4.0s | A3 - D#4"},
        {{{0, 1, 0, 0.0, 1.0}, {0, 1, 127, 0.0, 1.0}}, 120.0, 0, 127, "2 notes | 0.5s | C-1 - G9"},
        {{}, 120.0, 58, 74, "0 notes | 0.0s | A#3 - D5"},
    };
    int index = 0;
    for (const auto& c : cases)
    {
        // Each case gets a file name of its own, so no case can be taken for the file already on
        // show.
        panel.showFile (writeMidi (folder.getChildFile ("case" + juce::String (index++) + ".mid"), c.notes), c.bpm);
        EXPECT_EQ (panel.getLowestNote(), c.low) << c.info;
        EXPECT_EQ (panel.getHighestNote(), c.high) << c.info;
        EXPECT_EQ (panel.infoLabel.getText(), c.info);
    }

    const auto broken = folder.getChildFile ("broken.mid");
    broken.replaceWithText ("MThd but not really");
    panel.showFile (broken, 120.0);
    EXPECT_EQ (panel.infoLabel.getText(), "Could not read the MIDI file.");
    EXPECT_EQ (panel.titleLabel.getText(), "broken");
    EXPECT_TRUE (panel.getNotes().empty());
    EXPECT_EQ (panel.getFile(), broken) << "kept, so the play button still works";
}

TEST_F (MidiPreviewPanelTest, TheSameFileKeepsItsPlayheadAndAChangedOneIsReadAgain)
{
    const auto file = writeMidi (folder.getChildFile ("Loop.mid"), {{0, 1, 60, 0.0, 4.0}});
    panel.showFile (file, 120.0);
    // The file is 4 beats long, so beat 1 lies at a quarter of the width. A position past the end
    // is held at 1.0, while a negative one hides the playhead, which reads as a negative fraction.
    panel.setPlayheadBeats (1.0);
    EXPECT_DOUBLE_EQ (panel.getPlayheadFraction(), 0.25);
    panel.setPlayheadBeats (9.0);
    EXPECT_DOUBLE_EQ (panel.getPlayheadFraction(), 1.0) << "held at the end";
    panel.showFile (file, 120.0);
    EXPECT_DOUBLE_EQ (panel.getPlayheadFraction(), 1.0);
    panel.setPlayheadBeats (-1.0);
    EXPECT_LT (panel.getPlayheadFraction(), 0.0);

    writeMidi (file, {{0, 1, 60, 0.0, 4.0}, {0, 1, 62, 4.0, 6.0}});
    // The rewrite may fall within the same timestamp step as the first write. Moving the time 5
    // seconds ahead makes the change visible whatever the file system's resolution.
    file.setLastModificationTime (juce::Time::getCurrentTime() + juce::RelativeTime::seconds (5.0));
    panel.showFile (file, 120.0);
    EXPECT_EQ (panel.getNotes().size(), 2u);

    panel.clear();
    EXPECT_TRUE (panel.getNotes().empty());
    EXPECT_TRUE (panel.titleLabel.getText().isEmpty());
    panel.setPlayheadBeats (1.0);
    EXPECT_LT (panel.getPlayheadFraction(), 0.0) << "nothing shown: no playhead";
}

TEST_F (MidiPreviewPanelTest, TheHintDisablesThePlayButtonAndTheButtonPlaysOrStops)
{
    const auto file = writeMidi (folder.getChildFile ("Beat.mid"), {{0, 10, 36, 0.0, 0.5}});
    panel.showFile (file, 120.0);
    int plays = 0, stops = 0;
    // Only a call that passes the shown file is counted, so plays == 1 also proves that the right
    // file was handed over.
    panel.onPlay = [&] (const juce::File& f) { plays += f == file ? 1 : 0; };
    panel.onStop = [&] { ++stops; };
    EXPECT_EQ (panel.playButton.getTooltip(), "Play MIDI");

    const auto noteArea = panel.getNoteArea();
    // A non-empty hint does three things at once: it shows the label, disables the button and
    // replaces its tooltip. The empty hint further down undoes them.
    panel.setHint ("Arm an instrument track (REC) to preview");
    EXPECT_TRUE (panel.hintLabel.isVisible());
    EXPECT_FALSE (panel.playButton.isEnabled());
    EXPECT_EQ (panel.playButton.getTooltip(), "Arm an instrument track (REC) to preview");
    EXPECT_EQ (panel.getNoteArea().getHeight(), noteArea.getHeight() - 16) << "the hint row comes off the roll";

    panel.setHint ({});
    EXPECT_FALSE (panel.hintLabel.isVisible());
    EXPECT_TRUE (panel.playButton.isEnabled());
    // triggerClick posts the click as a message, so the callback runs only once the loop has been
    // dispatched for a moment.
    panel.playButton.triggerClick();
    juce::MessageManager::getInstance()->runDispatchLoopUntil (20);
    EXPECT_EQ (plays, 1);
    // The playing state is set from outside here. It decides which callback the next click
    // reaches: onStop now, with plays left at 1.
    panel.setPlaying (true);
    EXPECT_EQ (panel.playButton.getTooltip(), "Stop playback");
    panel.playButton.triggerClick();
    juce::MessageManager::getInstance()->runDispatchLoopUntil (20);
    EXPECT_EQ (stops, 1);
    EXPECT_EQ (plays, 1);

    panel.setLooping (true);
    EXPECT_TRUE (panel.loopButton.getToggleState());
    EXPECT_EQ (panel.loopButton.getTooltip(), "Disable preview looping");
}

TEST_F (MidiPreviewPanelTest, TheRollWithItsKeyboardAndPlayheadLooksAsDrawn)
{
    panel.showFile (writeMidi (folder.getChildFile ("Chords.mid"),
                               {{0, 1, 60, 0.0, 2.0, 120}, {0, 1, 64, 0.0, 2.0, 90}, {0, 1, 67, 0.0, 2.0, 60},
                                {0, 1, 62, 2.0, 4.0, 127}, {0, 1, 65, 2.0, 3.0, 100}, {0, 1, 69, 3.0, 4.0, 40}}),
                    120.0);
    // Beat 2.5 of 4 puts the playhead at 0.625 of the width, across the notes 62 and 65. The
    // velocities from 40 to 127 bring their differences into the picture too.
    panel.setPlayheadBeats (2.5);
    const auto image = panel.createComponentSnapshot (panel.getLocalBounds(), true, 1.0f);
    EXPECT_TRUE (VirodadTest::matchesGolden (
        image, juce::File (VIRODAD_SOURCE_DIR).getChildFile ("tests/browser/golden/midiPreviewPlaying.png")));
}
} // namespace
