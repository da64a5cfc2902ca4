/*
 * Works the delay panel through its toggles and knobs and checks both what the controls show and
 * what onStateChanged publishes. Link and Sync reshape the same two time knobs: one hides the
 * right knob and copies the left values to it, the other turns milliseconds into note divisions.
 * Further tests cover states arriving while a knob is modulated, muting, and the numbers behind
 * the echo picture.
 */
#include "effecteditors/DelayInternalEffect.h"

#include "Screenshots.h"
#include "widgets/ThemedButtons.h"
#include "support/DesktopWindows.h"
#include "theme/ThemePalette.h"

#include <gtest/gtest.h>

namespace
{
class DelayEditor : public ::testing::Test
{
protected:
    void SetUp() override
    {
        VirodadTest::prepareDesktopForWindows();
        ThemePalette::resetToDefaultsForTesting();
        panel.setBounds (0, 0, 280, 320);
        // Keeps only the latest state, so a test reads last straight after the change it is about.
        panel.onStateChanged = [this] (const juce::var& v) {
            ++published;
            last = v;
        };
    }
    EditorControls::Control& control (const char* name) { return *panel.getControls().find (name); }
    DelayInternalEffect panel;
    int published = 0;
    juce::var last;
};

// Sync and Link are instrument-look toggles (Reset: Sync off, Link on), 52 px
// wide with 6 px between them, on the row 4 px under the preset bar.
TEST_F (DelayEditor, SyncAndLinkAreInstrumentTogglesSideBySide)
{
    // The cast fails for a plain JUCE toggle, so this also checks which button class the panel
    // creates.
    auto* sync = dynamic_cast<Virodad::ThemedControls::ToggleButton*> (control ("Sync").toggle.get());
    auto* link = dynamic_cast<Virodad::ThemedControls::ToggleButton*> (control ("Link").toggle.get());
    ASSERT_NE (sync, nullptr);
    ASSERT_NE (link, nullptr);
    EXPECT_FALSE (sync->defaultToggleState);
    EXPECT_TRUE (link->defaultToggleState);
    EXPECT_EQ (sync->getWidth(), 52);
    EXPECT_EQ (link->getWidth(), 52);
    EXPECT_EQ (link->getX(), sync->getRight() + 6);
    EXPECT_EQ (sync->getHeight(), 18);
    ASSERT_NE (panel.getPresetBar(), nullptr);
    // The toggle sits 1 px inside its row: with the bar's bottom at 30 the row starts at 34 and
    // the toggle at 35.
    EXPECT_EQ (sync->getY() - 1, panel.getPresetBar()->getBottom() + 4);
    EditorTest::saveShot (panel, "DelayInternalEffect");
}

TEST_F (DelayEditor, LinkHidesTimeRAndCopiesTheLeftTimes)
{
    // Link has to be off first, because the right knob is hidden and follows the left one while it
    // is on.
    control ("Link").toggle->setToggleState (false, juce::sendNotificationSync);
    EXPECT_TRUE (control ("Time R").knob->isVisible());
    control ("Time L").knob->setValue (300.0, juce::sendNotificationSync);
    control ("Time R").knob->setValue (700.0, juce::sendNotificationSync);
    EXPECT_FLOAT_EQ ((float) last["timeR"], 700.0f);
    control ("Link").toggle->setToggleState (true, juce::sendNotificationSync);
    EXPECT_FALSE (control ("Time R").knob->isVisible());
    EXPECT_EQ (control ("Time L").label->getText(), "Time");
    // The left time wins: 300 replaces the 700 set above. Unlinking further down shows the right
    // knob again with 300, so its earlier value is not brought back.
    EXPECT_FLOAT_EQ ((float) last["timeR"], 300.0f);
    EXPECT_EQ ((int) last["syncDivisionR"], (int) last["syncDivision"]);
    EXPECT_GT (control ("Time L").knob->getX(), 0);
    control ("Link").toggle->setToggleState (false, juce::sendNotificationSync);
    EXPECT_TRUE (control ("Time R").knob->isVisible());
    EXPECT_DOUBLE_EQ (control ("Time R").knob->getValue(), 300.0);
}

TEST_F (DelayEditor, SyncTurnsTheTimesIntoDivisions)
{
    control ("Link").toggle->setToggleState (false, juce::sendNotificationSync);
    control ("Sync").toggle->setToggleState (true, juce::sendNotificationSync);
    // These references stay valid across the switch, since the same knobs are given a new range,
    // text and parameterId instead of being replaced.
    auto& l = *control ("Time L").knob;
    auto& r = *control ("Time R").knob;
    EXPECT_EQ (l.parameterId, "syncDivisionL");
    EXPECT_EQ (r.parameterId, "syncDivisionR");
    // The knob now holds an index from 0 to 5, where 0 reads 1/1 and 2, the double-click value,
    // reads 1/4.
    EXPECT_DOUBLE_EQ (l.getMaximum(), 5.0);
    EXPECT_DOUBLE_EQ (l.getDoubleClickReturnValue(), 2.0);
    EXPECT_EQ (l.getTextFromValue (2.0), "1/4");
    l.setValue (0.0, juce::sendNotificationSync);
    EXPECT_EQ (l.getTextFromValue (l.getValue()), "1/1");
    // The published key is syncDivision although the knob's parameterId is syncDivisionL; the two
    // names are not interchangeable.
    EXPECT_EQ ((int) last["syncDivision"], 0);
    EXPECT_FLOAT_EQ ((float) last["time"], 500.0f); // the free time stays
    control ("Sync").toggle->setToggleState (false, juce::sendNotificationSync);
    EXPECT_EQ (l.parameterId, "timeL");
    EXPECT_DOUBLE_EQ (l.getValue(), 500.0);
}

// A state from outside reaches a modulated time knob as it reaches the other
// knobs: through the host path, which leaves a modulated knob alone; a switch
// to divisions still reshapes it.
TEST_F (DelayEditor, AModulatedTimeKnobTakesAStateAsTheOtherKnobsDo)
{
    auto& time = *control ("Time L").knob;
    // Serves as the yardstick: an ordinary knob with the same modulation offset, which the time
    // knob has to match.
    auto& echo = *control ("Echo Vol").knob;
    time.setOwnedModulationOffset (0.2f);
    echo.setOwnedModulationOffset (0.2f);
    ASSERT_TRUE (time.isOwnedModulationActive());
    auto state = panel.getState();
    state.getDynamicObject()->setProperty ("time", 800.0);
    state.getDynamicObject()->setProperty ("timeR", 800.0);
    state.getDynamicObject()->setProperty ("echoVolume", 0.9);
    panel.setState (state);
    // The state asked for 0.9, which would read 90, and for 800 ms, yet both knobs keep their old
    // values while modulated.
    EXPECT_DOUBLE_EQ (echo.getValue(), 50.0);
    EXPECT_DOUBLE_EQ (time.getValue(), 500.0);
    state.getDynamicObject()->setProperty ("tempoSync", true);
    state.getDynamicObject()->setProperty ("syncDivision", 3);
    panel.setState (state);
    EXPECT_DOUBLE_EQ (time.getMaximum(), 5.0);
    // Changing to divisions replaces the knob's range, and 500 would not fit into 0 to 5, so here
    // the incoming value 3 is taken despite the modulation.
    EXPECT_DOUBLE_EQ (time.getValue(), 3.0);
}

// Muting the slot locks the knobs but not Sync and Link, and unmuting frees the knobs again.
TEST_F (DelayEditor, AMutedSlotLocksTheKnobsButNotTheToggles)
{
    // The second pass matters as much as the first: it shows that the knobs come back after
    // unmuting.
    for (const bool muted : {true, false})
    {
        panel.setMuted (muted);
        for (const char* knob : {"Time L", "Echo Vol", "Dry/Wet", "Tone", "Attack", "Decay", "Sustain", "Release", "Drift"})
            EXPECT_EQ (control (knob).knob->isEnabled(), !muted) << knob;
        EXPECT_TRUE (control ("Sync").toggle->isEnabled()) << muted;
        EXPECT_TRUE (control ("Link").toggle->isEnabled()) << muted;
    }
}

TEST_F (DelayEditor, EchoLayoutsAndTheEnvelope)
{
    auto& v = panel.pattern;
    auto a = v.computeEchoLayout (500.0);
    EXPECT_EQ (a.count, 3);
    EXPECT_EQ (a.fullCount, 4);
    EXPECT_FLOAT_EQ (a.fadeDivisor, 1.0f);
    // Echoes 10 ms apart reach a count of 64, of which 57 are full, and the fade divisor rises
    // from 1 to 9.
    auto b = v.computeEchoLayout (10.0);
    EXPECT_EQ (b.count, 64);
    EXPECT_EQ (b.fullCount, 57);
    EXPECT_FLOAT_EQ (b.fadeDivisor, 9.0f);
    EXPECT_FLOAT_EQ (echoEnvelopeGain (0.1, 0.0, 0.0, 0.5, 0.0), 0.0f);
    EXPECT_FLOAT_EQ (echoEnvelopeGain (0.1, 0.0, 0.2, 0.5, 1.0), 0.75f);
    EXPECT_FLOAT_EQ (echoEnvelopeGain (0.7, 0.0, 0.2, 0.5, 1.0), 0.25f);
    // A tempo of 0 must not reach the view, which stays at 120; a change as small as 0.005 is not
    // taken over either.
    panel.setTempo (0.0);
    EXPECT_DOUBLE_EQ (v.tempo, 120.0);
    panel.setTempo (120.005);
    EXPECT_DOUBLE_EQ (v.tempo, 120.0);
    EditorTest::saveShot (panel, "DelayInternalEffect");
}
} // namespace
