/*
 * Turns raw SysEx bytes into tones. parseToneSysEx walks the buffer from one F0 to its F7 and
 * accepts two kinds of message: a single tone, which becomes the edit buffer, and a bulk block of
 * four tones, which passes through unpackNibbles and decodePackedTone into numbered slots. Both
 * kinds end up as the same 36 values in the order of Index. The functions share no changing state,
 * so they can be called in any order.
 */
#include "instruments/zezarezozo/ToneSysEx.h"

#include <algorithm>

namespace Virodad::ZezarEzozo
{
namespace
{
// Exactly 64 characters, so an index masked with 0x3F always lands inside: 0 is A, 26 is a, 62 is
// the space and 63 the dash.
constexpr const char* toneCharacters = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789 -";

// The order must stay equal to toneValueKeys and to the value bytes of a single-tone message,
// which are copied by position. The engine also reads chorusOn as 10 and benderRange as 35.
enum Index
{
    dcoEnvMode, vcfEnvMode, vcaEnvMode, pulseWave, sawWave, subWave, dcoRange, dcoSubLevel, dcoNoiseLevel, hpfCutoff,
    chorusOn, dcoLfoMod, dcoEnvMod, dcoAfterMod, pwmDepth, pwmRate, cutoff, resonance, vcfLfoMod, vcfEnvMod,
    vcfKeyFollow, vcfAfterMod, vcaLevel, vcaAfterMod, lfoRate, lfoDelay, envT1, envL1, envT2, envL2, envT3, envL3,
    envT4, envKeyFollow, chorusRate, benderRange
};

int bit (std::uint8_t b, int n) { return (b >> n) & 1; }
} // namespace

const char* const toneValueKeys[36] = {
    "dcoEnvMode", "vcfEnvMode", "vcaEnvMode", "pulseWave", "sawWave", "subWave", "dcoRange", "dcoSubLevel",
    "dcoNoiseLevel", "hpfCutoff", "chorusOn", "dcoLfoMod", "dcoEnvMod", "dcoAfterMod", "pwmDepth", "pwmRate",
    "cutoff", "resonance", "vcfLfoMod", "vcfEnvMod", "vcfKeyFollow", "vcfAfterMod", "vcaLevel", "vcaAfterMod",
    "lfoRate", "lfoDelay", "envT1", "envL1", "envT2", "envL2", "envT3", "envL3", "envT4", "envKeyFollow",
    "chorusRate", "benderRange"};

std::vector<std::uint8_t> unpackNibbles (const std::uint8_t* data, std::size_t size)
{
    std::vector<std::uint8_t> out;
    if (data == nullptr)
        return out;
    out.reserve (size / 2);
    // The low nibble comes first: 0x05 followed by 0x03 gives 0x35. An odd last byte is dropped.
    for (std::size_t i = 0; i + 1 < size; i += 2)
        out.push_back ((std::uint8_t)((data[i] & 0x0F) | ((data[i + 1] & 0x0F) << 4)));
    return out;
}

bool decodePackedTone (const std::uint8_t* p, std::size_t size, Tone& tone)
{
    // A refusal leaves the caller's tone untouched.
    if (p == nullptr || size != 32)
        return false;
    // The reset is needed because the name below is appended to, not assigned.
    tone = Tone {};
    auto& v = tone.values;
    // Four-bit values are stretched by 8 to the scale of the 7-bit ones, so they move in steps of
    // 8 and end at 120.
    v[dcoAfterMod] = (std::uint8_t)((p[0] >> 4) * 8);
    v[vcfKeyFollow] = (std::uint8_t)((p[0] & 0x0F) * 8);
    v[vcfAfterMod] = (std::uint8_t)((p[1] >> 4) * 8);
    v[vcaAfterMod] = (std::uint8_t)((p[1] & 0x0F) * 8);
    v[envKeyFollow] = (std::uint8_t)((p[2] >> 4) * 8);
    // Stays unscaled at 0 to 15; the engine limits it to 12 when it loads the tone.
    v[benderRange] = (std::uint8_t)(p[2] & 0x0F);
    v[dcoLfoMod] = p[3] & 0x7F;
    v[chorusOn] = (std::uint8_t)bit (p[4], 7);
    v[dcoEnvMod] = p[4] & 0x7F;
    // The top bits of neighbouring bytes join into one switch, the earlier byte giving the higher
    // bit: 1 in p[5] and 0 in p[6] make 2. The low seven bits of the same bytes hold unrelated
    // values.
    v[dcoEnvMode] = (std::uint8_t)(bit (p[5], 7) << 1 | bit (p[6], 7));
    v[pwmDepth] = p[5] & 0x7F;
    v[pwmRate] = p[6] & 0x7F;
    v[vcfEnvMode] = (std::uint8_t)(bit (p[7], 7) << 1 | bit (p[8], 7));
    v[cutoff] = p[7] & 0x7F;
    v[resonance] = p[8] & 0x7F;
    v[vcaEnvMode] = (std::uint8_t)(bit (p[9], 7) << 1 | bit (p[10], 7));
    v[vcfEnvMod] = p[9] & 0x7F;
    v[vcfLfoMod] = p[10] & 0x7F;
    v[subWave] = (std::uint8_t)(bit (p[11], 7) << 2 | bit (p[12], 7) << 1 | bit (p[13], 7));
    v[vcaLevel] = p[11] & 0x7F;
    v[lfoRate] = p[12] & 0x7F;
    v[lfoDelay] = p[13] & 0x7F;
    v[sawWave] = (std::uint8_t)(bit (p[14], 7) << 2 | bit (p[15], 7) << 1 | bit (p[16], 7));
    v[envT1] = p[14] & 0x7F;
    v[envL1] = p[15] & 0x7F;
    v[envT2] = p[16] & 0x7F;
    v[pulseWave] = (std::uint8_t)(bit (p[17], 7) << 1 | bit (p[18], 7));
    v[envL2] = p[17] & 0x7F;
    v[envT3] = p[18] & 0x7F;
    v[hpfCutoff] = (std::uint8_t)(bit (p[19], 7) << 1 | bit (p[20], 7));
    v[envL3] = p[19] & 0x7F;
    v[envT4] = p[20] & 0x7F;
    v[dcoRange] = (std::uint8_t)(bit (p[21], 7) << 1 | bit (p[22], 7));
    v[dcoSubLevel] = (std::uint8_t)(bit (p[23], 7) << 1 | bit (p[24], 7));
    v[dcoNoiseLevel] = (std::uint8_t)(bit (p[25], 7) << 1 | bit (p[26], 7));
    // Seven bits collected from four bytes, lowest first. With 0x40, 0x80, 0xC0 and 0x40 in p[27]
    // to p[30] the sum is 1 + 8 + 48 + 64 = 121.
    v[chorusRate] = (std::uint8_t)((p[27] >> 6) | ((p[28] >> 6) << 2) | ((p[29] >> 6) << 4) | (bit (p[30], 6) << 6));
    // The name shares these ten bytes with the switches above, so the mask must strip their upper
    // two bits.
    for (int i = 21; i <= 30; ++i)
        tone.name += toneCharacters[p[i] & 0x3F];
    return true;
}

std::string toneSlotName (int index)
{
    // Two groups of eight banks of eight: 0 is a11, 70 is b17 and 127 is b88. Indexes outside are
    // pulled to the nearest end.
    index = std::clamp (index, 0, 127);
    std::string name (1, index < 64 ? 'a' : 'b');
    name += (char)('1' + (index / 8) % 8);
    name += (char)('1' + index % 8);
    return name;
}

ToneParseResult parseToneSysEx (const std::uint8_t* data, std::size_t size)
{
    ToneParseResult result;
    if (data == nullptr || size == 0)
    {
        result.error = "empty data";
        return result;
    }
    std::vector<Tone> slots (128);
    std::vector<bool> filled (128, false);
    int highest = -1;

    std::size_t at = 0;
    while (at < size)
    {
        if (data[at] != 0xF0)
        {
            ++at;
            continue;
        }
        std::size_t end = at + 1;
        bool high = false;
        while (end < size && data[end] != 0xF7)
        {
            if (data[end] >= 0x80)
                high = true;
            ++end;
        }
        if (end >= size)
            break; // no F7: what was read so far stands
        const std::size_t length = end - at - 1;
        const auto* m = data + at + 1; // the bytes between F0 and F7
        // The length test comes before the reads of m[2] and m[3], which a shorter message would
        // not have. A data byte of 0x80 or more rejects the whole message.
        if (!high && length >= 6 && m[0] == 0x41 && m[2] <= 0x0F && m[3] == 0x23)
        {
            // 42 bytes are 6 of header and 36 values; 52 add a name of ten characters.
            if (m[1] == 0x35 && m[4] == 0x20 && (length == 42 || length == 52))
            {
                Tone tone;
                for (int i = 0; i < 36; ++i)
                    tone.values[(size_t)i] = m[6 + i] & 0x7F;
                if (length == 52)
                    for (int i = 0; i < 10; ++i)
                        tone.name += toneCharacters[m[42 + i] & 0x3F];
                // A later single tone replaces an earlier one.
                result.editBuffer = tone;
                result.hasEditBuffer = true;
            }
            else if (m[1] == 0x37 && m[4] == 0x20 && length == 264)
            {
                // 264 bytes are 8 of header and 256 nibbles, which unpack to four tones of 32
                // bytes. A block that starts at 126 fills two slots and drops the rest.
                const int first = m[7] & 0x7F;
                const auto unpacked = unpackNibbles (m + 8, 256);
                for (int k = 0; k < 4 && first + k <= 127; ++k)
                {
                    decodePackedTone (unpacked.data() + k * 32, 32, slots[(size_t)(first + k)]);
                    filled[(size_t)(first + k)] = true;
                    highest = std::max (highest, first + k);
                }
            }
        }
        at = end + 1;
    }

    // Gaps are filled so that the position in the list equals the slot number.
    for (int s = 0; s <= highest; ++s)
    {
        if (filled[(size_t)s])
            result.tones.push_back (slots[(size_t)s]);
        else
        {
            Tone placeholder;
            placeholder.name = "----------";
            result.tones.push_back (placeholder);
        }
    }
    if (!result.hasEditBuffer && result.tones.empty())
        result.error = "no Alpha Juno tone data (APR tone or tone bulk dump) found";
    return result;
}
} // namespace Virodad::ZezarEzozo
