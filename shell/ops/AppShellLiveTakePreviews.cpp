// The clock's live display of a running take: audio clips play and draw what
// was captured so far, and each take clip's lane shows it grown to the playhead.

#include "shell/AppShell.h"
#include "shell/state/TransportState.h"
#include "engine/HostAudioProcessor.h"
#include "shell/state/MidiState.h"
#include "shell/ops/LiveTakeOverlays.h"
#include "shell/ops/LiveAudioTakePreview.h"
#include "shell/ops/TakeRecorder.h"
#include "arrangement/view/TracksArrangementPanel.h"

// The clock's live display of a running audio take: its clips play and
// draw what was captured so far; the buffers go when the take ends.
void AppShell::updateLiveAudioTakePreviews()
{
    if (transportState->liveAudioTakePreview == nullptr || transportState->takeRecorder == nullptr)
        return;
    if (!transportState->takeRecorder->isActive() || transportState->takeRecorder->getAudioTargets().empty())
    {
        transportState->liveAudioTakePreview->reset();
        return;
    }
    if (engine.recording.load())
        transportState->liveAudioTakePreview->update (transportState->takeRecorder->getAudioTargets());
}

namespace
{
const Virodad::LiveTakeOverlays::HeldNotes noHeldNotes;
}

// The clock's view of a running take: each take clip's lane shows it grown
// to the playhead, a MIDI take with its held notes; every other overlay goes.
void AppShell::updateLiveMidiTakePreviews()
{
    const bool running = transportState->takeRecorder != nullptr && transportState->takeRecorder->isActive();
    if (! running && ! transportState->liveTakeOverlaysShown)
        return;
    const int trackCount = arrangementPanel->getTrackCount();
    if (! running)
    {
        for (int t = 0; t < trackCount; ++t)
            if (auto* lane = arrangementPanel->getLane (t))
                lane->setRecordingOverlay (std::nullopt);
        transportState->liveTakeOverlays->forget();
        transportState->liveTakeOverlaysShown = false;
        return;
    }

    const double playhead = midiState->liveMidiRecording.getTransportBeat();
    const auto& recorder = midiState->liveMidiRecording.getRecorder();
    const auto& midiTargets = transportState->takeRecorder->getMidiTargets();
    const auto& audioTargets = transportState->takeRecorder->getAudioTargets();
    for (int t = 0; t < trackCount; ++t)
    {
        auto* lane = arrangementPanel->getLane (t);
        if (lane == nullptr)
            continue;
        const TrackContent* clip = nullptr;
        bool midi = false;
        for (const auto& target : midiTargets)
            if (target.trackIndex == t && (clip = findEngineClip (target.contentId)) != nullptr)
            {
                midi = true;
                break;
            }
        if (clip == nullptr)
            for (const auto& target : audioTargets)
                if (target.trackIndex == t && (clip = findEngineClip (target.contentId)) != nullptr)
                    break;
        if (clip == nullptr)
        {
            lane->setRecordingOverlay (std::nullopt);
            continue;
        }
        // Listing the held notes costs a copy: only while some are held.
        const auto held = midi && recorder.hasHeldNotes() ? recorder.getHeldNotesForTrack (t) : noHeldNotes;
        lane->setRecordingOverlay (transportState->liveTakeOverlays->overlayFor (*clip, playhead, held));
    }
    transportState->liveTakeOverlaysShown = true;
}
