/*
 * Judges whether a plugin file or bundle fits the host's CPU and platform by reading the machine
 * field of its binaries, without loading them. checkArchitectureCompatibility asks
 * findBundleArchitectures first and falls back on the bundle's folder names when no binary gives
 * an answer. preloadVst3Binary goes further and has the system load the binary, then
 * describeLoadError puts the loader's message into plain words. The header readers answer with
 * text, where an empty string means the file could not be opened.
 */
#include "scanner/ArchitectureCheck.h"

#include "Common/FolderWalk.h"

#include "platform/LibraryLoad.h"

namespace Zurozuvu
{
namespace
{
// A short read counts as a failure, so callers never look at bytes that were not filled.
bool readBytes (juce::FileInputStream& in, juce::int64 position, void* dest, int count)
{
    return in.setPosition (position) && in.read (dest, count) == count;
}

std::uint16_t le16 (const unsigned char* b) { return (std::uint16_t) (b[0] | (b[1] << 8)); }
std::uint32_t le32 (const unsigned char* b)
{
    // Each byte is widened before its shift; as a plain int, a top byte of 0x80 or more would
    // shift into the sign bit.
    return (std::uint32_t) b[0] | ((std::uint32_t) b[1] << 8) | ((std::uint32_t) b[2] << 16) | ((std::uint32_t) b[3] << 24);
}

// The extension only narrows the search. The format is settled by the file's first bytes.
bool isBinaryCandidate (const juce::File& file)
{
    return file.hasFileExtension (".vst3") || file.hasFileExtension (".so") || file.hasFileExtension (".clap");
}
} // namespace

juce::String readPeMachine (const juce::File& file)
{
    if (!file.existsAsFile())
        return {};
    juce::FileInputStream in (file);
    if (!in.openedOk())
        return {};

    unsigned char buffer[4];
    if (!readBytes (in, 0, buffer, 2) || buffer[0] != 'M' || buffer[1] != 'Z')
        return "Not PE";
    // The four bytes at 0x3c hold the offset of the PE signature. An offset beyond the end of the
    // file makes the next read fail and gives "Not PE".
    if (!readBytes (in, 0x3c, buffer, 4))
        return "Not PE";
    const auto signatureOffset = (juce::int64) le32 (buffer);
    if (!readBytes (in, signatureOffset, buffer, 4) || buffer[0] != 'P' || buffer[1] != 'E' || buffer[2] != 0
        || buffer[3] != 0)
        return "Not PE";
    if (!readBytes (in, signatureOffset + 4, buffer, 2))
        return "Unknown";
    // The machine field directly follows the signature: the bytes 64 86 read as 0x8664, which is
    // x64.
    switch (le16 (buffer))
    {
        case 0x014c: return "x86";
        case 0x01c4: return "ARM";
        case 0x8664: return "x64";
        case 0xaa64: return "ARM64";
        default: return "Unknown";
    }
}

juce::String readElfMachine (const juce::File& file)
{
    if (!file.existsAsFile())
        return {};
    juce::FileInputStream in (file);
    if (!in.openedOk())
        return {};

    // e_ident (16 bytes), e_type (2), e_machine (2): the same offsets in both classes.
    unsigned char header[20];
    if (!readBytes (in, 0, header, 20) || header[0] != 0x7f || header[1] != 'E' || header[2] != 'L' || header[3] != 'F')
        return "Not ELF";
    // Byte 5 gives the byte order, and the machine field at offset 18 is stored in it: 3e 00 in a
    // little-endian file and 00 3e in a big-endian one both mean 0x3e.
    const bool littleEndian = header[5] == 1;
    const auto machine = littleEndian ? le16 (header + 18) : (std::uint16_t) ((header[18] << 8) | header[19]);
    switch (machine)
    {
        case 0x03: return "x86";
        case 0x28: return "ARM";
        // Byte 4 is the class, 2 for 64-bit. The x86-64 machine number in a 32-bit file is the x32
        // ABI, which an x64 process cannot load.
        case 0x3e: return header[4] == 2 ? "x64" : "x32";
        case 0xb7: return "ARM64";
        default: return "Unknown";
    }
}

// Lists each architecture once, in the order found. A folder is searched below Contents for
// candidate extensions, while a single file is taken whatever its extension.
juce::StringArray findBundleArchitectures (const juce::File& path)
{
    juce::Array<juce::File> binaries;
    if (path.isDirectory())
    {
        const auto contents = path.getChildFile ("Contents");
        Virodad::forEachItemBelow (contents, [&binaries] (const juce::File& item, bool isFolder) {
            if (!isFolder && isBinaryCandidate (item))
                binaries.add (item);
        });
    }
    else if (path.existsAsFile())
    {
        binaries.add (path);
    }

    juce::StringArray names;
    for (const auto& binary : binaries)
    {
        auto name = readElfMachine (binary);
        if (name == "Not ELF")
        {
            name = readPeMachine (binary);
            // The prefix keeps a Windows binary from matching a host named "x64". A bundle with
            // both builds gives "x64" and "Windows x64".
            if (name.isNotEmpty() && name != "Not PE" && name != "Unknown")
                name = "Windows " + name;
        }
        if (name.isEmpty() || name == "Not PE" || name == "Unknown" || name == "Not ELF")
            continue;
        names.addIfNotAlreadyThere (name);
    }
    return names;
}

juce::String detectBundlePlatform (const juce::File& path)
{
    const auto contents = path.getChildFile ("Contents");
    if (!path.isDirectory() || !contents.isDirectory())
        return {};
    const auto hasFolder = [&contents] (const juce::String& pattern)
    { return !contents.findChildFiles (juce::File::findDirectories, false, pattern).isEmpty(); };

    // A Linux folder rules out the "only" verdict, so it is tested before the others. With both a
    // MacOS and a "-win" folder the answer is "macOS".
    if (hasFolder ("*-linux"))
        return {};
    if (hasFolder ("MacOS"))
        return "macOS";
    if (hasFolder ("*-win"))
        return "Windows";
    return {};
}

ArchitectureVerdict checkArchitectureCompatibility (const juce::File& path, const juce::String& host)
{
    const auto architectures = findBundleArchitectures (path);
    if (!architectures.isEmpty())
    {
        // One match is enough, so a bundle with builds for several CPUs passes if the host's is
        // among them.
        for (const auto& name : architectures)
            if (name.equalsIgnoreCase (host))
                return {ArchitectureVerdict::Kind::compatible, {}};
        return {ArchitectureVerdict::Kind::incompatible,
                "built for " + architectures.joinIntoString ("/") + ", this app is " + host};
    }
    // Reached when no binary could be identified. A bundle with just a MacOS folder, whose binary
    // has no candidate extension, is turned down here.
    if (const auto platform = detectBundlePlatform (path); platform.isNotEmpty())
        return {ArchitectureVerdict::Kind::incompatible, "built for " + platform + " only"};
    return {};
}

// Tries the candidates in turn and stops at the first that loads, dropping earlier errors. If none
// loads, the first failure is reported; with no candidates the result carries no error. A path to
// a single file is tried without the checks on extension and machine.
TrialLoadResult preloadVst3Binary (const juce::File& path)
{
    juce::Array<juce::File> candidates;
    if (path.existsAsFile())
        candidates.add (path);
    else if (path.isDirectory())
        Virodad::forEachItemBelow (path, [&candidates] (const juce::File& item, bool isFolder) {
            if (!isFolder && isBinaryCandidate (item) && readElfMachine (item).equalsIgnoreCase (hostArchitecture))
                candidates.add (item);
        });

    TrialLoadResult result;
    bool failed = false;
    for (const auto& candidate : candidates)
    {
        const auto load = Virodad::Platform::loadLibraryForProcess (candidate);
        if (load.loaded)
            return {};
        if (!failed)
        {
            failed = true;
            result.loadError = describeLoadError (load.loaderError, result.badExecutableFormat);
        }
    }
    return result;
}

// The first matching group wins, and the loader's own message is kept in brackets. The flag is
// written on every call, so the caller need not set it beforehand.
juce::String describeLoadError (const juce::String& loaderError, bool& badExecutableFormat)
{
    badExecutableFormat = false;
    const auto lower = loaderError.toLowerCase();
    juce::String text;
    if (lower.contains ("invalid elf header") || lower.contains ("wrong elf class") || lower.contains ("file too short")
        || lower.contains ("elf file's phentsize") || lower.contains ("wrong machine") || lower.contains ("elf load command"))
    {
        badExecutableFormat = true;
        text = "it is not a Linux binary for this CPU";
    }
    else if (lower.contains ("permission denied"))
    {
        text = "access to the file was denied";
    }
    else if (lower.contains ("undefined symbol") || lower.contains ("version `"))
    {
        text = "a library it depends on is the wrong version - reinstalling or updating the plugin usually fixes this";
    }
    else if (lower.contains ("cannot open shared object file"))
    {
        // "<dependency>: cannot open ..." names the missing library before the colon.
        text = "a library it depends on is missing - reinstalling the plugin usually fixes this";
    }
    else
    {
        text = "the system could not load it";
    }
    return text + " (" + loaderError.trim() + ")";
}

// A plain substring test on lowercased text, so the needles must be lowercase too. It also
// recognises describeLoadError's result when the bracketed loader message says "wrong ELF class".
bool isArchitectureError (const juce::String& text)
{
    const auto lower = text.toLowerCase();
    for (const auto* needle : {"architecture", "wrong arch", "no suitable image", "incompatible", "mach-o",
                               "not a valid win32", "0xc000007b", "wrong elf class"})
        if (lower.contains (needle))
            return true;
    return false;
}
} // namespace Zurozuvu
