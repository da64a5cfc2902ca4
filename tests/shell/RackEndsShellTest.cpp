// A track's rack in the running window's Rack tab, used as a user uses it: the
// instrument's output fader (its read-out follows the level and a drag is one
// undo step), the output end's routing menu, and an effect knob's menu, which
// offers clip automation only while a clip of the track is chosen.

#include "arrangement/view/TracksArrangementPanel.h"
#include "rack/RackTabComponent.h"
#include "shell/ProjectWindowFixture.h"
#include "widgets/InternalEffectComponent.h"
#include "widgets/MappedKnob.h"
#include "widgets/VerticalDbVolumeSlider.h"

#include <gtest/gtest.h>

namespace
{
using VirodadTest::pumpMessages;
using VirodadTest::pumpMessagesUntil;

// Track 38 sits at index 0 and carries one internal effect, which gives the knob test a knob to
// find. Track 14 is the second routing target, and target 0 is the master. Clip 231 covers beats 4
// to 8 of the first track, and the click in the last test relies on that span.
constexpr const char* project = R"({
  "version": 1, "projectTitle": "Fader", "global": {"bpm": 120.0, "beatsPerBar": 4, "beatUnit": 4},
  "nextContentId": 12, "nextTrackId": 40,
  "tracks": [
    {"trackId": 38, "index": 0, "type": 0, "name": "Bass", "internalInstrumentId": "sub",
     "effects": [{"uid": "fx-b", "isInternal": true, "internalPluginId": "bitcrusher", "name": "Bitcrusher"}],
     "effectOutputBusTargets": [0], "effectOutputBusSendLevels": [1.0], "contentIds": [231]},
    {"trackId": 14, "index": 1, "type": 3, "name": "Drums",
     "effectOutputBusTargets": [0], "effectOutputBusSendLevels": [1.0], "contentIds": []}],
  "contents": [
    {"id": 231, "trackIndex": 0, "type": 0, "name": "Line", "startBeat": 4.0, "lengthBeats": 4.0, "lengthIsManual": true,
     "notesData": [{"note": 48, "start": 0.0, "duration": 1.0, "velocity": 90}]}]
})";

class RackEnds : public VirodadTest::ProjectWindowFixture
{
protected:
    // A failed ASSERT here stops the test body from running, so the tests can use shell without
    // checking it again. The 0 is the track's index, not its trackId, which is 38.
    void SetUp() override
    {
        ASSERT_TRUE (openWindow (project));
        shell->selectTrack (0);
        ASSERT_TRUE (shell->selectBottomTabByName ("Rack"));
        pumpMessages (20);
    }
};

TEST_F (RackEnds, ADragOfTheInstrumentsFaderShowsTheLevelInItsReadOutAndIsOneUndoStep)
{
    VerticalDbVolumeSlider* fader = nullptr;
    // The search runs again on each poll, so the pointer comes from the latest look at the window.
    // The height condition rejects a fader that exists but has not been laid out yet, where a drag
    // from its centre would mean little.
    ASSERT_TRUE (pumpMessagesUntil ([&] {
        fader = find<VerticalDbVolumeSlider>();
        return fader != nullptr && fader->getHeight() > 40;
    }, 5000)) << "no output fader in the rack";
    pumpMessages (20);
    auto& knob = fader->getSlider();
    EXPECT_EQ (knob.getName(), "Volume");
    const double before = knob.getValue();
    // Taken after the messages have settled and compared as a difference, so steps already in the
    // history do not matter.
    const auto undoBefore = shell->getStore().getUndoCount();

    const auto centre = knob.getLocalBounds().getCentre().toFloat();
    press (knob, centre);
    // Six moves of 5 pixels end 30 pixels below the centre, the point where the button is
    // released. Several moves are needed: a step recorded per move would raise the undo count by
    // more than one.
    for (int step = 1; step <= 6; ++step)
        dragTo (knob, centre + juce::Point<float> (0.0f, 5.0f * (float) step));
    release (knob, centre + juce::Point<float> (0.0f, 30.0f));
    pumpMessages (20);

    const double after = knob.getValue();
    // Stops the test here if the level hardly moved, since the read-out check below could then
    // pass on an unchanged value.
    ASSERT_LT (after, before - 0.5) << "the drag did not move the fader";
    // The expected text uses the fader's own formatter and silence floor, so this checks that the
    // tooltip follows the level, not how a number is formatted.
    EXPECT_EQ (knob.getTooltip(),
               "Effect Output: " + VerticalDbVolumeSlider::valueText (after, fader->getSilenceFloorDb())
                   + " dB (double-click reset, right-click for menu)");
    EXPECT_EQ (shell->getStore().getUndoCount(), undoBefore + 1) << "one drag, one undo step";
    screenshot ("rack_output_fader_dragged");
}

// The output end's menu offers the master, none and the bus; choosing the bus
// adds it beside the master.
TEST_F (RackEnds, TheOutputMenuOffersEveryTargetAndAChoiceAddsIt)
{
    auto& output = shell->getRackTab().getOutputPanel();
    ASSERT_TRUE (pumpMessagesUntil ([&] { return output.isShowing() && output.getHeight() > 28; }, 3000));
    clickAt (output, {output.getWidth() * 0.5f, 10.0f});
    // The menu opens asynchronously, so its items are polled for; on a timeout the message lists
    // what was open.
    ASSERT_TRUE (pumpMessagesUntil ([] { return openMenuItem ("Drums Bus") != nullptr; }, 3000))
        << openMenuTexts().joinIntoString ("|");
    const auto texts = openMenuTexts();
    EXPECT_TRUE (texts.contains ("Master Bus")) << texts.joinIntoString ("|");
    EXPECT_TRUE (texts.contains ("None (sidechain only)")) << texts.joinIntoString ("|");
    ASSERT_TRUE (chooseOpenMenuItem ("Drums Bus"));
    const auto& targets = shell->getStore().getState().tracks[0].effectOutputBusTargets;
    // Order counts in this comparison: the master stays first and the bus is appended.
    EXPECT_EQ (targets, (std::vector<juce::int64>{0, 14}));
}

TEST_F (RackEnds, AnEffectKnobOffersClipAutomationOnlyWhileAClipOfTheTrackIsChosen)
{
    // Returns the item texts of a freshly opened menu. Older menus are dismissed first, or the
    // wait below could be satisfied by their items.
    auto knobMenu = [this]
    {
        juce::PopupMenu::dismissAllActiveMenus();
        pumpMessages (5);
        // Both conditions matter: the knob must be bound to a parameter and sit inside an effect,
        // which rules out knobs elsewhere in the window.
        auto* knob = find<MappedKnob> ([] (MappedKnob& k)
                                       { return k.parameterId.isNotEmpty() && k.findParentComponentOfClass<InternalEffectComponent>() != nullptr; });
        if (knob == nullptr)
            return juce::StringArray {"no effect knob"};
        clickAt (*knob, knob->getLocalBounds().getCentre().toFloat(), {}, juce::ModifierKeys::rightButtonModifier);
        pumpMessagesUntil ([] { return ! openMenuTexts().isEmpty(); }, 3000);
        return openMenuTexts();
    };
    const auto without = knobMenu();
    // This must hold first, because an empty list or the "no effect knob" text would also lack the
    // clip entry and let the next check pass for nothing.
    ASSERT_TRUE (without.contains ("Add track automation")) << without.joinIntoString ("|");
    EXPECT_FALSE (without.contains ("Add clip automation")) << "no clip is chosen";

    juce::PopupMenu::dismissAllActiveMenus();
    auto* lane = shell->getArrangementPanel().getLane (0);
    const auto z = shell->getArrangementPanel().getPixelsPerBeat();
    // Beat 5 lies one beat inside the clip. At 20 pixels per beat, the click lands at x = 100,
    // within the clip's 80 to 160.
    clickAt (*lane, {(float) (5.0 * z), lane->getHeight() * 0.5f});
    ASSERT_TRUE (pumpMessagesUntil ([this] {
        const auto& ids = shell->getStore().getState().editorView.selectedContentIds;
        return ids.size() == 1 && ids.front() == 231;
    }, 3000));
    // Brings the rack back whichever tab the click on the clip left open, so that the knob can be
    // found and clicked again.
    ASSERT_TRUE (shell->selectBottomTabByName ("Rack"));
    pumpMessages (20);
    const auto with = knobMenu();
    EXPECT_TRUE (with.contains ("Add clip automation")) << with.joinIntoString ("|");
}
} // namespace
