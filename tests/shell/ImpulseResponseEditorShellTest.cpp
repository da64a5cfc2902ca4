// The impulse-response effect's editor in the running window's rack: its
// global controls carry the tooltips a user reads on them.

#include "effecteditors/IRInternalEffect.h"
#include "rack/RackChainComponent.h"
#include "rack/RackSlotHost.h"
#include "rack/RackTabComponent.h"
#include "shell/ProjectWindowFixture.h"
#include "widgets/ThemedButtons.h"

#include <gtest/gtest.h>

namespace
{
using VirodadTest::pumpMessagesUntil;

// The only effect is the first one of the only track, so slot 0 in the rack and
// tracks[0].effects[0] in the store are the same effect.
constexpr const char* project = R"({
  "version": 1, "projectTitle": "Cab", "global": {"bpm": 110.0, "beatsPerBar": 4, "beatUnit": 4},
  "nextContentId": 20, "nextTrackId": 31,
  "tracks": [
    {"trackId": 30, "index": 0, "type": 1, "name": "Guitar",
     "effects": [{"uid": "1a2b3c4d1a2b3c4d1a2b3c4d1a2b3c4d", "name": "Cabinet", "isInternal": true,
                  "internalPluginId": "ir", "mixLevel": 1.0}],
     "effectOutputBusTargets": [0], "effectOutputBusSendLevels": [1.0], "contentIds": []}],
  "contents": []
})";

class ImpulseResponseEditor : public VirodadTest::ProjectWindowFixture
{
protected:
    // Replaces the inherited setup with nothing; each test brings the window up itself by passing
    // its project to openWindow.
    void SetUp() override {}
};

TEST_F (ImpulseResponseEditor, TheGlobalControlsSayWhatTheyDo)
{
    ASSERT_TRUE (openWindow (project));
    shell->selectTrack (0);
    ASSERT_TRUE (shell->selectBottomTabByName ("Rack"));
    IRInternalEffect* editor = nullptr;
    // The rack fills in while messages run, so host and panel are looked up afresh on each try. A
    // missing host, or a panel of another type, sets editor back to null and the wait goes on.
    ASSERT_TRUE (pumpMessagesUntil ([&] {
        auto* host = shell->getRackTab().getChain().findSlotHost (Virodad::Rack::RackSlotKind::AudioEffect, 0);
        editor = host != nullptr ? dynamic_cast<IRInternalEffect*> (host->getPanel()) : nullptr;
        return editor != nullptr && editor->isShowing();
    }, 5000));
    EXPECT_EQ (editor->getOutputFader().getTooltip(), juce::String ("Output level of the effect."));
}

// Each row's Load button and polarity switch wear the instrument-button look,
// and a click on the switch flips the slot's polarity in the stored state.
TEST_F (ImpulseResponseEditor, TheRowButtonsAreInstrumentButtonsAndThePolaritySwitchIsStored)
{
    ASSERT_TRUE (openWindow (project));
    shell->selectTrack (0);
    ASSERT_TRUE (shell->selectBottomTabByName ("Rack"));
    IRInternalEffect* editor = nullptr;
    ASSERT_TRUE (pumpMessagesUntil ([&] {
        auto* host = shell->getRackTab().getChain().findSlotHost (Virodad::Rack::RackSlotKind::AudioEffect, 0);
        editor = host != nullptr ? dynamic_cast<IRInternalEffect*> (host->getPanel()) : nullptr;
        return editor != nullptr && editor->isShowing();
    }, 5000));
    using Look = Virodad::ThemedControls::InstrumentButtonLF;
    for (int s = 0; s < IRState::slotCount; ++s)
    {
        auto& row = editor->getSlot (s);
        // The cast tests the type of the look the button really uses, inherited or its own, so it
        // does not matter which instance was set.
        EXPECT_NE (dynamic_cast<Look*> (&row.load.getLookAndFeel()), nullptr) << "slot " << s;
        EXPECT_NE (dynamic_cast<Look*> (&row.polarity.getLookAndFeel()), nullptr) << "slot " << s;
        // The symbol is given as UTF-8 bytes, which juce::String takes through CharPointer_UTF8;
        // its plain char constructor expects ASCII.
        EXPECT_EQ (row.polarity.getButtonText(), juce::String (juce::CharPointer_UTF8 ("\xce\xa6")));
    }
    auto& polarity = editor->getSlot (1).polarity;
    click (polarity);
    EXPECT_TRUE (polarity.getToggleState());
    // The button's own toggle state is checked at once, but the store is polled, since the change
    // may reach it a few messages later. Slot 1 is the row clicked above.
    ASSERT_TRUE (pumpMessagesUntil ([&] {
        const auto& stored = shell->getStore().getState().tracks[0].effects[0].internalState;
        return IRState::fromVar (stored).slots[1].phaseInvert;
    }, 3000));
    juce::Image shot (juce::Image::ARGB, editor->getWidth(), editor->getHeight(), true);
    {
        juce::Graphics g (shot);
        editor->paintEntireComponent (g, true);
    }
    juce::File ("/tmp/shots/S8").createDirectory();
    juce::File f ("/tmp/shots/S8/ir_row_buttons.png");
    // An output stream on an existing file would append to it, so a picture from an earlier run is
    // removed first.
    f.deleteFile();
    juce::FileOutputStream out (f);
    juce::PNGImageFormat().writeImageToStream (shot, out);
}
} // namespace
