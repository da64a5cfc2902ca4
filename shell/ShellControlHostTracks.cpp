// The track selection, the master strip's focus, a beats track's drum rows,
// live notes on the piano roll and drum rows, a clip's engine sample and the
// meters, as the control commands reach them. Message thread.

#include "shell/ShellControlHost.h"

#include "editors/beats/BeatsRowPalette.h"
#include "engine/beats/KitBeatsEngine.h"
#include "editors/PianoRollComponent.h"
#include "shell/AppShell.h"
#include "shell/state/ClipEditorsState.h"
#include "store/StateStore.h"
#include "engine/HostAudioProcessor.h"
#include "editors/PianoRollContainer.h"
#include "editors/beats/BeatsEditorContainer.h"
#include "editors/beats/BeatsGridGeometry.h"
#include "shell/ShellMixer.h"
#include "store/actions/ClipDataActions.h"

namespace Virodad
{
std::optional<DrumRowListing> ShellControlHost::describeDrumRows (int trackIndex)
{
    const auto* track = shell.engine.getTrack (trackIndex);
    const auto* kit = track != nullptr ? dynamic_cast<const KitBeatsEngine*> (track->beatsEngine) : nullptr;
    if (kit == nullptr)
        return std::nullopt;
    // The rows take the colours the beats editor paints them in.
    const auto scheme = shell.clipEditors->beatsEditor != nullptr ? shell.clipEditors->beatsEditor->getColourScheme()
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

namespace
{
KitBeatsEngine* drumEngineOf (HostAudioProcessor& engine, int trackIndex)
{
    auto* track = engine.getTrack (trackIndex);
    return track != nullptr ? dynamic_cast<KitBeatsEngine*> (track->beatsEngine) : nullptr;
}
} // namespace

bool ShellControlHost::hasDrumEngine (int trackIndex) { return drumEngineOf (shell.engine, trackIndex) != nullptr; }

// A note to a beats track sounds the row mapped to it and, while the song
// plays, writes that row's step under the playhead into the first beats clip there.
void ShellControlHost::playDrumNote (int trackIndex, int note, int velocity)
{
    auto* kit = drumEngineOf (shell.engine, trackIndex);
    if (kit == nullptr)
        return;
    int row = -1;
    for (int r = 0; r < kit->getNumRows() && row < 0; ++r)
        if (kit->getRowInfo (r).midiNote == note)
            row = r;
    if (row < 0)
        return;
    const auto gain = (float) juce::jlimit (1, 127, velocity) / 127.0f;
    kit->queueTrigger (row, gain, 0.0f);
    if (! shell.engine.playing.load())
        return;
    auto* track = shell.engine.getTrack (trackIndex);
    if (track == nullptr || row >= TrackContent::BeatsStepData::rowCount)
        return;
    const auto seconds = getPlayPositionSeconds();
    const auto beat = shell.engine.getTempoMap().secondsToBeat (seconds);
    // A clip played on its own counts its seconds from the clip's start.
    const bool clipTime = shell.engine.loopState.active.load() == 1
                          && shell.engine.loopState.kind.load() == LoopStateManager::trackPreview;
    const double tempo = shell.engine.readStateSnapshot().tempo;
    const double secondsPerBeat = tempo > 1.0e-6 ? 60.0 / tempo : 0.5;
    // The engine's own clip first, so the hit plays on the next pass without
    // waiting for the state to come round; the store keeps it and its undo step.
    for (auto* clip : track->contents)
    {
        auto& grid = *clip->beatsStepData;
        if (clip->type != TrackContent::beatsKind || grid.numSteps < 1)
            continue;
        const auto position = clipTime ? seconds / secondsPerBeat : beat - clip->startBeat;
        if (position < 0.0 || position >= clip->lengthBeats)
            continue;
        const auto step = (int) (position * 4.0);
        if (step >= juce::jmin (grid.numSteps, TrackContent::BeatsStepData::maxSteps))
            return;
        {
            // Publishes the clip's step snapshot for the audio thread at its end.
            const Track::ContentsModifyGuard guard (track);
            grid.steps[row][step] = true;
            grid.velocity[row][step] = gain;
            grid.pan[row][step] = 0.0f; // centred, as the store records it
        }
        shell.store.dispatch (VirodadStore::SetBeatsStepAction {
            clip->uniqueId, row, step, true, gain, 0.0f, VirodadStore::makeActionUndoInfo ("Toggle drum step", true, false)});
        return;
    }
}

// The clip lock is held only while read runs; the reply is built after.
EngineSampleLookup ShellControlHost::withEngineSample (int trackIndex, juce::int64 contentId,
                                                       const std::function<void (const juce::AudioBuffer<float>&, double)>& read)
{
    auto* track = shell.engine.getTrack (trackIndex);
    if (track == nullptr)
        return EngineSampleLookup::noTrack;
    const juce::SpinLock::ScopedLockType lock (track->contentsLock);
    for (const auto* clip : track->contents)
    {
        if (clip == nullptr || clip->uniqueId != contentId)
            continue;
        if (! clip->sampleLoaded || clip->processedAudio == nullptr)
            return EngineSampleLookup::notLoaded;
        read (*clip->processedAudio, clip->sampleRate);
        return EngineSampleLookup::found;
    }
    return EngineSampleLookup::noClip;
}

void ShellControlHost::setPianoRollKeyActive (int note, bool active) { shell.pianoRoll.getRoll().setKeyActive (note, active); }
void ShellControlHost::releasePianoRollKeys() { shell.clearPianoRollActiveKeys(); }
void ShellControlHost::releaseTypingNote (int note) { shell.sendTypingNoteOff (note); }
std::vector<int> ShellControlHost::getPianoRollActiveNotes() { return shell.pianoRoll.getRoll().getActiveKeys(); }

void ShellControlHost::selectTrack (int trackIndex) { shell.selectTrack (trackIndex); }

void ShellControlHost::focusMasterStrip()
{
    shell.setRackShowsMaster (true);
    // The mixer's own master selection: its strip lights and the clip selection clears.
    shell.getMixer().getPanel().selectMaster();
    shell.refreshRackTabIfShown();
    shell.publishControlStateEvents (shell.getStore().getState());
}

std::pair<float, float> ShellControlHost::getTrackMeterPeaks (int engineTrackIndex)
{
    return shell.engine.getTrackMeterLevels (engineTrackIndex);
}

std::pair<float, float> ShellControlHost::getMasterMeterPeaks() { return shell.engine.getMasterMeterLevels(); }
} // namespace Virodad
