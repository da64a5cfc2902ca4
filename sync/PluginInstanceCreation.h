#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

#include <memory>

// The one way the sync creates hosted plug-in instances: from the stored
// path or identifier and unique id, through the plug-in database entry, a
// scan of the file with every format, or a bare description.
//
// Creation always runs on the message thread: plug-in formats (CLAP above
// all) expect their factories and instances to be made there. A caller on
// another thread waits while the message thread does the work, so it must
// not hold the engine lock or any lock the message thread takes.
std::unique_ptr<juce::AudioPluginInstance> createHostedPluginInstance (juce::AudioPluginFormatManager& formats,
                                                                       const juce::String& pathOrIdentifier,
                                                                       int uniqueId, juce::String& error);
