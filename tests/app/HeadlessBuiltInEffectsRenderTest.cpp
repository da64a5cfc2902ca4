// Every built-in audio effect of a hand-written project, rendered by the real
// program: each track plays the same clip through one stored effect, and its
// stem is compared with the stem of the track without one. The effects that
// only listen pass the audio unchanged; the others change it in the way their
// stored settings ask for, and none turns it into silence or into numbers
// that are not finite.

#include "Common/AudioFormats.h"
#include "support/ChildRun.h"

#include <juce_audio_formats/juce_audio_formats.h>

#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <vector>

namespace
{
// The verdict picks the branch of the switch at the end of the test. Its limits are fractions of
// the dry stem's energy, so they hold whatever level the program gives the clip.
enum class Heard
{
    unchanged,  // sample for sample the dry stem
    changed,    // audibly different, still sounding
    silenced,   // a closed gate: far below the dry level
    peakLimited // changed, and no sample above the stored ceiling
};

struct EffectCase
{
    const char* name; // the track's name, also the stem's
    const char* typeId;
    const char* state;
    Heard heard;
    // A linear sample value, not decibels, and read only for peakLimited. A stored ceiling of -6
    // dB is 10^(-6/20) = 0.5012, so the cases give 0.5013 to leave a little room for rounding.
    float ceiling = 1.0f; // for peakLimited
};

// GoogleTest builds a new fixture object for each test, so the audio and the MIDI test below work
// in folders of their own and cannot see each other's projects or stems.
class HeadlessBuiltInEffects : public ::testing::Test
{
protected:
    juce::TemporaryFile folderName;
    // Its initializer reads folderName, and members are built in the order they are declared, so
    // it has to stay below it.
    juce::File folder = folderName.getFile();

    // createDirectory also makes missing parents, so this one call creates the test's folder and
    // the home folder in it.
    void SetUp() override { folder.getChildFile ("home").createDirectory(); }
    // This runs after a failed ASSERT as well, so the rendered stems do not pile up in the
    // system's temporary folder.
    void TearDown() override { folder.deleteRecursively(); }

    // Runs the built program with the given arguments and returns its exit code and output. HOME
    // points into the test's folder, which keeps the settings of the user running the tests out of
    // the result, and DISPLAY is emptied because a headless command has to work without one.
    VirodadTest::ChildExit runProgram (const juce::StringArray& arguments)
    {
        juce::StringArray all{VIRODAD_MAIN_PROGRAM};
        all.addArray (arguments);
        juce::StringPairArray environment;
        environment.set ("HOME", folder.getChildFile ("home").getFullPathName());
        environment.set ("DISPLAY", "");
        return VirodadTest::runChild (all, 120000, environment);
    }

    // Two seconds of a 441 Hz tone with noise, the right channel a little
    // different from the left, so that stereo effects have something to move.
    void writeClip()
    {
        // 88200 frames at 44100 Hz last 2 s, which is exactly the four beats at 120 BPM that each
        // track's clip is given in the project.
        juce::AudioBuffer<float> clip (2, 88200);
        // The fixed seed gives the same noise on every run, so a failure can be repeated.
        juce::Random random (20261231);
        for (int i = 0; i < clip.getNumSamples(); ++i)
        {
            const float t = (float) i / 44100.0f;
            const float tone = 0.3f * std::sin (2.0f * juce::MathConstants<float>::pi * 441.0f * t);
            // The noise stays within 0.075 either way, so the left channel peaks below 0.3 + 0.075
            // = 0.375 and the right below 0.24 + 0.075 = 0.315. The gate case relies on that
            // bound.
            clip.setSample (0, i, tone + 0.15f * (random.nextFloat() - 0.5f));
            clip.setSample (1, i, 0.8f * tone + 0.15f * (random.nextFloat() - 0.5f));
        }
        juce::WavAudioFormat wav;
        // Once created, the writer owns the stream released to it. Its destructor completes the
        // file when this method returns, so the clip is whole before the program is started.
        std::unique_ptr<juce::AudioFormatWriter> writer (wav.createWriterFor (
            folder.getChildFile ("clip.wav").createOutputStream().release(), 44100.0, 2, 24, {}, 0));
        ASSERT_NE (writer, nullptr);
        writer->writeFromAudioSampleBuffer (clip, 0, clip.getNumSamples());
    }

    // Returns a buffer without channels when the file is missing or no format can read it. Callers
    // therefore check the channel count before they touch a sample.
    static juce::AudioBuffer<float> readAudio (const juce::File& file)
    {
        juce::AudioFormatManager formats;
        Virodad::registerAudioFormats (formats);
        std::unique_ptr<juce::AudioFormatReader> reader (formats.createReaderFor (file));
        if (reader == nullptr)
            return {};
        juce::AudioBuffer<float> b ((int) reader->numChannels, (int) reader->lengthInSamples);
        reader->read (&b, 0, b.getNumSamples(), 0, true, true);
        return b;
    }
};

// The HRTF data set the program finds beside itself; without it Pan 3D passes through.
bool programHasHrtfData()
{
    return juce::File (VIRODAD_MAIN_PROGRAM).getParentDirectory().getChildFile ("Resources/kemar.bin").existsAsFile();
}

TEST_F (HeadlessBuiltInEffects, EachStoredEffectIsHeardAsItsSettingsSay)
{
    // The expectation for Pan 3D is chosen at run time, so the test holds for a build with the
    // data file and for one without it.
    const Heard pan3d = programHasHrtfData() ? Heard::changed : Heard::unchanged;
    // The state text is pasted into the project as a JSON object, so it has to be valid JSON. The
    // legacy limiter is only expected to change the sound, while the other two limiters are also
    // held to their ceiling. The gate's threshold of 0 dB lies above the clip's peak, which is
    // under 0.375 or about -8.5 dB, so the gate has no reason to open.
    const std::vector<EffectCase> cases{
        {"Limiterlegacy", "limiter", R"({"optoVersion": 1, "threshold": 1.0, "gain": 12.0, "ceiling": -6.0})",
         Heard::changed},
        {"Limiteropto", "limiter", R"({"optoVersion": 2, "threshold": 1.0, "gain": 12.0, "ceiling": -6.0})",
         Heard::peakLimited, 0.5013f},
        {"Limiterbrick", "limiter", R"({"brickwall": true, "gain": 12.0, "ceiling": -6.0, "lookaheadMs": 3.0})",
         Heard::peakLimited, 0.5013f},
        {"Gate", "gate", R"({"thresholdDb": 0.0, "floorDb": -80.0})", Heard::silenced},
        {"Tuner", "tuner", R"({"tuningMode": 1})", Heard::unchanged},
        {"Delay", "delay", R"({"time": 120.0, "timeR": 180.0, "stereoLinked": false, "echoVolume": 0.8,
                               "dryWet": 0.5, "tempoSync": false})", Heard::changed},
        {"Filter", "filter", R"({"cutoff": 300.0, "resonance": 0.3, "filterType": 0, "slope": 1})", Heard::changed},
        {"Chorus", "jchorus", R"({"mode": 3, "mix": 0.7, "depth": 1.0, "tempoSync": false})", Heard::changed},
        {"Chorusce", "jchorus", R"({"mode": 4, "mix": 0.7, "depth": 1.0, "width": 0.8})", Heard::changed},
        {"Phaser", "phaser", R"({"mode": 2, "depth": 1.0, "feedback": 0.6, "rate": 2.0})", Heard::changed},
        {"Viber", "viber", R"({"mode": 1, "depth": 1.0, "intensity": 1.0, "speed": 4.0, "vintage": 0.5})",
         Heard::changed},
        {"Microshift", "microshift", R"({"mix": 1.0, "detune": 30.0})", Heard::changed},
        {"Pantrem", "pan2d", R"({"mode": 1, "spread": 1.0, "speed": 4.0})", Heard::changed},
        {"Panmove", "pan2d", R"({"mode": 0, "spread": 1.0, "speed": 3.0, "phase": 0.5})", Heard::changed},
        {"Scratch", "scratch", R"({"enabled": true})", Heard::unchanged},
        {"Pan3d", "pan3d", R"({"preset": 1, "speed": 2.0, "monoInput": false, "strength": 1.0})", pan3d},
        {"Eq3", "eqcurve3", R"({"lowGain": 12.0, "highGain": -12.0})", Heard::changed},
        {"Visualizer", "visualizer", R"({"displayMode": 0})", Heard::unchanged},
        {"Aero", "reverb2", R"({"mode": 1, "mix": 0.6})", Heard::changed},
        {"Crusher", "bitcrusher", R"({"bitDepth": 4.0, "sampleRate": 4000.0})", Heard::changed},
        {"Overdrive", "overdrive", R"({"drive": 0.9, "gainDb": 0.0})", Heard::changed},
        {"Tube", "tube", R"({"drive": 0.9})", Heard::changed},
        {"Exciter", "exciter", R"({"amount": 0.9})", Heard::changed},
        {"Maximizer", "maximize", R"({"amount": 0.8})", Heard::changed},
    };

    writeClip();
    // The dry track sits in the middle of the list, with ids unlike the program's own.
    juce::StringArray tracks, contents;
    int index = 0;
    // Adds one clip and one track that refers to it, then moves index on. The text in effects goes
    // between the brackets of the track's effect list, so an empty string gives a track without
    // effects.
    auto addTrack = [&] (const juce::String& name, const juce::String& effects)
    {
        // Track ids fall as the index rises: 907, 894, 881 and so on down to 595 for the 25th
        // track. A program that mixed up ids and positions would give stems the wrong audio.
        const int id = 907 - 13 * index;
        contents.add (R"({"id": )" + juce::String (5000 + 7 * index) + R"(, "trackIndex": )" + juce::String (index)
                      + R"(, "type": 1, "name": "Clip", "startBeat": 0.0, "lengthBeats": 4.0, "lengthIsManual": true,
                         "sampleFilePath": "project:clip.wav", "sampleRate": 44100.0})");
        tracks.add (R"({"trackId": )" + juce::String (id) + R"(, "index": )" + juce::String (index) + R"(, "type": 1,
                       "name": ")" + name + R"(", "volume": 1.0, "contentIds": [)" + juce::String (5000 + 7 * index)
                    + "], \"effects\": [" + effects + "]}");
        // Both texts above use the index, so it moves on last. Callers note the index for the
        // stem's name before they call.
        ++index;
    };
    std::map<juce::String, int> stemIndex;
    for (size_t i = 0; i < cases.size(); ++i)
    {
        // With 24 cases the dry track goes in before case 12 and takes index 12, so its stem is
        // number 13. The cases after it move up by one: Pantrem, case 12, gets index 13.
        if (i == cases.size() / 2)
        {
            stemIndex["Dry"] = index;
            addTrack ("Dry", {});
        }
        const auto& c = cases[i];
        stemIndex[c.name] = index;
        // The lower-case track name makes the uid distinct, such as fx-limiterlegacy, as no two
        // cases share a name.
        addTrack (c.name, R"({"uid": "fx-)" + juce::String (c.name).toLowerCase() + R"(", "isInternal": true,
                     "internalPluginId": ")" + c.typeId + R"(", "name": ")" + c.name
                              + R"(", "internalState": )" + c.state + "}");
    }
    const auto project = folder.getChildFile ("song.kelv");
    ASSERT_TRUE (project.replaceWithText (R"({"version": 1, "projectTitle": "Effects", "global": {"bpm": 120.0},
        "nextTrackId": 2000, "nextContentId": 9000, "tracks": [)" + tracks.joinIntoString (",\n")
                                          + R"(], "contents": [)" + contents.joinIntoString (",\n") + "]}"));

    const auto stems = folder.getChildFile ("stems");
    // The stems are rendered at the clip's own rate, in 32 bits and without dither. Dither noise
    // or coarse rounding would hide the tiny differences that the unchanged cases must stay below.
    const auto result = runProgram ({"rendertracks", project.getFullPathName(), "--output-dir", stems.getFullPathName(),
                                     "--bit-depth", "32", "--sample-rate", "44100", "--no-dither", "--quiet"});
    ASSERT_EQ (result.code, 0) << result.output << result.error;

    // Finds a stem by the name the program gives it: project name, one-based track number in two
    // digits, track name, as in song_13_Dry.wav. The name must be one noted in stemIndex, since
    // the map's operator would add an unknown one with index 0.
    const auto stemOf = [&] (const juce::String& name)
    {
        const auto file = stems.getChildFile ("song_" + juce::String (stemIndex[name] + 1).paddedLeft ('0', 2) + "_"
                                              + name + ".wav");
        // An ASSERT cannot be used in a lambda that returns a value. The failure is noted here,
        // and the empty buffer then stops the test at the caller's channel check.
        EXPECT_TRUE (file.existsAsFile()) << file.getFullPathName() << "\n"
                                          << stems.findChildFiles (juce::File::findFiles, false).size() << " stems";
        return readAudio (file);
    };
    const auto dry = stemOf ("Dry");
    ASSERT_EQ (dry.getNumChannels(), 2);
    // The comparison covers the two seconds of the clip, so echoes and reverb that ring on after
    // it do not count.
    constexpr int clipSamples = 88200;
    ASSERT_GE (dry.getNumSamples(), clipSamples);
    double dryEnergy = 0.0;
    for (int ch = 0; ch < 2; ++ch)
        for (int i = 0; i < clipSamples; ++i)
            dryEnergy += (double) dry.getSample (ch, i) * dry.getSample (ch, i);
    // At unity gain the tone alone would give about 6500. The low bound only rules out a silent
    // dry stem, against which relative limits would mean nothing.
    ASSERT_GT (dryEnergy, 100.0) << "the dry stem sounds";

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        const auto wet = stemOf (c.name);
        ASSERT_EQ (wet.getNumChannels(), 2);
        ASSERT_GE (wet.getNumSamples(), clipSamples);
        double energy = 0.0, difference = 0.0;
        float peak = 0.0f;
        bool finite = true;
        for (int ch = 0; ch < 2; ++ch)
            for (int i = 0; i < clipSamples; ++i)
            {
                const float w = wet.getSample (ch, i), d = dry.getSample (ch, i);
                // One NaN makes the energy sums NaN, and std::max keeps the old peak when it is
                // compared with NaN. The flag is therefore asserted before any of those values is
                // judged.
                finite = finite && std::isfinite (w);
                energy += (double) w * w;
                difference += (double) (w - d) * (w - d);
                peak = std::max (peak, std::abs (w));
            }
        ASSERT_TRUE (finite);
        switch (c.heard)
        {
        case Heard::unchanged:
            // 1e-9 of the energy is 90 dB below the dry stem, which allows for float rounding but
            // not for a processed signal.
            EXPECT_LT (difference, 1e-9 * dryEnergy) << "the effect only listens";
            break;
        case Heard::silenced:
            // 1e-4 of the energy is 40 dB down. The stored floor of -80 dB lies far below that,
            // which leaves room for a short moment of sound while the gate closes.
            EXPECT_LT (energy, 1e-4 * dryEnergy) << "the gate stays closed at its floor";
            break;
        case Heard::peakLimited:
            EXPECT_LE (peak, c.ceiling) << "no sample above the ceiling";
            // A limited stem must pass the checks for a changed one as well; otherwise a silent
            // stem would satisfy the ceiling.
            [[fallthrough]];
        case Heard::changed:
            EXPECT_GT (difference, 1e-3 * dryEnergy) << "the effect is heard";
            EXPECT_GT (energy, 1e-2 * dryEnergy) << "and the track still sounds";
            break;
        }
    }
}
} // namespace

namespace
{
struct MidiEffectCase
{
    const char* name;
    const char* typeId;
    const char* state;
    // The two false cases are a velocity curve whose nodes lie on the straight line y = x and a
    // monitor.
    bool changes; // false: the instrument plays what it played without the effect
};

// Every built-in MIDI effect in front of the same instrument, each track
// playing the same notes: the stem of each track against the stem of the
// track without one.
TEST_F (HeadlessBuiltInEffects, EachStoredMidiEffectChangesWhatTheInstrumentPlaysAsItsSettingsSay)
{
    const std::vector<MidiEffectCase> cases{
        {"Arp", "midi_arpeggiator", R"({"mode": 2, "tempoSync": true, "syncDivision": 4, "octaveRange": 2})", true},
        {"Humanizer", "midi_humanizer", R"({"timingShift": 40.0, "lengthShift": 100.0})", true},
        {"Pitch", "midi_pitch", R"({"mode": 0, "semitones": 7})", true},
        {"Degrees", "midi_pitch", R"({"mode": 1, "scaleDegrees": -3})", true},
        {"Random", "midi_random", R"({"probability": 100.0, "interval": 12, "scaleMode": false})", true},
        {"Chord", "midi_scale_chord", R"({"rootKey": 0, "scale": 0, "mode": 0, "richness": 0.5, "bassOctaves": 1})",
         true},
        {"Snap", "midi_scale_chord", R"({"rootKey": 2, "scale": 4, "mode": 1})", true},
        {"Curveflat", "midi_velocity_curve", R"({"nodeX": [0.0, 0.3333, 0.6667, 1.0], "nodeY": [0.0, 0.3333, 0.6667, 1.0]})",
         false},
        {"Monitor", "midi_monitor", R"({"mode": 1})", false},
    };

    // Two bars of notes, a chord then single notes, some off the C major scale.
    const juce::String notes = R"([{"note": 60, "start": 0.0, "duration": 2.0, "velocity": 100},
        {"note": 64, "start": 0.0, "duration": 2.0, "velocity": 90}, {"note": 67, "start": 0.0, "duration": 2.0, "velocity": 80},
        {"note": 61, "start": 2.0, "duration": 1.0, "velocity": 110}, {"note": 66, "start": 3.0, "duration": 1.0, "velocity": 70},
        {"note": 57, "start": 4.0, "duration": 3.0, "velocity": 100}])";
    juce::StringArray tracks, contents;
    std::map<juce::String, int> stemIndex;
    int index = 0;
    auto addTrack = [&] (const juce::String& name, const juce::String& midiEffects)
    {
        // Content ids climb from 7000 in steps of 11 while track ids fall from 6100 in steps of
        // 17, so neither can be mistaken for the track's index.
        const int content = 7000 + 11 * index;
        contents.add (R"({"id": )" + juce::String (content) + R"(, "trackIndex": )" + juce::String (index)
                      + R"(, "type": 0, "name": "Notes", "startBeat": 0.0, "lengthBeats": 8.0, "lengthIsManual": true,
                         "notesData": )" + notes + "}");
        tracks.add (R"({"trackId": )" + juce::String (6100 - 17 * index) + R"(, "index": )" + juce::String (index)
                    + R"(, "type": 0, "name": ")" + name + R"(", "internalInstrumentId": "synth", "volume": 1.0,
                       "contentIds": [)" + juce::String (content) + "], \"midiEffects\": [" + midiEffects + "]}");
        // The increment comes after the value is taken: Plain gets 0, and its stem is
        // notes_01_Plain.wav.
        stemIndex[name] = index++;
    };
    addTrack ("Plain", {});
    // MIDI effects are stored in a list of their own, midiEffects, with the settings under state,
    // whereas the audio effects above use effects and internalState.
    for (const auto& c : cases)
        addTrack (c.name, R"({"uid": "mfx-)" + juce::String (c.name).toLowerCase() + R"(", "internalPluginId": ")"
                              + c.typeId + R"(", "name": ")" + c.name + R"(", "state": )" + c.state + "}");
    const auto project = folder.getChildFile ("notes.kelv");
    ASSERT_TRUE (project.replaceWithText (R"({"version": 1, "projectTitle": "Notes", "global": {"bpm": 120.0},
        "nextTrackId": 9000, "nextContentId": 9900, "tracks": [)" + tracks.joinIntoString (",\n")
                                          + R"(], "contents": [)" + contents.joinIntoString (",\n") + "]}"));

    const auto stems = folder.getChildFile ("notes_stems");
    const auto result = runProgram ({"rendertracks", project.getFullPathName(), "--output-dir", stems.getFullPathName(),
                                     "--bit-depth", "32", "--sample-rate", "44100", "--no-dither", "--quiet"});
    ASSERT_EQ (result.code, 0) << result.output << result.error;
    const auto stemOf = [&] (const juce::String& name)
    {
        const auto file = stems.getChildFile ("notes_" + juce::String (stemIndex[name] + 1).paddedLeft ('0', 2) + "_"
                                              + name + ".wav");
        EXPECT_TRUE (file.existsAsFile()) << file.getFullPathName();
        return readAudio (file);
    };
    const auto plain = stemOf ("Plain");
    ASSERT_EQ (plain.getNumChannels(), 2);
    // Eight beats last 4 s, or 176400 samples. The last note ends at beat 7, so the whole phrase
    // lies inside the span.
    constexpr int span = 4 * 44100; // the two bars at 120 BPM
    ASSERT_GE (plain.getNumSamples(), span);
    double plainEnergy = 0.0;
    for (int ch = 0; ch < 2; ++ch)
        for (int i = 0; i < span; ++i)
            plainEnergy += (double) plain.getSample (ch, i) * plain.getSample (ch, i);
    // With a silent instrument the cases that expect no change would pass without showing
    // anything.
    ASSERT_GT (plainEnergy, 10.0) << "the instrument sounds";

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        const auto stem = stemOf (c.name);
        ASSERT_EQ (stem.getNumChannels(), 2);
        ASSERT_GE (stem.getNumSamples(), span);
        double energy = 0.0, difference = 0.0;
        for (int ch = 0; ch < 2; ++ch)
            for (int i = 0; i < span; ++i)
            {
                const float s = stem.getSample (ch, i), p = plain.getSample (ch, i);
                // This stops at the first bad sample, before a NaN can reach the sums.
                ASSERT_TRUE (std::isfinite (s));
                energy += (double) s * s;
                difference += (double) (s - p) * (s - p);
            }
        if (c.changes)
        {
            EXPECT_GT (difference, 1e-2 * plainEnergy) << "the effect changes the notes";
            EXPECT_GT (energy, 1e-2 * plainEnergy) << "and the instrument still sounds";
        }
        else
            EXPECT_LT (difference, 1e-9 * plainEnergy) << "the notes reach the instrument unchanged";
    }
}
} // namespace
