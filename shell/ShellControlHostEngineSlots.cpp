// What the engine's tracks hold in their plug-in slots, as the output and
// MIDI-effect commands report it. Message thread, which owns the slots.

#include "shell/ShellControlHost.h"

#include "engine/MidiEffectSlot.h"
#include "shell/AppShell.h"
#include "engine/HostAudioProcessor.h"

namespace Virodad
{
InstrumentAuxBuses ShellControlHost::getInstrumentAuxBuses (int trackIndex)
{
    InstrumentAuxBuses aux;
    const auto* track = shell.engine.getTrack (trackIndex);
    if (track == nullptr)
        return aux;
    auto* plugin = track->hostedInstrument;
    aux.hostedInstrument = plugin != nullptr;
    const int count = juce::jlimit (0, Track::maxAuxBuses, track->auxBusCount.load (std::memory_order_relaxed));
    for (int i = 0; i < count; ++i)
    {
        InstrumentAuxBuses::Bus bus;
        bus.numChannels = track->auxBusGeometry[(size_t) i].numChannels;
        if (auto* pluginBus = plugin != nullptr ? plugin->getBus (false, i + 1) : nullptr)
        {
            bus.name = pluginBus->getName();
            bus.enabled = pluginBus->isEnabled();
        }
        aux.buses.push_back (bus);
    }
    return aux;
}

ControlCommandHost::MidiEffectLiveness ShellControlHost::getMidiEffectLiveness (int trackIndex, int slotIndex)
{
    const auto* track = shell.engine.getTrack (trackIndex);
    const auto* slot = track != nullptr ? track->midiEffectSlots[slotIndex] : nullptr;
    if (slot == nullptr || ! slot->hasProcessor())
        return {};
    // A built-in MIDI effect always writes the chain's MIDI.
    return {true, slot->hostedPlugin != nullptr ? slot->hostedPlugin->producesMidi() : true};
}
} // namespace Virodad
