// The shell's look-ups for menus, callbacks and the control API: which
// bottom tab and panel are in use, fit heights, effect slots by name, and
// the labels of instruments and audio inputs. Message thread.

#include "app/settings/SettingsFile.h"
#include "engine/HostAudioProcessor.h"
#include "shell/AppShell.h"
#include "shell/PluginEditorGuards.h"
#include "shell/state/EffectWindowOps.h"
#include "shell/state/RackState.h"
#include "shell/state/TabSetsState.h"

#include "editors/sample/SampleEditorContainer.h"
#include "instruments/InternalInstrumentRegistry.h"
#include "rack/RackTabComponent.h"
#include "shell/ShellLookups.h"
#include "shell/ShellMixer.h"
#include "shell/ops/AudioInputChannelSettings.h"
#include "shell/ops/ContentTabPresence.h"
#include "shell/state/ViewOps.h"

juce::String instrumentDisplayNameFor (const juce::String& instrumentId)
{
    const auto& registry = InternalInstrumentRegistry::instance();
    const auto found = registry.find (instrumentId);
    if (found == registry.end() || found->second.displayName.isEmpty())
        return instrumentId;
    return found->second.displayName;
}

juce::File getCloudCacheFolder()
{
    return juce::File::getSpecialLocation (juce::File::userDocumentsDirectory)
        .getChildFile ("Virodad")
        .getChildFile ("cloud");
}

bool AppShell::isContentTabActive() const
{
    return tabSets->bottomTabs.getCurrentTabName() == "Content";
}

void AppShell::ensureContentTabSelected()
{
    if (tabSets->bottomTabs.poppedOutTabNames().contains ("Content"))
        return;
    Virodad::ensureContentTab (tabSets->bottomTabs);
    if (const auto index = tabSets->bottomTabs.indexOfTab ("Content"); index >= 0)
        tabSets->bottomTabs.setCurrentTabIndex (index);
}

// The current tab's content height for the menus and the panel, and for
// the control API's "fit" (the mixer's strips want more there).
int AppShell::getFitHeightForCurrentTab() const
{
    return ShellViewOps::naturalBottomTabHeight (tabSets->bottomTabs.getCurrentTabName());
}

int AppShell::getControlFitHeightForCurrentTab() const
{
    // The control API's "fit" gives the mixer's strips their full height.
    return tabSets->bottomTabs.getCurrentTabName() == "Mixer" ? 493 : getFitHeightForCurrentTab();
}

int AppShell::getEditFocusKind() const
{
    if (activePanel == 0)
        return 1;
    const auto inUse = [this] (const char* tab, juce::Component* view)
    {
        if (isTabPoppedOut (tab))
            return view != nullptr && view->hasKeyboardFocus (true);
        return activePanel == 2 && tabSets->bottomTabs.getCurrentTabName() == tab;
    };
    if (inUse ("Mixer", mixer != nullptr ? &mixer->getPanel() : nullptr))
        return 2;
    if (inUse ("Rack", const_cast<Virodad::Rack::RackTabComponent*> (rackState->rackTab.get())))
        return 3;
    return 0;
}

juce::String AppShell::getEffectSlotName (int trackIndex, int slotIndex)
{
    auto* slot = ShellEffectWindowOps::engineEffectSlot (*this, trackIndex, slotIndex);
    return slot != nullptr ? slot->name : juce::String();
}

// The slot is named by its key, the one its windows are registered under,
// so a moved slot is still found.
void AppShell::stepEffectSlotProgramByName (int trackIndex, const juce::String& slotName, int delta)
{
    if (const int index = Virodad::findEffectSlotIndexByName (engine, trackIndex, slotName); index >= 0)
        stepEffectSlotProgram (trackIndex, index, delta);
}

void AppShell::closeInstrumentEditorWindow (int trackIndex)
{
    if (trackIndex < 0)
        return;
    editorWindows.instrumentWindows.erase (trackIndex); // closes and deletes it
    auto& open = editorWindows.openInstrumentEditors;
    open.erase (std::remove (open.begin(), open.end(), trackIndex), open.end());
}

juce::String AppShell::describeTrackAudioInput (int channelIndex, bool stereo) const
{
    if (channelIndex < 0)
        return "Auto";
    if (auto* device = devices.getCurrentAudioDevice())
    {
        const auto names = device->getInputChannelNames();
        const auto label = [&] (int c) { return getAudioInputChannelLabel (names[c]); };
        if (stereo && channelIndex + 1 < names.size())
            return label (channelIndex) + " + " + label (channelIndex + 1);
        if (channelIndex < names.size())
            return label (channelIndex);
    }
    return "In " + juce::String (channelIndex + 1) +
           (stereo ? " + " + juce::String (channelIndex + 2) : juce::String());
}
