#include "engine/MidiEffectSlot.h"

#include "plugins/PluginInstanceLifetime.h"

MidiEffectSlot::~MidiEffectSlot()
{
    // The bridge may point into the plug-in: it goes first.
    bridge.reset();
    builtInProcessor.reset();
    destroyPluginInstance (hostedPlugin);
}

bool MidiEffectSlot::hasProcessor() const noexcept
{
    if (isBuiltIn)
        return builtInProcessor != nullptr;
    return hostedPlugin != nullptr && !crashed;
}
