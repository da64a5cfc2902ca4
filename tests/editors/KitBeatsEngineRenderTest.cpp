/*
 * Drives a drum engine with small generated kits and checks the exact output samples, levels and
 * state that follow. Each sample is mostly silence with a click at a known frame, so the place
 * where a click lands names the hit, the file and the speed that made it. GeneratedKit writes the
 * files, engineWith loads them, and render collects the blocks that Rendered then searches. The
 * later track tests put the same engine inside a whole host engine through DrumsTrackRig, to check
 * routing, panning and transport. Several tests repeat the render under a real-time checker.
 */
#include "DrumSampleFiles.h"
#include "KitFolders.h"

#include "editors/beats/BeatsEditorContainer.h"
#include "engine/beats/DrumStepKernel.h"
#include "engine/beats/KitBeatsEngine.h"
#include "effects/dsp/SampleInterpolation.h"
#include "engine/EffectStandIns.h"
#include "engine/routing/EngineRouting.h"
#include "engine/support/ArmedRender.h"
#include "engine/support/EngineBuilder.h"
#include "support/realtime/RealtimeChecker.h"

#include <gtest/gtest.h>

using namespace EditorsTest;

namespace
{
// With a block of 256 at this rate, many expected positions below are plain sums: block start,
// plus hit offset, plus click frame. Changing either constant moves literals such as 960 samples
// for 20 ms.
constexpr double rate = 48000.0;
constexpr int block = 256;
// Gain of one channel at the middle of an equal-power pan, about 0.7071. A sound that passes two
// centred pans, the row's and the track's, is scaled by its square, 0.5.
const float centre = std::cos (juce::MathConstants<float>::pi / 4.0f);

// A kit folder whose drums are given as JSON drum objects; the samples they
// name are written beside "drumkit.json" first.
struct GeneratedKit
{
    // Declared before the folder, which is built from its root; members are initialised in this
    // order.
    ScratchFolder scratch;
    juce::File folder = scratch.root.getChildFile ("Kit");

    GeneratedKit() { folder.createDirectory(); }

    // The ASSERT here leaves only this helper when a write fails. The calling test runs on and
    // reports the knock-on failures too, so look for the first message, which carries the file
    // name.
    void sample (const juce::String& name, const juce::AudioBuffer<float>& audio, double sampleRate = rate)
    {
        ASSERT_TRUE (writeSample (folder.getChildFile (name), audio, sampleRate)) << name;
    }

    // Writes the JSON anew on each call, replacing an earlier kit description, then reads the
    // folder back through the library, so that tests go through the same parsing as a kit on disk.
    // Write the samples first: a file that is not there counts as missing, which the layer test
    // relies on.
    std::vector<DrumKitEntry> list (const juce::String& drumsJson)
    {
        folder.getChildFile ("drumkit.json")
            .replaceWithText ("{\"kitName\": \"Generated\", \"instruments\": [" + drumsJson + "]}");
        std::vector<DrumKitEntry> kits;
        DrumkitLibrary::loadKitFolder (folder, kits);
        return kits;
    }
};

struct Rendered
{
    juce::AudioBuffer<float> audio;

    // Gives the frames in rising order, so a test can compare them with a literal list. The
    // threshold keeps rounding residue, such as what a hard pan may leave on the silent side, from
    // counting as sound.
    std::vector<int> nonZero (int channel = 0) const
    {
        std::vector<int> at;
        for (int i = 0; i < audio.getNumSamples(); ++i)
            if (std::abs (audio.getSample (channel, i)) > 1e-6f)
                at.push_back (i);
        return at;
    }
};

// Renders `blocks` blocks into one buffer; `between` runs before each block.
template <typename Between> Rendered render (KitBeatsEngine& engine, int blocks, Between between)
{
    Rendered r{juce::AudioBuffer<float> (2, blocks * block)};
    r.audio.clear();
    juce::AudioBuffer<float> buffer (2, block);
    for (int b = 0; b < blocks; ++b)
    {
        // Cleared for each block, so that what is copied out holds only what renderRows put there
        // and nothing of the block before.
        buffer.clear();
        between (b);
        engine.renderRows (buffer, block);
        for (int ch = 0; ch < 2; ++ch)
            r.audio.copyFrom (ch, b * block, buffer, ch, 0, block);
    }
    return r;
}

Rendered render (KitBeatsEngine& engine, int blocks)
{
    return render (engine, blocks, [] (int) {});
}

// The list has to be set before loadKit, which takes its first entry. The engine returned is
// stopped: nothing sounds until a test triggers a voice or sends notes.
std::unique_ptr<KitBeatsEngine> engineWith (std::vector<DrumKitEntry> kits)
{
    auto engine = std::make_unique<KitBeatsEngine>();
    engine->prepare (rate, block);
    engine->setKitList (std::move (kits));
    engine->loadKit (0);
    return engine;
}
} // namespace

TEST (KitBeatsEngineVoices, AHitPlaysItsSampleFromItsStartSampleAtRowVolumeAndVelocity)
{
    GeneratedKit kit;
    kit.sample ("kick.wav", clickSample (64, {{0, 0.5f}, {10, -0.25f}}));
    auto engine = engineWith (kit.list (R"({"name": "Kick", "file": "kick.wav", "volume": 0.5})"));
    ASSERT_EQ (engine->getNumRows(), 1);

    // Arguments are row, velocity, pan and the offset within the next block. The clicks at frames
    // 0 and 10 therefore land on 17 and 27, the first at 0.5 * 0.5 * 0.8 * 0.7071, about 0.141.
    engine->triggerVoice (0, 0.8f, 0.0f, 17);
    const auto out = render (*engine, 1);
    EXPECT_EQ (out.nonZero(), (std::vector<int>{17, 27}));
    // 24-bit samples: within a few steps of the written values.
    EXPECT_NEAR (out.audio.getSample (0, 17), 0.5f * 0.5f * 0.8f * centre, 1e-5f);
    EXPECT_NEAR (out.audio.getSample (1, 27), -0.25f * 0.5f * 0.8f * centre, 1e-5f);
    EXPECT_EQ (engine->getHitCounter (0), 1);
    EXPECT_FALSE (engine->getVoice (0, 0).playing()) << "a one-shot voice ends with its sample";
    EXPECT_GT (engine->getOutputPeak (0), 0.09f);
}

TEST (KitBeatsEngineVoices, VelocityPicksTheLayerAndRoundRobinTakesItsFilesInTurn)
{
    GeneratedKit kit;
    // The click's frame tells which file played.
    for (int i = 0; i < 4; ++i)
        kit.sample ("s" + juce::String (i) + ".wav", clickSample (32, {{i + 1, 1.0f}}));
    kit.sample ("loud.flac", clickSample (32, {{20, 1.0f}}));
    // The layers are listed out of order on purpose: the one with the highest minVelocity not
    // above the hit must win, wherever it stands in the list. The missing file must be skipped in
    // the round robin and still be reported for the row.
    auto engine = engineWith (kit.list (R"({"name": "Snare", "layers": [
        {"minVelocity": 0.7, "files": ["loud.flac"]},
        {"minVelocity": 0.0, "files": ["s0.wav", "s1.wav", "s2.wav", "missing.wav"]},
        {"minVelocity": 0.4, "file": "s3.wav"}]})"));

    struct Hit
    {
        // Traced through the quiet layer: 0.1, 0.2 and 0.39 play s0, s1 and s2, then 0.3 wraps to
        // s0, since the missing fourth file takes no turn. The last hit, 0.05, plays s1: the layer
        // keeps its own place while the other layers are hit in between. 0.4 and 0.7 sit on a
        // threshold and belong to the layer that begins there.
        float velocity;
        int frame; // where its click lands
    } hits[] = {{0.1f, 1}, {0.2f, 2}, {0.39f, 3}, {0.3f, 1}, {0.4f, 4}, {0.69f, 4}, {0.7f, 20}, {1.0f, 20}, {0.05f, 2}};
    for (const auto& h : hits)
    {
        SCOPED_TRACE (h.velocity);
        engine->triggerVoice (0, h.velocity, 0.0f, 0);
        // Rendering after each hit also lets its voice finish, as 32 frames fit in one block. No
        // click of an earlier hit can turn up in the next list.
        EXPECT_EQ (render (*engine, 1).nonZero(), std::vector<int>{h.frame});
    }
    EXPECT_TRUE (engine->isDrumSampleMissing (0));
}

TEST (KitBeatsEngineVoices, ARowSoundsAtMostItsVoiceLimitAndStealsTheLongestPlaying)
{
    GeneratedKit kit;
    kit.sample ("pad.wav", clickSample (20000, {}, 0.01f)); // a long constant level
    auto engine = engineWith (kit.list (R"({"name": "Pad", "file": "pad.wav", "volume": 1.0})"));

    struct Case
    {
        // The limit is held between 1 and 16: 0 still lets one voice sound, and 40 gives no more
        // than 16. With limit 4, three hits sound as three and nine hits sound as four.
        int limit, hits, sounding;
    } cases[] = {{0, 5, 1}, {4, 3, 3}, {4, 9, 4}, {16, 20, 16}, {40, 40, 16}};
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.limit);
        // Without this, voices of the case before would still be sounding, since the sample is far
        // longer than the blocks rendered here.
        engine->resetVoices();
        engine->setMaxVoicesPerDrum (c.limit);
        for (int i = 0; i < c.hits; ++i)
            engine->triggerVoice (0, 1.0f, 0.0f, i); // later hits start later in the block
        const auto out = render (*engine, 1);
        // The level is constant, so the last frame of the block, by which all hits have started,
        // counts the voices: four of them give 4 * 0.01 * 0.7071, about 0.028.
        EXPECT_NEAR (out.audio.getSample (0, block - 1), c.sounding * 0.01f * centre, 1e-4f);
        int playing = 0;
        for (int v = 0; v < KitBeatsEngine::voicesPerRow; ++v)
            playing += engine->getVoice (0, v).playing() ? 1 : 0;
        EXPECT_EQ (playing, c.sounding);
    }

    // Every voice busy: the next hit takes the one that started first.
    engine->resetVoices();
    engine->setMaxVoicesPerDrum (16);
    for (int i = 0; i < 16; ++i)
        engine->triggerVoice (0, 1.0f, 0.0f, 16 + i);
    render (*engine, 1);
    // Voice 0 started at offset 16, so after one block it has read 256 - 16 = 240 frames, and
    // voice 1, a sample later, 239.
    const double oldest = engine->getVoice (0, 0).position;
    engine->triggerVoice (0, 1.0f, 0.0f, 0);
    render (*engine, 1);
    // A position of exactly one block shows that voice 0 began again at offset 0. Voice 1 went on
    // untouched from 239 to 495, so only the oldest voice was taken.
    EXPECT_DOUBLE_EQ (engine->getVoice (0, 0).position, (double)block) << "restarted";
    EXPECT_DOUBLE_EQ (engine->getVoice (0, 1).position, oldest - 1.0 + block);

    // Lowering the limit silences the voices above it at once.
    engine->setMaxVoicesPerDrum (2);
    // No render runs between the new limit and these checks, so the voices must be stopped by the
    // setter itself and not by the next block.
    EXPECT_TRUE (engine->getVoice (0, 1).playing());
    EXPECT_FALSE (engine->getVoice (0, 2).playing());
}

TEST (KitBeatsEngineVoices, MuteSoloPanAndPitchOfTheRows)
{
    GeneratedKit kit;
    kit.sample ("a.wav", clickSample (64, {{1, 1.0f}}));
    kit.sample ("b.wav", clickSample (64, {{2, 1.0f}}));
    kit.sample ("c.wav", clickSample (400, {{300, 1.0f}}));
    const auto kits = kit.list (R"({"name": "A", "file": "a.wav", "volume": 1},
                                   {"name": "B", "file": "b.wav", "volume": 1},
                                   {"name": "C", "file": "c.wav", "volume": 1})");
    struct Case
    {
        const char* name;
        // Applied in order to a fresh engine for each case, so no mute, solo or pan carries over.
        // The cases fix two rules: a mute wins over the same row's solo, and the row's pan and the
        // step's pan add up, so -1 and 1 meet in the centre.
        std::vector<std::pair<int, std::pair<const char*, float>>> edits; // row, key, value
        float stepPan;
        std::vector<int> left, right;
    } cases[] = {
        {"all rows", {}, 0.0f, {1, 2, 300}, {1, 2, 300}},
        {"B muted", {{1, {"mute", 1.0f}}}, 0.0f, {1, 300}, {1, 300}},
        {"C soloed", {{2, {"solo", 1.0f}}}, 0.0f, {300}, {300}},
        {"A and B soloed, B muted", {{0, {"solo", 1}}, {1, {"solo", 1}}, {1, {"mute", 1}}}, 0.0f, {1}, {1}},
        {"A hard left", {{0, {"pan", -1.0f}}}, 0.0f, {1, 2, 300}, {2, 300}},
        {"steps panned right", {}, 1.0f, {}, {1, 2, 300}},
        {"row left, step right: centre", {{0, {"pan", -1.0f}}}, 1.0f, {1}, {1, 2, 300}},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        auto engine = engineWith (kits);
        for (const auto& [row, edit] : c.edits)
            engine->setRowValue (row, edit.first, edit.second);
        for (int row = 0; row < 3; ++row)
            engine->triggerVoice (row, 1.0f, c.stepPan, 0);
        // Two blocks, because row C has its click at frame 300, beyond the first 256. Its place
        // also shows that a voice carries on correctly over a block boundary.
        const auto out = render (*engine, 2);
        EXPECT_EQ (out.nonZero (0), c.left);
        EXPECT_EQ (out.nonZero (1), c.right);
    }
}

TEST (KitBeatsEngineVoices, PitchAndTheFilesOwnRateSetThePlaybackSpeed)
{
    struct Case
    {
        double fileRate;
        float pitch;
        // The speed is the file's rate over the engine's, times 2 to the power of pitch / 12. A 24
        // kHz file runs at half speed, so frame 200 sounds at 400; a 96 kHz file an octave down
        // runs at 2 * 0.5 = 1 and stays at 200.
        int loudest; // where the click at frame 200 sounds
    } cases[] = {{48000.0, 0.0f, 200}, {24000.0, 0.0f, 400}, {48000.0, 12.0f, 100}, {48000.0, -12.0f, 400},
                 {96000.0, -12.0f, 200}};
    for (const auto& c : cases)
    {
        SCOPED_TRACE (juce::String (c.fileRate) + " Hz, " + juce::String (c.pitch) + " st");
        GeneratedKit kit;
        kit.sample ("click.wav", clickSample (400, {{200, 1.0f}}), c.fileRate);
        auto engine = engineWith (kit.list (R"({"name": "Click", "file": "click.wav"})"));
        engine->setRowValue (0, "pitch", c.pitch);
        engine->triggerVoice (0, 1.0f, 0.0f, 0);
        // Eight blocks are 2048 samples, enough for the slowest cases: 400 frames at half speed
        // last about 800 samples, so the voice must have ended by the check below.
        const auto out = render (*engine, 8);
        // Searches for the peak instead of listing the non-zero frames, because interpolation at
        // another speed spreads a click over its neighbours.
        int loudest = 0;
        for (int i = 0; i < out.audio.getNumSamples(); ++i)
            if (std::abs (out.audio.getSample (0, i)) > std::abs (out.audio.getSample (0, loudest)))
                loudest = i;
        EXPECT_EQ (loudest, c.loudest);
        EXPECT_FALSE (engine->getVoice (0, 0).playing());
    }
}

TEST (KitBeatsEngineVoices, RowsWithTargetsPlayIntoTheirRowOutputsAndTheTrackOnlyWithMinusOne)
{
    GeneratedKit kit;
    kit.sample ("a.wav", clickSample (64, {{3, 1.0f}}));
    auto engine = engineWith (
        kit.list (R"({"name": "A", "file": "a.wav"}, {"name": "B", "file": "a.wav"}, {"name": "C", "file": "a.wav"})"));
    engine->setDrumOutputTargets (2, {7});
    // Repeated targets are dropped and the first of each keeps its place. An empty list, or a row
    // past the last one, reads as -1, the track itself, so a row never ends up with no target at
    // all.
    engine->setDrumOutputTargets (1, {5, 5, -1, 5});
    EXPECT_EQ (engine->getDrumOutputTargets (1), (std::vector<int64_t>{5, -1}));
    EXPECT_EQ (engine->getDrumOutputTargets (0), (std::vector<int64_t>{-1}));
    EXPECT_EQ (engine->getDrumOutputTargets (24), (std::vector<int64_t>{-1}));
    engine->setDrumOutputTargets (0, {});
    EXPECT_EQ (engine->getDrumOutputTargets (0), (std::vector<int64_t>{-1}));

    std::array<juce::AudioBuffer<float>, KitBeatsEngine::rowCount> rows;
    for (auto& r : rows)
    {
        r.setSize (2, block);
        r.clear();
    }
    // One flag per row, raised by the render when it has written to that row's buffer. Row A has
    // no target of its own, so it goes straight to the track and its flag stays 0.
    std::array<uint8_t, KitBeatsEngine::rowCount> wrote{};
    juce::AudioBuffer<float> track (2, block);
    track.clear();
    engine->triggerVoice (0, 1.0f, 0.0f, 0);
    // The hits are 10 samples apart and the click is at frame 3, so rows A, B and C sound at 3, 13
    // and 23 and can be told apart in whichever buffer they reach.
    engine->triggerVoice (1, 1.0f, 0.0f, 10);
    engine->triggerVoice (2, 1.0f, 0.0f, 20);
    engine->renderRowsRouted (track, {&rows, &wrote}, block);
    EXPECT_EQ (wrote[0], 0);
    EXPECT_EQ (wrote[1], 1);
    EXPECT_EQ (wrote[2], 1);
    EXPECT_GT (track.getSample (0, 3), 0.1f);
    // Row B sends to 5 and -1, row C to 7 only: both leave through their row outputs.
    EXPECT_GT (rows[1].getSample (0, 13), 0.1f);
    EXPECT_EQ (rows[1].getSample (0, 3), 0.0f);
    // The track render adds a row with -1 to the track buffer, once for
    // every kind of extra output (KitBeatsEngineTrack.*HeardOnceOnTheMain).
    EXPECT_EQ (track.getSample (0, 13), 0.0f);
    EXPECT_GT (rows[2].getSample (0, 23), 0.1f);
    EXPECT_EQ (track.getSample (0, 23), 0.0f);

    // The stored state carries the routes, and a kit load drops them.
    EXPECT_EQ (juce::JSON::toString (engine->toKitJson()["drumOutputTargets"], true), "[[-1], [5, -1], [7]]");
    engine->loadKit (0);
    EXPECT_EQ (engine->getDrumOutputTargets (1), (std::vector<int64_t>{-1}));
}

TEST (KitBeatsEngineVoices, StepNotesGoToTheMidiOutDeviceWithTheirNoteOffs)
{
    GeneratedKit kit;
    kit.sample ("a.wav", clickSample (64, {{0, 1.0f}}));
    auto engine = engineWith (kit.list (R"({"name": "Kick", "file": "a.wav", "note": 36},
                                           {"name": "Quiet", "file": "a.wav"})"));
    engine->setMidiOutTarget (1, "Drum Out", "Drum Out");
    engine->setMidiOutChannel (3);

    struct Sent
    {
        juce::String device;
        std::vector<std::pair<int, juce::MidiMessage>> events;
    };
    // Stands in for a MIDI device. Offsets arrive relative to the block, so the test sets
    // blockStart before each render and stores positions counted from the first sample.
    struct Sink final : BeatsEngine::DeviceMidiOut
    {
        Sent* sent = nullptr;
        int blockStart = 0;
        void send (const char* device, const juce::MidiMessage& m, int offset) noexcept override
        {
            sent->device = juce::String::fromUTF8 (device);
            sent->events.push_back ({blockStart + offset, m});
        }
    };
    Sent sent;
    Sink sink;
    sink.sent = &sent;
    juce::AudioBuffer<float> track (2, block);
    for (int b = 0; b < 8; ++b)
    {
        sink.blockStart = b * block;
        // The hit comes in the second block, so an event sent too early, or with an offset not
        // relative to its block, would show in the positions.
        if (b == 1)
        {
            engine->triggerVoice (0, 0.5f, 0.0f, 100);
            engine->triggerVoice (1, 1.0f, 0.0f, 100); // no note: sound only
        }
        track.clear();
        engine->renderRowsRouted (track, {nullptr, nullptr, nullptr, &sink, true}, block);
    }
    // Exactly one note-on and one note-off: the row without a note sends nothing, and no event is
    // repeated in the blocks that follow.
    ASSERT_EQ (sent.events.size(), 2u);
    EXPECT_EQ (sent.device, "Drum Out");
    EXPECT_EQ (sent.events[0].first, block + 100);
    EXPECT_TRUE (sent.events[0].second.isNoteOn());
    EXPECT_EQ (sent.events[0].second.getChannel(), 3);
    EXPECT_EQ (sent.events[0].second.getNoteNumber(), 36);
    // Velocity 0.5 becomes 64, as 0.5 * 127 = 63.5 is rounded up.
    EXPECT_EQ (sent.events[0].second.getVelocity(), 64);
    EXPECT_TRUE (sent.events[1].second.isNoteOff());
    // The note-off falls at 256 + 100 + 960 = 1316, which is in the sixth block, four blocks after
    // the hit. The engine therefore has to carry the pending note-off across renders.
    EXPECT_EQ (sent.events[1].first, block + 100 + 960) << "20 ms at 48 kHz";

    // The target comes back from the stored state.
    const auto state = engine->toKitJson();
    EXPECT_EQ ((int)state["midiOutTargetKind"], 1);
    EXPECT_EQ ((int)state["midiOutChannel"], 3);
    KitBeatsEngine again;
    again.applyKitJson (state);
    EXPECT_TRUE (again.getMidiOutSettings() == engine->getMidiOutSettings());
}

TEST (KitBeatsEngineVoices, StoredMidiOutSettingsAreReadLikeTheMixers)
{
    struct Case
    {
        // The channel is held within 1 to 16 and is 10 when the state has none. A kind of 5 is
        // read as 1, and a state that holds only the device keys is read as kind 1 with that
        // device's id.
        const char* state;
        int kind;
        const char* id;
        int channel;
    } cases[] = {
        {R"({"midiOutChannel": 0})", 0, "", 1},
        {R"({"midiOutChannel": 17})", 0, "", 16},
        {R"({"midiOutTargetKind": 5, "midiOutTargetId": "X"})", 1, "X", 10},
        {R"({"midiOutTargetKind": 2, "midiOutTargetId": ""})", 0, "", 10},
        {R"({"midiOutTargetKind": 2, "midiOutTargetId": "track-7"})", 2, "track-7", 10},
        {R"({"midiOutDeviceId": "Old", "midiOutDeviceName": "Old Port"})", 1, "Old", 10},
    };
    for (const auto& c : cases)
    {
        KitBeatsEngine engine;
        engine.applyKitJson (juce::JSON::parse (c.state));
        const auto m = engine.getMidiOutSettings();
        EXPECT_EQ (m.kind, c.kind) << c.state;
        EXPECT_EQ (m.id, c.id) << c.state;
        EXPECT_EQ (m.channel, c.channel) << c.state;
    }
}

// A stored route is an id; a number no id can be (beyond 64 bits) is dropped, not wrapped into one.
TEST (KitBeatsEngineVoices, StoredRoutesKeepOnlyNumbersThatCanBeIds)
{
    GeneratedKit kit;
    kit.sample ("a.wav", clickSample (64, {{3, 1.0f}}));
    auto engine = engineWith (
        kit.list (R"({"name": "A", "file": "a.wav"}, {"name": "B", "file": "a.wav"}, {"name": "C", "file": "a.wav"})"));
    // Starts from a state the engine wrote itself and changes only the two properties under test,
    // so the rest is known to be readable.
    auto state = engine->toKitJson();
    state.getDynamicObject()->setProperty ("numTracks", 3);
    state.getDynamicObject()->setProperty ("drumOutputTargets", juce::JSON::parse ("[[1e300, 5], [-1e300], [7.0, 9]]"));
    engine->applyKitJson (state);
    // A bad number is dropped by itself and its neighbours stay: [1e300, 5] leaves 5. When nothing
    // is left, as in row 1, the row falls back to -1. A whole number written as 7.0 is still an
    // id.
    EXPECT_EQ (engine->getDrumOutputTargets (0), (std::vector<int64_t>{5}));
    EXPECT_EQ (engine->getDrumOutputTargets (1), (std::vector<int64_t>{-1}));
    EXPECT_EQ (engine->getDrumOutputTargets (2), (std::vector<int64_t>{7, 9}));
}

TEST (KitBeatsEngineVoices, MidiNotesPlayTheRowsOfThatNote)
{
    GeneratedKit kit;
    kit.sample ("a.wav", clickSample (64, {{0, 1.0f}}));
    auto engine = engineWith (kit.list (R"({"name": "Kick", "file": "a.wav", "note": 36},
                                           {"name": "Snare", "file": "a.wav", "note": 38})"));
    juce::MidiBuffer midi;
    // Note 38 belongs to the second row, so only that row may count a hit, at offset 40 of the
    // block. The note-off for 36 must not trigger the first row.
    midi.addEvent (juce::MidiMessage::noteOn (1, 38, (juce::uint8)127), 40);
    midi.addEvent (juce::MidiMessage::noteOff (1, 36), 50);
    juce::AudioBuffer<float> track (2, block);
    track.clear();
    engine->renderRowsRouted (track, {nullptr, nullptr, &midi, nullptr, false}, block);
    EXPECT_EQ (engine->getHitCounter (0), 0);
    EXPECT_EQ (engine->getHitCounter (1), 1);
    EXPECT_GT (track.getSample (0, 40), 0.5f);
}

TEST (KitBeatsEngineVoices, TheRenderNeverAllocatesLocksOrWaitsWhileRowsSound)
{
    GeneratedKit kit;
    kit.sample ("a.wav", clickSample (3000, {{0, 1.0f}}, 0.01f));
    juce::String drums;
    // Fills all the rows, each with a note of its own from 36 up. Every third row is pitched up 3
    // semitones, so voices at the file's rate and voices at another speed run in the same blocks.
    for (int i = 0; i < KitBeatsEngine::rowCount; ++i)
        drums << (i > 0 ? ", " : "") << R"({"name": "D)" << i << R"(", "file": "a.wav", "note": )" << (36 + i)
              << R"(, "pitch": )" << (i % 3 == 0 ? "3" : "0") << "}";
    auto engine = engineWith (kit.list (drums));
    ASSERT_EQ (engine->getNumRows(), 24);
    engine->setMaxVoicesPerDrum (16);
    engine->setMidiOutTarget (1, "Drum Out", "Drum Out");
    engine->setDrumOutputTargets (3, {7});

    // Only counts, since this sink runs inside the checked stretch, where storing events could
    // allocate and be blamed on the engine.
    struct Quiet final : BeatsEngine::DeviceMidiOut
    {
        int count = 0;
        void send (const char*, const juce::MidiMessage&, int) noexcept override { ++count; }
    } sink;
    std::array<juce::AudioBuffer<float>, KitBeatsEngine::rowCount> rows;
    for (auto& r : rows)
        r.setSize (2, block);
    std::array<uint8_t, KitBeatsEngine::rowCount> wrote{};
    juce::AudioBuffer<float> track (2, block);
    juce::MidiBuffer midi;
    // Buffers are sized before the checker exists, so that only the engine's own work is counted.
    midi.ensureSize (256);
    {
        VirodadTest::RealtimeChecker checker;
        for (int b = 0; b < 40; ++b)
        {
            // Each row is hit once a block at a moving offset. The sample lasts 3000 frames,
            // nearly 12 blocks, so about a dozen voices a row overlap and the render is checked
            // under a heavy load.
            for (int row = 0; row < KitBeatsEngine::rowCount; ++row)
                engine->triggerVoice (row, 0.9f, 0.0f, (b * 7 + row) % block);
            // Adds hits through the queue as well, so that this second way into the engine is
            // covered by the same check.
            engine->queueTrigger (b % 24, 1.0f, 0.0f);
            wrote.fill (0);
            engine->renderRowsRouted (track, {&rows, &wrote, &midi, &sink, true}, block);
        }
        // Taken before the expectation, so the strings and streams of the test framework are not
        // in the counts.
        const auto counts = checker.counts();
        EXPECT_TRUE (counts.clean()) << VirodadTest::describe (counts);
    }
    // A loose lower bound: 40 blocks with 24 rows hit make 960 hits, and 720 is asked for. It
    // shows that MIDI out was really at work during the check.
    EXPECT_GT (sink.count, 24 * 30);
    EXPECT_EQ (wrote[3], 1);
}

namespace
{
// A drums track in an engine playing one beats clip of the generated kit.
struct DrumsTrackRig
{
    HostAudioProcessor engine;
    // Holds on to the engine above, so it has to be declared after it.
    VirodadTest::EngineBuilder build{engine, rate, 128};
    // Not owned here. It is valid as long as the rig's engine keeps the track that holds it.
    KitBeatsEngine* drums = nullptr;

    explicit DrumsTrackRig (std::vector<DrumKitEntry> kits)
    {
        // Built before the lock is taken, so reading and decoding the samples does not hold up the
        // engine. Only the hand-over to the track happens under the lock.
        auto made = engineWith (std::move (kits));
        const juce::ScopedLock sl (engine.getEngineLock());
        auto& track = *engine.getTrack (0);
        track.kind = 2;
        drums = made.release();
        track.beatsEngine = drums; // the track frees it
        engine.prepareTrackPlugins (0);
    }

    // Cells are row, step and velocity. The clip lasts 4 beats, so with 16 steps there are four to
    // a beat and step 8 is beat 2. The modifier must live until the last cell is written, as it
    // holds the track's contents for editing.
    void clip (int steps, const std::vector<std::tuple<int, int, float>>& cells)
    {
        auto& track = *engine.getTrack (0);
        const Track::ContentsLockedModifier edit (&track);
        auto* c = track.contents.add (new TrackContent());
        c->type = TrackContent::beatsKind;
        c->lengthBeats = 4.0;
        c->beatsStepData->numSteps = steps;
        for (const auto& [row, step, velocity] : cells)
        {
            c->beatsStepData->steps[row][step] = true;
            c->beatsStepData->velocity[row][step] = velocity;
        }
    }
};
} // namespace

TEST (KitBeatsEngineTrack, StepsPlayTheKitOnTheirSamplesAndRoutedRowsLeaveTheTrack)
{
    GeneratedKit kit;
    kit.sample ("kick.wav", clickSample (64, {{5, 1.0f}}));
    kit.sample ("hat.flac", clickSample (64, {{9, 0.5f}}));
    DrumsTrackRig rig (kit.list (R"({"name": "Kick", "file": "kick.wav", "volume": 1},
                                    {"name": "Hat", "file": "hat.flac", "volume": 1})"));
    // Kick on beats 0 and 2, the hat on beat 1 (120 BPM at 48 kHz: 24000 samples a beat).
    rig.clip (16, {{0, 0, 1.0f}, {0, 8, 0.5f}, {1, 4, 1.0f}});
    // Names the second stereo pair of the device, which appears as channels 2 and 3 of the four
    // rendered below.
    rig.drums->setDrumOutputTargets (1, {Virodad::RouteTargetId::firstDeviceOutput - 1});
    rig.build.graph();
    rig.build.play();

    // 800 blocks of 128 are 102400 samples, which also passes the end of the clip at 96000. The
    // lists below have no click at 96005, so the clip must not start over.
    const auto out = VirodadTest::renderBlocks (rig.engine, 800, 128, 4); // past beat 2
    std::vector<int> main, pair;
    for (int i = 0; i < out.getNumSamples(); ++i)
    {
        if (std::abs (out.getSample (0, i)) > 1e-6f)
            main.push_back (i);
        if (std::abs (out.getSample (2, i)) > 1e-6f)
            pair.push_back (i);
    }
    EXPECT_EQ (main, (std::vector<int>{5, 48005}));
    EXPECT_EQ (pair, (std::vector<int>{24009}));
    // The row's own equal-power centre, then the track's.
    EXPECT_NEAR (out.getSample (0, 5), centre * centre, 1e-4f);
    EXPECT_NEAR (out.getSample (0, 48005), 0.5f * centre * centre, 1e-4f);
    // Only the row's own pan applies here: the hat leaves before the track's pan, so its 0.5 click
    // is scaled by 0.7071 once and not twice.
    EXPECT_NEAR (out.getSample (2, 24009), 0.5f * centre, 1e-4f);
    EXPECT_EQ (rig.drums->getHitCounter (0), 2);

    // Playing on, the render allocates, locks and waits for nothing.
    rig.build.play();
    const auto counts = VirodadTest::renderArmed (rig.engine, 800, 128, 4);
    EXPECT_TRUE (counts.clean()) << VirodadTest::describe (counts);
    // The first pass counted two kicks, and playing again must add at least two more. This shows
    // that the checked render really played the drums and did not pass by staying silent.
    EXPECT_GE (rig.drums->getHitCounter (0), 4);
}

TEST (KitBeatsEngineTrack, ARowSentToABusAndTheTrackIsHeardOnceOnTheMainThroughTheTracksChain)
{
    GeneratedKit kit;
    kit.sample ("kick.wav", clickSample (64, {{5, 1.0f}}));
    kit.sample ("snare.wav", clickSample (64, {{9, 1.0f}}));
    kit.sample ("hat.wav", clickSample (64, {{13, 1.0f}}));
    // The kit's rows in an order of their own: the routed rows are not the first.
    DrumsTrackRig rig (kit.list (R"({"name": "Hat", "file": "hat.wav", "volume": 1},
                                    {"name": "Snare", "file": "snare.wav", "volume": 1},
                                    {"name": "Kick", "file": "kick.wav", "volume": 1})"));
    // Kick on beat 0, snare on beat 1, hat on beat 2 (24000 samples a beat).
    rig.clip (16, {{2, 0, 1.0f}, {1, 4, 1.0f}, {0, 8, 1.0f}});
    // Slot 3 is a bus panned all right; the drums track is panned all left
    // and halves its level in its chain, so the two paths stay apart.
    rig.build.bus (3);
    // A bus is addressed by its track's engine id, the same kind of number that
    // setDrumOutputTargets takes for the other routes.
    const auto bus = (int64_t)rig.engine.getTrack (3)->engineId;
    rig.build.effect (0, std::make_unique<VirodadTest::GainEffect> (0.5f));
    {
        const juce::ScopedLock sl (rig.engine.getEngineLock());
        rig.engine.getTrack (0)->pan = -1.0f;
        rig.engine.getTrack (3)->pan = 1.0f;
    }
    rig.drums->setDrumOutputTargets (1, {bus, -1}); // snare: the bus and the track
    rig.drums->setDrumOutputTargets (0, {bus});     // hat: the bus only
    rig.build.graph();
    rig.build.play();

    const auto out = VirodadTest::renderBlocks (rig.engine, 800, 128, 2); // past beat 2
    std::vector<int> left, right;
    for (int i = 0; i < out.getNumSamples(); ++i)
    {
        if (std::abs (out.getSample (0, i)) > 1e-6f)
            left.push_back (i);
        if (std::abs (out.getSample (1, i)) > 1e-6f)
            right.push_back (i);
    }
    // Left carries what went through the drums track, kick and snare. Right carries what reached
    // the bus, snare and hat. The hat is missing on the left because its targets do not include
    // -1.
    EXPECT_EQ (left, (std::vector<int>{5, 24009}));
    EXPECT_EQ (right, (std::vector<int>{24009, 48013}));
    // The snare once on the main, halved by the track's chain like the kick
    // (twice would be centre); the bus takes the row as it left the row.
    EXPECT_NEAR (out.getSample (0, 5), 0.5f * centre, 1e-4f);
    EXPECT_NEAR (out.getSample (0, 24009), 0.5f * centre, 1e-4f);
    // Full 0.7071, without the 0.5 of the drums track's gain effect, so the row reaches the bus
    // ahead of that chain.
    EXPECT_NEAR (out.getSample (1, 24009), centre, 1e-4f);
    EXPECT_NEAR (out.getSample (1, 48013), centre, 1e-4f);

    // Playing on, the render allocates, locks and waits for nothing.
    rig.build.play();
    const auto counts = VirodadTest::renderArmed (rig.engine, 800, 128, 2);
    EXPECT_TRUE (counts.clean()) << VirodadTest::describe (counts);
}

TEST (KitBeatsEngineVoices, NotesTheRenderHeardWaitInOrderForTheEditor)
{
    GeneratedKit kit;
    kit.sample ("a.wav", clickSample (64, {{0, 1.0f}}));
    auto engine = engineWith (kit.list (R"({"name": "Kick", "file": "a.wav", "note": 36})"));
    juce::MidiBuffer midi;
    midi.ensureSize (4096);
    // Eighty events, a note-on and a note-off for each note from 40 to 79. None is note 36, so the
    // kit's row stays silent and its hit counter is still 0 for the last check.
    for (int i = 0; i < 40; ++i)
    {
        midi.addEvent (juce::MidiMessage::noteOn (1, 40 + i, (juce::uint8)64), 2 * i);
        midi.addEvent (juce::MidiMessage::noteOff (1, 40 + i), 2 * i + 1);
    }
    midi.addEvent (juce::MidiMessage::controllerEvent (1, 7, 100), 90); // not a note
    juce::AudioBuffer<float> track (2, block);
    {
        VirodadTest::RealtimeChecker checker;
        engine->renderRowsRouted (track, {nullptr, nullptr, &midi, nullptr, false}, block);
        const auto counts = checker.counts();
        EXPECT_TRUE (counts.clean()) << VirodadTest::describe (counts);
    }
    std::vector<std::pair<int, float>> heard;
    // Drained outside the checker, since the callback grows a vector and so allocates.
    engine->drainMidiEvents ([&] (int note, float velocity) { heard.emplace_back (note, velocity); });
    // The queue holds 63: the rest of the block's notes are dropped, the oldest kept.
    ASSERT_EQ (heard.size(), 63u);
    EXPECT_EQ (heard[0].first, 40);
    EXPECT_NEAR (heard[0].second, 64.0f / 127.0f, 1e-6f);
    // A note-off reaches the editor as the same note with velocity 0.
    EXPECT_EQ (heard[1], std::make_pair (40, 0.0f));
    // Entries alternate on and off, so number 62 is the note-on of the 32nd note, 40 + 31 = 71.
    // Its note-off is the first event to be dropped.
    EXPECT_EQ (heard[62].first, 71);
    heard.clear();
    engine->drainMidiEvents ([&] (int note, float velocity) { heard.emplace_back (note, velocity); });
    EXPECT_TRUE (heard.empty()) << "drained once";

    // Drained, the queue takes new notes again, across its end.
    for (int round = 0; round < 3; ++round)
    {
        juce::MidiBuffer two;
        two.addEvent (juce::MidiMessage::noteOn (1, 36, (juce::uint8)127), 0);
        two.addEvent (juce::MidiMessage::noteOn (1, 37 + round, (juce::uint8)127), 5);
        engine->renderRowsRouted (track, {nullptr, nullptr, &two, nullptr, false}, block);
        engine->drainMidiEvents ([&] (int note, float) { heard.emplace_back (note, 0.0f); });
    }
    // Three rounds of two notes, each drained before the next. The last entry is 37 + 2 = 39,
    // which shows that order holds after the queue had been full.
    ASSERT_EQ (heard.size(), 6u);
    EXPECT_EQ (heard[5].first, 39);
    EXPECT_EQ (engine->getHitCounter (0), 3) << "the row of note 36 played each time";
}

TEST (KitBeatsEngineTrack, TheRowsMuteSoloAndOutputMenuDecideWhatTheTrackPlays)
{
    GeneratedKit kit;
    kit.sample ("kick.wav", clickSample (64, {{5, 1.0f}}));
    kit.sample ("hat.wav", clickSample (64, {{9, 0.5f}}));
    kit.sample ("tom.wav", clickSample (64, {{13, 0.25f}}));
    const auto kits = kit.list (R"({"name": "Kick", "file": "kick.wav", "volume": 1},
                                   {"name": "Hat", "file": "hat.wav", "volume": 1},
                                   {"name": "Tom", "file": "tom.wav", "volume": 1})");
    const juce::int64 pair = Virodad::RouteTargetId::firstDeviceOutput - 1; // outputs 3/4
    using Gesture = std::function<void (BeatsEditorContainer&)>;
    enum Flag { mute, solo };
    const auto click = [] (int row, Flag flag)
    {
        return Gesture ([row, flag] (BeatsEditorContainer& editor)
                        {
                            auto* control = editor.getRowControl (row);
                            (flag == mute ? control->muteButton : control->soloButton).triggerClick();
                        });
    };
    // Menu results are applied in order. For the hat, 400 adds the one routing choice offered,
    // outputs 3/4, and keeps the track; 100 after it takes the track away.
    const auto output = [] (int row, std::vector<int> items)
    {
        return Gesture ([row, items] (BeatsEditorContainer& editor)
                        {
                            for (const int item : items)
                                editor.getRowControl (row)->handleOutputResult (item);
                        });
    };
    struct Case
    {
        const char* what;
        std::vector<Gesture> gestures;
        // Hat and tom sound at 24000 + 9 and 48000 + 13. A row that is muted or not soloed is
        // missing from both lists: the last case shows that a mute silences the row's separate
        // output too.
        std::vector<int> main, pair; // where the clicks sound on outputs 1 and 3
    } cases[] = {
        {"as loaded", {}, {5, 24009, 48013}, {}},
        {"hat muted", {click (1, mute)}, {5, 48013}, {}},
        {"tom soloed", {click (2, solo)}, {48013}, {}},
        {"kick and hat soloed, hat muted",
         {click (0, solo), click (1, solo),
          click (1, mute)},
         {5}, {}},
        {"hat sent to 3/4 as well", {output (1, {400})}, {5, 24009, 48013}, {24009}},
        {"hat sent to 3/4 only", {output (1, {400, 100})}, {5, 48013}, {24009}},
        {"hat muted after its send", {output (1, {400, 100}), click (1, mute)}, {5, 48013}, {}},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        DrumsTrackRig rig (kits);
        // Kick on beat 0, hat on beat 1, tom on beat 2 (24000 samples a beat).
        rig.clip (16, {{0, 0, 1.0f}, {1, 4, 1.0f}, {2, 8, 1.0f}});
        // Declared after the rig, so it is destroyed first and never outlives the drum engine it
        // was given.
        BeatsEditorContainer editor;
        editor.setSize (1100, 300);
        editor.setRoutingChoices ({}, {{pair, "Out 3/4"}});
        editor.setEngine (rig.drums);
        for (const auto& gesture : c.gestures)
        {
            gesture (editor);
            // triggerClick only posts a message, so the button acts when the message loop runs.
            // Without this the render could start before the mute or solo had taken effect.
            juce::MessageManager::getInstance()->runDispatchLoopUntil (10);
        }
        rig.build.graph();
        rig.build.play();

        const auto out = VirodadTest::renderBlocks (rig.engine, 800, 128, 4); // past beat 2
        std::vector<int> main, sent;
        for (int i = 0; i < out.getNumSamples(); ++i)
        {
            if (std::abs (out.getSample (0, i)) > 1e-6f)
                main.push_back (i);
            if (std::abs (out.getSample (2, i)) > 1e-6f)
                sent.push_back (i);
        }
        EXPECT_EQ (main, c.main);
        EXPECT_EQ (sent, c.pair);
    }
}

TEST (DrumStepKernel, ReadsAsTheStretchedKernelDoesAtEveryStepAndNearTheEnds)
{
    // A fixed seed makes each run read the same noise. Noise on the left is demanding for an
    // interpolator, while the slow sine on the right covers smooth material.
    juce::Random random (11);
    std::vector<float> left (4000), right (4000);
    for (size_t i = 0; i < left.size(); ++i)
    {
        left[i] = random.nextFloat() * 2.0f - 1.0f;
        right[i] = std::sin ((float)i * 0.05f);
    }
    const int count = (int)left.size();
    // Runs from just above the file's own rate to beyond the reference's widest stretch.
    for (const double step : {1.0001, 1.029302, 1.5, 2.0, 3.7, 8.0, 12.0})
    {
        DrumStepKernel kernel;
        kernel.prepare (step);
        double worst = 0.0;
        for (int n = 0; n < 600; ++n)
        {
            // Near both ends too, where the kernel reads past the frames.
            const double position = n < 200 ? n * 0.37 : (n < 400 ? 1500.0 + n * 1.61 : count - 1 - (n - 400) * 0.29);
            float a = 0.0f, b = 0.0f, wantA = 0.0f, wantB = 0.0f;
            kernel.readStereo (left.data(), right.data(), count, position, a, b);
            // The reference is given at most 8, so for a step of 12 the kernel has to read as it
            // does at 8.
            SampleInterpolation::readAtStereo (left.data(), right.data(), count, position, std::min (step, 8.0), wantA, wantB);
            worst = std::max ({worst, (double)std::abs (a - wantA), (double)std::abs (b - wantB)});
        }
        EXPECT_LT (worst, 2e-3) << step;
    }
}

TEST (KitBeatsEngineVoices, AVoiceStopsOneFrameBeforeTheEndOfItsSample)
{
    struct Case
    {
        const char* name;
        int frames;
        float pitch;
        // A voice ends once its position reaches the last frame. Half speed over 64 frames: n *
        // 0.5 stays below 63 up to n = 125. Double speed over 65 frames: 2 * n stays below 64 up
        // to n = 31. At the file's rate the click is never reached, marked by -1.
        int lastHeard;      // last output sample that may sound
        // With 257 frames the position after one block, 256, is the last frame, so the voice has
        // ended. With 258 frames the last is 257, so it goes on into the second block.
        bool playingAfter1; // still sounding after the first block
    } cases[] = {
        {"file rate, click on the last frame", 64, 0.0f, -1, false},
        {"file rate, one frame past the block", block + 1, 0.0f, -1, false},
        {"file rate, two frames past the block", block + 2, 0.0f, -1, true},
        {"half speed, click on the last frame", 64, -12.0f, 125, false},
        {"double speed, click on the last frame", 65, 12.0f, 31, false},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        GeneratedKit kit;
        kit.sample ("tail.wav", clickSample (c.frames, {{c.frames - 1, 1.0f}}));
        auto engine = engineWith (kit.list (R"({"name": "Tail", "file": "tail.wav", "volume": 1})"));
        engine->setRowValue (0, "pitch", c.pitch);
        engine->triggerVoice (0, 1.0f, 0.0f, 0);
        const auto first = render (*engine, 1);
        EXPECT_EQ (engine->getVoice (0, 0).playing(), c.playingAfter1);
        const auto heard = first.nonZero();
        if (c.lastHeard < 0)
            EXPECT_TRUE (heard.empty()) << "the last frame itself is never read";
        else
            EXPECT_LE (heard.empty() ? -1 : heard.back(), c.lastHeard);
        render (*engine, 1);
        EXPECT_FALSE (engine->getVoice (0, 0).playing());
    }
}

TEST (KitBeatsEngineTrack, StoppingTheTransportSilencesTheSoundingDrums)
{
    GeneratedKit kit;
    // The two renders take 60 blocks of 128, 7680 samples, so the pad cannot run out by itself and
    // silence can only come from the stop.
    kit.sample ("pad.wav", clickSample (40000, {}, 0.01f)); // far longer than the test
    DrumsTrackRig rig (kit.list (R"({"name": "Pad", "file": "pad.wav", "volume": 1})"));
    rig.clip (16, {{0, 0, 1.0f}});
    rig.build.graph();
    rig.build.play();
    const auto playing = VirodadTest::renderBlocks (rig.engine, 20, 128, 2);
    ASSERT_GT (std::abs (playing.getSample (0, playing.getNumSamples() - 1)), 1e-4f) << "the pad sounds";

    rig.build.stop();
    // Past the stop's short fade: nothing of the pad is left, on the track or in its voices.
    const auto after = VirodadTest::renderBlocks (rig.engine, 40, 128, 2);
    // Looks at the last quarter only, samples 3840 to 5119, which leaves the fade room to finish,
    // and asks for exact zero there.
    EXPECT_EQ (after.getMagnitude (0, (after.getNumSamples() * 3) / 4, after.getNumSamples() / 4), 0.0f);
    // Looks at the voices as well as the audio, since a voice that was merely muted would still
    // count as playing and could be heard again later.
    for (int v = 0; v < KitBeatsEngine::voicesPerRow; ++v)
        EXPECT_FALSE (rig.drums->getVoice (0, v).playing()) << v;
}
