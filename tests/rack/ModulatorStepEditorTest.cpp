/*
 * Drives a ModulatorStepEditor with synthetic mouse events, typed text and menu ids, then checks
 * the stored step values and the callbacks that come back. Step values are kept as 0..1 in both
 * polarities, so a bipolar editor has its rest at 0.5. Each editor test builds its own editor,
 * attaches a Recorder before the first gesture and reads its counters afterwards. The
 * ModulatorStepShapes tests skip the editor and call the free functions for presets, pointer
 * mapping and painting directly, the last by reading pixels from an off-screen image.
 */
#include "rack/ModulatorStepEditor.h"
#include "rack/ModulatorStepShapes.h"
#include "support/MouseEvents.h"
#include "theme/ThemePalette.h"
#include "theme/ThemeTestSupport.h"

#include <algorithm>

#include <gtest/gtest.h>

using Virodad::Rack::ModulatorStepEditor;

namespace
{
struct Recorder
{
    int changes = 0, finished = 0, replaced = 0;
    // The lambdas hold this recorder's address, so it must not be copied or moved once attached
    // and must still exist whenever the editor calls back.
    void attach (ModulatorStepEditor& e)
    {
        e.onStepChanged = [this] (int, float) { ++changes; };
        e.onEditFinished = [this] { ++finished; };
        e.onPatternReplaced = [this] (const float*, int) { ++replaced; };
    }
};

// 16 steps over a 162-pixel content width: 10 px per step, content 1..161 x 1..101.
std::unique_ptr<ModulatorStepEditor> makeEditor()
{
    // No setSteps call here: the 10 px per step that the tests click by depend on the editor
    // starting with 16 steps.
    auto e = std::make_unique<ModulatorStepEditor>();
    e->setBounds (0, 0, 162, 102);
    return e;
}
} // namespace

TEST (ModulatorStepEditor, StepCountsClampAndDropAStaleCurrentStep)
{
    ModulatorStepEditor e;
    // A null pointer is accepted together with a count; 0 is raised to 1 and 40 is lowered to 32.
    e.setSteps (nullptr, 0);
    EXPECT_EQ (e.getStepCount(), 1);
    e.setSteps (nullptr, 40);
    EXPECT_EQ (e.getStepCount(), 32);
    e.setCurrentStep (12);
    EXPECT_EQ (e.getCurrentStep(), 12);
    // Shrinking to 8 steps leaves current step 12 outside the pattern; it becomes -1 (none) and is
    // not pulled back to step 7.
    e.setSteps (nullptr, 8);
    EXPECT_EQ (e.getCurrentStep(), -1);
    // 8 is the first index past the end of 8 steps, so it is refused as well.
    e.setCurrentStep (8);
    EXPECT_EQ (e.getCurrentStep(), -1);
}

TEST (ModulatorStepEditor, ClicksSetTheBarToTheClickedHeight)
{
    auto e = makeEditor();
    Recorder r;
    r.attach (*e);
    // The expected values follow from the 100-px content: step = (x - 1) / 10 rounded down, value
    // = (101 - y) / 100. The third click, (25, 51), gives 2.4, so step 2, and 50 / 100 = 0.5.
    struct Case
    {
        float x, y, expected;
        int step;
    };
    // Top edge 1, bottom edge 0; the 1-px border hits nothing.
    for (const auto& c : {Case{5.0f, 1.0f, 1.0f, 0}, Case{15.0f, 101.0f, 0.0f, 1}, Case{25.0f, 51.0f, 0.5f, 2}})
    {
        e->mouseDown (VirodadTest::mouseEventOn (*e, {c.x, c.y}, juce::ModifierKeys::leftButtonModifier));
        e->mouseUp (VirodadTest::mouseEventOn (*e, {c.x, c.y}, juce::ModifierKeys::leftButtonModifier));
        EXPECT_FLOAT_EQ (e->getSteps()[(size_t) c.step], c.expected) << c.x << "," << c.y;
    }
    const auto before = e->getSteps();
    // x = 0.5 lies on the border, left of the content that starts at 1. The press changes no step,
    // and the finished count stays at one for each of the three clicks.
    e->mouseDown (VirodadTest::mouseEventOn (*e, {0.5f, 50.0f}, juce::ModifierKeys::leftButtonModifier));
    EXPECT_EQ (e->getSteps(), before);
    EXPECT_EQ (r.finished, 3);
}

TEST (ModulatorStepEditor, LeftDragDrawsAndRightDragResets)
{
    auto e = makeEditor();
    Recorder r;
    r.attach (*e);
    const auto left = juce::ModifierKeys::leftButtonModifier;
    e->mouseDown (VirodadTest::mouseEventOn (*e, {5.0f, 1.0f}, left));
    // The press sets step 0 and each stop sets one more, 15, 25 and 35 being the middles of steps
    // 1 to 3. Every drag event also carries the point where the button went down.
    for (float x : {15.0f, 25.0f, 35.0f})
        e->mouseDrag (VirodadTest::dragEventOn (*e, {5.0f, 1.0f}, {x, 1.0f}, left));
    e->mouseUp (VirodadTest::dragEventOn (*e, {5.0f, 1.0f}, {35.0f, 1.0f}, left));
    for (int i = 0; i < 4; ++i)
        EXPECT_FLOAT_EQ (e->getSteps()[(size_t) i], 1.0f);

    // A right drag of 10 px and more across three steps resets them.
    const auto right = juce::ModifierKeys::rightButtonModifier;
    // y = 50 would draw 0.51, so the zeros checked below can only come from a reset, not from
    // drawing with the other button.
    e->mouseDown (VirodadTest::mouseEventOn (*e, {5.0f, 50.0f}, right));
    // The first move is only 4 px and still inside step 0; the second is 10 px from the press,
    // which makes the gesture a drag and no longer a click.
    for (float x : {9.0f, 15.0f, 25.0f})
        e->mouseDrag (VirodadTest::dragEventOn (*e, {5.0f, 50.0f}, {x, 50.0f}, right));
    e->mouseUp (VirodadTest::dragEventOn (*e, {5.0f, 50.0f}, {25.0f, 50.0f}, right));
    for (int i = 0; i < 3; ++i)
        EXPECT_FLOAT_EQ (e->getSteps()[(size_t) i], 0.0f) << i;
    // Step 3 starts at x = 31 and the drag ended at 25, so it keeps the value drawn before.
    EXPECT_FLOAT_EQ (e->getSteps()[3], 1.0f);
    // One finish for each whole gesture, however many steps it crossed: one left drag and one
    // right drag.
    EXPECT_EQ (r.finished, 2);
    EXPECT_EQ (e->getMenuOpenCount(), 0);

    // A right click without movement opens the menu and commits nothing.
    e->mouseDown (VirodadTest::mouseEventOn (*e, {45.0f, 50.0f}, right));
    e->mouseUp (VirodadTest::mouseEventOn (*e, {45.0f, 50.0f}, right));
    EXPECT_EQ (e->getMenuOpenCount(), 1);
    EXPECT_EQ (r.finished, 2);
    // The menu is a window of its own; closing it keeps it from staying open into the next test.
    juce::PopupMenu::dismissAllActiveMenus();
}

TEST (ModulatorStepEditor, MenuResultsResetTypeAndApplyPresets)
{
    auto e = makeEditor();
    Recorder r;
    r.attach (*e);
    e->setBipolar (true);
    struct Typed
    {
        const char* text;
        float stored;
    };
    // Bipolar text is a percentage from -100 to 100, stored as (p + 100) / 200. So 0 gives 0.5,
    // and 150 would give 1.25 but is limited to 1.
    for (const auto& t : {Typed{"-100", 0.0f}, Typed{"0", 0.5f}, Typed{"150", 1.0f}})
    {
        e->applyTypedValue (2, t.text);
        EXPECT_FLOAT_EQ (e->getSteps()[2], t.stored) << t.text;
    }
    const int finished = r.finished;
    // Blank text is dropped before anything is committed, so no finished edit is reported.
    e->applyTypedValue (2, "   ");
    EXPECT_EQ (r.finished, finished);

    e->handleMenuResult (0, 1); // reset: bipolar rest 0.5
    EXPECT_FLOAT_EQ (e->getSteps()[0], 0.5f);

    e->setBipolar (false);
    std::array<float, 32> values{};
    // All 32 places are filled because index 4, past the count of 4, is checked below: the preset
    // must leave it at 0.25.
    values.fill (0.25f);
    e->setSteps (values.data(), 4);
    // Preset ids are 100 plus the shape index. Over 4 steps the ramp is i / 3, which puts the last
    // step exactly on 1.
    e->handleMenuResult (0, 100 + 5); // "Ramp up"
    EXPECT_FLOAT_EQ (e->getSteps()[0], 0.0f);
    EXPECT_FLOAT_EQ (e->getSteps()[1], 1.0f / 3.0f);
    EXPECT_FLOAT_EQ (e->getSteps()[2], 2.0f / 3.0f);
    EXPECT_FLOAT_EQ (e->getSteps()[3], 1.0f);
    EXPECT_FLOAT_EQ (e->getSteps()[4], 0.25f);
    EXPECT_EQ (r.replaced, 1);

    // The value it already has calls nothing.
    const int changes = r.changes;
    e->setStep (3, 1.0f);
    EXPECT_EQ (r.changes, changes);
    // 0 is what a JUCE popup menu answers when it is closed without a choice, so it must replace
    // nothing.
    e->handleMenuResult (0, 0);
    EXPECT_EQ (r.replaced, 1);
}

TEST (ModulatorStepShapes, PresetNamesAndShapes)
{
    EXPECT_EQ (Virodad::Rack::stepShapeCount(), 12);
    EXPECT_EQ (Virodad::Rack::stepShapeName (11), "Random gate");
    EXPECT_EQ (Virodad::Rack::stepShapeName (12), "");
    std::array<float, 32> v{};
    Virodad::Rack::applyStepShape (7, v.data(), 4); // Triangle, h = 2
    EXPECT_FLOAT_EQ (v[0], 0.0f);
    EXPECT_FLOAT_EQ (v[1], 0.5f);
    EXPECT_FLOAT_EQ (v[2], 1.0f);
    EXPECT_FLOAT_EQ (v[3], 0.5f);
    // Step 3 is the top of the stairs and step 4 is back at the bottom, which is why five steps
    // are asked for.
    Virodad::Rack::applyStepShape (9, v.data(), 5); // Stairs
    EXPECT_FLOAT_EQ (v[4], 0.0f);
    EXPECT_FLOAT_EQ (v[3], 1.0f);
}

TEST (ModulatorStepShapes, ShapesReachTheirEndsAndFillAtMostThirtyTwoSteps)
{
    using namespace Virodad::Rack;
    struct Case
    {
        int shape, count;
        std::vector<float> expectedHead; // the first values
        int peakIndex;                   // -1 when not checked
    };
    const Case cases[] = {
        {5, 16, {0.0f, 1.0f / 15.0f, 2.0f / 15.0f}, 15}, // Ramp up ends exactly on 1
        {6, 16, {1.0f, 14.0f / 15.0f}, 0},
        {8, 4, {0.0f, 0.5f, 1.0f, 0.5f}, 2},             // Sine does not repeat its first value
        {7, 16, {0.0f, 0.125f}, 8},                      // Triangle peaks at step 8
        {3, 8, {1.0f, 0.0f, 0.0f, 0.0f, 1.0f}, -1},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (stepShapeName (c.shape));
        std::array<float, 32> v{};
        applyStepShape (c.shape, v.data(), c.count);
        for (size_t i = 0; i < c.expectedHead.size(); ++i)
            EXPECT_NEAR (v[i], c.expectedHead[i], 1e-6f) << i;
        if (c.peakIndex >= 0)
        {
            // max_element returns the first of equal maxima and looks only at the steps in use;
            // the shape whose peak comes back every fourth step has -1 and skips this.
            EXPECT_EQ (std::max_element (v.begin(), v.begin() + c.count) - v.begin(), c.peakIndex);
        }
    }
    // The buffer is longer than the 32-step limit and holds 0.25, a value shape 0 does not write,
    // so a write past the limit shows up as a changed value inside the array.
    std::array<float, 40> wide;
    wide.fill (0.25f);
    applyStepShape (0, wide.data(), 40);
    EXPECT_EQ (std::count (wide.begin(), wide.end(), 1.0f), 32);
    EXPECT_EQ (wide[32], 0.25f);
    applyStepShape (12, wide.data(), 8); // outside the table: untouched
    EXPECT_EQ (wide[0], 1.0f);
}

TEST (ModulatorStepShapes, PointerMappingAndBarGeometry)
{
    using namespace Virodad::Rack;
    // The area spans x 10..170 and y 20..120, offset from the origin so that a mapping that
    // forgets the area's position fails. With 16 steps each column is 10 px wide.
    const juce::Rectangle<float> a (10.0f, 20.0f, 160.0f, 100.0f);
    EXPECT_EQ (stepIndexAt (a, 9.0f, 16), -1);
    EXPECT_EQ (stepIndexAt (a, 10.0f, 16), 0);
    EXPECT_EQ (stepIndexAt (a, 170.0f, 16), 15); // the right edge belongs to the last step
    // No steps means no column width to divide by; the answer is -1, the same as for a miss.
    EXPECT_EQ (stepIndexAt (a, 100.0f, 0), -1);
    EXPECT_FLOAT_EQ (stepValueAt (a, 20.0f), 1.0f);
    EXPECT_FLOAT_EQ (stepValueAt (a, 70.0f), 0.5f);
    EXPECT_FLOAT_EQ (stepValueAt (a, 200.0f), 0.0f);
    // With no height there is nothing to divide by either, and the value falls to 0.
    EXPECT_FLOAT_EQ (stepValueAt (a.withHeight (0.0f), 20.0f), 0.0f);
    // Step 1's column starts at 20; the gap of 2 is split, 1 px on each side, leaving 21..29.
    EXPECT_EQ (stepBarBounds (a, 1, 16, 2.0f), juce::Rectangle<float> (21.0f, 20.0f, 8.0f, 100.0f));
    // A negative gap counts as none, so the bar does not spill into its neighbours.
    EXPECT_EQ (stepBarBounds (a, 0, 16, -1.0f), juce::Rectangle<float> (10.0f, 20.0f, 10.0f, 100.0f));
    // Each column is 1 px here and a gap of 4 would leave -3, so the width is held at 1.
    EXPECT_EQ (stepBarBounds (a, 0, 160, 4.0f).getWidth(), 1.0f); // the gap never eats the whole column
    EXPECT_TRUE (stepBarBounds (a, 16, 16, 1.0f).isEmpty());
}

TEST (ModulatorStepShapes, FlatBarsStayVisibleOnTheirBaseline)
{
    using namespace Virodad::Rack;
    // The palette is shared by the whole process, so a theme loaded by another test would
    // otherwise change the accent compared below.
    ThemePalette::resetToDefaultsForTesting();
    const auto accent = ThemePalette::instance().accent.primary;
    struct Case
    {
        bool bipolar;
        float value;
        int barRow, emptyRow; // a row the sliver covers, one it leaves
    };
    // 40 px high: unipolar baseline 40 (sliver 38..40), bipolar baseline 20 (sliver 19..21).
    const Case cases[] = {{false, 0.0f, 38, 36}, {true, 0.5f, 19, 22}, {true, 0.51f, 19, 23}};
    for (const auto& c : cases)
    {
        juce::Image image (juce::Image::ARGB, 40, 40, true);
        {
            // The inner scope ends the Graphics before the pixels are read, so that all its
            // drawing has reached the image.
            juce::Graphics g (image);
            const float v[] = {c.value, c.value};
            paintStepBars (g, {0.0f, 0.0f, 40.0f, 40.0f}, v, 2, {c.bipolar, 0.0f, -1, false});
        }
        SCOPED_TRACE (juce::String (c.bipolar ? "bipolar " : "unipolar ") + juce::String (c.value));
        EXPECT_EQ (image.getPixelAt (10, c.barRow).getAlpha(), 255);
        if (!c.bipolar) // the bipolar sliver lies under the middle line's tint
        {
            EXPECT_EQ (image.getPixelAt (10, c.barRow), accent);
        }
        EXPECT_EQ (image.getPixelAt (10, c.emptyRow).getAlpha(), 0);
    }
}

// The step columns and the baseline take their alpha from the drawing, not
// from a theme colour that is itself translucent.
TEST (ModulatorStepShapes, ColumnsAndBaselineKeepTheirAlphaUnderATranslucentTheme)
{
    using namespace Virodad::Rack;
    const VirodadTest::ScopedThemeFile theme;
    ASSERT_TRUE (ThemePalette::loadThemeFile (theme.write (
        R"({"colors": {"knob": {"arcBackground": {"rgb": "#FFFFFF", "alpha": "#80"}},)"
        R"( "text": {"muted": {"rgb": "#FFFFFF", "alpha": "#80"}}}})")));
    // These two checks make the test meaningful: with opaque theme colours, the right and the
    // wrong way of setting alpha would look the same.
    ASSERT_EQ (ThemePalette::instance().knob.arcBackground.getAlpha(), 0x80);
    ASSERT_EQ (ThemePalette::instance().text.muted.getAlpha(), 0x80);
    struct Case
    {
        const char* what;
        bool bipolar;
        float gap;
        // The probe at x = 1 is in a gap: a gap of 4 takes 2 px from each side of the 20-px
        // column, so the first bar covers 2..18.
        juce::Point<int> probe;
        float expected; // alpha there, 0..1
    };
    // 40 x 41, two steps at 0.5 bipolar / 0 unipolar: bars lie on their baselines,
    // so the probes see only a column, or only the bipolar baseline (row 20) in a gap.
    const Case cases[] = {{"column", false, 0.0f, {10, 10}, 0.35f},
                          {"bipolar baseline in a gap", true, 4.0f, {1, 20}, 0.55f}};
    for (const auto& c : cases)
    {
        // 41 rows put the bipolar baseline at 20.5, the middle of row 20, so the probe meets the
        // line fully in one row.
        juce::Image image (juce::Image::ARGB, 40, 41, true);
        {
            juce::Graphics g (image);
            const float v[] = {c.bipolar ? 0.5f : 0.0f, c.bipolar ? 0.5f : 0.0f};
            paintStepBars (g, {0.0f, 0.0f, 40.0f, 41.0f}, v, 2, {c.bipolar, c.gap, -1, true});
        }
        SCOPED_TRACE (c.what);
        // 0.35 gives 89 and 0.55 gives 140. Multiplied by the theme's 0x80 they would be about 45
        // and 70, far outside the tolerance of 2.
        EXPECT_NEAR (image.getPixelAt (c.probe.x, c.probe.y).getAlpha(), juce::roundToInt (c.expected * 255.0f), 2);
    }
}
