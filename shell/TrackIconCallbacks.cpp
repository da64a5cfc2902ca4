#include "shell/AppShell.h"
#include "store/StateStore.h"
#include "engine/HostAudioProcessor.h"
#include "widgets/IconPickerPopup.h"

#include "platform/ResourceFolders.h"
#include "store/actions/TrackActions.h"
#include "rack/RackTabComponent.h"
#include "mixer/panel/MixerPanel.h"
#include "shell/ShellMixer.h"

// Track icons (TrackIconCallbacks.cpp). The folder whose "custom_icons"
// folder holds the icons, by the resources folder candidates.
juce::File AppShell::findIconsResourcesFolder()
{
    return Virodad::Platform::findResourcesFolderHolding ("custom_icons");
}

// The icon picker for several tracks in a call-out box at the area; the
// choice goes to every listed track in one undo step.
void AppShell::showMultiTrackIconPicker (std::vector<int> trackIndices, juce::Rectangle<int> screenArea)
{
    if (trackIndices.empty())
        return;
    auto popup = std::make_unique<IconPickerPopup> (findIconsResourcesFolder());
    popup->loadIcons();
    const auto* display = juce::Desktop::getInstance().getDisplays().getPrimaryDisplay();
    const int userHeight = display != nullptr ? display->userArea.getHeight() : 0;
    popup->setSize (IconPickerPopup::popupWidth,
                    IconPickerPopup::heightFor ((int)popup->getGrid().buttons.size(), userHeight));

    auto tracks = std::make_shared<std::vector<int>> (std::move (trackIndices));
    popup->onIconChosen = [weak = juce::WeakReference<AppShell> (this), tracks] (const juce::String& name)
    {
        // A box outliving its shell leaves whatever is modal now alone.
        auto* shell = weak.get();
        if (shell == nullptr)
            return;
        shell->setTrackIcons (*tracks, name);
        if (auto* modal = juce::Component::getCurrentlyModalComponent())
            modal->exitModalState (0);
    };
    juce::CallOutBox::launchAsynchronously (std::move (popup), screenArea, nullptr);
}

void AppShell::setTrackIcons (const std::vector<int>& trackIndices, const juce::String& iconName)
{
    const VirodadStore::StateStore::ScopedTransaction group (store, "Set track icon");
    for (const int track : trackIndices)
    {
        VirodadStore::SetTrackIconAction a;
        a.trackIndex = track;
        a.iconFileName = iconName;
        a.undo = VirodadStore::makeActionUndoInfo ("Set track icon", true, false);
        store.dispatch (a);
    }
    // The strips read the chosen icons afresh.
    if (mixer != nullptr)
        mixer->getPanel().clearTrackIconCache();
}

// One track's icon picker; an index that names no track slot opens nothing.
void AppShell::showTrackIconPicker (int trackIndex, juce::Rectangle<int> screenArea)
{
    if (trackIndex < 0 || trackIndex >= HostAudioProcessor::maxTracks)
        return;
    showMultiTrackIconPicker ({trackIndex}, screenArea);
}
