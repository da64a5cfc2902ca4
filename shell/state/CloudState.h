#pragma once

#include "remote/ControlCommandHost.h"

#include <memory>

namespace VirodadCollab
{
class CollabBlockFlash;
class CollabToastStack;
}

namespace Virodad
{
class CloudLibrarySamples;
class CloudProjectWorkflow;
class FloatingPluginWindow;
class LobbyPanel;
class LobbyViewState;
class ShellLobby;

// The main window's cloud projects, collaboration overlays and lobby
// (shell/ops/AppShellCloudProjects.cpp). Declared in the order they are
// torn down in reverse; the state store's shutdown resets the workflow and
// the lobby first.
struct ShellCloudState
{
    // The cloud account of this run as the control commands set it; the
    // settings' token stands when nothing was set here.
    CloudAccountFacts cloudAccount;
    // Made on first use; after the browser, so it ends first.
    std::unique_ptr<CloudLibrarySamples> cloudLibrarySamples;
    // The toasts and the flash sit over every panel; the workflow that pushes them goes first.
    std::unique_ptr<VirodadCollab::CollabToastStack> collabToasts;
    std::unique_ptr<VirodadCollab::CollabBlockFlash> collabBlockFlash;
    std::unique_ptr<CloudProjectWorkflow> cloudWorkflow;
    std::unique_ptr<ShellLobby> lobby;
    // After the lobby, so they are gone before it; the view is attached to it while shown.
    std::unique_ptr<LobbyViewState> lobbyState;
    std::unique_ptr<LobbyPanel> lobbyView;
    std::unique_ptr<FloatingPluginWindow> lobbyWindow;
};
} // namespace Virodad
