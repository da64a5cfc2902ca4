// The visual mixer's pucks as the running window draws them: a project written
// by hand, the Visual Mixer tab shown, the panel's picture read back.

#include "mixer/visual/VisualMixerPanel.h"
#include "shell/ProjectWindowFixture.h"
#include "support/MouseEvents.h"

#include <gtest/gtest.h>

namespace
{
using VirodadTest::pumpMessages;
using VirodadTest::pumpMessagesUntil;

constexpr const char* project = R"({
  "version": 1, "projectTitle": "Pucks", "global": {"bpm": 120.0, "beatsPerBar": 4, "beatUnit": 4},
  "nextContentId": 5, "nextTrackId": 700,
  "tracks": [
    {"trackId": 611, "index": 0, "type": 1, "name": "Blue", "customColor": "4080c0", "volume": 1.0, "pan": -0.5,
     "effectOutputBusTargets": [0], "effectOutputBusSendLevels": [1.0], "contentIds": []}],
  "contents": []
})";

constexpr const char* playingProject = R"({
  "version": 1, "projectTitle": "Trails", "global": {"bpm": 120.0, "beatsPerBar": 4, "beatUnit": 4},
  "nextContentId": 5, "nextTrackId": 900,
  "tracks": [
    {"trackId": 812, "index": 0, "type": 0, "name": "Bass", "internalInstrumentId": "sub", "customColor": "e05030",
     "volume": 1.0, "pan": 0.0, "effectOutputBusTargets": [0], "effectOutputBusSendLevels": [1.0], "contentIds": []}],
  "contents": []
})";

VisualMixerPanel* findVisualMixer (juce::Component& root)
{
    if (auto* v = dynamic_cast<VisualMixerPanel*> (&root))
        return v;
    for (auto* child : root.getChildren())
        if (auto* v = findVisualMixer (*child))
            return v;
    return nullptr;
}

int channelSum (juce::Colour c)
{
    return c.getRed() + c.getGreen() + c.getBlue();
}

class VisualMixerPuckPaint : public VirodadTest::ProjectWindowFixture
{
};

// Just inside its lower rim a puck's body is shaded darker than the body's own
// gradient ever gets there (at most its darkest stop, the colour darkened by 0.32).
TEST_F (VisualMixerPuckPaint, APuckIsShadedInsideItsLowerRim)
{
    ASSERT_TRUE (openWindow (project));
    auto& tabs = shell->getBottomTabs();
    tabs.setCurrentTabIndex (tabs.indexOfTab ("Visual Mixer"));
    VisualMixerPanel* visual = nullptr;
    ASSERT_TRUE (pumpMessagesUntil ([&] {
        visual = findVisualMixer (*shell);
        return visual != nullptr && visual->isShowing() && visual->puckBounds (611).has_value();
    }));
    pumpMessages (20);
    const auto square = *visual->puckBounds (611);
    ASSERT_EQ (square.getWidth(), 30);
    const auto image = visual->createComponentSnapshot (visual->getLocalBounds(), true, 1.0f);
    const auto colour = juce::Colour (0xff4080c0);

    const auto nearBottom = image.getPixelAt (square.getCentreX(), square.getBottom() - 3);
    EXPECT_LT (channelSum (nearBottom), channelSum (colour) * 70 / 100)
        << nearBottom.toDisplayString (true) << " against " << colour.darker (0.32f).toDisplayString (true);
    // The upper part of the body keeps the gradient's light side.
    const auto nearTop = image.getPixelAt (square.getCentreX(), square.getY() + 6);
    EXPECT_GT (channelSum (nearTop), channelSum (colour) * 90 / 100) << nearTop.toDisplayString (true);
}

// A track that is heard leaves a ghost trail where its measured level and
// balance went; muted, the same trail is drawn at 0.4 of its strength.
TEST_F (VisualMixerPuckPaint, AMutedTracksGhostTrailIsFainter)
{
    ASSERT_TRUE (openWindow (playingProject));
    engine.prepareToPlay (48000.0, 480);
    auto& tabs = shell->getBottomTabs();
    tabs.setCurrentTabIndex (tabs.indexOfTab ("Visual Mixer"));
    VisualMixerPanel* visual = nullptr;
    ASSERT_TRUE (pumpMessagesUntil ([&] {
        visual = findVisualMixer (*shell);
        return visual != nullptr && visual->isShowing() && visual->puckBounds (812).has_value();
    }));
    ASSERT_TRUE (visual->areGhostsShown());
    if (visual->isPanEnergyShown())
    {
        const auto chip = visual->panEnergyChipBounds().getCentre().toFloat();
        visual->mouseDown (VirodadTest::mouseEventOn (*visual, chip));
        visual->mouseUp (VirodadTest::mouseEventOn (*visual, chip));
    }
    ASSERT_FALSE (visual->isPanEnergyShown());
    pumpMessages (5);
    const auto silent = visual->createComponentSnapshot (visual->getLocalBounds(), true, 1.0f);

    // A held note while the track is panned from left to right, the window's clock running.
    auto& store = shell->getStore();
    shell->executeControlCommand ("midi.noteOn", juce::JSON::parse (R"({"note": 48, "velocity": 120, "trackIndex": 0})"));
    juce::AudioBuffer<float> buffer (2, 480);
    juce::MidiBuffer midi;
    const TrackGhostTrail* ghost = nullptr;
    ASSERT_TRUE (pumpMessagesUntil ([&] { return (ghost = visual->getLevelGhosts().find (0)) != nullptr; }));
    // One step of the pan a step of the trail's history (the panel's tick), blocks rendered meanwhile.
    for (int step = 0; step <= 40; ++step)
    {
        store.dispatch (VirodadStore::SetTrackPanAction{0, -1.0f + (float) step / 20.0f, {}});
        const int index = ghost->historyIndex;
        ASSERT_TRUE (pumpMessagesUntil ([&] {
            buffer.clear();
            engine.processBlock (buffer, midi);
            return ghost->historyIndex != index;
        }, 3000));
    }
    ASSERT_TRUE (ghost->active) << "the note is heard";
    const auto heard = visual->createComponentSnapshot (visual->getLocalBounds(), true, 1.0f);
    store.dispatch (VirodadStore::SetTrackMuteAction{0, true, {}});
    const auto muted = visual->createComponentSnapshot (visual->getLocalBounds(), true, 1.0f);

    if (const auto shots = juce::SystemStats::getEnvironmentVariable ("VIRODAD_SHOT_DIR", {}); shots.isNotEmpty())
        for (auto [name, image] : {std::pair{"ghost-heard.png", &heard}, std::pair{"ghost-muted.png", &muted}})
        {
            juce::FileOutputStream out (juce::File (shots).getChildFile (name));
            out.setPosition (0);
            out.truncate();
            juce::PNGImageFormat().writeImageToStream (*image, out);
        }
    // The trail's left part: far from the puck, which now sits at the right.
    const auto plot = visual->plotBounds();
    float trail = 0.0f, faint = 0.0f;
    int pixels = 0;
    for (int y = plot.getY(); y < plot.getBottom(); ++y)
        for (int x = plot.getX() + plot.getWidth() / 20; x < plot.getX() + plot.getWidth() * 3 / 10; ++x)
        {
            auto difference = [&] (const juce::Image& image) {
                const auto a = image.getPixelAt (x, y), b = silent.getPixelAt (x, y);
                return (float) (std::abs (a.getRed() - b.getRed()) + std::abs (a.getGreen() - b.getGreen())
                                + std::abs (a.getBlue() - b.getBlue()));
            };
            const float d = difference (heard);
            if (d < 12.0f)
                continue;
            ++pixels;
            trail += d;
            faint += difference (muted);
        }
    ASSERT_GT (pixels, 20) << "a trail on the left of the plot";
    EXPECT_NEAR (faint / trail, 0.4f, 0.08f) << pixels << " trail pixels";
}
} // namespace
