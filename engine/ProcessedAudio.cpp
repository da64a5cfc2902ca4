#include "engine/PitchRenderBackend.h"
#include "engine/ProcessingSignature.h"
#include "effects/dsp/SampleEditApply.h"
#include "engine/SharedSampleAudio.h"
#include "engine/TrackContent.h"

#include "Common/AppLog.h"
#include "Common/RegularFile.h"
#include "Common/SampleFileReading.h"

#include <juce_audio_formats/juce_audio_formats.h>

#include <atomic>
#include <limits>

namespace Virodad
{
namespace
{
std::atomic<PitchRenderBackend*> installedBackend{nullptr};
}

void setPitchRenderBackend (PitchRenderBackend* backend) noexcept
{
    installedBackend.store (backend);
}

PitchRenderBackend* getPitchRenderBackend() noexcept
{
    return installedBackend.load();
}
} // namespace Virodad

namespace
{
// The pitch step: applied only while the edits were made on this very audio.
bool applyPitchEdits (const TrackContent& clip, juce::AudioBuffer<float>& audio, double rate,
                      juce::AudioBuffer<float>* unpitchedCopy)
{
    if (clip.pitchEdits.isVoid() || audio.getNumChannels() == 0 || audio.getNumSamples() == 0 || rate <= 0.0)
        return false;

    const auto plan = Virodad::parsePitchEdits (clip.pitchEdits);
    if (!plan.hasActiveEdits() || plan.renderSignature != clip.processingSignature())
        return false;

    auto* backend = Virodad::getPitchRenderBackend();
    if (backend == nullptr)
        return false;

    const auto key = clip.sourceContentId != 0 ? clip.sourceContentId : clip.uniqueId;
    const auto contour = backend->contourFor (key, plan.renderSignature, audio, rate);
    if (contour == nullptr)
        return false;

    if (unpitchedCopy != nullptr)
        unpitchedCopy->makeCopyOf (audio);
    backend->apply (audio, rate, plan, contour);
    return true;
}

// Reads the clip's file into its source; false leaves the clip as it was.
bool readSourceFromFile (TrackContent& clip)
{
    // A path still relative (an unresolved "project:" one, say) would resolve
    // against whatever the working folder is.
    if (clip.type != TrackContent::sampleKind || !juce::File::isAbsolutePath (clip.sampleFilePath))
        return false;
    const juce::File file (clip.sampleFilePath);
    Virodad::SharedSampleFile read;
    juce::String why;
    if (!Virodad::readSharedSampleFile (file, read, why))
    {
        // A missing file is the load's to report; asked only after the read, so a clip whose file is
        // already decoded looks it up once.
        if (Virodad::existsAsNonFolder (file))
            Virodad::AppLog::write ("[Sample] " + file.getFullPathName() + ": " + why);
        return false;
    }

    const auto length = read.audio->getNumSamples();
    clip.sourceAudio = std::move (read.audio);
    clip.sourceSampleRate = read.sampleRate;
    clip.sourceSampleLengthSeconds = (double)length / read.sampleRate;
    return true;
}

bool hasSource (const TrackContent& clip)
{
    return clip.type == TrackContent::sampleKind && clip.sourceAudio->getNumChannels() > 0 &&
           clip.sourceAudio->getNumSamples() > 0 && clip.sourceSampleRate > 0.0;
}

std::shared_ptr<const juce::AudioBuffer<float>> sharedCopy (const juce::AudioBuffer<float>& buffer)
{
    return std::make_shared<const juce::AudioBuffer<float>> (buffer);
}
} // namespace

juce::String TrackContent::processingSignature() const
{
    return pitchSourceSignature (sampleEditOpsToVar(), sampleReverse, sampleRemoveDc, sampleReversePolarity,
                                    sampleNormalize, sampleFilePath, sourceAudio->getNumSamples());
}

TrackContent::ProcessedAudioResult TrackContent::renderProcessedAudio (bool applyPitch) const
{
    ProcessedAudioResult result;
    if (!hasSource (*this))
        return result;

    applySampleEditOps (*sourceAudio, sourceSampleRate, sampleEditOps, sampleRemoveDc, sampleNormalize,
                        sampleReversePolarity, sampleReverse, result.audio, result.sampleRate, result.lengthSeconds,
                        result.hasAudio, sampleGain);
    if (applyPitch)
        result.pitchApplied = applyPitchEdits (*this, result.audio, result.sampleRate, &result.unpitchedAudio);
    return result;
}

void TrackContent::adoptProcessedAudio (const ProcessedAudioResult& result)
{
    setSampleAudio (result.audio);
    sampleRate = result.sampleRate;
    sampleLengthSeconds = result.lengthSeconds;
    sampleLoaded = result.hasAudio;
    unpitchedProcessedAudio = result.pitchApplied ? sharedCopy (result.unpitchedAudio) : nullptr;
}

bool TrackContent::rebuildProcessedAudio()
{
    if (!hasSource (*this))
    {
        sampleLoaded = false;
        processedAudio = emptySharedAudioBuffer();
        unpitchedProcessedAudio = nullptr;
        sampleLengthSeconds = 0.0;
        return false;
    }

    auto shared = processSourceShared();
    sampleRate = shared.sampleRate;
    sampleLengthSeconds = shared.lengthSeconds;
    sampleLoaded = shared.hasAudio;

    // Pitch edits belong to this clip alone: they work on a copy.
    juce::AudioBuffer<float> audio;
    if (!pitchEdits.isVoid())
        audio.makeCopyOf (*shared.audio);
    if (!pitchEdits.isVoid() && applyPitchEdits (*this, audio, sampleRate, nullptr))
    {
        unpitchedProcessedAudio = std::move (shared.audio);
        processedAudio = std::make_shared<const juce::AudioBuffer<float>> (std::move (audio));
    }
    else
    {
        unpitchedProcessedAudio = nullptr;
        processedAudio = std::move (shared.audio);
    }
    return sampleLoaded;
}

TrackContent::SharedProcessedAudio TrackContent::processSourceShared() const
{
    SharedProcessedAudio result;
    if (!hasSource (*this))
        return result;

    result.sampleRate = sourceSampleRate;
    result.lengthSeconds = sourceAudio->getNumSamples() / sourceSampleRate;
    result.hasAudio = true;
    if (sampleEditOps.empty() && !sampleRemoveDc && !sampleNormalize && !sampleReversePolarity && !sampleReverse)
    {
        result.audio = sourceAudio;
        return result;
    }

    // The gain shapes the audio only through normalising.
    const auto key = processingSignature() + (sampleNormalize ? "\ngain " + juce::String (sampleGain, 9) : juce::String());
    double rate = sourceSampleRate, length = 0.0;
    bool has = false;
    result.audio = Virodad::sharedProcessedAudio (sourceAudio, key, [&] {
        auto audio = std::make_shared<juce::AudioBuffer<float>>();
        applySampleEditOps (*sourceAudio, sourceSampleRate, sampleEditOps, sampleRemoveDc, sampleNormalize,
                            sampleReversePolarity, sampleReverse, *audio, rate, length, has, sampleGain);
        return std::shared_ptr<const juce::AudioBuffer<float>> (std::move (audio));
    });
    // A shared result says nothing of its making here: measure it.
    result.lengthSeconds = result.audio->getNumSamples() / result.sampleRate;
    result.hasAudio = result.audio->getNumSamples() > 0 && result.audio->getNumChannels() > 0;
    return result;
}

bool TrackContent::readSourceFromFile()
{
    return ::readSourceFromFile (*this);
}

// Only tests call it: the sync's content repository reads the clip files.
bool TrackContent::loadSampleFromFile()
{
    if (!readSourceFromFile())
        return false;
    return rebuildProcessedAudio();
}

TrackContent::ProcessedAudioResult TrackContent::renderFromFile (bool applyPitch)
{
    if (!readSourceFromFile())
        return {};
    return renderProcessedAudio (applyPitch);
}

void TrackContent::setSourceAudio (const juce::AudioBuffer<float>& buffer, double rate)
{
    if (buffer.getNumChannels() > 0 && buffer.getNumSamples() > 0 && rate > 0.0)
    {
        sourceAudio = sharedCopy (buffer);
        sourceSampleRate = rate;
        sourceSampleLengthSeconds = buffer.getNumSamples() / rate;
        return;
    }
    sourceAudio = emptySharedAudioBuffer();
    sourceSampleRate = 44100.0;
    sourceSampleLengthSeconds = 0.0;
}

// Only tests call it: the sync sets a clip's source and renders it in steps of
// its own (sync/ClipAudioProcessing.cpp); this is the clip's one-call form.
TrackContent::ProcessedAudioResult TrackContent::setSourceAudioAndRender (const juce::AudioBuffer<float>& buffer,
                                                                          double rate, bool applyPitch)
{
    // Unusable audio (or a clip that holds no sample) keeps the source it had.
    if (type != sampleKind || buffer.getNumChannels() <= 0 || buffer.getNumSamples() <= 0 || !(rate > 0.0))
        return {};
    setSourceAudio (buffer, rate);
    return renderProcessedAudio (applyPitch);
}

void TrackContent::setSampleAudio (const juce::AudioBuffer<float>& buffer)
{
    processedAudio = sharedCopy (buffer);
}

// Only tests call it: the sync adopts a render through its own step
// (sync/ClipAudioProcessing.cpp); this is the clip's form of it.
void TrackContent::adoptLoadedSample (const juce::AudioBuffer<float>& buffer, double rate)
{
    // Audio without channels, samples or a rate is not a loaded sample: the
    // render would divide by its rate.
    if (buffer.getNumChannels() > 0 && buffer.getNumSamples() > 0 && rate > 0.0)
    {
        sampleRate = rate;
        sampleLengthSeconds = buffer.getNumSamples() / rate;
        sampleLoaded = true;
    }
    else
    {
        sampleLoaded = false;
        sampleLengthSeconds = 0.0;
    }
    setSampleAudio (buffer);
    unpitchedProcessedAudio = nullptr;
}

juce::uint64 TrackContent::beginPitchRender()
{
    pitchRenderPending = true;
    return ++changeCounter;
}

bool TrackContent::adoptPitchRender (juce::uint64 ticket, const juce::String& signature,
                                     std::shared_ptr<const juce::AudioBuffer<float>> base,
                                     std::shared_ptr<const juce::AudioBuffer<float>> pitched)
{
    if (ticket != changeCounter || !pitchRenderPending)
        return false;

    pitchRenderPending = false;
    if (base == nullptr || base != processedAudio || processingSignature() != signature)
        return false;

    const auto plan = Virodad::parsePitchEdits (pitchEdits);
    if (!plan.hasActiveEdits() || plan.renderSignature != signature)
        return false;

    if (pitched != nullptr)
        processedAudio = std::move (pitched);
    unpitchedProcessedAudio = std::move (base);
    return true;
}
