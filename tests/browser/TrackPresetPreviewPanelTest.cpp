#include "browser/ResourceImages.h"
#include "browser/TrackPresetPreviewPanel.h"

#include "support/GoldenImages.h"
#include "theme/ThemePalette.h"

#include <gtest/gtest.h>

using Virodad::Browser::TrackPresetPreviewPanel;

TEST (TrackPresetPreviewPanel, TheButtonAsksOnlyForAFileThatExists)
{
    TrackPresetPreviewPanel panel;
    std::vector<juce::File> asked;
    panel.onPreviewRequested = [&] (const juce::File& f) { asked.push_back (f); };
    panel.previewButton.triggerClick();
    juce::MessageManager::getInstance()->runDispatchLoopUntil (10);
    panel.setPreset ("Bass", "Synth", "", {}, juce::File ("/nonexistent/preview.wav"));
    panel.previewButton.triggerClick();
    juce::MessageManager::getInstance()->runDispatchLoopUntil (10);
    EXPECT_TRUE (asked.empty());

    const auto file = juce::File::createTempFile (".wav");
    file.replaceWithText ("x");
    panel.setPreset ("Bass", "Synth", "", {}, file);
    panel.previewButton.triggerClick();
    juce::MessageManager::getInstance()->runDispatchLoopUntil (10);
    ASSERT_EQ (asked.size(), 1u);
    EXPECT_EQ (asked[0], file);
    file.deleteFile();
}

TEST (TrackPresetPreviewPanel, StoppingReturnsToPlayEvenWithoutAStopCallback)
{
    TrackPresetPreviewPanel panel;
    panel.setPreviewPlaying (true);
    EXPECT_EQ (panel.previewButton.getTooltip(), "Stop preview");
    panel.previewButton.triggerClick();
    juce::MessageManager::getInstance()->runDispatchLoopUntil (10);
    EXPECT_FALSE (panel.isPreviewPlaying());
    EXPECT_EQ (panel.previewButton.getTooltip(), "Preview preset audio");

    int stops = 0;
    panel.onStopPreview = [&] { ++stops; };
    panel.setPreviewPlaying (true);
    panel.previewButton.triggerClick();
    juce::MessageManager::getInstance()->runDispatchLoopUntil (10);
    EXPECT_EQ (stops, 1);
}

TEST (TrackPresetPreviewPanel, GoldenImage)
{
    ThemePalette::resetToDefaultsForTesting();
    TrackPresetPreviewPanel panel;
    panel.setPreviewImages (Virodad::loadResourceImage ("play.png"), Virodad::loadResourceImage ("stop.png"));
    panel.setPreset ("Deep Sub Bass", "Instrument track preset", "A round sub with a little drive.",
                     {{"Instrument", "Sub"}, {"Effects", "Overdrive, Limiter"}}, {});
    panel.setSize (260, 120);
    juce::Image image (juce::Image::ARGB, 260, 120, true);
    {
        juce::Graphics g (image);
        g.fillAll (ThemePalette::instance().browser.background);
        panel.paintEntireComponent (g, false);
    }
    EXPECT_TRUE (VirodadTest::matchesGolden (
        image, juce::File (VIRODAD_SOURCE_DIR).getChildFile ("tests/browser/golden/trackPresetPreview.png")));
}
