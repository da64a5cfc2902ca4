/*
 * Keeps a track's modulation bridge in step with its hosted instrument: one method binds or
 * unbinds unconditionally, the other rebinds only when plug-in or parameter count differ.
 */
#include "engine/Track.h"

#include "Common/RenderPathGuard.h"

void Track::ensureInstrumentBridge()
{
    Virodad::warnIfOnRenderPath ("Track::ensureInstrumentBridge");
    if (hostedInstrument == nullptr)
    {
        // The bridge object outlives its instrument and is reused by the next one.
        if (instrumentBridge != nullptr)
            instrumentBridge->unbind();
        return;
    }

    if (instrumentBridge == nullptr)
        instrumentBridge = std::make_unique<VstModulationBridge>();
    // Set before bind(), which already uses the provider to date the slots it retires.
    if (!instrumentBridge->blocksCompletedProvider)
        instrumentBridge->blocksCompletedProvider = blocksCompletedProvider;
    instrumentBridge->bind (hostedInstrument);
}

bool Track::refreshInstrumentBridge()
{
    Virodad::warnIfOnRenderPath ("Track::refreshInstrumentBridge");
    if (hostedInstrument == nullptr)
        return false;

    // Binding moves the value storage the routes point into, so a bridge that
    // already serves this plug-in keeps its routes.
    if (instrumentBridge != nullptr && instrumentBridge->plugin.load() == hostedInstrument &&
        instrumentBridge->values.size() == (size_t)hostedInstrument->getParameters().size())
        return false;

    // Routes are reset first, while the old slots are still in place.
    resetModulationTargets();
    ensureInstrumentBridge();
    return true;
}
