#include "editors/sample/SampleEditorFixture.h"
#include "editors/sample/WaveformComponent.h"

#include <gtest/gtest.h>

using VirodadTest::SampleEditorFixture;

// The editor's title is drawn over the waveform's top left: a box at (19, 19)
// of the text's size plus 2 px, black at 0.35 over what lies below, the text
// white from (20, 20). No title, no box; only the box's area is repainted.
TEST (SampleInfoLabel, TheTitleIsBoxedAtTheTopLeftOfTheWaveform)
{
    SampleEditorFixture f;
    auto& view = f.editor.getWaveformView();
    const auto bare = view.createComponentSnapshot (view.getLocalBounds());

    f.editor.setTitle ("Lead vocal, take 3");
    EXPECT_EQ (view.getInfoLabel(), "Lead vocal, take 3");
    const auto box = view.infoLabelBox();
    EXPECT_EQ (box.getPosition(), juce::Point<int> (19, 19));
    EXPECT_GT (box.getWidth(), 40);
    EXPECT_LT (box.getHeight(), 20) << "a 10-px font";
    const auto image = view.createComponentSnapshot (view.getLocalBounds());

    // A corner of the box: what was there, darkened by black at 0.35.
    const auto under = bare.getPixelAt (19, 19);
    const auto shaded = image.getPixelAt (19, 19);
    EXPECT_NEAR (shaded.getFloatRed(), under.getFloatRed() * 0.65f, 0.02f);
    EXPECT_NEAR (shaded.getFloatGreen(), under.getFloatGreen() * 0.65f, 0.02f);
    EXPECT_NEAR (shaded.getFloatBlue(), under.getFloatBlue() * 0.65f, 0.02f);
    // The text is white inside it.
    float brightest = 0.0f;
    for (int y = box.getY(); y < box.getBottom(); ++y)
        for (int x = box.getX(); x < box.getRight(); ++x)
            brightest = std::max (brightest, image.getPixelAt (x, y).getBrightness());
    EXPECT_GT (brightest, 0.9f);
    // Outside the box nothing moved.
    EXPECT_EQ (image.getPixelAt (box.getRight() + 1, 20), bare.getPixelAt (box.getRight() + 1, 20));
    EXPECT_EQ (image.getPixelAt (18, 20), bare.getPixelAt (18, 20));

    if (const auto dir = juce::SystemStats::getEnvironmentVariable ("VIRODAD_SHOT_DIR", {}); dir.isNotEmpty())
    {
        juce::FileOutputStream out (juce::File (dir).getChildFile ("sample-info-label.png"));
        if (out.openedOk())
            juce::PNGImageFormat().writeImageToStream (image, out);
    }

    f.editor.setTitle ({});
    EXPECT_TRUE (view.infoLabelBox().isEmpty());
    const auto cleared = view.createComponentSnapshot (view.getLocalBounds());
    EXPECT_EQ (cleared.getPixelAt (19, 19), under);
}
