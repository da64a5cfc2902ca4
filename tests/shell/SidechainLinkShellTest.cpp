// A rack knob linked to another track's level in the running window: it
// follows that track's peak while the track sounds and falls back once the
// track is silent.

#include "effecteditors/BitcrusherInternalEffect.h"
#include "rack/RackTabComponent.h"
#include "shell/ProjectWindowFixture.h"
#include "engine/support/EngineBuilder.h"
#include "widgets/MappedControlHelpers.h"
#include "widgets/MappedKnob.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace
{
using VirodadTest::pumpMessagesUntil;

// The knob sits on the bus; the synth it listens to plays on the other track.
constexpr const char* project = R"({
  "version": 1, "projectTitle": "Ducked", "global": {"bpm": 120.0, "beatsPerBar": 4, "beatUnit": 4},
  "nextContentId": 40, "nextTrackId": 700,
  "tracks": [
    {"trackId": 58, "index": 0, "type": 0, "name": "Lead", "internalInstrumentId": "synth",
     "effectOutputBusTargets": [0], "effectOutputBusSendLevels": [1.0], "contentIds": []},
    {"trackId": 613, "index": 1, "type": 1, "name": "Crush bus",
     "effects": [{"uid": "fx-q9", "isInternal": true, "internalPluginId": "bitcrusher", "name": "Bitcrusher",
                  "internalState": {"enabled": true, "bitDepth": 12, "sampleRate": 9000, "noise": 0.0}}],
     "effectOutputBusTargets": [0], "effectOutputBusSendLevels": [1.0], "contentIds": []}],
  "contents": []
})";

juce::Slider* findKnob (juce::Component& root, const juce::String& name)
{
    for (auto* child : root.getChildren())
    {
        if (auto* s = dynamic_cast<juce::Slider*> (child); s != nullptr && s->getName() == name && s->isShowing())
            return s;
        if (auto* found = findKnob (*child, name))
            return found;
    }
    return nullptr;
}

class SidechainLinkShell : public VirodadTest::ProjectWindowFixture
{
};

TEST_F (SidechainLinkShell, AKnobLinkedToATracksLevelFollowsItWhileItPlaysAndFallsBackInSilence)
{
    ASSERT_TRUE (openWindow (project));
    engine.prepareToPlay (48000.0, 512);
    shell->selectTrack (1);
    ASSERT_TRUE (shell->selectBottomTabByName ("Rack"));
    juce::Slider* noise = nullptr;
    ASSERT_TRUE (pumpMessagesUntil ([&] { return (noise = findKnob (shell->getRackTab(), "Noise")) != nullptr; }, 5000))
        << "no bitcrusher knob in the rack";
    auto* mapped = dynamic_cast<MappedKnob*> (noise);
    ASSERT_NE (mapped, nullptr);
    ASSERT_TRUE (pumpMessagesUntil ([&] { return engine.getTrack (0) != nullptr && engine.getTrack (0)->builtInInstrument != nullptr; }))
        << "the lead's synth is not in slot 0";

    // As the link editor leaves it on Close: the lead, after or before its fader.
    struct Case
    {
        bool preFader;
        int formula;
    };
    for (const auto c : {Case{false, 1}, Case{true, 2}})
    {
        SCOPED_TRACE (c.preFader ? "pre-fader, inverted" : "post-fader");
        MappedControlHelpers::ControllerLinkUiState link;
        link.name = "Any Input";
        link.linkType = MappedControlHelpers::ControllerLinkUiState::sidechain;
        link.formula = c.formula;
        link.outputMin = "0";
        link.outputMax = "1";
        link.sidechainTrackIndex = 0;
        link.sidechainTrackName = "Lead";
        link.sidechainPreFader = c.preFader;
        mapped->applyLinksFromDialog ({link});
        const auto& stored = shell->getStore().getState().controllerMappings;
        ASSERT_EQ (stored.size(), 1u) << "the link was not written into the project";

        // A level moves the knob's shown position, not the effect's stored value.
        const auto shown = [&] { return mapped->getPendingMode() == 1 ? mapped->getPendingProportion() : -1.0f; };
        const auto low = [&] { return c.formula == 2 ? 1.0f - shown() : shown(); };
        const float before = shown();
        pumpMessagesUntil ([] { return false; }, 200); // ticks with nothing playing
        EXPECT_EQ (shown(), before) << "moved with no sound";

        shell->executeControlCommand ("midi.noteOn", juce::JSON::parse (R"({"note": 57, "velocity": 127, "trackIndex": 0})"));
        ASSERT_TRUE (pumpMessagesUntil ([&] {
            VirodadTest::renderBlocks (engine, 2, 512);
            return shown() >= 0.0f && low() > 0.05f;
        }, 3000)) << "the knob stays at " << shown() << " while the lead sounds at "
            << engine.meterBank.getTrackPeakPair (0, c.preFader ? 0 : 1).first;
        // With no block rendered meanwhile, the next runs offer the published peak itself.
        const auto peak = engine.meterBank.getTrackPeakPair (0, c.preFader ? 0 : 1);
        const float level = juce::jlimit (0.0f, 1.0f, std::max (peak.first, peak.second));
        EXPECT_TRUE (pumpMessagesUntil ([&] { return shown() >= 0.0f && std::abs (low() - level) < 0.02f; }, 2000))
            << "the knob shows " << shown() << " for a peak of " << level;

        shell->executeControlCommand ("midi.noteOff", juce::JSON::parse (R"({"note": 57, "trackIndex": 0})"));
        EXPECT_EQ (noise->getValue(), 0.0) << "the effect's stored noise moved";
        EXPECT_TRUE (pumpMessagesUntil ([&] {
            VirodadTest::renderBlocks (engine, 4, 512);
            return shown() < 0.0f || low() < 0.01f; // back to the stored value, or at the quiet end
        }, 8000)) << "the knob stays at " << shown() << " after the lead stopped";
        // The next case starts from a silent track, both before and after its fader.
        ASSERT_TRUE (pumpMessagesUntil ([&] {
            VirodadTest::renderBlocks (engine, 4, 512);
            const auto pre = engine.meterBank.getTrackPeakPair (0, 0), post = engine.meterBank.getTrackPeakPair (0, 1);
            return std::max ({pre.first, pre.second, post.first, post.second}) <= 0.0001f;
        }, 8000));
    }
}

// While the source keeps sounding the knob keeps showing its level: the
// rack's own refreshes between two offers do not put it back meanwhile.
TEST_F (SidechainLinkShell, AKnobFollowingATracksLevelDoesNotFallBackBetweenOffers)
{
    ASSERT_TRUE (openWindow (project));
    engine.prepareToPlay (48000.0, 512);
    shell->selectTrack (1);
    ASSERT_TRUE (shell->selectBottomTabByName ("Rack"));
    juce::Slider* noise = nullptr;
    ASSERT_TRUE (pumpMessagesUntil ([&] { return (noise = findKnob (shell->getRackTab(), "Noise")) != nullptr; }, 5000));
    auto* mapped = dynamic_cast<MappedKnob*> (noise);
    ASSERT_NE (mapped, nullptr);
    MappedControlHelpers::ControllerLinkUiState link;
    link.name = "Any Input";
    link.linkType = MappedControlHelpers::ControllerLinkUiState::sidechain;
    link.formula = 1;
    link.outputMin = "0";
    link.outputMax = "1";
    link.sidechainTrackIndex = 0;
    link.sidechainTrackName = "Lead";
    mapped->applyLinksFromDialog ({link});

    const auto shown = [&] { return mapped->getPendingMode() == 1 ? mapped->getPendingProportion() : -1.0f; };
    shell->executeControlCommand ("midi.noteOn", juce::JSON::parse (R"({"note": 57, "velocity": 127, "trackIndex": 0})"));
    ASSERT_TRUE (pumpMessagesUntil ([&] {
        VirodadTest::renderBlocks (engine, 2, 512);
        return shown() > 0.05f;
    }, 3000));
    // A held note: the level stays up, so the shown position must too.
    int fallbacks = 0, looks = 0;
    pumpMessagesUntil ([&] {
        VirodadTest::renderBlocks (engine, 1, 512);
        ++looks;
        fallbacks += shown() < 0.0f ? 1 : 0;
        return false;
    }, 1500);
    shell->executeControlCommand ("midi.noteOff", juce::JSON::parse (R"({"note": 57, "trackIndex": 0})"));
    EXPECT_EQ (fallbacks, 0) << "back at the stored value in " << fallbacks << " of " << looks << " looks";
}
} // namespace
