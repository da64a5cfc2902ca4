/*
 * Turns addresses into function names and source lines, using ELF and debug files only. The caller
 * first adds each module with its start address, then looks addresses up; both work on the one
 * libdwfl handle that Session owns. A lookup finds the module, then its symbol, then the line, and
 * finally replaces that line with a call site if the address lies in inlined code. Results are
 * copied into strings of their own, so they outlive the session.
 */
#include "platform/ModuleSymbols.h"

#include <cxxabi.h>
#include <dwarf.h>
#include <elfutils/libdw.h>
#include <elfutils/libdwfl.h>

namespace Virodad::Platform
{
namespace
{
// Files only: a module's ELF is the file named, its debug information what
// that file's build id or debug link points at.
char* debugInfoPath = nullptr;
// The handle keeps a pointer to this table, so the table has to outlive every session; static
// storage sees to that.
const Dwfl_Callbacks offlineCallbacks{dwfl_build_id_find_elf, dwfl_standard_find_debuginfo,
                                      dwfl_offline_section_address, &debugInfoPath};
// A relative name is relative to the folder the unit was compiled in.
juce::String inCompileFolder (Dwarf_Die* unit, const juce::String& file)
{
    Dwarf_Attribute attribute;
    // Without an absolute compile folder the name is returned as it came. With /build/app, the
    // name src/a.cpp becomes /build/app/src/a.cpp.
    if (dwarf_attr (unit, DW_AT_comp_dir, &attribute) != nullptr)
        if (const char* folder = dwarf_formstring (&attribute); folder != nullptr && folder[0] == '/')
            return juce::File (juce::String::fromUTF8 (folder)).getChildFile (file).getFullPathName();
    return file;
}

// The file and line of the outermost inlined call that covers the address, or a line of 0.
std::pair<juce::String, int> outermostCallSite (Dwarf_Die* unit, Dwarf_Addr address)
{
    Dwarf_Die* scopes = nullptr;
    const int count = dwarf_getscopes (unit, address, &scopes);
    Dwarf_Die* outermost = nullptr;
    // Scopes come innermost first. Each inlined call found replaces the one before, and the walk
    // ends at the first real function, so what lies outside it is not considered.
    for (int i = 0; i < count; ++i)
        if (dwarf_tag (&scopes[i]) == DW_TAG_inlined_subroutine)
            outermost = &scopes[i];
        else if (dwarf_tag (&scopes[i]) == DW_TAG_subprogram)
            break;
    std::pair<juce::String, int> site{{}, 0};
    Dwarf_Attribute fileAttribute, lineAttribute;
    Dwarf_Word fileIndex = 0, line = 0;
    Dwarf_Files* files = nullptr;
    size_t fileCount = 0;
    // A missing attribute makes dwarf_formudata fail rather than crash, so incomplete debug
    // information ends the chain and leaves the line at 0, which lookUp takes as no call site.
    if (outermost != nullptr && dwarf_formudata (dwarf_attr (outermost, DW_AT_call_file, &fileAttribute), &fileIndex) == 0
        && dwarf_formudata (dwarf_attr (outermost, DW_AT_call_line, &lineAttribute), &line) == 0
        && dwarf_getsrcfiles (unit, &files, &fileCount) == 0 && fileIndex < fileCount)
        if (const char* name = dwarf_filesrc (files, fileIndex, nullptr, nullptr))
            site = {juce::String::fromUTF8 (name), (int) line};
    // libdw allocates the scope array and leaves it to the caller; it is still null when nothing
    // was found, which free accepts.
    std::free (scopes);
    return site;
}
} // namespace

struct ModuleSymbols::Session
{
    Dwfl* dwfl = dwfl_begin (&offlineCallbacks);
    ~Session()
    {
        if (dwfl != nullptr)
            dwfl_end (dwfl);
    }
};

juce::String demangle (const char* name)
{
    if (name == nullptr)
        return {};
    int status = 0;
    char* readable = abi::__cxa_demangle (name, nullptr, nullptr, &status);
    // For example, _ZN3foo3barEv becomes foo::bar(), while main is not a mangled name and comes
    // back unchanged.
    juce::String result = status == 0 && readable != nullptr ? juce::String::fromUTF8 (readable) : juce::String::fromUTF8 (name);
    std::free (readable);
    return result;
}

ModuleSymbols::ModuleSymbols() : session (std::make_unique<Session>())
{
    // Opens the reporting round that the first addModule call closes. Each addModule then opens
    // the next one, so a module can be added at any time.
    if (session->dwfl != nullptr)
        dwfl_report_begin (session->dwfl);
}

ModuleSymbols::~ModuleSymbols() = default;

bool ModuleSymbols::addModule (const juce::String& path, std::uint64_t start)
{
    if (session->dwfl == nullptr)
        return false;
    const auto name = juce::File (path).getFileName();
    // The -1 makes libdwfl open the path itself. The bare file name is only the module's label.
    const bool added = dwfl_report_elf (session->dwfl, name.toRawUTF8(), path.toRawUTF8(), -1, start, false) != nullptr;
    dwfl_report_end (session->dwfl, nullptr, nullptr);
    // Reporting goes on: the next module is added to what is already known.
    dwfl_report_begin_add (session->dwfl);
    return added;
}

SymbolAt ModuleSymbols::lookUp (std::uint64_t address, bool returnAddress) const
{
    SymbolAt result;
    if (session->dwfl == nullptr || address == 0)
        return result;
    // A call can be the last instruction of a function, in which case the return address already
    // belongs to the next one. One byte back is still inside the call.
    const Dwarf_Addr probe = returnAddress ? address - 1 : address;
    Dwfl_Module* module = dwfl_addrmodule (session->dwfl, probe);
    if (module == nullptr)
        return result;

    GElf_Off offset = 0;
    GElf_Sym symbol{};
    if (const char* name = dwfl_module_addrinfo (module, probe, &offset, &symbol, nullptr, nullptr, nullptr))
    {
        result.found = true;
        result.function = demangle (name);
        // Adds back the byte taken off for the probe. For a symbol at 0x1000 and a return address
        // of 0x1010, the probe 0x100f gives 0xf, and the sum is 0x10.
        result.offset = offset + (address - probe);
    }
    // Looked up independently of the symbol, so a result may have a name without a line, or a line
    // while found is false.
    if (Dwfl_Line* line = dwfl_module_getsrc (module, probe))
    {
        int lineNumber = 0;
        if (const char* file = dwfl_lineinfo (line, nullptr, &lineNumber, nullptr, nullptr, nullptr))
        {
            result.sourceFile = juce::String::fromUTF8 (file);
            result.line = lineNumber;
        }
    }
    // Inside code inlined into the frame's function, the line is the call site in that function.
    Dwarf_Addr bias = 0;
    if (Dwarf_Die* unit = dwfl_module_addrdie (module, probe, &bias))
    {
        // DWARF uses the addresses of the file and not those of the mapping, so the bias comes
        // off: with a bias of 0x400000, the probe 0x401234 is looked up as 0x1234.
        const auto callSite = outermostCallSite (unit, probe - bias);
        if (callSite.second > 0)
        {
            result.sourceFile = callSite.first;
            result.line = callSite.second;
        }
        // Done last, because names from the line table and from a call site can both be relative.
        if (result.sourceFile.isNotEmpty() && !juce::File::isAbsolutePath (result.sourceFile))
            result.sourceFile = inCompileFolder (unit, result.sourceFile);
    }
    return result;
}
} // namespace Virodad::Platform
