// The multiband compressor's band parameters as the running window's rack
// offers them: a stored modulator moves the graph's band and never the saved
// state, a modulator's target click on a band's badge offers that band's ten
// parameters by their mapping ids, and the strip's headphones mark the heard band "SOLO".

#include "effecteditors/EQGraphDrawing.h"
#include "effecteditors/MultibandInternalEffect.h"
#include "engine/EffectSlot.h"
#include "engine/Track.h"
#include "engine/support/EngineBuilder.h"
#include "rack/RackChainComponent.h"
#include "rack/RackModulatorPanelController.h"
#include "rack/RackSlotHost.h"
#include "rack/RackTabComponent.h"
#include "shell/MidiController.h"
#include "shell/ProjectWindowFixture.h"

#include <gtest/gtest.h>

#include <thread>

namespace
{
using VirodadTest::pumpMessages;
using VirodadTest::pumpMessagesUntil;

// A synth through two bands with a gap between them; a step sequencer held at its top step
// drives the first band's threshold by a quarter of its range.
constexpr const char* project = R"({
  "version": 1, "projectTitle": "Split", "global": {"bpm": 104.0, "beatsPerBar": 4, "beatUnit": 4},
  "nextContentId": 23, "nextTrackId": 812,
  "tracks": [
    {"trackId": 811, "index": 0, "type": 0, "name": "Lead", "internalInstrumentId": "synth",
     "effects": [{"uid": "5eed00005eed00005eed00005eed0000", "isInternal": true, "internalPluginId": "multiband",
                  "name": "Multiband", "modulatorsPanelOpen": true,
                  "internalState": {"numBands": 2, "vizExtraWidth": 0, "bands": [
                      {"low": 90.0, "high": 450.0, "threshold": -20.0, "ratio": 3.0},
                      {"low": 1800.0, "high": 7200.0, "threshold": -30.0, "ratio": 2.0}]},
                  "modulatorSlots": [{"slot": 3, "type": 4, "stepCount": 2, "steps": [1, 1], "tempoSync": false,
                                      "rateHz": 1, "connections": [{"paramId": "band1Threshold", "depth": 0.25}]}]}],
     "effectOutputBusTargets": [0], "effectOutputBusSendLevels": [1.0], "contentIds": []}],
  "contents": []
})";

class MultibandBandTargets : public VirodadTest::ProjectWindowFixture
{
protected:
    Virodad::Rack::RackSlotHost* host = nullptr;
    MultibandInternalEffect* panel = nullptr;

    bool showPanel()
    {
        if (!openWindow (project, true, 1900, 1000))
            return false;
        shell->selectTrack (0);
        if (!shell->selectBottomTabByName ("Rack"))
            return false;
        return pumpMessagesUntil ([&] {
            host = shell->getRackTab().getChain().findSlotHost (Virodad::Rack::RackSlotKind::AudioEffect, 0);
            panel = host != nullptr ? dynamic_cast<MultibandInternalEffect*> (host->getPanel()) : nullptr;
            return panel != nullptr && panel->isShowing() && host->getModulatorStrip() != nullptr
                   && host->getModulatorStrip()->isExpanded() && panel->graph.getWidth() > 300;
        }, 5000);
    }
    const juce::var& storedState() { return shell->getStore().getState().tracks[0].effects[0].internalState; }
    juce::var storedConnections (int slot)
    {
        const auto slots = shell->getStore().getState().tracks[0].effects[0].modulatorSlots;
        for (int i = 0; slots.isArray() && i < slots.size(); ++i)
            if ((int) slots[i].getProperty ("slot", -1) == slot)
                return slots[i].getProperty ("connections", {});
        return {};
    }
};

TEST_F (MultibandBandTargets, AStoredModulatorMovesTheGraphsBandButNotTheSavedState)
{
    ASSERT_TRUE (showPanel());
    engine.prepareToPlay (48000.0, 512);
    auto& graph = panel->graph;
    ASSERT_FLOAT_EQ (graph.displayState.bands[0].threshold, -20.0f);

    // Threshold -60..0: -20 dB sits at two thirds; a quarter up is -5 dB.
    ASSERT_TRUE (pumpMessagesUntil ([&] {
        VirodadTest::renderBlocks (engine, 2, 512);
        return std::abs (graph.displayState.bands[0].threshold - (-5.0f)) < 0.5f;
    }, 5000)) << "the graph shows " << graph.displayState.bands[0].threshold;
    EXPECT_FLOAT_EQ (graph.displayState.bands[1].threshold, -30.0f) << "the other band stays";
    EXPECT_FLOAT_EQ (graph.workingState.bands[0].threshold, -20.0f) << "drags start from the stored value";
    EXPECT_FLOAT_EQ (MultibandState::fromVar (storedState()).bands[0].threshold, -20.0f) << "the project keeps -20 dB";
    EXPECT_FLOAT_EQ (MultibandState::fromVar (panel->getState()).bands[0].threshold, -20.0f);
}

// A controller linked to the first band's low edge, turned all the way up:
// the edge stops a third of an octave under the band's high edge, and the
// band stays clear of its neighbour.
TEST_F (MultibandBandTargets, AControllerDrivingALowEdgeUpStopsShortOfTheHighEdge)
{
    ASSERT_TRUE (showPanel());
    auto& low = panel->bandControl (0, (int) MultibandParam::low);
    MappedControlHelpers::ControllerLinkUiState link;
    link.ccNumber = "23";
    low.applyLinksFromDialog ({link}); // as the link dialog hands it over
    auto* controller = shell->getMidiController();
    ASSERT_NE (controller, nullptr);
    std::thread input ([&] { controller->onMessageFromDevice (juce::MidiMessage::controllerEvent (5, 23, 127), "Knobs", 1); });
    input.join();
    const auto stored = [&] { return MultibandState::fromVar (storedState()); };
    ASSERT_TRUE (pumpMessagesUntil ([&] { return stored().bands[0].low > 100.0f; }, 3000)) << stored().bands[0].low;
    pumpMessages (10);
    const auto s = stored();
    EXPECT_NEAR (s.bands[0].low, 450.0f / std::pow (2.0f, 1.0f / 3.0f), 0.05f);
    EXPECT_FLOAT_EQ (s.bands[0].high, 450.0f);
    EXPECT_FLOAT_EQ (s.bands[1].low, 1800.0f);
    EXPECT_FLOAT_EQ (s.bands[1].high, 7200.0f);
    EXPECT_NEAR (panel->graph.displayState.bands[0].low, s.bands[0].low, 0.01f) << "the graph shows it";
}

TEST_F (MultibandBandTargets, ATargetClickOnABadgeOffersThatBandsParametersByName)
{
    ASSERT_TRUE (showPanel());
    auto* strip = host->getModulatorStrip();
    auto& graph = panel->graph;

    // Only an existing band has a place on screen: its badge.
    for (int b = 0; b < 6; ++b)
    {
        const auto area = panel->bandControl (b, (int) MultibandParam::ratio).getControlScreenBounds();
        if (b < 2)
            EXPECT_EQ (area, graph.localAreaToGlobal (graph.badgeOf (b).getSmallestIntegerContainer())) << b;
        else
            EXPECT_TRUE (area.isEmpty()) << b;
    }

    clickAt (*host, strip->slotButtonBounds (0).getCentre().toFloat());
    ASSERT_TRUE (pumpMessagesUntil ([] { return openMenuItem ("Oscillator") != nullptr; }, 3000))
        << openMenuTexts().joinIntoString ("|");
    ASSERT_TRUE (chooseOpenMenuItem ("Oscillator"));
    pumpMessages (20);
    auto* target = strip->findSlotControl (0, "target");
    ASSERT_NE (target, nullptr);
    if (!target->isShowing())
        clickAt (*host, strip->slotButtonBounds (0).getCentre().toFloat());
    ASSERT_TRUE (pumpMessagesUntil ([&] { return target->isShowing(); }, 3000));

    click (*target);
    ASSERT_TRUE (pumpMessagesUntil ([&] { return strip->getConnectionModeSlot() == 0; }, 3000)) << "no connection mode";
    // The menu names each of the second band's controls by its mapping id (0-based band index).
    clickAt (graph, graph.badgeOf (1).getCentre());
    ASSERT_TRUE (pumpMessagesUntil ([] { return openMenuItem ("multiband/band1/ratio") != nullptr; }, 3000))
        << openMenuTexts().joinIntoString ("|");
    juce::StringArray expected;
    for (const auto* key : {"low", "high", "threshold", "ratio", "knee", "attack", "release", "range", "makeup", "link"})
        expected.add (juce::String ("multiband/band1/") + key);
    juce::StringArray offered; // the menu bar's titles are not the pop-up's
    for (const auto& text : openMenuTexts())
        if (text.startsWith ("multiband/"))
            offered.add (text);
    EXPECT_EQ (offered.joinIntoString ("|"), expected.joinIntoString ("|"));
    EXPECT_EQ (panel->bandControl (1, (int) MultibandParam::ratio).getControllerTargetId(), "Band 2 Ratio")
        << "the control keeps its display name";
    ASSERT_TRUE (chooseOpenMenuItem ("multiband/band1/ratio"));
    ASSERT_TRUE (pumpMessagesUntil ([&] {
        const auto list = storedConnections (0);
        return list.isArray() && list.size() == 1;
    }, 3000)) << juce::JSON::toString (shell->getStore().getState().tracks[0].effects[0].modulatorSlots);
    EXPECT_EQ (storedConnections (0)[0].getProperty ("paramId", {}).toString(), "band2Ratio");
}

TEST_F (MultibandBandTargets, TheStripsHeadphonesMarkTheHeardBandSolo)
{
    ASSERT_TRUE (showPanel());
    auto& graph = panel->graph;
    auto& listen = panel->bandStrip.listenButton;
    ASSERT_TRUE (listen.isShowing());
    const auto plot = graph.getPlot();
    const juce::Rectangle<int> mark ((int) plot.getRight() - 76, (int) plot.getY() + 2, 40, 12);
    // Pixels of the mark's box in a band's colour.
    auto markPixels = [&] (int band) {
        const auto shot = graph.createComponentSnapshot (graph.getLocalBounds(), true, 1.0f);
        const auto colour = eqBandColour (band);
        int n = 0;
        for (int y = mark.getY(); y < mark.getBottom(); ++y)
            for (int x = mark.getX(); x < mark.getRight(); ++x)
            {
                const auto p = shot.getPixelAt (x, y);
                n += std::abs (p.getRed() - colour.getRed()) + std::abs (p.getGreen() - colour.getGreen())
                             + std::abs (p.getBlue() - colour.getBlue()) < 60;
            }
        return n;
    };
    ASSERT_EQ (markPixels (0), 0);

    click (listen);
    ASSERT_TRUE (listen.getToggleState());
    EXPECT_EQ (panel->getListenBand(), 0);
    EXPECT_EQ (graph.soloBand, 0);
    EXPECT_GT (markPixels (0), 5) << "SOLO in the first band's colour";

    // Selecting the other band while listening moves the mark with it.
    clickAt (graph, {graph.xOf (3600.0), graph.yOf (-24.0f)});
    ASSERT_EQ (graph.getSelectedBand(), 1);
    EXPECT_EQ (panel->getListenBand(), 1);
    EXPECT_EQ (graph.soloBand, 1);
    EXPECT_GT (markPixels (1), 5);
    screenshotOf (*panel, "rack_multiband_solo", 1.0f);

    click (listen);
    ASSERT_FALSE (listen.getToggleState());
    EXPECT_EQ (panel->getListenBand(), -1);
    EXPECT_EQ (graph.soloBand, -1);
    EXPECT_EQ (markPixels (1), 0);
}
} // namespace
