#pragma once

#include "dialogs/AudioSettingsDialog.h"
#include "dialogs/MidiSettingsDialog.h"
#include "dialogs/WelcomeDialog.h"
#include "dialogs/preferences/PreferenceItems.h"
#include "plugins/ui/PluginSettingsDialog.h"

#include <juce_audio_devices/juce_audio_devices.h>

#include <atomic>
#include <functional>
#include <memory>
#include <set>

class ThemeFileWatcher;

namespace Virodad
{
// The one owner of the settings windows; it reads and applies settings only
// through the shell's callbacks: the preferences window and the plug-in
// settings window. Message thread.
class SettingsDialogsController
{
public:
    // Any callback may be empty; an empty one is skipped.
    struct Dependencies
    {
        juce::Component* shell = nullptr;                 // every window is placed on it
        juce::AudioDeviceManager* deviceManager = nullptr; // the output latency
        ThemeFileWatcher* themeWatcher = nullptr;
        std::function<juce::DialogWindow* (std::unique_ptr<juce::Component>, const juce::String& title, bool resizable,
                                           juce::Component* centreAround)>
            launchDialog;
        // The preferences' getters and hooks; each persisting hook saves the
        // settings file before it returns.
        PreferenceGetters get;
        PreferenceHooks set;
        std::function<std::vector<juce::Colour> (const juce::String& themeName)> themeColours;
        std::function<double()> deviceSampleRate;
        AudioSettingsDialogContent::SafeMode audioSafeMode;
        // The MIDI settings: saved ports, drivers and what the notes need.
        std::function<std::vector<MidiSettingsDialog::DeviceSelection>()> getMidiInputs, getMidiOutputs;
        std::function<void (const std::vector<MidiSettingsDialog::DeviceSelection>&,
                            const std::vector<MidiSettingsDialog::DeviceSelection>&)>
            applyMidiSelections;
        std::function<std::vector<MidiSettingsDialog::DriverOption>()> getMidiDrivers;
        std::function<juce::String()> getControllersFolder;
        std::function<bool()> getRemoteEnabled, getRemoteHasPassword;
        std::function<void (const juce::String&)> log;
        std::function<void (const juce::String& commandId, const juce::KeyPress&)> keyBindingRequest;

        std::function<void()> saveSettings;
        std::function<juce::StringArray()> getPluginSearchPaths;
        std::function<void (const juce::StringArray&)> setPluginSearchPaths;
        std::function<void()> pluginScanFinished;
        std::function<void (const juce::String& text, bool stopped)> pluginScanStatus;
        std::function<std::set<juce::String>()> getStarredPluginIds;
        std::function<void (const juce::String& id, bool starred)> setPluginStarred;
    };

    explicit SettingsDialogsController (Dependencies dependencies);
    ~SettingsDialogsController();

    // Opens a new preferences window with the current values; the launcher
    // owns it from then on.
    void showPreferencesDialog();
    // The "Audio Settings" window over the device manager; null without one.
    juce::DialogWindow* showAudioSettingsDialog();
    juce::DialogWindow* showMidiSettingsDialog();
    // The first-start setup; every choice goes through the preference hooks.
    juce::DialogWindow* showWelcomeDialog (const juce::String& titleText);
    // The automatic output-latency correction in milliseconds (0 without a device).
    static double outputLatencyMs (juce::AudioDeviceManager* devices);

    // The plug-in settings content, its window made (hidden unless show) when missing.
    PluginSettingsDialog* ensurePluginSettingsWindow (bool show);
    PluginSettingsWindow* getPluginSettingsWindow() const noexcept { return pluginWindow.get(); }

private:
    Dependencies deps;
    std::unique_ptr<PluginSettingsWindow> pluginWindow;
    // Handed to posted calls that may run after the controller is gone.
    std::shared_ptr<std::atomic<bool>> alive = std::make_shared<std::atomic<bool>> (true);

    JUCE_DECLARE_NON_COPYABLE (SettingsDialogsController)
};
} // namespace Virodad
