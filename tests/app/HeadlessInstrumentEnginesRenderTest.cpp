/*
 * Renders one five-track project in a child process and judges the program by the audio files it
 * leaves behind. The fixture supplies a throwaway folder; the test fills it with a generated loop
 * and a project that points at it, runs the track render, then reads each track's file back. The
 * order matters: loop and project must be complete on disk before the child starts, and its exit
 * is checked before its files are opened.
 */
#include "Common/AudioFormats.h"
#include "support/AudioFileReading.h"
#include "support/ChildRun.h"

#include <juce_audio_formats/juce_audio_formats.h>

#include <gtest/gtest.h>

#include <cmath>

namespace
{
// A project with the water, DU Rediv, slicer, Verezureviv and ambient instruments, rendered by the
// program as a user runs it: one file per track, each asserted on its samples (the ambient\n// recordings are the ones the build synthesises below the build folder).
class HeadlessInstruments : public ::testing::Test
{
protected:
    // Declared before the folder, which is initialised from it. It only supplies an unused name,
    // and the tests turn that name into a directory.
    juce::TemporaryFile folderName;
    juce::File folder = folderName.getFile();

    // Creating the nested directory also creates the folder above it, so the loop and project can
    // be written straight away.
    void SetUp() override { folder.getChildFile ("home").createDirectory(); }
    // Deletes recursively because the folder is not empty by then.
    void TearDown() override { folder.deleteRecursively(); }
};

TEST_F (HeadlessInstruments, TheBuiltInEnginesRenderThroughTheProgram)
{
    // Four decaying noise hits a beat apart (120 BPM) for the slicer.
    const auto loop = folder.getChildFile ("loop.wav");
    {
        // Two seconds at 44100 Hz. A beat at 120 BPM is 22050 samples, so the modulo below
        // restarts the decay at 0, 22050, 44100 and 66150.
        juce::AudioBuffer<float> b (1, 88200);
        // The fixed seed gives the same noise, and so the same hits to slice, on every run.
        juce::Random random (5);
        for (int i = 0; i < b.getNumSamples(); ++i)
            b.setSample (0, i, (random.nextFloat() * 2.0f - 1.0f) * 0.6f * std::exp (-(float)(i % 22050) / 3000.0f));
        juce::WavAudioFormat wav;
        // The writer takes over the released stream. Both go at the end of this block, which
        // finishes the WAV and closes it before the child reads it.
        std::unique_ptr<juce::AudioFormatWriter> writer (
            wav.createWriterFor (loop.createOutputStream().release(), 44100.0, 1, 24, {}, 0));
        ASSERT_NE (writer, nullptr);
        writer->writeFromAudioSampleBuffer (b, 0, b.getNumSamples());
    }
    const auto project = folder.getChildFile ("kit.kelv");
    // Tracks and clips refer to each other twice, by contentIds to id and by trackIndex to index,
    // so change both together. Every track has a note at beat 0, which the level check on the
    // first second relies on.
    juce::String text = R"({
      "version": 1, "projectTitle": "", "global": {"bpm": 120.0},
      "tracks": [
        {"trackId": 1, "index": 0, "type": 0, "name": "Water", "internalInstrumentId": "water",
         "internalInstrumentState": {"noteToPos": 1, "dropMode": 1}, "contentIds": [1]},
        {"trackId": 2, "index": 1, "type": 0, "name": "Rediv", "internalInstrumentId": "durediv",
         "internalInstrumentState": {"masterLevelDb": -3}, "contentIds": [2]},
        {"trackId": 3, "index": 2, "type": 0, "name": "Slices", "internalInstrumentId": "slicer",
         "internalInstrumentState": {"samplePath": "LOOP", "pitchShift": 3}, "contentIds": [3]},
        {"trackId": 4, "index": 3, "type": 0, "name": "Juno", "internalInstrumentId": "zezar-ezozo",
         "internalInstrumentState": {"toneFormat": 2, "sawWave": 2, "dcoRange": 1, "cutoff": 100, "vcaLevel": 127,
                                     "envL1": 127, "envL2": 110, "envL3": 100, "envT2": 30, "envT3": 40, "envT4": 30},
         "contentIds": [4]},
        {"trackId": 5, "index": 4, "type": 0, "name": "Bed", "internalInstrumentId": "ambient",
         "internalInstrumentState": {"theme": 3, "alwaysPlay": true, "silenceBetween": 0}, "contentIds": [5]}
      ],
      "contents": [
        {"id": 1, "trackIndex": 0, "type": 0, "name": "W", "startBeat": 0.0, "lengthBeats": 4.0,
         "notesData": [{"note": 60, "start": 0.0, "duration": 3.0, "velocity": 110}]},
        {"id": 2, "trackIndex": 1, "type": 0, "name": "R", "startBeat": 0.0, "lengthBeats": 4.0,
         "notesData": [{"note": 57, "start": 0.0, "duration": 2.0, "velocity": 100}]},
        {"id": 3, "trackIndex": 2, "type": 0, "name": "S", "startBeat": 0.0, "lengthBeats": 4.0,
         "notesData": [{"note": 37, "start": 0.0, "duration": 1.0, "velocity": 127},
                       {"note": 36, "start": 2.0, "duration": 1.0, "velocity": 127}]},
        {"id": 4, "trackIndex": 3, "type": 0, "name": "J", "startBeat": 0.0, "lengthBeats": 4.0,
         "notesData": [{"note": 60, "start": 0.0, "duration": 2.0, "velocity": 100},
                       {"note": 64, "start": 0.0, "duration": 2.0, "velocity": 100}]},
        {"id": 5, "trackIndex": 4, "type": 0, "name": "B", "startBeat": 0.0, "lengthBeats": 4.0,
         "notesData": [{"note": 60, "start": 0.0, "duration": 4.0, "velocity": 90}]}
      ]})";
    // The raw string cannot hold a path known only at run time, so LOOP marks its place. The
    // replacement covers the whole text: no other upper-case LOOP may appear in it.
    project.replaceWithText (text.replace ("LOOP", loop.getFullPathName()));

    juce::StringPairArray environment;
    // Gives the child a fresh home of its own, so the user's settings stay out of the result.
    environment.set ("HOME", folder.getChildFile ("home").getFullPathName());
    environment.set ("DISPLAY", "");
    const auto result = VirodadTest::runChild ({VIRODAD_MAIN_PROGRAM, "rendertracks", project.getFullPathName(), "--quiet"},
                                               120000, environment);
    // The exit code is compared only once the child is known to have exited.
    ASSERT_TRUE (result.exited) << result.output;
    ASSERT_EQ (result.code, 0) << result.output << result.error;

    // The folder is named after the project file. Each file name adds the track's number, counted
    // from one, and its name: index 2, Slices, becomes kit_03_Slices.wav.
    const auto out = folder.getChildFile ("kit_tracks");
    for (const char* name : {"kit_01_Water.wav", "kit_02_Rediv.wav", "kit_03_Slices.wav", "kit_04_Juno.wav", "kit_05_Bed.wav"})
    {
        const auto audio = readWholeAudioFile (out.getChildFile (name));
        // Guards the next check, which reads 44100 samples and needs that many in the buffer.
        ASSERT_GT (audio.getNumSamples(), 44100) << name << "\n" << result.output;
        EXPECT_GT (audio.getRMSLevel (0, 0, 44100), 0.001f) << name;
        // Covers the whole first channel, since a NaN or infinity may turn up only in a tail after
        // the first second.
        for (int i = 0; i < audio.getNumSamples(); ++i)
            ASSERT_TRUE (std::isfinite (audio.getSample (0, i))) << name;
    }
    // The slicer's second note is slice 0 on beat 2 (1 s): silence between the two hits' tails would be there
    // without it.
    const auto slices = readWholeAudioFile (out.getChildFile ("kit_03_Slices.wav"));
    // Beat 2 starts at 2 x 22050 = 44100, and the window runs for half a beat from there.
    EXPECT_GT (slices.getMagnitude (0, 44100, 11025), 0.05f);
}
} // namespace
