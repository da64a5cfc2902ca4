#include "sync/ClipAudioProcessing.h"

#include "engine/PitchRenderPlan.h"
#include "engine/ProcessingSignature.h"
#include "engine/SampleEditApply.h"

#include <juce_audio_formats/juce_audio_formats.h>

#include <cmath>
#include <limits>

namespace VirodadStore
{
juce::String clipProcessingSignature (const TrackContent& clip)
{
    return makeProcessingSignature (clip.sampleEditOpsToVar(), clip.sampleReverse, clip.sampleRemoveDc,
                                    clip.sampleReversePolarity, clip.sampleNormalize, clip.sampleFilePath,
                                    clip.sourceAudio.getNumSamples());
}

bool setClipSourceAudio (TrackContent& clip, const juce::AudioBuffer<float>& audio, double sampleRate)
{
    if (audio.getNumChannels() <= 0 || audio.getNumSamples() <= 0 || !(sampleRate > 0.0))
        return false;
    clip.sourceAudio.makeCopyOf (audio);
    clip.sourceSampleRate = sampleRate;
    clip.sourceSampleLengthSeconds = audio.getNumSamples() / sampleRate;
    return true;
}

bool loadClipSourceFromFile (TrackContent& clip)
{
    if (clip.type != TrackContent::sampleKind || clip.sampleFilePath.isEmpty())
        return false;
    const juce::File file (clip.sampleFilePath);
    if (!file.existsAsFile())
        return false;

    juce::AudioFormatManager formats;
    formats.registerBasicFormats();
    const std::unique_ptr<juce::AudioFormatReader> reader (formats.createReaderFor (file));
    if (reader == nullptr || reader->numChannels == 0 || reader->lengthInSamples <= 0 || !(reader->sampleRate > 0.0) ||
        reader->lengthInSamples > std::numeric_limits<int>::max())
        return false;

    juce::AudioBuffer<float> audio ((int)reader->numChannels, (int)reader->lengthInSamples);
    if (!reader->read (&audio, 0, audio.getNumSamples(), 0, true, true))
        return false;
    return setClipSourceAudio (clip, audio, reader->sampleRate);
}

ProcessedClipAudio renderProcessedClipAudio (const TrackContent& clip)
{
    ProcessedClipAudio result;
    if (clip.type != TrackContent::sampleKind || clip.sourceAudio.getNumChannels() == 0 ||
        clip.sourceAudio.getNumSamples() == 0 || !(clip.sourceSampleRate > 0.0))
        return result;

    auto audio = std::make_shared<juce::AudioBuffer<float>>();
    applySampleEditOps (clip.sourceAudio, clip.sourceSampleRate, clip.sampleEditOps, clip.sampleRemoveDc,
                        clip.sampleNormalize, clip.sampleReversePolarity, clip.sampleReverse, *audio,
                        result.sampleRate, result.lengthSeconds, result.hasAudio, clip.sampleGain);
    result.audio = std::move (audio);
    return result;
}

void adoptProcessedClipAudio (TrackContent& clip, const ProcessedClipAudio& processed)
{
    clip.processedAudio = processed.audio != nullptr ? processed.audio : emptySharedAudioBuffer();
    clip.sampleRate = processed.sampleRate;
    clip.sampleLengthSeconds = processed.lengthSeconds;
    clip.sampleLoaded = processed.hasAudio;
    clip.unpitchedProcessedAudio = nullptr;
}

bool pitchEditsActive (const juce::var& pitchEdits)
{
    const auto plan = Virodad::parsePitchEdits (pitchEdits);
    if (!plan.enabled)
        return false;
    constexpr float tiny = 0.0001f;
    const float flatten = plan.flatten >= 0.0f ? plan.flatten : plan.strength;
    if ((plan.correctAll && plan.strength > tiny) || flatten > tiny)
        return true;
    for (const auto& note : plan.notes)
        if (note.targetMidi >= 0 || std::abs (note.offsetCents) > tiny || note.strength >= 0.0f ||
            note.flatten >= 0.0f || note.vibratoKeep >= 0.0f)
            return true;
    return false;
}

juce::uint64 beginClipPitchRender (TrackContent& clip)
{
    clip.pitchRenderPending = true;
    return ++clip.changeCounter;
}

bool adoptClipPitchRender (TrackContent& clip, juce::uint64 ticket, const juce::String& signature,
                           const std::shared_ptr<const juce::AudioBuffer<float>>& base,
                           const std::shared_ptr<const juce::AudioBuffer<float>>& pitched)
{
    if (ticket != clip.changeCounter || !clip.pitchRenderPending)
        return false;
    clip.pitchRenderPending = false;
    if (base == nullptr || base != clip.processedAudio || clipProcessingSignature (clip) != signature)
        return false;
    if (!pitchEditsActive (clip.pitchEdits) || Virodad::parsePitchEdits (clip.pitchEdits).renderSignature != signature)
        return false;
    if (pitched != nullptr)
        clip.processedAudio = pitched;
    clip.unpitchedProcessedAudio = base;
    return true;
}
} // namespace VirodadStore
