/*
 * Drives a headless TracksArrangementPanel through its mouse, file drag, item drop and menu entry
 * points and checks which edits it asks for. The panel reports an edit by calling onIntent with a
 * variant, and the recorder turns each variant into a short text, so a test can compare a whole
 * interaction, order included, with one string. The shared fixture supplies three known rows and
 * hooks the recorder up last, so the log holds just what a test itself provokes. Positions in the
 * tests are lane pixels, which become beats at 20 px each.
 */
#include "arrangement/view/TracksArrangementPanel.h"
#include "theme/ThemePalette.h"
#include "support/MouseEvents.h"

#include <variant>

#include <gtest/gtest.h>

namespace
{
using Clip = TrackLaneComponent::ClipVM;
namespace Arr = Virodad::Arrangement;

// Builds a mouse event with no real input device behind it. The press point is passed apart from
// the current point, because drag code measures its distance from the press. Press time and event
// time are the same instant, so a handler sees a press of zero length. Position and press point
// are both relative to the given component.
juce::MouseEvent event (juce::Component& c, juce::Point<float> at, juce::Point<float> down, juce::ModifierKeys mods,
                        bool dragged, int clicks = 1)
{
    const auto now = juce::Time::getCurrentTime();
    return juce::MouseEvent (juce::Desktop::getInstance().getMainMouseSource(), at, mods,
                             juce::MouseInputSource::defaultPressure, 0.0f, 0.0f, 0.0f, 0.0f, &c, &c, now, down, now,
                             clicks, dragged);
}

const juce::ModifierKeys left (juce::ModifierKeys::leftButtonModifier);

// Every edit the panel raised, as text.
struct Recorder
{
    // Holds one entry per intent in arrival order. A test that checks several steps clears it
    // between them.
    std::vector<juce::String> lines;

    // Replaces whatever handler the panel had. The lambda keeps the recorder's address, so an
    // attached recorder must stay where it is for as long as the panel can still raise intents.
    void attach (TracksArrangementPanel& p)
    {
        // The overload is picked at compile time from the type held in the variant. A new line in
        // the log therefore needs only a new record overload for its intent type.
        p.onIntent = [this] (const Arr::ArrangementIntent& intent) { std::visit ([this] (const auto& x) { record (x); }, intent); };
    }
    // Indexes, sizes and beats all pass through double here. Whole values print without decimals,
    // which is why the expected texts say "at 4" and "at 6.5".
    static juce::String n (double v) { return juce::String (v); }
    void record (const Arr::SelectTrackIntent& x) { add ("selectTrack " + n (x.trackIndex) + " id " + n ((double) x.trackId)); }
    void record (const Arr::SelectTracksIntent& x) { add ("selectTracks " + n (x.primaryTrackIndex) + " of " + list (x.trackIndices)); }
    void record (const Arr::BeginBatchIntent& x) { add ("begin " + x.label); }
    void record (const Arr::EndBatchIntent&) { add ("end"); }
    void record (const Arr::SetTrackArmedIntent& x) { add ("arm " + n (x.trackIndex) + (x.armed ? " on" : " off")); }
    void record (const Arr::ToggleTrackSoloIntent& x) { add ("solo " + n (x.trackIndex) + " id " + n ((double) x.trackId) + (x.solo ? " on" : " off")); }
    void record (const Arr::ToggleTrackMuteIntent& x) { add ("mute " + n (x.trackIndex) + " id " + n ((double) x.trackId) + (x.mute ? " on" : " off")); }
    void record (const Arr::SetTrackCollapsedIntent& x) { add ("collapse " + n (x.trackIndex) + " id " + n ((double) x.trackId) + (x.collapsed ? " on" : " off")); }
    void record (const Arr::SelectClipIntent& x) { add ("selectClip " + n (x.trackIndex) + " " + n ((double) x.contentId)); }
    void record (const Arr::DeselectAllClipsIntent&) { add ("deselectAll"); }
    void record (const Arr::MoveClipIntent& x) { add ("move " + n (x.trackIndex) + " " + n ((double) x.contentId) + " to " + n (x.targetTrackIndex) + " at " + n (x.beat)); }
    // Has the same fields as the plain move, so the verb is the only thing in the log that tells a
    // drag within a row from a drag to another row.
    void record (const Arr::MoveClipToTrackIntent& x) { add ("moveToTrack " + n (x.trackIndex) + " " + n ((double) x.contentId) + " to " + n (x.targetTrackIndex) + " at " + n (x.beat)); }
    void record (const Arr::DuplicateClipIntent& x) { add ("copy " + n (x.trackIndex) + " " + n ((double) x.contentId) + " to " + n (x.targetTrackIndex) + " at " + n (x.beat) + (x.asAlias ? " alias" : "")); }
    void record (const Arr::PreviewClipEditIntent& x) { add ("preview " + n (x.trackIndex) + " " + n ((double) x.contentId) + " start " + n (x.startBeat) + " length " + n (x.lengthBeats)); }
    void record (const Arr::CommitClipResizeIntent& x) { add ("commitResize " + n (x.trackIndex) + " " + n ((double) x.contentId)); }
    void record (const Arr::SplitClipIntent& x) { add ("split " + n (x.trackIndex) + " " + n ((double) x.contentId) + " at " + n (x.splitAtBeat) + (x.splitSelected ? " all" : "")); }
    void record (const Arr::AddClipAtBeatIntent& x) { add ("addClip " + n (x.trackIndex) + " at " + n (x.beat)); }
    void record (const Arr::OpenClipIntent& x) { add ("open " + n (x.trackIndex) + " " + n ((double) x.contentId)); }
    void record (const Arr::SeekIntent& x) { add ("seek " + n (x.positionBeats)); }
    void record (const Arr::SeekToBeatIntent& x) { add ("rulerSeek " + n (x.positionBeats)); }
    void record (const Arr::SetGridSnapIntent& x) { add ("grid " + n (x.snapBeats)); }
    // Only the file name enters the log, not its folder. The expected text stays short, but a
    // wrong directory would not show up in it.
    void record (const Arr::DropSampleOnTrackIntent& x) { add ("dropSample " + n (x.trackIndex) + " " + juce::File (x.filePath).getFileName() + " at " + n (x.beat)); }
    void record (const Arr::DropMidiFileOnTrackIntent& x) { add ("dropMidi " + n (x.trackIndex) + " " + juce::File (x.filePath).getFileName() + " at " + n (x.beat)); }
    void record (const Arr::CommitSampleClipEditIntent& x) { add ("commitGain " + n (x.trackIndex) + " " + n ((double) x.contentId)); }
    void record (const Arr::AddTrackIntent& x) { add ("addTrack " + n (x.insertIndex) + " kind " + n (x.trackType)); }
    void record (const Arr::DropInstrumentOnTrackIntent& x) { add ("dropInstrument " + n (x.trackIndex) + " " + x.path + " preset " + n (x.presetIndex) + " uid " + n (x.uid)); }
    void record (const Arr::DropEffectOnTrackIntent& x) { add ("dropEffect " + n (x.trackIndex) + " " + x.path + " " + x.name); }
    void record (const Arr::DropHarmonyChordClipIntent& x)
    {
        add ("dropChord " + n (x.trackIndex) + " " + x.name + " at " + n (x.beat) + " notes " + n (x.notes.size()) + " length "
             + n (x.lengthBeats));
    }
    void record (const Arr::DropSampleOnInstrumentIntent& x) { add ("sampleOnInstrument " + n (x.trackIndex) + " " + juce::File (x.filePath).getFileName()); }
    void record (const Arr::DropSampleToNewTrackAtBeatIntent& x) { add ("sampleToNewTrack " + juce::File (x.filePath).getFileName() + " at " + n (x.beat)); }
    // The paths are joined first and then lose the folder these tests use, so files from any other
    // folder would keep their full path in the text.
    void record (const Arr::DropMidiFilesAsTracksIntent& x) { add ("midiAsTracks " + x.filePaths.joinIntoString (",").replace ("/tmp/a/", "") + " at " + n (x.beat)); }
    void record (const Arr::CommitClipFadesIntent& x) { add ("commitFades " + n (x.trackIndex) + " " + n ((double) x.contentId)); }
    void record (const Arr::StretchSampleClipIntent& x) { add ("stretch " + n (x.trackIndex) + " " + n ((double) x.contentId) + " by " + n (x.ratio) + (x.keepEnd ? " keepEnd" : "")); }
    void record (const Arr::FreezeTracksIntent& x) { add ("freeze " + list (x.trackIndices)); }
    void record (const Arr::UnfreezeTracksIntent& x) { add ("unfreeze " + list (x.trackIndices)); }
    void record (const Arr::BounceTrackIntent& x) { add ("bounce " + n (x.trackIndex) + (x.inPlace ? " in place" : " new track")); }
    void record (const Arr::RemoveTrackIntent& x) { add ("removeTrack " + n (x.trackIndex) + " id " + n ((double) x.trackId)); }
    void record (const Arr::RemoveTracksIntent& x) { add ("removeTracks " + list (x.trackIndices) + " ids " + list (x.trackIds)); }
    void record (const Arr::PasteClipsIntent& x) { add ("paste " + n (x.trackIndex) + " at " + n (x.beat)); }
    void record (const Arr::ShowModulatorSourceMenuIntent& x) { add ("modulatorSource " + n (x.trackIndex) + " id " + n ((double) x.trackId)); }
    void record (const Arr::DeleteClipIntent& x) { add ("deleteClip " + n (x.trackIndex) + " " + n ((double) x.contentId)); }
    void record (const Arr::DeleteSelectedClipsIntent&) { add ("deleteSelectedClips"); }
    void record (const Arr::MergeSelectedClipsIntent& x) { add ("merge " + n (x.trackIndex)); }
    void record (const Arr::ToggleAutomationLaneIntent& x) { add ("toggleAutomation " + n (x.trackIndex) + " " + x.parameterId); }
    void record (const Arr::QuantizeAutomationIntent& x) { add ("quantizeAutomation " + n (x.trackIndex) + " " + x.parameterId + " " + n (x.snapBeats)); }
    void record (const Arr::PasteAutomationLaneIntent& x) { add ("pasteAutomation " + n (x.trackIndex) + " " + x.parameterId); }
    void record (const Arr::SetAutomationLaneSizeIntent& x) { add ("automationSize " + n ((int) x.size)); }
    // Serves both the int track indexes and the wider track ids by casting each element to a
    // 64-bit integer. An empty vector gives an empty string.
    template <typename T>
    static juce::String list (const std::vector<T>& v)
    {
        juce::StringArray a;
        for (auto x : v)
            a.add (juce::String ((juce::int64) x));
        return a.joinIntoString (",");
    }
    // Catches intent types that have no overload above. A non-template overload wins when both
    // match exactly, so listed types never end up here, while an unlisted one still appears as
    // "other" and breaks an exact comparison instead of vanishing.
    template <typename Other>
    void record (const Other&) { add ("other"); }
    void add (const juce::String& s) { lines.push_back (s); }
    // Gives an empty string when nothing was recorded, which is what the tests for silent
    // operations compare with.
    juce::String text() const
    {
        juce::StringArray a;
        for (auto& l : lines)
            a.add (l);
        return a.joinIntoString ("; ");
    }
};

// Makes a notes clip whose source id equals its own id. Tests that need an audio clip start from
// this one and overwrite the kind and the sample fields.
Clip clip (juce::int64 id, double start, double length)
{
    Clip c;
    c.contentId = c.sourceContentId = id;
    c.kind = TrackLaneComponent::notesKind;
    c.startBeat = start;
    c.lengthBeats = length;
    c.name = "Clip " + juce::String (id);
    return c;
}

// Three instrument rows (ids 701, 702, 703 unlike their indexes) at 20 px per beat, grid one beat.
struct Fixture
{
    TracksArrangementPanel panel;
    Recorder recorder;

    Fixture()
    {
        // The size leaves room below the rows: three tracks and the master row take 4 * 47 = 188
        // px of the 500. The info column test relies on that spare area.
        panel.setBounds (0, 0, 1200, 500);
        std::vector<TracksArrangementPanel::TrackRow> rows (3);
        for (int i = 0; i < 3; ++i)
        {
            // The ids differ from the indexes on purpose: an intent that carried an index where an
            // id belongs would read 2 instead of 703 and fail.
            rows[(size_t) i].trackId = 701 + i;
            rows[(size_t) i].name = "Track " + juce::String (i + 1);
            rows[(size_t) i].colour = juce::Colours::steelblue;
        }
        panel.setTrackRows (rows);
        // Clip 11 covers beats 2 to 6, so x 40 to 120 on lane 0, and clip 21 covers beats 8 to 10,
        // so x 160 to 200 on lane 1. Lane 2 stays empty. The pixel positions in the tests below
        // depend on these spans.
        panel.setTrackClips (0, {clip (11, 2.0, 4.0)}, 1);
        panel.setTrackClips (1, {clip (21, 8.0, 2.0)}, 2);
        recorder.attach (panel);
    }

    // Dereferences the lane without a check, so the index must belong to a row that currently
    // exists.
    TrackLaneComponent& lane (int i) { return *panel.getLane (i); }
};


// One gesture on a lane: press, optional drag steps, release.
void gesture (TrackLaneComponent& l, juce::Point<float> down, juce::Point<float> up, juce::ModifierKeys mods = left)
{
    // Equal points make a click without any drag event; different points make exactly one drag
    // step that jumps straight to the end. Tests that count previews rely on that single step. The
    // release keeps the keyboard modifiers but drops the button.
    l.mouseDown (event (l, down, down, mods, false));
    const bool moved = down != up;
    if (moved)
        l.mouseDrag (event (l, up, down, mods, true));
    l.mouseUp (event (l, up, down, mods.withoutMouseButtons(), moved));
}

// GoogleTest builds a fresh instance for each test. The plain Fixture stays a separate type so
// that table tests can create one per case inside their loop.
struct PanelFixture : public ::testing::Test, public Fixture
{
};

TEST (PanelEdits, LaneGestures)
{
    struct Case
    {
        const char* name;
        int track;
        juce::Point<float> down, up;
        juce::ModifierKeys mods;
        const char* expected;
    };
    const auto alt = left.withFlags (juce::ModifierKeys::altModifier);
    const auto ctrl = left.withFlags (juce::ModifierKeys::ctrlModifier);
    // At 20 px per beat, the snapped drag covers 49 px or 2.45 beats, so the clip goes from 2 to
    // 4.45 and lands on 4. Moving 47 px down is exactly one row and leaves the beat alone. The
    // ctrl drag of 100 px is 5 beats, giving 7. The alt click at 71 is beat 3.55, rounded to 4,
    // while 40 is the clip's own start, where a cut would leave an empty piece. The right edge
    // ends at beat 8, so the length is 8 - 2 = 6.
    const Case cases[]{
        {"click a clip selects it", 0, {60, 20}, {60, 20}, left, "selectClip 0 11"},
        {"drag snaps to the grid", 0, {60, 20}, {109, 20}, left,
         "selectClip 0 11; move 0 11 to 0 at 4"},
        {"drag to the next row", 0, {60, 20}, {60, 67}, left,
         "selectClip 0 11; moveToTrack 0 11 to 1 at 2"},
        {"a tiny drag moves nothing", 0, {60, 20}, {61, 20}, left, "selectClip 0 11"},
        {"ctrl drag copies", 0, {60, 20}, {160, 20}, ctrl, "copy 0 11 to 0 at 7"},
        {"alt click splits at the snapped beat", 0, {71, 20}, {71, 20}, alt, "split 0 11 at 4"},
        {"alt click on the boundary does nothing", 0, {40, 20}, {40, 20}, alt, ""},
        {"right edge drag resizes", 0, {119, 20}, {160, 20}, left,
         "selectClip 0 11; preview 0 11 start 2 length 6; commitResize 0 11"},
        {"empty click locates, nothing selected to clear", 1, {300, 20}, {300, 20}, left,
         "begin Track selected; selectTracks 1 of 1; arm 1 on; end; seek 15"},
    };
    for (const auto& c : cases)
    {
        // A new panel per case keeps selection, armed state and the log of one gesture from
        // leaking into the next.
        Fixture f;
        gesture (f.lane (c.track), c.down, c.up, c.mods);
        EXPECT_EQ (f.recorder.text(), juce::String (c.expected)) << c.name;
    }
}

TEST_F (PanelFixture, DoubleClicks)
{
    // Clip 11 ends at x 120, so 130 is empty lane and 60 is inside the clip. 130 / 20 gives beat
    // 6.5, which is kept although the grid is one beat: a new clip follows quarter beats here, not
    // the panel's grid.
    auto& l = lane (0);
    l.mouseDoubleClick (event (l, {130, 20}, {130, 20}, left, false, 2));
    l.mouseDoubleClick (event (l, {60, 20}, {60, 20}, left, false, 2));
    // The empty part's track is selected before its clip is added.
    EXPECT_EQ (recorder.text(), juce::String ("begin Track selected; selectTracks 0 of 0; arm 0 on; end; addClip 0 at 6.5; open 0 11"));
}

TEST_F (PanelFixture, HeaderClicks)
{
    auto& h = *panel.getHeader (2);
    // The toggle state is set silently and the click handler is then called by hand, in the order
    // a real click would have it: state first, callback second. The logged "on" comes from that
    // new state.
    h.soloButton.setToggleState (true, juce::dontSendNotification);
    h.soloButton.onClick();
    h.muteButton.setToggleState (true, juce::dontSendNotification);
    h.muteButton.onClick();
    h.mouseDown (event (h, {100, 30}, {100, 30}, left, false));
    EXPECT_EQ (recorder.text(), juce::String ("solo 2 id 703 on; mute 2 id 703 on; begin Track selected; selectTracks 2 of 2; arm 2 on; end"));
    EXPECT_EQ (panel.getSelectedTrack(), 2);
    // The second press goes to the same header, whose track is already selected. Only the end of
    // the log is compared, so this step checks just the collapse.
    h.mouseDoubleClick (event (h, {100, 30}, {100, 30}, left, false, 2));
    EXPECT_TRUE (recorder.text().endsWith ("collapse 2 id 703 on")) << recorder.text();
}

TEST_F (PanelFixture, NothingIsSentWhileStateIsApplied)
{
    // The recorder is already attached, so an intent raised by any of these setters would be
    // logged. They bring state in from the owner, and an echo would send the owner's own state
    // back to it as if the user had edited it. The new list also drops a row and turns a solo on,
    // so both a removal and a changed flag are covered.
    std::vector<TracksArrangementPanel::TrackRow> rows (2);
    rows[0].trackId = 9;
    rows[1].solo = true;
    panel.setTrackRows (rows);
    panel.setTrackClips (0, {clip (5, 0, 1)}, 9);
    panel.setTimeSignature (3, 4, {});
    panel.setGridSnapBeats (0.25);
    panel.setTempoBpm (90.0);
    panel.setPlayheadBeat (3.0, true);
    EXPECT_EQ (recorder.text(), juce::String());
}

TEST_F (PanelFixture, RowsAtYAndTheMasterRow)
{
    // One row takes 45 + 2 = 47 px. trackIndexAtY counts the gap as part of the row above, while
    // trackIndexOnRowAtY answers -1 there, so y 45 is still row 0 for the first and no row for the
    // second. The master row also reads as -1, since it has no track index.
    const auto& r = panel.getRows();
    // Rows of 45 with 2 px gaps, the master row last.
    EXPECT_EQ (r.trackIndexAtY (0), 0);
    EXPECT_EQ (r.trackIndexAtY (46), 0); // the gap belongs to the row above
    EXPECT_EQ (r.trackIndexAtY (47), 1);
    EXPECT_EQ (r.trackIndexOnRowAtY (45), -1);
    EXPECT_EQ (r.trackIndexAtY (3 * 47 + 5), -1); // the master row
    EXPECT_EQ (r.rowsTotalHeight(), 4 * 47);
    EXPECT_EQ (panel.getMasterLane().getY(), 3 * 47);
    // The filter has one bit per kind, 1 << kind. Leaving out 8 hides kind 3, the buses, and the
    // master row goes with them, so the total height shrinks by one row of 47.
    panel.setTrackTypeFilter (1 | 2 | 4); // no buses: no master row
    EXPECT_FALSE (panel.getMasterLane().isVisible());
    EXPECT_EQ (panel.getRows().rowsTotalHeight(), 3 * 47);
}

TEST (ArrangementRows, LimitsHeightsAndFilter)
{
    Virodad::Arrangement::ArrangementRows r;
    r.rows.resize (3);
    r.rows[1].kind = 1;
    r.rows[2].collapsed = true;
    // The master row appears as -1 in the display order, and position 1 places it after the first
    // track without renumbering the others.
    r.masterRowPosition = 1;
    EXPECT_EQ (r.displayOrder(), (std::vector<int>{0, -1, 1, 2}));
    EXPECT_EQ (r.rowHeight (2), 20);
    EXPECT_EQ (Virodad::Arrangement::ArrangementRows::clampRowHeight (30), 45);
    EXPECT_EQ (Virodad::Arrangement::ArrangementRows::clampRowHeight (900), 400);
    // Row 1 has kind 1, whose bit is 2, so this mask hides it. The master stays because bit 8 is
    // set. A hidden row drops out of the visible order and has height 0, which keeps anything that
    // sums heights correct.
    r.kindFilter = 1 | 8; // audio hidden
    EXPECT_EQ (r.visibleDisplayOrder(), (std::vector<int>{0, -1, 2}));
    EXPECT_EQ (r.rowHeight (1), 0);
    // Two automation rows add 100, so 50 each. A first argument of 3 halves that to 25 each, and
    // true as the second argument leaves no extra height.
    EXPECT_EQ (Virodad::Arrangement::ArrangementRows::automationRowsExtraHeight (0, false, 2), 100);
    EXPECT_EQ (Virodad::Arrangement::ArrangementRows::automationRowsExtraHeight (3, false, 2), 50);
    EXPECT_EQ (Virodad::Arrangement::ArrangementRows::automationRowsExtraHeight (0, true, 1), 0);
}

TEST (TracksArrangementPanel, AtMost128Rows)
{
    TracksArrangementPanel panel;
    // More rows than the limit are not refused as a whole: the list is cut and 128 remain. The
    // panel has no bounds here, so the limit does not depend on layout.
    panel.setTrackRows (std::vector<TracksArrangementPanel::TrackRow> (200));
    EXPECT_EQ (panel.getTrackCount(), 128);
}

TEST_F (PanelFixture, ToolbarAndRuler)
{
    auto* snap = dynamic_cast<juce::ComboBox*> (
        [&]() -> juce::Component*
        {
            // Walks the component tree depth first and returns the first combo box it meets. It is
            // a std::function because a lambda cannot call itself by name. A combo box placed
            // earlier in the tree would be found instead of the snap box.
            std::function<juce::Component* (juce::Component&)> find = [&] (juce::Component& c) -> juce::Component*
            {
                if (dynamic_cast<juce::ComboBox*> (&c) != nullptr)
                    return &c;
                for (auto* child : c.getChildren())
                    if (auto* f = find (*child))
                        return f;
                return nullptr;
            };
            return find (panel);
        }());
    ASSERT_NE (snap, nullptr);
    // The synchronous notification runs the change handler before this call returns. An
    // asynchronous one would wait for a message loop, which the test does not run.
    snap->setSelectedId (6, juce::sendNotificationSync); // "1/16"
    EXPECT_DOUBLE_EQ (panel.getSnapBeats(), 0.25);
    // Three rows exist, so the new track is asked for at index 3, behind them. The panel sends the
    // request as an intent.
    EXPECT_TRUE (panel.addTrack (1));
    EXPECT_EQ (recorder.text(), juce::String ("grid 0.25; addTrack 3 kind 1"));
}
TEST_F (PanelFixture, FileDropsOnALane)
{
    auto& l = lane (1);
    const juce::StringArray files{"/tmp/a/kick.wav", "/tmp/a/notes.mid", "/tmp/a/readme.txt"};
    // One usable file is enough for the lane to take the drag, and the text file is left out when
    // the drop is sent.
    EXPECT_TRUE (l.isInterestedInFileDrag (files));
    EXPECT_FALSE (l.isInterestedInFileDrag ({"/tmp/a/readme.txt"}));
    l.fileDragEnter ({files[0]}, 131, 20);
    EXPECT_TRUE (l.isFileDragActive());
    EXPECT_EQ (l.getFileDragText(), juce::String ("Audio lands on an Audio track")) << "an instrument row";
    // Mode 1 comes with a hint on a row where the drop is still sent. The master row test sees
    // mode 2, where the drop is refused.
    EXPECT_EQ (l.getFileDragMode(), 1);
    l.fileDragEnter (files, 131, 20);
    EXPECT_EQ (l.getFileDragText(), juce::String ("Drop to create tracks")) << "two kinds make tracks";
    EXPECT_EQ (recorder.text(), juce::String()) << "hovering sends nothing";
    // One file lands on the lane at the quarter beat; several make tracks at the panel's grid beat.
    l.filesDropped ({files[0]}, 131, 20);
    // No new drag enter precedes this drop, so it has to work from the file list it is given. x
    // 131 is beat 6.55: the single file went to the nearest quarter, 6.5, and these go to the
    // nearest grid beat, 7.
    l.filesDropped (files, 131, 20);
    EXPECT_FALSE (l.isFileDragActive());
    EXPECT_EQ (recorder.text(), juce::String ("dropSample 1 kick.wav at 6.5; sampleToNewTrack kick.wav at 7; midiAsTracks notes.mid at 7"));
}

// A file dragged onto the master row is the master lane's: a bus, it says why
// the file cannot land there and refuses the drop with a flash.
TEST_F (PanelFixture, AFileOnTheMasterRowIsRefusedWithTheBusHint)
{
    auto& master = panel.getMasterLane();
    const juce::StringArray sample{"/tmp/a/kick.wav"};
    // The master lane must claim a drag it will refuse. JUCE offers a file drag to parent
    // components when a component is not interested, so the hint would never be shown otherwise.
    ASSERT_TRUE (master.isInterestedInFileDrag (sample));
    master.fileDragEnter (sample, 131, 20);
    EXPECT_TRUE (master.isFileDragActive());
    EXPECT_EQ (master.getFileDragText(), juce::String ("Buses hold automation only"));
    EXPECT_EQ (master.getFileDragMode(), 2);
    master.filesDropped (sample, 131, 20);
    EXPECT_FALSE (master.isFileDragActive());
    EXPECT_TRUE (master.isDropFlashActive());
    EXPECT_EQ (recorder.text(), juce::String()) << "a refused drop sends nothing";
}

TEST_F (PanelFixture, BrowserItemsDroppedOnARowGoToTheLanesContent)
{
    // The cast to a reference throws if the content is no drop target, so the test fails here
    // instead of calling through a null pointer.
    auto& target = dynamic_cast<juce::DragAndDropTarget&> (panel.getLanesContent());
    juce::Component source;
    // The lane's position is added because drop details use the coordinates of the target, the
    // content that holds the lanes. Without it the drop would land on row 0.
    const auto onRow1 = lane (1).getPosition() + juce::Point<int> (131, 20);
    const auto details = [&] (const char* json)
    { return juce::DragAndDropTarget::SourceDetails (juce::JSON::parse (json), &source, onRow1); };
    EXPECT_FALSE (target.isInterestedInDragSource (details (R"({"type":"browser_sample","path":""})")));
    EXPECT_FALSE (target.isInterestedInDragSource (details (R"({"type":"clip","path":"x"})")));
    EXPECT_TRUE (target.isInterestedInDragSource (details (R"({"type":"browser_sample","path":"/tmp/a/kick.wav"})")));
    // The same sample that a file drop would place at a beat goes to the instrument when it comes
    // from the browser, so this intent carries no beat.
    target.itemDropped (details (R"({"type":"browser_sample","path":"/tmp/a/kick.wav"})"));
    target.itemDropped (details (R"({"type":"instrument","path":"internal-instrument:synth","presetIndex":2,"uid":0})"));
    target.itemDropped (details (R"({"type":"effect","path":"internal-effect:delay","name":"Delay"})"));
    EXPECT_EQ (recorder.text(), juce::String ("sampleOnInstrument 1 kick.wav; dropInstrument 1 internal-instrument:synth preset 2 uid 0; "
                                              "dropEffect 1 internal-effect:delay Delay"));
}

TEST_F (PanelFixture, AChordFromTheHarmonyLaneDropsAsAClipAtTheSnappedBeat)
{
    auto& target = dynamic_cast<juce::DragAndDropTarget&> (panel.getLanesContent());
    juce::Component source;
    const auto onRow1 = lane (1).getPosition() + juce::Point<int> (131, 20);
    const auto details = [&] (const char* json)
    { return juce::DragAndDropTarget::SourceDetails (juce::JSON::parse (json), &source, onRow1); };
    const char* chord = R"({"type":"harmony_chord_clip","name":"G/B","lengthBeats":2.0,
        "notes":[{"note":59,"velocity":96,"start":0.0,"duration":2.0},{"note":62,"velocity":96,"start":0.0,"duration":2.0}]})";
    // x 131 is beat 6.55 and becomes 7, so a chord follows the panel's grid, unlike a single
    // dropped file, which keeps quarter beats.
    EXPECT_TRUE (target.isInterestedInDragSource (details (chord)));
    target.itemDropped (details (chord));
    target.itemDropped (details (R"({"type":"harmony_chord_clip","name":"C"})"));
    EXPECT_EQ (recorder.text(), juce::String ("dropChord 1 G/B at 7 notes 2 length 2")) << "no notes: nothing";
}

TEST_F (PanelFixture, ScreenshotOfThePanelWithAFileDragHint)
{
    // For people to look at: the panel headless with a hovering sample.
    lane (2).fileDragEnter ({"/tmp/a/loop.wav"}, 250, 20);
    juce::Image image (juce::Image::RGB, panel.getWidth(), panel.getHeight(), true);
    {
        juce::Graphics g (image);
        // Paints the panel with its children straight into the image, so no window or desktop is
        // needed.
        panel.paintEntireComponent (g, true);
    }
    const auto shots = juce::SystemStats::getEnvironmentVariable ("VIRODAD_SHOT_DIR", {});
    // A picture is written only when the variable names a folder. The pixel checks below run
    // either way.
    if (shots.isNotEmpty())
    {
        juce::FileOutputStream out (juce::File (shots).getChildFile ("arrangement_panel_drop.png"));
        // A FileOutputStream on an existing file starts at its end. Without going back to 0 and
        // truncating there, a second run would append its picture behind the old one.
        out.setPosition (0);
        out.truncate();
        juce::PNGImageFormat().writeImageToStream (image, out);
    }
    // The lane tints itself and names the drop; it draws no clip of its own there.
    EXPECT_TRUE (lane (2).getFileDragText().isNotEmpty());
    int y = 0, h = 0;
    ASSERT_TRUE (panel.getRows().getRowTopAndHeight (2, y, h));
    // Pixels are read from the panel's image, so the lane's offset inside the panel is needed.
    // Subtracting the two screen positions gives it however deeply the lane is nested.
    const auto laneOrigin = lane (2).getScreenBounds().getPosition() - panel.getScreenBounds().getPosition();
    // x 250 is beat 12.5, where a clip preview for this hover would begin. Taking the strongest
    // blue over seven columns catches an outline that falls a pixel or two to either side.
    int bluest = 0;
    for (int x = 250 - 3; x <= 250 + 3; ++x)
        bluest = std::max (bluest, (int)image.getPixelAt (laneOrigin.x + x, laneOrigin.y + 20).getBlue());
    EXPECT_LT (bluest, 200) << "a clip ghost's outline";
}
TEST_F (PanelFixture, AltDragOnAnAudioClipSetsItsGain)
{
    auto buffer = std::make_shared<juce::AudioBuffer<float>> (1, 44100);
    buffer->clear();
    auto c = clip (31, 0.0, 4.0);
    c.kind = TrackLaneComponent::audioKind;
    c.audio = buffer;
    c.sampleLoaded = true;
    c.sampleLengthSeconds = 1.0;
    panel.setTrackClips (2, {c}, 7);
    std::vector<float> gains;
    // The recorder's handler is kept and called from the new one, so the gains are collected while
    // the text log still sees every intent.
    auto previous = panel.onIntent;
    panel.onIntent = [&] (const Arr::ArrangementIntent& intent)
    {
        if (const auto* p = std::get_if<Arr::PreviewClipEditIntent> (&intent))
            gains.push_back (p->sampleGain);
        previous (intent);
    };
    const auto alt = left.withFlags (juce::ModifierKeys::altModifier);
    auto& l = lane (2);
    l.mouseDown (event (l, {30, 10}, {30, 10}, alt, false));
    l.mouseDrag (event (l, {30, 50}, {30, 10}, alt, true)); // 40 px down: -10 dB
    // Alt is already up at the release, yet the gesture still ends as a gain edit.
    l.mouseUp (event (l, {30, 50}, {30, 10}, {}, true));
    // One drag event gives one preview and the release adds none. 40 px down at a quarter dB per
    // pixel is -10 dB, a factor of about 0.316.
    ASSERT_EQ (gains.size(), 1u);
    EXPECT_NEAR (20.0 * std::log10 (gains[0]), -10.0, 1e-4);
    EXPECT_TRUE (recorder.text().endsWith ("commitGain 2 31")) << recorder.text();
    EXPECT_FALSE (recorder.text().contains ("split")) << "a drag is no split";
}

juce::String menuTexts (const std::vector<TrackLaneComponent::MenuItem>& items)
{
    // Each item becomes id:text, with a trailing minus when it is disabled. Anything after a tab
    // in the item's text is cut off.
    juce::StringArray a;
    for (const auto& i : items)
        a.add (juce::String (i.id) + ":" + i.text.upToFirstOccurrenceOf ("\t", false, false) + (i.enabled ? "" : "-"));
    return a.joinIntoString ("|");
}

// The lanes' menus as the panel fills them: the items follow the rows' kinds,
// selection and the owner's frozen and clipboard answers, and each choice
// leaves as its intent with the row's track id.
TEST_F (PanelFixture, LaneMenusOfferAndSendPerTarget)
{
    std::vector<TracksArrangementPanel::TrackRow> rows (3);
    // Kinds 0, 1 and 3 are an instrument, an audio and a bus row, so one panel covers the three
    // shapes of the track menu.
    const int kinds[]{0, 1, 3};
    for (int i = 0; i < 3; ++i)
    {
        rows[(size_t) i].trackId = 701 + i;
        rows[(size_t) i].kind = kinds[i];
    }
    rows[1].freezeState = 1;
    panel.setTrackRows (rows);
    auto twoClips = std::vector<Clip>{clip (11, 2.0, 4.0), clip (12, 8.0, 4.0)};
    panel.setTrackClips (0, twoClips, 9);
    // Captured by reference, so the test can empty and refill the clipboard later without
    // installing the callback again.
    bool clipboard = true;
    panel.hasClipInClipboard = [&clipboard] { return clipboard; };
    panel.hasModulatorSources = [] (int track) { return track == 0; };
    panel.isTrackFrozen = [] (int track) { return track == 1; };
    panel.hasAutomationClipboard = [] { return false; };
    AutomationLane volume;
    volume.points = {{1.0, 0.2f}, {3.0, 0.8f}};
    lane (0).setAutomationRows ({{"volume", "Volume", volume, 0.7f}});

    // Items are built from a context, as the handlers are called later. x 65 gives beat 3.25,
    // which lies on a quarter but off the one-beat grid, so a wrong kind of snapping would change
    // the sent text.
    const auto trackMenu = [this] (int t, float x) { return lane (t).trackMenuItems (lane (t).trackMenuContext (x, {})); };
    // The low ids are handed out by position: pasting is 4 on this row but 1 on the audio row, and
    // 1 means loading a file there once the clipboard is empty. A handler therefore needs the same
    // context that built the menu to know what an id means. The ids from 95 up stay fixed.
    EXPECT_EQ (menuTexts (trackMenu (0, 65.0f)),
               "1:Add clip|2:Replace Instrument...|3:Modulator source...|4:Paste clip|5:Paste clip as alias|6:Load clip "
               "from file...|7:Export track as audio...|95:Freeze track|97:Bounce in place|98:Bounce to new track|99:Delete Track");
    EXPECT_EQ (menuTexts (trackMenu (1, 65.0f)),
               "1:Paste clip|2:Paste clip as alias|3:Load clip from file...|4:Export track as audio...|95:Refreeze "
               "track|96:Unfreeze track|97:Bounce in place|98:Bounce to new track|99:Delete Track");
    EXPECT_EQ (menuTexts (trackMenu (2, 65.0f)), "99:Delete Track") << "a bus track";
    clipboard = false;
    EXPECT_EQ (menuTexts (trackMenu (1, 65.0f)).upToFirstOccurrenceOf ("|", false, false), "1:Load clip from file...");
    clipboard = true;

    struct Case
    {
        const char* target;
        std::function<void()> choose;
        const char* sent;
    };
    // The cases share one panel and run in order, so they depend on each other. The first one
    // selects and arms track 0, which is why the later bus removal selects that track without
    // arming it again. New cases that change selection or rows can alter the texts of those after
    // them.
    const Case cases[]{
        {"empty lane: add clip at the quarter beat", [&] { lane (0).handleTrackMenuResult (1, lane (0).trackMenuContext (65.0f, {})); },
         "begin Track selected; selectTracks 0 of 0; arm 0 on; end; addClip 0 at 3.25"}, // the track first
        {"empty lane: modulator source", [&] { lane (0).handleTrackMenuResult (3, lane (0).trackMenuContext (65.0f, {})); }, "modulatorSource 0 id 701"},
        {"empty lane: paste", [&] { lane (0).handleTrackMenuResult (4, lane (0).trackMenuContext (65.0f, {})); }, "paste 0 at 3.25"},
        {"frozen lane: unfreeze", [&] { lane (1).handleTrackMenuResult (96, lane (1).trackMenuContext (10.0f, {})); }, "unfreeze 1"},
        {"frozen lane: bounce in place", [&] { lane (1).handleTrackMenuResult (97, lane (1).trackMenuContext (10.0f, {})); }, "bounce 1 in place"},
        {"frozen lane: bounce to a new track", [&] { lane (1).handleTrackMenuResult (98, lane (1).trackMenuContext (10.0f, {})); }, "bounce 1 new track"},
        {"bus lane: delete", [&]
         {
             lane (2).handleTrackMenuResult (99, lane (2).trackMenuContext (10.0f, {}));
             EXPECT_EQ (panel.getTrackCount(), 2) << "the row goes at once";
             // The removal has already taken the row out of the panel, so the list must be
             // restored before the remaining cases and the checks after the loop use it.
             panel.setTrackRows (rows); // and comes back as the store would answer here
             panel.setTrackClips (0, twoClips, 9);
         },
         "removeTrack 2 id 703; begin Track selected; selectTracks 0 of 0; end"}, // armed by the add above
        {"clip: delete", [&] { lane (0).handleClipMenuResult (1, lane (0).clipMenuContext (lane (0).getClips()[0])); }, "deleteClip 0 11"},
        {"automation row: quantize to the grid", [&] { lane (0).handleAutomationMenuResult (6, 0, "volume"); }, "quantizeAutomation 0 volume 1"},
        {"automation row: hide", [&] { lane (0).handleAutomationMenuResult (20, 0, "volume"); }, "toggleAutomation 0 volume"},
        {"automation row: size", [&] { lane (0).handleAutomationMenuResult (12, 0, "volume"); }, "automationSize 2"},
    };
    for (const auto& c : cases)
    {
        recorder.lines.clear();
        c.choose();
        EXPECT_EQ (recorder.text(), juce::String (c.sent)) << c.target;
    }
    EXPECT_EQ (menuTexts (lane (0).automationMenuItems (0, 0)),
               "20:Hide automation|1:Clear automation|2:Delete automation|6:Quantize|5:Simplify-|3:Copy "
               "automation|4:Paste automation-|10:Small|11:Medium|12:Large");

    // A selection: two selected clips give the plural items acting on the selection,
    // two selected tracks the plural track items.
    twoClips[0].selected = twoClips[1].selected = true;
    panel.setTrackClips (0, twoClips, 10);
    // Taken after the clips were replaced, so that the context knows about the selection. The same
    // context then serves both clip commands below.
    const auto clipContext = lane (0).clipMenuContext (lane (0).getClips()[0]);
    EXPECT_TRUE (menuTexts (lane (0).clipMenuItems (lane (0).getClips()[0], clipContext)).startsWith ("1:Delete clips|3:Merge clips"));
    // The flags are set directly on the headers and the lane, so no selection intents are raised
    // on the way.
    panel.getHeader (0)->selected = panel.getHeader (1)->selected = true;
    lane (0).selected = true;
    EXPECT_TRUE (menuTexts (trackMenu (0, 10.0f)).endsWith ("95:Freeze tracks|96:Unfreeze tracks|97:Bounce in place|98:Bounce to new "
                                                          "track|99:Delete Tracks"));
    recorder.lines.clear();
    lane (0).handleClipMenuResult (1, clipContext);
    lane (0).handleClipMenuResult (3, clipContext);
    // Freezing is sent before deleting, because deleting removes both selected rows and leaves
    // nothing to freeze.
    lane (0).handleTrackMenuResult (95, lane (0).trackMenuContext (10.0f, {}));
    lane (0).handleTrackMenuResult (99, lane (0).trackMenuContext (10.0f, {}));
    EXPECT_EQ (recorder.text(), "deleteSelectedClips; deselectAll; merge 0; freeze 0,1; removeTracks 0,1 ids 701,702; selectTracks 0 of 0");
}

// The fade, gain and stretch handles of an audio clip through the panel: the
// previews carry the live values and one commit closes each gesture.
TEST_F (PanelFixture, FadeGainAndStretchDragsSendTheirIntents)
{
    auto buffer = std::make_shared<juce::AudioBuffer<float>> (1, 48000 * 8);
    buffer->clear();
    auto audio = clip (31, 2.0, 4.0); // x 40..120 at 20 px per beat
    audio.kind = TrackLaneComponent::audioKind;
    audio.audio = buffer;
    audio.sampleRate = 48000.0;
    audio.sampleLoaded = true;
    audio.sampleLengthSeconds = 8.0;
    const auto alt = left.withFlags (juce::ModifierKeys::altModifier);

    struct Case
    {
        const char* gesture;
        double fadeIn;
        juce::Point<float> down, up;
        juce::ModifierKeys mods;
        const char* sent;
        const char* lastPreview;
    };
    // The clip spans beats 2 to 6. Ending at x 80, beat 4, makes a fade-in of 2; x 100 is beat 5
    // and leaves 1 beat of fade-out; x 300 is 13 beats in and stops at the clip's length, 4.
    // Moving the right edge by 80 px turns 4 beats into 8, a ratio of 2. Moving the left edge back
    // by 40 px gives 6 beats, 6 / 4 = 1.5. The stretches send no clip edit preview, so their last
    // column is empty.
    const Case cases[]{
        {"fade-in handle to beat 4", 0.0, {41, 10}, {80, 10}, left, "commitFades 2 31", "in 2 out 0 curve 0.5 gain 0 dB"},
        {"fade-out handle one beat in", 0.0, {119, 10}, {100, 10}, left, "commitFades 2 31", "in 0 out 1 curve 0.5 gain 0 dB"},
        {"fade-in past the clip stops at its length", 0.0, {41, 10}, {300, 10}, left, "commitFades 2 31", "in 4 out 0 curve 0.5 gain 0 dB"},
        {"alt drag down sets the gain", 0.0, {80, 10}, {80, 50}, alt, "commitGain 2 31", "in 0 out 0 curve 0.5 gain -10 dB"},
        {"alt right edge stretches to twice", 0.0, {119, 30}, {199, 30}, alt, "stretch 2 31 by 2", ""},
        {"alt left edge stretches keeping the end", 0.0, {41, 30}, {1, 30}, alt, "stretch 2 31 by 1.5 keepEnd", ""},
    };
    for (const auto& c : cases)
    {
        Fixture f;
        auto a = audio;
        a.fadeInBeats = c.fadeIn;
        f.panel.setTrackClips (2, {a}, 7);
        juce::String preview;
        auto previous = f.panel.onIntent;
        // Previews are kept here and not passed on, so the recorder's log holds only what commits
        // the gesture. Each preview overwrites the one before, leaving the final values.
        f.panel.onIntent = [&] (const Arr::ArrangementIntent& intent)
        {
            if (const auto* p = std::get_if<Arr::PreviewClipEditIntent> (&intent))
                preview = "in " + juce::String (p->fadeInBeats) + " out " + juce::String (p->fadeOutBeats) + " curve "
                          + juce::String (p->fadeInCurveY) + " gain " + juce::String (juce::roundToInt (juce::Decibels::gainToDecibels (p->sampleGain))) + " dB";
            else
                previous (intent);
        };
        gesture (f.lane (2), c.down, c.up, c.mods);
        const auto sent = f.recorder.text();
        EXPECT_TRUE (sent.endsWith (c.sent)) << c.gesture << ": " << sent;
        // Some gestures select the clip first, which allows a second entry. Counting the parts
        // catches a stray extra edit that the check on the ending would let through.
        EXPECT_EQ (juce::StringArray::fromTokens (sent, ";", "").size(), sent.contains ("selectClip") ? 2 : 1)
            << c.gesture << ": one commit and no other edit: " << sent;
        EXPECT_EQ (preview, juce::String (c.lastPreview)) << c.gesture;
    }
}
} // namespace

namespace
{
// A double click on an empty part of another track selects that track before
// its clip is added; a pressed clip becomes the panel's active clip; a clip of
// the master lane may move to a bus track only.
TEST_F (PanelFixture, LaneCallbacksSelectTheTrackAndTheClipAndMatchTheMasterWithBuses)
{
    auto& l = lane (2);
    l.mouseDoubleClick (event (l, {130, 20}, {130, 20}, left, false, 2));
    EXPECT_EQ (panel.getSelectedTrack(), 2);
    EXPECT_TRUE (recorder.text().endsWith ("addClip 2 at 6.5")) << recorder.text();
    EXPECT_TRUE (recorder.text().contains ("selectTracks 2")) << recorder.text();

    // x 170 is beat 8.5, inside clip 21, so a plain click is enough to make it active.
    gesture (lane (1), {170, 20}, {170, 20});
    EXPECT_EQ (panel.getActiveContentId(), 21);

    std::vector<TracksArrangementPanel::TrackRow> rows (3);
    rows[2].kind = 3;
    panel.setTrackRows (rows);
    // -1 stands for the master row. The last check shows the rule holds the other way too: a clip
    // of an ordinary track may not go to a bus.
    EXPECT_TRUE (lane (0).canMoveClipBetweenTracks (-1, 2)) << "the master row counts as a bus";
    EXPECT_FALSE (lane (0).canMoveClipBetweenTracks (-1, 0));
    EXPECT_FALSE (lane (0).canMoveClipBetweenTracks (0, 2));
}
} // namespace

namespace
{
// The info column's backing: the rows' area in tracks.infoBg, below it tracks.laneBgDark.
TEST_F (PanelFixture, TheInfoColumnBacksItsRowsWithTheInfoColour)
{
    // The palette is shared by the whole process, so colours changed by another test would
    // otherwise still be in force here.
    ThemePalette::resetToDefaultsForTesting();
    const auto& tracks = ThemePalette::instance().app.tracks;
    // If both colours were equal, the pixel checks below would pass whatever was painted.
    ASSERT_NE (tracks.infoBg, tracks.laneBgDark);
    auto& info = panel.getInfoContent();
    const int rowsHeight = panel.getRows().rowsTotalHeight();
    // Ensures the column reaches past the rows, so the lower sample point lies inside the image.
    ASSERT_GT (info.getHeight(), rowsHeight + 4);
    juce::Image image (juce::Image::ARGB, info.getWidth(), info.getHeight(), true);
    {
        juce::Graphics g (image);
        info.paint (g); // the column's own painting, without the headers over it
    }
    // The first sample is the last pixel line of the rows' area, 187 with rows of 188 px in total.
    // The second lies just beneath it, so a background ending too early or too late is noticed.
    EXPECT_EQ (image.getPixelAt (4, rowsHeight - 1), tracks.infoBg);
    EXPECT_EQ (image.getPixelAt (4, rowsHeight + 2), tracks.laneBgDark);
}
} // namespace
