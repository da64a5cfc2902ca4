#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

#include <functional>

// The one deleter of hosted plug-in instances (null allowed). It first tells
// every destroy listener about the instance; an instance in the
// crashed-instance table is then logged and kept alive, never deleted.
void destroyPluginInstance (juce::AudioProcessor* instance);

// Registers a callback called with every instance about to be destroyed (on
// the destroying thread, outside the listeners' lock). Returns its id.
int addPluginDestroyListener (std::function<void (juce::AudioProcessor*)> listener);
