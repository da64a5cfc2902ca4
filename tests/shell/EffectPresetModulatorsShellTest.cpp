// An audio effect's preset saved from its rack panel keeps the slot's
// modulators, and loading it on another slot restores them, in the running
// window over a project written here.

#include "effects/editors/InternalEffectPresetManager.h"
#include "rack/RackChainComponent.h"
#include "rack/RackModulatorPanelController.h"
#include "rack/RackSlotHost.h"
#include "rack/RackTabComponent.h"
#include "shell/ProjectWindowFixture.h"
#include "effecteditors/EQCurveInternalEffect.h"
#include "widgets/EffectDetailView.h"
#include "widgets/PresetBar.h"

#include <gtest/gtest.h>

namespace
{
using VirodadTest::pumpMessagesUntil;

// Two delays: the second track's with an oscillator in its third modulator slot.
constexpr const char* project = R"({
  "version": 1, "projectTitle": "Wobbles", "global": {"bpm": 101.0, "beatsPerBar": 4, "beatUnit": 4},
  "nextContentId": 30, "nextTrackId": 90,
  "tracks": [
    {"trackId": 71, "index": 0, "type": 1, "name": "Dry", "contentIds": [],
     "effects": [{"uid": "d1d1d1d1d1d1d1d1d1d1d1d1d1d1d1d1", "name": "Plain", "isInternal": true,
                  "internalPluginId": "delay", "mixLevel": 1.0}]},
    {"trackId": 8, "index": 1, "type": 1, "name": "Wet", "contentIds": [],
     "effects": [{"uid": "e2e2e2e2e2e2e2e2e2e2e2e2e2e2e2e2", "name": "Moving", "isInternal": true,
                  "internalPluginId": "delay", "mixLevel": 0.8, "modulatorsPanelOpen": true,
                  "internalState": {"time": 333.0},
                  "modulatorSlots": [{"slot": 2, "type": 1}]}]}],
  "contents": []
})";

// Carries a preset from the device on track 1, which has a modulator, to the same kind of device
// on track 0, which has none, and checks that the modulator travels with it. Each test selects a
// track, waits until the preset bar belongs to that track's bound device, saves, inspects the
// written JSON file, then switches track and loads by name. The same sparse slot list is read from
// the file, the store and the strip, and typeInSlot interprets it in all three places. Saving must
// come first, since loading finds the preset by the name it was saved under.
class EffectPresetModulators : public VirodadTest::ProjectWindowFixture
{
protected:
    // A reference into the store's state. The tests call this again on every poll instead of
    // holding on to the result, because loading and undo change that state.
    const juce::var& storedSlots (int track) { return shell->getStore().getState().tracks[(size_t) track].effects[0].modulatorSlots; }

    // The list names occupied slots only, so 0 stands for an empty one: with [{"slot": 2, "type":
    // 1}], slot 2 gives 1 and slot 5 gives 0. A value that is not an array also gives 0, and an
    // entry without a slot number reads as -1 and matches no real slot.
    static int typeInSlot (const juce::var& slots, int slot)
    {
        if (slots.isArray())
            for (const auto& s : *slots.getArray())
                if ((int) s.getProperty ("slot", -1) == slot)
                    return (int) s.getProperty ("type", 0);
        return 0;
    }

    // The preset bar of the track's delay panel in the Rack tab.
    PresetBar* rackBar (int track, Virodad::Rack::RackSlotHost*& host)
    {
        shell->selectTrack (track);
        if (!shell->selectBottomTabByName ("Rack"))
            return nullptr;
        PresetBar* bar = nullptr;
        // Both pointers are looked up afresh on each turn, as the rack may still be changing over
        // to the selected track. The caller's host is set along the way, so it should be used only
        // when the returned bar is not null.
        pumpMessagesUntil ([&] {
            host = shell->getRackTab().getChain().findSlotHost (Virodad::Rack::RackSlotKind::AudioEffect, 0);
            bar = nullptr;
            // The owner check matters on the second call: without it the panel of the previously
            // selected track could be accepted before the rack has caught up. The strip is
            // required as well, because the test reads the modulators from it.
            if (host != nullptr && host->isShowing() && host->getPanel() != nullptr && host->getModulatorStrip() != nullptr
                && host->getSlotRef().owner.trackIndex == track)
                bar = find<PresetBar> ([&] (PresetBar& b) { return host->getPanel()->isParentOf (&b); });
            return bar != nullptr;
        }, 5000);
        return bar;
    }
};

TEST_F (EffectPresetModulators, APresetSavedFromTheRackKeepsTheModulatorsAndLoadingRestoresThem)
{
    ASSERT_TRUE (openWindow (project));
    Virodad::Rack::RackSlotHost* host = nullptr;
    auto* bar = rackBar (1, host);
    ASSERT_NE (bar, nullptr) << "no preset bar on the wet delay's panel";
    bar->savePreset ("Wobble", "");
    // The folder depends on the effect's id and the file name on the preset's name. The file is
    // expected right after savePreset, with no pumping in between.
    const auto file = getInternalEffectPresetFolder (InternalEffectPresetManager{"delay"}).getChildFile ("Wobble.json");
    ASSERT_TRUE (file.existsAsFile());
    const auto written = juce::JSON::parse (file);
    // The modulators sit beside the sound: the file is an object with a "device" entry and a
    // "modulators" entry.
    EXPECT_TRUE (written.hasProperty ("device")) << file.loadFileAsString();
    EXPECT_EQ (typeInSlot (written.getProperty ("modulators", {}), 2), 1) << file.loadFileAsString();

    // On the dry delay the preset brings the oscillator to the strip and the store.
    bar = rackBar (0, host);
    ASSERT_NE (bar, nullptr) << "no preset bar on the dry delay's panel";
    // The slot has to be empty beforehand, otherwise finding type 1 after loading would prove
    // nothing.
    ASSERT_EQ (typeInSlot (storedSlots (0), 2), 0);
    // Reads the store anew on each call, so the same lambda serves before the load, after it and
    // after the undo. A state with no time entry gives -1.
    const auto storedTime = [&] { return (double) shell->getStore().getState().tracks[0].effects[0].internalState.getProperty ("time", -1.0); };
    const auto timeBefore = storedTime();
    ASSERT_NE (timeBefore, 333.0);
    // Taken just before the load, so that the difference counts the steps of the load alone.
    const auto stepsBefore = shell->getStore().getUndoCount();
    ASSERT_TRUE (bar->selectPresetByName ("Wobble"));
    // The store is what is waited for; the strip and the delay time are then checked at once and
    // must already agree with it.
    ASSERT_TRUE (pumpMessagesUntil ([&] { return typeInSlot (storedSlots (0), 2) == 1; }, 3000))
        << juce::JSON::toString (storedSlots (0));
    EXPECT_EQ (typeInSlot (host->getModulatorStrip()->getModulatorsAsVar(), 2), 1);
    EXPECT_DOUBLE_EQ (storedTime(), 333.0) << "the preset's sound";
    screenshot ("effect-preset-modulators");

    // The sound and the modulators are one undo step: one undo takes both back.
    EXPECT_EQ (shell->getStore().getUndoCount(), stepsBefore + 1) << shell->getStore().getUndoLabels().joinIntoString (", ");
    shell->performUndo();
    EXPECT_TRUE (pumpMessagesUntil ([&] { return typeInSlot (storedSlots (0), 2) == 0; }, 3000))
        << juce::JSON::toString (storedSlots (0));
    EXPECT_DOUBLE_EQ (storedTime(), timeBefore);
}

// The curve EQ in the "EQ" tab: its editor has no strip there, yet its
// presets carry and restore the slot's stored modulators.
constexpr const char* eqProject = R"({
  "version": 1, "projectTitle": "Curves", "global": {"bpm": 88.0, "beatsPerBar": 3, "beatUnit": 4},
  "nextContentId": 5, "nextTrackId": 40,
  "tracks": [
    {"trackId": 39, "index": 0, "type": 1, "name": "Flat", "contentIds": [],
     "effects": [{"uid": "a0a0a0a0a0a0a0a0a0a0a0a0a0a0a0a0", "name": "Curve", "isInternal": true,
                  "internalPluginId": "eqcurve", "mixLevel": 1.0}]},
    {"trackId": 2, "index": 1, "type": 1, "name": "Swept", "contentIds": [],
     "effects": [{"uid": "b1b1b1b1b1b1b1b1b1b1b1b1b1b1b1b1", "name": "Sweep", "isInternal": true,
                  "internalPluginId": "eqcurve", "mixLevel": 1.0,
                  "modulatorSlots": [{"slot": 5, "type": 1}]}]}],
  "contents": []
})";

TEST_F (EffectPresetModulators, TheDetailViewsPresetsKeepTheSlotsModulatorsToo)
{
    ASSERT_TRUE (openWindow (eqProject));
    // The return type is spelled out because the lambda returns nullptr in one place and a
    // PresetBar pointer in another, which could not be deduced as one type.
    const auto eqBar = [&] (int track) -> PresetBar* {
        shell->selectTrack (track);
        if (!shell->selectBottomTabByName ("EQ"))
            return nullptr;
        PresetBar* bar = nullptr;
        pumpMessagesUntil ([&] {
            // The conditions run from the outside in: the view exists, it shows an editor and not
            // its placeholder, it has reached the requested track, and its editor is a curve EQ
            // with a live processor. The track check keeps the first track's bar from being taken
            // for the second's.
            auto* view = shell->getBottomEqView();
            auto* eq = view != nullptr && !view->isPlaceholderShown() && view->trackIndex == track
                           ? dynamic_cast<EQCurveInternalEffect*> (view->getEditor()) : nullptr;
            bar = eq != nullptr && eq->getLiveProcessor() != nullptr ? eq->getPresetBar() : nullptr;
            return bar != nullptr && bar->isShowing();
        }, 5000);
        return bar;
    };
    auto* bar = eqBar (1);
    ASSERT_NE (bar, nullptr) << "the EQ tab shows no bound curve EQ";
    bar->savePreset ("Swept", "");
    const auto file = getInternalEffectPresetFolder (InternalEffectPresetManager{"eqcurve"}).getChildFile ("Swept.json");
    ASSERT_TRUE (file.existsAsFile());
    // This editor shows no strip, so the oscillator in slot 5 can reach the file only from the
    // slot's stored modulators.
    EXPECT_EQ (typeInSlot (juce::JSON::parse (file).getProperty ("modulators", {}), 5), 1) << file.loadFileAsString();

    bar = eqBar (0);
    ASSERT_NE (bar, nullptr);
    ASSERT_TRUE (bar->selectPresetByName ("Swept"));
    EXPECT_TRUE (pumpMessagesUntil ([&] { return typeInSlot (storedSlots (0), 5) == 1; }, 3000))
        << juce::JSON::toString (storedSlots (0));
    screenshot ("eq-tab-preset-modulators");
}
} // namespace
