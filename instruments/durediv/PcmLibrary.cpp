/*
 * Loads three ROM images and turns them into a table of 100 waveforms and one joined array of
 * float samples. loadDevelopmentRoms finds the files, buildPcmLibrary checks their sizes and reads
 * them, and decodePcmLibrary decodes the samples and the table and checks each range. Any failure
 * throws Error before a library object exists, so a caller never receives a half-filled one.
 */
#include "instruments/durediv/PcmLibrary.h"

#include "instruments/durediv/DuRedivError.h"

#include <cmath>
#include <cstring>
#include <fstream>

namespace Virodad::DURediv
{
namespace
{
// Two bytes make one sample, so each image gives 131072 samples and the pair gives the 262144 of
// PcmLibrary::sampleCount.
constexpr std::int64_t pcmImageBytes = 262144;

// Size without reading: a missing file reports what opening it would report.
std::int64_t romFileSize (const std::string& path)
{
    std::ifstream in (path, std::ios::binary);
    if (!in)
        throw Error ("could not open DU Rediv development ROM: " + path);
    in.seekg (0, std::ios::end);
    const auto size = (std::int64_t)in.tellg();
    if (size < 0)
        throw Error ("could not determine development ROM size: " + path);
    return size;
}

void checkPcmImageSize (std::int64_t size)
{
    if ((size % 2) != 0)
        throw Error ("PCM ROM has a trailing byte");
    // Larger than an image read twice over: more samples than the library holds.
    if (size > 2 * pcmImageBytes)
        throw Error ("DU Rediv PCM library must contain 262144 decoded samples");
}
} // namespace

juce::File programRomFile (const juce::File& folder) { return folder.getChildFile ("ROM").getChildFile ("D50-v1.06.bin"); }
juce::File pcmRomFileA (const juce::File& folder)
{
    return folder.getChildFile ("PCMROM").getChildFile ("Roland-D50-PCM-ROM-A-IC30.bin");
}
juce::File pcmRomFileB (const juce::File& folder)
{
    return folder.getChildFile ("PCMROM").getChildFile ("Roland-D50-PCM-ROM-B-IC29.bin");
}

std::vector<std::uint8_t> readRomFile (const std::string& path, std::int64_t maximumSize)
{
    std::ifstream in (path, std::ios::binary);
    if (!in)
        throw Error ("could not open DU Rediv development ROM: " + path);
    in.seekg (0, std::ios::end);
    const auto size = (std::int64_t)in.tellg();
    if (size < 0)
        throw Error ("could not determine development ROM size: " + path);
    // The limit is tested before the vector is allocated, so an oversized file costs no memory. An
    // empty file passes and returns an empty vector, which decodePcmLibrary later rejects by its
    // counts.
    if (size > maximumSize)
        throw Error ("could not read DU Rediv development ROM: " + path);
    in.seekg (0, std::ios::beg);
    std::vector<std::uint8_t> bytes ((std::size_t)size);
    if (size > 0 && !in.read (reinterpret_cast<char*> (bytes.data()), (std::streamsize)size))
        throw Error ("could not read DU Rediv development ROM: " + path);
    return bytes;
}

// Appends to samples rather than replacing them, so the order of calls sets where each image
// lands.
void decodePcmImage (const std::uint8_t* data, std::size_t size, std::vector<float>& samples)
{
    std::size_t count = size;
    // The multiple of four makes each half a whole number of 16-bit words: a file of 524288 bytes
    // with equal halves is decoded as 262144 bytes.
    if (size >= 4 && size % 4 == 0 && std::memcmp (data, data + size / 2, size / 2) == 0)
        count = size / 2; // an image read twice over is used once (whole words only)
    if (count % 2 != 0)
        throw Error ("PCM ROM has a trailing byte");
    samples.reserve (samples.size() + count / 2);
    for (std::size_t i = 0; i + 1 < count; i += 2)
    {
        // Words are stored high byte first. Bit 15 is the sign; the other bits are reordered into
        // a 15-bit exponent, with bit 6 on top, then bits 14 to 8, then bits 5 to 0, and bit 7
        // last.
        const unsigned w = (unsigned)data[i] * 256u + data[i + 1];
        const unsigned e = (((w >> 6) & 1u) << 14) | (((w >> 8) & 0x7Fu) << 7) | ((w & 0x3Fu) << 1) | ((w >> 7) & 1u);
        // The scale is logarithmic: every 2048 steps double the magnitude. The word 0x7FFF gives e
        // = 32767 and a sample of 1.0, while 0x0040 gives e = 16384 and about 0.0039. The result
        // is never exactly zero.
        const auto magnitude = (float)std::exp2 (((double)e - 32767.0) / 2048.0);
        samples.push_back ((w & 0x8000u) != 0 ? -magnitude : magnitude);
    }
}

PcmLibraryParts decodePcmLibrary (const std::vector<std::uint8_t>& rom, const std::vector<std::uint8_t>& pcmA,
                                  const std::vector<std::uint8_t>& pcmB)
{
    PcmLibraryParts parts;
    // A must come before B, because the waveform starts index the joined array; with full images B
    // begins at sample 131072.
    decodePcmImage (pcmA.data(), pcmA.size(), parts.samples);
    decodePcmImage (pcmB.data(), pcmB.size(), parts.samples);
    // This check must precede the table reads below, whose highest offset is 0xFF80 + 99 = 65507.
    if (rom.size() != programRomBytes)
        throw Error ("D-50 program ROM must contain 65536 bytes");
    for (int i = 0; i < 100; ++i)
    {
        const int lengthCode = rom[(std::size_t)(0xFF00 + i)];
        const int startCode = rom[(std::size_t)(0xFF80 + i)];
        if ((lengthCode & 0xF0) != 0)
            throw Error ("D-50 program ROM contains an unsupported waveform length code");
        // A smaller code would make the subtraction below negative and wrap to a huge unsigned
        // start.
        if (startCode < 64)
            throw Error ("D-50 program ROM contains an invalid waveform start code");
        auto& w = parts.waveforms[(size_t)i];
        w.number = i + 1;
        w.loops = (lengthCode & 0x08) != 0;
        // The low three bits choose a length from 2048 to 262144 samples and bit 3 marks a loop.
        // Length code 0x0A with start code 70 gives a looping waveform of 2048 << 2 = 8192 samples
        // from 6 * 2048 = 12288.
        w.length = 2048ull << (lengthCode & 7);
        // Waveform 95 with start code 66 is a special case that starts at 0 instead of 4096.
        w.start = (i == 94 && startCode == 66) ? 0 : (std::uint64_t)(startCode - 64) * 2048ull;
        if (w.start + w.length > PcmLibrary::sampleCount)
            throw Error ("D-50 program ROM waveform exceeds the PCM images");
    }
    if (parts.samples.size() != PcmLibrary::sampleCount)
        throw Error ("DU Rediv PCM library must contain 262144 decoded samples");
    for (const auto& w : parts.waveforms)
        if (w.length == 0 || w.start + w.length > parts.samples.size())
            throw Error ("DU Rediv PCM waveform range is invalid");
    return parts;
}

PcmLibraryParts buildPcmLibrary (const std::string& programRom, const std::string& pcmA, const std::string& pcmB)
{
    // Sizes first, in the order the images are examined, so that a huge file in
    // the wrong folder is refused before anything is read into memory.
    const auto romSize = romFileSize (programRom);
    checkPcmImageSize (romFileSize (pcmA));
    checkPcmImageSize (romFileSize (pcmB));
    if (romSize != (std::int64_t)programRomBytes)
        throw Error ("D-50 program ROM must contain 65536 bytes");

    // The limits are passed again, so a file that has grown since the size check is still refused.
    const auto rom = readRomFile (programRom, (std::int64_t)programRomBytes);
    const auto a = readRomFile (pcmA, 2 * pcmImageBytes);
    const auto b = readRomFile (pcmB, 2 * pcmImageBytes);
    return decodePcmLibrary (rom, a, b);
}

std::shared_ptr<PcmLibrary> PcmLibrary::loadDevelopmentRoms (const juce::File& folder)
{
    auto parts = buildPcmLibrary (programRomFile (folder).getFullPathName().toStdString(),
                                  pcmRomFileA (folder).getFullPathName().toStdString(),
                                  pcmRomFileB (folder).getFullPathName().toStdString());
    auto library = std::make_shared<PcmLibrary>();
    library->waveforms = parts.waveforms;
    // The samples are moved, which avoids copying about a megabyte of floats.
    library->samples = std::move (parts.samples);
    return library;
}
} // namespace Virodad::DURediv
