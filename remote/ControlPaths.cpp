/*
 * Decides whether a file lies strictly below one of the allowed folders, by resolving both paths
 * and comparing them part by part.
 */
#include "remote/ControlPaths.h"

#include <filesystem>
#include <system_error>

namespace Virodad
{
namespace
{
std::filesystem::path resolved (const juce::File& file)
{
    std::error_code error;
    // The path need not exist in full, so a file yet to be written can be checked too.
    auto path = std::filesystem::weakly_canonical (std::filesystem::path (file.getFullPathName().toStdString()), error);
    return error ? std::filesystem::path() : path;
}

bool isWithin (const std::filesystem::path& path, const std::filesystem::path& folder)
{
    // A folder that failed to resolve must be refused here: with no parts to compare, the loop
    // would let any path through.
    if (folder.empty() || path.empty())
        return false;
    auto p = path.begin();
    for (auto f = folder.begin(); f != folder.end(); ++f, ++p)
    {
        if (f->empty()) // a trailing separator
            continue;
        // Whole parts are compared, so "/a/music2" is not within "/a/music".
        if (p == path.end() || *p != *f)
            return false;
    }
    return p != path.end(); // strictly below the folder
}
} // namespace

bool isInsideAllowedFolders (const juce::File& file, const juce::Array<juce::File>& folders)
{
    const auto target = resolved (file);
    for (const auto& folder : folders)
        if (folder != juce::File() && isWithin (target, resolved (folder)))
            return true;
    return false;
}
} // namespace Virodad
