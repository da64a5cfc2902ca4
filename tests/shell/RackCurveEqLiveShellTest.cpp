// A curve EQ shown in the running window's rack follows the playing track:
// its graph draws the analyser, works at the engine's sample rate and shows
// the gain a dynamic band applies right now, as the EQ tab's copy does.

#include "shell/ProjectWindowFixture.h"

#include "app/ManualShotSettle.h"
#include "app/ManualShotTargets.h"
#include "effecteditors/EQCurve3InternalEffect.h"
#include "effecteditors/EQCurveInternalEffect.h"
#include "effecteditors/EffectEditorFactories.h"
#include "effecteditors/MultibandInternalEffect.h"
#include "rack/RackChainComponent.h"
#include "rack/RackSlotHost.h"
#include "rack/RackTabComponent.h"

#include <gtest/gtest.h>

namespace
{
using VirodadTest::pumpMessages;
using VirodadTest::pumpMessagesUntil;

// A held saw through a curve EQ whose only band is a dynamic peak that pulls
// 12 dB at once over -50 dB. Ids and counters unlike the program's own.
constexpr const char* project = R"({
  "version": 1, "projectTitle": "Live curve", "global": {"bpm": 120.0, "beatsPerBar": 4, "beatUnit": 4},
  "nextTrackId": 412, "nextContentId": 58,
  "tracks": [{"trackId": 411, "index": 0, "type": 0, "name": "Lead", "internalInstrumentId": "synth",
              "internalInstrumentState": {"oscillators": [{"waveform": 1, "volume": 1}], "sustain": 1,
                                          "filterCutoff": 20000, "masterLevelDb": -6},
              "contentIds": [57],
              "effects": [{"uid": "5eed00000000000000000000000000aa", "name": "EQ", "isInternal": true,
                           "internalPluginId": "eqcurve", "mixLevel": 1.0,
                           "internalState": {"numBands": 1,
                                             "bands": [{"type": "Peak", "freq": 440, "gain": 0, "q": 1, "dynOn": true,
                                                        "dynRange": -12, "dynThreshold": -50, "dynRatio": 20,
                                                        "dynAttack": 0.1, "dynRelease": 500}]}}],
              "effectOutputBusTargets": [0], "effectOutputBusSendLevels": [1.0]}],
  "contents": [{"id": 57, "trackIndex": 0, "type": 0, "name": "Held", "startBeat": 0.0, "lengthBeats": 16.0,
                "notesData": [{"note": 69, "start": 0.0, "duration": 16.0, "velocity": 120}]}]
})";

class RackCurveEqLive : public VirodadTest::ProjectWindowFixture
{
protected:
    void SetUp() override {}

    // Blocks as the audio device takes them, between message-loop passes.
    void play (int blocks)
    {
        juce::AudioBuffer<float> buffer (2, 512);
        juce::MidiBuffer midi;
        for (int b = 0; b < blocks; ++b)
        {
            buffer.clear();
            midi.clear();
            engine.processBlock (buffer, midi);
        }
        pumpMessages (3);
    }
};

TEST_F (RackCurveEqLive, TheRacksGraphShowsTheAnalyserRateAndLiveDynamicGain)
{
    ASSERT_TRUE (openWindow (project));
    engine.prepareToPlay (96000.0, 512);
    shell->selectTrack (0);
    ASSERT_TRUE (shell->selectBottomTabByName ("Rack"));
    EQCurveInternalEffect* eq = nullptr;
    ASSERT_TRUE (pumpMessagesUntil ([&] {
        auto* host = shell->getRackTab().getChain().findSlotHost (Virodad::Rack::RackSlotKind::AudioEffect, 0);
        eq = host != nullptr ? dynamic_cast<EQCurveInternalEffect*> (host->getPanel()) : nullptr;
        return eq != nullptr && eq->isShowing();
    }, 5000));
    auto& graph = eq->getGraph();
    EXPECT_FALSE (graph.isSpectrumLive());
    EXPECT_FALSE (graph.hasLiveDynamicCurve (0));

    ASSERT_TRUE (static_cast<bool> (shell->executeControlCommand ("transport.start", juce::JSON::parse ("{}"))["ok"]));
    ASSERT_TRUE (engine.playing.load());
    // The rack's update runs on the frame clock; keep the engine going meanwhile.
    const bool followed = pumpMessagesUntil ([&] {
        play (4);
        return graph.isSpectrumLive() && graph.hasLiveDynamicCurve (0) && graph.getSampleRate() == 96000.0;
    }, 5000);
    EXPECT_TRUE (followed) << "analyser " << (int) graph.isSpectrumLive() << ", live curve "
                           << (int) graph.hasLiveDynamicCurve (0) << ", rate " << graph.getSampleRate();
    screenshotOf (*eq, "rack_curve_eq_live");
    ASSERT_TRUE (static_cast<bool> (shell->executeControlCommand ("transport.stop", juce::JSON::parse ("{}"))["ok"]));
    pumpMessages (5);
}
// The manual's pictures: fed the test chord, the two EQ panels draw the
// analyser at the chord's rate; the multiband's picture keeps its idle graph.
TEST (ManualShotWarmUp, OnlyTheEqPicturesShowTheAnalyser)
{
    registerBuiltInEffectEditors();
    struct Case
    {
        const char* id;
        bool spectrum;
    };
    for (const auto& c : {Case {"eqcurve", true}, Case {"eqcurve3", true}, Case {"multiband", false}})
    {
        SCOPED_TRACE (c.id);
        auto target = Virodad::createEffectPanelForShot (c.id);
        ASSERT_NE (target.panel, nullptr);
        target.panel->setBounds (0, 0, target.width, target.height);
        Virodad::warmUpEffectForShot (target, 200);
        if (auto* eq = dynamic_cast<EQCurveInternalEffect*> (target.panel.get()))
        {
            EXPECT_EQ (eq->getGraph().isSpectrumLive(), c.spectrum);
            EXPECT_EQ (eq->getGraph().getSampleRate(), 44100.0);
        }
        else if (auto* eq3 = dynamic_cast<EQCurve3InternalEffect*> (target.panel.get()))
            EXPECT_EQ (eq3->graph.isSpectrumShown(), c.spectrum);
        else if (auto* multiband = dynamic_cast<MultibandInternalEffect*> (target.panel.get()))
            EXPECT_EQ (multiband->graph.spectrumHeld, c.spectrum);
        else
            ADD_FAILURE() << "unexpected panel";
    }
}
} // namespace
