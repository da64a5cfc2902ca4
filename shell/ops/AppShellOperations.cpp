// The shell operations' parts made once the store exists: the take recorder,
// the undo upkeep, the first project storage folder and the folder takes
// stream into; and the storage commands.

#include "shell/AppShell.h"

#include "engine/recording/TakeDiskStream.h"
#include "plugins/PluginGestureUndo.h"
#include "widgets/ThemedDialog.h"

void AppShell::buildShellOperations()
{
    auto& gestures = Virodad::PluginGestureUndo::instance();
    undoUpkeep = std::make_unique<Virodad::UndoMaintenance> (
        store, Virodad::UndoMaintenance::GestureHistory{[&gestures] { return gestures.undoCount(); },
                                                        [&gestures] { return gestures.redoCount(); },
                                                        [&gestures] { return gestures.oldestUndoSerial(); },
                                                        [&gestures] (int n) { return gestures.trimOldest (n); }});

    Virodad::TakeRecorder::Services services{store, engine};
    services.findEngineClip = [this] (juce::int64 id) -> TrackContent*
    {
        auto* sync = stateListener != nullptr ? stateListener->getSyncHolder().get() : nullptr;
        return sync != nullptr ? sync->findEngineContent (id) : nullptr;
    };
    services.selectedTrack = [this] { return currentTrackIndex; };
    services.showStatus = [this] (const juce::String& text) { showStatus (text); };
    services.showToast = [this] (const juce::String& text) { showToast (text); };
    services.inputLatencySamples = [this]
    {
        auto* device = devices.getCurrentAudioDevice();
        return device != nullptr ? device->getInputLatencyInSamples() : 0;
    };
    services.outputLatencySamples = [this]
    {
        auto* device = devices.getCurrentAudioDevice();
        return device != nullptr ? device->getOutputLatencyInSamples() : 0;
    };
    services.samples = &projectSamples;
    services.liveMidi = &liveMidiRecording;
    services.holdHistoryTrims = [this] (bool held) { undoUpkeep->setTrimsHeld (held); };
    services.bitDepth = values.recordingBitDepth;
    takeRecorder = std::make_unique<Virodad::TakeRecorder> (std::move (services));

    resetProjectStorage();
    // Takes stream straight into the project's samples, under names no file there has.
    Virodad::setTakeStreamTargetProvider (
        [safe = juce::WeakReference<AppShell> (this)] (const juce::String& base)
        {
            // Called on the message thread when a lane is armed.
            if (safe == nullptr || !safe->ensureProjectStorage())
                return Virodad::TakeStreamTarget{};
            return Virodad::TakeStreamTarget{
                Virodad::ProjectStorage::uniqueFileIn (safe->getSamplesFolder(), base, "wav"),
                safe->values.recordingBitDepth};
        });
}

bool AppShell::ensureProjectStorage()
{
    return projectStorage.ensure();
}

void AppShell::resetProjectStorage()
{
    projectSamples.clear();
    projectStorage.reset();
}

void AppShell::openProjectFolder()
{
    const auto folder = projectStorage.getProjectFolder();
    if (!folder.isDirectory() && !ensureProjectStorage())
    {
        Virodad::ThemedDialog::showMessage ("Project Folder", "No active project storage folder is available.", this);
        return;
    }
    const auto shown = projectStorage.getProjectFolder();
    if (!shown.isDirectory())
    {
        Virodad::ThemedDialog::showMessage ("Project Folder", "The project folder does not exist:\n" + shown.getFullPathName(),
                                            this);
        return;
    }
    // The path is one argument of its own: no shell reads it.
    juce::ChildProcess opener;
    opener.start (juce::StringArray{"xdg-open", shown.getFullPathName()}, 0);
}
