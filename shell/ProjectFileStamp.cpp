/*
 * Records a file's existence, size and modification time, and later compares that record with a
 * fresh one.
 */
#include "shell/ProjectFileStamp.h"

namespace Virodad
{
ProjectFileStamp ProjectFileStamp::of (const juce::File& f)
{
    ProjectFileStamp stamp;
    stamp.file = f;
    stamp.existed = f.existsAsFile();
    if (stamp.existed)
    {
        stamp.size = f.getSize();
        stamp.modifiedMs = f.getLastModificationTime().toMilliseconds();
    }
    return stamp;
}

ProjectFileStamp::Change ProjectFileStamp::changeOf (const juce::File& target) const
{
    // A file that was absent when stamped counts as unchanged, even if it has appeared since.
    if (target == juce::File() || target != file || !existed)
        return Change::none;
    const auto now = of (target);
    if (!now.existed)
        return Change::deleted;
    return now.size == size && now.modifiedMs == modifiedMs ? Change::none : Change::changed;
}
} // namespace Virodad
