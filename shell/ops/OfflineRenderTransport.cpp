/*
 * Brings the transport to a halt, closing open automation passes while the playhead still shows
 * where playback was.
 */
#include "shell/ops/OfflineRenderTransport.h"

#include "shell/AutomationWriteEngine.h"
#include "shell/ops/TakeRecorder.h"
#include "sync/TransportCoordinator.h"

namespace Virodad
{
void endLiveAutomationAtPlayhead (AutomationWriteEngine& writer, const HostAudioProcessor& engine)
{
    const double rate = engine.getEngineSampleRate();
    // Samples over rate give seconds, then the tempo map gives beats: 96000 samples at 48000 Hz
    // are 2 s, beat 4 at a steady 120 BPM. Without a rate there is no position, and the passes
    // stay open.
    if (writer.openPassCount() > 0 && rate > 0.0)
        writer.onTransportStopped (engine.getTempoMap().secondsToBeat ((double)engine.positionSamples.load() / rate));
}

void stopTransportForOfflineRender (HostAudioProcessor& engine, VirodadStore::StateStore& store,
                                    const TakeRecorder& takes, AutomationWriteEngine& writer,
                                    const std::function<void()>& stopPlayback)
{
    // The full stop does all the work in this case, so the engine is not stopped a second time
    // below.
    if (takes.isActive() || takes.isCountingIn())
    {
        stopPlayback();
        return;
    }
    endLiveAutomationAtPlayhead (writer, engine);
    TransportCoordinator (engine, store).stopEngineAndSyncStore();
}
} // namespace Virodad
