/*
 * Checks how D-50 ROM images are decoded and loaded, using images built by the helpers in
 * D50TestFiles.h. RomFolder gives its tests a fresh folder, write fills that folder with one
 * program ROM and two PCM images, and loadDevelopmentRoms reads them back as a library. A refused
 * folder is reported by throwing Error, which loadError turns into text so that the exact message
 * can be compared.
 */
#include "D50TestFiles.h"

#include "instruments/durediv/DuRedivError.h"
#include "instruments/durediv/PcmLibrary.h"

#include <gtest/gtest.h>

#include <unistd.h>

using namespace VirodadTest;
using namespace Virodad::DURediv;

namespace
{
struct RomFolder : ::testing::Test
{
    juce::TemporaryFile temp;
    juce::File root;

    void SetUp() override
    {
        // TemporaryFile only picks an unused name and creates nothing, so the path is free to
        // become a folder.
        root = temp.getFile();
        root.createDirectory();
    }
    void TearDown() override { root.deleteRecursively(); }

    // Replaces all three files on every call, so several cases can follow one another in the same
    // folder without leftovers.
    void write (const Bytes& rom, const Bytes& a, const Bytes& b)
    {
        writeBytes (programRomFile (root), rom);
        writeBytes (pcmRomFileA (root), a);
        writeBytes (pcmRomFileB (root), b);
    }

    // Only Error is turned into text; an exception of another type escapes and fails the test.
    std::string loadError()
    {
        try
        {
            PcmLibrary::loadDevelopmentRoms (root);
        }
        catch (const Error& e)
        {
            return e.what();
        }
        return "loaded";
    }
};

// Decodes a two-byte image, high byte first. The at() call throws if the decoder produced no
// sample.
float decodeWord (std::uint8_t hi, std::uint8_t lo)
{
    const Bytes b {hi, lo};
    std::vector<float> s;
    decodePcmImage (b.data(), b.size(), s);
    return s.at (0);
}
} // namespace

TEST (D50PcmDecode, WordsAndDoubledImages)
{
    EXPECT_FLOAT_EQ (decodeWord (0x7F, 0xFF), 1.0f);
    EXPECT_FLOAT_EQ (decodeWord (0xFF, 0xFF), -1.0f);
    // Code 0 means 2^(-32767 / 2048), about 0.0000153, so the quietest word is still not zero and
    // takes its sign from the top bit.
    EXPECT_NEAR (decodeWord (0x00, 0x00), 0.0000153f, 1e-7f);
    EXPECT_NEAR (decodeWord (0x80, 0x00), -0.0000153f, 1e-7f);
    // The bit order: E bit 14 is w bit 6, E bit 0 is w bit 7.
    for (unsigned e : {0u, 1u, 2048u, 16384u, 32767u, 12345u})
    {
        // For example, e = 16384 has only bit 14 set and becomes the word 0x0040, which must
        // decode to 2^(-16383 / 2048), about 0.0039.
        const auto w = encodePcmWord (e, false);
        EXPECT_NEAR (decodeWord ((std::uint8_t)(w >> 8), (std::uint8_t)w), std::exp2 (((double)e - 32767.0) / 2048.0), 1e-6) << e;
    }

    // An image made of two equal halves must decode to the samples of one half.
    const auto half = pcmImage (1000);
    auto doubled = half;
    append (doubled, half);
    std::vector<float> a, b;
    decodePcmImage (half.data(), half.size(), a);
    decodePcmImage (doubled.data(), doubled.size(), b);
    EXPECT_EQ (a, b);
    const Bytes odd (5, 0);
    std::vector<float> c;
    EXPECT_THROW (decodePcmImage (odd.data(), odd.size(), c), Error);
}

TEST_F (RomFolder, LoadsTheGeneratedImages)
{
    write (programRom (3), pcmImage (131072), pcmImage (131072, 32.0));
    const auto library = PcmLibrary::loadDevelopmentRoms (root);
    ASSERT_NE (library, nullptr);
    EXPECT_EQ (library->samples.size(), 262144u);
    EXPECT_EQ (library->waveforms[0].number, 1);
    EXPECT_TRUE (library->waveforms[0].loops);
    EXPECT_FALSE (library->waveforms[1].loops);
    // Length code 3 gives 2048 << 3 = 16384 samples, and start code 65 gives (65 - 64) * 2048 =
    // 2048.
    EXPECT_EQ (library->waveforms[1].length, 16384u);
    EXPECT_EQ (library->waveforms[1].start, 2048u);
    // With 64 cycles in 131072 samples a cycle takes 2048 samples, so the crest falls at index
    // 512.
    EXPECT_NEAR (library->samples[131072 / 4 / 64], 1.0f, 0.01f); // the sine's first crest
}

TEST_F (RomFolder, EveryDamagedFolderHasItsMessage)
{
    const auto a = pcmImage (131072), b = pcmImage (131072, 32.0);
    auto badLength = programRom();
    badLength[0xFF00 + 5] = 0x10;
    auto badStart = programRom();
    // Start codes count from 64, so 63 is the first value below the range.
    badStart[0xFF80 + 7] = 63;
    // Length code 7 gives 2048 << 7 = 262144 samples, the whole library, so a waveform that starts
    // later than sample 0 runs past the end.
    auto beyond = programRom (7);
    auto looping = programRom();
    // 0x0B is the loop bit 0x08 plus length code 3. Waveform 3 does not loop by default, so both
    // fields change.
    looping[0xFF00 + 3] = 0x0B;
    auto special = programRom();
    // Both entries get start code 0x42 = 66, which normally means sample 4096. Index 94 must start
    // at 0 all the same, while its neighbour 93 follows the code.
    special[0xFF80 + 94] = 0x42;
    special[0xFF80 + 93] = 0x42;
    // 63.5 cycles put 31.75 in each half, so the halves differ and the image keeps all its 262144
    // samples, too many once the second image is added.
    auto differentHalves = pcmImage (262144, 63.5);

    struct Case
    {
        Bytes rom, a, b;
        std::string message;
    };
    // The second case has two faults, a short program ROM and an odd PCM image, and fixes which
    // one is reported first: the PCM image.
    const Case cases[] = {
        {programRom(), Bytes (262145, 0), b, "PCM ROM has a trailing byte"},
        {Bytes (65535, 0), Bytes (262145, 0), b, "PCM ROM has a trailing byte"},
        {Bytes (65535, 0), a, b, "D-50 program ROM must contain 65536 bytes"},
        {badLength, a, b, "D-50 program ROM contains an unsupported waveform length code"},
        {badStart, a, b, "D-50 program ROM contains an invalid waveform start code"},
        {beyond, a, b, "D-50 program ROM waveform exceeds the PCM images"},
        {programRom(), differentHalves, b, "DU Rediv PCM library must contain 262144 decoded samples"},
        {programRom(), Bytes (1000, 0), b, "DU Rediv PCM library must contain 262144 decoded samples"},
    };
    for (const auto& c : cases)
    {
        write (c.rom, c.a, c.b);
        EXPECT_EQ (loadError(), c.message) << c.message;
    }

    write (looping, a, b);
    auto library = PcmLibrary::loadDevelopmentRoms (root);
    EXPECT_TRUE (library->waveforms[3].loops);
    EXPECT_EQ (library->waveforms[3].length, 16384u);
    write (special, a, b);
    library = PcmLibrary::loadDevelopmentRoms (root);
    EXPECT_EQ (library->waveforms[94].start, 0u);
    EXPECT_EQ (library->waveforms[93].start, 4096u);
}

TEST_F (RomFolder, SizesAreCheckedBeforeAnythingIsRead)
{
    // A huge program ROM in the wrong folder is refused from its size alone.
    write (programRom(), pcmImage (131072), pcmImage (131072));
    {
        // The stream opens an existing file at its end, hence the move to 0 before truncating. The
        // inner scope closes the stream before the file is resized by path.
        juce::FileOutputStream out (programRomFile (root));
        out.setPosition (0);
        out.truncate();
    }
    auto big = programRomFile (root);
    ASSERT_EQ (::truncate (big.getFullPathName().toRawUTF8(), (off_t)8 << 30), 0); // 8 GB, sparse
    EXPECT_EQ (loadError(), "D-50 program ROM must contain 65536 bytes");
    // The program ROM is still 8 GB here, so the expected message also shows that the PCM sizes
    // are judged first.
    ASSERT_EQ (::truncate (pcmRomFileA (root).getFullPathName().toRawUTF8(), (off_t)8 << 30), 0);
    EXPECT_EQ (loadError(), "DU Rediv PCM library must contain 262144 decoded samples");
    EXPECT_THROW (readRomFile (big.getFullPathName().toStdString()), Error);

    const auto missing = root.getChildFile ("nowhere");
    try
    {
        PcmLibrary::loadDevelopmentRoms (missing);
        FAIL();
    }
    catch (const Error& e)
    {
        EXPECT_EQ (std::string (e.what()),
                   "could not open DU Rediv development ROM: " + programRomFile (missing).getFullPathName().toStdString());
    }
}

// The images' sizes are not fixed one by one: what counts is that the two
// together decode to 262144 samples.
TEST_F (RomFolder, ImagesOfUnequalSizesLoadWhenTheirSamplesAddUp)
{
    // 131074 + 131070 = 262144, so the surplus of one image makes up for the shortfall of the
    // other.
    write (programRom(), pcmImage (131074), pcmImage (131070));
    EXPECT_EQ (loadError(), "loaded");
    const auto library = PcmLibrary::loadDevelopmentRoms (root);
    EXPECT_EQ (library->samples.size(), 262144u);
    // One sample short in all is still refused.
    write (programRom(), pcmImage (131074), pcmImage (131069));
    EXPECT_EQ (loadError(), "DU Rediv PCM library must contain 262144 decoded samples");
}
