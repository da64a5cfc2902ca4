/*
 * Passes a change of chain on to the shell's callbacks; the current choice is asked for each time
 * and never stored here.
 */
#include "shell/EffectSelectionHost.h"

EffectSelectionHost::EffectSelectionHost (Callbacks c) : callbacks (std::move (c)) {}

bool EffectSelectionHost::showsMaster() const { return callbacks.presenterFlag && callbacks.presenterFlag(); }

void EffectSelectionHost::selectMaster (bool master)
{
    if (showsMaster() == master)
        return;
    if (callbacks.showMasterRack)
        callbacks.showMasterRack (master);
    // Runs after the rack switch, so the refreshes meet the new choice.
    for (const auto* followUp : {&callbacks.refreshRackTab, &callbacks.refreshEqTab, &callbacks.refreshInstrumentOutputs})
        if (*followUp)
            (*followUp)();
}
