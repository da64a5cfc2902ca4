// Edits on the arrangement's lanes in the running window: a plug-in dropped
// from the browser loads the plug-in the payload names (not the file's
// first), a clip dragged sideways while the pointer strays over a bus row
// moves along its own row, and an automation area sized by its divider is
// saved with the project and comes back when it is opened again.

#include "arrangement/tracklane/TrackLaneComponent.h"
#include "arrangement/view/TracksArrangementPanel.h"
#include "browser/BrowserPanel.h"
#include "plugins/clap/ClapEntryLibrary.h"
#include "shell/ProjectWindowFixture.h"

#include <gtest/gtest.h>

namespace
{
using VirodadTest::pumpMessages;
using VirodadTest::pumpMessagesUntil;

// Builds the drag description as a dynamic object. The returned var holds a counted reference to
// it, so nothing has to be deleted by the caller.
juce::var payload (std::initializer_list<std::pair<const char*, juce::var>> values)
{
    auto* o = new juce::DynamicObject();
    for (const auto& [key, value] : values)
        o->setProperty (key, value);
    return juce::var (o);
}

class ArrangementLaneEdits : public VirodadTest::ProjectWindowFixture
{
protected:
    // Null until open() has run. It points into the current shell, so it is stale after
    // closeShell() until the next open() sets it again.
    TracksArrangementPanel* panel = nullptr;

    // lastTrack is the index of the project's last row; once that lane shows, the lanes before it
    // can be used too.
    void open (const juce::String& json, int lastTrack)
    {
        ASSERT_TRUE (openWindow (json));
        panel = &shell->getArrangementPanel();
        ASSERT_TRUE (pumpMessagesUntil ([&] { return panel->getLane (lastTrack) != nullptr
                                                     && panel->getLane (lastTrack)->isShowing(); }, 5000));
        pumpMessages (10);
    }
    // As a drag from the browser ends over a lane, at a beat.
    bool drop (juce::var what, int track, double beat)
    {
        auto* lane = panel->getLane (track);
        // The details carry a position in the panel's own coordinates, so the point is converted
        // from the lane's. The extra pixel keeps the truncated x from falling just short of the
        // beat: beat 2 at 50 px per beat becomes x 101 in the lane.
        const auto at = panel->getLocalPoint (lane, juce::Point<int> ((int) (beat * panel->getPixelsPerBeat()) + 1,
                                                                      lane->getHeight() / 2));
        const juce::DragAndDropTarget::SourceDetails details (what, nullptr, at);
        // A refused payload ends the drop here with false, before the panel has been sent any drag
        // call.
        if (! panel->isInterestedInDragSource (details))
            return false;
        // Enter, move and drop come in the order a real drag delivers them, all at the same point.
        panel->itemDragEnter (details);
        panel->itemDragMove (details);
        panel->itemDropped (details);
        pumpMessages (10);
        return true;
    }
    const VirodadStore::AppState& state() const { return shell->getStore().getState(); }
};

TEST_F (ArrangementLaneEdits, ADroppedPlugInIsTheOneOfItsFileThePayloadNames)
{
    open (R"({
  "version": 1, "projectTitle": "Chains", "global": {"bpm": 120.0, "beatsPerBar": 4, "beatUnit": 4},
  "nextContentId": 30, "nextTrackId": 90,
  "tracks": [
    {"trackId": 71, "index": 0, "type": 0, "name": "Lead", "internalInstrumentId": "sub",
     "effectOutputBusTargets": [0], "effectOutputBusSendLevels": [1.0], "contentIds": []},
    {"trackId": 26, "index": 1, "type": 1, "name": "Vox",
     "effectOutputBusTargets": [0], "effectOutputBusSendLevels": [1.0], "contentIds": []}],
  "contents": []
})", 1);
    // The test file holds three plug-ins; the third is asked for.
    const auto file = juce::File (VIRODAD_TEST_CLAP).getFullPathName();
    // The ids must differ, or the checks below could not tell the echo from the gain plug-in in
    // the same file.
    const int echo = Virodad::Clap::clapPluginUid ("org.virodad.test.echo");
    ASSERT_NE (echo, Virodad::Clap::clapPluginUid ("org.virodad.test.gain"));

    ASSERT_TRUE (drop (payload ({{"type", "effect"}, {"path", file}, {"name", "Echo"}, {"uid", echo}}), 1, 2.0));
    ASSERT_TRUE (pumpMessagesUntil ([&] { return state().tracks[1].effects.size() == 1; }, 3000)) << "no effect slot";
    EXPECT_EQ (state().tracks[1].effects[0].pluginUniqueId, echo);
    juce::AudioPluginInstance* loaded = nullptr;
    // The slot in the store comes first and the engine's instance later, so the load has its own,
    // much longer wait. The lambda writes the instance into loaded on every round, and the last
    // round's value is used below.
    ASSERT_TRUE (pumpMessagesUntil ([&]
    {
        auto* t = engine.getTrack (1);
        loaded = t != nullptr && ! t->effectSlots.isEmpty() ? t->effectSlots[0]->hostedPlugin : nullptr;
        return loaded != nullptr;
    }, 20000)) << "the effect did not load";
    // Asks the running plug-in for its id; the check on the store above only proves that the slot
    // recorded the right one.
    EXPECT_EQ (loaded->getPluginDescription().uniqueId, echo) << loaded->getName();

    // The same file and uid under another type must land in the MIDI effect list, this time on the
    // instrument track. Only the store's slot is checked here.
    ASSERT_TRUE (drop (payload ({{"type", "midi-effect"}, {"path", file}, {"name", "Echo"}, {"uid", echo}}), 0, 2.0));
    ASSERT_TRUE (pumpMessagesUntil ([&] { return state().tracks[0].midiEffects.size() == 1; }, 3000)) << "no MIDI effect slot";
    EXPECT_EQ (state().tracks[0].midiEffects[0].pluginUniqueId, echo);
}

TEST_F (ArrangementLaneEdits, AClipDraggedOverABusRowMovesAlongItsOwnRow)
{
    // The bus row lies between two instrument rows, directly under the clip's row, so a small
    // downward stray already reaches it.
    open (R"({
  "version": 1, "projectTitle": "Sends", "global": {"bpm": 110.0, "beatsPerBar": 4, "beatUnit": 4},
  "nextContentId": 400, "nextTrackId": 30,
  "tracks": [
    {"trackId": 21, "index": 0, "type": 0, "name": "Keys", "internalInstrumentId": "sub",
     "effectOutputBusTargets": [0], "effectOutputBusSendLevels": [1.0], "contentIds": [317]},
    {"trackId": 8, "index": 1, "type": 3, "name": "Room", "contentIds": []},
    {"trackId": 14, "index": 2, "type": 0, "name": "Lead", "internalInstrumentId": "sub",
     "effectOutputBusTargets": [0], "effectOutputBusSendLevels": [1.0], "contentIds": []}],
  "contents": [
    {"id": 317, "trackIndex": 0, "type": 0, "name": "Upper", "startBeat": 0.0, "lengthBeats": 4.0, "lengthIsManual": true,
     "notesData": [{"note": 72, "start": 0.0, "duration": 1.0, "velocity": 100}]}]
})", 2);
    auto* keys = panel->getLane (0);
    auto* room = panel->getLane (1);
    const float ppb = (float) panel->getPixelsPerBeat();
    const float y = keys->getHeight() * 0.5f;
    // The bus row's middle, in the dragged lane's coordinates.
    const float overRoom = (float) (room->getY() - keys->getY()) + room->getHeight() * 0.5f;

    // The clip covers beats 0 to 4, so beat 2 at half height takes it by its middle, away from
    // both ends.
    press (*keys, {2.0f * ppb, y});
    // Four even steps go sideways and down together, through beats 3, 4, 5 and 6. With y at 40 and
    // the bus row's middle at 100, the heights are 55, 70, 85 and 100.
    for (int step = 1; step <= 4; ++step)
        dragTo (*keys, {(2.0f + (float) step) * ppb, y + (overRoom - y) * (float) step / 4.0f});
    pumpMessages (5);
    release (*keys, {6.0f * ppb, overRoom});
    pumpMessages (10);

    const auto* clip = state().findContent (317);
    ASSERT_NE (clip, nullptr);
    EXPECT_EQ (clip->trackIndex, 0) << "a clip never lands on a bus row";
    // Pressed at beat 2 and released at beat 6, the clip has moved 4 beats, so its start goes from
    // 0 to 4.
    EXPECT_NEAR (clip->startBeat, 4.0, 1e-9) << "the sideways move was lost";
}

TEST_F (ArrangementLaneEdits, AnAutomationAreaSizedByItsDividerComesBackWithTheProject)
{
    // Automation is visible for the volume alone, which gives the lane exactly one automation row.
    open (R"({
  "version": 1, "projectTitle": "Rides", "nextContentId": 520, "nextTrackId": 640,
  "global": {"bpm": 100.0, "beatsPerBar": 4, "beatUnit": 4},
  "tracks": [
    {"trackId": 633, "index": 0, "type": 1, "name": "Bass", "volume": 0.8,
     "effectOutputBusTargets": [0], "effectOutputBusSendLevels": [1.0],
     "automationVisible": true, "visibleAutomationParam": "volume",
     "automationLanes": [
       {"parameterId": "volume", "enabled": true,
        "points": [{"beatPosition": 1.0, "value": 0.3}, {"beatPosition": 6.0, "value": 0.9}]}]}],
  "contents": []
})", 0);
    auto* lane = panel->getLane (0);
    ASSERT_TRUE (pumpMessagesUntil ([&] { return lane->getAutomationRows().size() == 1; }, 3000)) << "no volume row";
    pumpMessages (10);
    // While the height is -1 the lane has no size set by hand, so the height it has now is the
    // starting point for the drag.
    ASSERT_EQ (lane->automationAreaHeight, -1) << "sized by the rows before the drag";
    // The automation area is what the lane's height leaves below the clip area, and the divider
    // lies where the two meet. A lane of 180 with a clip area of 80 has an area of 100 and its
    // divider at y 80.
    const int area = lane->getHeight() - lane->clipAreaHeight();
    const float divider = (float) lane->clipAreaHeight();
    // Makes sure the press below takes hold of the divider and not of the clip area or a point in
    // the automation row.
    ASSERT_TRUE (lane->isOverAutomationDivider ({300.0f, divider}));

    // The divider dragged 20 px down: the automation area shrinks by as much.
    press (*lane, {300.0f, divider});
    for (int step = 1; step <= 4; ++step)
        dragTo (*lane, {300.0f, divider + 5.0f * (float) step});
    release (*lane, {300.0f, divider + 20.0f});
    pumpMessages (10);
    const int sized = area - 20;
    ASSERT_EQ (lane->automationAreaHeight, sized);
    // The lane has its new height right after the release, while the store may follow a little
    // later. The lane is checked once more below because the store's change comes back to it as a
    // new view model.
    ASSERT_TRUE (pumpMessagesUntil ([&] { return state().tracks[0].automationSpace == sized; }, 3000))
        << "the store keeps " << state().tracks[0].automationSpace;
    // The height is stored together with the number of automation rows it was set for, one here.
    EXPECT_EQ (state().tracks[0].automationLanesInHeight, 1);
    EXPECT_EQ (lane->automationAreaHeight, sized) << "the next view model undid the size";

    // The path and the text must be read before closeShell(), because the state that names the
    // file belongs to the shell.
    shell->saveProject();
    pumpMessages (10);
    // The file the save wrote (in test mode not the opened one).
    const auto saved = juce::File (state().filePath).loadFileAsString();
    ASSERT_TRUE (saved.contains ("\"automationSpace\"")) << saved;
    closeShell();

    open (saved, 0);
    // The old lane went with the closed shell, so it is fetched again from the panel that open()
    // has just set.
    lane = panel->getLane (0);
    ASSERT_TRUE (pumpMessagesUntil ([&] { return lane->getAutomationRows().size() == 1; }, 3000)) << "no volume row";
    ASSERT_TRUE (pumpMessagesUntil ([&] { return lane->automationAreaHeight == sized; }, 3000))
        << "reopened with " << lane->automationAreaHeight;
    // Beyond the restored number, the layout itself must give the area that height.
    EXPECT_EQ (lane->getHeight() - lane->clipAreaHeight(), sized);
}

// The arrangement shows which panel the keys go to: a faint 1 px frame just
// inside its edge while it (or a lane in it) has the keyboard focus.
TEST_F (ArrangementLaneEdits, TheArrangementIsFramedWhileItHasTheKeys)
{
    open (R"({
  "version": 1, "projectTitle": "Keys", "global": {"bpm": 120.0, "beatsPerBar": 4, "beatUnit": 4},
  "nextContentId": 12, "nextTrackId": 57,
  "tracks": [
    {"trackId": 56, "index": 0, "type": 1, "name": "Drums",
     "effectOutputBusTargets": [0], "effectOutputBusSendLevels": [1.0], "contentIds": []}],
  "contents": []
})", 0);
    if (! shell->isBrowserVisible())
        shell->toggleBrowserVisible();
    auto& tree = shell->getBrowserPanel().getTree();
    ASSERT_TRUE (pumpMessagesUntil ([&] { return tree.isShowing(); }, 3000));
    // The window's activation from the display settles first: on its arrival the
    // window hands the focus to what had it last.
    pumpMessagesUntil ([&] { return window.getPeer()->isFocused(); }, 2000);
    pumpMessages (40);
    // Pending messages are handled first so that focus changes have reached the panel. At scale 1
    // a pixel in the picture has the same coordinates as in the panel.
    const auto snapshot = [&]
    {
        pumpMessages (5);
        return panel->createComponentSnapshot (panel->getLocalBounds(), true, 1.0f);
    };

    // The picture without focus is the reference for all comparisons below, so the keys must
    // really be with the browser's tree when it is taken.
    clickAt (tree, {20.0f, 10.0f});
    ASSERT_FALSE (panel->hasKeyboardFocus (true));
    const auto away = snapshot();
    auto* lane = panel->getLane (0);
    juce::Image focused;
    // A picture counts only if the panel still has the keys after it was taken. At most three
    // tries are made, and the check after the loop fails the test if the last one lost them too.
    for (int attempt = 0; attempt < 3; ++attempt)
    {
        clickAt (*lane, {200.0f, lane->getHeight() * 0.5f});
        ASSERT_TRUE (panel->hasKeyboardFocus (true)) << "a click on an empty lane area gives the panel the keys";
        focused = snapshot();
        // A late activation from the display (a loaded machine) can hand the
        // keys to the window between the click and the picture: click again.
        if (panel->hasKeyboardFocus (true))
            break;
    }
    ASSERT_TRUE (panel->hasKeyboardFocus (true));
    // A third picture, with the focus gone again, shows whether the frame is also taken away.
    clickAt (tree, {20.0f, 10.0f});
    ASSERT_FALSE (panel->hasKeyboardFocus (true));
    const auto awayAgain = snapshot();

    // The frame's pixels: the panel's own under focus.outline at 0.35.
    const auto frame = ThemePalette::instance().focus.outline.withAlpha (0.35f);
    const int w = panel->getWidth(), h = panel->getHeight();
    std::vector<juce::Point<int>> onFrame, inside;
    // Every seventh pixel is sampled, starting 8 px from the corners. The frame lies one pixel
    // inside the edge: at a height of 400 its rows are 1 and 398. The inside samples at x 3 lie
    // two pixels further in than the left frame line.
    for (int x = 8; x < w - 8; x += 7)
    {
        onFrame.push_back ({x, 1});
        onFrame.push_back ({x, h - 2});
    }
    for (int y = 8; y < h - 8; y += 7)
    {
        onFrame.push_back ({1, y});
        onFrame.push_back ({w - 2, y});
        inside.push_back ({3, y});
    }
    int framed = 0, changed = 0;
    for (auto p : onFrame)
    {
        const auto before = away.getPixelAt (p.x, p.y), now = focused.getPixelAt (p.x, p.y);
        // The expected colour is the unfocused pixel blended with the frame's, so it holds over
        // any background. Each channel may be off by 2 to allow for rounding in the blend.
        const auto expected = before.overlaidWith (frame);
        framed += std::abs (now.getRed() - expected.getRed()) <= 2 && std::abs (now.getGreen() - expected.getGreen()) <= 2
                  && std::abs (now.getBlue() - expected.getBlue()) <= 2;
        changed += now != before;
        EXPECT_EQ (awayAgain.getPixelAt (p.x, p.y), before) << "the frame stayed after the focus left, at " << p.toString();
    }
    // Nine in ten samples must match, 180 of 200 for example, which leaves room for a few pixels
    // that differ for other reasons.
    EXPECT_GE (framed * 10, (int) onFrame.size() * 9) << framed << " of " << onFrame.size() << " frame pixels";
    // Matching the blend is not enough: over a background close to the outline colour, an unframed
    // pixel would pass as well. So more than half the samples must also have changed, at least 101
    // of 200.
    EXPECT_GT (changed * 2, (int) onFrame.size()) << "no frame to see";
    for (auto p : inside)
        EXPECT_EQ (focused.getPixelAt (p.x, p.y), away.getPixelAt (p.x, p.y)) << "the frame is 1 px wide, at " << p.toString();
}
} // namespace
