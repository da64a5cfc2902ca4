/*
 * Turns the bytes of a D-50 SysEx file into patches. The data is split into checked DT1 messages,
 * these are merged into one gapless memory image, and the image's base address and size decide
 * whether it is a single patch or a bank. Patches are then decoded from fixed offsets, with the
 * raw bytes kept beside the decoded fields. Bad input throws Error at the step that finds it, so
 * no partial result is returned.
 */
#include "instruments/durediv/D50Patch.h"

#include "instruments/durediv/DuRedivError.h"

#include <algorithm>
#include <cstring>
#include <limits>

namespace Virodad::DURediv
{
namespace
{
// The position is the character code: 0 is a space, 1 is A, 27 is a, 53 is 1, 62 is 0 and 63 is
// the hyphen. decodeName's limit of 63 relies on these 64 entries.
constexpr const char* charset = " ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz1234567890-";
// The address bytes 02 00 00 read in base 128: 2 * 128 * 128 = 32768.
constexpr std::uint32_t bankBase = 32768;
constexpr std::size_t bankBytes = 34688;
} // namespace

std::uint8_t rolandChecksum (const std::uint8_t* address, std::size_t addressLength, const std::uint8_t* data,
                             std::size_t dataLength) noexcept
{
    unsigned sum = 0;
    for (std::size_t i = 0; i < addressLength; ++i)
        sum += address[i];
    for (std::size_t i = 0; i < dataLength; ++i)
        sum += data[i];
    // Picks the value that brings address, data and checksum to a multiple of 128. Address 00 00
    // 00 with the single data byte 05 gives 7B; a sum that is already a multiple gives 0.
    return (std::uint8_t)((0u - sum) & 0x7Fu);
}

std::vector<Dt1Message> parseDt1Messages (const std::uint8_t* data, std::size_t size)
{
    if (data == nullptr || size == 0)
        throw Error ("D-50 SysEx file is empty");
    std::vector<Dt1Message> messages;
    std::size_t at = 0;
    while (at < size)
    {
        if (data[at] != 0xF0)
            throw Error ("stray byte outside a D-50 SysEx message");
        // If F0 is the last byte, the search length is zero and the message counts as
        // unterminated.
        const auto* end = static_cast<const std::uint8_t*> (std::memchr (data + at + 1, 0xF7, size - at - 1));
        if (end == nullptr)
            throw Error ("unterminated D-50 SysEx message");
        const std::size_t endIndex = (std::size_t)(end - data);
        const std::size_t length = endIndex - at + 1;
        // Ten bytes is the frame without data: F0, maker, device, model, command, three address
        // bytes, checksum and F7. The later subtraction of 10 depends on this check.
        if (length < 10)
            throw Error ("D-50 DT1 message is too short");
        const auto* m = data + at;
        if (m[1] != 0x41 || m[3] != 0x14 || m[4] != 0x12)
            throw Error ("SysEx message is not Roland D-50/D-550 DT1 data");
        // Checks everything between F0 and F7, which also catches a second F0 inside a message and
        // keeps each address byte below 128.
        for (std::size_t i = 1; i + 1 < length; ++i)
            if (m[i] >= 0x80)
                throw Error ("D-50 DT1 message contains non-7-bit data");
        const int device = m[2];
        if (device > 15)
            throw Error ("D-50 device ID is outside 0..15");
        if (!messages.empty() && messages.front().deviceId != device)
            throw Error ("D-50 SysEx file mixes device IDs");
        const std::size_t dataLength = length - 10;
        if (rolandChecksum (m + 5, 3, m + 8, dataLength) != m[length - 2])
            throw Error ("D-50 DT1 checksum mismatch");
        Dt1Message message;
        message.deviceId = device;
        // Base 128 makes neighbouring device addresses neighbouring numbers: 00 00 7F is 127 and
        // 00 01 00 is 128.
        message.address = ((std::uint32_t)m[5] * 128u + m[6]) * 128u + m[7];
        // Points into the caller's buffer, which must outlive the returned messages.
        message.data = m + 8;
        message.length = dataLength;
        messages.push_back (message);
        at = endIndex + 1;
    }
    return messages;
}

MemoryImage buildMemoryImage (const std::vector<Dt1Message>& messages)
{
    if (messages.empty())
        throw Error ("D-50 SysEx file contains no DT1 messages");
    std::uint64_t lowest = std::numeric_limits<std::uint64_t>::max(), highest = 0;
    for (const auto& m : messages)
    {
        // Added in 64 bits so that the sum cannot wrap before it is compared with the 32-bit
        // limit.
        const std::uint64_t end = (std::uint64_t)m.address + m.length;
        if (end > std::numeric_limits<std::uint32_t>::max())
            throw Error ("D-50 memory write exceeds the supported address range");
        lowest = std::min<std::uint64_t> (lowest, m.address);
        highest = std::max (highest, end);
    }
    if (highest <= lowest)
        throw Error ("D-50 SysEx memory image is empty");
    // The addresses are three 7-bit bytes, so an image is at most 2 MB.
    const std::size_t span = (std::size_t)(highest - lowest);
    std::vector<std::uint8_t> values (span, 0), written (span, 0);
    for (const auto& m : messages)
        for (std::size_t i = 0; i < m.length; ++i)
        {
            const std::size_t slot = (std::size_t)(m.address - lowest) + i;
            // Messages may come in any order and may overlap, provided that they agree on the
            // bytes they share.
            if (written[slot] != 0 && values[slot] != m.data[i])
                throw Error ("D-50 SysEx contains conflicting memory writes");
            values[slot] = m.data[i];
            written[slot] = 1;
        }
    // One unwritten slot rejects the image, so the zeros used as filling never pass for patch
    // data.
    if (std::find (written.begin(), written.end(), (std::uint8_t)0) != written.end())
        throw Error ("D-50 SysEx memory image contains gaps");
    return {(std::uint32_t)lowest, std::move (values)};
}

std::string decodeName (const std::uint8_t* codes, std::size_t count)
{
    std::string text;
    for (std::size_t i = 0; i < count; ++i)
    {
        if (codes[i] > 63)
            throw Error ("D-50 name contains an invalid character code");
        text += charset[codes[i]];
    }
    // Strips the padding at the end only; a name made of spaces becomes an empty string.
    while (!text.empty() && text.back() == ' ')
        text.pop_back();
    return text;
}

PatchTone decodeTone (const std::uint8_t* patch, std::size_t partialOffset, std::size_t commonOffset)
{
    const auto* c = patch + commonOffset;
    // Must come before the table lookups below, which have seven entries indexed by this byte.
    if (c[10] > 6)
        throw Error ("D-50 patch uses an undocumented tone structure");
    if (c[46] > 3)
        throw Error ("D-50 patch has an invalid Partial Mute mask");
    if (c[37] > 15 || c[38] > 24 || c[39] > 21 || c[40] > 8 || c[41] > 24)
        throw Error ("D-50 patch has an invalid tone EQ parameter");

    // Indexed by the stored structure, 0 to 6. A stored 3 is structure 4: partial 1 is PCM,
    // partial 2 is not, and ring modulation is on.
    static constexpr bool pcm1[7] = {false, false, true, true, false, true, true};
    static constexpr bool pcm2[7] = {false, false, false, false, true, true, true};
    static constexpr bool ring[7] = {false, true, false, true, true, false, true};

    PatchTone tone;
    tone.name = decodeName (c, 10);
    std::copy_n (c, 64, tone.common.begin());
    std::copy_n (patch + partialOffset, 64, tone.partial1.begin());
    std::copy_n (patch + partialOffset + 64, 64, tone.partial2.begin());
    const int s = c[10];
    tone.structure = s + 1;
    tone.ringModulation = ring[s];
    tone.partial1IsPcm = pcm1[s];
    tone.partial2IsPcm = pcm2[s];
    // A set bit means the partial sounds: a mask of 2 turns partial 1 off and partial 2 on.
    tone.partial1On = (c[46] & 1) != 0;
    tone.partial2On = (c[46] & 2) != 0;
    tone.partialBalance = c[47];
    return tone;
}

// Reads at fixed offsets without a length check, so the caller must supply at least patchBytes
// bytes.
Patch decodePatch (const std::uint8_t* bytes)
{
    Patch p;
    std::copy_n (bytes, patchBytes, p.raw.begin());
    const auto* c = bytes + 384;
    p.name = decodeName (c, 18);
    p.keyMode = c[18];
    // Signed settings are stored with an offset: a key shift byte of 24 or a fine tune byte of 50
    // means no change, and a split byte of 0 becomes 36.
    p.splitPoint = c[19] + 36;
    p.upperKeyShift = c[22] - 24;
    p.lowerKeyShift = c[23] - 24;
    p.upperFineTune = c[24] - 50;
    p.lowerFineTune = c[25] - 50;
    p.totalVolume = c[32];
    p.toneBalance = c[33];
    p.benderRange = c[26];
    p.afterBendRange = c[27] - 12;
    p.portamentoTime = c[28];
    p.portamentoMode = c[20];
    p.portamentoOn = c[41] != 0;
    p.holdMode = c[21];
    p.outputMode = c[29];
    p.reverbType = c[30];
    p.reverbBalance = c[31];
    p.chaseMode = c[34];
    p.chaseLevel = c[35];
    p.chaseTime = c[36];
    p.chaseOn = c[40] != 0;
    // A tone takes 192 bytes, two partials of 64 followed by its 64 common bytes. Upper starts at
    // 0, lower at 192, and the patch's own settings follow at 384.
    p.upper = decodeTone (bytes, 0, 128);
    p.lower = decodeTone (bytes, 192, 320);
    return p;
}

void Patch::setBalances (int tone, int upperPartials, int lowerPartials) noexcept
{
    toneBalance = std::clamp (tone, 0, 100);
    upper.partialBalance = std::clamp (upperPartials, 0, 100);
    lower.partialBalance = std::clamp (lowerPartials, 0, 100);
    // The raw copy has to change together with the decoded fields, or the two would disagree. The
    // indices are block start plus parameter: 384 + 33, 128 + 47 and 320 + 47.
    raw[417] = (std::uint8_t)toneBalance;
    raw[175] = (std::uint8_t)upper.partialBalance;
    raw[367] = (std::uint8_t)lower.partialBalance;
    upper.common[47] = (std::uint8_t)upper.partialBalance;
    lower.common[47] = (std::uint8_t)lower.partialBalance;
}

PatchImport importPatches (const std::uint8_t* data, std::size_t size)
{
    const auto messages = parseDt1Messages (data, size);
    const auto image = buildMemoryImage (messages);
    PatchImport result;
    result.deviceId = messages.front().deviceId;
    // Both address and size must match, so a lone patch stored at another address is refused.
    if (image.baseAddress == 0 && image.bytes.size() == (std::size_t)patchBytes)
    {
        result.patches.push_back (decodePatch (image.bytes.data()));
        result.isBank = false;
        return result;
    }
    if (image.baseAddress == bankBase && image.bytes.size() == bankBytes)
    {
        result.isBank = true;
        result.patches.reserve (64);
        // The patches lie back to back from the start of the image; bank bytes behind the 64th
        // count towards the size check but are not decoded.
        for (int i = 0; i < 64; ++i)
            result.patches.push_back (decodePatch (image.bytes.data() + (std::size_t)i * patchBytes));
        return result;
    }
    throw Error ("input must contain one temporary patch or a standard 64-patch bank");
}
} // namespace Virodad::DURediv
