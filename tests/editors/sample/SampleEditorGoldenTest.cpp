/*
 * Draws the sample editor, its side panel and a value popup into images and compares them with
 * stored PNGs, then checks when a popup cancels its preview, where a narrow toolbar puts its
 * controls and one edge pixel of the pitch view. The long first test drives one fixture through
 * its states in order: the waveform with slices, selection and loop, then the pitch view, then one
 * selected note. The order matters, since the later pictures build on the clip and view left by
 * the earlier steps. Each golden picture goes through keep before its comparison, so a mismatch
 * still leaves a copy to look at.
 */
#include "editors/sample/SampleEditorFixture.h"
#include "editors/sample/SampleOpsSliderPopup.h"
#include "support/GoldenImages.h"

#include <gtest/gtest.h>

using namespace VirodadTest;

namespace
{
// juce::File needs an absolute path, so VIRODAD_SOURCE_DIR has to be one; the lookup then does not
// depend on the working directory.
juce::File goldenFolder()
{
    return juce::File (VIRODAD_SOURCE_DIR).getChildFile ("tests/editors/golden");
}

// A copy for looking at, when a folder is named.
void keep (const juce::Image& image, const juce::String& name)
{
    const auto folder = juce::SystemStats::getEnvironmentVariable ("VIRODAD_SCREENSHOT_DIR", {});
    if (folder.isEmpty())
        return;
    const auto file = juce::File (folder).getChildFile (name);
    // A FileOutputStream opens an existing file at its end, so without this a second run would
    // append its PNG behind the old one.
    file.deleteFile();
    juce::FileOutputStream out (file);
    juce::PNGImageFormat().writeImageToStream (image, out);
}

juce::Image snapshot (juce::Component& c)
{
    // The scale is fixed at 1, so one image pixel is one component unit whatever the display's
    // scale.
    return c.createComponentSnapshot (c.getLocalBounds(), true, 1.0f);
}
// A value popup as the golden was drawn: -24 to 24 dB, one decimal.
Virodad::SampleEditorContainer::SampleOpsSliderPopup::Config scaleLike (double initial)
{
    Virodad::SampleEditorContainer::SampleOpsSliderPopup::Config c;
    c.label = "Scale";
    c.minimum = -24.0;
    c.maximum = 24.0;
    c.interval = 0.1;
    c.initialValue = initial;
    c.suffix = " dB";
    c.decimals = 1;
    return c;
}
} // namespace

TEST (SampleEditorGolden, EditorSidePanelAndPopups)
{
    SampleEditorFixture f (2);
    // The points cut the 8000 samples into quarters of 0.25 s, so the selection below covers
    // exactly the second slice. The reload is needed because the fixture showed the clip before it
    // had any slices.
    f.clip.slicePoints = {0, 2000, 4000, 6000};
    f.editor.reloadContent();
    f.editor.setSize (1100, 260);
    f.select (0.25, 0.5);
    // The loop lies clear of the selection, so both can be told apart in the picture.
    f.editor.setLoopRange (0.6, 0.8);
    auto& side = f.editor.getSidebarHost();
    side.setSize (Virodad::SampleEditorContainer::sidePanelWidth, 560);

    struct Shot
    {
        const char* name;
        juce::Component* component;
    };
    const auto editorImage = snapshot (f.editor);
    keep (editorImage, "sampleEditor.png");
    EXPECT_TRUE (matchesGolden (editorImage, goldenFolder().getChildFile ("sampleEditor.png")));
    // The toolbar at twice the size, icons readable: cut and copy lit by the selection.
    const auto toolbarImage = f.editor.createComponentSnapshot (
        {0, 0, 600, Virodad::SampleEditorContainer::toolbarHeight}, true, 2.0f);
    keep (toolbarImage, "sampleToolbar.png");
    EXPECT_TRUE (matchesGolden (toolbarImage, goldenFolder().getChildFile ("sampleToolbar.png")));
    const auto sideImage = snapshot (side);
    keep (sideImage, "sampleEditorSide.png");
    EXPECT_TRUE (matchesGolden (sideImage, goldenFolder().getChildFile ("sampleEditorSide.png")));

    // A sung-like glide from A3 to E4 for the pitch view.
    juce::AudioBuffer<float> glide (1, 16000);
    double phase = 0.0;
    for (int i = 0; i < glide.getNumSamples(); ++i)
    {
        // 220 Hz up to sample 4000, 330 Hz from sample 12000, and a constant musical speed
        // between: at sample 8000 the exponent is 0.5, which gives about 269 Hz.
        const double hz = 220.0 * std::pow (1.5, juce::jlimit (0.0, 1.0, (i - 4000) / 8000.0));
        // The phase is summed step by step because the frequency changes; sin (2 pi * hz * t) with
        // a moving hz would sound a different pitch than hz.
        phase += juce::MathConstants<double>::twoPi * hz / fixtureRate;
        glide.setSample (0, i, 0.4f * (float)std::sin (phase));
    }
    f.clip.setSourceAudio (glide, fixtureRate);
    f.clip.rebuildProcessedAudio();
    f.editor.reloadContent();
    f.editor.getViewSelector().setSelectedId (3, juce::sendNotificationSync);
    // The panel is captured before the wait below, the editor's own picture only once a contour is
    // shown.
    const auto pitchSide = snapshot (side);
    keep (pitchSide, "sampleEditorPitchSide.png");
    EXPECT_TRUE (matchesGolden (pitchSide, goldenFolder().getChildFile ("sampleEditorPitchSide.png")));

    // Messages are dispatched while waiting so that the result can be delivered on this thread.
    // After 20 s the loop gives up and the assertion ends the test, so no unfinished view is
    // compared.
    const auto end = juce::Time::getMillisecondCounter() + 20000;
    while (f.editor.getShownContour() == nullptr && juce::Time::getMillisecondCounter() < end)
        juce::MessageManager::getInstance()->runDispatchLoopUntil (10);
    ASSERT_NE (f.editor.getShownContour(), nullptr);
    const auto pitchView = snapshot (f.editor);
    keep (pitchView, "sampleEditorPitch.png");
    EXPECT_TRUE (matchesGolden (pitchView, goldenFolder().getChildFile ("sampleEditorPitch.png")));

    // One note selected: the tuner reads what was sung under the selectors.
    ASSERT_FALSE (f.editor.getPitchNotes().empty());
    f.editor.setSelectedPitchNotes ({f.editor.getPitchNotes().front().id});
    ASSERT_TRUE (f.editor.getTunerReadout().isVisible());
    const auto tunerSide = snapshot (side);
    keep (tunerSide, "sampleEditorPitchSideTuner.png");
    EXPECT_TRUE (matchesGolden (tunerSide, goldenFolder().getChildFile ("sampleEditorPitchSideTuner.png")));
    f.editor.setSelectedPitchNotes ({});

    // No callbacks are needed for a drawing, but this popup also ends uncommitted, so the test
    // relies on a null cancel callback being accepted.
    Virodad::SampleEditorContainer::SampleOpsSliderPopup popup (scaleLike (3.0), nullptr, nullptr, nullptr);
    popup.setSize (220, 90);
    const auto popupImage = snapshot (popup);
    keep (popupImage, "sampleScalePopup.png");
    EXPECT_TRUE (matchesGolden (popupImage, goldenFolder().getChildFile ("sampleScalePopup.png")));
}

TEST (SampleEditorGolden, ThePopupCancelsItsPreviewWhenItGoesUncommitted)
{
    int cancels = 0, applies = 0;
    {
        // The inner block ends the popup's life, and its destruction is what has to call the
        // cancel callback. The counters run on through both blocks: cancels reaches 1 here and
        // must still be 1 after the applied popup is gone.
        Virodad::SampleEditorContainer::SampleOpsSliderPopup popup (
            scaleLike (0.0), nullptr, [&] (double, int) { ++applies; }, [&] { ++cancels; });
    }
    EXPECT_EQ (cancels, 1);
    {
        Virodad::SampleEditorContainer::SampleOpsSliderPopup popup (
            scaleLike (0.0), nullptr, [&] (double, int) { ++applies; }, [&] { ++cancels; });
        popup.apply();
    }
    EXPECT_EQ (applies, 1);
    EXPECT_EQ (cancels, 1) << "a committed popup cancels nothing";
}

// A narrow editor: every toolbar control stands at its fixed place, the
// parent cuts what passes its right edge.
TEST (SampleEditorGolden, ANarrowToolbarKeepsItsPlaces)
{
    SampleEditorFixture f;
    f.editor.setSize (420, 200);
    keep (snapshot (f.editor), "sampleEditorNarrow.png");
    EXPECT_TRUE (f.editor.getSnapSelector().isVisible());
    // 118 is the view selector's 110 px and a gap of 8. By the places pinned in the layout tests
    // the snap selector starts at 333 or further right and is 150 px wide, so it crosses the edge
    // at 420 and must neither move nor hide.
    EXPECT_EQ (f.editor.getSnapSelector().getX(), f.editor.getViewSelector().getX() + 118);
    EXPECT_TRUE (f.editor.getViewSelector().isVisible());
}

// The pitch view ends in the same 1-px right edge as the others.
TEST (SampleEditorGolden, ThePitchViewDrawsTheRightEdge)
{
    SampleEditorFixture f;
    f.editor.setSize (800, 300);
    // The analysis is not waited for, so the edge must not depend on a contour being there.
    f.editor.getViewSelector().setSelectedId (3, juce::sendNotificationSync);
    auto& view = f.editor.getWaveformView();
    ASSERT_GT (view.getWidth(), 10);
    juce::Image image (juce::Image::ARGB, view.getWidth(), view.getHeight(), true);
    {
        // The Graphics object is gone before the pixel is read, since drawing may only be complete
        // once its context ends.
        juce::Graphics g (image);
        view.paintEntireComponent (g, false);
    }
    keep (image, "samplePitchView.png");
    EXPECT_EQ (image.getPixelAt (view.getWidth() - 1, view.getHeight() / 2).getARGB(), 0xff2a2a2au);
}
