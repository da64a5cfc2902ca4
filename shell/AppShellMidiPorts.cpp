// The shell keeps the configured MIDI ports open as the devices come and go,
// and lets the controller drivers follow the opened inputs. Message thread.

#include "shell/AppShell.h"

#include "Common/AppLog.h"
#include "shell/ControllerRuntimeSync.h"
#include "rack/controllers/ControllerRuntimeManager.h"
#include "shell/MidiController.h"
#include "shell/MidiDeviceListWatcher.h"
#include "shell/ShellControlServer.h"
#include "remote/server/ControlServerStart.h"

#include <algorithm>

namespace
{
constexpr juce::uint32 reconcileDelayMs = 450;
} // namespace

void AppShell::requestMidiReconcile (const juce::String& reason)
{
    Virodad::AppLog::verbose ("[Controllers] reconcile requested: " + reason);
    midiReconcilePending = true;
    midiReconcileDueMs = juce::Time::getMillisecondCounter() + reconcileDelayMs;
}

void AppShell::performMidiDeviceReconcile()
{
    if (midiController == nullptr)
        return;
    Virodad::AppLog::verbose ("[Controllers] performing MIDI device reconcile");
    midiController->openMidiInputs (configuredMidiInputs);
    midiController->openMidiOutputs (configuredMidiOutputs);
    if (midiDeviceWatcher != nullptr)
        midiDeviceWatcher->listsChanged();
    refreshBeatsEditorTrackChoices();
    syncControllerRuntime();
}

bool AppShell::isConfiguredMidiDeviceClosed() const
{
    // Not "offered and closed": the arrival itself must still find the watcher running.
    if (midiController == nullptr)
        return false;
    const auto opened = midiController->snapshotMidiInputEntries();
    for (const auto& port : configuredMidiInputs)
        if (port.enabled && port.id.isNotEmpty()
            && std::none_of (opened.begin(), opened.end(), [&] (const auto& o) { return o.id == port.id; }))
            return true;
    const auto openOutputs = midiController->snapshotMidiOutputEntries();
    for (const auto& port : configuredMidiOutputs)
        if (port.enabled && port.id.isNotEmpty()
            && std::none_of (openOutputs.begin(), openOutputs.end(), [&] (const auto& o) { return o.first == port.id; }))
            return true;
    return false;
}

void AppShell::syncControllerRuntime()
{
    if (controllerRuntimes == nullptr)
        return;
    Virodad::ControllerRuntimeState state;
    state.testMode = testMode;
    state.remoteEnabled = values.remoteEnabled;
    state.serverStarted = controlServer != nullptr;
    // Drivers sign in with the run's token, and only where the server listens:
    // another program holding the configured port never sees the token.
    const auto token = Virodad::localClientTokenForThisRun();
    state.hasPassword = hasRemotePassword() && token.isEmpty();
    state.hasMidiController = midiController != nullptr;
    state.remotePort = controlServer != nullptr ? controlServer->getPort() : values.remotePort;
    const auto sync = Virodad::decideControllerRuntimeSync (state);
    for (const auto& line : sync.logLines)
        Virodad::AppLog::write (line);
    if (sync.port != 0)
        controllerRuntimes->setControlPort (sync.port);
    controllerRuntimes->setControlToken (token);
    using Action = Virodad::ControllerRuntimeSync::Action;
    switch (sync.action)
    {
    case Action::shutdown: controllerRuntimes->shutdown(); return;
    case Action::leaveAlone: return;
    case Action::matchNoInputs: controllerRuntimes->matchDriversToDevices ({}); return;
    case Action::matchOpenedInputs:
        // The drivers see the devices the MIDI controller sees.
        controllerRuntimes->availableInputs = [this]
        {
            std::vector<std::pair<juce::String, juce::String>> list;
            if (midiController != nullptr && midiController->availableInputs)
                for (const auto& d : midiController->availableInputs())
                    list.emplace_back (d.identifier, d.name);
            return list;
        };
        controllerRuntimes->matchDriversToDevices (midiController->snapshotMidiInputEntries());
        return;
    }
}
