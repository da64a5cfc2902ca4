/*
 * Opens the settings windows and connects them to the callbacks in deps. The preferences, audio,
 * MIDI and welcome contents are built anew on each call and handed to deps.launchDialog, while the
 * plug-in settings window is made once, kept in pluginWindow and reused. Closures given to
 * launched windows or posted to the message queue capture copies instead of this, since they may
 * outlive the controller. Those that must fall silent after its end also share the alive flag,
 * which the destructor clears.
 */
#include "dialogs/SettingsDialogsController.h"

#include "dialogs/preferences/PreferencesDialog.h"

namespace Virodad
{
SettingsDialogsController::SettingsDialogsController (Dependencies d) : deps (std::move (d)) {}

SettingsDialogsController::~SettingsDialogsController()
{
    // The flag is cleared before anything is torn down, so closures sharing it see false from here
    // on. The reset drops only this object's reference; the atomic lives as long as a closure
    // holds it. The plug-in window goes while deps still exists, because its scan callback uses
    // this controller.
    alive->exchange (false);
    alive.reset();
    pluginWindow.reset();
}

double SettingsDialogsController::outputLatencyMs (juce::AudioDeviceManager* devices)
{
    auto* device = devices != nullptr ? devices->getCurrentAudioDevice() : nullptr;
    // Written as a negated comparison so that a NaN rate is refused along with zero and negative
    // ones, before the division below.
    if (device == nullptr || !(device->getCurrentSampleRate() > 0))
        return 0.0;
    // 480 samples at 48000 Hz give 10 ms; a negative latency counts as 0.
    return juce::jmax (0, device->getOutputLatencyInSamples()) * 1000.0 / device->getCurrentSampleRate();
}

void SettingsDialogsController::showPreferencesDialog()
{
    // The dialog takes the theme watcher by reference, so it cannot be built without one.
    if (!deps.launchDialog || deps.themeWatcher == nullptr)
        return;
    auto settings = readPreferenceSettings (deps.get, deps.set);
    settings.themeColoursProvider = deps.themeColours;
    settings.deviceSampleRateProvider = deps.deviceSampleRate;
    auto window = std::make_unique<PreferencesDialog> (*deps.themeWatcher, std::move (settings));
    // Asked again on each call, so a device change shows up. The flag is tested first, so the
    // device pointer goes unused once the controller is gone.
    window->outputLatencyMsProvider = [devices = deps.deviceManager, flag = alive]
    { return flag->load() ? outputLatencyMs (devices) : 0.0; };
    deps.launchDialog (std::move (window), TRANS ("Preferences"), true, deps.shell);
}

juce::DialogWindow* SettingsDialogsController::showAudioSettingsDialog()
{
    // The content takes the device manager by reference, so this test must come first.
    if (!deps.launchDialog || deps.deviceManager == nullptr)
        return nullptr;
    return deps.launchDialog (std::make_unique<AudioSettingsDialogContent> (*deps.deviceManager, deps.audioSafeMode),
                              TRANS ("Audio Settings"), true, deps.shell);
}

juce::DialogWindow* SettingsDialogsController::showMidiSettingsDialog()
{
    if (!deps.launchDialog)
        return nullptr;
    auto dialog = std::make_unique<MidiSettingsDialog> (
        deps.getMidiInputs ? deps.getMidiInputs() : std::vector<MidiSettingsDialog::DeviceSelection>{},
        deps.getMidiOutputs ? deps.getMidiOutputs() : std::vector<MidiSettingsDialog::DeviceSelection>{},
        deps.getMidiDrivers ? deps.getMidiDrivers() : std::vector<MidiSettingsDialog::DriverOption>{},
        deps.getRemoteEnabled ? deps.getRemoteEnabled() : true,
        deps.getControllersFolder ? deps.getControllersFolder() : juce::String(),
        deps.getRemoteHasPassword && deps.getRemoteHasPassword());
    // Applies before saving, so that the save comes after the new selection has been handed over.
    // The log line counts the ports passed in, even if no apply callback is set.
    dialog->onApply = [apply = deps.applyMidiSelections, save = deps.saveSettings, log = deps.log] (auto inputs, auto outputs)
    {
        if (apply)
            apply (inputs, outputs);
        if (save)
            save();
        if (log)
            log ("[MIDI Settings] Saved " + juce::String ((int) inputs.size()) + " input(s), "
                 + juce::String ((int) outputs.size()) + " output(s)");
    };
    return deps.launchDialog (std::move (dialog), TRANS ("MIDI Settings"), true, deps.shell);
}

juce::DialogWindow* SettingsDialogsController::showWelcomeDialog (const juce::String& titleText)
{
    if (!deps.launchDialog)
        return nullptr;
    const auto& get = deps.get;
    const auto& set = deps.set;
    WelcomeDialogContent::QuickSettings q;
    // A missing getter falls back to a default here and for the scale, theme and language below.
    q.interaction = get.pianoRollInteraction ? get.pianoRollInteraction() : pianoRollDefaultInteraction();
    // Copies of the hooks taken now; the dialog calls each only when set.
    q.onInteractionChanged = set.pianoRollInteraction;
    q.onPlayheadClickSeekModeChanged = set.playheadClickSeekMode;
    q.onPluginWindowsDetachedChanged = set.pluginWindowsDetached;
    q.onFollowPlayheadModeChanged = set.followPlayheadMode;
    q.onStopPlayheadModeChanged = set.stopPlayheadMode;
    q.onClipLoopOnEdgeDragChanged = set.clipLoopOnEdgeDrag;
    q.onClipEdgeSnapChanged = set.clipEdgeSnap;
    q.onKeyboardPianoEnabledChanged = set.keyboardPianoEnabled;
    q.onTypingKeyboardLayoutChanged = set.kbLayout;
    q.onKeyBindingRequested = deps.keyBindingRequest;
    q.uiScale = get.uiScaleFactor ? get.uiScaleFactor() : 1.0f;
    q.onUiScaleChanged = set.uiScaleFactor;
    q.colourThemeName = get.trackMixerColorTheme ? get.trackMixerColorTheme() : juce::String ("It's Logical");
    q.getColourThemeColours = deps.themeColours;
    // The theme name is set first, then three colours are picked from its list: the first as
    // primary, the last as secondary, the middle as tertiary. Five colours give indices 0, 4 and
    // 2; a single colour serves for all three.
    q.onColourThemeChanged = [theme = set.trackMixerColorTheme, colours = deps.themeColours, primary = set.themePrimaryColor,
                              secondary = set.themeSecondaryColor, tertiary = set.themeTertiaryColor] (const juce::String& name)
    {
        if (theme)
            theme (name);
        const auto list = colours ? colours (name) : std::vector<juce::Colour>{};
        // An unknown palette leaves the three colours as they were; front() and back() need a
        // non-empty list.
        if (list.empty())
            return;
        if (primary)
            primary (list.front());
        if (secondary)
            secondary (list.back());
        if (tertiary)
            tertiary (list[list.size() / 2]);
    };
    q.language = get.language ? get.language() : juce::String ("English");
    q.onLanguageChanged = set.language;
    return deps.launchDialog (std::make_unique<WelcomeDialogContent> (titleText, std::move (q)), TRANS ("Welcome"),
                              false, deps.shell);
}

PluginSettingsDialog* SettingsDialogsController::ensurePluginSettingsWindow (bool show)
{
    // An existing window is brought forward on request, but a false show does not hide it. Its
    // search paths are not read again; only the stars are refreshed.
    if (pluginWindow != nullptr)
    {
        if (show)
            PluginSettingsDialog::showAndRaiseWindow (*pluginWindow);
        auto* dialog = pluginWindow->getDialog();
        if (dialog != nullptr)
            dialog->syncStarsFromProvider();
        return dialog;
    }

    const auto paths = deps.getPluginSearchPaths ? deps.getPluginSearchPaths() : juce::StringArray();
    // Stored and saved at once; the shell's plug-in lists refresh on a later turn.
    auto pluginSettingsPathsHandler = [setPaths = deps.setPluginSearchPaths, save = deps.saveSettings,
                         finished = deps.pluginScanFinished, flag = alive] (const juce::StringArray& list)
    {
        if (setPaths)
            setPaths (list);
        if (save)
            save();
        juce::MessageManager::callAsync (
            [finished, flag]
            {
                // Tested when the message runs, not when it is posted, since the controller may be
                // destroyed in between.
                if (flag->load() && finished)
                    finished();
            });
    };
    pluginWindow = std::make_unique<PluginSettingsWindow> (paths, std::move (pluginSettingsPathsHandler), show);

    auto* dialog = pluginWindow->getDialog();
    if (dialog == nullptr)
        return nullptr;
    // Stars need both reading and writing, so one callback alone connects nothing.
    if (deps.getStarredPluginIds && deps.setPluginStarred)
        dialog->setStarCallbacks (deps.getStarredPluginIds, deps.setPluginStarred);
    // While the window is visible the dialog shows the outcome itself.
    dialog->onScanFinished = [this, status = deps.pluginScanStatus] (const juce::String& text, bool stopped)
    {
        // The pointer is looked up at call time: unique_ptr::reset clears it before deleting the
        // window, so a scan ending during teardown finds null here.
        if (status && pluginWindow != nullptr && !pluginWindow->isVisible())
            status (text, stopped);
    };
    return dialog;
}
} // namespace Virodad
