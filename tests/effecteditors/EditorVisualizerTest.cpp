#include "effecteditors/CurveVisualizers.h"
#include "effecteditors/LimiterInternalEffect.h"
#include "effecteditors/OverdriveInternalEffect.h"
#include "effecteditors/Pan2DInternalEffect.h"
#include "effecteditors/ReverbInternalEffect.h"
#include "effecteditors/TapeInternalEffect.h"
#include "effecteditors/ViberInternalEffect.h"
#include "effecteditors/VinylInternalEffect.h"
#include "Common/SyncDivision.h"
#include "effects/processors/UniVibeEffectProcessor.h"
#include "effects/processors/OverdriveEffectProcessor.h"
#include "effects/processors/Pan2DEffectProcessor.h"

#include "support/DesktopWindows.h"
#include "theme/ThemePalette.h"
#include "Screenshots.h"

#include <gtest/gtest.h>

namespace
{
juce::var parsed (const char* json) { return juce::JSON::parse (json); }

template <typename V> struct Probe : V
{
    using V::advance;
};

TEST (EditorVisualizers, OverdriveValuesFollowTargetsByAFifth)
{
    OverdriveEffectProcessor processor;
    processor.prepareToPlay (48000.0, 256);
    juce::AudioBuffer<float> block (2, 256);
    for (int c = 0; c < 2; ++c)
        for (int i = 0; i < 256; ++i)
            block.setSample (c, i, 0.5f * std::sin (0.1f * (float) i));
    processor.processBlock (block);
    const float peak = processor.getInputPeak();
    ASSERT_GT (peak, 0.1f);
    Probe<OverdriveCurveVisualizer> v;
    v.setProcessor (&processor);
    EXPECT_EQ (v.activeFlag, processor.aliveToken);
    v.setTargets (0, 0.7f, 6.0f);
    EXPECT_TRUE (v.advance());
    EXPECT_FLOAT_EQ (v.shownLevel, peak);
    EXPECT_NEAR (v.driveShown, 0.2f + 0.5f * 0.2f, 1e-6f);
    EXPECT_NEAR (v.gainShown, 6.0f * 0.2f, 1e-6f);
    // Within the thresholds nothing moves (and a drive at most 0.3 runs no wobble).
    Probe<OverdriveCurveVisualizer> still;
    still.setTargets (0, 0.2005f, 0.005f);
    EXPECT_FALSE (still.advance());
    // A processor that went away is never read again.
    Probe<OverdriveCurveVisualizer> orphan;
    orphan.setProcessor (&processor);
    processor.aliveToken->store (false);
    EXPECT_FALSE (orphan.advance());
    EXPECT_EQ (orphan.shownLevel, 0.0f);
    processor.aliveToken->store (true);
}

// The overdrive's curve is each model's own: "TS" is the symmetric soft
// clip, "Tube" the asymmetric one, so their pictures differ where the
// negative half bends.
TEST (EditorVisualizers, OverdriveDrawsEachModelsOwnCurve)
{
    const auto picture = [] (int model) {
        Probe<OverdriveCurveVisualizer> v;
        v.setBounds (0, 0, 204, 104);
        v.setTargets (model, 0.2f, 0.0f);
        juce::Image image (juce::Image::ARGB, 204, 104, true);
        juce::Graphics g (image);
        v.paintEntireComponent (g, false);
        return image;
    };
    const auto ts = picture (0), tube = picture (4);
    // Input -0.8 lies at x = 2 + 200 x 0.1 = 22: TS reaches y = 52 + 50 tanh (2.4) = 101,
    // the tube only 52 + 50 x 0.8 tanh (2) = 91, so y = 98 is filled for TS only.
    EXPECT_NE (ts.getPixelAt (22, 98), tube.getPixelAt (22, 98)) << "the TS model drawn as another model's curve";
    EXPECT_EQ (ts.getPixelAt (1, 1).getAlpha(), 0) << "the plot sits 2 px in";
}

// The slot host's binding reaches the pictures that hold a processor of
// their own class, with its running flag; another class binds none.
TEST (EditorVisualizers, BindingAProcessorHandsItToThePictureWithItsFlag)
{
    OverdriveEffectProcessor overdrive;
    Pan2DEffectProcessor pan;
    OverdriveInternalEffect od;
    od.setBoundProcessor (&overdrive);
    EXPECT_EQ (od.curve.processor, &overdrive);
    EXPECT_EQ (od.curve.activeFlag, overdrive.aliveToken);
    od.setBoundProcessor (&pan);
    EXPECT_EQ (od.curve.processor, nullptr);
    EXPECT_EQ (od.curve.activeFlag, nullptr);
    Pan2DInternalEffect p2;
    p2.setBoundProcessor (&pan);
    EXPECT_EQ (p2.picture.processor, &pan);
    EXPECT_EQ (p2.picture.activeFlag, pan.aliveToken);
    p2.setBoundProcessor (nullptr);
    EXPECT_EQ (p2.picture.processor, nullptr);
}

TEST (EditorVisualizers, TubeLevelFollowsTheProcessorOnlyBeyondAThousandth)
{
    Probe<TubeWaveshaperVisualizer> v;
    float live = 0.0005f;
    v.readLiveLevel = [&] (float& level) {
        level = live;
        return true;
    };
    v.setTargets (1, 0.5f, 0.35f, 0.5f);
    EXPECT_FALSE (v.advance());
    live = 9.0f; // beyond the held range
    EXPECT_TRUE (v.advance());
    EXPECT_FLOAT_EQ (v.shownLevel, 8.0f);
}

TEST (EditorVisualizers, TapeDropoutWaitsFollowAge)
{
    EXPECT_EQ (TapeVisualizer::longestWait (1.0f), 44);
    EXPECT_EQ (TapeVisualizer::longestWait (0.05f), 1188);
    EXPECT_EQ (TapeVisualizer::longestWait (0.01f), 1188);
    Probe<TapeVisualizer> v;
    TapeState s;
    s.age = 0.0f;
    v.setTargets (s);
    for (int i = 0; i < 3000; ++i)
    {
        v.advance();
        ASSERT_EQ (v.dropoutTicks, 0);
    }
    s.age = 1.0f;
    v.setTargets (s);
    int dropouts = 0;
    for (int i = 0; i < 3000; ++i)
    {
        const int before = v.dropoutTicks;
        v.advance();
        dropouts += v.dropoutTicks > before ? 1 : 0;
    }
    EXPECT_GT (dropouts, 3000 / 44 / 2);
}

TEST (EditorVisualizers, Pan2DRepaintsOnlyWhenTheLiveReadingMoved)
{
    Pan2DEffectProcessor processor;
    processor.prepareToPlay (48000.0, 512);
    processor.setState (juce::JSON::parse (R"({"tempoSync": false, "speed": 2.0})"));
    processor.applyPendingState();
    juce::AudioBuffer<float> block (2, 512);
    block.clear();
    processor.processBlock (block);
    Probe<Pan2DVisualizer> v;
    v.setProcessor (&processor);
    EXPECT_TRUE (v.advance());
    EXPECT_FLOAT_EQ (v.shown.phase, processor.path().readReported().phase);
    EXPECT_FALSE (v.advance()) << "the same reading repaints nothing";
    processor.processBlock (block);
    EXPECT_TRUE (v.advance());
    EXPECT_FLOAT_EQ (v.shown.phase, processor.path().readReported().phase);
    // Without a processor the sweep runs at the editor's speed.
    Probe<Pan2DVisualizer> own;
    own.setTargets (0, 1.0f, 3.0f, 0.33f, 0.0f);
    own.advance();
    EXPECT_NEAR (own.shown.phase, 0.1f, 1e-6f);
}

// The rack pushes the limiter's current gain and input meter; the bar moves
// only by 0.1 dB or more, the gain is read within 0.001..1 (never below
// -60 dB), and a bad reading shows no reduction.
// The limiter's curve view: a 22-px column of output labels left of the
// themed plot, input labels under it, the ceiling line where the ceiling
// is, the threshold marker only in the opto modes.
TEST (EditorVisualizers, LimiterDrawsItsGridLabelsAndMarkers)
{
    const auto picture = [] (int mode, float ceiling, float threshold) {
        Probe<LimiterCurveVisualizer> v;
        v.setBounds (0, 0, 202, 122);
        EditorDisplay::LimiterCurveSettings s;
        s.mode = mode;
        s.ceilingDb = ceiling;
        s.threshold = threshold;
        v.setTargets (s);
        juce::Image image (juce::Image::ARGB, 202, 122, true);
        juce::Graphics g (image);
        v.paintEntireComponent (g, false);
        return image;
    };
    // W = 200, H = 120: the plot P = (23, 1, 170, 106); yOf (dB) = 107 - 106 (dB + 60) / 80.
    const auto yOf = [] (float db) { return juce::roundToInt (107.0f - 106.0f * (db + 60.0f) / 80.0f); };
    const auto brick = picture (2, -30.0f, 0.5f), lower = picture (2, -40.0f, 0.5f);
    EXPECT_EQ (brick.getPixelAt (8, yOf (-6.0f)).getAlpha(), 0) << "the label column holds no panel";
    EXPECT_GT (brick.getPixelAt (60, yOf (-6.0f)).getAlpha(), 100) << "the plot is a filled panel";
    bool zeroLabel = false;
    for (int x = 0; x < 22; ++x)
        for (int y = yOf (0.0f) - 4; y <= yOf (0.0f) + 4; ++y)
            zeroLabel |= brick.getPixelAt (x, y).getAlpha() > 0;
    EXPECT_TRUE (zeroLabel) << "the 0 dB label beside its grid line";
    bool inputLabel = false;
    for (int x = 15; x < 32; ++x)
        for (int y = 108; y < 118; ++y)
            inputLabel |= brick.getPixelAt (x, y).getAlpha() > 0;
    EXPECT_TRUE (inputLabel) << "the -60 label under the plot's left edge";
    // Near -60 dB in the curve lies at the bottom: the row of -30 dB differs only by the ceiling line.
    EXPECT_NE (brick.getPixelAt (40, yOf (-30.0f)), lower.getPixelAt (40, yOf (-30.0f))) << "no ceiling line";
    // Threshold 0.5 puts T at -27 dB: x = 23 + 170 x 33 / 60.
    const int markerX = juce::roundToInt (23.0f + 170.0f * 33.0f / 60.0f);
    const auto opto = picture (1, -30.0f, 0.5f), opto2 = picture (1, -30.0f, 0.0f);
    EXPECT_NE (opto.getPixelAt (markerX, 20), opto2.getPixelAt (markerX, 20)) << "no threshold marker in opto mode";
    EXPECT_EQ (brick.getPixelAt (markerX, 20), picture (2, -30.0f, 0.0f).getPixelAt (markerX, 20))
        << "the brickwall has no threshold";
    // "LIMIT" at the right of the plot's top 12 px.
    int captionPixels = 0;
    for (int x = 150; x < 192; ++x)
        for (int y = 2; y < 12; ++y)
            captionPixels += brick.getPixelAt (x, y).getBrightness() > brick.getPixelAt (x, 14).getBrightness() + 0.12f ? 1 : 0;
    EXPECT_GT (captionPixels, 10);
    EditorTest::saveShot (opto, "limiter_curve_opto");
}

TEST (EditorVisualizers, LimiterShowsTheLiveGainReduction)
{
    struct Case
    {
        float gain;
        bool moves;
        float shownDb;
    };
    const Case cases[] = {
        {0.5f, true, -6.0206f},         // half the gain: 6 dB of reduction
        {0.4945f, false, -6.0206f},     // under 0.1 dB further: nothing moves
        {0.49f, true, -6.1960f},        // 0.18 dB: it moves
        {0.0f, true, -60.0f},           // silence floors at -60 dB
        {1.5f, true, 0.0f},             // above unity reads as no reduction
        {std::nanf (""), false, 0.0f},  // a bad reading is no reduction
    };
    Probe<LimiterCurveVisualizer> v;
    v.setSize (200, 64);
    for (const auto& c : cases)
    {
        EXPECT_EQ (v.showCurrentGain (c.gain), c.moves) << c.gain;
        EXPECT_NEAR (v.gainReductionDb, c.shownDb, 1e-3f) << c.gain;
    }

    // The dot follows the meter's flag and level by 0.1 dB steps.
    EXPECT_FALSE (v.showInputLevel (-60.0f, false));
    EXPECT_TRUE (v.showInputLevel (-12.0f, true));
    EXPECT_FALSE (v.showInputLevel (-12.05f, true));
    EXPECT_TRUE (v.showInputLevel (-12.05f, false));
    EXPECT_FALSE (v.inputLevelActive);
}

// A reverb whose picture stands still draws its curves once into a layer and
// then only shows it; the layer is drawn again when what it shows changes, and
// the editor's golden shows it looks as drawn directly. The modulated hall
// draws live.
// The reverb picture sits on a themed panel one pixel inside its bounds, with
// its grid at -20 and -40 dB and at the quarters of the time span.
TEST (EditorVisualizers, ReverbPlotHasItsPanelAndGrid)
{
    ReverbModeVisualizer v;
    v.setSize (260, 76);
    v.cyclePhase = 0.99f; // the sweep line has faded out
    juce::Image image (juce::Image::ARGB, v.getWidth(), v.getHeight(), true, juce::SoftwareImageType());
    {
        juce::Graphics g (image);
        v.paintEntireComponent (g, false);
    }
    // Plot: x 7, y 6, 246 x 52; the tails have died out on the right.
    const juce::Colour grid (0xff252528);
    EXPECT_EQ (image.getPixelAt (228, 6 + 52 / 3), grid) << "-20 dB line";
    EXPECT_EQ (image.getPixelAt (228, 6 + 52 * 2 / 3), grid) << "-40 dB line";
    EXPECT_EQ (image.getPixelAt (7 + 246 * 3 / 4, 30), grid) << "three quarters of the span";
    EXPECT_NE (image.getPixelAt (228, 6 + 52 / 3 + 3), grid);
    EXPECT_LT (image.getPixelAt (0, 38).getAlpha(), 128) << "the panel is inset by one pixel, only its outline's edge reaches here";
}

TEST (EditorVisualizers, StillReverbCurvesComeFromTheirLayer)
{
    Probe<ReverbModeVisualizer> v;
    v.setSize (220, 60);
    ReverbState s;
    v.setTargets (s.mode, s.roomSize, s.damping, s.freeze);
    const auto paint = [&v] {
        juce::Image image (juce::Image::ARGB, v.getWidth(), v.getHeight(), true, juce::SoftwareImageType());
        juce::Graphics g (image);
        v.paintEntireComponent (g, false);
        return image;
    };
    const auto first = paint();
    for (int i = 0; i < 5; ++i)
    {
        EXPECT_FALSE (v.advance()) << "a still picture asks for no repaint but the sweep line's";
        paint();
    }
    EXPECT_EQ (v.getLayerRenderCount(), 1);

    // Drawn from the layer, the picture is what it was (the sweep line back where it was).
    v.cyclePhase = 0.0f;
    const auto again = paint();
    int differing = 0;
    for (int y = 0; y < first.getHeight(); ++y)
        for (int x = 0; x < first.getWidth(); ++x)
            if (first.getPixelAt (x, y) != again.getPixelAt (x, y))
                ++differing;
    EXPECT_EQ (differing, 0);
    EXPECT_EQ (v.getLayerRenderCount(), 1);

    s.damping = 0.9f;
    v.setTargets (s.mode, s.roomSize, s.damping, s.freeze);
    paint();
    EXPECT_EQ (v.getLayerRenderCount(), 2);
    v.setSize (240, 60);
    paint();
    EXPECT_EQ (v.getLayerRenderCount(), 3);

    s.mode = 7;
    v.setTargets (s.mode, s.roomSize, s.damping, s.freeze);
    EXPECT_TRUE (v.advance());
    paint();
    EXPECT_EQ (v.getLayerRenderCount(), 3);
}

TEST (EditorVisualizers, VinylPlatterMarksAndStillRecord)
{
    Probe<VinylVisualizer> own;
    VinylState s;
    s.type = 1;
    s.wear = 0.0f;
    own.setTargets (s);
    for (int i = 0; i < 30; ++i)
        own.advance();
    EXPECT_NEAR (own.angle, 0.75f, 1e-4f); // 45 rpm: three quarters of a turn a second
    EXPECT_EQ (own.markCount(), 0);

    Probe<VinylVisualizer> live;
    float turns = 0.25f;
    live.readLiveAngle = [&] (float& a) {
        a = turns;
        return true;
    };
    s.wear = 1.0f;
    live.setTargets (s);
    for (int i = 0; i < 40; ++i)
        live.advance();
    EXPECT_FLOAT_EQ (live.angle, 0.25f);
    EXPECT_EQ (live.stillTicks, 6);
    EXPECT_FALSE (live.advance()); // nothing moves on a still record once the values settled
}

// The sweep's clock step takes a bound processor's phase as it is; without
// one it moves the phase by one 30-Hz interval at the editor's own rate.
TEST (EditorVisualizers, ViberSweepFollowsTheProcessorsPhase)
{
    UniVibeEffectProcessor processor;
    processor.prepareToPlay (48000.0, 512);
    juce::AudioBuffer<float> block (2, 512);
    block.clear();
    for (int b = 0; b < 7; ++b)
        processor.processBlock (block);
    const float reported = processor.lfo().getReportedPhase();
    ASSERT_GT (reported, 0.0f);

    ViberInternalEffect editor;
    editor.setState (parsed (R"({"tempoSync": false, "speed": 3.0})"));
    editor.setBoundProcessor (&processor);
    EXPECT_TRUE (editor.advanceLfoDisplay());
    EXPECT_FLOAT_EQ (editor.sweep.phase, reported);
    EXPECT_FALSE (editor.advanceLfoDisplay()) << "a still processor moves nothing";

    editor.setBoundProcessor (nullptr);
    const float before = editor.sweep.phase;
    EXPECT_TRUE (editor.advanceLfoDisplay());
    // A tick stands for the clock's 33-ms interval: 3 Hz moves 0.099 of a turn.
    EXPECT_NEAR (editor.sweep.phase, std::fmod (before + 0.099f, 1.0f), 1e-5f);
    editor.setState (parsed (R"({"tempoSync": true, "syncDivision": 8})"));
    const float synced = editor.sweep.phase;
    editor.advanceLfoDisplay();
    EXPECT_NEAR (editor.sweep.phase, std::fmod (synced + (float) Virodad::tempoSyncRateHz (8, 120.0) * 0.033f, 1.0f),
                 1e-5f);
}

// Hidden or dimmed pictures do no tick work; a shown one does.
TEST (EditorVisualizers, NoTickWorkWhileHiddenOrMuted)
{
    if (!VirodadTest::prepareDesktopForWindows())
        GTEST_SKIP() << "no display";
    OverdriveInternalEffect editor;
    editor.setBounds (0, 0, editor.getPanelWidth(), 200);
    auto& v = *editor.getVisualizer();
    v.tick();
    EXPECT_EQ (v.getTickWorkCount(), 0); // not on screen
    editor.addToDesktop (0);
    editor.setVisible (true);
    v.tick();
    EXPECT_EQ (v.getTickWorkCount(), 1);
    editor.setMuted (true);
    v.tick();
    EXPECT_EQ (v.getTickWorkCount(), 1);
    editor.setMuted (false);
    editor.setCollapsed (true);
    v.tick();
    EXPECT_EQ (v.getTickWorkCount(), 1);
    editor.setCollapsed (false);
    v.tick();
    EXPECT_EQ (v.getTickWorkCount(), 2);
    editor.setVisible (false); // the window itself hidden
    v.tick();
    EXPECT_EQ (v.getTickWorkCount(), 2);
    editor.setVisible (true);
    editor.removeFromDesktop();
    v.tick();
    EXPECT_EQ (v.getTickWorkCount(), 2) << "off the desktop";
}
} // namespace

namespace
{
// Where a column of the 2D pan picture is most of one colour: the row of the strongest pixel.
int rowOfColour (const juce::Image& image, int x, juce::Colour c)
{
    int best = -1;
    float bestScore = 1.5f; // summed over the three channels; the curves are drawn translucent
    for (int y = 0; y < image.getHeight(); ++y)
    {
        const auto p = image.getPixelAt (x, y);
        const float d = std::abs (p.getFloatRed() - c.getFloatRed()) + std::abs (p.getFloatGreen() - c.getFloatGreen())
                        + std::abs (p.getFloatBlue() - c.getFloatBlue());
        if (d < bestScore)
            best = y, bestScore = d;
    }
    return best;
}

// Both channels' curves over one cycle: in Pan mode with the phase half a cycle
// on, the second channel starts at the bottom where the first starts at the top;
// a tremolo without depth keeps both at 0 dB, the top.
TEST (EditorVisualizers, ThePanPictureDrawsACurvePerChannel)
{
    const auto& p = ThemePalette::instance();
    struct Case
    {
        int mode;
        float depth, phase;
        bool secondAtBottom;
    };
    for (const auto& c : {Case{0, 1.0f, 0.5f, true}, Case{1, 0.0f, 0.5f, false}})
    {
        Pan2DVisualizer v;
        v.setBounds (0, 0, 220, 90);
        v.setTargets (c.mode, c.depth, 1.0f, 0.33f, c.phase);
        v.shown.phase = 0.6f; // the playhead and its dots away from the column looked at
        juce::Image image (juce::Image::ARGB, 220, 90, true);
        {
            juce::Graphics g (image);
            v.paintEntireComponent (g, false);
        }
        if (auto dump = juce::SystemStats::getEnvironmentVariable ("PAN_DUMP", {}); dump.isNotEmpty())
        {
            juce::File f (dump + juce::String (c.mode) + ".png");
            f.deleteFile();
            juce::FileOutputStream o (f);
            juce::PNGImageFormat().writeImageToStream (image, o);
        }
        const int x = 6 + 12 + 20; // a little into the plot, right of the labels
        const int first = rowOfColour (image, x, p.accent.primary), second = rowOfColour (image, x, p.accent.secondary);
        ASSERT_GE (second, 0) << c.mode;
        if (c.secondAtBottom)
        {
            ASSERT_GE (first, 0);
            EXPECT_LT (first, 30);
            EXPECT_GT (second, 60);
        }
        else
        {
            EXPECT_LT (first, 30) << "the first curve lies under the second, at the top"; // -1: fully covered
            EXPECT_LT (second, 30);
        }
    }
}
} // namespace

namespace
{
// The tape picture's caption is laid out once for a size and reused while the size stays.
TEST (EditorVisualizers, TheTapeCaptionIsLaidOutOncePerSize)
{
    TapeVisualizer v;
    juce::Image image (juce::Image::ARGB, 200, 80, true);
    juce::Graphics g (image);
    v.setBounds (0, 0, 200, 60);
    v.paintEntireComponent (g, false);
    v.paintEntireComponent (g, false);
    EXPECT_EQ (v.captionLayouts, 1);
    v.setBounds (0, 0, 180, 60);
    v.paintEntireComponent (g, false);
    EXPECT_EQ (v.captionLayouts, 2);
}
} // namespace

namespace
{
// The tube picture names its model in the top-left corner; the bypass model 0 has no caption.
TEST (EditorVisualizers, TheTubePictureNamesItsModel)
{
    VirodadTest::prepareDesktopForWindows();
    for (const int model : {1, 0})
    {
        TubeWaveshaperVisualizer v;
        v.setBounds (0, 0, 200, 80);
        v.setTargets (model, 0.5f, 0.35f, 0.5f);
        juce::Image image (juce::Image::ARGB, 200, 80, true);
        {
            juce::Graphics g (image);
            v.paintEntireComponent (g, false);
        }
        int grey = 0; // the caption's light grey text in its box
        for (int x = 6; x < 50; ++x)
            for (int y = 6; y < 16; ++y)
            {
                const auto p = image.getPixelAt (x, y);
                grey += p.getBrightness() > 0.45f && p.getSaturation() < 0.15f ? 1 : 0;
            }
        if (model == 1)
            EXPECT_GT (grey, 8) << "no Warm caption";
        else
            EXPECT_LT (grey, 3) << "the bypass model has no caption";
    }
}
} // namespace

namespace
{
// The viber's picture shows the other channel's sweep, offset by the stereo width, beside the main one.
TEST (EditorVisualizers, TheViberPictureShowsTheWidthsSecondSweep)
{
    const auto accentPixels = [] (float width) {
        ViberLfoVisualizer v;
        v.setBounds (0, 0, 200, 100);
        UniVibeState s;
        s.stereoWidth = width;
        s.vintage = 0.0f;
        v.setTargets (s);
        juce::Image image (juce::Image::ARGB, 200, 100, true);
        {
            juce::Graphics g (image);
            v.paintEntireComponent (g, false);
        }
        const auto c = ThemePalette::instance().accent.primary;
        int n = 0;
        for (int x = 20; x < 180; ++x)
            for (int y = 0; y < 100; ++y)
            {
                const auto p = image.getPixelAt (x, y);
                n += std::abs (p.getHue() - c.getHue()) < 0.05f && p.getSaturation() > 0.5f && p.getBrightness() > 0.5f ? 1 : 0;
            }
        return n;
    };
    EXPECT_GT (accentPixels (1.0f), accentPixels (0.0f) + 40);
}
} // namespace

namespace
{
// A new tape picture starts from nothing: every value 0, no dropout yet, a
// dropout width of 0.08, and the first tick moves a fifth of the way up from 0.
TEST (EditorVisualizers, TheTapePictureStartsFromZero)
{
    Probe<TapeVisualizer> v;
    for (const float value : {v.shown.wow, v.shown.flutter, v.shown.drive, v.shown.noise, v.shown.tone, v.shown.age})
        EXPECT_EQ (value, 0.0f);
    EXPECT_EQ (v.countdown, -1);
    EXPECT_EQ (v.dropoutTicks, 0);
    EXPECT_FLOAT_EQ (v.dropoutPosition, 0.5f);
    EXPECT_FLOAT_EQ (v.dropoutWidth, 0.08f);
    EXPECT_FLOAT_EQ (v.reelPhase, 0.0f);

    TapeState s;
    s.wow = 0.5f;
    s.drive = 1.0f;
    s.noise = 0.0f;
    v.setTargets (s);
    v.advance();
    EXPECT_FLOAT_EQ (v.shown.wow, 0.1f);
    EXPECT_FLOAT_EQ (v.shown.drive, 0.2f);
    EXPECT_FLOAT_EQ (v.shown.noise, 0.0f);
    EXPECT_FLOAT_EQ (v.reelPhase, 0.01f);
}
} // namespace
