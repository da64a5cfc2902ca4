// Duplicating a track from its header copies what its devices hold now:
// built-in instruments, effects and MIDI effects change their state in the
// engine without telling the store, and the copy plays like the original.

#include "arrangement/view/TracksArrangementPanel.h"
#include "effects/framework/InternalEffectProcessor.h"
#include "effects/framework/InternalMidiEffectProcessor.h"
#include "engine/EffectSlot.h"
#include "engine/MidiEffectSlot.h"
#include "engine/Track.h"
#include "instruments/InternalInstrumentProcessor.h"
#include "shell/ProjectWindowFixture.h"

#include <gtest/gtest.h>

namespace
{
using VirodadTest::pumpMessages;
using VirodadTest::pumpMessagesUntil;

constexpr const char* project = R"({
  "version": 1, "projectTitle": "Copies", "global": {"bpm": 110.0, "beatsPerBar": 4, "beatUnit": 4},
  "nextContentId": 40, "nextTrackId": 60,
  "tracks": [
    {"trackId": 52, "index": 0, "type": 0, "name": "Bass", "internalInstrumentId": "sub",
     "effects": [{"uid": "fx-9", "isInternal": true, "internalPluginId": "delay", "name": "Delay"}],
     "midiEffects": [{"uid": "m-4", "internalPluginId": "midi_arpeggiator", "name": "Arp"}],
     "effectOutputBusTargets": [0], "effectOutputBusSendLevels": [1.0], "contentIds": []}],
  "contents": []
})";

class DuplicateTrackLiveState : public VirodadTest::ProjectWindowFixture
{
protected:
    // A test that stops halfway can leave the header's menu open. It is cancelled and the loop
    // turned while the shell still exists, so the menu's end is handled before the base class
    // takes the window down.
    void TearDown() override
    {
        juce::ModalComponentManager::getInstance()->cancelAllModalComponents();
        pumpMessages (20);
        ProjectWindowFixture::TearDown();
    }

    // Right-clicks the header and picks the item from the menu that opens. False when the header
    // is not showing within 5 s, when the item does not turn up within 3 s, or when it cannot be
    // chosen.
    bool chooseHeaderItem (int track, const juce::String& item)
    {
        auto& panel = shell->getArrangementPanel();
        if (! pumpMessagesUntil ([&] { return panel.getHeader (track) != nullptr && panel.getHeader (track)->isShowing(); }, 5000))
            return false;
        auto* header = panel.getHeader (track);
        const juce::Point<float> at (header->getWidth() - 6.0f, header->getHeight() - 4.0f);
        // On macOS the popup flag contains Ctrl as well; elsewhere it equals the right button.
        // Both together open the menu on each platform.
        const auto right = juce::ModifierKeys (juce::ModifierKeys::rightButtonModifier | juce::ModifierKeys::popupMenuClickModifier);
        press (*header, at, right);
        release (*header, at);
        if (! pumpMessagesUntil ([&] { return openMenuItem (item) != nullptr; }, 3000))
            return false;
        return chooseOpenMenuItem (item);
    }

    // A juce::var shares the object it holds, so setting a property on the argument could change
    // the device's own state object. The trip through JSON text yields a separate object; a state
    // that is no object starts from an empty one.
    static juce::var with (juce::var state, const juce::Identifier& key, const juce::var& value)
    {
        auto copy = state.isObject() ? juce::JSON::parse (juce::JSON::toString (state)) : juce::var (new juce::DynamicObject());
        copy.getDynamicObject()->setProperty (key, value);
        return copy;
    }
};

TEST_F (DuplicateTrackLiveState, TheCopyTakesTheDevicesCurrentStateFromTheEngine)
{
    ASSERT_TRUE (openWindow (project));
    auto* source = engine.getTrack (0);
    ASSERT_NE (source, nullptr);
    // The engine builds its devices after the project is in the store, so each of the three must
    // have its processor before it is touched.
    ASSERT_TRUE (pumpMessagesUntil ([&] {
        return source->builtInInstrument != nullptr && source->effectSlots.size() == 1
               && source->effectSlots[0]->builtInProcessor != nullptr && source->midiEffectSlots.size() == 1
               && source->midiEffectSlots[0]->builtInProcessor != nullptr;
    }, 5000));

    // As the devices' own editors would: the engine changes, the store does not hear of it.
    source->builtInInstrument->setState (with (source->builtInInstrument->getState(), "filterCutoff", 1234.0));
    // Unlike the instrument, the delay and the arpeggiator get applyPendingState after setState,
    // so that the states read back below are the applied ones.
    auto& delay = *source->effectSlots[0]->builtInProcessor;
    delay.setState (with (delay.getState(), "time", 321.0));
    delay.applyPendingState();
    auto& arp = *source->midiEffectSlots[0]->builtInProcessor;
    arp.setState (with (arp.getState(), "rateMs", 420.0));
    arp.applyPendingState();
    // The states are kept as one-line JSON text. Comparing text also compares the order of the
    // properties, not just their values.
    const auto instrumentNow = juce::JSON::toString (source->builtInInstrument->getState(), true);
    const auto delayNow = juce::JSON::toString (delay.getState(), true);
    const auto arpNow = juce::JSON::toString (arp.getState(), true);
    // If the store already held the engine's state, a copy taken from the store alone would pass
    // as well.
    ASSERT_NE (juce::JSON::toString (shell->getStore().getState().tracks[0].internalInstrumentState, true), instrumentNow);

    ASSERT_TRUE (chooseHeaderItem (0, "Duplicate Track"));
    ASSERT_TRUE (pumpMessagesUntil ([&] { return shell->getStore().getState().tracks.size() == 2; }, 3000));
    // A reference into the store's state. Nothing is dispatched and the loop is not turned after
    // this line, so it stays good through the checks.
    const auto& copy = shell->getStore().getState().tracks[1];
    EXPECT_EQ (juce::JSON::toString (copy.internalInstrumentState, true), instrumentNow);
    ASSERT_EQ (copy.effects.size(), 1u);
    EXPECT_EQ (juce::JSON::toString (copy.effects[0].internalState, true), delayNow);
    ASSERT_EQ (copy.midiEffects.size(), 1u);
    EXPECT_EQ (juce::JSON::toString (copy.midiEffects[0].state, true), arpNow);
    // The original's stored state is left as it was: only the copy is refreshed.
    EXPECT_NE (juce::JSON::toString (shell->getStore().getState().tracks[0].internalInstrumentState, true), instrumentNow);
}
} // namespace
