#include "theme/TrackHeaderIcons.h"

#include "resources/BinaryData.h"

juce::Image loadIconByFileName (const juce::String& fileName, const juce::File& resourcesFolder)
{
    int size = 0;
    const auto identifier = fileName.replaceCharacter ('.', '_');
    if (const auto* data = BinaryData::getBinaryResource (identifier.toRawUTF8(), size); data != nullptr && size > 0)
        return juce::ImageCache::getFromMemory (data, size);
    const auto file = resourcesFolder.getChildFile (fileName);
    return resourcesFolder != juce::File() && file.existsAsFile() ? juce::ImageFileFormat::loadFrom (file)
                                                                  : juce::Image();
}

TrackHeaderIcons& TrackHeaderIcons::get (const juce::File& resourcesFolder)
{
    static TrackHeaderIcons icons;
    if (!icons.loaded)
    {
        icons.monitorOn = loadIconByFileName ("monitor_on.png", resourcesFolder);
        icons.monitorOff = loadIconByFileName ("monitor_off.png", resourcesFolder);
        icons.pianoRoll = loadIconByFileName ("pianoroll.png", resourcesFolder);
        icons.sample = loadIconByFileName ("sample.png", resourcesFolder);
        icons.beats = loadIconByFileName ("beats.png", resourcesFolder);
        icons.bus = loadIconByFileName ("bus.png", resourcesFolder);
        icons.loaded = true;
    }
    return icons;
}
