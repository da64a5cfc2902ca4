#include "plugins/PluginCrashGuard.h"

#include "platform/CrashGuard.h"
#include "plugins/PluginInstanceLifetime.h"
#include "plugins/clap/ClapPluginInstance.h"

#include <array>
#include <atomic>
#include <mutex>
#include <vector>

namespace Virodad
{
namespace
{
std::array<std::atomic<const juce::AudioProcessor*>, maxCrashedInstances> crashedInstances{};
// Past the table: a crashed instance must still never be deleted. Claimed in
// order and never emptied, so the first free entry ends the used part.
constexpr int moreCrashedCapacity = 4096;
std::array<std::atomic<const juce::AudioProcessor*>, moreCrashedCapacity> moreCrashed{};
std::atomic<int> quarantines{0};

template <size_t N>
bool claimEntry (std::array<std::atomic<const juce::AudioProcessor*>, N>& table,
                 const juce::AudioProcessor* instance) noexcept
{
    for (auto& slot : table)
    {
        const juce::AudioProcessor* expected = nullptr;
        if (slot.compare_exchange_strong (expected, instance))
            return true;
        if (expected == instance)
            return true;
    }
    return false;
}
} // namespace

bool markPluginInstanceCrashed (const juce::AudioProcessor* instance) noexcept
{
    if (instance == nullptr)
        return false;
    if (isCrashedInstance (instance))
        return true;
    return claimEntry (crashedInstances, instance) || claimEntry (moreCrashed, instance);
}

bool isCrashedInstance (const juce::AudioProcessor* instance) noexcept
{
    if (instance == nullptr)
        return false;
    for (auto& slot : crashedInstances)
        if (slot.load() == instance)
            return true;
    for (auto& slot : moreCrashed)
    {
        const auto* held = slot.load();
        if (held == nullptr)
            return false;
        if (held == instance)
            return true;
    }
    return false;
}

int crashedInstanceCount() noexcept
{
    int count = 0;
    for (auto& slot : crashedInstances)
        count += slot.load() != nullptr ? 1 : 0;
    for (auto& slot : moreCrashed)
        count += slot.load() != nullptr ? 1 : 0;
    return count;
}

void noteQuarantine() noexcept
{
    quarantines.fetch_add (1);
}

int quarantinedInstanceCount() noexcept
{
    return quarantines.load();
}

bool processBlockGuarded (juce::AudioProcessor& plugin, juce::AudioBuffer<float>& buffer,
                                juce::MidiBuffer& midi) noexcept
{
    // A fault skips every frame between here and the plug-in, the CLAP
    // host's audio-call count among them: put it back by hand.
    const int depth = Clap::audioCallDepth();
    const auto outcome = Platform::runGuarded ([&] { plugin.processBlock (buffer, midi); });
    if (outcome == Platform::GuardOutcome::returned)
        return true;

    Clap::audioCallDepth() = depth;
    markPluginInstanceCrashed (&plugin);
    // Nothing of ours may reach the plug-in's code again; its timer stops itself.
    if (auto* clap = dynamic_cast<Clap::ClapPluginInstance*> (&plugin))
        clap->detachCrashedPlugin();
    buffer.clear();
    midi.clear();
    return false;
}
} // namespace Virodad

void destroyPluginInstance (juce::AudioProcessor* instance)
{
    if (instance == nullptr)
        return;
    if (auto* hosted = dynamic_cast<juce::AudioPluginInstance*> (instance))
        for (auto& listener : pluginCrashListenersSnapshot())
            if (listener)
                listener (hosted);
    if (Virodad::isCrashedInstance (instance))
    {
        // Kept alive, so its timer and queued host requests must not reach the plug-in again.
        if (auto* clap = dynamic_cast<Virodad::Clap::ClapPluginInstance*> (instance))
            clap->shutDownAfterCrash();
        juce::Logger::writeToLog ("[PluginCrash] quarantining crashed plugin instance '" + instance->getName()
                                  + "' (deliberate leak - destroying it would run plugin code over corrupt state / a "
                                    "poisoned lock)");
        Virodad::noteQuarantine();
        return; // kept alive for good: its code may hold broken state
    }
    delete instance;
}
