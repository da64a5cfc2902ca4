#pragma once

// The shell's side of the control commands: the program a command reaches
// (store, engine, project files, panels) behind the commands' host interface.
// Made once the store and the project lifecycle exist; gone before either.
#include "remote/ControlCommandExecutor.h"

#include <atomic>

class AppShell;

namespace Virodad
{
class ShellControlHost final : public ControlCommandHost
{
public:
    explicit ShellControlHost (AppShell& shell);
    ~ShellControlHost() override;

    ControlCommandExecutor& getExecutor() noexcept { return executor; }
    // Set at the start of the shell's tear-down; read from any thread.
    void beginShutdown() noexcept { shuttingDown.store (true); }

    VirodadStore::StateStore& getControlStore() override;
    int getSelectedTrackIndex() override;
    bool isAudioExportRunning() override;
    bool isShuttingDown() const override { return shuttingDown.load(); }
    juce::var executeControlCommand (const juce::String& method, const juce::var& params) override;

    bool isRecording() override;
    void stopPlaybackLater() override;
    double getPlayPositionSeconds() override;
    void movePlayheadTo (double beats) override;
    bool isCountInEnabled() override;
    void setCountInEnabled (bool enabled) override;
    bool performUndo() override;
    bool performRedo() override;
    void sendLiveMidi (const juce::MidiMessage& message, int trackIndex) override;

    bool saveProjectTo (const juce::File& file, juce::String& error) override;
    bool loadProjectFrom (const juce::File& file, juce::String& error) override;
    juce::String getOpenProjectPath() override;
    juce::Array<juce::File> getControlFileFolders (bool forReading) override;
    juce::Array<juce::File> getSampleRoots() override;
    bool hasSampleDropController() override;
    bool dropSampleOnTrack (int trackIndex, const juce::File& file, double beat) override;

    void updateArrangementContentLayout() override;
    std::optional<ArrangementViewFacts> getArrangementViewFacts() override;
    juce::String getFollowPlayheadModeText() override;
    void setFollowPlayheadMode (const juce::String& name, int mode) override;
    bool frameBeatRange (double startBeat, double endBeat) override;

    juce::Rectangle<int> getShellBounds() override;
    std::optional<juce::Rectangle<int>> getWindowBounds() override;
    void setWindowSize (int width, int height) override;

private:
    AppShell& shell;
    std::atomic<bool> shuttingDown {false};
    ControlCommandExecutor executor {*this};
};
} // namespace Virodad
