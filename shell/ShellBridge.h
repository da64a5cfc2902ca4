#pragma once

// What the application object asks of the main window's content without
// knowing the shell: each takes that content component and does nothing
// (or answers the default) when it is not the shell. Message thread.

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

class HostAudioProcessor;
namespace juce
{
class AudioDeviceManager;
}
namespace Virodad
{
enum class GpuStartupOverride : int;
}

// The main window's content: the shell, made with its constructor's arguments and given
// the program's transcription backend. The caller owns it.
juce::Component* createAppShell (HostAudioProcessor& engine, juce::AudioDeviceManager& devices,
                                 const juce::String& instrumentFile, const juce::String& effectFile,
                                 const juce::String& midiFile, bool autoplay, const juce::String& replayFile,
                                 bool testMode, bool wsControl, int wsControlPort,
                                 Virodad::GpuStartupOverride gpuStartupOverride, const juce::String& projectFile);

// The quit confirmation; with no shell the continuation runs at once.
void requestQuitWithConfirmation (juce::Component* content, std::function<void()> quit);
void openProjectFileInShell (juce::Component* content, const juce::File& file);
void openProjectInfoDialogInShell (juce::Component* content);
// The "checkForUpdatesAtStartup" setting; true without a shell.
bool shellChecksForUpdatesAtStartup (juce::Component* content);
// The "releaseChannel" setting; "stable" without a shell.
juce::String shellReleaseChannel (juce::Component* content);
void setShellActiveWindowStatus (juce::Component* content, bool active);
void setShellAudioInitWarning (juce::Component* content, const juce::String& text);
juce::KeyListener* getShellKeyListener (juce::Component* content);
