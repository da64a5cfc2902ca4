// Samples heard from the browser column of the real window: clicks on the
// rows go through the window's own mouse handling to the engine's preview,
// and the preview panel follows the engine's play position.

#include "app/ManualScreenshots.h"
#include "browser/BrowserPreviewController.h"
#include "shell/AppShell.h"
#include "store/StateStore.h"
#include "engine/HostAudioProcessor.h"
#include "shell/ShellMaker.h"
#include "support/MessagePump.h"
#include "store/actions/TrackActions.h"
#include "sync/TransportCoordinator.h"
#include "engine/Track.h"
#include "shell/ShellMixer.h"
#include "browser/BrowserPanel.h"
#include "dialogs/preferences/PreferencesDialog.h"
#include "shell/PreferencesFromMenu.h"

#include <juce_audio_formats/juce_audio_formats.h>

#include <gtest/gtest.h>

namespace
{
// A picture of the window, written when VIRODAD_SCREENSHOTS names a folder.
void screenshot (juce::Component& shown, const juce::String& name)
{
    const auto* folder = std::getenv ("VIRODAD_SCREENSHOTS");
    if (folder == nullptr)
        return;
    const auto file = juce::File (folder).getChildFile (name + ".png");
    // JUCE opens an existing file for appending, so without the delete a second run would put the
    // new PNG behind the old one's bytes and the old picture would still be the one read.
    file.deleteFile();
    juce::FileOutputStream out (file);
    juce::PNGImageFormat().writeImageToStream (shown.createComponentSnapshot (shown.getLocalBounds()), out);
}

// Drives the window as a user would. A test writes its files, rebuilds the browser tree, fetches a
// row and clicks it, then pumps messages until the engine or panel shows the result. Effects of a
// click may arrive later on the message thread, so most checks wait for a condition with a time
// limit instead of reading once.
class BrowserPreviewShellTest : public VirodadTest::ShellWindowFixture
{
protected:
    // The engine is prepared at 44100 Hz, the rate writeWav uses, so lengths in frames and play
    // positions can be compared directly. The browser has to be on screen before a test starts,
    // since clicks are aimed at real window positions.
    void SetUp() override
    {
        engine.prepareToPlay (44100.0, 512);
        openShellWindow (1400, 900);
        VirodadTest::pumpMessagesUntil ([this] { return shell->getBrowserPanel().isShowing(); }, 3000);
    }

    // Writes a mono 16-bit sine into the user samples folder. The tests give their files different
    // lengths because previewFrames() tells samples apart by length alone. Call it before
    // rebuildTree(), so that the rebuilt tree can list the file.
    juce::File writeWav (const juce::String& name, int frames)
    {
        const auto file = shell->getBrowserPanel().getUserSamplesFolder().getChildFile (name);
        file.getParentDirectory().createDirectory();
        juce::WavAudioFormat wav;
        // The writer owns the stream. Both go when this function returns, which completes the WAV
        // header and closes the file, so the caller receives a finished file.
        std::unique_ptr<juce::AudioFormatWriter> w (
            wav.createWriterFor (new juce::FileOutputStream (file), 44100.0, 1, 16, {}, 0));
        juce::AudioBuffer<float> buffer (1, frames);
        for (int i = 0; i < frames; ++i)
            buffer.setSample (0, i, 0.3f * std::sin (0.03f * (float) i));
        w->writeFromAudioSampleBuffer (buffer, 0, frames);
        return file;
    }

    // Matches the end of the row's unique name, so "Tom.wav" would also find "LowTom.wav" if that
    // came first; keep test file names distinct in their endings. Returns null when the samples
    // folder or the file has no row.
    juce::TreeViewItem* sampleRow (const juce::String& fileName)
    {
        auto& panel = shell->getBrowserPanel();
        auto* root = panel.getTree().getRootItem();
        for (int i = 0; root != nullptr && i < root->getNumSubItems(); ++i)
            if (auto* samples = root->getSubItem (i); samples->getUniqueName() == "samples-root")
            {
                // The folder stays open after the search: a row inside a closed folder has no
                // place on screen and clickRow could not hit it.
                samples->setOpen (true);
                for (int j = 0; j < samples->getNumSubItems(); ++j)
                    if (samples->getSubItem (j)->getUniqueName().endsWith (fileName))
                        return samples->getSubItem (j);
            }
        return nullptr;
    }

    // A press and release in the middle of a row's text, through the window's peer as the
    // system's mouse events arrive; the two clicks are apart so neither is a double click.
    void clickRow (juce::TreeViewItem* item)
    {
        auto& tree = shell->getBrowserPanel().getTree();
        tree.scrollToKeepItemVisible (item);
        // The tree lays out opened rows asynchronously: under load 20 ms is not enough, so wait until
        // the row really sits where it will be clicked.
        VirodadTest::pumpMessagesUntil ([&]
        {
            // Both conditions matter. The rectangle may be filled in before the tree can find the
            // row at that height, and a click sent then would land on another row or on none.
            const auto r = item->getItemPosition (true);
            return ! r.isEmpty() && tree.getItemAt (r.getCentreY()) == item;
        }, 3000);
        VirodadTest::pumpMessages (150);
        // Read again after the extra pumping, since the layout may have moved the row since the
        // wait ended.
        const auto row = item->getItemPosition (true);
        const auto inTree = juce::Point<int> (row.getX() + 40, row.getCentreY());
        // The peer expects positions relative to the window, while the row's position is relative
        // to the tree.
        const auto inWindow = window->getLocalPoint (&tree, inTree).toFloat();
        auto* peer = window->getPeer();
        // A fatal check in a helper leaves only the helper. The test itself goes on, and fails at
        // its next wait.
        ASSERT_NE (peer, nullptr);
        // Each click is stamped a further second ahead of the clock: the first at +0 ms, the
        // second at +1000, the third at +2000. Clicks sent back to back therefore still look a
        // second apart.
        const auto now = juce::Time::currentTimeMillis() + (clicks++) * 1000;
        using Source = juce::MouseInputSource::InputSourceType;
        // A move with no button held comes first, so that the component under the pointer is known
        // before the press. The modifiers give the buttons held after each event: none, left, then
        // none again for the release.
        peer->handleMouseEvent (Source::mouse, inWindow, {}, 0.0f, 0.0f, now);
        peer->handleMouseEvent (Source::mouse, inWindow, juce::ModifierKeys::leftButtonModifier, 0.5f, 0.0f, now + 1);
        peer->handleMouseEvent (Source::mouse, inWindow, {}, 0.0f, 0.0f, now + 60);
    }

    // Takes the same route as clickRow but aims at the component's centre, and pumps briefly
    // afterwards so the caller can check the effect at once. The button must already be showing,
    // or the position means nothing.
    void clickButton (juce::Component& button)
    {
        const auto inWindow = window->getLocalPoint (&button, button.getLocalBounds().getCentre()).toFloat();
        auto* peer = window->getPeer();
        ASSERT_NE (peer, nullptr);
        const auto now = juce::Time::currentTimeMillis() + (clicks++) * 1000;
        using Source = juce::MouseInputSource::InputSourceType;
        peer->handleMouseEvent (Source::mouse, inWindow, {}, 0.0f, 0.0f, now);
        peer->handleMouseEvent (Source::mouse, inWindow, juce::ModifierKeys::leftButtonModifier, 0.5f, 0.0f, now + 1);
        peer->handleMouseEvent (Source::mouse, inWindow, {}, 0.0f, 0.0f, now + 60);
        VirodadTest::pumpMessages (20);
    }

    // A one-note file in a notes category of its own (removed by the caller) and its row.
    juce::TreeViewItem* writeNotesFile (const juce::File& category, const juce::String& name)
    {
        juce::MidiMessageSequence seq;
        seq.addEvent (juce::MidiMessage::noteOn (1, 36, (juce::uint8) 100), 0.0);
        // At 480 ticks to the quarter note, 240 ticks make the note an eighth long.
        seq.addEvent (juce::MidiMessage::noteOff (1, 36), 240.0);
        juce::MidiFile midi;
        midi.setTicksPerQuarterNote (480);
        midi.addTrack (seq);
        {
            // The inner scope closes the stream, so the file is complete on disk before the tree
            // is rebuilt and the row is clicked.
            juce::FileOutputStream out (category.getChildFile (name));
            if (!midi.writeTo (out))
                return nullptr;
        }
        auto& panel = shell->getBrowserPanel();
        panel.rebuildTree();
        auto* root = panel.getTree().getRootItem();
        // The category's unique name carries its full path, so a folder of the same name elsewhere
        // can't be taken for it.
        for (int i = 0; root != nullptr && i < root->getNumSubItems(); ++i)
            if (auto* item = root->getSubItem (i); item->getUniqueName() == "notes-category-root-" + category.getFullPathName())
            {
                item->setOpen (true);
                // The first row is the new file because the category holds nothing else.
                return item->getNumSubItems() > 0 ? item->getSubItem (0) : nullptr;
            }
        return nullptr;
    }

    // Length of the sample now loaded for preview, or -1 when none is loaded. Tests use it to tell
    // which file the engine holds, and the -1 to show that a click loaded nothing.
    int previewFrames() const
    {
        const auto payload = engine.loopState.samplePayload.readForMessageThread();
        return payload != nullptr ? payload->audio.getNumSamples() : -1;
    }

    // Shared by clickRow and clickButton, so a row click followed by a button click is also kept
    // apart. It starts at 0 in each test, as every test gets its own fixture object.
    int clicks = 0;
};

TEST_F (BrowserPreviewShellTest, AClickedSampleSoundsThroughTheEnginesPreviewAndThePanelFollowsIt)
{
    // A tenth of a second against two seconds: a preview of 88200 frames can only be the pad.
    writeWav ("Kick.wav", 4410);
    writeWav ("Pad.wav", 88200); // 2 s
    auto& panel = shell->getBrowserPanel();
    panel.rebuildTree();
    auto* kick = sampleRow ("Kick.wav");
    auto* pad = sampleRow ("Pad.wav");
    ASSERT_NE (kick, nullptr);
    ASSERT_NE (pad, nullptr);

    clickRow (kick);
    // Sent without waiting for the first sample to load, so the later click has to win.
    clickRow (pad);
    ASSERT_TRUE (VirodadTest::pumpMessagesUntil ([&] { return previewFrames() == 88200 && engine.playing.load(); }));
    EXPECT_EQ (shell->getActivePanel(), 1) << "the browser took the focus";
    EXPECT_TRUE (panel.getSamplePreview().isVisible());
    EXPECT_EQ (panel.getSamplePreview().getTitle(), "Pad.wav");
    EXPECT_TRUE (shell->getBrowserPreviews()->isSamplePreviewLoaded());

    // The engine's play position half way through: the panel's playhead goes there.
    engine.positionSamples.store (44100);
    // 44100 of 88200 frames gives a fraction of 0.5. The panel picks the position up while
    // messages are pumped, hence the wait.
    ASSERT_TRUE (VirodadTest::pumpMessagesUntil (
        [&] { return std::abs (panel.getSamplePreview().getPlayheadFraction() - 0.5) < 1.0e-6; }, 3000));
    EXPECT_TRUE (panel.getSamplePreview().isPlaying());

    const auto image = shell->createComponentSnapshot (panel.getBoundsInParent());
    // Unlike screenshot(), this picture is written on every run, in a folder beside the test
    // program, and failing to write it fails the test.
    const auto shot = juce::File::getSpecialLocation (juce::File::currentExecutableFile)
                          .getParentDirectory().getChildFile ("screenshots/browser_sample_preview_playing.png");
    shot.getParentDirectory().createDirectory();
    EXPECT_TRUE (Virodad::writePngFile (image, shot));

    // Dragging a row away stops the preview; the playhead goes with it.
    panel.onStopPreview();
    // Checked without pumping: the stop has to reach the engine before onStopPreview() returns.
    // Only the panel's playhead may follow later, and a negative fraction means it is gone.
    EXPECT_FALSE (engine.playing.load());
    EXPECT_FALSE (shell->getBrowserPreviews()->isSamplePreviewLoaded());
    ASSERT_TRUE (VirodadTest::pumpMessagesUntil ([&] { return panel.getSamplePreview().getPlayheadFraction() < 0.0; },
                                                 3000));
    EXPECT_FALSE (panel.getSamplePreview().isPlaying());
}

// Choosing a folder closes the sample's preview panel, and its sound stops with it.
// The previews stand at the bottom of the browser at their own heights: a
// sample's 165 px, a built-in effect's 308 px.
TEST_F (BrowserPreviewShellTest, PreviewsTakeTheirHeightsAtTheBottomOfTheBrowser)
{
    writeWav ("Pad.wav", 44100);
    auto& panel = shell->getBrowserPanel();
    panel.rebuildTree();
    auto* pad = sampleRow ("Pad.wav");
    ASSERT_NE (pad, nullptr);
    clickRow (pad);
    ASSERT_TRUE (VirodadTest::pumpMessagesUntil ([&] { return panel.getSamplePreview().isVisible(); }, 3000));
    // Lays the panel out directly, so the height read next is the one for the preview now visible
    // and not one from before it opened.
    panel.resized();
    EXPECT_EQ (panel.getSamplePreview().getHeight(), 165);
    screenshot (*window, "browser-sample-preview");

    juce::TreeViewItem* delay = nullptr;
    auto* root = panel.getTree().getRootItem();
    for (int i = 0; root != nullptr && i < root->getNumSubItems(); ++i)
        if (auto* effects = root->getSubItem (i); effects->getUniqueName() == "effects-root")
        {
            effects->setOpen (true);
            // Stops at the first delay row. The name is matched by a part of it, so whatever
            // follows "delay-" doesn't matter.
            for (int j = 0; j < effects->getNumSubItems() && delay == nullptr; ++j)
                if (effects->getSubItem (j)->getUniqueName().contains ("internal-effect:delay-"))
                    delay = effects->getSubItem (j);
        }
    ASSERT_NE (delay, nullptr);
    clickRow (delay);
    ASSERT_TRUE (VirodadTest::pumpMessagesUntil ([&] { return panel.getEffectPreview().isVisible(); }, 3000));
    panel.resized();
    EXPECT_EQ (panel.getEffectPreview().getHeight(), 308);
    screenshot (*window, "browser-effect-preview");
}

TEST_F (BrowserPreviewShellTest, ClosingTheSamplePreviewStopsItsSound)
{
    // Ten seconds outlast each of the 3-second waits below, so when playing goes false it is
    // because the sound was stopped and not because the sample ran out.
    writeWav ("Drone.wav", 441000); // 10 s
    auto& panel = shell->getBrowserPanel();
    panel.rebuildTree();
    auto* drone = sampleRow ("Drone.wav");
    ASSERT_NE (drone, nullptr);
    clickRow (drone);
    ASSERT_TRUE (VirodadTest::pumpMessagesUntil ([&] { return previewFrames() == 441000 && engine.playing.load(); }));
    ASSERT_TRUE (panel.getSamplePreview().isVisible());

    // The sample's parent row is the samples folder, which sampleRow opened.
    juce::TreeViewItem* folder = drone->getParentItem();
    ASSERT_NE (folder, nullptr);
    clickRow (folder);
    ASSERT_TRUE (VirodadTest::pumpMessagesUntil ([&] { return !panel.getSamplePreview().isVisible(); }, 3000));
    EXPECT_TRUE (VirodadTest::pumpMessagesUntil ([&] { return !engine.playing.load(); }, 3000)) << "the sample still sounds";
    EXPECT_FALSE (shell->getBrowserPreviews()->isSamplePreviewLoaded());
}

// "Auto-preview Samples" switched off in the Preferences window: a clicked
// sample is selected but not heard; switched on again, it is.
TEST_F (BrowserPreviewShellTest, TheAutoPreviewChoiceOfThePreferencesReachesTheBrowserAtOnce)
{
    writeWav ("Snare.wav", 6000);
    writeWav ("Tom.wav", 7000);
    auto& panel = shell->getBrowserPanel();
    panel.rebuildTree();
    // Settings > Preferences..., "Browser" page: the switch flipped; the modal window then closed.
    const auto flipSamplesPreview = [&] (bool expectedBefore)
    {
        auto [dialog, prefs] = VirodadTest::openPreferencesFromMenu (*shell, "browserAutoPreview");
        ASSERT_NE (prefs, nullptr);
        auto* samples = prefs->findRow<PreferencesDialog::ThemedBooleanPropertyComponent> (0);
        ASSERT_NE (samples, nullptr);
        ASSERT_EQ (samples->getButton().getToggleState(), expectedBefore);
        // triggerClick only posts the click; the switch turns over while messages are pumped. The
        // dialog must stay alive until then.
        samples->getButton().triggerClick();
        VirodadTest::pumpMessages (20);
        // The modal window has to go before the next row click, because it keeps mouse input from
        // reaching the browser.
        dialog.reset();
        VirodadTest::pumpMessages (20);
    };

    // The fatal checks inside the lambda would only leave the lambda. This wrapper ends the test
    // too, so no row is clicked with the switch in an unknown state.
    ASSERT_NO_FATAL_FAILURE (flipSamplesPreview (true));
    clickRow (sampleRow ("Snare.wav"));
    // Nothing happening can't be waited for, so this gives a wrongly started preview a fixed time
    // to show itself.
    VirodadTest::pumpMessages (100);
    EXPECT_EQ (previewFrames(), -1) << "not heard";
    EXPECT_FALSE (engine.playing.load());

    ASSERT_NO_FATAL_FAILURE (flipSamplesPreview (false));
    clickRow (sampleRow ("Tom.wav"));
    EXPECT_TRUE (VirodadTest::pumpMessagesUntil ([&] { return previewFrames() == 7000 && engine.playing.load(); }));
    panel.onStopPreview();
}

TEST_F (BrowserPreviewShellTest, AClickWhileTheProjectPlaysStopsItAndThePreviewUsesTheCurrentTrack)
{
    writeWav ("Hat.wav", 2000);
    auto& panel = shell->getBrowserPanel();
    panel.rebuildTree();
    auto* hat = sampleRow ("Hat.wav");
    ASSERT_NE (hat, nullptr);
    auto& store = shell->getStore();
    while (store.getState().tracks.size() < 2)
        store.dispatch (VirodadStore::AddTrackAction{0, -1, store.nextEntityId(), {}, {}, -1,
                                                     VirodadStore::makeActionUndoInfo ("Add track", true, false)});
    // The second track, so that a preview which merely fell back to track 0 would fail the
    // auditionTrack check.
    shell->selectTrack (1);
    {
        TransportCoordinator (engine, shell->getStore()).startEngineOnly();
    }
    ASSERT_TRUE (engine.playing.load());
    ASSERT_NE (engine.getTrack (1), nullptr);
    VirodadTest::pumpMessages (50);
    // Lowered after the start has settled, so that finding it raised later proves the click raised
    // it.
    engine.getTrack (1)->delayLineNeedsClear.store (false);
    clickRow (hat);
    // The engine was already playing, so playing alone proves nothing here. The 2000 frames show
    // that the sample was loaded, and isPreviewMode() below that the transport now belongs to the
    // preview.
    ASSERT_TRUE (VirodadTest::pumpMessagesUntil ([&] { return previewFrames() == 2000 && engine.playing.load(); }));
    EXPECT_EQ (engine.auditionTrack.load(), 1);
    EXPECT_TRUE (engine.getTrack (1)->delayLineNeedsClear.load()) << "no delayed tail of the project under the preview";
    EXPECT_TRUE (engine.loopState.isPreviewMode()) << "the project stopped and the preview took the transport";
}

TEST_F (BrowserPreviewShellTest, AMidiFileInANotesCategoryLoopsThroughTheSelectedInstrumentTrack)
{
    auto& panel = shell->getBrowserPanel();
    const auto notes = panel.getNotesFolder();
    ASSERT_TRUE (notes.getParentDirectory().isDirectory()) << notes.getFullPathName();
    // The random number keeps runs from sharing a folder in the notes directory, and lets the
    // cleanup delete the folder whole.
    const auto beats = notes.getChildFile ("Test Beats " + juce::String (juce::Random::getSystemRandom().nextInt (100000)));
    ASSERT_TRUE (beats.createDirectory());
    juce::MidiMessageSequence seq;
    seq.addEvent (juce::MidiMessage::noteOn (1, 36, (juce::uint8) 100), 0.0);
    seq.addEvent (juce::MidiMessage::noteOff (1, 36), 240.0);
    juce::MidiFile midi;
    midi.setTicksPerQuarterNote (480);
    midi.addTrack (seq);
    {
        juce::FileOutputStream out (beats.getChildFile ("Groove.mid"));
        ASSERT_TRUE (midi.writeTo (out));
    }
    auto& store = shell->getStore();
    if (store.getState().tracks.empty())
        store.dispatch (VirodadStore::AddTrackAction{0, -1, store.nextEntityId(), {}, {}, -1,
                                                     VirodadStore::makeActionUndoInfo ("Add track", true, false)});
    shell->selectTrack (0);
    panel.rebuildTree();

    juce::TreeViewItem* row = nullptr;
    auto* root = panel.getTree().getRootItem();
    for (int i = 0; root != nullptr && i < root->getNumSubItems(); ++i)
        if (auto* category = root->getSubItem (i); category->getUniqueName() == "notes-category-root-" + beats.getFullPathName())
        {
            category->setOpen (true);
            if (category->getNumSubItems() > 0)
                row = category->getSubItem (0);
        }
    ASSERT_NE (row, nullptr) << "the notes category lists the file";
    ASSERT_NE (engine.getTrack (0), nullptr);
    VirodadTest::pumpMessages (50);
    engine.getTrack (0)->delayLineNeedsClear.store (false);
    clickRow (row);
    // Either message ends the wait, so a refused preview shows up at once instead of after ten
    // seconds. The exact text is compared further down.
    const bool started = VirodadTest::pumpMessagesUntil (
        [&]
        {
            const auto text = shell->getStatusLabel().getText();
            return text.startsWith ("Previewing MIDI") || text.startsWith ("No instrument track");
        },
        10000); // a sanitizer build under load is slow to start it
    EXPECT_TRUE (panel.getMidiPreview().isVisible());
    // Removed before the fatal checks that follow, so their failure leaves no category behind in
    // the notes folder.
    beats.deleteRecursively();
    ASSERT_TRUE (started) << "the status line says: " << shell->getStatusLabel().getText();
    EXPECT_EQ (shell->getStatusLabel().getText(), "Previewing MIDI: Groove.mid");
    // The preview changes the instrument line the clock shows; the message is held over it.
    VirodadTest::pumpMessages (600);
    EXPECT_EQ (shell->getStatusLabel().getText(), "Previewing MIDI: Groove.mid");
    TrackSet mask;
    ASSERT_TRUE (engine.readPreviewTrackMask (mask));
    EXPECT_TRUE (mask.test (0)) << "the selected instrument track plays it";
    EXPECT_TRUE (engine.getTrack (0)->delayLineNeedsClear.load()) << "no delayed tail of earlier playing";
}

// The MIDI preview's own play button: the browser takes the focus, then the file loops through the armed track.
TEST_F (BrowserPreviewShellTest, TheMidiPreviewsPlayButtonFocusesTheBrowserAndPlaysThroughTheArmedTrack)
{
    juce::MidiMessageSequence seq;
    seq.addEvent (juce::MidiMessage::noteOn (1, 40, (juce::uint8) 100), 0.0);
    seq.addEvent (juce::MidiMessage::noteOff (1, 40), 240.0);
    juce::MidiFile midi;
    midi.setTicksPerQuarterNote (480);
    midi.addTrack (seq);
    const auto file = juce::File::createTempFile (".mid");
    {
        juce::FileOutputStream out (file);
        ASSERT_TRUE (midi.writeTo (out));
    }
    auto& store = shell->getStore();
    if (store.getState().tracks.empty())
        store.dispatch (VirodadStore::AddTrackAction{0, -1, store.nextEntityId(), {}, {}, -1,
                                                     VirodadStore::makeActionUndoInfo ("Add track", true, false)});
    ASSERT_EQ (store.getState().tracks[0].type, VirodadStore::TrackState::Type::Instrument);
    store.dispatch (VirodadStore::SetTrackArmedAction{0, true, VirodadStore::makeActionUndoInfo ("Arm", false, false)});
    auto& preview = shell->getBrowserPanel().getMidiPreview();
    preview.showFile (file, 120.0);
    preview.setVisible (true);
    VirodadTest::pumpMessages (200); // the clock clears the hint for the armed track
    // The focus is moved off the browser first; otherwise finding panel 1 active after the click
    // would say nothing about the button.
    shell->setActivePanel (0);

    juce::Button* play = nullptr;
    // The play button is taken to be the first image button among the preview's children. Adding
    // another one before it would make this test click the wrong button.
    for (auto* child : preview.getChildren())
        if (auto* button = dynamic_cast<juce::ImageButton*> (child); button != nullptr && play == nullptr)
            play = button;
    ASSERT_NE (play, nullptr);
    ASSERT_TRUE (play->isEnabled()) << "an armed instrument track enables the button";
    play->triggerClick();
    VirodadTest::pumpMessages (100);
    EXPECT_EQ (shell->getActivePanel(), 1) << "the browser took the focus";
    TrackSet mask;
    // The mask is only looked at when the read succeeded.
    EXPECT_TRUE (engine.readPreviewTrackMask (mask) && mask.test (0)) << "the armed track plays the file";
    shell->getBrowserPreviews()->stopMidiPreview();
    file.deleteFile();
}

TEST_F (BrowserPreviewShellTest, ABrowserMessageStaysOverTheClocksInstrumentLine)
{
    // The clock's instrument line first, as after any start.
    ASSERT_TRUE (VirodadTest::pumpMessagesUntil ([&] { return shell->getStatusLabel().getText().startsWith ("Instrument:"); },
                                                 10000));
    // An empty project is what makes the preview refuse. With an instrument track in place the
    // call below could succeed and set another message.
    ASSERT_TRUE (shell->getStore().getState().tracks.empty()) << "no instrument track to preview through";
    const auto file = juce::File::createTempFile (".mid");
    juce::MidiMessageSequence seq;
    seq.addEvent (juce::MidiMessage::noteOn (1, 60, (juce::uint8) 100), 0.0);
    juce::MidiFile midi;
    midi.addTrack (seq);
    {
        juce::FileOutputStream out (file);
        ASSERT_TRUE (midi.writeTo (out));
    }
    EXPECT_FALSE (shell->getBrowserPreviews()->previewMidiFile (file));
    file.deleteFile();
    ASSERT_EQ (shell->getStatusLabel().getText(), "No instrument track available for MIDI preview.");

    // The instrument line changes (the transport starts): the message is still held.
    TransportCoordinator (engine, shell->getStore()).startEngineOnly();
    VirodadTest::pumpMessages (500);
    EXPECT_EQ (shell->getStatusLabel().getText(), "No instrument track available for MIDI preview.");
}

// Preview looping is one switch shown on both the sample and the MIDI preview:
// a click on either's loop button turns it over for both and for the engine.
TEST_F (BrowserPreviewShellTest, TheLoopButtonsOfTheSampleAndMidiPreviewsSwitchLoopingForBoth)
{
    writeWav ("Loop.wav", 22050);
    auto& panel = shell->getBrowserPanel();
    auto& sample = panel.getSamplePreview();
    auto& midi = panel.getMidiPreview();
    panel.rebuildTree();
    auto* row = sampleRow ("Loop.wav");
    ASSERT_NE (row, nullptr);
    clickRow (row);
    ASSERT_TRUE (VirodadTest::pumpMessagesUntil ([&] { return sample.loopButton.isShowing(); }, 3000))
        << "the sample preview shows no loop button";
    EXPECT_TRUE (sample.loopButton.getNormalImage().isValid()) << "loop.png";
    EXPECT_FALSE (sample.loopButton.getBounds().intersects (sample.playButton.getBounds()));
    EXPECT_FALSE (sample.loopButton.getBounds().intersects (sample.titleLabel.getBounds()));
    EXPECT_EQ (sample.loopButton.getTooltip(), "Enable preview looping");
    // Looping has to be off at the start: the buttons turn the switch over and don't set it, so
    // the checks below depend on where it began.
    ASSERT_FALSE (engine.previewLooping.load());

    clickButton (sample.loopButton);
    EXPECT_TRUE (engine.previewLooping.load()) << "the engine's preview does not loop";
    EXPECT_TRUE (sample.isLooping());
    EXPECT_TRUE (midi.isLooping()) << "the MIDI preview keeps the same switch";
    EXPECT_EQ (sample.loopButton.getTooltip(), "Disable preview looping");
    // Switched and playing, both buttons keep their places in the title row.
    for (auto* b : {&sample.loopButton, &sample.playButton})
        EXPECT_LE (b->getHeight(), 18);
    EXPECT_FALSE (sample.loopButton.getBounds().intersects (sample.playButton.getBounds()));
    screenshot (*window, "browser-sample-preview-looping");

    const auto beats = panel.getNotesFolder().getChildFile ("Loop Beats " + juce::String (juce::Random::getSystemRandom().nextInt (100000)));
    ASSERT_TRUE (beats.createDirectory());
    auto* groove = writeNotesFile (beats, "Groove.mid");
    if (groove != nullptr)
        clickRow (groove);
    // The result is kept and judged only after the folder is deleted, as is a null row, so a
    // failure here still cleans up.
    const bool shown = VirodadTest::pumpMessagesUntil ([&] { return midi.loopButton.isShowing(); }, 3000);
    screenshot (*window, "browser-midi-preview-looping");
    beats.deleteRecursively();
    ASSERT_NE (groove, nullptr);
    ASSERT_TRUE (shown) << "the MIDI preview shows no loop button";
    EXPECT_TRUE (midi.loopButton.getNormalImage().isValid());
    EXPECT_FALSE (midi.loopButton.getBounds().intersects (midi.playButton.getBounds()));
    EXPECT_EQ (midi.loopButton.getTooltip(), "Disable preview looping");

    // Switching off from the MIDI side after switching on from the sample side covers both
    // directions between the two panels.
    clickButton (midi.loopButton);
    EXPECT_FALSE (engine.previewLooping.load());
    EXPECT_FALSE (midi.isLooping());
    EXPECT_FALSE (sample.isLooping());
    EXPECT_EQ (midi.loopButton.getTooltip(), "Enable preview looping");
    for (auto* b : {&midi.loopButton, &midi.playButton})
        EXPECT_LE (b->getHeight(), 18);
    EXPECT_FALSE (midi.loopButton.getBounds().intersects (midi.playButton.getBounds()));
    panel.onStopPreview();
}
} // namespace
