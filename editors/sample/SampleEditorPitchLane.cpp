// The container's side of the pitch lane: what the lane shows of the
// analysed notes, and the lane's gestures turned into note edits.
#include "editors/sample/SampleEditorContainer.h"
#include "editors/sample/WaveformComponent.h"

#include "editors/pitch/PitchRenderStage.h"
#include "engine/TrackContent.h"

#include <algorithm>
#include <cmath>

namespace Virodad
{
void SampleEditorContainer::setSelectedPitchNotes (std::vector<int> ids)
{
    selectedPitchNotes = std::move (ids);
    std::sort (selectedPitchNotes.begin(), selectedPitchNotes.end());
    waveform->setSelectedPitchNotes (selectedPitchNotes);
}

void SampleEditorContainer::refreshPitchPreview()
{
    std::vector<PitchLaneNote> lane;
    std::vector<float> curve;
    bool stale = false;
    if (shownContour != nullptr && !shownContour->frames.empty())
    {
        const auto* clip = getShownClip();
        stale = clip == nullptr || clip->processingSignature() != analysedSignature;
        if (!stale)
            curve = computeCorrectionCurve (*shownContour, parsePitchEdits (makePitchEditsRecord (analysedSignature)));
        lane.reserve (pitchNotes.size());
        for (const auto& n : pitchNotes)
        {
            PitchLaneNote shown;
            shown.id = n.id;
            shown.firstFrame = shownContour->frameForSample (n.startSample);
            shown.endFrame = shownContour->frameForSample (std::max (n.startSample, n.endSample - 1)) + 1;
            shown.octaveShift = n.detectionOctaveShift;
            shown.detectedMidi =
                12.0 * std::log2 (std::max (n.medianF0 * std::pow (2.0, n.detectionOctaveShift), 1.0) / 440.0) + 69.0;
            shown.edited = n.targetMidi >= 0 || std::abs (n.offsetCents) > 1.0e-4f || n.strength >= 0.0f ||
                           n.flatten >= 0.0f || n.vibratoKeep >= 0.0f;
            // Where the render takes the note: its detected pitch plus the
            // mean correction over its voiced frames.
            double sum = 0.0;
            int count = 0;
            for (int f = shown.firstFrame; f < std::min (shown.endFrame, (int)curve.size()); ++f)
                if (shownContour->frames[(size_t)f].f0Hz > 0.0f)
                {
                    sum += curve[(size_t)f];
                    ++count;
                }
            const double cents = count > 0 ? sum / count : 0.0;
            shown.corrected = std::abs (cents) > 0.01;
            shown.shownMidi = shown.detectedMidi + (shown.corrected ? cents / 100.0 : 0.0);
            lane.push_back (shown);
        }
    }
    waveform->setPitchNotes (std::move (lane), std::move (curve), stale);
    waveform->setSelectedPitchNotes (selectedPitchNotes);
    refreshPitchControlsEnabled();
}

void SampleEditorContainer::wirePitchLane()
{
    waveform->onPitchNotesDragged = [this] (float cents, bool live) { dragSelectedPitchNotes (cents, live); };
    waveform->onPitchDragAborted = [this] { abortPitchNoteDrag(); };
    waveform->onPitchNoteMenu = [this] (int id, juce::Point<int> screen, juce::int64)
    { showPitchNoteContextMenu (id, screen); };
    waveform->onPitchLaneMenu = [this] (juce::Point<int> screen) { showPitchLaneContextMenu (screen); };
    waveform->onPitchNoteSnap = [this] (int id) { snapPitchNotes (id); };
    waveform->onPitchNoteSplit = [this] (int id, juce::int64 sample) { splitPitchNoteAt (id, sample); };
    waveform->onPitchSelectionChanged = [this]
    {
        selectedPitchNotes = waveform->getSelectedPitchNotes();
        refreshControls();
    };
}
} // namespace Virodad
