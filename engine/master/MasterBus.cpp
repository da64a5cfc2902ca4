#include "engine/HostAudioProcessor.h"
#include "engine/master/MasterLayoutTable.h"
#include "engine/master/SurroundPanner.h"
#include "engine/render/RenderState.h"

#include "Common/RenderPathGuard.h"

void HostAudioProcessor::prepareMasterBus (double sampleRate, int maximumBlockSize)
{
    const int block = std::max (1, maximumBlockSize);
    masterBus.setSize (std::max<int> (masterLayoutChannels, 2), block, false, true, true);
    // The render takes blocks up to the longest one ever prepared (a longer one in pieces of it), so the
    // output renderer's fold is as long: a device's short block after an export's long one folds it whole.
    masterOutput.prepare (sampleRate, std::max (block, render->preparedSamples));
    monitorTap.sampleRate.store (sampleRate);
    Virodad::prepareVbapTables();
}

void HostAudioProcessor::meterAndTapMaster (int numSamples) noexcept
{
    if (!meterBank.isUnseen())
        meterBank.meterMaster (masterBus, numSamples, masterLayoutChannels);
    outputTap.write (masterBus, numSamples);
}

void HostAudioProcessor::applyMasterLayout (int layoutId)
{
    Virodad::warnIfOnRenderPath ("HostAudioProcessor::applyMasterLayout");

    const int id = Virodad::sanitizeMasterLayout (layoutId);
    if (id == masterLayoutId)
        return;

    if (masterLayoutId == 0)
        masterOutput.setLayout (id); // may prepare the binaural renderer: outside the lock

    {
        const juce::ScopedLock sl (engineLock);
        const auto& row = Virodad::masterLayoutInfo (id);
        const int channels = std::max<int> (row.channelCount, 2);
        const int block = std::max (1, currentBlockSize.load());
        if (masterBus.getNumChannels() != channels || masterBus.getNumSamples() != block)
            masterBus.setSize (channels, block, false, true, true);
        masterLayoutChannels = row.channelCount;
        masterLayoutId = id;
        masterOutput.setLayout (id);
        masterVolumeChanged.store (true);
        // Gains of the old layout cannot be ramped from.
        surroundGainsValid.fill (false);
    }

    publishEngineGraph();
}
