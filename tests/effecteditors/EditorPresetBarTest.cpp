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
    ASSERT_EQ (published.size(), 1u);
    EXPECT_FLOAT_EQ (gate.getRecord().thresholdDb, -30.0f);
    EXPECT_FLOAT_EQ (gate.getRecord().holdMs, 10.0f);

    // An outside state naming the preset selects it; the bar's layout sits on top of the body.
    auto state = gate.getState();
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
    const auto defaults = plain.getDefaultState();
    EXPECT_TRUE (DelayInternalEffect::loadInitPresetState().isVoid());

    ASSERT_EQ (Virodad::writePresetFile ("delay", "Init", "", juce::JSON::parse (R"({"dryWet":0.2})")), "");
    ASSERT_EQ (Virodad::writePresetFile ("delay", "Init", "Factory", juce::JSON::parse (R"({"dryWet":0.4})")), "");
    const auto init = DelayInternalEffect::loadInitPresetState();
    EXPECT_EQ (init["presetName"], juce::var ("Init"));
    EXPECT_EQ (DelayState::fromVar (init).dryWet, DelayState::fromVar (juce::JSON::parse (R"({"dryWet":0.4})")).dryWet);
    DelayInternalEffect withInit;
    EXPECT_EQ (withInit.getPresetBar()->getSelectedPresetName(), "Init");
    EXPECT_NE (juce::JSON::toString (withInit.getDefaultState()), juce::JSON::toString (defaults));
}
} // namespace
