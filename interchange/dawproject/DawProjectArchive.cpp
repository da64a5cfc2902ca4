/*
 * Opens a project archive, reads its two XML documents into memory and copies single entries out
 * to disk. open() comes first, since the look-up finds nothing without a ZIP; findEntry() then
 * turns a name into an index for both readEntry() and extractEntry(). Sizes are checked twice,
 * once against the size the entry states and again while reading, and extraction checks the target
 * path before and after writing.
 */
#include "interchange/dawproject/DawProjectArchive.h"

#include "Common/StrictUtf8.h"

#include <climits>
#include <cstdlib>
#include <cstring>

namespace Virodad
{
namespace
{
// Entry names are outside bytes, kept as JUCE read them: a name that is not
// well-formed UTF-8 would send JUCE's string code past its end, so it names no entry.
bool wellFormed (const juce::String& name)
{
    const char* raw = name.toRawUTF8();
    return isStrictUtf8 (raw, std::strlen (raw));
}

juce::String lastComponent (const juce::String& path)
{
    // A path without a slash comes back whole, and one that ends in a slash gives an empty string,
    // which findEntry() rejects.
    return path.replaceCharacter ('\\', '/').fromLastOccurrenceOf ("/", false, false);
}

juce::String realPathOf (const juce::File& file)
{
    char resolved[PATH_MAX];
    // realpath needs an existing file, so a missing one gives an empty string and resolvesInside()
    // answers false.
    if (::realpath (file.getFullPathName().toRawUTF8(), resolved) == nullptr)
        return {};
    return juce::String::fromUTF8 (resolved);
}

juce::String entryText (const DawProjectArchive& archive, const juce::String& name)
{
    const auto bytes = archive.readEntry (name);
    if (bytes.isEmpty() || !isStrictUtf8 (bytes.getData(), bytes.getSize()))
        return {};
    return juce::String::fromUTF8 ((const char*) bytes.getData(), (int) bytes.getSize());
}
} // namespace

bool resolvesInside (const juce::File& file, const juce::File& folder)
{
    const auto root = realPathOf (folder);
    const auto path = realPathOf (file);
    // The added slash keeps "/music/song2/a.wav" from counting as inside "/music/song". It also
    // means that a folder is not inside itself.
    return root.isNotEmpty() && path.isNotEmpty() && path.startsWith (root + "/");
}

bool DawProjectArchive::open (const juce::File& archive)
{
    zip.reset();
    projectXml = {};
    metadataXml = {};
    error = {};
    if (!archive.existsAsFile())
    {
        error = "File does not exist: " + archive.getFullPathName();
        return false;
    }
    zip = std::make_unique<juce::ZipFile> (archive);
    if (zip->getNumEntries() <= 0)
    {
        error = "The file is not a readable .dawproject (ZIP) archive.";
        return false;
    }
    const auto project = findEntry ("project.xml");
    // Checked ahead of the read because readEntry() returns an empty block for an oversized entry,
    // which would be reported below as a missing project.xml.
    if (project >= 0 && (juce::int64) zip->getEntry (project)->uncompressedSize > maxDocumentBytes)
    {
        error = "The project.xml in the archive is larger than 256 MiB.";
        return false;
    }
    projectXml = entryText (*this, "project.xml");
    if (projectXml.isEmpty())
    {
        error = "The archive does not contain a project.xml.";
        return false;
    }
    // Optional: without metadata the text stays empty and opening still succeeds.
    metadataXml = entryText (*this, "metadata.xml");
    return true;
}

int DawProjectArchive::findEntry (const juce::String& name) const
{
    if (zip == nullptr || name.isEmpty() || !wellFormed (name))
        return -1;
    const int count = zip->getNumEntries();
    for (int i = 0; i < count; ++i)
        if (const auto& stored = zip->getEntry (i)->filename; wellFormed (stored) && stored.equalsIgnoreCase (name))
            return i;
    // Second attempt, by file name alone, once no full path has matched: "audio/kick.wav" finds a
    // stored "Media/Kick.wav". If several folders hold that name, the first in archive order wins.
    const auto last = lastComponent (name);
    if (last.isEmpty())
        return -1;
    for (int i = 0; i < count; ++i)
        if (const auto& stored = zip->getEntry (i)->filename;
            wellFormed (stored) && lastComponent (stored).equalsIgnoreCase (last))
            return i;
    return -1;
}

juce::MemoryBlock DawProjectArchive::readEntry (const juce::String& name, juce::int64 limit) const
{
    const auto index = findEntry (name);
    if (index < 0)
        return {};
    const auto* entry = zip->getEntry (index);
    if (entry->isSymbolicLink || (juce::int64) entry->uncompressedSize > limit)
        return {};
    std::unique_ptr<juce::InputStream> in (zip->createStreamForEntry (index));
    if (in == nullptr)
        return {};
    // The stored size may lie: never read more than the limit.
    juce::MemoryBlock bytes;
    juce::MemoryOutputStream out (bytes, false);
    out.preallocate ((size_t) juce::jmin ((juce::int64) entry->uncompressedSize, limit) + 1);
    // One byte more than the limit is allowed through, so an entry of exactly the limit passes and
    // a longer one shows itself.
    if (out.writeFromInputStream (*in, limit + 1) > limit)
        return {};
    // The stream may have grown the block past the data; flushing trims it to the bytes written
    // before it is returned.
    out.flush();
    return bytes;
}

juce::String DawProjectArchive::extractEntry (const juce::String& name, const juce::File& targetFolder,
                                              juce::String* reason) const
{
    const auto fail = [reason] (const juce::String& why)
    {
        if (reason != nullptr)
            *reason = why;
        return juce::String();
    };
    const auto index = findEntry (name);
    if (index < 0)
        return fail ("not in the archive");
    const auto* entry = zip->getEntry (index);
    if (entry->isSymbolicLink)
        return fail ("stored as a link");
    if ((juce::int64) entry->uncompressedSize > maxMediaBytes)
        return fail ("larger than 4 GiB");

    // The path is built from the stored name, not the requested one, which may have matched by
    // file name alone. Absolute names are refused first because getChildFile() would take them as
    // they are and ignore the folder.
    const auto stored = entry->filename.replaceCharacter ('\\', '/');
    if (stored.startsWithChar ('/') || stored.containsChar (':'))
        return fail ("an absolute path");
    const auto target = targetFolder.getChildFile (stored);
    if (!target.isAChildOf (targetFolder) || stored.endsWithChar ('/'))
        return fail ("a path outside the project folder");
    const auto parent = target.getParentDirectory();
    // A subfolder may be a link that leads elsewhere, which the textual check above cannot see.
    // The target folder itself is exempt, as resolvesInside() is false for it.
    if (!parent.createDirectory() || (parent != targetFolder && !resolvesInside (parent, targetFolder)))
        return fail ("a path outside the project folder");

    std::unique_ptr<juce::InputStream> in (zip->createStreamForEntry (index));
    if (in == nullptr)
        return fail ("unreadable");
    // Written beside the target and moved over it only when complete; an
    // existing link at the target is replaced, never followed.
    const auto temporary = target.getSiblingFile ("." + target.getFileName() + ".part");
    // FileOutputStream appends to an existing file, so a leftover part file has to go first.
    temporary.deleteFile();
    {
        juce::FileOutputStream out (temporary);
        if (!out.openedOk())
            return fail ("could not be written");
        const auto written = out.writeFromInputStream (*in, maxMediaBytes + 1);
        out.flush();
        if (written > maxMediaBytes || out.getStatus().failed())
        {
            temporary.deleteFile();
            return fail (written > maxMediaBytes ? "larger than 4 GiB" : "could not be written");
        }
    }
    if (target.isSymbolicLink())
        target.deleteFile();
    if (!temporary.moveFileTo (target) || !target.existsAsFile() || !resolvesInside (target, targetFolder))
    {
        temporary.deleteFile();
        return fail ("could not be written");
    }
    return target.getFullPathName();
}
} // namespace Virodad
