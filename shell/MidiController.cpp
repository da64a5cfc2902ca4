#include "shell/MidiController.h"

#include <set>

MidiController::~MidiController()
{
    closeAllInputs();
}

void MidiController::rebuildIndexLocked()
{
    inputIndexByDevice.clear();
    for (size_t i = 0; i < inputs.size(); ++i)
        if (inputs[i].device != nullptr)
            inputIndexByDevice[inputs[i].device.get()] = i;
}

void MidiController::openMidiInputs (const std::vector<Virodad::MidiPortEntry>& configured)
{
    const auto offered = availableInputs ? availableInputs() : juce::Array<juce::MidiDeviceInfo>();
    const auto systemName = [&offered] (const juce::String& id) -> juce::String
    {
        for (const auto& info : offered)
            if (info.identifier == id)
                return info.name;
        return {};
    };

    // The plan: configured index with the open record it keeps (-1: open anew).
    std::vector<std::pair<size_t, int>> plan;
    std::vector<MidiInputEntry> removed, kept;
    {
        const juce::SpinLock::ScopedLockType sl (inputLock);
        std::vector<bool> taken (inputs.size(), false);
        std::set<juce::String> seen;
        for (size_t c = 0; c < configured.size(); ++c)
        {
            const auto& entry = configured[c];
            if (!entry.enabled || entry.id.isEmpty() || !seen.insert (entry.id).second ||
                systemName (entry.id).isEmpty())
                continue;
            int open = -1;
            for (size_t i = 0; i < inputs.size() && open < 0; ++i)
                if (!taken[i] && inputs[i].identifier == entry.id)
                {
                    taken[i] = true;
                    open = (int)i;
                }
            plan.emplace_back (c, open);
        }
        for (size_t i = 0; i < inputs.size(); ++i)
            (taken[i] ? kept : removed).push_back (std::move (inputs[i]));
        inputs = std::move (kept);
        rebuildIndexLocked();
    }
    for (auto& entry : removed)
        if (entry.device != nullptr)
            entry.device->stop();
    removed.clear();

    std::vector<MidiInputEntry> opened;
    juce::StringArray failed;
    for (const auto& [c, open] : plan)
    {
        if (open >= 0)
            continue;
        const auto& entry = configured[c];
        if (auto device = juce::MidiInput::openDevice (entry.id, this))
        {
            MidiInputEntry record;
            record.identifier = entry.id;
            record.device = std::move (device);
            opened.push_back (std::move (record));
        }
        else
        {
            failed.add (entry.name.isNotEmpty() ? entry.name : entry.id);
        }
    }

    std::vector<juce::MidiInput*> toStart;
    {
        const juce::SpinLock::ScopedLockType sl (inputLock);
        std::vector<MidiInputEntry> next;
        for (const auto& [c, open] : plan)
        {
            const auto& entry = configured[c];
            auto& pool = open >= 0 ? inputs : opened;
            auto it = std::find_if (pool.begin(), pool.end(),
                                    [&] (const MidiInputEntry& r)
                                    { return r.device != nullptr && r.identifier == entry.id; });
            if (it == pool.end())
                continue; // its open failed
            if (open < 0)
                toStart.push_back (it->device.get());
            auto record = std::move (*it);
            pool.erase (it);
            const auto name = systemName (entry.id);
            record.name = name.isNotEmpty() ? name : entry.name;
            record.port = std::max (1, entry.port);
            record.enabled = true;
            record.driver = entry.driver;
            next.push_back (std::move (record));
        }
        inputs = std::move (next);
        rebuildIndexLocked();
    }
    for (auto* device : toStart)
        device->start();

    if (!failed.isEmpty() && onOpenFailed)
        onOpenFailed ("Failed to open MIDI input(s):\n" + failed.joinIntoString ("\n"));
}

void MidiController::closeAllInputs()
{
    std::vector<MidiInputEntry> removed;
    {
        const juce::SpinLock::ScopedLockType sl (inputLock);
        removed = std::move (inputs);
        inputs.clear();
        inputIndexByDevice.clear();
    }
    for (auto& entry : removed)
        if (entry.device != nullptr)
            entry.device->stop();
}

std::vector<Virodad::MidiPortEntry> MidiController::snapshotMidiInputEntries() const
{
    std::vector<Virodad::MidiPortEntry> list;
    const juce::SpinLock::ScopedLockType sl (inputLock);
    for (const auto& entry : inputs)
        list.push_back ({entry.identifier, entry.name, entry.enabled, entry.port, entry.driver});
    return list;
}

void MidiController::handleIncomingMidiMessage (juce::MidiInput* source, const juce::MidiMessage& message)
{
    juce::String name;
    int port = 1;
    {
        const juce::SpinLock::ScopedTryLockType sl (inputLock);
        if (sl.isLocked())
            if (const auto it = inputIndexByDevice.find (source);
                it != inputIndexByDevice.end() && it->second < inputs.size())
            {
                name = inputs[it->second].name;
                port = std::max (1, inputs[it->second].port);
            }
    }
    if (onMessageFromDevice)
        onMessageFromDevice (message, name, port);
    if (onMessage)
        onMessage (message);
}
