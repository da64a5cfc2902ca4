#pragma once

#include "engine/AutomationValueList.h"
#include "engine/EffectSlot.h"

// Automation of the built-in parameters of a whole effect chain (a track's or
// the master's): a block's marks start empty, the values are applied, then
// overrides whose lane stopped are released; a transport stop resets them all.
// Audio thread, except the reset, which runs under the engine lock.
namespace Virodad
{
// Start of a block's automation: no built-in slot has a parameter marked.
void clearAutomationOverrideMarks (const EffectChainPayload& chain) noexcept;

// After the block's values were applied: parameters marked last block and not
// this one follow their own value again (-1); this block's marks become last's.
void releaseUnautomatedOverrides (const EffectChainPayload& chain) noexcept;

// Transport stop: nothing overridden, no marks.
void resetAutomationOverrides (const EffectChainPayload& chain) noexcept;

// One master automation value for the slot its master slot index names: slot
// mix or pan, a hosted parameter, or a built-in parameter by id (the slot's
// pending state taken first when asked). The built-in parameter set, or null.
const ModulatableParameter* applyMasterEffectAutomation (const EffectChainPayload& chain,
                                                         const AutomationValueList::Entry& entry,
                                                         bool applyPendingFirst) noexcept;
} // namespace Virodad
