/*
 * Looks an embedded file name up by a linear scan of the resource table, decodes the bytes it
 * finds, and serves later requests from one static map.
 */
#include "browser/ResourceImages.h"

#include "resources/BinaryData.h"

#include <map>

namespace
{
std::map<juce::String, juce::Image>& cache()
{
    static std::map<juce::String, juce::Image> images;
    return images;
}

juce::Image decodeResource (const juce::String& path)
{
    for (int i = 0; i < BinaryData::namedResourceListSize; ++i)
    {
        const auto* name = BinaryData::getBinaryResourceOriginalFilename (BinaryData::namedResourceList[i]);
        if (name == nullptr || path != name)
            continue;
        int size = 0;
        // An entry without data lets the scan go on; one with data ends it, even when decoding
        // gives a null image.
        if (const auto* data = BinaryData::getBinaryResource (BinaryData::namedResourceList[i], size);
            data != nullptr && size > 0)
            return juce::ImageFileFormat::loadFrom (data, static_cast<size_t> (size));
    }
    return {};
}
} // namespace

namespace Virodad
{
juce::Image loadResourceImage (const juce::String& path)
{
    auto& images = cache();
    if (const auto found = images.find (path); found != images.end())
        return found->second;
    auto image = decodeResource (path);
    // Null images are not stored, so a name that failed is scanned for again on the next call.
    if (image.isValid())
        images.emplace (path, image);
    return image;
}

void clearResourceImageCache()
{
    cache().clear();
}
} // namespace Virodad
