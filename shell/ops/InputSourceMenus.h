#pragma once

// The audio input a track records and monitors, and the audio that feeds an
// instrument's modulator input: the menus' item ids, the modulator source
// list, and what a chosen id stores (one undo step each). Message thread.

#include "store/StateStore.h"
#include "widgets/ModulatorSourceEntry.h"

#include <functional>
#include <optional>
#include <vector>

namespace Virodad
{
// 1001 stereo auto, 1002 mono auto, 2000 + c the pair from c, 3000 + c mono channel c.
struct AudioInputChoice
{
    int channelIndex = -1;
    bool stereo = true;
};
std::optional<AudioInputChoice> decodeAudioInputItem (int itemId);
// False when the id chose nothing or the track already has that input.
bool applyAudioInputItem (VirodadStore::StateStore& store, int trackIndex, int itemId);

struct InputChannelInfo
{
    int channel = 0;
    juce::String name, label;
};

std::vector<ModulatorSourceEntry> listModulatorSources (const VirodadStore::AppState& state, int trackIndex,
                                                        const std::vector<InputChannelInfo>& inputs);
// `channelName` gives the device's name of an input channel, empty when it has none.
bool applyModulatorSource (VirodadStore::StateStore& store, int trackIndex, int entryId,
                           const std::function<juce::String (int)>& channelName);
} // namespace Virodad
