/*
 * Feeds small hand-written item and MIDI source texts through parseReaperChunks and checks what
 * mapReaperItem and parseReaperMidiEvents make of them. Each case parses its text first, then
 * hands the root chunk to the mapper with new counters and, for items, a new warning list, so no
 * count carries over from another case. What the mappers drop or adjust is reported through those
 * arguments, so the checks read them beside the returned item or note list.
 */
#include "interchange/rpp/ReaperItems.h"

#include <gtest/gtest.h>

using namespace Virodad;

namespace
{
// Owns the parse result while its chunk tree is read. root() returns a reference into it, so the
// Parsed object has to outlive that reference.
struct Parsed
{
    ReaperParseResult result;
    const ReaperChunk& root() const { return result.root; }
};

Parsed parse (const juce::String& text)
{
    Parsed p { parseReaperChunks (text) };
    // EXPECT rather than ASSERT: a failing ASSERT returns without a value, which does not compile
    // in a function that returns one.
    EXPECT_TRUE (p.result.ok) << p.result.error;
    return p;
}

struct Note
{
    int note, velocity;
    double start, duration;
};

// The var must hold an array, because getArray() gives null for other kinds and is dereferenced
// here.
std::vector<Note> notesOf (const juce::var& list)
{
    std::vector<Note> out;
    for (const auto& n : *list.getArray())
        out.push_back ({ (int) n["note"], (int) n["velocity"], (double) n["start"], (double) n["duration"] });
    return out;
}
} // namespace

TEST (ReaperItems, TakesAndRanges)
{
    {
        ReaperImportCounters c;
        juce::StringArray warnings;
        // NAME and SOFFS come after the SOURCE chunk and still belong to the same take. The second
        // fade field is the length: 0.5 is kept, while -2 comes out as 0.
        const auto p = parse ("<ITEM\nPOSITION 2\nLENGTH 4\nMUTE 1\nFADEIN 1 0.5\nFADEOUT 1 -2\n<SOURCE MIDI\nHASDATA 1 960 QN\n>\n"
                              "NAME \"Lead take\"\nSOFFS 0.25\n>");
        const auto item = mapReaperItem (p.root(), c, warnings);
        EXPECT_TRUE (item.valid);
        EXPECT_TRUE (item.isMidi);
        EXPECT_EQ (item.name, "Lead take");
        EXPECT_EQ (item.position, 2.0);
        EXPECT_EQ (item.length, 4.0);
        EXPECT_EQ (item.startOffset, 0.25);
        EXPECT_EQ (item.fadeIn, 0.5);
        EXPECT_EQ (item.fadeOut, 0.0);
        // A muted item stays valid and is counted; it is not dropped.
        EXPECT_TRUE (item.mute);
        EXPECT_EQ (c.mutedItems, 1);
        EXPECT_EQ (c.skippedAlternateTakes, 0);
    }
    {
        ReaperImportCounters c;
        juce::StringArray warnings;
        // TAKE SEL picks the third take, so offset, rate, volume and file all come from it and the
        // other two count as skipped. The lower-case source type "wave" is accepted like "WAVE".
        const auto p = parse ("<ITEM\nNAME one\nSOFFS 1\n<SOURCE WAVE\nFILE a.wav\n>\nTAKE\nNAME two\n<SOURCE WAVE\nFILE b.wav\n>\n"
                              "TAKE SEL\nNAME three\nSOFFS 3\nPLAYRATE 2 1 0\nVOLPAN 0.5 0\n<SOURCE wave\nFILE c.wav\n>\n>");
        const auto item = mapReaperItem (p.root(), c, warnings);
        EXPECT_EQ (item.name, "three");
        EXPECT_EQ (item.startOffset, 3.0);
        EXPECT_EQ (item.playRate, 2.0);
        EXPECT_EQ (item.volume, 0.5);
        EXPECT_EQ (item.filePath, "c.wav");
        EXPECT_EQ (c.skippedAlternateTakes, 2);
        EXPECT_EQ (c.playRateItems, 1);
    }
    {
        ReaperImportCounters c;
        juce::StringArray warnings;
        // With no SEL mark the first take wins. The two later takes have no source but still count
        // as skipped.
        const auto p = parse ("<ITEM\nNAME first\n<SOURCE MP3\nFILE a.mp3\n>\nTAKE\nNAME second\nTAKE\nNAME third\n>");
        const auto item = mapReaperItem (p.root(), c, warnings);
        EXPECT_EQ (item.name, "first");
        EXPECT_EQ (c.skippedAlternateTakes, 2);
    }
    {
        ReaperImportCounters c;
        juce::StringArray warnings;
        const auto p = parse ("<ITEM\n<SOURCE FLAC\nFILE first.flac\n>\nTAKE SEL\nNAME own\n>");
        EXPECT_EQ (mapReaperItem (p.root(), c, warnings).filePath, "first.flac") << "a take without its own source";
    }
}

TEST (ReaperItems, SourcesTable)
{
    // One item text and the outcome expected from it; unsupported and warnings are separate
    // because a source can be rejected in either way, or with no report.
    struct Case
    {
        const char* text;
        bool valid;
        int unsupported;
        int warnings;
        // Checked for invalid items too: the empty section still yields its start of 2.
        double offset;
    };
    // A section's start adds to the item's own offset, 1 + 2 = 3. A WAVE source without a file
    // warns, an unknown, project or untyped source raises the counter, and an empty section or a
    // missing source makes the item invalid without either.
    const Case cases[] = {
        { "<ITEM\nSOFFS 1\n<SOURCE SECTION\nSTARTPOS 2\n<SOURCE WAVE\nFILE x.wav\n>\n>\n>", true, 0, 0, 3.0 },
        { "<ITEM\n<SOURCE SECTION\nSTARTPOS 2\n>\n>", false, 0, 0, 2.0 },
        { "<ITEM\n<SOURCE WAVE\n>\n>", false, 0, 1, 0.0 },
        { "<ITEM\n<SOURCE CLICK\n>\n>", false, 1, 0, 0.0 },
        { "<ITEM\n<SOURCE RPP_PROJECT\nFILE a.rpp\n>\n>", false, 1, 0, 0.0 },
        { "<ITEM\n<SOURCE\n>\n>", false, 1, 0, 0.0 },
        { "<ITEM\nPOSITION 1\n>", false, 0, 0, 0.0 },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.text);
        ReaperImportCounters counters;
        juce::StringArray warnings;
        const auto p = parse (c.text);
        const auto item = mapReaperItem (p.root(), counters, warnings);
        EXPECT_EQ (item.valid, c.valid);
        EXPECT_EQ (counters.unsupportedSourceItems, c.unsupported);
        EXPECT_EQ (warnings.size(), c.warnings);
        if (c.warnings > 0)
        {
            EXPECT_EQ (warnings[0], "An audio item had no file reference and was skipped.");
        }
        EXPECT_EQ (item.startOffset, c.offset);
    }
}

TEST (ReaperItems, MidiEvents)
{
    ReaperImportCounters c;
    // The number after E is a distance in ticks from the previous event. Note 62 thus starts at
    // 480, is struck again at 720 and is closed at 960 by velocity 0, giving two notes of 240 /
    // 960 = 0.25 beats. The two muted lines, a note-on and a note-off, raise the muted counter by
    // one only. The last two E lines lack their data bytes and add no note.
    const auto p = parse ("<SOURCE MIDI\nHASDATA 1 0 QN\nE 0 90 3c 60\nE 480 80 3c 00\nE 0 90 3e 40\nE 240 90 3e 50\n"
                          "E 240 90 3e 00\nE 0 90 40 10\nE 20 80 40 00\nEm 0 90 41 60\nem 0 80 3c 00\nE 0 b0 07 64\n"
                          "E 0 e0 00 40\nE 0 f0 00 00\nX 100 0 F0 7E F7\nE 0 90 48 70\nE\nE 10\n>");
    const auto notes = notesOf (parseReaperMidiEvents (p.root(), 4.0, c));
    ASSERT_EQ (notes.size(), 5u);
    // 960 ticks per quarter (HASDATA 0 reads as 960).
    EXPECT_EQ (notes[0].note, 60);
    EXPECT_EQ (notes[0].velocity, 96);
    EXPECT_EQ (notes[0].start, 0.0);
    EXPECT_EQ (notes[0].duration, 0.5);
    EXPECT_EQ (notes[1].note, 62) << "a second note-on ends the first";
    EXPECT_EQ (notes[1].duration, 0.25);
    EXPECT_EQ (notes[2].note, 62) << "velocity 0 closes like a note-off";
    EXPECT_EQ (notes[3].note, 64);
    // 20 ticks would be 20 / 960 = 0.0208 beats; the length is raised to 1/32.
    EXPECT_EQ (notes[3].duration, 0.03125);
    EXPECT_EQ (notes[4].note, 72) << "never closed: ends at the source end";
    EXPECT_DOUBLE_EQ (notes[4].start + notes[4].duration, 4.0);
    EXPECT_EQ (c.skippedMutedEvents, 1);
    EXPECT_EQ (c.skippedControllerEvents, 2);
    EXPECT_EQ (c.skippedSysexMetaEvents, 1);
    EXPECT_EQ (c.closedUnterminatedNotes, 1);

    ReaperImportCounters late;
    // The last event falls at 7680 / 960 = 8 beats, past the source length of 4, so the open note
    // is held until 8 instead of being cut at 4.
    const auto q = parse ("<SOURCE MIDI\nHASDATA 1 960\nE 0 90 3c 60\nE 7680 b0 01 00\n>");
    const auto lateNotes = notesOf (parseReaperMidiEvents (q.root(), 4.0, late));
    ASSERT_EQ (lateNotes.size(), 1u);
    EXPECT_DOUBLE_EQ (lateNotes[0].duration, 8.0) << "the last event lies after the source end";
}
