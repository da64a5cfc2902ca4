/*
 * Changes the pitch corrections of the selected notes and hands the outcome to the owner of the
 * clip. Buttons, nudges and knobs go through applyToSelectedPitchNotes, while note drags write the
 * offsets themselves; both then either redraw the lane as a preview or call commitPitchEdits. A
 * commit builds a record from the notes and the sidebar controls and passes it to
 * onPitchEditsChanged, so the clip is not written here. Edits are refused while the notes do not
 * belong to the clip's present audio, which is judged by analysedSignature and the list of running
 * analyses.
 */
#include "editors/sample/SampleEditorContainer.h"
#include "editors/sample/WaveformComponent.h"
#include "engine/pitch/PitchNoteOperations.h"

#include "engine/TrackContent.h"

#include <algorithm>
#include <cmath>
#include <set>

namespace Virodad
{
// Zero is a real value for strength, flatten and vibratoKeep, and only a negative one means unset,
// so a note with strength 0 counts as edited. autoTargetMidi is computed, not chosen by the user,
// and does not count.
bool noteHasPitchEdits (const PitchRenderPlan::Note& n)
{
    return n.targetMidi >= 0 || std::abs (n.offsetCents) > 1.0e-4f || n.strength >= 0.0f || n.flatten >= 0.0f
           || n.vibratoKeep >= 0.0f;
}

void SampleEditorContainer::selectAllNotes()
{
    std::vector<int> ids;
    for (const auto& n : pitchNotes)
        ids.push_back (n.id);
    setSelectedPitchNotes (std::move (ids));
}

void SampleEditorContainer::applyToSelectedPitchNotes (const std::function<void (PitchRenderPlan::Note&)>& change,
                                                       bool commit)
{
    // Notes of an analysis the audio has moved away from are not the clip's.
    if (pitchEditsBlocked() || selectedPitchNotes.empty())
        return;
    // The set drops duplicate ids. A relative change such as the +100 cents of a nudge would
    // otherwise be applied twice to the same note.
    std::set<int> ids (selectedPitchNotes.begin(), selectedPitchNotes.end());
    for (int id : ids)
        for (auto& n : pitchNotes)
            if (n.id == id)
            {
                change (n);
                break;
            }
    if (commit)
        commitPitchEdits();
    else
        refreshPitchLane();
}

// Retune belongs to the clip and the other three values to the notes. The knob is set first and
// silently, because the commit that follows reads it in makePitchEditsRecord; one commit thus
// stores both.
void SampleEditorContainer::applyPitchStylePreset (float strength, float flatten, float vibratoKeep, float retuneMs)
{
    {
        const juce::ScopedValueSetter<bool> guard (loadingPitchControls, true);
        pitchKnobs[1]->setValue (retuneMs, juce::dontSendNotification);
    }
    applyToSelectedPitchNotes ([=] (PitchRenderPlan::Note& n)
                               {
                                   n.strength = strength;
                                   n.flatten = flatten;
                                   n.vibratoKeep = vibratoKeep;
                               },
                               true);
}

// The clamp also covers a selector with nothing chosen: id 0 gives -1, which becomes root 0.
int SampleEditorContainer::currentScaleMask() const
{
    const int id = scaleSelector.getSelectedId();
    return pitchScaleMask (id == 2 ? "major" : id == 3 ? "minor" : "chromatic",
                           juce::jlimit (0, 11, keySelector.getSelectedId() - 1));
}

// Key, scale and retune come from the controls, the clip-wide strengths from the stored record.
// Notes are included only if signature is the analysed one and a contour is present; otherwise the
// record goes out without notes.
juce::var SampleEditorContainer::makePitchEditsRecord (const juce::String& signature) const
{
    PitchRenderPlan plan;
    const int scale = scaleSelector.getSelectedId();
    plan.renderSignature = signature;
    plan.keyRoot = juce::jlimit (0, 11, keySelector.getSelectedId() - 1);
    plan.scaleId = scale == 2 ? "major" : scale == 3 ? "minor" : "chromatic";
    plan.retuneMs = (float)pitchKnobs[1]->getValue();
    if (const auto* clip = const_cast<SampleEditorContainer*> (this)->getShownClip(); clip != nullptr && clip->pitchEdits.isObject())
    {
        // The clip-wide values stay as stored; the knobs work per note.
        plan.strength = (float)(double)clip->pitchEdits.getProperty ("strength", plan.strength);
        plan.flatten = (float)(double)clip->pitchEdits.getProperty ("flatten", plan.flatten);
        plan.vibratoKeep = (float)(double)clip->pitchEdits.getProperty ("vibratoKeep", plan.vibratoKeep);
    }
    plan.correctAll = correctAll;
    if (signature == analysedSignature && shownContour != nullptr)
    {
        const int mask = currentScaleMask();
        plan.notes = pitchNotes;
        for (auto& n : plan.notes)
        {
            const double detected = detectedMidi (n);
            // The note's earlier automatic target is passed in along with the detected pitch. Only
            // the copy in the plan is updated; pitchNotes keeps its values, as this method is
            // const.
            n.autoTargetMidi = pickScaleNoteWithHysteresis (detected, mask, n.autoTargetMidi, 0.15);
        }
    }
    return plan.toVar();
}

void SampleEditorContainer::commitPitchEdits()
{
    auto* clip = getShownClip();
    if (clip == nullptr)
        return;
    const auto signature = clip->processingSignature();
    if (signature != analysedSignature)
    {
        // The audio changed since the analysis: analyse again, report nothing.
        setSelectedPitchNotes ({});
        startPitchAnalysisIfNeeded();
    }
    else if (onPitchEditsChanged)
        onPitchEditsChanged (clip->uniqueId, makePitchEditsRecord (signature));
    refreshPitchLane();
}

// A stored record counts even if no note is edited. The retune knob asks this first, so turning it
// on a clip without corrections does not create a record.
bool SampleEditorContainer::hasPitchEditsToCommit() const
{
    if (const auto* clip = const_cast<SampleEditorContainer*> (this)->getShownClip (false); clip != nullptr && clip->pitchEdits.isObject())
        return true;
    return std::any_of (pitchNotes.begin(), pitchNotes.end(), noteHasPitchEdits);
}

void SampleEditorContainer::createMidiTrackFromSelectedNotes()
{
    auto* clip = getShownClip();
    // Written as a negated comparison, the sample rate test also rejects NaN, which a plain check
    // for <= 0 would let through to the divisions below.
    if (clip == nullptr || pitchNotes.empty() || !(clip->sampleRate > 0.0) || !onCreateMidiTrack || selectedPitchNotes.empty())
        return;
    const std::set<int> ids (selectedPitchNotes.begin(), selectedPitchNotes.end());
    const int mask = currentScaleMask();
    std::vector<PitchMidiNoteSpec> out;
    // Notes without length are left out. Times are in seconds: at 44100 Hz, samples 22050 to 44100
    // become 0.5 to 1.0. The pitch is rounded to the nearest semitone, so 60.4 gives note 60, and
    // is then held within 0 to 127.
    for (const auto& n : pitchNotes)
        if (ids.count (n.id) != 0 && n.startSample < n.endSample)
            out.push_back ({n.startSample / clip->sampleRate, n.endSample / clip->sampleRate,
                            juce::jlimit (0, 127, (int)std::lround (n.targetPitch (mask)))});
    if (!out.empty())
        onCreateMidiTrack (clip->uniqueId, out);
}
} // namespace Virodad

namespace Virodad
{
bool SampleEditorContainer::pitchEditsBlocked() const
{
    // Notes are edited only in the pitch view, on an analysis of this very audio.
    if (waveform->getViewMode() != WaveformComponent::pitchMode || shownContour == nullptr)
        return true;
    const auto* clip = const_cast<SampleEditorContainer*> (this)->getShownClip();
    if (clip == nullptr || clip->processingSignature() != analysedSignature)
        return true;
    // An analysis of this audio not yet taken in: its notes replace these.
    juce::int64 identity = 0;
    juce::String signature;
    pitchKeyFor (*clip, identity, signature);
    // The signature can match and an analysis still be under way, so the list of running keys is
    // asked as well.
    return pitchInFlight.contains (juce::String (identity) + "|" + signature);
}

// One step is a semitone, 100 cents, and the offset is held within an octave either way: 1150 plus
// one step up gives 1200, not 1250. True means that the nudge was accepted, even if a note was
// already at its limit.
bool SampleEditorContainer::nudgeSelectedPitchNotes (int direction)
{
    if (pitchEditsBlocked() || pitchNotes.empty() || selectedPitchNotes.empty() || direction == 0)
        return false;
    applyToSelectedPitchNotes ([direction] (PitchRenderPlan::Note& n)
                               { n.offsetCents = juce::jlimit (-1200.0f, 1200.0f, n.offsetCents + 100.0f * (float)direction); },
                               true);
    return true;
}

void SampleEditorContainer::resetPitchChanges()
{
    if (pitchEditsBlocked() || selectedPitchNotes.empty())
        return;
    const auto reset = [this] (PitchRenderPlan::Note& n) { resetPitchNote (n); };
    const std::set<int> selected (selectedPitchNotes.begin(), selectedPitchNotes.end());
    // A partial selection resets just those notes and keeps the clip's record; only a selection
    // that covers the whole list removes the record.
    const bool every = std::all_of (pitchNotes.begin(), pitchNotes.end(),
                                    [&] (const PitchRenderPlan::Note& n) { return selected.count (n.id) != 0; });
    if (!every)
    {
        resetNotes (selectedPitchNotes);
        return;
    }
    // Everything selected: the clip's whole correction goes.
    for (auto& n : pitchNotes)
        reset (n);
    correctAll = false;
    dropPitchNotes = true; // the next analysis detects afresh, with nothing carried over
    // An empty var is passed in place of a record, so the clip's stored plan goes too, not just
    // the edits of its notes.
    if (auto* clip = getShownClip(); clip != nullptr && onPitchEditsChanged)
        onPitchEditsChanged (clip->uniqueId, juce::var());
    refreshPitchLane();
}

// The flag alone is not enough: the stored plan must be enabled and have a strength or drift above
// zero. Unset flatten follows strength, so strength 0 with flatten -1 is inactive, while strength
// 0 with flatten 0.5 is active.
bool SampleEditorContainer::correctAllIsActive() const
{
    const auto* clip = findShownContent();
    if (!correctAll || clip == nullptr || !clip->pitchEdits.isObject())
        return false;
    const auto plan = parsePitchEdits (clip->pitchEdits);
    const float drift = plan.flatten >= 0.0f ? plan.flatten : plan.strength;
    return plan.enabled && (plan.strength > 1.0e-4f || drift > 1.0e-4f);
}

void SampleEditorContainer::resetPitchNote (PitchRenderPlan::Note& n) const
{
    n.targetMidi = -1;
    n.offsetCents = 0.0f;
    n.vibratoKeep = -1.0f;
    // Unset fields take the clip's plan. While that plan corrects the whole clip, an explicit 0 is
    // needed to keep the reset note uncorrected; otherwise -1 simply marks it as unset.
    n.strength = n.flatten = correctAllIsActive() ? 0.0f : -1.0f;
}

// cents is the whole distance since the drag began, not the step since the last call. A note that
// starts at 50 goes to 80 for cents 30 and then to 130 for cents 80.
void SampleEditorContainer::dragSelectedPitchNotes (float cents, bool stillDragging)
{
    if (pitchEditsBlocked())
        return;
    // The first call of a drag records the start offsets. While they are held,
    // resyncPitchNotesFromClip leaves the notes alone.
    if (pitchDragStartOffsets.empty())
        for (const int id : selectedPitchNotes)
            for (const auto& n : pitchNotes)
                if (n.id == id)
                {
                    pitchDragStartOffsets.emplace_back (id, n.offsetCents);
                    break;
                }
    bool moved = false;
    for (const auto& [id, start] : pitchDragStartOffsets)
        for (auto& n : pitchNotes)
            if (n.id == id)
            {
                n.offsetCents = juce::jlimit (-1200.0f, 1200.0f, start + cents);
                // The test uses the clamped offset, so a note already at 1200 and dragged further
                // up has not moved. A drag that ends where it began commits nothing.
                moved = moved || std::abs (n.offsetCents - start) > 1.0e-4f;
                break;
            }
    if (stillDragging)
    {
        refreshPitchLane();
        return;
    }
    // Cleared before the commit, so that a resync made from the change callback is no longer held
    // off.
    pitchDragStartOffsets.clear();
    if (moved)
        commitPitchEdits();
    else
        refreshPitchLane();
}

// Puts the start offsets back and redraws without a commit, so the clip's stored edits stay as
// they were before the drag.
void SampleEditorContainer::abortPitchNoteDrag()
{
    for (const auto& [id, start] : pitchDragStartOffsets)
        for (auto& n : pitchNotes)
            if (n.id == id)
                n.offsetCents = start;
    pitchDragStartOffsets.clear();
    refreshPitchLane();
}

void SampleEditorContainer::wirePitchKnobs()
{
    // Strength, Drift and Vibrato set a field of each selected note; a drag
    // previews and commits once at its end, any other change commits at once.
    using Setter = void (*) (PitchRenderPlan::Note&, float);
    // The entry for knob 1 is null because the loop handles Retune by itself and continues before
    // it would use a setter. Being plain function pointers, the others are copied into the
    // handlers and outlive this array.
    const std::array<Setter, 4> setters{
        [] (PitchRenderPlan::Note& n, float v) { n.strength = v; }, nullptr,
        [] (PitchRenderPlan::Note& n, float v) { n.flatten = v; },
        [] (PitchRenderPlan::Note& n, float v) { n.vibratoKeep = v; }};
    for (size_t i = 0; i < pitchKnobs.size(); ++i)
    {
        auto& knob = *pitchKnobs[i];
        knob.onDragStart = [this, i]
        {
            pitchKnobDragging = true;
            pitchKnobDragStart[i] = pitchKnobs[i]->getValue();
        };
        if (i == 1) // Retune is the clip's own glide time
        {
            knob.onValueChange = [this]
            {
                if (loadingPitchControls)
                    return;
                // During a drag the lane is only redrawn; the commit waits for onDragEnd, which
                // compares the value with the one saved at the start.
                if (!pitchKnobDragging && hasPitchEditsToCommit())
                    commitPitchEdits();
                else
                    refreshPitchLane();
            };
            knob.onDragEnd = [this]
            {
                pitchKnobDragging = false;
                if (std::abs (pitchKnobs[1]->getValue() - pitchKnobDragStart[1]) >= 1.0e-4 && hasPitchEditsToCommit())
                    commitPitchEdits();
            };
            continue;
        }
        const auto set = setters[i];
        knob.onValueChange = [this, i, set]
        {
            if (loadingPitchControls)
                return;
            const auto v = (float)pitchKnobs[i]->getValue();
            applyToSelectedPitchNotes ([set, v] (PitchRenderPlan::Note& n) { set (n, v); }, !pitchKnobDragging);
        };
        knob.onDragEnd = [this, i, set]
        {
            // Cleared before the final apply, because a resync is refused while this flag is set.
            pitchKnobDragging = false;
            const auto v = (float)pitchKnobs[i]->getValue();
            if (std::abs (v - pitchKnobDragStart[i]) >= 1.0e-4)
                applyToSelectedPitchNotes ([set, v] (PitchRenderPlan::Note& n) { set (n, v); }, true);
        };
    }
}
} // namespace Virodad
