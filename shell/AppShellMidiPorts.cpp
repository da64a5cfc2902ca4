// The shell keeps the configured MIDI ports open as the devices come and go,
// and lets the controller drivers follow the opened inputs. Message thread.

#include "shell/AppShell.h"
#include "app/settings/SettingsFile.h"
#include "engine/HostAudioProcessor.h"
#include "shell/state/MidiState.h"

#include "Common/AppLog.h"
#include "shell/ControllerRuntimeSync.h"
#include "rack/controllers/ControllerRuntimeManager.h"
#include "shell/MidiController.h"
#include "shell/MidiDeviceListWatcher.h"
#include "shell/ShellControlServer.h"
#include "remote/server/ControlServerStart.h"
#include "shell/state/MidiOps.h"

#include <algorithm>

namespace
{
constexpr juce::uint32 reconcileDelayMs = 450;
} // namespace

// A reconcile 450 ms from now (a later request only moves the time), so a
// burst of plug and unplug events reopens the ports once (AppShellMidiPorts.cpp).
void AppShell::requestMidiReconcile (const juce::String& reason)
{
    Virodad::AppLog::verbose ("[Controllers] reconcile requested: " + reason);
    midiState->midiReconcilePending = true;
    midiState->midiReconcileDueMs = juce::Time::getMillisecondCounter() + reconcileDelayMs;
}

void AppShell::performMidiDeviceReconcile()
{
    if (midiState->midiController == nullptr)
        return;
    Virodad::AppLog::verbose ("[Controllers] performing MIDI device reconcile");
    midiState->midiController->openMidiInputs (midiState->configuredMidiInputs);
    midiState->midiController->openMidiOutputs (midiState->configuredMidiOutputs);
    if (midiState->midiDeviceWatcher != nullptr)
        midiState->midiDeviceWatcher->listsChanged();
    refreshBeatsEditorTrackChoices();
    syncControllerRuntime();
}

bool ShellMidiOps::isConfiguredMidiDeviceClosed (const AppShell& shell)
{
    // Not "offered and closed": the arrival itself must still find the watcher running.
    if (shell.midiState->midiController == nullptr)
        return false;
    const auto opened = shell.midiState->midiController->snapshotMidiInputEntries();
    for (const auto& port : shell.midiState->configuredMidiInputs)
        if (port.enabled && port.id.isNotEmpty()
            && std::none_of (opened.begin(), opened.end(), [&] (const auto& o) { return o.id == port.id; }))
            return true;
    const auto openOutputs = shell.midiState->midiController->snapshotMidiOutputEntries();
    for (const auto& port : shell.midiState->configuredMidiOutputs)
        if (port.enabled && port.id.isNotEmpty()
            && std::none_of (openOutputs.begin(), openOutputs.end(), [&] (const auto& o) { return o.id == port.id; }))
            return true;
    return false;
}

// Starts, keeps or stops the controller drivers (see ControllerRuntimeSync).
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
    state.hasMidiController = midiState->midiController != nullptr;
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
            if (midiState->midiController != nullptr && midiState->midiController->availableInputs)
                for (const auto& d : midiState->midiController->availableInputs())
                    list.emplace_back (d.identifier, d.name);
            return list;
        };
        controllerRuntimes->matchDriversToDevices (midiState->midiController->snapshotMidiInputEntries());
        return;
    }
}

Virodad::ShellMidiState::ShellMidiState (HostAudioProcessor& engine) : liveMidiRecording (engine) {}

Virodad::ShellMidiState::~ShellMidiState() = default;

MidiController* AppShell::getMidiController() noexcept { return midiState->midiController.get(); }

MidiDeviceListWatcher* AppShell::getMidiDeviceWatcher() noexcept { return midiState->midiDeviceWatcher.get(); }

bool AppShell::isMidiReconcilePending() const noexcept { return midiState->midiReconcilePending; }

Virodad::LiveMidiRecording& AppShell::getLiveMidiRecording() noexcept { return midiState->liveMidiRecording; }

void AppShell::drainTrackMidiInputRecording() { midiState->liveMidiRecording.drainTrackMidiInputRecording(); }

const std::vector<Virodad::ConfiguredMidiPort>& AppShell::getConfiguredMidiOutputs() const noexcept
{
    return midiState->configuredMidiOutputs;
}
