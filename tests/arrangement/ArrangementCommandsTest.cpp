// The arrangement's keyboard commands on a headless panel: the intents each
// key sends, and the keys it leaves to others.

#include "arrangement/view/TracksArrangementPanel.h"

#include <variant>

#include <gtest/gtest.h>

namespace
{
namespace Arr = Virodad::Arrangement;
using Clip = TrackLaneComponent::ClipVM;

// Turns an intent into one short line, so a test can compare a whole run of intents, their order
// included, as one string. A type without a branch of its own becomes "other", so an unexpected
// intent still shows up in the text instead of vanishing.
juce::String describe (const Arr::ArrangementIntent& intent)
{
    return std::visit (
        [] (const auto& x) -> juce::String
        {
            using T = std::decay_t<decltype (x)>;
            // The choice has to be made at compile time: each branch reads fields that only its
            // own intent type has, and a plain if would have to compile for all of them.
            if constexpr (std::is_same_v<T, Arr::ToggleTrackSoloIntent>)
                return "solo " + juce::String (x.trackIndex) + (x.solo ? " on" : " off");
            else if constexpr (std::is_same_v<T, Arr::ToggleTrackMuteIntent>)
                return "mute " + juce::String (x.trackIndex) + (x.mute ? " on" : " off");
            else if constexpr (std::is_same_v<T, Arr::SetTrackArmedIntent>)
                return "arm " + juce::String (x.trackIndex) + (x.armed ? " on" : " off");
            else if constexpr (std::is_same_v<T, Arr::ToggleTrackMonitorIntent>)
                return "monitor " + juce::String (x.trackIndex) + (x.monitor ? " on" : " off");
            else if constexpr (std::is_same_v<T, Arr::SelectTrackIntent>)
                return "select " + juce::String (x.trackIndex) + " id " + juce::String (x.trackId);
            else if constexpr (std::is_same_v<T, Arr::SelectTracksIntent>)
            {
                // The primary track is written first and then the whole list in the order it was
                // sent, so "selectTracks 1 of 1,2" means tracks 1 and 2 with 1 as the primary one.
                juce::StringArray list;
                for (int t : x.trackIndices)
                    list.add (juce::String (t));
                return "selectTracks " + juce::String (x.primaryTrackIndex) + " of " + list.joinIntoString (",");
            }
            else if constexpr (std::is_same_v<T, Arr::MoveClipIntent>)
                return "move " + juce::String (x.contentId) + " at " + juce::String (x.beat);
            else if constexpr (std::is_same_v<T, Arr::MoveClipToTrackIntent>)
                return "moveOne " + juce::String (x.contentId) + " at " + juce::String (x.beat);
            else if constexpr (std::is_same_v<T, Arr::SelectMasterIntent>)
                return juce::String ("master");
            else if constexpr (std::is_same_v<T, Arr::BeginBatchIntent>)
                return "begin " + x.label;
            else if constexpr (std::is_same_v<T, Arr::EndBatchIntent>)
                return juce::String ("end");
            else if constexpr (std::is_same_v<T, Arr::DeleteSelectedClipsIntent>)
                return juce::String ("deleteSelected");
            else if constexpr (std::is_same_v<T, Arr::DeselectAllClipsIntent>)
                return juce::String ("deselectAll");
            else if constexpr (std::is_same_v<T, Arr::ShowAddTrackDialogIntent>)
                return juce::String ("addTrack");
            else
                return juce::String ("other");
        },
        intent);
}

// Makes a clip one beat long whose content id and source id are the same. Tests that need another
// length have to set it themselves.
Clip clip (juce::int64 id, double start, bool selected)
{
    Clip c;
    c.contentId = c.sourceContentId = id;
    c.startBeat = start;
    c.lengthBeats = 1.0;
    c.selected = selected;
    return c;
}

// A panel whose intents are written down but never carried out. Nothing answers the panel, so a
// state change that a test sees after a key press was made by the panel itself.
struct Rig
{
    TracksArrangementPanel panel;
    juce::StringArray sent;

    // Tracks get the ids 701, 702 and so on, and the third is a bus (kind 3). The size check
    // before that row is touched lets a rig have fewer tracks, even none.
    explicit Rig (int tracks = 3)
    {
        panel.setBounds (0, 0, 1200, 500);
        std::vector<TracksArrangementPanel::TrackRow> rows ((size_t) tracks);
        for (int i = 0; i < tracks; ++i)
            rows[(size_t) i].trackId = 701 + i;
        if (tracks > 2)
            rows[2].kind = 3;
        panel.setTrackRows (rows);
        // Hooked up after the rows are set, so the setup adds nothing to the list. The handler
        // holds this rig's address, so it is only valid for as long as the rig stays where it is.
        panel.onIntent = [this] (const Arr::ArrangementIntent& i) { sent.add (describe (i)); };
    }
    // Clears the list first, so text() afterwards holds this key's intents alone. The result is
    // the panel's own answer: true when it consumed the key, false when the key goes on to others.
    // A consumed key may still send nothing, so the tests check both.
    bool press (const juce::KeyPress& key)
    {
        sent.clear();
        return panel.keyPressed (key);
    }
    juce::String text() const { return sent.joinIntoString ("; "); }
};

const juce::ModifierKeys shift (juce::ModifierKeys::shiftModifier);

TEST (ArrangementCommands, ElevenCommandsInTheirOrderWithTheirKeys)
{
    Rig rig;
    juce::StringArray ids;
    for (const auto& c : rig.panel.getCommands().getCommands())
        ids.add (c.id + "=" + c.label);
    // Joined into one string, so a changed id, label or position fails in a single comparison that
    // shows the whole list.
    EXPECT_EQ (ids.joinIntoString ("|"),
               "arrangement.deleteClips=Delete Clips|arrangement.navigateTrackUp=Navigate Tracks Up|"
               "arrangement.navigateTrackDown=Navigate Tracks Down|arrangement.scrollLeft=Scroll Left|"
               "arrangement.scrollRight=Scroll Right|arrangement.moveClipsLeft=Move Clips Left|"
               "arrangement.moveClipsRight=Move Clips Right|arrangement.addTrack=Add Track|"
               "arrangement.toggleSolo=Toggle Solo|arrangement.toggleMute=Toggle Mute|arrangement.toggleArm=Toggle Record Arm");
    const auto& set = rig.panel.getCommands();
    EXPECT_EQ (set.keysFor ("arrangement.deleteClips"),
               (juce::Array<juce::KeyPress>{juce::KeyPress (juce::KeyPress::deleteKey), juce::KeyPress (juce::KeyPress::backspaceKey)}));
    // Both the plain and the shifted key belong to the one command, which has to tell a step from
    // an extended selection by the modifier. The order of the keys is compared too.
    EXPECT_EQ (set.keysFor ("arrangement.navigateTrackUp"),
               (juce::Array<juce::KeyPress>{juce::KeyPress (juce::KeyPress::upKey), juce::KeyPress (juce::KeyPress::upKey, shift, 0)}));
    EXPECT_EQ (set.keysFor ("arrangement.moveClipsRight"),
               (juce::Array<juce::KeyPress>{juce::KeyPress (juce::KeyPress::rightKey, shift, 0)}));
    EXPECT_EQ (set.keysFor ("arrangement.toggleArm"), (juce::Array<juce::KeyPress>{juce::KeyPress ('r', 0, 0)}));
    EXPECT_FALSE (set.isPublished());
}

// The presses build on each other: each one starts from the selection, solo and arm states that
// the earlier ones left in the panel.
TEST (ArrangementCommands, KeysSendTheirIntentsOrTravelOn)
{
    Rig rig;
    rig.panel.setSelectedTrack (0);
    EXPECT_TRUE (rig.press (juce::KeyPress ('s', 0, 0)));
    EXPECT_EQ (rig.text(), "solo 0 on");
    // The same key now sends "off" although nothing confirmed the first intent, so the panel takes
    // the new state from what it has already switched itself.
    EXPECT_TRUE (rig.press (juce::KeyPress ('s', 0, 0)));
    EXPECT_EQ (rig.text(), "solo 0 off");
    EXPECT_TRUE (rig.press (juce::KeyPress ('m', 0, 0)));
    EXPECT_EQ (rig.text(), "mute 0 on");

    // Arming is exclusive; a bus takes none.
    rig.panel.getHeader (1)->setArmed (true);
    // Track 1 was armed directly on its header, without an intent. Arming track 0 must first send
    // the release of track 1, so a listener working through the intents in order never has both
    // armed.
    EXPECT_TRUE (rig.press (juce::KeyPress ('r', 0, 0)));
    EXPECT_EQ (rig.text(), "arm 1 off; arm 0 on");
    rig.panel.setSelectedTrack (2);
    // The bus is selected, so there is nothing to arm, yet the key counts as handled and does not
    // travel on.
    EXPECT_TRUE (rig.press (juce::KeyPress ('r', 0, 0)));
    EXPECT_EQ (rig.text(), "");

    // With the typing piano on, the letters are not the arrangement's.
    rig.panel.keyboardPianoActive = true;
    for (const char c : {'s', 'm', 'r'})
        EXPECT_FALSE (rig.press (juce::KeyPress (c, 0, 0)));
    rig.panel.keyboardPianoActive = false;

    rig.panel.setSelectedTrack (1);
    // The step from track 1 to track 2 is wrapped in a batch. No arm intent follows the selection,
    // because track 2 is the bus.
    EXPECT_TRUE (rig.press (juce::KeyPress (juce::KeyPress::downKey)));
    EXPECT_EQ (rig.text(), "begin Track selected; selectTracks 2 of 2; end");
    // Shift extends the selection from where the walk started.
    EXPECT_TRUE (rig.press (juce::KeyPress (juce::KeyPress::upKey, shift, 0)));
    EXPECT_EQ (rig.text(), "selectTracks 1 of 1,2");

    // JUCE's command modifier is Cmd on macOS and Ctrl elsewhere, so the same press works on each
    // platform.
    EXPECT_TRUE (rig.press (juce::KeyPress ('t', juce::ModifierKeys::commandModifier, 0)));
    EXPECT_EQ (rig.text(), "addTrack");
}

TEST (ArrangementCommands, ArrowsWalkTheDisplayOrderWithTheMasterLast)
{
    Rig rig;
    rig.panel.setSelectedTrack (0);
    // There is no row above the first, so the key is refused and not merely ignored: it returns
    // false and can travel on.
    EXPECT_FALSE (rig.press (juce::KeyPress (juce::KeyPress::upKey)));
    EXPECT_EQ (rig.text(), "");
    rig.panel.setSelectedTrack (2);
    EXPECT_TRUE (rig.press (juce::KeyPress (juce::KeyPress::downKey)));
    EXPECT_EQ (rig.text(), "master");
    // With the master selected no track is, which the panel reports as -1. The walk must therefore
    // remember the master separately, or the next key up could not find its way back to row 2.
    EXPECT_EQ (rig.panel.getSelectedTrack(), -1);
    EXPECT_FALSE (rig.press (juce::KeyPress (juce::KeyPress::downKey)));
    EXPECT_TRUE (rig.press (juce::KeyPress (juce::KeyPress::upKey)));
    EXPECT_EQ (rig.text(), "begin Track selected; selectTracks 2 of 2; end");

    // Hidden rows are stepped over.
    rig.panel.setTrackTypeFilter (1); // instruments only: no master, no bus
    rig.panel.setSelectedTrack (1);
    // The filter hides the bus and the master below track 1, which makes track 1 the last stop and
    // the key down unhandled.
    EXPECT_FALSE (rig.press (juce::KeyPress (juce::KeyPress::downKey)));
    EXPECT_TRUE (rig.press (juce::KeyPress (juce::KeyPress::upKey)));
    // A plain step onto a track that records arms it.
    EXPECT_EQ (rig.text(), "begin Track selected; selectTracks 0 of 0; arm 0 on; end");
}

TEST (ArrangementCommands, DeleteLeavesTheKeyToTheSampleEditorAndClearsTheSelection)
{
    Rig rig;
    rig.panel.setTrackClips (0, {clip (11, 0.0, true), clip (12, 2.0, false)}, 1);
    bool sampleEditor = true;
    // The flag is captured by reference, so changing the local variable is enough to change the
    // panel's answer at the next key press.
    rig.panel.isSampleEditorActive = [&sampleEditor] { return sampleEditor; };
    EXPECT_FALSE (rig.press (juce::KeyPress (juce::KeyPress::deleteKey)));
    EXPECT_TRUE (rig.panel.getLane (0)->getClips()[0].selected);
    sampleEditor = false;
    EXPECT_TRUE (rig.press (juce::KeyPress (juce::KeyPress::backspaceKey)));
    // The order matters: the delete acts on the selected clips, so it has to go out before the
    // deselect. The rig deletes nothing, which is why clip 11 is still in the lane afterwards and
    // can be seen to be deselected.
    EXPECT_EQ (rig.text(), "deleteSelected; deselectAll");
    EXPECT_FALSE (rig.panel.getLane (0)->getClips()[0].selected);
    // Nothing left selected: no second deselect.
    EXPECT_TRUE (rig.press (juce::KeyPress (juce::KeyPress::deleteKey)));
    EXPECT_EQ (rig.text(), "deleteSelected");

    // Without a presenter nothing is deleted, so the selection stays.
    Rig alone;
    alone.panel.onIntent = nullptr;
    alone.panel.setTrackClips (0, {clip (11, 0.0, true)}, 1);
    // The key is still consumed when no handler is set; only the clearing of the selection depends
    // on one.
    EXPECT_TRUE (alone.press (juce::KeyPress (juce::KeyPress::deleteKey)));
    EXPECT_TRUE (alone.panel.getLane (0)->getClips()[0].selected);
}

TEST (ArrangementCommands, ShiftArrowsNudgeTheSelectedClipsNotBeforeBeatZero)
{
    Rig rig;
    rig.panel.setGridSnapBeats (1.0);
    rig.panel.setTrackClips (0, {clip (11, 0.5, true)}, 1);
    rig.panel.setTrackClips (1, {clip (21, 3.0, true), clip (22, 6.0, false)}, 2);
    EXPECT_TRUE (rig.press (juce::KeyPress (juce::KeyPress::leftKey, shift, 0)));
    // The step is one beat, but clip 11 has only half a beat before the start. The whole group is
    // held to that half, so the distance between the clips stays: 0.5 goes to 0 and 3.0 to 2.5.
    // Clip 22 is not selected and stays out.
    EXPECT_EQ (rig.text(), "begin Move clips; move 11 at 0; move 21 at 2.5; end");
    // At beat 0, or less than a ten-thousandth of a beat after it: nothing moves.
    for (const double start : {0.0, 0.00005})
    {
        rig.panel.setTrackClips (0, {clip (11, start, true)}, start == 0.0 ? 3u : 30u);
        // Clip 21 at beat 3 is still selected and would have room, but the earliest clip holds
        // back the whole group. The key is consumed without even an empty batch.
        EXPECT_TRUE (rig.press (juce::KeyPress (juce::KeyPress::leftKey, shift, 0)));
        EXPECT_EQ (rig.text(), "") << start;
    }
    rig.panel.setTrackClips (0, {clip (11, 0.0, false)}, 4);
    rig.panel.setTrackClips (1, {clip (21, 3.0, true)}, 5);
    EXPECT_TRUE (rig.press (juce::KeyPress (juce::KeyPress::rightKey, shift, 0)));
    // A single clip goes out as the other move intent and without a batch: 3.0 plus one beat is 4.
    EXPECT_EQ (rig.text(), "moveOne 21 at 4");

    // Nothing selected: the active clip moves.
    rig.panel.setTrackClips (1, {clip (21, 3.0, false)}, 6);
    // The active clip is only the fallback when no clip is selected. The start is 4 again because
    // the move before was sent but not carried out, and the clip was set back to beat 3.
    rig.panel.setActiveContent (21);
    EXPECT_TRUE (rig.press (juce::KeyPress (juce::KeyPress::rightKey, shift, 0)));
    EXPECT_EQ (rig.text(), "moveOne 21 at 4");
    rig.panel.setActiveContent (0);

    // Without any selected or active clip the lanes scroll by a bar (4 beats at 20 px) instead.
    rig.panel.setPixelsPerBeat (20.0);
    rig.panel.getLanesViewport().setViewPosition (0, 0);
    // The move command itself falls back to scrolling: 4 beats at 20 px are 80 px.
    EXPECT_TRUE (rig.press (juce::KeyPress (juce::KeyPress::rightKey, shift, 0)));
    EXPECT_EQ (rig.text(), "");
    EXPECT_EQ (rig.panel.getLanesViewport().getViewPositionX(), 80);
    EXPECT_TRUE (rig.press (juce::KeyPress (juce::KeyPress::leftKey)));
    // The first press has already brought the view back to 0. A further one changes nothing but is
    // still consumed.
    EXPECT_TRUE (rig.press (juce::KeyPress (juce::KeyPress::leftKey)));
    EXPECT_EQ (rig.panel.getLanesViewport().getViewPositionX(), 0);

    Rig empty (0);
    // Without tracks the panel handles none of these keys, not even the one for adding a track.
    EXPECT_FALSE (empty.press (juce::KeyPress (juce::KeyPress::rightKey)));
    EXPECT_FALSE (empty.press (juce::KeyPress ('t', juce::ModifierKeys::commandModifier, 0)));
}
TEST (ArrangementCommands, AHeadersArmClickIsExclusiveUnlessShiftOrCtrlAndMonitorIsForAudio)
{
    Rig rig (4);
    auto& panel = rig.panel;
    std::vector<TracksArrangementPanel::TrackRow> rows (4);
    for (int i = 0; i < 4; ++i)
        rows[(size_t) i].trackId = 801 + i;
    rows[1].kind = 1; // audio
    rows[2].kind = 3; // bus
    rows[3].kind = 2; // drums
    // Replaces the rig's own three-track kinds by one track of each kind, so the headers must be
    // fetched after this call.
    panel.setTrackRows (rows);
    // Calls the header's callback directly, as a click on its arm button would, so what is tested
    // is the panel's answer and not the mouse handling.
    auto click = [&] (int track, bool armed, juce::ModifierKeys mods)
    {
        rig.sent.clear();
        panel.getHeader (track)->onArmToggled (track, armed, mods);
        return rig.text();
    };
    EXPECT_EQ (click (0, true, {}), "arm 0 on");
    // Track 0 is released before track 3 is armed, the same order as with the key.
    EXPECT_EQ (click (3, true, {}), "arm 0 off; arm 3 on");
    EXPECT_FALSE (panel.getHeader (0)->isArmed());
    EXPECT_EQ (click (1, true, shift), "arm 1 on") << "Shift adds to the armed tracks";
    EXPECT_EQ (click (0, true, juce::ModifierKeys::ctrlModifier), "arm 0 on");
    // A refused arm must not release the others either, so the text is empty although tracks 0, 1
    // and 3 are armed at this point.
    EXPECT_EQ (click (2, true, {}), "") << "a bus never arms";
    EXPECT_EQ (click (1, false, {}), "arm 1 off") << "disarming leaves the others";
    EXPECT_TRUE (panel.getHeader (3)->isArmed());

    auto monitor = [&] (int track, bool on)
    {
        rig.sent.clear();
        panel.getHeader (track)->onMonitorChanged (track, on);
        return rig.text();
    };
    EXPECT_EQ (monitor (1, true), "monitor 1 on");
    // Track 0 has the default kind and track 3 is drums; only the audio track's switch reaches the
    // listener.
    EXPECT_EQ (monitor (0, true), "");
    EXPECT_EQ (monitor (3, true), "");
}

// Without the owner's formatter a lane's value text is empty (the lane then
// shows none) and its parser reads nothing; with them the owner answers.
TEST (ArrangementCommands, AutomationValueTextsComeFromTheOwnerOnly)
{
    Rig rig;
    auto* lane = rig.panel.getLane (0);
    ASSERT_NE (lane, nullptr);
    EXPECT_EQ (lane->formatAutomationValue (0, "volume", 0.5f), "");
    EXPECT_FALSE (lane->parseAutomationValue (0, "volume", "3 dB").has_value());
    rig.panel.formatAutomationValue = [] (int track, const juce::String& id, float value)
    { return juce::String (track) + id + juce::String (value, 1); };
    // The lane existed before the formatter was set and uses it all the same, so it must ask the
    // panel at each call instead of keeping a copy. The text is track 0, the id and the value with
    // one decimal.
    EXPECT_EQ (lane->formatAutomationValue (0, "volume", 0.5f), "0volume0.5");
}
} // namespace
