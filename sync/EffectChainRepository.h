#pragma once

#include "engine/HostAudioProcessor.h"
#include "store/AppState.h"
#include "sync/HostedInstanceSource.h"

#include <functional>
#include <memory>
#include <unordered_map>
#include <vector>

namespace VirodadStore
{
using SyncStatusCallback = std::function<void (const juce::String&)>;

// A hosted instance created ahead of the locked part of a chain sync.
struct HostedInstanceDeleter
{
    void operator() (juce::AudioPluginInstance* instance) const;
};
using HostedInstancePtr = std::unique_ptr<juce::AudioPluginInstance, HostedInstanceDeleter>;

struct StagedEffectPluginLoad
{
    int slotIndex = -1;
    juce::String pluginPath;
    juce::String error;
    HostedInstancePtr instance; // taken by the slot that uses it, else released through the one deleter
};

// Brings the engine's audio effect chains (every track's and the master's)
// in line with their slot states. Slots are kept and updated in place when
// they can be; otherwise a new slot object takes the place and the old one
// goes to the engine's deferred retirement, never deleted in place, since
// the audio thread may still be reading it. Hosted plug-ins are created with
// no lock held, before the chain's spin lock is taken.
class EffectChainRepository
{
public:
    EffectChainRepository (HostAudioProcessor& engine, juce::AudioPluginFormatManager& formats);

    void syncTrackChain (Track* track, const TrackState& state, const SyncStatusCallback& status,
                         bool deferHostedPlugins);
    void syncMasterChain (const AppState& state, const SyncStatusCallback& status, bool deferHostedPlugins);

    // Where hosted instances come from (see HostedInstanceSource); without
    // one they are created directly.
    void setInstanceSource (HostedInstanceSource* source) noexcept { instanceSource = source; }

private:
    using Chain = juce::OwnedArray<EffectSlot>;
    using Retired = std::vector<std::unique_ptr<EffectSlot>>;
    using Staged = std::vector<StagedEffectPluginLoad>;

    bool needsRebuild (const Chain& chain, const std::vector<EffectSlotState>& slots, bool isMaster,
                       bool deferHosted) const;
    static void rebuild (Chain& chain, const std::vector<EffectSlotState>& slots, Retired& retired);

    // Built under the chain lock, consumed after it is released.
    struct EffectLoadRequest
    {
        int slotIndex;
        juce::String path;
        int pluginUniqueId;
        juce::String status;
    };
    Staged createStaged (const std::vector<EffectLoadRequest>& requests, const std::vector<EffectSlotState>& slots,
                         const SyncStatusCallback& status);

    void syncSlotLocked (Chain& chain, int index, const EffectSlotState& state, StagedEffectPluginLoad* staged,
                         bool deferHosted, bool isMaster, uint64_t trackId, Retired& retired);
    void syncChain (Chain& chain, juce::SpinLock& lock, const std::vector<EffectSlotState>& slots,
                    const std::function<void()>& publish,
                    const std::function<void (std::unique_ptr<EffectSlot>&)>& retire,
                    const std::function<juce::String (const EffectSlotState&)>& statusText, bool isMaster,
                    uint64_t trackId, const SyncStatusCallback& status, bool deferHosted);
    void reprepareSidechainSlots();

    HostAudioProcessor& engine;
    juce::AudioPluginFormatManager& formats;
    HostedInstanceSource* instanceSource = nullptr;
    bool graphDirty = false;
    std::shared_ptr<std::atomic<bool>> processorSignal = std::make_shared<std::atomic<bool>> (false);
    std::vector<EffectSlot*> pendingSidechainSlots;
};
} // namespace VirodadStore
