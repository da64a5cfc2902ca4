#include "interchange/dawproject/DawProjectImport.h"

#include "interchange/dawproject/DawProjectArchive.h"
#include "plugins/PluginCatalog.h"

#include <juce_audio_formats/juce_audio_formats.h>

#include <map>

namespace Virodad
{
namespace
{
// Media are copied only when they open as audio: an archive cannot plant
// other files in the project folder.
bool opensAsAudio (const juce::File& file)
{
    juce::AudioFormatManager formats;
    formats.registerBasicFormats();
    std::unique_ptr<juce::AudioFormatReader> reader (formats.createReaderFor (file));
    return reader != nullptr;
}

void replaceSamplePaths (const juce::var& project, const std::map<juce::String, juce::String>& extracted)
{
    if (const auto* contents = project.getProperty ("contents", {}).getArray())
        for (const auto& clip : *contents)
            if (auto* object = clip.getDynamicObject())
            {
                const auto at = extracted.find (object->getProperty ("sampleFilePath").toString());
                if (object->hasProperty ("sampleFilePath") && at != extracted.end())
                    object->setProperty ("sampleFilePath", at->second);
            }
}
} // namespace

juce::File uniqueProjectFolder (const juce::File& destination, const juce::String& baseName)
{
    auto folder = destination.getChildFile (baseName);
    for (int n = 2; folder.exists(); ++n)
        folder = destination.getChildFile (baseName + " (" + juce::String (n) + ")");
    return folder;
}

bool writeProjectDocument (const juce::var& project, const juce::File& file)
{
    return file.replaceWithText (juce::JSON::toString (project, false, 15), false, false, "\r\n");
}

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
    auto parsed = parseDawProjectDocument (archive.projectXml, archive.metadataXml, &resolver);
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

    std::map<juce::String, juce::String> extracted;
    for (const auto& path : parsed.sampleFiles)
    {
        juce::String reason;
        const auto file = archive.extractEntry (path, folder, &reason);
        if (file.isNotEmpty() && juce::File (file).existsAsFile())
        {
            if (opensAsAudio (juce::File (file)))
            {
                extracted[path] = file;
                continue;
            }
            juce::File (file).deleteFile();
            result.warnings.add ("Could not extract media '" + path + "' (not an audio file) - that clip will be silent.");
            continue;
        }
        result.warnings.add ("Could not extract media '" + path + "' - that clip will be silent.");
    }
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
