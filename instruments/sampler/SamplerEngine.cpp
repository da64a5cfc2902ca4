/*
 * Loads, edits and installs the sampler's layer audio, and registers its modulation targets. A
 * file or the built-in sample goes through decodeInto, which grows the layer list if needed, and
 * installLayerSample, which applies the edits and computes the overview before swapping the result
 * in. reprocessLayer repeats the edit step from the decoded audio already held. The slow work runs
 * outside layerLock, and both install paths reset the voices before releasing it. The panel's
 * read-outs try the lock once and do without fresh data when it is busy.
 */
#include "instruments/sampler/SamplerEngine.h"

#include "Common/AudioFormats.h"
#include "instruments/sampler/SamplerLayerLock.h"

#include "effects/dsp/SampleEditApply.h"
#include "instruments/sampler/SamplerDefaultSample.h"

#include <algorithm>

namespace
{
// Reduces the first channel to one minimum and maximum per bucket; empty audio leaves all of them
// at zero.
void computeOverview (const juce::AudioBuffer<float>& audio, SamplerLayer& layer)
{
    layer.overviewMin.fill (0.0f);
    layer.overviewMax.fill (0.0f);
    const int n = audio.getNumSamples();
    if (n <= 0 || audio.getNumChannels() < 1)
        return;
    const float* x = audio.getReadPointer (0);
    for (int b = 0; b < SamplerLayer::overviewBuckets; ++b)
    {
        // The product is formed in 64 bits because it can exceed an int for long samples. Each
        // bucket ends where the next begins and the last ends at n, so no sample is skipped or
        // counted twice. With fewer samples than buckets some ranges are empty and stay at zero.
        const auto from = (int)((juce::int64)b * n / SamplerLayer::overviewBuckets);
        const auto to = (int)((juce::int64)(b + 1) * n / SamplerLayer::overviewBuckets);
        // Both start at zero, so a bucket's range always includes the zero line: samples between
        // 0.2 and 0.5 give 0 to 0.5.
        float lo = 0.0f, hi = 0.0f;
        for (int i = from; i < to; ++i)
        {
            lo = std::min (lo, x[i]);
            hi = std::max (hi, x[i]);
        }
        layer.overviewMin[(size_t)b] = lo;
        layer.overviewMax[(size_t)b] = hi;
    }
}
} // namespace

SamplerEngine::SamplerEngine() : voices ((size_t)voiceCount)
{
    // The order matters: the formats must be registered before the default sample can be decoded,
    // and the first layer must exist because loadDefaultSample does not add one. onSampleLoaded is
    // still empty here, so this load notifies nobody.
    Virodad::registerAudioFormats (formats);
    resetVoices();
    layers.push_back (std::make_unique<SamplerLayer>());
    loadDefaultSample (0);
    registerTargets();
}

SamplerEngine::~SamplerEngine() = default;

// Ties each id to the same member in stored and live, together with its range. The ids are what
// findModulationTarget looks up and some differ from the member name, such as filterQ for
// filterResonance, so the two can't be renamed as one.
void SamplerEngine::registerTargets()
{
    const auto add = [this] (const char* id, float SamplerModulatedValues::*member, float lo, float hi, int mapping = 0)
    { addBoundModulationTarget (id, &(stored.*member), &(live.*member), lo, hi, mapping); };
    using V = SamplerModulatedValues;
    add ("attack", &V::attack, 0.001f, 5.0f);
    add ("decay", &V::decay, 0.001f, 5.0f);
    add ("sustain", &V::sustain, 0.0f, 1.0f);
    add ("release", &V::release, 0.001f, 10.0f);
    add ("masterLevel", &V::masterLevel, 0.0f, 2.0f);
    add ("sampleGain", &V::sampleGain, 0.0f, 2.0f);
    add ("filterCutoff", &V::filterCutoff, 20.0f, 20000.0f, 1);
    add ("filterQ", &V::filterResonance, 0.5f, 10.0f);
    add ("filterDrive", &V::filterDrive, 0.0f, 1.0f);
    add ("filtEnvAmt", &V::filtEnvAmount, -1.0f, 1.0f);
    add ("pitchEnvAmt", &V::pitchEnvAmount, -24.0f, 24.0f);
    add ("sampleStart", &V::sampleStart, 0.0f, 1.0f);
    add ("sampleEnd", &V::sampleEnd, 0.0f, 1.0f);
    add ("loopStart", &V::loopStart, 0.0f, 1.0f);
    add ("loopEnd", &V::loopEnd, 0.0f, 1.0f);
    add ("filtEnvAttack", &V::filtEnvAttack, 0.001f, 5.0f);
    add ("filtEnvDecay", &V::filtEnvDecay, 0.001f, 5.0f);
    add ("filtEnvSustain", &V::filtEnvSustain, 0.0f, 1.0f);
    add ("filtEnvRelease", &V::filtEnvRelease, 0.001f, 10.0f);
    add ("pitchEnvAttack", &V::pitchEnvAttack, 0.001f, 5.0f);
    add ("pitchEnvDecay", &V::pitchEnvDecay, 0.001f, 5.0f);
    add ("pitchEnvSustain", &V::pitchEnvSustain, 0.0f, 1.0f);
    add ("pitchEnvRelease", &V::pitchEnvRelease, 0.001f, 10.0f);
    add ("velToFilter", &V::velToFilter, 0.0f, 1.0f);
    add ("velToVolume", &V::velToVolume, 0.0f, 1.0f);
    add ("pbRange", &V::pitchBendRange, 0.0f, 24.0f);
    add ("tuneSemitones", &V::tuneSemitones, -24.0f, 24.0f);
    add ("tuneCents", &V::tuneCents, -100.0f, 100.0f);
}

float SamplerEngine::clampToTarget (const juce::String& id, float value) const
{
    const auto index = findModulationTarget (id);
    // An unknown id passes its value through unchanged; for a known one, filterQ with 50 gives 10.
    if (index < 0)
        return value;
    const auto& t = getModulationTargets()[(size_t)index];
    return std::clamp (value, t.minimum, t.maximum);
}

// Takes no lock itself, since installLayerSample and reprocessLayer call it while holding
// layerLock and a second spin on it would never end. It silences every voice, whichever layer the
// voice plays.
void SamplerEngine::resetVoices() noexcept
{
    for (auto& v : voices)
    {
        v.position = 0.0;
        v.increment = 1.0;
        v.velocity = 0.0f;
        v.note = -1;
        v.layer = 0;
        v.gate = false;
        v.startOrder = 0;
        v.direction = 1;
        v.loopEntered = false;
        v.pressure = 0.0f;
        std::fill (std::begin (v.filterState), std::end (v.filterState), 0.0);
        // A fresh envelope drops its settings along with its progress, so the curve and sample
        // rate must be set again after the assignment.
        for (auto* env : {&v.ampEnv, &v.filterEnv, &v.pitchEnv})
        {
            *env = AdsrEnvelope();
            env->setCurve (1);
            env->setSampleRate (sampleRate);
        }
    }
}

const SamplerLayer& SamplerEngine::getActiveLayer() const
{
    // Needs at least one layer, as an empty list would give the clamp reversed bounds. With two
    // layers, an index of 5 gives the second and -1 the first.
    return *layers[(size_t)std::clamp (activeLayerIndex, 0, (int)layers.size() - 1)];
}

const SamplerEngine::LayerDisplay& SamplerEngine::refreshLayerDisplay()
{
    int expected = 0;
    // The strong form is used because there is only one attempt: the weak form may fail even when
    // the lock is free. The returned reference is to a member that the next refresh overwrites.
    if (!layerLock.compare_exchange_strong (expected, 1, std::memory_order_acquire))
        return layerDisplay;
    const auto& layer = getActiveLayer();
    layerDisplay.path = layer.samplePath;
    layerDisplay.loaded = layer.loaded;
    layerDisplay.channels = layer.processed.getNumChannels();
    layerDisplay.fileSampleRate = layer.fileSampleRate;
    layerLock.store (0, std::memory_order_release);
    return layerDisplay;
}

bool SamplerEngine::copyActiveOverview (std::vector<float>& minimum, std::vector<float>& maximum)
{
    // The refresh has released the lock by the time the attempt below is made. Its answer may be
    // an older copy, so the loaded flag is read again under the lock.
    if (!refreshLayerDisplay().loaded)
        return false;
    int expected = 0;
    if (!layerLock.compare_exchange_strong (expected, 1, std::memory_order_acquire))
        return false;
    // Unlike getActiveLayer, an index outside the list is not clamped but reported as false, with
    // both vectors left as they were.
    const bool inside = activeLayerIndex >= 0 && activeLayerIndex < (int)layers.size();
    const bool copied = inside && layers[(size_t)activeLayerIndex]->loaded;
    if (copied)
    {
        const auto& layer = *layers[(size_t)activeLayerIndex];
        minimum.assign (layer.overviewMin.begin(), layer.overviewMin.end());
        maximum.assign (layer.overviewMax.begin(), layer.overviewMax.end());
    }
    layerLock.store (0, std::memory_order_release);
    return copied;
}

void SamplerEngine::growLayers (int count)
{
    if ((int)layers.size() >= count)
        return;
    // The new layers are built before the lock is taken, so only the list itself changes under it.
    // The list holds pointers, so existing layers keep their addresses when it is reallocated.
    std::vector<std::unique_ptr<SamplerLayer>> added;
    while ((int)(layers.size() + added.size()) < count)
        added.push_back (std::make_unique<SamplerLayer>());
    LayerLock lock (layerLock);
    layers.reserve ((size_t)count);
    for (auto& l : added)
        layers.push_back (std::move (l));
}

bool SamplerEngine::installLayerSample (int index, juce::AudioBuffer<float>&& decoded, double rate, const juce::String& path)
{
    if (index < 0 || index >= (int)layers.size())
        return false;
    auto ops = layers[(size_t)index]->editOps;
    juce::AudioBuffer<float> processed;
    double outRate = rate, duration = 0.0;
    bool hasFrames = false;
    applySampleEditOps (decoded, rate, ops, fixed.removeDCEnabled, fixed.normalizeEnabled, fixed.reversePolarity,
                        fixed.reverseEnabled, processed, outRate, duration, hasFrames, 1.0f);
    // A scratch layer that only carries the two overview arrays, so that scanning the audio
    // happens outside the lock.
    SamplerLayer overview;
    computeOverview (processed, overview);
    {
        LayerLock lock (layerLock);
        auto& layer = *layers[(size_t)index];
        // Swapping exchanges the buffers without copying samples, which keeps the time under the
        // lock short.
        std::swap (layer.decoded, decoded);
        layer.fileSampleRate = rate;
        std::swap (layer.processed, processed);
        layer.loaded = hasFrames && layer.processed.getNumSamples() > 0;
        layer.durationSeconds = rate > 0.0 ? layer.processed.getNumSamples() / rate : 0.0;
        layer.samplePath = path;
        layer.overviewMin = overview.overviewMin;
        layer.overviewMax = overview.overviewMax;
        // Must happen before the lock is released, or a voice could go on from a position that
        // lies beyond the end of the new audio.
        resetVoices();
    }
    // The previous buffers (now in decoded and processed) are freed here, on this thread.
    if (onSampleLoaded)
        onSampleLoaded (path);
    return true;
}

bool SamplerEngine::decodeInto (juce::AudioFormatReader& reader, int layerIndex, const juce::String& path)
{
    const auto channels = (int)std::min<unsigned int> (reader.numChannels, 2u);
    const auto frames = reader.lengthInSamples;
    if (channels < 1 || frames < 1)
        return false;
    // The frame count is tested first, which keeps the byte product within 64 bits. The limit of
    // 2^30 bytes allows 134217728 stereo frames at 8 bytes each, and the test comes before the
    // allocation.
    if (frames > std::numeric_limits<int>::max() || frames * channels * (juce::int64)sizeof (float) > maximumDecodedBytes)
    {
        juce::Logger::writeToLog ("[Sampler] Sample '" + path + "' is refused: it claims " + juce::String (frames)
                                  + " frames, more than the sampler holds; the layer stays empty.");
        return false;
    }
    juce::AudioBuffer<float> buffer (channels, (int)frames);
    buffer.clear();
    reader.read (&buffer, 0, (int)frames, 0, true, true);
    // The list grows only once the sample has been accepted, so a refused file adds no empty
    // layers.
    growLayers (layerIndex + 1);
    return installLayerSample (layerIndex, std::move (buffer), reader.sampleRate, path);
}

bool SamplerEngine::loadSampleFile (const juce::File& file, int layerIndex)
{
    // A negative index means the first layer; one past the end makes decodeInto extend the list.
    layerIndex = std::max (layerIndex, 0);
    std::unique_ptr<juce::AudioFormatReader> reader (formats.createReaderFor (file));
    if (reader == nullptr)
        return false;
    return decodeInto (*reader, layerIndex, file.getFullPathName());
}

void SamplerEngine::loadDefaultSample (int layerIndex)
{
    if (layerIndex < 0 || layerIndex >= (int)layers.size())
        return;
    int size = 0;
    const char* data = getSamplerDefaultSampleBytes (size);
    if (data == nullptr || size <= 0)
        return;
    // The last argument makes the stream read the bytes in place, so they must stay valid until
    // the reader is destroyed at the end of this function.
    auto stream = std::make_unique<juce::MemoryInputStream> (data, (size_t)size, false);
    std::unique_ptr<juce::AudioFormatReader> reader (formats.createReaderFor (std::move (stream)));
    if (reader != nullptr)
        decodeInto (*reader, layerIndex, defaultSamplePath);
}

void SamplerEngine::reprocessLayer (int layerIndex)
{
    if (layerIndex < 0 || layerIndex >= (int)layers.size())
        return;
    auto& layer = *layers[(size_t)layerIndex];
    // A layer whose edits left no frames is not loaded but still has its decoded audio, so it goes
    // on and can become playable again.
    if (!layer.loaded && layer.decoded.getNumSamples() == 0)
        return;
    juce::AudioBuffer<float> work;
    double rate;
    SampleEditOpList ops;
    {
        LayerLock lock (layerLock);
        // Work starts from the decoded audio, not the processed one, so repeated calls do not
        // stack the edits. The copy lets the edits run after the lock is released.
        work.makeCopyOf (layer.decoded);
        rate = layer.fileSampleRate;
        ops = layer.editOps;
    }
    juce::AudioBuffer<float> processed;
    double outRate = rate, duration = 0.0;
    bool hasFrames = false;
    applySampleEditOps (work, rate, ops, fixed.removeDCEnabled, fixed.normalizeEnabled, fixed.reversePolarity,
                        fixed.reverseEnabled, processed, outRate, duration, hasFrames, 1.0f);
    SamplerLayer overview;
    computeOverview (processed, overview);
    {
        LayerLock lock (layerLock);
        std::swap (layer.processed, processed);
        layer.loaded = hasFrames && layer.processed.getNumSamples() > 0;
        layer.durationSeconds = duration;
        layer.overviewMin = overview.overviewMin;
        layer.overviewMax = overview.overviewMax;
        resetVoices();
    }
    if (onSampleLoaded)
        onSampleLoaded (layer.samplePath);
}
