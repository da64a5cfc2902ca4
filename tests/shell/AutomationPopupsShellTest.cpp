// The toolbar's automation mode chooser and a track header's automation picker
// as the running window answers them: a project written by hand (track ids,
// clip ids and lanes unlike the program's own) loaded the way the program
// loads it, each choice reaching the store, the undo history and the live
// automation writer.

#include "ShellMaker.h"
#include "shell/AutomationWriteEngine.h"
#include "widgets/CommandSet.h"
#include "shell/ProjectLifecycleController.h"
#include "shell/MainToolbar.h"
#include "arrangement/headers/TrackAutomationOptions.h"
#include "arrangement/headers/TrackInfoComponent.h"
#include "arrangement/lanes/AutomationModePopup.h"
#include "arrangement/view/TracksArrangementPanel.h"
#include "arrangement/tracklane/TrackLaneComponent.h"
#include "store/actions/ClipDataActions.h"
#include "widgets/AutomationLaneEditor.h"
#include "editors/PianoRollContainer.h"
#include "store/actions/SelectionTransportProjectActions.h"
#include "store/json/AutomationLaneJson.h"
#include "support/MessagePump.h"
#include "support/MouseEvents.h"
#include "widgets/DialogTestWindows.h"

#include <gtest/gtest.h>

#include <optional>

namespace
{
using VirodadTest::pumpMessages;
using VirodadTest::pumpMessagesUntil;

// Mode 2 is Latch. Volume and pan are stored under their bare names, and the controller lane is
// both disabled and empty, so the tests can tell a lane with points from one without.
constexpr const char* handWrittenProject = R"({
  "version": 1, "projectTitle": "Lanes by hand", "nextContentId": 990, "nextTrackId": 9100,
  "global": {"bpm": 100.0, "beatsPerBar": 4, "beatUnit": 4, "masterVolume": 1.0, "masterPan": 0.0,
             "automationMode": 2},
  "tracks": [
    {"trackId": 77, "index": 0, "type": 0, "name": "Pads", "volume": 0.8, "pan": 0.0,
     "automationLanes": [
       {"parameterId": "volume", "enabled": true,
        "points": [{"beatPosition": 0.0, "value": 0.5}, {"beatPosition": 8.0, "value": 0.9}]},
       {"parameterId": "pan", "enabled": true, "points": [{"beatPosition": 2.0, "value": 0.2}]},
       {"parameterId": "instrument:midi:cc:74", "enabled": false, "points": []}]},
    {"trackId": 9001, "index": 1, "type": 0, "name": "Lead", "volume": 0.7, "pan": 0.0,
     "internalInstrumentId": "durediv", "internalInstrumentState": {}, "contentIds": [905]}
  ],
  "contents": [
    {"id": 905, "trackIndex": 1, "type": 0, "name": "Riff", "startBeat": 2.0, "lengthBeats": 4.0,
     "notesData": [{"note": 64, "start": 0.0, "duration": 1.0, "velocity": 100}]}
  ]
})";

// The same tracks, the first one's volume lane named the way the header's
// picker names it.
constexpr const char* prefixedLanesProject = R"({
  "version": 1, "projectTitle": "Prefixed lanes", "nextContentId": 990, "nextTrackId": 9100,
  "global": {"bpm": 100.0, "beatsPerBar": 4, "beatUnit": 4, "masterVolume": 1.0, "masterPan": 0.0,
             "automationMode": 2},
  "tracks": [
    {"trackId": 77, "index": 0, "type": 0, "name": "Pads", "volume": 0.8, "pan": 0.0,
     "automationLanes": [
       {"parameterId": "track:volume", "enabled": true,
        "points": [{"beatPosition": 0.0, "value": 0.5}, {"beatPosition": 8.0, "value": 0.9}]},
       {"parameterId": "instrument:midi:cc:74", "enabled": false, "points": []}]},
    {"trackId": 9001, "index": 1, "type": 0, "name": "Lead", "volume": 0.7, "pan": 0.0,
     "internalInstrumentId": "durediv", "internalInstrumentState": {}, "contentIds": [905]}
  ],
  "contents": [
    {"id": 905, "trackIndex": 1, "type": 0, "name": "Riff", "startBeat": 2.0, "lengthBeats": 4.0,
     "notesData": [{"note": 64, "start": 0.0, "duration": 1.0, "velocity": 100}]}
  ]
})";

// Puts a shell in a real window and loads projects into it through the control command. The
// helpers look up the open chooser, lanes and picker rows afresh on each call, because a choice or
// an undo replaces what they found before.
class AutomationPopupsShell : public VirodadTest::ShellHomeFixture
{
protected:
    HostAudioProcessor engine;
    juce::AudioDeviceManager devices;
    std::unique_ptr<AppShell> shell;
    std::unique_ptr<juce::DocumentWindow> window;

    void SetUp() override
    {
        ShellHomeFixture::SetUp();
        // The rate matters later: the piano roll test divides sample positions by 48000 to get
        // seconds.
        engine.prepareToPlay (48000.0, 512);
        shell = VirodadTest::makeShell (engine, devices, true);
        // The call-out boxes point at controls on the screen.
        window = std::make_unique<juce::DocumentWindow> ("Virodad", juce::Colours::black, 0, true);
        // Without a native bar and with a height of zero, the shell fills the window from its top
        // edge.
        window->setUsingNativeTitleBar (false);
        window->setTitleBarHeight (0);
        // The shell stays owned by the fixture's pointer, so the window must not delete it.
        window->setContentNonOwned (shell.get(), false);
        window->setBounds (0, 0, 1400, 900);
        window->setVisible (true);
    }

    void TearDown() override
    {
        // Menus and call-out boxes sit on the desktop, outside the window, and are closed first.
        // The window then drops its plain pointer to the shell before both are destroyed; this
        // also works when a test has already reset the shell.
        juce::PopupMenu::dismissAllActiveMenus();
        dismissCallOuts();
        window->clearContentComponent();
        window.reset();
        shell.reset();
        pumpMessages (20);
        ShellHomeFixture::TearDown();
    }

    // Writes the text to the same file each time and loads it, so a test may call this repeatedly.
    // It returns false when a step fails or the wait runs out. The wait covers the store, the
    // engine's copy of the clip on track 1 and that track's header, so every project used here
    // needs two tracks and one clip on the second.
    bool loadProject (const char* text = handWrittenProject)
    {
        const auto folder = juce::File::getSpecialLocation (juce::File::userDocumentsDirectory).getChildFile ("Virodad/Songs");
        const auto file = folder.getChildFile ("lanes.kelv");
        if (! folder.createDirectory() || ! file.replaceWithText (text))
            return false;
        auto* params = new juce::DynamicObject();
        params->setProperty ("path", file.getFullPathName());
        if (! static_cast<bool> (shell->executeControlCommand ("project.load", juce::var (params))["ok"]))
            return false;
        return pumpMessagesUntil ([&] {
            return ! shell->getProjectController().isLoading() && store().getState().tracks.size() == 2
                   && engine.getTrack (1) != nullptr && engine.getTrack (1)->contents.size() == 1
                   && shell->getArrangementPanel().getHeader (1) != nullptr;
        });
    }

    VirodadStore::StateStore& store() { return shell->getStore(); }

    // A click through the button's own mouse handlers, as JUCE delivers it.
    static void click (juce::Button& button)
    {
        const auto centre = button.getLocalBounds().getCentre().toFloat();
        // Button declares its mouse handlers protected, while they are public in Component, hence
        // the cast.
        auto& c = static_cast<juce::Component&> (button);
        c.mouseDown (VirodadTest::mouseEventOn (button, centre, juce::ModifierKeys::leftButtonModifier));
        c.mouseUp (VirodadTest::mouseEventOn (button, centre));
    }

    // A call-out box is a top-level desktop component and holds the chooser as a child. Null means
    // no chooser is open, which the tests also use to wait for it to close.
    static Virodad::AutomationModePopup* openModePopup()
    {
        auto& desktop = juce::Desktop::getInstance();
        for (int i = 0; i < desktop.getNumComponents(); ++i)
            if (auto* box = dynamic_cast<juce::CallOutBox*> (desktop.getComponent (i)))
                for (auto* child : box->getChildren())
                    if (auto* popup = dynamic_cast<Virodad::AutomationModePopup*> (child))
                        return popup;
        return nullptr;
    }

    static void dismissCallOuts()
    {
        auto& desktop = juce::Desktop::getInstance();
        // Counting down keeps the remaining indices valid if a box leaves the desktop. dismiss
        // itself just posts a message, so the pump at the end is what makes the boxes go.
        for (int i = desktop.getNumComponents(); --i >= 0;)
            if (auto* box = dynamic_cast<juce::CallOutBox*> (desktop.getComponent (i)))
                box->dismiss();
        pumpMessages (20);
    }

    // Returns null if the chooser does not show in time, which callers assert against.
    Virodad::AutomationModePopup* clickModeArrow()
    {
        click (shell->getToolbar().automationModeArrow);
        pumpMessagesUntil ([] { return openModePopup() != nullptr && openModePopup()->isShowing(); });
        return openModePopup();
    }

    // Gives the first marked row, or -1 when none is marked.
    int selectedRow (Virodad::AutomationModePopup& popup)
    {
        for (int i = 0; i < popup.getNumRows(); ++i)
            if (popup.getRow (i)->selected)
                return i;
        return -1;
    }

    // Matches the id exactly, so "volume" and "track:volume" are different lanes here. The pointer
    // leads into the store's current state: fetch it again after a change.
    const VirodadStore::AutomationLaneState* trackLane (int track, const juce::String& id)
    {
        for (const auto& lane : store().getState().tracks[(size_t) track].automationLanes)
            if (lane.parameterId == id)
                return &lane;
        return nullptr;
    }

    // Returns parsed copies of the clip's lanes, which stay as they were when the clip is edited
    // later. A missing clip gives an empty list.
    std::vector<AutomationLane> clipLanes (juce::int64 contentId)
    {
        const auto* content = store().getState().findContent (contentId);
        return content != nullptr ? VirodadStore::automationLanesFromVar (content->clipAutomationData)
                                  : std::vector<AutomationLane>{};
    }

    // The same label can occur in the track and the clip section, so isClip has to match too. The
    // row comes back as a copy that does not follow later changes, and nullopt means it is not
    // offered.
    static std::optional<Virodad::TrackAutomationOption> option (const TrackInfoComponent& header,
                                                                  const juce::String& label, bool clip = false)
    {
        for (const auto& row : header.automationOptions())
            if (row.label == label && row.isClip == clip)
                return row;
        return std::nullopt;
    }
};
} // namespace

// The arrow opens the chooser on the file's mode; each row sets its mode as one
// undo step and says so; leaving Latch for Read ends the pass a moved knob had
// opened (its lane plays again) without waiting for the next knob move; the
// toolbar's button then brings back the writing mode last chosen.
TEST_F (AutomationPopupsShell, TheModeChooserSetsTheModeAndTheWriterFollowsAtOnce)
{
    ASSERT_TRUE (loadProject());
    auto& writer = shell->getAutomationWriter();
    EXPECT_EQ (writer.getMode(), 2);

    auto* popup = clickModeArrow();
    ASSERT_NE (popup, nullptr);
    EXPECT_EQ (selectedRow (*popup), 2) << "the file's Latch";
    EXPECT_TRUE (popup->getScreenBounds().intersects (window->getScreenBounds()));

    // A knob moved while playing in Latch: the pass is open and masks the lane.
    writer.recordValue (0, "volume", 1.0, 0.25f, juce::Time::getMillisecondCounter(), 77);
    writer.recordValue (0, "volume", 2.0, 0.3f, juce::Time::getMillisecondCounter(), 77);
    // Two moves of the same parameter share one pass: the count is of lanes being written, not of
    // moves.
    ASSERT_EQ (writer.openPassCount(), 1u);
    const auto undoBefore = store().getUndoCount();

    click (*popup->getRow (0));
    ASSERT_TRUE (pumpMessagesUntil ([] { return openModePopup() == nullptr; })) << "the box closes";
    EXPECT_EQ (store().getState().project.automationMode, 0);
    EXPECT_EQ (writer.getMode(), 0);
    EXPECT_EQ (writer.openPassCount(), 0u) << "Read ends the open pass";
    // Choosing Read adds two steps, the mode and the written pass. Labels run from newest to
    // oldest, so the mode was stored first and the pass written after it.
    EXPECT_EQ (store().getUndoCount(), undoBefore + 2);
    EXPECT_EQ (store().getUndoLabels()[1], "Set automation mode");
    EXPECT_EQ (store().getUndoLabels()[0], "Write automation");
    const auto* volume = trackLane (0, "volume");
    ASSERT_NE (volume, nullptr);
    const auto& points = *volume->points;
    // The written values are floats, so the last move, 0.3, is looked for with a small tolerance.
    EXPECT_TRUE (std::any_of (points.begin(), points.end(),
                              [] (const auto& p) { return std::abs (p.value - 0.3f) < 1.0e-4f; }));
    EXPECT_EQ (shell->getStatusLabel().getText(), "Automation mode: Read");

    // Choosing the row already marked still sets it and closes the box.
    struct Case
    {
        int row;
        const char* status;
    };
    // Touch comes twice in a row to cover the row that is already marked, and Touch is also last,
    // so the button below has a mode other than the file's Latch to return to.
    for (const auto& c : {Case{1, "Automation mode: Touch"}, Case{1, "Automation mode: Touch"}, Case{3, "Automation mode: Write"},
                          Case{1, "Automation mode: Touch"}})
    {
        SCOPED_TRACE (c.row);
        popup = clickModeArrow();
        ASSERT_NE (popup, nullptr);
        click (*popup->getRow (c.row));
        ASSERT_TRUE (pumpMessagesUntil ([] { return openModePopup() == nullptr; }));
        EXPECT_EQ (store().getState().project.automationMode, c.row);
        EXPECT_EQ (writer.getMode(), c.row);
        EXPECT_EQ (store().getUndoLabels()[0], "Set automation mode");
        EXPECT_EQ (shell->getStatusLabel().getText(), c.status);
    }

    // The button: off to Read, then back to Touch (not a fixed Latch).
    auto& button = shell->getToolbar().automationModeButton;
    click (button);
    EXPECT_EQ (store().getState().project.automationMode, 0);
    EXPECT_FALSE (button.getToggleState());
    click (button);
    EXPECT_EQ (store().getState().project.automationMode, 1);
    EXPECT_TRUE (button.getToggleState());
    EXPECT_EQ (button.getTooltip(), "Automation mode: Touch (click to toggle writing)");

    // Undo goes back through the store: the writer follows it too.
    shell->performUndo();
    // The result of this wait is not checked, because the two expectations below report the actual
    // modes if the writer has not followed.
    pumpMessagesUntil ([&] { return writer.getMode() == 0; });
    EXPECT_EQ (store().getState().project.automationMode, 0);
    EXPECT_EQ (writer.getMode(), 0);
}

// A header's picker marks the track's lanes; "Hide all automation" hides them as
// one undo step; "Show all automation" brings back those with points; a clip
// row adds the lane to the selected clip, and hiding all hides it too.
TEST_F (AutomationPopupsShell, TheHeaderPickerShowsAndHidesTrackAndClipLanes)
{
    ASSERT_TRUE (loadProject());
    auto& panel = shell->getArrangementPanel();
    auto* pads = panel.getHeader (0);
    ASSERT_NE (pads, nullptr);
    // Under both spellings: the picker's rows are "track:volume" and "track:pan".
    const std::set<juce::String> both{"pan", "track:pan", "track:volume", "volume"};
    // Two shown lanes give four ids, each under its stored name and its picker name. The disabled
    // controller lane adds none.
    ASSERT_TRUE (pumpMessagesUntil ([&] { return pads->visibleTrackLaneIds == both; }));
    EXPECT_TRUE (pads->automationButton.getToggleState());
    EXPECT_EQ (option (*pads, "Show all automation"), std::nullopt) << "every lane with points is shown";
    ASSERT_TRUE (option (*pads, "Hide all automation").has_value());

    const auto undoBefore = store().getUndoCount();
    pads->handleAutomationChoice (*option (*pads, "Hide all automation"));
    // Two lanes are switched off, yet the count rises by one.
    EXPECT_EQ (store().getUndoCount(), undoBefore + 1);
    EXPECT_EQ (store().getUndoLabels()[0], "Hide automation");
    EXPECT_FALSE (trackLane (0, "volume")->enabled);
    EXPECT_FALSE (trackLane (0, "pan")->enabled);
    EXPECT_FALSE (store().getState().tracks[0].automationVisible);
    // The header learns of the change later than the store, so the checks on the store come first
    // and those on the header wait.
    ASSERT_TRUE (pumpMessagesUntil ([&] { return pads->visibleTrackLaneIds.empty(); }));
    EXPECT_FALSE (option (*pads, "Hide all automation").has_value());
    ASSERT_TRUE (option (*pads, "Show all automation").has_value());

    // Undo brings both rows back at once.
    shell->performUndo();
    ASSERT_TRUE (pumpMessagesUntil ([&] { return pads->visibleTrackLaneIds == both; }));
    pads->handleAutomationChoice (*option (*pads, "Hide all automation"));
    ASSERT_TRUE (pumpMessagesUntil ([&] { return pads->visibleTrackLaneIds.empty(); }));

    pads->handleAutomationChoice (*option (*pads, "Show all automation"));
    ASSERT_TRUE (pumpMessagesUntil ([&] { return pads->visibleTrackLaneIds == both; }));
    EXPECT_FALSE (trackLane (0, "instrument:midi:cc:74")->enabled) << "an empty hidden lane stays hidden";
    EXPECT_EQ (trackLane (0, "track:volume"), nullptr) << "the file's own lane came back, no second one";
    // Three lanes as in the file: hiding and showing switch "enabled" and neither add nor remove a
    // lane.
    EXPECT_EQ (store().getState().tracks[0].automationLanes.size(), 3u);

    // The picker's own Volume row shows the lane stored as "volume" too.
    pads->handleAutomationChoice (*option (*pads, "Hide all automation"));
    ASSERT_TRUE (pumpMessagesUntil ([&] { return pads->visibleTrackLaneIds.empty(); }));
    const auto volumeRow = option (*pads, "Volume");
    ASSERT_TRUE (volumeRow.has_value());
    EXPECT_EQ (volumeRow->id, "track:volume");
    // hasAutomation speaks of the points and shown of visibility, so a hidden lane with points has
    // the first without the second.
    EXPECT_TRUE (volumeRow->hasAutomation);
    EXPECT_FALSE (volumeRow->shown);
    pads->handleAutomationChoice (*volumeRow);
    EXPECT_TRUE (trackLane (0, "volume")->enabled);
    EXPECT_EQ (trackLane (0, "track:volume"), nullptr);
    // volumeRow is a copy from before the choice, so the row is asked for again to see its new
    // state.
    ASSERT_TRUE (pumpMessagesUntil ([&] { return option (*pads, "Volume")->shown; }));

    // The lead's clip: selected, its header offers the clip sections.
    auto* lead = panel.getHeader (1);
    ASSERT_NE (lead, nullptr);
    EXPECT_FALSE (lead->hasSelectedClip);
    VirodadStore::SelectContentAction select;
    select.contentId = 905;
    select.undo = VirodadStore::makeActionUndoInfo ("Select clip", false, false);
    store().dispatch (select);
    // The header and the shell's active clip are updated separately from the dispatch, and a clip
    // choice needs both.
    ASSERT_TRUE (pumpMessagesUntil ([&] {
        return lead->hasSelectedClip && shell->getActiveContent() != nullptr && shell->getActiveContent()->uniqueId == 905;
    }));
    std::optional<Virodad::TrackAutomationOption> clipRow;
    // The first clip row with an "instrument:" id will do, so the test does not depend on which
    // parameters the instrument offers or in what order.
    for (const auto& row : lead->automationOptions())
        if (row.isClip && row.id.startsWith ("instrument:"))
        {
            clipRow = row;
            break;
        }
    ASSERT_TRUE (clipRow.has_value()) << "no clip row for the instrument's parameters";
    const auto clipId = clipRow->id;

    lead->handleAutomationChoice (*clipRow);
    EXPECT_EQ (store().getUndoLabels()[0], "Edit clip automation");
    auto lanes = clipLanes (905);
    // Clip 905 had no lanes in the file, so the one found here was made by the choice, enabled
    // from the start.
    ASSERT_EQ (lanes.size(), 1u);
    EXPECT_EQ (lanes[0].parameterId, clipId);
    EXPECT_TRUE (lanes[0].enabled);
    ASSERT_TRUE (pumpMessagesUntil ([&] { return lead->visibleClipLaneIds.count (clipId) == 1; }));
    EXPECT_TRUE (lead->automationButton.getToggleState());
    // The button is lit by the clip's lane alone; that lane must not be counted among the track's.
    EXPECT_TRUE (lead->visibleTrackLaneIds.empty());

    const auto undoBeforeHide = store().getUndoCount();
    lead->handleAutomationChoice (*option (*lead, "Hide all automation"));
    EXPECT_EQ (store().getUndoCount(), undoBeforeHide + 1);
    EXPECT_EQ (store().getUndoLabels()[0], "Hide automation");
    lanes = clipLanes (905);
    ASSERT_EQ (lanes.size(), 1u) << "hidden, not removed";
    EXPECT_FALSE (lanes[0].enabled);
    ASSERT_TRUE (pumpMessagesUntil ([&] { return lead->visibleClipLaneIds.empty(); }));

    // The master has no clip lanes and nothing to hide.
    auto* master = panel.getHeader (-1);
    // The master's header is asked for with index -1 and may be absent, in which case these checks
    // are skipped.
    if (master != nullptr)
    {
        EXPECT_TRUE (master->visibleClipLaneIds.empty());
        EXPECT_FALSE (option (*master, "Hide all automation").has_value());
    }
}

// A point dragged along a clip's automation row is one undo step however many
// moves the drag sent, and that step puts the point back where it was.
TEST_F (AutomationPopupsShell, DraggingAClipAutomationPointIsOneUndoStep)
{
    ASSERT_TRUE (loadProject());
    auto& panel = shell->getArrangementPanel();
    auto* lead = panel.getHeader (1);
    ASSERT_NE (lead, nullptr);
    VirodadStore::SelectContentAction select;
    select.contentId = 905;
    select.undo = VirodadStore::makeActionUndoInfo ("Select clip", false, false);
    store().dispatch (select);
    ASSERT_TRUE (pumpMessagesUntil ([&] { return lead->hasSelectedClip; }));
    std::optional<Virodad::TrackAutomationOption> clipRow;
    for (const auto& row : lead->automationOptions())
        if (row.isClip && row.id.startsWith ("instrument:"))
        {
            clipRow = row;
            break;
        }
    ASSERT_TRUE (clipRow.has_value());
    const auto id = clipRow->id;
    // Choosing the row makes the clip's lane visible, and without a visible row there would be
    // nothing to drag.
    lead->handleAutomationChoice (*clipRow);
    ASSERT_TRUE (pumpMessagesUntil ([&] { return lead->visibleClipLaneIds.count (id) == 1; }));

    // The clip's curve: two points, the second one dragged.
    AutomationLane curve;
    curve.parameterId = id;
    curve.enabled = true;
    curve.points = {{0.5, 0.2f}, {2.0, 0.8f}};
    VirodadStore::SetContentClipAutomationAction set;
    set.contentId = 905;
    // This replaces the clip's whole set of lanes with the one curve, so points[1] is surely the
    // point at beat 2.0 in the checks below.
    set.clipAutomationData = VirodadStore::automationLanesToVar ({curve});
    set.undo = VirodadStore::makeActionUndoInfo ("Edit clip automation", true, false);
    store().dispatch (set);

    auto* lane = panel.getLane (1);
    ASSERT_NE (lane, nullptr);
    int row = -1;
    // The row must be laid out before a position in it can be worked out. The wait finds its
    // index, then asks for both points of the new curve and a height above 20 pixels.
    ASSERT_TRUE (pumpMessagesUntil ([&] {
        const auto& rows = lane->getAutomationRows();
        for (size_t i = 0; i < rows.size(); ++i)
            if (rows[i].isClipAutomation && rows[i].parameterId == id)
                row = (int) i;
        const auto* shown = row >= 0 ? lane->findClipAutomation (905, id) : nullptr;
        return shown != nullptr && shown->points.size() == 2 && lane->automationRowHeight() > 20;
    }));
    // The hit carries the view that maps beats and values to pixels for this clip's row, so the
    // press lands on the second point wherever the row is drawn.
    const auto hit = lane->automationHitFor (row, 905);
    ASSERT_TRUE (hit.valid);
    const juce::Point<float> from (Virodad::AutomationLaneEditor::beatToX (2.0, hit.view),
                                   Virodad::AutomationLaneEditor::valueToY (0.8f, hit.view));
    // Counted after the curve was set up, so the drag alone accounts for the difference.
    const auto undoBefore = store().getUndoCount();

    auto& c = static_cast<juce::Component&> (*lane);
    c.mouseDown (VirodadTest::mouseEventOn (*lane, from, juce::ModifierKeys::leftButtonModifier));
    juce::Point<float> to = from;
    for (int step = 1; step <= 6; ++step)
    {
        // Each move is measured from the press, not from the previous move: the sixth is 72 pixels
        // right and 9 down.
        to = from + juce::Point<float> (12.0f * (float) step, 1.5f * (float) step);
        c.mouseDrag (VirodadTest::dragEventOn (*lane, from, to, juce::ModifierKeys::leftButtonModifier));
    }
    c.mouseUp (VirodadTest::dragEventOn (*lane, from, to));
    pumpMessages (10);

    const auto moved = clipLanes (905);
    ASSERT_EQ (moved.size(), 1u);
    ASSERT_EQ (moved[0].points.size(), 2u);
    // The exact beat depends on the zoom and any snapping, so the test asks just for a move to the
    // right.
    EXPECT_GT (moved[0].points[1].beatPosition, 2.0) << "the drag moved the point";
    EXPECT_EQ (store().getUndoCount(), undoBefore + 1) << "one step for the whole drag";
    EXPECT_EQ (store().getUndoLabels()[0], "Edit clip automation");

    shell->performUndo();
    const auto back = clipLanes (905);
    ASSERT_EQ (back.size(), 1u);
    ASSERT_EQ (back[0].points.size(), 2u);
    EXPECT_DOUBLE_EQ (back[0].points[1].beatPosition, 2.0);
    EXPECT_NEAR (back[0].points[1].value, 0.8f, 1.0e-6f);
    // The count drops back to where it stood before the drag, so no intermediate move was left in
    // the history.
    EXPECT_EQ (store().getUndoCount(), undoBefore);

    // A second drag after the undo makes its own step again.
    c.mouseDown (VirodadTest::mouseEventOn (*lane, from, juce::ModifierKeys::leftButtonModifier));
    c.mouseDrag (VirodadTest::dragEventOn (*lane, from, to, juce::ModifierKeys::leftButtonModifier));
    c.mouseDrag (VirodadTest::dragEventOn (*lane, from, to + juce::Point<float> (4.0f, 0.0f),
                                           juce::ModifierKeys::leftButtonModifier));
    c.mouseUp (VirodadTest::dragEventOn (*lane, from, to));
    pumpMessages (10);
    // If this drag were merged into an earlier step, the count would stay at undoBefore.
    EXPECT_EQ (store().getUndoCount(), undoBefore + 1);
    EXPECT_GT (clipLanes (905)[0].points[1].beatPosition, 2.0);
}

// A row chosen after the window and its shell have gone does nothing.
TEST_F (AutomationPopupsShell, AChoiceAfterTheShellIsGoneIsIgnored)
{
    ASSERT_TRUE (loadProject());
    auto* popup = clickModeArrow();
    ASSERT_NE (popup, nullptr);
    // The window holds a plain pointer to the shell and must drop it before the shell is deleted.
    // The chooser lives in its own box on the desktop, so it outlives both steps and can still be
    // clicked.
    window->clearContentComponent();
    shell.reset();
    // The row's callback runs with no shell behind it: it has to notice that and still close the
    // box.
    click (*popup->getRow (3));
    EXPECT_TRUE (pumpMessagesUntil ([] { return openModePopup() == nullptr; })) << "the box still closes";
}

// The main command set's "Cycle Automation Mode" steps on from the file's Latch
// through Write, Read, Touch and back, each step one undo entry with its status
// text, the toolbar and the live writer following; undo steps back one mode.
TEST_F (AutomationPopupsShell, TheCycleCommandStepsToTheNextModeAsOneUndoStep)
{
    ASSERT_TRUE (loadProject());
    auto& writer = shell->getAutomationWriter();
    auto& button = shell->getToolbar().automationModeButton;
    ASSERT_EQ (store().getState().project.automationMode, 2);

    struct Case
    {
        int mode;
        const char* status;
    };
    // The file starts in mode 2, and each step adds one with a wrap after 3: 2 to 3, 0, 1 and back
    // to 2.
    for (const auto& c : {Case{3, "Automation mode: Write"}, Case{0, "Automation mode: Read"},
                          Case{1, "Automation mode: Touch"}, Case{2, "Automation mode: Latch"}})
    {
        SCOPED_TRACE (c.mode);
        const auto undoBefore = store().getUndoCount();
        ASSERT_TRUE (shell->getMainCommands().execute ("transport.cycleAutomationMode").succeeded);
        pumpMessagesUntil ([&] { return writer.getMode() == c.mode; });
        EXPECT_EQ (store().getState().project.automationMode, c.mode);
        EXPECT_EQ (writer.getMode(), c.mode);
        EXPECT_EQ (store().getUndoCount(), undoBefore + 1);
        EXPECT_EQ (store().getUndoLabels()[0], "Set automation mode");
        EXPECT_EQ (shell->getStatusLabel().getText(), c.status);
        // The button is lit in every mode except Read, which is 0.
        EXPECT_EQ (button.getToggleState(), c.mode != 0);
    }

    // The last step went from Touch to Latch, so one undo gives Touch, mode 1.
    shell->performUndo();
    pumpMessagesUntil ([&] { return writer.getMode() == 1; });
    EXPECT_EQ (store().getState().project.automationMode, 1);
    EXPECT_EQ (writer.getMode(), 1);
}

// A mode the shell is handed outside Read..Write reads as Read, however far out.
TEST_F (AutomationPopupsShell, AModeOutsideTheFourReadsAsRead)
{
    ASSERT_TRUE (loadProject());
    // 4 is the first value past Write and 7 lies further out. Clamping would turn both into 3, and
    // wrapping would turn 7 into 3, so each of these would fail the check for 0.
    for (const int mode : {7, 4, -1})
    {
        SCOPED_TRACE (mode);
        // Latch is set first so that the 0 found below comes from this round and not from the one
        // before.
        shell->setAutomationMode (2);
        shell->setAutomationMode (mode);
        EXPECT_EQ (store().getState().project.automationMode, 0);
        EXPECT_EQ (shell->getStatusLabel().getText(), "Automation mode: Read");
    }
}

// Moves made while playing in Latch are written when the state stops the
// transport (as a stop from elsewhere does), held up to the stop beat: into
// the lane the track already shows ("track:volume", not a new "volume"
// lane), and a controller lane's points hold their values; one "Write
// automation" step.
TEST_F (AutomationPopupsShell, APassEndedByAStoppedStateIsWrittenIntoTheTracksOwnLanes)
{
    ASSERT_TRUE (loadProject (prefixedLanesProject));
    auto& writer = shell->getAutomationWriter();
    ASSERT_EQ (writer.getMode(), 2);
    ASSERT_TRUE (static_cast<bool> (shell->executeControlCommand ("transport.start", {})["ok"]));
    // The command's reply comes before the engine is known to run, and a move made while it stands
    // still would not belong to a playing pass.
    ASSERT_TRUE (pumpMessagesUntil ([&] { return engine.playing.load(); }));

    // The move is recorded under the bare name although the project stores the lane as
    // "track:volume": matching the two spellings is part of the test.
    shell->recordParameterAutomation (0, "volume", 0.3f);
    // Controller 74 with value 76 belongs to the disabled, empty lane "instrument:midi:cc:74".
    // With the volume move this makes two open passes.
    shell->handleIncomingMidi (juce::MidiMessage::controllerEvent (1, 74, 76), "Keys");
    ASSERT_TRUE (pumpMessagesUntil ([&] { return writer.openPassCount() == 2; })) << writer.openPassCount();
    // The playhead goes on to beat 6 before the stop: Latch holds the last value up to it.
    ASSERT_TRUE (static_cast<bool> (
        shell->executeControlCommand ("transport.setPosition", juce::JSON::parse (R"({"positionBeats": 6})"))["ok"]));
    // Lets the new position take effect before the stop, since the pass is held to the playhead's
    // place at that moment.
    pumpMessages (5);

    VirodadStore::StopAction stop;
    // -1 is no beat on the timeline, so the point expected at beat 6 has to come from the playhead
    // and not from this action.
    stop.positionBeats = -1.0;
    stop.undo = VirodadStore::makeActionUndoInfo ("Stop", false, false);
    store().dispatch (stop);
    ASSERT_TRUE (pumpMessagesUntil ([&] { return ! engine.playing.load(); }));
    ASSERT_TRUE (pumpMessagesUntil ([&] { return writer.openPassCount() == 0; })) << "the stop ends both passes";
    EXPECT_EQ (store().getUndoLabels()[0], "Write automation");

    EXPECT_EQ (trackLane (0, "volume"), nullptr) << "no second volume lane";
    const auto* volume = trackLane (0, "track:volume");
    ASSERT_NE (volume, nullptr);
    const auto& written = *volume->points;
    EXPECT_TRUE (std::any_of (written.begin(), written.end(),
                              [] (const auto& p) { return std::abs (p.value - 0.3f) < 1.0e-4f; }));
    // Beat and value are checked on the same point: the file's own points are at beats 0 and 8, so
    // a point at 6 with 0.3 was written by the pass.
    EXPECT_TRUE (std::any_of (written.begin(), written.end(), [] (const auto& p) {
        return std::abs (p.beatPosition - 6.0) < 1.0e-3 && std::abs (p.value - 0.3f) < 1.0e-4f;
    })) << "held to the stop beat";
    const auto* cc = trackLane (0, "instrument:midi:cc:74");
    ASSERT_NE (cc, nullptr);
    ASSERT_FALSE (cc->points->empty());
    // Hold points keep each value until the next one, where a sloped line would send controller
    // values that were not played.
    for (const auto& p : *cc->points)
        EXPECT_EQ (p.shape, VirodadStore::AutomationPointState::holdShape) << p.beatPosition;
    // The lane was disabled in the file, so writing into it has switched it on.
    EXPECT_TRUE (cc->enabled);
}

// An offline render started while playing stops the engine without a stop
// of the shell's own: the Latch pass still holds its value up to where the
// playhead was, one row per render the user can start.
TEST_F (AutomationPopupsShell, APassEndedByAnOfflineRenderIsHeldToTheStopBeat)
{
    // start sets off the render and done tells when its result shows: a frozen track, a third
    // track or an open dialog. Both capture the fixture by reference and run within the loop
    // below.
    struct Row
    {
        const char* what;
        std::function<void()> start;
        std::function<bool()> done;
    };
    const Row rows[] = {
        {"freeze", [&] { shell->freezeTracks ({1}); }, [&] { return store().getState().tracks[1].frozen; }},
        {"bounce to a new track", [&] { shell->bounceTrack (1, true); },
         [&] { return store().getState().tracks.size() == 3; }},
        {"export", [&] { ASSERT_TRUE (shell->getMainCommands().execute ("file.exportAudio").succeeded); },
         [&] { return ! DialogTest::openDialogs().empty(); }},
    };
    for (const auto& row : rows)
    {
        SCOPED_TRACE (row.what);
        // Loaded afresh for each row, because the one before leaves a frozen track or an
        // additional one and has already written into the volume lane.
        ASSERT_TRUE (loadProject (prefixedLanesProject));
        auto& writer = shell->getAutomationWriter();
        ASSERT_EQ (writer.getMode(), 2);
        ASSERT_TRUE (static_cast<bool> (shell->executeControlCommand ("transport.start", {})["ok"]));
        ASSERT_TRUE (pumpMessagesUntil ([&] { return engine.playing.load(); }));
        shell->recordParameterAutomation (0, "volume", 0.3f);
        ASSERT_EQ (writer.openPassCount(), 1u);
        ASSERT_TRUE (static_cast<bool> (shell->executeControlCommand (
            "transport.setPosition", juce::JSON::parse (R"({"positionBeats": 6})"))["ok"]));
        pumpMessages (5);

        row.start();
        // Both conditions are needed: the engine may have stopped before the pass is written, and
        // the lane is read right after this.
        ASSERT_TRUE (pumpMessagesUntil ([&] { return writer.openPassCount() == 0 && ! engine.playing.load(); }));
        const auto* volume = trackLane (0, "track:volume");
        ASSERT_NE (volume, nullptr);
        const auto& written = *volume->points;
        EXPECT_TRUE (std::any_of (written.begin(), written.end(), [] (const auto& p) {
            return std::abs (p.beatPosition - 6.0) < 1.0e-3 && std::abs (p.value - 0.3f) < 1.0e-4f;
        })) << "not held to the stop beat";
        // The render has to finish before the next row loads a project over it, so its end is
        // awaited with a longer limit.
        EXPECT_TRUE (pumpMessagesUntil (row.done, 20000)) << "the render did not start or end";
        DialogTest::closeAll();
        pumpMessages (20);
    }
}

// Two clips, the first one's track with its volume lane; Latch.
constexpr const char* twoClipsProject = R"({
  "version": 1, "projectTitle": "Two clips", "nextContentId": 990, "nextTrackId": 9100,
  "global": {"bpm": 100.0, "beatsPerBar": 4, "beatUnit": 4, "masterVolume": 1.0, "masterPan": 0.0,
             "automationMode": 2},
  "tracks": [
    {"trackId": 77, "index": 0, "type": 0, "name": "Pads", "volume": 0.8, "pan": 0.0,
     "automationLanes": [
       {"parameterId": "track:volume", "enabled": true,
        "points": [{"beatPosition": 0.0, "value": 0.5}, {"beatPosition": 16.0, "value": 0.9}]}],
     "contentIds": [931]},
    {"trackId": 9001, "index": 1, "type": 0, "name": "Lead", "volume": 0.7, "pan": 0.0,
     "internalInstrumentId": "durediv", "internalInstrumentState": {}, "contentIds": [905]}
  ],
  "contents": [
    {"id": 931, "trackIndex": 0, "type": 0, "name": "Hold", "startBeat": 8.0, "lengthBeats": 4.0,
     "notesData": [{"note": 60, "start": 0.0, "duration": 2.0, "velocity": 90}]},
    {"id": 905, "trackIndex": 1, "type": 0, "name": "Riff", "startBeat": 2.0, "lengthBeats": 4.0,
     "notesData": [{"note": 64, "start": 0.0, "duration": 1.0, "velocity": 100}]}
  ]
})";

// A loop drawn in the piano roll plays its clip; picking another clip in the
// arrangement stops it, and the Latch pass made meanwhile holds its value up
// to where the playhead was, as every other stop does.
TEST_F (AutomationPopupsShell, APassEndedByPickingAClipDuringAPianoRollLoopIsHeldToTheStopBeat)
{
    ASSERT_TRUE (loadProject (twoClipsProject));
    auto& writer = shell->getAutomationWriter();
    ASSERT_EQ (writer.getMode(), 2);
    // Sends a move, a press and a release through the window's peer, so the click takes the route
    // of a real one, including the choice of the component under it. The position comes from the
    // shell's anchor for that track and beat and is converted to window coordinates. An ASSERT
    // that fails in here returns from the lambda alone.
    const auto clickClip = [&] (int track, double beat) {
        juce::Rectangle<float> area;
        ASSERT_TRUE (shell->resolveUiAnchor ("clip/" + juce::String (track) + "/" + juce::String (beat) + "/body", area));
        const auto at = window->getLocalPoint (shell.get(), area.getCentre());
        auto* peer = window->getPeer();
        ASSERT_NE (peer, nullptr);
        for (auto mods : {juce::ModifierKeys(), juce::ModifierKeys (juce::ModifierKeys::leftButtonModifier), juce::ModifierKeys()})
        {
            // JUCE keeps the modifiers in one shared value, so it is set to match each event and
            // cleared afterwards; a button left down would affect later events.
            juce::ModifierKeys::currentModifiers = mods;
            peer->handleMouseEvent (juce::MouseInputSource::InputSourceType::mouse, at, mods,
                                    juce::MouseInputSource::defaultPressure, 0.0f, juce::Time::currentTimeMillis());
        }
        juce::ModifierKeys::currentModifiers = {};
        pumpMessages (5);
    };
    // The riff covers beats 2 to 6, so beat 3 lies within its body.
    clickClip (1, 3.0);
    ASSERT_TRUE (pumpMessagesUntil ([&] { return shell->getActiveContent() != nullptr && shell->getActiveContent()->uniqueId == 905; }))
        << "the riff was not picked";

    ASSERT_TRUE (static_cast<bool> (shell->executeControlCommand ("transport.start", {})["ok"]));
    ASSERT_TRUE (pumpMessagesUntil ([&] { return engine.playing.load(); }));
    auto& bar = shell->getPianoRoll().getLoopBar();
    bar.mouseDown (VirodadTest::mouseEventOn (bar, {160.0f, 10.0f}));
    bar.mouseDrag (VirodadTest::dragEventOn (bar, {160.0f, 10.0f}, {310.0f, 10.0f}));
    bar.mouseUp (VirodadTest::mouseEventOn (bar, {310.0f, 10.0f}));
    pumpMessages (5);
    // Confirms that the drag on the loop bar switched playback to the roll's loop; otherwise the
    // pick below would be testing an ordinary stop.
    ASSERT_EQ (engine.loopState.kind.load(), LoopStateManager::midiPreview) << "the roll's loop does not play";
    ASSERT_TRUE (engine.loopState.isPreviewMode());

    shell->recordParameterAutomation (0, "volume", 0.3f);
    ASSERT_EQ (writer.openPassCount(), 1u);
    // The loop plays on for a while before the pick.
    juce::AudioBuffer<float> buffer (2, 512);
    juce::MidiBuffer midi;
    // 60 blocks of 512 samples are 30720 samples, or 0.64 seconds at 48000. At 100 bpm that is
    // about 1.07 beats, enough to pass the 0.5 asked for below.
    for (int b = 0; b < 60; ++b)
    {
        buffer.clear();
        engine.processBlock (buffer, midi);
    }
    // Read before the pick, because stopping may move the playhead. The test runs no further
    // blocks in between, so this is the beat the pass should be held to.
    const double stopBeat = engine.getTempoMap().secondsToBeat ((double) engine.positionSamples.load() / 48000.0);
    ASSERT_GT (stopBeat, 0.5);

    // The other clip covers beats 8 to 12 on track 0, so beat 9 hits it and the active clip
    // changes.
    clickClip (0, 9.0);
    ASSERT_TRUE (pumpMessagesUntil ([&] { return writer.openPassCount() == 0 && ! engine.playing.load(); }))
        << "the pick did not stop the loop";
    const auto* volume = trackLane (0, "track:volume");
    ASSERT_NE (volume, nullptr);
    const auto& written = *volume->points;
    // The beat is matched to a thousandth and the value on the same point, which rules out the
    // file's points at beats 0 and 16.
    EXPECT_TRUE (std::any_of (written.begin(), written.end(), [&] (const auto& p) {
        return std::abs (p.beatPosition - stopBeat) < 1.0e-3 && std::abs (p.value - 0.3f) < 1.0e-4f;
    })) << "not held to the stop beat " << stopBeat;
}

// A freeze started while playing stops the engine around the state; the move
// made before it is still written and its lane plays again afterwards.
TEST_F (AutomationPopupsShell, AFreezeStartedWhilePlayingWritesTheOpenPass)
{
    ASSERT_TRUE (loadProject (prefixedLanesProject));
    auto& writer = shell->getAutomationWriter();
    ASSERT_TRUE (static_cast<bool> (shell->executeControlCommand ("transport.start", {})["ok"]));
    ASSERT_TRUE (pumpMessagesUntil ([&] { return engine.playing.load(); }));
    shell->recordParameterAutomation (0, "volume", 0.35f);
    ASSERT_EQ (writer.openPassCount(), 1u);

    // Track 1 is frozen while the open pass is on track 0, so the pass has to be written although
    // its own track is not rendered.
    shell->freezeTracks ({1});
    // The engine and the stored transport are stopped separately, and the test needs both to agree
    // before it looks at the pass.
    ASSERT_TRUE (pumpMessagesUntil ([&] { return ! engine.playing.load() && ! store().getState().transport.playing; }));
    EXPECT_TRUE (pumpMessagesUntil ([&] { return writer.openPassCount() == 0; })) << "the pass ends with the stop";
    const auto* volume = trackLane (0, "track:volume");
    ASSERT_NE (volume, nullptr);
    const auto& written = *volume->points;
    EXPECT_TRUE (std::any_of (written.begin(), written.end(),
                              [] (const auto& p) { return std::abs (p.value - 0.35f) < 1.0e-4f; }));
    // Waiting for the end also keeps the render from running on into TearDown.
    EXPECT_TRUE (pumpMessagesUntil ([&] { return store().getState().tracks[1].frozen; }, 20000)) << "the freeze ends";
}
