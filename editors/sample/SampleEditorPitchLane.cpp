// The container's side of the pitch lane: what the lane shows of the
// analysed notes, and the lane's gestures turned into note edits.
#include "editors/sample/SampleEditorContainer.h"
#include "editors/sample/WaveformComponent.h"
#include "engine/pitch/PitchNoteOperations.h"

#include "engine/pitch/PitchRenderStage.h"
#include "engine/TrackContent.h"

#include <algorithm>
#include <cmath>

namespace Virodad
{
// Sends a selection decided on this side to the waveform, then brings the read-out and controls in
// line. The other direction is onPitchSelectionChanged in wirePitchLane, which copies the
// waveform's selection back here. The ids are kept in ascending order.
void SampleEditorContainer::setSelectedPitchNotes (std::vector<int> ids)
{
    selectedPitchNotes = std::move (ids);
    std::sort (selectedPitchNotes.begin(), selectedPitchNotes.end());
    waveform->setSelectedPitchNotes (selectedPitchNotes);
    updateTunerReadout();
    updatePitchSelectionControls();
}

// Rebuilds what the lane draws from pitchNotes and the analysed contour. With no contour, or one
// without frames, it sends an empty lane and curve that are not stale, which clears what was drawn
// before.
void SampleEditorContainer::refreshPitchLane()
{
    std::vector<PitchLaneNote> lane;
    std::vector<float> curve;
    bool stale = false;
    if (shownContour != nullptr && !shownContour->frames.empty())
    {
        const auto* clip = getShownClip();
        // The contour belongs to the audio it was analysed from. When the clip's signature has
        // moved on, or there is no clip, the notes are still sent but marked stale, and the curve
        // is left out because its frames would not fit the audio.
        stale = clip == nullptr || clip->processingSignature() != analysedSignature;
        const auto plan = parsePitchEdits (makePitchEditsRecord (analysedSignature));
        const bool allActive = correctAllIsActive();
        // Correct-all can be active at strength 0, which moves nothing. The small threshold treats
        // such a strength as zero.
        const bool allStrength = allActive && plan.strength > 1.0e-4f;
        const bool anyEdits = std::any_of (pitchNotes.begin(), pitchNotes.end(), noteHasPitchEdits);
        // Nothing to correct: no curve, so the lane draws no corrected line.
        if (!stale && plan.enabled && (allActive || anyEdits))
            curve = computeCorrectionCurve (*shownContour, plan);
        const int mask = currentScaleMask();
        lane.reserve (pitchNotes.size());
        for (const auto& n : pitchNotes)
        {
            PitchLaneNote shown;
            shown.id = n.id;
            shown.firstFrame = shownContour->frameForSample (n.startSample);
            // endSample is exclusive, so the frame of the last sample inside the note is looked up
            // and one is added to get an exclusive end frame. For an empty note std::max picks
            // startSample, which gives endFrame = firstFrame + 1, so the box still covers one
            // frame.
            shown.endFrame = shownContour->frameForSample (std::max (n.startSample, n.endSample - 1)) + 1;
            shown.octaveShift = n.detectionOctaveShift;
            shown.detectedMidi = detectedMidi (n);
            shown.edited = noteHasPitchEdits (n);
            // A negative targetMidi means the note has no target of its own. An offset in cents
            // counts as an own target even then.
            const bool ownTarget = n.targetMidi >= 0 || std::abs (n.offsetCents) > 1.0e-4f;
            // Strength and flatten are negative while the note has no value of its own, so an
            // explicit 0 counts as a correction here.
            shown.corrected = allActive || ownTarget || n.strength >= 0.0f || n.flatten >= 0.0f;
            // The box sits on the note's target once something moves it there.
            const bool moves = ownTarget || n.strength > 1.0e-4f || allStrength;
            // Corrected and moved are different things. A note with flatten 0.5, no own target or
            // strength, and correct-all off is corrected, but its box stays at the detected pitch.
            shown.shownMidi = shown.corrected && moves ? n.targetPitch (mask) : shown.detectedMidi;
            lane.push_back (shown);
        }
    }
    waveform->setPitchNotes (std::move (lane), std::move (curve), stale);
    waveform->setSelectedPitchNotes (selectedPitchNotes);
    updateTunerReadout();
    updatePitchSelectionControls();
}

// Gives an empty string when nothing is selected or the selected id is no longer in pitchNotes.
// Several notes give just a count, and one note gives its sung pitch plus the tuned pitch if a
// correction moves it.
juce::String SampleEditorContainer::makeTunerReadoutText() const
{
    if (selectedPitchNotes.size() > 1)
        return juce::String ((int)selectedPitchNotes.size()) + " notes selected";
    if (selectedPitchNotes.empty())
        return {};
    const auto note = std::find_if (pitchNotes.begin(), pitchNotes.end(), [this] (const PitchRenderPlan::Note& n)
                                    { return n.id == selectedPitchNotes.front(); });
    if (note == pitchNotes.end())
        return {};
    const double sung = detectedMidi (*note);
    const int sungNote = juce::jlimit (0, 127, (int)std::lround (sung));
    // The remainder after rounding to the nearest note, in cents: 69.30 gives note 69 and 30 cents
    // sharp, 68.80 gives note 69 and 20 cents flat. A remainder of up to 2 cents reads as in tune.
    const int cents = (int)std::lround ((sung - sungNote) * 100.0);
    auto text = "Sung: " + pitchLaneNoteName (sungNote)
                + (std::abs (cents) > 2 ? ", " + juce::String (std::abs (cents)) + " cents " + (cents > 0 ? "sharp" : "flat")
                                        : juce::String (", in tune"));
    // Correct-all counts only while the clip's correction is on and does something.
    const bool allActive = correctAllIsActive();
    const auto* clip = findShownContent();
    const bool allStrength = allActive && clip != nullptr && parsePitchEdits (clip->pitchEdits).strength > 1.0e-4f;
    const bool ownCorrection = note->targetMidi >= 0 || std::abs (note->offsetCents) > 1.0e-4f;
    const bool corrected = allActive || ownCorrection || note->strength >= 0.0f || note->flatten >= 0.0f;
    const bool moves = ownCorrection || note->strength > 1.0e-4f || allStrength;
    if (corrected && moves)
    {
        // The target can lie between notes because of the note's offset. A target of 69.25 reads
        // as note 69 followed by +25c.
        const double tuned = note->targetPitch (currentScaleMask());
        const int tunedNote = juce::jlimit (0, 127, (int)std::lround (tuned));
        const int off = (int)std::lround ((tuned - tunedNote) * 100.0);
        text << "  ->  tuned to " << pitchLaneNoteName (tunedNote);
        if (off != 0)
            text << " " << (off > 0 ? "+" : "-") << std::abs (off) << "c";
    }
    return text;
}

// An empty text hides the read-out, which also covers the view modes other than pitch. The sidebar
// is laid out again just when the visibility flips, so a text that merely changes costs no layout.
void SampleEditorContainer::updateTunerReadout()
{
    const auto text = waveform->getViewMode() == WaveformComponent::pitchMode ? makeTunerReadoutText() : juce::String();
    const bool show = text.isNotEmpty();
    tunerReadout.setText (text, juce::dontSendNotification);
    if (tunerReadout.isVisible() != show)
    {
        tunerReadout.setVisible (show);
        sidebarHost.resized();
    }
}

// Connects the waveform's callbacks to this container. They capture a plain this, so the waveform
// must not call them once the container is gone.
void SampleEditorContainer::wirePitchLane()
{
    waveform->onPitchNotesDragged = [this] (float cents, bool live) { dragSelectedPitchNotes (cents, live); };
    waveform->onPitchDragAborted = [this] { abortPitchNoteDrag(); };
    waveform->onPitchNoteMenu = [this] (int id, juce::Point<int> screen, juce::int64)
    { showPitchNoteContextMenu (id, screen); };
    waveform->onPitchLaneMenu = [this] (juce::Point<int> screen) { showPitchLaneContextMenu (screen); };
    // A double click snaps the selected notes when it hit one of them, else that note alone.
    waveform->onPitchNoteSnap = [this] (int id)
    {
        const bool inSelection = std::find (selectedPitchNotes.begin(), selectedPitchNotes.end(), id)
                                 != selectedPitchNotes.end();
        snapNotesToScale (inSelection ? selectedPitchNotes : std::vector<int>{id});
    };
    waveform->onPitchNoteSplit = [this] (int id, juce::int64 sample) { splitNoteAt (id, sample); };
    waveform->onPitchSelectionChanged = [this]
    {
        // The waveform already holds this selection, so it is read straight into the member. Going
        // through setSelectedPitchNotes would send it back to where it came from.
        selectedPitchNotes = waveform->getSelectedPitchNotes();
        updateTunerReadout();
        updateToolbarState();
    };
}
} // namespace Virodad
