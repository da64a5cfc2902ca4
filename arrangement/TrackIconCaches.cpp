#include "arrangement/TrackIconCaches.h"

#include "theme/TrackHeaderIcons.h"

#include <map>

namespace
{
std::map<juce::String, juce::Image>& customIcons()
{
    static std::map<juce::String, juce::Image> icons;
    return icons;
}
} // namespace

namespace Virodad
{
juce::Image loadCustomTrackIcon (const juce::File& file)
{
    auto& icons = customIcons();
    const auto key = file.getFullPathName();
    if (const auto found = icons.find (key); found != icons.end())
        return found->second;
    auto image = juce::ImageFileFormat::loadFrom (file);
    if (image.isValid())
        icons.emplace (key, image);
    return image;
}

void clearTrackIconCaches()
{
    customIcons().clear();
    auto& headers = TrackHeaderIcons::get();
    for (auto* image :
         {&headers.monitorOn, &headers.monitorOff, &headers.pianoRoll, &headers.sample, &headers.beats, &headers.bus})
        *image = juce::Image();
}
} // namespace Virodad
