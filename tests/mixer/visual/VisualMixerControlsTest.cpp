/*
 * Drives controller links on the panel's volume and pan controls from end to end, then reads the
 * outcome from the store, the puck bounds and the undo list. A stub takes the place of the link
 * dialog and attaches a CC at once; sendCc then pushes values through a shared coalescer. The
 * first value of a run opens a store transaction that stays open until the controller goes quiet
 * or the panel is destroyed, so undo counts are compared only once it has closed.
 */
#include "VisualMixerRig.h"
#include "support/MessagePump.h"
#include "widgets/MidiCCCoalescer.h"

#include <gtest/gtest.h>

namespace H = MappedControlHelpers;
namespace V = Virodad::VisualMixer;
using VisualMixerTest::VisualRig;

namespace
{
// Stands in for the link editor: each opening links the control to one CC.
struct LinkEditorStub
{
    LinkEditorStub()
    {
        // Calls apply before returning, so the link is in place as soon as handlePuckMenuResult
        // comes back. nextCc is read at each opening, which lets a test pick another CC for its
        // next link.
        H::linkDialogLauncher() = [this] (const juce::String&, const H::LinkList&, std::function<void (const H::LinkList&)> apply) {
            ++opened;
            H::ControllerLinkUiState link;
            link.ccNumber = juce::String (nextCc);
            apply ({link});
        };
    }
    // The hook captures this, so it has to be cleared before the stub is gone, or a later opening
    // would call into a dead object.
    ~LinkEditorStub() { H::linkDialogLauncher() = nullptr; }
    int opened = 0;
    int nextCc = 7;
};

// A controller value the way the MIDI input thread hands it over.
void sendCc (int cc, int value)
{
    auto& coalescer = H::MidiCCCoalescer::instance();
    coalescer.startOnMessageThread();
    coalescer.enqueue (1, cc, value);
    // Delivers the value at once, so a caller can check the store on its next line without pumping
    // messages.
    coalescer.flush();
}

bool runEnds (VisualRig& rig)
{
    // The end of a run comes through the message loop, so messages must be pumped here. False
    // means the transaction was still open at the time limit.
    return VirodadTest::pumpMessagesUntil ([&rig] { return !rig.store.isInTransaction(); }, 5000);
}
} // namespace

TEST (VisualMixerControls, APuckLinkedToAControllerMovesWithItAndEachRunIsOneUndoStep)
{
    VisualRig rig;
    LinkEditorStub editor;
    auto& p = *rig.panel;
    const auto id = rig.state().tracks[2].trackId;
    p.handlePuckMenuResult (id, 1); // "Link volume to controller..."
    ASSERT_EQ (editor.opened, 1);
    const auto before = *p.puckBounds (id);
    const auto undo = rig.store.getUndoCount();

    // Integer steps that hit both ends exactly: i = 0 gives 0, i = 30 gives 64 and i = 59 gives
    // 127, the top of the 0 to 2 volume range.
    for (int i = 0; i < 60; ++i)
        sendCc (7, i * 127 / 59);
    EXPECT_TRUE (rig.store.isInTransaction()) << "the run is open until the controller goes quiet";
    EXPECT_FLOAT_EQ (rig.state().tracks[2].volume, 2.0f);
    const auto after = *p.puckBounds (id);
    EXPECT_EQ (after, V::flatPuckBounds (p.plotBounds(), rig.state().tracks[2].pan, 2.0f));
    EXPECT_LT (after.getY(), before.getY()) << "louder is higher on the plot";
    EXPECT_EQ (after.getX(), before.getX());
    ASSERT_TRUE (runEnds (rig));
    EXPECT_EQ (rig.store.getUndoCount(), undo + 1);
    EXPECT_EQ (rig.store.getUndoLabels()[0], "MIDI: Visual Mixer Track 3 Volume");

    // A second run after a pause is a second step; undo takes back only that one.
    for (int v : {100, 80, 64})
        sendCc (7, v);
    ASSERT_TRUE (runEnds (rig));
    EXPECT_EQ (rig.store.getUndoCount(), undo + 2);
    // The last value of the run decides: 2 * 64 / 127 is about 1.008.
    EXPECT_NEAR (rig.state().tracks[2].volume, 2.0f * 64 / 127, 1e-5f);
    rig.store.dispatch (VirodadStore::UndoAction{});
    EXPECT_FLOAT_EQ (rig.state().tracks[2].volume, 2.0f);

    // Pan links through the other item; the full left is -1.
    editor.nextCc = 10;
    p.handlePuckMenuResult (id, 2);
    sendCc (10, 0);
    ASSERT_TRUE (runEnds (rig));
    EXPECT_FLOAT_EQ (rig.state().tracks[2].pan, -1.0f);
    EXPECT_EQ (rig.store.getUndoLabels()[0], "MIDI: Visual Mixer Track 3 Pan");
    // Two volume runs, one undone, then one pan run: 2 - 1 + 1 = 2.
    EXPECT_EQ (rig.store.getUndoCount(), undo + 2) << "the undone step was replaced by the pan run";
}

TEST (VisualMixerControls, ControlsFollowTheTrackListByPosition)
{
    VisualRig rig;
    auto& p = *rig.panel;
    p.updateTrackMappedControls();
    struct Case
    {
        int index;
        const char* volumeId;
        const char* panId;
        float volume, pan;
    } cases[] = {{0, "track/0/volume", "track/0/pan", 1.0f, 0.0f},
                 {1, "track/1/volume", "track/1/pan", 1.0f, -0.5f},
                 {2, "track/2/volume", "track/2/pan", 0.5f, 0.6f},
                 {3, "track/3/volume", "track/3/pan", 1.5f, 0.25f}};
    for (const auto& c : cases)
    {
        auto* volume = p.trackVolumeControl (c.index);
        auto* pan = p.trackPanControl (c.index);
        ASSERT_NE (volume, nullptr) << c.index;
        ASSERT_NE (pan, nullptr) << c.index;
        EXPECT_EQ (volume->getControllerTargetId(), c.volumeId);
        EXPECT_EQ (pan->getControllerTargetId(), c.panId);
        EXPECT_FLOAT_EQ (volume->getValue(), c.volume);
        EXPECT_FLOAT_EQ (pan->getValue(), c.pan);
        EXPECT_EQ (std::make_pair (volume->minValue, volume->maxValue), std::make_pair (0.0f, 2.0f));
        EXPECT_EQ (std::make_pair (pan->minValue, pan->maxValue), std::make_pair (-1.0f, 1.0f));
        EXPECT_EQ (volume->defaultValue, 1.0f);
        EXPECT_EQ (pan->defaultValue, 0.0f);
    }
    EXPECT_EQ (p.getMasterVolumeControl().getControllerTargetId(), "master/volume");
    EXPECT_EQ (p.getMasterPanControl().getControllerTargetId(), "master/pan");
    EXPECT_EQ (p.getMasterVolumeControl().maxValue, 1.5f);

    // The last track goes: its controls go at the next update, the rest stay.
    auto s = rig.state();
    const auto gone = s.tracks[3].trackId;
    s.tracks.pop_back();
    rig.store.replaceState (s, true);
    p.updateTrackMappedControls();
    EXPECT_EQ (p.trackVolumeControl (3), nullptr);
    EXPECT_EQ (p.trackPanControl (3), nullptr);
    EXPECT_NE (p.trackVolumeControl (2), nullptr);
    EXPECT_FALSE (p.trackIdAtIndex (3).has_value());
    EXPECT_EQ (p.trackIdAtIndex (2), std::optional<juce::int64> (s.tracks[2].trackId));

    // A link chosen for a track deleted while the menu was up opens nothing.
    LinkEditorStub editor;
    // Item 1 is valid but its track is gone; the next call has a live track but result 0, which a
    // dismissed menu returns.
    p.handlePuckMenuResult (gone, 1);
    p.handlePuckMenuResult (s.tracks[0].trackId, 0);
    EXPECT_EQ (editor.opened, 0);
}

TEST (VisualMixerControls, ARunCutOffByClosingThePanelClosesItsGroup)
{
    VisualRig rig;
    LinkEditorStub editor;
    rig.panel->handlePuckMenuResult (rig.state().tracks[0].trackId, 1);
    sendCc (7, 20);
    ASSERT_TRUE (rig.store.isInTransaction());
    rig.panel.reset();
    // No messages are pumped in between, so destroying the panel has to close the transaction
    // itself, without waiting for the controller to go quiet.
    EXPECT_FALSE (rig.store.isInTransaction());
    const auto undo = rig.store.getUndoCount();
    rig.send (Virodad::Mixer::SetTrackVolumeIntent{1, 0.25f});
    EXPECT_EQ (rig.store.getUndoCount(), undo + 1) << "a later edit is its own step";
    sendCc (7, 90); // no control left to take it
    EXPECT_FALSE (rig.store.isInTransaction());
}
