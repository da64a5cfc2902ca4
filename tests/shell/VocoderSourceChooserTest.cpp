#include "ShellMaker.h"
#include "shell/ShellTabStrip.h"
#include "shell/ProjectLifecycleController.h"

#include "instrumentpanels/vocoder/VocoderPanel.h"
#include "rack/RackSlotHost.h"
#include "support/MessagePump.h"
#include "rack/RackTabComponent.h"

#include <gtest/gtest.h>

// The vocoder's source chooser in the running window: it lists the other
// tracks of the project, a wheel step on it chooses one as one undo step
// that reaches the engine, and the choice comes back after undo, a rename
// and a reopen.
namespace
{
using namespace VirodadStore;
using VirodadTest::pumpMessages;
using VirodadTest::pumpMessagesUntil;

constexpr int vocoderTrack = 1;

class VocoderSourceChooser : public VirodadTest::DemoShellWindowFixture
{
protected:
    StateStore& store() { return shell->getStore(); }

    VocoderPanel* shownPanel()
    {
        auto& chain = shell->getRackTab().getChain();
        for (int i = 0; i < chain.getHostCount(); ++i)
            if (auto* p = dynamic_cast<VocoderPanel*> (chain.getHost (i)->getInstrumentPanel()); p != nullptr && p->isShowing())
                return p;
        return nullptr;
    }

    VocoderPanel* showVocoderInRack()
    {
        store().dispatch (SelectTracksAction{vocoderTrack, {vocoderTrack}, makeActionUndoInfo ("Select track", false, false)});
        auto& tabs = shell->getBottomTabs();
        tabs.setCurrentTabIndex (tabs.indexOfTab ("Rack"));
        pumpMessagesUntil ([&] { return shownPanel() != nullptr; });
        return shownPanel();
    }

    static juce::StringArray itemsOf (const juce::ComboBox& box)
    {
        juce::StringArray items;
        for (int i = 0; i < box.getNumItems(); ++i)
            items.add (box.getItemText (i));
        return items;
    }

    // The chooser's list as the user should see it: "None", then every other track by name.
    juce::StringArray expectedItems()
    {
        juce::StringArray items{"None"};
        const auto& tracks = store().getState().tracks;
        for (int i = 0; i < (int) tracks.size(); ++i)
            if (i != vocoderTrack)
                items.add (tracks[(size_t) i].name.isNotEmpty() ? tracks[(size_t) i].name : "Track " + juce::String (i + 1));
        return items;
    }

    // One notch of the mouse wheel, down, over the chooser, through the window's peer.
    void wheelDownOn (juce::Component& c)
    {
        auto* peer = window.getPeer();
        ASSERT_NE (peer, nullptr);
        const auto at = peer->globalToLocal (c.localPointToGlobal (c.getLocalBounds().getCentre().toFloat()));
        juce::MouseWheelDetails wheel{};
        wheel.deltaY = -0.5f;
        peer->handleMouseWheel (juce::MouseInputSource::InputSourceType::mouse, at, juce::Time::currentTimeMillis(), wheel);
    }

    juce::int64 storedSource() { return store().getState().tracks[vocoderTrack].instrumentSidechainSourceTrackId; }
    juce::int64 engineSource() { return engine.getTrack (vocoderTrack)->instrumentSidechainSourceId; }
};

TEST_F (VocoderSourceChooser, ListsTheOtherTracksAndAChoiceIsStoredAsOneUndoStep)
{
    ASSERT_TRUE (openDemoWindow());
    ASSERT_GE (store().getState().tracks.size(), 3u);
    store().dispatch (LoadInternalInstrumentAction{vocoderTrack, "vocoder", {}, makeActionUndoInfo ("Load instrument", true, false)});
    auto* panel = showVocoderInRack();
    ASSERT_NE (panel, nullptr);
    ASSERT_TRUE (pumpMessagesUntil ([&] { return itemsOf (panel->source) == expectedItems(); }))
        << itemsOf (panel->source).joinIntoString ("|") << " != " << expectedItems().joinIntoString ("|");
    EXPECT_EQ (panel->source.getText(), "None");
    ASSERT_EQ (storedSource(), 0);

    // A wheel notch chooses the first other track: one step, and the engine takes it.
    const auto firstOther = store().getState().tracks[0];
    const auto undoBefore = store().getUndoCount();
    wheelDownOn (panel->source);
    ASSERT_TRUE (pumpMessagesUntil ([&] { return storedSource() == firstOther.trackId; }));
    EXPECT_EQ (panel->source.getText(), expectedItems()[1]);
    ASSERT_TRUE (pumpMessagesUntil ([&] { return engineSource() == firstOther.trackId; }));
    pumpMessages (100);
    EXPECT_EQ (store().getUndoCount(), undoBefore + 1);
    EXPECT_EQ (store().getUndoLabels()[0], "Set instrument modulator source");

    // The list follows the project: a renamed track shows under its new name, still chosen.
    store().dispatch (SetTrackNameAction{0, "Lead Voice", makeActionUndoInfo ("Rename track", true, false)});
    ASSERT_TRUE (pumpMessagesUntil ([&] { return itemsOf (panel->source).contains ("Lead Voice"); }))
        << itemsOf (panel->source).joinIntoString ("|");
    EXPECT_EQ (panel->source.getText(), "Lead Voice");

    // Undo of the rename and of the choice: the chooser and the engine go back to none.
    store().dispatch (UndoAction{});
    store().dispatch (UndoAction{});
    ASSERT_TRUE (pumpMessagesUntil ([&] { return storedSource() == 0 && engineSource() == 0; }));
    ASSERT_TRUE (pumpMessagesUntil ([&] { return panel->source.getText() == "None"; })) << panel->source.getText();

    // Chosen again, saved and reopened: the vocoder's track still takes that track.
    store().dispatch (RedoAction{});
    ASSERT_TRUE (pumpMessagesUntil ([&] { return storedSource() == firstOther.trackId; }));
    const auto file = home.getChildFile ("vocoder-source.kelv");
    auto& controller = shell->getProjectController();
    controller.dialogs.runChooser = [&] (juce::FileChooser&, int, std::function<void (const juce::File&)> chosen) { chosen (file); };
    shell->saveProjectAs();
    ASSERT_TRUE (pumpMessagesUntil ([&] { return file.existsAsFile() && !store().getState().isDirty; }));
    shell->openProjectFile (file);
    ASSERT_TRUE (pumpMessagesUntil ([&] {
        return !controller.isLoading() && store().getState().filePath == file.getFullPathName();
    }));
    ASSERT_TRUE (pumpMessagesUntil ([&] { return engineSource() == firstOther.trackId; }));
    panel = showVocoderInRack();
    ASSERT_NE (panel, nullptr);
    ASSERT_TRUE (pumpMessagesUntil ([&] { return panel->source.getText() == expectedItems()[1]; })) << panel->source.getText();
}
} // namespace
