// The recorder effect's embedded audio editor in the running window's rack,
// over a project written here: the panel's own row plays the take (no second
// play button, no clip handles), an empty recorder takes a sample file
// dropped on it as its take, and a saved take is named after its track.

#include "effecteditors/RecorderInternalEffect.h"
#include "effects/recorder/RecorderEffectProcessor.h"
#include "effects/recorder/RecorderState.h"
#include "editors/sample/SampleEditorContainer.h"
#include "editors/sample/WaveformComponent.h"
#include "shell/ProjectWindowFixture.h"
#include "shell/ops/RecorderTakeService.h"

#include <juce_audio_formats/juce_audio_formats.h>

#include <gtest/gtest.h>

namespace
{
using VirodadTest::pumpMessages;
using VirodadTest::pumpMessagesUntil;

// Opens a window on a project whose one track, "Vox", carries a recorder effect with no stored
// state, so the recorder starts without a take. The test finds the panel in the rack and the
// processor in the engine, drops a generated WAV file through the window's peer, then follows it
// from the processor's state to the clip the editor shows.
constexpr const char* project = R"({
  "version": 1, "projectTitle": "Takes", "global": {"bpm": 90.0, "beatsPerBar": 4, "beatUnit": 4},
  "nextContentId": 60, "nextTrackId": 300,
  "tracks": [
    {"trackId": 214, "index": 0, "type": 1, "name": "Vox", "contentIds": [],
     "effects": [{"uid": "f3f3f3f3f3f3f3f3f3f3f3f3f3f3f3f3", "name": "Recorder", "isInternal": true,
                  "internalPluginId": "recorder", "mixLevel": 1.0}]}],
  "contents": []
})";

class RecorderEmbeddedEditor : public VirodadTest::ProjectWindowFixture
{
protected:
    // Does nothing on purpose: the test opens its own window with the project text above as its
    // first step.
    void SetUp() override {}

    juce::File writeWav (const juce::String& name)
    {
        const auto file = home.getChildFile (name);
        juce::WavAudioFormat wav;
        // The writer takes over the stream, and its destructor completes the WAV header and closes
        // the file. Being local, it is gone when the function returns, so the caller gets a
        // finished file.
        std::unique_ptr<juce::AudioFormatWriter> w (wav.createWriterFor (new juce::FileOutputStream (file), 44100.0, 1,
                                                                          16, {}, 0));
        // 11025 samples at 44.1 kHz are a quarter of a second; 0.03 radians a sample makes a tone
        // of about 210 Hz.
        juce::AudioBuffer<float> buffer (1, 11025);
        for (int i = 0; i < buffer.getNumSamples(); ++i)
            buffer.setSample (0, i, 0.4f * std::sin (0.03f * (float) i));
        w->writeFromAudioSampleBuffer (buffer, 0, buffer.getNumSamples());
        return file;
    }
};

TEST_F (RecorderEmbeddedEditor, PlaysFromItsOwnRowAndTakesADroppedFileAsItsTake)
{
    ASSERT_TRUE (openWindow (project));
    engine.prepareToPlay (44100.0, 512);
    shell->selectTrack (0);
    ASSERT_TRUE (shell->selectBottomTabByName ("Rack"));
    RecorderInternalEffect* panel = nullptr;
    // The predicate assigns while it tests, so panel is already set once the wait succeeds.
    ASSERT_TRUE (pumpMessagesUntil ([&] { return (panel = find<RecorderInternalEffect>()) != nullptr; }, 5000))
        << "no recorder in the rack";
    RecorderEffectProcessor* recorder = nullptr;
    ASSERT_TRUE (pumpMessagesUntil ([&] {
        // The callback keeps the last recorder it is handed. The project holds one, so it is the
        // one behind the panel.
        Virodad::forEachRecorderEffect (engine, [&] (RecorderEffectProcessor& r, int, int) { recorder = &r; });
        return recorder != nullptr;
    }, 5000));
    pumpMessages (20);
    auto& editor = panel->getSampleEditor();
    EXPECT_FALSE (editor.getPlayButton().isVisible()) << "the recorder's row has the play button";
    EXPECT_FALSE (editor.getWaveformView().isShowingClipHandles());
    EXPECT_EQ (editor.prefixedFileName ("Take 1"), "Vox - Take 1");

    // Dropped from the desktop onto the empty take's view, through the window.
    const auto file = writeWav ("Breath.wav");
    auto* peer = window.getPeer();
    ASSERT_NE (peer, nullptr);
    juce::ComponentPeer::DragInfo drop;
    drop.files.add (file.getFullPathName());
    // A peer expects positions in its own component's coordinates, so the editor's centre is
    // converted from the editor to the window.
    drop.position = peer->getComponent().getLocalPoint (&editor, editor.getLocalBounds().getCentre());
    EXPECT_TRUE (peer->handleDragMove (drop)) << "the empty recorder refuses the file";
    EXPECT_TRUE (peer->handleDragDrop (drop));
    // JUCE hands a drop to its target in a later message, so the state changes only once the loop
    // has run.
    ASSERT_TRUE (pumpMessagesUntil ([&] { return RecorderState::fromVar (recorder->getState()).sampleFilePath.isNotEmpty(); },
                                    5000))
        << "the file did not become the take";
    EXPECT_TRUE (pumpMessagesUntil ([&] { return editor.getShownClip (false) != nullptr; }, 3000)) << "the take is shown";

    juce::Image shot = panel->createComponentSnapshot (panel->getLocalBounds());
    const auto out = juce::File::getSpecialLocation (juce::File::currentExecutableFile)
                         .getParentDirectory().getChildFile ("screenshots/recorder_dropped_take.png");
    out.getParentDirectory().createDirectory();
    // A FileOutputStream starts at the end of an existing file; without the delete, a second run
    // would append its picture to the first.
    out.deleteFile();
    juce::FileOutputStream stream (out);
    juce::PNGImageFormat().writeImageToStream (shot, stream);
}
} // namespace
