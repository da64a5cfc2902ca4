#pragma once

#include "engine/HostAudioProcessor.h"
#include "store/StateStore.h"

#include <optional>

// The one channel for engine transport calls that are not store changes:
// stopping the engine and telling the store, stopping or starting the
// engine alone, and seeking. Holds two pointers and nothing else, so a
// temporary one is as good as the shell's. Message thread only: the
// sanctioned-mutation scope it opens is per thread.
class TransportCoordinator
{
public:
    TransportCoordinator (HostAudioProcessor& engine, VirodadStore::StateStore& store)
        : engine (&engine), store (&store)
    {
    }

    void stopEngineAndSyncStore();
    void stopEngineOnly();
    void startEngineOnly();
    void setPlayPositionSeconds (double seconds);

    // Where the store's playhead goes when playback stops; none: the store's own rule.
    std::optional<double> stopReturnBeat() const;

private:
    HostAudioProcessor* engine;
    VirodadStore::StateStore* store;
};
