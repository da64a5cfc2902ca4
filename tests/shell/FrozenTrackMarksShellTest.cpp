// A frozen track whose settings changed since its render is marked so in the
// running window: its header's freeze badge and its rack both say "changed",
// an unfrozen track shows no mark; and a frozen track plays at the rate its
// render was made at.

#include "arrangement/view/TracksArrangementPanel.h"
#include "rack/RackTabComponent.h"
#include "shell/ProjectWindowFixture.h"
#include "support/RoutedProjects.h"

#include <gtest/gtest.h>

namespace
{
using VirodadTest::pumpMessages;
using VirodadTest::pumpMessagesUntil;

// The stored signature is not the one the track's settings give.
juce::String projectWith (const juce::File& render)
{
    return juce::String (R"({
  "version": 1, "projectTitle": "Ice", "global": {"bpm": 100.0, "beatsPerBar": 4, "beatUnit": 4},
  "nextContentId": 30, "nextTrackId": 80,
  "tracks": [
    {"trackId": 71, "index": 0, "type": 0, "name": "Lead", "internalInstrumentId": "sub",
     "frozen": true, "freezeFilePath": "RENDER", "freezeSampleRate": 44100.0, "freezeLengthSeconds": 2.0,
     "freezeSignature": 424242,
     "effectOutputBusTargets": [0], "effectOutputBusSendLevels": [1.0], "contentIds": []},
    {"trackId": 9, "index": 1, "type": 0, "name": "Bass", "internalInstrumentId": "sub",
     "effectOutputBusTargets": [0], "effectOutputBusSendLevels": [1.0], "contentIds": []}],
  "contents": []
})")
        .replace ("RENDER", render.getFullPathName());
}

class FrozenTrackMarks : public VirodadTest::ProjectWindowFixture
{
};

TEST_F (FrozenTrackMarks, AChangedFrozenTrackShowsItInItsHeaderAndItsRack)
{
    home.createDirectory();
    VirodadTest::RoutedProjects::writeLevelSample (home);
    ASSERT_TRUE (openWindow (projectWith (home.getChildFile ("level.wav"))));
    auto& panel = shell->getArrangementPanel();
    ASSERT_TRUE (pumpMessagesUntil ([&] { return panel.getHeader (1) != nullptr && panel.getHeader (1)->isShowing(); }, 5000));
    pumpMessages (20);
    ASSERT_TRUE (shell->getStore().getState().tracks[0].frozen);
    EXPECT_EQ (panel.getHeader (0)->getFreezeState(), 2) << "frozen, settings changed since";
    EXPECT_EQ (panel.getHeader (1)->getFreezeState(), 0);

    shell->selectTrack (0);
    ASSERT_TRUE (shell->selectBottomTabByName ("Rack"));
    auto& rack = shell->getRackTab();
    ASSERT_TRUE (pumpMessagesUntil ([&] { return rack.isShowing() && rack.getViewModel().owner.trackIndex == 0; }, 3000));
    pumpMessages (10);
    EXPECT_EQ (rack.getViewModel().freezeState, 2);
    EXPECT_EQ (rack.getFreezePill().getFreezeState(), 2);
    screenshot ("frozen_track_changed");
}
} // namespace

namespace
{
// Half a second of a steady level, then silence, written at 44.1 kHz.
juce::File writeFreezeAt44k (const juce::File& folder)
{
    const double rate = 44100.0;
    juce::AudioBuffer<float> audio (1, (int) rate);
    audio.clear();
    for (int i = 0; i < (int) (0.5 * rate); ++i)
        audio.setSample (0, i, 0.5f);
    const auto file = folder.getChildFile ("frozen44k.wav");
    file.deleteFile();
    juce::WavAudioFormat wav;
    std::unique_ptr<juce::AudioFormatWriter> writer (wav.createWriterFor (file.createOutputStream().release(), rate,
                                                                          1, 24, {}, 0));
    if (writer == nullptr || ! writer->writeFromAudioSampleBuffer (audio, 0, audio.getNumSamples()))
        return {};
    return file;
}

class FrozenTrackPlayback : public VirodadTest::ProjectWindowFixture
{
};

// A track frozen while the device ran at 44.1 kHz, played with the device at
// 48 kHz: its audio lasts as long as it did when it was made (not 8 % less,
// and not a semitone and a half higher).
TEST_F (FrozenTrackPlayback, AFreezeMadeAtAnotherRatePlaysForItsOwnLength)
{
    engine.prepareToPlay (48000.0, 512);
    home.createDirectory();
    const auto render = writeFreezeAt44k (home);
    ASSERT_TRUE (render.existsAsFile());
    const auto project = juce::String (R"({
  "version": 1, "projectTitle": "Thaw", "global": {"bpm": 120.0, "beatsPerBar": 4, "beatUnit": 4},
  "nextContentId": 52, "nextTrackId": 64,
  "tracks": [
    {"trackId": 63, "index": 0, "type": 1, "name": "Ice", "volume": 1.0,
     "frozen": true, "freezeFilePath": "RENDER", "freezeSampleRate": 44100.0, "freezeLengthSeconds": 1.0,
     "contentIds": []}],
  "contents": []
})").replace ("RENDER", render.getFullPathName().replace ("\\", "\\\\"));
    ASSERT_TRUE (openWindow (project));
    ASSERT_TRUE (pumpMessagesUntil ([&] {
        auto* t = engine.getTrack (0);
        return t != nullptr && t->frozenAudio.readForMessageThread() != nullptr
               && t->frozenAudio.readForMessageThread()->audio != nullptr;
    }, 5000)) << "the freeze file was not loaded";

    ASSERT_TRUE (static_cast<bool> (shell->executeControlCommand ("transport.start", juce::JSON::parse ("{}"))["ok"]));
    juce::AudioBuffer<float> buffer (2, 512);
    juce::MidiBuffer midi;
    double soundEnds = -1.0;
    bool sounded = false;
    for (int b = 0; b < 100 && soundEnds < 0.0; ++b)
    {
        buffer.clear();
        engine.processBlock (buffer, midi);
        const auto peak = buffer.getMagnitude (0, 0, buffer.getNumSamples());
        if (peak > 0.1f)
            sounded = true;
        else if (sounded)
            soundEnds = b * 512 / 48000.0;
    }
    ASSERT_TRUE (sounded) << "the frozen track was not heard";
    EXPECT_NEAR (soundEnds, 0.5, 0.015) << "the frozen audio ended at " << soundEnds << " s";
    shell->executeControlCommand ("transport.stop", juce::JSON::parse ("{}"));
}
} // namespace
