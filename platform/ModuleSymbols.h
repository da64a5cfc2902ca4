#pragma once

// Stands in for the DbgHelp symbol handler after the fact: names the function,
// source file and line of addresses in ELF files the caller lists, read from
// the files (their symbol tables and DWARF line tables, or the separate debug
// files that their build ids or debug links name) with elfutils' libdw. Reads
// no process memory, so it runs anywhere, long after the process that had
// those addresses has gone.

#include <juce_core/juce_core.h>

#include <cstdint>
#include <memory>

namespace Virodad::Platform
{
struct SymbolAt
{
    bool found = false;        // a symbol covers the address
    juce::String function;     // demangled
    std::uint64_t offset = 0;  // from the symbol's start
    juce::String sourceFile;   // empty when the file has no line table for it
    int line = 0;
};

class ModuleSymbols
{
public:
    ModuleSymbols();
    ~ModuleSymbols();
    ModuleSymbols (const ModuleSymbols&) = delete;
    ModuleSymbols& operator= (const ModuleSymbols&) = delete;

    // The file that was mapped from start on; false when it cannot be read as ELF.
    bool addModule (const juce::String& path, std::uint64_t start);

    // returnAddress: the address follows a call, so its line is looked up one byte back.
    SymbolAt lookUp (std::uint64_t address, bool returnAddress) const;

private:
    struct Session;
    std::unique_ptr<Session> session;
};

// __cxa_demangle's readable name, or the name itself when it is not a mangled one.
juce::String demangle (const char* name);
} // namespace Virodad::Platform
