#include "rack/RackInstrumentPanel.h"

namespace Virodad::Rack
{
void RackInstrumentPanel::setSfzProcessor (SfzInstrumentProcessor* processor)
{
    // The SFZ player's panel is its registry panel: it stays as the content.
    sfzProcessor = processor;
    builtInPanelShown = processor != nullptr || getCustomPanel() != nullptr;
    builtInPanelWidth = 280;
    updateHeaderControls();
    refreshLivery();
}

void RackInstrumentPanel::showPlaceholderPanel (int preferredWidth)
{
    if (getCustomPanel() != nullptr)
        setCustomPanel (nullptr, 0);
    sfzProcessor = nullptr;
    builtInPanelShown = true;
    builtInPanelWidth = preferredWidth >= 1 ? preferredWidth : 280;
    updateHeaderControls();
    refreshLivery();
}

void RackInstrumentPanel::refreshLivery()
{
    livery.clear();
    if (const auto* provider = dynamic_cast<const RackSidebarLiveryProvider*> (getCustomPanel()))
        livery = provider->getSidebarLivery();
}
} // namespace Virodad::Rack
