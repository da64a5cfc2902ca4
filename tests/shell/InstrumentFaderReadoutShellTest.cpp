/*
 * Opens a project window from JSON held in the code, selects a track by clicking its header, turns
 * to the Rack tab and checks the level fader on the instrument panel shown there. The fixture
 * finds the panel, then the fader inside it, and builds the tooltip a given level should yield. A
 * parameterised test takes four instruments through a drag and its undo, and a plain one checks a
 * level below the fader's range and one inside it. The window changes through the message loop, so
 * the tests pump messages until a condition holds before they read the components.
 */
#include "arrangement/headers/TrackInfoComponent.h"
#include "arrangement/view/TracksArrangementPanel.h"
#include "rack/RackSlotHost.h"
#include "rack/RackTabComponent.h"
#include "shell/ProjectWindowFixture.h"
#include "shell/ShellTabStrip.h"
#include "widgets/VerticalDbVolumeSlider.h"

#include <gtest/gtest.h>

// The output fader of an instrument panel in the running window: the fader
// says what it is, its knob reads the level it shows, and the read-out follows
// the level when undo moves the fader, not only when the user drags it.
namespace
{
using VirodadStore::UndoAction;
using VirodadTest::pumpMessages;
using VirodadTest::pumpMessagesUntil;

// Each instrument's output level is set in its state, not at its default.
constexpr const char* project = R"({
  "version": 1, "projectTitle": "Faders", "global": {"bpm": 120.0, "beatsPerBar": 4, "beatUnit": 4},
  "nextContentId": 10, "nextTrackId": 70,
  "tracks": [
    {"trackId": 64, "index": 0, "type": 0, "name": "Kit", "internalInstrumentId": "analogdrums",
     "internalInstrumentState": {"presetName": "Mine", "masterVolume": 0.5},
     "effectOutputBusTargets": [0], "effectOutputBusSendLevels": [1.0], "contentIds": []},
    {"trackId": 9, "index": 1, "type": 0, "name": "Hits", "internalInstrumentId": "sampler",
     "internalInstrumentState": {"masterLevel": 0.25},
     "effectOutputBusTargets": [0], "effectOutputBusSendLevels": [1.0], "contentIds": []},
    {"trackId": 33, "index": 2, "type": 0, "name": "Lead", "internalInstrumentId": "synth",
     "internalInstrumentState": {"presetName": "Mine", "masterLevelDb": -9.0},
     "effectOutputBusTargets": [0], "effectOutputBusSendLevels": [1.0], "contentIds": []},
    {"trackId": 5, "index": 3, "type": 0, "name": "Low", "internalInstrumentId": "sub",
     "internalInstrumentState": {"presetName": "Mine", "volume": 0.5},
     "effectOutputBusTargets": [0], "effectOutputBusSendLevels": [1.0], "contentIds": []}],
  "contents": []
})";

// One instrument's row in the parameterised test. A case that gives three values keeps the default
// description, while the synth case supplies its own text.
struct Case
{
    // Zero-based position in the arrangement, not the trackId: 2 picks the synth, whose trackId is
    // 33.
    int track;
    const char* name;
    // Always in dB, whatever unit the state uses: a linear gain of 0.5 becomes 20 * log10(0.5) =
    // -6.0206 and 0.25 becomes -12.0412, while the synth's -9.0 is in dB already.
    double storedDb; // the level the project's state holds
    const char* description = "Output level of the instrument.";
};

class RackFaderFixture : public VirodadTest::ProjectWindowFixture
{
protected:
    // Returns the first instrument panel that is on screen, or null when there is none, passing
    // over hosts that have no instrument panel. The result can change as messages are handled, so
    // the waits call this afresh on each try.
    juce::Component* panel()
    {
        auto& chain = shell->getRackTab().getChain();
        for (int i = 0; i < chain.getHostCount(); ++i)
            if (auto* host = chain.getHost (i))
                if (auto* p = host->getInstrumentPanel(); p != nullptr && p->isShowing())
                    return p;
        return nullptr;
    }

    // Searches depth first and returns the first fader that is showing, or null. The root itself
    // is not tested, and a hidden fader does not end the search.
    static VerticalDbVolumeSlider* findFader (juce::Component& root)
    {
        for (auto* child : root.getChildren())
        {
            if (auto* fader = dynamic_cast<VerticalDbVolumeSlider*> (child); fader != nullptr && fader->isShowing())
                return fader;
            if (auto* inner = findFader (*child))
                return inner;
        }
        return nullptr;
    }

    // Builds the expected text from the fader's own silence floor, so a level that valueText
    // treats as silence is worded the same way here as on the knob.
    static juce::String readout (const VerticalDbVolumeSlider& fader, double db)
    {
        return "Effect Output: " + VerticalDbVolumeSlider::valueText (db, fader.getSilenceFloorDb()) +
               " dB (double-click reset, right-click for menu)";
    }
};

// Adds the parameter to the fixture as a mixin, which leaves RackFaderFixture free of parameters
// for the plain TEST_F further down.
class InstrumentFaderReadout : public RackFaderFixture, public ::testing::WithParamInterface<Case>
{
};

TEST_P (InstrumentFaderReadout, TheReadOutFollowsTheLevelThroughADragAndItsUndo)
{
    const auto c = GetParam();
    ASSERT_TRUE (openWindow (project));
    auto& store = shell->getStore();
    auto& arrangement = shell->getArrangementPanel();
    ASSERT_TRUE (pumpMessagesUntil ([&] { return arrangement.getHeader (c.track) != nullptr; }));
    clickAt (*arrangement.getHeader (c.track), {8.0f, 8.0f});
    auto& tabs = shell->getBottomTabs();
    tabs.setCurrentTabIndex (tabs.indexOfTab ("Rack"));
    // Both lookups are repeated inside the wait because the panel may appear before its fader is
    // showing. Without this, the dereference of panel() below could meet a null.
    ASSERT_TRUE (pumpMessagesUntil ([&] { return panel() != nullptr && findFader (*panel()) != nullptr; })) << c.name;
    pumpMessages (100);

    // Kept as a plain pointer for the rest of the test, so the same panel has to stay alive
    // through the drag and the undo.
    auto* fader = findFader (*panel());
    auto& knob = fader->getSlider();
    // The tolerance of 0.05 dB covers the rounding of converted gains such as -6.0206.
    ASSERT_NEAR (knob.getValue(), c.storedDb, 0.05) << c.name;
    // Two tooltips are in play: the fader carries the fixed description, and the slider inside it
    // carries the read-out that changes with the level.
    EXPECT_EQ (fader->getTooltip(), juce::String (c.description)) << c.name;
    EXPECT_EQ (knob.getTooltip(), readout (*fader, knob.getValue())) << c.name << ": the knob reads the level it shows";

    // Dragged down by the user: one step, and the read-out follows.
    const auto undoBefore = store.getUndoCount();
    const double shownBefore = knob.getValue();
    const auto centre = knob.getLocalBounds().getCentre().toFloat();
    press (knob, centre);
    // Moves down in steps of 8 pixels, to 8, 16 and so on up to 48 below the centre. The release
    // is at 48 too, so it adds no movement of its own.
    for (int i = 1; i <= 6; ++i)
        dragTo (knob, centre.translated (0.0f, 8.0f * (float)i));
    release (knob, centre.translated (0.0f, 48.0f));
    const double dragged = knob.getValue();
    // A fall of more than 1 dB proves that the drag took effect. Otherwise the undo check below
    // could pass on a knob that had never moved.
    ASSERT_LT (dragged, shownBefore - 1.0) << c.name;
    ASSERT_TRUE (pumpMessagesUntil ([&] { return store.getUndoCount() > undoBefore; })) << c.name;
    EXPECT_EQ (knob.getTooltip(), readout (*fader, dragged)) << c.name;

    // Undo moves the fader back; the read-out says so.
    while (store.getUndoCount() > undoBefore)
        store.dispatch (UndoAction{});
    // Compares with the value read before the drag rather than with storedDb, so the tolerance can
    // be far tighter than the 0.05 dB used for the stored level.
    ASSERT_TRUE (pumpMessagesUntil ([&] { return std::abs (knob.getValue() - shownBefore) < 1.0e-3; })) << c.name;
    pumpMessages (50);
    EXPECT_EQ (knob.getTooltip(), readout (*fader, knob.getValue()))
        << c.name << ": the read-out still names the dragged level";
    // The drag and the undo rewrite the knob's tooltip, and must leave the fader's description as
    // it was.
    EXPECT_EQ (fader->getTooltip(), juce::String (c.description)) << c.name;
}

// The generator names each run after its instrument. GoogleTest needs these names to be unique and
// made of letters, digits or underscores, so a new case must keep to that.
INSTANTIATE_TEST_SUITE_P (
    PanelsOfTheRack, InstrumentFaderReadout,
    ::testing::Values (Case{0, "analogdrums", -6.0206}, Case{1, "sampler", -12.0412},
                       Case{2, "synth", -9.0,
                            "Master volume - overall output level in dB. 0 dB = full volume; drag down to reduce."},
                       Case{3, "sub", -6.0206}),
    [] (const auto& info) { return std::string (info.param.name); });
} // namespace

namespace
{
// Two tracks with the same instrument, so only the stored level tells their panels apart: -100 dB
// lies below the fader's range and -30 dB inside it.
constexpr const char* pondsProject = R"({
  "version": 1, "projectTitle": "Ponds", "global": {"bpm": 120.0, "beatsPerBar": 4, "beatUnit": 4},
  "nextContentId": 10, "nextTrackId": 30,
  "tracks": [
    {"trackId": 21, "index": 0, "type": 0, "name": "Still", "internalInstrumentId": "water",
     "internalInstrumentState": {"volumeDb": -100.0},
     "effectOutputBusTargets": [0], "effectOutputBusSendLevels": [1.0], "contentIds": []},
    {"trackId": 22, "index": 1, "type": 0, "name": "Rain", "internalInstrumentId": "water",
     "internalInstrumentState": {"volumeDb": -30.0},
     "effectOutputBusTargets": [0], "effectOutputBusSendLevels": [1.0], "contentIds": []}],
  "contents": []
})";

// A level below the fader's range shows at its bottom, which reads as silence;
// a level inside it reads as its number.
TEST_F (RackFaderFixture, TheWaterFaderReadsSilenceAtTheBottomOfItsRange)
{
    ASSERT_TRUE (openWindow (pondsProject));
    auto& arrangement = shell->getArrangementPanel();
    // The stored -100 dB is expected as a knob value of -60, the bottom of the range, and its text
    // is -inf rather than -60.
    const struct
    {
        int track;
        double shownDb;
        const char* readout;
    } cases[] = {{0, -60.0, "Effect Output: -inf dB (double-click reset, right-click for menu)"},
                 {1, -30.0, "Effect Output: -30 dB (double-click reset, right-click for menu)"}};
    auto& tabs = shell->getBottomTabs();
    for (const auto& c : cases)
    {
        ASSERT_TRUE (pumpMessagesUntil ([&] { return arrangement.getHeader (c.track) != nullptr; }));
        clickAt (*arrangement.getHeader (c.track), {8.0f, 8.0f});
        tabs.setCurrentTabIndex (tabs.indexOfTab ("Rack"));
        // Waits for the level as well as the fader. On the second pass the first track's panel may
        // still be showing, and its -60 would satisfy a test for mere presence; only a value
        // within 0.05 of -30 ends the wait.
        ASSERT_TRUE (pumpMessagesUntil (
            [&]
            {
                auto* p = panel();
                auto* f = p != nullptr ? findFader (*p) : nullptr;
                return f != nullptr && std::abs (f->getSlider().getValue() - c.shownDb) < 0.05;
            }))
            << c.track;
        pumpMessages (50);
        auto* fader = findFader (*panel());
        EXPECT_NEAR (fader->getSlider().getValue(), c.shownDb, 0.05) << c.track;
        EXPECT_EQ (fader->getSlider().getTooltip(), juce::String (c.readout)) << c.track;
    }
}
} // namespace
