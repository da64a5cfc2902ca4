// What the mapped controls ask the shell for: their stored links in the
// project, the saving of edited links, and the MIDI input names, source
// tracks and track levels the link editor offers.

#include "shell/AppShell.h"
#include "shell/state/WindowOps.h"
#include "store/StateStore.h"
#include "engine/HostAudioProcessor.h"
#include "shell/state/MidiState.h"

#include "widgets/ControllerLinkDialog.h"
#include "widgets/KnobValueText.h"
#include "widgets/StoreLinkProviders.h"
#include "shell/MidiController.h"

// The controller links' own look-ups, which only this file calls.
namespace
{
struct ControllerLinkTag;
}
template <>
struct AppShell::Steps<ControllerLinkTag>
{
    // The link editor's input list (ControllerLinkProviders.cpp), each name once.
    static juce::StringArray midiInputNamesForLinks (const AppShell& shell);
};

// The link editor's input list (ControllerLinkProviders.cpp): "Any Input",
// the system's MIDI inputs, then the first open input's name, each once.
juce::StringArray AppShell::Steps<ControllerLinkTag>::midiInputNamesForLinks (const AppShell& shell)
{
    juce::StringArray names{"Any Input"};
    const auto devices = shell.midiState->midiController != nullptr ? shell.midiState->midiController->availableInputs()
                                                   : juce::MidiInput::getAvailableDevices();
    for (const auto& device : devices)
        if (device.name.isNotEmpty())
            names.addIfNotAlreadyThere (device.name);
    if (shell.midiState->midiController != nullptr)
    {
        const auto open = shell.midiState->midiController->snapshotMidiInputEntries();
        if (!open.empty() && open.front().name.isNotEmpty())
            names.addIfNotAlreadyThere (open.front().name);
    }
    return names;
}

void ShellWindowOps::installControlProviders (AppShell& shell)
{
    MappedControlHelpers::installStoreLinkProviders (shell.store);
    MappedControlHelpers::midiInputNamesProvider() = [safe = juce::WeakReference<AppShell> (&shell)]
    { return safe != nullptr ? AppShell::Steps<ControllerLinkTag>::midiInputNamesForLinks (*safe) : juce::StringArray{"Any Input"}; };
    // A sidechain link's sources: the project's tracks, unnamed ones by number.
    MappedControlHelpers::trackListProvider() = [safe = juce::WeakReference<AppShell> (&shell)]
    {
        std::vector<MappedControlHelpers::ControllerMappingTrackInfo> list;
        if (safe == nullptr)
            return list;
        const auto& tracks = safe->store.getState().tracks;
        for (int i = 0; i < (int)tracks.size(); ++i)
        {
            const auto& name = tracks[(size_t)i].name;
            list.push_back ({i, name.isNotEmpty() ? name : "Track " + juce::String (i + 1)});
        }
        return list;
    };
    // The engine's peaks before the track's chain (pre-fader) or after its fader.
    MappedControlHelpers::trackLevelsProvider() = [safe = juce::WeakReference<AppShell> (&shell)] (int track, bool pre)
    {
        if (safe == nullptr || track < 0 || track >= HostAudioProcessor::maxTracks)
            return MappedControlHelpers::ControllerMappingTrackLevels{};
        const auto [left, right] = safe->engine.meterBank.getTrackPeakPair (track, pre ? 0 : 1);
        return MappedControlHelpers::ControllerMappingTrackLevels{left, right};
    };
    // A knob's name and value, held in the status line for three seconds.
    MappedControlHelpers::valueReadoutCallback() = [safe = juce::WeakReference<AppShell> (&shell)] (const juce::String& text)
    {
        if (safe != nullptr)
            safe->showStatusMessage (text, 3000);
    };
}

// Before the store goes: no control may load or save links through it then.
void ShellWindowOps::uninstallControlProviders (AppShell&)
{
    MappedControlHelpers::uninstallStoreLinkProviders();
    MappedControlHelpers::midiInputNamesProvider() = nullptr;
    MappedControlHelpers::trackListProvider() = nullptr;
    MappedControlHelpers::trackLevelsProvider() = nullptr;
    MappedControlHelpers::valueReadoutCallback() = nullptr;
}
