#pragma once

// Whether an effect chain's slot takes a key (sidechain) input: a built-in
// processor that says so, or a hosted plug-in with a second input bus. Read
// under the chain's lock on the message thread.

#include "effects/framework/InternalEffectProcessor.h"
#include "engine/EffectSlot.h"

namespace Virodad
{
inline bool hostedSlotTakesKeyInput (const EffectSlot& slot)
{
    return ! slot.isBuiltIn && slot.hostedPlugin != nullptr && slot.hostedPlugin->getBusCount (true) > 1;
}

inline bool slotTakesKeyInput (const EffectSlot& slot)
{
    return (slot.isBuiltIn && slot.builtInProcessor != nullptr && slot.builtInProcessor->acceptsSidechain())
           || hostedSlotTakesKeyInput (slot);
}
} // namespace Virodad
