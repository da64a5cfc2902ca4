#include "shell/ShellControlHost.h"

#include "remote/ControlTargets.h"
#include "remote/commands/DocumentCommands.h"
#include "shell/AppShell.h"
#include "shell/ShellRoutingControl.h"
#include "sync/StateStoreProjectPersistence.h"
#include "sync/TransportCoordinator.h"

namespace Virodad
{
ShellControlHost::ShellControlHost (AppShell& owner) : shell (owner) { addDocumentCommands (executor); }

ShellControlHost::~ShellControlHost()
{
    beginShutdown();
    revokeControlCommandReferences();
}

VirodadStore::StateStore& ShellControlHost::getControlStore() { return shell.store; }

int ShellControlHost::getSelectedTrackIndex()
{
    return Virodad::getSelectedTrackIndex (shell.store.getState(), false, shell.currentTrackIndex);
}

bool ShellControlHost::isAudioExportRunning() { return shell.engine.exportInProgress.load(); }

juce::var ShellControlHost::executeControlCommand (const juce::String& method, const juce::var& params)
{
    return executor.execute (method, params);
}

bool ShellControlHost::isRecording() { return shell.store.getState().transport.recording; }

// Runs after the reply; nothing once the shell is gone.
void ShellControlHost::stopPlaybackLater()
{
    juce::MessageManager::callAsync ([safe = juce::Component::SafePointer<AppShell> (&shell)]
                                     {
                                         if (safe != nullptr)
                                             safe->stopPlayback();
                                     });
}

double ShellControlHost::getPlayPositionSeconds()
{
    const auto rate = juce::jmax (1.0, shell.engine.getEngineSampleRate());
    return static_cast<double> (shell.engine.positionSamples.load()) / rate;
}

void ShellControlHost::movePlayheadTo (double beats)
{
    const auto seconds = shell.store.getState().project.buildTempoMap().beatToSeconds (beats);
    if (shell.transportCoordinator != nullptr)
        shell.transportCoordinator->setPlayPositionSeconds (seconds);
}

bool ShellControlHost::isCountInEnabled() { return shell.values.countInEnabled; }
void ShellControlHost::setCountInEnabled (bool enabled) { shell.setCountInEnabled (enabled); }
bool ShellControlHost::performUndo() { return shell.performUndo(); }
bool ShellControlHost::performRedo() { return shell.performRedo(); }

void ShellControlHost::sendLiveMidi (const juce::MidiMessage& message, int trackIndex)
{
    if (trackIndex >= 0)
        shell.engine.sendTrackNote (trackIndex, 0, message);
    else
        shell.engine.queueLiveMidi (message);
}

bool ShellControlHost::saveProjectTo (const juce::File& file, juce::String& error)
{
    auto state = shell.store.getState();
    state.filePath = file.getFullPathName();
    const auto result = VirodadStore::StateStoreProjectPersistence::saveProject (file, state, shell.engine, nullptr);
    error = result.getErrorMessage();
    return result.wasOk();
}

bool ShellControlHost::loadProjectFrom (const juce::File& file, juce::String& error)
{
    if (shell.projectController == nullptr)
    {
        error = "Loading is not available";
        return false;
    }
    // Read the file before anything stops: one that does not read leaves the
    // open project as it is, playing on.
    const auto check = VirodadStore::StateStoreProjectPersistence::checkProjectFile (file);
    if (check.failed())
    {
        error = check.getErrorMessage();
        return false;
    }
    shell.projectController->startProjectLoad (ProjectLifecycleController::openRequestFor (file));
    return true;
}

juce::String ShellControlHost::getOpenProjectPath()
{
    return shell.projectController != nullptr ? shell.projectController->getCurrentProjectFile().getFullPathName()
                                              : juce::String();
}

juce::Array<juce::File> ShellControlHost::getControlFileFolders (bool forReading)
{
    juce::Array<juce::File> folders {
        juce::File::getSpecialLocation (juce::File::userDocumentsDirectory).getChildFile ("Virodad")};
    const auto& path = shell.store.getState().filePath;
    if (path.isNotEmpty() && juce::File::isAbsolutePath (path))
        folders.add (juce::File (path).getParentDirectory());
    if (forReading)
        folders.addArray (getSampleRoots());
    return folders;
}

// The user's sample folder first, then the installation's: "Samples" beside
// the program and in the folders above it (a working-folder candidate is left
// out: what lies there is not the user's choice).
juce::Array<juce::File> ShellControlHost::getSampleRoots()
{
    juce::Array<juce::File> roots {juce::File::getSpecialLocation (juce::File::userDocumentsDirectory)
                                       .getChildFile ("Virodad")
                                       .getChildFile ("Samples")};
    auto folder = juce::File::getSpecialLocation (juce::File::currentExecutableFile).getParentDirectory();
    while (roots.size() < 12 && folder.isDirectory())
    {
        roots.add (folder.getChildFile ("Samples"));
        const auto parent = folder.getParentDirectory();
        if (parent == folder)
            break;
        folder = parent;
    }
    return roots;
}

void ShellControlHost::updateArrangementContentLayout() { shell.arrangementPanel.updateContentLayout(); }

std::optional<ArrangementViewFacts> ShellControlHost::getArrangementViewFacts()
{
    auto& panel = shell.arrangementPanel;
    ArrangementViewFacts facts;
    facts.scrollX = panel.getScrollX();
    facts.viewWidth = panel.getLanesViewport().getViewWidth();
    facts.contentWidth = panel.getLanesContent().getWidth();
    facts.pixelsPerBeat = panel.getPixelsPerBeat();
    facts.playheadRolling = shell.engine.playing.load();
    facts.playheadBeat = shell.store.getState().project.buildTempoMap().secondsToBeat (getPlayPositionSeconds());
    facts.effectiveSnapBeats = panel.getSnapBeats();
    return facts;
}

juce::String ShellControlHost::getFollowPlayheadModeText() { return shell.values.followPlayheadMode; }

void ShellControlHost::setFollowPlayheadMode (const juce::String&, int mode)
{
    shell.setFollowPlayheadMode (mode);
    shell.arrangementPanel.setFollowMode (mode);
}

bool ShellControlHost::frameBeatRange (double startBeat, double endBeat)
{
    shell.arrangementPanel.zoomToBeatRange (startBeat, endBeat);
    return true;
}

juce::Rectangle<int> ShellControlHost::getShellBounds() { return shell.getLocalBounds(); }

RoutingControl* ShellControlHost::getRoutingControl()
{
    if (routing == nullptr && shell.mixer != nullptr)
        routing = std::make_unique<ShellRoutingControl> (shell.mixer->getRoutingPanel());
    return routing.get();
}

std::optional<juce::Rectangle<int>> ShellControlHost::getWindowBounds()
{
    if (auto* window = shell.findParentComponentOfClass<juce::DocumentWindow>())
        return window->getLocalBounds();
    return std::nullopt;
}

void ShellControlHost::setWindowSize (int width, int height)
{
    if (auto* window = shell.findParentComponentOfClass<juce::DocumentWindow>())
        window->setSize (width, height);
    shell.setSize (width, height);
}
} // namespace Virodad
