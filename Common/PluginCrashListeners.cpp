#include "Common/PluginCrashListeners.h"

#include <mutex>
#include <utility>

namespace
{
struct CrashListenerList
{
    std::mutex mutex;
    std::vector<std::pair<std::uint32_t, PluginCrashListener>> entries;
    std::uint32_t nextNumber = 1;
};

// Made on first use (thread-safe static) and never destroyed: deleters may
// run from static destructors of other objects.
CrashListenerList& crashListenerList()
{
    static auto* list = new CrashListenerList();
    return *list;
}
} // namespace

std::uint32_t addPluginCrashListener (PluginCrashListener listener)
{
    auto& list = crashListenerList();
    const std::lock_guard<std::mutex> lock (list.mutex);
    const auto number = list.nextNumber++;
    list.entries.emplace_back (number, std::move (listener));
    return number;
}

std::vector<PluginCrashListener> pluginCrashListenersSnapshot()
{
    auto& list = crashListenerList();
    const std::lock_guard<std::mutex> lock (list.mutex);
    std::vector<PluginCrashListener> copy;
    copy.reserve (list.entries.size());
    for (const auto& entry : list.entries)
        copy.push_back (entry.second);
    return copy;
}
