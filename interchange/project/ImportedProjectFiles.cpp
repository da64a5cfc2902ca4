/*
 * Finds a free folder name, points clips at new sample paths and writes the project document
 * through a temporary file. replaceSamplePaths edits the tree in place, so it has to run before
 * writeProjectDocument for the new paths to reach the disk.
 */
#include "interchange/project/ImportedProjectFiles.h"

namespace Virodad
{
juce::File uniqueProjectFolder (const juce::File& destination, const juce::String& baseName)
{
    auto folder = destination.getChildFile (baseName);
    // The link test also catches a link whose target is gone, for which exists() is false. The
    // name is only chosen here; the folder is not created.
    for (int n = 2; folder.exists() || folder.isSymbolicLink(); ++n)
        folder = destination.getChildFile (baseName + " (" + juce::String (n) + ")");
    return folder;
}

bool writeProjectDocument (const juce::var& project, const juce::File& file)
{
    // Streamed, not built as one text first: a big project's text is as large as its tree.
    const juce::TemporaryFile temporary (file, juce::TemporaryFile::useHiddenFile);
    {
        juce::FileOutputStream out (temporary.getFile(), 1 << 16);
        if (!out.openedOk())
            return false;
        out.setNewLineString ("\r\n");
        juce::JSON::writeToStream (out, project, false, 15);
        out.flush();
        if (out.getStatus().failed())
            return false;
    }
    // The inner scope has closed the stream by now, so the finished file can replace the target.
    // The earlier failure returns leave the target untouched.
    return temporary.overwriteTargetFileWithTemporary();
}

void replaceSamplePaths (const juce::var& project, const juce::StringPairArray& paths)
{
    const auto* contents = project.getProperty ("contents", {}).getArray();
    if (contents == nullptr)
        return;
    const auto& keys = paths.getAllKeys();
    for (const auto& clip : *contents)
        if (auto* object = clip.getDynamicObject(); object != nullptr && object->hasProperty ("sampleFilePath"))
        {
            const auto path = object->getProperty ("sampleFilePath").toString();
            // StringPairArray ignores case by default: look the key up exactly.
            for (int i = 0; i < keys.size(); ++i)
                if (keys[i] == path)
                {
                    object->setProperty ("sampleFilePath", paths.getAllValues()[i]);
                    break;
                }
        }
}
} // namespace Virodad
