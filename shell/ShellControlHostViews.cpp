// What the view commands read of the window: the track palette, the bottom
// panel and its tabs, and the shell's command registry. Message thread.

#include "shell/ShellControlHost.h"

#include "engine/master/MasterOutputRenderer.h"
#include "effects/framework/InternalEffectProcessor.h"
#include "shell/AppShell.h"
#include "shell/state/RackState.h"
#include "shell/ShellTabStrip.h"
#include "shell/state/CommandsState.h"
#include "store/StateStore.h"
#include "engine/HostAudioProcessor.h"
#include "sync/EffectAutomationLaneKeeper.h"
#include "shell/PluginEditorGuards.h"
#include "widgets/AutomationParamSelectorComponent.h"
#include "shell/FreshEffectState.h"
#include "shell/ProjectLifecycleController.h"
#include "theme/AppearanceChoices.h"
#include "widgets/HiddenBottomTabs.h"

#include <algorithm>

namespace Virodad
{
juce::Colour ShellControlHost::getTrackPaletteColour (int index)
{
    const auto& palette = currentTrackColours();
    const auto size = static_cast<int> (palette.size());
    return palette[static_cast<size_t> (((index % size) + size) % size)];
}

// The project lifecycle does it as the File menu's "New" does: playback
// stopped, the engine reset, the default state, no project path.
bool ShellControlHost::startNewProject()
{
    if (shell.projectLifecycle == nullptr)
        return false;
    shell.projectLifecycle->newProject();
    return true;
}

// As the rack's own add: the editor's default state, and the effect lanes
// of the slots after the new one follow it.
juce::var ShellControlHost::makeInitialInternalEffectState (const juce::String& effectId) { return freshEffectState (effectId); }

void ShellControlHost::shiftEffectLanesOnInsert (int trackIndex, int insertIndex)
{
    shell.effectLaneKeeper.shiftEffectLanesOnInsert (trackIndex, insertIndex, 1);
}

// Editor windows are kept by track index: a reorder would leave them on the wrong tracks.
void ShellControlHost::closeAllPluginEditorWindows() { shell.closeAllEditorWindows(); }

// The running processor takes the merged state at once, so the sound changes
// before the store records the processor's own view of it.
bool ShellControlHost::mergeRunningEffectState (int trackIndex, int slotIndex, const juce::var& partial, juce::var& merged)
{
    auto* track = shell.engine.getTrack (trackIndex);
    if (track == nullptr || ! juce::isPositiveAndBelow (slotIndex, track->effectSlots.size()))
        return false;
    auto* processor = track->effectSlots[slotIndex]->builtInProcessor.get();
    auto* given = partial.getDynamicObject();
    if (processor == nullptr || given == nullptr)
        return false;
    auto current = processor->getState();
    juce::DynamicObject::Ptr object = current.getDynamicObject() != nullptr ? current.getDynamicObject()->clone()
                                                                             : juce::DynamicObject::Ptr (new juce::DynamicObject());
    for (const auto& property : given->getProperties())
        object->setProperty (property.name, property.value);
    processor->setState (juce::var (object.get()));
    merged = processor->getState();
    return true;
}

// The rack shows the current track's instrument: only that panel can be stale.
void ShellControlHost::refreshInstrumentPanelControls (int trackIndex)
{
    if (! shell.rackState->rackShowsMaster && shell.currentTrackIndex == trackIndex)
        shell.refreshInstrumentPanel();
}

// The automation parameter picker a header or a slider menu opened.
bool ShellControlHost::hasOpenAutomationPicker() { return AutomationParamSelectorComponent::getOpenPicker() != nullptr; }

void ShellControlHost::setAutomationPickerSearchText (const juce::String& text)
{
    if (auto* picker = AutomationParamSelectorComponent::getOpenPicker())
        picker->setSearchTextNow (text);
}

bool ShellControlHost::pickAutomationPickerRow (const juce::String& lowerCaseText)
{
    auto* picker = AutomationParamSelectorComponent::getOpenPicker();
    return picker != nullptr && picker->pickFirstMatching (lowerCaseText);
}

bool ShellControlHost::isBottomPanelVisible() { return shell.isBottomPanelVisible(); }

juce::StringArray ShellControlHost::getBottomTabNames() { return shell.getBottomTabs().getTabNames(); }

juce::StringArray ShellControlHost::getHiddenBottomTabNames()
{
    juce::StringArray closed;
    for (const auto& name : hideableBottomTabNames())
        if (shell.isBottomTabClosed (name))
            closed.add (name);
    return closed;
}

juce::Array<juce::var> ShellControlHost::listShellCommands()
{
    auto commands = shell.commands->commandRegistry.listCommands();
    std::sort (commands.begin(), commands.end(), [] (const CommandInfo& a, const CommandInfo& b) { return a.id < b.id; });
    juce::Array<juce::var> listed;
    for (const auto& command : commands)
    {
        auto* entry = new juce::DynamicObject();
        entry->setProperty ("id", command.id);
        entry->setProperty ("name", command.label);
        entry->setProperty ("category", command.category);
        listed.add (juce::var (entry));
    }
    return listed;
}

RegisteredCommandOutcome ShellControlHost::runRegisteredCommand (const juce::String& id, const juce::var& params, juce::var& value)
{
    if (! shell.commands->commandRegistry.contains (id))
        return RegisteredCommandOutcome::notRegistered;
    const auto result = shell.commands->commandRegistry.execute (id, params);
    if (! result.succeeded)
        return RegisteredCommandOutcome::notHandled;
    value = result.value;
    return RegisteredCommandOutcome::handled;
}
} // namespace Virodad
