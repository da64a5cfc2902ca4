/*
 * Builds D-50 SysEx files in memory, damages or varies them one way at a time, and checks the
 * importer's message or the patch it decodes. Bytes pass through three steps that are also tested
 * alone: messages are parsed and checksummed, their data is laid into one memory image by address,
 * and the image is read as a single patch or a bank. The helpers take an address or chunk size, so
 * the same patch can arrive whole or in pieces.
 */
#include "D50TestFiles.h"

#include "instruments/durediv/D50Patch.h"
#include "instruments/durediv/DuRedivError.h"

#include <gtest/gtest.h>

using namespace VirodadTest;
using namespace Virodad::DURediv;

namespace
{
// Turns the outcome into text, so a damaged file that is taken by mistake shows up as "accepted"
// against the expected message. Exceptions of other types pass through and fail the test.
std::string importError (const Bytes& bytes)
{
    try
    {
        importPatches (bytes.data(), bytes.size());
    }
    catch (const Error& e)
    {
        return e.what();
    }
    return "accepted";
}
} // namespace

TEST (D50PatchImport, EveryDamagedFileHasItsMessage)
{
    const auto good = dt1 (0, {1});
    auto withStray = good;
    withStray.push_back (0x00);
    append (withStray, good);
    // Everything but the closing 0xF7.
    const Bytes unterminated (good.begin(), good.begin() + (long)good.size() - 1);
    auto notD50 = good;
    notD50[3] = 0x16;
    auto notDt1 = good;
    notDt1[4] = 0x11;
    auto highBit = patchFile (makePatch());
    // Five header and three address bytes come first, so index 9 is the second data byte.
    highBit[9] = 0x80;
    // Together the two messages cover all 448 bytes, so the differing device IDs are the only
    // fault.
    auto mixed = dt1 (0, Bytes (64, 0), 0);
    append (mixed, dt1 (64, Bytes (384, 0), 1));
    auto conflicting = patchFile (makePatch());
    append (conflicting, dt1 (384, {5}));
    // Covers 0..63 and 128..447, leaving bytes 64..127 unwritten.
    Bytes gap = dt1 (0, Bytes (64, 0));
    append (gap, dt1 (128, Bytes (320, 0)));
    // Name codes end at 63.
    auto badName = makePatch ({1, 64});
    // Structures are stored from 0, and 6 is the highest accepted, read as structure 7.
    auto badStructure = makePatch ({1}, 7);
    auto badMute = makePatch();
    // The tone's common block starts at 320 for the lower tone and at 128 for the upper. The mute
    // mask has one bit for each of two partials, so 3 is its largest value.
    badMute[320 + 46] = 4;
    auto badEq = makePatch();
    badEq[128 + 39] = 22;
    auto badToneName = makePatch();
    badToneName[320 + 3] = 70;

    const std::pair<Bytes, const char*> cases[] = {
        {{}, "D-50 SysEx file is empty"},
        {{0x41}, "stray byte outside a D-50 SysEx message"},
        {withStray, "stray byte outside a D-50 SysEx message"},
        {unterminated, "unterminated D-50 SysEx message"},
        {{0xF0, 0x41, 0x00, 0x14, 0x12, 0x00, 0x00, 0x00, 0xF7}, "D-50 DT1 message is too short"},
        {notD50, "SysEx message is not Roland D-50/D-550 DT1 data"},
        {notDt1, "SysEx message is not Roland D-50/D-550 DT1 data"},
        {highBit, "D-50 DT1 message contains non-7-bit data"},
        {dt1 (0, {1}, 16), "D-50 device ID is outside 0..15"},
        {mixed, "D-50 SysEx file mixes device IDs"},
        {dt1 (0, {1}, 0, 1), "D-50 DT1 checksum mismatch"},
        {{0xF0, 0x41, 0x00, 0x14, 0x12, 0x00, 0x00, 0x00, 0x00, 0xF7}, "D-50 SysEx memory image is empty"},
        {conflicting, "D-50 SysEx contains conflicting memory writes"},
        {gap, "D-50 SysEx memory image contains gaps"},
        {patchFile (Bytes (447, 0)), "input must contain one temporary patch or a standard 64-patch bank"},
        {patchFile (makePatch(), 64, 1), "input must contain one temporary patch or a standard 64-patch bank"},
        {patchFile (bankImage (34687), 256, 32768), "input must contain one temporary patch or a standard 64-patch bank"},
        {patchFile (badName), "D-50 name contains an invalid character code"},
        {patchFile (badStructure), "D-50 patch uses an undocumented tone structure"},
        {patchFile (badMute), "D-50 patch has an invalid Partial Mute mask"},
        {patchFile (badEq), "D-50 patch has an invalid tone EQ parameter"},
        {patchFile (badToneName), "D-50 name contains an invalid character code"},
    };
    for (const auto& [bytes, message] : cases)
        EXPECT_EQ (importError (bytes), message) << message;

    EXPECT_THROW (buildMemoryImage ({}), Error);
    Dt1Message far;
    // Adding 32 to this address wraps a 32-bit sum round to 0x10, which would pass a plain
    // upper-limit test. The message has no data set, so the range must be refused before anything
    // is copied.
    far.address = 0xFFFFFFF0u;
    far.length = 32;
    try
    {
        buildMemoryImage ({far});
        FAIL();
    }
    catch (const Error& e)
    {
        EXPECT_STREQ (e.what(), "D-50 memory write exceeds the supported address range");
    }
}

TEST (D50PatchImport, TheDocumentedMessageAndItsChecksum)
{
    // The checksum makes address, data and checksum add up to a multiple of 128: here 1 + 0x7F =
    // 128.
    const Bytes m {0xF0, 0x41, 0x00, 0x14, 0x12, 0x00, 0x00, 0x00, 0x01, 0x7F, 0xF7};
    const auto messages = parseDt1Messages (m.data(), m.size());
    ASSERT_EQ (messages.size(), 1u);
    EXPECT_EQ (messages[0].deviceId, 0);
    EXPECT_EQ (messages[0].address, 0u);
    ASSERT_EQ (messages[0].length, 1u);
    EXPECT_EQ (messages[0].data[0], 1);
    auto wrong = m;
    wrong[9] = 0;
    EXPECT_EQ (importError (wrong), "D-50 DT1 checksum mismatch");
    // Addresses travel as three 7-bit groups: 0x12345 goes out as 0x04 0x46 0x45. A message
    // without data is ten bytes long and still parses.
    EXPECT_EQ (parseDt1Messages (dt1 (0x12345, {}).data(), 10).front().address, 0x12345u);
}

TEST (D50PatchImport, TemporaryPatchInAnyChunkingAndABank)
{
    auto patch = makePatch ({1, 2, 0, 0, 3, 0, 0}, 4, 6);
    patch[384 + 18] = 2;  // split
    // Several fields are stored with an offset: split 24 + 36 is key 60, shift 30 - 24 is +6, fine
    // tune 40 - 50 is -10 and bend range 0 - 12 is -12.
    patch[384 + 19] = 24; // C3
    patch[384 + 22] = 30;
    patch[384 + 25] = 40;
    patch[384 + 27] = 0;
    patch[384 + 40] = 1;
    patch[384 + 41] = 0;
    // Bit 0 switches partial 1 and bit 1 partial 2, so 2 leaves only the second sounding.
    patch[128 + 46] = 2;
    patch[6] = 0;        // upper P1 square
    patch[64 + 7] = 4;   // upper P2 PCM wave 5
    // Seven messages, one message, and 64 messages of seven bytes must all give the same patch.
    for (size_t chunk : {64u, 448u, 7u})
    {
        const auto file = patchFile (patch, chunk);
        const auto result = importPatches (file.data(), file.size());
        ASSERT_EQ (result.patches.size(), 1u) << chunk;
        EXPECT_FALSE (result.isBank);
        const auto& p = result.patches[0];
        // Blanks inside the name stay; only those at the end are cut.
        EXPECT_EQ (p.name, "AB  C");
        EXPECT_EQ (p.keyMode, 2);
        EXPECT_EQ (p.splitPoint, 60);
        EXPECT_EQ (p.upperKeyShift, 6);
        EXPECT_EQ (p.lowerFineTune, -10);
        EXPECT_EQ (p.afterBendRange, -12);
        EXPECT_TRUE (p.chaseOn);
        EXPECT_FALSE (p.portamentoOn);
        EXPECT_EQ (p.upper.structure, 5);
        EXPECT_TRUE (p.upper.ringModulation);
        EXPECT_FALSE (p.upper.partial1IsPcm);
        EXPECT_TRUE (p.upper.partial2IsPcm);
        EXPECT_FALSE (p.upper.partial1On);
        EXPECT_TRUE (p.upper.partial2On);
        EXPECT_EQ (p.lower.structure, 7);
        EXPECT_TRUE (p.lower.partial1IsPcm && p.lower.partial2IsPcm && p.lower.ringModulation);
        EXPECT_EQ (p.upper.partial2[7], 4);
        EXPECT_TRUE (std::equal (p.raw.begin(), p.raw.end(), patch.begin()));
    }

    // Same value written twice is fine.
    auto twice = patchFile (patch);
    append (twice, dt1 (384, {1}));
    EXPECT_EQ (importPatches (twice.data(), twice.size()).patches.size(), 1u);

    // Chunks of 100 do not divide the 448-byte patches, so messages straddle patch borders.
    const auto bank = patchFile (bankImage(), 100, 32768);
    const auto result = importPatches (bank.data(), bank.size());
    EXPECT_TRUE (result.isBank);
    ASSERT_EQ (result.patches.size(), 64u);
    EXPECT_EQ (result.patches[0].name, "A");
    EXPECT_EQ (result.patches[25].name, "Z");
    EXPECT_EQ (result.patches[26].name, "a");
    EXPECT_EQ (result.patches[62].name, "-");

    auto device5 = patchFile (makePatch());
    // 0xF0 cannot occur in 7-bit data, so each hit is a message start with the device ID two bytes
    // on. The checksum covers only address and data, so it stays right.
    for (size_t i = 0; i < device5.size(); ++i)
        if (device5[i] == 0xF0)
            device5[i + 2] = 5;
    EXPECT_EQ (importPatches (device5.data(), device5.size()).deviceId, 5);
}

TEST (D50PatchImport, NamesAndBalances)
{
    // The leading blank is kept and the trailing ones dropped. Digits run from 1 at code 53 to 9
    // at 61, with 0 after them at 62.
    const Bytes codes {0, 1, 0, 53, 61, 62, 63, 0, 0};
    EXPECT_EQ (decodeName (codes.data(), codes.size()), " A 190-");
    Patch p;
    // Values are held to 0..100 and written to each copy: the field, the raw patch bytes and, for
    // the two tones, their common block. Raw 175 is 128 + 47 and 367 is 320 + 47.
    p.setBalances (150, -3, 40);
    EXPECT_EQ (p.toneBalance, 100);
    EXPECT_EQ (p.upper.partialBalance, 0);
    EXPECT_EQ (p.lower.partialBalance, 40);
    EXPECT_EQ (p.raw[417], 100);
    EXPECT_EQ (p.raw[175], 0);
    EXPECT_EQ (p.raw[367], 40);
    EXPECT_EQ (p.upper.common[47], 0);
    EXPECT_EQ (p.lower.common[47], 40);
    PatchTone t;
    t.common[42] = 3;
    t.common[45] = 9;
    EXPECT_EQ (t.chorus().type, 3);
    EXPECT_EQ (t.chorus().balance, 9);
}
