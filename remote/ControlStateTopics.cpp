#include "remote/ControlStateTopics.h"

#include "remote/commands/HostCommands.h"

namespace Virodad
{
TransportFacts transportFactsOf (ControlCommandHost& host)
{
    return {host.getPlayPositionSeconds(), host.isCountInEnabled(), host.isTuningForkActive(), host.getTuningForkFrequency(),
            host.isAudioExportRunning()};
}

void publishControlStateEvents (ControlCommandHost& host)
{
    const auto& state = host.getControlStore().getState();
    host.publishControlTopic ("transport.state", [&] { return transportStateToVar (state, transportFactsOf (host)); });
    host.publishControlTopic ("track.focus", [&] { return trackFocusToVar (state, host.getSelectedTrackIndex()); });
    host.publishControlTopic ("host.state", [&] { return hostSnapshot (host); });
    host.publishControlTopic ("mixer.state", [&] { return mixerState (host); });
}

void publishProjectState (ControlCommandHost& host)
{
    host.publishControlTopic ("project.state", [&] {
        return projectInfoToVar (host.getControlStore().getState(), host.getOpenProjectPath(), host.isAudioExportRunning());
    });
}
} // namespace Virodad
