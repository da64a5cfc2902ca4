/*
 * Checks the bar and time rulers, the loop marker rules, the clip marks and the piano keyboard in
 * two ways: their arithmetic through plain function calls, and their drawing by painting into
 * off-screen images. Those images are read pixel by pixel where a position or colour matters and
 * compared with golden files for the overall look. Colours come from the shared ThemePalette,
 * which several tests reset first so that earlier changes cannot reach their pictures.
 */
#include "widgets/NoteNaming.h"
#include "widgets/PianoKeyboardPainter.h"
#include "widgets/RulerPainters.h"

#include "support/DesktopWindows.h"
#include "support/GoldenImages.h"
#include "theme/ThemePalette.h"

#include <gtest/gtest.h>

namespace
{
juce::File goldenFolder()
{
    return juce::File (VIRODAD_SOURCE_DIR).getChildFile ("tests/widgets/golden");
}

// Starts from opaque black, so a pixel the painter leaves alone reads as black and not as
// transparent.
template <typename Paint>
juce::Image draw (int w, int h, Paint paint)
{
    juce::Image image (juce::Image::ARGB, w, h, true);
    juce::Graphics g (image);
    g.fillAll (juce::Colours::black);
    paint (g);
    return image;
}

// x positions of ticks of at least the given height (from the band bottom).
std::vector<int> ticksOfHeight (const juce::Image& image, int bottom, int height)
{
    const auto tick = ThemePalette::instance().app.loopMarkers.rulerTick;
    std::vector<int> xs;
    for (int x = 0; x < image.getWidth(); ++x)
        if (image.getPixelAt (x, bottom - height).getARGB() == tick.getARGB()
            && image.getPixelAt (x, bottom - 1).getARGB() == tick.getARGB())
            xs.push_back (x);
    return xs;
}

TEST (BarRuler, LabelsAndTicksFollowTheZoom)
{
    ThemePalette::resetToDefaultsForTesting();
    // The argument is the width of a bar in pixels, and the interval doubles until labels have
    // room: at 12 px, 2 bars would give 24 px and 4 give 48. One bar of 40 px is still too narrow,
    // one of 42 is enough.
    EXPECT_EQ (Virodad::barLabelInterval (40.0), 2);
    EXPECT_EQ (Virodad::barLabelInterval (12.0), 4);
    EXPECT_EQ (Virodad::barLabelInterval (4.0), 16);
    EXPECT_EQ (Virodad::barLabelInterval (42.0), 1);

    const auto image = draw (400, 24, [] (juce::Graphics& g)
                             { Virodad::drawBarRuler (g, {0, 400, 10.0, 0.0, nullptr}, {0, 24}); });
    // 40 px bars: 12 px ticks at bars 1, 3, 5 ...; 7 px ticks between; no beat ticks.
    EXPECT_EQ (ticksOfHeight (image, 24, 12), (std::vector<int>{0, 80, 160, 240, 320}));
    const auto seven = ticksOfHeight (image, 24, 7);
    EXPECT_EQ (seven.size(), 10u);
    // Asking for 4 px finds nothing beyond the ten bar ticks, which is how the missing beat ticks
    // are proved.
    EXPECT_TRUE (ticksOfHeight (image, 24, 4) == seven);
    EXPECT_TRUE (VirodadTest::matchesGolden (image, goldenFolder().getChildFile ("barRuler10.png")));

    // At 20 px per beat a bar of three is 60 px wide. The view starts at beat 1.5, so the next bar
    // line falls at 30 px.
    Virodad::MeterMap waltz (3, 4);
    const auto wide = draw (400, 24, [&] (juce::Graphics& g)
                            { Virodad::drawBarRuler (g, {0, 400, 20.0, 1.5, &waltz}, {0, 24}); });
    EXPECT_TRUE (VirodadTest::matchesGolden (wide, goldenFolder().getChildFile ("barRulerWaltz20.png")));
}

TEST (TimeRuler, StepsAndTexts)
{
    const auto hundred = Virodad::timeRulerStepFor (100.0);
    EXPECT_DOUBLE_EQ (hundred.step, 1.0);
    EXPECT_EQ (hundred.subdivisions, 4);
    EXPECT_EQ (hundred.decimals, 0);
    // At 5000 px per second a step of 0.025 s is 125 px wide, and it takes three decimals to
    // write.
    const auto fast = Virodad::timeRulerStepFor (5000.0);
    EXPECT_DOUBLE_EQ (fast.step, 0.025);
    EXPECT_EQ (fast.decimals, 3);
    EXPECT_DOUBLE_EQ (Virodad::timeRulerStepFor (0.001).step, 3600.0);

    EXPECT_EQ (Virodad::formatRulerTime (-3.25, 2), "-0:03.25");
    // Rounding has to come before the split into minutes, or this would read 0:60.0.
    EXPECT_EQ (Virodad::formatRulerTime (59.999, 1), "1:00.0");
    EXPECT_EQ (Virodad::formatRulerTime (75.5, 1), "1:15.5");
    // The number of decimals is capped at three.
    EXPECT_EQ (Virodad::formatRulerTime (5.0, 9), "0:05.000");
    // A time before zero keeps its sign even when it rounds to zero.
    EXPECT_EQ (Virodad::formatRulerTime (-0.001, 2), "-0:00.00");

    ThemePalette::resetToDefaultsForTesting();
    const auto image = draw (400, 24, [] (juce::Graphics& g)
                             { Virodad::drawTimeRuler (g, {0, 400, 100.0, 0.5, nullptr}, {0, 24}); });
    // The view starts at 0.5 s, so the first whole second lies 0.5 * 100 = 50 px in.
    EXPECT_EQ (ticksOfHeight (image, 24, 12), (std::vector<int>{50, 150, 250, 350}));
    EXPECT_TRUE (VirodadTest::matchesGolden (image, goldenFolder().getChildFile ("timeRuler100.png")));
}

TEST (LoopRules, EdgesRangesAndClamps)
{
    // The result is 1 for the start edge, 2 for the end edge and 0 for neither; the last argument
    // is the reach in pixels.
    EXPECT_EQ (Virodad::hitLoopEdge (100.0f, 100.0f, 300.0f, 6.0f), 1);
    EXPECT_EQ (Virodad::hitLoopEdge (295.0f, 100.0f, 300.0f, 6.0f), 2);
    EXPECT_EQ (Virodad::hitLoopEdge (200.0f, 100.0f, 300.0f, 6.0f), 0);
    EXPECT_EQ (Virodad::hitLoopEdge (103.0f, 100.0f, 108.0f, 6.0f), 1); // nearer the start
    EXPECT_EQ (Virodad::hitLoopEdge (105.0f, 100.0f, 108.0f, 6.0f), 2);
    EXPECT_EQ (Virodad::hitLoopEdge (104.0f, 100.0f, 108.0f, 6.0f), 1); // a tie goes to the start
    EXPECT_EQ (Virodad::hitLoopEdge (100.0f, std::nullopt, std::nullopt, 6.0f), 0);
    EXPECT_EQ (Virodad::loopEdgeCursor (2, false), juce::MouseCursor::LeftRightResizeCursor);
    EXPECT_EQ (Virodad::loopEdgeCursor (1, false), juce::MouseCursor::PointingHandCursor);
    // The range of 0.2 is below the minimum length of 1, so the start is kept and the end becomes
    // -1. A range dragged backwards is put in order instead.
    EXPECT_EQ (Virodad::makeLoopRange (4.0, 4.2, 1.0), (std::pair<double, double> (4.0, -1.0)));
    EXPECT_EQ (Virodad::makeLoopRange (8.0, 4.0, 1.0), (std::pair<double, double> (4.0, 8.0)));
    // The arguments are the wanted start, the present start, the end and the minimum length. The
    // limit is 8 - 1 = 7. With the end at 0.5 no start from 0 upwards leaves room, so the present
    // one stays.
    EXPECT_DOUBLE_EQ (Virodad::clampLoopStart (7.5, 2.0, 8.0, 1.0), 7.0);
    EXPECT_DOUBLE_EQ (Virodad::clampLoopStart (-3.0, 2.0, 8.0, 1.0), 0.0);
    EXPECT_DOUBLE_EQ (Virodad::clampLoopStart (3.0, 2.0, 0.5, 1.0), 2.0);
    EXPECT_DOUBLE_EQ (Virodad::clampLoopEnd (4.2, 9.0, 4.0, 1.0, 100.0), 5.0);
    // The end needs at least 4 + 1 = 5, but the upper limit is 4.5, so the present end of 9 is
    // returned unchanged.
    EXPECT_DOUBLE_EQ (Virodad::clampLoopEnd (4.2, 9.0, 4.0, 1.0, 4.5), 9.0);
}

TEST (LoopRules, HandlesAndLinesGolden)
{
    const auto colour = Virodad::loopMarkerColour();
    const auto image = draw (60, 16, [&] (juce::Graphics& g)
                             {
                                 Virodad::drawLoopHandle (g, 10, 2, 12, false, colour);
                                 Virodad::drawLoopHandle (g, 49, 2, 8, true, colour);
                                 Virodad::drawLoopLine (g, 10, 50, 13, Virodad::loopAccent (1.0f));
                             });
    EXPECT_EQ (image.getPixelAt (11, 3).getARGB(), colour.getARGB());
    EXPECT_EQ (image.getPixelAt (22, 3).getARGB(), juce::Colours::black.getARGB()); // capped at 10
    EXPECT_TRUE (VirodadTest::matchesGolden (image, goldenFolder().getChildFile ("loopHandles.png")));
}

TEST (ClipMarks, RunsOfClippedColumns)
{
    ThemePalette::resetToDefaultsForTesting();
    juce::Image image (juce::Image::ARGB, 30, 20, true);
    {
        juce::Graphics g (image);
        Virodad::ClipMarkPainter marks (g, 0.0f, 20.0f);
        marks.addColumn (10, 1.2f, 0.0f);
        marks.addColumn (11, 1.5f, -1.3f);
        marks.addColumn (12, 1.1f, 0.0f);
        marks.addColumn (13, 1.0f, 0.0f); // exactly 1 is not clipped
        marks.addColumn (20, 0.5f, -2.0f);
        // A run becomes pending once a column arrives that is not clipped on that side. The one at
        // column 20 is still open here, and its pixel below shows that the destructor draws it
        // too.
        ASSERT_EQ (marks.pending().size(), 2u);
        // The bottom run closed first (column 12 is not clipped below).
        EXPECT_EQ (marks.pending()[0], juce::Rectangle<float> (11.0f, 18.0f, 1.0f, 2.0f));
        EXPECT_EQ (marks.pending()[1], juce::Rectangle<float> (10.0f, 0.0f, 3.0f, 2.0f));
    } // drawn when the painter goes
    const auto clip = ThemePalette::instance().app.meters.clip;
    EXPECT_EQ (image.getPixelAt (12, 0).getARGB(), clip.getARGB());
    EXPECT_EQ (image.getPixelAt (20, 19).getARGB(), clip.getARGB());
    EXPECT_EQ (image.getPixelAt (13, 0).getAlpha(), 0);
    EXPECT_TRUE (VirodadTest::matchesGolden (image, goldenFolder().getChildFile ("clipMarks.png")));
}

TEST (PianoKeyboard, BandsOfADetailedBlackKey)
{
    int body = 0;
    const auto bands = Virodad::keyBands (20, Virodad::PianoKeyColours::defaults(), 2, body);
    // Eight bands of 2 px make up the body of 16, followed by four of 1 px. It is checked now
    // because the later call to keyBands() writes to body again.
    EXPECT_EQ (body, 16);
    std::vector<int> starts;
    for (const auto& b : bands)
        starts.push_back (b.start);
    EXPECT_EQ (starts, (std::vector<int>{0, 2, 4, 6, 8, 10, 12, 14, 16, 17, 18, 19}));
    EXPECT_EQ (Virodad::keyBands (20, Virodad::PianoKeyColours::defaults(), 0, body).size(), 1u);
    EXPECT_EQ (Virodad::keyLabelDetailLevel (4.9f), 0);
    EXPECT_EQ (Virodad::keyLabelDetailLevel (5.0f), 1);
    EXPECT_EQ (Virodad::keyLabelDetailLevel (9.0f), 2);
}

TEST (PianoKeyboard, GoldensAtTwoZoomsAndHighlights)
{
    VirodadTest::prepareDesktopForWindows();
    const auto accent = juce::Colour (0xff00d4ff);
    auto state = [] (int note)
    {
        Virodad::KeyHighlight h;
        if (note == 60)
            h.level = 1.0f;
        if (note == 61)
            h.level = 0.01f;
        if (note == 64)
            h.outlined = true;
        return h;
    };
    // A process-wide setting that affects the labels in the pictures, so it is fixed before
    // drawing.
    Virodad::NoteNaming::setOctaveNumbering ("C4");
    const auto large = draw (60, 24 * 14, [&] (juce::Graphics& g)
                             { Virodad::drawVerticalPianoKeyboard (g, {0, 0, 60, 24 * 14}, 48, 24, state, accent, true); });
    // Middle C at full level: alpha 0.75 of the highlight over the C colour.
    const auto cRow = 24 * 14 - (60 - 48 + 1) * 14 + 7;
    const auto want = Virodad::whiteKeyColour (true).overlaidWith (accent.withAlpha (0.75f));
    const auto got = large.getPixelAt (55, cRow);
    EXPECT_NEAR (got.getRed(), want.getRed(), 2);
    EXPECT_NEAR (got.getGreen(), want.getGreen(), 2);
    EXPECT_NEAR (got.getBlue(), want.getBlue(), 2);
    EXPECT_TRUE (VirodadTest::matchesGolden (large, goldenFolder().getChildFile ("keyboard14.png")));
    const auto small = draw (40, 48 * 3, [&] (juce::Graphics& g)
                             { Virodad::drawVerticalPianoKeyboard (g, {0, 0, 40, 48 * 3}, 36, 48, state, accent, true); });
    EXPECT_TRUE (VirodadTest::matchesGolden (small, goldenFolder().getChildFile ("keyboard3.png")));
    // No C colour and no gap below 4 px keys.
    EXPECT_EQ (small.getPixelAt (38, 48 * 3 - 2).getARGB(), Virodad::whiteKeyColour (false).getARGB());
}
} // namespace
