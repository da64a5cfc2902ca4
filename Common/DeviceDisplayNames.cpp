/*
 * Holds two separate name tables, for audio effects and MIDI effects, behind one mutex. Every
 * public function takes the lock for its whole body, so calls from several threads are serialised.
 */
#include "Common/DeviceDisplayNames.h"

#include <map>
#include <mutex>

namespace Virodad::DeviceDisplayNames
{
namespace
{
struct Names
{
    std::mutex lock;
    std::map<juce::String, juce::String> effects;
    std::map<juce::String, juce::String> midiEffects;
};

Names& names()
{
    // Built on first use, so it is ready even for a caller that runs during static initialisation.
    static Names n;
    return n;
}

// Called with the lock held. It returns a copy, which stays valid after the lock is released and
// the table changes.
std::optional<juce::String> find (const std::map<juce::String, juce::String>& table, const juce::String& id)
{
    const auto it = table.find (id);
    if (it == table.end())
        return std::nullopt;
    return it->second;
}
} // namespace

void registerEffectName (const juce::String& typeId, const juce::String& displayName)
{
    auto& n = names();
    const std::lock_guard<std::mutex> g (n.lock);
    // Registering an id again replaces its name.
    n.effects[typeId] = displayName;
}

void registerMidiEffectName (const juce::String& typeId, const juce::String& displayName)
{
    auto& n = names();
    const std::lock_guard<std::mutex> g (n.lock);
    n.midiEffects[typeId] = displayName;
}

std::optional<juce::String> effectName (const juce::String& typeId)
{
    auto& n = names();
    const std::lock_guard<std::mutex> g (n.lock);
    return find (n.effects, typeId);
}

std::optional<juce::String> midiEffectName (const juce::String& typeId)
{
    auto& n = names();
    const std::lock_guard<std::mutex> g (n.lock);
    return find (n.midiEffects, typeId);
}

void clear()
{
    auto& n = names();
    const std::lock_guard<std::mutex> g (n.lock);
    n.effects.clear();
    n.midiEffects.clear();
}
} // namespace Virodad::DeviceDisplayNames
