/*
 * Turns the engine's non-parameter state changes into one asynchronous call of the pass, however
 * many arrive before it runs.
 */
#include "shell/ModulatorRebindWatcher.h"

namespace Virodad
{
ModulatorRebindWatcher::ModulatorRebindWatcher (juce::AudioProcessor& e, std::function<void()> p)
    : engine (e), pass (std::move (p))
{
    engine.addListener (this);
}

ModulatorRebindWatcher::~ModulatorRebindWatcher()
{
    // Listening ends first, so no new update can be triggered after the pending one is cancelled.
    engine.removeListener (this);
    cancelPendingUpdate();
}

void ModulatorRebindWatcher::audioProcessorChanged (juce::AudioProcessor*, const ChangeDetails& details)
{
    if (details.nonParameterStateChanged)
        triggerAsyncUpdate();
}

void ModulatorRebindWatcher::handleAsyncUpdate()
{
    if (pass)
        pass();
}
} // namespace Virodad
