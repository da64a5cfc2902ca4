/*
 * Drives the phaser's editor panel through its own controls and checks what follows: the state
 * handed to onStateChanged, which controls show, and the response display's size and figures. The
 * fixture gives each of its tests a fresh panel and records how often it published and what came
 * last. Handlers and clock ticks are called directly, so results can be read on the next line
 * without a message loop. One test binds a real processor, and the last takes its panel from the
 * registry instead of the fixture.
 */
#include "effecteditors/PhaserInternalEffect.h"
#include "effecteditors/EffectEditorFactories.h"
#include "effects/framework/InternalEffectRegistry.h"
#include "effects/processors/PhaserEffectProcessor.h"
#include "widgets/ThemedComboBox.h"

#include "Screenshots.h"
#include "support/DesktopWindows.h"
#include "theme/ThemePalette.h"

#include <gtest/gtest.h>

namespace
{
// GoogleTest builds a new fixture object per test, so the count and the last state start from zero
// each time.
class PhaserEditor : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The palette is one shared instance, so colours set by an earlier test would otherwise
        // carry over.
        VirodadTest::prepareDesktopForWindows();
        ThemePalette::resetToDefaultsForTesting();
        panel.setBounds (0, 0, 200, 320);
        panel.onStateChanged = [this] (const juce::var& v) {
            ++published;
            last = v;
        };
    }
    // Dereferences what find returns, so the name has to be one the panel has, spelt as its label.
    EditorControls::Control& control (const char* name) { return *panel.getControls().find (name); }
    PhaserInternalEffect panel;
    int published = 0;
    juce::var last;
};

TEST_F (PhaserEditor, FlangerHidesTheStagesAndClosesTheGap)
{
    // The height in the starting mode, with the stage buttons showing, is the yardstick for both
    // later comparisons.
    const int withStages = panel.response.getHeight();
    EXPECT_TRUE (control ("Stages").buttons[0]->isVisible());
    // The index of the button is the mode that gets published: button 1 gives mode 1.
    control ("Mode").buttons[1]->onClick();
    EXPECT_EQ (published, 1);
    EXPECT_EQ ((int) last["mode"], 1);
    for (auto& b : control ("Stages").buttons)
        EXPECT_FALSE (b->isVisible());
    EXPECT_GT (panel.response.getHeight(), withStages);
    EXPECT_EQ (panel.response.getMode(), 1);
    control ("Mode").buttons[2]->onClick();
    EXPECT_TRUE (control ("Stages").buttons[3]->isVisible());
    // Equality, not just a smaller height: the row has to take back exactly the space it gave up.
    EXPECT_EQ (panel.response.getHeight(), withStages);
}

TEST_F (PhaserEditor, SyncAndDivisionsReadAsTheRecordReadsThem)
{
    EXPECT_FALSE (control ("Rate").knob->isVisible()); // a new panel starts synced
    EXPECT_TRUE (control ("Division").combo->isVisible());
    // The synchronous notification runs the handler before the call returns, so the visibility can
    // be checked straight away.
    control ("Sync").toggle->setToggleState (false, juce::sendNotificationSync);
    EXPECT_TRUE (control ("Rate").knob->isVisible());
    EXPECT_FALSE (control ("Division").combo->isVisible());
    panel.setState (juce::JSON::parse (R"({"tempoSync": true, "syncDivision": 3})"));
    EXPECT_EQ (control ("Division").combo->getText(), "1 bar");
    panel.setState (juce::JSON::parse (R"({"tempoSync": true, "syncDivision": 5})"));
    EXPECT_EQ (control ("Division").combo->getText(), "1/2");
}

TEST_F (PhaserEditor, OwnLfoAtDepthZeroStaysAtTheSweepCentre)
{
    panel.addToDesktop (0);
    panel.setVisible (true);
    panel.setState (juce::JSON::parse (R"({"depth": 0, "tempoSync": false, "rate": 2})"));
    for (int i = 0; i < 5; ++i)
    {
        // The tick takes milliseconds: 33.0 here is the 0.033 s in the phase check below.
        panel.onClockTick (33.0);
        // 200 * sqrt (40) is about 1264.9 Hz, the geometric mean of 200 and 8000 Hz. Depth 0 has
        // to hold it there while the phase keeps running.
        EXPECT_NEAR (panel.response.getLeftHz(), 200.0f * std::sqrt (40.0f), 0.01f);
    }
    // Five ticks of 0.033 s at 2 Hz make 0.33 of a cycle, short of a full turn, so no wrap enters
    // the sum.
    EXPECT_NEAR (panel.response.getPhase(), 5 * 0.033f * 2.0f, 1e-4f);
    panel.removeFromDesktop();
}

TEST_F (PhaserEditor, ResponseModelAndFeedbackClamp)
{
    auto& r = panel.response;
    // A phaser with no feedback notches somewhere and passes the lowest frequencies.
    r.setShape (0, 6, 0.5f, 0.0f);
    EXPECT_NEAR (r.responseAt (5.0, 0.0f), 1.0, 0.01);
    double lowest = 2.0;
    // 200 points spaced evenly in pitch: i = 0 gives 20 Hz and i = 199 gives 20 * 1000 = 20000 Hz.
    for (int i = 0; i < 200; ++i)
        lowest = std::min (lowest, r.responseAt (20.0 * std::pow (1000.0, i / 199.0), 0.0f));
    EXPECT_LT (lowest, 0.05);
    // Feedback of -1 has to act as -0.95: both settings must give the same response at one
    // frequency and phase.
    r.setShape (0, 6, 0.5f, -1.0f);
    const double clamped = r.responseAt (1000.0, 0.3f);
    r.setShape (0, 6, 0.5f, -0.95f);
    EXPECT_NEAR (r.responseAt (1000.0, 0.3f), clamped, 1e-7);
    // The result tells whether anything changed, so the same three values a second time give
    // false.
    EXPECT_TRUE (r.setSweep (0.2f, 900.0f, 1100.0f));
    EXPECT_FALSE (r.setSweep (0.2f, 900.0f, 1100.0f));
    for (const char* id : {"Rate", "Depth", "Feedback", "Stereo Width"})
        EXPECT_TRUE (control (id).knob->parameterId.isNotEmpty());
    EXPECT_EQ (control ("Stereo Width").knob->parameterId, "stereoWidth");
}

TEST_F (PhaserEditor, ShortPanelHidesTheResponse)
{
    // At 200 px the controls leave no room for the display, which must then have empty bounds and
    // be hidden as well; 320 px brings it back.
    panel.setBounds (0, 0, 200, 200);
    EXPECT_TRUE (panel.response.getBounds().isEmpty());
    EXPECT_FALSE (panel.response.isVisible());
    panel.setBounds (0, 0, 200, 320);
    EXPECT_GE (panel.response.getHeight(), 21);
    EXPECT_TRUE (panel.response.isVisible());
    EditorTest::saveShot (panel, "PhaserInternalEffect");
}
} // namespace

// The rack hands the panel its slot's processor: the display takes the
// processor's rate at once and follows its sweep; none unbinds it.
TEST_F (PhaserEditor, TheRacksProcessorGivesTheDisplayItsRateAtOnce)
{
    PhaserEffectProcessor processor;
    // Prepared before it is bound, so the rate is there to be read at the moment of binding.
    processor.prepareToPlay (96000.0, 256);
    panel.setProcessor (&processor);
    EXPECT_EQ (panel.getLiveProcessor(), &processor);
    EXPECT_DOUBLE_EQ (panel.response.getSampleRate(), 96000.0);
    panel.setProcessor (&processor);
    EXPECT_EQ (panel.getLiveProcessor(), &processor);
    // The processor is a local and is destroyed before the fixture's panel, so the panel has to
    // let go of it first.
    panel.setProcessor (nullptr);
    EXPECT_EQ (panel.getLiveProcessor(), nullptr);
}

// The panel the rack makes: its knobs' value boxes in the label colour, and a
// division box in the themed look that a wheel notch steps.
TEST (PhaserEditorFromTheRack, ValueBoxesAndTheDivisionBoxFollowTheTheme)
{
    VirodadTest::prepareDesktopForWindows();
    ThemePalette::resetToDefaultsForTesting();
    // Registration has to come before the lookup, which finds the phaser's entry by its type id.
    registerBuiltInEffectEditors();
    const auto* entry = InternalEffectRegistry::instance().findByTypeId ("phaser");
    ASSERT_NE (entry, nullptr);
    auto editor = entry->editorFactory();
    auto* panel = dynamic_cast<PhaserInternalEffect*> (editor.get());
    ASSERT_NE (panel, nullptr);
    juce::var last;
    panel->onStateChanged = [&last] (const juce::var& v) { last = v; };
    const auto label = ThemePalette::instance().text.label;
    for (const char* name : {"Rate", "Depth", "Feedback", "Stereo Width"})
        EXPECT_EQ (panel->getControls().find (name)->knob->findColour (juce::Slider::textBoxTextColourId), label) << name;

    auto& box = *panel->getControls().find ("Division")->combo;
    EXPECT_EQ (box.getSelectedId(), 8);
    EXPECT_EQ (&box.getLookAndFeel(), &Virodad::ThemedControls::InstrumentComboBoxLF::instance());
    juce::MouseWheelDetails wheel{};
    wheel.deltaY = -1.0f;
    // A hand-made event with the box as both its target and its origin; mouseWheelMove is called
    // directly, so no real pointer has to be over the box.
    const juce::MouseEvent event (juce::Desktop::getInstance().getMainMouseSource(), {}, {}, 0.0f, 0.0f, 0.0f, 0.0f,
                                  0.0f, &box, &box, juce::Time::getCurrentTime(), {}, juce::Time::getCurrentTime(), 1,
                                  false);
    box.mouseWheelMove (event, wheel);
    // One notch down moves the selection from id 8 to id 16, and the published syncDivision
    // carries that same number.
    EXPECT_EQ (box.getSelectedId(), 16);
    EXPECT_EQ ((int) last["syncDivision"], 16);
}
