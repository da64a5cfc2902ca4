#include "widgets/LoudnessMeterComponent.h"

#include "support/DesktopWindows.h"
#include "support/GoldenImages.h"
#include "support/MouseEvents.h"
#include "theme/ThemePalette.h"

#include <gtest/gtest.h>

#include <limits>

namespace
{
using Meter = LoudnessMeterComponent;

struct FakeAnalyser
{
    Meter::Values values;
    double seconds = 0.0;
    int resets = 0;
    Meter::Source source{[this] { return values; }, [this] { return seconds; }, [this] { ++resets; }};
    FakeAnalyser() { values.fill (-std::numeric_limits<float>::infinity()); }
};

juce::File goldenFolder()
{
    return juce::File (VIRODAD_SOURCE_DIR).getChildFile ("tests/widgets/golden");
}

juce::Image paint (juce::Component& c)
{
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
    analyser.values[Meter::shortTerm] = -20.04f;
    meter.timerCallback();
    EXPECT_EQ (meter.getRepaintCount(), 1);
    analyser.values[Meter::shortTerm] = -20.05f;
    meter.timerCallback();
    EXPECT_EQ (meter.getRepaintCount(), 2);
    analyser.seconds = 0.98;
    meter.timerCallback();
    EXPECT_EQ (meter.getRepaintCount(), 2) << "the shown time (whole seconds) did not move";
    analyser.seconds = 1.02;
    meter.timerCallback();
    EXPECT_EQ (meter.getRepaintCount(), 3);
    meter.setMode (1); // forgets what was painted
    meter.timerCallback();
    EXPECT_EQ (meter.getRepaintCount(), 4);
}

TEST (LoudnessMeter, TextsOfValuesAndTime)
{
    EXPECT_EQ (Meter::valueText (-std::numeric_limits<float>::infinity(), " LU"), "--.- LU");
    EXPECT_EQ (Meter::valueText (-999.0f, " dB"), "--.- dB");
    EXPECT_EQ (Meter::valueText (std::numeric_limits<float>::quiet_NaN(), " VU"), "--.- VU");
    EXPECT_EQ (Meter::valueText (-14.04f, " LU"), "-14.0 LU");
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
    EXPECT_EQ (resets, 1);
    EXPECT_EQ (analyser.resets, 1);

    meter.mouseDown (VirodadTest::mouseEventOn (meter, meter.getTabArea (0).getCentre().toFloat()));
    EXPECT_TRUE (modes.empty()); // the current tab
    meter.mouseDown (VirodadTest::mouseEventOn (meter, meter.getTabArea (2).getCentre().toFloat()));
    EXPECT_EQ (modes, (std::vector<int>{2}));

    const auto menu = meter.makeReferenceMenu();
    juce::PopupMenu::MenuItemIterator it (menu);
    juce::StringArray items;
    while (it.next())
        if (it.getItem().itemID != 0)
            items.add (it.getItem().text + (it.getItem().isTicked ? "*" : ""));
    EXPECT_EQ (items, juce::StringArray ({"-20 dBFS", "-18 dBFS*", "-16 dBFS", "-14 dBFS", "-12 dBFS"}));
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
    meter.setVuReference (-14.0f);
    meter.timerCallback();
    const char* names[] = {"loudnessLufs", "loudnessRms", "loudnessVu"};
    for (int m = 0; m < 3; ++m)
    {
        meter.setMode (m);
        meter.timerCallback();
        EXPECT_TRUE (VirodadTest::matchesGolden (paint (meter), goldenFolder().getChildFile (juce::String (names[m]) + ".png")))
            << names[m];
    }
}

TEST (LoudnessMeter, ShortMeterDrawsOnlyItsControls)
{
    FakeAnalyser analyser;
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
