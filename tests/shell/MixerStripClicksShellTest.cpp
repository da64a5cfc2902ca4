// The mixer's strips in the running window, clicked as a user clicks them:
// the audio-input field opens the track's input menu, an insert slot brings
// the Rack tab with that track's chain, the master strip tells remote
// clients that no track has the focus, the mixer's add-track key opens the
// add-track dialog, the arrow keys step the selection, a fader moved
// while automation records reaches the recorder, the button tips name
// the keys of their commands and the master's monitoring warning opens
// Audio Settings.

#include "support/WatchedChild.h"
#include "shell/ShellTabStrip.h"
#include "mixer/panel/MixerPanel.h"
#include "arrangement/headers/TrackInfoComponent.h"
#include "arrangement/view/TracksArrangementPanel.h"
#include "store/actions/TrackActions.h"
#include "remote/server/TlsCredentials.h"
#include "shell/ProjectWindowFixture.h"
#include "shell/MainToolbar.h"
#include "shell/ops/AutomationRecording.h"
#include "widgets/CommandSet.h"
#include "widgets/DialogTestWindows.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

namespace
{
using VirodadTest::pumpMessages;
using VirodadTest::pumpMessagesUntil;

// Ids and order unlike the program's own: the audio track comes second and
// records from the first device input alone.
constexpr const char* project = R"({
  "version": 1, "projectTitle": "Strips", "global": {"bpm": 100.0, "beatsPerBar": 4, "beatUnit": 4},
  "nextContentId": 40, "nextTrackId": 120,
  "tracks": [
    {"trackId": 93, "index": 0, "type": 0, "name": "Keys", "internalInstrumentId": "sub",
     "effectOutputBusTargets": [0], "effectOutputBusSendLevels": [1.0], "contentIds": []},
    {"trackId": 57, "index": 1, "type": 1, "name": "Voice", "audioInputChannelIndex": 0, "audioInputStereo": false,
     "effects": [{"uid": "fx-a", "isInternal": true, "internalPluginId": "bitcrusher", "name": "Bitcrusher"}],
     "effectOutputBusTargets": [0], "effectOutputBusSendLevels": [1.0], "contentIds": []}],
  "contents": []
})";

class MixerStripClicks : public VirodadTest::ProjectWindowFixture
{
protected:
    MixerPanel* mixer = nullptr;

    void SetUp() override {}
    void TearDown() override
    {
        DialogTest::closeAll();
        ProjectWindowFixture::TearDown();
    }

    void openMixer (int width = 1600, const juce::String& json = project)
    {
        ASSERT_TRUE (openWindow (json, true, width));
        ASSERT_TRUE (shell->selectBottomTabByName ("Mixer"));
        ASSERT_TRUE (pumpMessagesUntil ([this] {
            mixer = find<MixerPanel>();
            return mixer != nullptr && mixer->channels().size() == 3;
        }));
        pumpMessages (20);
    }
    // A strip of the track canvas (0 Keys, 1 Voice) and the master strip.
    Virodad::Mixer::StripLayout strip (int index) { return mixer->getStripsCanvas().layoutFor (index); }
    Virodad::Mixer::StripLayout masterStrip() { return mixer->getMasterCanvas().layoutFor (0); }
    void clickIn (juce::Component& canvas, juce::Rectangle<int> area)
    {
        ASSERT_FALSE (area.isEmpty());
        clickAt (canvas, area.getCentre().toFloat());
    }
};

TEST_F (MixerStripClicks, TheAudioInputFieldShowsTheTracksInputAndOpensItsMenu)
{
    openMixer();
    const auto& voice = mixer->channels()[1];
    ASSERT_EQ (voice.name, "Voice");
    EXPECT_EQ (voice.inputLabel, "In 1") << "the track's own input, not a placeholder";

    clickIn (mixer->getStripsCanvas(), strip (1).audioInput);
    ASSERT_TRUE (pumpMessagesUntil ([] { return openMenuItem ("Auto") != nullptr; }, 3000)) << "no input menu";
    const auto texts = openMenuTexts();
    EXPECT_TRUE (texts.contains ("Stereo") && texts.contains ("Mono")) << texts.joinIntoString ("|");
    ASSERT_TRUE (chooseOpenMenuItem ("Auto")); // the stereo section's, first
    const auto& track = shell->getStore().getState().tracks[1];
    EXPECT_TRUE (track.audioInputStereo);
    EXPECT_EQ (track.audioInputChannelIndex, -1);
    ASSERT_TRUE (pumpMessagesUntil ([this] { return mixer->channels()[1].inputLabel == "Auto"; }, 3000));
}

// After the master was chosen, a click on the audio track's insert brings the
// Rack tab showing that track's chain.
TEST_F (MixerStripClicks, AnInsertSlotBringsTheRackTabWithItsTracksChain)
{
    openMixer();
    clickIn (mixer->getMasterCanvas(), masterStrip().name);
    ASSERT_TRUE (shell->rackPresenterFlag());
    const auto slots = strip (1).insertSlots;
    ASSERT_FALSE (slots.empty());
    ASSERT_EQ (slots.front().slotIndex, 0);
    // The press brings the Rack tab; the release lands on what then lies under the pointer.
    auto& canvas = mixer->getStripsCanvas();
    const auto at = slots.front().bounds.getCentre().toFloat();
    const auto inShell = shell->getLocalPoint (&canvas, at);
    press (canvas, at);
    release (*shell, inShell);
    ASSERT_TRUE (pumpMessagesUntil ([this] { return shell->getCurrentBottomTabName() == "Rack"; }, 3000))
        << shell->getCurrentBottomTabName();
    EXPECT_FALSE (shell->rackPresenterFlag()) << "the track's chain, not the master's";
    EXPECT_EQ (shell->getCurrentTrackIndex(), 1);
    EXPECT_EQ (engine.currentTrackIndex, 1);
    screenshot ("mixer_insert_opens_rack");
}

// Picking the master strip makes the master the arrangement's selected row
// too; picking a track strip hands the mark back to that track.
TEST_F (MixerStripClicks, TheArrangementMarksTheMasterRowWhileTheMasterIsPicked)
{
    openMixer();
    auto& panel = shell->getArrangementPanel();
    auto* master = panel.getHeader (-1);
    ASSERT_NE (master, nullptr);
    const auto marks = [&]
    {
        juce::String out = master->selected ? "M" : "-";
        for (int t = 0; t < 2; ++t)
            out << (panel.getHeader (t)->selected ? juce::String (t) : juce::String ("-"));
        return out;
    };
    clickIn (mixer->getStripsCanvas(), strip (1).name);
    ASSERT_TRUE (pumpMessagesUntil ([&] { return marks() == "--1"; }, 3000)) << marks();

    pumpMessages (30); // not a double click
    clickIn (mixer->getMasterCanvas(), masterStrip().name);
    ASSERT_TRUE (pumpMessagesUntil ([this] { return shell->rackPresenterFlag(); }, 3000)) << marks();
    EXPECT_TRUE (pumpMessagesUntil ([&] { return marks() == "M--"; }, 3000)) << marks();

    pumpMessages (30);
    clickIn (mixer->getStripsCanvas(), strip (0).name);
    EXPECT_TRUE (pumpMessagesUntil ([&] { return marks() == "-0-"; }, 3000)) << marks();
}

// The mixer's add-track key (a strip has the keyboard focus) opens the dialog
// instead of ending the program.
TEST_F (MixerStripClicks, TheMixersAddTrackKeyOpensTheAddTrackDialog)
{
    openMixer();
    clickIn (mixer->getStripsCanvas(), strip (0).name);
    ASSERT_TRUE (pumpMessagesUntil ([this] { return shell->getCurrentTrackIndex() == 0; }, 3000));
    mixer->grabKeyboardFocus();
    key ('t', juce::ModifierKeys::commandModifier);
    EXPECT_TRUE (pumpMessagesUntil ([] {
        for (auto* w : DialogTest::openDialogs())
            if (w->getName() == "Add Track")
                return true;
        return false;
    }, 3000));
}

// A client subscribed to "track.focus" hears that no track has the focus each
// time the master strip is picked, also when the pick changes nothing stored.
TEST_F (MixerStripClicks, PickingTheMasterStripTellsSubscribedClientsNoTrackHasTheFocus)
{
    juce::ChildProcess probe;
    if (! probe.start ({"/usr/bin/python3", "-c", "import websockets"}) || ! probe.waitForProcessToFinish (10000)
        || probe.getExitCode() != 0)
        GTEST_SKIP() << "python3-websockets is not installed";
    controlPort = 20000 + (int) (juce::Time::getMillisecondCounter() % 20000);
    openMixer();
    const auto port = shell->getControlServerPort();
    ASSERT_GE (port, controlPort);
    const auto folder = Virodad::settingsFile().getParentDirectory();
    ASSERT_TRUE (Virodad::loadOrCreateTlsCredentials (folder, Virodad::currentLocalAddresses(), [] (const juce::String&) {})
                     .isValid());
    const auto script = juce::File (VIRODAD_SOURCE_DIR).getChildFile ("tests/shell/master_focus_client.py");
    VirodadTest::WatchedChild client;
    ASSERT_TRUE (client.start ({"/usr/bin/python3", script.getFullPathName(), juce::String (port),
                                folder.getChildFile ("control-cert.pem").getFullPathName()},
                               juce::ChildProcess::wantStdOut | juce::ChildProcess::wantStdErr));
    // A pick every half second until the client has heard it; its
    // subscription may come after the first few.
    const auto started = juce::Time::getMillisecondCounter();
    while (client.isRunning() && juce::Time::getMillisecondCounter() - started < 30000)
    {
        clickIn (mixer->getMasterCanvas(), masterStrip().name);
        pumpMessagesUntil ([&] { return ! client.isRunning(); }, 500);
    }
    if (client.isRunning())
        client.kill();
    const auto output = client.readAllProcessOutput();
    EXPECT_TRUE (output.contains ("heard the master focus twice")) << output;
    EXPECT_EQ (client.getExitCode(), 0u) << output;
}

// Left and Right in the Mixer tab step the selection over the strips to the master and back.
TEST_F (MixerStripClicks, ArrowKeysStepTheSelectionThroughTheStripsAndTheMaster)
{
    openMixer();
    clickIn (mixer->getStripsCanvas(), strip (0).name);
    ASSERT_TRUE (pumpMessagesUntil ([this] { return shell->getStore().getState().editorView.selectedTrackIndices == std::vector<int> {0}; }, 3000));
    const auto selected = [this] { return shell->getStore().getState().editorView.selectedTrackIndices; };
    EXPECT_TRUE (key (juce::KeyPress::rightKey));
    EXPECT_EQ (selected(), std::vector<int> {1});
    EXPECT_TRUE (key (juce::KeyPress::rightKey));
    EXPECT_TRUE (mixer->masterSelected);
    EXPECT_TRUE (shell->rackPresenterFlag()) << "the master is what the rack shows";
    EXPECT_FALSE (key (juce::KeyPress::rightKey)) << "nothing after the master";
    EXPECT_TRUE (key (juce::KeyPress::leftKey));
    EXPECT_FALSE (mixer->masterSelected);
    EXPECT_EQ (selected(), std::vector<int> {1});
}

// With the Mixer tab shown but the keys elsewhere (the window itself), Left
// and Right leave the mixer's selection alone; a click back in it gives them back.
TEST_F (MixerStripClicks, ArrowKeysStepTheMixerOnlyWhileItHasTheKeys)
{
    openMixer();
    clickIn (mixer->getStripsCanvas(), strip (0).name);
    const auto selected = [this] { return shell->getStore().getState().editorView.selectedTrackIndices; };
    ASSERT_TRUE (pumpMessagesUntil ([&] { return selected() == std::vector<int> {0}; }, 3000));
    shell->grabKeyboardFocus();
    pumpMessages (5);
    ASSERT_FALSE (shell->getBottomTabs().hasKeyboardFocus (true));
    key (juce::KeyPress::rightKey);
    EXPECT_EQ (selected(), std::vector<int> {0}) << "the mixer stepped without the keys";
    EXPECT_FALSE (mixer->masterSelected);
    clickIn (mixer->getStripsCanvas(), strip (0).name);
    EXPECT_TRUE (key (juce::KeyPress::rightKey));
    EXPECT_EQ (selected(), std::vector<int> {1});
}

// Automation armed and the transport recording: dragging a strip's fader
// records its volume (the gain the store now holds, on the lane's 0..1 scale).
TEST_F (MixerStripClicks, AFaderDraggedWhileAutomationRecordsReachesTheRecorder)
{
    engine.prepareToPlay (48000.0, 512);
    openMixer();
    shell->getStore().dispatch (VirodadStore::SetAutomationModeAction{1, VirodadStore::makeActionUndoInfo ("Automation mode", false, false)});
    ASSERT_EQ (shell->getStore().getState().project.automationMode, 1);
    engine.recording.store (true);
    auto& canvas = mixer->getStripsCanvas();
    const auto fader = strip (0).fader;
    ASSERT_FALSE (fader.isEmpty());
    const auto from = fader.getCentre().toFloat();
    press (canvas, from);
    for (int step = 1; step <= 5; ++step)
        dragTo (canvas, from + juce::Point<float> (0.0f, 8.0f * (float) step));
    release (canvas, from + juce::Point<float> (0.0f, 40.0f));
    pumpMessages (10);
    engine.recording.store (false);
    const auto& entries = shell->getAutomationRecordBuffer().getEntries();
    const auto volume = entries.find ({0, juce::String ("volume")});
    ASSERT_NE (volume, entries.end()) << entries.size() << " lanes recorded";
    ASSERT_FALSE (volume->second.empty());
    EXPECT_GE (volume->second.front().beatPosition, 0.0);
    EXPECT_NEAR (volume->second.back().value, shell->getStore().getState().tracks[0].volume * 0.5f, 0.01);
    EXPECT_LT (shell->getStore().getState().tracks[0].volume, 1.0f) << "the drag lowered the fader";
    EXPECT_EQ (entries.count ({1, juce::String ("volume")}), 0u);
    shell->clearParameterAutomationBuffer();
}
// Automation in "Write" and the song playing without a take: a fader dragged
// at beat 4 and left, then a stop at beat 6, leaves the volume lane with points
// from the play start to the stop, one undo step.
TEST_F (MixerStripClicks, AFaderDraggedWhilePlayingWritesTheLaneAtTheStop)
{
    engine.prepareToPlay (48000.0, 512);
    openMixer();
    shell->getStore().dispatch (VirodadStore::SetAutomationModeAction{3, VirodadStore::makeActionUndoInfo ("Automation mode", false, false)});
    pumpMessages (5);
    const auto secondsPerBeat = 60.0 / 100.0;
    const auto atBeat = [&] (double beat) { engine.positionSamples.store ((int64_t) std::llround (beat * secondsPerBeat * 48000.0)); };
    atBeat (1.0);
    shell->startPlayback ("test");
    ASSERT_TRUE (pumpMessagesUntil ([&] { return engine.playing.load() && shell->getStore().getState().transport.playing; }));
    ASSERT_FALSE (engine.recording.load());
    atBeat (4.0);
    auto& canvas = mixer->getStripsCanvas();
    const auto from = strip (0).fader.getCentre().toFloat();
    press (canvas, from);
    for (int step = 1; step <= 5; ++step)
        dragTo (canvas, from + juce::Point<float> (0.0f, 8.0f * (float) step));
    release (canvas, from + juce::Point<float> (0.0f, 40.0f));
    pumpMessages (10);
    const float written = shell->getStore().getState().tracks[0].volume * 0.5f;
    ASSERT_LT (written, 0.5f) << "the drag lowered the fader";
    atBeat (6.0);
    shell->stopPlayback();
    ASSERT_TRUE (pumpMessagesUntil ([&] { return !engine.playing.load() && !shell->getStore().getState().transport.playing; }));

    const auto& lanes = shell->getStore().getState().tracks[0].automationLanes;
    const auto lane = std::find_if (lanes.begin(), lanes.end(), [] (const auto& l) { return l.parameterId == "volume"; });
    ASSERT_NE (lane, lanes.end()) << "no volume lane written";
    EXPECT_TRUE (lane->enabled);
    ASSERT_GE (lane->points->size(), 2u);
    EXPECT_NEAR (lane->points->front().beatPosition, 4.0, 1.0e-6);
    EXPECT_NEAR (lane->points->back().beatPosition, 6.0, 1.0e-6) << "the last value is held to the stop";
    EXPECT_NEAR (lane->points->back().value, written, 0.01);
    EXPECT_TRUE (shell->getStore().getUndoLabels().contains ("Write automation"));
    EXPECT_TRUE (shell->getAutomationRecordBuffer().isEmpty()) << "no take was recording";
    EXPECT_EQ (shell->getAutomationWriter().openPassCount(), 0u);
}

// In "Latch" the last value holds to where the song stopped, also when the
// song plays out by itself and the transport returns to where it started.
TEST_F (MixerStripClicks, ALatchedFaderHoldsToWhereTheSongEndedByItself)
{
    engine.prepareToPlay (48000.0, 512);
    openMixer();
    shell->getStore().dispatch (VirodadStore::SetAutomationModeAction{2, VirodadStore::makeActionUndoInfo ("Automation mode", false, false)});
    pumpMessages (5);
    const auto atBeat = [&] (double beat) { engine.positionSamples.store ((int64_t) std::llround (beat * 0.6 * 48000.0)); };
    atBeat (1.0);
    shell->startPlayback ("test");
    ASSERT_TRUE (pumpMessagesUntil ([&] { return engine.playing.load() && shell->getStore().getState().transport.playing; }));
    atBeat (4.0);
    auto& canvas = mixer->getStripsCanvas();
    const auto from = strip (0).fader.getCentre().toFloat();
    press (canvas, from);
    dragTo (canvas, from + juce::Point<float> (0.0f, 20.0f));
    release (canvas, from + juce::Point<float> (0.0f, 20.0f));
    pumpMessages (10);
    ASSERT_EQ (shell->getAutomationWriter().openPassCount(), 1u);
    // As the render does at the song's end.
    atBeat (9.0);
    engine.playing.store (false);
    engine.stoppedAtEnd.store (true);
    ASSERT_TRUE (pumpMessagesUntil ([&] { return !shell->getStore().getState().transport.playing; }, 3000));
    pumpMessages (10);

    const auto& lanes = shell->getStore().getState().tracks[0].automationLanes;
    const auto lane = std::find_if (lanes.begin(), lanes.end(), [] (const auto& l) { return l.parameterId == "volume"; });
    ASSERT_NE (lane, lanes.end()) << "no volume lane written";
    ASSERT_FALSE (lane->points->empty());
    EXPECT_NEAR (lane->points->back().beatPosition, 9.0, 1.0e-6) << "the last value is held to the song's end";
}

// In "Touch" the master volume knob turned while the song plays and then let
// go ends its pass by itself once idle: the master lane gets the moves, the
// write mask is lifted, and the playhead moving on adds no held point.
TEST_F (MixerStripClicks, TheMasterKnobInTouchEndsItsPassWhenLetGo)
{
    engine.prepareToPlay (48000.0, 512);
    openMixer();
    shell->getStore().dispatch (VirodadStore::SetAutomationModeAction{1, VirodadStore::makeActionUndoInfo ("Automation mode", false, false)});
    pumpMessages (5);
    const auto atBeat = [&] (double beat) { engine.positionSamples.store ((int64_t) std::llround (beat * 0.6 * 48000.0)); };
    shell->startPlayback ("test");
    ASSERT_TRUE (pumpMessagesUntil ([&] { return engine.playing.load() && shell->getStore().getState().transport.playing; }));
    auto& knob = shell->getToolbar().masterVolumeKnob;
    knob.onDragStart();
    const double beats[] = {2.0, 2.5, 3.0};
    const double values[] = {0.9, 0.6, 0.3};
    for (int i = 0; i < 3; ++i)
    {
        atBeat (beats[i]);
        knob.setValue (values[i], juce::sendNotificationSync);
    }
    knob.onDragEnd();
    ASSERT_EQ (shell->getAutomationWriter().openPassCount(), 1u);
    atBeat (7.0);
    ASSERT_TRUE (pumpMessagesUntil ([&] { return shell->getAutomationWriter().openPassCount() == 0; }, 3000))
        << "the pass stayed open after the knob was let go";
    EXPECT_TRUE (engine.playing.load());

    const auto& lanes = shell->getStore().getState().project.masterAutomationLanes;
    const auto lane = std::find_if (lanes.begin(), lanes.end(), [] (const auto& l) { return l.parameterId == "master:volume"; });
    ASSERT_NE (lane, lanes.end()) << "no master volume lane written";
    ASSERT_GE (lane->points->size(), 2u);
    EXPECT_NEAR (lane->points->front().beatPosition, 2.0, 1.0e-6);
    EXPECT_NEAR (lane->points->back().beatPosition, 3.0, 1.0e-6) << "a touch pass is never extended";
    EXPECT_TRUE (shell->getStore().getUndoLabels().contains ("Write automation"));
    shell->stopPlayback();
    pumpMessages (10);
}

// A track's mute, solo and arm tips name the mixer's keys for them; the
// master's mute, which no key toggles, names none.
TEST_F (MixerStripClicks, TheButtonTipsNameTheKeysOfTheirCommands)
{
    openMixer (1200); // the pointer is moved on the screen, which may be no wider
    const auto tipAt = [this] (MixerPanel::Canvas& canvas, juce::Rectangle<int> area)
    {
        EXPECT_FALSE (area.isEmpty());
        // The tip follows the pointer itself, as the tooltip window asks for it.
        juce::Desktop::setMousePosition (canvas.localPointToGlobal (area.getCentre()));
        pointer (canvas, area.getCentre().toFloat(), {});
        pumpMessages (2);
        return canvas.getTooltip();
    };
    auto& strips = mixer->getStripsCanvas();
    EXPECT_EQ (tipAt (strips, strip (0).mute), "Mute - silence this track. (M)");
    EXPECT_EQ (tipAt (strips, strip (0).solo), "Solo - silence every track that is not soloed. (S)");
    EXPECT_EQ (tipAt (strips, strip (1).arm), "Arm for recording - right-click to choose which input feeds this track. (R)");
    EXPECT_EQ (tipAt (mixer->getMasterCanvas(), masterStrip().mute), "Mute - silence this track.");
}

// A surround master monitored as discrete outputs on a stereo device shows
// the "MON!" badge while the engine renders; a click on it opens Audio Settings.
TEST_F (MixerStripClicks, TheMastersMonitoringWarningOpensAudioSettings)
{
    const auto surround = juce::String (project).replace (R"("beatUnit": 4})", R"("beatUnit": 4, "masterLayout": 2})");
    ASSERT_NE (surround, juce::String (project));
    openMixer (1200, surround); // the pointer is moved on the screen, which may be no wider
    engine.prepareToPlay (48000.0, 480); // as the device does before its first block
    auto* registry = Virodad::CommandRegistry::instance();
    ASSERT_NE (registry, nullptr);
    for (int i = 0; i < 3 && engine.getMasterOutputMode() != Virodad::discreteOutput; ++i)
        registry->execute ("view.cycleMonitorMode");
    ASSERT_EQ (engine.getMasterOutputMode(), Virodad::discreteOutput);
    // Blocks as a two-output device takes them, between message-loop passes.
    juce::AudioBuffer<float> device (2, 480);
    juce::MidiBuffer midi;
    const auto render = [&]
    {
        device.clear();
        engine.processBlock (device, midi);
        return engine.isDiscreteFallbackActive();
    };
    ASSERT_TRUE (render()) << "eight speakers fit two outputs?";
    auto& master = mixer->getMasterCanvas();
    ASSERT_TRUE (pumpMessagesUntil ([&] { return render() && ! masterStrip().warningBadges.isEmpty(); }, 3000))
        << "no badge laid out";
    EXPECT_TRUE (mixer->channels().back().discreteFallback);

    const auto badge = masterStrip().warningBadges;
    juce::Desktop::setMousePosition (master.localPointToGlobal (badge.getCentre()));
    pointer (master, badge.getCentre().toFloat(), {});
    pumpMessages (2);
    EXPECT_EQ (master.getTooltip(), "Monitoring is falling back to a different format - click to open Audio Settings.");
    clickIn (master, badge);
    EXPECT_TRUE (pumpMessagesUntil ([] {
        for (auto* w : DialogTest::openDialogs())
            if (w->getName() == "Audio Settings")
                return true;
        return false;
    }, 3000)) << "the badge opened nothing";
}
// The record-arm buttons of the track headers and of the mixer strips draw
// the record dot: lit in the arm colour while the track is armed, in the
// off text colour while it is not.
TEST_F (MixerStripClicks, HeaderAndStripArmButtonsDrawTheRecordDot)
{
    openMixer();
    auto& store = shell->getStore();
    store.dispatch (VirodadStore::SetTrackArmedAction{0, true, VirodadStore::makeActionUndoInfo ("Arm track", false, false)});
    store.dispatch (VirodadStore::SetTrackArmedAction{1, false, VirodadStore::makeActionUndoInfo ("Arm track", false, false)});
    ASSERT_TRUE (pumpMessagesUntil ([this] { return mixer->channels()[0].armed && ! mixer->channels()[1].armed; }, 3000));
    pumpMessages (10);
    const auto& buttons = ThemePalette::instance().app.trackButtons;
    // The middle of the dot, 3 x 3 pixels around the centre of the area.
    const auto dotOf = [] (juce::Component& c, juce::Rectangle<int> area)
    {
        const auto image = c.createComponentSnapshot (area, false, 1.0f);
        const auto centre = image.getBounds().getCentre();
        juce::Array<juce::Colour> seen;
        for (int dy = -1; dy <= 1; ++dy)
            for (int dx = -1; dx <= 1; ++dx)
                seen.addIfNotAlreadyThere (image.getPixelAt (centre.x + dx, centre.y + dy));
        return seen;
    };
    auto& panel = shell->getArrangementPanel();
    for (int track : {0, 1})
    {
        const auto want = track == 0 ? buttons.recordArmOn : buttons.muteSoloOffText;
        auto* header = panel.getHeader (track);
        ASSERT_NE (header, nullptr);
        ASSERT_TRUE (header->armButton.isShowing());
        EXPECT_EQ (header->armButton.getToggleState(), track == 0);
        EXPECT_EQ (dotOf (header->armButton, header->armButton.getLocalBounds()), juce::Array<juce::Colour> {want})
            << "header " << track;
        EXPECT_EQ (dotOf (mixer->getStripsCanvas(), strip (track).arm), juce::Array<juce::Colour> {want}) << "strip " << track;
    }
    screenshotOf (*panel.getHeader (0), "header_arm_dot_armed", 3.0f);
}
} // namespace

namespace
{
// Every strip has its delay bar: a track's shows its trim, filled by its share of
// 96000 samples; the master's reads its round trip and is no trim (no drag, no menu).
TEST_F (MixerStripClicks, TheMasterReadsItsRoundTripWhereTracksTrimTheirDelay)
{
    auto json = juce::String (project).replace (R"("audioInputStereo": false,)",
                                                R"("audioInputStereo": false, "delayOffsetSamples": 48000,)");
    openMixer (1600, json);
    const auto bar = strip (1).delay;
    ASSERT_FALSE (bar.isEmpty());
    auto& strips = mixer->getStripsCanvas();
    const auto picture = strips.createComponentSnapshot (strips.getLocalBounds());
    // Filled up to half its width: the fill (a darker shade of the strip's colour) at a quarter, the empty bar's at three quarters.
    const auto quarter = picture.getPixelAt (bar.getX() + bar.getWidth() / 4, bar.getBottom() - 2);
    const auto rest = picture.getPixelAt (bar.getX() + bar.getWidth() * 3 / 4, bar.getBottom() - 2);
    EXPECT_LT (quarter.getBrightness(), rest.getBrightness() - 0.02f) << quarter.toDisplayString (true) << " " << rest.toDisplayString (true);

    screenshot ("mixer_delay_bars");
    const auto masterBar = masterStrip().delay;
    ASSERT_FALSE (masterBar.isEmpty()) << "the master has no delay reading";
    auto& master = mixer->getMasterCanvas();
    const auto masterPicture = master.createComponentSnapshot (master.getLocalBounds());
    int lit = 0; // the reading's text, light on the dark bar
    for (int x = masterBar.getX() + 4; x < masterBar.getRight() - 4; ++x)
        for (int y = masterBar.getY(); y < masterBar.getBottom(); ++y)
            lit += masterPicture.getPixelAt (x, y).getBrightness() > 0.7f ? 1 : 0;
    EXPECT_GT (lit, 10);
    const auto before = shell->getStore().getState().tracks;
    clickAt (master, masterBar.getCentre().toFloat());
    clickAt (master, masterBar.getCentre().toFloat(), {}, juce::ModifierKeys::rightButtonModifier);
    pumpMessages (10);
    EXPECT_FALSE (openMenuTexts().contains ("Set value in ms")) << "no trim menu: " << openMenuTexts().joinIntoString ("|");
    EXPECT_EQ (shell->getStore().getState().tracks[1].delayOffsetSamples, 48000);
    EXPECT_EQ (shell->getStore().getState().tracks[0].delayOffsetSamples, before[0].delayOffsetSamples);
}

// The meters in the window's strips: a dark well with the clip lights out,
// while nothing plays; the master's readout in its light grey.
TEST_F (MixerStripClicks, TheMetersStandInADarkWellWithTheirClipLightsOut)
{
    openMixer();
    auto& strips = mixer->getStripsCanvas();
    const auto picture = strips.createComponentSnapshot (strips.getLocalBounds());
    for (const int index : {0, 1})
    {
        SCOPED_TRACE (index);
        const auto l = strip (index);
        ASSERT_FALSE (l.meterLeft.isEmpty());
        // Its top quarter (above -18 dB) is empty while nothing plays.
        EXPECT_EQ (picture.getPixelAt (l.meterLeft.getCentreX(), l.meterLeft.getY() + l.meterLeft.getHeight() / 4), juce::Colour (0xff0a0d13))
            << "the silent bar's well";
        ASSERT_FALSE (l.clipLeft.isEmpty());
        EXPECT_EQ (picture.getPixelAt (l.clipLeft.getCentreX(), l.clipLeft.getCentreY()), juce::Colour (0xff1e2a38));
        EXPECT_EQ (picture.getPixelAt (l.clipRight.getCentreX(), l.clipRight.getCentreY()), juce::Colour (0xff1e2a38));
    }
    screenshot ("mixer_meter_wells");
}

// The window's strips lie in shaded sections: the pan section is the strip's
// body under its colour darkened, at 0.42, and outlined.
TEST_F (MixerStripClicks, EachSectionOfAStripIsShadedAndOutlined)
{
    openMixer();
    auto& strips = mixer->getStripsCanvas();
    const auto picture = strips.createComponentSnapshot (strips.getLocalBounds());
    int checked = 0;
    for (const int index : {0, 1})
    {
        SCOPED_TRACE (index);
        const auto l = strip (index);
        ASSERT_FALSE (l.panSection.isEmpty());
        const auto& channel = mixer->channels()[(size_t) index];
        ASSERT_FALSE (channel.isMaster);
        if (channel.selected)
            continue; // its rim carries the selection outline
        ++checked;
        const int y = l.panSection.getCentreY();
        const auto body = picture.getPixelAt (l.panSection.getX() - 1, y); // the strip's rim, outside every section
        const auto want = body.overlaidWith (channel.colour.darker (0.45f).withAlpha (0.42f));
        const auto got = picture.getPixelAt (l.panSection.getX() + 3, y);
        EXPECT_NEAR (got.getRed(), want.getRed(), 2) << got.toDisplayString (true) << " " << want.toDisplayString (true);
        EXPECT_NEAR (got.getGreen(), want.getGreen(), 2);
        EXPECT_NEAR (got.getBlue(), want.getBlue(), 2);
        EXPECT_NE (picture.getPixelAt (l.panSection.getX(), y), got) << "no outline at the section's edge";
    }
    EXPECT_GT (checked, 0);
    screenshot ("mixer_strip_sections");
}
} // namespace

// A right-click on a strip's input level or on a surround track's panner opens
// the menu of the value that element shows: its Reset puts that value back and
// leaves the track's stereo pan alone.
TEST_F (MixerStripClicks, ARightClickOpensTheMenuOfTheValueTheElementShows)
{
    const auto json = juce::String (project)
                          .replace (R"("beatUnit": 4})", R"("beatUnit": 4, "masterLayout": 2})")
                          .replace (R"("name": "Keys",)", R"("name": "Keys", "pan": 0.5, "surroundAzimuthDeg": 90.0,)")
                          .replace (R"("name": "Voice",)", R"("name": "Voice", "pan": -0.25, "audioInputGainDb": -12.0,)");
    openMixer (1600, json);
    struct Case
    {
        const char* name;
        int track;
        bool inputLevel; // else the panner
    };
    for (const Case c : {Case{"input level", 1, true}, Case{"surround panner", 0, false}})
    {
        SCOPED_TRACE (c.name);
        const auto before = shell->getStore().getState().tracks[(size_t) c.track];
        ASSERT_NE (c.inputLevel ? before.audioInputGainDb : before.surroundAzimuthDeg, 0.0f) << "the project file was read";
        const auto area = c.inputLevel ? strip (c.track).inputLevel : strip (c.track).pan;
        ASSERT_FALSE (area.isEmpty());
        clickAt (mixer->getStripsCanvas(), area.getCentre().toFloat(), {}, juce::ModifierKeys::rightButtonModifier);
        ASSERT_TRUE (pumpMessagesUntil ([] { return openMenuItem ("Link to controller...") != nullptr; }, 3000))
            << "menu: " << openMenuTexts().joinIntoString ("|");
        ASSERT_TRUE (chooseOpenMenuItem ("Reset"));
        pumpMessages (10);
        const auto& after = shell->getStore().getState().tracks[(size_t) c.track];
        EXPECT_FLOAT_EQ (c.inputLevel ? after.audioInputGainDb : after.surroundAzimuthDeg, 0.0f);
        EXPECT_FLOAT_EQ (after.pan, before.pan) << "the stereo pan is not the value shown";
    }
}

// The fader's tip promises unity gain on a double-click and the panner's a
// centred pan; a double-click away from either value keeps that promise, on
// the tracks and on the master.
TEST_F (MixerStripClicks, ADoubleClickPutsTheFaderAtUnityAndThePanAtTheCentre)
{
    const auto json = juce::String (project)
                          .replace (R"("beatUnit": 4})", R"("beatUnit": 4, "masterVolume": 0.4, "masterPan": 0.3})")
                          .replace (R"("name": "Keys",)", R"("name": "Keys", "volume": 0.5,)")
                          .replace (R"("name": "Voice",)", R"("name": "Voice", "pan": -0.25,)");
    openMixer (1600, json);
    const auto& s = [this]() -> const VirodadStore::AppState& { return shell->getStore().getState(); };
    ASSERT_FLOAT_EQ (s().tracks[0].volume, 0.5f) << "the project file was read";
    ASSERT_FLOAT_EQ (s().project.masterPan, 0.3f);
    // A quarter down the fader and three quarters along the panner: neither unity nor centre.
    const auto faderSpot = [] (juce::Rectangle<int> r) { return juce::Point<float> ((float) r.getCentreX(), (float) r.getY() + (float) r.getHeight() * 0.25f); };
    const auto panSpot = [] (juce::Rectangle<int> r) { return juce::Point<float> ((float) r.getX() + (float) r.getWidth() * 0.75f, (float) r.getCentreY()); };
    auto& strips = mixer->getStripsCanvas();
    auto& master = mixer->getMasterCanvas();

    doubleClickAt (strips, faderSpot (strip (0).fader));
    pumpMessages (10);
    EXPECT_FLOAT_EQ (s().tracks[0].volume, 1.0f);
    doubleClickAt (strips, panSpot (strip (1).pan));
    pumpMessages (10);
    EXPECT_FLOAT_EQ (s().tracks[1].pan, 0.0f);
    doubleClickAt (master, faderSpot (masterStrip().fader));
    pumpMessages (10);
    EXPECT_FLOAT_EQ (s().project.masterVolume, 1.0f);
    doubleClickAt (master, panSpot (masterStrip().pan));
    pumpMessages (10);
    EXPECT_FLOAT_EQ (s().project.masterPan, 0.0f);
    screenshot ("mixer_faders_reset");
}

// The master strip has no controls that keep the selection: a press on its
// clip light or its add-insert button selects it first, as its name does.
TEST_F (MixerStripClicks, APressAnywhereOnTheMasterSelectsItFirst)
{
    openMixer();
    const auto m = masterStrip();
    const std::pair<const char*, juce::Rectangle<int>> places[] = {{"clip light", m.clipLeft}, {"add insert", m.addInsert}};
    for (const auto& [what, area] : places)
    {
        SCOPED_TRACE (what);
        ASSERT_FALSE (area.isEmpty());
        clickIn (mixer->getStripsCanvas(), strip (0).name);
        ASSERT_TRUE (pumpMessagesUntil ([this] { return !mixer->masterSelected; }, 3000));
        clickIn (mixer->getMasterCanvas(), area);
        EXPECT_TRUE (pumpMessagesUntil ([this] { return mixer->masterSelected; }, 3000));
    }
}
