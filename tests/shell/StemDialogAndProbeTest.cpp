// The stem choice dialog and the model-cache probe, with fake interpreters:
// one printing the marker, one that never finishes; and the dialog opened from
// an audio clip's menu in the running window.

#include "shell/stems/DemucsStemSelectionDialog.h"
#include "shell/stems/ModelCacheProbe.h"
#include "shell/ProjectWindowFixture.h"
#include "widgets/DialogTestWindows.h"

#include <juce_audio_formats/juce_audio_formats.h>

#include <gtest/gtest.h>

namespace
{
// Writes a shell script into the temp directory and returns its path. The random 64-bit suffix
// keeps parallel or repeated runs from sharing a file. The caller deletes the script; the checks
// after it are EXPECTs, which don't leave the test early.
juce::File fakeInterpreter (const juce::String& name, const juce::String& body)
{
    auto file = juce::File::getSpecialLocation (juce::File::tempDirectory).getChildFile ("virodad-" + name + "-" + juce::String (juce::Random::getSystemRandom().nextInt64()));
    // The line ending is given explicitly because a carriage return after /bin/sh would become
    // part of the interpreter's name and the script would not start.
    file.replaceWithText ("#!/bin/sh\n" + body + "\n", false, false, "\n");
    file.setExecutePermission (true);
    return file;
}

TEST (ModelCacheProbe, ReadsTheMarkerLine)
{
    struct Case
    {
        const char* output;
        Virodad::ModelCacheFlags flags;
    };
    // The first marker line wins: the second case holds "0 1" and then "1 1" and gives {0, 1}.
    // Other lines and repeated spaces are skipped. A marker with one number, or with values other
    // than 0 and 1, leaves both flags at 0.
    const Case cases[] = {
        {"VIRODAD_MODEL_CACHE 1 0\n", {1, 0}},
        {"warning: something\nVIRODAD_MODEL_CACHE  0   1\nVIRODAD_MODEL_CACHE 1 1", {0, 1}},
        {"VIRODAD_MODEL_CACHE 1", {0, 0}},
        {"VIRODAD_MODEL_CACHE 7 yes", {0, 0}},
        {"", {0, 0}},
    };
    for (const auto& c : cases)
        EXPECT_EQ (Virodad::parseModelCacheOutput (c.output), c.flags) << c.output;
}

TEST (ModelCacheProbe, RunsTheInterpreterAndKillsOneThatHangs)
{
    const auto marker = fakeInterpreter ("marker", "echo loading; echo 'VIRODAD_MODEL_CACHE 1 0'");
    EXPECT_EQ (Virodad::probeModelCache (marker, 5000), (Virodad::ModelCacheFlags{1, 0}));

    // exec replaces the shell with sleep, so the process that gets killed is the sleeping one.
    // Without it a child could outlive the shell and hold the output pipe open.
    const auto hangs = fakeInterpreter ("hang", "exec sleep 30");
    const auto started = juce::Time::getMillisecondCounterHiRes();
    EXPECT_EQ (Virodad::probeModelCache (hangs, 300), (Virodad::ModelCacheFlags{0, 0}));
    // The script would sleep for 30 s, so returning within 3 s shows that the 300 ms limit ended
    // it; the rest is slack for a busy machine.
    EXPECT_LT (juce::Time::getMillisecondCounterHiRes() - started, 3000.0);

    // An interpreter that can't be started gives the same zero flags as one that timed out.
    EXPECT_EQ (Virodad::probeModelCache (juce::File ("/nonexistent/python3"), 300), (Virodad::ModelCacheFlags{0, 0}));

    // A check that goes before its probe ends kills it, joins, and reports nothing.
    bool reported = false;
    const auto before = juce::Time::getMillisecondCounterHiRes();
    {
        Virodad::ModelCacheCheck check (hangs, [&reported] (Virodad::ModelCacheFlags) { reported = true; }, 15000);
        // Gives the check time to start the script, so that its destructor meets a running
        // process.
        juce::Thread::sleep (100);
    }
    // A report queued for the message thread would arrive here; without running the loop, the next
    // check would pass with the report still waiting.
    juce::MessageManager::getInstance()->runDispatchLoopUntil (50);
    EXPECT_FALSE (reported);
    EXPECT_LT (juce::Time::getMillisecondCounterHiRes() - before, 3000.0);
    marker.deleteFile();
    hangs.deleteFile();
}

TEST (DemucsStemSelectionDialog, TheNoteFollowsTheChosenModelAndNoStemKeepsItOpen)
{
    DemucsStemSelectionDialog dialog;
    EXPECT_EQ (dialog.getInformationText(), "Checking whether the model is already downloaded...");
    // The first flag belongs to the fast model, which the dialog starts on, and the second to the
    // high-quality one. With (1, 0) the note changes as soon as id 2 is chosen.
    dialog.setModelCacheFlags (1, 0);
    EXPECT_EQ (dialog.getInformationText(), "Model already downloaded - no extra download needed.");
    // Notifies synchronously, so the note has changed before the next line reads it.
    dialog.quality.setSelectedId (2, juce::sendNotificationSync);
    EXPECT_EQ (dialog.getInformationText(), "First use downloads the model (~300 MB, one time).");

    // It opens with the vocals alone.
    const auto opened = dialog.currentSelection();
    EXPECT_TRUE (opened.vocals && ! opened.drums && ! opened.bass && ! opened.instruments);
    int confirmed = 0;
    DemucsStemSelectionDialog::Selection chosen;
    dialog.onConfirm = [&] (const DemucsStemSelectionDialog::Selection& s) { ++confirmed; chosen = s; };
    for (auto* t : {&dialog.vocals, &dialog.drums, &dialog.bass, &dialog.instruments})
        t->setToggleState (false, juce::dontSendNotification);
    // With nothing ticked, confirm calls no callback and leaves the button enabled. The later
    // call, with bass ticked, reports once and disables it.
    dialog.confirm();
    EXPECT_EQ (confirmed, 0);
    EXPECT_TRUE (dialog.extractButton.isEnabled());
    dialog.bass.setToggleState (true, juce::dontSendNotification);
    dialog.confirm();
    EXPECT_EQ (confirmed, 1);
    EXPECT_TRUE (chosen.bass && chosen.highQuality && ! chosen.vocals);
    EXPECT_FALSE (dialog.extractButton.isEnabled());

    // A picture to look at.
    DemucsStemSelectionDialog shown;
    shown.setModelCacheFlags (0, 1);
    const auto image = shown.createComponentSnapshot (shown.getLocalBounds());
    juce::PNGImageFormat png;
    juce::FileOutputStream out (juce::File::getSpecialLocation (juce::File::tempDirectory).getChildFile ("stemDialog.png"));
    if (out.openedOk())
    {
        // JUCE opens an existing file for appending. Without going back to the start and
        // truncating, a second run would add its picture behind the old one.
        out.setPosition (0);
        out.truncate();
        png.writeImageToStream (image, out);
    }
    EXPECT_EQ (image.getWidth(), 440);
}
class StemDialogFromTheClipMenu : public VirodadTest::ProjectWindowFixture
{
protected:
    // Runs even when an ASSERT ended the test early, and closes the dialogs before the base
    // fixture's own teardown.
    void TearDown() override
    {
        DialogTest::closeAll();
        ProjectWindowFixture::TearDown();
    }
};

// "Extract stems..." on an audio clip opens the stem choice with the vocals
// ticked and the other three stems not, on the fast model.
TEST_F (StemDialogFromTheClipMenu, ItOpensWithOnlyTheVocalsTicked)
{
    // Called ahead of openWindow because the wave file must be in home before the project that
    // names its path is opened.
    ShellHomeFixture::SetUp();
    const auto wav = home.getChildFile ("song.wav");
    {
        // 48000 samples at 48 kHz last one second, which is two beats at 120 BPM and so fits the
        // clip's lengthBeats of 2.0. The enclosing block destroys the writer before the project
        // opens, which completes the WAV header and closes the stream.
        juce::AudioBuffer<float> audio (1, 48000);
        for (int i = 0; i < audio.getNumSamples(); ++i)
            audio.setSample (0, i, 0.3f * std::sin (0.05f * (float) i));
        juce::WavAudioFormat format;
        std::unique_ptr<juce::AudioFormatWriter> writer (
            format.createWriterFor (new juce::FileOutputStream (wav), 48000.0, 1, 16, {}, 0));
        ASSERT_NE (writer, nullptr);
        writer->writeFromAudioSampleBuffer (audio, 0, audio.getNumSamples());
    }
    const auto project = juce::String (R"({
  "version": 1, "projectTitle": "Mix", "global": {"bpm": 120.0, "beatsPerBar": 4, "beatUnit": 4},
  "nextContentId": 90, "nextTrackId": 30,
  "tracks": [{"trackId": 27, "index": 0, "type": 1, "name": "Mix", "contentIds": [83]}],
  "contents": [{"id": 83, "trackIndex": 0, "type": 1, "name": "Whole", "startBeat": 0.0, "lengthBeats": 2.0,
                "lengthIsManual": true, "sampleFilePath": "WAV"}]
})").replace ("WAV", wav.getFullPathName());
    ASSERT_TRUE (openWindow (project));
    auto& panel = shell->getArrangementPanel();
    auto* lane = panel.getLane (0);
    ASSERT_TRUE (VirodadTest::pumpMessagesUntil ([&] { return lane->isShowing() && shell->getStore().getState().findContent (83) != nullptr; }, 5000));
    // Beat 1 is the middle of a clip that runs from beat 0 to beat 2, so the right click lands on
    // the clip and not on the empty lane.
    clickAt (*lane, {(float) (1.0 * panel.getPixelsPerBeat()), lane->getHeight() * 0.5f}, {}, juce::ModifierKeys::rightButtonModifier);
    ASSERT_TRUE (VirodadTest::pumpMessagesUntil ([] { return openMenuItem ("Extract stems...") != nullptr; }, 3000))
        << openMenuTexts().joinIntoString ("|");
    ASSERT_TRUE (chooseOpenMenuItem ("Extract stems..."));
    ASSERT_TRUE (VirodadTest::pumpMessagesUntil ([] { return DialogTest::lastOpened<DemucsStemSelectionDialog>() != nullptr; }, 3000));
    auto* dialog = DialogTest::lastOpened<DemucsStemSelectionDialog>();

    const auto opened = dialog->currentSelection();
    EXPECT_TRUE (opened.vocals);
    EXPECT_FALSE (opened.drums);
    EXPECT_FALSE (opened.bass);
    EXPECT_FALSE (opened.instruments);
    EXPECT_FALSE (opened.highQuality);
    EXPECT_EQ (dialog->quality.getSelectedId(), 1);
    screenshotOf (*dialog, "stem-dialog-from-clip-menu");
}

} // namespace
