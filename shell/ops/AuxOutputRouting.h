#pragma once

// Where an instrument's extra output buses go: the master (0), bus tracks
// (their track ids) or audio-interface outputs (-(1000000 + channel)). The
// target lists the outputs menu offers, its item ids and what a chosen id
// does to the stored routing, each change one undo step. Message thread.

#include "store/StateStore.h"

#include <juce_core/juce_core.h>

#include <vector>

namespace Virodad
{
struct OutputTarget
{
    juce::int64 id = 0;
    juce::String name;
};

constexpr juce::int64 interfaceOutputTargetId (int channel) noexcept { return -(1000000 + (juce::int64)channel); }

// Every bus track but the routed one: "<name> Bus", or "Track <n> Bus".
std::vector<OutputTarget> listBusTrackOutputTargets (const VirodadStore::AppState& state, int trackIndex);
// Active output channels in stereo pairs where both are active: (first channel, "Out 1/2 (a / b)").
// An empty mask counts every channel as active.
std::vector<std::pair<int, juce::String>> audioInterfaceOutputChoices (const juce::StringArray& channelNames,
                                                                       const juce::BigInteger& activeMask);
std::vector<OutputTarget> interfaceOutputTargets (const std::vector<std::pair<int, juce::String>>& choices);
// "Master", the bus tracks, then the interface outputs.
std::vector<OutputTarget> instrumentOutputTargets (const VirodadStore::AppState& state, int trackIndex,
                                                   const std::vector<OutputTarget>& interfaceTargets);

// Menu ids: bus i has base 1000 (i + 1); "None" base - 1, target j 1000 i + 1 + j, a new bus track base.
struct AuxMenuChoice
{
    enum Kind
    {
        none,
        newBusTrack,
        toggleTarget,
        invalid
    } kind = invalid;
    int busIndex = 0, targetIndex = -1;
};
int auxNoneItemId (int busIndex);
int auxTargetItemId (int busIndex, int targetIndex);
int auxNewBusItemId (int busIndex);
AuxMenuChoice decodeAuxMenuResult (int result, int targetCount);

// The sub-menu's name: the plug-in's bus name or "Bus <i + 2>", with "  -> <first target> +<more>" when routed.
juce::String auxBusMenuName (const juce::String& pluginBusName, int busIndex, const std::vector<juce::int64>& stored,
                             const std::vector<OutputTarget>& targets, bool withRouting);

// What a chosen item does, read against the store's state now; false when it did nothing.
bool applyAuxMenuChoice (VirodadStore::StateStore& store, int trackIndex, const AuxMenuChoice& choice,
                         const std::vector<OutputTarget>& targets, const juce::String& busName);
// A new bus track named after the output, the output routed to it: one undo step.
bool routeInstrumentOutputToNewBus (VirodadStore::StateStore& store, int trackIndex, int busIndex,
                                    const juce::String& busName);
} // namespace Virodad
