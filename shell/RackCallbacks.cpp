#include "shell/AppShell.h"
#include "shell/BottomBarButtons.h"

#include "theme/ThemePalette.h"

void AppShell::setSelectedTrackEffectChainBypassed (bool toggled)
{
    rackChainBypassed = Virodad::onRackBypassAllClicked (store, toggled, rackShowsMaster, currentTrackIndex);
    bottomBarButtons.rackBypassAll.setToggleState (!rackChainBypassed, juce::dontSendNotification);
}

std::unique_ptr<juce::Component> AppShell::makeRackHeaderControl()
{
    auto button = std::make_unique<juce::TextButton> ("FX");
    button->setColour (juce::TextButton::buttonOnColourId, ThemePalette::instance().accent.primary);
    button->setTooltip (juce::translate ("Bypass all effects on this track"));
    button->setClickingTogglesState (true);
    button->setToggleState (!rackChainBypassed, juce::dontSendNotification);
    button->onClick = [this, b = button.get()] { setSelectedTrackEffectChainBypassed (b->getToggleState()); };
    return button;
}
