/*
 * Hands state edited outside the render path over to the audio side. Automation data goes out as
 * whole new objects, input mask and trims as single atomics, and the input channel table by
 * republishing the engine graph.
 */
#include "Common/RenderPathGuard.h"
#include "engine/HostAudioProcessor.h"

#include <algorithm>
#include <cmath>

void HostAudioProcessor::publishMasterAutomationLanes()
{
    Virodad::warnIfOnRenderPath ("HostAudioProcessor::publishMasterAutomationLanes");
    // Publishes a const copy, so later edits to masterAutomationLanes cannot change what a reader
    // is holding.
    masterAutomation.publish (std::make_shared<const std::vector<AutomationLane>> (masterAutomationLanes),
                              blocksCompletedProvider);
}

void HostAudioProcessor::publishAutomationWriteMask (std::vector<Virodad::AutomationWriteMask::Entry> entries)
{
    Virodad::warnIfOnRenderPath ("HostAudioProcessor::publishAutomationWriteMask");
    auto mask = std::make_shared<Virodad::AutomationWriteMask>();
    mask->entries = std::move (entries);
    automationWriteMask.publish (std::move (mask), blocksCompletedProvider);
}

void HostAudioProcessor::publishInputChannelTable (juce::StringArray names, juce::Array<int> channels)
{
    Virodad::warnIfOnRenderPath ("HostAudioProcessor::publishInputChannelTable");

    std::vector<int32_t> channelList (channels.begin(), channels.end());
    // An unchanged table stops here, which spares a graph republish. The comparison must precede
    // the moves below, which empty both arguments.
    if (names == inputChannelTable.names && channelList == inputChannelTable.channels)
        return;

    inputChannelTable.names = std::move (names);
    inputChannelTable.channels = std::move (channelList);

    // An export holds the engine: the first sync after it republishes.
    if (exportInProgress.load())
        graphRepublishAfterExport = true;
    else
        publishEngineGraph();
}

void HostAudioProcessor::publishInputListenMask (uint32_t mask)
{
    Virodad::warnIfOnRenderPath ("HostAudioProcessor::publishInputListenMask");
    // Relaxed is enough for a lone word: no other data is handed over with it.
    inputListenMask.store (mask, std::memory_order_relaxed);
}

void HostAudioProcessor::publishInputTrimDb (int inputIndex, float db)
{
    Virodad::warnIfOnRenderPath ("HostAudioProcessor::publishInputTrimDb");
    // NaN has to be refused here because std::clamp would pass it through. Infinities are refused
    // too, not clamped, while a finite 30 dB becomes 24.
    if (inputIndex < 0 || inputIndex >= maxInputTrims || !std::isfinite (db))
        return;
    inputTrimDb[(size_t)inputIndex].store (std::clamp (db, -24.0f, 24.0f), std::memory_order_relaxed);
}

