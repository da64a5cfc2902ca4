/*
 * Finds the pitch contour of the clip on show and keeps the note list, the selection and the
 * sidebar controls in step with it. A request tries the shared cache first and starts a background
 * job only on a miss; both routes end in pitchAnalysisFinished, which reads the contour from the
 * cache, then leaves the notes alone, takes the clip's stored ones or segments new ones.
 * analysedSignature records which state of the audio the notes belong to, and they count as
 * current only while the clip's processing signature still equals it. pitchRequest numbers the
 * jobs, so late callbacks of an older one are dropped.
 */
#include "editors/sample/SampleEditorContainer.h"
#include "editors/sample/WaveformComponent.h"

#include "engine/pitch/PitchAnalysisCache.h"
#include "engine/pitch/PitchNoteOperations.h"
#include "engine/TrackContent.h"

#include <algorithm>
#include <cmath>
#include <utility>

namespace Virodad
{
// Clips with the same non-zero sourceContentId and the same processing signature share one cache
// entry. With sourceContentId 42 and uniqueId 7 the identity is 42; with sourceContentId 0 it is
// 7.
bool SampleEditorContainer::pitchKeyFor (const TrackContent& clip, juce::int64& identity, juce::String& signature) const
{
    identity = clip.sourceContentId != 0 ? clip.sourceContentId : clip.uniqueId;
    signature = clip.processingSignature();
    return true;
}

// A finished job stays in pitchJob until it is reset or replaced, so a non-null pointer alone does
// not mean that work is going on.
bool SampleEditorContainer::isPitchAnalysisRunning() const noexcept
{
    return pitchJob != nullptr && !pitchJob->isFinished();
}

void SampleEditorContainer::startPitchAnalysisIfNeeded()
{
    auto* clip = getShownClip();
    if (clip == nullptr)
        return;
    juce::int64 identity = 0;
    juce::String signature;
    pitchKeyFor (*clip, identity, signature);
    if (auto cached = PitchAnalysisCache::instance().find (identity, signature))
    {
        // A different contour, or a requested new detection, has to go through the note handling.
        // If the same contour is already shown, the notes stay and only the waveform is given it
        // again.
        if (cached != shownContour || redetectRequested)
        {
            // Passing the current pitchRequest lets the cached result pass the check for outdated
            // requests, so it is handled just like the result of a job.
            pitchAnalysisFinished (pitchRequest, {}); // takes the cached contour and its notes
            return;
        }
        waveform->setPitchContour (shownContour);
        waveform->setPitchProgress (-1.0f);
        return;
    }
    const auto key = juce::String (identity) + "|" + signature;
    // Repeated calls for the same audio do not restart its job. pitchEditsBlocked builds the same
    // "identity|signature" text to look up this list, so the two formats must stay equal.
    if (pitchInFlight.contains (key))
        return;
    pitchInFlight.add (key);
    // Raising the number before the old job goes makes its remaining callbacks outdated: if
    // request 4 was running, the new one is 5 and anything still arriving with 4 is ignored.
    const int request = ++pitchRequest;
    pitchProgress = 0.0f;
    pitchJob.reset(); // the previous job is cancelled and joined first
    // The corrected audio would be analysed for its own correction otherwise.
    auto audio = clip->unpitchedProcessedAudio != nullptr ? clip->unpitchedProcessedAudio : clip->processedAudio;
    // The job's callbacks can arrive after the editor is gone; the SafePointer then yields null
    // and they do nothing.
    juce::Component::SafePointer<SampleEditorContainer> self (this);
    pitchJob = std::make_unique<PitchAnalysisJob> (audio, clip->sampleRate, identity, signature,
                                                   [self, request, key] (std::shared_ptr<const PitchContour>)
                                                   {
                                                       // The contour handed over is not used.
                                                       // pitchAnalysisFinished looks it up in the cache for
                                                       // the clip shown at that moment, which need not be
                                                       // the clip this job was started for.
                                                       if (auto* editor = self.getComponent())
                                                           editor->pitchAnalysisFinished (request, key);
                                                   },
                                                   [self, request] (float p)
                                                   {
                                                       // Component state may be touched only on the message
                                                       // thread, so the progress value is posted there
                                                       // instead of being written from the job's callback.
                                                       juce::MessageManager::callAsync ([self, request, p]
                                                       {
                                                           // Only the newest request's progress shows.
                                                           auto* editor = self.getComponent();
                                                           if (editor == nullptr || request != editor->pitchRequest)
                                                               return;
                                                           editor->pitchProgress = juce::jlimit (0.0f, 1.0f, p);
                                                           // A posted update can run after the job has ended or
                                                           // was cancelled. Without this test it would bring
                                                           // back a progress display that has just been set to
                                                           // -1.
                                                           if (editor->isPitchAnalysisRunning())
                                                               editor->waveform->setPitchProgress (editor->pitchProgress);
                                                       });
                                                   });
    waveform->setPitchProgress (0.0f);
}

// Emptying pitchInFlight matters as much as stopping the job: a key left behind would make
// startPitchAnalysisIfNeeded return early for that audio and keep pitchEditsBlocked true.
// pitchRequest is not raised here.
void SampleEditorContainer::cancelPitchAnalysis()
{
    if (pitchJob != nullptr)
        pitchJob->cancel();
    pitchJob.reset();
    pitchInFlight.clear();
    waveform->setPitchProgress (-1.0f);
}

void SampleEditorContainer::pitchAnalysisFinished (int request, const juce::String& key)
{
    // The key is removed before the request check, so an outdated job also frees its audio for a
    // later analysis.
    pitchInFlight.removeString (key);
    if (request != pitchRequest)
        return; // a newer analysis was started
    pitchProgress = 1.0f;
    if (auto* clip = getShownClip())
    {
        juce::int64 identity = 0;
        juce::String signature;
        pitchKeyFor (*clip, identity, signature);
        // This is null when the cache holds nothing for the clip's present signature; the note
        // list then ends up empty unless stored notes fit or the notes are left alone below.
        shownContour = PitchAnalysisCache::instance().find (identity, signature);
        // Both flags apply to one result only. They are read and cleared in statements of their
        // own, so both are spent even if the condition below is decided by its first part. An
        // outdated result returns earlier and leaves them for the newer one.
        const bool redetect = std::exchange (redetectRequested, false);
        const bool drop = std::exchange (dropPitchNotes, false);
        // The notes already belong to this audio: a fresh contour of it
        // leaves them and their selection alone.
        if (signature == analysedSignature && !redetect && !drop)
        {
            waveform->setPitchContour (shownContour);
            waveform->setPitchProgress (-1.0f);
            refreshPitchLane();
            return;
        }
        const auto plan = parsePitchEdits (clip->pitchEdits);
        syncPitchControlsFromClip();
        // The edits to keep: the clip's stored ones, else those of the last
        // analysis of this clip.
        auto previous = !plan.notes.empty() ? plan.notes
                        : analysedSignature.isNotEmpty() && !drop ? pitchNotes : std::vector<PitchRenderPlan::Note>();
        // This must follow the choice of the edits to keep, which tests the old value to see
        // whether pitchNotes came from an earlier analysis. The notes are cleared only after they
        // have been copied for the same reason.
        analysedSignature = signature;
        pitchNotes.clear();
        selectedPitchNotes.clear();
        // A requested new detection skips this branch even when the stored notes match, but their
        // edits still reach the new notes through previous.
        if (!plan.notes.empty() && plan.renderSignature == signature && !redetect)
            pitchNotes = plan.notes; // made for this very audio: used as they are
        else if (shownContour != nullptr)
        {
            int lost = 0;
            pitchNotes = carryOverNoteEdits (notesFromSegments (*shownContour, PitchNoteSegmenter::segment (*shownContour, {})),
                                             previous, &lost);
            if (lost > 0 && onStatusMessage)
                onStatusMessage ("Pitch: " + juce::String (lost) + " note edit(s) could not be carried over to the new analysis");
        }
    }
    waveform->setPitchContour (shownContour);
    waveform->setPitchProgress (-1.0f);
    refreshPitchLane();
}

// Selector ids start at 1: key root 0 selects id 1 and root 11 id 12, while the scale ids are 1
// for chromatic, 2 for major and 3 for minor. currentScaleMask and makePitchEditsRecord turn them
// back the same way.
void SampleEditorContainer::syncPitchControlsFromClip()
{
    // A clip without stored edits reads as the default plan, so another
    // clip's key, scale and retune are not carried over to it.
    const auto* clip = getShownClip();
    if (clip == nullptr)
        return;
    const auto plan = clip->pitchEdits.isObject() ? parsePitchEdits (clip->pitchEdits) : PitchRenderPlan{};
    {
        // While this flag is set, the knobs' onValueChange handlers return at once, so loading a
        // clip's values is not taken for an edit and committed.
        const juce::ScopedValueSetter<bool> guard (loadingPitchControls, true);
        keySelector.setSelectedId (juce::jlimit (0, 11, plan.keyRoot) + 1, juce::dontSendNotification);
        scaleSelector.setSelectedId (plan.scaleId == "major" ? 2 : plan.scaleId == "minor" ? 3 : 1, juce::dontSendNotification);
        pitchKnobs[1]->setValue (plan.retuneMs, juce::dontSendNotification);
        correctAll = plan.correctAll;
    }
    updatePitchSelectionControls();
}

// Brings the notes back in line when the clip's stored edits no longer match what the editor
// holds. It does nothing while the clip's audio differs from the analysed state, since the notes
// would not fit it.
void SampleEditorContainer::resyncPitchNotesFromClip()
{
    // A note or knob drag holds edits not yet stored; its end commits them.
    if (pitchNotes.empty() || shownContour == nullptr || !pitchDragStartOffsets.empty() || pitchKnobDragging)
        return;
    const auto* clip = findShownContent();
    if (clip == nullptr || clip->type != TrackContent::sampleKind || clip->processingSignature() != analysedSignature)
        return;
    bool differs = false;
    // The comparison is between the stored record and the one the editor would write now, so a
    // changed key, scale or retune counts as well as a changed note. With no stored record, a
    // local edit is enough to differ.
    if (clip->pitchEdits.isObject())
        differs = juce::JSON::toString (clip->pitchEdits, true)
                  != juce::JSON::toString (makePitchEditsRecord (analysedSignature), true);
    else
        differs = correctAll || std::any_of (pitchNotes.begin(), pitchNotes.end(), noteHasPitchEdits);
    if (!differs)
        return;
    const auto plan = parsePitchEdits (clip->pitchEdits);
    if (!plan.notes.empty() && plan.renderSignature == analysedSignature)
        pitchNotes = plan.notes;
    else // no stored notes: the notes as detected, without edits
        pitchNotes = notesFromSegments (*shownContour, PitchNoteSegmenter::segment (*shownContour, {}));
    correctAll = plan.correctAll;
    // The selection keeps the notes that are still there.
    std::vector<int> kept;
    for (const int id : selectedPitchNotes)
        if (std::any_of (pitchNotes.begin(), pitchNotes.end(), [id] (const PitchRenderPlan::Note& n) { return n.id == id; }))
            kept.push_back (id);
    selectedPitchNotes = std::move (kept);
    // The pruned selection has to be in place first, because this call ends in
    // updatePitchSelectionControls, which shows the values of a selected note on the knobs.
    syncPitchControlsFromClip();
    refreshPitchLane();
}

bool SampleEditorContainer::pitchNotesAreCurrent() const
{
    const auto* clip = findShownContent();
    return shownContour != nullptr && !isPitchAnalysisRunning() && clip != nullptr
           && clip->processingSignature() == analysedSignature;
}

void SampleEditorContainer::updatePitchSelectionControls()
{
    const auto* clip = findShownContent();
    const bool pitchView = waveform->getViewMode() == WaveformComponent::pitchMode;
    const bool current = pitchView && shownContour != nullptr && clip != nullptr
                         && clip->type == TrackContent::sampleKind && clip->sampleLoaded && clip->processedAudio->getNumSamples() > 0
                         && clip->processingSignature() == analysedSignature && !isPitchAnalysisRunning();
    // The per-note controls act on the selection: without one (or while the
    // notes are not current) they give way to the hint.
    const bool active = current && !selectedPitchNotes.empty();
    // The knobs get the note's values before they are made visible.
    if (active)
        showSelectedNoteOnKnobs();
    keySelector.setEnabled (current);
    scaleSelector.setEnabled (current);
    // Hidden controls are also disabled, so that nothing (a key, a queued
    // click) reaches them while they are away.
    const bool hint = pitchView && !active;
    // The first style button stands for the whole group, as these controls are switched together
    // below. The sidebar is laid out again only when something changes.
    if (styleButtons[0]->isVisible() != active || styleButtons[0]->isEnabled() != active || pitchHint.isVisible() != hint)
    {
        pitchHint.setVisible (hint);
        for (auto* group : {&styleButtons, &pitchActionButtons})
            for (auto& b : *group)
                b->setVisible (active), b->setEnabled (active);
        for (size_t i = 0; i < pitchKnobs.size(); ++i)
        {
            pitchKnobs[i]->setVisible (active), pitchKnobs[i]->setEnabled (active);
            pitchKnobLabels[i]->setVisible (active);
        }
        sidebarHost.resized();
    }
    const bool becameActive = active && !pitchControlsEnabled;
    // The new state is stored before the callback runs, so a nested call from it does not announce
    // the same change twice. The callback fires on the step from inactive to active, not on each
    // refresh.
    pitchControlsEnabled = active;
    if (becameActive && onPitchControlsEnabled)
        onPitchControlsEnabled();
}

// The selection must not be empty, since the result of min_element is dereferenced;
// updatePitchSelectionControls calls this only when a note is selected.
void SampleEditorContainer::showSelectedNoteOnKnobs()
{
    // The note with the smallest selected id speaks for the selection; its
    // unset fields show the clip's plan.
    const int first = *std::min_element (selectedPitchNotes.begin(), selectedPitchNotes.end());
    const auto note = std::find_if (pitchNotes.begin(), pitchNotes.end(),
                                    [first] (const PitchRenderPlan::Note& n) { return n.id == first; });
    if (note == pitchNotes.end())
        return;
    const auto* clip = getShownClip (false);
    const auto plan = clip != nullptr && clip->pitchEdits.isObject() ? parsePitchEdits (clip->pitchEdits) : PitchRenderPlan{};
    const float strength = note->strength >= 0.0f ? note->strength : plan.strength;
    // A negative field means unset. Drift falls back to the note's own strength before it looks at
    // the clip: with note strength 0.8, note flatten -1 and plan flatten 0.3 the knob shows 0.8,
    // not 0.3.
    const float drift = note->flatten >= 0.0f    ? note->flatten
                        : note->strength >= 0.0f ? note->strength
                        : plan.flatten >= 0.0f   ? plan.flatten
                                                 : plan.strength;
    const float vibrato = note->vibratoKeep >= 0.0f ? note->vibratoKeep : plan.vibratoKeep;
    const juce::ScopedValueSetter<bool> guard (loadingPitchControls, true);
    pitchKnobs[0]->setValue (strength, juce::dontSendNotification);
    pitchKnobs[2]->setValue (drift, juce::dontSendNotification);
    pitchKnobs[3]->setValue (vibrato, juce::dontSendNotification);
}

} // namespace Virodad
