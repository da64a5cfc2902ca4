/*
 * Checks how preset files reach the gate and delay editors through their preset bars. Each test
 * writes its own presets under a temporary home, creates the editor afterwards, loads a preset or
 * sends a state, and then reads the record, the controls and the published states. The order
 * matters: presets are written before the editor that should find them is constructed.
 */
#include "effecteditors/DelayInternalEffect.h"
#include "effecteditors/GateInternalEffect.h"
#include "effects/editors/PresetFileReading.h"
#include "effects/eq/PresetFile.h"
#include "support/TemporaryHome.h"

#include <gtest/gtest.h>

namespace
{
TEST (EditorPresetBar, APresetKeepsItsValuesAndTakesTheBarsName)
{
    VirodadTest::TemporaryHome home;
    // The stored presetName "Other" deliberately differs from the file's name "Tight", which is
    // the one the bar looks up.
    ASSERT_EQ (Virodad::writePresetFile ("gate", "Tight", "Drums",
                                         juce::JSON::parse (R"({"presetName":"Other","thresholdDb":-30.0,"holdMs":10.0})")),
               "");
    GateInternalEffect gate;
    gate.setSize (320, 320);
    std::vector<juce::var> published;
    gate.onStateChanged = [&published] (const juce::var& s) { published.push_back (s); };
    auto* bar = gate.getPresetBar();
    ASSERT_NE (bar, nullptr);
    EXPECT_TRUE (published.empty()); // no "Init": nothing loaded at construction

    EXPECT_TRUE (bar->applyPresetState (Virodad::readPresetFile (bar->presetFileFor ("Tight", "Drums"))));
    // One load must leave as a single report, not as one report per changed value.
    ASSERT_EQ (published.size(), 1u);
    EXPECT_FLOAT_EQ (gate.getRecord().thresholdDb, -30.0f);
    EXPECT_FLOAT_EQ (gate.getRecord().holdMs, 10.0f);

    // An outside state naming the preset selects it; the bar's layout sits on top of the body.
    auto state = gate.getState();
    // The state names a preset as folder/name, while the bar reports the bare name: "Drums/Tight"
    // selects "Tight".
    state.getDynamicObject()->setProperty ("presetName", "Drums/Tight");
    gate.setState (state);
    EXPECT_EQ (bar->getSelectedPresetName(), "Tight");
    EXPECT_EQ (bar->getHeight(), 22);
    EXPECT_TRUE (bar->isVisible());
    gate.setCollapsed (true);
    gate.resized();
    EXPECT_FALSE (bar->isVisible());
}

TEST (EditorPresetBar, TheDelayStartsFromItsInitPreset)
{
    VirodadTest::TemporaryHome home;
    DelayInternalEffect plain;
    // Taken while no Init preset exists, as the baseline for the last check of this test.
    const auto defaults = plain.getDefaultState();
    EXPECT_TRUE (DelayInternalEffect::loadInitPresetState().isVoid());

    ASSERT_EQ (Virodad::writePresetFile ("delay", "Init", "", juce::JSON::parse (R"({"dryWet":0.2})")), "");
    // Two presets named Init now exist, 0.2 at the top level and 0.4 in "Factory"; the checks
    // below expect the Factory one to win.
    ASSERT_EQ (Virodad::writePresetFile ("delay", "Init", "Factory", juce::JSON::parse (R"({"dryWet":0.4})")), "");
    const auto init = DelayInternalEffect::loadInitPresetState();
    EXPECT_EQ (init["presetName"], juce::var ("Init"));
    // Both sides go through fromVar, so the 0.4 gets the same conversion and can be compared
    // exactly.
    EXPECT_EQ (DelayState::fromVar (init).dryWet, DelayState::fromVar (juce::JSON::parse (R"({"dryWet":0.4})")).dryWet);
    // A second editor is needed because the first was constructed before the Init files were
    // written.
    DelayInternalEffect withInit;
    EXPECT_EQ (withInit.getPresetBar()->getSelectedPresetName(), "Init");
    EXPECT_NE (juce::JSON::toString (withInit.getDefaultState()), juce::JSON::toString (defaults));
}

// A synced preset turns the time knobs into division pickers, as the Sync
// toggle does: the division is not squeezed into the millisecond range.
TEST (EditorPresetBar, ASyncedDelayPresetShowsDivisions)
{
    VirodadTest::TemporaryHome home;
    // With stereoLinked false the two sides keep separate divisions, 4 on the left and 1 on the
    // right.
    ASSERT_EQ (Virodad::writePresetFile ("delay", "Dotted", "",
                                         juce::JSON::parse (R"({"tempoSync":true,"syncDivision":4,"syncDivisionR":1,"stereoLinked":false})")),
               "");
    DelayInternalEffect delay;
    delay.setSize (280, 320);
    juce::var published;
    delay.onStateChanged = [&published] (const juce::var& s) { published = s; };
    auto* bar = delay.getPresetBar();
    ASSERT_NE (bar, nullptr);
    bar->loadSelectedPreset();
    ASSERT_TRUE (bar->selectPresetByName ("Dotted"));
    auto& l = *delay.getControls().find ("Time L")->knob;
    auto& r = *delay.getControls().find ("Time R")->knob;
    EXPECT_EQ (l.parameterId, "syncDivisionL");
    EXPECT_EQ (r.parameterId, "syncDivisionR");
    // The left knob now counts division indexes up to 5, so the preset's 4 stays 4 and reads
    // "1/16".
    EXPECT_DOUBLE_EQ (l.getMaximum(), 5.0);
    EXPECT_DOUBLE_EQ (l.getValue(), 4.0);
    EXPECT_EQ (l.getTextFromValue (l.getValue()), "1/16");
    EXPECT_DOUBLE_EQ (r.getValue(), 1.0);
    EXPECT_EQ (delay.getControls().find ("Time L")->label->getText(), "Time L");
    EXPECT_EQ ((int) published["syncDivision"], 4);
    EXPECT_EQ (published["presetName"], juce::var ("Dotted"));
}
} // namespace
