/*
 * Edits the shown clip by keeping a list of operations and rendering its processed audio again
 * from them. An edit goes through performEdit to applySampleEditOp, which notes a pending label,
 * adds the operation, calls rebuildShownAudio and, on success, lets reportEdit tell the host. A
 * scale preview uses the same list but is never reported, so it must be taken off before a real
 * scale is applied. Pasting is different: it builds a new buffer and asks the owner to replace the
 * source. Selection changes and snapping live here too, because edits move or clear the selection.
 */
#include "editors/AppClipboard.h"
#include "editors/sample/SampleEditorContainer.h"
#include "editors/sample/WaveformComponent.h"
#include "editors/sample/SampleOpsSliderPopup.h"
#include "editors/sample/SelectionSnap.h"

#include "engine/Track.h"
#include "engine/TrackContent.h"

#include <cmath>
#include <limits>

namespace Virodad
{
namespace
{
// Slack in seconds for comparing a stored range with the one remembered for the preview, as
// doubles are not compared for exact equality there.
constexpr double rangeTolerance = 1.0e-9;

// The selection's sample range, each end clamped to the buffer.
std::pair<int, int> sampleRange (const TrackContent& clip, double start, double end)
{
    // At 44100 Hz with 44100 samples, 0.5 s to 1.2 s gives {22050, 44100}: the end is cut to the
    // buffer. The pair may be empty or reversed, so callers test last - first before copying.
    const int n = clip.processedAudio->getNumSamples();
    const auto first = (int)juce::jlimit<juce::int64> (0, n, (juce::int64)std::llround (clip.sampleRate * start));
    const auto last = (int)juce::jlimit<juce::int64> (0, n, (juce::int64)std::llround (end * clip.sampleRate));
    return {first, last};
}

} // namespace

// Renders the shown clip's operations and flags into its processed audio, then refreshes the
// editor's own view of it. It returns false for an empty result as well as for a failed render,
// which is why an edit that would remove every sample is refused by its caller.
bool SampleEditorContainer::rebuildShownAudio()
{
    auto* clip = contentId != 0 && contentProvider ? contentProvider (contentId) : nullptr;
    if (clip == nullptr || clip->type != TrackContent::sampleKind)
        return false;
    bool ok = false;
    {
        // The modify guard publishes the track's clip snapshot when it ends,
        // so the audio thread moves from the old processed audio to the new.
        Track::ContentsModifyGuard guard (trackProvider ? trackProvider (contentId) : nullptr);
        ok = clip->rebuildProcessedAudio();
        clip->markEdited();
    }
    // Read after the guard's scope has closed, when the new audio has already been published.
    readShownClip();
    if (onShownAudioChanged)
        onShownAudioChanged (contentId);
    return ok && clip->processedAudio->getNumSamples() > 0;
}

// Only notes that an edit is under way. The host hears of it in reportEdit, so a path that fails
// must clear pendingReport and the label itself, or the next edit would inherit them.
void SampleEditorContainer::beginUndoableSampleEdit (const juce::String& label)
{
    if (getShownClip() == nullptr)
        return;
    pendingReport = true;
    pendingLabel = label;
}

// Ends a successful edit. It must run after the rebuild, because it sends the operation list and
// the clip length as they are at this moment.
void SampleEditorContainer::reportEdit (TrackContent& clip)
{
    if (pendingReport && onSampleBufferModified)
        onSampleBufferModified (clip.uniqueId, clip.sampleEditOpsToVar(), pendingLabel, clip.sampleLengthSeconds);
    pendingReport = false;
    pendingLabel.clear();
    // Whatever was worked out for the old audio is out of date: the generation moves on, and the
    // loudness cache gets a range of -1 and a value of minus infinity.
    ++editGeneration;
    lufsStart = lufsEnd = -1.0;
    cachedLufs = -std::numeric_limits<float>::infinity();
    updateToolbarState();
}

// The usual way to add one operation. It returns true once the new audio has been built, and
// callers clear the selection only then.
bool SampleEditorContainer::applySampleEditOp (const SampleEditOp& op, const juce::String& label)
{
    auto* clip = getShownClip();
    if (clip == nullptr)
        return false;
    beginUndoableSampleEdit (label);
    addSampleEditOp (clip->sampleEditOps, op);
    if (!rebuildShownAudio())
    {
        // Left in the list would make the next edit render it again.
        clip->sampleEditOps.pop_back();
        // The first rebuild may have replaced the processed audio, so it is rendered again from
        // the shortened list.
        rebuildShownAudio();
        pendingReport = false;
        pendingLabel.clear();
        return false;
    }
    // The rebuild runs callbacks that may show another clip or none. The edit is reported only if
    // this clip is still the one shown; the pointer is compared before it is used.
    if (auto* still = getShownClip (false); still == clip)
        reportEdit (*clip);
    return true;
}

// Swaps the whole operation list in one edit. If the new list does not render, the old one is put
// back and rendered. Equal lists skip the rebuild but are still reported and count as success.
bool SampleEditorContainer::commitOperationList (TrackContent& clip, const SampleEditOpList& newList,
                                                 const SampleEditOpList& oldList, const juce::String& label)
{
    beginUndoableSampleEdit (label);
    if (clip.sampleEditOps != newList)
    {
        clip.sampleEditOps = newList;
        if (!rebuildShownAudio())
        {
            pendingReport = false;
            pendingLabel.clear();
            clip.sampleEditOps = oldList;
            rebuildShownAudio();
            return false;
        }
    }
    reportEdit (clip);
    return true;
}

void SampleEditorContainer::applyPlaybackFlags()
{
    // While the flag is set, toggle changes are not edits and must not be written to the clip.
    if (loadingToggles)
        return;
    auto* clip = getShownClip();
    if (clip == nullptr)
        return;
    const bool reverse = playbackToggles[0]->getToggleState(), removeDc = playbackToggles[1]->getToggleState(),
               polarity = playbackToggles[2]->getToggleState(), normalize = playbackToggles[3]->getToggleState();
    // Turning normalize on resets the clip gain to 1. This has to compare with the clip's old
    // flag, so it comes before the flags are overwritten; with normalize already on, the gain is
    // left alone.
    if (normalize && !clip->sampleNormalize)
        clip->sampleGain = 1.0f;
    clip->sampleReverse = reverse;
    clip->sampleRemoveDc = removeDc;
    clip->sampleReversePolarity = polarity;
    clip->sampleNormalize = normalize;
    if (rebuildShownAudio() && onPlaybackFlagsChanged)
        onPlaybackFlagsChanged (clip->uniqueId, reverse, removeDc, polarity, normalize);
}

// Stretches the clip to a given length in seconds. The negated comparison turns away zero,
// negative and NaN lengths.
void SampleEditorContainer::applyProjectBpmStretch (double newLengthSeconds)
{
    auto* clip = getShownClip();
    if (clip == nullptr || !(newLengthSeconds > 0.0))
        return;
    beginUndoableSampleEdit ("Stretch to project BPM");
    auto& ops = clip->sampleEditOps;
    // Earlier resampling and stretching are dropped so the new length replaces them instead of
    // adding to them: a stretch to 4 s followed by one to 6 s leaves a single operation with the
    // value 6.
    ops.erase (std::remove_if (ops.begin(), ops.end(),
                               [] (const SampleEditOp& op)
                               { return op.type == SampleEditOp::resample || op.type == SampleEditOp::timeStretch; }),
               ops.end());
    ops.push_back ({SampleEditOp::timeStretch, 0.0, 0.0, (float)newLengthSeconds, 1});
    if (!rebuildShownAudio())
    {
        pendingReport = false;
        pendingLabel.clear();
        return;
    }
    reportEdit (*clip);
}

void SampleEditorContainer::applyDenoise (float strength)
{
    if (strength < 0.0f)
        return;
    // Strength runs from 0 to 1: 1.4 is applied as 1, while 0 adds no operation at all.
    strength = juce::jmin (strength, 1.0f);
    if (strength == 0.0f)
        return;
    applySampleEditOp ({SampleEditOp::denoise, selectionStart, selectionEnd, strength, 0}, "Denoise");
}

void SampleEditorContainer::applyScale (float gainDb)
{
    // Comes before the threshold test and the edit. A preview of 6 dB left in the list would be
    // joined by the applied 6 dB and make 12, and a gain near zero must still remove the preview.
    cancelScalePreview();
    if (std::abs (gainDb) < 0.001f)
        return;
    applySampleEditOp ({SampleEditOp::scale, selectionStart, selectionEnd, gainDb, 0}, "Scale");
}

// Lets a gain be heard before it is applied. The previous preview operation is removed before the
// next goes in, so moving from 3 dB to 4 dB leaves one operation of 4 dB. No undo step is begun,
// and the remembered clip and range let undoScalePreview recognise the operation.
void SampleEditorContainer::previewScale (float gainDb)
{
    auto* clip = getShownClip();
    if (clip == nullptr)
    {
        undoScalePreview();
        return;
    }
    undoScalePreview();
    if (std::abs (gainDb) >= 0.001f)
    {
        clip->sampleEditOps.push_back ({SampleEditOp::scale, selectionStart, selectionEnd, gainDb, 0});
        scalePreviewActive = true;
        scalePreviewId = clip->uniqueId;
        scalePreviewStart = selectionStart;
        scalePreviewEnd = selectionEnd;
    }
    // Also needed near 0 dB, where no operation is added: the audio must lose the preview just
    // removed.
    rebuildShownAudio();
    if (onPreviewAudioChanged)
        onPreviewAudioChanged();
}

// Takes the preview operation off the list without rendering; the rebuild is up to the caller. It
// looks the clip up by the remembered id, since the editor may show another one by now.
void SampleEditorContainer::undoScalePreview()
{
    if (!scalePreviewActive)
        return;
    // Cleared before the lookups, so a clip that has gone does not leave a preview pending.
    scalePreviewActive = false;
    auto* clip = contentProvider ? contentProvider (scalePreviewId) : nullptr;
    if (clip == nullptr || clip->sampleEditOps.empty())
        return;
    const auto& last = clip->sampleEditOps.back();
    // The last operation goes only if it is a scale over the remembered range, so a different edit
    // added since is kept.
    if (last.type == SampleEditOp::scale && std::abs (last.startSec - scalePreviewStart) <= rangeTolerance &&
        std::abs (last.endSec - scalePreviewEnd) <= rangeTolerance)
        clip->sampleEditOps.pop_back();
}

void SampleEditorContainer::cancelScalePreview()
{
    if (!scalePreviewActive)
        return;
    // Compared after the undo because rebuildShownAudio works on contentId: with another clip
    // shown, there is no reason to render that one.
    const auto previewed = scalePreviewId;
    undoScalePreview();
    if (previewed == contentId)
    {
        rebuildShownAudio();
        if (onPreviewAudioChanged)
            onPreviewAudioChanged();
    }
}

void SampleEditorContainer::showScalePopup()
{
    if (getShownClip() == nullptr)
        return;
    // The popup is launched asynchronously and owned by its call-out box, so it can outlive the
    // editor; its three callbacks apply, preview and cancel through the SafePointer.
    juce::Component::SafePointer<SampleEditorContainer> self (this);
    auto popup = std::make_unique<ScalePopup> (
        [self] (float db) { if (self != nullptr) self->applyScale (db); },
        [self] (float db) { if (self != nullptr) self->previewScale (db); },
        [self] { if (self != nullptr) self->cancelScalePreview(); });
    popup->setSize (220, 90);
    juce::CallOutBox::launchAsynchronously (std::move (popup), operationButtons[7]->getScreenBounds(), nullptr);
}

void SampleEditorContainer::showDenoisePopup()
{
    if (getShownClip() == nullptr)
        return;
    juce::Component::SafePointer<SampleEditorContainer> self (this);
    auto popup = std::make_unique<DenoisePopup> ([self] (float strength)
                                                 { if (self != nullptr) self->applyDenoise (strength); });
    popup->setSize (220, 90);
    juce::CallOutBox::launchAsynchronously (std::move (popup), operationButtons[6]->getScreenBounds(), nullptr);
}

//==============================================================================
void SampleEditorContainer::performEdit (const juce::String& label, std::function<void()> step)
{
    if (onRunUndoableEdit)
        onRunUndoableEdit (label, std::move (step));
    else if (step)
        step();
}

void SampleEditorContainer::setSelectionRange (double startSec, double endSec)
{
    // Setting the waveform's selection can lead back here; a nested call is dropped while the
    // outer one is still applying its range.
    if (applyingSelection)
        return;
    const juce::ScopedValueSetter<bool> applying (applyingSelection, true);
    selectionStart = startSec;
    selectionEnd = endSec;
    waveform->setSelection (startSec, endSec);
    updateToolbarState(); // the ruler, the selection text and the buttons that need a selection
}

// For a range that comes from the host. It updates the same display as setSelectionAndNotify but
// does not call onLoopRangeChanged, so the host's own range is not sent back to it.
void SampleEditorContainer::selectRangeFromHost (double startSec, double endSec)
{
    waveform->cancelDrag();
    setSelectionRange (startSec, endSec);
    refreshCachedLufsForSelection();
    publishInfoText();
}

void SampleEditorContainer::setSelectionAndNotify (double startSec, double endSec)
{
    setSelectionRange (startSec, endSec);
    refreshCachedLufsForSelection();
    publishInfoText();
    // The host auditions what it is given; a cleared selection starts nothing.
    if (onLoopRangeChanged && hasValidSelection())
    {
        // Stored before the call, so the record is already current if the host responds during it.
        hostRange = {startSec, endSec};
        onLoopRangeChanged (startSec, endSec);
    }
    zoomToFitButton.setToggleState (isShowingZoomToSelection(), juce::dontSendNotification);
}

bool SampleEditorContainer::copySelection()
{
    auto* clip = getShownClip();
    if (clip == nullptr || !hasValidSelection())
        return false;
    const auto [first, last] = sampleRange (*clip, selectionStart, selectionEnd);
    if (last - first <= 0)
        return false;
    // The rate goes along with the samples, because pasteClipboardAudio may put them into a clip
    // with another rate.
    appClipboard().setAudio (copySampleRange (*clip->processedAudio, first, last - first), clip->sampleRate);
    return true;
}

void SampleEditorContainer::cutSelection()
{
    if (getShownClip() == nullptr || !hasValidSelection())
        return;
    // Copied before the edit, while the samples are still in the processed audio.
    copySelection();
    // Taken into locals and then captured as a = a, since C++17 lambdas cannot capture structured
    // bindings by name. The step works on this range even if the selection changes before it runs.
    const auto [a, b] = getSelection();
    performEdit ("Cut selection",
                 [this, a = a, b = b]
                 {
                     // The old times no longer fit the shortened audio, so the selection is
                     // cleared with -1, but only on success; a refused cut leaves it in place.
                     if (applySampleEditOp ({SampleEditOp::cut, a, b, 0.0f, 0}, "Cut selection"))
                         setSelectionAndNotify (-1.0, -1.0);
                 });
    updateToolbarState();
}

void SampleEditorContainer::deleteSelection()
{
    if (getShownClip() == nullptr || !hasValidSelection())
        return;
    const auto [a, b] = getSelection();
    performEdit ("Delete selection",
                 [this, a = a, b = b]
                 {
                     if (applySampleEditOp ({SampleEditOp::cut, a, b, 0.0f, 0}, "Delete selection"))
                         setSelectionAndNotify (-1.0, -1.0);
                 });
}

// The reverse of deleteSelection: the selected range is what stays. What is left starts at zero,
// so the old selection is cleared here too.
void SampleEditorContainer::trimToSelection()
{
    if (getShownClip() == nullptr || !hasValidSelection())
        return;
    const auto [a, b] = getSelection();
    performEdit ("Trim selection",
                 [this, a = a, b = b]
                 {
                     if (applySampleEditOp ({SampleEditOp::trim, a, b, 0.0f, 0}, "Trim selection"))
                         setSelectionAndNotify (-1.0, -1.0);
                 });
}

// Splices the clipboard into a copy of the processed audio and hands the result to the owner as a
// new source. The buffer is prepared before performEdit, so an unusable clipboard returns false
// without starting an undo step.
bool SampleEditorContainer::pasteClipboardAudio()
{
    const auto& clipboard = appClipboard();
    auto* clip = getShownClip();
    if (clip == nullptr || !clipboard.hasAudio() || !(clip->sampleRate > 0.0) || !onReplaceSampleSource)
        return false;
    const double rate = clip->sampleRate;
    const auto n = clip->processedAudio->getNumSamples();
    // Without a selection the paste goes in at the clip's start, wherever a
    // lone start mark was left.
    const bool selected = selectionEnd > selectionStart;
    const int first = selected ? (int)juce::jlimit<juce::int64> (0, n, std::llround (juce::jmax (0.0, selectionStart) * rate))
                               : 0;
    // Clamped from `first` upwards, so the replaced stretch never has a negative length; without a
    // selection it is empty and the paste is a pure insertion.
    const int last = selected ? (int)juce::jlimit<juce::int64> (first, n, std::llround (selectionEnd * rate)) : first;
    int length = 0;
    auto spliced = spliceClipboardAudio (*clip->processedAudio, rate, clipboard.audio, clipboard.audioSampleRate, first,
                                         last, length);
    if (length <= 0)
        return false;
    SampleReplaceRequest replacement;
    replacement.contentId = clip->uniqueId;
    replacement.audio = std::make_shared<const juce::AudioBuffer<float>> (std::move (spliced));
    replacement.sampleRate = rate;
    replacement.durationSeconds = replacement.audio->getNumSamples() / rate;
    replacement.name = clip->name;
    performEdit ("Paste sample", [this, replacement, first, length, rate]
    {
        onReplaceSampleSource (replacement);
        // Selects what was pasted. At 44100 Hz, 11025 samples placed at sample 22050 give a
        // selection from 0.5 s to 0.75 s.
        setSelectionAndNotify (first / rate, (first + length) / rate);
    });
    return true;
}

void SampleEditorContainer::createSampleClipFromSelection()
{
    auto* clip = getShownClip();
    if (clip == nullptr || !hasValidSelection() || !(clip->sampleRate > 0.0) ||
        clip->processedAudio->getNumChannels() < 1)
        return;
    const auto [first, last] = sampleRange (*clip, selectionStart, selectionEnd);
    if (last - first <= 0)
        return;
    // Copied from the processed audio, so the excerpt already contains the edits; the source clip
    // is left as it was.
    const auto excerpt = copySampleRange (*clip->processedAudio, first, last - first);
    if (onCreateSampleClip)
        onCreateSampleClip (clip->uniqueId, excerpt, clip->sampleRate, clip->name + " (excerpt)");
}

void SampleEditorContainer::clearSlices()
{
    // The list and the waveform hold the markers separately and are both emptied before the commit
    // tells the host.
    sliceMarkers.clear();
    waveform->setSliceMarkers ({});
    commitSliceMarkers();
}

void SampleEditorContainer::commitSliceMarkers()
{
    updateToolbarState();
    if (auto* clip = getShownClip (false); clip != nullptr && onSliceMarkersChanged)
        onSliceMarkersChanged (clip->uniqueId, sliceMarkers);
}

// Fills in what the current snap mode may need and leaves the decision to SelectionSnap. Without
// audio the range comes back unchanged. Only the first channel's samples are passed on.
std::pair<double, double> SampleEditorContainer::snapSelection (double start, double end) const
{
    if (shownAudio == nullptr || shownAudio->getNumChannels() == 0 || shownAudio->getNumSamples() == 0)
        return {start, end};
    SelectionSnap::Input in;
    in.mode = snapMode;
    in.samples = shownAudio->getReadPointer (0);
    in.sampleCount = shownAudio->getNumSamples();
    in.sampleRate = shownRate;
    in.lengthSeconds = shownLengthSeconds;
    in.markers = &sliceMarkers;
    if (snapMode == 2)
    {
        const double tempo = projectTempoProvider ? projectTempoProvider() : 0.0;
        // A missing or near-zero tempo becomes 120, which also keeps the division below from being
        // by zero.
        in.bpm = tempo > 1.0e-6 ? tempo : 120.0;
        // The view spans the visible seconds, not the whole clip: its scale is the zoom's.
        const double pixelsPerSecond = waveViewport.getZoom() * 100.0;
        // The step depends on how wide a beat is on screen: a zoom of 2 gives 200 pixels per
        // second, and at 120 BPM that is 200 * 60 / 120 = 100 pixels per beat.
        in.gridBeats = SelectionSnap::gridStepBeats (pixelsPerSecond * 60.0 / in.bpm, beatsPerBar());
        if (auto* clip = contentId != 0 && contentProvider ? contentProvider (contentId) : nullptr)
            in.originBeats = clip->startBeat - clip->contentStartOffset;
    }
    return SelectionSnap::snap (in, start, end);
}
} // namespace Virodad
