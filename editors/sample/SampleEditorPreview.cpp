/*
 * Lets pitch and playtime changes be heard on the shown clip while a slider popup is open, then
 * keeps them or takes them back. Opening a popup calls beginOpsPreview, which stores the clip's
 * operation list as the base. Each slider change builds a new list from that base and
 * applyPreviewOps puts it on the clip. The popup ends in a commit, which builds the final list
 * from the same base, or in endOpsPreview, which restores it. Before a previewed list is replaced
 * or restored, the clip's id and list are compared with the stored state, so changes made
 * elsewhere are kept.
 */
#include "editors/sample/SampleEditorContainer.h"
#include "editors/sample/SampleOpsSliderPopup.h"
#include "editors/sample/WaveformComponent.h"

#include "engine/TrackContent.h"

#include <cmath>

namespace Virodad
{
// Returns the list with the pitch shift for this range set to the given value. An existing shift
// over the same range is replaced, not added to: +3 changed to +5 gives +5, not +8. A value of
// zero removes it, and zero with no existing shift leaves the list as it was.
SampleEditOpList SampleEditorContainer::withPitchShift (SampleEditOpList list, bool hasSelection, double start,
                                                        double end, double semitones)
{
    // Searches from the end, so the latest matching shift is the one changed. showPitchPopup
    // searches the same way to set its slider, and the two must agree or the popup would show one
    // operation and change another.
    for (auto it = list.rbegin(); it != list.rend(); ++it)
    {
        if (it->type != SampleEditOp::pitchShift)
            continue;
        // Range ends are compared within 1 ms, as they are doubles. A whole-clip shift does not
        // match a selection, nor the reverse.
        const bool matches = hasSelection ? !it->isWholeClip() && std::abs (it->startSec - start) < 0.001 &&
                                                std::abs (it->endSec - end) < 0.001
                                          : it->isWholeClip();
        if (!matches)
            continue;
        // Returning the list untouched matters to commitPitchShift, which compares it with the
        // base to see whether there is anything to commit.
        if (std::abs (it->value - semitones) < 1.0e-4)
            return list;
        // The base of a reverse iterator points one element past it, so std::next (it).base() is
        // the forward iterator to this very operation. The erase invalidates the loop's iterator,
        // but the method returns right after.
        if (std::abs (semitones) < 1.0e-4)
            list.erase (std::next (it).base());
        else
        {
            it->value = (float)semitones;
            it->algorithm = 1;
        }
        return list;
    }
    if (std::abs (semitones) < 1.0e-4)
        return list;
    // Without a selection both range ends are stored as 0.
    addSampleEditOp (list, {SampleEditOp::pitchShift, hasSelection ? start : 0.0, hasSelection ? end : 0.0,
                            (float)semitones, 1});
    return list;
}

// Returns the list with the playtime of the selection, or of the whole clip, changed to newLength
// seconds. A difference below a microsecond counts as none and leaves the list equal to its input.
SampleEditOpList SampleEditorContainer::withPlaytime (SampleEditOpList list, double clipLength, bool hasSelection,
                                                      double start, double end, double newLength, bool stretch)
{
    const int type = stretch ? SampleEditOp::timeStretch : SampleEditOp::resample;
    const double current = hasSelection ? end - start : clipLength;
    if (std::abs (newLength - current) < 1.0e-6)
        return list;
    // For a selection the operation stores the resulting length of the whole clip, not of the
    // range. In a 10 s clip, a 2 s selection made 3 s long stores 10 - 2 + 3 = 11.
    if (hasSelection)
        addSampleEditOp (list, {type, start, end, (float)(clipLength - current + newLength), 1});
    else
        replaceWholeClipRateOp (list, type, newLength);
    return list;
}

// Starts a preview on the shown clip, or returns false and leaves none active if there is no clip
// or it has no length.
bool SampleEditorContainer::beginOpsPreview()
{
    // An earlier preview has to be taken back before the list is read below, or its trial
    // operations would become the new base.
    endOpsPreview (true);
    auto* clip = getShownClip();
    if (clip == nullptr || !(clip->sampleLengthSeconds > 0.0))
        return false;
    opsPreview.active = true;
    opsPreview.contentId = clip->uniqueId;
    opsPreview.base = opsPreview.shown = clip->sampleEditOps;
    opsPreview.clipLength = clip->sampleLengthSeconds;
    opsPreview.hasSelection = hasValidSelection();
    opsPreview.start = selectionStart;
    opsPreview.end = selectionEnd;
    return true;
}

// Takes the state as a parameter because callers have already cleared opsPreview. Audio is rebuilt
// just when the clip still carries a previewed list that differs from the base.
void SampleEditorContainer::restorePreviewedOperations (const OpsPreviewState& state)
{
    auto* clip = getShownClip();
    // Only the preview's own list is taken back; a list changed since (an undo elsewhere) stays.
    if (clip != nullptr && clip->uniqueId == state.contentId && state.shown != state.base
        && clip->sampleEditOps == state.shown)
    {
        clip->sampleEditOps = state.base;
        rebuildShownAudio();
        if (onPreviewAudioChanged)
            onPreviewAudioChanged();
    }
    // previewPlaytime moves the selection along with the length, so the old one is put back, even
    // if the clip's list was left alone.
    if (state.hasSelection)
        setSelectionAndNotify (state.start, state.end);
}

// Ends the preview. With restore false the clip's list stays as it stands and just the record is
// dropped.
void SampleEditorContainer::endOpsPreview (bool restore)
{
    const auto taken = opsPreview;
    // Cleared before the restore, so code called back from there finds no active preview.
    opsPreview = {};
    if (restore && taken.active)
        restorePreviewedOperations (taken);
}

// Puts a trial list on the clip and returns true if the clip now carries it. If the clip or its
// list was changed by something else, the preview is dropped without touching that change.
bool SampleEditorContainer::applyPreviewOps (const SampleEditOpList& list)
{
    auto* clip = getShownClip();
    if (!opsPreview.active || clip == nullptr || clip->uniqueId != opsPreview.contentId ||
        !(clip->sampleEditOps == opsPreview.shown || clip->sampleEditOps == opsPreview.base))
    {
        endOpsPreview (false);
        return false;
    }
    // The audio was already built for this list, so a repeated slider value costs no rebuild.
    if (clip->sampleEditOps == list)
        return true;
    // Both are set together, before the rebuild and the callback, because a clip list that differs
    // from shown would be taken for a foreign change.
    clip->sampleEditOps = opsPreview.shown = list;
    if (!rebuildShownAudio())
    {
        // The audio could not be built with the new list, so the base is put back and rebuilt. The
        // preview stays active for the next value.
        clip->sampleEditOps = opsPreview.shown = opsPreview.base;
        rebuildShownAudio();
        return false;
    }
    if (onPreviewAudioChanged)
        onPreviewAudioChanged();
    return true;
}

void SampleEditorContainer::previewPitchShift (double semitones)
{
    applyPreviewOps (withPitchShift (opsPreview.base, opsPreview.hasSelection, opsPreview.start, opsPreview.end,
                                     semitones));
}

// Works from the base at each call. A selection's change is added as a further operation, so
// building on the previous trial would pile them up.
void SampleEditorContainer::previewPlaytime (double newLength, bool stretch)
{
    // A copy, since the state may be cleared or replaced while the list is being applied.
    const auto p = opsPreview;
    if (!applyPreviewOps (withPlaytime (p.base, p.clipLength, p.hasSelection, p.start, p.end, newLength, stretch)))
        return;
    if (p.hasSelection)
    {
        const double shownLength = getShownClip() != nullptr ? getShownClip()->sampleLengthSeconds : p.clipLength;
        // The selection follows the new length: start 1 s and length 3 s give an end of 4 s. The
        // end is held within the clip, yet at least 1 ms after the start. The inner jmax keeps the
        // upper limit from falling below the lower one.
        setSelectionAndNotify (p.start, juce::jlimit (p.start + 0.001, juce::jmax (shownLength, p.start + 0.001),
                                                      p.start + newLength));
    }
}

// Hands the preview over to a commit. The state is cleared even when the result is false, and clip
// may then be null, so check the result first.
bool SampleEditorContainer::takePreviewFor (TrackContent*& clip, OpsPreviewState& taken)
{
    clip = getShownClip();
    const bool valid = opsPreview.active && clip != nullptr && clip->uniqueId == opsPreview.contentId &&
                       (clip->sampleEditOps == opsPreview.shown ||
                        clip->sampleEditOps == opsPreview.base);
    taken = opsPreview;
    opsPreview = {};
    return valid;
}

void SampleEditorContainer::commitPitchShift (double semitones)
{
    TrackContent* clip = nullptr;
    OpsPreviewState p;
    if (!takePreviewFor (clip, p))
        return;
    const auto newList = withPitchShift (p.base, p.hasSelection, p.start, p.end, semitones);
    // The slider went back to where it began, but the clip may still carry an earlier trial list,
    // so it is restored instead of committed.
    if (newList == p.base)
        restorePreviewedOperations (p);
    else
        commitOperationList (*clip, newList, p.base, "Pitch shift clip");
}

void SampleEditorContainer::commitPlaytime (double newLength, bool stretch)
{
    TrackContent* clip = nullptr;
    OpsPreviewState p;
    if (!takePreviewFor (clip, p))
        return;
    // Remembered as 2 for stretch and 1 for resample, even when the length turns out unchanged,
    // and offered the next time the popup opens.
    lastPlaytimeMode = stretch ? 2 : 1;
    const auto newList = withPlaytime (p.base, p.clipLength, p.hasSelection, p.start, p.end, newLength, stretch);
    if (newList == p.base)
    {
        restorePreviewedOperations (p);
        return;
    }
    const juce::String label = stretch ? "Stretch clip playtime" : "Resample clip playtime";
    // The operation list, the slice markers and the selection change inside one edit. The clip is
    // looked up again by its id in there, not taken from the pointer above.
    performEdit (label, [this, p, newList, newLength, label]
    {
        auto* shown = getShownClip();
        if (shown == nullptr || shown->uniqueId != p.contentId || !commitOperationList (*shown, newList, p.base, label))
            return;
        if (!p.hasSelection)
            return;
        const double start = p.start, end = p.end, L = newLength;
        // The same limits as in previewPlaytime, with the clip's length as it is after the commit.
        const double e = start + 0.001 > start + L ? start + 0.001
                                                   : juce::jmin (juce::jmax (shown->sampleLengthSeconds, start + 0.001),
                                                                 start + L);
        const double r = shown->sampleRate;
        if (!shown->slicePoints.empty() && r > 0.0 && end - start > 0.0)
        {
            // Markers inside the changed range scale with it; later ones move by the change.
            const auto s0 = (int)std::llround (r * start), s1 = (int)std::llround (r * end);
            // At 48000 Hz, a selection from 1 s to 2 s made 2 s long gives s0 = 48000, s1 = 96000
            // and e1 = 144000. A marker at 72000 goes to 48000 + 2 * 24000 = 96000, one at 100000
            // goes to 148000, and those up to s0 stay.
            const auto e1 = (int)std::llround (e * r);
            // Read after the commit, so the markers are held within the new audio. The inner jmax
            // keeps the limit at 0 if that audio is empty.
            const int n = shown->processedAudio->getNumSamples();
            std::vector<int> moved;
            for (int m : shown->slicePoints)
            {
                int to = m;
                if (m > s0 && m < s1)
                    to = s0 + (int)std::llround (L / (end - start) * (m - s0));
                else if (m >= s1)
                    to = m + e1 - s1;
                moved.push_back (juce::jlimit (0, juce::jmax (0, n - 1), to));
            }
            // The editor, the clip and the waveform hold their own lists, so all three are set
            // before the markers are committed.
            sliceMarkers = moved;
            shown->slicePoints = moved;
            waveform->setSliceMarkers (moved);
            commitSliceMarkers();
        }
        setSelectionAndNotify (start, e);
    });
}

void SampleEditorContainer::showPlaytimePopup()
{
    if (!beginOpsPreview())
        return;
    const double length = opsPreview.hasSelection ? opsPreview.end - opsPreview.start : opsPreview.clipLength;
    SampleOpsSliderPopup::Config config;
    config.label = "Playtime";
    // The slider runs from an eighth to eight times the present length: 0.25 s to 16 s for 2 s.
    // The fixed 0.01 terms keep the range from being empty for very short lengths.
    config.minimum = juce::jmax (length / 8.0, 0.01);
    config.maximum = juce::jmax (length * 8.0, config.minimum + 0.01);
    config.interval = 0.0; // the length is free, not on a grid
    config.initialValue = length;
    config.resetValue = length;
    // Puts the present length in the middle of the slider, so shortening and lengthening get equal
    // room in spite of the uneven range.
    config.skewMidPoint = length;
    config.suffix = " s";
    config.decimals = 2;
    // The option the clip's own resample or stretch over the same range used, else the last one chosen.
    config.showMode = true;
    config.mode = lastPlaytimeMode;
    // The loop runs on after a match, so the last matching operation decides.
    for (const auto& op : opsPreview.base)
        if ((op.type == SampleEditOp::timeStretch || op.type == SampleEditOp::resample) &&
            (opsPreview.hasSelection ? op.endSec > op.startSec && std::abs (op.startSec - opsPreview.start) < 0.001 &&
                                           std::abs (op.endSec - opsPreview.end) < 0.001
                                     : op.isWholeClip()))
            config.mode = op.type == SampleEditOp::timeStretch ? 2 : 1;
    // Each new value rebuilds the clip's audio, so the popup waits for the slider to rest.
    config.debounceMs = 200;
    // The popup lives in its own box and may outlast the editor, so its callbacks check this
    // pointer first.
    juce::Component::SafePointer<SampleEditorContainer> self (this);
    auto popup = std::make_unique<SampleOpsSliderPopup> (
        config,
        [self] (double v, bool stretch)
        {
            if (self != nullptr)
                self->previewPlaytime (v, stretch);
        },
        [self] (double v, bool stretch)
        {
            if (self != nullptr)
                self->commitPlaytime (v, stretch);
        },
        [self]
        {
            if (self != nullptr)
                self->endOpsPreview (true);
        });
    popup->setSize (260, 120);
    juce::CallOutBox::launchAsynchronously (std::move (popup), operationButtons[0]->getScreenBounds(), nullptr);
}

// Opens on the shift the range already has, or 0, and covers two octaves either way in steps of 10
// cents. The value is the total shift, not an addition. The callbacks' bool is ignored because
// pitch has no stretch or resample choice.
void SampleEditorContainer::showPitchPopup()
{
    if (!beginOpsPreview())
        return;
    double current = 0.0;
    for (auto it = opsPreview.base.rbegin(); it != opsPreview.base.rend(); ++it)
        if (it->type == SampleEditOp::pitchShift &&
            (opsPreview.hasSelection ? !it->isWholeClip() && std::abs (it->startSec - opsPreview.start) < 0.001 &&
                                           std::abs (it->endSec - opsPreview.end) < 0.001
                                     : it->isWholeClip()))
        {
            current = it->value;
            break;
        }
    SampleOpsSliderPopup::Config config;
    config.label = "Pitch";
    config.minimum = -24.0;
    config.maximum = 24.0;
    config.interval = 0.1;
    config.initialValue = current;
    config.suffix = " st";
    config.decimals = 1;
    config.debounceMs = 200;
    juce::Component::SafePointer<SampleEditorContainer> self (this);
    auto popup = std::make_unique<SampleOpsSliderPopup> (
        config,
        [self] (double v, bool)
        {
            if (self != nullptr)
                self->previewPitchShift (v);
        },
        [self] (double v, bool)
        {
            if (self != nullptr)
                self->commitPitchShift (v);
        },
        [self]
        {
            if (self != nullptr)
                self->endOpsPreview (true);
        });
    popup->setSize (260, 92);
    juce::CallOutBox::launchAsynchronously (std::move (popup), operationButtons[1]->getScreenBounds(), nullptr);
}
} // namespace Virodad
