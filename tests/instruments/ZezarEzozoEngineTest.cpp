#include "EngineRenderHelpers.h"

#include "instruments/zezarezozo/ZezarEzozoEngine.h"

#include <gtest/gtest.h>

#include <atomic>
#include <complex>
#include <thread>

using namespace VirodadTest;
using namespace Virodad::ZezarEzozo;

namespace
{
constexpr double rate = 48000.0;

// A plain sawtooth tone at 8', filter open, full sustain, short release.
Tone sawTone()
{
    Tone t;
    t.name = "TestSaw";
    auto& v = t.values;
    v[4] = 1;    // sawWave
    v[6] = 1;    // dcoRange 8'
    v[16] = 127; // cutoff
    v[22] = 127; // vcaLevel
    v[26] = 0;   // envT1
    v[27] = 127; // envL1
    v[28] = 10;  // envT2
    v[29] = 127; // envL2
    v[30] = 10;  // envT3
    v[31] = 127; // envL3
    v[32] = 20;  // envT4
    v[35] = 2;   // benderRange
    return t;
}

struct ZezarEzozo : ::testing::Test
{
    Engine engine;
    void SetUp() override
    {
        engine.prepare (rate, 128);
        engine.applyTone (sawTone(), "test");
    }

    juce::AudioBuffer<float> play (int total, const std::vector<TimedEvent>& events, int blockSize = 128)
    {
        return renderBlocks (engine, total, events, blockSize);
    }

    static double frequencyOf (const juce::AudioBuffer<float>& b, int from, int to)
    {
        int first = -1, last = -1, crossings = 0;
        for (int i = from + 1; i < to; ++i)
            if (b.getSample (0, i - 1) < 0.0f && b.getSample (0, i) >= 0.0f)
            {
                if (first < 0)
                    first = i;
                last = i;
                ++crossings;
            }
        return crossings > 1 ? (crossings - 1) * rate / (last - first) : 0.0;
    }
};
} // namespace

TEST_F (ZezarEzozo, PlaysThePitchOfTheNote)
{
    const auto out = play (24000, {{0, on (57)}}); // A3, 220 Hz
    EXPECT_GT (out.getRMSLevel (0, 4800, 9600), 0.001f);
    EXPECT_NEAR (frequencyOf (out, 4800, 24000), 220.0, 220.0 * 0.003); // within 5 cents
    for (int i = 0; i < out.getNumSamples(); ++i)
        ASSERT_TRUE (std::isfinite (out.getSample (0, i)));
    EXPECT_TRUE (engine.consumeStateChanged());
    EXPECT_FALSE (engine.consumeStateChanged());

    engine.reset();
    engine.setDcoRange (0); // 4': an octave up
    const auto up = play (24000, {{0, on (57)}});
    EXPECT_NEAR (frequencyOf (up, 4800, 24000), 440.0, 440.0 * 0.003);
}

TEST_F (ZezarEzozo, WavesMatchTheProfileSpectra)
{
    const auto* s = engine.getPublishedSnapshot();
    ASSERT_NE (s, nullptr);
    const Virodad::ZezarEzozo::Engine::WaveSet& saw = s->saw; // the engine's own wave-set type
    const auto choice = saw.tableForNote (60);
    ASSERT_NE (choice.table, nullptr);
    const auto& table = *choice.table;
    auto harmonic = [&] (int k)
    {
        std::complex<double> sum;
        for (int j = 0; j < waveTableSize; ++j)
            sum += (double)table[(size_t)j] * std::polar (1.0, -2.0 * juce::MathConstants<double>::pi * k * j / waveTableSize);
        return std::abs (sum) * 2.0 / waveTableSize;
    };
    const auto measured = s->profile->wavetablesFor ("dco_wave_saw", 1);
    const Profile::Wavetable* at60 = nullptr;
    for (const auto* w : measured)
        if (w->note == 60)
            at60 = w;
    ASSERT_NE (at60, nullptr);
    // The tone's high-pass position shapes the tables; the rest is the measured spectrum.
    const auto& shelf = s->profile->hpfShelves[0];
    for (int k = 1; k <= 8; ++k)
    {
        const double expected = at60->harmonics[(size_t)k - 1].first
                                * std::pow (10.0, shelf.magnitudeDb (rate, k * at60->f0Hz) / 20.0);
        EXPECT_NEAR (harmonic (k), expected, expected * 0.01) << k;
    }
    // The tables of a set: measured notes and every 3 semitones between.
    EXPECT_EQ (s->saw.notes[0], 36);
    EXPECT_EQ (s->saw.notes[1], 39);
}

TEST_F (ZezarEzozo, SixVoicesStealTheOldest)
{
    std::vector<TimedEvent> events;
    for (int i = 0; i < 6; ++i)
        events.push_back ({i * 128, on (48 + i)});
    play (6 * 128 + 128, events);
    for (int v = 0; v < 6; ++v)
        EXPECT_TRUE (engine.getVoice (v).active);
    play (128, {{0, on (70)}});
    EXPECT_EQ (engine.getVoice (0).note, 70); // the oldest held note goes

    // With one key up the released voice is taken first.
    play (128, {{0, off (51)}});
    play (128, {{0, on (72)}});
    EXPECT_EQ (engine.getVoice (3).note, 72);
}

TEST_F (ZezarEzozo, ASnapshotSwapFadesInFiveMillisecondsWithoutAClick)
{
    const auto steady = play (4800, {{0, on (60)}});
    float reference = 0.0f;
    for (int i = 4800 - 1024; i < 4800; ++i)
        reference = std::max (reference, std::abs (steady.getSample (0, i) - steady.getSample (0, i - 1)));
    const auto before = engine.getPublishedSnapshot()->serial;
    engine.setSawWave (3); // rebuild while the note sounds
    EXPECT_EQ (engine.getPublishedSnapshot()->serial, before + 1);
    const auto out = play (1024, {{10, on (64)}}, 512);
    // The hand-over block fades over 240 samples and is silent after; no step exceeds the note's own slope.
    float largestStep = 0.0f;
    for (int i = 1; i < 240; ++i)
        largestStep = std::max (largestStep, std::abs (out.getSample (0, i) - out.getSample (0, i - 1)));
    EXPECT_LE (largestStep, reference * 1.05f);
    EXPECT_LT (std::abs (out.getSample (0, 239)), 0.01f);
    EXPECT_EQ (out.getMagnitude (0, 240, 512 - 240), 0.0f);
    EXPECT_GT (out.getMagnitude (0, 512, 512), 0.0001f); // the note of the hand-over block sounds next block
    EXPECT_EQ (engine.getVoice (0).note, 64);
}

TEST_F (ZezarEzozo, StateRoundTripAndOneRebuildPerState)
{
    Engine fresh;
    auto initial = fresh.getState();
    EXPECT_FALSE (initial.hasProperty ("toneFormat"));
    EXPECT_FALSE (initial.hasProperty ("presetName"));
    EXPECT_EQ ((int)initial["sawWave"], -1);
    fresh.setState (initial);
    EXPECT_EQ (juce::JSON::toString (fresh.getState()), juce::JSON::toString (initial));

    engine.setPresetName ("Lead");
    engine.setParameter ("resonance", 300.0f);
    const auto state = juce::JSON::parse (juce::JSON::toString (engine.getState()));
    EXPECT_EQ ((int)state["toneFormat"], 2);
    EXPECT_EQ ((double)state["resonance"], 127.0);
    EXPECT_EQ ((int)state["sawWave"], 1);

    Engine copy;
    copy.prepare (rate, 128);
    const auto serial = [&] { return copy.getPublishedSnapshot() != nullptr ? copy.getPublishedSnapshot()->serial : 0; };
    auto changed = juce::JSON::parse (juce::JSON::toString (state)); // a copy, not a second reference
    changed.getDynamicObject()->setProperty ("pwmDepth", 40);
    changed.getDynamicObject()->setProperty ("sawWave", 4);
    changed.getDynamicObject()->setProperty ("hpfCutoff", 2);
    const auto s0 = serial();
    copy.setState (changed);
    EXPECT_EQ (serial(), s0 + 1); // one rebuild, at the end
    EXPECT_EQ (copy.getSawWave(), 4);
    EXPECT_EQ (copy.getHpfCutoff(), 2);
    EXPECT_EQ (copy.getPresetName(), "Lead");

    Engine again;
    again.setState (state);
    EXPECT_EQ (juce::JSON::toString (again.getState()), juce::JSON::toString (state));

    // Portamento switches on with a time, and the bend range defaults to the tone's.
    auto p = juce::JSON::parse (R"({"toneFormat": 2, "benderRange": 9, "portamento": 10})");
    again.setState (p);
    EXPECT_EQ (again.getParameter ("portamentoOn"), 1.0f);
    EXPECT_EQ (again.getParameter ("benderRange"), 9.0f);
    again.setState (juce::JSON::parse (R"({"toneFormat": 2, "portamento": 0})"));
    EXPECT_EQ (again.getParameter ("portamentoOn"), 0.0f);
    EXPECT_EQ (again.getParameter ("benderRange"), 0.0f); // the tone's value 35
    again.setPulseWave (7);
    EXPECT_EQ (again.getPulseWave(), 3);
    again.setSawWave (-2);
    EXPECT_EQ (again.getSawWave(), 0);
    EXPECT_EQ (again.getModulationTargets().size(), 25u);
    EXPECT_EQ (again.getModulationTargets()[0].id, "masterLevel");
    EXPECT_EQ (again.getHpfResponse (9).size(), 25u);
    EXPECT_EQ (again.getName(), "Verezureviv");
}

// Undo hands back a state whose selections follow the tone (-1): a selection
// made since goes back to the tone's, in an engine with or without a tone.
TEST_F (ZezarEzozo, AStoredUnsetSelectionUndoesOneMadeSince)
{
    Engine fresh;
    for (auto* e : {&fresh, &engine})
    {
        const auto before = juce::JSON::parse (juce::JSON::toString (e->getState()));
        if (e == &fresh)
        {
            ASSERT_EQ ((int)before["dcoEnvMode"], -1) << "no tone: every selection follows it";
        }
        e->setSawWave (3);
        e->setDcoEnvMode (2);
        e->setHpfCutoff (1);
        ASSERT_EQ (e->getSawWave(), 3);
        e->setState (before);
        EXPECT_EQ (e->getSawWave(), (int)before["sawWave"]);
        EXPECT_EQ (e->getDcoEnvMode(), (int)before["dcoEnvMode"]);
        EXPECT_EQ (e->getHpfCutoff(), (int)before["hpfCutoff"]);
        EXPECT_EQ (juce::JSON::toString (e->getState()), juce::JSON::toString (before)) << "a save writes what undo gave back";
    }
}

TEST_F (ZezarEzozo, RetiredSnapshotsStayUntilTheAudioThreadLetsGo)
{
    play (256, {{0, on (60)}});
    engine.setSubWave (2);
    engine.setSubWave (3);
    engine.setSubWave (4);
    // Published, the one just replaced and the one the audio thread plays.
    EXPECT_LE (engine.getOwnedSnapshotCount(), 3u);
    play (1024, {});
    engine.setSubWave (5);
    EXPECT_LE (engine.getOwnedSnapshotCount(), 3u);
}

TEST_F (ZezarEzozo, PreviewNoteEndsAfterHalfASecond)
{
    engine.startPreviewNote();
    play (128, {});
    EXPECT_TRUE (engine.getVoice (0).active && engine.getVoice (0).keyHeld);
    play (24000, {});
    EXPECT_FALSE (engine.getVoice (0).keyHeld);
}

TEST_F (ZezarEzozo, ToneSelectionsFromOlderStatesKeepTheirRanges)
{
    // An older state's tone values are only limited to 7 bits; a dcoEnvMode of 5 and a saw of 7 come back in range.
    juce::String values;
    for (int i = 0; i < 36; ++i)
        values << (i == 0 ? 5 : i == 4 ? 7 : i == 22 ? 127 : 0) << (i < 35 ? "," : "");
    Engine e;
    e.setState (juce::JSON::parse ("{\"toneFormat\": 1, \"toneValues\": [" + values + "]}"));
    EXPECT_EQ (e.getDcoEnvMode(), 3);
    EXPECT_EQ (e.getSawWave(), 5);
    const auto written = juce::JSON::toString (e.getState());
    Engine again;
    again.setState (juce::JSON::parse (written));
    EXPECT_EQ (juce::JSON::toString (again.getState()), written);

    // Values far outside any int read as the nearest end of the 7-bit range.
    juce::String huge;
    for (int i = 0; i < 36; ++i)
        huge << (i == 16 ? "8888888888" : i == 22 ? "-1e300" : i == 4 ? "3" : "0") << (i < 35 ? "," : "");
    Engine far;
    far.setState (juce::JSON::parse ("{\"toneFormat\": 1, \"toneValues\": [" + huge + "]}"));
    EXPECT_EQ (far.getTone().values[16], 127);
    EXPECT_EQ (far.getTone().values[22], 0);
    EXPECT_EQ (far.getTone().values[4], 3);
}

TEST_F (ZezarEzozo, ToneValuesWrittenAsTextReadAsTheirNumbers)
{
    // Both tone forms: the array of an older state and the named keys of format 2.
    juce::String values;
    for (int i = 0; i < 36; ++i)
        values << (i == 16 ? "\"64\"" : i == 22 ? "\"100.7\"" : "0") << (i < 35 ? "," : "");
    Engine older;
    older.setState (juce::JSON::parse ("{\"toneFormat\": 1, \"toneValues\": [" + values + "]}"));
    EXPECT_EQ (older.getTone().values[16], 64);
    EXPECT_EQ (older.getTone().values[22], 100);

    Engine named;
    named.setState (juce::JSON::parse (R"({"toneFormat": 2, "cutoff": "64", "lfoRate": "12.5", "vcaLevel": "junk"})"));
    EXPECT_EQ (named.getTone().values[16], 64);
    EXPECT_EQ (named.getTone().values[24], 13);
    EXPECT_EQ (named.getTone().values[22], 0);
}

// A modulator moving the master level within a block (its control points in
// the target's ramp) is followed segment by segment, not only at block edges.
TEST_F (ZezarEzozo, TheMasterLevelFollowsItsModulationWithinABlock)
{
    const auto warm = play (4800, {{0, on (60)}});
    const float steady = warm.getMagnitude (0, 4800 - 400, 400); // a held saw, over two of its periods
    const auto* target = engine.findModulationTargetEntry ("masterLevel");
    ASSERT_NE (target, nullptr);
    ASSERT_NE (target->ramp, nullptr);
    auto& ramp = *target->ramp;
    ramp.active = true;
    ramp.count = 3;
    ramp.values[0] = 0.0f;   // full level at the block's start,
    ramp.values[1] = -60.0f; // silence at its middle,
    ramp.values[2] = -6.0f;  // half level at its end
    const auto held = play (512, {}, 512);
    ramp.active = false;
    ramp.count = 0;
    EXPECT_LT (held.getMagnitude (0, 240, 32), 0.1f * steady) << "silent where the level is -60 dB";
    EXPECT_GT (held.getMagnitude (0, 312, 200), 0.1f * steady);
    // The level carries on from the last point: the next block, unmodulated, rises from -6 dB back to 0 dB.
    const auto next = play (512, {}, 512);
    EXPECT_LT (next.getMagnitude (0, 0, 184), 0.75f * steady);
    EXPECT_GT (next.getMagnitude (0, 328, 184), 0.9f * steady);
}

// The panel writes knobs while the audio thread renders: every block sees each
// value whole, the render stays allocation-free, and the last write holds.
TEST_F (ZezarEzozo, KnobsWrittenFromAnotherThreadWhileRenderingTakeEffectWhole)
{
    std::atomic<bool> running {true};
    std::thread panel ([&] {
        for (int i = 0; running.load(); ++i)
        {
            engine.setParameter ("masterLevelDb", (i & 1) != 0 ? -60.0f : 0.0f);
            engine.setParameter ("cutoff", (float)(i % 128));
            engine.setParameter ("chorusOn", (float)(i & 1));
            engine.setDcoRange (i % 4);
        }
    });
    const auto busy = play (48000, {{0, juce::MidiMessage::noteOn (1, 60, (juce::uint8)100)}});
    running = false;
    panel.join();
    for (int c = 0; c < busy.getNumChannels(); ++c)
        for (int i = 0; i < busy.getNumSamples(); ++i)
            ASSERT_TRUE (std::isfinite (busy.getSample (c, i)));

    engine.setParameter ("cutoff", 127.0f);
    engine.setParameter ("chorusOn", 0.0f);
    engine.setDcoRange (1);
    engine.setParameter ("masterLevelDb", 0.0f);
    const auto loud = play (4800, {});
    engine.setParameter ("masterLevelDb", -20.0f);
    const auto quiet = play (4800, {});
    const float loudPeak = loud.getMagnitude (0, 2400, 2400), quietPeak = quiet.getMagnitude (0, 2400, 2400);
    EXPECT_GT (loudPeak, 0.01f);
    EXPECT_NEAR (quietPeak / loudPeak, 0.1f, 0.01f);
    EXPECT_EQ (engine.getParameter ("masterLevelDb"), -20.0f);
    EXPECT_EQ (engine.getDcoRange(), 1);
}
