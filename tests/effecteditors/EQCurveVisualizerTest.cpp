/*
 * Tests the EQ graph on its own, without a panel or window. Mouse events, menu results and typed
 * values must turn into edited states, and painting into an image must put curves, handles and
 * labels where the axes say. The graph holds a working state and a display state, both given
 * through setState. An edit changes the working state and goes out through onStateChanged, after
 * which the owner hands it back. Other tests read pixels, or count path builds and layer renders,
 * to show that an unchanged picture is not worked out again.
 */
#include "effecteditors/EQBandValueInputPopup.h"
#include "widgets/ThemedButtons.h"
#include "effecteditors/EQCurveVisualizer.h"
#include "support/GoldenImages.h"
#include "support/MouseEvents.h"
#include "theme/ThemePalette.h"

#include <gtest/gtest.h>

#include <cmath>

namespace
{
using VirodadTest::dragEventOn;
using VirodadTest::mouseEventOn;

struct Graph
{
    EQCurveVisualizer graph;
    std::vector<EQCurveState> reports;
    std::vector<int> solos;
    // The size comes first because handle positions derive from the plot area, and the callbacks
    // last so that the first setState is not recorded. They capture `this`, so the object must
    // stay where it was built.
    Graph (const EQCurveState& s)
    {
        graph.setSize (589, 300);
        graph.setState (s, s);
        graph.onStateChanged = [this] (const EQCurveState& st) { reports.push_back (st); };
        graph.onSoloBandChanged = [this] (int b) { solos.push_back (b); };
    }
    // The owner hands the edited copy back, as the editor does.
    void adopt() { graph.setState (graph.getWorkingState(), graph.getWorkingState()); }
};

// The initial state with its first band turned into a low cut at 80 Hz, for the tests on a cut's
// handle and slope.
EQCurveState withLowCut()
{
    auto s = EQCurveState::makeInitial();
    s.bands[0].type = eqLowCut;
    s.bands[0].freq = 80.0f;
    return s;
}
} // namespace

TEST (EQCurveVisualizer, AddBandHereAppendsAPeakAndSelectsIt)
{
    Graph g (EQCurveState::makeInitial());
    int selected = -1;
    g.graph.onBandSelected = [&selected] (int b) { selected = b; };
    // Result 1 adds a band at the given frequency, here cut from 30000 to 20000 Hz.
    g.graph.handleAddBandMenuResult (30000.0f, 1);
    ASSERT_EQ (g.reports.size(), 1u);
    EXPECT_EQ (g.reports[0].numBands, 4);
    EXPECT_EQ (g.reports[0].bands[3].type, eqPeak);
    EXPECT_FLOAT_EQ (g.reports[0].bands[3].freq, 20000.0f);
    EXPECT_EQ (selected, 3);
    // The same handler serves the menu's other entries, which pass through the frequency argument
    // without needing it: 12 sets the analyzer mode to 2 and 13 freezes the display.
    g.graph.handleAddBandMenuResult (1000.0f, 12);
    EXPECT_EQ (g.reports.back().analyzerMode, 2);
    g.graph.handleAddBandMenuResult (1000.0f, 13);
    EXPECT_TRUE (g.graph.isDisplayFrozen());
}

TEST (EQCurveVisualizer, ALowCutHandleStaysOnItsMinusThreeDbLine)
{
    Graph g (withLowCut());
    const auto start = g.graph.handleCentre (0);
    g.graph.mouseDown (mouseEventOn (g.graph, start, juce::ModifierKeys::leftButtonModifier));
    // The pointer goes 60 px right and 80 px up. A cut takes only the horizontal part, so its
    // frequency rises and its gain stays 0.
    g.graph.mouseDrag (dragEventOn (g.graph, start, start + juce::Point<float> (60.0f, -80.0f), juce::ModifierKeys::leftButtonModifier));
    g.graph.mouseUp (mouseEventOn (g.graph, start, juce::ModifierKeys::leftButtonModifier));
    const auto& band = g.graph.getWorkingState().bands[0];
    EXPECT_GT (band.freq, 80.0f);
    EXPECT_FLOAT_EQ (band.gain, 0.0f);
    // The handle's position is read after the edited state has been handed back, as an owner would
    // do.
    g.adopt();
    const auto plot = g.graph.getPlotArea();
    // On an axis from -24 to 24 dB the -3 dB line lies (-3 + 24) / 48 = 0.4375 of the height above
    // the bottom.
    EXPECT_FLOAT_EQ (g.graph.bandHandleY (0), plot.getBottom() - plot.getHeight() * 0.4375f);

    // A peak follows the pointer's gain.
    const auto peak = g.graph.handleCentre (1);
    g.graph.mouseDown (mouseEventOn (g.graph, peak, juce::ModifierKeys::leftButtonModifier));
    // A quarter of the way down from the top is 24 - 0.25 * 48 = 12 dB.
    g.graph.mouseDrag (dragEventOn (g.graph, peak, {peak.x, plot.getY() + plot.getHeight() * 0.25f},
                                    juce::ModifierKeys::leftButtonModifier));
    EXPECT_NEAR (g.graph.getWorkingState().bands[1].gain, 12.0f, 0.01f);
}

TEST (EQCurveVisualizer, AltDragSoloesTheBandUntilRelease)
{
    Graph g (EQCurveState::makeInitial());
    const auto p = g.graph.handleCentre (1);
    // Alt has to be held at the press: that is what turns a normal drag into listening to the
    // band.
    const auto mods = juce::ModifierKeys (juce::ModifierKeys::leftButtonModifier | juce::ModifierKeys::altModifier);
    g.graph.mouseDown (mouseEventOn (g.graph, p, mods));
    EXPECT_EQ (g.graph.getSoloBand(), 1);
    g.graph.mouseUp (mouseEventOn (g.graph, p, mods));
    EXPECT_EQ (g.graph.getSoloBand(), -1);
    // The listener hears the band on press and -1, meaning none, on release. Without the second
    // call the band would stay soloed.
    EXPECT_EQ (g.solos, std::vector<int> ({1, -1}));
}

TEST (EQCurveVisualizer, WheelOverACutStepsItsSlope)
{
    Graph g (withLowCut());
    int reported = 0;
    g.graph.onBandSlopeChanged = [&reported] (int, int) { ++reported; };
    const auto p = g.graph.handleCentre (0);
    const juce::MouseWheelDetails up{0.0f, 0.5f, false, false, false};
    // Four steps up but two reports: the slope reaches its top value of 4 after two, and the steps
    // beyond it are silent.
    for (int i = 0; i < 4; ++i)
        g.graph.mouseWheelMove (mouseEventOn (g.graph, p), up);
    EXPECT_EQ (g.graph.getWorkingState().bands[0].slope, 4);
    EXPECT_EQ (reported, 2);
    float q = 0.0f;
    g.graph.onBandQChanged = [&q] (int, float v) { q = v; };
    // Over a peak the same wheel movement changes Q instead, and the reported value must match the
    // working state.
    g.graph.mouseWheelMove (mouseEventOn (g.graph, g.graph.handleCentre (1)), up);
    EXPECT_NEAR (q, g.graph.getWorkingState().bands[1].q, 1e-6);
}

TEST (EQCurveVisualizer, ThreeBandsAndASpectrumGolden)
{
    // The golden picture depends on the theme's colours, so changes left by earlier tests are
    // cleared first.
    ThemePalette::resetToDefaultsForTesting();
    auto s = EQCurveState::makeInitial();
    s.bands[0].gain = 4.0f;
    s.bands[1].gain = -6.0f;
    s.bands[1].q = 2.0f;
    s.bands[2].gain = 3.0f;
    Graph g (s);
    // Set explicitly, so that the compared picture does not hang on a default rate.
    g.graph.setSampleRate (48000.0);
    std::array<float, 96> bins{};
    for (size_t k = 0; k < bins.size(); ++k)
        bins[k] = 0.6f + 0.15f * std::sin ((float) k * 0.25f) - (float) k * 0.002f;
    g.graph.updateSpectrum (bins.data(), true);
    juce::Image image (juce::Image::ARGB, 589, 300, true);
    {
        juce::Graphics gr (image);
        g.graph.paintEntireComponent (gr, false);
    }
    // Taken after the first paint, which has to build the paths. The second paint has the same
    // input and must reuse them.
    const int builds = g.graph.getPathBuildCount();
    {
        juce::Graphics gr (image);
        g.graph.paintEntireComponent (gr, false);
    }
    EXPECT_EQ (g.graph.getPathBuildCount(), builds); // nothing changed: no rebuild
    if (auto dir = juce::SystemStats::getEnvironmentVariable ("VIRODAD_SCREENSHOTS", {}); dir.isNotEmpty())
    {
        juce::FileOutputStream out (juce::File (dir).getChildFile ("eq_curve_graph.png"));
        out.setPosition (0);
        out.truncate();
        juce::PNGImageFormat().writeImageToStream (image, out);
    }
    // The compared image has had both paints drawn over each other, so dropping one may alter
    // translucent pixels and the match with the stored picture.
    EXPECT_TRUE (VirodadTest::matchesGolden (
        image, juce::File (VIRODAD_SOURCE_DIR).getChildFile ("tests/effecteditors/golden/eq_curve_three_bands.png")));
}

TEST (EQCurveVisualizer, TypedValuesAreLimitedAndCommitted)
{
    EQBandValueInputPopup popup (3.0f, -24.0f, 24.0f);
    EXPECT_EQ (popup.getEditor().getText(), "3.000");
    // Starts outside the popup's range of -24 to 24, so a later 0 proves that the commit ran and
    // that "abc" was read as 0.
    float got = 99.0f;
    popup.onCommit = [&got] (float v) { got = v; };
    popup.getEditor().setText ("abc", false);
    popup.commit();
    EXPECT_FLOAT_EQ (got, 0.0f);
    // A number outside the range is not refused but cut to the nearest end.
    popup.getEditor().setText ("-99", false);
    popup.commit();
    EXPECT_FLOAT_EQ (got, -24.0f);

    // "OK" wears the rack's themed button look, not the default one.
    juce::TextButton* ok = nullptr;
    for (auto* child : popup.getChildren())
        if (auto* button = dynamic_cast<juce::TextButton*> (child))
            ok = button;
    ASSERT_NE (ok, nullptr);
    EXPECT_EQ (ok->getButtonText(), "OK");
    // Compares addresses: the button must use the one shared look object, not merely one that
    // draws alike.
    EXPECT_EQ (&ok->getLookAndFeel(), &Virodad::ThemedControls::InstrumentButtonLF::instance());

    Graph g (EQCurveState::makeInitial());
    // Parameter 3 means Q here, whereas the panel's mapped controls number Q as 2. The two
    // numberings must not be mixed.
    g.graph.commitBandValue (1, 3, 4.5f);
    ASSERT_EQ (g.reports.size(), 1u);
    EXPECT_FLOAT_EQ (g.reports[0].bands[1].q, 4.5f);
    // There are three bands, so index 7 names none in use and the call must neither change nor
    // report anything.
    g.graph.commitBandValue (7, 3, 1.0f); // past numBands: nothing
    EXPECT_EQ (g.reports.size(), 1u);
}

// The line over the graph while the pointer moves: a band under it, or the
// frequency and summed gain at the cursor, in their short forms.
TEST (EQCurveVisualizer, TheReadOutLineNamesTheBandOrTheCursorInShortForms)
{
    // Builds a state with a single band, so that the summed gain at the cursor is that band's
    // alone.
    const auto single = [] (int type, float freq, float gain, float q) {
        EQCurveState s;
        s.numBands = 1;
        s.bands[0].type = type;
        s.bands[0].freq = freq;
        s.bands[0].gain = gain;
        s.bands[0].q = q;
        return s;
    };
    struct Case
    {
        const char* name;
        EQCurveState state;
        bool onHandle;   // hover the first band's handle, else the plot's top at `hz`
        float hz;
        juce::String expected;
        // When true the expected text must begin the line, otherwise it must end it. Neither way
        // is the whole line compared.
        bool prefixOnly;
    };
    auto dynamic = single (eqPeak, 1234.567f, 2.0f, 1.0f);
    dynamic.bands[0].dynOn = true;
    dynamic.bands[0].dynRange = -6.0f;
    dynamic.bands[0].dynThreshold = -30.6f;
    dynamic.bands[0].dynRatio = 2.0f;
    // The first case shows the note reading: B5 is about 987.8 Hz, and 1000 Hz lies 1200 * log2
    // (1000 / 987.8), or about 21 cents, above it. An hz of 0 in a case that does not hover the
    // handle means the band's own frequency.
    const Case cases[] {
        {"flat at 1 kHz", EQCurveState::makeInitial(), false, 1000.05f, "1 kHz (B5 +21c)   0 dB", false},
        {"band frequency rounded", single (eqPeak, 1234.567f, 2.0f, 1.0f), true, 0.0f, "Band 1  1235 Hz", true},
        {"dynamic threshold rounded", dynamic, true, 0.0f, "DYN -6.0 dB @ -31 dB  2.0:1", false},
        {"a boost in two decimals", single (eqPeak, 300.0f, 2.3456f, 1.0f), false, 300.0f, "+2.35 dB", false},
        {"below a kilohertz", single (eqPeak, 300.0f, -4.0f, 1.0f), false, 300.0f, "300 Hz", true},
        {"notch centre", single (eqNotch, 2000.0f, 0.0f, 1.0f), false, 0.0f, "-inf dB", false},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        Graph g (c.state);
        const auto plot = g.graph.getPlotArea();
        juce::Point<float> at;
        if (c.onHandle)
            at = g.graph.handleCentre (0);
        else
        {
            const float hz = c.hz > 0.0f ? c.hz : c.state.bands[0].freq;
            // The axis runs logarithmically over three decades from 20 Hz, so 1000 Hz sits at log
            // (50) / log (1000), about 0.566 of the width. Four pixels below the top keeps the
            // pointer clear of the handles.
            at = {plot.getX() + plot.getWidth() * std::log (hz / 20.0f) / std::log (1000.0f), plot.getY() + 4.0f};
        }
        if (c.state.bands[0].type == eqNotch)
        {
            // The notch sits exactly where the pointer is, as far as floats go.
            auto s = c.state;
            g.graph.mouseMove (mouseEventOn (g.graph, at));
            // Turning 2000 Hz into a pixel position and back may miss by a rounding error, and the
            // read-out would then show a large finite loss. Deriving the band's frequency from the
            // pointer's x makes the two meet.
            s.bands[0].freq = 20.0f * std::pow (1000.0f, (at.x - plot.getX()) / plot.getWidth());
            g.graph.setState (s, s);
        }
        // Moves the pointer after any new state is in place, so the text belongs to the final band
        // and position.
        g.graph.mouseMove (mouseEventOn (g.graph, at));
        const auto text = g.graph.readoutText();
        if (c.prefixOnly)
            EXPECT_TRUE (text.startsWith (c.expected)) << text;
        else
            EXPECT_TRUE (text.endsWith (c.expected)) << text;
    }
}

TEST (EQCurveVisualizer, LiveDynamicCurvesFollowTheAppliedGainOnly)
{
    auto s = EQCurveState::makeInitial();
    // Sets up the three situations: band 1 is dynamic and enabled, band 2 dynamic but disabled,
    // and band 0 not dynamic at all.
    s.bands[1].dynOn = true;
    s.bands[1].gain = -3.0f;
    s.bands[2].dynOn = true;
    s.bands[2].enabled = false;
    Graph g (s);
    juce::Image image (juce::Image::ARGB, 589, 300, true);
    auto paint = [&]
    {
        juce::Graphics gr (image);
        g.graph.paintEntireComponent (gr, false);
    };
    // Live curves are built while painting, so each check of hasLiveDynamicCurve or the build
    // count needs a paint before it.
    paint();
    EXPECT_FALSE (g.graph.hasLiveDynamicCurve (1)) << "no gain applied yet";
    EXPECT_EQ (g.graph.getLiveCurveBuildCount(), 0);

    struct Step
    {
        int band;
        float db;
        bool moved, curve;
    };
    // The order matters, as the third step repeats the second to prove that an equal gain is not a
    // move. `moved` says whether the stored gain changed and `curve` whether something is drawn:
    // 0.04 dB is stored yet not drawn.
    for (const auto& step : std::initializer_list<Step>{{1, 0.04f, true, false}, // below 0.05 dB: nothing drawn
                                                        {1, -4.5f, true, true},
                                                        {1, -4.5f, false, true}, // unchanged: no rebuild
                                                        {2, -6.0f, true, false}, // a disabled band draws none
                                                        {0, -6.0f, true, false}}) // not dynamic
    {
        const int builds = g.graph.getLiveCurveBuildCount();
        EXPECT_EQ (g.graph.setLiveDynamicGain (step.band, step.db), step.moved);
        paint();
        EXPECT_EQ (g.graph.hasLiveDynamicCurve (step.band), step.curve) << step.band << " " << step.db;
        if (!step.moved)
        {
            EXPECT_EQ (g.graph.getLiveCurveBuildCount(), builds);
        }
    }
    // Band numbers outside the range, on either side, are turned down with false.
    EXPECT_FALSE (g.graph.setLiveDynamicGain (9, 1.0f));
    EXPECT_FALSE (g.graph.setLiveDynamicGain (-1, 1.0f));
}

// The bands' areas, the dynamic regions and the sum curve come from one layer
// that a moving spectrum or moving live curves leave as it is; after a band
// edit, another highlighted band, a new size or a new theme they are drawn
// directly once, then into the layer again (a drag never fills one a frame).
TEST (EQCurveVisualizer, StillCurvesComeFromALayerDrawnOnlyWhenTheyChange)
{
    ThemePalette::resetToDefaultsForTesting();
    auto s = EQCurveState::makeInitial();
    s.bands[1].dynOn = true;
    s.bands[1].gain = -3.0f;
    Graph g (s);
    g.graph.setSize (1189, 300);
    g.graph.setSampleRate (48000.0);
    juce::Image image (juce::Image::ARGB, 1189, 300, true);
    std::array<float, 96> bins{};
    // A higher frame number shifts the spectrum's wave and deepens the live gain by 0.1 dB, so
    // both move while the bands stay as they are.
    auto paint = [&] (int frame)
    {
        for (size_t k = 0; k < bins.size(); ++k)
            bins[k] = 0.5f + 0.3f * std::sin ((float) k * 0.2f + (float) frame * 0.1f);
        g.graph.updateSpectrum (bins.data(), true);
        g.graph.setLiveDynamicGain (1, -1.0f - 0.1f * (float) frame);
        // Painting blends over what is there, so without clearing, earlier frames would show
        // through and spoil the pixel comparison.
        image.clear (image.getBounds());
        juce::Graphics gr (image);
        g.graph.paintEntireComponent (gr, false);
    };
    // The same frame again (the spectrum smooths at each update).
    auto repaintOnly = [&]
    {
        image.clear (image.getBounds());
        juce::Graphics gr (image);
        g.graph.paintEntireComponent (gr, false);
    };
    paint (0);
    EXPECT_EQ (g.graph.getCurveLayerRenderCount(), 0) << "drawn directly at first";
    // The second paint with unchanged curves is the one that fills the layer. Later frames must
    // reuse it, so the count stays at 1.
    paint (1);
    ASSERT_EQ (g.graph.getCurveLayerRenderCount(), 1);
    for (int frame = 1; frame < 6; ++frame)
        paint (frame);
    EXPECT_EQ (g.graph.getCurveLayerRenderCount(), 1) << "spectrum and live curves move over the layer";
    EXPECT_TRUE (g.graph.hasLiveDynamicCurve (1));

    struct Change
    {
        const char* name;
        std::function<void()> apply;
    };
    auto edited = s;
    edited.bands[2].gain = 5.0f;
    // The changes add up: each starts from the graph as the one before left it, with a filled
    // layer. Resetting the palette to its defaults again counts as a new theme even though the
    // colours are the same.
    for (const auto& c : {Change{"a band's gain", [&] { g.graph.setState (edited, edited); }},
                          Change{"another band selected", [&] { g.graph.selectBand (2); }},
                          Change{"a new size", [&] { g.graph.setSize (1189, 280); }},
                          Change{"a new theme", [] { ThemePalette::resetToDefaultsForTesting(); }}})
    {
        const int before = g.graph.getCurveLayerRenderCount();
        c.apply();
        // The comma runs the paint first and then copies the image. It has to be createCopy, since
        // copies of a juce::Image share their pixels and the next paint would overwrite this one.
        const auto direct = (paint (7), image.createCopy());
        EXPECT_EQ (g.graph.getCurveLayerRenderCount(), before) << c.name << ": drawn directly";
        // Repaints without new spectrum data, so that the way the curves are drawn is the only
        // difference from the frame before.
        const auto layered = (repaintOnly(), image.createCopy());
        EXPECT_EQ (g.graph.getCurveLayerRenderCount(), before + 1) << c.name;
        paint (8);
        EXPECT_EQ (g.graph.getCurveLayerRenderCount(), before + 1) << c.name << ", then still";
        // The same frame through the layer looks as drawn directly, but for
        // the rounding of blending twice (a few levels where curves overlap).
        int off = 0;
        // Looks at every second pixel in both directions, which is a quarter of the image.
        for (int y = 0; y < direct.getHeight(); y += 2)
            for (int x = 0; x < direct.getWidth(); x += 2)
            {
                const auto a = direct.getPixelAt (x, y), b = layered.getPixelAt (x, y);
                const auto apart = [] (juce::uint8 p, juce::uint8 q) { return std::abs ((int) p - (int) q) > 8; };
                off += apart (a.getRed(), b.getRed()) || apart (a.getGreen(), b.getGreen()) || apart (a.getBlue(), b.getBlue())
                               || apart (a.getAlpha(), b.getAlpha())
                           ? 1
                           : 0;
            }
        EXPECT_EQ (off, 0) << c.name;
    }
}

TEST (EQCurveVisualizer, HandlesListenEdgesAndTheSpectrumSitWhereTheAxesPutThem)
{
    ThemePalette::resetToDefaultsForTesting();
    auto s = EQCurveState::makeInitial();
    s.numBands = 2;
    s.bands[0].type = eqPeak;
    s.bands[0].freq = 1000.0f;
    s.bands[0].gain = 12.0f;
    s.bands[0].q = 1.0f;
    s.bands[1].type = eqLowCut;
    s.bands[1].freq = 60.0f;
    // A gain that a cut must ignore: its handle is expected on the -3 dB line all the same.
    s.bands[1].gain = 9.0f;
    EQCurveVisualizer graph;
    graph.setSize (400, 200);
    graph.setState (s, s);
    graph.setSampleRate (48000.0);
    // The plot: x 1 + 22, y 1, 398 - 22 wide, 198 - 13 high.
    const juce::Rectangle<float> plot (23.0f, 1.0f, 376.0f, 185.0f);
    EXPECT_EQ (graph.getPlotArea(), plot);
    // The axis formulas are written out here instead of being asked of the graph, so an error in
    // its own mapping cannot hide. For example, 12 dB gives 186 - 36 / 48 * 185 = 47.25.
    const auto xOf = [&] (float hz) { return plot.getX() + std::log (hz / 20.0f) / std::log (1000.0f) * plot.getWidth(); };
    const auto yOf = [&] (float db) { return plot.getBottom() - (db + 24.0f) / 48.0f * plot.getHeight(); };

    // A spectrum drawn flat at -42 dB on the display (its tilt taken out bin by bin).
    std::array<float, 96> bins{};
    for (size_t k = 0; k < bins.size(); ++k)
    {
        // The centre of bin k, with 96 bins spaced logarithmically from 40 to 18000 Hz.
        const double f = 40.0 * std::pow (18000.0 / 40.0, ((double) k + 0.5) / 96.0);
        // A bin of 0 to 1 covers 90 dB, and the display adds 4.5 dB per octave above 1 kHz, so
        // that much is taken off first. At 1000 Hz the value is 48 / 90 = 0.533, at 2000 Hz 43.5 /
        // 90 = 0.483, and both appear at -42 dB.
        bins[k] = (float) ((90.0 - 42.0 - 4.5 * std::log2 (f / 1000.0)) / 90.0);
    }
    graph.updateSpectrum (bins.data(), true);
    // Listening to band 0 makes the graph draw the two edge lines measured below.
    graph.setSoloBand (0);
    juce::Image image (juce::Image::ARGB, 400, 200, true);
    {
        juce::Graphics gr (image);
        graph.paintEntireComponent (gr, false);
    }
    if (auto dir = juce::SystemStats::getEnvironmentVariable ("VIRODAD_SCREENSHOTS", {}); dir.isNotEmpty())
    {
        juce::FileOutputStream out (juce::File (dir).getChildFile ("eq_curve_geometry.png"));
        out.setPosition (0);
        out.truncate();
        juce::PNGImageFormat().writeImageToStream (image, out);
    }
    const auto near = [] (juce::Colour a, juce::Colour b) {
        return std::abs (a.getRed() - b.getRed()) + std::abs (a.getGreen() - b.getGreen()) + std::abs (a.getBlue() - b.getBlue()) <= 12;
    };
    // Each handle's body (below its number) in the band's own colour, at the axes' position.
    const juce::Point<float> peak (xOf (1000.0f), yOf (12.0f));
    EXPECT_TRUE (near (image.getPixelAt ((int) peak.x, (int) (peak.y + 5.0f)), eqBandColour (0)));
    // Body colour at 5 px below the centre and none at 12 px bounds the handle's size. The cut's
    // handle is held to tighter bounds, 4 and 9 px.
    EXPECT_FALSE (near (image.getPixelAt ((int) peak.x, (int) (peak.y + 12.0f)), eqBandColour (0)));
    const juce::Point<float> cut (xOf (60.0f), plot.getBottom() - plot.getHeight() * 0.4375f);
    EXPECT_TRUE (near (image.getPixelAt ((int) cut.x, (int) (cut.y + 4.0f)), eqBandColour (1)));
    EXPECT_FALSE (near (image.getPixelAt ((int) cut.x, (int) (cut.y + 9.0f)), eqBandColour (1)));

    // The listened peak's -3 dB points (Q 1: h = 0.5, r = sqrt (1.25)) as opaque #888888 lines, 1.5 px.
    const float h = 0.5f, r = std::sqrt (h * h + 1.0f);
    for (float edgeHz : {1000.0f * (r - h), 1000.0f * (r + h)})
    {
        const float x = xOf (edgeHz);
        int best = -1, bestDistance = 1000;
        // Searches three pixels to each side of the expected x, in a row near the top, for the
        // colour closest to the line's grey. The wide limit of 60 allows for a 1.5 px line that
        // covers pixels partly.
        for (int px = (int) x - 3; px <= (int) x + 3; ++px)
        {
            const auto c = image.getPixelAt (px, 8);
            const int d = std::abs (c.getRed() - 0x88) + std::abs (c.getGreen() - 0x88) + std::abs (c.getBlue() - 0x88);
            if (d < bestDistance)
                bestDistance = d, best = px;
        }
        EXPECT_LE (bestDistance, 60) << edgeHz;
        // Half a pixel is added because a pixel's index names its left edge, while the line's x is
        // its centre.
        EXPECT_NEAR ((float) best + 0.5f, x, 1.0f) << edgeHz;
        // From top + 1 to bottom - 1 only.
        const auto outside = image.getPixelAt (best, (int) plot.getY());
        EXPECT_GT (std::abs (outside.getRed() - 0x88) + std::abs (outside.getGreen() - 0x88), 30) << edgeHz;
    }

    // The spectrum's outline at -42 dB: 0.3 of the -60..0 dB span above the bottom, clear of the curves.
    const int sx = (int) xOf (200.0f);
    int brightest = -1;
    float level = -1.0f;
    // Starts at the -6 dB row, below the sum curve's usual place, so the brightest pixel found is
    // the spectrum's outline.
    for (int y = (int) yOf (-6.0f); y < (int) plot.getBottom() - 2; ++y)
        if (const float b = image.getPixelAt (sx, y).getBrightness(); b > level)
            level = b, brightest = y;
    // -42 dB is (-42 + 60) / 60 = 0.3 of the way up the spectrum's own scale, which differs from
    // the -24 to 24 dB scale of the bands.
    EXPECT_NEAR ((float) brightest + 0.5f, plot.getBottom() - 0.3f * plot.getHeight(), 1.0f);
}

TEST (EQCurveVisualizer, ABypassedGraphKeepsTheListenedBandsTag)
{
    ThemePalette::resetToDefaultsForTesting();
    auto s = EQCurveState::makeInitial();
    // Bypassing the whole graph must hide the handles but not the tag that tells which band is
    // being listened to.
    s.enabled = false;
    EQCurveVisualizer graph;
    graph.setSize (400, 200);
    graph.setState (s, s);
    graph.setSoloBand (1);
    juce::Image image (juce::Image::ARGB, 400, 200, true);
    {
        juce::Graphics gr (image);
        graph.paintEntireComponent (gr, false);
    }
    if (auto dir = juce::SystemStats::getEnvironmentVariable ("VIRODAD_SCREENSHOTS", {}); dir.isNotEmpty())
    {
        juce::FileOutputStream out (juce::File (dir).getChildFile ("eq_curve_bypassed.png"));
        out.setPosition (0);
        out.truncate();
        juce::PNGImageFormat().writeImageToStream (image, out);
    }
    const auto plot = graph.getPlotArea();
    // The tag's expected place, measured from the plot's top right corner.
    const auto tag = juce::Rectangle<int> ((int) (plot.getRight() - 76.0f), (int) plot.getY() + 2, 40, 12);
    const auto band = eqBandColour (1);
    int tinted = 0;
    for (int y = tag.getY(); y < tag.getBottom(); ++y)
        for (int x = tag.getX(); x < tag.getRight(); ++x)
        {
            const auto c = image.getPixelAt (x, y);
            // The limit of 60 also accepts softened edge pixels of the tag, and more than ten
            // matches are needed so that stray ones do not pass for it.
            tinted += std::abs (c.getRed() - band.getRed()) + std::abs (c.getGreen() - band.getGreen())
                          + std::abs (c.getBlue() - band.getBlue()) <= 60;
        }
    EXPECT_GT (tinted, 10) << "the SOLO tag is drawn over the bypassed plot";
    // No handle is drawn while bypassed.
    const auto handle = graph.handleCentre (1).toInt();
    const auto c = image.getPixelAt (handle.x, handle.y + 5);
    EXPECT_GT (std::abs (c.getRed() - band.getRed()) + std::abs (c.getGreen() - band.getGreen()) + std::abs (c.getBlue() - band.getBlue()), 60);
}
