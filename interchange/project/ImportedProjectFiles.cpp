#include "interchange/project/ImportedProjectFiles.h"

#include <juce_audio_formats/juce_audio_formats.h>

namespace Virodad
{
juce::File uniqueProjectFolder (const juce::File& destination, const juce::String& baseName)
{
    auto folder = destination.getChildFile (baseName);
    for (int n = 2; folder.exists() || folder.isSymbolicLink(); ++n)
        folder = destination.getChildFile (baseName + " (" + juce::String (n) + ")");
    return folder;
}

bool writeProjectDocument (const juce::var& project, const juce::File& file)
{
    return file.replaceWithText (juce::JSON::toString (project, false, 15), false, false, "\r\n");
}

bool opensAsAudio (const juce::File& file)
{
    juce::AudioFormatManager formats;
    formats.registerBasicFormats();
    std::unique_ptr<juce::AudioFormatReader> reader (formats.createReaderFor (file));
    return reader != nullptr && reader->lengthInSamples > 0;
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
