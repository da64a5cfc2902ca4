/*
 * Sets the shared drum kit palette first, then walks the rack's hosts and refreshes the knob
 * colours of each drum machine panel, passing over empty hosts and other panels.
 */
#include "shell/ops/DrumKitColours.h"

#include "instrumentpanels/analogdrums/AnalogDrumsPanel.h"
#include "instrumentpanels/common/NoteNames.h"
#include "rack/RackSlotHost.h"

namespace Virodad
{
void applyDrumKitColours (Rack::RackChainComponent& chain, const std::array<juce::Colour, 12>& trackColours)
{
    setDrumKitPalette (trackColours);
    for (int i = 0; i < chain.getHostCount(); ++i)
        if (auto* host = chain.getHost (i))
            if (auto* drums = dynamic_cast<AnalogDrumsPanel*> (host->getInstrumentPanel()))
                drums->refreshThemedKnobColours();
}
} // namespace Virodad
