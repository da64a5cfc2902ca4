/*
 * Drives the gate editor panel with made-up mouse events and meter readings, then checks the state
 * it publishes, its history picture, its layout and its knob colours. The tests that put the panel
 * on the desktop go through one fixture, which records each published state, and they skip when
 * there is no display. The layout and colour tests build a bare panel and run without one.
 * Readings reach the history either directly, with hand-made times, or from a real processor
 * through the panel.
 */
#include "effecteditors/GateInternalEffect.h"
#include "effects/processors/GateEffectProcessor.h"

#include "Screenshots.h"
#include "support/DesktopWindows.h"
#include "support/MessagePump.h"
#include "support/MouseEvents.h"
#include "theme/ThemePalette.h"

#include <gtest/gtest.h>

namespace
{
// The callback captures this, so a ShownGate has to stay where it was built. It is installed
// before the panel is sized and shown, so a state published during setup would be counted too;
// tests therefore compare against a count taken beforehand.
struct ShownGate
{
    GateInternalEffect gate;
    juce::var last;
    int published = 0;
    ShownGate()
    {
        gate.onStateChanged = [this] (const juce::var& v) {
            ++published;
            last = v;
        };
        gate.setBounds (0, 0, 320, 320);
        gate.addToDesktop (0);
        gate.setVisible (true);
    }
    ~ShownGate() { gate.removeFromDesktop(); }
};

TEST (GateEditor, DraggingTheThresholdLineToTopAndBottom)
{
    if (!VirodadTest::prepareDesktopForWindows())
        GTEST_SKIP() << "no display";
    ThemePalette::resetToDefaultsForTesting();
    ShownGate s;
    auto& h = s.gate.history;
    ASSERT_GT (h.getHeight(), 60);
    const auto plot = h.getPlot();
    // The press has to land on the threshold line, so this relies on a fresh gate's threshold
    // lying at about -45 dB.
    const auto onLine = juce::Point<float> (plot.getCentreX(), h.yOf (-45.0f));
    h.mouseDown (VirodadTest::mouseEventOn (h, onLine, juce::ModifierKeys::leftButtonModifier));
    struct Case
    {
        float y, db;
    };
    // Positions past the plot's edges are held at the ends of the scale: 30 px above the top still
    // gives 0 dB, 40 px below the bottom still gives -80 dB.
    for (const auto& c : {Case{plot.getY(), 0.0f}, Case{plot.getY() - 30.0f, 0.0f}, Case{plot.getBottom(), -80.0f},
                          Case{plot.getBottom() + 40.0f, -80.0f}})
    {
        h.mouseDrag (VirodadTest::dragEventOn (h, onLine, {onLine.x, c.y}, juce::ModifierKeys::leftButtonModifier));
        EXPECT_NEAR ((float) s.last["thresholdDb"], c.db, 0.05f) << c.y;
        EXPECT_NEAR (s.gate.getControls().find ("Threshold")->knob->getValue(), c.db, 0.05) << c.y;
    }
    h.mouseUp (VirodadTest::mouseEventOn (h, {onLine.x, plot.getBottom()}));
    // Away from the line a press grabs nothing.
    const int before = s.published;
    // The drags above left the threshold at -80 dB, so the line now lies at the bottom of the
    // scale and this press is 30 px above it.
    h.mouseDown (VirodadTest::mouseEventOn (h, {plot.getCentreX(), h.yOf (-80.0f) - 30.0f},
                                            juce::ModifierKeys::leftButtonModifier));
    h.mouseDrag (VirodadTest::dragEventOn (h, {plot.getCentreX(), 40.0f}, {plot.getCentreX(), plot.getY()},
                                           juce::ModifierKeys::leftButtonModifier));
    EXPECT_EQ (s.published, before);
    // A muted panel's line cannot be grabbed.
    s.gate.setMuted (true);
    // This press is right on the line. The unchanged count also shows that muting by itself
    // publishes nothing.
    h.mouseDown (VirodadTest::mouseEventOn (h, {plot.getCentreX(), h.yOf (-80.0f)}, juce::ModifierKeys::leftButtonModifier));
    EXPECT_EQ (s.published, before);
}

TEST (GateEditor, HistoryFillsAndRestartsAfterAPause)
{
    if (!VirodadTest::prepareDesktopForWindows())
        GTEST_SKIP() << "no display";
    ShownGate s;
    auto& h = s.gate.history;
    GateMeterReading r;
    r.valid = true;
    r.inputDb = -20.0f;
    r.state = 1;
    double t = 1000.0;
    for (int i = 0; i < 170; ++i, t += 30.0)
        h.pushMeter (r, t);
    EXPECT_EQ (h.getCount(), 170);
    EXPECT_EQ (h.stateText(), "Open");
    // The loop leaves t one step past the last reading: that one came at 6070 ms, t is 6100, and
    // this one comes at 6400. The gap of 330 ms instead of 30 drops the 170 old readings, and the
    // new one is the first of a fresh history.
    h.pushMeter (r, t + 300.0);
    EXPECT_EQ (h.getCount(), 1);
    for (int i = 0; i < 300; ++i)
        h.pushMeter (r, t + 330.0 + 30.0 * i);
    // One reading plus 300 more makes 301, but the history keeps at most 256.
    EXPECT_EQ (h.getCount(), 256);
    r.valid = false;
    h.pushMeter (r, t + 10000.0);
    EXPECT_EQ (h.stateText(), "Idle");
}

TEST (GateEditor, AProcessorsReadingHandedInReachesTheHistory)
{
    if (!VirodadTest::prepareDesktopForWindows())
        GTEST_SKIP() << "no display";
    ShownGate s;
    auto& h = s.gate.history;
    // Running the message loop gives timers a chance to fire, so the zero count shows that the
    // panel does not fill its history unasked.
    VirodadTest::pumpMessages (10);
    EXPECT_EQ (h.getCount(), 0) << "an editor that was handed nothing shows nothing";

    GateEffectProcessor gate;
    gate.prepareToPlay (48000.0, 512);
    juce::AudioBuffer<float> loud (2, 512);
    for (int i = 0; i < 512; ++i)
        loud.setSample (0, i, 0.5f), loud.setSample (1, i, 0.5f);
    gate.processBlock (loud);
    ASSERT_TRUE (gate.getGateMeter().valid);
    s.gate.setBoundProcessor (&gate);
    s.gate.pushGateMeter (gate.getGateMeter());
    EXPECT_EQ (h.getCount(), 1);
    EXPECT_NE (h.stateText(), "Idle");
    // The processor is declared after the panel and so is destroyed first; unbinding keeps the
    // panel from holding a pointer to a dead object.
    s.gate.setBoundProcessor (nullptr);
}

TEST (GateEditor, LayoutRowsAndCollapse)
{
    VirodadTest::prepareDesktopForWindows();
    GateInternalEffect g;
    g.setBounds (0, 0, 320, 320);
    const auto& all = g.getControls().all();
    ASSERT_EQ (all.size(), 6u);
    EXPECT_EQ (all[0]->knob->getY(), all[1]->knob->getY());
    EXPECT_GT (all[3]->knob->getY(), all[0]->knob->getBottom());
    EXPECT_EQ (all[0]->label->getHeight(), 14);
    // Preset bar 22 px, 5 px gap, two 76 px rows 4 px apart, then the picture inset 3 x 2.
    ASSERT_NE (g.getPresetBar(), nullptr);
    EXPECT_EQ (g.getPresetBar()->getHeight(), 22);
    // Measured from the bar's bottom edge, the first row's labels start at 5, the second row's at
    // 85 and the history at 167.
    EXPECT_EQ (all[0]->label->getY(), g.getPresetBar()->getBottom() + 5);
    EXPECT_EQ (all[3]->label->getY(), all[0]->label->getY() + 76 + 4);
    EXPECT_EQ (g.history.getY(), all[3]->label->getY() + 76 + 4 + 2);
    EXPECT_GT (g.history.getY(), all[5]->knob->getBottom());
    EXPECT_GT (g.history.getHeight(), 80);
    EditorTest::saveShot (g, "GateInternalEffect");
    for (const auto* id : {"thresholdDb", "returnDb", "floorDb", "attackMs", "holdMs", "releaseMs"})
    {
        bool found = false;
        for (const auto& c : all)
            found = found || c->knob->parameterId == id;
        EXPECT_TRUE (found) << id;
    }
}
} // namespace

TEST (GateEditor, KnobValuesUseTheLabelTextColour)
{
    ThemePalette::resetToDefaultsForTesting();
    GateInternalEffect gate;
    const auto label = ThemePalette::instance().text.label;
    // If both shades were equal, the text colour check below could not tell them apart.
    ASSERT_NE (label, ThemePalette::instance().text.bright);
    for (const char* name : {"Threshold", "Hysteresis", "Reduction", "Attack", "Hold", "Release"})
    {
        // Searches depth first, since the sliders may be nested. The type is spelled out because
        // the lambda calls itself through this variable.
        std::function<juce::Slider* (juce::Component&)> find = [&] (juce::Component& c) -> juce::Slider* {
            for (auto* child : c.getChildren())
            {
                if (auto* slider = dynamic_cast<juce::Slider*> (child); slider != nullptr && slider->getName() == name)
                    return slider;
                if (auto* inner = find (*child))
                    return inner;
            }
            return nullptr;
        };
        auto* knob = find (gate);
        ASSERT_NE (knob, nullptr) << name;
        EXPECT_EQ (knob->findColour (juce::Slider::textBoxTextColourId), label) << name;
        EXPECT_EQ (knob->findColour (juce::Slider::rotarySliderOutlineColourId), ThemePalette::instance().knob.arcBackground) << name;
        EXPECT_EQ (knob->findColour (juce::Slider::rotarySliderFillColourId), ThemePalette::instance().app.visualizer.waveformLeft) << name;
    }
}
