/*
 * Gathers all resources compiled into the program, whatever their type, and leaves picking out the
 * lessons to buildTutorialLessonIndex.
 */
#include "shell/TutorialLessonIndex.h"

#include "resources/BinaryData.h"

namespace Virodad
{
std::vector<TutorialLessonInfo> loadTutorialLessonIndex()
{
    std::vector<EmbeddedFile> files;
    for (int i = 0; i < BinaryData::namedResourceListSize; ++i)
    {
        const auto* resource = BinaryData::namedResourceList[i];
        const auto* fileName = BinaryData::getBinaryResourceOriginalFilename (resource);
        int size = 0;
        const auto* data = BinaryData::getBinaryResource (resource, size);
        // A resource without an original file name still gets an entry, with an empty name.
        files.push_back ({fileName != nullptr ? juce::String (fileName) : juce::String(), data, size});
    }
    return buildTutorialLessonIndex (files);
}
} // namespace Virodad
