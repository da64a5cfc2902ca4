#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

// The one deleter of hosted plug-in instances (null allowed). Instances that
// crashed inside the crash guard are to be kept alive here once the guard
// and its table of crashed instances exist.
inline void destroyPluginInstance (juce::AudioProcessor* instance)
{
    delete instance;
}

// Runs one block of a hosted plug-in; false when the plug-in failed inside
// the call, after which the caller never calls it again. Only an exception
// thrown out of the plug-in is caught so far.
inline bool processPluginBlockGuarded (juce::AudioProcessor& plugin, juce::AudioBuffer<float>& buffer,
                                       juce::MidiBuffer& midi) noexcept
{
    try
    {
        plugin.processBlock (buffer, midi);
        return true;
    }
    catch (...)
    {
        return false;
    }
}
