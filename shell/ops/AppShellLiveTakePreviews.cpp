// The clock's live display of a running take: audio clips play and draw what
// was captured so far, and each take clip's lane shows it grown to the playhead.

#include "shell/AppShell.h"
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
    if (liveAudioTakePreview == nullptr || takeRecorder == nullptr)
        return;
    if (!takeRecorder->isActive() || takeRecorder->getAudioTargets().empty())
    {
        liveAudioTakePreview->reset();
        return;
    }
    if (engine.recording.load())
        liveAudioTakePreview->update (takeRecorder->getAudioTargets());
}

namespace
{
const Virodad::LiveTakeOverlays::HeldNotes noHeldNotes;
}

// The clock's view of a running take: each take clip's lane shows it grown
// to the playhead, a MIDI take with its held notes; every other overlay goes.
void AppShell::updateLiveMidiTakePreviews()
{
    const bool running = takeRecorder != nullptr && takeRecorder->isActive();
    if (! running && ! liveTakeOverlaysShown)
        return;
    const int trackCount = arrangementPanel->getTrackCount();
    if (! running)
    {
        for (int t = 0; t < trackCount; ++t)
            if (auto* lane = arrangementPanel->getLane (t))
                lane->setRecordingOverlay (std::nullopt);
        liveTakeOverlays.forget();
        liveTakeOverlaysShown = false;
        return;
    }

    const double playhead = midiState->liveMidiRecording.getTransportBeat();
    const auto& recorder = midiState->liveMidiRecording.getRecorder();
    const auto& midiTargets = takeRecorder->getMidiTargets();
    const auto& audioTargets = takeRecorder->getAudioTargets();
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
        lane->setRecordingOverlay (liveTakeOverlays.overlayFor (*clip, playhead, held));
    }
    liveTakeOverlaysShown = true;
}
