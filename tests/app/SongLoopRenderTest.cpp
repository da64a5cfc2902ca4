#include "support/AudioFileReading.h"
#include "support/ChildRun.h"

#include <gtest/gtest.h>

#include <cmath>

// A song saved with its loop switched on, with and without a loop end, goes
// through the program's "render" and "rendertracks" once: the files hold one
// pass of the song and its tail, the bytes of the same song with the loop off.
namespace songLoopRender
{
constexpr double rate = 48000.0;
constexpr double songSeconds = 1.0; // one bar at 240 BPM
constexpr double tailSeconds = 2.0; // what every render adds after the song

juce::String songJson (bool loopOn, double loopEndBeat)
{
    return juce::String (R"({
  "version": 1, "projectTitle": "Round", "global": {"bpm": 240.0, "beatsPerBar": 4, "beatUnit": 4,
    "isLoopingEnabled": LOOP, "loopStartBeat": 0.0, "loopEndBeat": END},
  "nextContentId": 400, "nextTrackId": 300,
  "tracks": [{"trackId": 291, "index": 0, "type": 0, "name": "Bass", "internalInstrumentId": "sub",
              "contentIds": [377]}],
  "contents": [{"id": 377, "trackIndex": 0, "type": 0, "name": "Riff", "startBeat": 0.0, "lengthBeats": 4.0,
                "lengthIsManual": true, "notesData": [{"note": 45, "start": 0.0, "duration": 1.0, "velocity": 100}]}]
})")
        .replace ("LOOP", loopOn ? "true" : "false")
        .replace ("END", juce::String (loopEndBeat, 1));
}

double energy (const juce::AudioBuffer<float>& audio, double from, double to)
{
    double sum = 0.0;
    for (int ch = 0; ch < audio.getNumChannels(); ++ch)
        for (int i = (int)(from * rate); i < std::min (audio.getNumSamples(), (int)(to * rate)); ++i)
            sum += (double)audio.getSample (ch, i) * audio.getSample (ch, i);
    return sum;
}

class SongLoopRender : public ::testing::Test
{
protected:
    juce::TemporaryFile folderName;
    juce::File folder = folderName.getFile();

    void SetUp() override { ASSERT_TRUE (folder.getChildFile ("home").createDirectory()); }
    void TearDown() override { folder.deleteRecursively(); }

    // The program's command on a project file, as a 32-bit float file's bytes.
    juce::MemoryBlock run (const juce::String& command, const juce::String& name, bool loopOn, double loopEndBeat)
    {
        const auto project = folder.getChildFile (name + ".kelv");
        EXPECT_TRUE (project.replaceWithText (songJson (loopOn, loopEndBeat)));
        juce::StringPairArray environment;
        environment.set ("HOME", folder.getChildFile ("home").getFullPathName());
        environment.set ("DISPLAY", "");
        juce::StringArray args{VIRODAD_MAIN_PROGRAM, command, project.getFullPathName()};
        const auto stems = folder.getChildFile (name + "_stems");
        auto output = folder.getChildFile (name + ".wav");
        if (command == "render")
            args.addArray ({"--output", output.getFullPathName()});
        else
            args.addArray ({"--output-dir", stems.getFullPathName(), "--base-name", "song"});
        args.addArray ({"--sample-rate", "48000", "--bit-depth", "32", "--no-dither", "--quiet"});
        const auto result = VirodadTest::runChild (args, 120000, environment);
        EXPECT_EQ (result.code, 0) << name << ": " << result.output << result.error;
        if (command != "render")
            output = stems.getChildFile ("song_01_Bass.wav");
        juce::MemoryBlock bytes;
        EXPECT_TRUE (output.loadFileAsData (bytes)) << output.getFullPathName();
        lastAudio = readWholeAudioFile (output);
        return bytes;
    }
    juce::AudioBuffer<float> lastAudio;
};
} // namespace songLoopRender

using songLoopRender::SongLoopRender;

TEST_F (SongLoopRender, ALoopSwitchedOnRendersTheSongOnceAsWithTheLoopOff)
{
    struct Case
    {
        const char* how;
        bool loopOn;
        double loopEndBeat;
    };
    const Case cases[] = {
        {"loop on, no end", true, -1.0},
        {"loop on, an end inside the song", true, 2.0},
        {"loop off, an end inside the song", false, 2.0},
    };
    using namespace songLoopRender;
    for (const juce::String command : {"render", "rendertracks"})
    {
        SCOPED_TRACE (command);
        const auto once = run (command, command + "_off", false, -1.0);
        ASSERT_EQ (lastAudio.getNumSamples(), (int)std::lround ((songSeconds + tailSeconds) * rate))
            << "one song and the tail";
        const double played = energy (lastAudio, 0.0, 0.25);
        ASSERT_GT (played, 1.0) << "the note sounds";
        EXPECT_LT (energy (lastAudio, songSeconds, songSeconds + 0.25), played * 0.01) << "no second pass";
        for (const auto& c : cases)
        {
            SCOPED_TRACE (c.how);
            const auto bytes = run (command, command + "_" + juce::String (&c - cases), c.loopOn, c.loopEndBeat);
            EXPECT_EQ (lastAudio.getNumSamples(), (int)std::lround ((songSeconds + tailSeconds) * rate));
            EXPECT_TRUE (bytes == once) << "the loop switch changed the render";
        }
    }
}
