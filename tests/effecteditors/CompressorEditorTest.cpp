/*
 * Exercises the compressor panel from both sides: states come in through setState, and button
 * presses go out through onStateChanged, which the fixture counts and keeps. Incoming states must
 * not be published back, while a press must be. The remaining tests look at the transfer curve, at
 * how sparingly it repaints and rebuilds, and at a rendered picture of the whole panel.
 */
#include "effecteditors/CompressorInternalEffect.h"

#include "EditorTestSupport.h"
#include "Screenshots.h"
#include "support/DesktopWindows.h"
#include "support/GoldenImages.h"
#include "theme/CustomLookAndFeel.h"
#include "theme/ThemePalette.h"

#include <gtest/gtest.h>

#include <cmath>

namespace
{
// GoogleTest builds a new fixture for each test, so published starts at 0 and the panel in its
// default state.
class CompressorEditor : public ::testing::Test
{
protected:
    void SetUp() override
    {
        VirodadTest::prepareDesktopForWindows();
        ThemePalette::resetToDefaultsForTesting();
        panel.setBounds (0, 0, 180, 320);
        panel.onStateChanged = [this] (const juce::var& v) {
            ++published;
            last = v;
        };
    }
    // The result of find is dereferenced unchecked, so the name must be that of an existing
    // control.
    EditorControls::Control& control (const char* name) { return *panel.getControls().find (name); }
    CompressorInternalEffect panel;
    int published = 0;
    juce::var last;
};

TEST_F (CompressorEditor, StateWithoutOptoVersionShowsLegacy)
{
    panel.setState (juce::JSON::parse (R"({"mode": 0, "peakReduction": 0.5})"));
    EXPECT_EQ (panel.curve.getEngine(), CompressorState::legacyOpto);
    auto& legacy = *control ("Legacy").buttons[0];
    EXPECT_TRUE (legacy.isVisible());
    EXPECT_TRUE (legacy.getToggleState());
    EXPECT_FALSE (control ("Color").knob->isVisible());
    EXPECT_FALSE (control ("VCA Color").knob->isVisible());
    EXPECT_EQ (published, 0);
    // Picking Opto leaves Legacy for good and shows the opto Color knob.
    control ("Opto").buttons[0]->onClick();
    EXPECT_EQ (published, 1);
    EXPECT_EQ ((int) last["optoVersion"], 2);
    EXPECT_FALSE (legacy.isVisible());
    EXPECT_TRUE (control ("Color").knob->isVisible());
}

TEST_F (CompressorEditor, EngineSwitchProposesALevelMatchedGain)
{
    control ("VCA").buttons[0]->onClick();
    ASSERT_EQ (published, 1);
    // The proposed gain depends on the curves, so the test pins down its range and its 0.1 dB step
    // rather than one value.
    const float g = (float) last["gainDb"];
    EXPECT_EQ ((int) last["mode"], 1);
    EXPECT_GE (g, 0.0f);
    EXPECT_LE (g, 40.0f);
    EXPECT_NEAR (g * 10.0f, std::round (g * 10.0f), 1e-3f); // a multiple of 0.1 dB
    EXPECT_NEAR (control ("Gain").knob->getValue(), g, 1e-4);
    EXPECT_TRUE (control ("VCA Color").knob->isVisible());
    // The engine already selected changes nothing.
    const auto before = juce::JSON::toString (panel.getState());
    panel.selectEngine (CompressorState::vca);
    EXPECT_EQ (juce::JSON::toString (panel.getState()), before);
    // With a sidechain active the makeup gain stays.
    panel.setSidechainActive (true);
    // Goes back to mode 0 first, since VCA is still selected and pressing it again would change
    // nothing. The odd 7.3 then shows that the switch kept the gain.
    panel.setState (juce::JSON::parse (R"({"mode": 0, "optoVersion": 2, "gainDb": 7.3})"));
    control ("VCA").buttons[0]->onClick();
    EXPECT_FLOAT_EQ ((float) last["gainDb"], 7.3f);
}

TEST_F (CompressorEditor, KnobsCarryTheirLabelAsNameAndTheLabelTextColour)
{
    const auto& pal = ThemePalette::instance();
    // The first string finds the control and the second is what the user reads: two knobs are both
    // labelled Color but need separate keys.
    for (const auto& [control_, label] : {std::pair{"Peak", "Peak"}, {"Gain", "Gain"}, {"Color", "Color"}, {"VCA Color", "Color"}})
    {
        auto& knob = *control (control_).knob;
        EXPECT_EQ (knob.getName(), juce::String (label)) << control_;
        EXPECT_EQ (knob.findColour (juce::Slider::textBoxTextColourId), pal.text.label) << control_;
        EXPECT_EQ (knob.findColour (juce::Slider::rotarySliderOutlineColourId), pal.knob.arcBackground) << control_;
    }
}

TEST_F (CompressorEditor, MeterMovesUnderAHundredthDoNotRepaintNorRebuild)
{
    auto& c = panel.curve;
    EXPECT_TRUE (c.setMeters (-20.0f, 6.0f, true));
    const int repaints = c.getMeterRepaints();
    // The levels move by 0.005 and 0.009, both under the 0.01 limit. Flipping only the flag, two
    // lines further down, does count as a change.
    EXPECT_FALSE (c.setMeters (-20.005f, 6.009f, true));
    EXPECT_EQ (c.getMeterRepaints(), repaints);
    EXPECT_TRUE (c.setMeters (-20.005f, 6.009f, false));
    // Paints once so that the curve is built before the count is taken; the later 10 dB meter move
    // must then redraw without building it again.
    EditorTest::paintOf (c);
    const int builds = c.getCurveBuilds();
    c.setMeters (-10.0f, 9.0f, true);
    EditorTest::paintOf (c);
    EXPECT_EQ (c.getCurveBuilds(), builds);
}

TEST_F (CompressorEditor, CurveModelsPerEngine)
{
    auto& c = panel.curve;
    for (auto e : {CompressorState::legacyOpto, CompressorState::opto, CompressorState::vca})
    {
        c.setCurve (e, 0.5f, 0.0f);
        // Quiet input passes near unity (the legacy engine's drive lifts it 2.5 dB); loud input is pulled down.
        EXPECT_NEAR (c.outputLevelDb (-58.0f), -58.0f, 3.0f) << (int) e;
        EXPECT_LT (c.outputLevelDb (0.0f), -2.0f) << (int) e;
    }
    EXPECT_FLOAT_EQ (CompressorCurveVisualizer::displayThresholdDb (CompressorState::legacyOpto, 1.0f), -45.0f);
    EXPECT_NEAR (CompressorCurveVisualizer::displayThresholdDb (CompressorState::vca, 1.0f), -39.0f, 0.01f);
}

TEST_F (CompressorEditor, MidReductionGolden)
{
    CustomLookAndFeel look;
    panel.setLookAndFeel (&look);
    panel.setSidechainSourceChooser ([] (juce::Rectangle<int>) {});
    panel.setSidechainSourceName ("Bass");
    panel.updateMeters (-18.0f, -10.0f, 8.0f, true);
    const auto image = EditorTest::paintOf (panel);
    EditorTest::saveShot (panel, "CompressorInternalEffect_reduction");
    // EXPECT rather than ASSERT, so a mismatch still reaches the end, where the look is detached.
    EXPECT_TRUE (VirodadTest::matchesGolden (
        image, juce::File (VIRODAD_SOURCE_DIR).getChildFile ("tests/effecteditors/golden/CompressorInternalEffect_reduction.png")));
    EXPECT_TRUE (panel.extButton.isVisible());
    // look is a local and dies before the fixture's panel, which would otherwise keep pointing at
    // a destroyed look.
    panel.setLookAndFeel (nullptr);
}
} // namespace
