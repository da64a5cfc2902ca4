/*
 * Checks that the playhead appears on the ruler and is gone with a new clip, and that changing the
 * editor's active state redraws it. The first test compares ruler snapshots with one taken before
 * any playhead was set. The second counts the paints of a transparent child while messages are
 * pumped, which takes a real window, as repaints are delivered through the message loop.
 */
#include "editors/sample/SampleEditorFixture.h"
#include "support/DesktopWindows.h"
#include "support/MessagePump.h"

#include <gtest/gtest.h>

using VirodadTest::SampleEditorFixture;

namespace
{
// A see-through child over the whole editor: it paints whenever the editor repaints.
struct PaintProbe final : juce::Component
{
    int paints = 0;
    PaintProbe() { setInterceptsMouseClicks (false, false); }
    void paint (juce::Graphics&) override { ++paints; }
};

// Counts a column once however many of its pixels differ, so the result is the width of the
// change. Both images are expected to have the same size.
int changedColumns (const juce::Image& a, const juce::Image& b)
{
    int changed = 0;
    for (int x = 0; x < a.getWidth(); ++x)
        for (int y = 0; y < a.getHeight(); ++y)
            if (a.getPixelAt (x, y) != b.getPixelAt (x, y))
            {
                ++changed;
                break;
            }
    return changed;
}
} // namespace

// The ruler above the waveform shows where playback is, and a new clip starts without it.
TEST (SampleEditorPlayhead, TheRulerShowsThePlayheadAndANewClipClearsIt)
{
    SampleEditorFixture f;
    auto& ruler = f.editor.getLoopBar();
    ASSERT_GT (ruler.getWidth(), 100);
    const auto still = ruler.createComponentSnapshot (ruler.getLocalBounds());
    f.editor.setPlayheadPosition (0.5);
    const auto playing = ruler.createComponentSnapshot (ruler.getLocalBounds());
    const int moved = changedColumns (still, playing);
    EXPECT_GT (moved, 0) << "the playhead is drawn on the ruler";
    EXPECT_LT (moved, 12) << "only around the playhead";

    if (const auto dir = juce::SystemStats::getEnvironmentVariable ("VIRODAD_SHOT_DIR", {}); dir.isNotEmpty())
    {
        juce::FileOutputStream out (juce::File (dir).getChildFile ("sample-ruler-playhead.png"));
        if (out.openedOk())
            juce::PNGImageFormat().writeImageToStream (f.editor.createComponentSnapshot (f.editor.getLocalBounds()), out);
    }

    TrackContent other;
    other.type = TrackContent::sampleKind;
    // The same length and rate as the fixture's clip, so the two rulers can match column for
    // column.
    other.setSourceAudio (VirodadTest::sineWithClick(), VirodadTest::fixtureRate);
    other.rebuildProcessedAudio();
    // Has to be replaced before setContent, because the fixture's provider returns nullptr for the
    // new clip's id.
    f.editor.contentProvider = [&] (juce::int64 id) { return id == other.uniqueId ? &other : id == f.clip.uniqueId ? &f.clip : nullptr; };
    f.editor.setContent (other.uniqueId);
    const auto next = ruler.createComponentSnapshot (ruler.getLocalBounds());
    EXPECT_EQ (changedColumns (still, next), 0) << "no playhead on the new clip's ruler";
}

// Making the editor the active one (or not) redraws it.
TEST (SampleEditorPlayhead, ActivatingTheEditorRepaintsIt)
{
    VirodadTest::prepareDesktopForWindows();
    SampleEditorFixture f;
    // Declared after the fixture, so it is destroyed first and detaches itself from an editor that
    // still exists.
    PaintProbe probe;
    f.editor.addAndMakeVisible (probe);
    probe.setBounds (f.editor.getLocalBounds());
    f.editor.addToDesktop (0);
    f.editor.setVisible (true);
    VirodadTest::pumpMessagesUntil ([&] { return probe.paints > 0; }, 2000);
    VirodadTest::pumpMessages (200);
    // The count is taken only after the first paint and a further 200 ms, so that repaints from
    // opening the window are not mistaken for later ones.
    const int shown = probe.paints;
    VirodadTest::pumpMessages (200);
    ASSERT_EQ (probe.paints, shown) << "an editor left alone does not redraw";
    for (const bool active : {true, false})
    {
        const int before = probe.paints;
        f.editor.setActive (active);
        EXPECT_TRUE (VirodadTest::pumpMessagesUntil ([&] { return probe.paints > before; }, 1000)) << active;
        EXPECT_EQ (f.editor.isActive(), active);
    }
    const int settled = probe.paints;
    // The loop above ended with false, so this call repeats the current state.
    f.editor.setActive (false); // no change: nothing to draw
    VirodadTest::pumpMessages (10);
    EXPECT_EQ (probe.paints, settled);
    f.editor.removeFromDesktop();
}
