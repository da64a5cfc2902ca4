#pragma once

#include <functional>

class HostAudioProcessor;
namespace VirodadStore
{
class StateStore;
}
namespace Virodad
{
class TakeRecorder;

// Before an offline render (freeze, bounce, audio export) the engine stops: a
// take or count-in ends through the shell's full stop, anything else just stops
// the engine with the store told. Message thread.
void stopTransportForOfflineRender (HostAudioProcessor& engine, VirodadStore::StateStore& store,
                                    const TakeRecorder& takes, const std::function<void()>& stopPlayback);
} // namespace Virodad
