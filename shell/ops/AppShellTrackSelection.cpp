// The views' marks of the selected tracks: the arrangement's rows and the
// mixer's strips follow the store's selection (or the master), and the
// selected row's colour button and sliders follow its engine track.

#include "shell/AppShell.h"
#include "store/StateStore.h"
#include "engine/HostAudioProcessor.h"

#include "arrangement/headers/TrackInfoComponent.h"
#include "theme/AppearanceChoices.h"
#include "widgets/ColorPickerButton.h"
#include "shell/ShellMixer.h"
#include "arrangement/view/TracksArrangementPanel.h"

// The arrangement's and the mixer's selection marks: the master, else the
// tracks with their primary one (shell/ops/AppShellTrackSelection.cpp).
void AppShell::syncTrackSelectionViews (const std::vector<int>& indices, int primary)
{
    const bool master = rackPresenterFlag();
    if (master)
        arrangementPanel->clearSelection();
    else if (!indices.empty())
        arrangementPanel->setSelectedTracks (indices, primary);
    else if (primary != arrangementPanel->getSelectedTrack())
        arrangementPanel->setSelectedTrack (primary);
    if (mixer == nullptr)
        return;
    auto& panel = mixer->getPanel();
    if (panel.masterSelected != master)
    {
        // The strips' marks come from the view model, which reads the flag.
        panel.masterSelected = master;
        panel.refreshChannels();
    }
    panel.repaint();
}

// Only tests call it: nothing in the window asks for this refresh alone; kept for them.
void AppShell::syncSelectedTrackHeader()
{
    const auto& tracks = store.getState().tracks;
    const bool known = currentTrackIndex >= 0 && currentTrackIndex < (int)tracks.size();
    if (engine.getTrack (engine.currentTrackIndex) != nullptr && known)
    {
        const auto& stored = tracks[(size_t)currentTrackIndex];
        if (trackColourButton != nullptr)
            trackColourButton->setColour (Virodad::trackColourFor (stored.customColor, stored.colorIndex));
        // The store's copy of the engine track's volume and pan: the engine's
        // own fields belong to its command drain.
        if (auto* header = arrangementPanel->getHeader (currentTrackIndex))
            header->setVolumePan (stored.volume, stored.pan);
    }
    refreshArrangementAndMixerViews();
    syncEditorTrackColour();
}
