#include "editors/sample/SampleEditorFixture.h"
#include "editors/sample/WaveformComponent.h"
#include "support/MouseEvents.h"
#include "theme/ThemePalette.h"

#include <gtest/gtest.h>

using namespace Virodad;
using VirodadTest::SampleEditorFixture;

// The clip handles as drawn and grabbed: 6-px length squares hanging from the
// top, the gain square 5 px above the bottom at the clip's centre, the fade
// shaded above its curve; the playhead a 2-px bar; a dark line on the right.
TEST (SampleClipHandlesLook, HandlesSitWhereTheyAreDrawnAndGrabbed)
{
    SampleEditorFixture f;
    f.clip.lengthBeats = 2.0; // one second at 120 BPM
    f.clip.fadeInBeats = 0.5;
    f.editor.projectTempoProvider = [] { return 120.0; };
    f.editor.reloadContent();
    auto& view = f.editor.getWaveformView();
    const float h = (float) view.getHeight();

    const auto gain = view.handleCentre (dragGain);
    EXPECT_NEAR (gain.x, view.secondsToX (0.5), 0.5f);
    EXPECT_FLOAT_EQ (gain.y, h - 5.0f);
    EXPECT_EQ (view.handleAt (gain), dragGain);
    EXPECT_EQ (view.handleAt (gain.translated (8.0f, 0.0f)), dragGain) << "within 9 px";
    EXPECT_NE (view.handleAt ({ gain.x, 5.0f }), dragGain) << "no gain handle at the top";
    const auto fadeIn = view.handleCentre (dragFadeIn);
    EXPECT_NEAR (fadeIn.x, view.secondsToX (0.25), 0.5f);
    EXPECT_EQ (view.handleAt ({ fadeIn.x + 9.0f, 12.0f }), dragFadeIn) << "within 10 px across, in the top 14";
    EXPECT_EQ (view.handleBounds (dragGain).getWidth(), 6.0f);
    EXPECT_EQ (view.handleBounds (dragFadeInCurve).getWidth(), 8.0f);

    view.setPlayheadSeconds (0.75);
    const auto image = view.createComponentSnapshot (view.getLocalBounds());
    EXPECT_GT (image.getPixelAt ((int) gain.x, (int) gain.y).getBrightness(), 0.8f);
    EXPECT_GT (image.getPixelAt ((int) fadeIn.x, 2).getBrightness(), 0.8f);
    EXPECT_EQ (image.getPixelAt (view.getWidth() - 1, view.getHeight() / 2), juce::Colour (0xff2a2a2a));
    const int play = juce::roundToInt (view.secondsToX (0.75));
    const auto playhead = ThemePalette::instance().playheadColour();
    EXPECT_EQ (image.getPixelAt (play - 1, view.getHeight() / 3), playhead);
    EXPECT_EQ (image.getPixelAt (play, view.getHeight() / 3), playhead) << "a 2-px bar";

    if (const auto dir = juce::SystemStats::getEnvironmentVariable ("VIRODAD_SHOT_DIR", {}); dir.isNotEmpty())
    {
        juce::FileOutputStream out (juce::File (dir).getChildFile ("sample-clip-handles.png"));
        if (out.openedOk())
            juce::PNGImageFormat().writeImageToStream (image, out);
    }
}

// What the clip does not play is darkened over the handles too: a fade-in
// handle at a play region that starts inside the sample is half in the shade.
TEST (SampleClipHandlesLook, TheUnplayedPartIsDarkenedOverTheHandles)
{
    SampleEditorFixture f;
    f.clip.contentStartOffset = 0.5; // a quarter second in at 120 BPM
    f.clip.lengthBeats = 1.0;
    f.clip.fadeInBeats = 0.0;
    f.editor.projectTempoProvider = [] { return 120.0; };
    f.editor.reloadContent();
    auto& view = f.editor.getWaveformView();

    const auto fadeIn = view.handleCentre (dragFadeIn);
    ASSERT_NEAR (fadeIn.x, view.secondsToX (0.25), 0.5f);
    const auto image = view.createComponentSnapshot (view.getLocalBounds());
    EXPECT_GT (image.getPixelAt ((int) fadeIn.x + 1, 2).getBrightness(), 0.8f) << "the played half stays bright";
    EXPECT_LT (image.getPixelAt ((int) fadeIn.x - 2, 2).getBrightness(), 0.6f) << "the unplayed half is in the shade";

    if (const auto dir = juce::SystemStats::getEnvironmentVariable ("VIRODAD_SHOT_DIR", {}); dir.isNotEmpty())
    {
        juce::FileOutputStream out (juce::File (dir).getChildFile ("sample-play-region-over-handles.png"));
        if (out.openedOk())
            juce::PNGImageFormat().writeImageToStream (image, out);
    }
}
