#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

#include <functional>

#include "Common/PluginCrashListeners.h"

// The one deleter of hosted plug-in instances (null allowed). It first tells
// every plug-in crash listener (addPluginCrashListener) about a hosted
// instance, on the destroying thread outside the list's lock; an instance in
// the crashed-instance table is then logged and kept alive, never deleted.
void destroyPluginInstance (juce::AudioProcessor* instance);
