#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

// The one deleter of hosted plug-in instances (null allowed). An instance in
// the crashed-instance table is logged and kept alive, never deleted.
void destroyPluginInstance (juce::AudioProcessor* instance);
