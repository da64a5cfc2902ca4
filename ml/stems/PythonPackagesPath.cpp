/*
 * Builds an environment holding just PYTHONPATH: the inherited value with the packages folder
 * added last, unless already listed, so existing entries are searched first.
 */
#include "ml/stems/PythonPackagesPath.h"

namespace Virodad
{
juce::StringPairArray pythonPathWithPackages (const juce::File& packagesFolder)
{
    auto path = juce::SystemStats::getEnvironmentVariable ("PYTHONPATH", {});
    const auto folder = packagesFolder.getFullPathName();
    if (!juce::StringArray::fromTokens (path, ":", "").contains (folder))
        path = path.isEmpty() ? folder : path + ":" + folder;
    juce::StringPairArray environment;
    environment.set ("PYTHONPATH", path);
    return environment;
}
} // namespace Virodad
