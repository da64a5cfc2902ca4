#pragma once

#include "rack/RackViewModel.h"

#include "engine/HostAudioProcessor.h"

namespace Virodad
{
// The rack's live readings from the engine's newest published meter
// snapshot (EngineMeterBank's four-buffer hand-off: the audio thread never
// writes the snapshot readers see). Message thread.
class RackRuntimeReadings : public Rack::RackRuntimeProvider
{
public:
    explicit RackRuntimeReadings (HostAudioProcessor& engine) : engine (engine) {}

    // How many slots of each chain the readings cover.
    std::function<int (int trackIndex)> effectSlotCount;
    std::function<int()> masterSlotCount;

    Rack::RackRuntime trackRuntime (int trackIndex) override;
    Rack::RackRuntime masterRuntime() override;

private:
    HostAudioProcessor& engine;
};
} // namespace Virodad
