// The toolbar's tempo knob under the wheel, through the window: a notch
// below 0.15 moves the tempo by exactly 1 BPM (0.1 with Shift), a bigger turn
// by one step per tenth, a tiny one not at all, and the tempo stays in
// 30..240. The read-out's double-click is the knob's, so the read-out takes
// no clicks of its own.

#include "shell/ProjectWindowFixture.h"
#include "shell/MainToolbar.h"

#include <gtest/gtest.h>

namespace
{
using VirodadTest::pumpMessagesUntil;

constexpr const char* wheelProject = R"({
  "version": 1, "projectTitle": "Wheel", "global": {"bpm": 120.0, "beatsPerBar": 4, "beatUnit": 4},
  "nextContentId": 3, "nextTrackId": 7, "tracks": [], "contents": []
})";

class ToolbarTempoKnob : public VirodadTest::ProjectWindowFixture
{
protected:
    void wheelOnKnob (float deltaY, juce::ModifierKeys mods)
    {
        auto& knob = shell->getToolbar().bpmKnob;
        juce::MouseWheelDetails wheel{};
        wheel.deltaY = deltaY;
        const auto at = window.getPeer()->globalToLocal (knob.localPointToGlobal (juce::Point<int> (knob.getWidth() / 2, 6)).toFloat());
        juce::ModifierKeys::currentModifiers = mods;
        window.getPeer()->handleMouseWheel (juce::MouseInputSource::InputSourceType::mouse, at,
                                            juce::Time::currentTimeMillis(), wheel);
        juce::ModifierKeys::currentModifiers = {};
    }
    double bpm() const { return shell->getStore().getState().project.bpm; }
};

TEST_F (ToolbarTempoKnob, TheWheelStepsByWholeOrTenthBeatsPerMinute)
{
    ASSERT_TRUE (openWindow (wheelProject));
    const auto shift = juce::ModifierKeys (juce::ModifierKeys::shiftModifier);
    struct Case
    {
        const char* what;
        float delta;
        juce::ModifierKeys mods;
        double expected;
    };
    const Case cases[] = {{"a small notch up", 0.1f, {}, 121.0},
                          {"a notch below 0.15 down", -0.14f, {}, 120.0},
                          {"with Shift a tenth", 0.1f, shift, 120.1},
                          {"half a turn is five steps", -0.5f, {}, 115.1},
                          {"too small to count", 0.00005f, {}, 115.1},
                          {"never above 240", 20.0f, {}, 240.0},
                          {"never below 30", -30.0f, {}, 30.0}};
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        wheelOnKnob (c.delta, c.mods);
        EXPECT_TRUE (pumpMessagesUntil ([&] { return std::abs (bpm() - c.expected) < 1.0e-9; }, 2000)) << bpm();
        EXPECT_NEAR (shell->getToolbar().bpmKnob.getValue(), c.expected, 1.0e-9);
    }
}

TEST_F (ToolbarTempoKnob, TheReadOutsClicksGoToTheKnob)
{
    ASSERT_TRUE (openWindow (wheelProject));
    auto& t = shell->getToolbar();
    ASSERT_TRUE (t.bpmValueLabel.isShowing());
    const auto centre = t.bpmValueLabel.getScreenBounds().getCentre();
    EXPECT_EQ (juce::Desktop::getInstance().findComponentAt (centre), &t.bpmKnob);
    EXPECT_EQ (t.bpmKnob.valueLabel.getComponent(), &t.bpmValueLabel);
    EXPECT_EQ (t.bpmKnob.doubleClickHint, "Double-click to set BPM");
}
// The toolbar's two knobs draw in the palette's knob fill and outline, their
// thumb 0.2 brighter than the fill, from the start and after the accent changes.
TEST_F (ToolbarTempoKnob, TheToolbarKnobsTakeThePalettesKnobColours)
{
    ASSERT_TRUE (openWindow (wheelProject));
    auto& t = shell->getToolbar();
    const auto expectPalette = [&] (const char* when)
    {
        SCOPED_TRACE (when);
        const auto& p = ThemePalette::instance();
        for (auto* knob : std::initializer_list<MappedKnob*>{&t.bpmKnob, &t.masterVolumeKnob})
        {
            EXPECT_EQ (knob->findColour (juce::Slider::rotarySliderFillColourId), p.accent.primary) << knob->getName();
            EXPECT_EQ (knob->findColour (juce::Slider::rotarySliderOutlineColourId), p.knob.arcBackground);
            EXPECT_EQ (knob->findColour (juce::Slider::thumbColourId), p.accent.primary.brighter (0.2f));
        }
    };
    expectPalette ("at start");
    shell->setThemeColour (0, juce::Colour (0xff3366cc)); // the preferences' primary accent swatch
    ASSERT_EQ (ThemePalette::instance().accent.primary, juce::Colour (0xff3366cc));
    expectPalette ("after the accent changed");
    VirodadTest::pumpMessages (10);
    screenshot ("toolbar-knobs-accent");
}
} // namespace
