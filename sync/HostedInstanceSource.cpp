/*
 * Keeps a mutex-guarded list of hosted instances made in advance and hands them out by path and
 * id. prepare adds entries, take removes one at a time, and discardUnused, which the destructor
 * also runs, frees the rest. Instances are created and destroyed outside the mutex, so a slow
 * plug-in does not hold up other callers.
 */
#include "sync/HostedInstanceSource.h"

#include "Common/AppLog.h"
#include "plugins/PluginInstanceLifetime.h"
#include "sync/PluginInstanceCreation.h"

#include <algorithm>

namespace VirodadStore
{
HostedInstanceSource::HostedInstanceSource (juce::AudioPluginFormatManager& f) : formats (f) {}

HostedInstanceSource::~HostedInstanceSource()
{
    discardUnused();
}

void HostedInstanceSource::prepare (const juce::String& path, int uid)
{
    Prepared entry;
    entry.path = path;
    entry.uid = uid;
    entry.instance = createHostedPluginInstance (formats, path, uid, entry.error);
    const std::lock_guard<std::mutex> lock (mutex);
    prepared.push_back (std::move (entry));
}

std::unique_ptr<juce::AudioPluginInstance> HostedInstanceSource::take (const juce::String& path, int uid,
                                                                         juce::String& error)
{
    {
        const std::lock_guard<std::mutex> lock (mutex);
        // Takes the first match only, so preparing the same path and id twice serves two takes.
        const auto found = std::find_if (prepared.begin(), prepared.end(),
                                         [&] (const Prepared& p) { return p.path == path && p.uid == uid; });
        if (found != prepared.end())
        {
            // Instance and error are read out before erase invalidates the iterator. A failed
            // entry returns null with its error and is used up as well.
            auto instance = std::move (found->instance);
            error = found->error;
            prepared.erase (found);
            return instance;
        }
        // Tested after the search, so blocking stops new creations but not the handing out of
        // prepared instances.
        if (creationBlocked)
        {
            error = notPreparedError;
            Virodad::AppLog::write ("[PluginLoad] not created under the engine lock: " + path);
            return nullptr;
        }
    }
    return createHostedPluginInstance (formats, path, uid, error);
}

void HostedInstanceSource::setCreationBlocked (bool blocked)
{
    const std::lock_guard<std::mutex> lock (mutex);
    creationBlocked = blocked;
}

bool HostedInstanceSource::isCreationBlocked() const
{
    const std::lock_guard<std::mutex> lock (mutex);
    return creationBlocked;
}

int HostedInstanceSource::preparedCount() const
{
    const std::lock_guard<std::mutex> lock (mutex);
    return (int)prepared.size();
}

void HostedInstanceSource::discardUnused()
{
    std::vector<Prepared> unused;
    {
        const std::lock_guard<std::mutex> lock (mutex);
        unused.swap (prepared);
    }
    for (auto& p : unused)
        destroyPluginInstance (p.instance.release());
}
} // namespace VirodadStore
