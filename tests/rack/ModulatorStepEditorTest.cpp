#include "rack/ModulatorStepEditor.h"
#include "rack/ModulatorStepShapes.h"
#include "support/MouseEvents.h"

#include <gtest/gtest.h>

using Virodad::Rack::ModulatorStepEditor;

namespace
{
struct Recorder
{
    int changes = 0, finished = 0, replaced = 0;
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
    auto e = std::make_unique<ModulatorStepEditor>();
    e->setBounds (0, 0, 162, 102);
    return e;
}
} // namespace

TEST (ModulatorStepEditor, StepCountsClampAndDropAStaleCurrentStep)
{
    ModulatorStepEditor e;
    e.setSteps (nullptr, 0);
    EXPECT_EQ (e.getStepCount(), 1);
    e.setSteps (nullptr, 40);
    EXPECT_EQ (e.getStepCount(), 32);
    e.setCurrentStep (12);
    EXPECT_EQ (e.getCurrentStep(), 12);
    e.setSteps (nullptr, 8);
    EXPECT_EQ (e.getCurrentStep(), -1);
    e.setCurrentStep (8);
    EXPECT_EQ (e.getCurrentStep(), -1);
}

TEST (ModulatorStepEditor, ClicksSetTheBarToTheClickedHeight)
{
    auto e = makeEditor();
    Recorder r;
    r.attach (*e);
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
    for (float x : {15.0f, 25.0f, 35.0f})
        e->mouseDrag (VirodadTest::dragEventOn (*e, {5.0f, 1.0f}, {x, 1.0f}, left));
    e->mouseUp (VirodadTest::dragEventOn (*e, {5.0f, 1.0f}, {35.0f, 1.0f}, left));
    for (int i = 0; i < 4; ++i)
        EXPECT_FLOAT_EQ (e->getSteps()[(size_t) i], 1.0f);

    // A right drag of 10 px and more across three steps resets them.
    const auto right = juce::ModifierKeys::rightButtonModifier;
    e->mouseDown (VirodadTest::mouseEventOn (*e, {5.0f, 50.0f}, right));
    for (float x : {9.0f, 15.0f, 25.0f})
        e->mouseDrag (VirodadTest::dragEventOn (*e, {5.0f, 50.0f}, {x, 50.0f}, right));
    e->mouseUp (VirodadTest::dragEventOn (*e, {5.0f, 50.0f}, {25.0f, 50.0f}, right));
    for (int i = 0; i < 3; ++i)
        EXPECT_FLOAT_EQ (e->getSteps()[(size_t) i], 0.0f) << i;
    EXPECT_FLOAT_EQ (e->getSteps()[3], 1.0f);
    EXPECT_EQ (r.finished, 2);
    EXPECT_EQ (e->getMenuOpenCount(), 0);

    // A right click without movement opens the menu and commits nothing.
    e->mouseDown (VirodadTest::mouseEventOn (*e, {45.0f, 50.0f}, right));
    e->mouseUp (VirodadTest::mouseEventOn (*e, {45.0f, 50.0f}, right));
    EXPECT_EQ (e->getMenuOpenCount(), 1);
    EXPECT_EQ (r.finished, 2);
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
    for (const auto& t : {Typed{"-100", 0.0f}, Typed{"0", 0.5f}, Typed{"150", 1.0f}})
    {
        e->applyTypedValue (2, t.text);
        EXPECT_FLOAT_EQ (e->getSteps()[2], t.stored) << t.text;
    }
    const int finished = r.finished;
    e->applyTypedValue (2, "   ");
    EXPECT_EQ (r.finished, finished);

    e->handleMenuResult (0, 1); // reset: bipolar rest 0.5
    EXPECT_FLOAT_EQ (e->getSteps()[0], 0.5f);

    e->setBipolar (false);
    std::array<float, 32> values{};
    values.fill (0.25f);
    e->setSteps (values.data(), 4);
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
    e->handleMenuResult (0, 0);
    EXPECT_EQ (r.replaced, 1);
}

TEST (ModulatorStepShapes, PresetNamesAndShapes)
{
    EXPECT_EQ (Virodad::Rack::stepPresetCount(), 12);
    EXPECT_EQ (Virodad::Rack::stepPresetName (11), "Random gate");
    EXPECT_EQ (Virodad::Rack::stepPresetName (12), "");
    std::array<float, 32> v{};
    Virodad::Rack::applyStepPreset (7, v.data(), 4); // Triangle, h = 2
    EXPECT_FLOAT_EQ (v[0], 0.0f);
    EXPECT_FLOAT_EQ (v[1], 0.5f);
    EXPECT_FLOAT_EQ (v[2], 1.0f);
    EXPECT_FLOAT_EQ (v[3], 0.5f);
    Virodad::Rack::applyStepPreset (9, v.data(), 5); // Stairs
    EXPECT_FLOAT_EQ (v[4], 0.0f);
    EXPECT_FLOAT_EQ (v[3], 1.0f);
}
