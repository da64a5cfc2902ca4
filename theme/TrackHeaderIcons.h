#pragma once

#include <juce_graphics/juce_graphics.h>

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
