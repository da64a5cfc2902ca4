/*
 * Builds small HRTF files in a temporary folder and checks how HrtfDataSet reads, interpolates,
 * resamples and finds them. Tap values encode their direction and position, so a returned number
 * shows which stored response it came from. loadFromFile() replaces the contents and
 * setSampleRate() chooses the working rate, in either order; interpolate() then fills a HrirPair
 * with time-reversed taps. The remaining tests cover malformed files, the search order of folders,
 * and the availability probe, which keeps its first answer.
 */
#include "support/CapturingLogger.h"
#include "support/HrtfTestFiles.h"

#include "effects/hrtf/HrtfDataSet.h"

#include <gtest/gtest.h>

#include <limits>

using namespace VirodadTest;

namespace
{
struct HrtfData : ::testing::Test
{
    juce::TemporaryFile temp;
    juce::File folder;
    HrtfDataSet set;

    void SetUp() override
    {
        // The TemporaryFile supplies an unused name, and a folder is created under it, so tests
        // running side by side do not share files.
        folder = temp.getFile();
        folder.createDirectory();
    }
    void TearDown() override { folder.deleteRecursively(); }

    juce::File write (const juce::String& relative, const juce::MemoryBlock& bytes)
    {
        return writeHrtfFile (folder.getChildFile (relative), bytes);
    }
    // A failed ASSERT in a helper returns from the helper alone; the calling test carries on with
    // an empty set.
    void load (const juce::MemoryBlock& bytes) { ASSERT_TRUE (set.loadFromFile (write ("kemar.bin", bytes))); }
};

std::vector<float> leftOf (const HrirPair& p)
{
    // Copies exactly numTaps values, so whatever follows them in the array stays out of the
    // comparisons.
    return {p.left, p.left + p.numTaps};
}
std::vector<float> rightOf (const HrirPair& p)
{
    return {p.right, p.right + p.numTaps};
}

HrirPair lookUp (const HrtfDataSet& set, float azimuth, float elevation)
{
    HrirPair p;
    set.interpolate (azimuth, elevation, p);
    return p;
}

using Taps = std::vector<float>;
} // namespace

TEST_F (HrtfData, MeasuredDirectionsReturnTheirStoredPairTimeReversed)
{
    load (smallHrtfFile());
    EXPECT_EQ (set.getNumTaps(), 4);
    const auto p = lookUp (set, 90.0f, 0.0f);
    EXPECT_EQ (p.numTaps, 4);
    // The file stores 11, 12, 13, 14 for this direction; the last tap comes first in the result.
    EXPECT_EQ (leftOf (p), (Taps{14, 13, 12, 11}));
    EXPECT_EQ (rightOf (p), (Taps{-14, -13, -12, -11}));
    // The place after the last tap reads as zero.
    EXPECT_EQ (p.left[4], 0.0f);
    EXPECT_EQ (leftOf (lookUp (set, 0.0f, 10.0f)), (Taps{104, 103, 102, 101}));
}

TEST_F (HrtfData, BetweenDirectionsIsBilinear)
{
    load (smallHrtfFile());
    struct Case
    {
        float azimuth, elevation;
        Taps left;
    };
    // The lower ring at elevation 0 starts with 1..4 at azimuth 0 and 11..14 at 90; the upper ring
    // at 10 starts with 101..104. For elevation 0.5 the first stored tap is 0.95 x 1 + 0.05 x 101
    // = 6, which appears last because of the reversal. Elevations outside the rings take the
    // nearest ring and are not extrapolated.
    const Case cases[] = {
        {45.0f, 0.0f, {9, 8, 7, 6}},          // halfway between 0 and 90 on the lower ring
        {0.0f, 5.0f, {54, 53, 52, 51}},       // halfway between the rings
        {0.0f, 0.5f, {9, 8, 7, 6}},           // 0.95 and 0.05
        {90.0f, 10.0f, {109, 108, 107, 106}}, // the upper ring has 0 and 180 only
        {0.0f, -5.0f, {4, 3, 2, 1}},          // below the lowest ring
        {0.0f, 25.0f, {104, 103, 102, 101}},  // above the highest
    };
    for (const auto& c : cases)
    {
        const auto p = lookUp (set, c.azimuth, c.elevation);
        ASSERT_EQ (p.numTaps, 4);
        for (int j = 0; j < 4; ++j)
            EXPECT_NEAR (p.left[j], c.left[(size_t)j], 1e-4) << c.azimuth << "/" << c.elevation << " tap " << j;
    }
}

TEST_F (HrtfData, TheOtherHalfIsMirroredAndTheBackBlended)
{
    load (smallHrtfFile());
    // The files hold azimuths 0 to 180; 270 is the mirror image of 90, so the same pair comes back
    // with the ears exchanged.
    const auto left90 = lookUp (set, 270.0f, 0.0f);
    EXPECT_EQ (leftOf (left90), (Taps{-14, -13, -12, -11}));
    EXPECT_EQ (rightOf (left90), (Taps{14, 13, 12, 11}));
    // Azimuths wrap at 360 degrees: -90 and 630 both mean 270.
    EXPECT_EQ (leftOf (lookUp (set, -90.0f, 0.0f)), leftOf (left90));
    EXPECT_EQ (leftOf (lookUp (set, 630.0f, 0.0f)), leftOf (left90));

    // Directly behind is where the two mirrored halves meet. Equal ears there avoid a jump in the
    // sound as a source crosses from one side to the other.
    const auto behind = lookUp (set, 180.0f, 0.0f);
    EXPECT_EQ (leftOf (behind), rightOf (behind));

    const auto a = lookUp (set, 170.0f, 0.0f), b = lookUp (set, 190.0f, 0.0f);
    EXPECT_EQ (leftOf (b), rightOf (a));
    EXPECT_EQ (rightOf (b), leftOf (a));
}

TEST_F (HrtfData, LongResponsesKeep128TapsAndStayAligned)
{
    load (hrtfFile (48000, 200, {{0, 1}}));
    EXPECT_EQ (set.getNumTaps(), 128);
    const auto p = lookUp (set, 0.0f, 0.0f);
    // The first 128 of the 200 taps are kept and the tail is dropped; after reversal, tap 128
    // leads and tap 1 ends.
    EXPECT_EQ (p.left[0], 128.0f);
    EXPECT_EQ (p.left[127], 1.0f);
    // The step to the right channel is the file's 200 taps, not the 128 kept ones. Advancing by
    // 128 would land in the middle of the left response, whose values are positive.
    EXPECT_EQ (p.right[0], -128.0f) << "the right channel starts at its own first tap";
    EXPECT_EQ (p.right[127], -1.0f);
}

TEST_F (HrtfData, ResamplingToTheWorkingRate)
{
    load (hrtfFile (44100, 100, {{0, 2}}));
    set.setSampleRate (44100.0);
    EXPECT_EQ (set.getNumTaps(), 100);
    // A rate of 0 is ignored and the working rate stays as it was.
    set.setSampleRate (0.0);
    EXPECT_EQ (set.getWorkingSampleRate(), 44100.0);
    set.setSampleRate (48000.0);
    EXPECT_EQ (set.getNumTaps(), 109); // 100 x 48000 / 44100 = 108.8
    EXPECT_EQ (set.getWorkingSampleRate(), 48000.0);
    const auto resampled = lookUp (set, 0.0f, 0.0f);
    EXPECT_EQ (resampled.numTaps, 109);
    EXPECT_GT (resampled.left[0], 50.0f) << "the late taps (up to 100) come first";
    EXPECT_EQ (resampled.left[109], 0.0f);

    HrtfDataSet requestedFirst;
    // A rate requested before any file is loaded is remembered and applied when the load succeeds.
    requestedFirst.setSampleRate (96000.0);
    ASSERT_TRUE (requestedFirst.loadFromFile (folder.getChildFile ("kemar.bin")));
    EXPECT_EQ (requestedFirst.getNumTaps(), 128); // 217.7 limited
    EXPECT_EQ (requestedFirst.getWorkingSampleRate(), 96000.0);
    // Going back to the file's rate restores the stored taps exactly, which requires keeping the
    // original response: resampling the 109-tap version again would not give precisely 1.
    set.setSampleRate (44100.0);
    EXPECT_EQ (set.getNumTaps(), 100);
    EXPECT_EQ (lookUp (set, 0.0f, 0.0f).left[99], 1.0f);
}

TEST_F (HrtfData, MalformedFilesAreRejectedWithAReason)
{
    const auto good = smallHrtfFile();
    // Takes the first bytes of the valid file, so that it can be ended at any chosen point.
    const auto cut = [&] (size_t bytes) { return juce::MemoryBlock (good.getData(), bytes); };
    auto withTrailer = good;
    withTrailer.append ("x", 1);
    auto withNaN = good;
    const float nan = std::numeric_limits<float>::quiet_NaN();
    // The 28 bytes are five 4-byte header fields plus the first ring's elevation and azimuth
    // count. Five floats further on lies the second right-ear tap of the first pair, so the check
    // has to cover both ears.
    std::memcpy (static_cast<char*> (withNaN.getData()) + 28 + 4 * 5, &nan, 4);
    auto withInf = good;
    const float inf = std::numeric_limits<float>::infinity();
    // The very last value of the file is replaced, which shows that the scan for non-finite taps
    // reaches the end.
    std::memcpy (static_cast<char*> (withInf.getData()) + (good.getSize() - 4), &inf, 4);
    HrtfBytes huge;
    huge.text ("HRTF");
    // 2^20 taps for each of 2^30 azimuths, two ears and 4 bytes each, claim 2^53 bytes, while the
    // file ends after its 28 header bytes. In 32-bit arithmetic that product would wrap to 0 and
    // appear to fit, so the size must be computed in a wider type and compared before anything is
    // allocated.
    for (int v : {1, 48000, 1 << 20, 1, 0, 1 << 30})
        huge.int32 (v);

    struct Case
    {
        const char* name;
        juce::MemoryBlock bytes;
        const char* reason;
    };
    // Each reason is a fragment of the expected message, so a file rejected by a different check
    // than the intended one fails the test. The cut at 28 + 3 * 32 + 2 passes the three pairs of
    // the first ring, each 2 x 4 taps x 4 bytes, and ends two bytes into the next ring's header.
    const Case cases[] = {
        {"empty", {}, "shorter"},
        {"short header", cut (12), "shorter"},
        {"wrong magic",
         []
         {
             auto b = smallHrtfFile();
             static_cast<char*> (b.getData())[0] = 'X';
             return b;
         }(),
         "HRTF"},
        {"version 2", hrtfFile (48000, 4, {{0, 1}}, 2), "version"},
        {"no taps", hrtfFile (48000, 0, {{0, 1}}), "tap count"},
        {"negative taps", hrtfFile (48000, -3, {{0, 1}}), "tap count"},
        {"no rings", hrtfFile (48000, 4, {}), "ring count"},
        {"ring without azimuths", hrtfFile (48000, 4, {{0, 0}}), "azimuths"},
        {"negative azimuths", hrtfFile (48000, 4, {{0, -2}}), "azimuths"},
        {"elevations descending", hrtfFile (48000, 4, {{10, 1}, {0, 1}}), "ascending"},
        {"cut in a response", cut (good.getSize() - 6), "more bytes"},
        {"cut in a ring header", cut (28 + 3 * 32 + 2), "cut short"},
        {"counts larger than the file", huge.data, "more bytes"},
        {"trailing bytes", withTrailer, "follow"},
        {"NaN tap", withNaN, "non-finite"},
        {"infinite tap", withInf, "non-finite"},
    };
    for (const auto& c : cases)
    {
        const auto result = readHrtfData (c.bytes.getData(), c.bytes.getSize());
        EXPECT_FALSE (result.contents.has_value()) << c.name;
        EXPECT_TRUE (result.error.contains (c.reason)) << c.name << ": " << result.error;

        // A new logger for each case keeps the count to this one load: a rejected file must
        // produce exactly one line.
        CapturingLogger log;
        EXPECT_FALSE (set.loadFromFile (write ("bad.bin", c.bytes))) << c.name;
        EXPECT_FALSE (set.isLoaded());
        EXPECT_EQ (set.getNumTaps(), 0);
        EXPECT_EQ (log.linesContaining ("bad.bin not loaded: ").size(), 1) << c.name;
    }
}

TEST_F (HrtfData, AFailedLoadEmptiesALoadedSet)
{
    load (smallHrtfFile());
    EXPECT_FALSE (set.loadFromFile (write ("bad.bin", hrtfFile (48000, 4, {{0, 1}}, 2))));
    EXPECT_FALSE (set.isLoaded());
    const auto p = lookUp (set, 90.0f, 0.0f);
    // An empty set still answers a lookup, with no taps and zeros, so the caller needs no separate
    // test before using the pair.
    EXPECT_EQ (p.numTaps, 0);
    EXPECT_EQ (p.left[0], 0.0f);
}

TEST_F (HrtfData, SearchOrder)
{
    const auto common = folder.getChildFile ("share"), user = folder.getChildFile ("user");
    // Ten levels leave room for the seven ancestors that the search climbs without leaving the
    // temporary folder.
    const auto deep = folder.getChildFile ("a/b/c/d/e/f/g/h/i/j");
    deep.createDirectory();
    // The arguments are the data folders, the executable's folder and the working directory. Each
    // data folder contributes five entries, so the second one starts at index 5 and the
    // executable's folder at 10.
    const auto list = HrtfDataSet::candidateFilesFor ({{common, user}, deep, deep});
    ASSERT_GE (list.size(), 12);
    EXPECT_EQ (list[0], common.getChildFile ("Virodad/Resources/kemar.bin"));
    EXPECT_EQ (list[1], common.getChildFile ("Virodad/kemar.bin"));
    EXPECT_EQ (list[2], common.getChildFile ("Brevolunt/Resources/kemar.bin"));
    EXPECT_EQ (list[3], common.getChildFile ("Brevolunt/kemar.bin"));
    EXPECT_EQ (list[4], common.getChildFile ("kemar.bin"));
    EXPECT_EQ (list[5], user.getChildFile ("Virodad/Resources/kemar.bin"));
    EXPECT_EQ (list[10], deep.getChildFile ("Resources/kemar.bin"));
    EXPECT_EQ (list[11], deep.getChildFile ("kemar.bin"));
    // The working directory's own Resources entry equals the executable's and is not repeated.
    EXPECT_EQ (list[12], deep.getParentDirectory().getChildFile ("Resources/kemar.bin"));
    EXPECT_EQ (list.size(), 12 + 7); // the working directory and seven ancestors, one a duplicate
}

// A data set installed in the machine-wide application-data folder is found
// first; the shared-data folder of the distribution and the user's own data
// folder follow, then the program's and the working directory's.
TEST_F (HrtfData, TheProgramLooksInTheMachineWideFoldersFirst)
{
    const auto list = HrtfDataSet::candidateFiles();
    const auto machine = juce::File::getSpecialLocation (juce::File::commonApplicationDataDirectory);
    ASSERT_GE (list.size(), 12);
    EXPECT_EQ (list[0], machine.getChildFile ("Virodad/Resources/kemar.bin"));
    EXPECT_EQ (list[4], machine.getChildFile ("kemar.bin"));
    EXPECT_EQ (list[5], juce::File ("/usr/share/Virodad/Resources/kemar.bin"));
    EXPECT_EQ (list[9], juce::File ("/usr/share/kemar.bin"));
    const auto program = juce::File::getSpecialLocation (juce::File::currentExecutableFile).getParentDirectory();
    // indexOf() gives -1 for an entry that is absent, so this also fails if the program's folder
    // is not in the list at all.
    EXPECT_LT (list.indexOf (juce::File ("/usr/share/kemar.bin")), list.indexOf (program.getChildFile ("Resources/kemar.bin")));
}

TEST_F (HrtfData, CommonDataIsPreferredToTheWorkingDirectory)
{
    const auto common = folder.getChildFile ("share"), work = folder.getChildFile ("work");
    // The two files differ in sample rate, which is how the test can tell which one was loaded.
    write ("share/Virodad/Resources/kemar.bin", smallHrtfFile (32000));
    write ("work/Resources/kemar.bin", smallHrtfFile (48000));
    ASSERT_TRUE (set.ensureLoadedFrom (HrtfDataSet::candidateFilesFor ({{common}, {}, work})));
    EXPECT_EQ (set.getFileSampleRate(), 32000);
}

TEST_F (HrtfData, EnsureLoadedRetriesUntilAFileAppears)
{
    const auto file = folder.getChildFile ("kemar.bin");
    // A failed attempt is not remembered, unlike the probe's answer below, so a file added later
    // is found on the next call.
    EXPECT_FALSE (set.ensureLoadedFrom ({file}));
    write ("kemar.bin", smallHrtfFile());
    EXPECT_TRUE (set.ensureLoadedFrom ({file}));
}

TEST_F (HrtfData, TheProbeKeepsItsFirstAnswerForTheRun)
{
    const auto file = folder.getChildFile ("kemar.bin");
    struct Case
    {
        const char* what;
        juce::MemoryBlock bytes;
        bool usable;
    };
    const Case cases[] = {{"version 2", hrtfFile (48000, 4, {{0, 1}}, 2), false},
                          {"three bytes", juce::MemoryBlock ("HRT", 3), false},
                          {"a good file", smallHrtfFile(), true}};
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        write ("kemar.bin", c.bytes);
        // Each case needs its own probe, because one that has already answered would repeat that
        // answer for the next file.
        HrtfAvailabilityProbe fresh;
        EXPECT_EQ (fresh.check ({file}), c.usable);
    }

    HrtfAvailabilityProbe probe;
    write ("kemar.bin", hrtfFile (48000, 4, {{0, 1}}, 2));
    EXPECT_FALSE (probe.check ({file}));
    write ("kemar.bin", smallHrtfFile());
    EXPECT_FALSE (probe.check ({file})) << "a negative answer is kept for the run";

    // A new probe accepts the very file that the previous one still refuses, so the answer belongs
    // to the probe and not to the path.
    HrtfAvailabilityProbe found;
    EXPECT_TRUE (found.check ({file}));
    file.deleteFile();
    EXPECT_TRUE (found.check ({file})) << "a positive answer is kept too";
}
