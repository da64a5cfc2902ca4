#pragma once

#include <cstdint>
#include <functional>
#include <vector>

namespace juce
{
class AudioPluginInstance;
}

// The process-wide list of listeners that the plug-in instance deleter calls
// with every hosted instance before it deletes it (or, for one that crashed,
// keeps it alive instead). Listeners are never removed; numbers count from 1
// and are never reused.
using PluginCrashListener = std::function<void (juce::AudioPluginInstance*)>;

// Any thread. The callable moves into the list; an empty one is numbered too.
std::uint32_t addPluginCrashListener (PluginCrashListener listener);

// Copies of the listeners in the order they were added, taken under the
// list's lock, so the deleter calls them with the lock released; a listener
// added meanwhile is called from the next deletion on.
std::vector<PluginCrashListener> pluginCrashListenersSnapshot();
