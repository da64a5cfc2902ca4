// The sample editor's slice detection popup and the stretch to the project
// tempo: markers follow the popup's settings live; the tempo comes from the
// sample itself, with its file name as a hint.
#include "editors/sample/SampleEditorContainer.h"
#include "editors/sample/WaveformComponent.h"

#include "editors/sample/SampleReadouts.h"
#include "editors/sample/SampleSlicePopup.h"
#include "engine/TrackContent.h"
#include "instruments/slicer/SliceAnalysis.h"

namespace Virodad
{
namespace
{
constexpr int maximumSlices = 128; // what one slicing mode places at most
}

// Mode 8 brings back the markers saved when the popup opened, and the other modes compute new
// ones. Returns the number of markers now shown, also when nothing was done.
int SampleEditorContainer::applySliceMode (int mode, float sensitivity, float minimumLength)
{
    if (mode != 8)
        return placeSliceMarkers (mode, sensitivity, minimumLength);
    if (getShownClip() == nullptr)
        return (int)sliceMarkers.size();
    sliceMarkers = slicesBeforePopup; // "Keep current markers"
    waveform->setSliceMarkers (sliceMarkers);
    updateToolbarState();
    return (int)sliceMarkers.size();
}

// Fills the editor's and the waveform's markers but not the clip's, which is left to
// commitSliceMarkers. That is what lets the popup try settings and cancel them.
int SampleEditorContainer::placeSliceMarkers (int mode, float sensitivity, float minimumLength)
{
    auto* clip = getShownClip();
    // Mode 8 must be turned away here, or it would reach the last branch below and clear the
    // markers it is meant to keep. The negated comparison also refuses a rate that is not a
    // number.
    if (clip == nullptr || !(clip->sampleRate > 0.0) || mode == 8)
        return (int)sliceMarkers.size();
    const auto& audio = *clip->processedAudio;
    const double bpm = projectTempoProvider ? projectTempoProvider() : 0.0;
    // Modes 2 to 6 are the fixed grids, passed on as index 0 to 4: mode 4 becomes 2.
    if (mode >= 2 && mode <= 6)
        sliceMarkers = fixedSliceGrid (audio.getNumSamples(), clip->sampleRate, bpm, mode - 2, maximumSlices);
    else if (mode == 1)
        sliceMarkers = SliceAnalysis::detectTransientSlices (audio, clip->sampleRate, sensitivity, minimumLength,
                                                             maximumSlices);
    else
        sliceMarkers.clear(); // 7 "Manual (clear)", and any unknown mode
    waveform->setSliceMarkers (sliceMarkers);
    updateToolbarState();
    return (int)sliceMarkers.size();
}

void SampleEditorContainer::showSlicePopup()
{
    if (getShownClip() == nullptr)
        return; // nothing to slice: the tool stays as it was
    // Markers and tool mode are saved before anything below changes them, since a preview
    // overwrites the markers and cancelSlicePopup needs the old ones.
    slicesBeforePopup = sliceMarkers;
    sliceSelectBeforePopup = waveform->isSliceSelectMode();
    waveform->setSliceSelectMode (true);
    sliceTool.setToggleState (true, juce::dontSendNotification);
    rectTool.setToggleState (false, juce::dontSendNotification);
    slicePopupOpen = true;

    auto popup = std::make_unique<SlicePopupContent> (sliceSettings.mode, sliceSettings.sensitivity,
                                                       sliceSettings.minimumLength, !sliceMarkers.empty());
    juce::Component::SafePointer<SampleEditorContainer> self (this);
    popup->onPreview = [self] (int mode, float sensitivity, float length)
    { return self != nullptr ? self->applySliceMode (mode, sensitivity, length) : 0; };
    popup->onApply = [self] (int mode, float sensitivity, float length)
    {
        if (self != nullptr)
            self->applySlicePopup (mode, sensitivity, length);
    };
    popup->onCancel = [self]
    {
        if (self != nullptr)
            self->cancelSlicePopup();
    };
    // Comes after the callbacks are set, so a preview can reach the editor, and before the popup
    // is moved into its box.
    popup->refreshPreview();
    // The box is placed again within the user area of the display that holds the tool. Without a
    // matching display it stays where it was launched.
    auto* display = juce::Desktop::getInstance().getDisplays().getDisplayForRect (sliceTool.getScreenBounds());
    auto& box = juce::CallOutBox::launchAsynchronously (std::move (popup), sliceTool.getScreenBounds(), nullptr);
    if (display != nullptr)
        box.updatePosition (sliceTool.getScreenBounds(), display->userArea);
}

// Keeps the settings for the next popup, places the markers once more with the final values and
// commits them.
void SampleEditorContainer::applySlicePopup (int mode, float sensitivity, float minimumLength)
{
    sliceSettings = {mode, sensitivity, minimumLength};
    applySliceMode (mode, sensitivity, minimumLength);
    // Must follow applySliceMode, which reads these saved markers in mode 8. Cleared earlier,
    // keeping the current markers would leave none.
    slicesBeforePopup.clear();
    slicePopupOpen = false;
    commitSliceMarkers();
    waveform->setSliceSelectMode (true);
    sliceTool.setToggleState (true, juce::dontSendNotification);
    rectTool.setToggleState (false, juce::dontSendNotification);
}

// Puts back markers and tool as they were when the popup opened. No commit is needed, because the
// previews did not write to the clip.
void SampleEditorContainer::cancelSlicePopup()
{
    // A cancel that arrives after an apply must do nothing: the saved markers are empty by then,
    // and restoring them would wipe the ones just applied.
    if (!slicePopupOpen)
        return;
    slicePopupOpen = false;
    sliceMarkers = std::exchange (slicesBeforePopup, {});
    waveform->setSliceMarkers (sliceMarkers);
    waveform->setSliceSelectMode (sliceSelectBeforePopup); // leaving it clears the selected slice
    sliceTool.setToggleState (sliceSelectBeforePopup, juce::dontSendNotification);
    rectTool.setToggleState (!sliceSelectBeforePopup, juce::dontSendNotification);
    updateToolbarState();
}

//==============================================================================
double SampleEditorContainer::detectSampleTempo()
{
    auto* clip = getShownClip();
    if (clip == nullptr)
        return 0.0;
    // The file's own audio: edits already made (a stretch among them) would skew the tempo.
    const bool source = clip->sourceAudio->getNumSamples() > 0;
    // Buffer and sample rate have to be chosen together, as the edited audio may run at another
    // rate than the source. The result is stored on the clip even when nothing was found.
    clip->detectedBpm = SliceAnalysis::estimateTempo (source ? *clip->sourceAudio : *clip->processedAudio,
                                                      source ? clip->sourceSampleRate : clip->sampleRate,
                                                      clip->sampleFilePath);
    return clip->detectedBpm;
}

// Measures the sample's tempo and offers the length that brings it to the project's. Nothing
// changes on the clip's length until the popup's apply callback runs.
void SampleEditorContainer::stretchToProjectBpm()
{
    auto* clip = getShownClip();
    if (clip == nullptr)
        return;
    // The tempo from the name is just shown, in the notice or the popup. The ratio below rests on
    // the detected tempo.
    const double fromName = SliceAnalysis::tempoFromFileName (clip->sampleFilePath);
    const double detected = detectSampleTempo();
    if (!(detected > 0.0))
    {
        juce::String message = "Could not detect sample BPM.\n\nThe sample may be non-rhythmic, too short, or too quiet.";
        if (fromName > 0.0)
            message << "\n\nFilename suggests " << juce::String (juce::roundToInt (fromName))
                    << " BPM, but no clear periodicity was found.";
        if (showNotice)
            showNotice ("Stretch to Project BPM", message);
        return;
    }
    // Without a provider 120 is assumed, but a provider that gives zero or less ends the action,
    // since the ratio divides by it.
    const double project = projectTempoProvider ? projectTempoProvider() : 120.0;
    if (!(project > 0.0))
        return;
    // A 90 BPM sample in a 120 BPM project gives 0.75, so 8 s of source become 6 s.
    const double ratio = detected / project;
    // The tempo was measured on the source audio, so its length is the one to scale. The length
    // after an earlier stretch would apply that stretch twice.
    const double sourceLength = clip->sourceSampleLengthSeconds > 0.0 ? clip->sourceSampleLengthSeconds
                                                                      : clip->sampleLengthSeconds;
    const double newLength = ratio * sourceLength;
    auto popup = std::make_unique<StretchToProjBpmPopup> (detected, fromName, project, ratio);
    juce::Component::SafePointer<SampleEditorContainer> self (this);
    // The length is fixed when the popup opens, so a project tempo changed meanwhile does not
    // alter what is applied.
    popup->onApply = [self, newLength]
    {
        if (self != nullptr)
            self->applyProjectBpmStretch (newLength);
    };
    juce::CallOutBox::launchAsynchronously (std::move (popup), operationButtons[8]->getScreenBounds(), nullptr);
}
} // namespace Virodad
