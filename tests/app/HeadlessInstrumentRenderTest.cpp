// A project on the built-in synth, sampler, drum machine and terrain, rendered by the program's
// headless render as a user runs it, checked on the written samples.

#include "Common/AudioFormats.h"
#include "support/AudioFileReading.h"
#include "support/ChildRun.h"

#include <juce_audio_formats/juce_audio_formats.h>

#include <gtest/gtest.h>

#include <cmath>

namespace
{
// Zero crossings upwards per second over a window: the pitch of a plain tone.
double crossingsPerSecond (const juce::AudioBuffer<float>& b, int from, int length, double rate)
{
    const float* x = b.getReadPointer (0);
    int first = -1, last = -1, count = 0;
    for (int i = from + 1; i < from + length; ++i)
        if (x[i - 1] < 0.0f && x[i] >= 0.0f)
        {
            const int at = i;
            if (first < 0)
                first = at;
            else
                ++count;
            last = at;
        }
    return count > 0 ? count * rate / (last - first) : 0.0;
}
} // namespace

TEST (HeadlessInstrumentRender, BuiltInInstrumentTracksRenderFromAProjectFile)
{
    juce::TemporaryFile folderName;
    const auto folder = folderName.getFile();
    folder.getChildFile ("home").createDirectory();
    const auto project = folder.getChildFile ("instruments.kelv");
    // Track 1: the synth's sine at A4 for two beats; track 2: the sampler's built-in sample at its root.
    project.replaceWithText (R"({
      "version": 1, "projectTitle": "", "global": {"bpm": 120.0},
      "tracks": [
        {"trackId": 7, "index": 0, "type": 0, "name": "Lead", "internalInstrumentId": "synth",
         "internalInstrumentState": {"oscillators": [{"waveform": 8, "volume": 1}], "sustain": 1, "filterCutoff": 20000,
                                     "masterLevelDb": -6},
         "contentIds": [11]},
        {"trackId": 5, "index": 1, "type": 0, "name": "Keys", "internalInstrumentId": "sampler", "contentIds": [12]},
        {"trackId": 9, "index": 2, "type": 0, "name": "Beat", "internalInstrumentId": "analogdrums",
         "internalInstrumentState": {"voices": [{"algo": 1}], "masterVolume": 1}, "contentIds": [13]},
        {"trackId": 2, "index": 3, "type": 0, "name": "Pad", "internalInstrumentId": "terrain",
         "internalInstrumentState": {"ampSustain": 1, "volumeDb": -6}, "contentIds": [14]}
      ],
      "contents": [
        {"id": 11, "trackIndex": 0, "type": 0, "name": "A", "startBeat": 0.0, "lengthBeats": 4.0,
         "notesData": [{"note": 69, "start": 0.0, "duration": 2.0, "velocity": 127}]},
        {"id": 12, "trackIndex": 1, "type": 0, "name": "B", "startBeat": 0.0, "lengthBeats": 4.0,
         "notesData": [{"note": 60, "start": 3.0, "duration": 0.5, "velocity": 100}]},
        {"id": 13, "trackIndex": 2, "type": 0, "name": "K", "startBeat": 0.0, "lengthBeats": 4.0,
         "notesData": [{"note": 36, "start": 1.0, "duration": 0.25, "velocity": 127}]},
        {"id": 14, "trackIndex": 3, "type": 0, "name": "P", "startBeat": 0.0, "lengthBeats": 4.0,
         "notesData": [{"note": 57, "start": 0.0, "duration": 4.0, "velocity": 100}]}
      ]})");

    juce::StringPairArray environment;
    environment.set ("HOME", folder.getChildFile ("home").getFullPathName());
    environment.set ("DISPLAY", "");
    const auto result = VirodadTest::runChild ({VIRODAD_MAIN_PROGRAM, "rendertracks", project.getFullPathName()}, 120000,
                                               environment);
    ASSERT_TRUE (result.exited) << result.output;
    ASSERT_EQ (result.code, 0) << result.output << result.error;
    EXPECT_FALSE (result.output.contains ("Cannot create instrument")) << result.output;

    juce::Array<juce::File> files;
    folder.getChildFile ("instruments_tracks").findChildFiles (files, juce::File::findFiles, false, "*.wav");
    ASSERT_EQ (files.size(), 4) << result.output;
    const auto named = [&] (const juce::String& name)
    {
        for (const auto& f : files)
            if (f.getFileName().contains (name))
                return readWholeAudioFile (f);
        return juce::AudioBuffer<float>();
    };
    const auto lead = named ("Lead"), keys = named ("Keys"), beat = named ("Beat"), pad = named ("Pad");
    ASSERT_GT (lead.getNumSamples(), 44100 * 2);
    ASSERT_GT (keys.getNumSamples(), 44100 * 2);

    // The synth: A4 in the first second at -6 dB (and the centre pan's -3 dB); its release
    // (0.3 s time constant) from the note's end at 1 s leaves e^(-1/0.3) of it 1 s later.
    EXPECT_NEAR (crossingsPerSecond (lead, 4410, 30000, 44100.0), 440.0, 0.5);
    EXPECT_NEAR (lead.getMagnitude (0, 4410, 30000), 0.5f * std::sqrt (0.5f), 0.03f);
    EXPECT_NEAR (lead.getMagnitude (0, 2 * 44100, 441), 0.354f * std::exp (-1.0f / 0.3f), 0.004f);
    ASSERT_GE (lead.getNumSamples(), 3 * 44100 + 4410);
    EXPECT_LT (lead.getMagnitude (0, 3 * 44100, 4410), 1e-3f);
    // The sampler: nothing before beat 3 (1.5 s), its sample after it.
    EXPECT_LT (keys.getMagnitude (0, 0, 44100), 1e-4f);
    EXPECT_GT (keys.getMagnitude (0, 66150, 8820), 0.05f);
    // The drum machine: silent until its 808 kick at beat 1 (0.5 s).
    ASSERT_GT (beat.getNumSamples(), 44100);
    EXPECT_LT (beat.getMagnitude (0, 0, 22000), 1e-6f); // nothing but the file's rounding
    EXPECT_GT (beat.getMagnitude (0, 22050, 8820), 0.05f);
    // The terrain: a held A3 (220 Hz) from the start; the default terrain's cos 2θ puts two lobes on
    // the orbit, so the wave crosses zero upwards twice per note period.
    ASSERT_GT (pad.getNumSamples(), 44100);
    EXPECT_GT (pad.getRMSLevel (0, 22050, 22050), 0.01f);
    EXPECT_NEAR (crossingsPerSecond (pad, 22050, 22050, 44100.0), 440.0, 3.0);
    folder.deleteRecursively();
}

TEST (HeadlessInstrumentRender, ALinkedClipWithNoNotesOfItsOwnPlaysItsSourcesNotes)
{
    juce::TemporaryFile folderName;
    const auto folder = folderName.getFile();
    folder.getChildFile ("home").createDirectory();
    const auto project = folder.getChildFile ("linked.kelv");
    // The synth's sine at A4: the source clip at beats 0-4 (0-2 s), its linked copy at beats 8-12 (4-6 s),
    // stored with no notes of its own; the copy is listed before its source.
    project.replaceWithText (R"({
      "version": 1, "projectTitle": "", "global": {"bpm": 120.0}, "nextContentId": 90,
      "tracks": [{"trackId": 3, "index": 0, "type": 0, "name": "Lead", "internalInstrumentId": "synth",
                  "internalInstrumentState": {"oscillators": [{"waveform": 8, "volume": 1}], "sustain": 1,
                                              "filterCutoff": 20000, "masterLevelDb": -6},
                  "contentIds": [77, 42]}],
      "contents": [
        {"id": 77, "sourceContentId": 42, "trackIndex": 0, "type": 0, "name": "Phrase", "startBeat": 8.0,
         "lengthBeats": 4.0, "lengthIsManual": true},
        {"id": 42, "trackIndex": 0, "type": 0, "name": "Phrase", "startBeat": 0.0, "lengthBeats": 4.0,
         "lengthIsManual": true, "notesData": [{"note": 69, "start": 0.0, "duration": 2.0, "velocity": 127}]}
      ]})");

    juce::StringPairArray environment;
    environment.set ("HOME", folder.getChildFile ("home").getFullPathName());
    environment.set ("DISPLAY", "");
    const auto output = folder.getChildFile ("linked.wav");
    const auto result = VirodadTest::runChild ({VIRODAD_MAIN_PROGRAM, "render", project.getFullPathName(), "--output",
                                                output.getFullPathName()},
                                               120000, environment);
    ASSERT_TRUE (result.exited) << result.output;
    ASSERT_EQ (result.code, 0) << result.output << result.error;
    const auto mix = readWholeAudioFile (output);
    ASSERT_GE (mix.getNumSamples(), 5 * 44100) << result.output;
    // Both clips sound the same A4 for their first second.
    EXPECT_GT (mix.getMagnitude (0, 4410, 30000), 0.2f);
    EXPECT_NEAR (mix.getMagnitude (0, 4 * 44100 + 4410, 30000), mix.getMagnitude (0, 4410, 30000), 0.02f);
    EXPECT_NEAR (crossingsPerSecond (mix, 4 * 44100 + 4410, 30000, 44100.0), 440.0, 0.5);
    folder.deleteRecursively();
}

// With the filter switched off the synth's DC blocker still runs without a break:
// a half-wave rectified sine (a third of its peak as offset) is centred on zero a
// fraction of a second after the note starts, whatever the block size.
TEST (HeadlessInstrumentRender, ASynthWithItsFilterOffStillLosesItsOffset)
{
    juce::TemporaryFile folderName;
    const auto folder = folderName.getFile();
    folder.getChildFile ("home").createDirectory();
    const auto project = folder.getChildFile ("offset.kelv");
    project.replaceWithText (R"({
      "version": 1, "projectTitle": "", "global": {"bpm": 120.0},
      "tracks": [{"trackId": 31, "index": 0, "type": 0, "name": "Rectified", "internalInstrumentId": "synth",
                  "internalInstrumentState": {"oscillators": [{"waveform": 6, "pwm": 0.5, "volume": 1}], "sustain": 1,
                                              "filterBypass": true, "masterLevelDb": -6},
                  "contentIds": [64]}],
      "contents": [{"id": 64, "trackIndex": 0, "type": 0, "name": "Held", "startBeat": 0.0, "lengthBeats": 4.0,
                    "notesData": [{"note": 57, "start": 0.0, "duration": 4.0, "velocity": 127}]}]})");

    juce::StringPairArray environment;
    environment.set ("HOME", folder.getChildFile ("home").getFullPathName());
    environment.set ("DISPLAY", "");
    const auto output = folder.getChildFile ("offset.wav");
    const auto result = VirodadTest::runChild ({VIRODAD_MAIN_PROGRAM, "render", project.getFullPathName(), "--output",
                                                output.getFullPathName()},
                                               120000, environment);
    ASSERT_TRUE (result.exited) << result.output;
    ASSERT_EQ (result.code, 0) << result.output << result.error;

    const auto audio = readWholeAudioFile (output);
    ASSERT_GE (audio.getNumSamples(), 2 * 44100);
    // From 0.5 s to 1.5 s: the blocker (a 45 ms time constant) has long taken the offset away.
    const int from = 22050, length = 44100;
    double sum = 0.0;
    const float* left = audio.getReadPointer (0);
    for (int i = from; i < from + length; ++i)
        sum += left[i];
    const double mean = sum / length;
    const double rms = audio.getRMSLevel (0, from, length);
    ASSERT_GT (rms, 0.05);
    EXPECT_LT (std::abs (mean), 0.02 * rms) << "mean " << mean << ", rms " << rms;
    folder.deleteRecursively();
}

// A track played early by its MIDI playback offset: a note the offset pulls
// before the song's start starts at 0 and keeps its whole length (its release
// begins where the note would have ended had it fit); a note that stays after
// 0 simply moves. The synth's sine sustains at -6 dB and the centre pan's -3 dB.
TEST (HeadlessInstrumentRender, ANoteMovedBeforeTheSongStartByANegativeOffsetKeepsItsLength)
{
    struct Case
    {
        const char* name;
        int offsetMs;
        double startBeat, durationBeats; // 120 BPM: half a second a beat
        double soundsFrom, releasedAt;   // seconds in the render
    };
    const Case cases[] = {
        {"pulled 0.1 s before the start", -500, 0.8, 0.4, 0.0, 0.2},
        {"moved, still after the start", -100, 1.0, 0.4, 0.4, 0.6},
    };
    const float sustained = 0.5f * std::sqrt (0.5f);

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        juce::TemporaryFile folderName;
        const auto folder = folderName.getFile();
        folder.getChildFile ("home").createDirectory();
        const auto project = folder.getChildFile ("early.kelv");
        project.replaceWithText (R"({
          "version": 1, "projectTitle": "", "global": {"bpm": 120.0},
          "tracks": [{"trackId": 58, "index": 0, "type": 0, "name": "Early", "internalInstrumentId": "synth",
                      "midiPlaybackOffsetMs": )" +
                                 juce::String (c.offsetMs) + R"(,
                      "internalInstrumentState": {"oscillators": [{"waveform": 8, "volume": 1}], "sustain": 1,
                                                  "filterCutoff": 20000, "masterLevelDb": -6},
                      "contentIds": [903]}],
          "contents": [{"id": 903, "trackIndex": 0, "type": 0, "name": "N", "startBeat": 0.0, "lengthBeats": 4.0,
                        "lengthIsManual": true,
                        "notesData": [{"note": 69, "start": )" +
                                 juce::String (c.startBeat, 3) + R"(, "duration": )" + juce::String (c.durationBeats, 3) +
                                 R"(, "velocity": 127}]}]})");

        juce::StringPairArray environment;
        environment.set ("HOME", folder.getChildFile ("home").getFullPathName());
        environment.set ("DISPLAY", "");
        const auto output = folder.getChildFile ("early.wav");
        const auto result = VirodadTest::runChild ({VIRODAD_MAIN_PROGRAM, "render", project.getFullPathName(),
                                                    "--output", output.getFullPathName()},
                                                   120000, environment);
        ASSERT_TRUE (result.exited) << result.output;
        ASSERT_EQ (result.code, 0) << result.output << result.error;
        const auto audio = readWholeAudioFile (output);
        ASSERT_GE (audio.getNumSamples(), 44100);

        const auto at = [] (double seconds) { return (int)(seconds * 44100.0); };
        if (c.soundsFrom > 0.0)
        {
            EXPECT_LT (audio.getMagnitude (0, 0, at (c.soundsFrom - 0.01)), 1e-4f) << "nothing before the note";
        }
        // Still at its sustain just before its end: a note cut short would be 0.09 s into its release (0.26).
        EXPECT_NEAR (audio.getMagnitude (0, at (c.releasedAt - 0.02), at (0.01)), sustained, 0.02f);
        EXPECT_NEAR (crossingsPerSecond (audio, at (c.soundsFrom + 0.02), at (0.15), 44100.0), 440.0, 8.0);
        // Two release time constants (0.3 s) later it has fallen to e^-2 of it.
        EXPECT_NEAR (audio.getMagnitude (0, at (c.releasedAt + 0.6), at (0.01)), sustained * std::exp (-2.0f), 0.01f);
        folder.deleteRecursively();
    }
}
