#include "effecteditors/VisualizerInternalEffect.h"
#include "effects/processors/VisualizerEffectProcessor.h"
#include "widgets/ThemedButtons.h"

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
    auto& d = c.copies();
    for (int i = 0; i < VisualizerCanvas::scopeSize; ++i)
    {
        d.left[(size_t) i] = 0.6f * std::sin ((float) i * 0.02f);
        d.right[(size_t) i] = 0.4f * std::sin ((float) i * 0.05f + 1.0f);
    }
    for (int b = 0; b < VisualizerCanvas::numBins; ++b)
    {
        d.spectrumLeft[(size_t) b] = 0.5f / (1.0f + (float) b * 0.05f);
        d.spectrumRight[(size_t) b] = 0.3f / (1.0f + (float) b * 0.03f);
    }
    d.newRows.assign (40, {});
    for (size_t r = 0; r < d.newRows.size(); ++r)
        for (int b = 0; b < VisualizerCanvas::numBins; ++b)
            d.newRows[r][(size_t) b] = 0.3f * std::exp (-std::abs ((float) b - 20.0f - 6.0f * (float) r) / 12.0f) + 0.001f;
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

TEST_F (VisualizerEditor, SizeModeAndTheGrip)
{
    panel.setState (juce::JSON::parse (R"({"sizeMode": 2})"));
    EXPECT_EQ ((int) panel.getState()["extraWidth"], 390);
    EXPECT_EQ (panel.getWidth(), 600);
    panel.setState (juce::JSON::parse (R"({"sizeMode": 2, "extraWidth": 50})"));
    EXPECT_EQ (panel.getWidth(), 260);
    EXPECT_EQ (published, 0);
    panel.resizeHandle.onDragStart();
    panel.resizeHandle.onDrag (-500);
    EXPECT_EQ (panel.getWidth(), 210);
    panel.resizeHandle.onDrag (2000);
    EXPECT_EQ (panel.getWidth(), 810);
    const int before = published;
    panel.resizeHandle.onDrag (2000); // the same width again reports nothing
    EXPECT_EQ (published, before);
    panel.resizeHandle.onDoubleClick();
    EXPECT_EQ (panel.getWidth(), 400);
    EXPECT_EQ (published, before + 1);
    panel.resizeHandle.onDoubleClick();
    EXPECT_EQ (published, before + 1);
}

TEST_F (VisualizerEditor, SpectrogramDisablesMonoAndClicksPause)
{
    panel.setBounds (0, 0, 400, 320);
    panel.modeButton (2).onClick();
    EXPECT_EQ ((int) last["displayMode"], 2);
    EXPECT_FALSE (panel.monoToggle().isEnabled());
    EXPECT_TRUE (panel.monoToggle().getTooltip().startsWith ("The spectrogram always"));
    panel.modeButton (0).onClick();
    EXPECT_TRUE (panel.monoToggle().isEnabled());
    EXPECT_FALSE (panel.canvas.isPaused());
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
    panel.modeButton (1).onClick();
    ASSERT_EQ ((int) last["displayMode"], 1);
    auto* option = dynamic_cast<Virodad::ThemedControls::OptionButton*> (&panel.modeButton (0));
    ASSERT_NE (option, nullptr) << "the mode buttons carry the mapped-control menu";
    ASSERT_TRUE (option->onReset);
    const int before = published;
    option->onReset();
    EXPECT_EQ (published, before + 1);
    EXPECT_EQ ((int) last["displayMode"], 4);
    for (int m = 0; m < 6; ++m)
        EXPECT_EQ (panel.modeButton (m).getToggleState(), m == 4) << m;
    EXPECT_EQ (panel.modeBox().getSelectedId(), 5);

    // The mono switch is written into the processor at once, not only with the next state.
    EXPECT_FALSE (processor.isMonoSum());
    panel.monoToggle().setToggleState (true, juce::sendNotificationSync);
    EXPECT_EQ ((int) last["channelMode"], 1);
    EXPECT_TRUE (processor.isMonoSum());
    panel.monoToggle().setToggleState (false, juce::sendNotificationSync);
    EXPECT_FALSE (processor.isMonoSum());
    panel.setBoundProcessor (nullptr);
}

TEST_F (VisualizerEditor, TheFieldFreezesARowEvery120MsAndStartsEmpty)
{
    panel.setBounds (0, 0, 400, 320);
    panel.modeButton (5).onClick();
    fillTestSignal (panel.canvas);
    double now = 5000.0;
    panel.canvas.nowMs = [&now] { return now; };
    EditorTest::paintOf (panel.canvas);
    const auto area = panel.canvas.getLocalBounds().reduced (2);
    const int rows = juce::jlimit (18, 40, area.getHeight() / 4), points = juce::jlimit (80, 180, area.getWidth() / 3) + 1;
    ASSERT_EQ (panel.canvas.getFieldRows(), rows);
    ASSERT_EQ (panel.canvas.getFieldPoints(), points);
    const int mid = points / 2;
    EXPECT_NE (panel.canvas.fieldValue (rows - 1, mid), 0.0f) << "the nearest row is live";
    EXPECT_EQ (panel.canvas.fieldValue (rows - 2, mid), 0.0f);
    now += 50.0;
    EditorTest::paintOf (panel.canvas);
    EXPECT_EQ (panel.canvas.fieldValue (rows - 2, mid), 0.0f) << "no shift within 120 ms";
    now += 80.0;
    EditorTest::paintOf (panel.canvas);
    EXPECT_NE (panel.canvas.fieldValue (rows - 2, mid), 0.0f) << "a row frozen after 120 ms";
    // Left and back again: the history starts flat.
    panel.modeButton (0).onClick();
    panel.modeButton (5).onClick();
    EXPECT_EQ (panel.canvas.getFieldRows(), 0);
    // The row values: tanh (1.8 (mid + side)) with side = 0.35 (l - r).
    const auto& d = panel.canvas.copies();
    EditorTest::paintOf (panel.canvas);
    const int k = ((int) std::floor ((double) mid / (points - 1) * (VisualizerCanvas::scopeSize - 1)) + d.write) % VisualizerCanvas::scopeSize;
    const float l = d.left[(size_t) k], r = d.right[(size_t) k];
    EXPECT_NEAR (panel.canvas.fieldValue (rows - 1, mid), std::tanh (1.8f * (0.5f * (l + r) + 0.35f * (l - r))), 1.0e-5f);
}

TEST_F (VisualizerEditor, MeterReadoutsAndTheirTextCache)
{
    panel.setBounds (0, 0, 400, 320);
    panel.modeButton (3).onClick();
    fillTestSignal (panel.canvas);
    auto& d = panel.canvas.copies();
    d.peakLeft = std::pow (10.0f, -12.34f / 20.0f);
    d.peakRight = 1.0e-5f;
    EditorTest::paintOf (panel.canvas);
    EXPECT_EQ (panel.canvas.getMeterText (0), "-12.3 dB");
    EXPECT_EQ (panel.canvas.getMeterText (1), "-60.0 dB") << "below -60 dB the read-out stops at -60.0";
    const int builds = panel.canvas.getMeterTextBuilds();
    d.peakLeft = std::pow (10.0f, -12.32f / 20.0f); // the same tenth
    EditorTest::paintOf (panel.canvas);
    EXPECT_EQ (panel.canvas.getMeterTextBuilds(), builds);
    d.peakLeft = 1.0f;
    EditorTest::paintOf (panel.canvas);
    EXPECT_EQ (panel.canvas.getMeterText (0), "0.0 dB");
    EXPECT_EQ (panel.canvas.getMeterTextBuilds(), builds + 1);
    // Mono: one "M" meter of the louder peak.
    panel.monoToggle().setToggleState (true, juce::sendNotificationSync);
    EditorTest::paintOf (panel.canvas);
    EXPECT_EQ (panel.canvas.getMeterText (2), "0.0 dB");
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
    for (const auto& c : {Case{2, "VisualizerCanvas_spectrogram"}, Case{5, "VisualizerCanvas_field"}, Case{0, nullptr},
                          Case{1, nullptr}, Case{3, nullptr}, Case{4, nullptr}})
    {
        panel.modeButton (c.mode).onClick();
        fillTestSignal (panel.canvas);
        double now = 1000.0;
        panel.canvas.nowMs = [&now] { return now; };
        auto image = EditorTest::paintOf (panel.canvas);
        if (c.mode == 5)
            for (int i = 0; i < 45; ++i)
            {
                // The field freezes a row every 120 ms; a moving signal gives each row its shape.
                now += 130.0;
                panel.canvas.copies().write = (i * 97) % VisualizerCanvas::scopeSize;
                image = EditorTest::paintOf (panel.canvas);
            }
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
