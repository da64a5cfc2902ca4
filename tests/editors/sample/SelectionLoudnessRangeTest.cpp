// The selection's loudness covers every sample the range touches (first
// sample rounded down, end rounded up), and a new request drops the old value
// at once; an empty selection clears the measured range.

#include "editors/sample/SampleEditorFixture.h"

#include <gtest/gtest.h>

#include <limits>

using namespace VirodadTest;
using Virodad::SampleEditorContainer;

TEST (SelectionLoudnessRange, MeasuresFromTheFloorOfTheStartToTheCeilingOfTheEnd)
{
    SampleEditorFixture f;
    const double rate = 48000.0;
    juce::AudioBuffer<float> audio (2, 48000 * 4);
    juce::Random r (11);
    for (int ch = 0; ch < 2; ++ch)
        for (int i = 0; i < audio.getNumSamples(); ++i)
            audio.setSample (ch, i, 0.4f * (r.nextFloat() * 2.0f - 1.0f));
    f.clip.setSourceAudio (audio, rate);
    f.clip.rebuildProcessedAudio();
    f.editor.reloadContent();

    // 48000.96 and 144000.48 samples: the range is 48000 .. 144001.
    f.select (1.00002, 3.00001);
    const float expected = SampleEditorContainer::measureLoudness (f.audio(), rate, 48000, 96001, nullptr);
    const float rounded = SampleEditorContainer::measureLoudness (f.audio(), rate, 48001, 95999, nullptr);
    ASSERT_NE (expected, rounded) << "the case tells the two rules apart";
    EXPECT_EQ (f.editor.getSelectionLoudness(), expected);

    const int before = f.editor.getLoudnessRequest();
    f.select (-1.0, -1.0);
    EXPECT_EQ (f.editor.getLoudnessRequest(), before + 1);
    EXPECT_EQ (f.editor.getSelectionLoudness(), -std::numeric_limits<float>::infinity());
}
