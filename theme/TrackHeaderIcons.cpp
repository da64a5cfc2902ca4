/*
 * Finds icon images by file name and keeps one shared set of them for the track headers. The
 * getter fills a static struct through the loader on its first call.
 */
#include "theme/TrackHeaderIcons.h"

#include "resources/BinaryData.h"

juce::Image loadIconImage (const juce::String& fileName, const juce::File& resourcesFolder)
{
    int size = 0;
    const auto identifier = fileName.replaceCharacter ('.', '_');
    // Embedded data wins over a file of the same name, and is decoded through JUCE's image cache.
    if (const auto* data = BinaryData::getBinaryResource (identifier.toRawUTF8(), size); data != nullptr && size > 0)
        return juce::ImageCache::getFromMemory (data, size);
    const auto file = resourcesFolder.getChildFile (fileName);
    return resourcesFolder != juce::File() && file.existsAsFile() ? juce::ImageFileFormat::loadFrom (file)
                                                                  : juce::Image();
}

TrackHeaderIcons& TrackHeaderIcons::get (const juce::File& resourcesFolder)
{
    static TrackHeaderIcons icons;
    // The flag is set even when an image stayed null, so only the first call's folder counts.
    if (!icons.loaded)
    {
        icons.monitorOn = loadIconImage ("monitor_on.png", resourcesFolder);
        icons.monitorOff = loadIconImage ("monitor_off.png", resourcesFolder);
        icons.pianoRoll = loadIconImage ("pianoroll.png", resourcesFolder);
        icons.sample = loadIconImage ("sample.png", resourcesFolder);
        icons.beats = loadIconImage ("beats.png", resourcesFolder);
        icons.bus = loadIconImage ("bus.png", resourcesFolder);
        icons.loaded = true;
    }
    return icons;
}
