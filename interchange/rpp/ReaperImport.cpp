/*
 * Turns one project file into a folder on disk. importReaperProject reads and maps the text first,
 * so a failed mapping leaves no folder behind; then it creates the folder, copies the media that
 * resolveReaperMedia finds and checkSampleFile accepts, and writes the project document last.
 * Media that is missing, refused or not copied only adds a warning, while the other failures end
 * the import with ok still false and error set.
 */
#include "interchange/rpp/ReaperImport.h"

#include "Common/OutsideText.h"
#include "Common/SampleFileReading.h"
#include "interchange/project/ImportedProjectFiles.h"
#include "interchange/rpp/ReaperProjectMapping.h"

namespace Virodad
{
namespace
{
// A ".rpp" is text of a few megabytes; anything far larger is refused before it is read.
constexpr juce::int64 maxRppBytes = (juce::int64) 256 * 1024 * 1024;

// Returns the first regular file whose name matches exactly, case included, or an empty File.
// Folders and links count towards the limit too, so a large tree can end the search after few
// files were compared.
juce::File searchBelow (const juce::File& folder, const juce::String& name)
{
    int entries = 0;
    for (const auto& entry : juce::RangedDirectoryIterator (folder, true, "*", juce::File::findFilesAndDirectories,
                                                            juce::File::FollowSymlinks::no))
    {
        if (++entries > maxReaperMediaSearchEntries)
            break;
        const auto file = entry.getFile();
        if (!entry.isDirectory() && file.getFileName() == name && !file.isSymbolicLink())
            return file;
    }
    return {};
}

// Picks a name that is still free: when "kick.wav" is taken, the next one becomes "kick (2).wav".
// The link test is needed because exists() is false for a link whose target is gone, although the
// name is in use.
juce::File copyTarget (const juce::File& folder, const juce::File& source)
{
    auto target = folder.getChildFile (juce::File::createLegalFileName (source.getFileName()));
    const auto stem = juce::File::createLegalFileName (source.getFileNameWithoutExtension());
    for (int n = 2; target.exists() || target.isSymbolicLink(); ++n)
        target = folder.getChildFile (stem + " (" + juce::String (n) + ")" + source.getFileExtension());
    return target;
}
} // namespace

juce::File resolveReaperMedia (const juce::String& samplePath, const juce::File& rppFolder)
{
    const auto normalised = samplePath.replaceCharacter ('\\', '/');
    // An absolute path is taken as written: on this system a backslash can be part of a file's name.
    const bool absolute = juce::File::isAbsolutePath (samplePath);
    if (absolute && juce::File (samplePath).existsAsFile())
        return juce::File (samplePath);
    if (!absolute && normalised.isNotEmpty())
    {
        const auto child = rppFolder.getChildFile (normalised);
        if (child.existsAsFile())
            return child;
    }
    // Reached when the path as written leads to no file. Where "C:\Audio\kick.wav" does not count
    // as absolute, it is tried as a child of the folder with forward slashes, then searched for as
    // "kick.wav".
    const auto name = normalised.fromLastOccurrenceOf ("/", false, false);
    if (name.isNotEmpty() && rppFolder.isDirectory())
        return searchBelow (rppFolder, name);
    return {};
}

ReaperImportResult importReaperProject (const juce::File& rppFile, const juce::File& destinationFolder)
{
    ReaperImportResult result;
    if (!rppFile.existsAsFile())
    {
        result.error = "File not found: " + rppFile.getFullPathName();
        return result;
    }
    // An oversized file gives the same empty text as an unreadable one, so both end in the error
    // below.
    const auto text = rppFile.getSize() <= maxRppBytes ? readTextFile (rppFile) : juce::String();
    if (text.isEmpty())
    {
        result.error = "The file is empty or could not be read.";
        return result;
    }
    auto mapped = mapReaperProject (text, rppFile.getFileNameWithoutExtension());
    if (!mapped.ok)
    {
        result.error = mapped.error.isNotEmpty() ? mapped.error : juce::translate ("Could not parse the .rpp file.");
        return result;
    }
    result.warnings = mapped.warnings;

    auto base = juce::File::createLegalFileName (rppFile.getFileNameWithoutExtension());
    if (base.isEmpty())
        base = "Imported";
    const auto folder = uniqueProjectFolder (destinationFolder, base);
    if (!folder.createDirectory())
    {
        result.error = "Could not create the project folder: " + folder.getFullPathName();
        return result;
    }

    // Maps each path as the project wrote it to its new location. Keys are case-sensitive, so
    // paths that differ only in case stay apart; a path skipped below gets no entry.
    juce::StringPairArray paths (false);
    const auto rppFolder = rppFile.getParentDirectory();
    for (const auto& path : mapped.sampleFiles)
    {
        const auto source = resolveReaperMedia (path, rppFolder);
        if (source == juce::File())
        {
            result.warnings.add ("Could not find media '" + path + "' - that clip will be silent.");
            continue;
        }
        if (const auto check = checkSampleFile (source); check != SampleFileCheck::usable)
        {
            result.warnings.add ("Media '" + path + "' "
                                 + (check == SampleFileCheck::notAudio ? "is not an audio file"
                                                                       : "is not a regular file of a sample's size")
                                 + " and was not copied - that clip will be silent.");
            continue;
        }
        const auto target = copyTarget (folder, source);
        if (source.copyFileTo (target))
            paths.set (path, target.getFullPathName());
        else
        {
            result.warnings.add ("Could not copy media '" + path + "' - the clip references the original location.");
            paths.set (path, source.getFullPathName());
        }
    }
    // Has to come before the write, because the document is saved with the paths it holds at that
    // moment.
    replaceSamplePaths (mapped.project, paths);

    const auto projectFile = folder.getChildFile (base + ".kelv");
    if (!writeProjectDocument (mapped.project, projectFile))
    {
        result.error = "Could not write the project file: " + projectFile.getFullPathName();
        return result;
    }
    result.ok = true;
    result.projectFile = projectFile;
    return result;
}
} // namespace Virodad
