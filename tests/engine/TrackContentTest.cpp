/*
 * Tests TrackContent, the clip that a track holds: its defaults, its JSON form, its step grid and
 * its length and lane helpers. The JSON tests fill a clip, turn it into a juce::var with
 * trackContentToVar, usually by way of text, and check which keys are there and what they hold.
 * The clip's type decides which group of keys is written: notes, sample or beats. The grid tests
 * check that copies stay apart although clips without a grid of their own share one.
 */
#include "engine/TrackContent.h"

#include <gtest/gtest.h>

#include <utility>

namespace
{
// Goes through JSON text and back, so the tests see what a reader of the text gets: a void value
// comes back as a key that is present but void. Numbers are written with up to 15 decimal places
// so that values such as 1.75 survive.
juce::var roundTrip (const TrackContent& c)
{
    return juce::JSON::parse (juce::JSON::toString (trackContentToVar (c), true, 15));
}

TEST (TrackContent, DefaultsAndFreshIds)
{
    TrackContent a, b;
    EXPECT_GT (a.uniqueId, 0);
    // Construction takes the next number, so two clips made one after the other differ by exactly
    // 1.
    EXPECT_EQ (b.uniqueId, a.uniqueId + 1);
    EXPECT_EQ (a.type, TrackContent::notesKind);
    EXPECT_EQ (a.lengthBeats, 4.0);
    EXPECT_EQ (a.name, "Untitled");
    EXPECT_EQ (a.appliedNoteCount, -1);
    ASSERT_NE (a.processedAudio, nullptr);
    // A new clip points to one shared empty buffer rather than to null, so its processed audio can
    // be read without a check. The sung audio below does start as null.
    EXPECT_EQ (a.processedAudio, emptySharedAudioBuffer());
    EXPECT_EQ (a.processedAudio->getNumChannels(), 0);
    EXPECT_EQ (a.sampleRate, 44100.0);
    EXPECT_EQ (a.sourceSampleRate, 44100.0);
    EXPECT_EQ (a.sungAudioSampleRate, 44100.0);
    EXPECT_EQ (a.sampleGain, 1.0f);
    EXPECT_EQ (a.fadeInCurveY, 0.5f);
    EXPECT_EQ (a.fadeOutCurveY, 0.5f);
    EXPECT_EQ (a.sourceAudio->getNumChannels(), 0);
    EXPECT_EQ (a.sungAudio, nullptr);
    EXPECT_TRUE (a.generatorState.isVoid());
    EXPECT_TRUE (a.pitchEdits.isVoid());
    EXPECT_EQ (a.beatsStepData->numSteps, 32);
    EXPECT_FALSE (a.beatsStepData->steps[23][63]);
    EXPECT_EQ (a.beatsStepData->velocity[5][7], 1.0f);
    EXPECT_EQ (a.beatsStepData->pan[5][7], 0.0f);

    // A copy keeps the id; only construction takes a new one.
    const TrackContent copy = a;
    EXPECT_EQ (copy.uniqueId, a.uniqueId);
}

TEST (TrackContentJson, NewClip)
{
    TrackContent c;
    const auto v = roundTrip (c);
    EXPECT_EQ (v["type"].toString(), "notes");
    EXPECT_EQ ((double)v["lengthBeats"], 4.0);
    EXPECT_EQ (v["name"].toString(), "Untitled");
    EXPECT_FALSE (v.hasProperty ("loopLengthBeats"));
    EXPECT_FALSE (v.hasProperty ("loopDisabled"));
    EXPECT_FALSE (v.hasProperty ("sungAudioFilePath"));
    // A clip without a source id of its own writes its unique id here. The notes test below sets
    // 77 and gets 77 back.
    EXPECT_EQ ((juce::int64)v["sourceContentId"], c.uniqueId);
    EXPECT_EQ ((juce::int64)v["uniqueId"], c.uniqueId);
    // Looking up a missing key in a juce::var also gives void, so the presence of the key is
    // checked first. An empty list is written as a void value, while the lyric groups are an array
    // even when empty.
    ASSERT_TRUE (v.hasProperty ("notes"));
    EXPECT_TRUE (v["notes"].isVoid());
    ASSERT_TRUE (v.hasProperty ("clipAutomationLanes"));
    EXPECT_TRUE (v["clipAutomationLanes"].isVoid());
    EXPECT_TRUE (v["singerLyricGroups"].isArray());
    EXPECT_FALSE (v.hasProperty ("sampleFilePath"));
    EXPECT_FALSE (v.hasProperty ("beatsGrid"));
}

TEST (TrackContentJson, KeysInOrder)
{
    TrackContent c;
    // These three settings bring out keys that a new clip leaves out: loopLengthBeats,
    // loopDisabled and sungAudioFilePath.
    c.loopLengthBeats = 2.0;
    c.loopDisabled = true;
    c.sungAudioFilePath = "sung.wav";
    const auto v = trackContentToVar (c);
    juce::StringArray keys;
    // The object keeps its properties in the order they were added, so this list also fixes the
    // order in the written text.
    for (const auto& p : v.getDynamicObject()->getProperties())
        keys.add (p.name.toString());
    EXPECT_EQ (keys.joinIntoString (","),
               "uniqueId,sourceContentId,type,startBeat,lengthBeats,lengthIsManual,contentStartOffset,loopLengthBeats,"
               "loopDisabled,name,selected,generatorType,generatorMode,generatorState,singerLyrics,singerLyricGroups,"
               "singerPhonemeOverrides,singerPhonemeTiming,singerSubbank,sungAudioFilePath,sungAudioSignature,"
               "sungAudioSampleRate,notes,clipAutomationLanes");
}

TEST (TrackContentJson, NotesLanesAndLyrics)
{
    TrackContent c;
    c.sourceContentId = 77;
    c.notes.addEvent (juce::MidiMessage::noteOn (2, 60, (juce::uint8)100), 0.5);
    c.notes.addEvent (juce::MidiMessage::noteOff (2, 60), 2.25);
    c.notes.addEvent (juce::MidiMessage::noteOn (1, 64, (juce::uint8)90), 3.0); // no note-off
    // Links note-ons to their note-offs. The duration comes from that link: 2.25 - 0.5 = 1.75 for
    // note 60. Without this call note 60 would count as open too and get the fallback of 1.0.
    c.notes.updateMatchedPairs();
    c.getOrCreateClipAutomationLane ("instrument:midi:cc:1")->setPointAtBeat (1.0, 0.25f, false);
    c.singerLyricGroups.push_back ({1, 2, "la"});

    const auto v = roundTrip (c);
    EXPECT_EQ ((juce::int64)v["sourceContentId"], 77);
    // Three events give two entries, because a note-off is folded into the duration of its note.
    ASSERT_EQ (v["notes"].size(), 2);
    EXPECT_EQ ((int)v["notes"][0]["note"], 60);
    EXPECT_EQ ((int)v["notes"][0]["velocity"], 100);
    EXPECT_EQ ((int)v["notes"][0]["channel"], 2);
    EXPECT_DOUBLE_EQ ((double)v["notes"][0]["start"], 0.5);
    EXPECT_DOUBLE_EQ ((double)v["notes"][0]["duration"], 1.75);
    EXPECT_DOUBLE_EQ ((double)v["notes"][1]["duration"], 1.0); // fallback for a note without its note-off

    ASSERT_EQ (v["clipAutomationLanes"].size(), 1);
    // Reads the lane back from the parsed text and compares it whole, so a lane field lost on the
    // way would show as a difference.
    EXPECT_EQ (automationLaneFromVar (v["clipAutomationLanes"][0]), c.clipAutomationLanes[0]);

    ASSERT_EQ (v["singerLyricGroups"].size(), 1);
    EXPECT_EQ ((int)v["singerLyricGroups"][0]["noteStartIndex"], 1);
    EXPECT_EQ ((int)v["singerLyricGroups"][0]["noteCount"], 2);
    EXPECT_EQ (v["singerLyricGroups"][0]["displayLyric"].toString(), "la");
}

TEST (TrackContentJson, SampleClip)
{
    TrackContent c;
    c.type = TrackContent::sampleKind;
    c.sampleFilePath = "/tmp/a.wav";
    c.sampleGain = 0.5f;
    c.fadeInCurveY = 0.25f;
    auto v = roundTrip (c);
    EXPECT_EQ (v["type"].toString(), "sample");
    // Pitch edits are left out while void, but the empty edit list and slice points below are
    // written as void values.
    EXPECT_FALSE (v.hasProperty ("pitchEdits"));
    ASSERT_TRUE (v.hasProperty ("sampleEditOps"));
    EXPECT_TRUE (v["sampleEditOps"].isVoid());
    EXPECT_TRUE (v["slicePoints"].isVoid());
    EXPECT_FALSE (v.hasProperty ("notes"));
    EXPECT_EQ ((double)v["sampleGain"], 0.5);
    EXPECT_EQ ((double)v["fadeInCurveY"], 0.25);
    EXPECT_EQ ((double)v["sampleRate"], 44100.0);

    SampleEditOp trim;
    trim.type = SampleEditOp::trim;
    trim.endSec = 1.0;
    c.sampleEditOps.push_back (trim);
    c.slicePoints = {100, 2000};
    c.pitchEdits = juce::JSON::parse ("{\"version\": 1}");
    v = roundTrip (c);
    ASSERT_EQ (v["sampleEditOps"].size(), 1);
    EXPECT_EQ (v["sampleEditOps"][0]["type"].toString(), "trim");
    ASSERT_EQ (v["slicePoints"].size(), 2);
    EXPECT_EQ ((int)v["slicePoints"][1], 2000);
    EXPECT_EQ ((int)v["pitchEdits"]["version"], 1);
}

TEST (TrackContentJson, BeatsClip)
{
    TrackContent c;
    c.type = TrackContent::beatsKind;
    c.beatsStepData->steps[0][1] = true;
    c.beatsStepData->numSteps = 4;
    c.beatsStepData->velocity[2][3] = 0.5f;
    c.beatsStepData->pan[2][0] = -0.25f;
    const auto v = roundTrip (c);

    EXPECT_EQ (v["type"].toString(), "beats");
    EXPECT_EQ ((int)v["beatsNumSteps"], 4);
    EXPECT_FALSE (v.hasProperty ("beatsPatternName"));
    ASSERT_EQ (v["beatsGrid"].size(), 24);
    // A row with a step on is written as 64 digits, one for each cell of the grid, even though
    // numSteps is 4. A row with no step on becomes an empty string.
    EXPECT_EQ (v["beatsGrid"][0].toString(), "01" + juce::String::repeatedString ("0", 62));
    EXPECT_EQ (v["beatsGrid"][1].toString(), "");
    ASSERT_EQ (v["beatsVelocity"].size(), 24);
    // Velocity and pan rows do stop at numSteps, here after 4 values. Velocity has two decimals
    // and pan has three, and rows without steps are written too.
    EXPECT_EQ (v["beatsVelocity"][0].toString(), "1.00,1.00,1.00,1.00");
    EXPECT_EQ (v["beatsVelocity"][2].toString(), "1.00,1.00,1.00,0.50");
    EXPECT_EQ (v["beatsPan"][0].toString(), "0.000,0.000,0.000,0.000");
    EXPECT_EQ (v["beatsPan"][2].toString(), "-0.250,0.000,0.000,0.000");

    c.beatsStepData->numSteps = 0;
    c.beatsStepData->patternName = "Funk";
    const auto empty = roundTrip (c);
    EXPECT_EQ (empty["beatsVelocity"][0].toString(), "");
    EXPECT_EQ (empty["beatsPatternName"].toString(), "Funk");

    c.beatsStepData->numSteps = 500; // out of range: written as is, rows stop at the grid
    const auto wide = roundTrip (c);
    EXPECT_EQ ((int)wide["beatsNumSteps"], 500);
    // The pan row holds 64 values, the width of the grid, so a step count of 500 does not read
    // past the end of a row.
    EXPECT_EQ (juce::StringArray::fromTokens (wide["beatsPan"][0].toString(), ",", "").size(), 64);

    TrackContent other;
    // A type other than notes, sample or beats is written as "automation" and gets none of the
    // keys that belong to those kinds.
    other.type = 7;
    const auto o = roundTrip (other);
    EXPECT_EQ (o["type"].toString(), "automation");
    EXPECT_FALSE (o.hasProperty ("notes"));
    EXPECT_FALSE (o.hasProperty ("beatsGrid"));
}

TEST (TrackContent, BeatsGridInitAndClear)
{
    TrackContent::BeatsStepData grid;
    grid.steps[3][9] = true;
    grid.velocity[3][9] = 0.2f;
    grid.pan[3][9] = 0.7f;
    grid.numSteps = 16;
    grid.patternName = "x";
    // Clearing resets the cells but keeps the step count and the pattern name. initBeatsGrid below
    // resets those two as well.
    clearBeatsGridCells (grid);
    EXPECT_FALSE (grid.steps[3][9]);
    EXPECT_EQ (grid.velocity[3][9], 1.0f);
    EXPECT_EQ (grid.pan[3][9], 0.0f);
    EXPECT_EQ (grid.numSteps, 16);
    EXPECT_EQ (grid.patternName, "x");
    initBeatsGrid (grid);
    EXPECT_EQ (grid.numSteps, 32);
    EXPECT_EQ (grid.patternName, "");
}

// A clip's grid through copies and writes: every clip reads a fresh grid until
// it writes its own, and a copy never shares what either writes later.
TEST (TrackContent, EachClipKeepsItsOwnGridThroughCopies)
{
    TrackContent a, b;
    // as_const picks the read-only access, which returns the shared fresh grid. Access through a
    // non-const clip gives it a grid of its own, so the address check below would fail without it.
    const auto& fresh = *std::as_const (a).beatsStepData;
    EXPECT_EQ (fresh.numSteps, 32);
    EXPECT_FALSE (fresh.steps[23][63]);
    EXPECT_EQ (fresh.velocity[0][0], 1.0f);
    EXPECT_EQ (fresh.pan[12][40], 0.0f);
    EXPECT_EQ (&fresh, &*std::as_const (b).beatsStepData) << "clips without a grid share the fresh one";

    // The first write splits clip a from the shared grid. If it wrote in place, clip b and every
    // other clip without a grid would show the step.
    a.beatsStepData->steps[5][7] = true;
    a.beatsStepData->velocity[5][7] = 0.25f;
    a.beatsStepData->numSteps = 12;
    EXPECT_FALSE (std::as_const (b).beatsStepData->steps[5][7]) << "a write makes the clip its own grid";
    EXPECT_EQ (fresh.numSteps, 32);

    TrackContent copy = a;
    // Written after the copy was made, so clip a must keep its step, while the velocity 0.25 and
    // the 12 steps came over with the copy.
    copy.beatsStepData->steps[5][7] = false;
    EXPECT_TRUE (std::as_const (a).beatsStepData->steps[5][7]);
    EXPECT_EQ (std::as_const (copy).beatsStepData->velocity[5][7], 0.25f);
    EXPECT_EQ (std::as_const (copy).beatsStepData->numSteps, 12);

    b = a;
    // Changes the source after the assignment this time: clip a goes to 20 steps and clip b stays
    // at 12.
    a.beatsStepData->numSteps = 20;
    EXPECT_EQ (std::as_const (b).beatsStepData->numSteps, 12);

    TrackContent::BeatsStepData grid;
    grid.patternName = "Groove";
    grid.pan[1][2] = -0.5f;
    b.beatsStepData = grid;
    // Changing the local grid after it was assigned must not reach the clip, so assigning a plain
    // grid has to copy it.
    grid.pan[1][2] = 0.5f;
    EXPECT_EQ (std::as_const (b).beatsStepData->pan[1][2], -0.5f);
    EXPECT_EQ (std::as_const (b).beatsStepData->patternName, "Groove");

    TrackContent moved = std::move (b);
    EXPECT_EQ (std::as_const (moved).beatsStepData->patternName, "Groove");
}

TEST (TrackContent, FitLengthToNotes)
{
    TrackContent c;
    c.notes.addEvent (juce::MidiMessage::noteOn (1, 60, (juce::uint8)100), 0.5);
    c.notes.addEvent (juce::MidiMessage::noteOff (1, 60), 2.25);
    c.notes.updateMatchedPairs();
    c.fitLengthToNotes();
    // The last event is at 2.25, so the length goes up to the next whole beat, 3. The open note
    // below starts at 5.0 and gives 6, one beat past its start.
    EXPECT_EQ (c.lengthBeats, 3.0);

    TrackContent open;
    open.notes.addEvent (juce::MidiMessage::noteOn (1, 60, (juce::uint8)100), 5.0);
    open.fitLengthToNotes();
    EXPECT_EQ (open.lengthBeats, 6.0);

    TrackContent none;
    // Starts below one beat to show that a clip without notes is set to 1 and does not keep its
    // length.
    none.lengthBeats = 0.25;
    none.fitLengthToNotes();
    EXPECT_EQ (none.lengthBeats, 1.0);

    TrackContent kept; // notes at beat 0 only: the length stays
    kept.lengthBeats = 7.5;
    kept.notes.addEvent (juce::MidiMessage::noteOn (1, 60, (juce::uint8)100), 0.0);
    kept.fitLengthToNotes();
    EXPECT_EQ (kept.lengthBeats, 7.5);
}

TEST (TrackContent, FitLengthToSample)
{
    TrackContent c;
    c.sampleLoaded = true;
    c.sampleLengthSeconds = 3.0;
    // 3 seconds at 120 beats per minute are 3 * 120 / 60 = 6 beats.
    c.fitLengthToSample (120.0);
    EXPECT_DOUBLE_EQ (c.lengthBeats, 6.0);

    TrackContent unloaded;
    unloaded.sampleLengthSeconds = 3.0;
    // The sample is not marked as loaded, so its length is not used and the default of 4 beats
    // stays. A tempo of 0, tried next, is ignored as well and leaves the 6 beats in place.
    unloaded.fitLengthToSample (120.0);
    EXPECT_EQ (unloaded.lengthBeats, 4.0);
    c.fitLengthToSample (0.0);
    EXPECT_DOUBLE_EQ (c.lengthBeats, 6.0);
}

TEST (TrackContent, ClipAutomationLaneLookup)
{
    TrackContent c;
    EXPECT_EQ (c.findClipAutomationLane ("pan"), nullptr);
    auto* lane = c.getOrCreateClipAutomationLane ("pan");
    ASSERT_NE (lane, nullptr);
    EXPECT_TRUE (lane->enabled);
    EXPECT_TRUE (lane->points.empty());
    // A second request for the same id finds the first lane, so the count stays at 1. Ids are
    // compared with case, which is why "Pan" finds nothing.
    c.getOrCreateClipAutomationLane ("pan");
    EXPECT_EQ (c.clipAutomationLanes.size(), 1u);
    EXPECT_EQ (c.findClipAutomationLane ("pan"), &c.clipAutomationLanes[0]);
    EXPECT_EQ (c.findClipAutomationLane ("Pan"), nullptr);
}

TEST (TrackContent, EditOpsAndMarkEdited)
{
    TrackContent c;
    c.setSampleEditOpsFromVar (juce::JSON::parse ("[{\"type\": \"reverse\"}, {\"type\": \"scale\", \"value\": -6}]"));
    ASSERT_EQ (c.sampleEditOps.size(), 2u);
    EXPECT_EQ (c.sampleEditOps[1].type, SampleEditOp::scale);
    EXPECT_EQ (c.sampleEditOpsToVar().size(), 2);

    // Set by hand so that the test can see markEdited clear it. The same call moves the change
    // counter from 0 to 1.
    c.pitchRenderPending = true;
    c.markEdited();
    EXPECT_EQ (c.changeCounter, 1u);
    EXPECT_FALSE (c.pitchRenderPending);
}
} // namespace
