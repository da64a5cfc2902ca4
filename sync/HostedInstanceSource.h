#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

#include <memory>
#include <mutex>
#include <vector>

namespace VirodadStore
{
// Where the sync's repositories get hosted plug-in instances from.
//
// Creating a plug-in must never happen under the engine lock: the audio
// thread would play silence for as long as the plug-in takes to load, and a
// creation marshalled to the message thread would deadlock against a message
// thread that waits for the engine lock. So a caller that wants to apply a
// state while it holds the engine lock (the project loader) first prepares
// the instances on the message thread, with no lock held, and then applies
// inside a LockedApplyScope of the synchroniser: there the source only hands
// out prepared instances and refuses to create any (the slot is then
// recorded as failed with a message saying why). The swap of a prepared
// instance into the engine is the only part that runs under the lock.
//
// Threads: prepare and discardUnused on the message thread with no engine
// lock held; take on the thread that runs the sync. Prepared instances are
// kept under `mutex`; unused ones go through the one plug-in deleter.
class HostedInstanceSource
{
public:
    explicit HostedInstanceSource (juce::AudioPluginFormatManager& formats);
    ~HostedInstanceSource();

    HostedInstanceSource (const HostedInstanceSource&) = delete;
    HostedInstanceSource& operator= (const HostedInstanceSource&) = delete;

    // Creates one instance for a later take (a failure is kept too, so the
    // take reports the same error).
    void prepare (const juce::String& pathOrIdentifier, int uniqueId);

    // A prepared instance for this path and id when there is one; otherwise
    // a new one, unless creation is blocked.
    std::unique_ptr<juce::AudioPluginInstance> take (const juce::String& pathOrIdentifier, int uniqueId,
                                                     juce::String& error);

    // Blocked while a caller applies a state under the engine lock.
    void setCreationBlocked (bool blocked);
    bool isCreationBlocked() const;

    int preparedCount() const;
    // Releases every prepared instance nobody took.
    void discardUnused();

    static constexpr const char* notPreparedError =
        "Plugin instance was not prepared before the engine lock was taken.";

private:
    struct Prepared
    {
        juce::String path;
        int uid = 0;
        std::unique_ptr<juce::AudioPluginInstance> instance;
        juce::String error;
    };

    juce::AudioPluginFormatManager& formats;
    mutable std::mutex mutex;
    std::vector<Prepared> prepared; // under mutex
    bool creationBlocked = false;   // under mutex
};
} // namespace VirodadStore
