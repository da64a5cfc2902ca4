#pragma once

#include "instruments/SfzRegion.h"

#include <juce_core/juce_core.h>

#include <string>
#include <vector>

// Reads an SFZ text into regions and the table of distinct sample files. No
// audio is read; sample paths are resolved and checked for existence only.
// Any bytes are survivable: malformed lines are skipped, numbers saturate,
// non-ASCII bytes become blanks, #include nests at most maxIncludeDepth deep and
// an #include of a file already being read (a cycle) is skipped.
namespace SfzParser
{
constexpr int maxIncludeDepth = 8;
// Files reach each other through #include at most this often in one load: a
// file that includes itself a few times over would otherwise multiply at every level.
constexpr int maxIncludedFiles = 256;
constexpr size_t maxExpandedLength = 65536; // cap on a line after $variable expansion

struct Result
{
    std::vector<SfzRegion> regions;
    juce::StringArray samplePaths; // in order of first use
    juce::String error; // empty on success
    bool ok() const { return error.isEmpty(); }
};

// The full parse of a file, as an instrument load runs it.
Result parseFile (const juce::File& sfzFile, const juce::File& samplesRoot);

// Value readers, as opcodes read them.
int readInt (const std::string& text) noexcept; // atoi-like, saturating
float readFloat (const std::string& text) noexcept; // decimal only; no number or non-finite gives 0
int readNote (const std::string& text) noexcept; // number or name ("c4" = 60), clamped 0..127

// The key=value pairs of one opcode text, in order.
std::vector<std::pair<std::string, std::string>> splitOpcodes (const std::string& text);
} // namespace SfzParser
