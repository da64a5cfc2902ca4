#include "arrangement/lanes/HarmonyLane.h"
#include "theme/ThemePalette.h"

#include "support/GoldenImages.h"
#include "support/MouseEvents.h"

#include <gtest/gtest.h>

#include <algorithm>

using Virodad::HarmonyChordEvent;
using Virodad::HarmonyScaleEvent;
using VirodadTest::dragEventOn;
using VirodadTest::mouseEventOn;

namespace
{
HarmonyChordEvent chord (juce::int64 id, double beat, double length, int root, const char* quality = "maj")
{
    HarmonyChordEvent c;
    c.id = id;
    c.beat = beat;
    c.length = length;
    c.root = root;
    c.qualityId = quality;
    return c;
}

struct HarmonyFixture : ::testing::Test
{
    HarmonyLane lane;
    std::vector<std::vector<HarmonyChordEvent>> chordReports;
    std::vector<std::vector<HarmonyScaleEvent>> scaleReports;

    void SetUp() override
    {
        lane.setBounds (0, 0, 800, 44);
        lane.onChordEventsChanged = [this] (const std::vector<HarmonyChordEvent>& c) { chordReports.push_back (c); };
        lane.onScaleEventsChanged = [this] (const std::vector<HarmonyScaleEvent>& s) { scaleReports.push_back (s); };
        // Chords at 0..4, 4..8 and 12..16 (80 px a chord at 20 px per beat).
        lane.setHarmonyEvents ({}, {chord (1, 0, 4, 0), chord (2, 4, 4, 7), chord (3, 12, 4, 9, "min")});
    }

    void press (float x, float y, juce::ModifierKeys mods = {})
    {
        lane.mouseDown (mouseEventOn (lane, {x, y}, mods.withFlags (juce::ModifierKeys::leftButtonModifier)));
    }
    void release (float x, float y) { lane.mouseUp (mouseEventOn (lane, {x, y})); }
    void dragTo (float fromX, float toX, float y = 10.0f, juce::ModifierKeys mods = {})
    {
        press (fromX, y, mods);
        lane.mouseDrag (dragEventOn (lane, {fromX, y}, {toX, y}, mods.withFlags (juce::ModifierKeys::leftButtonModifier)));
        release (toX, y);
    }
};

TEST_F (HarmonyFixture, GeometryHitsChordsEdgesAndScaleMarkers)
{
    EXPECT_EQ (lane.chordIndexAtPoint ({40, 10}), 0);
    EXPECT_EQ (lane.chordIndexAtPoint ({100, 10}), 1);
    EXPECT_EQ (lane.chordIndexAtPoint ({200, 10}), -1);
    EXPECT_EQ (lane.chordIndexAtPoint ({40, 25}), -1);
    EXPECT_EQ (lane.chordGrabZone ({81, 10}, 1), 2);
    EXPECT_EQ (lane.chordGrabZone ({158, 10}, 1), 3);
    EXPECT_EQ (lane.chordGrabZone ({120, 10}, 1), 1);
    EXPECT_EQ (lane.chordBlockBounds (chord (9, 1, 0.05, 0)).getWidth(), 2);
}

TEST_F (HarmonyFixture, AnEqualPushChangesNothingAndVanishedIdsLeaveTheSelection)
{
    press (40.0f, 10.0f);
    release (40.0f, 10.0f);
    press (100.0f, 10.0f, juce::ModifierKeys::ctrlModifier);
    release (100.0f, 10.0f);
    EXPECT_EQ (lane.getSelection(), (std::vector<juce::int64>{1, 2}));
    const int repaints = lane.getRepaintRequestCount();
    lane.setHarmonyEvents ({}, lane.getChords());
    EXPECT_EQ (lane.getRepaintRequestCount(), repaints);

    lane.setHarmonyEvents ({}, {chord (1, 0, 4, 0), chord (3, 12, 4, 9, "min")});
    EXPECT_EQ (lane.getSelection(), (std::vector<juce::int64>{1}));
    EXPECT_EQ (lane.getAnchor(), 1);
}

TEST_F (HarmonyFixture, ClicksSelectAndShiftSelectsARange)
{
    press (40.0f, 10.0f);
    release (40.0f, 10.0f);
    press (260.0f, 10.0f, juce::ModifierKeys::shiftModifier);
    release (260.0f, 10.0f);
    EXPECT_EQ (lane.getSelection(), (std::vector<juce::int64>{1, 2, 3}));
    // A plain press on one of several selected chords, released without moving, selects it alone.
    press (100.0f, 10.0f);
    EXPECT_EQ (lane.getSelection().size(), 3u);
    release (100.0f, 10.0f);
    EXPECT_EQ (lane.getSelection(), (std::vector<juce::int64>{2}));
    EXPECT_TRUE (chordReports.empty());
}

TEST_F (HarmonyFixture, AMovedGroupStopsAgainstTheChordsThatStay)
{
    dragTo (120.0f, 120.0f + 20.0f * 10.0f); // chord 2 wants beat 14, stops at 8 (chord 3 starts at 12)
    ASSERT_EQ (chordReports.size(), 1u);
    EXPECT_EQ (chordReports[0][1].beat, 8.0);
    dragTo (260.0f, 0.0f); // chord 3 back to the left: stops at the end of chord 2
    EXPECT_EQ (chordReports.back()[2].beat, 12.0);
    const int before = (int) chordReports.size();
    press (120.0f, 10.0f);
    lane.mouseDrag (dragEventOn (lane, {120.0f, 10.0f}, {121.0f, 30.0f}, juce::ModifierKeys::leftButtonModifier));
    release (121.0f, 30.0f); // vertical movement alone is no drag
    EXPECT_EQ ((int) chordReports.size(), before);
}

TEST_F (HarmonyFixture, ResizingKeepsTheMinimumStepAndTheNeighbours)
{
    dragTo (318.0f, 500.0f); // the right edge of chord 3 (ends at 320 px): grows to beat 25
    ASSERT_EQ (chordReports.size(), 1u);
    EXPECT_EQ (chordReports.back()[2].length, 13.0);
    dragTo (158.0f, 400.0f); // chord 2's right edge stops at chord 3's start
    EXPECT_EQ (chordReports.back()[1].length, 8.0);
    dragTo (81.0f, 300.0f); // chord 2's left edge keeps at least one step before its end
    EXPECT_EQ (chordReports.back()[1].beat, 11.0);
    EXPECT_EQ (chordReports.back()[1].length, 1.0);
}

TEST_F (HarmonyFixture, CtrlDragCopiesAndACopyBackInPlaceAddsNothing)
{
    dragTo (40.0f, 40.0f + 20.0f * 4.0f, 10.0f, juce::ModifierKeys::ctrlModifier);
    ASSERT_FALSE (chordReports.empty());
    EXPECT_GE (chordReports.back().size(), 3u);
    EXPECT_EQ (lane.getSelection().size(), 1u);
    const int before = (int) chordReports.size();
    dragTo (40.0f, 45.0f, 10.0f, juce::ModifierKeys::ctrlModifier); // snaps back onto itself
    EXPECT_EQ ((int) chordReports.size(), before);
}

// While a Ctrl-copy is dragged, the chords under it are drawn as the drop
// will leave them: cut where the copies land, the rest whole.
TEST_F (HarmonyFixture, ACopyDraggedOverChordsShowsThemCutWhereItWillLand)
{
    press (40.0f, 10.0f);
    release (40.0f, 10.0f);
    press (100.0f, 10.0f, juce::ModifierKeys::ctrlModifier);
    release (100.0f, 10.0f);
    ASSERT_EQ (lane.getSelection(), (std::vector<juce::int64>{1, 2}));

    const auto paintNow = [this]
    {
        juce::Image image (juce::Image::ARGB, lane.getWidth(), lane.getHeight(), true);
        juce::Graphics g (image);
        lane.paintEntireComponent (g, true);
        return image;
    };
    const auto before = paintNow();
    // Both chords (0..8) copied six beats on: the copies cover 6..14, so
    // chord 2 (4..8) keeps 4..6 and chord 3 (12..16) keeps 14..16.
    const auto ctrl = juce::ModifierKeys (juce::ModifierKeys::ctrlModifier | juce::ModifierKeys::leftButtonModifier);
    lane.mouseDown (mouseEventOn (lane, {40.0f, 10.0f}, ctrl));
    lane.mouseDrag (dragEventOn (lane, {40.0f, 10.0f}, {160.0f, 10.0f}, ctrl));
    const auto during = paintNow();
    const int row = 17; // under the labels, inside every chip
    const auto copyOverEmpty = during.getPixelAt (180, row); // beat 9: nothing under the copy
    EXPECT_NE (copyOverEmpty, before.getPixelAt (180, row));
    EXPECT_EQ (during.getPixelAt (260, row), copyOverEmpty) << "chord 3 is not drawn under the copy (beat 13)";
    EXPECT_EQ (during.getPixelAt (140, row), copyOverEmpty) << "chord 2 is cut at beat 6 (beat 7)";
    EXPECT_EQ (during.getPixelAt (300, row), before.getPixelAt (300, row)) << "chord 3's tail stays (beat 15)";
    EXPECT_EQ (during.getPixelAt (100, row), before.getPixelAt (100, row)) << "chord 2's head stays (beat 5)";
    EXPECT_TRUE (chordReports.empty()) << "nothing is edited while dragging";

    lane.mouseUp (mouseEventOn (lane, {160.0f, 10.0f}));
    ASSERT_FALSE (chordReports.empty());
    std::vector<std::pair<double, double>> spans;
    for (const auto& c : chordReports.back())
        spans.push_back ({c.beat, c.beat + c.length});
    EXPECT_EQ (spans, (std::vector<std::pair<double, double>>{{0, 4}, {4, 6}, {6, 10}, {10, 14}, {14, 16}}));
    const auto after = paintNow();
    EXPECT_EQ (after.getPixelAt (300, row), before.getPixelAt (300, row));
}

// A single chord copied with Ctrl goes in after the chords that start at or
// before the wanted beat, and ends by the next chord's start when there is room.
TEST (HarmonyLaneCopies, ASingleCopyLandsAfterTheChordsBeforeItAndFitsTheGap)
{
    struct Case
    {
        float toX; // chord 1 (beats 0..4) grabbed at x 40
        double landsAt;
        size_t chordsAfter;
    };
    const Case cases[]{
        {220.0f, 8.0, 4},  // wants 9: the gap 8..12 takes it, chord 3 stays whole
        {140.0f, 8.0, 4},  // wants 5, inside chord 2: after chord 2
        {440.0f, 20.0, 4}, // wants 20, after the last chord: where it was dropped
    };
    for (const auto& c : cases)
    {
        HarmonyLane lane;
        lane.setBounds (0, 0, 800, 44);
        std::vector<HarmonyChordEvent> reported;
        lane.onChordEventsChanged = [&] (const std::vector<HarmonyChordEvent>& list) { reported = list; };
        lane.setHarmonyEvents ({}, {chord (1, 0, 4, 0), chord (2, 4, 4, 7), chord (3, 12, 4, 9, "min")});
        const auto ctrl = juce::ModifierKeys (juce::ModifierKeys::ctrlModifier | juce::ModifierKeys::leftButtonModifier);
        lane.mouseDown (mouseEventOn (lane, {40.0f, 10.0f}, ctrl));
        lane.mouseDrag (dragEventOn (lane, {40.0f, 10.0f}, {c.toX, 10.0f}, ctrl));
        lane.mouseUp (mouseEventOn (lane, {c.toX, 10.0f}));
        ASSERT_EQ (reported.size(), c.chordsAfter) << c.toX;
        const auto copy = std::find_if (reported.begin(), reported.end(), [] (const HarmonyChordEvent& e) { return e.id > 3; });
        ASSERT_NE (copy, reported.end()) << c.toX;
        EXPECT_DOUBLE_EQ (copy->beat, c.landsAt) << c.toX;
        EXPECT_DOUBLE_EQ (copy->length, 4.0) << c.toX;
        EXPECT_DOUBLE_EQ (reported.back().beat + reported.back().length, c.landsAt > 16.0 ? 24.0 : 16.0) << c.toX;
        EXPECT_EQ (lane.getSelection(), (std::vector<juce::int64>{copy->id})) << c.toX;
    }
}

// The chord menu and what it remembers: on a chord of a selection it acts on
// the whole selection; on an empty spot it offers adding and pasting there.
TEST_F (HarmonyFixture, TheChordMenuFollowsTheClickAndTheSelection)
{
    auto items = [] (const juce::PopupMenu& menu)
    {
        juce::String text;
        for (juce::PopupMenu::MenuItemIterator it (menu); it.next();)
        {
            const auto& item = it.getItem();
            if (item.isSeparator)
                continue;
            text << item.itemID << ":" << item.text << (item.isEnabled ? "" : " (off)") << "|";
        }
        return text;
    };
    press (40.0f, 10.0f);
    release (40.0f, 10.0f);
    press (100.0f, 10.0f, juce::ModifierKeys::shiftModifier);
    release (100.0f, 10.0f);
    EXPECT_EQ (lane.selectedChordIndices(), (std::vector<int>{0, 1}));

    HarmonyLane::ChordMenuContext onChord;
    lane.setPlayheadBeat (5.0); // inside chord 2, but two targets
    EXPECT_EQ (items (lane.buildChordMenu (1, {100, 10}, onChord)),
               "4:Edit...|5:Duplicate chords|6:Copy chords|7:Split at playhead (off)|8:Delete chords|9:Clear all chords|");
    EXPECT_EQ (onChord.clickedId, 2);
    EXPECT_EQ (onChord.targetIds, (std::vector<juce::int64>{1, 2}));

    HarmonyLane::ChordMenuContext onUnselected;
    EXPECT_EQ (items (lane.buildChordMenu (2, {260, 10}, onUnselected)),
               "4:Edit...|5:Duplicate|6:Copy|7:Split at playhead (off)|8:Delete|9:Clear all chords|");
    EXPECT_EQ (onUnselected.targetIds, (std::vector<juce::int64>{3}));

    HarmonyLane::ChordMenuContext onEmpty;
    EXPECT_EQ (items (lane.buildChordMenu (-1, {213, 10}, onEmpty)),
               "1:Add chord here|2:Paste chord (off)|9:Clear all chords|3:Hide Harmony lane|");
    EXPECT_EQ (onEmpty.clickedId, 0);
    EXPECT_DOUBLE_EQ (onEmpty.clickBeat, 11.0); // 10.65 snapped to the beat
    EXPECT_EQ (onEmpty.targetIds, (std::vector<juce::int64>{1, 2}));

    lane.handleChordMenuResult (6, onChord); // copy both, then the paste item says so
    HarmonyLane::ChordMenuContext again;
    EXPECT_TRUE (items (lane.buildChordMenu (-1, {213, 10}, again)).contains ("2:Paste chords|"));
    lane.handleChordMenuResult (2, again);
    ASSERT_FALSE (chordReports.empty());
    // The pasted pair covers 11..19, so the chord at 12..16 under it goes.
    ASSERT_EQ (chordReports.back().size(), 4u);
    EXPECT_EQ (chordReports.back()[2].beat, 11.0);
    EXPECT_EQ (chordReports.back()[3].beat, 15.0);
    EXPECT_EQ (chordReports.back()[3].length, 4.0);

    lane.clearChordSelection();
    EXPECT_TRUE (lane.getSelection().empty());
    EXPECT_EQ (lane.getAnchor(), 0);
}

TEST_F (HarmonyFixture, MenuOperationsCopyPasteDuplicateSplitAndDelete)
{
    lane.handleChordMenuResult (6, {1, 0.0, {1, 2}}); // copy two chords
    lane.handleChordMenuResult (2, {0, 20.0, {}});     // paste at beat 20
    auto list = chordReports.back();
    ASSERT_EQ (list.size(), 5u);
    EXPECT_EQ (list[3].beat, 20.0);
    EXPECT_EQ (list[4].beat, 24.0);
    EXPECT_EQ (lane.getSelection().size(), 2u);

    lane.handleChordMenuResult (5, {3, 0.0, {3}}); // duplicate chord 3 right after itself
    EXPECT_EQ (chordReports.back()[3].beat, 16.0);

    lane.setPlayheadBeat (14.0);
    lane.handleChordMenuResult (7, {3, 0.0, {3}});
    const auto& afterSplit = chordReports.back();
    ASSERT_EQ (afterSplit.size(), 7u);
    EXPECT_EQ (afterSplit[2].length, 2.0);
    EXPECT_EQ (afterSplit[3].beat, 14.0);

    lane.handleChordMenuResult (8, {1, 0.0, {1, 2}});
    EXPECT_EQ (chordReports.back().size(), 5u);
    lane.handleChordMenuResult (9, {0, 0.0, {}});
    EXPECT_TRUE (chordReports.back().empty());
}

TEST_F (HarmonyFixture, DoubleClickOpensTheEditorOnlyAndAnApplyAddsTheChord)
{
    juce::int64 openedId = -1;
    HarmonyChordEvent proposed;
    lane.onOpenChordEditor = [&] (juce::int64 id, const HarmonyChordEvent& c)
    {
        openedId = id;
        proposed = c;
    };
    lane.setProjectScale (2, 0);
    lane.mouseDoubleClick (mouseEventOn (lane, {181.0f, 10.0f}, juce::ModifierKeys::leftButtonModifier, 2));
    EXPECT_EQ (openedId, 0);
    EXPECT_EQ (proposed.beat, 9.0);
    EXPECT_EQ (proposed.root, 2);             // the key of the scale in force
    EXPECT_EQ (proposed.length, 3.0);         // a bar, cut at the next chord
    EXPECT_TRUE (chordReports.empty());       // nothing until the editor applies
    proposed.qualityId = "min7";
    lane.applyChordEdit (0, proposed);
    ASSERT_EQ (chordReports.size(), 1u);
    EXPECT_EQ (chordReports[0].size(), 4u);
    EXPECT_EQ (lane.getSelection().size(), 1u);
}

TEST_F (HarmonyFixture, ScaleChangesMoveButNotOntoAnother)
{
    HarmonyScaleEvent a{4.0, 9, "minor"}, b{16.0, 2, "dorian"};
    lane.setHarmonyEvents ({a, b}, lane.getChords());
    const float ax = (float) lane.scaleChangeBounds (0).getX() + 3.0f;
    dragTo (ax, ax + 20.0f * 4.0f, 30.0f);
    ASSERT_EQ (scaleReports.size(), 1u);
    EXPECT_EQ (scaleReports[0][0].beat, 8.0);
    const float x8 = (float) lane.scaleChangeBounds (0).getX() + 3.0f;
    dragTo (x8, x8 + 20.0f * 8.0f, 30.0f); // onto beat 16: refused
    EXPECT_EQ (scaleReports.size(), 1u);
    lane.handleScaleMenuResult (4, 16.0, 0.0);
    EXPECT_EQ (scaleReports.back().size(), 1u);
}

// The chips are the program's chord chips, as the piano roll's loop bar draws
// them: the accent fill with a dark separator at each end, and the numeral
// beside the symbol where it fits.
TEST_F (HarmonyFixture, ChipsAreTheSharedChordChips)
{
    juce::Image image (juce::Image::ARGB, lane.getWidth(), lane.getHeight(), true);
    {
        juce::Graphics g (image);
        lane.paintEntireComponent (g, true);
    }
    const auto accent = ThemePalette::instance().accent.primary;
    EXPECT_EQ (image.getPixelAt (40, 3).getARGB(), accent.getARGB()) << "the fill of chord 1 (beats 0..4)";
    EXPECT_EQ (image.getPixelAt (80, 10).getARGB(), 0xff111111u) << "chord 2's left separator";
    EXPECT_EQ (image.getPixelAt (159, 10).getARGB(), 0xff111111u) << "chord 2's right separator";

    // The chip text in the chips' own contrast colour: the same look the loop bar draws.
    const auto style = [] {
        Virodad::Harmony::ChipStyle s;
        s.labelFont = juce::Font (11.0f);
        s.detailFont = juce::Font (10.0f);
        return s;
    }();
    juce::Image reference (juce::Image::ARGB, 80, 16, true);
    {
        juce::Graphics g (reference);
        g.fillAll (ThemePalette::instance().app.tracks.laneBgDark);
        Virodad::Harmony::paintChipBackground (g, {0, 0, 80, 16}, style, false, true, true);
        Virodad::Harmony::paintChipText (g, {0, 0, 80, 16}, Virodad::Harmony::measureChip ("C", "I", style), style, false, true);
    }
    int differing = 0;
    for (int y = 0; y < 16; ++y)
        for (int x = 0; x < 80; ++x)
        {
            const auto a = image.getPixelAt (x, 2 + y), b = reference.getPixelAt (x, y);
            // Corner pixels blend over slightly different ground; the chip itself must match.
            differing += std::abs (a.getRed() - b.getRed()) > 8 || std::abs (a.getGreen() - b.getGreen()) > 8
                                 || std::abs (a.getBlue() - b.getBlue()) > 8
                             ? 1
                             : 0;
        }
    EXPECT_EQ (differing, 0) << "chord 1 (C, I in C major) drawn as the shared chip";
}

TEST_F (HarmonyFixture, Golden)
{
    lane.setHarmonyEvents ({{16.0, 9, "minor"}}, lane.getChords());
    lane.setPlayheadBeat (5.0);
    press (260.0f, 10.0f);
    release (260.0f, 10.0f);
    juce::Image image (juce::Image::ARGB, lane.getWidth(), lane.getHeight(), true);
    {
        juce::Graphics g (image);
        lane.paintEntireComponent (g, true);
    }
    EXPECT_TRUE (VirodadTest::matchesGolden (
        image, juce::File (VIRODAD_SOURCE_DIR).getChildFile ("tests/arrangement/golden/harmonyLane.png")));
}
} // namespace

namespace
{
TEST (HarmonyLaneChordDrag, TheClipHoldsTheVoicingAtTheChordsLengthFromBeatZero)
{
    auto g = chord (4, 6, 2, 7);
    g.bass = 11; // G/B
    const auto d = HarmonyLane::chordClipDescription (g);
    EXPECT_EQ (d["type"].toString(), "harmony_chord_clip");
    EXPECT_EQ (d["name"].toString(), "G/B");
    EXPECT_DOUBLE_EQ ((double) d["lengthBeats"], 2.0);
    const auto* notes = d["notes"].getArray();
    ASSERT_NE (notes, nullptr);
    std::vector<int> pitches;
    for (const auto& n : *notes)
    {
        pitches.push_back ((int) n["note"]);
        EXPECT_EQ ((int) n["velocity"], 96);
        EXPECT_DOUBLE_EQ ((double) n["start"], 0.0);
        EXPECT_DOUBLE_EQ ((double) n["duration"], 2.0);
    }
    std::sort (pitches.begin(), pitches.end());
    EXPECT_EQ (pitches, (std::vector<int>{59, 62, 67})); // B, D, G above the bass
    // A sliver still gives notes of a 32nd.
    const auto sliver = HarmonyLane::chordClipDescription (chord (5, 0, 0.001, 0));
    EXPECT_DOUBLE_EQ ((double) sliver["notes"][0]["duration"], 0.03125);
}

TEST_F (HarmonyFixture, PullingAChordBelowTheLaneEndsTheMoveWithoutAnEdit)
{
    const auto left = juce::ModifierKeys::leftButtonModifier;
    press (120.0f, 10.0f);
    lane.mouseDrag (dragEventOn (lane, {120.0f, 10.0f}, {140.0f, 10.0f}, left)); // a move preview first
    lane.mouseDrag (dragEventOn (lane, {120.0f, 10.0f}, {150.0f, 44.0f + 9.0f}, left));
    release (150.0f, 60.0f);
    EXPECT_TRUE (chordReports.empty());
    EXPECT_EQ (lane.getChords()[1].beat, 4.0);
    // Without a drag container nothing starts.
    EXPECT_FALSE (lane.startChordClipDrag (1));
}
} // namespace

// A chord pasted over the middle of a longer one splits it: the part after the
// paste stays (a list cut only at the next start lost it), and the lane shows
// the vocabulary's symbols.
TEST (HarmonyLanePaste, AChordPastedInsideALongerOneKeepsItsTail)
{
    HarmonyLane lane;
    lane.setBounds (0, 0, 800, 44);
    std::vector<HarmonyChordEvent> reported;
    lane.onChordEventsChanged = [&reported] (const std::vector<HarmonyChordEvent>& c) { reported = c; };
    lane.setHarmonyEvents ({}, {chord (31, 0, 2, 2, "min7"), chord (47, 8, 16, 0)});
    lane.handleChordMenuResult (6, {31, 0.0, {31}}); // copy the two-beat chord
    lane.handleChordMenuResult (2, {0, 12.0, {}});     // paste it at beat 12, inside 8..24
    ASSERT_EQ (reported.size(), 4u);
    EXPECT_EQ (reported[1].beat, 8.0);
    EXPECT_EQ (reported[1].length, 4.0);
    EXPECT_EQ (reported[2].beat, 12.0);
    EXPECT_EQ (reported[2].qualityId, "min7");
    EXPECT_EQ (reported[3].beat, 14.0) << "the tail after the paste";
    EXPECT_EQ (reported[3].length, 10.0);
    EXPECT_EQ (reported[3].root, 0);
    EXPECT_NE (reported[3].id, reported[1].id) << "the split-off part is a chord of its own";
    EXPECT_EQ (lane.naming.symbolOf (reported[2]), "Dm7");
}

namespace
{
// A selected chord keeps its accent bar while it is dragged: the preview of
// the moved chord is drawn with the outline and bar of a selected chip.
TEST_F (HarmonyFixture, AMovedSelectedChordsPreviewKeepsItsSelectionBar)
{
    press (280.0f, 10.0f);
    release (280.0f, 10.0f);
    ASSERT_EQ (lane.getSelection(), std::vector<juce::int64> {3});
    press (280.0f, 10.0f);
    lane.mouseDrag (dragEventOn (lane, {280.0f, 10.0f}, {340.0f, 10.0f}, juce::ModifierKeys::leftButtonModifier));
    juce::Image image (juce::Image::ARGB, lane.getWidth(), lane.getHeight(), true);
    {
        juce::Graphics g (image);
        lane.paintEntireComponent (g, true);
    }
    // The preview lies at beats 15..19 (x 300..380); its bar is the top two rows.
    EXPECT_EQ (image.getPixelAt (340, 2).getARGB(), ThemePalette::instance().accent.primary.getARGB());
    release (340.0f, 10.0f);
}

// The selected scale change's outline is drawn on the marker inset by half a
// pixel, so its 1.5 px line reaches a quarter pixel past the marker's left edge.
TEST_F (HarmonyFixture, TheSelectedScaleMarkersOutlineSitsHalfAPixelIn)
{
    lane.setHarmonyEvents ({{4.0, 9, "minor"}}, lane.getChords());
    const auto marker = lane.scaleChangeBounds (0);
    press ((float) marker.getX() + 3.0f, 30.0f);
    release ((float) marker.getX() + 3.0f, 30.0f);
    ASSERT_EQ (lane.getSelectedScaleChange(), 0);
    juce::Image image (juce::Image::ARGB, lane.getWidth(), lane.getHeight(), true);
    {
        juce::Graphics g (image);
        lane.paintEntireComponent (g, true);
    }
    const auto ground = ThemePalette::instance().app.tracks.laneBgDark;
    const auto outside = image.getPixelAt (marker.getX() - 1, marker.getCentreY());
    EXPECT_GT (outside.getBrightness(), ground.getBrightness() + 0.05f) << "the outline's outer quarter pixel";
}
} // namespace
