// The visual mixer's pucks as the running window draws them: a project written
// by hand, the Visual Mixer tab shown, the panel's picture read back.

#include "mixer/visual/VisualMixerPanel.h"
#include "shell/ShellTabStrip.h"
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

// One track panned hard left, one hard right at +6 dB, next to the master strip.
constexpr const char* hardPannedProject = R"({
  "version": 1, "projectTitle": "Edges", "global": {"bpm": 120.0, "beatsPerBar": 4, "beatUnit": 4},
  "nextContentId": 9, "nextTrackId": 520,
  "tracks": [
    {"trackId": 507, "index": 0, "type": 1, "name": "Left", "customColor": "3070e0", "volume": 1.0, "pan": -1.0,
     "effectOutputBusTargets": [0], "effectOutputBusSendLevels": [1.0], "contentIds": []},
    {"trackId": 493, "index": 1, "type": 1, "name": "Right", "customColor": "e05020", "volume": 2.0, "pan": 1.0,
     "effectOutputBusTargets": [0], "effectOutputBusSendLevels": [1.0], "contentIds": []}],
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
protected:
    VisualMixerPanel* showVisualMixer (std::initializer_list<juce::int64> trackIds)
    {
        auto& tabs = shell->getBottomTabs();
        tabs.setCurrentTabIndex (tabs.indexOfTab ("Visual Mixer"));
        VisualMixerPanel* visual = nullptr;
        const bool shown = pumpMessagesUntil ([&] {
            visual = findVisualMixer (*shell);
            if (visual == nullptr || !visual->isShowing())
                return false;
            for (const auto id : trackIds)
                if (!visual->puckBounds (id).has_value())
                    return false;
            return true;
        });
        pumpMessages (20);
        return shown ? visual : nullptr;
    }
};

// Is the pixel the track colour's hue (red or blue far above the other two),
// not the master strip's grey or nothing?
bool showsHue (juce::Colour pixel, bool red)
{
    const int a = red ? pixel.getRed() : pixel.getBlue(), b = red ? pixel.getBlue() : pixel.getRed();
    return pixel.getAlpha() == 255 && a > b + 60 && a > pixel.getGreen() + 20;
}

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
// A hard-panned puck is drawn whole inside the plot, its meters and its
// widest glow too, clear of the master strip at the right and of the panel's
// left and top edges; the window's picture shows its body right to its rim.
TEST_F (VisualMixerPuckPaint, HardPannedPucksStayWholeInsideThePlot)
{
    ASSERT_TRUE (openWindow (hardPannedProject));
    auto* visual = showVisualMixer ({507, 493});
    ASSERT_NE (visual, nullptr);
    // Selected, so its glow rings are drawn too.
    const auto right = *visual->puckBounds (493);
    visual->mouseDown (VirodadTest::mouseEventOn (*visual, right.getCentre().toFloat()));
    visual->mouseUp (VirodadTest::mouseEventOn (*visual, right.getCentre().toFloat()));
    ASSERT_TRUE (pumpMessagesUntil ([&] {
        const auto& selected = shell->getStore().getState().editorView.selectedTrackIndices;
        return selected.size() == 1 && selected[0] == 1;
    }));
    pumpMessages (20);

    const auto plot = visual->plotBounds();
    const int stripLeft = visual->getWidth() - VisualMixerPanel::masterStripWidth;
    ASSERT_GT (plot.getWidth(), 200);
    ASSERT_EQ (*visual->puckBounds (493), right);
    const auto left = *visual->puckBounds (507);
    constexpr int meterReach = 9, glow = Virodad::VisualMixer::puckGlowReach;
    EXPECT_LE (right.getRight() + std::max (meterReach, glow), plot.getRight()) << "under the master strip at " << stripLeft;
    EXPECT_GE (right.getY() - glow, plot.getY()) << "the +6 dB puck's glow above the plot";
    EXPECT_GE (left.getX() - std::max (meterReach, glow), plot.getX());

    const auto image = visual->createComponentSnapshot (visual->getLocalBounds(), true, 1.0f);
    if (const auto shots = juce::SystemStats::getEnvironmentVariable ("VIRODAD_SHOT_DIR", {}); shots.isNotEmpty())
    {
        juce::FileOutputStream out (juce::File (shots).getChildFile ("visual-mixer-hard-pans.png"));
        out.setPosition (0);
        out.truncate();
        juce::PNGImageFormat().writeImageToStream (image, out);
    }
    // Just inside each rim the body's own colour.
    EXPECT_TRUE (showsHue (image.getPixelAt (right.getRight() - 3, right.getCentreY()), true))
        << image.getPixelAt (right.getRight() - 3, right.getCentreY()).toDisplayString (true);
    EXPECT_TRUE (showsHue (image.getPixelAt (right.getCentreX(), right.getY() + 4), true))
        << image.getPixelAt (right.getCentreX(), right.getY() + 4).toDisplayString (true);
    EXPECT_TRUE (showsHue (image.getPixelAt (left.getX() + 3, left.getCentreY()), false))
        << image.getPixelAt (left.getX() + 3, left.getCentreY()).toDisplayString (true);
    // The strip keeps its own ground where the puck's glow used to reach under it.
    EXPECT_EQ (image.getPixelAt (stripLeft + 4, right.getCentreY()), juce::Colour (0xff1a1a1a));
}

// Dragging a puck keeps it under the pointer, and the pan and gain it sends
// come from the same mapping the drawing uses: at the plot's edge the puck is
// hard panned with its centre a puck's reach inside.
TEST_F (VisualMixerPuckPaint, ADraggedPuckStaysUnderThePointerUpToTheHardPans)
{
    ASSERT_TRUE (openWindow (hardPannedProject));
    auto* visual = showVisualMixer ({507, 493});
    ASSERT_NE (visual, nullptr);
    auto& store = shell->getStore();
    const auto plot = visual->plotBounds();
    const auto from = visual->puckBounds (493)->getCentre().toFloat();
    auto trackOf = [&] { return store.getState().tracks[1]; };

    struct Row
    {
        juce::Point<float> to;
        float pan, volume; // what the store holds after the drag
        juce::Point<int> centre; // where the puck is drawn then
    };
    const auto field = Virodad::VisualMixer::puckField (plot);
    const juce::Point<float> inside ((float) field.getX() + 0.25f * (float) field.getWidth(),
                                     (float) field.getY() + 0.75f * (float) field.getHeight());
    const Row rows[] = {
        {inside, -0.5f, 0.5f, inside.toInt()},
        // Past the plot's right edge, onto the master strip: hard right, at the field's edge.
        {{(float) plot.getRight() + 30.0f, (float) field.getCentreY()}, 1.0f, 1.0f, {field.getRight(), field.getCentreY()}},
        {{(float) plot.getX(), (float) plot.getBottom()}, -1.0f, 0.0f, {field.getX(), field.getBottom()}},
    };
    auto at = from;
    for (const auto& row : rows)
    {
        SCOPED_TRACE (row.to.toString());
        visual->mouseDown (VirodadTest::mouseEventOn (*visual, at));
        for (int i = 1; i <= 8; ++i)
            visual->mouseDrag (VirodadTest::dragEventOn (*visual, at, at + (row.to - at) * ((float) i / 8.0f)));
        visual->mouseUp (VirodadTest::dragEventOn (*visual, at, row.to));
        ASSERT_TRUE (pumpMessagesUntil ([&] {
            return std::abs (trackOf().pan - row.pan) < 0.01f && std::abs (trackOf().volume - row.volume) < 0.01f;
        })) << trackOf().pan << " " << trackOf().volume;
        pumpMessages (10);
        const auto puck = *visual->puckBounds (493);
        const auto centre = puck.getCentre();
        EXPECT_LE (std::abs (centre.x - row.centre.x), 1) << centre.toString();
        EXPECT_LE (std::abs (centre.y - row.centre.y), 1) << centre.toString();
        EXPECT_TRUE (plot.contains (puck.expanded (Virodad::VisualMixer::puckGlowReach))) << puck.toString();
        at = centre.toFloat();
    }
}

// The visual mixer opens with its pan energy curve on; a right click on empty
// plot space opens the view menu (the plot's only way into the room view) and
// changes nothing by itself.
TEST_F (VisualMixerPuckPaint, OpensWithPanEnergyAndARightClickOnEmptySpaceOnlyOpensTheViewMenu)
{
    ASSERT_TRUE (openWindow (project));
    auto* visual = showVisualMixer ({611});
    ASSERT_NE (visual, nullptr);
    EXPECT_TRUE (visual->isPanEnergyShown());

    const auto before = shell->getStore().getState();
    const auto undo = shell->getStore().getUndoCount();
    const auto puck = *visual->puckBounds (611);
    const auto plot = visual->plotBounds();
    // Empty space: the middle of the plot's right half, clear of the puck on the left.
    const juce::Point<float> empty ((float) plot.getX() + 0.75f * (float) plot.getWidth(), (float) plot.getCentreY());
    ASSERT_FALSE (puck.expanded (20).toFloat().contains (empty));
    const auto right = juce::ModifierKeys (juce::ModifierKeys::rightButtonModifier);
    visual->mouseDown (VirodadTest::mouseEventOn (*visual, empty, right));
    visual->mouseUp (VirodadTest::mouseEventOn (*visual, empty, right));
    pumpMessages (5);
    EXPECT_TRUE (juce::PopupMenu::dismissAllActiveMenus()) << "the view menu opened";
    pumpMessages (5);
    EXPECT_EQ (visual->getCameraMode(), 0);
    EXPECT_EQ (shell->getStore().getUndoCount(), undo);
    EXPECT_EQ (shell->getStore().getState().editorView.selectedTrackIndices, before.editorView.selectedTrackIndices);
}
} // namespace
