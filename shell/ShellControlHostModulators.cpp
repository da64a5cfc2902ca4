// The control commands that drive an instrument's modulator strip in the
// rack: open or close it, open one slot's column, the kind menu and the
// lines to a slot's targets. They act only while the rack shows the track.
// Also the menus of the built-in panel the rack shows.

#include "rack/RackChainComponent.h"
#include "rack/RackSlotHost.h"
#include "shell/AppShell.h"
#include "store/StateStore.h"
#include "shell/state/TutorialState.h"
#include "shell/ShellControlHost.h"
#include "shell/ShellControlServer.h"
#include "rack/RackTabComponent.h"
#include "rack/RackInstrumentPanel.h"
#include "instrumentpanels/ambient/AmbientInstrumentPanel.h"
#include "instrumentpanels/terrain/TerrainInstrumentPanel.h"

namespace Virodad
{
namespace
{
Rack::RackSlotHost* shownInstrumentHost (AppShell& shell, int trackIndex)
{
    auto* host = shell.getRackTab().getChain().findSlotHost (Rack::RackSlotKind::Instrument, 0);
    if (host == nullptr || host->getSlotRef().owner.trackIndex != trackIndex || host->getModulatorStrip() == nullptr)
        return nullptr;
    return host;
}

void openModulatorStrip (AppShell& shell, Rack::RackSlotHost& host, int trackIndex)
{
    // Kept in the store, so the rack's next apply leaves it open; the strip opens now.
    shell.getStore().dispatch (VirodadStore::SetInstrumentModulatorsOpenAction{
        trackIndex, true, VirodadStore::makeActionUndoInfo ("Toggle instrument modulator panel", false, false)});
    if (!host.areModulatorsOpen())
        host.setModulatorsOpen (true);
}
} // namespace

void ShellControlHost::showInstrumentModulators (int trackIndex, const juce::var& modulators, bool open, int expandSlot)
{
    auto* host = shownInstrumentHost (shell, trackIndex);
    if (host == nullptr)
        return;
    if (open)
        openModulatorStrip (shell, *host, trackIndex);
    if (auto* pane = host->getInstrumentPane())
        pane->restoreModulatorState (modulators);
    if (expandSlot >= 0 && expandSlot < RackSlotStyle::modulatorSlotCount)
        host->getModulatorStrip()->setSlotSelected (expandSlot, true);
    host->resized();
    if (auto* parent = host->getParentComponent())
        parent->resized();
}

void ShellControlHost::showModulatorTypeMenu (int trackIndex, int slot)
{
    if (auto* host = shownInstrumentHost (shell, trackIndex))
    {
        hideTutorialPanel();
        // The kind menu hangs off the strip: a closed strip opens first.
        openModulatorStrip (shell, *host, trackIndex);
        host->showModulatorKindMenu (slot);
    }
}

// A running lesson's control bar would cover a menu the lesson opens on a panel.
void ShellControlHost::hideTutorialPanel()
{
    if (auto* bar = shell.tutorials->tutorialControlBar.getComponent(); bar != nullptr && bar->isVisible())
        bar->setVisible (false);
}

void ShellControlHost::reshowTutorialPanel()
{
    auto* bar = shell.tutorials->tutorialControlBar.getComponent();
    if (bar == nullptr || bar->isVisible())
        return;
    bar->setVisible (true);
    // The lesson's shield over the window, its bar over the shield.
    if (auto* shield = shell.tutorials->tutorialInputShield.getComponent())
        shield->toFront (false);
    bar->toFront (false);
}

void ShellControlHost::setModulatorWireVisible (int trackIndex, int slot, bool visible)
{
    if (auto* host = shownInstrumentHost (shell, trackIndex))
        host->getModulatorStrip()->onTargetButtonHover (slot, visible);
}

namespace
{
template <typename Panel>
Panel* shownBuiltInPanel (AppShell& shell)
{
    auto* panel = shell.getRackTab().findInstrumentPanel();
    return panel != nullptr ? dynamic_cast<Panel*> (panel->getCustomPanel()) : nullptr;
}
} // namespace

bool ShellControlHost::showAmbientThemeMenu()
{
    auto* panel = shownBuiltInPanel<AmbientInstrumentPanel> (shell);
    if (panel == nullptr)
        return false;
    hideTutorialPanel();
    panel->showThemeMenu();
    return true;
}

bool ShellControlHost::showTerrainMorphKnobMenu()
{
    auto* panel = shownBuiltInPanel<TerrainInstrumentPanel> (shell);
    if (panel == nullptr)
        return false;
    panel->morph.showRightClickMenu();
    return true;
}
} // namespace Virodad
