#include "shell/ops/OfflineRenderTransport.h"

#include "shell/ops/TakeRecorder.h"
#include "sync/TransportCoordinator.h"

namespace Virodad
{
void stopTransportForOfflineRender (HostAudioProcessor& engine, VirodadStore::StateStore& store,
                                    const TakeRecorder& takes, const std::function<void()>& stopPlayback)
{
    if (takes.isActive() || takes.isCountingIn())
        stopPlayback();
    else
        TransportCoordinator (engine, store).stopEngineAndSyncStore();
}
} // namespace Virodad
