// The three-band EQ's graph in the running window's rack draws the sound's
// spectrum while its processor analyses, and stops drawing it once the
// processor starts over (the audio device was opened again).

#include "effecteditors/EQCurve3InternalEffect.h"
#include "engine/support/EngineBuilder.h"
#include "rack/RackSlotHost.h"
#include "rack/RackTabComponent.h"
#include "shell/ProjectWindowFixture.h"

#include <gtest/gtest.h>

namespace
{
using VirodadTest::pumpMessages;
using VirodadTest::pumpMessagesUntil;

constexpr const char* project = R"({
  "version": 1, "projectTitle": "Tone", "global": {"bpm": 87.0, "beatsPerBar": 4, "beatUnit": 4},
  "nextContentId": 14, "nextTrackId": 530,
  "tracks": [
    {"trackId": 529, "index": 0, "type": 0, "name": "Pad", "internalInstrumentId": "synth",
     "effects": [{"uid": "e3e3e3e3e3e3e3e3e3e3e3e3e3e3e3e3", "isInternal": true, "internalPluginId": "eqcurve3",
                  "name": "EQ", "internalState": {"midGain": 6.0}}],
     "effectOutputBusTargets": [0], "effectOutputBusSendLevels": [1.0], "contentIds": []}],
  "contents": []
})";

class ThreeBandEqSpectrum : public VirodadTest::ProjectWindowFixture
{
};

TEST_F (ThreeBandEqSpectrum, TheSpectrumGoesWhenTheProcessorStartsOver)
{
    ASSERT_TRUE (openWindow (project));
    // Sets the engine's rate and block size before renderBlocks is called below.
    engine.prepareToPlay (48000.0, 512);
    shell->selectTrack (0);
    ASSERT_TRUE (shell->selectBottomTabByName ("Rack"));
    EQCurve3InternalEffect* panel = nullptr;
    // The rack fills in through messages, so host and panel are looked up afresh on each poll. The
    // panel pointer is used after the wait has seen its graph on screen, which also makes the
    // reference below valid.
    ASSERT_TRUE (pumpMessagesUntil ([&] {
        auto* host = shell->getRackTab().getChain().findSlotHost (Virodad::Rack::RackSlotKind::AudioEffect, 0);
        panel = host != nullptr ? dynamic_cast<EQCurve3InternalEffect*> (host->getPanel()) : nullptr;
        return panel != nullptr && panel->graph.isShowing();
    }, 5000));
    auto& graph = panel->graph;
    EXPECT_FALSE (graph.isSpectrumShown()) << "nothing analysed yet";

    // The test renders the audio itself: each poll pushes four blocks of 512 frames through the
    // engine, and the pumped messages let the graph pick up the analysis.
    ASSERT_TRUE (pumpMessagesUntil ([&] {
        VirodadTest::renderBlocks (engine, 4, 512);
        return graph.isSpectrumShown();
    }, 5000)) << "the analysed sound never showed";

    // Prepares again with another rate and block size. No block is rendered afterwards, so a
    // spectrum still shown could come from nothing but the sound before.
    engine.prepareToPlay (44100.0, 256);
    EXPECT_TRUE (pumpMessagesUntil ([&] { return !graph.isSpectrumShown(); }, 3000))
        << "the spectrum of the sound before stays drawn";
}
} // namespace
