#include "editors/sample/SampleEditorContainer.h"

#include "editors/pitch/PitchAnalysisCache.h"
#include "editors/pitch/PitchNoteSegmenter.h"
#include "engine/TrackContent.h"

#include <utility>

namespace Virodad
{
namespace
{
constexpr int progressRateHz = 20;
}

bool SampleEditorContainer::pitchKeyFor (const TrackContent& clip, juce::int64& identity, juce::String& signature) const
{
    identity = clip.sourceContentId != 0 ? clip.sourceContentId : clip.uniqueId;
    signature = clip.processingSignature();
    return true;
}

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
        if (cached != shownContour || std::exchange (redetectRequested, false))
        {
            pitchAnalysisFinished (pitchRequest, {}); // takes the cached contour and its notes
            return;
        }
        waveform.setPitchContour (shownContour);
        waveform.setPitchProgress (-1.0f);
        return;
    }
    const auto key = juce::String (identity) + "|" + signature;
    if (pitchInFlight.contains (key))
        return;
    pitchInFlight.add (key);
    const int request = ++pitchRequest;
    pitchProgress = 0.0f;
    pitchJob.reset(); // the previous job is cancelled and joined first
    // The corrected audio would be analysed for its own correction otherwise.
    auto audio = clip->unpitchedProcessedAudio != nullptr ? clip->unpitchedProcessedAudio : clip->processedAudio;
    juce::Component::SafePointer<SampleEditorContainer> self (this);
    pitchJob = std::make_unique<PitchAnalysisJob> (audio, clip->sampleRate, identity, signature,
                                                   [self, request, key] (std::shared_ptr<const PitchContour>)
                                                   {
                                                       if (auto* editor = self.getComponent())
                                                           editor->pitchAnalysisFinished (request, key);
                                                   });
    waveform.setPitchProgress (0.0f);
    startTimerHz (progressRateHz);
}

void SampleEditorContainer::cancelPitchAnalysis()
{
    if (pitchJob != nullptr)
        pitchJob->cancel();
    pitchJob.reset();
    pitchInFlight.clear();
    waveform.setPitchProgress (-1.0f);
    stopTimer();
}

void SampleEditorContainer::pitchAnalysisFinished (int request, const juce::String& key)
{
    pitchInFlight.removeString (key);
    if (request != pitchRequest)
        return; // a newer analysis was started
    stopTimer();
    pitchProgress = 1.0f;
    if (auto* clip = getShownClip())
    {
        juce::int64 identity = 0;
        juce::String signature;
        pitchKeyFor (*clip, identity, signature);
        shownContour = PitchAnalysisCache::instance().find (identity, signature);
        analysedSignature = signature;
        pitchNotes.clear();
        selectedPitchNotes.clear();
        if (shownContour != nullptr)
        {
            int id = 1;
            for (const auto& segment : PitchNoteSegmenter::segment (*shownContour, {}))
            {
                PitchRenderPlan::Note note;
                note.id = id++;
                // Frame centres, so the render and the lane map the note back to its own frames.
                const juce::int64 hop = shownContour->hopSize, half = shownContour->windowSize / 2;
                note.startSample = segment.startFrame * hop + half;
                note.endSample = (segment.endFrame - 1) * hop + half + hop / 2;
                note.medianF0 = segment.frequencyHz;
                pitchNotes.push_back (note);
            }
        }
    }
    waveform.setPitchContour (shownContour);
    waveform.setPitchProgress (-1.0f);
    refreshPitchPreview();
}

void SampleEditorContainer::timerCallback()
{
    if (pitchJob == nullptr)
    {
        stopTimer();
        return;
    }
    const float p = juce::jlimit (0.0f, 1.0f, pitchJob->getProgress());
    if (p >= 1.0f || p - pitchProgress >= 0.02f)
    {
        pitchProgress = p;
        waveform.setPitchProgress (p);
    }
}
} // namespace Virodad
