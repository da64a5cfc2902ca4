/*
 * Drives a three-band EQ panel with synthetic mouse events and checks that its graph, its knobs
 * and the state it publishes stay in step. The fixture counts publishes in `published` and keeps
 * the newest state in `last`, so a test acts on the graph, a knob or the panel and then reads
 * those two. Loading a state and muting must not publish, while a drag, a knob move or a width
 * reset must. The last test stands apart: it checks the process-wide spectrum colour table.
 */
#include "effecteditors/EQCurve3InternalEffect.h"
#include "effecteditors/EQGraphDrawing.h"

#include "Screenshots.h"
#include "support/DesktopWindows.h"
#include "support/MouseEvents.h"
#include "theme/ThemePalette.h"

#include <gtest/gtest.h>

namespace
{
class EQCurve3Editor : public ::testing::Test
{
protected:
    // The panel is a member, so it is already built when this runs. The callback is installed
    // last, which keeps anything the sizing might publish out of the count.
    void SetUp() override
    {
        VirodadTest::prepareDesktopForWindows();
        ThemePalette::resetToDefaultsForTesting();
        panel.setBounds (0, 0, 280, 320);
        panel.onStateChanged = [this] (const juce::var& v)
        {
            ++published;
            last = v;
        };
    }
    EQCurve3InternalEffect panel;
    int published = 0;
    juce::var last;
};

TEST_F (EQCurve3Editor, DraggingTheMidHandleFarLeftAndAboveThePlot)
{
    auto& g = panel.graph;
    const auto plot = g.getPlot();
    const auto mid = g.handlePosition (1);
    g.mouseDown (VirodadTest::mouseEventOn (g, mid, juce::ModifierKeys::leftButtonModifier));
    // The target lies 40 px left of the plot and 30 px above it, so both axes run past their ends
    // and the band must stop at its limits, 200 Hz and 12 dB.
    g.mouseDrag (VirodadTest::dragEventOn (g, mid, {plot.getX() - 40.0f, plot.getY() - 30.0f},
                                           juce::ModifierKeys::leftButtonModifier));
    EXPECT_FLOAT_EQ ((float)last["midFreq"], 200.0f);
    EXPECT_FLOAT_EQ ((float)last["midGain"], 12.0f);
    EXPECT_DOUBLE_EQ (panel.getControls().find ("Mid Freq")->knob->getValue(), 200.0);
    EXPECT_DOUBLE_EQ (panel.getControls().find ("Mid Gain")->knob->getValue(), 12.0);
    g.mouseUp (VirodadTest::mouseEventOn (g, plot.getTopLeft()));
    // A wheel step over the handle: Q moves by 0.2 times the delta, never below 0.1.
    juce::MouseWheelDetails wheel{};
    // Ten steps of -1 ask for 10 * 0.2 = 2.0 less Q in total, enough to run into the floor of 0.1.
    wheel.deltaY = -1.0f;
    // Read again after the drag, because the handle has moved and the wheel must land on it.
    const auto at = g.handlePosition (1);
    for (int i = 0; i < 10; ++i)
        g.mouseWheelMove (VirodadTest::mouseEventOn (g, at), wheel);
    EXPECT_FLOAT_EQ ((float)last["midQ"], 0.1f);
}

TEST_F (EQCurve3Editor, ExtraWidthClampsAndIsWrittenOnlyAboveZero)
{
    EXPECT_FALSE (panel.getState().hasProperty ("vizExtraWidth"));
    int layouts = 0;
    panel.onLayoutChanged = [&layouts] { ++layouts; };
    // The request of 900 is cut to 600, so the panel becomes 280 + 600 = 880 wide. Loading a state
    // announces the new layout once but is no edit, hence no publish.
    panel.setState (juce::JSON::parse (R"({"vizExtraWidth": 900})"));
    EXPECT_EQ ((int)panel.getState()["vizExtraWidth"], 600);
    EXPECT_EQ (panel.getWidth(), 880);
    EXPECT_EQ (panel.getPanelWidth(), 880);
    EXPECT_EQ (layouts, 1);
    EXPECT_EQ (published, 0);
    // The double-click is a user edit: it takes the extra width back to 0 and publishes once. At 0
    // the key is left out of the state altogether.
    panel.resizeHandle.mouseDoubleClick (
        VirodadTest::mouseEventOn (panel.resizeHandle, {2.0f, 2.0f}, juce::ModifierKeys::leftButtonModifier, 2));
    EXPECT_EQ (panel.getWidth(), 280);
    EXPECT_EQ (published, 1);
    EXPECT_FALSE (last.hasProperty ("vizExtraWidth"));
}

// A modulated band sits between whole hertz: the read-out still shows whole
// hertz and one decimal of a decibel.
TEST_F (EQCurve3Editor, TheHoverReadoutShowsWholeHertzAndOneDecimalOfADecibel)
{
    auto& g = panel.graph;
    auto bands = g.getBands();
    bands.midFreq = 1234.56f;
    bands.midGain = -3.46f;
    g.setBands (bands);
    // The handle position is computed after setBands, since the pointer has to hit the band where
    // it now sits. 1234.56 then reads as 1235 and -3.46 as -3.5.
    g.mouseMove (VirodadTest::mouseEventOn (g, g.handlePosition (1)));
    EXPECT_EQ (g.hoverReadout(), "Mid: 1235 Hz, -3.5 dB");
    EditorTest::saveShot (panel, "eq3HoverReadout");
    g.mouseExit (VirodadTest::mouseEventOn (g, {0.0f, 0.0f}));
    EXPECT_TRUE (g.hoverReadout().isEmpty());
}

TEST_F (EQCurve3Editor, MutedGraphIsBypassedAndIgnoresTheMouse)
{
    // The publish count is read only at the end, so it covers both the muting itself and the drag
    // that follows.
    panel.setMuted (true);
    EXPECT_FALSE ((bool)panel.getState()["enabled"]);
    EXPECT_FALSE (panel.graph.getBands().enabled);
    auto& g = panel.graph;
    const auto mid = g.handlePosition (1);
    g.mouseDown (VirodadTest::mouseEventOn (g, mid, juce::ModifierKeys::leftButtonModifier));
    g.mouseDrag (VirodadTest::dragEventOn (g, mid, {mid.x + 40.0f, mid.y}, juce::ModifierKeys::leftButtonModifier));
    EXPECT_EQ (published, 0);
}

TEST_F (EQCurve3Editor, KnobsCarryTheStateKeysAndFollowTheGraph)
{
    // The order is part of the contract: three frequencies, three gains, three Qs, each low to
    // high. Index 3 is therefore the low gain, which the knob move below relies on.
    const char* keys[] = {"lowFreq", "midFreq", "highFreq", "lowGain", "midGain", "highGain", "lowQ", "midQ", "highQ"};
    const auto& all = panel.getControls().all();
    ASSERT_EQ (all.size(), 9u);
    for (size_t i = 0; i < 9; ++i)
        EXPECT_EQ (all[i]->knob->parameterId, keys[i]);
    // The synchronous notification runs the knob's listeners before the next line, so the publish
    // and the graph's new gain can be checked at once.
    all[3]->knob->setValue (6.0, juce::sendNotificationSync);
    EXPECT_EQ (published, 1);
    EXPECT_FLOAT_EQ (panel.graph.getBands().lowGain, 6.0f);
    // A spectrum falling in a straight line from 0.6 to 0.6 - 95/200 = 0.125, so that the
    // screenshot shows one.
    float bins[96];
    for (int i = 0; i < 96; ++i)
        bins[i] = 0.6f - (float)i / 200.0f;
    panel.graph.setSpectrum (bins, true);
    EditorTest::saveShot (panel, "EQCurve3InternalEffect");
}
} // namespace

// A theme change reaches every knob through its look-and-feel: the knobs of a
// band keep that band's colour, over the theme's knob track.
TEST_F (EQCurve3Editor, KnobsKeepTheirBandColoursThroughAThemeChange)
{
    const struct
    {
        const char* name;
        int band;
    } cases[] = {{"Low Freq", 0}, {"Mid Gain", 1}, {"High Q", 2}, {"Low Q", 0}, {"High Freq", 2}};
    for (const auto& c : cases)
    {
        auto& knob = *panel.getControls().find (c.name)->knob;
        // Sends the same notice a theme change causes, without changing the theme. The knob must
        // then set its band's fill colour again instead of falling back to a common one.
        knob.sendLookAndFeelChange();
        EXPECT_EQ (knob.findColour (juce::Slider::rotarySliderFillColourId), eqBandColour (c.band)) << c.name;
        EXPECT_EQ (knob.findColour (juce::Slider::rotarySliderOutlineColourId),
                   ThemePalette::instance().knob.arcBackground)
            << c.name;
        EXPECT_EQ (knob.findColour (juce::Slider::textBoxTextColourId), ThemePalette::instance().text.label) << c.name;
    }
}

TEST (EQCurve3SpectrumColours, SixColoursTwiceInOneTableThatKeepsWhatIsWritten)
{
    // Taken by reference, so the write below reaches the shared table and not a copy.
    auto& table = eq3SpectrumColours();
    const juce::uint32 six[] = {0xff2696ce, 0xff3d6dc7, 0xff553ac0, 0xff7d29b3, 0xffa519a5, 0xffc910a5};
    for (size_t i = 0; i < table.size(); ++i)
        EXPECT_EQ (table[i].getARGB(), six[i % 6]) << i;
    const auto kept = table[3];
    table[3] = juce::Colours::orange; // as a custom theme writes it
    EXPECT_EQ (eq3SpectrumColours()[3], juce::Colours::orange) << "one table for the process";
    // The table lives as long as the process, so without this the orange would leak into whatever
    // test runs next.
    table[3] = kept;
}
