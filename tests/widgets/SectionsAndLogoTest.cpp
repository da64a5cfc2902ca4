/*
 * Checks section titles, section switches, dimmable visualizers and the background logo by calling
 * them directly and drawing into in-memory images. A title has to be painted before it can be
 * clicked, because painting sets its hit area. A switch change goes into a table first, and a
 * separate refresh carries it to the titles, controls and visualizers bound there. Visualizers
 * hold several independent reasons to be dim, and the logo keeps two caches whose build counters
 * show what was reused.
 */
#include "widgets/BackgroundLogo.h"
#include "widgets/MutedVisualizerClient.h"
#include "widgets/SectionSwitches.h"

#include "support/CapturingLogger.h"
#include "support/DesktopWindows.h"
#include "support/MouseEvents.h"
#include "theme/BackgroundArtwork.h"

#include <gtest/gtest.h>

namespace
{
using Virodad::SectionTitleLabel;

TEST (SectionTitles, TinyTitleDrawsNothingAndReleaseOutsideDoesNotClick)
{
    juce::Component owner;
    SectionTitleLabel::Style style (&owner);
    style.title = "FILTER";
    style.switchable = true;
    int clicks = 0;
    style.onClick = [&] { ++clicks; };
    juce::Image image (juce::Image::ARGB, 100, 20, true);
    juce::Graphics g (image);
    // A strip 2 px high leaves the hit rectangle empty, so a title that was not drawn cannot be
    // clicked either.
    style.paintTitle (g, {0, 0, 100, 2}, juce::Justification::centredLeft);
    EXPECT_TRUE (style.hitRect.isEmpty());
    EXPECT_FALSE (style.hitTest ({5, 1}));

    // The same style painted at 20 px gets a hit rectangle; the mouse checks below depend on this
    // call.
    style.paintTitle (g, {0, 0, 100, 20}, juce::Justification::centredLeft);
    ASSERT_FALSE (style.hitRect.isEmpty());
    const auto inside = style.hitRect.getCentre();
    EXPECT_TRUE (style.handleMouseDown (inside));
    // The release is still reported as handled because the press began on the title, but onClick
    // runs only when press and release both land inside.
    EXPECT_TRUE (style.handleMouseUp ({95, 19}));
    EXPECT_EQ (clicks, 0);
    style.handleMouseDown (inside);
    style.handleMouseUp (inside);
    EXPECT_EQ (clicks, 1);
    // The hit rectangle from the last paint is still there; the enabled flag alone makes the hit
    // test fail.
    style.enabled = false;
    EXPECT_FALSE (style.hitTest (inside));
}

// Paints pure red, whose saturation is 1, so dimming shows up as a drop in saturation; the counter
// tells whether the content was painted at all.
struct Visual : Virodad::MutedVisualizerComponent
{
    void paintContent (juce::Graphics& g) override
    {
        ++paints;
        g.fillAll (juce::Colours::red);
    }
    int paints = 0;
};

TEST (SectionSwitches, FirstSwitchOutDisablesTheSecondSection)
{
    Virodad::SectionSwitchTable table;
    juce::Component owner;
    SectionTitleLabel::Style t0 (&owner), t1 (&owner);
    Visual v0, v1;
    juce::Slider s0, s1;
    juce::Label l0, l1;
    Virodad::sectionSwitchBind (table, 0, &v0, &t0);
    Virodad::sectionSwitchBind (table, 1, &v1, &t1);
    Virodad::sectionSwitchAddControl (table, 0, &s0, &l0);
    Virodad::sectionSwitchAddControl (table, 1, &s1, &l1);

    // True switches the section out. The return value says whether the state changed, so the same
    // call repeated gives false.
    EXPECT_TRUE (Virodad::sectionSwitchSet (table, 0, true));
    EXPECT_FALSE (Virodad::sectionSwitchSet (table, 0, true));
    Virodad::refreshSectionSwitches (table);
    EXPECT_TRUE (t0.struck);
    EXPECT_FALSE (t1.enabled);
    EXPECT_FALSE (s1.isEnabled());
    EXPECT_NEAR (s1.getAlpha(), 0.3f, 0.005f); // alpha is stored in 8 bits
    EXPECT_NEAR (l1.getAlpha(), 0.3f, 0.005f); // alpha is stored in 8 bits
    // The section that is switched out keeps its own controls usable and fades its label to 0.45,
    // while the section after it is disabled and faded to 0.3.
    EXPECT_TRUE (s0.isEnabled());
    EXPECT_NEAR (l0.getAlpha(), 0.45f, 0.005f); // alpha is stored in 8 bits
    EXPECT_TRUE (v0.isDimmed());
    EXPECT_TRUE (v1.isDimmed());

    Virodad::sectionSwitchToggle (table, 0);
    Virodad::refreshSectionSwitches (table);
    EXPECT_TRUE (t1.enabled);
    EXPECT_TRUE (s1.isEnabled());
    EXPECT_FLOAT_EQ (l0.getAlpha(), 1.0f);
    EXPECT_FALSE (v1.isDimmed());
}

TEST (MutedVisualizer, DimsItsContentAndZeroWidthPaintsNothing)
{
    Visual v;
    v.setSize (10, 10);
    v.setSlotOff (true);
    juce::Image image (juce::Image::ARGB, 10, 10, true);
    {
        juce::Graphics g (image);
        v.paintEntireComponent (g, false);
    }
    const auto p = image.getPixelAt (5, 5);
    EXPECT_LT (p.getSaturation(), 0.2f);
    Visual empty;
    empty.setSize (0, 10);
    empty.setSectionOff (true);
    juce::Graphics g (image);
    // With a width of 0, paint has to return before it reaches paintContent, even though the
    // section is off and would otherwise be dimmed.
    empty.paint (g);
    EXPECT_EQ (empty.paints, 0);
}

struct PanelWithVisuals : juce::Component, Virodad::MutedVisualizerClient
{
    PanelWithVisuals()
    {
        addAndMakeVisible (top);
        addAndMakeVisible (section);
        // This visualizer sits inside a plain component, so muting has to descend through children
        // that are not visualizers themselves.
        section.addAndMakeVisible (nested);
        section.addAndMakeVisible (knob);
    }
    void setVisualizersMuted (bool muted) override { muteVisualizersBelow (*this, muted); }
    Visual top, nested;
    juce::Component section;
    juce::Slider knob;
};

// Muting the panel dims the visualizers at every depth and nothing else;
// unmuting brings each back.
TEST (MutedVisualizer, ThePanelMutesEveryVisualizerBelowIt)
{
    PanelWithVisuals panel;
    panel.setVisualizersMuted (true);
    EXPECT_TRUE (panel.top.isDimmed());
    EXPECT_TRUE (panel.nested.isDimmed());
    EXPECT_TRUE (panel.knob.isEnabled());
    // Set while the panel is muted: both reasons are held separately, so lifting the mute below
    // leaves this one in force.
    panel.nested.setSectionOff (true);
    panel.setVisualizersMuted (false);
    EXPECT_FALSE (panel.top.isDimmed());
    EXPECT_TRUE (panel.nested.isDimmed()) << "its own section stays off";
    panel.nested.setSectionOff (false);
    EXPECT_FALSE (panel.nested.isDimmed());
}

TEST (BackgroundLogo, MaskPlacementAndCaches)
{
    juce::Image art (juce::Image::ARGB, 4, 1, true);
    art.setPixelAt (0, 0, juce::Colours::black);
    art.setPixelAt (1, 0, juce::Colours::white);
    art.setPixelAt (2, 0, juce::Colour (0x80000000));
    // The mask's alpha comes from darkness and the source's own alpha: opaque black gives 255,
    // opaque white 0, and black at alpha 0x80 gives 128.
    const auto mask = BackgroundLogo::makeMask (art);
    EXPECT_EQ (mask.getPixelAt (0, 0).getAlpha(), 255);
    EXPECT_EQ (mask.getPixelAt (1, 0).getAlpha(), 0);
    EXPECT_EQ (mask.getPixelAt (2, 0).getAlpha(), 128);

    // An area of 150 by 40 is too small for a logo and yields an empty rectangle; at 2000 by 1000
    // the width stops at the 720 passed in, centred on x = 1000.
    EXPECT_TRUE (BackgroundLogo::placeLogo ({0, 0, 150, 40}, 0.28f, 0.46f, 0.42f, 720, 160).isEmpty());
    const auto big = BackgroundLogo::placeLogo ({0, 0, 2000, 1000}, 0.28f, 0.46f, 0.42f, 720, 160);
    EXPECT_EQ (big.getWidth(), 720);
    EXPECT_EQ (big.getCentreX(), 1000);

    VirodadTest::prepareDesktopForWindows();
    Virodad::setBackgroundArtworkName ({});
    BackgroundLogo logo ("tracks_background_png");
    juce::Image canvas (juce::Image::ARGB, 1200, 600, true);
    {
        juce::Graphics g (canvas);
        logo.paint (g, canvas.getBounds(), juce::Colours::white.withAlpha (0.2f), 0.46f, 0.42f, 720, 160);
        // An identical second paint must reuse both the mask and its scaled copy, so both counters
        // stay at 1.
        logo.paint (g, canvas.getBounds(), juce::Colours::white.withAlpha (0.2f), 0.46f, 0.42f, 720, 160);
    }
    EXPECT_EQ (logo.getMaskBuildCount(), 1);
    EXPECT_EQ (logo.getScaleBuildCount(), 1);
    juce::Image twice (juce::Image::ARGB, 1200, 600, true);
    {
        juce::Graphics g (twice);
        g.addTransform (juce::AffineTransform::scale (2.0f));
        logo.paint (g, {0, 0, 600, 300}, juce::Colours::white.withAlpha (0.2f), 0.46f, 0.42f, 720, 160);
    }
    EXPECT_EQ (logo.getMaskBuildCount(), 1); // a new pixel scale rebuilds only the scaled copy
    EXPECT_EQ (logo.getScaleBuildCount(), 2);

    // This switch is global, so it is turned back on at the end for whatever runs later. A fresh
    // logo is used because its counter starts at 0, which shows that a disabled paint builds no
    // mask.
    setBackgroundLogoEnabled (false);
    BackgroundLogo off ("tracks_background_png");
    juce::Graphics g (canvas);
    off.paint (g, canvas.getBounds(), juce::Colours::white, 0.46f, 0.42f, 720, 160);
    EXPECT_EQ (off.getMaskBuildCount(), 0);
    setBackgroundLogoEnabled (true);
}
} // namespace
