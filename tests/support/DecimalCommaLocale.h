#pragma once

#include <juce_core/juce_core.h>

#include <clocale>
#include <cstdlib>
#include <cstring>

namespace VirodadTest
{
// Numbers are written with a decimal comma (LC_NUMERIC of a German locale)
// for as long as this lives; the old numeric locale comes back after. When the
// machine has no such locale compiled, one is compiled from the system's
// locale sources into a folder of the test's own (LOCPATH).
class DecimalCommaLocale
{
public:
    DecimalCommaLocale()
    {
        if (const char* old = std::setlocale (LC_NUMERIC, nullptr))
            saved = old;
        if (!tryNames())
            if (compileOwn())
                tryNames();
    }
    ~DecimalCommaLocale()
    {
        std::setlocale (LC_NUMERIC, saved.toRawUTF8());
        if (locPathSet)
        {
            if (savedLocPath.isEmpty())
                unsetenv ("LOCPATH");
            else
                setenv ("LOCPATH", savedLocPath.toRawUTF8(), 1);
        }
        ownFolder.deleteRecursively();
    }

    // False when no locale with a decimal comma could be made here.
    bool active() const noexcept { return isActive; }

private:
    bool tryNames()
    {
        for (const char* name : {"de_DE.UTF-8", "de_DE.utf8", "de_DE"})
            if (std::setlocale (LC_NUMERIC, name) != nullptr)
            {
                isActive = std::strcmp (std::localeconv()->decimal_point, ",") == 0;
                if (isActive)
                    return true;
            }
        std::setlocale (LC_NUMERIC, saved.toRawUTF8());
        return false;
    }

    bool compileOwn()
    {
        if (!juce::File ("/usr/share/i18n/locales/de_DE").existsAsFile())
            return false;
        ownFolder.createDirectory();
        juce::ChildProcess localedef;
        const juce::StringArray args{"localedef", "-i", "de_DE", "-f", "UTF-8",
                                     ownFolder.getChildFile ("de_DE.UTF-8").getFullPathName()};
        if (!localedef.start (args, 0))
            return false;
        localedef.waitForProcessToFinish (60000);
        savedLocPath = juce::SystemStats::getEnvironmentVariable ("LOCPATH", {});
        setenv ("LOCPATH", ownFolder.getFullPathName().toRawUTF8(), 1);
        locPathSet = true;
        return ownFolder.getChildFile ("de_DE.UTF-8").isDirectory();
    }

    juce::String saved{"C"};
    juce::String savedLocPath;
    juce::TemporaryFile folderName;
    juce::File ownFolder = folderName.getFile();
    bool isActive = false, locPathSet = false;

    JUCE_DECLARE_NON_COPYABLE (DecimalCommaLocale)
};
} // namespace VirodadTest
