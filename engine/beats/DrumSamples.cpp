/*
 * Decodes a kit drum's sample files into memory: decodeLayers resolves the names layer by layer
 * and has decode read them one at a time, so a file that fails costs only itself.
 */
#include "engine/beats/DrumSamples.h"

#include <algorithm>
#include <memory>

namespace DrumSamples
{
bool decode (juce::AudioFormatManager& formats, const juce::File& file, DrumSample& out)
{
    if (!file.existsAsFile())
        return false;
    std::unique_ptr<juce::AudioFormatReader> reader (formats.createReaderFor (file));
    if (reader == nullptr || reader->numChannels == 0 || reader->lengthInSamples < 1)
        return false;
    // A sample longer than ten minutes at the file's rate is not a drum hit.
    const auto limit = (juce::int64)std::max (reader->sampleRate, 1.0) * 600;
    // Longer files are cut, not refused: at 44100 Hz the limit is 26460000 frames. The int maximum
    // bounds it as well, because the buffer's size is an int.
    const auto frames = (int)std::min (reader->lengthInSamples, std::min (limit, (juce::int64)0x7fffffff));
    const int channels = (int)std::min (reader->numChannels, 8u);
    DrumSample sample;
    sample.audio.setSize (channels, frames);
    if (!reader->read (&sample.audio, 0, frames, 0, true, channels > 1))
        return false;
    sample.sampleRate = reader->sampleRate;
    // `out` is written only on success, so a failed call leaves it as it was.
    out = std::move (sample);
    return true;
}

std::vector<DrumLayer> decodeLayers (juce::AudioFormatManager& formats, const juce::String& kitFolder,
                                     const std::vector<DrumLayerSpec>& specs)
{
    std::vector<DrumLayer> layers;
    for (const auto& spec : specs)
    {
        DrumLayer layer;
        layer.minVelocity = spec.minVelocity;
        for (const auto& name : spec.files)
        {
            DrumSample sample;
            if (decode (formats, DrumkitLibrary::resolveSamplePath (kitFolder, name), sample))
                layer.samples.push_back (std::move (sample));
        }
        if (!layer.samples.empty())
            layers.push_back (std::move (layer));
    }
    // Stable, so layers with equal minimum velocities keep the order of their specs.
    std::stable_sort (layers.begin(), layers.end(),
                      [] (const DrumLayer& a, const DrumLayer& b) { return a.minVelocity < b.minVelocity; });
    return layers;
}
} // namespace DrumSamples
