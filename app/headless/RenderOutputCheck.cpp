#include "app/headless/RenderOutputCheck.h"

#include <sys/stat.h>

#include <cstdlib>

namespace Virodad::HeadlessRender
{
namespace
{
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

bool isSameFile (const juce::File& a, const juce::File& b)
{
    struct stat sa, sb;
    const bool aExists = ::stat (a.getFullPathName().toRawUTF8(), &sa) == 0;
    const bool bExists = ::stat (b.getFullPathName().toRawUTF8(), &sb) == 0;
    if (aExists && bExists)
        return sa.st_dev == sb.st_dev && sa.st_ino == sb.st_ino;
    return resolvedPath (a) == resolvedPath (b);
}

juce::String refusedRenderOutput (const juce::File& output, const juce::File& projectFile,
                                  const std::vector<juce::File>& projectInputs)
{
    if (output.isDirectory())
        return "The output is a folder: " + output.getFullPathName();
    if (isSameFile (output, projectFile))
        return "The output is the project file itself: " + output.getFullPathName();
    for (const auto& input : projectInputs)
        if (isSameFile (output, input))
            return "The output is a file the project uses: " + output.getFullPathName();
    return {};
}
} // namespace Virodad::HeadlessRender
