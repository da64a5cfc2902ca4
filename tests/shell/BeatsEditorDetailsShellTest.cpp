/*
 * Checks the beats editor inside a real shell, down to painted pixels and single cells. The
 * fixture creates a beats clip through the store, lets the engine take it over and then selects
 * it, which makes the shell open the editor; that order matters, since the editor works on the
 * engine's copy of the clip. The tests then drive the editor's own components with clicks and
 * made-up mouse events, and read the result from its state, its pixels or the engine's step data.
 */
#include "editors/beats/BeatsEditorContainer.h"
#include "engine/HostAudioProcessor.h"
#include "engine/Track.h"
#include "support/MouseEvents.h"
#include "shell/AppShell.h"
#include "shell/ShellMaker.h"
#include "store/StateStore.h"
#include "store/actions/ClipActions.h"
#include "store/actions/SelectionTransportProjectActions.h"
#include "support/MessagePump.h"
#include "sync/SyncTestSupport.h"
#include "theme/ThemePalette.h"

#include <gtest/gtest.h>

namespace
{
// A drums track with one beats clip, opened in the content tab.
class BeatsEditorDetails : public VirodadTest::ShellHomeFixture
{
protected:
    // The shell is built on the engine and the device manager, so both must outlive it.
    HostAudioProcessor engine;
    juce::AudioDeviceManager devices;
    std::unique_ptr<AppShell> shell;

    void SetUp() override
    {
        ShellHomeFixture::SetUp();
        shell = VirodadTest::makeShell (engine, devices, false);
        shell->setSize (1400, 800);
        auto state = VirodadStore::makeDefaultAppState (2);
        // Set before the state goes into the store, so the shell sees the second track as a drums
        // track from the start.
        state.tracks[1].type = VirodadStore::TrackState::Type::Drums;
        auto& store = shell->getStore();
        store.replaceState (state, true);
        VirodadStore::CreateContentAction create;
        create.trackIndex = 1;
        create.type = 3;
        create.lengthBeats = 4.0;
        create.name = "Beat";
        // The id is drawn beforehand so that the selection below can name the clip without
        // searching for it.
        create.contentId = store.nextEntityId();
        store.dispatch (create);
        // Carries the new clip over to the engine before the selection asks for an editor on it.
        SyncTest::drainCommands (engine);
        VirodadStore::SelectContentAction select;
        select.contentId = create.contentId;
        store.dispatch (select);
        VirodadTest::pumpMessages (50);
    }

    void TearDown() override
    {
        // The shell goes first, then messages still queued by its components are run, and only
        // then is the home folder taken down.
        shell.reset();
        VirodadTest::pumpMessages (20);
        ShellHomeFixture::TearDown();
    }

    // Null when no content editor is open and also when the open one is of another kind, so tests
    // can use it to ask whether the beats editor is showing.
    BeatsEditorContainer* editor()
    {
        auto* active = shell->getContentEditorContainer()->getActiveEditor();
        return active != nullptr ? dynamic_cast<BeatsEditorContainer*> (active->getComponent()) : nullptr;
    }

    static juce::Colour leftEdgePixel (juce::Component& button)
    {
        // The image starts out transparent, so a button that paints no background leaves this
        // pixel clear. Column 2 at half height is inside a pill inset by one pixel and still near
        // the edge, away from the tool's picture in the middle.
        juce::Image image (juce::Image::ARGB, button.getWidth(), button.getHeight(), true);
        juce::Graphics g (image);
        button.paintEntireComponent (g, false);
        return image.getPixelAt (2, button.getHeight() / 2);
    }
};
} // namespace

TEST_F (BeatsEditorDetails, TheToolThatIsOnShowsTheAccentPillAndAClickMovesIt)
{
    auto* beats = editor();
    ASSERT_NE (beats, nullptr);
    const auto accent = ThemePalette::instance().accent.primary;

    auto& draw = beats->getToolButton (0);
    auto& velocity = beats->getToolButton (1);
    // The pixel sampled by leftEdgePixel makes sense for this size of button, so a change of size
    // shows up here first.
    ASSERT_EQ (draw.getWidth(), 24);
    EXPECT_TRUE (draw.getToggleState());
    EXPECT_EQ (leftEdgePixel (draw), accent) << "the pill fills the button inset by one pixel";
    EXPECT_NE (leftEdgePixel (velocity), accent) << "an off tool paints only its image";

    velocity.triggerClick();
    // triggerClick posts the click instead of running it, so the state changes only once messages
    // are pumped.
    VirodadTest::pumpMessages (10);
    EXPECT_TRUE (velocity.getToggleState());
    EXPECT_FALSE (draw.getToggleState());
    EXPECT_EQ (beats->getGrid().getTool(), 1);
    EXPECT_EQ (leftEdgePixel (velocity), accent);
    EXPECT_NE (leftEdgePixel (draw), accent);

    // A click on the tool that is on keeps it on.
    velocity.triggerClick();
    VirodadTest::pumpMessages (10);
    EXPECT_TRUE (velocity.getToggleState());

    // A picture of the toolbar for a look by eye, when asked for.
    if (const auto dir = juce::SystemStats::getEnvironmentVariable ("VIRODAD_SHOT_DIR", {}); dir.isNotEmpty())
    {
        juce::Image shot (juce::Image::ARGB, beats->getWidth(), 48, true);
        juce::Graphics g (shot);
        beats->paintEntireComponent (g, false);
        juce::FileOutputStream out (juce::File (dir).getChildFile ("beats-toolbar.png"));
        if (out.openedOk())
            juce::PNGImageFormat().writeImageToStream (shot, out);
    }
}

// The row under a point is y / 31 truncated toward zero: a pencil stroke
// dragged just above the grid keeps painting the top row.
TEST_F (BeatsEditorDetails, APencilStrokeDraggedJustAboveTheGridPaintsTheTopRow)
{
    auto* beats = editor();
    ASSERT_NE (beats, nullptr);
    auto& grid = beats->getGrid();
    const juce::ModifierKeys left (juce::ModifierKeys::leftButtonModifier);
    const auto clipId = beats->getContent();
    TrackContent* clip = nullptr;
    // The clip is found by its id, and the cells are then read through a reference into it, so the
    // checks see the very data the grid edits.
    for (auto* c : engine.getTrack (1)->contents)
        if (c->uniqueId == clipId)
            clip = c;
    ASSERT_NE (clip, nullptr);
    auto& steps = clip->beatsStepData->steps;
    ASSERT_GE (beats->getNumRowControls(), 1);
    // Starts from empty cells, so the two that are on at the end can come only from the stroke.
    beats->newEmptyPattern();
    ASSERT_FALSE (steps[0][0]);
    ASSERT_FALSE (steps[0][1]);

    grid.mouseDown (VirodadTest::mouseEventOn (grid, { 10.0f, 10.0f }, left));
    // -5 / 31 is -0.16, which truncates to row 0; rounding down would give -1 and the stroke would
    // lose the row. Moving from x 10 to 38 takes it from step 0 to step 1.
    grid.mouseDrag (VirodadTest::mouseEventOn (grid, { 38.0f, -5.0f }, left));
    grid.mouseUp (VirodadTest::mouseEventOn (grid, { 38.0f, -5.0f }, left));

    EXPECT_TRUE (steps[0][0]);
    EXPECT_TRUE (steps[0][1]) << "the drag at y -5 is over row 0, step 1";
}

// One highlight for both sides: a row lit from the row column lights the
// grid's band, and binding the engine again clears both.
TEST_F (BeatsEditorDetails, TheRowHighlightIsSharedWithTheGridAndClearedOnRebinding)
{
    auto* beats = editor();
    ASSERT_NE (beats, nullptr);
    ASSERT_GE (beats->getNumRowControls(), 1);
    auto* row = beats->getRowControl (0);
    row->mouseEnter (VirodadTest::mouseEventOn (*row, { 100.0f, 10.0f }));
    EXPECT_TRUE (row->isHighlighted());
    EXPECT_EQ (beats->getGrid().getHoverRow(), 0);

    // Binding the same engine still counts as a rebinding. The row is fetched anew afterwards, so
    // the check holds even if the row controls are rebuilt.
    beats->setEngine (beats->getBoundEngine());
    EXPECT_EQ (beats->getGrid().getHoverRow(), -1);
    EXPECT_FALSE (beats->getRowControl (0)->isHighlighted());
}
