#pragma once

#include <juce_core/juce_core.h>

#include <cstdlib>

namespace VirodadTest
{
// A home folder of the test's own for as long as this lives, so that the
// application-data and Documents folders are the test's; the old HOME comes back after.
class TemporaryHome
{
public:
    TemporaryHome()
    {
        home.createDirectory();
        setenv ("HOME", home.getFullPathName().toRawUTF8(), 1);
        unsetenv ("XDG_CONFIG_HOME");
    }
    ~TemporaryHome()
    {
        setenv ("HOME", savedHome.toRawUTF8(), 1);
        home.deleteRecursively();
    }

    const juce::File& folder() const noexcept { return home; }

private:
    juce::TemporaryFile name;
    juce::File home = name.getFile();
    juce::String savedHome = juce::SystemStats::getEnvironmentVariable ("HOME", {});

    JUCE_DECLARE_NON_COPYABLE (TemporaryHome)
};
} // namespace VirodadTest
