/*
 * Feeds hand-built byte messages to the tone parser and checks what comes out. The builders make a
 * single-tone message, which lands in the edit buffer, and a four-tone bulk message, which lands
 * in numbered slots; joined together they show how the parser goes on after damaged or foreign
 * bytes. The last test calls the unpacking steps beneath the parser directly: nibbles to bytes,
 * then 32 packed bytes to one tone.
 */
#include "instruments/zezarezozo/ToneSysEx.h"

#include <gtest/gtest.h>

using namespace Virodad::ZezarEzozo;

namespace
{
using Bytes = std::vector<std::uint8_t>;

// Seven header bytes, 36 values, optionally ten name codes, then the end byte: 44 or 54 bytes.
// Each value after the first equals its index, so a shifted read shows at once.
Bytes apr (bool named, int channel = 0, std::uint8_t firstValue = 1)
{
    Bytes m {0xF0, 0x41, 0x35, (std::uint8_t)channel, 0x23, 0x20, 0x01};
    for (int i = 0; i < 36; ++i)
        m.push_back (i == 0 ? firstValue : (std::uint8_t)(i % 100));
    if (named)
        for (std::uint8_t c : {7, 30, 37, 37, 40, 62, 33, 40, 43, 63}) // "Hello hor-"
            m.push_back (c);
    m.push_back (0xF7);
    return m;
}

// A bulk dump for four slots from `first`; packed tone k has vcaLevel 10 + k and a name of 'A's.
Bytes bulk (int first)
{
    // Four tones of 32 bytes each; bytes left at zero also spell the names.
    Bytes packed (128, 0);
    for (int k = 0; k < 4; ++k)
    {
        packed[(size_t)(k * 32 + 11)] = (std::uint8_t)(10 + k);
        packed[(size_t)(k * 32 + 2)] = 0x0F; // bender range 15
        packed[(size_t)(k * 32 + 30)] = 0x80; // bit 7 ignored
    }
    Bytes m {0xF0, 0x41, 0x37, 0x00, 0x23, 0x20, 0x01, 0x00, (std::uint8_t)first};
    for (auto b : packed)
    {
        // Low nibble first, as unpackNibbles expects, so 128 bytes become 256 and every data byte
        // stays below 0x80.
        m.push_back (b & 0x0F);
        m.push_back (b >> 4);
    }
    m.push_back (0xF7);
    return m;
}

Bytes join (std::initializer_list<Bytes> parts)
{
    Bytes all;
    for (const auto& p : parts)
        all.insert (all.end(), p.begin(), p.end());
    return all;
}
} // namespace

TEST (AlphaJunoTone, MessagesAndTheirEdgeCases)
{
    auto r = parseToneSysEx (nullptr, 0);
    EXPECT_EQ (r.error, "empty data");
    const Bytes foreign {0xF0, 0x43, 0x10, 0x00, 0x01, 0x02, 0x03, 0xF7};
    r = parseToneSysEx (foreign.data(), foreign.size());
    EXPECT_EQ (r.error, "no Alpha Juno tone data (APR tone or tone bulk dump) found");

    auto unnamed = apr (false);
    r = parseToneSysEx (unnamed.data(), unnamed.size());
    ASSERT_TRUE (r.hasEditBuffer);
    EXPECT_EQ (r.editBuffer.name, "");
    EXPECT_EQ (r.editBuffer.values[0], 1);
    EXPECT_EQ (r.editBuffer.values[35], 35);
    EXPECT_TRUE (r.error.empty());

    auto named = apr (true);
    r = parseToneSysEx (named.data(), named.size());
    EXPECT_EQ (r.editBuffer.name, "Hello hor-");

    auto wrongLength = apr (false);
    // 37 bytes between header and end fit neither the 36 of an unnamed tone nor the 46 of a named
    // one.
    wrongLength.insert (wrongLength.end() - 1, 0x00);
    r = parseToneSysEx (wrongLength.data(), wrongLength.size());
    EXPECT_FALSE (r.hasEditBuffer);

    // A high byte inside a message skips only that message.
    auto high = apr (false, 0, 0x00);
    // Index 10 is the fourth value, after seven header bytes. The two loose bytes joined in behind
    // this message must be passed over as well.
    high[10] = 0x90;
    const auto both = join ({high, {0x00, 0x12}, named});
    r = parseToneSysEx (both.data(), both.size());
    EXPECT_EQ (r.editBuffer.name, "Hello hor-");

    // Slots 126 to 129 are asked for but the last is 127, so the final two tones are dropped.
    // Slots the dump does not fill hold the dashed placeholder name.
    const auto tail = bulk (126);
    r = parseToneSysEx (tail.data(), tail.size());
    ASSERT_EQ (r.tones.size(), 128u);
    EXPECT_EQ (r.tones[0].name, "----------");
    EXPECT_EQ (r.tones[126].values[22], 10);
    EXPECT_EQ (r.tones[127].values[22], 11);
    EXPECT_EQ (r.tones[127].values[35], 15);
    EXPECT_EQ (r.tones[127].values[34], 0); // bit 7 of byte 30 does not reach the chorus rate
    EXPECT_EQ (r.tones[127].name, "AAAAAAAAAA");

    // Slots 4 to 7 are filled, so the list ends at eight entries with placeholders before them.
    // The message cut off at the end must not undo the edit buffer read before it.
    const auto middle = bulk (4);
    auto truncated = named;
    truncated.pop_back();
    const auto mixed = join ({middle, named, truncated});
    r = parseToneSysEx (mixed.data(), mixed.size());
    ASSERT_EQ (r.tones.size(), 8u);
    EXPECT_EQ (r.tones[3].name, "----------");
    EXPECT_EQ (r.tones[4].values[22], 10);
    EXPECT_TRUE (r.hasEditBuffer);
}

TEST (AlphaJunoTone, PackingAndSlotNames)
{
    const Bytes pairs {0x0F, 0x07, 0x01, 0x0A, 0x05};
    // 0x0F then 0x07 make 0x7F, 0x01 then 0x0A make 0xA1, and the unpaired fifth byte is dropped.
    EXPECT_EQ (unpackNibbles (pairs.data(), pairs.size()), (Bytes {0x7F, 0xA1}));
    Tone tone;
    tone.name = "keep";
    Bytes packed (31, 0);
    // One byte short is refused, and the caller's tone must stay as it was.
    EXPECT_FALSE (decodePackedTone (packed.data(), packed.size(), tone));
    EXPECT_EQ (tone.name, "keep");
    packed.assign (32, 0);
    // Two values share this byte: the high nibble 15 gives 15 x 8 = 120, the low nibble 3 gives 3
    // x 8 = 24.
    packed[0] = 0xF3;
    packed[5] = 0x80;
    packed[6] = 0x80;
    packed[27] = 0xC0;
    packed[30] = 0x40;
    ASSERT_TRUE (decodePackedTone (packed.data(), packed.size(), tone));
    EXPECT_EQ (tone.values[13], 120); // dcoAfterMod x8
    EXPECT_EQ (tone.values[20], 24);  // vcfKeyFollow x8
    EXPECT_EQ (tone.values[0], 3);    // dcoEnvMode from two bits
    EXPECT_EQ (tone.values[34], 3 | 64);
    EXPECT_EQ (tone.name.size(), 10u);

    // 64 slots to a letter, then groups of eight, both digits counted from 1: slot 63 is group 8,
    // place 8 of a, and slot 64 starts b.
    const std::pair<int, const char*> names[] = {{0, "a11"}, {7, "a18"}, {8, "a21"}, {63, "a88"}, {64, "b11"}, {127, "b88"}};
    for (const auto& [index, name] : names)
        EXPECT_EQ (toneSlotName (index), name);
    EXPECT_STREQ (toneValueKeys[22], "vcaLevel");
}
