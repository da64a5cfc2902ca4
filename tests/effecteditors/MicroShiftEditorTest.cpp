#include "effecteditors/MicroShiftInternalEffect.h"

#include "support/DesktopWindows.h"
#include "support/GoldenImages.h"
#include "support/TemporaryHome.h"
#include "theme/CustomLookAndFeel.h"
#include "theme/ThemePalette.h"
#include "theme/ThemedDrawing.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>

namespace
{
struct Probe : MicroShiftVisualizer
{
    using MicroShiftVisualizer::advance;
    void paintInto (juce::Graphics& g) { paintPicture (g); }
};

juce::Image paintPicture (Probe& v, int w, int h)
{
    v.setSize (w, h);
    juce::Image image (juce::Image::ARGB, w, h, true);
    juce::Graphics g (image);
    v.paintInto (g);
    return image;
}
} // namespace

// Each shown value moves a quarter of the way to its target and stops within
// 0.0005 of it; the modulation phase runs by rate / 30 only while the shown
// modulation is above 0.004.
TEST (MicroShiftEditor, ThePictureEasesAQuarterAndRunsItsPhaseOnlyWithModulation)
{
    Probe v;
    v.setTargets ({1.0f, 41.0f, 40.0f, 1.5f, 0.0f, 0.5f, 0.25f}, 0.6f);
    EXPECT_TRUE (v.advance());
    const auto& s = v.getShown();
    EXPECT_NEAR (s.mix, 0.35f + 0.25f * 0.65f, 1e-5f);
    EXPECT_NEAR (s.detune, 9.0f + 0.25f * 32.0f, 1e-4f);
    EXPECT_NEAR (s.delay, 16.0f + 0.25f * 24.0f, 1e-4f);
    EXPECT_NEAR (s.mod, 0.15f * 0.75f, 1e-5f);
    EXPECT_NEAR (v.getPhase(), 0.6 / 30.0, 1e-9) << "0.15 of modulation was shown before the step";
    for (int i = 0; i < 200; ++i)
        v.advance();
    EXPECT_NEAR (s.mix, 1.0f, 0.0006f);
    const double still = v.getPhase();
    EXPECT_FALSE (v.advance()) << "all values within 0.0005, no modulation shown: nothing moves";
    EXPECT_DOUBLE_EQ (v.getPhase(), still);

    v.setTargets (v.getTargets(), 1.5f);
    auto moving = v.getTargets();
    moving.mod = 1.0f;
    v.setTargets (moving, 1.5f);
    for (int i = 0; i < 60; ++i)
        v.advance();
    EXPECT_GE (v.getPhase(), 0.0);
    EXPECT_LT (v.getPhase(), 1.0) << "kept to one cycle";
}

TEST (MicroShiftEditor, EchoCountFollowsFeedbackAndTheDelayStep)
{
    struct Case
    {
        float feedback, step;
        int echoes;
    };
    // Feedback^n above 0.08 adds an echo up to four; echoes that would run
    // past the bottom (n x step x 1.22 > 1) are taken off again, one stays.
    for (const auto& c : {Case{0.0f, 0.11f, 1}, Case{0.1f, 0.1754f, 2}, Case{0.3f, 0.11f, 3}, Case{0.6f, 0.11f, 4},
                          Case{0.6f, 0.28f, 2}, Case{0.6f, 0.9f, 1}})
        EXPECT_EQ (MicroShiftVisualizer::echoCount (c.feedback, c.step), c.echoes) << c.feedback << " " << c.step;
}

// The copies sit where the drawing rules put them (the left one a different
// colour from the right one), a picture too small for its plot shows only
// its panel, and the "L"/"R" glyphs are laid out once per size.
TEST (MicroShiftEditor, CopiesSitOnTheirLinesAndASmallPictureShowsOnlyItsPanel)
{
    VirodadTest::prepareDesktopForWindows();
    ThemePalette::resetToDefaultsForTesting();
    Probe v;
    const int w = 240, h = 140;
    const auto image = paintPicture (v, w, h);
    // Defaults: width 1, delay 16 ms, no wobble at phase 0.
    const float W = w - 2.0f, H = h - 2.0f, E = W - 14.0f, F = H - 12.0f;
    const float HW = E / 2.0f, X0 = 8.0f + HW, S = 13.0f, B = 7.0f + F, D = B - 3.0f - S;
    const float u = (1.0f / 1.5f) * 0.92f, step = (15.0f / 39.0f) * 0.17f + 0.11f;
    const int lx = juce::roundToInt (X0 - u * HW * 0.94f), rx = juce::roundToInt (X0 + u * HW * 0.94f);
    const int ly = juce::roundToInt (S + step * 0.78f * D), ry = juce::roundToInt (S + step * 1.22f * D);
    const auto left = image.getPixelAt (lx, ly), right = image.getPixelAt (rx, ry);
    const auto ground = image.getPixelAt (lx, ly + 25);
    EXPECT_NE (left, ground);
    EXPECT_NE (right, ground);
    EXPECT_NE (left, right) << "the two sides turn the accent in opposite directions";
    EXPECT_NE (image.getPixelAt (lx, ry), left) << "the right copy sits lower than the left";

    juce::Image panelOnly (juce::Image::ARGB, 50, 60, true);
    {
        juce::Graphics g (panelOnly);
        Virodad::fillThemedPanel (g, {1.0f, 1.0f, 48.0f, 58.0f}, 3.0f);
    }
    const auto small = paintPicture (v, 50, 60);
    for (int y = 0; y < 60; y += 3)
        for (int x = 0; x < 50; x += 3)
            ASSERT_EQ (small.getPixelAt (x, y), panelOnly.getPixelAt (x, y)) << x << "," << y;

    Virodad::MicroShiftLabelCache cache;
    juce::Image scratch (juce::Image::ARGB, 100, 60, true);
    juce::Graphics g (scratch);
    Virodad::microShiftLabels (g, {0.0f, 0.0f, 100.0f, 60.0f}, cache);
    Virodad::microShiftLabels (g, {0.0f, 0.0f, 100.0f, 60.0f}, cache);
    EXPECT_EQ (cache.builds, 1);
    Virodad::microShiftLabels (g, {0.0f, 0.0f, 120.0f, 60.0f}, cache);
    EXPECT_EQ (cache.builds, 2);
    // "L" inside the bottom-left 12 x 10 box, "R" in the bottom-right one.
    const auto l = cache.glyphs.getBoundingBox (0, 1, true), r = cache.glyphs.getBoundingBox (1, 1, true);
    EXPECT_GE (l.getX(), 0.0f);
    EXPECT_LE (l.getRight(), 12.0f);
    EXPECT_GE (l.getY(), 49.0f);
    EXPECT_LE (l.getBottom(), 59.5f);
    EXPECT_GE (r.getX(), 108.0f);
    EXPECT_LE (r.getRight(), 120.0f);
}

// A positive lean lifts a copy's tick at its right end, a negative one lowers
// it; the tick's ends lie beyond the halo, so only the tick paints there.
TEST (MicroShiftEditor, ACopysTickRisesToTheRightForAPositiveLean)
{
    struct Case
    {
        float lean;
        bool upRight;
    };
    for (const auto c : {Case {30.0f, true}, Case {-30.0f, false}, Case {90.0f, true}, Case {-12.0f, false}})
    {
        juce::Image image (juce::Image::ARGB, 60, 60, true);
        {
            juce::Graphics g (image);
            MicroShiftVisualizer::drawCopyGlyph (g, 30.0f, 30.0f, c.lean, 1.0f, 1.0f, juce::Colours::white);
        }
        const float angle = juce::jlimit (-1.0f, 1.0f, c.lean / 30.0f) * 0.8f;
        const int dx = juce::roundToInt (std::cos (angle) * 10.0f);
        const int dy = juce::roundToInt (std::abs (std::sin (angle)) * 10.0f);
        const auto up = image.getPixelAt (30 + dx, 30 - dy).getAlpha();
        const auto down = image.getPixelAt (30 + dx, 30 + dy).getAlpha();
        const auto farUp = image.getPixelAt (30 - dx, 30 - dy).getAlpha();
        SCOPED_TRACE (c.lean);
        if (c.upRight)
        {
            EXPECT_GT (up, 200) << "the right end is higher";
            EXPECT_EQ (down, 0);
            EXPECT_EQ (farUp, 0);
        }
        else
        {
            EXPECT_GT (down, 200) << "the right end is lower";
            EXPECT_EQ (up, 0);
            EXPECT_GT (farUp, 200);
        }
    }
}

// The panel lays out its preset bar, two rows of four knobs and the picture
// in what is left (inset 2); a knob's change moves the picture's targets, not
// its shown values; collapsing hides all eighteen components.
TEST (MicroShiftEditor, PresetBarKnobRowsAndPictureLayOutAndFollowTheKnobs)
{
    VirodadTest::TemporaryHome home;
    VirodadTest::prepareDesktopForWindows();
    CustomLookAndFeel look;
    MicroShiftInternalEffect panel;
    panel.setLookAndFeel (&look);
    panel.setBounds (0, 0, panel.getPanelWidth(), 320);
    auto* bar = panel.getPresetBar();
    ASSERT_NE (bar, nullptr);
    const auto& controls = panel.getControls();
    auto* mix = controls.find ("Mix");
    auto* tone = controls.find ("Tone");
    ASSERT_TRUE (mix != nullptr && tone != nullptr);
    EXPECT_EQ (bar->getHeight(), 22);
    EXPECT_LT (bar->getBottom(), mix->knob->getY());
    EXPECT_EQ (mix->knob->getY(), controls.find ("Width")->knob->getY()) << "one row: Mix, Detune, Delay, Width";
    EXPECT_GT (tone->knob->getY(), mix->knob->getBottom());
    EXPECT_EQ (tone->knob->getY(), controls.find ("Mod")->knob->getY());
    EXPECT_GT (panel.picture.getY(), tone->label->getBottom());
    EXPECT_GE (panel.picture.getHeight(), 80) << "the picture has the rest of a 320-px slot";
    EXPECT_EQ (panel.picture.getBottom(), 320 - 4 - 2);

    int published = 0;
    panel.onStateChanged = [&] (const juce::var&) { ++published; };
    mix->knob->setValue (80.0, juce::sendNotificationSync);
    EXPECT_EQ (published, 1);
    EXPECT_NEAR (panel.picture.getTargets().mix, 0.8f, 1e-5f);
    EXPECT_NEAR (panel.picture.getShown().mix, 0.35f, 1e-5f) << "the clock eases; the edit does not jump";
    panel.setState (juce::JSON::parse (R"({"tone": 0.2, "modRate": 1.5})"));
    EXPECT_EQ (published, 1) << "a restore publishes nothing";
    EXPECT_NEAR (panel.picture.getTargets().tone, 0.2f, 1e-5f);

    panel.setCollapsed (true);
    EXPECT_FALSE (bar->isVisible());
    EXPECT_FALSE (panel.picture.isVisible());
    for (const auto& c : controls.all())
    {
        EXPECT_FALSE (c->knob->isVisible()) << c->name;
        EXPECT_FALSE (c->label->isVisible()) << c->name;
    }
    panel.setCollapsed (false);
    EXPECT_TRUE (bar->isVisible());
    EXPECT_TRUE (panel.picture.isVisible());
    panel.setLookAndFeel (nullptr);
}

// The panel at a rack slot's 320 px, where the picture has room.
TEST (MicroShiftEditor, TheFullPanelMatchesItsGolden)
{
    VirodadTest::TemporaryHome home;
    VirodadTest::prepareDesktopForWindows();
    ThemePalette::resetToDefaultsForTesting();
    CustomLookAndFeel look;
    MicroShiftInternalEffect panel;
    panel.setLookAndFeel (&look);
    panel.setBounds (0, 0, panel.getPanelWidth(), 320);
    juce::Image image (juce::Image::ARGB, panel.getWidth(), panel.getHeight(), true);
    {
        juce::Graphics g (image);
        panel.paintEntireComponent (g, false);
    }
    panel.setLookAndFeel (nullptr);
    EXPECT_TRUE (VirodadTest::matchesGolden (
        image, juce::File (VIRODAD_SOURCE_DIR).getChildFile ("tests/effecteditors/golden/MicroShiftInternalEffect_slot.png")));
}

// Each knob row is at most 65 px: four cells of a quarter of the width (the
// last takes the rest), the bold 13-px name above a knob inset 2 px on each
// side, 1 px between; 3 px below the row.
TEST (MicroShiftEditor, EachKnobHasItsBoldNameAboveItInAQuarterOfTheRow)
{
    VirodadTest::TemporaryHome home;
    VirodadTest::prepareDesktopForWindows();
    MicroShiftInternalEffect panel;
    panel.setBounds (0, 0, panel.getPanelWidth(), 320);
    const auto& controls = panel.getControls();
    for (const auto& row : {std::array<const char*, 4>{"Mix", "Detune", "Delay", "Width"},
                            std::array<const char*, 4>{"Mod", "Rate", "Feed", "Tone"}})
    {
        const auto* first = controls.find (row[0]);
        const auto* last = controls.find (row[3]);
        ASSERT_TRUE (first != nullptr && last != nullptr);
        const int left = first->label->getX(), width = last->label->getRight() - left;
        for (int i = 0; i < 4; ++i)
        {
            SCOPED_TRACE (row[(size_t) i]);
            const auto& c = *controls.find (row[(size_t) i]);
            EXPECT_EQ (c.label->getX(), left + i * (width / 4));
            EXPECT_EQ (c.label->getWidth(), i < 3 ? width / 4 : width - 3 * (width / 4));
            EXPECT_EQ (c.label->getY(), first->label->getY());
            EXPECT_EQ (c.label->getHeight(), 13);
            EXPECT_EQ (c.knob->getY(), c.label->getBottom() + 1);
            EXPECT_EQ (c.knob->getX(), c.label->getX() + 2);
            EXPECT_EQ (c.knob->getWidth(), c.label->getWidth() - 4);
            EXPECT_EQ (c.knob->getBottom(), first->label->getY() + 65);
            EXPECT_TRUE (c.label->getFont().isBold());
            EXPECT_FLOAT_EQ (c.label->getFont().getHeight(), 10.0f);
        }
    }
    EXPECT_EQ (controls.find ("Mod")->label->getY(), controls.find ("Mix")->label->getY() + 65 + 3);
    EXPECT_EQ (panel.picture.getY(), controls.find ("Mod")->label->getY() + 65 + 3 + 2);
}
