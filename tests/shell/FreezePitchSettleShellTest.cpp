// A clip's pitch correction is still rendering when its track is frozen or
// bounced, or the clip exported from the sample editor, in the running window:
// the render waits for it and hears the corrected audio, not the audio as recorded.

#include "shell/ProjectWindowFixture.h"

#include "Common/AudioFormats.h"
#include "arrangement/presenter/ArrangementIntent.h"
#include "arrangement/view/TracksArrangementPanel.h"
#include "editors/sample/SampleEditorContainer.h"
#include "shell/ops/ClipTranscription.h"
#include "engine/PitchRenderPlan.h"
#include "engine/Track.h"
#include "store/actions/SelectionTransportProjectActions.h"

#include <juce_audio_formats/juce_audio_formats.h>

#include <gtest/gtest.h>

#include <cmath>

namespace
{
using VirodadTest::pumpMessagesUntil;

constexpr double rate = 44100.0;

// Upward zero crossings a second over [from, from + seconds).
double pitchOf (const juce::File& file, double from, double seconds)
{
    juce::AudioFormatManager formats;
    Virodad::registerAudioFormats (formats);
    std::unique_ptr<juce::AudioFormatReader> reader (formats.createReaderFor (file));
    if (reader == nullptr)
        return 0.0;
    const int start = (int) (from * reader->sampleRate), n = (int) (seconds * reader->sampleRate);
    juce::AudioBuffer<float> audio (1, n);
    reader->read (&audio, 0, n, start, true, false);
    int crossings = 0;
    for (int i = 1; i < n; ++i)
        if (audio.getSample (0, i - 1) < 0.0f && audio.getSample (0, i) >= 0.0f)
            ++crossings;
    return crossings / seconds;
}

// The same over a buffer in memory.
double pitchOf (const juce::AudioBuffer<float>& audio, double sampleRate, double from, double seconds)
{
    const int start = (int) (from * sampleRate), end = juce::jmin (audio.getNumSamples(), start + (int) (seconds * sampleRate));
    int crossings = 0;
    for (int i = start + 1; i < end; ++i)
        if (audio.getSample (0, i - 1) < 0.0f && audio.getSample (0, i) >= 0.0f)
            ++crossings;
    return crossings / seconds;
}

class FreezePitchSettle : public VirodadTest::ProjectWindowFixture
{
protected:
    void SetUp() override {}

    // Three seconds of a 450 Hz tone (39 cents above A4), sung into track 0's
    // only clip; ids unlike the program's own.
    bool openSungClip()
    {
        home.createDirectory();
        const auto sample = home.getChildFile ("sung.wav");
        juce::AudioBuffer<float> tone (1, (int) (3 * rate));
        for (int i = 0; i < tone.getNumSamples(); ++i)
            tone.setSample (0, i, 0.5f * (float) std::sin (2.0 * juce::MathConstants<double>::pi * 450.0 * i / rate));
        juce::WavAudioFormat wav;
        std::unique_ptr<juce::AudioFormatWriter> writer (
            wav.createWriterFor (sample.createOutputStream().release(), rate, 1, 32, {}, 0));
        if (writer == nullptr || !writer->writeFromAudioSampleBuffer (tone, 0, tone.getNumSamples()))
            return false;
        writer.reset();
        const auto path = sample.getFullPathName().replace ("\\", "\\\\");
        return openWindow (R"({"version": 1, "projectTitle": "Sung", "global": {"bpm": 120.0},
          "nextTrackId": 390, "nextContentId": 8800,
          "tracks": [{"trackId": 377, "index": 0, "type": 1, "name": "Voice", "contentIds": [8761]}],
          "contents": [{"id": 8761, "trackIndex": 0, "type": 1, "name": "Take", "startBeat": 0.0, "lengthBeats": 6.0,
                        "lengthIsManual": true, "sampleFilePath": ")" + path + R"(", "sampleRate": 44100.0}]})");
    }

    TrackContent* loadedClip()
    {
        TrackContent* clip = nullptr;
        pumpMessagesUntil (
            [&]
            {
                auto* track = engine.getTrack (0);
                clip = track != nullptr && track->contents.size() == 1 ? track->contents[0] : nullptr;
                return clip != nullptr && clip->sampleLoaded && clip->processedAudio != nullptr
                       && clip->processedAudio->getNumSamples() > 0;
            },
            20000);
        return clip;
    }

    // The correction the sample editor's "correct all" sends: every detected
    // note to its nearest semitone, at once.
    void correctEveryNote (TrackContent& clip)
    {
        Virodad::PitchRenderPlan plan;
        plan.renderSignature = clip.processingSignature();
        plan.correctAll = true;
        plan.strength = 1.0f;
        plan.retuneMs = 0.0f;
        shell->getSampleEditor().onPitchEditsChanged (clip.uniqueId, plan.toVar());
    }
};
} // namespace

TEST_F (FreezePitchSettle, ATrackFrozenOrBouncedWhileItsPitchCorrectionRendersIsRenderedCorrected)
{
    struct Case
    {
        const char* what;
        std::function<void (AppShell&)> start;
        std::function<juce::File (const VirodadStore::AppState&)> rendered; // the file once done
    };
    const Case cases[] = {
        {"freeze", [] (AppShell& s) { s.freezeTracks ({0}); },
         [] (const VirodadStore::AppState& state)
         { return state.tracks[0].frozen ? juce::File (state.tracks[0].freezeFilePath) : juce::File(); }},
        {"bounce to a new track", [] (AppShell& s) { s.bounceTrack (0, true); },
         [] (const VirodadStore::AppState& state)
         {
             if (state.tracks.size() < 2)
                 return juce::File();
             for (const auto& [id, content] : state.contents)
                 if (content.trackIndex == 1 && content.sampleFilePath.isNotEmpty())
                     return juce::File (content.sampleFilePath);
             return juce::File();
         }},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        engine.prepareToPlay (rate, 512);
        ASSERT_TRUE (openSungClip());
        auto* clip = loadedClip();
        ASSERT_NE (clip, nullptr) << "the take did not load";
        ASSERT_NEAR (pitchOf (home.getChildFile ("sung.wav"), 0.3, 1.0), 450.0, 1.5);

        correctEveryNote (*clip);
        ASSERT_TRUE (clip->pitchRenderPending) << "the edit asked for no render";
        c.start (*shell);
        juce::File file;
        ASSERT_TRUE (pumpMessagesUntil (
            [&]
            {
                file = c.rendered (shell->getStore().getState());
                return file.existsAsFile();
            },
            30000))
            << "the render did not finish";
        EXPECT_NEAR (pitchOf (file, 0.3, 1.0), 440.0, 3.0) << "rendered without the correction";
        closeShell();
        TearDown();
    }
}

namespace
{
bool windowTitled (const juce::String& title)
{
    for (int i = juce::TopLevelWindow::getNumTopLevelWindows(); --i >= 0;)
        if (auto* w = juce::TopLevelWindow::getTopLevelWindow (i); w != nullptr && w->getName() == title && w->isVisible())
            return true;
    return false;
}
} // namespace

// The clip is written to a file while its correction is still rendering,
// from the sample editor's File menu or the arrangement's "Save clip as": the
// render runs as a job behind its progress window (the message thread goes
// on), then the file is written with the corrected audio.
TEST_F (FreezePitchSettle, AClipWrittenToAFileWhileItsPitchCorrectionRendersIsWrittenCorrected)
{
    struct Case
    {
        const char* what;
        // Corrects the clip (as late as the gesture allows) and writes it to the file.
        std::function<void (TrackContent&, const juce::File&)> write;
    };
    const Case cases[] = {
        {"sample editor export",
         [this] (TrackContent& clip, const juce::File& target)
         {
             VirodadStore::SelectContentAction select;
             select.contentId = 8761;
             select.undo = VirodadStore::makeActionUndoInfo ("Select clip", false, false);
             shell->getStore().dispatch (select);
             shell->showContentTab();
             auto& editor = shell->getSampleEditor();
             ASSERT_TRUE (pumpMessagesUntil (
                 [&] { return editor.getShownClip() == &clip && editor.getFileButton().isShowing(); }, 5000));
             // The system's save dialog stands in for the user's answer.
             const auto asking = editor.chooseFileToSave;
             editor.chooseFileToSave = [target] (const juce::String&, const juce::File&,
                                                 std::function<void (const juce::File&)> chosen) { chosen (target); };
             click (editor.getFileButton());
             ASSERT_TRUE (pumpMessagesUntil ([&] { return openMenuItem ("Export...") != nullptr; }, 3000));
             // Corrected just before the choice, so the background render has not ended.
             correctEveryNote (clip);
             ASSERT_TRUE (clip.pitchRenderPending) << "the edit asked for no render";
             ASSERT_TRUE (chooseOpenMenuItem ("Export..."));
             editor.chooseFileToSave = asking;
         }},
        {"arrangement save clip as",
         [this] (TrackContent& clip, const juce::File& target)
         {
             correctEveryNote (clip);
             ASSERT_TRUE (clip.pitchRenderPending) << "the edit asked for no render";
             // The file chooser's answer, as the clip menu's "Save clip as" receives it.
             shell->completeSaveSampleClipAs (8761, target);
         }},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        engine.prepareToPlay (rate, 512);
        ASSERT_TRUE (openSungClip());
        auto* clip = loadedClip();
        ASSERT_NE (clip, nullptr) << "the take did not load";
        const auto target = home.getChildFile ("take-written.wav");
        c.write (*clip, target);
        bool progressShown = false;
        ASSERT_TRUE (pumpMessagesUntil (
            [&]
            {
                progressShown = progressShown || windowTitled ("Rendering pitch corrections...");
                return target.existsAsFile();
            },
            30000))
            << "nothing was written";
        EXPECT_TRUE (progressShown) << "the correction was rendered on the message thread, without a progress window";
        EXPECT_NEAR (pitchOf (target, 0.3, 1.0), 440.0, 3.0) << "written without the correction";
        closeShell();
        TearDown();
    }
}

// "Convert to notes" from the clip's menu while the correction renders: the
// transcriber is handed the corrected audio, rendered as a job behind its
// progress window first.
TEST_F (FreezePitchSettle, AClipConvertedToNotesWhileItsPitchCorrectionRendersIsTranscribedCorrected)
{
    engine.prepareToPlay (rate, 512);
    ASSERT_TRUE (openSungClip());
    auto* clip = loadedClip();
    ASSERT_NE (clip, nullptr) << "the take did not load";
    // Any back end makes the menu item go on; the options prompt sees what it would be handed.
    shell->transcriptionBackend.notes = [] (const AudioToMidi::ConversionRequest&, Virodad::ProgressFn, Virodad::CancelFn)
    { return AudioToMidi::ConversionResult{}; };
    std::shared_ptr<const juce::AudioBuffer<float>> handed;
    double handedRate = 0.0;
    shell->transcriptionOptionsPrompt = [&] (const Virodad::TranscriptionSource& source, std::function<void (Virodad::TranscriptionChoice)>)
    {
        handed = source.audio;
        handedRate = source.sampleRate;
    };
    correctEveryNote (*clip);
    ASSERT_TRUE (clip->pitchRenderPending) << "the edit asked for no render";
    shell->getArrangementPanel().sendIntent (Virodad::Arrangement::ConvertClipToNotesIntent{0, 8761});
    bool progressShown = false;
    ASSERT_TRUE (pumpMessagesUntil (
        [&]
        {
            progressShown = progressShown || windowTitled ("Rendering pitch corrections...");
            return handed != nullptr;
        },
        30000))
        << "the conversion never asked for its options";
    EXPECT_TRUE (progressShown) << "the conversion did not wait for the correction";
    EXPECT_NEAR (pitchOf (*handed, handedRate, 0.3, 1.0), 440.0, 3.0) << "the transcriber got the audio as recorded";
    shell->transcriptionOptionsPrompt = nullptr;
}
