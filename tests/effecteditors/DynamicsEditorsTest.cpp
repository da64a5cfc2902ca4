/*
 * Tests the gain, exciter and maximize panels, each built inside its test and fed JSON states. A
 * Published recorder attached to the panel shows which actions send a state out: user changes do,
 * setState does not. The layout checks follow the panels through their open, muted and collapsed
 * forms, and the drawing checks count computations to show that curves and waveforms are worked
 * out again only after an input changed.
 */
#include "effecteditors/ExciterInternalEffect.h"
#include "effecteditors/GainInternalEffect.h"
#include "effecteditors/MaximizeInternalEffect.h"
#include "effects/editors/MaximizeResponse.h"
#include "widgets/ThemedButtons.h"

#include "Screenshots.h"
#include "support/DesktopWindows.h"
#include "theme/CustomLookAndFeel.h"
#include "theme/ThemePalette.h"

#include <gtest/gtest.h>

#include <cmath>

namespace
{
juce::var parse (const char* text) { return juce::JSON::parse (text); }

// The callback captures this, so a Published must not be moved or copied once attached, and must
// live as long as the component can still publish.
struct Published
{
    int count = 0;
    juce::var last;
    void attach (InternalEffectComponent& c)
    {
        c.onStateChanged = [this] (const juce::var& v) {
            ++count;
            last = v;
        };
    }
};

using EditorTest::paintOf;
using EditorTest::saveShot;

// Holds no panel of its own: each test creates one after SetUp, so it is built with the default
// palette already in place.
class DynamicsEditors : public ::testing::Test
{
protected:
    void SetUp() override
    {
        VirodadTest::prepareDesktopForWindows();
        ThemePalette::resetToDefaultsForTesting();
    }
};

TEST_F (DynamicsEditors, GainReadOutAndFaderClamp)
{
    GainInternalEffect g;
    Published p;
    p.attach (g);
    g.setBounds (0, 0, 78, 320);
    struct Case
    {
        const char* json;
        double fader;
        const char* text;
    };
    // The bottom of the range reads as -inf instead of -60, 35 is clamped to 20, and a state
    // without the key falls back to 0.
    for (const auto& c : {Case{R"({"gainDb": -60})", -60.0, "-inf dB"}, Case{R"({"gainDb": 35})", 20.0, "20 dB"},
                          Case{R"({"gainDb": -3.5})", -3.5, "-3.5 dB"}, Case{"{}", 0.0, "0 dB"}})
    {
        g.setState (parse (c.json));
        EXPECT_NEAR (g.fader.getSlider().getValue(), c.fader, 1e-6) << c.json;
        EXPECT_EQ (g.valueLabel.getText(), c.text) << c.json;
    }
    EXPECT_EQ (p.count, 0);
    // Relies on the last case above, the empty state, having left the fader at 0 dB.
    EXPECT_TRUE (g.fader.getSlider().getTooltip().startsWith ("Effect Output: 0 dB (double-click reset"));
    // Stands in for a user's drag: a notifying change publishes once, whereas the four states
    // above published nothing.
    g.fader.getSlider().setValue (12.0, juce::sendNotificationSync);
    EXPECT_EQ (p.count, 1);
    EXPECT_FLOAT_EQ ((float) p.last["gainDb"], 12.0f);
    EXPECT_EQ (g.valueLabel.getText(), "12 dB");
    EXPECT_EQ (g.fader.getSlider().parameterId, "gainDb");
}

TEST_F (DynamicsEditors, GainOptionsToggleFlagsAndBadges)
{
    GainInternalEffect g;
    Published p;
    p.attach (g);
    g.setBounds (0, 0, 78, 320);
    EXPECT_TRUE (g.getBadges().isEmpty());
    // The ids are applied out of order on purpose. The badges below still come out in their fixed
    // order, so they follow the flags and not the sequence of clicks.
    for (int id : {4, 1, 2, 3})
        g.applyOption (id);
    EXPECT_EQ (p.count, 4);
    EXPECT_EQ (g.getBadges().joinIntoString (","), "SWAP,DC,INV L,INV R");
    for (const char* key : {"swapChannels", "invertLeft", "invertRight", "blockDc"})
        EXPECT_TRUE ((bool) p.last[key]) << key;
    g.applyOption (0); // a dismissed menu
    EXPECT_EQ (p.count, 4);
    // A state replaces all the flags: the three it does not mention are switched off, leaving only
    // DC.
    g.setState (parse (R"({"blockDc": true})"));
    EXPECT_EQ (g.getBadges().joinIntoString (","), "DC");
    EXPECT_EQ (p.count, 4);
    // Badges stack in 9 px rows at the bottom, in the accent colour.
    const auto area = g.getBadgeArea();
    // Room for four rows of 9 px is kept even though only one badge is lit, so the fader does not
    // move when options change.
    ASSERT_EQ (area.getHeight(), 36);
    const auto image = paintOf (g);
    // Searches the top 9 px row, where the single badge stands, and stops at the first pixel with
    // strong green or blue. Text is antialiased, so an exact colour match would be fragile.
    bool accent = false;
    for (int x = area.getX(); x < area.getRight() && !accent; ++x)
        for (int y = area.getY(); y < area.getY() + 9 && !accent; ++y)
            accent = image.getPixelAt (x, y).getGreen() > 120 || image.getPixelAt (x, y).getBlue() > 120;
    EXPECT_TRUE (accent);
    saveShot (g, "GainInternalEffect");
}

TEST_F (DynamicsEditors, GainLayoutAndCollapse)
{
    GainInternalEffect g;
    g.setBounds (0, 0, 78, 320);
    EXPECT_EQ (g.fader.getWidth(), 26);
    EXPECT_EQ (g.optionsButton.getWidth(), 20);
    EXPECT_EQ (g.valueLabel.getHeight(), 14);
    // Stacks the column without overlap: options button, 4 px or more, fader, 2 px or more, value
    // label, then the badges directly beneath it.
    EXPECT_EQ (g.valueLabel.getBottom(), g.getBadgeArea().getY());
    EXPECT_LE (g.fader.getBottom() + 2, g.valueLabel.getY());
    EXPECT_GE (g.fader.getY(), g.optionsButton.getBottom() + 4);
    g.setMuted (true);
    EXPECT_FALSE (g.fader.isEnabled());
    EXPECT_FALSE (g.optionsButton.isEnabled());
    g.setMuted (false);
    // Collapsing comes before the narrow bounds, so the layout that setBounds triggers is already
    // the collapsed one.
    g.setCollapsed (true);
    g.setBounds (0, 0, ModulatableSlotComponent::getCollapsedWidth(), 320);
    EXPECT_FALSE (g.fader.isVisible());
    EXPECT_FALSE (g.valueLabel.isVisible());
    EXPECT_TRUE (g.getBadgeArea().isEmpty());
    saveShot (g, "GainInternalEffect_collapsed");
}

TEST_F (DynamicsEditors, SingleKnobViewNeedsRoomAndKnobCentres)
{
    ExciterInternalEffect e;
    struct Case
    {
        int height;
        bool shown;
    };
    for (const auto& c : {Case{320, true}, Case{200, false}})
    {
        e.setBounds (0, 0, 100, c.height);
        const int content = e.getContentHeight();
        // The other parts take 202 px and the view needs more than 20, so it appears from a
        // content height of 223. Comparing with c.shown also proves that the two heights fall on
        // different sides of that limit.
        const bool expected = content - 202 > 20;
        EXPECT_EQ (c.shown, expected) << c.height;
        EXPECT_EQ (e.waveformView.isVisible(), expected) << c.height;
        if (expected)
        {
            EXPECT_EQ (e.waveformView.getHeight(), content - 202);
            EXPECT_EQ (e.getKnobLabel().getHeight(), 10);
            // The label takes 10 of these 90 px, which leaves 80 for the knob.
            EXPECT_EQ (e.getKnobLabel().getHeight() + e.getKnob().getHeight(), 90);
        }
    }
    e.setCollapsed (true);
    e.setBounds (0, 0, ModulatableSlotComponent::getCollapsedWidth(), 320);
    EXPECT_FALSE (e.waveformView.isVisible());
    EXPECT_FALSE (e.getKnob().isVisible());
}

TEST_F (DynamicsEditors, SingleKnobDefaultAndRestore)
{
    MaximizeInternalEffect m;
    Published p;
    p.attach (m);
    m.setBounds (0, 0, 100, 320);
    // The state holds a fraction and the knob a percentage, so 0.5 shows as 50.
    m.setState (parse (R"({"amount": 0.5})"));
    EXPECT_DOUBLE_EQ (m.getKnob().getValue(), 50.0);
    EXPECT_EQ (p.count, 0);
    EXPECT_EQ (m.getKnob().parameterId, "amount");
    // What a double-click does: back to the 20 % default, published.
    m.getKnob().setValue (m.getKnob().getDoubleClickReturnValue(), juce::sendNotificationSync);
    EXPECT_EQ (p.count, 1);
    EXPECT_FLOAT_EQ ((float) p.last["amount"], 0.2f);
    // Values out of range are repaired on the way in: amount 5 is clamped to 1, shown as 100, and
    // the unknown mode 7 becomes mode 1.
    m.setState (parse (R"({"amount": 5, "mode": 7})"));
    EXPECT_DOUBLE_EQ (m.getKnob().getValue(), 100.0);
    EXPECT_EQ ((int) m.getState()["mode"], 1);
}

TEST_F (DynamicsEditors, MaximizeModeButtonsPublishAndRedrawTheCurve)
{
    MaximizeInternalEffect m;
    Published p;
    p.attach (m);
    m.setBounds (0, 0, 100, 320);
    EXPECT_TRUE (m.modeButton (1).getToggleState());
    m.modeButton (2).onClick();
    EXPECT_EQ (p.count, 1);
    EXPECT_EQ ((int) p.last["mode"], 2);
    EXPECT_FLOAT_EQ ((float) p.last["amount"], 0.2f);
    EXPECT_TRUE (m.modeButton (2).getToggleState());
    EXPECT_FALSE (m.modeButton (1).getToggleState());
    EXPECT_EQ (m.contourView.getMode(), 2);
    // Calling setMode from code publishes just as a click does, unlike setState.
    m.setMode (1);
    EXPECT_EQ (p.count, 2);
    EXPECT_EQ ((int) p.last["mode"], 1);
    // "Reset" from either button's controller menu is mode 1, published.
    for (int button : {2, 1})
    {
        // Moves to mode 2 before each reset, so that the reset has something to change. Each pass
        // publishes twice, which takes the count from 2 to the 6 checked below.
        m.modeButton (2).onClick();
        auto* option = dynamic_cast<Virodad::ThemedControls::OptionButton*> (&m.modeButton (button));
        ASSERT_NE (option, nullptr);
        option->onReset();
        EXPECT_EQ ((int) p.last["mode"], 1) << button;
        EXPECT_TRUE (m.modeButton (1).getToggleState());
        EXPECT_FALSE (m.modeButton (2).getToggleState());
        EXPECT_EQ (m.contourView.getMode(), 1);
    }
    EXPECT_EQ (p.count, 6);
    // The mode buttons sit above the knob, the view below it.
    EXPECT_LT (m.modeButton (2).getBottom(), m.getKnobLabel().getY());
    // Pixel positions are whole numbers, so this lets the view start exactly at the knob's bottom
    // edge but not above it.
    EXPECT_GT (m.contourView.getY(), m.getKnob().getBottom() - 1);
    saveShot (m, "MaximizeInternalEffect");
    m.setCollapsed (true);
    m.setBounds (0, 0, ModulatableSlotComponent::getCollapsedWidth(), 320);
    EXPECT_FALSE (m.modeButton (1).isVisible());
    saveShot (m, "MaximizeInternalEffect_collapsed");
}

TEST_F (DynamicsEditors, MaximizeResponseFlatAtZeroAndComputedOnlyWhenStale)
{
    std::vector<double> f;
    // Gives 41 frequencies evenly spaced by ratio from 20 Hz to 20 kHz; i = 20 lands at about 632
    // Hz. front and back are therefore the lowest and the highest tone.
    for (int i = 0; i <= 40; ++i)
        f.push_back (20.0 * std::pow (1000.0, i / 40.0));
    for (int mode : {1, 2})
        for (float m : computeMaximizeResponse (f, 0.0f, 48000.0, mode))
            EXPECT_NEAR (m, 1.0f, 1e-4f) << mode;
    // At full amount both voicings lift the lows and the highs over the middle.
    for (int mode : {1, 2})
    {
        const auto r = computeMaximizeResponse (f, 1.0f, 48000.0, mode);
        EXPECT_GT (r.front(), 1.5f) << mode;
        EXPECT_GT (r.back(), 2.0f) << mode;
    }
    MaximizeContourVisualizer v;
    v.setBounds (0, 0, 92, 80);
    paintOf (v);
    // The second paint finds the response still valid, so the count below stays at 1.
    paintOf (v);
    EXPECT_EQ (v.getResponseComputations(), 1);
    EXPECT_EQ (v.getResponse().size(), 85u); // trunc(92 - 8) + 1 points
    v.setTargets (0.5f, 1);
    paintOf (v);
    EXPECT_EQ (v.getResponseComputations(), 2);
    // Repeating the current targets returns false, so nothing becomes stale.
    EXPECT_FALSE (v.setTargets (0.5f, 1));
}

TEST_F (DynamicsEditors, ExciterRendersOnlyAfterTheAmountChanged)
{
    ExciterInternalEffect e;
    e.setBounds (0, 0, 100, 320);
    auto& v = e.waveformView;
    paintOf (e);
    // Taken as a baseline instead of assuming exactly one render; the checks that follow are
    // relative to it.
    const int renders = v.getRenderCount();
    EXPECT_GE (renders, 1);
    paintOf (e);
    EXPECT_EQ (v.getRenderCount(), renders);
    EXPECT_FLOAT_EQ (v.getAmount(), 0.2f);
    // A settled reference: the excited tone starts near phase 0 and keeps its size.
    float peak = 0.0f;
    // Looks for the largest magnitude of either sign. The limits catch a wave that has almost
    // vanished as well as one that reaches full scale.
    for (float w : v.getWet())
        peak = juce::jmax (peak, std::abs (w));
    EXPECT_GT (peak, 0.3f);
    EXPECT_LT (peak, 1.0f);
    e.setState (parse (R"({"amount": 0})"));
    // The amount is updated at once but the waveform is not; the next paint does the single extra
    // render.
    EXPECT_FLOAT_EQ (v.getAmount(), 0.0f);
    paintOf (e);
    EXPECT_EQ (v.getRenderCount(), renders + 1);
    // At amount 0 the wet tone is the dry tone.
    for (int i = 0; i < 25; ++i)
        EXPECT_NEAR (v.getWet()[(size_t) i], 0.5f * std::sin (juce::MathConstants<float>::twoPi * (float) i / 12.0f), 0.02f)
            << i;
    e.setState (parse (R"({"amount": 0.6})"));
    saveShot (e, "ExciterInternalEffect");
    e.setCollapsed (true);
    e.setBounds (0, 0, ModulatableSlotComponent::getCollapsedWidth(), 320);
    saveShot (e, "ExciterInternalEffect_collapsed");
}
} // namespace
