#include "engine/beats/DrumkitArchive.h"

#include "Common/OutsideText.h"
#include "Common/StrictUtf8.h"

#include <cstring>
#include <filesystem>
#include <system_error>

namespace DrumkitLibrary
{
namespace
{
const char* const markerName = ".extracted_from";

juce::String stampOf (const juce::File& archive)
{
    return juce::String (archive.getLastModificationTime().toMilliseconds());
}

// A path part of three or more dots names a real file, yet JUCE's directory
// listing skips every all-dots name, so such a file could never be removed
// again (nor its folder with it). "." and ".." are resolved below.
bool hasUnlistablePart (const juce::String& name)
{
    for (const auto& part : juce::StringArray::fromTokens (name.replaceCharacter ('\\', '/'), "/", ""))
        if (part.length() > 2 && part.containsOnly ("."))
            return true;
    return false;
}

// An entry name that would land outside the target folder, or is absolute.
// Names that are not well-formed UTF-8, or start with "~" (another user's home
// to JUCE), are refused before they become paths: JUCE's own parent walk never
// ends on some of them, so the containment check compares the resolved paths.
// JUCE keeps a damaged name's raw bytes but counts its length by characters,
// so the bytes are counted up to the terminator here.
bool leavesFolder (const juce::String& name, const juce::File& target)
{
    if (name.isEmpty() || !Virodad::isStrictUtf8 (name.toRawUTF8(), std::strlen (name.toRawUTF8())))
        return true;
    if (name.startsWithChar ('/') || name.startsWithChar ('\\') || name.startsWithChar ('~') || name.containsChar (':')
        || hasUnlistablePart (name))
        return true;
    const auto resolved = target.getChildFile (name.replaceCharacter ('\\', '/')).getFullPathName();
    return !resolved.startsWith (target.getFullPathName() + juce::File::getSeparatorString());
}

// Removes a cache folder whole, links not followed. JUCE's own recursive
// delete cannot see all-dots names, which older unpacks may have left.
bool removeFolder (const juce::File& folder)
{
    std::error_code error;
    std::filesystem::remove_all (std::filesystem::path (folder.getFullPathName().toStdString()), error);
    return !error && !folder.exists();
}
} // namespace

juce::File kitCacheFolder()
{
    auto folder = juce::File::getSpecialLocation (juce::File::userApplicationDataDirectory)
                      .getChildFile ("BrevoluntBeats")
                      .getChildFile ("DrumkitCache");
    folder.createDirectory();
    return folder;
}

juce::File cacheFolderFor (const juce::File& archive, const juce::File& cacheRoot)
{
    const auto hash = juce::String::toHexString (archive.getFullPathName().hashCode64()).paddedLeft ('0', 16);
    return cacheRoot.getChildFile (archive.getFileNameWithoutExtension() + "-" + hash);
}

bool isUnpacked (const juce::File& archive, const juce::File& cacheRoot)
{
    const auto marker = cacheFolderFor (archive, cacheRoot).getChildFile (markerName);
    return marker.existsAsFile() && Virodad::readTextFile (marker).trim() == stampOf (archive);
}

juce::File extractKitArchive (const juce::File& archive, const juce::File& cacheRoot)
{
    if (!archive.existsAsFile() || archive.isSymbolicLink())
        return {};
    const auto target = cacheFolderFor (archive, cacheRoot);
    if (isUnpacked (archive, cacheRoot))
        return target;
    // What an earlier copy of the archive unpacked is stale now, whether or
    // not this one unpacks.
    if (target.exists() && !removeFolder (target))
        return {};

    juce::ZipFile zip (archive);
    const int count = zip.getNumEntries();
    if (count <= 0 || count > maxEntries)
        return {};

    // Check every entry before anything is written.
    juce::int64 total = 0;
    for (int i = 0; i < count; ++i)
    {
        const auto* entry = zip.getEntry (i);
        if (entry == nullptr || entry->uncompressedSize < 0 || entry->uncompressedSize > maxEntryBytes)
            return {};
        total += entry->uncompressedSize;
        if (total > maxTotalBytes || (!entry->isSymbolicLink && leavesFolder (entry->filename, target)))
            return {};
    }

    if (!target.createDirectory())
        return {};

    bool complete = true;
    for (int i = 0; i < count && complete; ++i)
    {
        const auto* entry = zip.getEntry (i);
        if (entry->isSymbolicLink)
            continue; // a link could point anywhere: never made
        complete = zip.uncompressEntry (i, target, juce::ZipFile::OverwriteFiles::yes, juce::ZipFile::FollowSymlinks::no)
                       .wasOk();
    }
    if (!complete || !target.getChildFile (markerName).replaceWithText (stampOf (archive), false, false, "\n"))
    {
        removeFolder (target);
        return {};
    }
    return target;
}
} // namespace DrumkitLibrary
