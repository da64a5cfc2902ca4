#include "instrumentpanels/orchestra/OrchestraPanel.h"

#include "PanelTestSupport.h"
#include "support/GoldenImages.h"
#include "theme/CustomLookAndFeel.h"
#include "theme/ThemePalette.h"

#include <gtest/gtest.h>

namespace
{
struct Bound
{
    Bound()
    {
        ThemePalette::resetToDefaultsForTesting();
        panel.setSize (OrchestraPanel::panelWidth, 340);
        panel.onStateChanged = [this] { ++reports; };
        panel.bindEngine (&engine);
    }
    ~Bound() { panel.bindEngine (nullptr); }
    juce::var channel (int i) { return (*engine.getState()["channels"].getArray())[i]; }
    OrchestraInstrument engine;
    OrchestraPanel panel;
    int reports = 0;
};
} // namespace

TEST (OrchestraPanel, KnobsWriteTheirLayerAndSelectIt)
{
    Bound b;
    b.panel.getRow (3).volume.setValue (0.5, juce::sendNotificationSync);
    EXPECT_NEAR ((double) b.channel (3)["volume"], 0.5, 1e-6);
    EXPECT_EQ (b.panel.getSelectedRow(), 3);
    b.panel.getRow (4).pan.setValue (-0.25, juce::sendNotificationSync);
    EXPECT_NEAR ((double) b.channel (4)["pan"], -0.25, 1e-6);
    EXPECT_EQ (b.reports, 2);

    // An outside change is shown without a report.
    auto state = b.engine.getState();
    state.getDynamicObject()->setProperty ("masterLevelDb", -6.0);
    b.engine.setState (state);
    b.panel.refreshFromEngine();
    EXPECT_NEAR (b.panel.masterSlider.getSlider().getValue(), -6.0, 1e-6);
    EXPECT_EQ (b.reports, 2);
}

TEST (OrchestraPanel, AChoiceNamesTheLayerAndNoneEmptiesIt)
{
    Bound b;
    b.panel.chooseSfzForLayer (2, "Strings/solo-violin.sfz");
    EXPECT_EQ (b.channel (2)["sfzFile"].toString(), "Strings/solo-violin.sfz");
    EXPECT_TRUE (b.engine.isSlotActive (2));
    EXPECT_EQ (b.panel.getRow (2).name.getText(), "solo violin");
    EXPECT_EQ (b.reports, 1);
    b.panel.chooseSfzForLayer (2, "Strings/solo-violin.sfz"); // the same again: nothing new
    EXPECT_EQ (b.reports, 1);
    b.panel.chooseSfzForLayer (2, {});
    EXPECT_FALSE (b.engine.isSlotActive (2));
    EXPECT_EQ (b.panel.getRow (2).name.getText(), "(None)");
    b.panel.chooseSfzForLayer (16, "x.sfz"); // no such layer
    EXPECT_EQ (b.reports, 2);
}

TEST (OrchestraPanel, PlayingARowSelectsItAndALightFadesInTwelveTicks)
{
    Bound b;
    b.panel.getRow (5).play.triggerClick();
    juce::MessageManager::getInstance()->runDispatchLoopUntil (20);
    EXPECT_EQ (b.panel.getSelectedRow(), 5);

    b.panel.getRow (1).activity = 1.0f;
    for (int t = 0; t < 11; ++t)
        b.panel.tick();
    EXPECT_GT (b.panel.getRow (1).activity, 0.0f);
    b.panel.tick();
    EXPECT_EQ (b.panel.getRow (1).activity, 0.0f);
}

TEST (OrchestraPanel, WithoutAnEngineNothingIsWrittenButRowsStillSelect)
{
    OrchestraPanel panel;
    panel.setSize (300, 300);
    int reports = 0;
    panel.onStateChanged = [&] { ++reports; };
    panel.getRow (2).volume.setValue (0.3, juce::sendNotificationSync);
    panel.chooseSfzForLayer (2, "a.sfz");
    panel.playRandomNote (7);
    EXPECT_EQ (panel.getSelectedRow(), 7);
    EXPECT_EQ (reports, 0);
    EXPECT_EQ (panel.buildSfzPopupEntries()[0].displayName, "(None)");
}

TEST (OrchestraPanel, GoldenImage)
{
    CustomLookAndFeel look;
    Bound b;
    b.panel.setLookAndFeel (&look);
    b.panel.getRow (0).volume.setValue (0.7, juce::sendNotificationSync);
    b.panel.getRow (1).pan.setValue (0.5, juce::sendNotificationSync);
    b.panel.selectRow (1);
    EXPECT_TRUE (VirodadTest::matchesGolden (PanelTest::paint (b.panel), PanelTest::goldenFile ("orchestraPanel.png")));
    b.panel.setLookAndFeel (nullptr);
}

TEST (OrchestraPanel, TheRowsNeverGetNarrowerThan200AndScrollOnlyUpAndDown)
{
    for (const int width : {120, 260, OrchestraPanel::panelWidth})
    {
        OrchestraPanel panel;
        panel.setSize (width, 300);
        auto* rows = panel.getRow (0).channel.getParentComponent();
        ASSERT_NE (rows, nullptr);
        EXPECT_GE (rows->getWidth(), 200) << width;
        auto* viewport = rows->findParentComponentOfClass<juce::Viewport>();
        ASSERT_NE (viewport, nullptr);
        EXPECT_FALSE (viewport->isHorizontalScrollBarShown());
        EXPECT_TRUE (viewport->isVerticalScrollBarShown());
    }
}
