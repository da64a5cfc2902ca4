/*
 * Finds the two preset roots. The user root comes from the Documents folder and is kept per HOME
 * value, and device folders are built on it; the installed root is found by climbing from the
 * executable's folder, unless a ScopedInstalledPresetsRoot replaces it. Nothing here creates a
 * folder.
 */
#include "effects/framework/PresetFolders.h"

#include <atomic>
#include <mutex>

namespace Virodad
{
namespace
{
std::atomic<bool> rootOverridden{false};
juce::File& overrideRoot()
{
    static juce::File root;
    return root;
}
} // namespace

juce::File getUserPresetsRootFolder()
{
    // The lookup reads the user folders file, so it is kept; it is made again
    // when the home folder changes (tests give each case a home of its own).
    static std::mutex lock;
    static juce::String cachedHome;
    static juce::File cachedRoot;
    static bool cached = false;

    const auto home = juce::SystemStats::getEnvironmentVariable ("HOME", {});
    const std::scoped_lock guard (lock);
    // The separate flag matters when HOME is unset: the empty string then equals the initial
    // cachedHome, and without the flag the first call would return a root that was never looked
    // up.
    if (! cached || home != cachedHome)
    {
        const auto documents = juce::File::getSpecialLocation (juce::File::userDocumentsDirectory);
        cachedRoot = documents == juce::File() ? juce::File() : documents.getChildFile ("Virodad").getChildFile ("Presets");
        cachedHome = home;
        cached = true;
    }
    return cachedRoot;
}

juce::File getInternalEffectPresetFolder (const juce::String& typeId)
{
    const auto root = getUserPresetsRootFolder();
    return root == juce::File() ? juce::File() : root.getChildFile ("internal-" + typeId);
}

juce::File findInstalledPresetsRoot (const juce::File& executableFolder)
{
    auto folder = executableFolder;
    for (int i = 0; i < 9 && folder != juce::File(); ++i)
    {
        const auto candidate = folder.getChildFile ("presets");
        if (candidate.isDirectory())
        {
            // Without one of the two markers a "presets" folder is passed over and the climb goes
            // on.
            if (candidate.getChildFile ("tracks").isDirectory())
                return candidate;
            for (const auto& sub : juce::RangedDirectoryIterator (candidate, false, "*", juce::File::findDirectories))
                if (sub.getFile().getFileName().startsWith ("internal-"))
                    return candidate;
        }
        const auto parent = folder.getParentDirectory();
        if (parent == folder)
            break;
        folder = parent;
    }
    return {};
}

juce::File getPresetsRootFolder()
{
    if (rootOverridden.load())
        return overrideRoot();
    // Being static, the result is kept even when it is empty, so a folder added later is not
    // noticed.
    static const juce::File root = findInstalledPresetsRoot (
        juce::File::getSpecialLocation (juce::File::currentExecutableFile).getParentDirectory());
    return root;
}

ScopedInstalledPresetsRoot::ScopedInstalledPresetsRoot (const juce::File& root)
{
    // Path first, then flag: a reader that sees the flag must already find the path here. The
    // destructor goes the other way round.
    overrideRoot() = root;
    rootOverridden = true;
}

ScopedInstalledPresetsRoot::~ScopedInstalledPresetsRoot()
{
    rootOverridden = false;
    overrideRoot() = juce::File();
}
} // namespace Virodad
