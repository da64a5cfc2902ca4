// The sample editor's frame, pinned to the pixel: the toolbar row, the ruler
// row and the bottom strip with the zoom controls, with and without the
// preview button.

#include "editors/sample/SampleEditorFixture.h"
#include "editors/sample/SampleLevelMeter.h"
#include "support/MouseEvents.h"

#include <gtest/gtest.h>

using namespace VirodadTest;

namespace
{
// A component's bounds are relative to its parent. Converting them from the parent to the root
// lets controls at different nesting depths be compared in the editor's coordinates.
juce::Rectangle<int> in (juce::Component& c, juce::Component& root) { return root.getLocalArea (c.getParentComponent(), c.getBounds()); }
} // namespace

TEST (SampleEditorLayout, TheToolbarPlacesEachControlAtItsPixel)
{
    struct Case
    {
        bool play;
        // 47 is the 8-px margin, the 24-px preview button, a gap of 6, the 1-px divider and a gap
        // of 8. Without the button only the margin is left.
        int x; // the range tool's left edge
    };
    for (const auto c : {Case{true, 47}, Case{false, 8}})
    {
        SampleEditorFixture f;
        f.editor.setShowPlayButton (c.play);
        // The size differs from the fixture's 900 x 300, so this runs a layout with the button's
        // new state.
        f.editor.setSize (1200, 400);
        auto& e = f.editor;
        SCOPED_TRACE (c.play ? "with the preview button" : "without it");
        if (c.play)
        {
            EXPECT_EQ (in (e.getPlayButton(), e), juce::Rectangle<int> (8, 4, 24, 24));
            EXPECT_EQ (in (e.getToolbarDivider (0), e), juce::Rectangle<int> (38, 0, 1, 32));
        }
        else
            EXPECT_FALSE (e.getPlayButton().isVisible());
        // Everything from here on is measured from x, so both cases share the same expectations
        // and the whole row has to shift by 39 px together.
        const int x = c.x;
        EXPECT_EQ (in (e.getRectTool(), e), juce::Rectangle<int> (x, 4, 28, 24));
        EXPECT_EQ (in (e.getSliceTool(), e), juce::Rectangle<int> (x + 30, 4, 28, 24));
        EXPECT_EQ (in (e.getToolbarDivider (1), e), juce::Rectangle<int> (x + 64, 0, 1, 32));
        EXPECT_EQ (in (e.getFileButton(), e), juce::Rectangle<int> (x + 73, 4, 35, 24));
        // The divider stands 6 px after the 35-px file button: 161 with the preview button, 122
        // without.
        const int d = x + 73 + 35 + 6;
        EXPECT_EQ (in (e.getToolbarDivider (2), e), juce::Rectangle<int> (d, 0, 1, 32));
        EXPECT_EQ (in (e.getCutButton(), e), juce::Rectangle<int> (d + 9, 4, 24, 24));
        EXPECT_EQ (in (e.getCopyButton(), e), juce::Rectangle<int> (d + 35, 4, 24, 24));
        EXPECT_EQ (in (e.getPasteButton(), e), juce::Rectangle<int> (d + 61, 4, 24, 24));
        // The paste button ends at d + 85 and a gap of 8 follows, which puts the view selector at
        // 254 or 215.
        const int v = d + 93;
        EXPECT_EQ (in (e.getViewSelector(), e), juce::Rectangle<int> (v, 4, 110, 24));
        EXPECT_EQ (in (e.getSnapSelector(), e), juce::Rectangle<int> (v + 118, 4, 150, 24));
        // The name takes what is left up to 8 px before the right edge: 662 px from 530 with the
        // preview button, 701 px from 491 without.
        EXPECT_EQ (in (e.getClipNameLabel(), e), juce::Rectangle<int> (v + 276, 4, 1200 - 8 - (v + 276), 24));
    }
}

TEST (SampleEditorLayout, TheRulerRowAndTheBottomStripKeepTheirSizes)
{
    struct Case
    {
        // A fifth of 1200 is 240, held to 140; a fifth of 600 is 120 and stays; a fifth of 400 is
        // 80, raised to 90.
        int width, slider;
    };
    // The zoom slider is a fifth of the area, between 90 and 140 px.
    for (const auto c : {Case{1200, 140}, Case{600, 120}, Case{400, 90}})
    {
        SampleEditorFixture f;
        f.editor.setSize (c.width, 400);
        auto& e = f.editor;
        SCOPED_TRACE (c.width);
        EXPECT_EQ (in (e.getLoopBar(), e), juce::Rectangle<int> (0, 32, c.width - 34, 32)) << "the ruler row";
        // The bottom strip is 16 px high. With the toolbar and ruler rows of 32 px each above, 320
        // px remain for the waveform and the level meter beside it.
        const int bottom = 400 - 16;
        EXPECT_EQ (in (e.getLevelMeter(), e), juce::Rectangle<int> (c.width - 34, 64, 34, bottom - 64));
        EXPECT_EQ (in (e.getWaveViewport(), e), juce::Rectangle<int> (0, 64, c.width - 34, bottom - 64));
        EXPECT_EQ (in (e.getZoomStrip(), e), juce::Rectangle<int> (c.width - c.slider, bottom, c.slider, 16));
        EXPECT_EQ (in (e.getZoomToFitButton(), e), juce::Rectangle<int> (c.width - c.slider - 16, bottom, 16, 16));
        // The 10-px bar is centred in the strip with 3 px above and below, and ends where the fit
        // button begins: at 464 for a width of 600.
        EXPECT_EQ (in (e.getScrollBar(), e), juce::Rectangle<int> (0, bottom + 3, c.width - c.slider - 16, 10));
    }
}

// The read-out goes to the status line: the pointer's time (and frequency in
// the spectrogram) first, else the selection's text, sent only when it changed.
TEST (SampleEditorLayout, TheReadOutGoesToTheStatusLine)
{
    SampleEditorFixture f;
    juce::StringArray sent;
    f.editor.onStatusMessage = [&] (const juce::String& text) { sent.add (text); };
    auto& view = f.editor.getWaveformView();
    // The position is derived from the time, so the expected text holds at whatever zoom the clip
    // is shown.
    view.mouseMove (mouseEventOn (view, {view.secondsToX (0.75), 10.0f}));
    ASSERT_FALSE (sent.isEmpty());
    EXPECT_EQ (sent[sent.size() - 1], "t = 0.750 s");
    const int count = sent.size();
    f.editor.updateToolbarState();
    EXPECT_EQ (sent.size(), count) << "the same text is not sent again";

    f.editor.getViewSelector().setSelectedId (2, juce::sendNotificationSync);
    view.mouseMove (mouseEventOn (view, {view.secondsToX (0.75), 0.0f}));
    EXPECT_TRUE (sent[sent.size() - 1].startsWith ("t = 0.750 s | ")) << sent[sent.size() - 1];
    EXPECT_TRUE (sent[sent.size() - 1].endsWith (" kHz")) << "4 kHz at the top of an 8 kHz clip";

    f.editor.setSelectionAndNotify (0.25, 0.5);
    // The selection was made with the pointer still over the view, where the pointer's read-out
    // goes first. Only leaving the view brings up the selection's text.
    view.mouseExit (mouseEventOn (view, {0.0f, 0.0f}));
    EXPECT_TRUE (sent[sent.size() - 1].startsWith ("Selection: 0.250s - 0.500s")) << sent[sent.size() - 1];
}

// The operations sidebar, stacked from its top: pair rows of 24 px 4 px
// apart, the mono/stereo button, the four toggles 2 px apart, the file
// information; in pitch view the title, key, scale and the 40-px hint.
TEST (SampleEditorSidebar, RowsInTheirOrderAndSizes)
{
    SampleEditorFixture f (2);
    auto& side = f.editor.getSidebarHost();
    side.setSize (Virodad::SampleEditorContainer::sidePanelWidth, 900);
    auto& trim = f.editor.getOperationButton (2);
    // The full row width is worked out from one button: two equal columns and the 4-px gap. It
    // becomes 0 when the parent has no width, and the assertion then stops the test before any
    // cell is compared.
    const int x = trim.getX(), t = trim.getY(), w = trim.getParentComponent()->getWidth() > 0 ? trim.getWidth() * 2 + 4 : 0;
    ASSERT_GT (w, 0);
    const int left = (w - 4) / 2;
    // The button number is the index for getOperationButton, not a place in the stack: 0 and 1
    // stand in the last pair row. Each y is counted from the trim button's top, 28 px a row.
    struct Cell
    {
        int button, y;
        bool right;
    };
    for (const auto& c : std::vector<Cell>{{2, 0, false}, {10, 0, true}, {3, 28, false}, {4, 28, true}, {5, 56, false},
                                           {6, 56, true}, {7, 84, false}, {8, 84, true}, {0, 112, false}, {1, 112, true}})
    {
        const auto b = f.editor.getOperationButton (c.button).getBounds();
        EXPECT_EQ (b, juce::Rectangle<int> (c.right ? x + left + 4 : x, t + c.y, c.right ? w - left - 4 : left, 24))
            << f.editor.getOperationButton (c.button).getButtonText();
    }
    // A hidden button must take no room: the mono/stereo button follows the fifth pair row
    // directly, at 5 x 28 = 140.
    ASSERT_FALSE (f.editor.getOperationButton (9).isVisible()); // no slices
    const auto mono = f.editor.getOperationButton (11).getBounds();
    EXPECT_EQ (mono, juce::Rectangle<int> (x, t + 140, w, 24));
    // The mono/stereo button ends at t + 164, so the toggles start at t + 170, 196, 222 and 248.
    // The last ends at t + 272 and the information view begins at t + 284.
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ (f.editor.getPlaybackToggle (i).getBounds(), juce::Rectangle<int> (x, mono.getBottom() + 6 + i * 26, w, 24))
            << f.editor.getPlaybackToggle (i).getButtonText();
    EXPECT_EQ (f.editor.getInfoView().getY(), f.editor.getPlaybackToggle (3).getBottom() + 12);

    f.editor.getViewSelector().setSelectedId (3, juce::sendNotificationSync);
    // The side panel is laid out again by hand, so the bounds read below belong to the pitch view.
    side.resized();
    const auto key = f.editor.getKeySelector().getBounds();
    EXPECT_EQ (key.getHeight(), 24);
    EXPECT_EQ (key.getWidth(), w) << "the key selector has a row of its own";
    // The sum comes to t, which was read before the view changed: the key selector has to stand at
    // the height the trim button had.
    EXPECT_EQ (key.getY(), t - 26 + 26) << "22-px title, 4 px, then the key";
}
