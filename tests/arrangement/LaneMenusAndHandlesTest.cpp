// The lane's right-click menus (items per lane state, choices to callbacks)
// and its fade, gain and stretch handles driven by synthetic mouse events.

#include "arrangement/tracklane/TrackLaneComponent.h"
#include "arrangement/presenter/ArrangementFlags.h"

#include <gtest/gtest.h>

namespace
{
using Lane = TrackLaneComponent;
using Clip = Lane::ClipVM;

// Makes a mouse event in c's own coordinates, with c as both target and originator, so the lane's
// handlers can be called directly without a window. Press time and event time are equal and the
// click count is 1, so the lane never sees a double click.
juce::MouseEvent event (juce::Component& c, juce::Point<float> at, juce::Point<float> down, juce::ModifierKeys mods,
                        bool dragged)
{
    const auto now = juce::Time::getCurrentTime();
    return juce::MouseEvent (juce::Desktop::getInstance().getMainMouseSource(), at, mods,
                             juce::MouseInputSource::defaultPressure, 0.0f, 0.0f, 0.0f, 0.0f, &c, &c, now, down, now, 1,
                             dragged);
}

const juce::ModifierKeys left (juce::ModifierKeys::leftButtonModifier);
// Alt on a clip's edge asks for a stretch in the handle tests below, where a plain press would
// not.
const juce::ModifierKeys altLeft (juce::ModifierKeys::leftButtonModifier | juce::ModifierKeys::altModifier);

// Gives an audio clip a loaded sample of 8 seconds, because the lane refuses to stretch a clip
// whose sample is not ready. Equal ids mean that the clip is not an alias; tests that need one
// change sourceContentId afterwards.
Clip makeClip (juce::int64 id, int kind, double start, double length)
{
    Clip c;
    c.contentId = c.sourceContentId = id;
    c.kind = kind;
    c.startBeat = start;
    c.lengthBeats = length;
    if (kind == Lane::audioKind)
    {
        c.sampleLoaded = true;
        c.sampleLengthSeconds = 8.0;
    }
    return c;
}

// Flattens a menu into one line so that a single comparison covers ids, order and state: a star
// marks a ticked item and a minus a disabled one, as in "6:Quantize-". The text is cut at the
// first tab, which leaves out anything that follows it, such as a shortcut.
juce::String texts (const std::vector<Lane::MenuItem>& items)
{
    juce::StringArray a;
    for (const auto& i : items)
        a.add (juce::String (i.id) + ":" + i.text.upToFirstOccurrenceOf ("\t", false, false) + (i.ticked ? "*" : "")
               + (i.enabled ? "" : "-"));
    return a.joinIntoString ("|");
}

struct LaneRig
{
    // The lane is track 2, and that number appears in the recorded calls and in the lock key
    // "track/2".
    Lane lane{2};
    std::vector<juce::String> calls;

    // The constructor turns this global flag off to keep clip edges from pulling a drag, so it has
    // to come back on for other tests.
    ~LaneRig() { Virodad::clipEdgeSnapEnabled = true; }
    // Connects the lane's callbacks to one list of short texts. The lambdas capture this, so a rig
    // must not be copied or moved.
    LaneRig (int kind = 0)
    {
        lane.trackKind = kind;
        lane.setSize (1000, 60);
        lane.pixelsPerBeat = 20.0;
        lane.gridBeats = 1.0;
        Virodad::clipEdgeSnapEnabled = false;
        lane.onAddClipAt = [this] (int t, double b) { add ("add " + juce::String (t) + " " + juce::String (b)); };
        lane.onReplaceInstrument = [this] (int t, juce::Rectangle<int> r) { add ("replace " + juce::String (t) + " " + r.toString()); };
        lane.onPasteClip = [this] (int t, double b) { add ("paste " + juce::String (t) + " " + juce::String (b)); };
        lane.onLoadClipFromFile = [this] (int t, double b) { add ("load " + juce::String (t) + " " + juce::String (b)); };
        // For lists of tracks only the count is recorded, so the tests see how many tracks an
        // action covers, not which ones.
        lane.onFreezeTracks = [this] (const std::vector<int>& v) { add ("freeze " + juce::String ((int) v.size())); };
        lane.onUnfreezeTracks = [this] (const std::vector<int>& v) { add ("unfreeze " + juce::String ((int) v.size())); };
        lane.onBounceTrack = [this] (int t, bool n) { add ("bounce " + juce::String (t) + (n ? " new" : " inPlace")); };
        lane.onDeleteTrack = [this] (int t) { add ("deleteTrack " + juce::String (t)); };
        lane.onDeleteSelectedTracks = [this] { add ("deleteSelectedTracks"); };
        lane.onSetCollabLock = [this] (const juce::String& k, bool l) { add ("lock " + k + (l ? " on" : " off")); };
        lane.onDeleteClip = [this] (int t, juce::int64 id) { add ("deleteClip " + juce::String (t) + " " + juce::String (id)); };
        lane.onDeleteSelectedClips = [this] { add ("deleteSelectedClips"); };
        lane.onSplitSelectedClips = [this] { add ("split"); };
        lane.onConvertAliasClips = [this] (const std::vector<juce::int64>& v) { add ("convert " + juce::String ((int) v.size())); };
        lane.onToggleClipLoop = [this] (int, juce::int64 id, double beats, bool wasOff)
        { add ("loop " + juce::String (id) + " " + juce::String (beats) + (wasOff ? " on" : " off")); };
        lane.onClipFadesCommitted = [this] (int, juce::int64 id) { add ("fades " + juce::String (id)); };
        lane.onClipStretchCommitted = [this] (int, juce::int64 id, double ratio, bool fromLeft)
        { add ("stretch " + juce::String (id) + " " + juce::String (ratio) + (fromLeft ? " left" : " right")); };
        lane.onClipGainCommitted = [this] (int, juce::int64 id, float) { add ("gain " + juce::String (id)); };
        // The live preview overwrites a single value and adds nothing to the list. During a drag
        // the tests read lastPreview, and callText holds only what was committed.
        lane.onClipGesturePreview = [this] (int, juce::int64, const Lane::ClipGestureGeometry& g) { lastPreview = g; };
    }
    void add (const juce::String& s) { calls.push_back (s); }
    juce::String callText() const
    {
        juce::StringArray a;
        for (auto& c : calls)
            a.add (c);
        return a.joinIntoString ("; ");
    }
    // Remembers the position and the modifiers, because each later step of the gesture has to
    // report the same press. Call it before dragTo and release, which would otherwise use the
    // values of an earlier gesture.
    void press (juce::Point<float> p, juce::ModifierKeys m) { lane.mouseDown (event (lane, p, p, m, false)); pressAt = p; mods = m; }
    void dragTo (juce::Point<float> p) { lane.mouseDrag (event (lane, p, pressAt, mods, true)); }
    // The release always claims that the mouse was dragged, so this helper suits drags and not
    // plain clicks. The buttons are removed, while Alt stays if it was held.
    void release (juce::Point<float> p) { lane.mouseUp (event (lane, p, pressAt, mods.withoutMouseButtons(), true)); }
    juce::Point<float> pressAt;
    juce::ModifierKeys mods;
    Lane::ClipGestureGeometry lastPreview;
};

// ---- the track menu

TEST (LaneTrackMenu, ItemsFollowTrackKindClipboardFreezeAndLock)
{
    struct Case
    {
        const char* name;
        int kind;
        bool clipboard, selected;
        int selectedCount;
        std::vector<bool> frozen; // of the listed tracks
        // -1 stands for no session and adds no lock item. 0 offers to lock, 1 offers to unlock,
        // and 2 shows a disabled line naming a collaborator's lock.
        int lockState;
        const char* expected;
    };
    // With two tracks selected the texts become plural. Unfreeze appears as soon as one of them is
    // frozen, but the first item reads Refreeze only when all of them are: {true, false} still
    // gives "Freeze tracks".
    const Case cases[] = {
        {"bus", 3, true, false, 1, {}, -1, "99:Delete Track"},
        {"bus in a session", 3, false, false, 1, {}, 0, "99:Delete Track|90:Lock track for me"},
        {"audio with a clip copied", 1, true, false, 1, {false}, -1,
         "1:Paste clip|2:Paste clip as alias|3:Load clip from file...|4:Export track as audio...|95:Freeze track|97:Bounce in place|98:Bounce to new track|99:Delete Track"},
        {"audio without", 1, false, false, 1, {false}, 1,
         "1:Load clip from file...|2:Export track as audio...|95:Freeze track|97:Bounce in place|98:Bounce to new track|99:Delete Track|91:Unlock track"},
        {"instrument", 0, false, true, 1, {false}, 2,
         "1:Add clip|2:Replace Instrument...|3:Load clip from file...|4:Export track as audio...|95:Freeze track|97:Bounce in place|98:Bounce to new track|99:Delete Track|92:Locked by collaborator-"},
        {"two frozen selected", 1, false, true, 2, {true, true}, -1,
         "1:Load clip from file...|2:Export track as audio...|95:Refreeze tracks|96:Unfreeze tracks|97:Bounce in place|98:Bounce to new track|99:Delete Tracks"},
        {"one of two frozen", 2, false, true, 2, {true, false}, -1,
         "1:Add clip|2:Load clip from file...|3:Export track as audio...|95:Freeze tracks|96:Unfreeze tracks|97:Bounce in place|98:Bounce to new track|99:Delete Tracks"},
    };
    for (const auto& c : cases)
    {
        LaneRig f (c.kind);
        f.lane.selected = c.selected;
        f.lane.hasClipboardClip = [&c] { return c.clipboard; };
        f.lane.getSelectedTrackCount = [&c] { return c.selectedCount; };
        // The selected tracks are numbered from 10 so that they cannot be confused with the lane's
        // own index, 2.
        f.lane.getSelectedTrackIndices = [&c]
        {
            std::vector<int> v;
            for (int i = 0; i < (int) c.frozen.size(); ++i)
                v.push_back (10 + i);
            return v;
        };
        // Translates a track index back to its place in the case's list. The lane itself reads the
        // first entry, and an index outside the list, or any index when the list is empty, counts
        // as not frozen.
        f.lane.isTrackFrozen = [&c] (int t)
        {
            const int i = t == 2 ? 0 : t - 10;
            return i >= 0 && i < (int) c.frozen.size() && c.frozen[(size_t) i];
        };
        // Any key other than the lane's own gives -9, which is none of the states in the table, so
        // a wrong key would change the menu.
        f.lane.getCollabLockState = [&c] (const juce::String& key) { return key == "track/2" ? c.lockState : -9; };
        EXPECT_EQ (texts (f.lane.trackMenuItems (f.lane.trackMenuContext (130.0f, {}))), juce::String (c.expected)) << c.name;
    }
}

// The context is captured when the menu opens and carries the beat, the screen position and the
// selection. Freeze and delete act on the two selected tracks, while the bounces name only the
// lane that was clicked. Ids 0 and 92, a dismissed menu and the disabled lock line, do nothing.
TEST (LaneTrackMenu, ChoicesCallTheirMembersWithTheCapturedContext)
{
    LaneRig f (0);
    f.lane.selected = true;
    f.lane.getSelectedTrackCount = [] { return 2; };
    f.lane.getSelectedTrackIndices = [] { return std::vector<int>{2, 5}; };
    bool modulator = false;
    f.lane.canChooseModulatorSource = [&modulator] (int) { return modulator; };
    // x = 131 at 20 px per beat: quarter beats, whatever the grid.
    const auto context = f.lane.trackMenuContext (131.0f, {300, 400});
    // 131 / 20 is 6.55, which becomes 6.5 on quarter beats. The rig's one-beat grid would have
    // given a whole number.
    EXPECT_DOUBLE_EQ (context.beat, 6.5);
    for (int id : {1, 2, 3, 95, 97, 98, 99, 0, 92})
        f.lane.handleTrackMenuResult (id, context);
    EXPECT_EQ (f.callText(), "add 2 6.5; replace 2 300 400 1 1; load 2 6.5; freeze 2; bounce 2 inPlace; bounce 2 new; "
                             "deleteSelectedTracks");

    // The ids are handed out again on the lane as it is when the choice arrives.
    f.calls.clear();
    // Another item now comes before the load item, so id 3 means something else than it did above.
    // The lane builds its items anew when it handles a choice, which is why the same id no longer
    // loads a clip.
    modulator = true;
    f.lane.handleTrackMenuResult (3, context); // now "Modulator source...", without a member: nothing
    EXPECT_TRUE (f.calls.empty());
}

// Ids from the nineties must do what their text said when the menu was shown. Locking is still
// sent although the lane is locked by now, and unfreezing although the track has thawed. Looking
// them up in the current items would drop both.
TEST (LaneTrackMenu, FixedIdsKeepTheirMeaningWhenTheLaneChangedWhileTheMenuStoodOpen)
{
    LaneRig f (1);
    int lockState = 0;
    bool frozen = true;
    f.lane.getCollabLockState = [&lockState] (const juce::String&) { return lockState; };
    f.lane.isTrackFrozen = [&frozen] (int) { return frozen; };
    const auto context = f.lane.trackMenuContext (40.0f, {});
    // The lock came through and the track was unfrozen by another gesture meanwhile.
    lockState = 1;
    frozen = false;
    for (int id : {90, 96, 92})
        f.lane.handleTrackMenuResult (id, context);
    // Nothing is selected, so unfreezing covers one track, the lane's own.
    EXPECT_EQ (f.callText(), "lock track/2 on; unfreeze 1");
}

// ---- the clip menu

TEST (LaneClipMenu, ItemsFollowClipKindSelectionLoopAndAliases)
{
    struct Case
    {
        const char* name;
        Clip clip;
        double loopStart;
        bool transcription;
        const char* expected;
    };
    auto notes = makeClip (7, Lane::notesKind, 4.0, 4.0);
    // A clip whose source id differs from its own id is an alias. For notes this adds the item
    // that converts it to an individual clip; the audio alias below gets no such item.
    auto alias = notes;
    alias.sourceContentId = 3;
    alias.loopDisabled = true;
    auto audio = makeClip (8, Lane::audioKind, 4.0, 4.0);
    audio.sourceContentId = 3;
    // This flag alone brings in "Fit length to content", and the piano roll item depends on
    // canTranscribeAudio. The chord and MIDI items are for notes and are missing here.
    audio.canFitToContent = true;
    const Case cases[] = {
        {"notes over the loop start", notes, 5.0, false,
         "1:Delete clip|4:Split clip|5:Cut clip|6:Copy clip|9:Rename clip|13:Loop clip*|14:Detect chords to Harmony lane|8:Save clip as...|15:Export clip as MIDI...|16:Clip info..."},
        {"notes starting at the loop start", notes, 4.0, false,
         "1:Delete clip|5:Cut clip|6:Copy clip|9:Rename clip|13:Loop clip*|14:Detect chords to Harmony lane|8:Save clip as...|15:Export clip as MIDI...|16:Clip info..."},
        {"a notes alias, looping off", alias, -1.0, false,
         "1:Delete clip|5:Cut clip|6:Copy clip|9:Rename clip|11:Convert alias clip to individual clip|13:Loop clip|14:Detect chords to Harmony lane|8:Save clip as...|15:Export clip as MIDI...|16:Clip info..."},
        {"an audio alias", audio, -1.0, true,
         "1:Delete clip|5:Cut clip|6:Copy clip|9:Rename clip|10:Fit length to content|13:Loop clip*|8:Save clip as...|7:Extract stems...|12:Create a pianoroll track..."},
    };
    for (const auto& c : cases)
    {
        LaneRig f;
        f.lane.setClips ({c.clip}, 1);
        f.lane.setLoopRange (c.loopStart, c.loopStart + 4.0);
        f.lane.canTranscribeAudio = [&c] { return c.transcription; };
        const auto& shown = f.lane.getClips().front();
        EXPECT_EQ (texts (f.lane.clipMenuItems (shown, f.lane.clipMenuContext (shown))), juce::String (c.expected)) << c.name;
    }
}

// With several clips selected, the choices act on the selection and not on the clicked clip.
// Splitting is possible if any selected clip spans the loop start: the clicked one covers beats 0
// to 4, but the other covers 8 to 12 with the loop start at 10.
TEST (LaneClipMenu, SeveralSelectedClipsGiveThePluralItemsAndActOnTheSelection)
{
    LaneRig f;
    auto a = makeClip (1, Lane::notesKind, 0.0, 4.0), b = makeClip (2, Lane::notesKind, 8.0, 4.0);
    a.selected = b.selected = true;
    a.sourceContentId = 9;
    f.lane.setClips ({a, b}, 1);
    f.lane.setLoopRange (10.0, 12.0);
    // Only the first entry is flagged as an alias, which is why converting covers one clip out of
    // the list. The last entry belongs to another track, as a selection may span lanes.
    f.lane.getSelectedDragItems = []
    {
        return std::vector<Lane::SelectedDragItem>{{2, 0.0, 1, Lane::notesKind, 4.0, true}, {2, 8.0, 2, Lane::notesKind, 4.0, false},
                                                   {5, 0.0, 0, 0, 1.0, false}};
    };
    const auto& clicked = f.lane.getClips().front();
    const auto context = f.lane.clipMenuContext (clicked);
    EXPECT_TRUE (context.multi);
    EXPECT_TRUE (context.canSplit); // the second clip spans the loop start
    const auto items = texts (f.lane.clipMenuItems (clicked, context));
    // Only the start of the menu is compared, enough to show the plural texts and the merge item,
    // which the menus for a single clip do not have.
    EXPECT_TRUE (items.startsWith ("1:Delete clips|4:Split clips|3:Merge clips|5:Cut clips|6:Copy clips")) << items;
    EXPECT_TRUE (items.contains ("15:Export clips as MIDI...")) << items;
    for (int id : {1, 4, 11})
        f.lane.handleClipMenuResult (id, context);
    EXPECT_EQ (f.callText(), "deleteSelectedClips; split; convert 1");
}

// Turning the loop on passes the length of audio that is left after the clip's start offset: 8
// seconds at 120 beats per minute are 16 beats, less the offset of 2, which gives 14.
TEST (LaneClipMenu, LoopOnPassesTheRemainingAudioAndAVanishedClipTakesNothing)
{
    LaneRig f;
    auto audio = makeClip (8, Lane::audioKind, 0.0, 4.0);
    audio.loopDisabled = true;
    audio.contentStartOffset = 2.0;
    f.lane.setClips ({audio}, 1);
    f.lane.setTempoBpm (120.0); // 8 s = 16 beats
    const auto context = f.lane.clipMenuContext (f.lane.getClips().front());
    f.lane.handleClipMenuResult (13, context);
    EXPECT_EQ (f.callText(), "loop 8 14 on");

    f.calls.clear();
    // The clip goes away while the context is still held, as when somebody deletes it with the
    // menu open. The handler has to look the clip up again by then and do nothing when it is gone.
    f.lane.setClips ({}, 2);
    for (int id : {1, 13, 20})
        f.lane.handleClipMenuResult (id, context);
    EXPECT_TRUE (f.calls.empty());
}

// ---- handles and stretch

TEST (LaneHandles, FadeLengthAndCurveDragsCommitTheFades)
{
    LaneRig f;
    auto audio = makeClip (5, Lane::audioKind, 2.0, 4.0); // x 40..120
    f.lane.setClips ({audio}, 1);
    // Kinds 3 and 4 are the fade lengths at the clip's upper left and right, 7 lies at the lower
    // middle, and 1 is the left edge.
    EXPECT_EQ (f.lane.hitTestClipHandle ({41.0f, 10.0f}).kind, 3);
    EXPECT_EQ (f.lane.hitTestClipHandle ({118.0f, 10.0f}).kind, 4);
    EXPECT_EQ (f.lane.hitTestClipHandle ({80.0f, 52.0f}).kind, 7);
    EXPECT_EQ (f.lane.hitTestClipHandle ({42.0f, 30.0f}).kind, 1);

    f.press ({41.0f, 10.0f}, left);
    // x 80 is beat 4, two beats after the clip's start at beat 2, so the fade becomes 2 beats
    // long.
    f.dragTo ({80.0f, 10.0f});
    EXPECT_DOUBLE_EQ (f.lastPreview.fadeInBeats, 2.0);
    // x 200 is beat 10, which would make the fade 8 beats long, so it is held at the clip's 4.
    f.dragTo ({200.0f, 10.0f}); // no further than the clip's length
    EXPECT_DOUBLE_EQ (f.lastPreview.fadeInBeats, 4.0);
    f.release ({200.0f, 10.0f});
    EXPECT_EQ (f.callText(), "fades 5");

    // The curve handle shows on the hovered clip, halfway along the fade.
    f.calls.clear();
    audio.fadeInBeats = 2.0;
    f.lane.setClips ({audio}, 2);
    // A fade of 2 beats runs from x 40 to 80, so its curve handle is at x 60. The hover has to
    // come first, because the curve handle exists only on the clip under the pointer.
    f.lane.mouseMove (event (f.lane, {60.0f, 30.0f}, {60.0f, 30.0f}, {}, false));
    EXPECT_EQ (f.lane.getFadeHandleClipId(), 5);
    EXPECT_EQ (f.lane.hitTestClipHandle ({60.0f, 30.0f}).kind, 5);
    f.press ({60.0f, 30.0f}, left);
    // Moving up by 13.5 px takes the curve value to its upper end, 1.
    f.dragTo ({60.0f, 16.5f});
    EXPECT_FLOAT_EQ (f.lastPreview.fadeInCurveY, 1.0f);
    f.release ({60.0f, 16.5f});
    EXPECT_EQ (f.callText(), "fades 5");
}

// The hovered clip's fade handles as drawn: white 6 px length squares (0.85
// fill, white outline) at the fade ends, round 8 px curve handles on the curve.
TEST (LaneHandles, FadeHandlesAreWhiteSquaresAndRoundCurveHandles)
{
    LaneRig f;
    auto audio = makeClip (5, Lane::audioKind, 2.0, 4.0); // x 40..120
    audio.fadeInBeats = 2.0;                               // the fade-in ends at x 80
    f.lane.setClips ({audio}, 1);
    // Without this hover the lane has no clip to show handles on, and every pixel check below
    // would fail. The ASSERT after it makes that cause visible.
    f.lane.mouseMove (event (f.lane, {60.0f, 30.0f}, {60.0f, 30.0f}, {}, false));
    ASSERT_EQ (f.lane.getFadeHandleClipId(), 5);
    Lane::ClipHandle curve;
    curve.kind = 6;
    juce::Rectangle<float> area;
    // Asks the lane where the handle is instead of repeating its geometry, so the checks below
    // test the drawing and not a position.
    ASSERT_TRUE (f.lane.getClipHandleBounds (5, curve, area));
    const auto centre = area.getCentre().roundToInt();
    juce::Image image (juce::Image::ARGB, f.lane.getWidth(), f.lane.getHeight(), true);
    {
        juce::Graphics g (image);
        f.lane.paintEntireComponent (g, false);
    }
    // All three channels must be high, so a coloured clip body does not pass. A pixel left clear
    // in the image reads as 0 and fails too.
    const auto white = [&image] (int x, int y) {
        const auto c = image.getPixelAt (x, y);
        return c.getRed() > 200 && c.getGreen() > 200 && c.getBlue() > 200;
    };
    // The square is 6 px wide around x 80, so its left edge falls on x 77.
    EXPECT_TRUE (white (77, 6)) << "the length square's outline is white";
    EXPECT_TRUE (white (80, 5)) << "its fill";
    EXPECT_TRUE (white (centre.x, centre.y - 3)) << "the curve handle is 8 px across";
    // The circle has a radius of 4 px. Its corner offset of (-4, -4) is about 5.7 px from the
    // centre and so outside it, while the point 3 px above the centre is inside.
    EXPECT_FALSE (white (centre.x - 4, centre.y - 4)) << "and round: its bounding square's corner stays clear";
    // The picture is written only when the variable names a folder. Deleting the old file first
    // matters, because FileOutputStream would append to it.
    if (const auto dir = juce::SystemStats::getEnvironmentVariable ("VIRODAD_SCREENSHOT_DIR", {}); dir.isNotEmpty())
    {
        const auto file = juce::File (dir).getChildFile ("lane_fade_handles.png");
        file.deleteFile();
        juce::FileOutputStream out (file);
        juce::PNGImageFormat().writeImageToStream (image, out);
    }
}

// The committed ratio is the new length over the old 4 beats, and the side names the edge that
// moved. A gesture that ends where it began commits nothing.
TEST (LaneHandles, StretchStopsAtEightTimesAndAtTheGridAndNeverBeforeBeatZero)
{
    struct Case
    {
        const char* name;
        float pressX, toX;
        double grid;
        const char* expected;
        double liveStart;
    };
    // A 4-beat audio clip at beats 2..6 (x 40..120).
    const Case cases[] = {
        {"right edge to beat 40", 119.0f, 799.0f, 1.0, "stretch 5 8 right", 2.0},
        {"right edge to nothing", 119.0f, 0.0f, 1.0, "stretch 5 0.25 right", 2.0},
        {"right edge to nothing, fine grid", 119.0f, 0.0f, 0.25, "stretch 5 0.125 right", 2.0},
        {"left edge far left", 41.0f, -200.0f, 1.0, "stretch 5 1.5 left", 0.0},
        {"left edge back where it was", 41.0f, 41.0f, 1.0, "", 2.0},
    };
    for (const auto& c : cases)
    {
        LaneRig f;
        f.lane.gridBeats = c.grid;
        f.lane.setClips ({makeClip (5, Lane::audioKind, 2.0, 4.0)}, 1);
        // y 30 keeps the press clear of the fade handles near the top, so it takes the edge.
        f.press ({c.pressX, 30.0f}, altLeft);
        f.dragTo ({c.toX, 30.0f});
        f.release ({c.toX, 30.0f});
        EXPECT_EQ (f.callText(), juce::String (c.expected)) << c.name;
    }
    // No stretch on a clip whose sample is not ready: the Alt press arms a split instead.
    LaneRig f;
    auto notReady = makeClip (5, Lane::audioKind, 2.0, 4.0);
    notReady.sampleLoaded = false;
    f.lane.setClips ({notReady}, 1);
    // The second argument asks for a stretch. The same point still finds the edge without it, so
    // it is only the stretch that needs a loaded sample.
    EXPECT_EQ (f.lane.hitTestClipEdge ({119.0f, 30.0f}, true).clip, nullptr);
    EXPECT_NE (f.lane.hitTestClipEdge ({119.0f, 30.0f}, false).clip, nullptr);
}

// A track automation row's menu: its items follow the points, the grid, the
// clipboard and the row size; each choice names the row's parameter.
TEST (LaneAutomationMenu, ItemsFollowPointsGridAndClipboardAndChoicesNameTheRow)
{
    // Creates a row with points on beats 0, 1, 2 and so on, all at 0.5. The lane is assigned
    // before the loop, because the points are reached through an optional that must not be empty.
    const auto rowWith = [] (const char* id, int points)
    {
        Lane::AutomationRow row;
        row.parameterId = id;
        row.lane = AutomationLane{id, {}, true};
        for (int i = 0; i < points; ++i)
            row.lane->points.push_back ({(double) i, 0.5f});
        return row;
    };
    struct Case
    {
        const char* name;
        int points;
        double grid;
        bool clipboard;
        int size;
        const char* expected;
    };
    // Quantizing needs points and a grid above 0, so three points with grid 0 leave it disabled.
    // Simplifying needs at least three points, and pasting needs a clipboard. The tick follows the
    // size setting, 0 for small to 2 for large.
    const Case cases[]{
        {"empty row, no clipboard", 0, 1.0, false, 1,
         "20:Hide automation|1:Clear automation|2:Delete automation|6:Quantize-|5:Simplify-|3:Copy automation|4:Paste automation-|10:Small|11:Medium*|12:Large"},
        {"two points", 2, 1.0, true, 0,
         "20:Hide automation|1:Clear automation|2:Delete automation|6:Quantize|5:Simplify-|3:Copy automation|4:Paste automation|10:Small*|11:Medium|12:Large"},
        {"three points, no grid", 3, 0.0, false, 2,
         "20:Hide automation|1:Clear automation|2:Delete automation|6:Quantize-|5:Simplify|3:Copy automation|4:Paste automation-|10:Small|11:Medium|12:Large*"},
    };
    for (const auto& c : cases)
    {
        LaneRig f;
        f.lane.gridBeats = c.grid;
        // This setting is shared by all lanes, so it is set for every case and put back to medium
        // after the loop.
        Lane::automationLaneSize = static_cast<Virodad::AutomationLaneSize> (c.size);
        f.lane.hasAutomationClipboard = [&c] { return c.clipboard; };
        f.lane.setAutomationRows ({rowWith ("volume", c.points)});
        EXPECT_EQ (texts (f.lane.automationMenuItems (0, 0)), juce::String (c.expected)) << c.name;
    }
    Lane::automationLaneSize = Virodad::AutomationLaneSize::medium;

    // Rows sit below the 44 px clip area, sharing the rest; a stale row has no menu.
    LaneRig f;
    f.lane.setSize (1000, 160);
    f.lane.gridBeats = 0.5;
    f.lane.setAutomationRows ({rowWith ("volume", 3), rowWith ("fx:1:mix", 1)});
    // The rows share 160 - 44 = 116 px, so each gets 58: the first covers y 44 to 101 and the
    // second y 102 to 159. Both borders are tested from either side of the row area, and y 160 is
    // already outside the lane.
    EXPECT_EQ (f.lane.automationRowAt (43), -1);
    EXPECT_EQ (f.lane.automationRowAt (44), 0);
    EXPECT_EQ (f.lane.automationRowAt (102), 1);
    EXPECT_EQ (f.lane.automationRowAt (160), -1);
    // Index 2 is one past the last row, as when a row disappears before its menu is built. The
    // result is an empty list.
    EXPECT_TRUE (f.lane.automationMenuItems (2, 0).empty());

    std::vector<juce::String> got;
    // Makes a recorder with a fixed word for the members that take only a track and a parameter
    // id, so that a choice wired to the wrong member shows in the text.
    const auto record = [&got] (const char* what)
    { return [&got, what] (int t, const juce::String& id) { got.push_back (juce::String (what) + " " + juce::String (t) + " " + id); }; };
    f.lane.onAutomationLaneHidden = record ("hide");
    f.lane.onAutomationLaneCleared = record ("clear");
    f.lane.onAutomationLaneDeleted = record ("delete");
    f.lane.onAutomationCopy = record ("copy");
    f.lane.onAutomationPaste = record ("paste");
    f.lane.onAutomationSimplify = record ("simplify");
    f.lane.onAutomationQuantize = [&got] (int t, const juce::String& id, double grid)
    { got.push_back ("quantize " + juce::String (t) + " " + id + " " + juce::String (grid)); };
    f.lane.onAutomationLaneSizeChanged = [&got] (Virodad::AutomationLaneSize size)
    { got.push_back ("size " + juce::String ((int) size)); };
    // The parameter is handed in by name, and the calls must repeat that name even though the
    // first row is volume. Ids 0 and 99 match no item and add nothing. Quantizing also passes the
    // lane's grid, 0.5, and a size choice has no parameter.
    for (int id : {20, 1, 2, 6, 5, 3, 4, 12, 0, 99})
        f.lane.handleAutomationMenuResult (id, 0, "fx:1:mix");
    EXPECT_EQ (juce::StringArray (got.data(), (int) got.size()).joinIntoString ("; "),
               "hide 2 fx:1:mix; clear 2 fx:1:mix; delete 2 fx:1:mix; quantize 2 fx:1:mix 0.5; simplify 2 fx:1:mix; "
               "copy 2 fx:1:mix; paste 2 fx:1:mix; size 2");

    // The size items form their own sub-menu.
    const auto menu = Lane::makePopupMenu (f.lane.automationMenuItems (0, 0));
    juce::StringArray top;
    // The iterator stays on the top level unless told to go into sub-menus, so the three sizes
    // appear here only as the one entry that opens them. The ">" is added by this test to mark
    // such an entry.
    for (juce::PopupMenu::MenuItemIterator it (menu); it.next();)
        if (! it.getItem().isSeparator)
            top.add (it.getItem().text + (it.getItem().subMenu != nullptr ? ">" : ""));
    EXPECT_EQ (top.joinIntoString ("|"), "Hide automation|Clear automation|Delete automation|Quantize|Simplify|Copy "
                                         "automation|Paste automation|Automation lane size>");
}
} // namespace
