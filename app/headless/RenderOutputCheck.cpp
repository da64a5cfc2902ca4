/*
 * Collects the paths found in a parsed project document and compares an output path with a
 * project's files. The check object stats each distinct input once, in its constructor, and keeps
 * the results. Each later call to refused stats the output and compares it with that list, so an
 * input that changes on disk after construction is still judged by its earlier state.
 */
#include "app/headless/RenderOutputCheck.h"

#include <sys/stat.h>

#include <cstdlib>
#include <unordered_set>

namespace Virodad::HeadlessRender
{
namespace
{
// Descends through arrays and object properties to any depth and appends matches in the order met.
// Repeats are kept here; the constructor drops them.
void collectPaths (const juce::var& value, std::vector<juce::File>& files)
{
    if (value.isString())
    {
        // Only the first character is looked at before the path is taken, so huge strings cost nothing.
        const auto& text = value.toString();
        if (text.startsWithChar ('/') && text.length() < 4096)
            files.emplace_back (text);
    }
    else if (const auto* list = value.getArray())
    {
        for (const auto& element : *list)
            collectPaths (element, files);
    }
    else if (auto* object = value.getDynamicObject())
    {
        for (const auto& property : object->getProperties())
            collectPaths (property.value, files);
    }
}

// The path with every link in it followed; the path itself where that fails.
juce::String resolvedPath (const juce::File& file)
{
    if (char* real = ::realpath (file.getFullPathName().toRawUTF8(), nullptr))
    {
        const auto text = juce::String::fromUTF8 (real);
        ::free (real);
        return text;
    }
    // A path that does not exist yet is resolved through its parent: with /a/link pointing to
    // /data, the new file /a/link/mix.wav becomes /data/mix.wav.
    const auto parent = file.getParentDirectory();
    if (parent != file)
        return resolvedPath (parent) + "/" + file.getFileName();
    return file.getFullPathName();
}
} // namespace

std::vector<juce::File> filesNamedBy (const juce::var& document)
{
    std::vector<juce::File> files;
    collectPaths (document, files);
    return files;
}

struct RenderOutputCheck::Identity
{
    explicit Identity (const juce::File& f) : file (f), exists (::stat (f.getFullPathName().toRawUTF8(), &info) == 0) {}

    bool sameAs (const Identity& other) const
    {
        if (exists && other.exists)
            return info.st_dev == other.info.st_dev && info.st_ino == other.info.st_ino;
        return resolvedPath (file) == resolvedPath (other.file);
    }

    juce::File file;
    // Declared before exists, so it is zeroed before the stat call in that member's initialiser
    // fills it.
    struct stat info{};
    bool exists = false;
};

RenderOutputCheck::RenderOutputCheck (const juce::File& projectFile, const std::vector<juce::File>& projectInputs)
{
    // Clips that play one file name it once each: look each path up once.
    std::unordered_set<juce::String> seen;
    files.reserve (projectInputs.size() + 1);
    // Must stay at index 0: refused picks its message by that position.
    files.emplace_back (projectFile);
    for (const auto& input : projectInputs)
        if (seen.insert (input.getFullPathName()).second)
            files.emplace_back (input);
}

// Defined here because the vector's destructor needs the complete Identity, which the header only
// declares.
RenderOutputCheck::~RenderOutputCheck() = default;

juce::String RenderOutputCheck::refused (const juce::File& output) const
{
    const Identity target (output);
    if (target.exists && S_ISDIR (target.info.st_mode))
        return "The output is a folder: " + output.getFullPathName();
    for (size_t i = 0; i < files.size(); ++i)
        if (target.sameAs (files[i]))
            return (i == 0 ? "The output is the project file itself: " : "The output is a file the project uses: ")
                   + output.getFullPathName();
    return {};
}
} // namespace Virodad::HeadlessRender
