/*
 * Measures the SFZ player's equaliser in two ways: by playing a sine through a whole player and
 * comparing levels, and by calling the stage directly. The level tests divide by a render without
 * EQ keys, so the player's own gain cancels out.
 */
#include "SfzPlayerHelpers.h"

#include <gtest/gtest.h>

using namespace VirodadTest;

namespace
{
// A sustained 1 kHz tone through the player with the given master EQ keys.
double masterToneLevel (std::initializer_list<std::pair<const char*, juce::var>> eq, double hz)
{
    // The folder is declared before the player and so outlives it, along with the sample the
    // player reads.
    SfzFolder folder;
    const double rate = 48000.0;
    // An amplitude of 0.25 raised by 12 dB is 0.25 x 3.98, still just below 1.
    folder.writeAudio ("tone.wav", rate, 1, 24000,
                       [=] (int i, int)
                       { return 0.25f * (float)(std::sin (2.0 * juce::MathConstants<double>::pi * hz * i / rate)); });
    folder.writeText ("inst.sfz", "<region> sample=tone.wav pitch_keycenter=60 ampeg_release=0.01\n");
    SfzInstrumentProcessor player (folderConfig (folder));
    player.prepare (rate, 256);
    player.setState (stateWith ("inst.sfz", eq));
    // Rendering waits for the preload, without which the note might have no sample to play.
    EXPECT_TRUE (waitForPreload (player));
    const auto out = renderOffline (player, 12000, 256, {{0, on (60)}});
    // The first 4000 samples are left out, so that the start of the note doesn't colour the level.
    const double level = toneLevel (out, 4000, 12000, hz, rate);
    pumpMessages (10);
    return level;
}
} // namespace

TEST (SfzEqStage, MasterPeakChangesTheResponse)
{
    const double flat = masterToneLevel ({}, 1000.0);
    const double boosted = masterToneLevel ({{"eq2Freq", 1000.0}, {"eq2Gain", 12.0}, {"eq2Q", 1.0}}, 1000.0);
    const double cut = masterToneLevel ({{"eq2Freq", 1000.0}, {"eq2Gain", -12.0}, {"eq2Q", 1.0}}, 1000.0);
    // A nearly silent render would make the ratios below meaningless.
    ASSERT_GT (flat, 0.01);
    EXPECT_NEAR (20.0 * std::log10 (boosted / flat), 12.0, 0.2);
    EXPECT_NEAR (20.0 * std::log10 (cut / flat), -12.0, 0.2);
}

TEST (SfzEqStage, LowPassCutsAboveItsCorner)
{
    const double flat = masterToneLevel ({}, 4000.0);
    // Second-order low-pass at 1 kHz: about -24 dB at 4 kHz (the bilinear design falls slightly faster).
    const double filtered = masterToneLevel ({{"eqLpFreq", 1000.0}}, 4000.0);
    ASSERT_GT (flat, 0.01);
    EXPECT_LT (20.0 * std::log10 (filtered / flat), -23.0);
}

TEST (SfzEqStage, ValuesMapToBandsInOrder)
{
    // The first pair goes to band 0, the second pair to the last band and the three triples in
    // between, so 15000 ends up in band 4. Distinct numbers make a swapped field show.
    const SfzEqStage::Values v{30.0f,  0.5f, 15000.0f, 0.6f,    100.0f, 1.0f, 0.7f,
                               900.0f, 2.0f, 0.8f,     5000.0f, -3.0f,  0.9f};
    const auto s = SfzEqStage::toSettings (v);
    ASSERT_EQ (s.bandCount, 5);
    EXPECT_EQ (s.bands[0].type, 0);
    EXPECT_FLOAT_EQ (s.bands[0].frequency, 30.0f);
    EXPECT_FLOAT_EQ (s.bands[0].q, 0.5f);
    EXPECT_EQ (s.bands[2].type, 2);
    EXPECT_FLOAT_EQ (s.bands[2].frequency, 900.0f);
    EXPECT_FLOAT_EQ (s.bands[2].gainDb, 2.0f);
    EXPECT_FLOAT_EQ (s.bands[2].q, 0.8f);
    EXPECT_FLOAT_EQ (s.bands[3].gainDb, -3.0f);
    EXPECT_EQ (s.bands[4].type, 1);
    EXPECT_FLOAT_EQ (s.bands[4].frequency, 15000.0f);
    EXPECT_FLOAT_EQ (s.bands[4].q, 0.6f);
    for (const auto& band : s.bands)
        EXPECT_TRUE (band.enabled);
}

TEST (SfzEqStage, DefaultEqPassesAudioUnchanged)
{
    SfzEqStage stage;
    stage.prepare (48000.0, 64, 2);
    stage.updateBands (
        {20.0f, 0.707f, 20000.0f, 0.707f, 200.0f, 0.0f, 0.707f, 1000.0f, 0.0f, 0.707f, 4000.0f, 0.0f, 0.707f});
    juce::AudioBuffer<float> b (2, 64);
    b.clear();
    // A low-pass running at its default corner would spread this single sample over the ones after
    // it, so the exact comparison shows that no filtering reaches the output.
    b.setSample (0, 3, 0.9f);
    stage.process (b);
    for (int i = 0; i < 64; ++i)
        ASSERT_EQ (b.getSample (0, i), i == 3 ? 0.9f : 0.0f) << i;
}
