#pragma once

// The audio input a track records and monitors, and the audio that feeds an
// instrument's modulator input or an effect's sidechain: the menus' item ids,
// the source lists, and what a chosen id stores (one undo step each). Message thread.

#include "engine/inputs/DeviceInputs.h"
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

// Whether a source menu item (ids -999999 to -1000 stand for input channels,
// channel = -id - 1000) is the entry: by its name when one was stored, else by its channel.
bool audioInputSourceMatches (const InputChannelEntry& entry, juce::int64 menuItemId, const juce::String& channelName);

std::vector<ModulatorSourceEntry> listModulatorSources (const VirodadStore::AppState& state, int trackIndex,
                                                        const std::vector<InputChannelInfo>& inputs);
// `channelName` gives the device's name of an input channel, empty when it has none.
bool applyModulatorSource (VirodadStore::StateStore& store, int trackIndex, int entryId,
                           const std::function<juce::String (int)>& channelName);

// A chosen entry as stored: 0 none, a track id, or -(1000 + c) with the channel's name.
struct SidechainSource
{
    juce::int64 sourceId = 0;
    juce::String inputName;
};
// Nothing for a header, ids 2..99 or a track that is gone.
std::optional<SidechainSource> decodeSidechainSourceEntry (const VirodadStore::AppState& state, int entryId,
                                                           const std::function<juce::String (int)>& channelName);

// The same menu for an audio effect slot of a track; empty when there is no such slot.
std::vector<ModulatorSourceEntry> listEffectSidechainSources (const VirodadStore::AppState& state, int trackIndex,
                                                              int slotIndex,
                                                              const std::vector<InputChannelInfo>& inputs);
bool applyEffectSidechainSource (VirodadStore::StateStore& store, int trackIndex, int slotIndex, int entryId,
                                 const std::function<juce::String (int)>& channelName);
} // namespace Virodad
