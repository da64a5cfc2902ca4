#include "effecteditors/EQCurveInternalEffect.h"
#include "effecteditors/EffectEditorFactories.h"
#include "effects/framework/InternalEffectRegistry.h"

#include <gtest/gtest.h>

TEST (EQCurveEditor, WidensWithItsExtraWidthAndReportsOnlyEdits)
{
    EQCurveInternalEffect panel;
    int reports = 0;
    panel.onStateChanged = [&reports] (const juce::var&) { ++reports; };
    EXPECT_EQ (panel.getWidth(), 589);
    EXPECT_EQ (panel.getHeight(), 300);
    auto wide = EQCurveState::makeInitial();
    wide.vizExtraWidth = 600;
    panel.setState (wide.toVar());
    EXPECT_EQ (panel.getWidth(), 1189);
    EXPECT_EQ (reports, 0);

    panel.getAddButton().onClick();
    EXPECT_EQ (panel.getCurveState().numBands, 4);
    EXPECT_EQ (panel.getGraph().getSelectedBand(), 3);
    EXPECT_EQ (reports, 1);
}

TEST (EQCurveEditor, ResetRestoresTheInitialStateWithoutAFlatPreset)
{
    EQCurveInternalEffect panel;
    juce::var last;
    panel.onStateChanged = [&last] (const juce::var& s) { last = s; };
    auto edited = EQCurveState::makeInitial();
    edited.numBands = 5;
    edited.bands[0].gain = 9.0f;
    edited.vizExtraWidth = 200;
    panel.setState (edited.toVar());
    panel.resetToDefaults();
    EXPECT_EQ (juce::JSON::toString (panel.getState()), juce::JSON::toString (EQCurveState::makeInitial().toVar()));
    EXPECT_EQ (juce::JSON::toString (last), juce::JSON::toString (EQCurveState::makeInitial().toVar()));
    EXPECT_EQ (panel.getWidth(), 589);
}

TEST (EQCurveEditor, TheRackMakesItFromTheFactory)
{
    registerBuiltInEffectEditors();
    const auto* entry = InternalEffectRegistry::instance().findByTypeId ("eqcurve");
    ASSERT_NE (entry, nullptr);
    ASSERT_TRUE ((bool) entry->editorFactory);
    auto editor = entry->editorFactory();
    EXPECT_EQ (editor->getEffectTypeId(), "eqcurve");
}
