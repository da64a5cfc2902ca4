// The multiband panel's rows as the rack makes it: preset row with the
// window button, the graph over the band strip at the full content width,
// the add-band button in the graph's corner and the grip on the graph's edge.

#include "effecteditors/EffectEditorFactories.h"
#include "effecteditors/MultibandInternalEffect.h"
#include "effects/framework/InternalEffectRegistry.h"
#include "support/DesktopWindows.h"

#include "Screenshots.h"

#include <gtest/gtest.h>

TEST (MultibandPanelLayout, GraphOverStripAtFullWidthWithTheGripOnTheGraphsEdge)
{
    VirodadTest::prepareDesktopForWindows();
    registerAllInternalEffects();
    registerBuiltInEffectEditors();
    auto made = InternalEffectRegistry::instance().findByTypeId ("multiband")->editorFactory();
    auto* panel = dynamic_cast<MultibandInternalEffect*> (made.get());
    ASSERT_NE (panel, nullptr);
    panel->onToggleEditorRequested = [] {};
    panel->setBounds (0, 0, 616, 320);
    panel->addBand();
    panel->resized();
    ASSERT_EQ (panel->getRecord().numBands, 1);
    const auto graph = panel->graph.getBounds(), strip = panel->bandStrip.getBounds();
    ASSERT_TRUE (panel->bandStrip.isVisible());
    EXPECT_EQ (strip.getHeight(), 34);
    EXPECT_EQ (graph.getBottom() + 4, strip.getY()) << "a 4-pixel gap between graph and strip";
    EXPECT_EQ (graph.getX(), strip.getX()) << "both take the full content width";
    EXPECT_EQ (graph.getWidth(), strip.getWidth());
    EXPECT_EQ (panel->resizeHandle.getBounds(), juce::Rectangle<int> (graph.getRight() - 5, graph.getY(), 7, graph.getHeight()));
    EXPECT_EQ (panel->addBandButton.getBounds(), juce::Rectangle<int> (graph.getRight() - 28, graph.getY() + 4, 20, 20));
    ASSERT_NE (panel->getPresetBar(), nullptr);
    const auto bar = panel->getPresetBar()->getBounds(), window = panel->openInWindowButton.getBounds();
    EXPECT_EQ (bar.getY(), EditorPanelParts::headerHeight + 4) << "a 4-pixel gap above the preset row";
    EXPECT_EQ (bar.getBottom() + 4, graph.getY()) << "a 4-pixel gap under the preset row";
    EXPECT_EQ (window.getWidth(), 18);
    EXPECT_EQ (window.getHeight(), 18);
    EXPECT_EQ (window.getCentreX(), bar.getRight() + 11) << "centred in the row's rightmost 22 pixels";
    EXPECT_EQ (bar.getRight() + 22, strip.getRight());
    EditorTest::saveShot (*panel, "multiband_layout");
}

// The MicroShift panel: the preset bar 4 px under the header, 22 px high, and
// the first knob row 3 px under it.
TEST (MicroShiftPanelLayout, PresetBarFourBelowTheHeaderKnobsThreeBelowTheBar)
{
    VirodadTest::prepareDesktopForWindows();
    registerAllInternalEffects();
    registerBuiltInEffectEditors();
    auto made = InternalEffectRegistry::instance().findByTypeId ("microshift")->editorFactory();
    auto* panel = dynamic_cast<AudioEditorPanel*> (made.get());
    ASSERT_NE (panel, nullptr);
    panel->setBounds (0, 0, panel->getPanelWidth(), 320);
    ASSERT_NE (panel->getPresetBar(), nullptr);
    const auto bar = panel->getPresetBar()->getBounds();
    EXPECT_EQ (bar.getY(), EditorPanelParts::headerHeight + 4);
    EXPECT_EQ (bar.getHeight(), 22);
    EXPECT_EQ (panel->getControls().find ("Mix")->label->getY(), bar.getBottom() + 3);
    EditorTest::saveShot (*panel, "microshift_layout");
}
