// The MIDI router in the running window's rack offers the tracks that play
// MIDI, its own first, as destinations, with a project written here.

#include "effecteditors/MidiRouterMidiEffect.h"
#include "rack/RackTabComponent.h"
#include "shell/ProjectWindowFixture.h"

#include <gtest/gtest.h>

namespace
{
using VirodadTest::pumpMessagesUntil;

class MidiRouterTargets : public VirodadTest::ProjectWindowFixture
{
protected:
    void SetUp() override {}
};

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
    for (auto* child : router->getChildren())
        if (auto* b = dynamic_cast<juce::TextButton*> (child); b != nullptr && b->getButtonText() == "+ Output")
            add = b;
    ASSERT_NE (add, nullptr);
    click (*add);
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
