#include "app/headless/HeadlessProjectLoad.h"
#include "support/RoutedProjects.h"

#include "engine/beats/DrumkitLibrary.h"
#include "engine/beats/KitBeatsEngine.h"
#include "engine/export/ExportSession.h"
#include "engine/master/MasterOutputRenderer.h"
#include "engine/support/EngineBuilder.h"
#include "support/realtime/RealtimeChecker.h"
#include "sync/StateStoreSync.h"

#include <gtest/gtest.h>

#include <cmath>

// What the engine does with projects written by hand (track ids, clip ids and
// slot orders the program would never write), loaded as the headless commands
// load them, played and measured on the samples.
namespace
{
using namespace VirodadTest::RoutedProjects;

constexpr float h = 0.70710677f;

class HandWrittenProjectEngine : public ::testing::Test
{
protected:
    juce::TemporaryFile folderName;
    juce::File folder = folderName.getFile();

    void SetUp() override
    {
        folder.createDirectory();
        writeLevelSample (folder);
    }
    void TearDown() override { folder.deleteRecursively(); }

    // The project text with its global members after the bpm (JSON text starting with a comma).
    static juce::String withGlobal (juce::String json, const juce::String& members)
    {
        return json.replace (R"("bpm": 120.0})", R"("bpm": 120.0)" + members + "}");
    }

    // The file written and loaded into a fresh set, prepared at `blockSize`; empty text on success.
    juce::String load (const juce::String& json, Virodad::HeadlessRender::EngineSet& set, double sampleRate = rate,
                       int blockSize = Virodad::HeadlessRender::headlessLoadBlock)
    {
        const auto project = folder.getChildFile ("song.kelv");
        project.replaceWithText (json);
        return Virodad::HeadlessRender::loadProjectHeadless (project, sampleRate, set, blockSize);
    }

    // A second of a 441 Hz sine at `peak` beside the project as "tone.wav", for effects that block DC.
    void writeTone (float peak)
    {
        juce::AudioBuffer<float> tone (1, (int)(2 * rate));
        for (int i = 0; i < tone.getNumSamples(); ++i)
            tone.setSample (0, i, peak * (float)std::sin (juce::MathConstants<double>::twoPi * 441.0 * i / rate));
        const auto file = folder.getChildFile ("tone.wav");
        file.deleteFile();
        std::unique_ptr<juce::AudioFormatWriter> writer (
            juce::WavAudioFormat().createWriterFor (file.createOutputStream().release(), rate, 1, 32, {}, 0));
        if (writer != nullptr)
            writer->writeFromAudioSampleBuffer (tone, 0, tone.getNumSamples());
    }

    static void play (HostAudioProcessor& engine)
    {
        const Virodad::TransportMutationScope sanctioned;
        engine.positionSamples.store (0);
        engine.playing.store (true);
    }
};

// A master effect slot of the built-in gain, as the file stores one.
juce::String gainSlot (const juce::String& uid, float gainDb, bool solo = false, bool mute = false)
{
    return R"({"uid": ")" + uid + R"(", "isInternal": true, "internalPluginId": "gain", "solo": )"
           + (solo ? "true" : "false") + R"(, "mute": )" + (mute ? "true" : "false")
           + R"(, "internalState": {"gainDb": )" + juce::String (gainDb) + "}}";
}

// With the discrete mode of a 5.1 master the device gets the speakers one by
// one; the monitor stream (what the control server's listeners hear) gets
// their stereo fold, L + h C + h Ls and R + h C + h Rs, not the first two
// speakers. A folded master's stream is its device output.
TEST_F (HandWrittenProjectEngine, TheMonitorStreamOfADiscreteSurroundMasterIsItsStereoFold)
{
    struct Case
    {
        int mode;
        bool fold;
    } cases[] = {{Virodad::discreteOutput, true}, {Virodad::stereoFoldOutput, false}};
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.mode);
        TrackFile track{60203, 1};
        track.extra = R"(, "surroundAzimuthDeg": -15.0)"; // between L and C: both sound
        Virodad::HeadlessRender::EngineSet set;
        ASSERT_EQ (load (withGlobal (projectJson ({track}), R"(, "masterLayout": 1)"), set), "");
        // What the preference and the stream's drain timer do.
        set.engine.setMasterOutputMode (c.mode);
        set.engine.monitorTap.enabled = true;
        play (set.engine);

        constexpr int blocks = 16, n = 256;
        const auto out = VirodadTest::renderBlocks (set.engine, blocks, n, 6);
        std::vector<float> frames (2 * blocks * n);
        ASSERT_EQ (set.engine.monitorTap.pop (frames.data(), blocks * n), blocks * n);

        const int last = blocks * n - 1;
        float left = out.getSample (0, last), right = out.getSample (1, last);
        if (c.fold)
        {
            ASSERT_GT (std::abs (out.getSample (2, last)), 0.01f) << "the centre speaker sounds";
            left += h * (out.getSample (2, last) + out.getSample (4, last));
            right += h * (out.getSample (2, last) + out.getSample (5, last));
        }
        EXPECT_GT (std::abs (left), 0.01f);
        EXPECT_NEAR (frames[(size_t)(2 * last)], left, 1e-5f);
        EXPECT_NEAR (frames[(size_t)(2 * last + 1)], right, 1e-5f);
    }
}

// The master chain as the file lists it: three gain slots of -6.0206 dB each
// (a half), a soloed slot the only one heard, a muted one passed by.
TEST_F (HandWrittenProjectEngine, MasterEffectSlotsFollowTheirSoloAndMuteFromTheFile)
{
    constexpr float half = -6.0206f;
    struct Case
    {
        const char* name;
        int soloed, muted;
        float gain; // of the three, on the track's level
    } cases[] = {
        {"all three halve", -1, -1, 0.125f},
        {"the second soloed", 1, -1, 0.5f},
        {"the second muted", -1, 1, 0.25f},
        {"the first soloed, the third muted", 0, 2, 0.5f},
    };

    Virodad::HeadlessRender::EngineSet dry;
    ASSERT_EQ (load (projectJson ({{404, 1}}), dry), "");
    play (dry.engine);
    const auto unit = middleLevels (VirodadTest::renderBlocks (dry.engine, 100, 512), 20000, 20000);
    ASSERT_GT (unit.left, 0.1f);

    for (const auto& c : cases)
    {
        juce::StringArray slots;
        const char* uids[] = {"zz9", "aa1", "mm5"};
        for (int i = 0; i < 3; ++i)
            slots.add (gainSlot (uids[i], half, c.soloed == i, c.muted == i));
        Virodad::HeadlessRender::EngineSet set;
        ASSERT_EQ (load (withGlobal (projectJson ({{404, 1}}), R"(, "masterEffects": [)" + slots.joinIntoString (", ") + "]"),
                         set),
                   "")
            << c.name;
        play (set.engine);
        const auto l = middleLevels (VirodadTest::renderBlocks (set.engine, 100, 512), 20000, 20000);
        EXPECT_NEAR (l.left, c.gain * unit.left, 1e-3f) << c.name;
        EXPECT_NEAR (l.right, c.gain * unit.right, 1e-3f) << c.name;
    }
}

// Master lanes reach the slot their index names: a built-in parameter by its
// id (the overdrive's output level), the slot's mix by name; a lane for an
// index beyond the chain or a parameter the slot lacks leaves the sound as the
// file's states make it.
TEST_F (HandWrittenProjectEngine, MasterEffectLanesOverrideTheSlotTheyName)
{
    struct Case
    {
        const char* name;
        const char* parameterId;
        float value;
        float gain; // of the chain, on its level without a lane
    } cases[] = {
        {"no lane", nullptr, 0.0f, 1.0f},
        {"the overdrive's output at +6 dB", "master_effect:0:gainDb", (6.0206f + 12.0f) / 24.0f, 2.0f},
        {"the gain slot's mix at a quarter", "master_effect:1:slot_mix", 0.25f, (0.75f + 0.25f * 0.5f) / 0.5f},
        {"a parameter the overdrive lacks", "master_effect:0:cutoff", 0.0f, 1.0f},
        {"beyond the chain", "master_effect:5:gainDb", 1.0f, 1.0f},
    };

    writeTone (0.25f);
    float unit = 0.0f;
    for (const auto& c : cases)
    {
        // A clean overdrive at 0 dB, then a gain slot halving, as the file stores them.
        juce::String global = R"(, "masterEffects": [{"uid": "od3", "isInternal": true, "internalPluginId": "overdrive",)"
                              R"( "internalState": {"drive": 0.0, "gainDb": 0.0}}, )"
                              + gainSlot ("b2", -6.0206f) + "]";
        if (c.parameterId != nullptr)
            global << R"(, "masterAutomationLanes": [{"parameterId": ")" << c.parameterId
                   << R"(", "points": [{"beatPosition": 4.0, "value": )" << c.value
                   << R"(}, {"beatPosition": 0.0, "value": )" << c.value << "}]}]";
        Virodad::HeadlessRender::EngineSet set;
        const auto json = withGlobal (projectJson ({{31, 1}}), global).replace ("project:level.wav", "project:tone.wav");
        ASSERT_EQ (load (json, set), "") << c.name;
        play (set.engine);
        // The level over whole periods (100 samples) in the middle of the clip.
        const float level = VirodadTest::renderBlocks (set.engine, 100, 512).getRMSLevel (0, 20000, 20000);
        if (c.parameterId == nullptr)
        {
            unit = level;
            ASSERT_GT (unit, 0.02f);
        }
        EXPECT_NEAR (level, c.gain * unit, 0.01f * unit) << c.name;
    }
}

// The gain effect's fader under automation: a track lane and a master lane
// on "gainDb" set the gain the slot applies, in place of the file's -6 dB.
TEST_F (HandWrittenProjectEngine, AGainSlotsLaneSetsTheGainItApplies)
{
    struct Case
    {
        const char* name;
        bool master;
        bool lane;
        float gain; // on the track's level without a slot
    } cases[] = {
        {"the track slot as stored", false, false, 0.5f},
        {"the track slot's lane at -20 dB", false, true, 0.1f},
        {"the master slot as stored", true, false, 0.5f},
        {"the master slot's lane at -20 dB", true, true, 0.1f},
    };
    Virodad::HeadlessRender::EngineSet dry;
    ASSERT_EQ (load (projectJson ({{9876, 1}}), dry), "");
    play (dry.engine);
    const auto unit = middleLevels (VirodadTest::renderBlocks (dry.engine, 100, 512), 20000, 20000);
    ASSERT_GT (unit.left, 0.1f);

    for (const auto& c : cases)
    {
        const juce::String lane = R"([{"parameterId": ")" + juce::String (c.master ? "master_effect:0:gainDb" : "effect:0:gainDb")
                                  + R"(", "points": [{"beatPosition": 0.0, "value": 0.5}, {"beatPosition": 4.0, "value": 0.5}]}])";
        TrackFile track{9876, 1};
        juce::String global;
        if (c.master)
            global = R"(, "masterEffects": [)" + gainSlot ("g1", -6.0206f) + "]"
                     + (c.lane ? R"(, "masterAutomationLanes": )" + lane : juce::String());
        else
            track.extra = R"(, "effects": [)" + gainSlot ("g1", -6.0206f) + "]"
                          + (c.lane ? R"(, "automationLanes": )" + lane : juce::String());
        Virodad::HeadlessRender::EngineSet set;
        ASSERT_EQ (load (withGlobal (projectJson ({track}), global), set), "") << c.name;
        play (set.engine);
        const auto l = middleLevels (VirodadTest::renderBlocks (set.engine, 100, 512), 20000, 20000);
        EXPECT_NEAR (l.left, c.gain * unit.left, 1e-3f) << c.name;
    }
}

// A tape slot on a track delays an impulse by the nominal sampleRate x 480 /
// 44100 samples beyond the dry track's, fraction and all, at 48 and 96 kHz.
TEST_F (HandWrittenProjectEngine, ATapeSlotDelaysByTheNominalLatencyAtTheProjectsRate)
{
    for (const double sampleRate : {48000.0, 96000.0})
    {
        SCOPED_TRACE (sampleRate);
        // One impulse at sample 1000 of a second of silence, at the render rate.
        {
            juce::AudioBuffer<float> impulse (1, (int)sampleRate);
            impulse.clear();
            impulse.setSample (0, 1000, 1.0f);
            const auto file = folder.getChildFile ("impulse.wav");
            file.deleteFile();
            std::unique_ptr<juce::AudioFormatWriter> writer (juce::WavAudioFormat().createWriterFor (
                file.createOutputStream().release(), sampleRate, 1, 32, {}, 0));
            ASSERT_NE (writer, nullptr);
            writer->writeFromAudioSampleBuffer (impulse, 0, impulse.getNumSamples());
        }
        const auto projectWith = [&] (const juce::String& extra)
        {
            TrackFile track{777, 1};
            track.extra = extra;
            return projectJson ({track})
                .replace ("project:level.wav", "project:impulse.wav")
                .replace (R"("sampleRate": 44100.0)", R"("sampleRate": )" + juce::String (sampleRate, 1));
        };
        // The centre of the impulse heard on the left.
        const auto centre = [&] (const juce::String& json) -> double
        {
            Virodad::HeadlessRender::EngineSet set;
            EXPECT_EQ (load (json, set, sampleRate), "");
            play (set.engine);
            const auto out = VirodadTest::renderBlocks (set.engine, (int)(0.5 * sampleRate / 512), 512);
            double sum = 0.0, moment = 0.0;
            for (int i = 0; i < out.getNumSamples(); ++i)
                sum += out.getSample (0, i), moment += (double)i * out.getSample (0, i);
            EXPECT_GT (std::abs (sum), 0.1);
            return moment / sum;
        };
        const double dry = centre (projectWith ({}));
        const double taped = centre (projectWith (
            R"(, "effects": [{"uid": "t0", "isInternal": true, "internalPluginId": "tape", "internalState":)"
            R"( {"type": 0, "wow": 0.0, "flutter": 0.0, "drive": 0.0, "noise": 0.0, "tone": 0.0, "age": 0.0}}])"));
        const double nominal = sampleRate * 480.0 / 44100.0;
        // The engine may align by the rounded latency it is told; the fraction is the line's own.
        const double delay = taped - dry;
        const double aligned = delay - nominal;
        EXPECT_NEAR (aligned - std::round (aligned), 0.0, 0.02) << "delay " << delay << ", nominal " << nominal;
        EXPECT_TRUE (std::abs (delay - nominal) < 0.02 || std::abs (delay - (nominal - std::round (nominal))) < 0.02)
            << "delay " << delay;
    }
}

// Prepared for an export's long block, then for a device's short one, then
// switched to a 7.1.4 master: a block as long as the first, through a bus the
// file lists before its feeder, sounds on the layout's speakers as short
// blocks of a 7.1.4 project do and allocates nothing on the render path.
TEST_F (HandWrittenProjectEngine, ABlockAsLongAsTheLongestPreparedRendersTheSameWithoutAllocating)
{
    const TrackFile bus{90210, 3, 0.5f, 0.0f, false, false, {0}, {1.0f}, false};
    const TrackFile feeder{17, 1, 1.0f, 0.0f, false, false, {90210}, {1.0f}};
    const auto stereo = projectJson ({bus, feeder});
    constexpr int longBlock = 4096, total = 8 * longBlock, first = 256;

    Virodad::HeadlessRender::EngineSet reference;
    ASSERT_EQ (load (withGlobal (stereo, R"(, "masterLayout": 4)"), reference, rate, first), "");
    play (reference.engine);
    const auto expected = VirodadTest::renderBlocks (reference.engine, total / first + 1, first, 12);
    ASSERT_GT (expected.getMagnitude (0, 0, total), 0.1f);

    Virodad::HeadlessRender::EngineSet set;
    ASSERT_EQ (load (stereo, set, rate, longBlock), "");
    set.engine.prepareToPlay (rate, first); // the device's block, after the export's
    set.engine.applyMasterLayout (4);       // the mixer's layout choice
    play (set.engine);
    // The first short block does the render's one-time work; the long ones follow it.
    VirodadTest::renderBlocks (set.engine, 1, first, 12);

    juce::AudioBuffer<float> got (12, total), block (12, longBlock);
    juce::MidiBuffer midi;
    VirodadTest::RealtimeCounts counts;
    {
        VirodadTest::RealtimeChecker checker (VirodadTest::RealtimeChecker::Reach::renderPath);
        for (int b = 0; b < total / longBlock; ++b)
        {
            block.clear();
            set.engine.processBlock (block, midi);
            for (int ch = 0; ch < 12; ++ch)
                got.copyFrom (ch, b * longBlock, block, ch, 0, longBlock);
        }
        counts = checker.counts();
    }
    EXPECT_TRUE (counts.clean()) << VirodadTest::describe (counts);
    EXPECT_GT (got.getMagnitude (0, 0, total), 0.1f);
    for (int ch = 0; ch < 12; ++ch)
        for (int i = 0; i < total; i += 97)
            ASSERT_NEAR (got.getSample (ch, i), expected.getSample (ch, first + i), 1e-5f)
                << "channel " << ch << " sample " << i;
}
} // namespace

// The engine mends of the last round, each through a project written by hand.
namespace
{
using namespace VirodadTest::RoutedProjects;

// The first sample of channel `ch` whose size passes `above`, else -1.
int onset (const juce::AudioBuffer<float>& audio, int ch, float above)
{
    for (int i = 0; i < audio.getNumSamples(); ++i)
        if (std::abs (audio.getSample (ch, i)) > above)
            return i;
    return -1;
}

// Upward zero crossings per second of channel 0 over a window.
double crossingsPerSecond (const juce::AudioBuffer<float>& b, int from, int length)
{
    const float* x = b.getReadPointer (0);
    int first = -1, last = -1, count = 0;
    for (int i = from + 1; i < from + length; ++i)
        if (x[i - 1] < 0.0f && x[i] >= 0.0f)
        {
            if (first < 0)
                first = i;
            else
                ++count;
            last = i;
        }
    return count > 0 ? count * rate / (last - first) : 0.0;
}

// The synth's sine held for three bars in a song whose file ends it after
// one, started by the transport (which takes that end). The song end moved to
// the third bar while it plays lets the render run on and sound the note past
// the old end; the end moved back behind the playhead stops it.
TEST_F (HandWrittenProjectEngine, ASongEndMovedWhilePlayingIsWhereTheRenderStops)
{
    const juce::String json = R"({"version": 1, "projectTitle": "", "global": {"bpm": 120.0, "songEndBeat": 4.0},
      "tracks": [{"trackId": 2718, "index": 0, "type": 0, "name": "Held", "internalInstrumentId": "synth",
                  "internalInstrumentState": {"oscillators": [{"waveform": 8, "volume": 1}], "sustain": 1,
                                              "filterCutoff": 20000, "masterLevelDb": -6},
                  "effectOutputBusTargets": [0], "effectOutputBusSendLevels": [1.0], "contentIds": [4004]}],
      "contents": [{"id": 4004, "trackIndex": 0, "type": 0, "name": "Long", "startBeat": 0.0, "lengthBeats": 12.0,
                    "notesData": [{"note": 69, "start": 0.0, "duration": 12.0, "velocity": 127}]}]})";
    Virodad::HeadlessRender::EngineSet set;
    ASSERT_EQ (load (json, set), "");
    ASSERT_DOUBLE_EQ (set.state.project.songEndBeat, 4.0);
    {
        const Virodad::TransportMutationScope sanctioned;
        set.engine.play(); // ends at beat 4: 2 s
    }
    constexpr int n = 441; // blocks of 10 ms
    VirodadTest::renderBlocks (set.engine, 50, n);

    // The end dragged to beat 12 (6 s) as the state leaves it; the shell syncs it.
    VirodadStore::StateStoreSync sync{set.engine};
    auto state = set.state;
    state.project.songEndBeat = 12.0;
    sync.syncToEngine (state);

    // 0.5 s to 3 s: past the old end the note still sounds.
    const auto later = VirodadTest::renderBlocks (set.engine, 250, n);
    EXPECT_TRUE (set.engine.playing.load());
    EXPECT_FALSE (set.engine.stoppedAtEnd.load());
    EXPECT_GT (later.getMagnitude (0, 200 * n, 50 * n), 0.05f) << "2.5 s to 3 s";

    // Back to beat 4, now behind the playhead: the next block stops the song.
    state.project.songEndBeat = 4.0;
    sync.syncToEngine (state);
    VirodadTest::renderBlocks (set.engine, 5, n);
    EXPECT_FALSE (set.engine.playing.load());
    EXPECT_TRUE (set.engine.stoppedAtEnd.load());
}

// A tape slot on the master delays what goes through it; a track the file
// sends straight to a device output is held back by the same amount from the
// first block after the load, so both arrive together.
TEST_F (HandWrittenProjectEngine, AMasterSlotsLatencyDelaysADirectOutputFromTheLoadOn)
{
    writeTone (0.5f);
    TrackFile direct{88, 1, 1.0f, 0.0f, false, false, {-1000001}, {1.0f}}; // device outputs 3 and 4
    TrackFile mixed{5150, 1};
    const auto json = withGlobal (projectJson ({direct, mixed}),
                                  R"(, "masterEffects": [{"uid": "tp7", "isInternal": true, "internalPluginId": "tape",)"
                                  R"( "internalState": {"type": 0, "wow": 0.0, "flutter": 0.0, "drive": 0.0,)"
                                  R"( "noise": 0.0, "tone": 0.0, "age": 0.0}}])")
                          .replace ("project:level.wav", "project:tone.wav");
    Virodad::HeadlessRender::EngineSet set;
    ASSERT_EQ (load (json, set), "");
    play (set.engine);
    const auto out = VirodadTest::renderBlocks (set.engine, 8, 512, 4);

    const int throughMaster = onset (out, 0, 0.05f);
    const int straight = onset (out, 2, 0.05f);
    ASSERT_GE (throughMaster, 0);
    ASSERT_GE (straight, 0);
    EXPECT_GT (throughMaster, 400) << "the tape's 480 samples";
    EXPECT_NEAR (straight, throughMaster, 8);
}

// A master gain slot's MIDI-controller modulator on CC 20, full depth on its
// gain; a master lane sends CC 20. The lane at its top moves the gain the
// render applies; at its bottom (or without a lane) the gain is the file's.
TEST_F (HandWrittenProjectEngine, AMasterLanesControllerMovesAMasterModulatorsTarget)
{
    struct Case
    {
        const char* name;
        float cc; // the lane's value, < 0 for no lane
    } cases[] = {{"no lane", -1.0f}, {"the controller at 0", 0.0f}, {"the controller at 127", 1.0f}};
    float levels[3] = {};
    for (int i = 0; i < 3; ++i)
    {
        const auto& c = cases[i];
        juce::String global = R"(, "masterEffects": [{"uid": "m0d", "isInternal": true, "internalPluginId": "gain",)"
                              R"( "internalState": {"gainDb": -12.0}, "modulatorSlots": [{"slot": 6, "type": 3,)"
                              R"( "midiSource": 7, "midiCc": 20, "midiSmoothMs": 0.0, "strength": 1.0,)"
                              R"( "connections": [{"paramId": "gainDb", "depth": 1.0}]}]}])";
        if (c.cc >= 0.0f)
            global << R"(, "masterAutomationLanes": [{"parameterId": "instrument:midi:cc:20", "points": [)"
                   << R"({"beatPosition": 3.0, "value": )" << c.cc << R"(}, {"beatPosition": 0.0, "value": )" << c.cc
                   << "}]}]";
        Virodad::HeadlessRender::EngineSet set;
        ASSERT_EQ (load (withGlobal (projectJson ({{44, 1}}), global), set), "") << c.name;
        play (set.engine);
        levels[i] = middleLevels (VirodadTest::renderBlocks (set.engine, 100, 512), 20000, 20000).left;
        EXPECT_GT (levels[i], 0.0f) << c.name;
    }
    EXPECT_NEAR (levels[1], levels[0], 1e-4f) << "a controller at 0 leaves the gain";
    EXPECT_GT (levels[2], 1.5f * levels[0]) << "the controller at its top raises the gain";
}

// The synth's sine at A4 through a pitch MIDI effect the file stores at 0
// semitones, its amount automated to +12: the first note, in the first block
// after the load, already sounds an octave up; the file's state, taken in that
// block, does not put it back.
TEST_F (HandWrittenProjectEngine, AnAutomatedMidiEffectValueHoldsInTheBlockItsStateArrives)
{
    const juce::String json = R"({"version": 1, "projectTitle": "", "global": {"bpm": 120.0}, "tracks": [
        {"trackId": 3141, "index": 0, "type": 0, "name": "Lead", "internalInstrumentId": "synth",
         "internalInstrumentState": {"oscillators": [{"waveform": 8, "volume": 1}], "sustain": 1,
                                     "filterCutoff": 20000, "masterLevelDb": -6},
         "midiEffects": [{"uid": "pq2", "internalPluginId": "midi_pitch", "state": {"mode": 0, "semitones": 0}}],
         "automationLanes": [{"parameterId": "midi_effect:0:amount",
                              "points": [{"beatPosition": 8.0, "value": 0.546875}, {"beatPosition": 0.0, "value": 0.546875}]}],
         "effectOutputBusTargets": [0], "effectOutputBusSendLevels": [1.0], "contentIds": [77]}],
      "contents": [{"id": 77, "trackIndex": 0, "type": 0, "name": "A", "startBeat": 0.0, "lengthBeats": 4.0,
                    "notesData": [{"note": 69, "start": 0.0, "duration": 2.0, "velocity": 127}]}]})";
    Virodad::HeadlessRender::EngineSet set;
    ASSERT_EQ (load (json, set), "");
    play (set.engine);
    const auto out = VirodadTest::renderBlocks (set.engine, 80, 512);
    ASSERT_GT (out.getMagnitude (0, 4410, 22050), 0.05f);
    EXPECT_NEAR (crossingsPerSecond (out, 4410, 22050), 880.0, 5.0);
}

// A sub bass (sustain held, a short release) behind an arpeggiator stepping
// every 50 ms; the track's only note begins at beat 1.5 and lasts to beat 3.
// A stop while the note is held, or a loop wrap inside it (inside a block or on a block's start),
// must end the note for the arpeggiator as well as for the bass: with the
// note still held there the arpeggiator goes on playing it after the stop and
// through the start of the next pass, where the clip has no note.
TEST_F (HandWrittenProjectEngine, AStopOrALoopWrapEndsTheNotesAMidiEffectHolds)
{
    const juce::String tracks = R"({"version": 1, "projectTitle": "", "global": {"bpm": 120.0%LOOP%}, "tracks": [
        {"trackId": 77001, "index": 0, "type": 0, "name": "Arp", "internalInstrumentId": "sub",
         "internalInstrumentState": {"attack": 0.001, "decay": 0.05, "sustain": 1.0, "release": 0.01},
         "midiEffects": [{"uid": "arp9", "internalPluginId": "midi_arpeggiator",
                          "state": {"mode": 0, "rateMs": 50.0, "tempoSync": false, "octaveRange": 1, "groove": 0}}],
         "effectOutputBusTargets": [0], "effectOutputBusSendLevels": [1.0], "contentIds": [613]}],
      "contents": [{"id": 613, "trackIndex": 0, "type": 0, "name": "Held", "startBeat": 0.0, "lengthBeats": 4.0,
                    "lengthIsManual": true, "notesData": [{"note": 48, "start": 1.5, "duration": 1.5, "velocity": 120}]}]})";
    constexpr int n = 441; // 10 ms
    const auto rms = [] (const juce::AudioBuffer<float>& b, double from, double to)
    { return b.getRMSLevel (0, (int)(from * rate), (int)((to - from) * rate)); };

    {
        SCOPED_TRACE ("stop");
        Virodad::HeadlessRender::EngineSet set;
        ASSERT_EQ (load (tracks.replace ("%LOOP%", ""), set), "");
        play (set.engine);
        const auto held = VirodadTest::renderBlocks (set.engine, 100, n); // to 1 s: beat 2, the note held
        ASSERT_GT (rms (held, 0.8, 1.0), 0.01f) << "the arpeggiator plays the held note";
        {
            const Virodad::TransportMutationScope sanctioned;
            set.engine.playing.store (false);
        }
        const auto after = VirodadTest::renderBlocks (set.engine, 60, n);
        EXPECT_LT (rms (after, 0.2, 0.6), 1e-4f) << "nothing plays once the transport stopped";
    }
    {
        // A loop just over two beats wraps inside a block of 512; one of two
        // beats ends on a block of 441, and the next block starts at the wrap.
        struct Wrap
        {
            const char* name;
            const char* loopEnd;
            int block;
        } wraps[] = {{"inside a block", "2.02", 512}, {"on a block boundary", "2.0", 441}};
        for (const auto& w : wraps)
        {
            SCOPED_TRACE (w.name);
            Virodad::HeadlessRender::EngineSet set;
            ASSERT_EQ (load (tracks.replace ("%LOOP%", juce::String (R"(, "isLoopingEnabled": true, "loopStartBeat": 0.0, "loopEndBeat": )")
                                                           + w.loopEnd),
                             set),
                       "");
            play (set.engine);
            const auto out = VirodadTest::renderBlocks (set.engine, (int)(1.8 * rate) / w.block, w.block); // 1.8 s
            ASSERT_GT (rms (out, 0.8, 1.0), 0.01f) << "the first pass plays the note";
            EXPECT_LT (rms (out, 1.2, 1.7), 1e-4f) << "the second pass is silent until the note begins again";
        }
    }
}

// The live track (the one the keyboard plays) routes its MIDI to a sub bass
// whose notes die away while held. Key A sounds and fades out; the bass, silent,
// may sleep, yet A's release must still reach it: otherwise, when key B is
// pressed and let go, the bass falls back to the A it still thinks held and
// goes on sounding instead of releasing.
TEST_F (HandWrittenProjectEngine, AKeyReleasedOnTheLiveTrackReachesTheInstrumentItsRouterFeeds)
{
    const juce::String bassUid = "fedcba9876543210fedcba9876543210";
    // The bass listed first, with the smaller id.
    const juce::String json = R"({"version": 1, "projectTitle": "", "global": {"bpm": 120.0}, "tracks": [
        {"trackId": 12, "index": 0, "type": 0, "name": "Bass", "trackUid": ")" + bassUid + R"(",
         "internalInstrumentId": "sub",
         "internalInstrumentState": {"attack": 0.001, "decay": 0.05, "sustain": 0.0, "release": 0.01},
         "effectOutputBusTargets": [0], "effectOutputBusSendLevels": [1.0], "contentIds": []},
        {"trackId": 880000, "index": 1, "type": 0, "name": "Keys",
         "midiEffects": [{"uid": "router7", "internalPluginId": "midi_router",
                          "state": {"outputs": [{"enabled": true, "type": 0, "targetId": ")" + bassUid + R"("}]}}],
         "effectOutputBusTargets": [0], "effectOutputBusSendLevels": [1.0], "contentIds": []}],
      "contents": []})";
    Virodad::HeadlessRender::EngineSet set;
    ASSERT_EQ (load (json, set), "");
    ASSERT_EQ (set.state.tracks.size(), 2u);
    const int keys = set.state.tracks[0].name == "Keys" ? 0 : 1;
    ASSERT_EQ (set.state.tracks[(size_t)keys].name, "Keys");
    set.engine.currentTrackIndex.store (set.state.tracks[(size_t)keys].index); // the keyboard plays the keys
    constexpr int n = 441;

    set.engine.queueLiveMidi (juce::MidiMessage::noteOn (1, 36, (juce::uint8)110));
    const auto a = VirodadTest::renderBlocks (set.engine, 10, n);
    ASSERT_GT (a.getMagnitude (0, 0, 10 * n), 0.01f) << "key A sounds";
    VirodadTest::renderBlocks (set.engine, 300, n); // it dies away; the bass is silent well past a quarter second
    set.engine.queueLiveMidi (juce::MidiMessage::noteOff (1, 36));
    VirodadTest::renderBlocks (set.engine, 10, n);

    set.engine.queueLiveMidi (juce::MidiMessage::noteOn (1, 48, (juce::uint8)110));
    const auto b = VirodadTest::renderBlocks (set.engine, 5, n);
    ASSERT_GT (b.getMagnitude (0, 0, 5 * n), 0.01f) << "key B sounds";
    set.engine.queueLiveMidi (juce::MidiMessage::noteOff (1, 48));
    const auto released = VirodadTest::renderBlocks (set.engine, 20, n);
    EXPECT_LT (released.getMagnitude (0, 5 * n, 15 * n), 1e-4f) << "B's release ends the sound";
}
} // namespace

namespace
{
// Two sub basses listed out of order, ids the program would not give: the
// one whose file automates its instrument gain and pan reports the lanes'
// values (normalised over -60..20 dB and -1..1) for the rack's markers; the
// other, whose stored gain and pan are off centre but not automated, reports
// none (-1), so the rack marks no knob of it.
TEST_F (HandWrittenProjectEngine, OnlyTheInstrumentValuesALaneAutomatesAreReportedForTheRacksMarkers)
{
    const juce::String json = R"({"version": 1, "projectTitle": "", "global": {"bpm": 120.0}, "nextTrackId": 90000, "tracks": [
        {"trackId": 80417, "index": 1, "type": 0, "name": "Pad", "internalInstrumentId": "sub",
         "instrumentOutputGainDb": -12.0, "instrumentOutputPan": 0.4,
         "effectOutputBusTargets": [0], "effectOutputBusSendLevels": [1.0], "contentIds": []},
        {"trackId": 23, "index": 0, "type": 0, "name": "Lead", "internalInstrumentId": "sub",
         "automationLanes": [{"parameterId": "instrument-post-pan", "points": [{"beatPosition": 0.0, "value": 0.25}]},
                             {"parameterId": "instrument-post-volume", "points": [{"beatPosition": 16.0, "value": 0.625},
                                                                                {"beatPosition": 0.0, "value": 0.625}]}],
         "effectOutputBusTargets": [0], "effectOutputBusSendLevels": [1.0], "contentIds": []}],
      "contents": []})";
    Virodad::HeadlessRender::EngineSet set;
    ASSERT_EQ (load (json, set), "");
    ASSERT_EQ (set.state.tracks.size(), 2u);
    const int lead = set.state.tracks[0].name == "Lead" ? 0 : 1;
    ASSERT_EQ (set.state.tracks[(size_t) lead].name, "Lead");
    const int pad = 1 - lead;
    play (set.engine);
    VirodadTest::renderBlocks (set.engine, 4, 512);

    auto* automated = set.engine.getTrack (lead);
    auto* plain = set.engine.getTrack (pad);
    ASSERT_NE (automated, nullptr);
    ASSERT_NE (plain, nullptr);
    EXPECT_NEAR (automated->reportedInstrumentGain.load(), 0.625f, 1e-6f);
    EXPECT_NEAR (automated->reportedInstrumentPan.load(), 0.25f, 1e-6f);
    EXPECT_FLOAT_EQ (plain->reportedInstrumentGain.load(), -1.0f);
    EXPECT_FLOAT_EQ (plain->reportedInstrumentPan.load(), -1.0f);
}

// An arpeggiator stepping every 50 ms over a note that begins at beat 1.5
// (0.75 s). Live play into the middle of the note leaves the
// arpeggiator mid-pattern; an export started from the song's start must not
// hear any of it: its first 0.7 s are silent and it is the sample-for-sample
// twin of an export made before the live play.
TEST_F (HandWrittenProjectEngine, AnExportAfterLivePlayRendersAsOneBeforeIt)
{
    const juce::String json = R"({"version": 1, "projectTitle": "", "global": {"bpm": 120.0}, "tracks": [
        {"trackId": 6502, "index": 0, "type": 0, "name": "Arp", "internalInstrumentId": "sub",
         "internalInstrumentState": {"attack": 0.001, "decay": 0.05, "sustain": 1.0, "release": 0.01},
         "midiEffects": [{"uid": "arp-x7", "internalPluginId": "midi_arpeggiator",
                          "state": {"mode": 0, "rateMs": 50.0, "tempoSync": false, "octaveRange": 2, "groove": 0}}],
         "effectOutputBusTargets": [0], "effectOutputBusSendLevels": [1.0], "contentIds": [4242]}],
      "contents": [{"id": 4242, "trackIndex": 0, "type": 0, "name": "Held", "startBeat": 0.0, "lengthBeats": 4.0,
                    "lengthIsManual": true, "notesData": [{"note": 48, "start": 1.5, "duration": 1.5, "velocity": 120}]}]})";
    constexpr int n = 441; // 10 ms
    const auto exportFromStart = [] (HostAudioProcessor& engine, int blocks)
    {
        Virodad::ExportSession::Options options;
        options.sampleRate = rate;
        options.blockSize = n;
        Virodad::ExportSession session (engine, options);
        juce::AudioBuffer<float> out (2, blocks * n), one (2, n);
        juce::MidiBuffer midi;
        int64_t position = 0;
        for (int b = 0; b < blocks; ++b)
        {
            position += n;
            one.clear();
            session.renderBlock (one, midi, position);
            for (int ch = 0; ch < 2; ++ch)
                out.copyFrom (ch, b * n, one, ch, 0, n);
        }
        return out;
    };

    Virodad::HeadlessRender::EngineSet set;
    ASSERT_EQ (load (json, set), "");
    const auto first = exportFromStart (set.engine, 150);
    ASSERT_GT (first.getRMSLevel (0, (int) (0.8 * rate), (int) (0.4 * rate)), 0.01f) << "the export plays the note";

    play (set.engine);
    const auto live = VirodadTest::renderBlocks (set.engine, 107, n); // to 1.07 s, inside the note
    ASSERT_GT (live.getRMSLevel (0, (int) (0.8 * rate), (int) (0.2 * rate)), 0.01f) << "live play reached the note";

    const auto second = exportFromStart (set.engine, 150);
    EXPECT_LT (second.getMagnitude (0, 0, (int) (0.7 * rate)), 1e-6f) << "nothing of the live play before the note";
    float largest = 0.0f;
    for (int ch = 0; ch < 2; ++ch)
        for (int i = 0; i < first.getNumSamples(); ++i)
            largest = std::max (largest, std::abs (first.getSample (ch, i) - second.getSample (ch, i)));
    EXPECT_EQ (largest, 0.0f) << "the second export is the first's twin";
}

// A drums track listed after an audio track, with ids and "index" fields the
// program would not write, its one row playing a long tone of an installed kit
// on the first step of its pattern. It sounds while the transport plays; once
// the transport stops the drum falls silent, on the output and in the row's
// voices, although its sample is far from its end.
TEST_F (HandWrittenProjectEngine, AStoppedTransportSilencesTheDrumsAHandWrittenPatternSounds)
{
    writeTone (0.5f);
    const auto program = folder.getChildFile ("program");
    const auto kit = program.getChildFile ("Resources/BeatsDrumkits/Plain");
    ASSERT_TRUE (kit.createDirectory());
    ASSERT_TRUE (folder.getChildFile ("tone.wav").copyFileTo (kit.getChildFile ("tone.wav")));
    ASSERT_TRUE (kit.getChildFile ("drumkit.json")
                     .replaceWithText (R"({"kitName": "Plain", "instruments": [{"name": "Hit", "file": "tone.wav"}]})"));
    struct InstalledKits
    {
        explicit InstalledKits (const juce::File& f) { DrumkitLibrary::setProgramFolderForTesting (f); }
        ~InstalledKits() { DrumkitLibrary::setProgramFolderForTesting ({}); }
    } installed (program);

    const juce::String json = R"({"version": 1, "projectTitle": "", "nextContentId": 12, "nextTrackId": 3,
      "global": {"bpm": 120.0}, "tracks": [
        {"trackId": 88001, "index": 4, "type": 1, "name": "Quiet", "effectOutputBusTargets": [0],
         "effectOutputBusSendLevels": [1.0], "contentIds": []},
        {"trackId": 77, "index": 9, "type": 2, "name": "Kit", "effectOutputBusTargets": [0],
         "effectOutputBusSendLevels": [1.0], "contentIds": [31337], "beatsKitName": "Plain",
         "beatsEngineState": {"kitName": "Plain", "numTracks": 1, "drumTracks": [{"name": "Hit", "pan": 0.0}]}}],
      "contents": [{"id": 31337, "trackIndex": 1, "type": 3, "name": "Beat", "startBeat": 0.0, "lengthBeats": 4.0,
                    "beatsNumSteps": 16, "beatsGridData": "1000000000000000"}]})";
    Virodad::HeadlessRender::EngineSet set;
    ASSERT_EQ (load (json, set), "");
    auto* track = set.engine.getTrack (1);
    ASSERT_NE (track, nullptr);
    auto* drums = kitBeatsEngineOf (*track);
    ASSERT_NE (drums, nullptr) << "the drums track has its step engine";

    play (set.engine);
    constexpr int n = 441; // 10 ms
    const auto playing = VirodadTest::renderBlocks (set.engine, 30, n); // to 0.3 s, inside the tone
    ASSERT_GT (playing.getRMSLevel (0, (int) (0.2 * rate), (int) (0.1 * rate)), 0.01f) << "the first step sounds";

    {
        const Virodad::TransportMutationScope sanctioned;
        set.engine.playing.store (false);
    }
    const auto after = VirodadTest::renderBlocks (set.engine, 40, n);
    EXPECT_EQ (after.getMagnitude (0, (int) (0.1 * rate), (int) (0.3 * rate)), 0.0f) << "the drum is still heard after the stop";
    EXPECT_EQ (after.getMagnitude (1, (int) (0.1 * rate), (int) (0.3 * rate)), 0.0f);
    for (int v = 0; v < KitBeatsEngine::voicesPerRow; ++v)
        EXPECT_FALSE (drums->getVoice (0, v).playing()) << v;
}

// A lane stored without points ("points": []) loads without a complaint and
// automates nothing: the track's volume, a track slot's gain and a master
// slot's gain stay at the values the file gives them.
TEST_F (HandWrittenProjectEngine, ALaneWithoutPointsLeavesItsParameterAtItsOwnValue)
{
    struct Case
    {
        const char* name;
        float volume;
        juce::String trackExtra, global;
    } cases[] = {
        {"the track's volume at a half", 0.5f, R"(, "automationLanes": [{"parameterId": "volume", "points": []}])", {}},
        {"a track slot at -6 dB", 1.0f,
         R"(, "effects": [)" + gainSlot ("g1", -6.0206f) + R"(], "automationLanes": [{"parameterId": "effect:0:gainDb", "points": []}])",
         {}},
        {"a master slot at -6 dB", 1.0f, {},
         R"(, "masterEffects": [)" + gainSlot ("m1", -6.0206f)
             + R"(], "masterAutomationLanes": [{"parameterId": "master_effect:0:gainDb", "points": []}])"},
    };
    Virodad::HeadlessRender::EngineSet dry;
    ASSERT_EQ (load (projectJson ({{5511, 1}}), dry), "");
    play (dry.engine);
    const auto unit = middleLevels (VirodadTest::renderBlocks (dry.engine, 100, 512), 20000, 20000);
    ASSERT_GT (unit.left, 0.1f);

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        TrackFile track{5511, 1, c.volume};
        track.extra = c.trackExtra;
        Virodad::HeadlessRender::EngineSet set;
        ASSERT_EQ (load (withGlobal (projectJson ({track}), c.global), set), "");
        EXPECT_TRUE (set.issues.empty()) << set.issues.front().title << ": " << set.issues.front().details;
        play (set.engine);
        const auto l = middleLevels (VirodadTest::renderBlocks (set.engine, 100, 512), 20000, 20000);
        EXPECT_NEAR (l.left, 0.5f * unit.left, 1e-3f) << "a half of the level at volume 1 without a slot";
        EXPECT_NEAR (l.right, 0.5f * unit.right, 1e-3f);
    }
}
} // namespace
