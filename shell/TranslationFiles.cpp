#include "shell/TranslationFiles.h"

#include "Common/AppLog.h"

namespace Virodad
{
juce::String translationFileBase (const juce::String& languageName)
{
    static const char* const table[][2] = {{"English", ""},   {"Spanish", "es"}, {"Portuguese", "pt-BR"},
                                           {"German", "de"},  {"Korean", "ko"},  {"ChineseSimplified", "zh-CN"}};
    for (const auto& row : table)
        if (languageName == row[0])
            return row[1];
    return {};
}

juce::File translationsResourcesFolder (const juce::String& fileName, const juce::File& programFolder,
                                        const juce::File& workingFolder)
{
    const juce::File candidates[] = {programFolder.getParentDirectory()
                                         .getParentDirectory()
                                         .getParentDirectory()
                                         .getParentDirectory()
                                         .getChildFile ("Resources"),
                                     workingFolder.getChildFile ("Resources"), programFolder.getChildFile ("resources"),
                                     programFolder.getChildFile ("Resources")};
    for (const auto& folder : candidates)
        if (folder.isDirectory() && folder.getChildFile ("translations").getChildFile (fileName).existsAsFile())
            return folder;
    return candidates[3];
}

std::unique_ptr<juce::LocalisedStrings> readTranslationFile (const juce::String& text)
{
    return std::make_unique<juce::LocalisedStrings> (text, false);
}

void installTranslationsFor (const juce::String& languageName)
{
    const auto base = translationFileBase (languageName);
    if (base.isEmpty())
    {
        juce::LocalisedStrings::setCurrentMappings (nullptr);
        return;
    }
    const auto fileName = base + ".txt";
    const auto file =
        translationsResourcesFolder (fileName,
                                     juce::File::getSpecialLocation (juce::File::currentExecutableFile).getParentDirectory(),
                                     juce::File::getCurrentWorkingDirectory())
            .getChildFile ("translations")
            .getChildFile (fileName);
    if (! file.existsAsFile())
    {
        AppLog::write ("[Language] Translation file not found: " + file.getFullPathName());
        juce::LocalisedStrings::setCurrentMappings (nullptr);
        return;
    }
    juce::LocalisedStrings::setCurrentMappings (readTranslationFile (file.loadFileAsString()).release());
}
} // namespace Virodad
