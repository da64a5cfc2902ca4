// The recorder panel's hooks into its embedded sample editor that read or
// restart the bound recorder: the bar length, a previewed edit, the tools.

#include "effecteditors/RecorderInternalEffect.h"
#include "support/DesktopWindows.h"

#include <gtest/gtest.h>

namespace
{
void feedTone (RecorderEffectProcessor& p, int blocks)
{
    juce::AudioBuffer<float> block (2, 480);
    int phase = 0;
    for (int b = 0; b < blocks; ++b)
    {
        for (int i = 0; i < 480; ++i, ++phase)
        {
            const float v = 0.5f * std::sin ((float) phase * juce::MathConstants<float>::twoPi * 220.0f / 48000.0f);
            block.setSample (0, i, v);
            block.setSample (1, i, v);
        }
        p.processBlock (block);
    }
}

void runBlocks (RecorderEffectProcessor& p, int blocks)
{
    juce::AudioBuffer<float> block (2, 480);
    for (int b = 0; b < blocks; ++b)
    {
        block.clear();
        p.processBlock (block);
    }
}
} // namespace

TEST (RecorderEditorHooks, BarLengthPreviewRestartAndToolsFollowTheBoundRecorder)
{
    VirodadTest::prepareDesktopForWindows();
    RecorderEffectProcessor processor;
    processor.prepareToPlay (48000.0, 480);
    RecorderInternalEffect panel;
    panel.setBounds (0, 0, panel.getPreferredWidth(), RecorderInternalEffect::panelHeight);
    auto& editor = panel.getSampleEditor();

    // Unbound: four beats to the bar, and the editor's hooks do nothing.
    ASSERT_TRUE (editor.beatsPerBarProvider);
    EXPECT_EQ (editor.beatsPerBarProvider(), 4);
    editor.onToolsRequested();
    EXPECT_FALSE (panel.areToolsShown()) << "no recorder: the tools stay as they were";

    panel.bindProcessor (&processor);
    struct BarCase
    {
        int numerator, expected;
    };
    for (const auto& c : {BarCase {3, 3}, BarCase {7, 7}, BarCase {0, 1}})
    {
        TransportInfo info;
        info.timeSignatureNumerator = c.numerator;
        processor.setTransportInfo (info);
        EXPECT_EQ (editor.beatsPerBarProvider(), c.expected) << c.numerator;
    }

    // A take, auditioned part way; a previewed edit republishes it from its start.
    panel.getRecordButton().onClick();
    feedTone (processor, 100);
    panel.getStopButton().onClick();
    panel.timerCallback();
    ASSERT_TRUE (processor.hasTakeAudio());
    panel.getPlayButton().onClick();
    ASSERT_TRUE (processor.isPlaying());
    runBlocks (processor, 10);
    ASSERT_GT (processor.getPlaybackPosition(), 0);
    ASSERT_TRUE (editor.onPreviewAudioChanged);
    editor.onPreviewAudioChanged();
    EXPECT_EQ (processor.getPlaybackPosition(), 0);

    editor.onToolsRequested();
    EXPECT_TRUE (panel.areToolsShown());
    panel.bindProcessor (nullptr);
}
