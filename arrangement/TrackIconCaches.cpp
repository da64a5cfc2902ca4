/*
 * Finds track-header icons and keeps them in function-local statics. Two caches sit one above the
 * other: loadCustomIcon looks up a bare file name and, on a miss, resolves it inside
 * "custom_icons" and hands the file to loadCustomTrackIcon, which keeps images by full path. The
 * folder set through setTrackIconsFolder steers both the name lookup and the built-in set. The
 * maps have no lock, so calls must stay on one thread.
 */
#include "arrangement/TrackIconCaches.h"

#include <map>

namespace
{
std::map<juce::String, juce::Image>& customIcons()
{
    static std::map<juce::String, juce::Image> icons;
    return icons;
}

std::map<juce::String, juce::Image>& namedIcons()
{
    static std::map<juce::String, juce::Image> icons;
    return icons;
}

juce::File& iconsFolder()
{
    static juce::File folder;
    return folder;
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
    // Only a readable image is kept here, so a path that failed is tried on disk again at the next
    // call.
    if (image.isValid())
        icons.emplace (key, image);
    return image;
}

void setTrackIconsFolder (const juce::File& resourcesFolder)
{
    if (iconsFolder() != resourcesFolder)
    {
        iconsFolder() = resourcesFolder;
        // The kept names, misses among them, were resolved against the old folder. Images kept by
        // full path do not depend on it and stay.
        namedIcons().clear();
    }
}

juce::File getTrackIconsFolder()
{
    return iconsFolder();
}

juce::Image loadCustomIcon (const juce::String& fileName)
{
    auto& icons = namedIcons();
    if (const auto found = icons.find (fileName); found != icons.end())
        return found->second;
    juce::Image image;
    // A name with a separator or ".." could reach outside the icons folder.
    const bool plainName = fileName.isNotEmpty() && ! fileName.containsAnyOf ("/\\") && fileName != ".."
                           && fileName != ".";
    if (plainName && iconsFolder() != juce::File())
    {
        const auto folder = iconsFolder().getChildFile ("custom_icons");
        // For "drum" the exact name is tried first, then "drum.png".
        for (const auto& file : {folder.getChildFile (fileName), folder.getChildFile (fileName + ".png")})
            if (file.existsAsFile())
            {
                image = loadCustomTrackIcon (file);
                break;
            }
    }
    // A refused name, or one asked for before a folder is set, is stored as a null image too,
    // until the map is cleared.
    icons.emplace (fileName, image);
    return image;
}

const TrackHeaderIcons& loadBuiltInHeaderIcons()
{
    return TrackHeaderIcons::get (iconsFolder());
}

void releaseBuiltInHeaderIcons()
{
    auto& headers = TrackHeaderIcons::get();
    for (auto* image :
         {&headers.monitorOn, &headers.monitorOff, &headers.pianoRoll, &headers.sample, &headers.beats, &headers.bus})
        *image = juce::Image();
    headers.loaded = false; // a later first use loads them again
}

void clearTrackIconCaches()
{
    customIcons().clear();
    namedIcons().clear();
    releaseBuiltInHeaderIcons();
}
} // namespace Virodad
