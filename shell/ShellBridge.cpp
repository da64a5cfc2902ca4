/*
 * Lets code that holds only a plain component talk to the shell. Each function but the factory
 * casts the content to the shell and forwards the call, or falls back when the cast fails, so
 * callers need neither the shell's header nor a check of their own.
 */
#include "shell/ShellBridge.h"

#include "shell/AppShell.h"
#include "app/settings/SettingsFile.h"
#include "shell/ops/ModelTranscriptionBackend.h"

namespace
{
// Null for a null component as well as for one of another type, so the functions below need a
// single test.
AppShell* shellOf (juce::Component* content) { return dynamic_cast<AppShell*> (content); }
} // namespace

juce::Component* createAppShell (HostAudioProcessor& engine, juce::AudioDeviceManager& devices,
                                 const juce::String& instrumentFile, const juce::String& effectFile,
                                 const juce::String& midiFile, bool autoplay, const juce::String& replayFile,
                                 bool testMode, bool wsControl, int wsControlPort,
                                 Virodad::GpuStartupOverride gpuStartupOverride, const juce::String& projectFile)
{
    auto* shell = new AppShell (engine, devices, instrumentFile, effectFile, midiFile, autoplay, replayFile, testMode,
                                wsControl, wsControlPort, gpuStartupOverride, projectFile);
    // Audio to notes and drums on the embedded models (the runtime opens when first used).
    shell->transcriptionBackend = Virodad::modelTranscriptionBackend();
    return shell;
}

void requestQuitWithConfirmation (juce::Component* content, std::function<void()> quit)
{
    // The shell takes over the continuation and decides when it runs. Without a shell it runs
    // here, and an empty one is skipped, since calling an empty std::function throws.
    if (auto* shell = shellOf (content))
        shell->confirmClose (std::move (quit));
    else if (quit)
        quit();
}

void openProjectFileInShell (juce::Component* content, const juce::File& file)
{
    if (auto* shell = shellOf (content))
        shell->openProjectFile (file);
}

void openProjectInfoDialogInShell (juce::Component* content)
{
    if (auto* shell = shellOf (content))
        shell->openProjectInfoDialogForTest();
}

bool shellChecksForUpdatesAtStartup (juce::Component* content)
{
    auto* shell = shellOf (content);
    // The null test comes first: without a shell the answer is true and no settings are read.
    return shell == nullptr || shell->settingsValues().checkForUpdatesAtStartup;
}

juce::String shellReleaseChannel (juce::Component* content)
{
    auto* shell = shellOf (content);
    return shell != nullptr ? shell->settingsValues().releaseChannel : juce::String ("stable");
}

void setShellActiveWindowStatus (juce::Component* content, bool active)
{
    if (auto* shell = shellOf (content))
        shell->handleMainWindowActiveChanged (active);
}

void setShellAudioInitWarning (juce::Component* content, const juce::String& text)
{
    if (auto* shell = shellOf (content))
        shell->setAudioDeviceInitWarning (text);
}

// The shell converts to its KeyListener base; a null shell stays null, so the caller must check
// before registering the result.
juce::KeyListener* getShellKeyListener (juce::Component* content) { return shellOf (content); }
