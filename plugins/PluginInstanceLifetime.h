#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

// The one deleter of hosted plug-in instances (null allowed). Instances that
// crashed inside the crash guard are to be kept alive here once the guard
// and its table of crashed instances exist.
inline void destroyPluginInstance (juce::AudioProcessor* instance)
{
    delete instance;
}
