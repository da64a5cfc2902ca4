// The multiband compressor's graph as the running window's rack draws it: a
// project written by hand, the track's rack shown, the graph's picture read back.

#include "effecteditors/MultibandInternalEffect.h"
#include "rack/RackTabComponent.h"
#include "shell/ProjectWindowFixture.h"

#include <gtest/gtest.h>

namespace
{
using VirodadTest::pumpMessages;
using VirodadTest::pumpMessagesUntil;

// Four bands with a free gap between the third and the fourth: the third (in a
// colour far from the spectrum's) could take 24 dB off, the others nothing.
constexpr const char* project = R"({
  "version": 1, "projectTitle": "Bands", "global": {"bpm": 96.0, "beatsPerBar": 4, "beatUnit": 4},
  "nextContentId": 12, "nextTrackId": 300,
  "tracks": [
    {"trackId": 257, "index": 0, "type": 1, "name": "Mix bus",
     "effects": [{"uid": "mb-1", "isInternal": true, "internalPluginId": "multiband", "name": "Multiband",
                  "internalState": {"numBands": 4, "vizExtraWidth": 400, "bands": [
                      {"low": 20.0, "high": 50.0, "threshold": 0.0}, {"low": 50.0, "high": 100.0, "threshold": 0.0},
                      {"low": 100.0, "high": 400.0, "threshold": -60.0, "ratio": 20.0, "knee": 0.0, "range": -24.0},
                      {"low": 2000.0, "high": 8000.0, "threshold": 0.0}]}}],
     "effectOutputBusTargets": [0], "effectOutputBusSendLevels": [1.0], "contentIds": []}],
  "contents": []
})";

MultibandInternalEffect* findMultiband (juce::Component& root)
{
    if (auto* m = dynamic_cast<MultibandInternalEffect*> (&root); m != nullptr && m->isShowing())
        return m;
    for (auto* child : root.getChildren())
        if (auto* m = findMultiband (*child))
            return m;
    return nullptr;
}

class MultibandGraphShell : public VirodadTest::ProjectWindowFixture
{
};

// The spectrum is drawn first and the bands over it: where a band's tint and
// its reduction region lie, the spectrum shows only through what they let
// through. So a full spectrum changes such a pixel by that share of what it
// changes a pixel of the same row in the gap between the bands.
TEST_F (MultibandGraphShell, TheSpectrumLiesUnderTheBandsTintsAndRegions)
{
    ASSERT_TRUE (openWindow (project));
    shell->selectTrack (0);
    ASSERT_TRUE (shell->selectBottomTabByName ("Rack"));
    MultibandInternalEffect* panel = nullptr;
    ASSERT_TRUE (pumpMessagesUntil ([&] { return (panel = findMultiband (shell->getRackTab())) != nullptr; }, 5000))
        << "no multiband editor in the rack";
    pumpMessages (10);
    auto& graph = panel->graph;
    const auto plot = graph.getPlot();
    ASSERT_GT (plot.getWidth(), 300.0f);
    ASSERT_GT (plot.getHeight(), 80.0f);
    ASSERT_EQ (graph.getSelectedBand(), 0);
    ASSERT_EQ (graph.displayState.numBands, 4);

    // A frame as the analyser hands it over, read back before the panel's next poll.
    float full[96];
    std::fill (std::begin (full), std::end (full), 1.0f);
    panel->updateSpectrum (full, true);
    ASSERT_TRUE (graph.spectrumHeld);
    const auto with = graph.createComponentSnapshot (graph.getLocalBounds(), true, 1.0f);
    graph.spectrumHeld = false;
    const auto without = graph.createComponentSnapshot (graph.getLocalBounds(), true, 1.0f);
    if (const auto shots = juce::SystemStats::getEnvironmentVariable ("VIRODAD_SHOT_DIR", {}); shots.isNotEmpty())
    {
        juce::FileOutputStream out (juce::File (shots).getChildFile ("multiband-graph.png"));
        out.setPosition (0);
        out.truncate();
        juce::PNGImageFormat().writeImageToStream (with, out);
    }

    // A row 6 dB below the flat static curve: inside the third band's region.
    const int y = juce::roundToInt (graph.yOf (-6.0f));
    const int inBand = juce::roundToInt (graph.xOf (250.0));
    const int inHighBand = juce::roundToInt (graph.xOf (4500.0));
    const int inGap = juce::roundToInt (graph.xOf (1250.0));
    auto change = [&] (int x, int channel) {
        const auto a = with.getPixelAt (x, y), b = without.getPixelAt (x, y);
        const int ca[] = {a.getRed(), a.getGreen(), a.getBlue()}, cb[] = {b.getRed(), b.getGreen(), b.getBlue()};
        return (float) (ca[channel] - cb[channel]);
    };
    // The third band's tint (0.05, not selected) and its region (0.16); the fourth band's tint alone.
    const float throughLow = (1.0f - 0.05f) * (1.0f - 0.16f), throughHigh = 1.0f - 0.05f;
    int measured = 0;
    for (int channel = 0; channel < 3; ++channel)
    {
        const float open = change (inGap, channel);
        if (std::abs (open) < 12.0f)
            continue; // too little of the spectrum in this channel to weigh a share
        ++measured;
        EXPECT_NEAR (change (inBand, channel), throughLow * open, 2.0f) << "channel " << channel << " under the low band";
        EXPECT_NEAR (change (inHighBand, channel), throughHigh * open, 2.0f) << "channel " << channel << " under the high band";
    }
    EXPECT_GE (measured, 1) << "the spectrum shows in the gap";
}
} // namespace
