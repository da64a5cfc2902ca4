#pragma once

#include "support/QuietProcessor.h"
#include "sync/MockPluginFormat.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <atomic>
#include <thread>

namespace SyncTest
{
// A plug-in entry for the test format with its state text.
inline juce::var stateMockEntry (const juce::String& name, const juce::String& identifier, const juce::String& state)
{
    auto* o = new juce::DynamicObject();
    o->setProperty ("name", name);
    o->setProperty ("id", 5);
    o->setProperty ("identifier", identifier);
    o->setProperty ("manufacturer", "Acme");
    o->setProperty ("format", "StateMock");
    juce::MemoryBlock bytes (state.toRawUTF8(), state.getNumBytesAsUTF8());
    o->setProperty ("state", bytes.toBase64Encoding());
    return juce::var (o);
}

// A hosted plug-in whose state is a text it returns and takes back.
class StatePlugin : public VirodadTest::QuietProcessor<juce::AudioPluginInstance>
{
public:
    explicit StatePlugin (juce::PluginDescription d) : description (std::move (d)) {}

    const juce::String getName() const override
    {
        return description.name.isNotEmpty() ? description.name : "Stateful";
    }
    void fillInPluginDescription (juce::PluginDescription& d) const override { d = description; }
    void getStateInformation (juce::MemoryBlock& block) override
    {
        block.replaceAll (state.toRawUTF8(), state.getNumBytesAsUTF8());
    }
    void setStateInformation (const void* data, int size) override
    {
        state = juce::String::fromUTF8 (static_cast<const char*> (data), size);
        ++statesSet;
        stateSetOnMessageThread = juce::MessageManager::getInstance()->isThisTheMessageThread();
    }

    // A bus re-configuration releases the plug-in first: counted once its
    // saved state is in, on the message thread.
    void releaseResources() override
    {
        if (statesSet > 0 && juce::MessageManager::getInstance()->isThisTheMessageThread())
            ++releasesAfterState;
    }

    juce::PluginDescription description;
    juce::String state = "default";
    int statesSet = 0;
    bool stateSetOnMessageThread = false;
    std::atomic<int> releasesAfterState{0};
};

// The test format "StateMock": makes a StatePlugin for any identifier but an
// empty one, one with "fail" or "nowhere" in it, or a file listing no types.
// A real file lists its plug-in types, one name a line; those are what a scan
// of the file finds. Counts its creations as MockPluginFormat does.
class StateMockFormat : public MockPluginFormat
{
public:
    explicit StateMockFormat (juce::CriticalSection* lockToProbe = nullptr, juce::String formatName = "StateMock")
        : engineLock (lockToProbe), name (std::move (formatName))
    {
    }

    juce::String getName() const override { return name; }
    void findAllTypesForFile (juce::OwnedArray<juce::PluginDescription>& found, const juce::String& path) override
    {
        ++scans;
        const juce::File file (path);
        if (!file.existsAsFile())
            return;
        juce::StringArray lines;
        lines.addLines (file.loadFileAsString());
        if (lines.size() > 0 && lines[0].startsWith ("format=") && lines[0].trim() != "format=" + name)
            return;
        for (const auto& line : lines)
        {
            if (line.startsWith ("format=") || line.trim().isEmpty())
                continue;
            auto* d = found.add (new juce::PluginDescription());
            d->name = line.trim();
            d->fileOrIdentifier = path;
            d->pluginFormatName = name;
            d->uniqueId = d->deprecatedUid = 77;
        }
    }
    bool fileMightContainThisPluginType (const juce::String&) override { return true; }

    std::atomic<int> scans{0};

private:
    void createPluginInstance (const juce::PluginDescription& d, double, int, PluginCreationCallback callback) override
    {
        ++created;
        if (!juce::MessageManager::getInstance()->isThisTheMessageThread())
            createdOffMessageThread = true;
        if (isHeldByAnyThread (engineLock))
            createdUnderEngineLock = true;
        const juce::File file (d.fileOrIdentifier);
        const bool listsNoTypes = file.existsAsFile() && file.loadFileAsString().trim().isEmpty();
        if (d.fileOrIdentifier.isEmpty() || d.fileOrIdentifier.contains ("fail") ||
            d.fileOrIdentifier.contains ("nowhere") || listsNoTypes)
            callback (nullptr, "refused by the test format");
        else
            callback (std::make_unique<StatePlugin> (d), {});
    }

    juce::CriticalSection* engineLock;
    juce::String name;
};
} // namespace SyncTest
