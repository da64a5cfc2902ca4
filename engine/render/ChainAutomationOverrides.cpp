/*
 * Applies the per-block automation bookkeeping to a whole chain by visiting its built-in
 * processors, and routes one master automation value to the slot it names.
 */
#include "engine/render/ChainAutomationOverrides.h"

#include "engine/render/EffectChainRender.h"

namespace Virodad
{
namespace
{
// Hosted and empty slots are passed over, so each step can take its processor by reference without
// a null check.
template <typename Step> void forEachBuiltInProcessor (const EffectChainPayload& chain, Step step) noexcept
{
    for (auto* slot : chain)
        if (slot != nullptr && slot->isBuiltIn && slot->builtInProcessor != nullptr)
            step (*slot->builtInProcessor);
}
} // namespace

void clearAutomationOverrideMarks (const EffectChainPayload& chain) noexcept
{
    forEachBuiltInProcessor (chain, [] (auto& processor) { beginAutomationMarks (processor); });
}

void releaseUnautomatedOverrides (const EffectChainPayload& chain) noexcept
{
    forEachBuiltInProcessor (chain, [] (auto& processor) { endAutomationMarks (processor); });
}

void resetAutomationOverrides (const EffectChainPayload& chain) noexcept
{
    forEachBuiltInProcessor (chain, [] (auto& processor) { resetAutomationMarks (processor); });
}

const ModulatableParameter* applyMasterEffectAutomation (const EffectChainPayload& chain,
                                                         const AutomationValueList::Entry& entry,
                                                         bool applyPendingFirst) noexcept
{
    const int index = entry.target.masterEffectSlot;
    // The index comes from the automation target and may no longer fit the chain, so a negative,
    // too large or empty place yields null.
    if (index < 0 || index >= (int)chain.size() || chain[(size_t)index] == nullptr)
        return nullptr;

    auto& slot = *chain[(size_t)index];
    const int parameter = applyEffectSlotAutomation (slot, entry, applyPendingFirst);
    if (parameter < 0)
        return nullptr;
    // An index of zero or more is returned only after the slot's built-in processor was found
    // non-null, so this dereference needs no second check. Slot mix, pan and hosted values give
    // null even when they were applied.
    return &slot.builtInProcessor->getModulatableParameters()[(size_t)parameter];
}
} // namespace Virodad
