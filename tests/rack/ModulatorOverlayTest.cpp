#include "rack/ModulatorDrag.h"

#include "support/DesktopWindows.h"
#include "support/GoldenImages.h"
#include "theme/ThemePalette.h"
#include "widgets/MappedKnob.h"

#include <gtest/gtest.h>

namespace Drag = ModulatorDrag;

namespace
{
struct Rig
{
    Rig()
    {
        host.setSize (300, 200);
        outer.parameterId = "outer";
        inner.parameterId = "inner";
        twin.parameterId = "twin";
        outer.setBounds (10, 10, 100, 100);
        inner.setBounds (20, 20, 40, 40); // inside outer
        twin.setBounds (150, 10, 50, 50);
        same.parameterId = "same";
        same.setBounds (150, 10, 50, 50); // the same rectangle as twin
        host.addAndMakeVisible (outer);
        outer.addAndMakeVisible (inner);
        host.addAndMakeVisible (twin);
        host.addAndMakeVisible (same);
        Drag::begin (
            host, false, [this] (juce::Component* c, MappedControlHelpers::KeyboardMappedControl*) { clicked.push_back (c); },
            [this] { ++ended; });
    }
    ~Rig() { Drag::end (host); }
    juce::Component host;
    MappedKnob outer, inner, twin, same;
    std::vector<juce::Component*> clicked;
    int ended = 0;
};
} // namespace

TEST (ModulatorOverlay, EqualRectanglesAreHighlightedOnce)
{
    Rig rig;
    EXPECT_EQ (Drag::highlightAreas (rig.host).size(), 3u);
}

TEST (ModulatorOverlay, NestedControlsAreOfferedAndTheChoiceIsHandedOver)
{
    Rig rig;
    const auto hits = Drag::controlsAt (rig.host, {30, 30});
    ASSERT_EQ (hits.size(), 2u);
    std::vector<juce::Component::SafePointer<juce::Component>> remembered (hits.begin(), hits.end());
    Drag::handleMenuResult (rig.host, remembered, 2);
    ASSERT_EQ (rig.clicked.size(), 1u);
    EXPECT_EQ (rig.clicked[0], hits[1]);
}

TEST (ModulatorOverlay, ADismissedMenuOrAGoneTargetOnlyEndsTheMode)
{
    {
        Rig rig;
        std::vector<juce::Component::SafePointer<juce::Component>> remembered{&rig.outer, &rig.inner};
        Drag::handleMenuResult (rig.host, remembered, 0);
        EXPECT_TRUE (rig.clicked.empty());
        EXPECT_EQ (rig.ended, 1);
        EXPECT_FALSE (Drag::isActiveOver (rig.host));
    }
    {
        Rig rig;
        auto gone = std::make_unique<MappedKnob>();
        std::vector<juce::Component::SafePointer<juce::Component>> remembered{gone.get()};
        gone.reset();
        Drag::handleMenuResult (rig.host, remembered, 1);
        EXPECT_TRUE (rig.clicked.empty());
        EXPECT_FALSE (Drag::isActiveOver (rig.host));
    }
}

TEST (ModulatorOverlay, ASingleHitIsHandedOverAtOnceAndAMissPassesNothing)
{
    Rig rig;
    Drag::clickAt (rig.host, {90, 90}); // outer only
    ASSERT_EQ (rig.clicked.size(), 1u);
    EXPECT_EQ (rig.clicked[0], &rig.outer);
    Drag::clickAt (rig.host, {250, 180});
    ASSERT_EQ (rig.clicked.size(), 2u);
    EXPECT_EQ (rig.clicked[1], nullptr);
}

TEST (ModulatorOverlay, GoldenOfConnectionModeAndTheDisplay)
{
    ThemePalette::resetToDefaultsForTesting();
    Rig rig;
    rig.outer.setSliderStyle (juce::Slider::RotaryHorizontalVerticalDrag);
    rig.twin.setSliderStyle (juce::Slider::RotaryHorizontalVerticalDrag);
    Drag::setExisting (rig.host, {&rig.twin});
    auto draw = [&] {
        juce::Image image (juce::Image::ARGB, 300, 200, true);
        juce::Graphics g (image);
        g.fillAll (juce::Colour (0xff202020));
        rig.host.paintEntireComponent (g, false);
        return image;
    };
    const auto folder = juce::File (VIRODAD_SOURCE_DIR).getChildFile ("tests/rack/golden");
    EXPECT_TRUE (VirodadTest::matchesGolden (draw(), folder.getChildFile ("overlay_connection_mode.png")));
    Drag::end (rig.host);
    // Lines go only to controls on screen.
    if (!VirodadTest::prepareDesktopForWindows())
        GTEST_SKIP() << "no display";
    rig.host.addToDesktop (0);
    rig.host.setVisible (true);
    Drag::showLines (rig.host, rig.host.localPointToGlobal (juce::Point<int> (280, 180)), {&rig.outer, &rig.twin});
    EXPECT_EQ (Drag::shownLineCount (rig.host), 2);
    EXPECT_TRUE (VirodadTest::matchesGolden (draw(), folder.getChildFile ("overlay_display.png")));
    Drag::hideLines (rig.host);
    rig.host.removeFromDesktop();
}
