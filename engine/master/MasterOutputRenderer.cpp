/*
 * Mixes the master bus into the device outputs, choosing the path anew for each block from the
 * current mode. The setters keep the binaural renderer matched to layout and sample rate, so
 * render just checks whether it is prepared. The fold-down serves its own mode and is also the
 * fallback of the other two. It shares one stereo scratch with the binaural path, so a buffer
 * returned by foldDown holds its content until the next call that writes the scratch.
 */
#include "engine/master/MasterOutputRenderer.h"

#include "engine/master/MasterLayoutTable.h"

#include <algorithm>
#include <cmath>

namespace Virodad
{
int parseMasterOutputMode (const juce::String& text) noexcept
{
    if (text.equalsIgnoreCase ("Discrete"))
        return discreteOutput;
    if (text.equalsIgnoreCase ("Binaural"))
        return binauralOutput;
    return stereoFoldOutput;
}

juce::String masterOutputModeName (int mode)
{
    if (mode == discreteOutput)
        return "Discrete";
    if (mode == binauralOutput)
        return "Binaural";
    return "StereoFold";
}
} // namespace Virodad

void MasterOutputRenderer::setMode (int newMode)
{
    // Flags left by the previous mode are dropped; updateBinaural raises its own again if
    // preparation fails.
    discreteFallback.store (false);
    binauralUnavailable.store (false);
    if (newMode == Virodad::binauralOutput)
        updateBinaural();
    // Stored last, so that the audio thread does not see the binaural mode before the preparation
    // above has run.
    mode.store (newMode);
}

void MasterOutputRenderer::setLayout (int newLayoutId)
{
    // Kept in the other modes too, because a later setMode prepares from it.
    layoutId = newLayoutId;
    if (mode.load() == Virodad::binauralOutput)
        updateBinaural();
}

void MasterOutputRenderer::prepare (double rate, int maximumBlockSize)
{
    const int block = std::max (1, maximumBlockSize);
    // The scratch length limits how many samples one fold-down or binaural block can carry.
    scratch.setSize (2, block);
    sampleRate = rate;
    maxBlockSize = block;
    if (mode.load() == Virodad::binauralOutput)
        updateBinaural();
}

void MasterOutputRenderer::updateBinaural()
{
    const auto& row = Virodad::masterLayoutInfo (layoutId);
    // Plain stereo needs no preparation; the renderer and its flag stay as they are.
    if (row.id == 0)
        return;

    if (sampleRate <= 0.0 || maxBlockSize < 1)
    {
        binauralUnavailable.store (true);
        return;
    }

    // The table's layouts all differ in channel count, so an equal count also means equal speaker
    // directions, and the costly preparation can be skipped.
    if (binauralRenderer.isPrepared() && binauralRenderer.getNumChannels() == row.channelCount &&
        std::abs (binauralRenderer.getSampleRate() - sampleRate) <= 0.5)
    {
        binauralUnavailable.store (false);
        return;
    }

    if (!binauralRenderer.prepare (sampleRate, maxBlockSize, row.channelCount))
    {
        binauralUnavailable.store (true);
        return;
    }

    // The LFE gets no direction, since render mixes it straight into both ears.
    for (int i = 0; i < row.channelCount; ++i)
        if (const auto& speaker = row.speakers[(size_t)i]; !speaker.isLfe)
            binauralRenderer.setChannelDirection (i, speaker.azimuth, speaker.elevation);
    binauralUnavailable.store (false);
}

const juce::AudioBuffer<float>& MasterOutputRenderer::foldDown (const Virodad::BusFormat& description,
                                                                const juce::AudioBuffer<float>& master,
                                                                int numSamples) noexcept
{
    const auto& row = Virodad::masterLayoutInfo (description);
    const int n = std::min (scratch.getNumSamples(), numSamples);
    if (n <= 0)
        return scratch;

    // Cleared before the silence check, so a silent master returns zeros and not the previous
    // block.
    scratch.clear (0, n);
    if (master.hasBeenCleared())
        return scratch;

    const int channels = std::min (master.getNumChannels(), (int)row.channelCount);
    const int samples = std::min (n, master.getNumSamples());
    // For 5.1 the left side becomes L + 0.707 C + 0.707 Ls, and the right side mirrors it.
    for (int i = 0; i < channels; ++i)
    {
        const auto& speaker = row.speakers[(size_t)i];
        if (speaker.foldLeft != 0.0f)
            scratch.addFrom (0, 0, master, i, 0, samples, speaker.foldLeft);
        if (speaker.foldRight != 0.0f)
            scratch.addFrom (1, 0, master, i, 0, samples, speaker.foldRight);
    }
    return scratch;
}

// Adds to what the device buffer already holds. Output k must exist, which render checks
// beforehand.
void MasterOutputRenderer::addScratchToDevice (juce::AudioBuffer<float>& device, int k, int numSamples) noexcept
{
    const int n = std::min (numSamples, scratch.getNumSamples());
    if (k + 1 < device.getNumChannels())
    {
        device.addFrom (k, 0, scratch, 0, 0, n);
        device.addFrom (k + 1, 0, scratch, 1, 0, n);
    }
    else
    {
        // One output left: both sides at half level.
        device.addFrom (k, 0, scratch, 0, 0, n, 0.5f);
        device.addFrom (k, 0, scratch, 1, 0, n, 0.5f);
    }
}

void MasterOutputRenderer::render (juce::AudioBuffer<float>& device, int k, const Virodad::BusFormat& description,
                                   const juce::AudioBuffer<float>& master, int numSamples) noexcept
{
    if (device.getNumChannels() <= 0 || k < 0 || k >= device.getNumChannels())
        return;
    const int c = std::min ({device.getNumSamples(), master.getNumSamples(), numSamples});
    if (c <= 0)
        return;

    const auto& row = Virodad::masterLayoutInfo (description);
    const int currentMode = mode.load (std::memory_order_relaxed);

    if (currentMode == Virodad::discreteOutput)
    {
        // The whole layout must fit from output k on: 5.1 on 8 outputs fits at k = 2, but at k = 3
        // just 5 remain and the fold takes over.
        if (device.getNumChannels() - k >= row.channelCount)
        {
            if (!master.hasBeenCleared())
                for (int i = 0; i < std::min (master.getNumChannels(), (int)row.channelCount); ++i)
                    device.addFrom (k + i, 0, master, i, 0, c);
            discreteFallback.store (false, std::memory_order_relaxed);
            return;
        }
        discreteFallback.store (true, std::memory_order_relaxed);
    }
    else if (currentMode == Virodad::binauralOutput)
    {
        if (binauralRenderer.isPrepared())
        {
            binauralUnavailable.store (false, std::memory_order_relaxed);
            const int n = std::min (c, scratch.getNumSamples());
            scratch.clear (0, n);
            const int channels =
                std::min ({master.getNumChannels(), (int)row.channelCount, binauralRenderer.getNumChannels()});
            // A silent master still runs through the responses: their tails go on sounding.
            for (int i = 0; i < channels; ++i)
            {
                if (row.speakers[(size_t)i].isLfe)
                {
                    // The LFE has no direction, so it reaches both ears equally at about -3 dB.
                    scratch.addFrom (0, 0, master, i, 0, n, 0.70710677f);
                    scratch.addFrom (1, 0, master, i, 0, n, 0.70710677f);
                }
                else
                {
                    binauralRenderer.renderChannel (i, master.getReadPointer (i), scratch.getWritePointer (0),
                                                    scratch.getWritePointer (1), n);
                }
            }
            addScratchToDevice (device, k, n);
            return;
        }
        binauralUnavailable.store (true, std::memory_order_relaxed);
    }

    // Reached in fold mode and from both fallbacks. Stereo passes unchanged, as its fold gains are
    // 1 and 0. Both calls limit the count to the scratch length in the same way.
    foldDown (description, master, c);
    addScratchToDevice (device, k, c);
}
