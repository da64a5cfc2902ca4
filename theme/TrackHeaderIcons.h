#pragma once

#include <juce_graphics/juce_graphics.h>

// An icon by its file name: the embedded resource named like the file with
// "." as "_" (monitor_on.png -> monitor_on_png), else that file in the
// resources folder, else a null image.
juce::Image loadIconImage (const juce::String& fileName, const juce::File& resourcesFolder = {});

// The six track-header icons, loaded by the first header that needs one and
// shared by all later headers until exit. Message thread.
struct TrackHeaderIcons
{
    juce::Image monitorOn, monitorOff, pianoRoll, sample, beats, bus;
    bool loaded = false;

    // Loads once: each from the embedded resources, else from the file of
    // that name in the installation's resources folder, else a null image.
    static TrackHeaderIcons& get (const juce::File& resourcesFolder = {});
};
