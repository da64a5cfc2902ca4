// A MIDI file auditioned from the browser column of the real window, through
// the synth of a project opened from its file: however the audition ends, the
// note it held does not go on sounding.

#include "ShellMaker.h"
#include "app/StartupOptions.h"
#include "shell/ProjectLifecycleController.h"

#include "browser/BrowserPanel.h"
#include "Common/AppLog.h"
#include "shell/MainToolbar.h"
#include "support/MessagePump.h"

#include <gtest/gtest.h>

namespace
{
using VirodadTest::pumpMessages;
using VirodadTest::pumpMessagesUntil;

bool ok (const juce::var& reply) { return static_cast<bool> (reply["ok"]); }

// One armed synth track (id and order unlike the program's own; armed, so the
// preview's button is enabled) holding its notes at full level with a short
// release, so a hanging note is plain to hear.
const char* const projectText = R"({"version": 1, "projectTitle": "Audition", "global": {"bpm": 120.0},
  "nextTrackId": 900,
  "tracks": [
    {"trackId": 812, "index": 0, "type": 0, "name": "Pad", "armed": true, "internalInstrumentId": "synth",
     "internalInstrumentState": {"oscillators": [{"waveform": 8, "volume": 1}], "sustain": 1, "release": 0.01,
                                 "filterCutoff": 20000, "masterLevelDb": -6},
     "contentIds": []}
  ], "contents": []})";

// The same track, not armed: the audition plays through the selected track.
const char* const unarmedProjectText = R"({"version": 1, "projectTitle": "Audition", "global": {"bpm": 120.0},
  "nextTrackId": 900,
  "tracks": [
    {"trackId": 812, "index": 0, "type": 0, "name": "Pad", "armed": false, "internalInstrumentId": "synth",
     "internalInstrumentState": {"oscillators": [{"waveform": 8, "volume": 1}], "sustain": 1, "release": 0.01,
                                 "filterCutoff": 20000, "masterLevelDb": -6},
     "contentIds": []}
  ], "contents": []})";

class BrowserMidiPreviewVoices : public VirodadTest::ShellHomeFixture
{
protected:
    HostAudioProcessor engine;
    juce::AudioDeviceManager devices;
    std::unique_ptr<AppShell> shell;
    std::unique_ptr<juce::DocumentWindow> window;
    juce::int64 time = juce::Time::currentTimeMillis();
    juce::File category;

    virtual const char* projectJson() const { return projectText; }

    void SetUp() override
    {
        ShellHomeFixture::SetUp();
        if (!VirodadTest::prepareDesktopForWindows())
            GTEST_SKIP() << "no display";
        engine.prepareToPlay (48000.0, 512);
        const auto project = home.getChildFile ("audition.kelv");
        ASSERT_TRUE (project.replaceWithText (projectJson()));
        shell = VirodadTest::makeShell (engine, devices, true, Virodad::GpuStartupOverride::none, {},
                                        project.getFullPathName());
        window = std::make_unique<juce::DocumentWindow> ("Virodad", juce::Colours::black, 0, true);
        window->setContentNonOwned (shell.get(), false);
        window->setBounds (0, 0, 1400, 900);
        window->setVisible (true);
        ASSERT_TRUE (pumpMessagesUntil (
            [&]
            {
                return !shell->getProjectController().isLoading()
                       && shell->getStore().getState().filePath == project.getFullPathName();
            }));
        ASSERT_TRUE (pumpMessagesUntil ([&] { return shell->getBrowserPanel().isShowing(); }, 3000));
        ASSERT_NE (engine.getTrack (0), nullptr);
        ASSERT_NE (engine.getTrack (0)->builtInInstrument, nullptr);
    }

    void TearDown() override
    {
        if (category != juce::File())
            category.deleteRecursively();
        if (window != nullptr)
        {
            juce::PopupMenu::dismissAllActiveMenus();
            window->clearContentComponent();
        }
        window.reset();
        shell.reset();
        pumpMessages (20);
        ShellHomeFixture::TearDown();
    }

    // A press and release on a point of a component, through the window's peer.
    void clickAt (juce::Component& target, juce::Point<int> local)
    {
        const auto at = window->getLocalPoint (&target, local).toFloat();
        auto* peer = window->getPeer();
        ASSERT_NE (peer, nullptr);
        const auto now = (time += 1000);
        using Source = juce::MouseInputSource::InputSourceType;
        peer->handleMouseEvent (Source::mouse, at, {}, 0.0f, 0.0f, now);
        peer->handleMouseEvent (Source::mouse, at, juce::ModifierKeys::leftButtonModifier, 0.5f, 0.0f, now + 1);
        peer->handleMouseEvent (Source::mouse, at, {}, 0.0f, 0.0f, now + 60);
    }

    void clickRow (juce::TreeViewItem* item)
    {
        auto& tree = shell->getBrowserPanel().getTree();
        tree.scrollToKeepItemVisible (item);
        pumpMessagesUntil ([&]
        {
            const auto r = item->getItemPosition (true);
            return !r.isEmpty() && tree.getItemAt (r.getCentreY()) == item;
        }, 3000);
        pumpMessages (150);
        const auto row = item->getItemPosition (true);
        clickAt (tree, {row.getX() + 40, row.getCentreY()});
    }

    // The application log written into the home folder while a test runs.
    struct LogToFile
    {
        explicit LogToFile (const juce::File& folder) : previous (Virodad::AppLog::getLogFile())
        {
            Virodad::AppLog::setLogFile (folder.getChildFile ("run.log"));
        }
        ~LogToFile() { Virodad::AppLog::setLogFile (previous); }
        juce::File previous;
    };
    int panicLines() const { return countOf ("[TRANSPORT] Panic - silencing all notes"); }
    int countOf (const juce::String& text) const
    {
        int n = 0;
        for (const auto& line : juce::StringArray::fromLines (home.getChildFile ("run.log").loadFileAsString()))
            n += line.contains (text) ? 1 : 0;
        return n;
    }

    // The master output over a stretch of blocks, as the audio device takes them: the peak of the last block.
    float renderLastPeak (double seconds)
    {
        juce::AudioBuffer<float> buffer (2, 512);
        juce::MidiBuffer midi;
        float peak = 0.0f;
        for (int b = 0; b < (int) (seconds * 48000.0 / 512.0) + 1; ++b)
        {
            buffer.clear();
            engine.processBlock (buffer, midi);
            peak = buffer.getMagnitude (0, buffer.getNumSamples());
        }
        return peak;
    }

    // A file in a notes category of the browser: one note held for three beats of a one-bar loop.
    juce::TreeViewItem* writeHeldNoteFile() { return writeNotesFile ("Held.mid", {{0.0, 3.0}}); }

    // A file of notes of key 57 (start and end beats, written in that order) in a notes
    // category of the browser, and its row.
    juce::TreeViewItem* writeNotesFile (const juce::String& name, std::initializer_list<std::pair<double, double>> notes)
    {
        auto& panel = shell->getBrowserPanel();
        // The notes folder is shared by every run: a category of this run's own, removed at the end.
        category = panel.getNotesFolder().getChildFile ("Audition " + juce::String (juce::Random::getSystemRandom().nextInt (100000)));
        category.createDirectory();
        juce::MidiMessageSequence seq;
        for (const auto& [start, end] : notes)
        {
            seq.addEvent (juce::MidiMessage::noteOn (1, 57, (juce::uint8) 110), start * 480.0);
            seq.addEvent (juce::MidiMessage::noteOff (1, 57), end * 480.0);
        }
        juce::MidiFile midi;
        midi.setTicksPerQuarterNote (480);
        midi.addTrack (seq);
        juce::FileOutputStream out (category.getChildFile (name));
        if (!midi.writeTo (out))
            return nullptr;
        out.flush();
        panel.rebuildTree();
        auto* root = panel.getTree().getRootItem();
        for (int i = 0; root != nullptr && i < root->getNumSubItems(); ++i)
            if (auto* item = root->getSubItem (i); item->getUniqueName() == "notes-category-root-" + category.getFullPathName())
            {
                item->setOpen (true);
                return item->getNumSubItems() > 0 ? item->getSubItem (0) : nullptr;
            }
        return nullptr;
    }
};

TEST_F (BrowserMidiPreviewVoices, TheHeldNoteEndsWhenTheAuditionStops)
{
    struct Ending
    {
        const char* how;
        std::function<void()> act;
    };
    const Ending endings[] = {
        {"the preview's stop button",
         [this]
         {
             auto& preview = shell->getBrowserPanel().getMidiPreview();
             ASSERT_TRUE (pumpMessagesUntil ([&] { return preview.isPlaying(); }, 3000));
             ASSERT_TRUE (preview.playButton.isShowing());
             const auto centre = preview.playButton.getLocalBounds().getCentre();
             clickAt (preview.playButton, centre);
             pumpMessages (50);
             EXPECT_LT (engine.getMidiPreviewPosition(), 0.0) << "the audition did not stop";
         }},
        {"the project's playback taking over",
         [this]
         {
             ASSERT_TRUE (ok (shell->executeControlCommand ("transport.start", juce::JSON::parse ("{}"))));
             ASSERT_TRUE (pumpMessagesUntil ([&] { return engine.playing.load(); }, 3000));
         }},
        {"the toolbar's Stop button while stopped",
         [this]
         {
             const auto before = panicLines();
             auto& stop = shell->getToolbar().stopButton;
             clickAt (stop, stop.getLocalBounds().getCentre());
             pumpMessages (50);
             EXPECT_LT (engine.getMidiPreviewPosition(), 0.0) << "the audition did not stop";
             EXPECT_FALSE (shell->getBrowserPanel().getMidiPreview().isPlaying());
             EXPECT_EQ (panicLines(), before) << "only the audition stops, no panic";
         }},
        {"Panic (All Notes Off)",
         [this]
         {
             const auto before = panicLines();
             ASSERT_TRUE (ok (shell->executeControlCommand ("transport.panic", juce::JSON::parse ("{}"))));
             pumpMessages (50);
             EXPECT_LT (engine.getMidiPreviewPosition(), 0.0) << "the audition did not stop";
             EXPECT_EQ (panicLines(), before + 1) << "one panic, logged once";
         }},
    };

    auto* row = writeHeldNoteFile();
    ASSERT_NE (row, nullptr) << "the notes category lists the file";
    shell->selectTrack (0);
    const LogToFile log (home);
    for (const auto& ending : endings)
    {
        SCOPED_TRACE (ending.how);
        if (engine.playing.load())
        {
            ASSERT_TRUE (ok (shell->executeControlCommand ("transport.stop", juce::JSON::parse ("{}"))));
        }
        pumpMessages (50);
        ASSERT_LT (renderLastPeak (0.2), 1.0e-4f) << "silent before the audition";

        // The first audition starts from the file's row, the next from the preview's play button.
        auto& preview = shell->getBrowserPanel().getMidiPreview();
        if (preview.getFile() != juce::File())
            clickAt (preview.playButton, preview.playButton.getLocalBounds().getCentre());
        else
            clickRow (row);
        ASSERT_TRUE (pumpMessagesUntil ([&] { return engine.getMidiPreviewPosition() >= 0.0; }, 10000))
            << shell->getStatusLabel().getText();
        EXPECT_EQ (shell->getStatusLabel().getText(), "Previewing MIDI: Held.mid");
        EXPECT_GT (renderLastPeak (0.3), 0.05f) << "the synth plays the auditioned note";

        ending.act();
        EXPECT_LT (renderLastPeak (0.3), 1.0e-4f) << "the auditioned note still sounds";
    }
}

// An instrument auditioned from the browser's preview panel sounds on a track
// of its own, outside the project: Stop while stopped and Panic both end it.
TEST_F (BrowserMidiPreviewVoices, AnInstrumentAuditionEndsAtTheStopButtonAndAtPanic)
{
    const LogToFile log (home);
    auto& preview = shell->getBrowserPanel().getInstrumentPreview();
    auto& stop = shell->getToolbar().stopButton;
    struct Ending
    {
        const char* how;
        std::function<void()> act;
        int panics;
    };
    const Ending endings[] = {
        {"the toolbar's Stop button while stopped", [&] { clickAt (stop, stop.getLocalBounds().getCentre()); }, 0},
        {"Panic (All Notes Off)",
         [&] { ASSERT_TRUE (ok (shell->executeControlCommand ("transport.panic", juce::JSON::parse ("{}")))); }, 1},
    };
    for (const auto& ending : endings)
    {
        SCOPED_TRACE (ending.how);
        if (preview.isPreviewPlaying()) // left sounding by an earlier case: its own button ends it
        {
            preview.previewButton.triggerClick();
            pumpMessages (50);
        }
        preview.showInstrument ("Synth", "internal-instrument:synth", {}, 0);
        preview.previewButton.triggerClick();
        ASSERT_TRUE (pumpMessagesUntil ([&] { return engine.previewTrack.active.load(); }, 3000));
        EXPECT_TRUE (preview.isPreviewPlaying());
        EXPECT_GT (renderLastPeak (0.3), 0.01f) << "the audition sounds";

        const auto before = panicLines();
        ending.act();
        pumpMessages (50);
        EXPECT_FALSE (engine.previewTrack.active.load()) << "the audition goes on";
        EXPECT_FALSE (preview.isPreviewPlaying());
        EXPECT_LT (renderLastPeak (0.3), 1.0e-4f) << "the audition still sounds";
        EXPECT_EQ (panicLines(), before + ending.panics);
        EXPECT_FALSE (engine.playing.load());
    }
}

// A note of no length (its note-off on the tick of its note-on) is shown and
// played as such: neither its neighbour of the same key nor the audition holds it on.
TEST_F (BrowserMidiPreviewVoices, ANoteOfNoLengthEndsOnItsOwnTickInThePreview)
{
    auto* row = writeNotesFile ("Blip.mid", {{0.0, 0.0}, {1.0, 1.5}, {2.0, 2.5}});
    ASSERT_NE (row, nullptr) << "the notes category lists the file";
    shell->selectTrack (0);
    ASSERT_LT (renderLastPeak (0.2), 1.0e-4f) << "silent before the audition";
    clickRow (row);
    ASSERT_TRUE (pumpMessagesUntil ([&] { return engine.getMidiPreviewPosition() >= 0.0; }, 10000))
        << shell->getStatusLabel().getText();
    // A third of a second in, at 120 BPM, the first note has long ended and the second not begun.
    EXPECT_LT (renderLastPeak (0.3), 1.0e-4f) << "the note of no length sounds on";

    const auto& preview = shell->getBrowserPanel().getMidiPreview();
    ASSERT_TRUE (pumpMessagesUntil ([&] { return preview.getFile().getFileName() == "Blip.mid"; }, 3000));
    const std::pair<double, double> expected[] = {{0.0, 0.0}, {1.0, 1.5}, {2.0, 2.5}};
    ASSERT_EQ (preview.getNotes().size(), std::size (expected));
    for (size_t i = 0; i < std::size (expected); ++i)
    {
        SCOPED_TRACE (i);
        EXPECT_EQ (preview.getNotes()[i].noteNumber, 57);
        EXPECT_DOUBLE_EQ (preview.getNotes()[i].start, expected[i].first);
        EXPECT_DOUBLE_EQ (preview.getNotes()[i].end, expected[i].second);
    }
    EXPECT_DOUBLE_EQ (preview.getLength(), 2.5);
}

class BrowserMidiPreviewUnarmed : public BrowserMidiPreviewVoices
{
protected:
    const char* projectJson() const override { return unarmedProjectText; }
};

TEST_F (BrowserMidiPreviewUnarmed, TheRunningAuditionStopsFromItsOwnButton)
{
    auto* row = writeHeldNoteFile();
    ASSERT_NE (row, nullptr) << "the notes category lists the file";
    shell->selectTrack (0);
    clickRow (row);
    ASSERT_TRUE (pumpMessagesUntil ([&] { return engine.getMidiPreviewPosition() >= 0.0; }, 10000))
        << shell->getStatusLabel().getText();
    EXPECT_GT (renderLastPeak (0.3), 0.05f) << "the selected track plays the auditioned note";

    auto& preview = shell->getBrowserPanel().getMidiPreview();
    ASSERT_TRUE (pumpMessagesUntil ([&] { return preview.isPlaying(); }, 3000));
    pumpMessages (50);
    ASSERT_TRUE (preview.playButton.isShowing());
    EXPECT_TRUE (preview.playButton.isEnabled());
    EXPECT_EQ (preview.playButton.getTooltip(), "Stop playback");
    clickAt (preview.playButton, preview.playButton.getLocalBounds().getCentre());
    pumpMessages (50);
    EXPECT_LT (engine.getMidiPreviewPosition(), 0.0) << "the audition did not stop";
    EXPECT_LT (renderLastPeak (0.3), 1.0e-4f) << "the auditioned note still sounds";

    // Stopped, with no armed track, the button offers the hint again.
    ASSERT_TRUE (pumpMessagesUntil ([&] { return !preview.isPlaying(); }, 3000));
    EXPECT_FALSE (preview.playButton.isEnabled());
    EXPECT_EQ (preview.playButton.getTooltip(), "Arm an instrument track (REC) to preview");
}

} // namespace
