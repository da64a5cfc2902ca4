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
// A pitched copy of the audio, or null when the edits change nothing here.
std::shared_ptr<const juce::AudioBuffer<float>> pitchedCopy (const TrackContent& clip,
                                                             const juce::AudioBuffer<float>& audio, double rate)
{
    if (clip.pitchEdits.isVoid() || audio.getNumChannels() == 0 || audio.getNumSamples() == 0 || rate <= 0.0)
        return nullptr;

    const auto plan = Virodad::parsePitchEdits (clip.pitchEdits);
    if (!plan.hasAudibleEdits() || plan.renderSignature != clip.processingSignature())
        return nullptr;

    auto* backend = Virodad::getPitchRenderBackend();
    if (backend == nullptr)
        return nullptr;

    const auto key = clip.sourceContentId != 0 ? clip.sourceContentId : clip.uniqueId;
    const auto contour = backend->contourFor (key, plan.renderSignature, audio, rate);
    if (contour == nullptr)
        return nullptr;

    // Pitch edits belong to this clip alone: they work on a copy.
    auto pitched = std::make_shared<juce::AudioBuffer<float>> (audio);
    backend->apply (*pitched, rate, plan, contour);
    return pitched;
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

    result.sampleRate = sourceSampleRate;
    result.lengthSeconds = sourceAudio->getNumSamples() / sourceSampleRate;
    result.hasAudio = true;
    if (sampleEditOps.empty() && !sampleRemoveDc && !sampleNormalize && !sampleReversePolarity && !sampleReverse)
    {
        result.audio = sourceAudio;
    }
    else
    {
        // Shared with every clip that processes the same source the same way;
        // the gain shapes the audio only through normalising.
        const auto key =
            processingSignature() + (sampleNormalize ? "\ngain " + juce::String (sampleGain, 9) : juce::String());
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
    }

    if (applyPitch)
        if (auto pitched = pitchedCopy (*this, *result.audio, result.sampleRate))
        {
            result.unpitchedAudio = std::move (result.audio);
            result.audio = std::move (pitched);
            result.pitchApplied = true;
        }
    return result;
}

void TrackContent::adoptProcessedAudio (const ProcessedAudioResult& result)
{
    setSampleAudio (result.audio);
    sampleRate = result.sampleRate;
    sampleLengthSeconds = result.lengthSeconds;
    sampleLoaded = result.hasAudio;
    unpitchedProcessedAudio = result.pitchApplied ? result.unpitchedAudio : nullptr;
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
    adoptProcessedAudio (renderProcessedAudio (true));
    return sampleLoaded;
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

TrackContent::ProcessedAudioResult TrackContent::setSourceAudioAndRender (const juce::AudioBuffer<float>& buffer,
                                                                          double rate, bool applyPitch)
{
    // Unusable audio (or a clip that holds no sample) keeps the source it had.
    if (type != sampleKind || buffer.getNumChannels() <= 0 || buffer.getNumSamples() <= 0 || !(rate > 0.0))
        return {};
    setSourceAudio (buffer, rate);
    return renderProcessedAudio (applyPitch);
}

void TrackContent::setSampleAudio (std::shared_ptr<const juce::AudioBuffer<float>> audio)
{
    // The buffers are immutable, so sharing one is as good as a copy of it.
    processedAudio = audio != nullptr ? std::move (audio) : emptySharedAudioBuffer();
}

void TrackContent::adoptLoadedSample (std::shared_ptr<const juce::AudioBuffer<float>> audio, double rate)
{
    // Audio without channels, samples or a rate is not a loaded sample: the
    // render would divide by its rate.
    if (audio != nullptr && audio->getNumChannels() > 0 && audio->getNumSamples() > 0 && rate > 0.0)
    {
        sampleRate = rate;
        sampleLengthSeconds = audio->getNumSamples() / rate;
        sampleLoaded = true;
    }
    else
    {
        sampleLoaded = false;
        sampleLengthSeconds = 0.0;
    }
    setSampleAudio (std::move (audio));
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
    if (!plan.hasAudibleEdits() || plan.renderSignature != signature)
        return false;

    if (pitched != nullptr)
        processedAudio = std::move (pitched);
    unpitchedProcessedAudio = std::move (base);
    return true;
}
