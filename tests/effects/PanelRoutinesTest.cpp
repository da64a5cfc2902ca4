/*
 * Pins down four small routines by value: the peaking filter design, the widening of a key range,
 * the listing of preset files and the snap to a scale. Tables of inputs and results drive the
 * first two; the listing runs over a real folder tree made for the test and deleted after it. Each
 * test builds its own input, so they can run in any order.
 */
#include "effects/dsp/PeakingEq.h"
#include "effects/editors/KeyRange.h"

#include <gtest/gtest.h>

#include <cmath>
#include <complex>

namespace
{
TEST (PeakingEq, IdentityCasesAndAFiniteBand)
{
    // Coefficients run b0, b1, b2, a1, a2 with a0 divided out, so a lone leading 1 passes the
    // signal through unchanged.
    const std::array<float, 5> identity{1.0f, 0.0f, 0.0f, 0.0f, 0.0f};
    struct Case
    {
        double rate;
        float frequency, gainDb, q;
    };
    // Each row has one value that makes a band pointless or impossible, with the rest valid: a
    // gain of 0.005 dB, a Q of 0 or below, a rate of 0, a frequency of 0. A failure therefore
    // points at one guard.
    for (const auto& c : {Case{48000, 1000, 0.005f, 1.0f}, Case{48000, 1000, 6.0f, 0.0f}, Case{48000, 1000, 6.0f, -1.0f},
                          Case{0, 1000, 6.0f, 1.0f}, Case{48000, 0, 6.0f, 1.0f}})
        EXPECT_EQ (makePeakingEqCoefficients (c.rate, c.frequency, c.gainDb, c.q), identity)
            << c.rate << " " << c.frequency << " " << c.gainDb << " " << c.q;

    const auto c = makePeakingEqCoefficients (48000.0, 1000.0f, 6.0f, 0.7f);
    for (float v : c)
        EXPECT_TRUE (std::isfinite (v));
    // The gain at the centre frequency is +6 dB.
    const double w = 2.0 * M_PI * 1000.0 / 48000.0;
    // This is a delay of one sample at the centre frequency, hence the negative angle; its square
    // is the delay of two.
    const std::complex<double> z = std::polar (1.0, -w);
    auto d = [&] (int i) { return (double) c[(size_t) i]; };
    const auto h = (d (0) + d (1) * z + d (2) * z * z) / (1.0 + d (3) * z + d (4) * z * z);
    EXPECT_NEAR (20.0 * std::log10 (std::abs (h)), 6.0, 0.01);
}

TEST (KeyRange, WidensToFourWhiteKeys)
{
    struct Case
    {
        int low, high, wantLow, wantHigh, white;
    };
    // The range grows until it holds four white keys: 60-61 becomes 59-64, with 59, 60, 62 and 64
    // white. At the ends it can grow one way only, so 127 reaches down to 122, and -5 to 200 is
    // cut to 0-127.
    const Case cases[] = {{60, 61, 59, 64, 4}, {0, 0, 0, 5, 4}, {127, 127, 122, 127, 4}, {48, 72, 48, 72, 15},
                          {-5, 200, 0, 127, 75}, {61, 61, 59, 64, 4}};
    for (const auto& c : cases)
    {
        const auto r = widenKeyRange (c.low, c.high);
        EXPECT_EQ (r.low, c.wantLow) << c.low << "-" << c.high;
        EXPECT_EQ (r.high, c.wantHigh) << c.low << "-" << c.high;
        EXPECT_EQ (r.whiteKeys, c.white) << c.low << "-" << c.high;
    }
}
} // namespace

#include "effects/editors/PresetFolderScan.h"
#include "effects/processors/ScaleChordMidiState.h"

namespace
{
TEST (PresetFolders, UserPresetsReplaceFactoryOnesAndInitComesFirst)
{
    const auto root = juce::File::createTempFile ("presets");
    auto make = [&] (const juce::String& path)
    {
        const auto f = root.getChildFile (path);
        f.getParentDirectory().createDirectory();
        f.replaceWithText ("{}");
    };
    make ("factory/internal-delay/Bass/Deep.json");
    make ("factory/internal-delay/Ambient.json");
    make ("factory/internal-delay/Init.json");
    make ("factory/internal-delay/notes.txt");
    make ("user/internal-delay/Bass/Deep.json");
    make ("user/internal-delay/Bass/Wide.json");
    const auto list = listInternalEffectPresetFiles ("delay", root.getChildFile ("factory"), root.getChildFile ("user"));
    juce::StringArray names;
    for (const auto& e : list)
        names.add (e.subFolder + "/" + e.name);
    EXPECT_EQ (names, juce::StringArray ({"/Init", "/Ambient", "Bass/Deep", "Bass/Wide"}));
    // Bass/Deep exists in both trees under the same name, so only its path shows which copy was
    // kept.
    EXPECT_TRUE (list[2].file.isAChildOf (root.getChildFile ("user")));
    EXPECT_TRUE (listInternalEffectPresetFiles ("delay", {}, root.getChildFile ("missing")).empty());
    root.deleteRecursively();
}

TEST (ScaleNotes, NearestNoteOfTheScale)
{
    // C major on C: 61 is as near to 60 as to 62; the lower one, found first, wins.
    EXPECT_EQ (snapToScale (61, 0, 0), 60);
    EXPECT_EQ (snapToScale (60, 0, 0), 60);
    // Both ends of the MIDI range lie in C major (127 is a G), so they must come back as they are.
    EXPECT_EQ (snapToScale (127, 0, 0), 127);
    EXPECT_EQ (snapToScale (0, 0, 0), 0);
}
} // namespace
