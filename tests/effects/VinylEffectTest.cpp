/*
 * Covers the bank of scratches, dust and background noise cut from a recording, and the processor
 * that plays them. The bank is tested both on the embedded recording and on small WAV images made
 * in memory by wavOf, which lets a test decide what there is to find. The processor tests set a
 * state with a seed, prepare, and run blocks in order, since the record's position carries on from
 * one block to the next. A fixed seed fixes where the scratches lie, so their counts can be
 * predicted.
 */
#include "TestSignals.h"
#include "support/realtime/RealtimeChecker.h"

#include "effects/dsp/VinylArtifactBank.h"
#include "effects/processors/VinylEffectProcessor.h"

#include <juce_audio_formats/juce_audio_formats.h>

#include <gtest/gtest.h>

#include <cmath>

using EffectTest::object;

namespace
{
juce::MemoryBlock wavOf (const juce::AudioBuffer<float>& audio, double rate)
{
    juce::MemoryBlock block;
    {
        juce::WavAudioFormat wav;
        // The writer owns the stream, and destroying it completes the WAV header and the data in
        // the block. The inner scope makes that happen before the block is returned; without it
        // the image could be incomplete.
        std::unique_ptr<juce::AudioFormatWriter> writer (
            wav.createWriterFor (new juce::MemoryOutputStream (block, false), rate, 2, 16, {}, 0));
        writer->writeFromAudioSampleBuffer (audio, 0, audio.getNumSamples());
    }
    return block;
}

// Dust and noise are off, and the input is silent, so wear alone decides the count. The seed is
// fixed to keep the result repeatable.
int scratchesInOneRevolution (float wear)
{
    VinylEffectProcessor p;
    p.setState (object ({{"wear", wear}, {"dust", 0.0}, {"noise", 0.0}, {"seed", 7}}));
    p.prepareToPlay (48000.0, 480);
    juce::AudioBuffer<float> b (2, 480);
    int fired = 0;
    // 180 blocks of 480 are 86400 samples, 1.8 s at 48000 Hz, and 60 / 33.333 = 1.8. A full turn
    // passes each scratch position once.
    for (int k = 0; k < 180; ++k) // 1.8 s: one revolution at 33 1/3
    {
        b.clear();
        p.processBlock (b);
        // The count is read after each block and summed, so a scratch would be missed if it were
        // read only at the end.
        fired += p.firedScratchCount();
    }
    return fired;
}
} // namespace

TEST (VinylArtifactBank, LoadsFromTheEmbeddedRecording)
{
    const auto& bank = VinylArtifactBank::instance();
    ASSERT_TRUE (bank.loaded);
    EXPECT_EQ (bank.sampleRate, 48000.0);
    ASSERT_GE (bank.scratches.size(), 4u);
    ASSERT_GE (bank.dust.size(), 10u);
    for (size_t i = 1; i < bank.scratches.size(); ++i)
        EXPECT_LE (bank.scratches[i - 1].peak, bank.scratches[i].peak) << "quietest first";
    for (const auto& a : bank.dust)
    {
        // A piece of dust has at least 32 samples and at most 0.08 s, which is 3840 samples, with
        // one more allowed.
        EXPECT_GT (a.length(), 31);
        EXPECT_LE (a.length(), (int)(0.08 * 48000) + 1);
        float peak = 0.0f;
        for (int i = 0; i < a.length(); ++i)
            peak = std::max ({peak, std::abs (a.left[(size_t)i]), std::abs (a.right[(size_t)i])});
        EXPECT_LE (peak, 1.0f + 1e-6f);
        EXPECT_EQ (a.left[0], 0.0f) << "faded in";
    }
    ASSERT_EQ (bank.bedLeft.size(), bank.bedRight.size());
    // The bed is ten seconds less 0.1 s: 480000 - 4800 = 475200 samples a channel.
    EXPECT_EQ (bank.bedLeft.size(), (size_t)(10 * 48000 - 4800));
    // The seam: the end runs into the start without a jump.
    EXPECT_LT (std::abs (bank.bedLeft.back() - bank.bedLeft.front()), 0.05f);
}

TEST (VinylArtifactBank, PopsWithoutTicksOrSilenceLeaveTheBankEmpty)
{
    // Three bursts start a second apart, at 10000, 58000 and 106000. Each flips its sign at every
    // sample and fades by e every 300 samples, to about a thousandth of its start after 2000. The
    // last ends at 108000, inside the 144000 samples. The bank needs more than such pops to count
    // as loaded.
    juce::AudioBuffer<float> pops (2, 48000 * 3);
    pops.clear();
    for (int k = 0; k < 3; ++k)
        for (int j = 0; j < 2000; ++j)
            for (int c = 0; c < 2; ++c)
                pops.setSample (c, 10000 + k * 48000 + j, 0.8f * std::exp (-j / 300.0f) * (j % 2 == 0 ? 1.0f : -1.0f));
    const auto data = wavOf (pops, 48000.0);
    EXPECT_FALSE (VinylArtifactBank::fromWavData (data.getData(), data.getSize()).loaded);

    juce::AudioBuffer<float> silence (2, 48000);
    silence.clear();
    const auto quiet = wavOf (silence, 48000.0);
    EXPECT_FALSE (VinylArtifactBank::fromWavData (quiet.getData(), quiet.getSize()).loaded);
    // It carries the RIFF and WAVE marks but no usable header, so the reader has to reject it by
    // more than the marks.
    const char junk[] = "RIFF....WAVEnot really";
    EXPECT_FALSE (VinylArtifactBank::fromWavData (junk, sizeof (junk)).loaded);
}

TEST (VinylState, ReadsClampsAndKeepsAnOlderTone)
{
    struct Row
    {
        const char* json;
        int type, seed;
        float age;
    };
    // The type is held to 0..2 and the seed to 1..2147483647. Values such as 2.9e9 do not fit an
    // int, so the limit has to apply before the conversion. An older "tone" stands in for a
    // missing age, while an age that is present wins: 0.7 and 0.1 give 0.1. 1e999 is too large for
    // a double and counts as missing, so 0.7 is used.
    const Row rows[] = {{R"({"type":2.9})", 2, 1, 0.2f},       {R"({"type":-0.5})", 0, 1, 0.2f},
                        {R"({"seed":0})", 0, 1, 0.2f},          {R"({"seed":3e9})", 0, 2147483647, 0.2f},
                        {R"({"tone":0.7})", 0, 1, 0.7f},        {R"({"tone":0.7,"age":0.1})", 0, 1, 0.1f},
                        {R"({"type":"nan","seed":"x"})", 0, 1, 0.2f},
                        {R"({"type":2.9e9})", 2, 1, 0.2f},      {R"({"type":-3e9})", 0, 1, 0.2f},
                        {R"({"tone":0.7,"age":1e999})", 0, 1, 0.7f}};
    for (const auto& row : rows)
    {
        SCOPED_TRACE (row.json);
        VinylEffectProcessor p;
        p.setState (juce::JSON::parse (row.json));
        const auto back = p.getState();
        EXPECT_EQ ((int)back["type"], row.type);
        EXPECT_EQ ((int)back["seed"], row.seed);
        EXPECT_FLOAT_EQ ((float)back["age"], row.age);
        // "tone" is only read; saving writes the value as "age", so a state moves to the new key
        // the first time it is stored.
        EXPECT_FALSE (back.hasProperty ("tone"));
        EXPECT_EQ (EffectTest::keysOf (back).joinIntoString (","),
                   "enabled,wow,drive,age,wear,dust,noise,type,seed,presetName");
    }
}

TEST (VinylEffect, OneSeedOneSetOfScratchPhases)
{
    const auto a = VinylRecordLayout::fromSeed (42), b = VinylRecordLayout::fromSeed (42),
               c = VinylRecordLayout::fromSeed (43);
    // One differing phase among the nine is enough, as two seeds may agree on single values by
    // chance.
    bool differs = false;
    for (size_t i = 0; i < 9; ++i)
    {
        EXPECT_EQ (a.scratches[i].triggerPhase, b.scratches[i].triggerPhase);
        // The phase is a fraction of a turn, with 1 excluded because it is the same place as 0.
        EXPECT_GE (a.scratches[i].triggerPhase, 0.0f);
        EXPECT_LT (a.scratches[i].triggerPhase, 1.0f);
        differs = differs || a.scratches[i].triggerPhase != c.scratches[i].triggerPhase;
    }
    EXPECT_TRUE (differs) << "a new pressing moves the scratches";

    VinylEffectProcessor p, q;
    p.setState (object ({{"seed", 42}}));
    q.setState (object ({{"seed", 42}}));
    p.prepareToPlay (48000.0, 256);
    q.prepareToPlay (48000.0, 256);
    juce::AudioBuffer<float> buf (2, 256);
    buf.clear();
    p.processBlock (buf);
    q.processBlock (buf);
    for (size_t i = 0; i < 9; ++i)
        EXPECT_EQ (p.layout().scratches[i].triggerPhase, a.scratches[i].triggerPhase);
}

TEST (VinylEffect, WearSetsHowManyScratchesPopPerRevolution)
{
    // The counts fit nine times the wear, rounded: 0.05 gives 0.45 and no scratch, 0.06 gives 0.54
    // and one, 1.0 gives all nine.
    EXPECT_EQ (scratchesInOneRevolution (0.0f), 0);
    EXPECT_EQ (scratchesInOneRevolution (0.05f), 0);
    EXPECT_EQ (scratchesInOneRevolution (0.06f), 1);
    EXPECT_EQ (scratchesInOneRevolution (1.0f), 9);
}

TEST (VinylEffect, QuietSettingsStopAskingForSilenceAndLatencyIs120At441)
{
    VinylEffectProcessor p;
    // A new processor already makes noise on its own, so a host has to keep calling it on silent
    // input. With noise, dust and wear all at 0 it no longer has to.
    EXPECT_TRUE (p.producesSoundWithoutInput());
    p.setState (object ({{"noise", 0.0}, {"dust", 0.0}, {"wear", 0.0}}));
    EXPECT_FALSE (p.producesSoundWithoutInput());
    p.prepareToPlay (44100.0, 128);
    EXPECT_EQ (p.getLatencySamples(), 120);
}

TEST (VinylEffect, EveryTypeRendersRealtimeSafeWithStateChangesAndModulation)
{
    VinylEffectProcessor p;
    p.prepareToPlay (48000.0, 128);
    juce::AudioBuffer<float> b (2, 128), mono (1, 128);
    long long t = 0;
    for (int type = 0; type < 3; ++type)
    {
        p.setState (object ({{"type", type}, {"wear", 1.0}, {"dust", 1.0}, {"noise", 0.8}, {"drive", 0.7},
                             {"wow", 0.8}, {"age", 0.9}, {"seed", 100 + type}}));
        // Index 4 follows the order of the amounts, wow, drive, age, wear, dust. A change in that
        // order would make this test modulate another parameter.
        auto* dust = p.getModulatableParameters()[4].value;
        VirodadTest::RealtimeCounts counts;
        {
            VirodadTest::RealtimeChecker armed;
            // Dust climbs from 0 to 0.98 over 50 blocks and drops back, so both slow changes and a
            // sudden jump are rendered. 400 blocks are about 1.07 s.
            for (int k = 0; k < 400; ++k, t += 128)
            {
                *dust = (k % 50) / 50.0f;
                EffectTest::fillSine (b, 220.0, 48000.0, 0.4f, 0.0, t);
                p.processBlock (b);
            }
            // A mono block follows straight after the stereo ones while the checker is still
            // armed, so changing the channel count must not allocate either.
            EffectTest::fillSine (mono, 220.0, 48000.0, 0.4f, 0.0, t);
            p.processBlock (mono);
            counts = armed.counts();
        }
        EXPECT_TRUE (counts.clean()) << VirodadTest::describe (counts);
        EXPECT_TRUE (EffectTest::allFinite (b));
        EXPECT_LT (b.getMagnitude (0, 128), 4.0f);
    }
}

TEST (VinylArtifactBank, AnEmptyBankStillKnowsTheRateOfTheRecordingItRead)
{
    // Silence holds nothing to cut out, so the bank stays empty. The rate of 44100 differs from
    // the embedded recording's 48000, which shows that it comes from the data just read.
    juce::AudioBuffer<float> silence (2, 44100);
    silence.clear();
    const auto quiet = wavOf (silence, 44100.0);
    const auto bank = VinylArtifactBank::fromWavData (quiet.getData(), quiet.getSize());
    EXPECT_FALSE (bank.loaded);
    EXPECT_DOUBLE_EQ (bank.sampleRate, 44100.0);
}
