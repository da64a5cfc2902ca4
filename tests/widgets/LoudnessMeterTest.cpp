/*
 * Feeds the loudness meter from a fake analyser and checks when it repaints, what it repaints, its
 * texts, its clicks and its pictures. The tests change the fake's figures and call timerCallback
 * by hand, so each tick happens exactly when a test wants it. The meter reads through a pointer to
 * the fake's source, so the fake is declared first and outlives it. Modes 0, 1 and 2 are LUFS, RMS
 * and VU.
 */
#include "widgets/LoudnessMeterComponent.h"

#include "support/DesktopWindows.h"
#include "support/GoldenImages.h"
#include "support/MouseEvents.h"
#include "theme/ThemePalette.h"

#include <gtest/gtest.h>

#include <functional>
#include <limits>
#include <vector>

namespace
{
// The renderer blends a clipped fill one step apart from an unclipped one.
int channelDifference (juce::Colour a, juce::Colour b)
{
    // The channels are promoted to int before the subtraction, so a negative difference survives
    // until abs. Red 10 against 12 and blue 30 against 29 give 2, the largest.
    return std::max ({std::abs (a.getRed() - b.getRed()), std::abs (a.getGreen() - b.getGreen()),
                      std::abs (a.getBlue() - b.getBlue()), std::abs (a.getAlpha() - b.getAlpha())});
}
using Meter = LoudnessMeterComponent;

struct FakeAnalyser
{
    Meter::Values values;
    double seconds = 0.0;
    int resets = 0;
    // The functions capture this and read the fields at the time of the call, so a test just
    // assigns new figures before a tick. A copied fake would still read the fields of the first
    // one.
    Meter::Source source{[this] { return values; }, [this] { return seconds; }, [this] { ++resets; }};
    // Minus infinity stands for no level yet; the meter writes it as dashes.
    FakeAnalyser() { values.fill (-std::numeric_limits<float>::infinity()); }
};

juce::File goldenFolder()
{
    return juce::File (VIRODAD_SOURCE_DIR).getChildFile ("tests/widgets/golden");
}

juce::Image paint (juce::Component& c)
{
    // The image starts out transparent, so a pixel the component leaves unpainted stays at zero.
    juce::Image image (juce::Image::ARGB, c.getWidth(), c.getHeight(), true);
    juce::Graphics g (image);
    c.paintEntireComponent (g, false);
    return image;
}

TEST (LoudnessMeter, RepaintsOnlyWhenAFigureMovesAFifthOfATenthOrTheShownTimeMoves)
{
    FakeAnalyser analyser;
    Meter meter;
    meter.setSize (60, 420);
    meter.timerCallback(); // no source: nothing
    EXPECT_EQ (meter.getRepaintCount(), 0);
    meter.setSource (&analyser.source);
    analyser.values[Meter::shortTerm] = -20.0f;
    meter.timerCallback();
    EXPECT_EQ (meter.getRepaintCount(), 1);
    // 0.04 away from the painted -20.0, which is too little.
    analyser.values[Meter::shortTerm] = -20.04f;
    meter.timerCallback();
    EXPECT_EQ (meter.getRepaintCount(), 1);
    // Just 0.01 from the tick before, yet it repaints: small steps add up, and a slow drift would
    // be missed if each tick were compared only with the previous one.
    analyser.values[Meter::shortTerm] = -20.05f;
    meter.timerCallback();
    EXPECT_EQ (meter.getRepaintCount(), 2);
    analyser.seconds = 0.98;
    meter.timerCallback();
    EXPECT_EQ (meter.getRepaintCount(), 2) << "the shown time (whole seconds) did not move";
    analyser.seconds = 1.02;
    meter.timerCallback();
    EXPECT_EQ (meter.getRepaintCount(), 3);
    // No figure changes here, so the next repaint comes from the mode change alone.
    meter.setMode (1); // forgets what was painted
    meter.timerCallback();
    EXPECT_EQ (meter.getRepaintCount(), 4);
}

// A tick repaints only the bars or the table whose figures moved: a full
// paint after the change must equal the old picture with just those areas
// painted again.
TEST (LoudnessMeter, ATickRepaintsEveryAreaWhoseFigureMovedAndNoMore)
{
    VirodadTest::prepareDesktopForWindows();
    ThemePalette::resetToDefaultsForTesting();
    struct Case
    {
        const char* name;
        int mode;
        // Applied between two ticks, so exactly one thing differs from the picture taken before.
        std::function<void (FakeAnalyser&)> change;
        bool repaints;
    };
    // The cases that expect no repaint move a figure belonging to another mode. A new case needs a
    // value different from the starting one below, or nothing moves; the time goes from 01:15 to
    // 01:16.
    const std::vector<Case> cases{
        {"a momentary level", 0, [] (FakeAnalyser& a) { a.values[Meter::momentaryLeft] = -6.0f; }, true},
        {"a momentary maximum", 0, [] (FakeAnalyser& a) { a.values[Meter::momentaryMaxRight] = -2.0f; }, true},
        {"the short-term figure", 0, [] (FakeAnalyser& a) { a.values[Meter::shortTerm] = -12.3f; }, true},
        {"the shown time", 0, [] (FakeAnalyser& a) { a.seconds = 76.1; }, true},
        {"a VU level the LUFS mode does not show", 0, [] (FakeAnalyser& a) { a.values[Meter::vuLeft] = -3.0f; }, false},
        {"an RMS level", 1, [] (FakeAnalyser& a) { a.values[Meter::rmsRight] = -9.0f; }, true},
        {"an RMS maximum", 1, [] (FakeAnalyser& a) { a.values[Meter::rmsMaxLeft] = -4.0f; }, true},
        {"the true peak", 1, [] (FakeAnalyser& a) { a.values[Meter::truePeak] = -0.4f; }, true},
        {"a VU maximum", 2, [] (FakeAnalyser& a) { a.values[Meter::vuMaxLeft] = -5.0f; }, true},
        {"a momentary level the VU mode does not show", 2, [] (FakeAnalyser& a) { a.values[Meter::momentaryLeft] = -1.0f; }, false},
    };
    for (const auto& c : cases)
    {
        FakeAnalyser analyser;
        auto& v = analyser.values;
        v = {-16.0f, -18.5f, -9.5f, -10.0f, -11.0f, -17.2f, -23.0f, -1.2f, -20.0f, -22.0f, -14.0f, -16.0f, -12.0f, -13.5f, -10.0f, -12.0f};
        analyser.seconds = 75.3;
        Meter meter;
        meter.setSize (100, 600);
        meter.setSource (&analyser.source);
        meter.setMode (c.mode);
        // This tick takes in the starting figures. Without it the tick under test would be the
        // first one and would repaint for that reason, whatever the case changed.
        meter.timerCallback();
        auto picture = paint (meter);
        c.change (analyser);
        const int repaints = meter.getRepaintCount();
        meter.timerCallback();
        const auto& region = meter.getLastTickRepaint();
        EXPECT_EQ (meter.getRepaintCount() > repaints, c.repaints) << c.name;
        EXPECT_EQ (!region.isEmpty(), c.repaints) << c.name;
        // A full repaint on every tick would pass the pixel comparison below, but not this check.
        EXPECT_FALSE (region.intersects (meter.getResetButtonArea())) << c.name << ": the controls stay as painted";
        {
            juce::Graphics g (picture);
            // Only the reported areas are painted over the old picture. An area that changed but
            // was not reported keeps its old pixels and shows up in the comparison.
            g.reduceClipRegion (region);
            if (!region.isEmpty())
                meter.paintEntireComponent (g, false);
        }
        const auto expected = paint (meter);
        // ASSERT rather than EXPECT: the first wrong pixel ends the test instead of reporting up
        // to 60,000 of them. The tolerance of 2 lets the rounding of clipped fills pass.
        for (int y = 0; y < meter.getHeight(); ++y)
            for (int x = 0; x < meter.getWidth(); ++x)
                ASSERT_LE (channelDifference (picture.getPixelAt (x, y), expected.getPixelAt (x, y)), 2)
                    << c.name << " at " << x << "," << y;
    }
}

TEST (LoudnessMeter, TextsOfValuesAndTime)
{
    EXPECT_EQ (Meter::valueText (-std::numeric_limits<float>::infinity(), " LU"), "--.- LU");
    EXPECT_EQ (Meter::valueText (-999.0f, " dB"), "--.- dB");
    // NaN compares false with every number, so a plain lower limit would not catch it.
    EXPECT_EQ (Meter::valueText (std::numeric_limits<float>::quiet_NaN(), " VU"), "--.- VU");
    EXPECT_EQ (Meter::valueText (-14.04f, " LU"), "-14.0 LU");
    // 75.3 seconds are one minute and 15 whole seconds; the fraction is dropped.
    EXPECT_EQ (Meter::timeText (75.3), "01:15");
}

TEST (LoudnessMeter, ResetTabsAndReferenceMenu)
{
    VirodadTest::prepareDesktopForWindows();
    FakeAnalyser analyser;
    Meter meter;
    meter.setSize (60, 420);
    int resets = 0;
    std::vector<int> modes;
    std::vector<float> references;
    meter.onReset = [&] { ++resets; };
    meter.onModeChanged = [&] (int m) { modes.push_back (m); };
    meter.onVuReferenceChanged = [&] (float r) { references.push_back (r); };
    paint (meter);
    const auto reset = meter.getResetButtonArea().getCentre().toFloat();
    meter.mouseDown (VirodadTest::mouseEventOn (meter, reset));
    EXPECT_EQ (resets, 0); // no source: nothing
    meter.setSource (&analyser.source);
    meter.mouseDown (VirodadTest::mouseEventOn (meter, reset));
    // One click reaches both sides once: the listener and the source's own reset.
    EXPECT_EQ (resets, 1);
    EXPECT_EQ (analyser.resets, 1);

    meter.mouseDown (VirodadTest::mouseEventOn (meter, meter.getTabArea (0).getCentre().toFloat()));
    EXPECT_TRUE (modes.empty()); // the current tab
    meter.mouseDown (VirodadTest::mouseEventOn (meter, meter.getTabArea (2).getCentre().toFloat()));
    EXPECT_EQ (modes, (std::vector<int>{2}));

    // The menu is built but not shown, so its items can be read without a window or a user's
    // choice.
    const auto menu = meter.makeReferenceMenu();
    juce::PopupMenu::MenuItemIterator it (menu);
    juce::StringArray items;
    // Separators and section headers have the id 0 and are left out. The star marks the ticked
    // item, here the default of -18.
    while (it.next())
        if (it.getItem().itemID != 0)
            items.add (it.getItem().text + (it.getItem().isTicked ? "*" : ""));
    EXPECT_EQ (items, juce::StringArray ({"-20 dBFS", "-18 dBFS*", "-16 dBFS", "-14 dBFS", "-12 dBFS"}));
    // The choice is the reference without its sign: 14 becomes -14.0.
    meter.applyReferenceChoice (14);
    EXPECT_FLOAT_EQ (meter.getVuReference(), -14.0f);
    EXPECT_EQ (references, (std::vector<float>{-14.0f}));
}

TEST (LoudnessMeter, GoldensOfTheThreeModes)
{
    VirodadTest::prepareDesktopForWindows();
    ThemePalette::resetToDefaultsForTesting();
    FakeAnalyser analyser;
    auto& v = analyser.values;
    v = {-16.0f, -18.5f, -9.5f, -10.0f, -11.0f, -17.2f, -23.0f, -1.2f, -20.0f, -22.0f, -14.0f, -16.0f, -12.0f, -13.5f, -10.0f, -12.0f};
    analyser.seconds = 75.3;
    Meter meter;
    meter.setSize (110, 420);
    meter.setSource (&analyser.source);
    // Moved away from the default of -18, so the pictures are taken with a chosen reference.
    meter.setVuReference (-14.0f);
    meter.timerCallback();
    // The index is the mode number, so the order must follow the modes.
    const char* names[] = {"loudnessLufs", "loudnessRms", "loudnessVu"};
    for (int m = 0; m < 3; ++m)
    {
        meter.setMode (m);
        // The mode change forgets what was painted; the tick takes in the figures again before the
        // picture is made.
        meter.timerCallback();
        EXPECT_TRUE (VirodadTest::matchesGolden (paint (meter), goldenFolder().getChildFile (juce::String (names[m]) + ".png")))
            << names[m];
    }
}

TEST (LoudnessMeter, ShortMeterDrawsOnlyItsControls)
{
    FakeAnalyser analyser;
    // Levels that are well above silence, so missing bars are due to the height and not to missing
    // figures.
    analyser.values.fill (-10.0f);
    Meter meter;
    meter.setSize (60, 60);
    meter.setSource (&analyser.source);
    meter.timerCallback();
    const auto image = paint (meter);
    // Below the tabs the column stays the plain background.
    EXPECT_EQ (image.getPixelAt (30, 50).getARGB(), 0xff0d0d0du);
}
} // namespace
