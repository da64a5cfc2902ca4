// The MIDI router in the running window's rack offers the tracks that play
// MIDI, its own first, as destinations, with a project written here.

#include "effecteditors/MidiRouterMidiEffect.h"
#include "rack/RackChainComponent.h"
#include "rack/RackTabComponent.h"
#include "shell/ProjectWindowFixture.h"
#include "shell/MainToolbar.h"
#include "support/MouseEvents.h"
#include "widgets/EffectSelectorComponent.h"

#include <gtest/gtest.h>

#include <cmath>

namespace
{
using VirodadTest::pumpMessagesUntil;

// Runs MIDI routers inside a shell window opened with projects written as JSON, and checks the
// output menu, the accent colour and where routed notes are heard. The two sound tests render
// audio by calling the engine's processBlock themselves and pump messages between batches, so that
// edits made in the window can travel through the store to the engine. Whether a note sounds is
// judged by the level of the rendered audio, not by looking at MIDI events.
class MidiRouterTargets : public VirodadTest::ProjectWindowFixture
{
protected:
    // Left empty because each test opens the window itself, with its own project.
    void SetUp() override {}
};

// The project has a track for each case: Keys holds the router and is listed as "This track",
// Voice is the audio track that must be left out, the unnamed track at index 2 is listed as "Track
// 3", and Lead goes by its name.
TEST_F (MidiRouterTargets, TheAddOutputMenuListsItsOwnTrackFirstThenTheOtherMidiTracks)
{
    ASSERT_TRUE (openWindow (R"({
  "version": 1, "projectTitle": "Routes", "global": {"bpm": 120.0, "beatsPerBar": 4, "beatUnit": 4},
  "nextContentId": 5, "nextTrackId": 90,
  "tracks": [
    {"trackId": 81, "trackUid": "u-keys", "index": 0, "type": 0, "name": "Keys", "internalInstrumentId": "sub",
     "midiEffects": [{"uid": "router-1", "internalPluginId": "midi_router", "name": "MIDI Router"}], "contentIds": []},
    {"trackId": 82, "trackUid": "u-voice", "index": 1, "type": 1, "name": "Voice", "contentIds": []},
    {"trackId": 83, "trackUid": "u-beat", "index": 2, "type": 2, "name": "", "contentIds": []},
    {"trackId": 84, "trackUid": "u-lead", "index": 3, "type": 0, "name": "Lead", "internalInstrumentId": "sub", "contentIds": []}],
  "contents": []
})"));
    shell->selectTrack (0);
    ASSERT_TRUE (shell->selectBottomTabByName ("Rack"));
    MidiRouterMidiEffect* router = nullptr;
    ASSERT_TRUE (pumpMessagesUntil ([&] { return (router = find<MidiRouterMidiEffect>()) != nullptr; }, 5000))
        << "no router panel in the rack";
    juce::TextButton* add = nullptr;
    // The button is found by its text among the panel's direct children, so a changed label makes
    // the check below fail.
    for (auto* child : router->getChildren())
        if (auto* b = dynamic_cast<juce::TextButton*> (child); b != nullptr && b->getButtonText() == "+ Output")
            add = b;
    ASSERT_NE (add, nullptr);
    click (*add);
    // The menu opens some time after the click. Lead is the last entry expected, so the texts are
    // read once it is there.
    ASSERT_TRUE (pumpMessagesUntil ([] { return openMenuItem ("Lead") != nullptr; }, 3000)) << openMenuTexts().joinIntoString ("|");
    // The menu's items, without the window's own menu bar.
    auto texts = openMenuTexts();
    for (const auto& bar : shell->getMenuBarNames())
        texts.removeString (bar);
    EXPECT_EQ (texts.joinIntoString ("|"), "Tracks|This track|Track 3|Lead")
        << "the audio track plays no MIDI; an unnamed track goes by its number";
}

// The router's panel in the rack carries the router's own blue as its accent.
TEST_F (MidiRouterTargets, TheRoutersPanelCarriesItsOwnAccentColour)
{
    ASSERT_TRUE (openWindow (R"({
  "version": 1, "projectTitle": "Routes", "global": {"bpm": 120.0},
  "nextContentId": 5, "nextTrackId": 90,
  "tracks": [
    {"trackId": 71, "trackUid": "u-keys", "index": 0, "type": 0, "name": "Keys", "internalInstrumentId": "sub",
     "midiEffects": [{"uid": "router-9", "internalPluginId": "midi_router", "name": "MIDI Router"}], "contentIds": []}],
  "contents": []
})"));
    shell->selectTrack (0);
    ASSERT_TRUE (shell->selectBottomTabByName ("Rack"));
    MidiRouterMidiEffect* router = nullptr;
    ASSERT_TRUE (pumpMessagesUntil ([&] { return (router = find<MidiRouterMidiEffect>()) != nullptr; }, 5000));
    const juce::Colour blue (0xff4aa6ff);
    EXPECT_EQ (router->accentColour, blue);
}
} // namespace


namespace
{
// A note routed to another track while it sounds; then "Notes" is switched off
// in the router's message filter. The routed note must end at the destination
// (its note-off will no longer be routed), as for a removed destination.
TEST_F (MidiRouterTargets, SwitchingNotesOffWhileARoutedNoteSoundsReleasesItAtTheDestination)
{
    // The router consumes its input and sends to u-lead, so what is heard comes from Lead. The
    // note lasts 12 beats, which is 6 seconds at 120 bpm. The test renders 250 blocks of 10 ms, or
    // 2.5 seconds, and so ends near beat 5, well before the clip itself would end the note.
    ASSERT_TRUE (openWindow (R"({
  "version": 1, "projectTitle": "Held", "global": {"bpm": 120.0, "beatsPerBar": 4, "beatUnit": 4},
  "nextContentId": 40, "nextTrackId": 90,
  "tracks": [
    {"trackId": 81, "trackUid": "u-keys", "index": 0, "type": 0, "name": "Keys", "internalInstrumentId": "sub",
     "midiEffects": [{"uid": "router-1", "internalPluginId": "midi_router", "name": "MIDI Router",
                      "state": {"instanceId": "9f0e1d2c3b4a59687766554433221100", "consumeInput": true,
                                "outputs": [{"enabled": true, "type": 0, "targetId": "u-lead", "targetName": "Lead"}]}}],
     "contentIds": [31]},
    {"trackId": 84, "trackUid": "u-lead", "index": 1, "type": 0, "name": "Lead", "internalInstrumentId": "sub",
     "contentIds": []}],
  "contents": [{"id": 31, "trackIndex": 0, "type": 0, "name": "Held", "startBeat": 0.0, "lengthBeats": 16.0,
                "lengthIsManual": true, "notesData": [{"note": 45, "start": 0.0, "duration": 12.0, "velocity": 110}]}]
})"));
    // The block size must match the buffer below; 480 samples at 48000 Hz are 10 ms.
    engine.prepareToPlay (48000.0, 480);
    shell->selectTrack (0);
    ASSERT_TRUE (shell->selectBottomTabByName ("Rack"));
    MidiRouterMidiEffect* router = nullptr;
    ASSERT_TRUE (pumpMessagesUntil ([&] { return (router = find<MidiRouterMidiEffect>()) != nullptr; }, 5000))
        << "no router panel in the rack";

    juce::AudioBuffer<float> buffer (2, 480);
    juce::MidiBuffer midi;
    // Renders the given number of blocks and returns their root-mean-square level over both
    // channels. The divisor is the number of samples: 50 blocks give 2 x 480 x 50 = 48000. blocks
    // must be above zero, or the division has no meaning.
    auto levelOver = [&] (int blocks)
    {
        double sum = 0.0;
        for (int b = 0; b < blocks; ++b)
        {
            // processBlock works in place, so without this the last block's output would be handed
            // in as input.
            buffer.clear();
            engine.processBlock (buffer, midi);
            for (int ch = 0; ch < 2; ++ch)
                for (int i = 0; i < 480; ++i)
                    sum += (double) buffer.getSample (ch, i) * buffer.getSample (ch, i);
        }
        VirodadTest::pumpMessages (2);
        return std::sqrt (sum / (2.0 * 480.0 * blocks));
    };

    click (shell->getToolbar().playPauseButton);
    ASSERT_TRUE (pumpMessagesUntil ([&] { return engine.playing.load(); }, 3000));
    // The level is thrown away; this half second lets playback and the note's start settle before
    // the measurement.
    levelOver (50);
    ASSERT_GT (levelOver (50), 0.01) << "the routed note sounds on Lead (Keys hears nothing: the router consumes)";

    click (router->getFilterButton());
    ASSERT_TRUE (pumpMessagesUntil ([] { return openMenuItem ("Notes (Note On/Off)") != nullptr; }, 3000))
        << openMenuTexts().joinIntoString ("|");
    ASSERT_TRUE (chooseOpenMenuItem ("Notes (Note On/Off)"));
    // A function rather than a value, so that each pass of the wait reads the store afresh.
    const auto stored = [&] { return shell->getStore().getState().tracks[0].midiEffects[0].state; };
    ASSERT_TRUE (pumpMessagesUntil ([&] { return ! (bool) stored()["sendNotes"]; }, 3000))
        << juce::JSON::toString (stored(), true);
    // No blocks are rendered during this pause, so the song position stays put while the change
    // reaches the engine.
    VirodadTest::pumpMessages (50);

    // Still inside the clip's note: the destination's note has ended.
    levelOver (100);
    // The 100 blocks before this give the released note one second to fade; its tail could
    // otherwise still lie above 0.001.
    EXPECT_LT (levelOver (50), 0.001) << "the note routed before the change no longer sounds on Lead";
}
} // namespace

namespace
{
// A router added the way a user adds one (the rack's "+" for MIDI effects, then
// "MIDI Router" in the picker) sends to its own track and consumes the input:
// the track's instrument must still play the clip's note.
TEST_F (MidiRouterTargets, ARouterAddedFromTheRackKeepsItsOwnTrackSounding)
{
    ASSERT_TRUE (openWindow (R"({
  "version": 1, "projectTitle": "Fresh router", "global": {"bpm": 120.0, "beatsPerBar": 4, "beatUnit": 4},
  "nextContentId": 60, "nextTrackId": 500,
  "tracks": [
    {"trackId": 412, "trackUid": "u-pad-7", "index": 0, "type": 0, "name": "Pad", "internalInstrumentId": "sub",
     "contentIds": [52]}],
  "contents": [{"id": 52, "trackIndex": 0, "type": 0, "name": "Long", "startBeat": 0.0, "lengthBeats": 32.0,
                "lengthIsManual": true, "notesData": [{"note": 48, "start": 0.0, "duration": 30.0, "velocity": 112}]}]
})"));
    engine.prepareToPlay (48000.0, 480);
    shell->selectTrack (0);
    ASSERT_TRUE (shell->selectBottomTabByName ("Rack"));
    auto& rack = shell->getRackTab();
    // The rack follows the selection through messages. Until its view model belongs to track 0,
    // the append button might not act on that track.
    ASSERT_TRUE (pumpMessagesUntil ([&] { return rack.isShowing() && rack.getViewModel().owner.trackIndex == 0; }, 5000));
    VirodadTest::pumpMessages (10);

    // triggerClick only posts the click, so the picker appears while the wait below pumps
    // messages.
    rack.getChain().getAppendButton (Virodad::Rack::RackSlotKind::MidiEffect).triggerClick();
    EffectSelectorComponent* picker = nullptr;
    // The picker sits in a desktop window of its own, not inside the shell, so the direct children
    // of the desktop's components are searched.
    ASSERT_TRUE (pumpMessagesUntil ([&] {
        for (int i = 0; i < juce::Desktop::getInstance().getNumComponents() && picker == nullptr; ++i)
            if (auto* box = juce::Desktop::getInstance().getComponent (i))
                for (auto* child : box->getChildren())
                    if (auto* p = dynamic_cast<EffectSelectorComponent*> (child))
                        picker = p;
        return picker != nullptr;
    }, 3000)) << "no MIDI-effect picker";
    VirodadTest::pumpMessages (20);
    // The name is given in lower case although the effect is called "MIDI Router"; a negative
    // index would mean no match.
    const int entry = picker->findEntryByName ("midi router");
    ASSERT_GE (entry, 0);
    auto& list = picker->getListComponent();
    const auto centre = picker->entryBounds (entry).getCentre().toFloat();
    // The list gets the press and the release at the same point, which together make the click
    // that chooses the entry.
    list.mouseDown (VirodadTest::mouseEventOn (list, centre));
    list.mouseUp (VirodadTest::mouseEventOn (list, centre));

    // Returns the list by value and reads the store at each call, so stored below is a picture of
    // that moment.
    const auto effects = [&] { return shell->getStore().getState().tracks[0].midiEffects; };
    ASSERT_TRUE (pumpMessagesUntil ([&] { return effects().size() == 1; }, 3000));
    const auto stored = effects()[0].state;
    ASSERT_EQ (effects()[0].internalPluginId, "midi_router");
    // With the input consumed, the clip's notes reach the instrument only through an output aimed
    // back at u-pad-7. Both conditions must hold, or the level at the end would not prove that the
    // router passes the note on.
    ASSERT_TRUE ((bool) stored["consumeInput"]) << juce::JSON::toString (stored, true);
    ASSERT_EQ (stored["outputs"][0]["targetId"].toString(), "u-pad-7") << "the fresh router sends to \"This track\"";
    // The store changes before the engine does. Rendering too early could play the note with no
    // router in the track, and the test would pass for the wrong reason.
    ASSERT_TRUE (pumpMessagesUntil ([&] {
        auto* t = engine.getTrack (0);
        return t != nullptr && t->midiEffectSlots.size() == 1;
    }, 5000)) << "the router did not reach the engine";
    VirodadTest::pumpMessages (20);

    juce::AudioBuffer<float> buffer (2, 480);
    juce::MidiBuffer midi;
    // Same measure as in the held-note test: silence gives 0, and a steady signal of 0.1 gives
    // 0.1.
    auto levelOver = [&] (int blocks)
    {
        double sum = 0.0;
        for (int b = 0; b < blocks; ++b)
        {
            buffer.clear();
            engine.processBlock (buffer, midi);
            for (int ch = 0; ch < 2; ++ch)
                for (int i = 0; i < 480; ++i)
                    sum += (double) buffer.getSample (ch, i) * buffer.getSample (ch, i);
        }
        VirodadTest::pumpMessages (2);
        return std::sqrt (sum / (2.0 * 480.0 * blocks));
    };
    click (shell->getToolbar().playPauseButton);
    ASSERT_TRUE (pumpMessagesUntil ([&] { return engine.playing.load(); }, 3000));
    // With the 50 measured blocks this makes 0.7 seconds, or 1.4 beats at 120 bpm, far inside the
    // note's 30 beats.
    levelOver (20);
    EXPECT_GT (levelOver (50), 0.01) << "the note of Pad's clip is heard through its new router";
}
} // namespace
