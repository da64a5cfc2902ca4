/*
 * Checks the rules for what the play button starts and which stretch of a clip is heard, as plain
 * functions without a shell or an engine. A table covers the choice of source from focus and
 * selection. The other tests work out play ranges in seconds from beats, round song lengths to
 * bars and map a running preview back to its source.
 */
#include "shell/ops/PlaySource.h"

#include "engine/TrackContent.h"

#include <gtest/gtest.h>

using Virodad::PlaySource;

namespace
{
struct SourceCase
{
    // Printed when a row fails, as all rows share one test body.
    const char* name;
    Virodad::PlaySourceInputs in;
    PlaySource expected;
};

class PlaySourceChoice : public ::testing::TestWithParam<SourceCase>
{
};

TEST_P (PlaySourceChoice, FollowsFocusAndTheOneSelectedClip)
{
    EXPECT_EQ (Virodad::resolvePlaySource (GetParam().in), GetParam().expected) << GetParam().name;
}

// The inputs are, in order: editor focused, browser auditioning, number of selected clips, and the
// kind of the clip (0 notes, 1 sample, 2 automation, 3 beats, -1 none).
INSTANTIATE_TEST_SUITE_P (
    Table, PlaySourceChoice,
    ::testing::Values (SourceCase{"tracks focused", {false, false, 1, 0}, PlaySource::song},
                       SourceCase{"editor, notes clip", {true, false, 1, 0}, PlaySource::notesClip},
                       SourceCase{"editor, sample clip", {true, false, 1, 1}, PlaySource::sampleClip},
                       SourceCase{"editor, beats clip", {true, false, 1, 3}, PlaySource::beatsClip},
                       SourceCase{"editor, automation clip", {true, false, 1, 2}, PlaySource::song},
                       SourceCase{"editor, two clips", {true, false, 2, 0}, PlaySource::song},
                       SourceCase{"editor, no clip", {true, false, 0, -1}, PlaySource::song},
                       SourceCase{"browser audition", {false, true, 1, 0}, PlaySource::browser},
                       SourceCase{"editor wins over browser", {true, true, 1, 1}, PlaySource::sampleClip}));

// Offset, length and last note-on are in beats; the functions under test turn them into seconds.
Virodad::ClipPreviewInfo notesInfo (double offset, double length, double lastNoteOn)
{
    Virodad::ClipPreviewInfo info;
    info.contentStartOffset = offset;
    info.lengthBeats = length;
    info.lastNoteOnBeat = lastNoteOn;
    return info;
}
} // namespace

TEST (ContentPlayRange, ClipLoopOwnedByTheClipWins)
{
    // The loop's last value is the clip it belongs to, matching the 7 passed in. At 0.5 s a beat,
    // start 2 gives 1.0 s; the end, 1, is not after the start, so it comes back as -1, no end.
    Virodad::LoopRange loop{2.0, 1.0, 7};
    const auto r = Virodad::computeContentPlayRange (notesInfo (0.0, 4.0, 1.0), 0.5, loop, 7);
    EXPECT_DOUBLE_EQ (r.first, 1.0);
    EXPECT_DOUBLE_EQ (r.second, -1.0);

    // With a proper end, beats 1 to 3 become 0.5 s to 1.5 s.
    loop = {1.0, 3.0, 7};
    const auto both = Virodad::computeContentPlayRange (notesInfo (0.0, 4.0, 1.0), 0.5, loop, 7);
    EXPECT_DOUBLE_EQ (both.first, 0.5);
    EXPECT_DOUBLE_EQ (both.second, 1.5);
}

TEST (ContentPlayRange, RegionOnlyWhenOffsetOrMaterialBeyondTheClip)
{
    const Virodad::LoopRange none;
    // The last note-on at beat 2 lies inside the 4 beats and there is no offset, so the clip plays
    // from 0 without an end.
    auto r = Virodad::computeContentPlayRange (notesInfo (0.0, 4.0, 2.0), 0.5, none, 7);
    EXPECT_EQ (r, (std::pair<double, double>{0.0, -1.0}));
    // An offset of 1 beat moves the region to beats 1 to 5, which is 0.5 s to 2.5 s.
    r = Virodad::computeContentPlayRange (notesInfo (1.0, 4.0, 2.0), 0.5, none, 7);
    EXPECT_EQ (r, (std::pair<double, double>{0.5, 2.5}));

    Virodad::ClipPreviewInfo sample;
    sample.isSample = sample.sampleLoaded = true;
    sample.lengthBeats = 4.0;
    sample.sampleLengthSeconds = 2.0005; // not 1 ms beyond the 2 s region
    EXPECT_EQ (Virodad::computeContentPlayRange (sample, 0.5, none, 7), (std::pair<double, double>{0.0, -1.0}));
    sample.sampleLengthSeconds = 3.0;
    EXPECT_EQ (Virodad::computeContentPlayRange (sample, 0.5, none, 7), (std::pair<double, double>{0.0, 2.0}));
    // A beat of zero seconds gives no usable region, so the range falls back to the whole sample.
    EXPECT_EQ (Virodad::computeContentPlayRange (sample, 0.0, none, 7), (std::pair<double, double>{0.0, -1.0}));
}

TEST (ContentPlayRange, PreviewInfoReadsTheLastSoundingNoteOn)
{
    TrackContent clip;
    clip.type = TrackContent::notesKind;
    clip.notes.addEvent (juce::MidiMessage::noteOn (1, 60, (juce::uint8)90), 1.0);
    clip.notes.addEvent (juce::MidiMessage::noteOn (1, 62, (juce::uint8)0), 3.0); // a note-off in disguise
    const auto info = Virodad::makeClipPreviewInfo (clip);
    // The event at beat 3 has velocity 0 and does not count, so the last note-on is at 1.
    EXPECT_DOUBLE_EQ (info.lastNoteOnBeat, 1.0);
    EXPECT_FALSE (info.isSample);
}

TEST (SongLength, WholeBarsAtLeastOne)
{
    EXPECT_DOUBLE_EQ (Virodad::computeSongLengthBeats (0.0, 4), 4.0);
    // 9.5 beats reach into the fourth bar of 3, so the song is 12 long; exactly 9 beats fill three
    // bars and add none.
    EXPECT_DOUBLE_EQ (Virodad::computeSongLengthBeats (9.5, 3), 12.0);
    EXPECT_DOUBLE_EQ (Virodad::computeSongLengthBeats (9.0, 3), 9.0);
}

TEST (PlayingSource, TheSongWithoutAPreviewTheClipOfAClipPreviewElseTheBrowser)
{
    using Virodad::PlaySource;
    // Without a preview the second argument, the last source as an int, has no say.
    EXPECT_EQ (Virodad::playingSource (false, (int) PlaySource::browser), PlaySource::song);
    EXPECT_EQ (Virodad::playingSource (false, (int) PlaySource::notesClip), PlaySource::song);
    EXPECT_EQ (Virodad::playingSource (true, (int) PlaySource::notesClip), PlaySource::notesClip);
    EXPECT_EQ (Virodad::playingSource (true, (int) PlaySource::sampleClip), PlaySource::sampleClip);
    EXPECT_EQ (Virodad::playingSource (true, (int) PlaySource::beatsClip), PlaySource::beatsClip);
    // A preview cannot be of the song, so this value counts as the browser.
    EXPECT_EQ (Virodad::playingSource (true, (int) PlaySource::song), PlaySource::browser);
    EXPECT_EQ (Virodad::playingSource (true, (int) PlaySource::browser), PlaySource::browser);
}
