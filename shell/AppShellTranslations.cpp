// Where the interface language's translation file is looked for: the
// program's own folders and the working folder (the registry's install path
// of other platforms has no counterpart here).

#include "shell/AppShell.h"

#include "shell/TranslationFiles.h"

juce::File AppShell::findTranslationsDirectory (const juce::String& fileName)
{
    return Virodad::translationsResourcesFolder (
        fileName, juce::File::getSpecialLocation (juce::File::currentExecutableFile).getParentDirectory(),
        juce::File::getCurrentWorkingDirectory());
}
