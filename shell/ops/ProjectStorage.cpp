#include "shell/ops/ProjectStorage.h"

namespace Virodad
{
juce::File ProjectStorage::defaultProjectsFolder()
{
    return juce::File::getSpecialLocation (juce::File::userDocumentsDirectory)
        .getChildFile ("Virodad")
        .getChildFile ("Projects");
}

ProjectStorage::ProjectStorage (std::function<juce::File()> root, Clock c)
    : rootProvider (std::move (root)), clock (std::move (c))
{
    if (!clock)
        clock = [] { return juce::Time::getCurrentTime(); };
}

ProjectStorage::~ProjectStorage()
{
    release();
}

bool ProjectStorage::ensure()
{
    if (samples.isDirectory())
    {
        const auto c = project.getChildFile ("Clips"), b = project.getChildFile ("Backups");
        if (!c.createDirectory() || !b.createDirectory())
            return false;
        clips = c;
        backups = b;
        return true;
    }

    auto root = rootProvider ? rootProvider() : juce::File();
    if (root == juce::File())
        root = defaultProjectsFolder();
    if (root.existsAsFile() || !root.createDirectory())
        return false;

    const auto folder = uniqueStorageFolder (root, clock());
    const auto s = folder.getChildFile ("Samples"), c = folder.getChildFile ("Clips"),
               b = folder.getChildFile ("Backups");
    if (!folder.createDirectory() || !s.createDirectory() || !c.createDirectory() || !b.createDirectory())
        return false;
    project = folder;
    samples = s;
    clips = c;
    backups = b;
    return true;
}

bool ProjectStorage::reset()
{
    release();
    return ensure();
}

void ProjectStorage::release()
{
    if (project.isDirectory() && holdsNoFile (project))
        project.deleteRecursively();
    forgetCurrent();
}

void ProjectStorage::forgetCurrent()
{
    project = samples = clips = backups = juce::File();
}

juce::File ProjectStorage::getBackupsFolder() const
{
    if (backups.isDirectory())
        return backups;
    if (project.isDirectory())
        return project.getChildFile ("Backups");
    return {};
}

juce::File ProjectStorage::uniqueFileIn (const juce::File& folder, const juce::String& stem,
                                         const juce::String& extension)
{
    auto base = juce::File::createLegalFileName (stem.trim());
    if (base.isEmpty())
        base = "Untitled";
    const auto ext = extension.startsWithChar ('.') ? extension : (extension.isEmpty() ? juce::String() : "." + extension);
    auto candidate = folder.getChildFile (base + ext);
    for (int n = 2; candidate.exists(); ++n)
        candidate = folder.getChildFile (base + "_" + juce::String (n) + ext);
    return candidate;
}

juce::File ProjectStorage::uniqueStorageFolder (const juce::File& root, juce::Time when)
{
    const auto name = when.formatted ("%Y-%m-%d_%H_%M_%S") + "_project";
    auto candidate = root.getChildFile (name);
    for (int n = 2; candidate.exists(); ++n)
        candidate = root.getChildFile (name + "_" + juce::String (n));
    return candidate;
}

bool ProjectStorage::holdsNoFile (const juce::File& folder)
{
    for (const auto& entry : juce::RangedDirectoryIterator (folder, true, "*", juce::File::findFiles, juce::File::FollowSymlinks::no))
    {
        juce::ignoreUnused (entry);
        return false;
    }
    return true;
}
} // namespace Virodad
