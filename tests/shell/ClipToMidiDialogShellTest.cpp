// "Create a pianoroll track..." from an audio clip's menu in the running
// window: the options dialog says what the chosen material does, shows only
// the rows of its path and takes Return as Convert.

#include "shell/ProjectWindowFixture.h"
#include "shell/ops/ClipToMidiOptionsContent.h"
#include "widgets/DialogTestWindows.h"

#include <juce_audio_formats/juce_audio_formats.h>

#include <gtest/gtest.h>

namespace
{
using VirodadTest::pumpMessages;
using VirodadTest::pumpMessagesUntil;
using Options = Virodad::ClipToMidiOptionsContent;

class ClipToMidiDialog : public VirodadTest::ProjectWindowFixture
{
protected:
    // Starts from ShellHomeFixture::SetUp because the WAV has to be written under home, and its
    // path put in the project text, before the window opens.
    void SetUp() override
    {
        ShellHomeFixture::SetUp();
        const auto wav = home.getChildFile ("take.wav");
        {
            // 96000 samples at 48000 Hz last two seconds, which at 120 bpm is the four beats the
            // project gives the clip.
            juce::AudioBuffer<float> audio (1, 96000);
            for (int i = 0; i < audio.getNumSamples(); ++i)
                audio.setSample (0, i, 0.3f * std::sin (0.05f * (float) i));
            juce::WavAudioFormat format;
            // The writer owns the stream, and the end of this block destroys both. That completes
            // the WAV header before the project naming the file is opened.
            std::unique_ptr<juce::AudioFormatWriter> writer (
                format.createWriterFor (new juce::FileOutputStream (wav), 48000.0, 1, 16, {}, 0));
            ASSERT_NE (writer, nullptr);
            writer->writeFromAudioSampleBuffer (audio, 0, audio.getNumSamples());
        }
        // WAV in capitals stands once in this text, as the sample path. The replacement is
        // case-sensitive and changes each match, so a clip or track name containing WAV would be
        // altered too.
        const auto project = juce::String (R"({
  "version": 1, "projectTitle": "Take", "global": {"bpm": 120.0, "beatsPerBar": 4, "beatUnit": 4},
  "nextContentId": 50, "nextTrackId": 40,
  "tracks": [{"trackId": 36, "index": 0, "type": 1, "name": "Guitar", "contentIds": [47]}],
  "contents": [{"id": 47, "trackIndex": 0, "type": 1, "name": "Riff", "startBeat": 0.0, "lengthBeats": 4.0,
                "lengthIsManual": true, "sampleFilePath": "WAV"}]
})").replace ("WAV", wav.getFullPathName());
        ASSERT_TRUE (openWindow (project));
        // Both backends are replaced by ones that count the call and return an empty result. The
        // counts tell which path Convert took without any transcription being run.
        shell->transcriptionBackend.notes = [this] (const AudioToMidi::ConversionRequest&, Virodad::ProgressFn, Virodad::CancelFn)
        {
            ++noteRuns;
            return AudioToMidi::ConversionResult{};
        };
        shell->transcriptionBackend.drums = [this] (const DrumAudioToMidi::ConversionRequest&, Virodad::ProgressFn, Virodad::CancelFn)
        {
            ++drumRuns;
            return DrumAudioToMidi::ConversionResult{};
        };
    }
    // Dialogs are closed first, while the window that opened them has not yet been torn down.
    void TearDown() override
    {
        DialogTest::closeAll();
        ProjectWindowFixture::TearDown();
    }
    // Atomic, so a backend may count on another thread while the test polls from this one.
    std::atomic<int> noteRuns{0}, drumRuns{0};
};

TEST_F (ClipToMidiDialog, TheDialogExplainsTheMaterialShowsItsRowsAndReturnConverts)
{
    auto& panel = shell->getArrangementPanel();
    auto* lane = panel.getLane (0);
    ASSERT_TRUE (pumpMessagesUntil ([&] { return lane->isShowing() && shell->getStore().getState().findContent (47) != nullptr; }, 5000));
    // Beat 1 at half height lies inside the clip, which covers beats 0 to 4, so the menu that
    // opens is the clip's and not the empty lane's.
    clickAt (*lane, {(float) (1.0 * panel.getPixelsPerBeat()), lane->getHeight() * 0.5f}, {}, juce::ModifierKeys::rightButtonModifier);
    ASSERT_TRUE (pumpMessagesUntil ([] { return openMenuItem ("Create a pianoroll track...") != nullptr; }, 3000))
        << openMenuTexts().joinIntoString ("|");
    ASSERT_TRUE (chooseOpenMenuItem ("Create a pianoroll track..."));
    ASSERT_TRUE (pumpMessagesUntil ([] { return DialogTest::lastOpened<Options>() != nullptr; }, 3000));
    auto* form = DialogTest::lastOpened<Options>();
    EXPECT_EQ (form->getWidth(), 400);
    EXPECT_EQ (form->getHeight(), 176);
    EXPECT_TRUE (pumpMessagesUntil ([&] { return form->convertButton.hasKeyboardFocus (false); }, 3000))
        << "Convert does not have the keyboard focus";

    struct Case
    {
        const char* material;
        const char* help;
        bool drums;
    };
    // Drums must stay last: the sensitivity and Return checks after the loop need the form to be
    // left on the drum path.
    const Case cases[] = {
        {"General (piano, guitar, mixes)", "Balanced defaults for chords and mixed material.", false},
        {"Bass", "Low range only, longer sustains - avoids octave-up errors.", false},
        {"Drums (kick, snare, cymbals)", "Balanced detection for most drum material.", true},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.material);
        // A material that is already selected is checked as it stands. The others are picked
        // through the combo box's own popup, as a user would.
        if (form->material.getText() != c.material)
        {
            click (form->material);
            ASSERT_TRUE (pumpMessagesUntil ([&] { return openMenuItem (c.material) != nullptr; }, 3000));
            ASSERT_TRUE (chooseOpenMenuItem (c.material));
            pumpMessages (10);
        }
        EXPECT_EQ (form->help.getText(), c.help);
        EXPECT_EQ (form->pitchBends.isVisible(), ! c.drums);
        EXPECT_EQ (form->sensitivity.isVisible(), c.drums);
        EXPECT_EQ (form->create.isVisible(), c.drums);
        // The bottom edge is y plus height, so the strict comparison asks for at least one pixel
        // between the help line and the row, not just no overlap.
        EXPECT_TRUE (form->help.getBounds().getBottom() < form->pitchBends.getY()) << "the help line overlaps the row under it";
        EXPECT_TRUE (form->getLocalBounds().contains (form->convertButton.getBounds()));
        DialogTest::saveScreenshot (*form->getTopLevelComponent(), c.drums ? "clip_to_midi_dialog_drums" : "clip_to_midi_dialog_notes");
    }
    // The sensitivity's line follows it.
    form->sensitivity.setSelectedId (3, juce::sendNotificationSync);
    // The synchronous notification has run the combo box's listeners by the time it returns, so
    // the text can be read without pumping messages.
    EXPECT_EQ (form->help.getText(), "More hits - catches ghost notes on clean separated stems.");

    // Return, with the focus back on Convert, converts.
    form->convertButton.grabKeyboardFocus();
    ASSERT_NE (form->getPeer(), nullptr);
    // The key goes in through the window's peer and is routed by keyboard focus, like a real key
    // press, so this also tests that the focused button accepts Return.
    form->getPeer()->handleKeyPress (juce::KeyPress (juce::KeyPress::returnKey));
    ASSERT_TRUE (pumpMessagesUntil ([&] { return drumRuns.load() == 1; }, 5000));
    EXPECT_EQ (noteRuns.load(), 0);
}
} // namespace
