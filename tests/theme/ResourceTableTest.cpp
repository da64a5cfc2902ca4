/*
 * Checks the embedded resource table against rules written out a second time here, so that a
 * mistake in the generated code is not repeated in its test. Identifiers lead to bytes and sizes
 * through a hashed look-up, and back to file names through a scan. Two text lists, read from the
 * folder named by VIRODAD_RESOURCE_LISTS, give the full order and the files this build lacks. The
 * last test takes one entry all the way through a decoder.
 */
#include "Common/Mp3AudioFormat.h"
#include "resources/BinaryData.h"

#include <juce_core/juce_core.h>

#include <gtest/gtest.h>

#include <set>

namespace
{
// The look-up hash, written out independently of the generated switch.
juce::uint32 hashOf (const char* s)
{
    // Multiplies by 31 and adds each character, wrapping at 32 bits: "ab" gives 97 * 31 + 98 =
    // 3105. The cast through signed char fixes the result for bytes above 127, since plain char is
    // signed on some platforms and unsigned on others.
    juce::uint32 h = 0;
    for (; *s != 0; ++s)
        h = h * 31u + (juce::uint32) (int)(signed char)*s;
    return h;
}

// Derives the identifier from a file name: "eq-curve-n.png" becomes "eqcurven_png", because
// characters other than letters, digits, underscores, spaces and dots are left out.
juce::String identifierFor (const juce::String& fileName)
{
    juce::String out;
    for (auto c : fileName)
    {
        if (c == ' ' || c == '.')
            out << '_';
        else if (juce::CharacterFunctions::isLetterOrDigit (c) || c == '_')
            out << juce::String::charToString (c);
    }
    return out;
}

TEST (ResourceTable, KnownIdentifiersAndMisses)
{
    // Starts at -1 so that a 0 after a miss can only have been written by the look-up.
    int size = -1;
    const auto* play = BinaryData::getBinaryResource ("play_png", size);
    ASSERT_NE (play, nullptr);
    EXPECT_EQ (size, BinaryData::play_pngSize);
    // The first byte of a PNG signature is not a letter, so the comparison starts at the second.
    EXPECT_EQ (juce::String (play, 4).substring (1), "PNG");

    for (const char* miss : {"play.png", "Play_png", "", "no_such_resource"})
    {
        size = -1;
        EXPECT_EQ (BinaryData::getBinaryResource (miss, size), nullptr) << miss;
        EXPECT_EQ (size, 0) << miss;
    }
    size = -1;
    EXPECT_EQ (BinaryData::getBinaryResource (nullptr, size), nullptr);
    EXPECT_EQ (size, 0);
}

TEST (ResourceTable, EveryEntryIsFoundByItsIdentifierAndFollowsTheRule)
{
    ASSERT_GT (BinaryData::namedResourceListSize, 0);
    std::set<juce::uint32> hashes;
    for (int i = 0; i < BinaryData::namedResourceListSize; ++i)
    {
        const auto* id = BinaryData::namedResourceList[i];
        const auto* file = BinaryData::originalFilenames[i];
        // insert reports false for a value already in the set. Two identifiers with one hash could
        // not each have their own case in a switch.
        EXPECT_TRUE (hashes.insert (hashOf (id)).second) << id;
        EXPECT_EQ (identifierFor (file), juce::String (id));
        EXPECT_STREQ (BinaryData::getBinaryResourceOriginalFilename (id), file);

        int size = 0;
        EXPECT_NE (BinaryData::getBinaryResource (id, size), nullptr) << id;
        EXPECT_GT (size, 0) << id;
    }
    EXPECT_EQ (BinaryData::namedResourceList[0], juce::String ("License_txt"));
}

TEST (ResourceTable, FileNameScanIsExactAndCaseSensitive)
{
    EXPECT_STREQ (BinaryData::getBinaryResourceOriginalFilename ("eqcurven_png"), "eq-curve-n.png");
    EXPECT_STREQ (BinaryData::getBinaryResourceOriginalFilename ("FiraSansRegular_ttf"), "FiraSans-Regular.ttf");
    EXPECT_EQ (BinaryData::getBinaryResourceOriginalFilename ("EQCURVEN_PNG"), nullptr);
    EXPECT_EQ (BinaryData::getBinaryResourceOriginalFilename ("eq-curve-n.png"), nullptr);
    EXPECT_EQ (BinaryData::getBinaryResourceOriginalFilename ("eqcurve"), nullptr); // a prefix is no match
    EXPECT_EQ (BinaryData::getBinaryResourceOriginalFilename (nullptr), nullptr);
}

TEST (ResourceTable, NamedBlocksAreTheLookedUpBytes)
{
    int size = 0;
    // Both sides are char pointers, so this compares addresses: the look-up returns the named
    // block itself, not a copy.
    EXPECT_EQ (BinaryData::getBinaryResource ("License_txt", size), BinaryData::License_txt);
    EXPECT_EQ (size, BinaryData::License_txtSize);
    EXPECT_TRUE (juce::String::fromUTF8 (BinaryData::License_txt, BinaryData::License_txtSize).startsWith ("VIRODAD"));

    // The vinyl loop is read without the look-up, as a WAV.
    juce::MemoryInputStream wav (BinaryData::vinyl_artifacts_wav, (size_t)BinaryData::vinyl_artifacts_wavSize, false);
    char riff[4] = {};
    wav.read (riff, 4);
    EXPECT_EQ (juce::String (riff, 4), "RIFF");
}
} // namespace

#include <juce_audio_formats/juce_audio_formats.h>

namespace
{
// Blank lines are dropped so that a newline at the end of the file does not count as an entry. A
// missing file reads as empty text and gives an empty list, which the size check in the test below
// catches.
juce::StringArray linesOf (const char* name)
{
    juce::StringArray lines;
    lines.addLines (juce::File (VIRODAD_RESOURCE_LISTS).getChildFile (name).loadFileAsString());
    lines.removeEmptyStrings();
    return lines;
}

// The entries built here keep the table's order; with the ones this build
// leaves out they name every kept file exactly once.
TEST (ResourceTable, PresentEntriesKeepTheTableOrderAndWithTheAbsentOnesNameAllKeptFiles)
{
    const auto table = linesOf ("table.txt");
    const auto absent = linesOf ("absent.txt");
    ASSERT_EQ (table.size(), 160);
    int at = 0;
    for (int i = 0; i < BinaryData::namedResourceListSize; ++i)
    {
        const juce::String file (BinaryData::originalFilenames[i]);
        // The search starts just after the previous match. A name that is out of order or listed
        // twice is therefore not found again, and the -1 fails the check that follows.
        const int found = table.indexOf (file, false, at);
        ASSERT_GE (found, at) << file << " is out of table order";
        at = found + 1;
        EXPECT_FALSE (absent.contains (file)) << file;
    }
    // Each built entry was found at its own place and is not in the absent list, so matching
    // counts mean that nothing is left over. With 3 names absent, 157 must be built in.
    EXPECT_EQ (BinaryData::namedResourceListSize + absent.size(), table.size());
    for (const auto& name : absent)
        EXPECT_TRUE (table.contains (name)) << name;
}

TEST (ResourceTable, TheTestMp3DecodesAsAStereoTone)
{
    int size = 0;
    const auto* data = BinaryData::getBinaryResource ("test1_mp3", size);
    ASSERT_NE (data, nullptr) << "lame made no test1.mp3";
    EXPECT_EQ (size, BinaryData::test1_mp3Size);
    EXPECT_STREQ (BinaryData::getBinaryResourceOriginalFilename ("test1_mp3"), "test1.mp3");
    Virodad::Mp3AudioFormat mp3;
    std::unique_ptr<juce::AudioFormatReader> reader (
        mp3.createReaderFor (new juce::MemoryInputStream (data, (size_t)size, false), true));
    // The reader now owns the memory stream; the true passed above makes createReaderFor delete
    // the stream if it cannot open it.
    ASSERT_NE (reader, nullptr);
    EXPECT_EQ (reader->numChannels, 2u);
    EXPECT_GT ((double)reader->lengthInSamples / reader->sampleRate, 1.9);
}
} // namespace
