// The track selection, the master strip's focus, a beats track's drum rows
// and the meters, as the control commands reach them. Message thread.

#include "shell/ShellControlHost.h"

#include "editors/beats/BeatsRowPalette.h"
#include "editors/beats/KitBeatsEngine.h"
#include "shell/AppShell.h"

namespace Virodad
{
std::optional<DrumRowListing> ShellControlHost::describeDrumRows (int trackIndex)
{
    const auto* track = shell.engine.getTrack (trackIndex);
    const auto* kit = track != nullptr ? dynamic_cast<const KitBeatsEngine*> (track->beatsEngine) : nullptr;
    if (kit == nullptr)
        return std::nullopt;
    // The rows take the colours the beats editor paints them in.
    const auto scheme = shell.beatsEditor != nullptr ? shell.beatsEditor->getColourScheme()
                                                     : shell.store.getState().project.beatsColorScheme;
    DrumRowListing listing;
    for (int row = 0; row < kit->getNumRows(); ++row)
    {
        const auto& info = kit->getRowInfo (row);
        const auto& params = kit->getRowParams (row);
        DrumRowFacts facts;
        facts.name = info.name;
        facts.category = info.category;
        facts.midiNote = info.midiNote;
        facts.volume = params.volume.load (std::memory_order_relaxed);
        facts.pan = params.pan.load (std::memory_order_relaxed);
        facts.mute = params.mute.load (std::memory_order_relaxed);
        facts.solo = params.solo.load (std::memory_order_relaxed);
        facts.colour = BeatsRowPalette::rowColour (scheme, row, info.category);
        listing.rows.push_back (facts);
    }
    if (const auto* entry = kit->getActiveKitEntry())
        listing.kitName = entry->name;
    return listing;
}

void ShellControlHost::selectTrack (int trackIndex) { shell.selectTrack (trackIndex); }

void ShellControlHost::focusMasterStrip()
{
    shell.setRackShowsMaster (true);
    // The mixer's own master selection: its strip lights and the clip selection clears.
    shell.getMixer().getPanel().selectMaster();
    shell.refreshRackTabIfShown();
    shell.publishControlStateEvents();
}

std::pair<float, float> ShellControlHost::getTrackMeterPeaks (int engineTrackIndex)
{
    return shell.engine.getTrackMeterLevels (engineTrackIndex);
}

std::pair<float, float> ShellControlHost::getMasterMeterPeaks() { return shell.engine.getMasterMeterLevels(); }
} // namespace Virodad
