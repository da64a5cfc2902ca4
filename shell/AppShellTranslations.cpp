// Where the interface language's translation file is looked for: the
// program's own folders, the install folder and the working folder.

#include "shell/AppShell.h"

#include "platform/InstallPath.h"
#include "shell/TranslationFiles.h"

// The resources folder whose "translations" holds fileName (the last
// candidate when none does).
juce::File AppShell::findTranslationsDirectory (const juce::String& fileName)
{
    const auto install = Virodad::Platform::readInstallPath();
    return Virodad::translationsResourcesFolder (
        fileName, juce::File::getSpecialLocation (juce::File::currentExecutableFile).getParentDirectory(),
        juce::File::getCurrentWorkingDirectory(),
        juce::File::isAbsolutePath (install) ? juce::File (install) : juce::File());
}
