#pragma once

#include <juce_core/juce_core.h>

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace Virodad::DURediv
{
// The D-50 waveform table and decoded PCM samples, read from ROM images the
// user supplies. Immutable once built; shared by the engine and its published
// patch snapshots.
struct PcmLibrary
{
    static constexpr std::size_t sampleCount = 262144;

    struct Waveform
    {
        int number = 0;
        bool loops = false;
        std::uint64_t start = 0;
        std::uint64_t length = 0;
    };

    std::array<Waveform, 100> waveforms {};
    std::vector<float> samples;

    // Throws Error. Runs off the message thread; touches no shared state.
    static std::shared_ptr<PcmLibrary> loadDevelopmentRoms (const juce::File& folder);
};

constexpr std::size_t programRomBytes = 65536;

struct PcmLibraryParts
{
    std::array<PcmLibrary::Waveform, 100> waveforms {};
    std::vector<float> samples;
};

// The roles of the three images in a ROM folder.
juce::File programRomFile (const juce::File& folder);
juce::File pcmRomFileA (const juce::File& folder);
juce::File pcmRomFileB (const juce::File& folder);

PcmLibraryParts buildPcmLibrary (const std::string& programRom, const std::string& pcmA, const std::string& pcmB);
// Reads a whole image; a file larger than maximumSize is refused before it is read.
std::vector<std::uint8_t> readRomFile (const std::string& path, std::int64_t maximumSize = 524288);
void decodePcmImage (const std::uint8_t* data, std::size_t size, std::vector<float>& samples);
// The table and samples from images already in memory (the loader's second half).
PcmLibraryParts decodePcmLibrary (const std::vector<std::uint8_t>& programRom, const std::vector<std::uint8_t>& pcmA,
                                  const std::vector<std::uint8_t>& pcmB);
} // namespace Virodad::DURediv
