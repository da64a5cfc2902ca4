#include "theme/TrackHeaderIcons.h"

#include "resources/BinaryData.h"

namespace
{
juce::Image loadIcon (const juce::String& fileName, const juce::File& resourcesFolder)
{
    int size = 0;
    const auto identifier = fileName.replaceCharacter ('.', '_');
    if (const auto* data = BinaryData::getBinaryResource (identifier.toRawUTF8(), size); data != nullptr && size > 0)
        return juce::ImageCache::getFromMemory (data, size);
    const auto file = resourcesFolder.getChildFile (fileName);
    return resourcesFolder != juce::File() && file.existsAsFile() ? juce::ImageFileFormat::loadFrom (file)
                                                                  : juce::Image();
}
} // namespace

TrackHeaderIcons& TrackHeaderIcons::get (const juce::File& resourcesFolder)
{
    static TrackHeaderIcons icons;
    if (!icons.loaded)
    {
        icons.monitorOn = loadIcon ("monitor_on.png", resourcesFolder);
        icons.monitorOff = loadIcon ("monitor_off.png", resourcesFolder);
        icons.pianoRoll = loadIcon ("pianoroll.png", resourcesFolder);
        icons.sample = loadIcon ("sample.png", resourcesFolder);
        icons.beats = loadIcon ("beats.png", resourcesFolder);
        icons.bus = loadIcon ("bus.png", resourcesFolder);
        icons.loaded = true;
    }
    return icons;
}
