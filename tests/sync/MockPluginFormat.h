/*
 * Stands in for a real plug-in format, so that hosting code can be tested without plug-in
 * binaries. A create request is counted first, then the thread and the state of an optional lock
 * are noted, and last the callback gets either a small pass-through plugin or null, chosen by the
 * path text. Those records are atomics, because creation may run on another thread than the test
 * that reads them. The two flags are set but not cleared here, so they cover the format's whole
 * life.
 */
#pragma once

#include "support/QuietProcessor.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <atomic>
#include <thread>

namespace SyncTest
{
// Whether some thread holds the lock: another thread can take it only when nobody does.
inline bool isHeldByAnyThread (juce::CriticalSection* lock)
{
    // No lock to watch counts as not held, so a format built without one leaves
    // createdUnderEngineLock false.
    if (lock == nullptr)
        return false;
    bool free = false;
    // A juce::CriticalSection is re-entrant: tryEnter on the calling thread would succeed even
    // while that thread holds it, so the question has to be asked from a fresh thread.
    std::thread probe (
        [&]
        {
            free = lock->tryEnter();
            if (free)
                lock->exit();
        });
    // The join must come before free is read, and keeps the captured locals alive until the probe
    // is done.
    probe.join();
    return !free;
}

// A hosted effect that passes audio through; made by MockPluginFormat.
class MockPlugin : public VirodadTest::QuietProcessor<juce::AudioPluginInstance>
{
public:
    explicit MockPlugin (juce::String n, int parameterCount = 0) : pluginName (std::move (n))
    {
        for (int i = 0; i < parameterCount; ++i)
            addHostedParameter (std::make_unique<Parameter> ("p" + juce::String (i)));
    }

    const juce::String getName() const override { return pluginName; }
    void prepareToPlay (double, int) override { ++prepares; }
    void fillInPluginDescription (juce::PluginDescription& d) const override
    {
        d.name = pluginName;
        d.pluginFormatName = "MockFormat";
    }

    int prepares = 0;

private:
    struct Parameter : juce::AudioPluginInstance::HostedParameter
    {
        explicit Parameter (juce::String parameterId) : id (std::move (parameterId)) {}
        juce::String getParameterID() const override { return id; }
        float getValue() const override { return value; }
        void setValue (float v) override { value = v; }
        float getDefaultValue() const override { return 0.5f; }
        juce::String getName (int) const override { return id; }
        juce::String getLabel() const override { return {}; }
        float getValueForText (const juce::String& text) const override { return text.getFloatValue(); }
        juce::String id;
        float value = 0.5f;
    };

    juce::String pluginName;
};

// The test format: creates a MockPlugin for any path that does not contain
// "fail" (with two parameters when it contains "params"), and records where
// each creation ran.
class MockPluginFormat : public juce::AudioPluginFormat
{
public:
    // The lock is borrowed and must outlive the format's last creation.
    explicit MockPluginFormat (juce::CriticalSection* lockToProbe = nullptr) : engineLock (lockToProbe) {}

    juce::String getName() const override { return "MockFormat"; }
    void findAllTypesForFile (juce::OwnedArray<juce::PluginDescription>&, const juce::String&) override {}
    bool fileMightContainThisPluginType (const juce::String& f) override { return f.endsWith (".mock"); }
    juce::String getNameOfPluginFromIdentifier (const juce::String& id) override { return id; }
    bool pluginNeedsRescanning (const juce::PluginDescription&) override { return false; }
    bool doesPluginStillExist (const juce::PluginDescription&) override { return true; }
    bool canScanForPlugins() const override { return false; }
    bool isTrivialToScan() const override { return true; }
    juce::StringArray searchPathsForPlugins (const juce::FileSearchPath&, bool, bool) override { return {}; }
    juce::FileSearchPath getDefaultLocationsToSearch() override { return {}; }

    std::atomic<int> created{0};
    std::atomic<bool> createdOffMessageThread{false};
    std::atomic<bool> createdUnderEngineLock{false};

private:
    // JUCE's synchronous create refuses on the message thread when this is true.
    bool requiresUnblockedMessageThreadDuringCreation (const juce::PluginDescription&) const override { return false; }

    void createPluginInstance (const juce::PluginDescription& d, double, int, PluginCreationCallback callback) override
    {
        // Counted before the outcome is known, so refused creations count too.
        ++created;
        if (!juce::MessageManager::getInstance()->isThisTheMessageThread())
            createdOffMessageThread = true;
        if (isHeldByAnyThread (engineLock))
            createdUnderEngineLock = true;

        // This match is case-sensitive and runs over the whole path, while params matches in any
        // case. /x/MyParams.mock gives a plugin named MyParams with two parameters; a path with
        // both words fails.
        if (d.fileOrIdentifier.contains ("fail"))
            callback (nullptr, "");
        else
            callback (std::make_unique<MockPlugin> (juce::File (d.fileOrIdentifier).getFileNameWithoutExtension(),
                                                    d.fileOrIdentifier.containsIgnoreCase ("params") ? 2 : 0),
                      {});
    }

    juce::CriticalSection* engineLock;
};
} // namespace SyncTest
