/*
 * Tests the visualizer panel with its canvas, oscilloscope, backdrop and pause overlay by
 * operating its controls and reading back state, layout, counters and painted pixels. Most tests
 * write a signal straight into the canvas's copies; others bind a real processor. Painting is what
 * moves the canvas on: it freezes field rows, smooths curves and builds the kept pictures. The
 * number and order of paints, and the time the replaced clock gives at each, are therefore part of
 * what is tested.
 */
#include "effecteditors/VisualizerInternalEffect.h"
#include "theme/ResourceImages.h"
#include "effects/processors/VisualizerEffectProcessor.h"
#include "widgets/ThemedButtons.h"
#include "widgets/ThemedComboBox.h"

#include "Screenshots.h"
#include "support/DesktopWindows.h"
#include "support/GoldenImages.h"
#include "support/MouseEvents.h"
#include "theme/CustomLookAndFeel.h"
#include "theme/ThemePalette.h"

#include <gtest/gtest.h>

#include <cmath>

namespace
{
// Gives each test a new panel and records the states it publishes. The panel is a member, so it is
// constructed before SetUp runs; what its constructor needs cannot be prepared there.
class VisualizerEditor : public ::testing::Test
{
protected:
    void SetUp() override
    {
        VirodadTest::prepareDesktopForWindows();
        ThemePalette::resetToDefaultsForTesting();
        panel.onStateChanged = [this] (const juce::var& v) {
            ++published;
            last = v;
        };
    }
    VisualizerInternalEffect panel;
    int published = 0;
    juce::var last;
};

// A stereo test signal: a low sine on the left, a faster one on the right, with spectra and rows to match.
void fillTestSignal (VisualizerCanvas& c)
{
    // A reference to the canvas's own data, so the signal is in place without a processor or an
    // audio block.
    auto& d = c.copies();
    for (int i = 0; i < VisualizerCanvas::scopeSize; ++i)
    {
        // The left sine repeats about every 314 samples and the right about every 126, with
        // another level and phase, so swapped or merged channels would look different.
        d.left[(size_t) i] = 0.6f * std::sin ((float) i * 0.02f);
        d.right[(size_t) i] = 0.4f * std::sin ((float) i * 0.05f + 1.0f);
    }
    for (int b = 0; b < VisualizerCanvas::numBins; ++b)
    {
        // Both spectra fall smoothly with the bin: the left starts at 0.5 and is down to 0.25 at
        // bin 20, where the right has 0.1875.
        d.spectrumLeft[(size_t) b] = 0.5f / (1.0f + (float) b * 0.05f);
        d.spectrumRight[(size_t) b] = 0.3f / (1.0f + (float) b * 0.03f);
    }
    // The history: a peak that climbs from frame to frame, the newest frame next to the write position.
    d.frames = VisualizerCanvas::historyFrames, d.bins = VisualizerCanvas::numBins;
    // One flat array, frame after frame: bin b of frame f is at f * bins + b.
    d.history.assign ((size_t) d.frames * (size_t) d.bins, 0.0f);
    d.historyWrite = 40;
    // The peak of frame f lies at bin 4 + 3 f, so bin 34 for frame 10, and falls by a factor of e
    // every 12 bins. The 0.001 added keeps every cell above zero.
    for (int f = 0; f < d.frames; ++f)
        for (int b = 0; b < d.bins; ++b)
            d.history[(size_t) (f * d.bins + b)] = 0.3f * std::exp (-std::abs ((float) b - 4.0f - 3.0f * (float) f) / 12.0f) + 0.001f;
    // A changed generation is what marks the data as a new frame; the spectrogram remembers the
    // one it drew last.
    ++d.generation;
    d.peakLeft = 0.7f, d.peakRight = 0.5f, d.rmsLeft = 0.4f, d.rmsRight = 0.3f;
    d.valid = true;
}

TEST_F (VisualizerEditor, ButtonsFromThreeHundredAndLongLabelsFromThreeSixty)
{
    struct Case
    {
        int width;
        bool buttons;
        const char* spectrumLabel;
    };
    // Each threshold is tried on both sides. At 299 the buttons are hidden in favour of the box,
    // yet keep their short labels.
    for (const auto& c : {Case{300, true, "SPC"}, Case{299, false, "SPC"}, Case{360, true, "SPEC"}, Case{359, true, "SPC"}})
    {
        panel.setBounds (0, 0, c.width, 320);
        EXPECT_EQ (panel.modeButton (1).isVisible(), c.buttons) << c.width;
        EXPECT_EQ (panel.modeBox().isVisible(), !c.buttons) << c.width;
        EXPECT_EQ (panel.modeButton (1).getButtonText(), c.spectrumLabel) << c.width;
    }
    panel.setBounds (0, 0, 360, 320);
    EXPECT_EQ (panel.modeButton (2).getButtonText(), "GRAM");
    EXPECT_EQ (panel.modeButton (4).getButtonText(), "SCOPE");
    panel.setBounds (0, 0, 359, 320);
    EXPECT_EQ (panel.modeButton (4).getButtonText(), "OSC");
}

// The mode box and the mono switch are the device panels' themed controls; the
// selectors stand 20 px high 2 px into their 24 px row, 4 px below the content's top.
TEST_F (VisualizerEditor, TheSelectorsAreThemedAndStandTwoPixelsIntoTheirRow)
{
    EXPECT_NE (dynamic_cast<Virodad::ThemedControls::ComboBox*> (&panel.modeBox()), nullptr);
    auto* mono = dynamic_cast<Virodad::ThemedControls::ToggleButton*> (&panel.monoToggle());
    ASSERT_NE (mono, nullptr);
    EXPECT_EQ (&mono->getLookAndFeel(), &Virodad::ThemedControls::InstrumentButtonLF::instance());
    EXPECT_EQ (mono->getButtonText(), "Mono");

    // One width on each side of the 300 px threshold, so the buttons and the box that replaces
    // them are both measured.
    for (const int width : {400, 299})
    {
        panel.setBounds (0, 0, width, 320);
        // The display starts 2 + 24 + 2 + 22 + 2 px below the content's top, the mono switch 2 + 24 + 2.
        const int contentTop = panel.canvas.getY() - 52;
        const auto selector = width >= 300 ? panel.modeButton (4).getBounds() : panel.modeBox().getBounds();
        // The 4 px are the 2 px above the row plus the 2 px the selector stands into it.
        EXPECT_EQ (selector.getY(), contentTop + 4) << width;
        EXPECT_EQ (selector.getHeight(), 20) << width;
        EXPECT_EQ (panel.monoToggle().getY(), contentTop + 28) << width;
    }

    // triggerClick only posts a message, so the message loop has to run before the toggle and the
    // published state have changed.
    panel.monoToggle().triggerClick();
    juce::MessageManager::getInstance()->runDispatchLoopUntil (20);
    EXPECT_TRUE (panel.monoToggle().getToggleState());
    EXPECT_EQ ((int) last["channelMode"], 1);
    // Without a notification argument the box reports its change asynchronously, hence the loop
    // here too. ID 2 is display mode 1, as the IDs start at 1.
    panel.modeBox().setSelectedId (2);
    juce::MessageManager::getInstance()->runDispatchLoopUntil (20);
    EXPECT_EQ ((int) last["displayMode"], 1);
}

// The six mode buttons are one radio group drawn in the device panels' button
// look: the chosen one filled with the accent, the others in the plain face.
TEST_F (VisualizerEditor, ModeButtonsAreOneRadioGroupInTheDevicePanelLook)
{
    panel.setBounds (0, 0, 400, 320);
    for (int m = 0; m < 6; ++m)
    {
        // Buttons with the same non-zero group ID under one parent switch each other off, which
        // the click on mode 0 below relies on.
        EXPECT_EQ (panel.modeButton (m).getRadioGroupId(), 1) << m;
        EXPECT_EQ (&panel.modeButton (m).getLookAndFeel(), &Virodad::ThemedControls::InstrumentButtonLF::instance()) << m;
    }
    panel.modeButton (0).triggerClick();
    juce::MessageManager::getInstance()->runDispatchLoopUntil (20);
    for (int m = 0; m < 6; ++m)
        EXPECT_EQ (panel.modeButton (m).getToggleState(), m == 0) << m;
    EXPECT_EQ ((int) last["displayMode"], 0);

    // One image serves both the saved shot and the samples, so the shot shows exactly the pixels
    // that were tested.
    const auto image = EditorTest::paintOf (panel);
    EditorTest::saveShot (image, "visualizer_mode_buttons");
    // Sampled just inside each button's left edge, clear of its text.
    const auto inside = [&image, this] (int mode)
    {
        // The image has the panel's coordinates, hence the bounds in the parent and not the
        // button's local ones.
        const auto b = panel.modeButton (mode).getBoundsInParent();
        return image.getPixelAt (b.getX() + 4, b.getCentreY());
    };
    const auto accent = ThemePalette::instance().accent.primary;
    // The sum of the three channel differences, from 0 for equal colours to 765 for black against
    // white.
    const auto distance = [] (juce::Colour a, juce::Colour b)
    { return std::abs (a.getRed() - b.getRed()) + std::abs (a.getGreen() - b.getGreen()) + std::abs (a.getBlue() - b.getBlue()); };
    // The limit of 100 leaves room for shading in the button's face. The plain button is then
    // measured against the chosen one, so the check does not rest on an exact face colour.
    EXPECT_LT (distance (inside (0), accent), 100) << "the chosen mode is filled with the accent";
    EXPECT_GT (distance (inside (4), accent), distance (inside (0), accent) + 150) << "the others are not";
}

TEST_F (VisualizerEditor, SizeModeAndTheGrip)
{
    // The panel is 210 px wide plus the extra width. Size mode 2 alone brings 390 extra, making
    // 600; a stored extra width goes before the size mode, so 50 gives 260.
    panel.setState (juce::JSON::parse (R"({"sizeMode": 2})"));
    EXPECT_EQ ((int) panel.getState()["extraWidth"], 390);
    EXPECT_EQ (panel.getWidth(), 600);
    panel.setState (juce::JSON::parse (R"({"sizeMode": 2, "extraWidth": 50})"));
    EXPECT_EQ (panel.getWidth(), 260);
    EXPECT_EQ (published, 0);
    // The grip is pressed before it is dragged, as with a real mouse. Both drags overshoot on
    // purpose and show the limits: 210 with no extra width and 810 with 600 extra.
    panel.resizeHandle.mouseDown (VirodadTest::mouseEventOn (panel.resizeHandle, {2.0f, 2.0f}, juce::ModifierKeys::leftButtonModifier));
    panel.resizeHandle.onDrag (-500);
    EXPECT_EQ (panel.getWidth(), 210);
    panel.resizeHandle.onDrag (2000);
    EXPECT_EQ (panel.getWidth(), 810);
    const int before = published;
    panel.resizeHandle.onDrag (2000); // the same width again reports nothing
    EXPECT_EQ (published, before);
    // A double click goes to 400 px and reports once. The second one finds that width already set
    // and reports nothing, the same rule as for a repeated drag.
    panel.resizeHandle.mouseDoubleClick (VirodadTest::mouseEventOn (panel.resizeHandle, {2.0f, 2.0f}, juce::ModifierKeys::leftButtonModifier, 2));
    EXPECT_EQ (panel.getWidth(), 400);
    EXPECT_EQ (published, before + 1);
    panel.resizeHandle.mouseDoubleClick (VirodadTest::mouseEventOn (panel.resizeHandle, {2.0f, 2.0f}, juce::ModifierKeys::leftButtonModifier, 2));
    EXPECT_EQ (published, before + 1);
}

TEST_F (VisualizerEditor, SpectrogramDisablesMonoAndClicksPause)
{
    panel.setBounds (0, 0, 400, 320);
    // Calling onClick directly takes effect at once, so no message loop is needed as it is after
    // triggerClick.
    panel.modeButton (2).onClick();
    EXPECT_EQ ((int) last["displayMode"], 2);
    // The switch is greyed in this mode and its tooltip gives the reason; leaving the mode must
    // bring it back.
    EXPECT_FALSE (panel.monoToggle().isEnabled());
    EXPECT_TRUE (panel.monoToggle().getTooltip().startsWith ("The spectrogram always"));
    panel.modeButton (0).onClick();
    EXPECT_TRUE (panel.monoToggle().isEnabled());
    EXPECT_FALSE (panel.canvas.isPaused());
    // On the canvas the press itself toggles the pause, so two presses pause and resume.
    panel.canvas.mouseDown (VirodadTest::mouseEventOn (panel.canvas, {10.0f, 10.0f}, juce::ModifierKeys::leftButtonModifier));
    EXPECT_TRUE (panel.canvas.isPaused());
    const int before = published;
    panel.canvas.mouseDown (VirodadTest::mouseEventOn (panel.canvas, {10.0f, 10.0f}, juce::ModifierKeys::leftButtonModifier));
    EXPECT_FALSE (panel.canvas.isPaused());
    EXPECT_EQ (published, before); // pausing is not state
}

TEST_F (VisualizerEditor, ResetFromAModeButtonSelectsScopeAndMonoReachesTheProcessor)
{
    panel.setBounds (0, 0, 400, 320);
    VisualizerEffectProcessor processor;
    processor.prepareToPlay (48000.0, 256);
    panel.setBoundProcessor (&processor);
    // Leaves the default mode first, so the reset below has something to change.
    panel.modeButton (1).onClick();
    ASSERT_EQ ((int) last["displayMode"], 1);
    auto* option = dynamic_cast<Virodad::ThemedControls::OptionButton*> (&panel.modeButton (0));
    ASSERT_NE (option, nullptr) << "the mode buttons carry the mapped-control menu";
    ASSERT_TRUE (option->onReset);
    const int before = published;
    // The reset moves the buttons and the box as well, yet must publish one state only, not one
    // for each control it updates.
    option->onReset();
    EXPECT_EQ (published, before + 1);
    EXPECT_EQ ((int) last["displayMode"], 4);
    for (int m = 0; m < 6; ++m)
        EXPECT_EQ (panel.modeButton (m).getToggleState(), m == 4) << m;
    // Mode 4 is ID 5 in the box.
    EXPECT_EQ (panel.modeBox().getSelectedId(), 5);

    // The mono switch is written into the processor at once, not only with the next state.
    EXPECT_FALSE (processor.isMonoSum());
    panel.monoToggle().setToggleState (true, juce::sendNotificationSync);
    EXPECT_EQ ((int) last["channelMode"], 1);
    EXPECT_TRUE (processor.isMonoSum());
    panel.monoToggle().setToggleState (false, juce::sendNotificationSync);
    EXPECT_FALSE (processor.isMonoSum());
    // The processor is a local and is destroyed before the fixture's panel, so the panel has to
    // let go of it first.
    panel.setBoundProcessor (nullptr);
}

TEST_F (VisualizerEditor, TheFieldFreezesARowEvery120MsAndStartsEmpty)
{
    panel.setBounds (0, 0, 400, 320);
    panel.modeButton (5).onClick();
    fillTestSignal (panel.canvas);
    double now = 5000.0;
    // The canvas reads its time from this variable, so the 120 ms pass only when the test adds to
    // it. The lambda refers to a local: the canvas may be painted only while the test body runs.
    panel.canvas.nowMs = [&now] { return now; };
    // Rows and points are laid out on painting, so the sizes below can be read only after this.
    EditorTest::paintOf (panel.canvas);
    const auto area = panel.canvas.getLocalBounds().reduced (2);
    // A row for every 4 px of height, within 18 to 40, and a segment for every 3 px of width,
    // within 80 to 180. One point more than segments is needed: 396 px give 132 segments and 133
    // points.
    const int rows = juce::jlimit (18, 40, area.getHeight() / 4), points = juce::jlimit (80, 180, area.getWidth() / 3) + 1;
    ASSERT_EQ (panel.canvas.getFieldRows(), rows);
    ASSERT_EQ (panel.canvas.getFieldPoints(), points);
    const int mid = points / 2;
    EXPECT_NE (panel.canvas.fieldValue (rows - 1, mid), 0.0f) << "the nearest row is live";
    // Rows not yet frozen hold exactly 0, so a plain comparison is enough.
    EXPECT_EQ (panel.canvas.fieldValue (rows - 2, mid), 0.0f);
    now += 50.0;
    EditorTest::paintOf (panel.canvas);
    EXPECT_EQ (panel.canvas.fieldValue (rows - 2, mid), 0.0f) << "no shift within 120 ms";
    // Now 130 ms after the first paint, past the 120: this paint moves a row back before it draws
    // the live one.
    now += 80.0;
    EditorTest::paintOf (panel.canvas);
    EXPECT_NE (panel.canvas.fieldValue (rows - 2, mid), 0.0f) << "a row frozen after 120 ms";
    // Left and back again: the history starts flat.
    panel.modeButton (0).onClick();
    panel.modeButton (5).onClick();
    // Changing the mode drops the rows, and new ones are made only by the next paint, so the count
    // is 0 in between.
    EXPECT_EQ (panel.canvas.getFieldRows(), 0);
    // The row values: tanh (1.8 (mid + side)) with side = 0.35 (l - r).
    const auto& d = panel.canvas.copies();
    EditorTest::paintOf (panel.canvas);
    // Spreads the points evenly over the samples, starting from the write position and wrapping at
    // the end. With 133 points mid is 66, and 66 / 132 lands halfway through them.
    const int k = ((int) std::floor ((double) mid / (points - 1) * (VisualizerCanvas::scopeSize - 1)) + d.write) % VisualizerCanvas::scopeSize;
    const float l = d.left[(size_t) k], r = d.right[(size_t) k];
    // With l = 0.6 and r = 0.4 this is tanh (1.8 * (0.5 + 0.07)), about 0.77; tanh keeps loud
    // signals within -1 to 1.
    EXPECT_NEAR (panel.canvas.fieldValue (rows - 1, mid), std::tanh (1.8f * (0.5f * (l + r) + 0.35f * (l - r))), 1.0e-5f);
}

// Between freezes only the live row is drawn anew over the picture of the frozen ones.
TEST_F (VisualizerEditor, TheFieldRedrawsItsFrozenRowsOnlyWhenOneFreezes)
{
    panel.setBounds (0, 0, 400, 320);
    panel.modeButton (5).onClick();
    fillTestSignal (panel.canvas);
    double now = 5000.0;
    panel.canvas.nowMs = [&now] { return now; };
    auto& c = panel.canvas;
    const auto first = EditorTest::paintOf (c);
    // Taken after the first paint, which builds the picture, so only later builds are counted.
    const int built = c.getFieldPictureBuilds();
    struct Step
    {
        double ms;
        int write;
        int moreBuilds;
        const char* why;
    };
    int builds = built;
    juce::Image previous = first;
    // The steps add up from the first paint at 5000: 33, 66, then 130 ms, which passes the 120 and
    // freezes a row. The count starts again there, so the last step is only 33 ms in.
    for (const auto& step : {Step{33.0, 300, 0, "the live row moves, nothing freezes"}, Step{33.0, 600, 0, "66 ms after the freeze"},
                             Step{64.0, 900, 1, "130 ms: a row froze"}, Step{33.0, 1200, 0, "after that freeze"}})
    {
        now += step.ms;
        // Another write position shifts the samples under the live row, so its shape must change
        // even when no row freezes.
        c.copies().write = step.write;
        const auto image = EditorTest::paintOf (c);
        builds += step.moreBuilds;
        EXPECT_EQ (c.getFieldPictureBuilds(), builds) << step.why;
        EXPECT_GT (VirodadTest::differingPixels (image, previous), 0) << step.why << ": the live row is drawn every frame";
        previous = image;
    }
    {
        // The picture drawn ahead, a third a frame, against one drawn whole: the same rows in the same
        // places. A second apart, the ripple's phase is the same for both.
        now += 130.0;
        EditorTest::paintOf (c);
        // The clock stands still here, so these paints freeze nothing; they give the next picture
        // its three thirds.
        for (int i = 0; i < 3; ++i)
            EditorTest::paintOf (c);
        now += 1000.0;
        const auto ahead = EditorTest::paintOf (c);
        // The reset makes the canvas give up its kept picture, so the next paint, at the same
        // time, has to draw it in one go.
        ThemePalette::resetToDefaultsForTesting();
        const auto whole = EditorTest::paintOf (c);
        // Two freezes, at 130 ms and a second later, and the palette reset raise the count by
        // three.
        builds += 3;
        EXPECT_EQ (c.getFieldPictureBuilds(), builds);
        EXPECT_EQ (VirodadTest::differingPixels (ahead, whole), 0);
    }
    c.setPaused (true);
    // Pausing costs one build, because the picture is drawn again with the ripple at rest; after
    // that time may pass without another.
    EditorTest::paintOf (c);
    EXPECT_EQ (c.getFieldPictureBuilds(), builds + 1) << "pause stops the ripple";
    now += 500.0;
    EditorTest::paintOf (c);
    EXPECT_EQ (c.getFieldPictureBuilds(), builds + 1) << "no freezes while paused";
    panel.setBounds (0, 0, 420, 320);
    // The pause holds back freezes but not a new size: the old picture would no longer fit.
    EditorTest::paintOf (c);
    EXPECT_EQ (c.getFieldPictureBuilds(), builds + 2) << "a new size";
}

TEST_F (VisualizerEditor, MeterReadoutsAndTheirTextCache)
{
    panel.setBounds (0, 0, 400, 320);
    panel.modeButton (3).onClick();
    fillTestSignal (panel.canvas);
    auto& d = panel.canvas.copies();
    // Turns decibels into the linear peak the canvas expects: -12.34 dB is about 0.242.
    d.peakLeft = std::pow (10.0f, -12.34f / 20.0f);
    // This is -100 dB, far below the meter's lower end.
    d.peakRight = 1.0e-5f;
    EditorTest::paintOf (panel.canvas);
    EXPECT_EQ (panel.canvas.getMeterText (0), "-12.3 dB");
    EXPECT_EQ (panel.canvas.getMeterText (1), "-60.0 dB") << "below -60 dB the read-out stops at -60.0";
    // The text is made again only when the shown tenth changes: -12.34 and -12.32 both read -12.3.
    const int builds = panel.canvas.getMeterTextBuilds();
    d.peakLeft = std::pow (10.0f, -12.32f / 20.0f); // the same tenth
    EditorTest::paintOf (panel.canvas);
    EXPECT_EQ (panel.canvas.getMeterTextBuilds(), builds);
    d.peakLeft = 1.0f;
    EditorTest::paintOf (panel.canvas);
    // Full scale reads 0.0 without a minus sign, and only the left text is built, as the right
    // peak has not moved.
    EXPECT_EQ (panel.canvas.getMeterText (0), "0.0 dB");
    EXPECT_EQ (panel.canvas.getMeterTextBuilds(), builds + 1);
    // Mono: one "M" meter of the louder peak.
    panel.monoToggle().setToggleState (true, juce::sendNotificationSync);
    EditorTest::paintOf (panel.canvas);
    // Index 2 is the mono meter. The peaks are 1.0 and 0.00001, and the louder one gives 0 dB.
    EXPECT_EQ (panel.canvas.getMeterText (2), "0.0 dB");
}

// Pixels of a colour's hue (anti-aliased lines included) in an area of an image.
int countNear (const juce::Image& image, juce::Rectangle<int> area, juce::Colour c)
{
    int n = 0;
    for (int y = area.getY(); y < area.getBottom(); ++y)
        for (int x = area.getX(); x < area.getRight(); ++x)
        {
            const auto p = image.getPixelAt (x, y);
            // Hue runs in a circle from 0 to 1, so the shorter way round counts: 0.98 and 0.01 are
            // 0.03 apart, not 0.97. Greys have no useful hue and are left out by their saturation.
            const float dh = std::abs (p.getHue() - c.getHue());
            if (p.getSaturation() > 0.35f && juce::jmin (dh, 1.0f - dh) < 0.04f)
                ++n;
        }
    return n;
}

// Bright pixels in an area.
int countWhite (const juce::Image& image, juce::Rectangle<int> area)
{
    int n = 0;
    for (int y = area.getY(); y < area.getBottom(); ++y)
        for (int x = area.getX(); x < area.getRight(); ++x)
            n += image.getPixelAt (x, y).getBrightness() > 0.8f ? 1 : 0;
    return n;
}

TEST_F (VisualizerEditor, ScopeModeDrawsTheBoundProcessorsTraceOverItsBackdrop)
{
    // A local that the fixture's panel outlives, so the panel must be taken off it again before
    // the test ends.
    CustomLookAndFeel look;
    panel.setLookAndFeel (&look);
    panel.setBounds (0, 0, 400, 320);
    // The oscilloscope exists only while a processor is bound; without one the canvas takes its
    // place.
    EXPECT_EQ (panel.getScope(), nullptr);
    EXPECT_TRUE (panel.canvas.isVisible()) << "no processor: the canvas shows \"No signal\"";
    VisualizerEffectProcessor processor;
    processor.prepareToPlay (48000.0, 512);
    panel.setProcessor (&processor);
    auto* scope = panel.getScope();
    ASSERT_NE (scope, nullptr);
    EXPECT_EQ (scope->getSamplesPerPixel(), 4);
    // With a zoom of 0.8 a full-scale sample reaches 0.4 of the height to either side of the
    // centre. That is why the +1 and -1 lines are looked for at 0.1 and 0.9 of the height.
    EXPECT_FLOAT_EQ (scope->getVerticalZoom(), 0.8f);
    EXPECT_TRUE (scope->isVisible());
    EXPECT_TRUE (panel.backdrop.isVisible());
    EXPECT_FALSE (panel.canvas.isVisible());
    const auto area = panel.backdrop.getBounds();
    // The trace is inset 20 px on the left and 2 px on the other sides, so a backdrop 300 px wide
    // leaves 278 for it.
    EXPECT_EQ (scope->getBounds(), juce::Rectangle<int> (area.getX() + 20, area.getY() + 2, area.getWidth() - 22, area.getHeight() - 4));

    // Left: a full-scale square wave, right: silence; a square's flat tops lie on the grid's +1 and -1 lines.
    juce::AudioBuffer<float> block (2, 512);
    for (int b = 0; b < 8; ++b)
    {
        for (int i = 0; i < 512; ++i)
        {
            // The phase is counted across the blocks, so the wave has no jump at their seams. Each
            // half lasts 64 samples, which at 4 samples a pixel gives flat tops 16 px wide.
            block.setSample (0, i, ((b * 512 + i) / 64) % 2 == 0 ? 1.0f : -1.0f);
            block.setSample (1, i, 0.0f);
        }
        processor.processBlock (block);
    }
    // Called by hand, as no message loop runs between the audio blocks and the paint.
    scope->step();
    const auto image = EditorTest::paintOf (panel);
    EditorTest::saveShot (panel, "VisualizerInternalEffect_scope");
    const auto& palette = ThemePalette::instance();
    const auto traces = scope->getBounds();
    // For a trace 200 px high these lines are at 20 and 180 px from its top.
    const int plusOne = traces.getY() + juce::roundToInt ((float) traces.getHeight() * 0.1f);
    const int minusOne = traces.getY() + juce::roundToInt ((float) traces.getHeight() * 0.9f);
    // Three rows high, so rounding and anti-aliasing may move the line by a pixel.
    auto band = [&] (int y) { return juce::Rectangle<int> (traces.getX(), y - 1, traces.getWidth(), 3); };
    EXPECT_GT (countNear (image, band (plusOne), palette.accent.primary), 40) << "the left channel's tops on +1";
    EXPECT_GT (countNear (image, band (minusOne), palette.accent.primary), 40) << "and its bottoms on -1";
    EXPECT_GT (countNear (image, band (traces.getCentreY()), palette.accent.secondary), 150) << "the silent right on 0";
    // One build although the panel may have been painted twice by now: saveShot paints only when
    // screenshots are wanted, and the count must not depend on that.
    EXPECT_EQ (panel.backdrop.getPictureBuilds(), 1);
    EditorTest::paintOf (panel);
    EXPECT_EQ (panel.backdrop.getPictureBuilds(), 1) << "the backdrop is drawn once per size and theme";

    // A click on the trace pauses; a drag of 5 px does not.
    panel.clickPause.mouseUp (VirodadTest::dragEventOn (*scope, {10.0f, 10.0f}, {14.0f, 10.0f}));
    // A release 4 px from the press still counts as a click. The overlay must learn of the pause
    // as well, since it draws the mark while the canvas is hidden.
    EXPECT_TRUE (panel.canvas.isPaused());
    EXPECT_TRUE (panel.overlay.isPaused());
    panel.clickPause.mouseUp (VirodadTest::dragEventOn (*scope, {10.0f, 10.0f}, {15.0f, 10.0f}));
    // Still paused: had the 5 px drag counted as a click, it would have resumed.
    EXPECT_TRUE (panel.canvas.isPaused());
    const auto paused = EditorTest::paintOf (panel);
    const auto mark = panel.overlay.getBounds();
    // The pause picture at 0.85 in the 18-px square at the top right, over what the canvas shows.
    const auto picture = Virodad::loadResourceImage ("pause.png");
    ASSERT_TRUE (picture.isValid());
    // The 24 px are the picture's 18 plus a margin of 6, the same as at the top.
    const juce::Rectangle<int> square (mark.getRight() - 24, mark.getY() + 6, 18, 18);
    // Hiding the overlay gives the same paused panel without its mark. Laying the picture over it
    // by hand makes the expected image, whatever the trace shows beneath.
    panel.overlay.setVisible (false);
    auto expected = EditorTest::paintOf (panel);
    panel.overlay.setVisible (true);
    {
        juce::Graphics g (expected);
        g.setOpacity (0.85f);
        g.drawImage (picture, square.toFloat(), juce::RectanglePlacement::centred);
    }
    int differing = 0, lit = 0;
    for (int y = square.getY(); y < square.getBottom(); ++y)
        for (int x = square.getX(); x < square.getRight(); ++x)
        {
            const auto a = paused.getPixelAt (x, y), b = expected.getPixelAt (x, y);
            // A total difference of up to 12 over the three channels is taken as blending's
            // rounding; each pixel beyond it adds one.
            differing += std::abs (a.getRed() - b.getRed()) + std::abs (a.getGreen() - b.getGreen()) + std::abs (a.getBlue() - b.getBlue()) > 12;
            lit += a.getBrightness() > 0.5f;
        }
    EXPECT_EQ (differing, 0) << "the pause picture";
    // Without this the comparison would also pass for a picture that leaves nothing to see.
    EXPECT_GT (lit, 20) << "the picture shows";
    EditorTest::saveShot (panel, "VisualizerInternalEffect_paused");
    EXPECT_LT (countWhite (paused, {mark.getRight() - 24, mark.getY() + 6, 5, 18}), 10) << "no stand-in bars";

    // The processor gone: the oscilloscope goes with it and the canvas says so.
    panel.setBoundProcessor (nullptr);
    // The tick is given by hand, as no clock runs inside the test; setProcessor, by contrast,
    // rebinds without one.
    panel.onClockTick();
    EXPECT_EQ (panel.getScope(), nullptr);
    EXPECT_TRUE (panel.canvas.isVisible());
    EXPECT_FALSE (panel.canvas.copies().valid);
    // The look is destroyed at the end of this function and must not be in use by then.
    panel.setLookAndFeel (nullptr);
}

TEST_F (VisualizerEditor, SpectrumPointsFollowTheTableOfTheirBands)
{
    // A flat spectrum of 1.0 reads 0 dB plus the tilt: 4.5 dB per octave around 1 kHz.
    std::vector<float> flat (1024, 1.0f), out;
    // The 101 points run from 20 Hz to 20 kHz in equal ratios, point i at 20 * 1000^(i / 100). The
    // 1024 bins cover half the sample rate, about 23.4 Hz each.
    VisualizerCanvas::mapSpectrum (flat.data(), 1024, 48000.0, 101, out);
    ASSERT_EQ (out.size(), 101u);
    // The tilt at 20 kHz is 4.5 * log2 (20), about 19.4 dB and still under the cap of 24. At point
    // 50, 632 Hz, it is about -3 dB.
    EXPECT_NEAR (out[100], juce::jlimit (-100.0f, 24.0f, 4.5f * std::log2 (20.0f)), 0.5f) << "20 kHz";
    EXPECT_NEAR (out[50], 4.5f * (float) std::log2 (20.0 * std::pow (1000.0, 0.5) / 1000.0), 0.2f) << "632 Hz";
    // With a rate of 0 the bins have no frequency to be placed at. The same vector is passed
    // again, so its old values must all be overwritten.
    VisualizerCanvas::mapSpectrum (flat.data(), 1024, 0.0, 101, out);
    for (float v : out)
        ASSERT_EQ (v, -100.0f) << "no sample rate: every point at the bottom";
    // A single loud bin at 1 kHz is the peak of its band, wherever the band's edges fall.
    std::vector<float> tone (1024, 0.0f);
    // 1000 / 23.4375 is 42.7, cut to bin 42, which lies at 984 Hz.
    const int bin = (int) (1000.0 / (48000.0 / 2048.0));
    tone[(size_t) bin] = 1.0f;
    VisualizerCanvas::mapSpectrum (tone.data(), 1024, 48000.0, 201, out);
    const auto peak = std::max_element (out.begin(), out.end()) - out.begin();
    // Neighbouring points are 3.5 % apart, about 35 Hz here, so 40 Hz allows for the spacing and
    // for the bin's own offset.
    EXPECT_NEAR (20.0 * std::pow (1000.0, (double) peak / 200.0), 1000.0, 40.0);

    // While paused the curve stays; on resume it moves with the weight of the time passed.
    panel.setBounds (0, 0, 400, 320);
    panel.modeButton (1).onClick();
    fillTestSignal (panel.canvas);
    double now = 1000.0;
    panel.canvas.nowMs = [&now] { return now; };
    EditorTest::paintOf (panel.canvas);
    // A copy, because the canvas goes on changing its own curve with the paints below.
    const auto before = panel.canvas.getDisplayCurve (0);
    ASSERT_GT (before.size(), 32u);
    auto& d = panel.canvas.copies();
    for (auto& m : d.spectrumLeft)
        m *= 10.0f; // 20 dB louder
    panel.togglePause();
    now += 100.0;
    // This paint falls within the pause: it must neither move the curve nor use up the 100 ms,
    // which count on resuming.
    EditorTest::paintOf (panel.canvas);
    EXPECT_EQ (panel.canvas.getDisplayCurve (0), before);
    panel.togglePause();
    now += 16.6667;
    EditorTest::paintOf (panel.canvas);
    // 0.4^7 is about 0.0016, so the curve has risen by 19.97 of the 20 dB. The middle point stands
    // for the whole curve, as every bin was raised alike.
    const size_t mid = before.size() / 2;
    // 116.7 ms at 16.7 ms a frame: weight 7, so the rise covers 1 - 0.4^7 of the 20 dB.
    EXPECT_NEAR (panel.canvas.getDisplayCurve (0)[mid] - before[mid], 20.0f * (1.0f - std::pow (0.4f, 7.0f)), 0.3f);
}

// The spectrogram's axes are drawn once into the background picture and laid over each new
// frame; only a new size makes them again.
TEST_F (VisualizerEditor, TheSpectrogramsAxesAreDrawnOnceForItsSize)
{
    panel.setBounds (0, 0, 400, 320);
    panel.modeButton (2).onClick();
    fillTestSignal (panel.canvas);
    auto& c = panel.canvas;
    const int before = c.getBackgroundBuilds();
    auto image = EditorTest::paintOf (c);
    EXPECT_EQ (c.getBackgroundBuilds(), before + 1);
    for (int frame = 0; frame < 3; ++frame)
    {
        // Raising the generation alone is enough to have the frame drawn; the history itself stays
        // the same.
        ++c.copies().generation;
        image = EditorTest::paintOf (c);
    }
    EXPECT_EQ (c.getGenerationDrawn(), c.copies().generation) << "each new frame is drawn";
    EXPECT_EQ (c.getBackgroundBuilds(), before + 1) << "new frames reuse the axes";
    // The 1 kHz line lies over the image, in its own grey.
    const auto plot = juce::Rectangle<float> (2.0f, 2.0f, (float) c.getWidth() - 4.0f, (float) c.getHeight() - 4.0f).withTrimmedLeft (18.0f);
    // 1 kHz is 50 times the 20 Hz at the bottom, and the axis spans a factor of 1000, so the line
    // is at log 50 / log 1000, about 0.566 of the height.
    const int y = juce::roundToInt (plot.getBottom() - plot.getHeight() * (float) (std::log (50.0) / std::log (1000.0)));
    const auto onLine = image.getPixelAt (juce::roundToInt (plot.getCentreX()), y);
    // A tolerance of 8 a channel allows for blending but still tells the line's grey from the
    // picture beneath it.
    EXPECT_NEAR (onLine.getRed(), 0x40, 8);
    EXPECT_NEAR (onLine.getBlue(), 0x44, 8);
    panel.setBounds (0, 0, 460, 320);
    EditorTest::paintOf (c);
    EXPECT_EQ (c.getBackgroundBuilds(), before + 2) << "a new size";
}

TEST_F (VisualizerEditor, SpectrogramAndFieldGoldens)
{
    CustomLookAndFeel look;
    panel.setLookAndFeel (&look);
    panel.setBounds (0, 0, 400, 320);
    struct Case
    {
        int mode;
        const char* golden;
    };
    // Modes without a golden are only painted and, if wanted, saved as screenshots; nothing
    // compares their pixels.
    for (const auto& c : {Case{2, "VisualizerCanvas_spectrogram"}, Case{5, "VisualizerCanvas_field"}, Case{0, "VisualizerCanvas_waveform"},
                          Case{1, nullptr}, Case{3, nullptr}, Case{4, nullptr}})
    {
        panel.modeButton (c.mode).onClick();
        fillTestSignal (panel.canvas);
        // A fixed time makes what moves with the clock come out the same in every run, as a golden
        // needs.
        double now = 1000.0;
        panel.canvas.nowMs = [&now] { return now; };
        auto image = EditorTest::paintOf (panel.canvas);
        // The field has at most 40 rows, and each step of 130 ms freezes one, so 45 steps replace
        // every row, the flat ones from the start included.
        if (c.mode == 5)
            for (int i = 0; i < 45; ++i)
            {
                // The field freezes a row every 120 ms; a moving signal gives each row its shape.
                now += 130.0;
                // Moves the start by 97 samples each time, wrapping at the buffer's end, so
                // neighbouring rows differ.
                panel.canvas.copies().write = (i * 97) % VisualizerCanvas::scopeSize;
                image = EditorTest::paintOf (panel.canvas);
            }
        // The shot shows the whole panel, while the golden is compared with the canvas alone.
        EditorTest::saveShot (panel, "VisualizerInternalEffect_mode" + juce::String (c.mode));
        if (c.golden != nullptr)
        {
            EXPECT_TRUE (VirodadTest::matchesGolden (
                image, juce::File (VIRODAD_SOURCE_DIR).getChildFile ("tests/effecteditors/golden").getChildFile (juce::String (c.golden) + ".png")))
                << c.golden;
        }
    }
    panel.setLookAndFeel (nullptr);
}
} // namespace

// On a display of two pixels a unit the pictures are kept at the display's pixel size: averaged
// down they give the picture drawn at one pixel a unit, and the thin traces stay thin.
TEST_F (VisualizerEditor, ScaledDisplaysGetPicturesAtTheirPixelSize)
{
    panel.setBounds (0, 0, 400, 320);
    for (const int mode : {0, 1, 5})
    {
        // Adds the mode to every failure message in this round of the loop.
        SCOPED_TRACE (mode);
        panel.modeButton (mode).onClick();
        fillTestSignal (panel.canvas);
        // A constant time, so both paintings show the same moment and no field row freezes between
        // them.
        panel.canvas.nowMs = [] { return 1000.0; };
        const int w = panel.canvas.getWidth(), h = panel.canvas.getHeight();
        juce::Image one (juce::Image::ARGB, w, h, true), two (juce::Image::ARGB, 2 * w, 2 * h, true);
        {
            juce::Graphics g (one);
            panel.canvas.paintEntireComponent (g, false);
        }
        {
            juce::Graphics g (two);
            // The scale on the Graphics is how the canvas learns of the display's pixel size; its
            // own size in units stays the same.
            g.addTransform (juce::AffineTransform::scale (2.0f));
            panel.canvas.paintEntireComponent (g, false);
        }
        EditorTest::saveShot (two, "VisualizerCanvas_scaled_mode" + juce::String (mode));
        // The picture at one pixel a unit blown up, as a scaled display would show a picture kept small.
        juce::Image blownUp (juce::Image::ARGB, 2 * w, 2 * h, true);
        {
            juce::Graphics g (blownUp);
            g.addTransform (juce::AffineTransform::scale (2.0f));
            g.drawImageAt (one, 0, 0);
        }
        int far = 0, finer = 0;
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x)
            {
                int sum[3] = {};
                // Walks the 2 by 2 pixels that cover one unit: k = 3 is the one at 2 x + 1, 2 y +
                // 1.
                for (int k = 0; k < 4; ++k)
                {
                    const int px = 2 * x + (k & 1), py = 2 * y + (k >> 1);
                    const auto c = two.getPixelAt (px, py), b = blownUp.getPixelAt (px, py);
                    sum[0] += c.getRed(), sum[1] += c.getGreen(), sum[2] += c.getBlue();
                    // Compared pixel by pixel with the blown-up picture, where all four pixels of
                    // a unit come from one; detail finer than a unit shows up as a difference.
                    finer += std::abs (c.getRed() - b.getRed()) + std::abs (c.getGreen() - b.getGreen()) + std::abs (c.getBlue() - b.getBlue()) > 48;
                }
                const auto c = one.getPixelAt (x, y);
                // The average of the four pixels should come close to the single one; a shifted or
                // wrongly scaled picture would be far off at many edges.
                far += std::abs (sum[0] / 4 - c.getRed()) > 40 || std::abs (sum[1] / 4 - c.getGreen()) > 40 || std::abs (sum[2] / 4 - c.getBlue()) > 40;
            }
        // The two limits pull against each other: at most 2 % of the units may be far off, yet
        // more than 1 % of the fine pixels, w * h / 25 out of 4 * w * h, must differ.
        EXPECT_LT (far, w * h / 50) << "placed and scaled as at one pixel a unit";
        EXPECT_GT (finer, w * h / 25) << "drawn at the display's pixels, not blown up";
    }
}

// The rack hands the panel its slot's processor on every refresh: the same
// live processor again keeps the oscilloscope and the copies; another
// processor, or none, rebinds at once without waiting for a clock tick.
TEST_F (VisualizerEditor, TheRacksProcessorBindsAtOnceAndTheSameOneAgainChangesNothing)
{
    panel.setBounds (0, 0, 400, 320);
    // Both are destroyed before the fixture's panel, so the last call has to leave it with no
    // processor.
    VisualizerEffectProcessor first, second;
    first.prepareToPlay (48000.0, 512);
    second.prepareToPlay (44100.0, 512);
    panel.setProcessor (&first);
    auto* scope = panel.getScope();
    ASSERT_NE (scope, nullptr) << "the oscilloscope is made at once";
    EXPECT_EQ (panel.getLiveProcessor(), &first);
    EXPECT_TRUE (scope->isVisible());

    panel.setProcessor (&first);
    // The same address means the oscilloscope was kept and not made anew, so the trace it has
    // gathered stays.
    EXPECT_EQ (panel.getScope(), scope) << "the same processor again keeps its oscilloscope";

    panel.setProcessor (&second);
    EXPECT_EQ (panel.getLiveProcessor(), &second);
    // Only checked for being there: the old pointer may be dangling by now, and a new object could
    // get the same address, so comparing them would prove nothing.
    ASSERT_NE (panel.getScope(), nullptr);

    panel.setProcessor (nullptr);
    // No tick is given before this check, so the unbinding must happen within the call.
    EXPECT_EQ (panel.getScope(), nullptr);
    EXPECT_EQ (panel.getLiveProcessor(), nullptr);
    EXPECT_TRUE (panel.canvas.isVisible()) << "no processor: the canvas shows \"No signal\"";
}
