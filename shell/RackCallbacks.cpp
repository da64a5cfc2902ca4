#include "shell/AppShell.h"
#include "shell/state/RackState.h"
#include "store/StateStore.h"
#include "shell/BottomBarButtonSet.h"
#include "shell/BottomBarButtons.h"

#include "theme/ThemePalette.h"
#include "widgets/MixerStyleButton.h"

// The rack's effect bypass (RackCallbacks.cpp): the bottom bar's "FX"
// button and the popped-out "Rack" tab's header control. `toggled` on
// means the chain runs; nothing is dispatched while the rack shows the master.
void AppShell::setSelectedTrackEffectChainBypassed (bool toggled)
{
    rackState->rackChainBypassed = Virodad::onRackBypassAllClicked (store, toggled, rackState->rackShowsMaster, currentTrackIndex);
    bottomBarButtons.rackBypassAll.setToggleState (!rackState->rackChainBypassed, juce::dontSendNotification);
}

std::unique_ptr<juce::Component> AppShell::makeRackHeaderControl()
{
    auto button = std::make_unique<MixerStyleButton> (ThemePalette::instance().accent.primary, "FX");
    button->setButtonText ("FX");
    button->setTooltip (juce::translate ("Bypass all effects on this track"));
    button->setClickingTogglesState (true);
    button->setToggleState (!rackState->rackChainBypassed, juce::dontSendNotification);
    button->onClick = [this, b = button.get()] { setSelectedTrackEffectChainBypassed (b->getToggleState()); };
    return button;
}
