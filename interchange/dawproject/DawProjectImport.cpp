/*
 * Turns an archive into a project folder in a fixed order: open, parse, create the folder, extract
 * the media, rewrite the sample paths, write the project document. A failure to open, parse,
 * create the folder or write ends the import with an error and ok still false, while a media entry
 * that cannot be used becomes a warning and the import goes on. The folder is created after
 * parsing, so an archive that cannot be parsed leaves none behind.
 */
#include "interchange/dawproject/DawProjectImport.h"

#include "Common/SampleFileReading.h"
#include "interchange/dawproject/DawProjectArchive.h"
#include "interchange/project/ImportedProjectFiles.h"
#include "plugins/PluginCatalog.h"

namespace Virodad
{
DawProjectImportResult importDawProject (const juce::File& archiveFile, const juce::File& destinationFolder)
{
    std::vector<PluginCandidate> candidates;
    for (const auto& entry : PluginCatalog::findEntries ({}))
        candidates.push_back ({entry.name, entry.path, entry.type, entry.uid});
    return importDawProject (archiveFile, destinationFolder, std::move (candidates));
}

DawProjectImportResult importDawProject (const juce::File& archiveFile, const juce::File& destinationFolder,
                                         std::vector<PluginCandidate> candidates)
{
    DawProjectImportResult result;
    DawProjectArchive archive;
    if (!archive.open (archiveFile))
    {
        result.error = archive.error.isNotEmpty() ? archive.error : juce::String ("Not a valid .dawproject archive.");
        return result;
    }
    ArchiveBackedResolver resolver (archive, std::move (candidates));
    // Moving the text picks the overload that can drop it early; archive.projectXml must not be
    // read after this call.
    auto parsed = parseDawProjectDocument (std::move (archive.projectXml), archive.metadataXml, &resolver);
    if (!parsed.ok)
    {
        result.error = parsed.error.isNotEmpty() ? parsed.error : juce::String ("Could not parse project.xml.");
        return result;
    }
    result.warnings = parsed.warnings;

    auto name = juce::File::createLegalFileName (archiveFile.getFileNameWithoutExtension());
    if (name.isEmpty())
        name = "Imported";
    const auto folder = uniqueProjectFolder (destinationFolder, name);
    if (!folder.createDirectory())
    {
        result.error = "Could not create the project folder: " + folder.getFullPathName();
        return result;
    }

    // The false makes keys case-sensitive, so "Kick.wav" and "kick.wav" stay two entries.
    juce::StringPairArray extracted (false);
    for (const auto& path : parsed.sampleFiles)
    {
        juce::String reason;
        const auto file = archive.extractEntry (path, folder, &reason);
        if (file.isNotEmpty() && juce::File (file).existsAsFile())
        {
            if (checkSampleFile (juce::File (file)) == SampleFileCheck::usable)
            {
                extracted.set (path, file);
                continue;
            }
            // The entry is already on disk here, so one that fails the audio check is deleted
            // again and gets no path in extracted.
            juce::File (file).deleteFile();
            result.warnings.add ("Could not extract media '" + path + "' (not an audio file) - that clip will be silent.");
            continue;
        }
        result.warnings.add ("Could not extract media '" + path + "' - that clip will be silent.");
    }
    // Needs the finished map, and must come before the document is written.
    replaceSamplePaths (parsed.project, extracted);

    const auto projectFile = folder.getChildFile (name + ".kelv");
    if (!writeProjectDocument (parsed.project, projectFile))
    {
        result.error = "Could not write the project file: " + projectFile.getFullPathName();
        return result;
    }
    result.ok = true;
    result.projectFile = projectFile.getFullPathName();
    return result;
}
} // namespace Virodad
