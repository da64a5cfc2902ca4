// A tempo turned on the toolbar's knob while the content editor's clip
// preview plays: the preview starts again from its own start (the playhead
// jumps to 0 s) over its stored range, with the new tempo's fades.

#include "editors/sample/SampleEditorContainer.h"
#include "editors/sample/WaveformComponent.h"
#include "shell/MainToolbar.h"
#include "shell/ProjectWindowFixture.h"
#include "store/actions/SelectionTransportProjectActions.h"

#include <juce_audio_formats/juce_audio_formats.h>

#include <gtest/gtest.h>

namespace
{
using VirodadTest::pumpMessages;
using VirodadTest::pumpMessagesUntil;

// Rate of the sample file only; the engine is prepared at 48000 Hz.
constexpr double fileRate = 44100.0;

// Writes four seconds of mono noise, matching the sampleLengthSeconds in projectWith(). The fixed
// seed gives the same samples on every run.
void writeNoise (const juce::File& file)
{
    juce::AudioBuffer<float> buffer (1, (int) (fileRate * 4.0));
    juce::Random random (7);
    for (int i = 0; i < buffer.getNumSamples(); ++i)
        buffer.setSample (0, i, 0.3f * (random.nextFloat() * 2.0f - 1.0f));
    juce::WavAudioFormat wav;
    // A FileOutputStream opened on an existing file writes at its end, so an old file has to go
    // first.
    file.deleteFile();
    // The writer takes over the stream, and its destructor completes the file when this function
    // returns; only then can the project load it.
    std::unique_ptr<juce::AudioFormatWriter> writer (wav.createWriterFor (new juce::FileOutputStream (file), fileRate, 1, 16, {}, 0));
    ASSERT_NE (writer, nullptr);
    writer->writeFromAudioSampleBuffer (buffer, 0, buffer.getNumSamples());
}

// At 120 BPM the clip's 8 beats last 8 x 0.5 = 4 seconds, the whole sample. The fade-in is stored
// as one beat, so its length in seconds depends on the tempo.
juce::String projectWith (const juce::File& sample)
{
    return R"({
  "version": 1, "projectTitle": "Audition", "global": {"bpm": 120.0, "beatsPerBar": 4, "beatUnit": 4},
  "nextContentId": 740, "nextTrackId": 31,
  "tracks": [
    {"trackId": 29, "index": 0, "type": 1, "name": "Drums", "effectOutputBusTargets": [0],
     "effectOutputBusSendLevels": [1.0], "contentIds": [733]}],
  "contents": [
    {"id": 733, "trackIndex": 0, "type": 1, "name": "Noise", "startBeat": 0.0, "lengthBeats": 8.0,
     "lengthIsManual": true, "sampleFilePath": ")"
           + sample.getFullPathName() + R"(", "sampleRate": 44100.0, "sampleLengthSeconds": 4.0,
     "sampleGain": 1.0, "sampleLoaded": true, "fadeInBeats": 1.0}]
})";
}

class TempoKnobClipPreview : public VirodadTest::ProjectWindowFixture
{
protected:
    // Sends the wheel through the window's peer, as a real mouse would, so the knob has to be
    // reachable at that spot. The point is taken from the knob to the screen and then into the
    // peer's own coordinates.
    void wheelOnTempoKnob (float deltaY)
    {
        auto& knob = shell->getToolbar().bpmKnob;
        juce::MouseWheelDetails wheel{};
        wheel.deltaY = deltaY;
        const auto at = window.getPeer()->globalToLocal (knob.localPointToGlobal (juce::Point<int> (knob.getWidth() / 2, 6)).toFloat());
        window.getPeer()->handleMouseWheel (juce::MouseInputSource::InputSourceType::mouse, at,
                                            juce::Time::currentTimeMillis(), wheel);
    }
    // Drives the engine by hand on the calling thread. Each block is 480 samples, the size given
    // to prepareToPlay, or 10 ms at 48 kHz.
    void render (int blocks)
    {
        juce::AudioBuffer<float> buffer (2, 480);
        juce::MidiBuffer midi;
        for (int b = 0; b < blocks; ++b)
        {
            buffer.clear();
            engine.processBlock (buffer, midi);
        }
    }
};

TEST_F (TempoKnobClipPreview, APlayingClipPreviewStartsAgainFromItsStartAtTheNewTempo)
{
    ShellHomeFixture::SetUp();
    const auto file = home.getChildFile ("noise.wav");
    writeNoise (file);
    ASSERT_TRUE (openWindow (projectWith (file)));
    engine.prepareToPlay (48000.0, 480);
    shell->setBottomPanelVisible (true);
    VirodadStore::SelectContentAction select;
    select.contentId = 733;
    select.undo = VirodadStore::makeActionUndoInfo ("Select clip", false, false);
    shell->getStore().dispatch (select);
    shell->showContentTab();
    auto& view = shell->getSampleEditor().getWaveformView();
    // The range is drawn in pixels worked out from seconds, so the audio must be loaded and the
    // view showing before secondsToX() is used.
    ASSERT_TRUE (pumpMessagesUntil ([&]
                                    {
                                        auto* c = shell->getActiveContent();
                                        return c != nullptr && c->uniqueId == 733 && c->sampleLoaded
                                               && c->processedAudio->getNumSamples() > 0 && view.isShowing();
                                    },
                                    5000));

    // A range drawn over the waveform is what the clip preview plays; the toolbar plays it.
    const float y = view.getHeight() * 0.6f, from = view.secondsToX (0.5), to = view.secondsToX (2.5);
    // Draws the range from 0.5 s to 2.5 s in four equal moves, through 1.0, 1.5 and 2.0 s.
    press (view, {from, y});
    for (int step = 1; step <= 4; ++step)
        dragTo (view, {from + (to - from) * (float) step / 4.0f, y});
    release (view, {to, y});
    auto& loop = engine.loopState;
    // The range has to reach the loop state before play is clicked, because it is the clip preview
    // that must start.
    ASSERT_TRUE (pumpMessagesUntil ([&] { return loop.isPreviewMode() && loop.source.load() == 733; }, 3000));
    click (shell->getToolbar().playPauseButton);
    ASSERT_TRUE (pumpMessagesUntil ([&] { return engine.playing.load(); }, 3000));
    ASSERT_TRUE (loop.isPreviewMode());
    ASSERT_EQ (loop.source.load(), 733);
    // 20 x 480 = 9600 samples, or 0.2 s: enough to move the playhead off 0, and well short of the
    // two-second range. Without this the later check for position 0 would prove nothing.
    render (20);
    pumpMessages (5);
    ASSERT_GT (engine.positionSamples.load(), 0);
    // Read before the wheel turns, so the restarted preview can be compared with the range it had.
    const double startBefore = loop.rangeStart.load(), endBefore = loop.rangeEnd.load();
    ASSERT_GT (endBefore, startBefore);
    // Cleared so that a jump seen below comes from the tempo change and not from starting the
    // preview. No block is rendered after this, so the flag and the position stay as the restart
    // leaves them.
    engine.positionJumpRequested.store (false);

    wheelOnTempoKnob (0.1f); // one step: 121 BPM
    ASSERT_TRUE (pumpMessagesUntil ([&] { return std::abs (shell->getStore().getState().project.bpm - 121.0) < 1.0e-9; }, 2000));

    EXPECT_TRUE (engine.positionJumpRequested.load()) << "the next block does not know the playhead jumped";
    EXPECT_EQ (engine.positionSamples.load(), 0) << "the preview goes on where it was";
    EXPECT_TRUE (engine.playing.load());
    ASSERT_TRUE (loop.isPreviewMode());
    EXPECT_EQ (loop.source.load(), 733);
    EXPECT_EQ (loop.kind.load(), LoopStateManager::samplePreview) << "the preview was not set up again";
    // Over the range it had: the drawn part of the sample.
    EXPECT_NEAR (loop.rangeStart.load(), startBefore, 1.0e-6);
    EXPECT_NEAR (loop.rangeEnd.load(), endBefore, 1.0e-6);
    // The payload is read through the accessor meant for the message thread, which is where the
    // test runs.
    const auto payload = loop.samplePayload.readForMessageThread();
    ASSERT_NE (payload, nullptr);
    // One beat at 121 BPM is 60 / 121, about 0.4959 s, against 0.5 s at 120. The tolerance is far
    // smaller than that difference, so an old payload cannot pass.
    EXPECT_NEAR (payload->fadeInSeconds, 60.0 / 121.0, 1.0e-9) << "the fade is still a beat of the old tempo";
}

// Stopped, a tempo change raises no jump for the next block.
TEST_F (TempoKnobClipPreview, WithoutAPlayingPreviewNothingJumps)
{
    ASSERT_TRUE (openWindow (R"({"version": 1, "projectTitle": "Still", "global": {"bpm": 120.0},
                                 "nextContentId": 5, "nextTrackId": 4, "tracks": [], "contents": []})"));
    // Lets the work left over from opening the window finish before the flag is cleared.
    pumpMessages (5);
    engine.positionJumpRequested.store (false);
    wheelOnTempoKnob (0.1f);
    // The new tempo proves that the wheel reached the knob; otherwise the absence of a jump could
    // just mean that nothing happened.
    ASSERT_TRUE (pumpMessagesUntil ([&] { return std::abs (shell->getStore().getState().project.bpm - 121.0) < 1.0e-9; }, 2000));
    EXPECT_FALSE (engine.positionJumpRequested.load());
    EXPECT_FALSE (engine.loopState.isPreviewMode());
}
} // namespace
