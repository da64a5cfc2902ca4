/*
 * Connects a clip's source audio, its processed result and its pitch render. A source is set or
 * read first, rendering produces a separate result without changing the clip, and adopting copies
 * that result into the clip's fields. Pitch renders have their own pair of calls, linked by a
 * ticket.
 */
#include "sync/ClipAudioProcessing.h"

#include "engine/PitchRenderPlan.h"
#include "effects/dsp/SampleEditApply.h"

#include <juce_audio_formats/juce_audio_formats.h>

#include <cmath>
#include <limits>

namespace VirodadStore
{
juce::String clipProcessingSignature (const TrackContent& clip)
{
    return clip.processingSignature();
}

bool setClipSourceAudio (TrackContent& clip, const juce::AudioBuffer<float>& audio, double sampleRate)
{
    // Writing the rate test as a negated comparison also turns away NaN. A refused buffer leaves
    // the clip unchanged.
    if (audio.getNumChannels() <= 0 || audio.getNumSamples() <= 0 || !(sampleRate > 0.0))
        return false;
    // The samples are copied, so later changes to the caller's buffer do not reach the clip.
    clip.sourceAudio = std::make_shared<const juce::AudioBuffer<float>> (audio);
    clip.sourceSampleRate = sampleRate;
    // 96000 samples at 48000 Hz give 2 seconds.
    clip.sourceSampleLengthSeconds = audio.getNumSamples() / sampleRate;
    return true;
}

bool loadClipSourceFromFile (TrackContent& clip)
{
    return clip.readSourceFromFile();
}

ProcessedClipAudio renderProcessedClipAudio (const TrackContent& clip)
{
    ProcessedClipAudio result;
    if (clip.type != TrackContent::sampleKind)
        return result;

    // Shared with every clip that processes the same file the same way.
    auto shared = clip.processSourceShared();
    result.audio = std::move (shared.audio);
    result.sampleRate = shared.sampleRate;
    result.lengthSeconds = shared.lengthSeconds;
    result.hasAudio = shared.hasAudio;
    return result;
}

void adoptProcessedClipAudio (TrackContent& clip, const ProcessedClipAudio& processed)
{
    // A missing result is replaced by the shared empty buffer instead of storing null.
    clip.processedAudio = processed.audio != nullptr ? processed.audio : emptySharedAudioBuffer();
    clip.sampleRate = processed.sampleRate;
    clip.sampleLengthSeconds = processed.lengthSeconds;
    clip.sampleLoaded = processed.hasAudio;
    // The unpitched copy went with the audio just replaced, so it is dropped.
    clip.unpitchedProcessedAudio = nullptr;
}

bool pitchEditsActive (const juce::var& pitchEdits)
{
    return Virodad::parsePitchEdits (pitchEdits).hasActiveEdits();
}

juce::uint64 beginClipPitchRender (TrackContent& clip)
{
    return clip.beginPitchRender();
}

bool adoptClipPitchRender (TrackContent& clip, juce::uint64 ticket, const juce::String& signature,
                           const std::shared_ptr<const juce::AudioBuffer<float>>& base,
                           const std::shared_ptr<const juce::AudioBuffer<float>>& pitched)
{
    return clip.adoptPitchRender (ticket, signature, base, pitched);
}
} // namespace VirodadStore
