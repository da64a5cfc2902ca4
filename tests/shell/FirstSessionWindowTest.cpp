// A short first session in the main window, with a project written by hand:
// looking around (selecting, zooming) leaves the document unmodified, the
// stopped playhead stays in sight, the arrangement's rows and the routing
// graph's nodes are all on screen, and the work split is there again next time.

#include "ShellMaker.h"
#include "app/StartupOptions.h"
#include "editors/beats/BeatsGridGeometry.h"

#include "arrangement/headers/TrackInfoComponent.h"
#include "arrangement/tracklane/TrackLaneComponent.h"
#include "arrangement/view/TracksArrangementPanel.h"
#include "mixer/routing/RoutingGraphCanvas.h"
#include "mixer/routing/RoutingGraphPanel.h"
#include "mixer/routing/RoutingLayout.h"
#include "support/MessagePump.h"
#include "support/MouseEvents.h"
#include "shell/ShellMixer.h"
#include "shell/ops/CloudProjectWorkflow.h"
#include "rack/RackTabComponent.h"

#include <gtest/gtest.h>
#include <juce_audio_formats/juce_audio_formats.h>

namespace
{
using VirodadTest::pumpMessages;
using VirodadTest::pumpMessagesUntil;

// Ids and orders unlike the program's own: tracks 41, 57, 63 and 66, clips 901, 944 (linked to 901), 733 and 512.
constexpr const char* sessionJson = R"({
  "version": 1,
  "appVersion": "2.5.0.0",
  "projectTitle": "Evening Sketch",
  "global": {"bpm": 96.0, "beatsPerBar": 4, "beatUnit": 4, "masterVolume": 0.9, "masterPan": 0.0},
  "nextContentId": 1000,
  "nextTrackId": 70,
  "tracks": [
    {"trackId": 57, "index": 0, "type": 0, "name": "Keys", "volume": 0.7, "pan": -0.1,
     "internalInstrumentId": "synth", "effectOutputBusTargets": [0], "effectOutputBusSendLevels": [1.0],
     "contentIds": [901, 944]},
    {"trackId": 63, "index": 1, "type": 0, "name": "Low End", "volume": 0.6, "pan": 0.0,
     "internalInstrumentId": "sub", "effectOutputBusTargets": [0], "effectOutputBusSendLevels": [1.0],
     "contentIds": [733]},
    {"trackId": 41, "index": 2, "type": 0, "name": "Pad", "volume": 0.5, "pan": 0.2,
     "internalInstrumentId": "sub", "effectOutputBusTargets": [0], "effectOutputBusSendLevels": [1.0],
     "contentIds": []},
    {"trackId": 66, "index": 3, "type": 1, "name": "Field Recording", "volume": 0.6, "pan": 0.0,
     "effectOutputBusTargets": [0], "effectOutputBusSendLevels": [1.0], "contentIds": [512]}
  ],
  "contents": [
    {"id": 512, "trackIndex": 3, "type": 1, "name": "Birds", "startBeat": 2.0, "lengthBeats": 4.0,
     "lengthIsManual": true, "sampleFilePath": "project:birds.wav", "sampleRate": 44100.0,
     "sampleLengthSeconds": 2.5, "sampleGain": 1.0, "sampleLoaded": true},
    {"id": 733, "trackIndex": 1, "type": 0, "name": "Bass Riff", "startBeat": 8.0, "lengthBeats": 8.0,
     "lengthIsManual": true,
     "notesData": [{"note": 33, "start": 0.0, "duration": 2.0, "velocity": 100},
                   {"note": 36, "start": 4.0, "duration": 2.0, "velocity": 96}]},
    {"id": 901, "trackIndex": 0, "type": 0, "name": "Chords", "startBeat": 4.0, "lengthBeats": 8.0,
     "lengthIsManual": true,
     "notesData": [{"note": 60, "start": 0.0, "duration": 4.0, "velocity": 90},
                   {"note": 64, "start": 0.0, "duration": 4.0, "velocity": 90},
                   {"note": 67, "start": 4.0, "duration": 4.0, "velocity": 90}]},
    {"id": 944, "sourceContentId": 901, "trackIndex": 0, "type": 0, "name": "Chords", "startBeat": 16.0,
     "lengthBeats": 8.0, "lengthIsManual": true}
  ]
})";

// Depth-first search below the parent, which is not tested itself. A child is tested before its
// own subtree, and that whole subtree before the next sibling, so the first match in that order
// wins. Gives nullptr when nothing matches; the pointer found stays owned by the component tree.
template <typename T> T* findChild (juce::Component& parent)
{
    for (auto* child : parent.getChildren())
    {
        if (auto* found = dynamic_cast<T*> (child))
            return found;
        if (auto* deeper = findChild<T> (*child))
            return deeper;
    }
    return nullptr;
}

// Opens the hand-written session in a real window over one engine and device manager. Both are
// declared before the window, so they are destroyed after it and outlive every shell a test opens;
// a test may close the window and open another on the same engine.
class FirstSessionWindow : public VirodadTest::ShellHomeFixture
{
protected:
    HostAudioProcessor engine;
    juce::AudioDeviceManager devices;
    std::unique_ptr<juce::DocumentWindow> window;
    // Owned by the window through setContentOwned, never deleted here. It is null between
    // closeWindow and the next opening, and the helpers below that read it need an open window.
    AppShell* shell = nullptr;
    // The file the next shell is started with. Tests point it elsewhere before they reopen; an
    // empty File gives an empty path, which starts a new project.
    juce::File project;

    void SetUp() override
    {
        // Comes first, as the paths below are built from the fixture's home.
        ShellHomeFixture::SetUp();
        ThemePalette::resetToDefaultsForTesting();
        project = home.getChildFile ("Sketches").getChildFile ("Evening Sketch.kelv");
        // The folder has to exist before the text is written, since writing a file does not create
        // its parent.
        project.getParentDirectory().createDirectory();
        project.replaceWithText (sessionJson);
        // Clip 512 names its sample "project:birds.wav", so the recording lies beside the project
        // file, and it is there before the window loads the session.
        writeBirds (project.getSiblingFile ("birds.wav"));
        // A fatal failure in SetUp skips the test body, so no test runs on a half-opened window;
        // TearDown still runs.
        ASSERT_TRUE (openWindow());
    }

    void TearDown() override
    {
        // The reverse of SetUp: the shell goes before the base fixture takes down what it was
        // opened on.
        closeWindow();
        ShellHomeFixture::TearDown();
    }

    // Needs the previous window closed first. Returns true only once the store has both a file
    // path and at least one track, so it suits a saved project but not a new, empty one, which
    // would run into the timeout.
    bool openWindow (int width = 1600, int height = 1000)
    {
        window = std::make_unique<juce::DocumentWindow> ("Virodad", juce::Colours::black, 0, true);
        window->setUsingNativeTitleBar (false);
        window->setTitleBarHeight (0);
        // The unique_ptr is released because the window takes over ownership at setContentOwned.
        shell = VirodadTest::makeShell (engine, devices, true, Virodad::GpuStartupOverride::none, {},
                                        project.getFullPathName())
                    .release();
        // With false the window does not resize itself to the content; the shell takes its size
        // from setBounds below.
        window->setContentOwned (shell, false);
        window->setBounds (0, 0, width, height);
        window->setVisible (true);
        // The project arrives while messages run, so the state is polled rather than read straight
        // after the window is shown.
        return pumpMessagesUntil ([this] { return state().filePath.isNotEmpty() && !state().tracks.empty(); });
    }

    // May be called with no window open, as happens when a test has closed it already or SetUp
    // failed early. The order matters: menus, then the shell, then the window, and last the
    // messages they left behind.
    void closeWindow()
    {
        // Menus are separate top-level windows and would outlast the shell, so they go while the
        // components they were opened from still exist.
        juce::PopupMenu::dismissAllActiveMenus();
        if (window != nullptr)
            window->clearContentComponent();
        window.reset();
        shell = nullptr;
        // Lets messages queued during the closing run now, while the engine and the device manager
        // are still alive.
        pumpMessages (20);
    }

    // Two and a half seconds of a chirping sine, 44.1 kHz mono.
    static void writeBirds (const juce::File& file)
    {
        // 110250 samples are 2.5 s at 44100 Hz, the sampleLengthSeconds that the session gives for
        // clip 512.
        juce::AudioBuffer<float> audio (1, 110250);
        for (int i = 0; i < audio.getNumSamples(); ++i)
            audio.setSample (0, i, 0.3f * std::sin ((float) i * (0.05f + 0.02f * std::sin ((float) i * 0.0004f))));
        juce::WavAudioFormat wav;
        // The writer owns the stream. Its destruction at the end of the function completes the WAV
        // header, so the file is whole before the window reads it.
        std::unique_ptr<juce::AudioFormatWriter> writer (
            wav.createWriterFor (new juce::FileOutputStream (file), 44100.0, 1, 16, {}, 0));
        writer->writeFromAudioSampleBuffer (audio, 0, audio.getNumSamples());
    }

    // Asks the current shell on each call, so after a reopening it reads the new store and not the
    // old one.
    const VirodadStore::AppState& state() const { return shell->getStore().getState(); }
    TracksArrangementPanel& arrangement() { return shell->getArrangementPanel(); }
    bool titleMarksChanges() const { return window->getName().endsWith (" *"); }

    // Does nothing unless the environment variable names a folder, so ordinary runs write no
    // pictures.
    void screenshot (const juce::String& name)
    {
        if (const auto dir = juce::SystemStats::getEnvironmentVariable ("VIRODAD_SCREENSHOT_DIR", {}); dir.isNotEmpty())
        {
            const auto file = juce::File (dir).getChildFile (name + ".png");
            // A FileOutputStream appends to a file that exists, so an older picture of the same
            // name has to go first.
            file.deleteFile();
            juce::FileOutputStream out (file);
            juce::PNGImageFormat().writeImageToStream (shell->createComponentSnapshot (shell->getLocalBounds()), out);
        }
    }

    // A left click in the middle of a clip, on its lane.
    void clickClip (int track, const VirodadStore::ContentState& clip)
    {
        // The track is a row index, not a trackId: the chords are on row 0, whose trackId is 57.
        auto* lane = arrangement().getLane (track);
        ASSERT_NE (lane, nullptr);
        // Clip 901 starts at beat 4 and is 8 long, so the click lands on beat 8, times the pixels
        // per beat. The clip may refer into the store's state, which the press changes, so it is
        // read only before the press.
        const juce::Point<float> at ((float) ((clip.startBeat + clip.lengthBeats / 2.0) * lane->pixelsPerBeat),
                                     (float) lane->getHeight() / 2.0f);
        lane->mouseDown (VirodadTest::mouseEventOn (*lane, at, juce::ModifierKeys::leftButtonModifier));
        lane->mouseUp (VirodadTest::mouseEventOn (*lane, at));
        pumpMessages (20);
    }
};

// Selecting a clip and zooming change no document: the title gains no "*"
// and a save is not asked for; an edit still marks it.
TEST_F (FirstSessionWindow, SelectingAndZoomingLeaveTheProjectUnmodifiedAndAnEditMarksIt)
{
    pumpMessages (50);
    ASSERT_FALSE (state().isDirty) << "just opened";
    // File name and projectTitle are equal in this session, so this does not tell which of them
    // the title uses; TheWindowTitleNamesTheProjectFile separates the two.
    EXPECT_EQ (window->getName(), "Virodad - Evening Sketch");

    const auto* chords = state().findContent (901);
    ASSERT_NE (chords, nullptr);
    clickClip (0, *chords);
    // A fatal failure inside clickClip leaves only that helper. This assertion is what ends the
    // test when the click did not land, and without a selection the checks after it would prove
    // nothing.
    ASSERT_EQ (state().editorView.selectedContentIds, (std::vector<juce::int64>{901})) << "the click selected the clip";
    // Time for whatever follows a selection on later turns of the loop, which could also mark the
    // document.
    pumpMessages (50);
    EXPECT_FALSE (state().isDirty) << "selecting a clip";
    EXPECT_FALSE (titleMarksChanges()) << window->getName();

    const auto* riff = state().findContent (733);
    ASSERT_NE (riff, nullptr);
    clickClip (1, *riff);
    ASSERT_EQ (state().editorView.selectedContentIds, (std::vector<juce::int64>{733}));
    pumpMessages (50);
    EXPECT_FALSE (state().isDirty) << "selecting another clip";

    const auto* birds = state().findContent (512);
    ASSERT_NE (birds, nullptr);
    clickClip (3, *birds);
    ASSERT_EQ (state().editorView.selectedContentIds, (std::vector<juce::int64>{512}));
    pumpMessages (300); // the sample editor reads the file and draws it
    EXPECT_FALSE (state().isDirty) << "selecting an audio clip";
    EXPECT_FALSE (titleMarksChanges()) << window->getName();
    // The linked copy of the chords, which holds no notes of its own in the file.
    clickClip (0, *state().findContent (944));
    // The copy is selected under its own id, not that of its source 901.
    ASSERT_EQ (state().editorView.selectedContentIds, (std::vector<juce::int64>{944}));
    pumpMessages (100);
    EXPECT_FALSE (state().isDirty) << "selecting a linked clip";
    // Selects the bass riff again, because the delete key further down acts on the selection and
    // the test waits for 733 to vanish. The zoom in between must leave this selection alone.
    clickClip (1, *state().findContent (733));

    const double zoomBefore = arrangement().getPixelsPerBeat();
    auto& panel = arrangement();
    const auto centre = panel.getLocalBounds().getCentre().toFloat();
    // The braces zero every field; without them all but deltaY would hold indeterminate values.
    juce::MouseWheelDetails wheel{};
    wheel.deltaY = 0.5f;
    panel.mouseWheelMove (VirodadTest::mouseEventOn (panel, centre, juce::ModifierKeys::ctrlModifier), wheel);
    pumpMessages (50);
    // Fatal, since an unmodified document says nothing if the wheel did not zoom at all.
    ASSERT_NE (arrangement().getPixelsPerBeat(), zoomBefore) << "Ctrl+wheel zoomed";
    EXPECT_FALSE (state().isDirty) << "zooming";
    EXPECT_FALSE (titleMarksChanges()) << window->getName();

    // A real edit: the selected clip deleted by its key.
    arrangement().keyPressed (juce::KeyPress (juce::KeyPress::deleteKey));
    ASSERT_TRUE (pumpMessagesUntil ([this] { return state().findContent (733) == nullptr; }));
    EXPECT_TRUE (state().isDirty);
    // The title may follow the dirty flag on a later turn, so it is waited for and not read at
    // once.
    EXPECT_TRUE (pumpMessagesUntil ([this] { return titleMarksChanges(); })) << window->getName();
}

// Stopped, the lanes and the ruler still show where playback will start.
TEST_F (FirstSessionWindow, TheStoppedPlayheadStaysInTheLanesAndTheRuler)
{
    const double beat = 6.0;
    // Turns the beat into samples: with the tempo map at the session's 96 bpm, beat 6 is 3.75 s,
    // which at 44100 Hz is sample 165375. The jmax keeps a rate of 0, as before any device has
    // started, from turning every beat into position 0.
    engine.positionSamples.store ((int64_t) std::llround (engine.getTempoMap().beatToSeconds (beat)
                                                          * juce::jmax (1.0, engine.getEngineSampleRate())));
    engine.playing.store (false);
    auto* lane = arrangement().getLane (0);
    ASSERT_NE (lane, nullptr);
    // The lane picks the position up while messages run, hence the wait. Rounding to a whole
    // sample shifts the beat by about 0.00002 at 44100 Hz, far inside the tolerance.
    EXPECT_TRUE (pumpMessagesUntil ([&] { return std::abs (lane->getPlayheadBeat() - beat) < 1.0e-3; }, 2000))
        << lane->getPlayheadBeat();
    // Read once without waiting, so the ruler has to be up to date no later than the lane.
    EXPECT_NEAR (arrangement().getRulerPlayhead(), beat, 1.0e-3);
    screenshot ("first-session-stopped-playhead");
}

// Every row of the track list, the master row last, fits on screen in a
// window that has room for them, and the routing graph shows every track's node whole.
TEST_F (FirstSessionWindow, TheMasterRowAndEveryRoutingNodeAreShownWhole)
{
    pumpMessages (50);
    screenshot ("first-session-arrangement");
    auto& panel = arrangement();
    auto& lanes = panel.getLanesViewport();
    const auto& rows = panel.getRows();
    // Guards the test's own premise: with rows taller than the view, the master row could rightly
    // be scrolled out of sight.
    ASSERT_LT (rows.rowsTotalHeight(), lanes.getViewHeight()) << "four rows and the master fit this window";
    auto& master = panel.getMasterLane();
    // The row and the viewport have different parents, so they are compared in screen coordinates.
    const auto masterOnScreen = master.getScreenBounds();
    // Cut to the view height, so that a row hidden behind a horizontal scroll bar does not count
    // as shown.
    const auto lanesOnScreen = lanes.getScreenBounds().withHeight (lanes.getViewHeight());
    // Row -1 is the master row, here as in getHeader.
    EXPECT_EQ (master.getHeight(), rows.rowHeight (-1)) << "the master row is laid out whole";
    EXPECT_GE (masterOnScreen.getY(), lanesOnScreen.getY());
    EXPECT_LE (masterOnScreen.getBottom(), lanesOnScreen.getBottom())
        << masterOnScreen.toString() << " in " << lanesOnScreen.toString();

    shell->showRoutingView (true);
    pumpMessages (50);
    screenshot ("first-session-routing");
    auto* graph = findChild<RoutingGraphPanel> (*shell);
    ASSERT_NE (graph, nullptr);
    auto& canvas = graph->getCanvas();
    // The graph takes its snapshot of the project on a later turn of the loop.
    pumpMessagesUntil ([&] { return ! canvas.getSnapshot().nodes.empty(); }, 5000);
    const auto& layout = canvas.getLayout();
    // The header band covers the top of the canvas, so a node reaching under it is not shown
    // whole.
    const auto shown = canvas.getLocalBounds().toFloat().withTrimmedTop ((float) Virodad::RoutingGraph::headerBandHeight);
    // Takes a rectangle from layout to canvas coordinates. The transform is asked for on each
    // call, so the same lambda holds for the new view after the splitter has moved.
    const auto onCanvas = [&] (juce::Rectangle<int> r) { return r.toFloat().transformedBy (canvas.viewTransform()); };
    int tracks = 0;
    for (const auto& node : canvas.getSnapshot().nodes)
    {
        const auto bounds = onCanvas (Virodad::RoutingGraph::layoutBoundsOf (layout, node.id));
        tracks += node.kind == Virodad::RoutingGraph::NodeKind::track ? 1 : 0;
        EXPECT_TRUE (shown.contains (bounds)) << node.label << ": " << bounds.toString() << " in " << shown.toString();
    }
    // The session's four tracks; nodes of other kinds are not counted. An empty snapshot, over
    // which the loop checks nothing, fails here.
    EXPECT_EQ (tracks, 4);
    EXPECT_TRUE (shown.contains (onCanvas (layout.addTrackButton))) << "the add-track button";

    // A lower split: the graph still shows whole.
    auto& splitter = shell->getHorizontalSplitter();
    // The middle of the bar in screen coordinates. Dragging to 90 px less moves it up and leaves
    // less height above it.
    const int y = splitter.getScreenY() + splitter.getHeight() / 2;
    splitter.beginDrag (y, true);
    splitter.dragTo (y - 90);
    splitter.endDrag();
    pumpMessages (50);
    screenshot ("first-session-routing-lower");
    // Taken afresh, since the earlier rectangle is a copy of the bounds before the drag.
    const auto lower = canvas.getLocalBounds().toFloat().withTrimmedTop ((float) Virodad::RoutingGraph::headerBandHeight);
    for (const auto& node : canvas.getSnapshot().nodes)
    {
        const auto bounds = onCanvas (Virodad::RoutingGraph::layoutBoundsOf (layout, node.id));
        EXPECT_TRUE (lower.contains (bounds)) << node.label << ": " << bounds.toString() << " in " << lower.toString();
    }
}

// A collapsed master row (a new project starts so, and a file may say so)
// shows the collapsed header, every control inside its 20 px; a double click
// on it expands it at once, with the full header.
TEST_F (FirstSessionWindow, ACollapsedMasterRowShowsItsHeaderWholeAndOpensOnADoubleClick)
{
    // Returns an empty string when every visible direct child lies inside the header, otherwise
    // the name and bounds of the first that does not, so that a failed comparison prints the
    // culprit. Hidden children are skipped.
    const auto everyShownChildInside = [] (TrackInfoComponent& header)
    {
        for (auto* child : header.getChildren())
            if (child->isVisible() && ! header.getLocalBounds().contains (child->getBounds()))
                return child->getName() + " at " + child->getBounds().toString() + " in "
                       + header.getLocalBounds().toString();
        return juce::String();
    };
    struct Case
    {
        const char* name;
        bool fromFile;
    };
    // The file case has to run first: the other one empties the project path that the file case
    // writes to.
    for (const auto& c : {Case{"a file whose master row is collapsed", true}, Case{"a new project", false}})
    {
        SCOPED_TRACE (c.name);
        closeWindow();
        if (c.fromFile)
            project.replaceWithText (juce::String (sessionJson).replaceFirstOccurrenceOf (
                "\"masterPan\": 0.0}", "\"masterPan\": 0.0, \"masterCollapsed\": true}"));
        else
            project = juce::File();
        // Built here and not by openWindow, whose wait for a file path would never end well for a
        // new project.
        window = std::make_unique<juce::DocumentWindow> ("Virodad", juce::Colours::black, 0, true);
        window->setUsingNativeTitleBar (false);
        window->setTitleBarHeight (0);
        shell = VirodadTest::makeShell (engine, devices, true, Virodad::GpuStartupOverride::none, {},
                                        project.getFullPathName())
                    .release();
        window->setContentOwned (shell, false);
        window->setBounds (0, 0, 1400, 1200);
        window->setVisible (true);
        // For a new project the condition holds at once, and the pumping after it is what gives
        // the shell time to settle.
        ASSERT_TRUE (pumpMessagesUntil ([&] { return ! c.fromFile || state().filePath.isNotEmpty(); }));
        pumpMessages (50);
        // Both cases must start collapsed, or the double click below would not be tested as an
        // expansion.
        ASSERT_TRUE (state().project.masterCollapsed);
        screenshot (juce::String ("master-collapsed-") + (c.fromFile ? "file" : "new"));

        auto& panel = arrangement();
        auto* header = panel.getHeader (-1);
        ASSERT_NE (header, nullptr);
        EXPECT_EQ (header->getHeight(), 20);
        EXPECT_EQ (panel.getMasterLane().getHeight(), 20);
        EXPECT_TRUE (header->isCollapsed()) << "the header is laid out as the row is";
        EXPECT_EQ (everyShownChildInside (*header), juce::String());

        // Height 10 is the middle of the 20 px row. The events go straight to the header's
        // handlers, without a hit test over its children.
        const juce::Point<float> empty ((float) header->getWidth() - 60.0f, 10.0f);
        // A press and release come before the double click, so a header that toggled on both would
        // end up collapsed again and fail.
        header->mouseDown (VirodadTest::mouseEventOn (*header, empty, juce::ModifierKeys::leftButtonModifier));
        header->mouseUp (VirodadTest::mouseEventOn (*header, empty));
        header->mouseDoubleClick (VirodadTest::mouseEventOn (*header, empty, juce::ModifierKeys::leftButtonModifier, 2));
        pumpMessages (20);
        EXPECT_FALSE (state().project.masterCollapsed) << "one double click expands the master row";
        // Reads the same header object as before, so the expansion must lay it out anew and not
        // replace it.
        EXPECT_FALSE (header->isCollapsed());
        EXPECT_EQ (header->getHeight(), 45);
        EXPECT_EQ (everyShownChildInside (*header), juce::String());
        screenshot (juce::String ("master-expanded-") + (c.fromFile ? "file" : "new"));
    }
}

// The split between the arrangement and the bottom panel, dragged by the
// user, is the split of the next start.
TEST_F (FirstSessionWindow, TheDraggedWorkSplitIsThereAgainAfterARestart)
{
    pumpMessages (50);
    auto& splitter = shell->getHorizontalSplitter();
    const int before = shell->getArrangementPanel().getHeight();
    const int y = splitter.getScreenY() + splitter.getHeight() / 2;
    splitter.beginDrag (y, true);
    splitter.dragTo (y + 120);
    splitter.endDrag();
    pumpMessages (20);
    // The height really reached is kept, not before + 120: the drag may be 2 px off, while the
    // comparison after the restart is exact.
    const int dragged = shell->getArrangementPanel().getHeight();
    ASSERT_NEAR (dragged, before + 120, 2) << "the drag moved the split";

    closeWindow();
    // As the program starts: the window at its first size, then at the remembered one before any message runs.
    window = std::make_unique<juce::DocumentWindow> ("Virodad", juce::Colours::black, 0, true);
    window->setUsingNativeTitleBar (false);
    window->setTitleBarHeight (0);
    shell = VirodadTest::makeShell (engine, devices, true, Virodad::GpuStartupOverride::none, {}, project.getFullPathName())
                .release();
    window->setContentOwned (shell, false);
    window->setBounds (0, 0, 1280, 800);
    window->setVisible (true);
    // No messages run between the two sizes. A split fitted to the 800 px window and kept from
    // there would miss the height dragged at 1000 px.
    window->setBounds (0, 0, 1600, 1000);
    ASSERT_TRUE (pumpMessagesUntil ([this] { return state().filePath.isNotEmpty(); }));
    pumpMessages (100);
    EXPECT_EQ (shell->getArrangementPanel().getHeight(), dragged);
}

// The window is named after the project file, whatever title the project's
// own information gives; a cloud project by its cloud name.
TEST_F (FirstSessionWindow, TheWindowTitleNamesTheProjectFile)
{
    closeWindow();
    // A sibling file, so that "project:birds.wav" is still found beside it.
    project = project.getSiblingFile ("Night Walk.kelv");
    project.replaceWithText (sessionJson); // its "projectTitle" is still "Evening Sketch"
    ASSERT_TRUE (openWindow());
    EXPECT_TRUE (pumpMessagesUntil ([this] { return window->getName() == "Virodad - Night Walk"; })) << window->getName();

    // A cloud project goes by its cloud name, an unnamed one as "Untitled".
    auto& cloud = shell->cloudProjects();
    // The fields are set directly with no notification, so the title is waited for. The cloud name
    // wins although Night Walk.kelv is still the open file.
    cloud.cloudProjectId = "p-9";
    cloud.cloudProjectTitle = "Harbour Lights";
    EXPECT_TRUE (pumpMessagesUntil ([this] { return window->getName() == "Virodad - Cloud: Harbour Lights"; }))
        << window->getName();
    cloud.cloudProjectTitle = {};
    EXPECT_TRUE (pumpMessagesUntil ([this] { return window->getName() == "Virodad - Cloud: Untitled"; }))
        << window->getName();
    // Cleared so that TearDown does not close the shell as a cloud project.
    cloud.cloudProjectId = {};
}
} // namespace
