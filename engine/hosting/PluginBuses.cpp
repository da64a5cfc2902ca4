/*
 * Negotiates output, input and sidechain buses with hosted plug-ins and works out the block size
 * they are prepared for. Each layout change follows one pattern: read the plug-in's whole layout,
 * edit a copy and hand it back, since the plug-in may refuse it. The instrument helpers only
 * change buses and leave preparing to the caller, whereas configureHostedEffectBuses goes the
 * whole way from releaseResources to prepareToPlay.
 */
#include "engine/hosting/PluginBuses.h"

#include <algorithm>

namespace Virodad
{
int largestHostedBlock (int blockSize) noexcept
{
    // 512 gives 2048 and 0 gives 0. The max matters for a negative size: -1 stays -1 instead of
    // becoming -4.
    return std::max (blockSize * 4, blockSize);
}

int pluginOutputChannelCount (const juce::AudioProcessor& plugin)
{
    int sum = 0;
    for (int k = 0; k < plugin.getBusCount (false); ++k)
        if (const auto* bus = plugin.getBus (false, k); bus != nullptr && bus->isEnabled())
            sum += bus->getNumberOfChannels();
    return std::max (sum, plugin.getTotalNumOutputChannels());
}

void setMainOutputBusStereo (juce::AudioProcessor& plugin)
{
    if (plugin.getBusCount (false) < 1)
        return;

    auto layout = plugin.getBusesLayout();
    if (layout.outputBuses.isEmpty())
        layout.outputBuses.add (juce::AudioChannelSet::stereo());
    else
        layout.outputBuses.getReference (0) = juce::AudioChannelSet::stereo();
    plugin.setBusesLayout (layout);
}

// False does not always mean refusal: it also covers a plug-in without aux buses and one with
// nothing left to switch on.
bool enableInstrumentAuxOutputBuses (juce::AudioProcessor& plugin)
{
    const int count = plugin.getBusCount (false);
    if (count < 2)
        return false;

    auto layout = plugin.getBusesLayout();
    // The loop indexes the layout by bus number, so both lists must have the same length.
    if (layout.outputBuses.size() != count)
        return false;

    bool changed = false;
    for (int k = 1; k < count; ++k)
    {
        const auto* bus = plugin.getBus (false, k);
        if (bus == nullptr || !layout.outputBuses[k].isDisabled())
            continue;
        const auto last = bus->getLastEnabledLayout();
        // A bus with no channels in its last enabled layout offers nothing to restore and stays
        // off.
        if (last.size() > 0)
        {
            layout.outputBuses.getReference (k) = last;
            changed = true;
        }
    }

    if (!changed)
        return false;

    // The buses are requested together, so one unsupported aux layout makes the whole request
    // fail.
    if (!plugin.setBusesLayout (layout))
    {
        juce::Logger::writeToLog ("[P6.3] instrument '" + plugin.getName() +
                                  "' refused to enable its aux output buses; multi-out routing unavailable");
        return false;
    }
    return true;
}

void configureHostedEffectBuses (juce::AudioProcessor& plugin, double sampleRate, int blockSize, bool wantSidechain)
{
    const int inputs = plugin.getBusCount (true);
    const int outputs = plugin.getBusCount (false);
    const bool sidechain = wantSidechain && inputs > 1;
    const int largest = largestHostedBlock (blockSize);

    // A prepared VST3 says yes to every layout and takes none, and preparing
    // it again at the same rate and size changes nothing: a device restart
    // without a stop lost the key bus.
    plugin.releaseResources();

    for (int k = 0; k < inputs; ++k)
        if (auto* bus = plugin.getBus (true, k))
            bus->enable (k == 0 || (k == 1 && sidechain));
    for (int k = 0; k < outputs; ++k)
        if (auto* bus = plugin.getBus (false, k))
            bus->enable (k == 0);

    if (inputs + outputs > 0)
    {
        auto layout = plugin.getBusesLayout();
        if (!layout.inputBuses.isEmpty())
            layout.inputBuses.getReference (0) = juce::AudioChannelSet::stereo();
        if (!layout.outputBuses.isEmpty())
            layout.outputBuses.getReference (0) = juce::AudioChannelSet::stereo();
        if (layout.inputBuses.size() > 1)
        {
            // A reference into the layout, so each support check below sees the key value just
            // assigned.
            auto& key = layout.inputBuses.getReference (1);
            key = juce::AudioChannelSet::disabled();
            if (sidechain)
            {
                // Stereo keys first, then mono, else none.
                key = juce::AudioChannelSet::stereo();
                if (!plugin.checkBusesLayoutSupported (layout))
                {
                    key = juce::AudioChannelSet::mono();
                    if (!plugin.checkBusesLayoutSupported (layout))
                        key = juce::AudioChannelSet::disabled();
                }
            }
        }
        plugin.setBusesLayout (layout);
    }

    // Reads back what the plug-in really took, as the request may have been refused. A missing
    // main bus counts as stereo.
    const auto* mainIn = plugin.getBus (true, 0);
    const auto* mainOut = plugin.getBus (false, 0);
    const bool mainInStereo = mainIn == nullptr || mainIn->getNumberOfChannels() == 2;
    const bool mainOutStereo = mainOut == nullptr || mainOut->getNumberOfChannels() == 2;
    const auto* key = sidechain ? plugin.getBus (true, 1) : nullptr;
    const bool keyInUse =
        key != nullptr && key->isEnabled() && key->getNumberOfChannels() >= 1 && key->getNumberOfChannels() <= 2;

    // setPlayConfigDetails switches off non-main buses in JUCE and would drop the key, so an
    // accepted key needs the call that sets only rate and size. A main bus that is not stereo
    // takes that path too, keeping its width. A stereo plug-in whose key was refused goes to the
    // 2-in, 2-out call.
    if ((sidechain && keyInUse && mainInStereo && mainOutStereo) || !mainInStereo || !mainOutStereo)
        plugin.setRateAndBufferSizeDetails (sampleRate, largest);
    else
        plugin.setPlayConfigDetails (2, 2, sampleRate, largest);

    plugin.prepareToPlay (sampleRate, largest);
}
} // namespace Virodad
