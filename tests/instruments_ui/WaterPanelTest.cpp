/*
 * Checks the water instrument's panel against a real engine: controls write the engine's values,
 * presses reach the water surface through its queues, and the picture follows the heights and
 * walls. Presses and wall points only wait in a queue until consumeRequestsAndQueues() applies
 * them. Heights and walls then appear in the picture after publishSnapshot() on the engine and
 * tickNow() on the panel, so the tests keep that order. The tests play the engine's part
 * themselves by consuming and publishing at fixed points, which makes the pixels repeatable.
 */
#include "instrumentpanels/water/WaterInstrumentComponent.h"

#include "PanelTestSupport.h"
#include "support/GoldenImages.h"
#include "support/MouseEvents.h"
#include "theme/ThemePalette.h"
#include "theme/ThemedDrawing.h"

#include <gtest/gtest.h>

using PanelTest::paint;

namespace
{
struct BoundWater
{
    BoundWater()
    {
        // Several tests compare exact colours with the palette's accent, so the default palette
        // has to be in place before the panel is built.
        ThemePalette::resetToDefaultsForTesting();
        panel = std::make_unique<WaterInstrumentComponent>();
        panel->setSize (WaterInstrumentComponent::panelWidth, 300);
        panel->onParametersChanged = [this] { ++notifications; };
        panel->bindEngine (&engine);
    }
    // The press as the panel's mouse handlers see it, at a view-square fraction.
    void press (float fx, float fy, bool right = false, bool drag = false)
    {
        // Fractions are scaled to the view square and offset by its corner, so 0 is the left or
        // top edge and 1 is the first position past the right or bottom edge.
        const auto v = panel->getViewSquare().toFloat();
        const juce::Point<float> at (v.getX() + fx * v.getWidth(), v.getY() + fy * v.getHeight());
        const auto mods = right ? juce::ModifierKeys::rightButtonModifier : juce::ModifierKeys::leftButtonModifier;
        const auto e = VirodadTest::mouseEventOn (*panel, at, mods);
        if (drag)
            panel->mouseDrag (e);
        else
            panel->mouseDown (e);
    }
    // The engine stands before the panel so that it is destroyed after it.
    WaterInstrumentEngine engine;
    std::unique_ptr<WaterInstrumentComponent> panel;
    int notifications = 0;
};

// The water image has one pixel for each cell of the 128 by 128 surface, so cell coordinates serve
// as pixel coordinates without scaling.
juce::Colour pixelOfCell (const juce::Image& image, int x, int y)
{
    return image.getPixelAt (x, y);
}
} // namespace

TEST (WaterPanel, TheDropModeShowsTheRateOnlyForScatteredDrops)
{
    BoundWater b;
    // The engine stores the combo box id itself, with no shift to a zero-based value. Mode 1 hides
    // the rate and its label, modes 2 and 3 show them.
    const std::pair<int, bool> modes[] = {{1, false}, {2, true}, {3, true}};
    for (const auto& [id, shown] : modes)
    {
        b.panel->dropMode.setSelectedId (id, juce::sendNotificationSync);
        EXPECT_EQ (b.engine.dropMode.load(), id);
        EXPECT_EQ (b.panel->rate.isVisible(), shown) << id;
        EXPECT_EQ (b.panel->rateLabel.isVisible(), shown);
    }
    auto state = b.engine.getState();
    state.getDynamicObject()->setProperty ("dropMode", 0);
    b.engine.setState (state);
    // Stored directly as well, so the engine holds 0 whatever setState() made of it. The panel
    // must then fall back to id 1 and hide the rate.
    b.engine.dropMode.store (0);
    b.panel->refreshFromEngine();
    EXPECT_EQ (b.panel->dropMode.getSelectedId(), 1);
    EXPECT_FALSE (b.panel->rate.isVisible());
}

TEST (WaterPanel, KnobsSwitchesAndTheFaderWriteTheEngineAndReport)
{
    BoundWater b;
    // One voice has nothing to spread, so the knob is disabled and it and its label fade to 0.4;
    // three voices bring it back to full.
    b.panel->voices.setValue (1.0, juce::sendNotificationSync);
    EXPECT_FALSE (b.panel->spread.isEnabled());
    EXPECT_FLOAT_EQ (b.panel->spread.getAlpha(), 0.4f);
    EXPECT_FLOAT_EQ (b.panel->spreadLabel.getAlpha(), 0.4f);
    b.panel->voices.setValue (3.0, juce::sendNotificationSync);
    EXPECT_EQ (b.engine.unisonVoices.load(), 3);
    EXPECT_TRUE (b.panel->spread.isEnabled());
    EXPECT_FLOAT_EQ (b.panel->spread.getAlpha(), 1.0f);

    const int before = b.notifications;
    // The click handler is called directly. Bypassing the filter dims the cutoff knob but leaves
    // it usable, unlike the spread knob above, which is disabled.
    b.panel->filterDisplay.title.onClick();
    EXPECT_TRUE (b.engine.filterBypass.load());
    EXPECT_TRUE (Virodad::isControlDimmed (b.panel->cutoff));
    EXPECT_TRUE (b.panel->cutoff.isEnabled());
    b.panel->filterDisplay.title.onClick();
    EXPECT_FALSE (b.engine.filterBypass.load());
    // The count was taken after the voice changes, so the two clicks account for exactly two
    // reports.
    EXPECT_EQ (b.notifications, before + 2);

    // A level below the fader's range is shown at its lower end, -60.
    b.engine.base.volumeDb = -100.0f;
    b.panel->refreshFromEngine();
    EXPECT_DOUBLE_EQ (b.panel->volume.getSlider().getValue(), -60.0);
    // Moves the fader off its lower end first. Setting -80 while it already stood at -60 would be
    // limited to the same value, so there would be no change and no notification to test.
    b.panel->volume.getSlider().setValue (-30.0, juce::sendNotificationSync);
    EXPECT_FLOAT_EQ (b.engine.base.volumeDb, -30.0f);
    b.panel->volume.getSlider().setValue (-80.0, juce::sendNotificationSync);
    EXPECT_FLOAT_EQ (b.engine.base.volumeDb, -60.0f);
    b.panel->tone.setValue (0.2, juce::sendNotificationSync);
    EXPECT_FLOAT_EQ (b.engine.base.tone, 0.2f);
    b.panel->hq.setToggleState (true, juce::sendNotificationSync);
    EXPECT_TRUE (b.engine.upsample.load());
}

TEST (WaterPanel, ControlNamesAreExact)
{
    WaterInstrumentComponent panel;
    // Both spellings of colour lead to the same control. Lookup is case-sensitive, so "Volume"
    // finds nothing, and unknown or empty names give a null pointer.
    const std::pair<const char*, juce::Component*> names[] = {
        {"mode", &panel.dropMode},        {"colour", &panel.colourScheme},  {"color", &panel.colourScheme},
        {"notedrop", &panel.noteDrop},    {"clear", &panel.clear},          {"filter-amount", &panel.filterEnv[4]},
        {"amp-release", &panel.ampEnv[3]}, {"volume", &panel.volume},       {"Volume", nullptr},
        {"visualiser", nullptr},          {"", nullptr}};
    for (const auto& [name, control] : names)
        EXPECT_EQ (panel.findControlByName (name), control) << name;
}

TEST (WaterPanel, PressesDropWaterAndRightDragsDrawWallsThroughTheQueues)
{
    BoundWater b;
    auto& surface = b.engine.getSurface();
    const WaterSurface::Settings settings;
    // Just right of the square: ignored.
    b.press (1.0f, 0.5f);
    // The return value tells whether anything was waiting: false after the ignored press, true
    // once a press has landed in the square. The hint goes away with that first accepted press.
    EXPECT_FALSE (surface.consumeRequestsAndQueues (settings));
    EXPECT_TRUE (b.panel->isHintVisible());
    b.press (0.5f, 0.5f);
    EXPECT_FALSE (b.panel->isHintVisible());
    EXPECT_TRUE (surface.consumeRequestsAndQueues (settings));

    // On 128 cells, 0.25 falls on cell 32 and 0.26 on 33.28, so cell 33. The press and the drag
    // therefore make two neighbouring wall cells in row 32.
    b.press (0.25f, 0.25f, true);
    b.press (0.26f, 0.25f, true, true);
    surface.consumeRequestsAndQueues (settings);
    EXPECT_TRUE (surface.isWall (32, 32));
    EXPECT_TRUE (surface.isWall (33, 32));

    // A full queue loses the rest without a word.
    for (int i = 0; i < WaterSurface::dropQueueLength + 8; ++i)
        b.press (0.5f, 0.5f, false, true);
    // Nothing was consumed during the loop, so the queue is full and the last 8 drags found no
    // room; one more drop is refused. What did fit is still waiting and is consumed below.
    EXPECT_FALSE (surface.queueDrop (0.5f, 0.5f, 1.0f));
    EXPECT_TRUE (surface.consumeRequestsAndQueues (settings));
}

TEST (WaterPanel, TheImageShowsDropsWallsAndTheSchemesDarkLevels)
{
    BoundWater b;
    b.panel->tickNow();
    // Kept for the whole test, so later ticks have to show in this same image.
    const auto& image = b.panel->getWaterImage();
    EXPECT_EQ (pixelOfCell (image, 10, 10).getARGB(), 0xff111111u);
    EXPECT_FALSE (b.panel->clear.isEnabled());

    auto& surface = b.engine.getSurface();
    // Two marks on still water: a raised cell at (64, 64) and a wall at (20, 100), whose queue
    // position is given as cell divided by 128.
    surface.setAt (64, 64, 1.5f);
    surface.queueWallPoint (20.0f / 128.0f, 100.0f / 128.0f);
    surface.consumeRequestsAndQueues ({});
    surface.setAt (20, 100, 1.5f); // a wall hides the height under it
    // The heights were set on the surface directly, so they have to be published before the tick
    // can draw them.
    b.engine.publishSnapshot();
    b.panel->tickNow();
    const auto accent = ThemePalette::instance().accent.primary;
    const auto drop = pixelOfCell (image, 64, 64);
    // A height of 1.5 is blended 191/255, about three quarters, of the way from the background to
    // the accent.
    EXPECT_EQ (drop.getARGB(), juce::Colour (0xff111111).interpolatedWith (accent, 191.0f / 255.0f).getARGB());
    const auto wall = pixelOfCell (image, 20, 100);
    // Brightness is reduced first and saturation second; the expected colour is built in the same
    // two steps so that rounding agrees to the last bit.
    const auto dark = accent.withBrightness (accent.getBrightness() * 0.4f);
    EXPECT_EQ (wall.getARGB(), dark.withSaturation (dark.getSaturation() * 0.7f).getARGB());
    EXPECT_TRUE (b.panel->clear.isEnabled());
    b.panel->clear.onClick();
    // The button turns off at once, before the surface has carried out the request; the wall
    // itself goes only with the next consumption.
    EXPECT_FALSE (b.panel->clear.isEnabled());
    surface.consumeRequestsAndQueues ({});
    EXPECT_FALSE (surface.isWall (20, 100));

    b.panel->colourScheme.setSelectedId (2, juce::sendNotificationSync);
    EXPECT_EQ (b.engine.colourScheme.load(), 2);
    b.panel->tickNow();
    // In scheme 2 still water takes entry 127, the middle of the table, between black at 0 and
    // white at 255.
    EXPECT_EQ (pixelOfCell (image, 10, 10).getARGB(), b.panel->colourTableEntry (127));
    EXPECT_EQ (b.panel->colourTableEntry (0), 0xff000000u);
    EXPECT_EQ (b.panel->colourTableEntry (255), 0xffffffffu);
}

TEST (WaterPanel, StereoZeroDrawsOneUnlabelledWhiteMarkerAndAShortRingOnlyTheBackground)
{
    BoundWater b;
    b.engine.base.stereo = 0.0f;
    b.panel->tickNow();
    const auto image = paint (*b.panel);
    const auto v = b.panel->getViewSquare();
    const float cell = (float) v.getWidth() / 128.0f;
    // Samples the left edge of the marker, 48 cells across and 64 down, converted from cells to
    // panel pixels.
    const int leftEdge = v.getX() + juce::roundToInt (48.0f * cell), rowMid = v.getY() + juce::roundToInt (64.0f * cell);
    const auto marker = image.getPixelAt (leftEdge, rowMid);
    EXPECT_GT (marker.getRed(), 0x30);
    EXPECT_NEAR (marker.getRed(), marker.getBlue(), 4); // white, not the L or R colour

    WaterInstrumentComponent::WaveformPreview preview;
    preview.setSize (120, 46);
    // Three values are too few for a curve, so the preview must look exactly as it does with none.
    // Five values, reaching to 5 and -5, must draw something.
    preview.values = {1.0f, 2.0f, 3.0f};
    const auto few = paint (preview);
    preview.values.clear();
    const auto none = paint (preview);
    EXPECT_EQ (VirodadTest::differingPixels (few, none), 0);
    preview.values = {0.0f, 5.0f, -5.0f, 0.0f, 2.0f};
    EXPECT_GT (VirodadTest::differingPixels (paint (preview), none), 10);
}

TEST (WaterPanel, GoldenImagesFreshAndEdited)
{
    BoundWater b;
    b.panel->tickNow();
    EXPECT_TRUE (VirodadTest::matchesGolden (paint (*b.panel), PanelTest::goldenFile ("waterPanelFresh.png")));
    auto& surface = b.engine.getSurface();
    // Rings around cell (64, 60) with heights of 1.6 * cos (0.8 r): the centre is at 1.6 and the
    // ring at radius 4 close to -1.6, so crests and troughs both appear.
    for (int r = 0; r < 12; ++r)
        for (int a = 0; a < 64; ++a)
        {
            const double angle = a * juce::MathConstants<double>::twoPi / 64.0;
            surface.setAt (64 + (int) std::lround (r * std::cos (angle)), 60 + (int) std::lround (r * std::sin (angle)),
                           (float) std::cos (r * 0.8) * 1.6f);
        }
    for (int i = 0; i < 40; ++i)
        surface.queueWallPoint ((30.0f + (float) i) / 128.0f, 100.0f / 128.0f);
    surface.consumeRequestsAndQueues ({});
    b.engine.publishSnapshot();
    // Hides the hint. The drop it queues comes after the last consumption in this test, so it is
    // not part of the heights published above.
    b.press (0.5f, 0.5f);
    b.panel->voices.setValue (4.0, juce::sendNotificationSync);
    b.panel->ampEnvDisplay.title.onClick();
    b.panel->dropMode.setSelectedId (1, juce::sendNotificationSync);
    b.panel->tickNow();
    const auto edited = paint (*b.panel);
    EXPECT_TRUE (VirodadTest::matchesGolden (edited, PanelTest::goldenFile ("waterPanelEdited.png")));
    if (const auto dir = juce::SystemStats::getEnvironmentVariable ("VIRODAD_SCREENSHOT_DIR", {}); dir.isNotEmpty())
    {
        juce::FileOutputStream out (juce::File (dir).getChildFile ("waterPanel.png"));
        out.setPosition (0);
        out.truncate();
        juce::PNGImageFormat().writeImageToStream (edited, out);
    }
}
