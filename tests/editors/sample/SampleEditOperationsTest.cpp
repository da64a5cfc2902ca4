/*
 * Drives the sample editor's operations and checks three results: the SampleEditOp list left on
 * the clip, the audio rendered from that list, and the reports sent to the owner. A table of
 * ControlCase rows covers single presses, and separate tests cover sequences such as undo,
 * preview, stretch and rollback. Apart from the test without a clip, they share
 * SampleEditorFixture, whose clip, editor, reports and preview counter start fresh in each test.
 * The usual order is to select a range, press or call, pump the message loop after a button click,
 * and then read the clip.
 */
#include "editors/AppClipboard.h"
#include "editors/sample/SampleEditorFixture.h"
#include "editors/sample/SelectionSnap.h"
#include "theme/ThemePalette.h"

#include <gtest/gtest.h>

#include <functional>

using namespace VirodadTest;

namespace
{
// One row of the table: the state before the press, the press itself and what it should leave
// behind. In a row with expectOp false, the fields from type to label are fillers, because the
// test returns before reading them.
struct ControlCase
{
    const char* name;
    // A pair of -1 means that nothing is selected.
    double selStart, selEnd;
    float sampleGain;
    int channels;
    // Takes the editor as an argument because the table is built before any fixture exists. A row
    // can hold a button click or a direct call.
    std::function<void (Virodad::SampleEditorContainer&)> press;
    bool expectOp;
    int type;
    // The range stored in the operation, which need not equal the selection: with nothing
    // selected, maximize stores 0 and 0, while scale and denoise store -1 and -1.
    double start, end;
    float value;
    const char* label;
};

// The index is captured by value, since the returned function is stored in the table and runs long
// after this call has ended.
std::function<void (Virodad::SampleEditorContainer&)> button (int index)
{
    return [index] (Virodad::SampleEditorContainer& e) { e.getOperationButton (index).triggerClick(); };
}

// Runs the message loop for 30 ms. triggerClick() only posts the click, so without this the checks
// would run before the operation did. Direct calls such as applyScale() do not need it.
void pump()
{
    juce::MessageManager::getInstance()->runDispatchLoopUntil (30);
}
} // namespace

// Carries just the parameter. The editor fixture is built inside the test body because its
// constructor takes the channel count from the row.
class SampleEditorControls : public ::testing::TestWithParam<ControlCase>
{
};

TEST_P (SampleEditorControls, EachControlWritesItsOperation)
{
    const auto& c = GetParam();
    SampleEditorFixture f (c.channels);
    // Must come before the press: the maximize rows expect a value derived from this gain.
    f.clip.sampleGain = c.sampleGain;
    f.select (c.selStart, c.selEnd);
    c.press (f.editor);
    pump(); // button clicks are delivered asynchronously

    // A refused press must leave neither an operation nor a report. The early return keeps the
    // fillers in the row from being compared.
    if (!c.expectOp)
    {
        EXPECT_TRUE (f.clip.sampleEditOps.empty());
        EXPECT_TRUE (f.reports.empty()) << "no change makes no undo entry";
        return;
    }
    // Stops the test here on a wrong count, because front() below needs an element.
    ASSERT_EQ (f.clip.sampleEditOps.size(), 1u);
    const auto& op = f.clip.sampleEditOps.front();
    EXPECT_EQ (op.type, c.type);
    EXPECT_DOUBLE_EQ (op.startSec, c.start);
    EXPECT_DOUBLE_EQ (op.endSec, c.end);
    EXPECT_NEAR (op.value, c.value, 1.0e-6);
    // The presses in the table store algorithm 0; the stretch test further down expects 1.
    EXPECT_EQ (op.algorithm, 0);
    ASSERT_EQ (f.reports.size(), 1u);
    EXPECT_EQ (f.reports[0].label, c.label);
    EXPECT_EQ (f.reports[0].ops.size(), 1);
    // Compared with the clip's length after the press, so a report carrying a length from before
    // the edit would fail wherever the edit changes it.
    EXPECT_DOUBLE_EQ (f.reports[0].length, f.clip.sampleLengthSeconds);
}

// Row names become test names, so they must be unique and fit for an identifier. Maximize divides
// 0.99 by a gain above 1, so a gain of 2.0 gives 0.495, but a gain of 0.5 keeps 0.99 and does not
// give 1.98. Denoise limits 1.7 to 1.0 and refuses zero and below. Scale refuses 0.0009 dB and
// accepts 0.001 dB, so the threshold itself counts as a change. Button 11 converts in the
// direction the clip's channel count calls for.
INSTANTIATE_TEST_SUITE_P (
    Table, SampleEditorControls,
    ::testing::Values (
        ControlCase{"FadeIn", 0.1, 0.3, 1.0f, 1, button (3), true, SampleEditOp::fadeIn, 0.1, 0.3, 0.0f, "Fade in"},
        ControlCase{"FadeInNeedsSelection", -1, -1, 1.0f, 1, button (3), false, 0, 0, 0, 0, ""},
        ControlCase{"FadeOut", 0.5, 0.9, 1.0f, 1, button (4), true, SampleEditOp::fadeOut, 0.5, 0.9, 0.0f, "Fade out"},
        ControlCase{"MaximizeWhole", -1, -1, 1.0f, 1, button (5), true, SampleEditOp::maximize, 0, 0, 0.99f, "Maximize"},
        ControlCase{"MaximizeHotGain", 0.1, 0.2, 2.0f, 1, button (5), true, SampleEditOp::maximize, 0.1, 0.2, 0.495f,
                    "Maximize"},
        ControlCase{"MaximizeQuietGain", -1, -1, 0.5f, 1, button (5), true, SampleEditOp::maximize, 0, 0, 0.99f,
                    "Maximize"},
        ControlCase{"ReverseSelection", 0.2, 0.4, 1.0f, 1, button (10), true, SampleEditOp::reverse, 0.2, 0.4, 0.0f,
                    "Reverse"},
        ControlCase{"MonoToStereo", -1, -1, 1.0f, 1, button (11), true, SampleEditOp::toStereo, 0, 0, 0.0f,
                    "Convert to stereo"},
        ControlCase{"StereoToMono", -1, -1, 1.0f, 2, button (11), true, SampleEditOp::toMono, 0, 0, 0.0f,
                    "Convert to mono"},
        ControlCase{"Trim", 0.25, 0.75, 1.0f, 1, button (2), true, SampleEditOp::trim, 0.25, 0.75, 0.0f,
                    "Trim selection"},
        ControlCase{"TrimNeedsSelection", -1, -1, 1.0f, 1, button (2), false, 0, 0, 0, 0, ""},
        ControlCase{"Cut", 0.1, 0.2, 1.0f, 1, [] (auto& e) { e.getCutButton().triggerClick(); }, true,
                    SampleEditOp::cut, 0.1, 0.2, 0.0f, "Cut selection"},
        ControlCase{"Delete", 0.1, 0.2, 1.0f, 1, [] (auto& e) { e.deleteSelection(); }, true, SampleEditOp::cut, 0.1,
                    0.2, 0.0f, "Delete selection"},
        ControlCase{"DenoiseLimited", -1, -1, 1.0f, 1, [] (auto& e) { e.applyDenoise (1.7f); }, true,
                    SampleEditOp::denoise, -1, -1, 1.0f, "Denoise"},
        ControlCase{"DenoiseZero", -1, -1, 1.0f, 1, [] (auto& e) { e.applyDenoise (0.0f); }, false, 0, 0, 0, 0, ""},
        ControlCase{"DenoiseNegative", -1, -1, 1.0f, 1, [] (auto& e) { e.applyDenoise (-0.5f); }, false, 0, 0, 0, 0, ""},
        ControlCase{"Scale", 0.1, 0.5, 1.0f, 1, [] (auto& e) { e.applyScale (-6.0f); }, true, SampleEditOp::scale, 0.1,
                    0.5, -6.0f, "Scale"},
        ControlCase{"ScaleBelowThreshold", 0.1, 0.5, 1.0f, 1, [] (auto& e) { e.applyScale (0.0009f); }, false, 0, 0, 0,
                    0, ""},
        ControlCase{"ScaleAtThreshold", -1, -1, 1.0f, 1, [] (auto& e) { e.applyScale (0.001f); }, true,
                    SampleEditOp::scale, -1, -1, 0.001f, "Scale"}),
    [] (const auto& info) { return std::string (info.param.name); });

// The editor is built without the fixture and is never given a clip, so each entry point has to
// return early instead of looking for an operation list.
TEST (SampleEditOperations, NothingHappensWithoutAClip)
{
    Virodad::SampleEditorContainer editor;
    int reports = 0;
    editor.onSampleBufferModified = [&] (auto, auto&, auto&, auto) { ++reports; };
    // The braces fill type, start, end, value and algorithm, in that order.
    EXPECT_FALSE (editor.applySampleEditOp ({SampleEditOp::reverse, 0, 0, 0, 0}, "Reverse"));
    editor.applyScale (3.0f);
    editor.cutSelection();
    EXPECT_EQ (reports, 0);
}

// An operation that cancels the last one removes it from the list instead of adding a second
// entry, so the render has nothing left to do.
TEST (SampleEditOperations, ReverseTwiceAndOppositeScalesLeaveTheListAsItWas)
{
    SampleEditorFixture f;
    f.select (0.2, 0.4);
    f.editor.getOperationButton (10).triggerClick();
    pump();
    f.editor.getOperationButton (10).triggerClick();
    pump();
    EXPECT_TRUE (f.clip.sampleEditOps.empty());
    EXPECT_EQ (f.reports.size(), 2u) << "the store still records both";

    // +3 dB and -3 dB add up to 0 dB, and the entry must then disappear rather than stay with a
    // value of 0. These are direct calls, so no pump is needed.
    f.editor.applyScale (3.0f);
    f.editor.applyScale (-3.0f);
    EXPECT_TRUE (f.clip.sampleEditOps.empty());
}

// Every block builds its own fixture so that the edits do not stack. The fixture holds 8000
// samples at 8000 Hz with the click at sample 4000, and the expected positions follow from these
// numbers.
TEST (SampleEditOperations, RendersMoveAndShapeTheAudio)
{
    { // cut 0.1..0.2 s (800 samples) moves the click 800 earlier
        SampleEditorFixture f;
        f.select (0.1, 0.2);
        f.editor.deleteSelection();
        EXPECT_EQ (f.audio().getNumSamples(), fixtureLength - 800);
        EXPECT_EQ (loudestSample (f.audio()), clickSample - 800);
        EXPECT_EQ (f.editor.getSelection().first, -1.0) << "the selection goes with a successful edit";
    }
    { // trim to 0.3..0.6 s keeps 2400 samples, the click at 1600
        SampleEditorFixture f;
        f.select (0.3, 0.6);
        f.editor.trimToSelection();
        EXPECT_EQ (f.audio().getNumSamples(), 2400);
        EXPECT_EQ (loudestSample (f.audio()), clickSample - 2400);
    }
    { // reverse of the whole sample mirrors the click
        SampleEditorFixture f;
        // A range of 0 to 0 stands for the whole sample here.
        f.editor.applySampleEditOp ({SampleEditOp::reverse, 0, 0, 0, 0}, "Reverse");
        // The last index is 7999, so the click at 4000 lands on 3999. Leaving out the -1 would be
        // off by one sample.
        EXPECT_EQ (loudestSample (f.audio()), fixtureLength - 1 - clickSample);
    }
    { // +6 dB scales every sample by 10^(6/20)
        SampleEditorFixture f;
        // Read before the scale, because afterwards audio() returns the new render. Sample 20 is a
        // quarter of the 80-sample period, the peak of the sine, so the ratio is checked on a
        // large value.
        const float before = f.audio().getSample (0, 20);
        f.editor.applyScale (6.0f);
        EXPECT_NEAR (f.audio().getSample (0, 20), before * std::pow (10.0f, 0.3f), 1.0e-4);
    }
    { // a fade in over 0..0.5 s halves the level at 0.25 s and leaves the rest
        SampleEditorFixture f;
        // An untouched copy to compare with, since audio() returns the faded render later on.
        const auto source = sineWithClick();
        f.select (0.0, 0.5);
        f.editor.getOperationButton (3).triggerClick();
        pump();
        // 2000 is a multiple of the 80-sample period and so a zero crossing, where any gain would
        // pass. Five samples further the sine has a usable level.
        const int quarter = 2000 + 5; // a sample where the sine is not near zero
        // The fade is linear over 4000 samples, so its gain at sample 2005 is 2005 / 4000, about
        // 0.501.
        EXPECT_NEAR (f.audio().getSample (0, quarter), source.getSample (0, quarter) * quarter / 4000.0f, 2.0e-3);
        // Sample 6005 lies behind the fade's end at 4000 and must come through unchanged.
        EXPECT_NEAR (f.audio().getSample (0, 6005), source.getSample (0, 6005), 1.0e-6);
    }
}

// Two different kinds of operation are made, so the type at each position shows whether undo and
// redo keep the order.
TEST (SampleEditOperations, UndoAndRedoRestoreTheList)
{
    SampleEditorFixture f;
    f.select (0.1, 0.2);
    f.editor.getOperationButton (3).triggerClick();
    pump();
    f.editor.applyScale (-3.0f);
    ASSERT_EQ (f.clip.sampleEditOps.size(), 2u);

    ASSERT_TRUE (f.undo());
    ASSERT_EQ (f.clip.sampleEditOps.size(), 1u);
    EXPECT_EQ (f.clip.sampleEditOps[0].type, SampleEditOp::fadeIn);
    ASSERT_TRUE (f.undo());
    EXPECT_TRUE (f.clip.sampleEditOps.empty());
    // Compares the buffers themselves: the editor must show the render made after the undo, not
    // merely have the right list.
    EXPECT_EQ (f.editor.getShownAudio(), f.clip.processedAudio);
    ASSERT_TRUE (f.redo());
    ASSERT_TRUE (f.redo());
    ASSERT_EQ (f.clip.sampleEditOps.size(), 2u);
    EXPECT_EQ (f.clip.sampleEditOps[1].type, SampleEditOp::scale);
    // Both undone steps have been redone, so a third redo has to answer false.
    EXPECT_FALSE (f.redo());
}

// A preview writes a real operation into the clip so that it can be heard, but sends no report.
// Later previews replace that operation, cancelling removes it, and applying turns it into one
// reported edit.
TEST (SampleEditOperations, ScalePreviewKeepsOneOperationUntilApplyOrCancel)
{
    SampleEditorFixture f;
    f.editor.previewScale (6.0f);
    f.editor.previewScale (3.0f);
    ASSERT_EQ (f.clip.sampleEditOps.size(), 1u);
    EXPECT_FLOAT_EQ (f.clip.sampleEditOps[0].value, 3.0f);
    EXPECT_TRUE (f.reports.empty()) << "a preview is no edit";
    f.editor.cancelScalePreview();
    EXPECT_TRUE (f.clip.sampleEditOps.empty());
    EXPECT_TRUE (f.reports.empty());
    // The two previewScale() calls and the cancel each count as a preview, since cancelling
    // changes the audio as well.
    EXPECT_EQ (f.previews, 3);

    f.editor.previewScale (4.0f);
    // Applied on top of the preview, this would give 8 dB or a second entry.
    f.editor.applyScale (4.0f);
    ASSERT_EQ (f.clip.sampleEditOps.size(), 1u);
    EXPECT_FLOAT_EQ (f.clip.sampleEditOps[0].value, 4.0f) << "applied once, not on top of the preview";
    EXPECT_EQ (f.reports.size(), 1u);
}

// Toggle 3 is Normalize and toggle 0 is Reverse. Both write flags on the clip and leave the
// operation list's reports alone.
TEST (SampleEditOperations, PlaybackTogglesWriteTheClipFlags)
{
    SampleEditorFixture f;
    std::vector<std::array<bool, 4>> seen;
    f.editor.onPlaybackFlagsChanged = [&] (auto, bool a, bool b, bool c, bool d) { seen.push_back ({a, b, c, d}); };
    // Any gain other than 1.0 would do; it makes the reset by Normalize visible.
    f.clip.sampleGain = 2.0f;
    f.editor.getPlaybackToggle (3).setToggleState (true, juce::sendNotificationSync);
    pump();
    EXPECT_TRUE (f.clip.sampleNormalize);
    EXPECT_FLOAT_EQ (f.clip.sampleGain, 1.0f) << "switching Normalize on resets the gain";
    f.clip.sampleGain = 0.7f;
    f.editor.getPlaybackToggle (3).setToggleState (false, juce::sendNotificationSync);
    pump();
    EXPECT_FLOAT_EQ (f.clip.sampleGain, 0.7f) << "switching it off leaves the gain";
    f.editor.getPlaybackToggle (0).setToggleState (true, juce::sendNotificationSync);
    pump();
    EXPECT_TRUE (f.clip.sampleReverse);
    // The Reverse flag is part of the render, so the click moves to 3999 although no reverse
    // operation is in the list.
    EXPECT_EQ (loudestSample (f.audio()), fixtureLength - 1 - clickSample);
    // One callback for each of the three changes: Normalize on, Normalize off and Reverse on.
    ASSERT_EQ (seen.size(), 3u);
    EXPECT_EQ (seen.back(), (std::array<bool, 4>{true, false, false, false}));
    EXPECT_TRUE (f.reports.empty()) << "flags travel through their own action";
}

TEST (SampleEditOperations, StretchToProjectBpmLeavesOneStretch)
{
    SampleEditorFixture f;
    f.editor.applyProjectBpmStretch (2.0);
    f.editor.applyProjectBpmStretch (1.5);
    ASSERT_EQ (f.clip.sampleEditOps.size(), 1u);
    EXPECT_EQ (f.clip.sampleEditOps[0].type, SampleEditOp::timeStretch);
    EXPECT_FLOAT_EQ (f.clip.sampleEditOps[0].value, 1.5f);
    EXPECT_EQ (f.clip.sampleEditOps[0].algorithm, 1);
    EXPECT_NEAR (f.clip.sampleLengthSeconds, 1.5, 0.01);
    EXPECT_EQ (f.reports.size(), 2u);
    EXPECT_EQ (f.reports.back().label, "Stretch to project BPM");
    // A factor of zero is refused, so the number of reports stays at two.
    f.editor.applyProjectBpmStretch (0.0);
    EXPECT_EQ (f.reports.size(), 2u);
}

// commitOperationList() gets the old list from the caller and puts it back if the new one cannot
// be rendered, so the clip never keeps a list without matching audio.
TEST (SampleEditOperations, ListReplacementRestoresTheOldListWhenTheRenderFails)
{
    SampleEditorFixture f;
    const SampleEditOpList old = f.clip.sampleEditOps;
    // A clip whose source went renders nothing.
    const auto source = f.clip.sourceAudio;
    f.clip.sourceAudio = emptySharedAudioBuffer();
    EXPECT_FALSE (f.editor.commitOperationList (f.clip, {{SampleEditOp::cut, 0.0, 0.5, 0.0f, 0}}, old, "Cut"));
    EXPECT_TRUE (f.clip.sampleEditOps.empty()) << "the old list is back";
    EXPECT_TRUE (f.reports.empty());
    // The source has to return first, then the render, then the reload, so that the editor shows
    // the clip's current audio before the next commit.
    f.clip.sourceAudio = source;
    f.clip.rebuildProcessedAudio();
    f.editor.reloadContent();
    EXPECT_TRUE (f.editor.commitOperationList (f.clip, {{SampleEditOp::reverse, 0, 0, 0.0f, 0}}, old, "Reverse"));
    EXPECT_EQ (f.reports.size(), 1u);
}

// 0.49 s is sample 3920 and 0.51 s is sample 4080, so the excerpt has 160 samples with the click
// at index 80.
TEST (SampleEditOperations, CopyAndExcerptTakeTheSelectedSamples)
{
    SampleEditorFixture f;
    f.select (0.49, 0.51);
    ASSERT_TRUE (f.editor.copySelection());
    const auto& clipboard = appClipboard();
    ASSERT_TRUE (clipboard.hasAudio());
    EXPECT_EQ (clipboard.audio.getNumSamples(), 160);
    EXPECT_EQ (loudestSample (clipboard.audio), clickSample - 3920);

    juce::String name;
    int frames = 0;
    // The buffer arrives by reference, so the name and the frame count are taken out during the
    // call.
    f.editor.onCreateSampleClip = [&] (auto, const juce::AudioBuffer<float>& b, double, const juce::String& n)
    {
        name = n;
        frames = b.getNumSamples();
    };
    f.editor.createSampleClipFromSelection();
    EXPECT_EQ (name, "Take (excerpt)");
    EXPECT_EQ (frames, 160);
}

TEST (SampleEditOperations, ClearSlicesReportsTheEmptyList)
{
    SampleEditorFixture f;
    // Written straight to the clip, so the editor shows these markers only after reloadContent().
    f.clip.slicePoints = {0, 2000, 4000};
    f.editor.reloadContent();
    EXPECT_TRUE (f.editor.getOperationButton (9).isVisible());
    int reports = 0;
    f.editor.onSliceMarkersChanged = [&] (auto, const std::vector<int>& m)
    {
        ++reports;
        EXPECT_TRUE (m.empty());
    };
    f.editor.getOperationButton (9).triggerClick();
    pump();
    EXPECT_EQ (reports, 1);
    EXPECT_TRUE (f.editor.getWaveformView().getSliceMarkers().empty());
    // The button is shown only while there are slices to clear, so clearing them hides it.
    EXPECT_FALSE (f.editor.getOperationButton (9).isVisible());
}

// The same operations are reached by command id and by key press, and the Delete key must produce
// the same report as deleteSelection().
TEST (SampleEditorCommands, CommandsActOnTheSelection)
{
    SampleEditorFixture f;
    auto& commands = f.editor.getCommands();
    for (const auto* id : {"sample.undo", "sample.redo", "sample.copy", "sample.cut", "sample.paste",
                           "sample.selectAll", "sample.delete"})
        EXPECT_TRUE (commands.contains (id)) << id;

    commands.execute ("sample.selectAll");
    EXPECT_EQ (f.editor.getSelection(), (std::pair<double, double> (0.0, 1.0)));
    f.select (0.1, 0.2);
    EXPECT_TRUE (f.editor.keyPressed (juce::KeyPress (juce::KeyPress::deleteKey)));
    ASSERT_EQ (f.reports.size(), 1u);
    EXPECT_EQ (f.reports[0].label, "Delete selection");

    int undos = 0;
    // Replaces the undo handler, so this part checks the routing of the key and not the undo
    // itself. commandModifier is Ctrl, or Cmd on macOS.
    f.editor.onUndo = [&] { ++undos; return true; };
    EXPECT_TRUE (f.editor.keyPressed (juce::KeyPress ('z', juce::ModifierKeys::commandModifier, 0)));
    EXPECT_EQ (undos, 1);
}

// Undo and redo pass the owner's answer on: a key with nothing to undo here
// goes on to other handlers. Only Ctrl+Y redoes.
TEST (SampleEditorCommands, UndoAndRedoKeysAnswerWhatTheOwnerDid)
{
    const juce::KeyPress undoKey ('z', juce::ModifierKeys::commandModifier, 0), redoKey ('y', juce::ModifierKeys::commandModifier, 0),
        shiftZ ('z', juce::ModifierKeys::commandModifier | juce::ModifierKeys::shiftModifier, 0);
    struct Case
    {
        int owner; // 0 no callback, 1 answers false, 2 answers true
        bool handled;
    };
    for (const auto& c : {Case{0, false}, Case{1, false}, Case{2, true}})
    {
        SampleEditorFixture f;
        int undos = 0, redos = 0;
        if (c.owner > 0)
        {
            f.editor.onUndo = [&] { ++undos; return c.owner == 2; };
            f.editor.onRedo = [&] { ++redos; return c.owner == 2; };
        }
        EXPECT_EQ (f.editor.keyPressed (undoKey), c.handled) << c.owner;
        EXPECT_EQ (f.editor.keyPressed (redoKey), c.handled) << c.owner;
        // The owner is asked once even when it answers false; its answer decides only whether the
        // key counts as handled.
        EXPECT_EQ (undos, c.owner > 0 ? 1 : 0);
        EXPECT_EQ (redos, c.owner > 0 ? 1 : 0);
        EXPECT_FALSE (f.editor.keyPressed (shiftZ)) << c.owner;
        EXPECT_EQ (redos, c.owner > 0 ? 1 : 0) << "Ctrl+Shift+Z is not a redo key here";
    }
}

namespace
{
// The waveform view's pixel at x, above the waveform.
juce::Colour topPixelAt (Virodad::SampleEditorContainer::WaveformComponent& view, int x)
{
    // Drawn at scale 1, so image pixels match the view's coordinates. Each call paints anew and
    // therefore shows the current tempo and snap mode.
    const auto image = view.createComponentSnapshot (view.getLocalBounds(), true, 1.0f);
    return image.getPixelAt (x, 1);
}
} // namespace

// The body shows the project's beats: odd bars shaded, bar and beat lines,
// and every snap step while the selection snaps to the grid. The view lays
// its overlays over the whole body alike, so lines are probed against their
// neighbours.
TEST (SampleEditorGrid, BeatsAndTheSnapGridShowUnderTheWaveform)
{
    SampleEditorFixture f;
    // Captured by reference in the provider below, so a later change takes effect at the next
    // paint.
    double bpm = 180.0;
    f.editor.projectTempoProvider = [&] { return bpm; };
    f.editor.beatsPerBarProvider = [] { return 4; };
    auto& view = f.editor.getWaveformView();
    // On a narrow view the probes 3 and 6 pixels beside a line could fall on the next line.
    ASSERT_GT (view.getWidth(), 400);
    const auto xOf = [&] (double seconds) { return (int)std::floor (view.secondsToX (seconds)); };
    const auto level = [&] (int x) { return topPixelAt (view, x).getBrightness(); };

    // 180 BPM over one second: beats at 1/3 and 2/3 s, the view inside bar 0
    // (the fixture's click at 0.5 s stays away from the probes).
    const double beat = 1.0 / 3.0;
    f.editor.getSnapSelector().setSelectedId (3, juce::sendNotificationSync); // zero crossings
    EXPECT_GT (level (xOf (beat)), level (xOf (beat) + 3)) << "a beat line";
    // The first argument is the width of one beat in pixels: the pixels of one second times the
    // beat's length in seconds.
    const double step = Virodad::SelectionSnap::gridStepBeats ((view.secondsToX (1.0) - view.secondsToX (0.0)) * beat, 4);
    // With a step of a whole beat or more there would be no finer line to probe.
    ASSERT_LT (step, 1.0);
    const int fine = xOf (beat * (1.0 + step));
    EXPECT_EQ (topPixelAt (view, fine), topPixelAt (view, fine + 3)) << "no finer lines without grid snapping";

    f.editor.getSnapSelector().setSelectedId (2, juce::sendNotificationSync); // grid
    EXPECT_GT (level (fine), level (fine + 3)) << "a snap step between beats";
    EXPECT_GT (level (xOf (beat)), level (fine)) << "beat lines stand out from the finer ones";
    EXPECT_EQ (topPixelAt (view, fine + 3), topPixelAt (view, fine + 6));

    // 360 BPM: a bar lasts 2/3 s, so the rest of the second is the odd bar 1.
    bpm = 360.0;
    f.editor.getSnapSelector().setSelectedId (3, juce::sendNotificationSync);
    // At 360 BPM a beat lasts 1/6 s. Both probes lie between two beat lines, the first in 0 to
    // 0.167 s and the second in 0.667 to 0.833 s, so they compare plain background.
    const int inBar0 = (xOf (0.02) + xOf (0.15)) / 2, inBar1 = (xOf (0.7) + xOf (0.8)) / 2;
    EXPECT_NE (topPixelAt (view, inBar1), topPixelAt (view, inBar0)) << "bar 1 is shaded, bar 0 not";
    EXPECT_GT (level (xOf (2.0 / 3.0)), level (xOf (5.0 / 6.0))) << "a bar line above a beat line";
    EXPECT_GT (level (xOf (5.0 / 6.0)), level (inBar1));
}

// The mono/stereo button names what it would do; with no clip shown it is
// the disabled "Convert to stereo", whatever the clip before it was.
TEST (SampleEditorToolbar, TheChannelButtonReadsConvertToStereoWithoutAudio)
{
    SampleEditorFixture stereo (2);
    auto& button = stereo.editor.getOperationButton (11);
    EXPECT_EQ (button.getButtonText(), "Convert to mono");
    EXPECT_TRUE (button.isEnabled());
    // Content 0 means that no clip is shown. The button object stays the same, so the reference
    // remains valid.
    stereo.editor.setContent (0);
    EXPECT_EQ (button.getButtonText(), "Convert to stereo");
    EXPECT_FALSE (button.isEnabled());

    SampleEditorFixture mono (1);
    EXPECT_EQ (mono.editor.getOperationButton (11).getButtonText(), "Convert to stereo");
}
