#include "instrumentpanels/analogdrums/AnalogDrumsPanel.h"
#include "instrumentpanels/sampler/SamplerPanel.h"
#include "instrumentpanels/sub/SubPanel.h"
#include "instrumentpanels/synth/SynthPanel.h"
#include "instrumentpanels/terrain/TerrainInstrumentPanel.h"
#include "support/DesktopWindows.h"
#include "support/MessagePump.h"
#include "theme/CustomLookAndFeel.h"

#include <gtest/gtest.h>

namespace
{
// The window's top component: every frame the peer paints passes through it.
struct FrameCounter : juce::Component
{
    int frames = 0;
    void paintOverChildren (juce::Graphics&) override { ++frames; }
};

struct IdleResult
{
    bool ticking = false;
    int framesWhileIdle = 0, framesDuringFlash = 0, framesAfterFlash = 0;
};

// A panel in a window with a bound, silent engine: how many frames it paints
// over a second once it has settled, while its clock keeps ticking.
template <typename Panel, typename Engine> IdleResult measureIdle (int width, const std::function<void (Engine&)>& poke = {})
{
    CustomLookAndFeel look;
    Engine engine;
    engine.prepare (48000.0, 512);
    FrameCounter window;
    Panel panel;
    window.setLookAndFeel (&look);
    window.setSize (width, 288);
    panel.setBounds (window.getLocalBounds());
    window.addAndMakeVisible (panel);
    panel.bindEngine (&engine);
    window.addToDesktop (0);
    window.setVisible (true);
    VirodadTest::pumpMessages (600);
    IdleResult result;
    window.frames = 0;
    VirodadTest::pumpMessages (1000);
    result.ticking = panel.isTimerRunning();
    result.framesWhileIdle = window.frames;
    if (poke)
    {
        poke (engine);
        VirodadTest::pumpMessages (100);
        result.framesDuringFlash = window.frames;
        VirodadTest::pumpMessages (500);
        window.frames = 0;
        VirodadTest::pumpMessages (600);
        result.framesAfterFlash = window.frames;
    }
    window.removeFromDesktop();
    window.setLookAndFeel (nullptr);
    return result;
}
} // namespace

// Shown and idle, the clocked panels repaint nothing: their ticks only look
// for changes. After a drum strip's trigger flash, or the terrain's redraw
// for a new algorithm, the panel goes quiet again.
TEST (IdlePanels, AShownPanelWithASilentEngineRepaintsNothing)
{
    juce::ScopedJuceInitialiser_GUI gui;
    if (!VirodadTest::prepareDesktopForWindows())
        GTEST_SKIP() << "no display";
    struct Case
    {
        const char* name;
        IdleResult result;
    };
    const Case cases[] = {
        {"synth", measureIdle<SynthPanel, SynthEngine> (SynthPanel::panelWidth)},
        {"sub", measureIdle<SubPanel, SubEngine> (SubPanel::panelWidth)},
        {"sampler", measureIdle<SamplerPanel, SamplerEngine> (SamplerPanel::panelWidth)},
        {"terrain", measureIdle<TerrainInstrumentPanel, TerrainInstrumentEngine> (
                        TerrainInstrumentPanel::panelWidth, [] (TerrainInstrumentEngine& e) { e.algorithmA = 3; })},
        {"analogdrums", measureIdle<AnalogDrumsPanel, AnalogDrumsEngine> (
                            AnalogDrumsPanel::panelWidth, [] (AnalogDrumsEngine& e) {
                            e.previewStrip (3);
                            juce::AudioBuffer<float> out (2, 512);
                            juce::MidiBuffer midi;
                            e.render (out, midi);
                        })},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        EXPECT_TRUE (c.result.ticking);
        EXPECT_EQ (c.result.framesWhileIdle, 0);
        EXPECT_EQ (c.result.framesAfterFlash, 0);
    }
    EXPECT_GT (cases[3].result.framesDuringFlash, 0); // the terrain redrawn for its new algorithm
    EXPECT_GT (cases[4].result.framesDuringFlash, 0);
}
