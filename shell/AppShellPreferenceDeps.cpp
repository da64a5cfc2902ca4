// The settings dialogs' record: every preference the windows show is read
// from the shell's values and applied through the shell's setters, each of
// which saves "settings.xml" before it returns.

#include "shell/AppShell.h"
#include "shell/ops/AutoPreview.h"
#include "app/settings/SettingsFile.h"
#include "store/StateStore.h"
#include "shell/state/BrowserState.h"
#include "shell/state/MidiState.h"
#include "shell/state/DialogState.h"
#include "widgets/ShortcutRegistry.h"
#include "widgets/NoteNaming.h"
#include "shell/editors/PianoRollEngineAccessFactory.h"

#include "Common/AppLog.h"
#include "Common/TrackColourThemes.h"
#include "app/audio/StartupMarkers.h"
#include "cloud/CloudBaseUrl.h"
#include "cloud/CloudSamplesClient.h"
#include "dialogs/preferences/PreferenceRows.h"
#include "dialogs/preferences/RemoteRows.h"
#include "rack/controllers/ControllerRuntimeManager.h"
#include "remote/server/ControlServerStart.h"
#include "theme/ThemePalette.h"
#include "theme/Typography.h"
#include "widgets/ThemedDialog.h"
#include "shell/ContentEditorPresenter.h"
#include "browser/BrowserDropController.h"
#include "rack/RackPresenter.h"
#include "rack/RackTabComponent.h"
#include "browser/BrowserPanel.h"
#include "plugins/PluginCatalog.h"
#include "store/actions/SelectionTransportProjectActions.h"

namespace
{
Virodad::PianoRollInteraction fromDialog (const Virodad::PianoRollInteractionSettings& s)
{
    Virodad::PianoRollInteraction p;
    p.defaultTool = s.defaultTool;
    p.bareClickEmpty = s.bareClickEmpty;
    p.dragEmpty = s.dragEmpty;
    p.momentaryPencilB = s.momentaryPencilB != 0;
    p.doubleClickEmpty = s.doubleClickEmpty;
    p.doubleClickNote = s.doubleClickNote;
    p.activePreset = s.activePreset;
    p.showVelocityLine = s.showVelocityLine;
    p.dimNotesByVelocity = s.dimNotesByVelocity;
    p.showNoteNames = s.showNoteNames;
    return p;
}
} // namespace

void AppShell::buildSettingsDialogs()
{
    Virodad::SettingsDialogsController::Dependencies d;
    d.shell = this;
    d.deviceManager = &devices;
    d.themeWatcher = &dialogs->themeWatcher;
    d.launchDialog = [this] (std::unique_ptr<juce::Component> content, const juce::String& title, bool resizable,
                             juce::Component* around) { return launchDialog (std::move (content), title, resizable, around); };
    d.themeColours = [] (const juce::String& name)
    {
        const auto colours = Virodad::trackColorThemeColours (name);
        return std::vector<juce::Colour> (colours.begin(), colours.end());
    };
    d.deviceSampleRate = [this]
    {
        auto* device = devices.getCurrentAudioDevice();
        return device != nullptr ? device->getCurrentSampleRate() : 0.0;
    };

    d.audioSafeMode.armMarker = [] { Virodad::markAudioDeviceOpenInProgress(); };
    d.audioSafeMode.clearMarker = [] { Virodad::clearAudioDeviceOpenMarker(); };
    d.audioSafeMode.endSafeMode = [] { Virodad::audioSafeModeActive = false; };
    d.audioSafeMode.isActive = [] { return Virodad::audioSafeModeActive.load(); };
    d.audioSafeMode.log = [] (const juce::String& line) { Virodad::AppLog::write (line); };

    const auto toSelections = [] (const std::vector<Virodad::ConfiguredMidiPort>& list)
    {
        std::vector<MidiSettingsDialog::DeviceSelection> out;
        for (const auto& e : list)
            out.push_back ({e.id, e.name, e.enabled, e.port, e.driver});
        return out;
    };
    const auto toEntries = [] (const std::vector<MidiSettingsDialog::DeviceSelection>& list)
    {
        std::vector<Virodad::ConfiguredMidiPort> out;
        for (const auto& s : list)
            out.push_back ({s.identifier, s.name, s.enabled, s.port, s.driverId});
        return out;
    };
    d.getMidiInputs = [this, toSelections] { return toSelections (midiState->configuredMidiInputs); };
    d.getMidiOutputs = [this, toSelections] { return toSelections (midiState->configuredMidiOutputs); };
    d.applyMidiSelections = [this, toEntries] (const auto& inputs, const auto& outputs)
    { applyConfiguredMidiPorts (toEntries (inputs), toEntries (outputs)); };
    // The scripts are looked for once; later openings reuse what was found.
    // A script from the user-writable folder is never preselected for a new
    // device by its name: the user picks it by hand.
    d.getMidiDrivers = [this]
    {
        std::vector<MidiSettingsDialog::DriverOption> out;
        if (controllerRuntimes == nullptr)
            return out;
        for (const auto& driver : controllerRuntimes->getDrivers())
            out.push_back ({driver.id, driver.name, driver.inUserFolder ? juce::StringArray() : driver.tokens,
                            driver.vendorIds});
        return out;
    };
    d.getControllersFolder = [] { return getControllerScriptsFolder().getFullPathName(); };
    d.getRemoteEnabled = [this] { return values.remoteEnabled; };
    d.getRemoteHasPassword = [this] { return hasRemotePassword() && Virodad::localClientTokenForThisRun().isEmpty(); };
    d.log = [] (const juce::String& line) { Virodad::AppLog::write (line); };
    // A familiar DAW's keys: a key another command holds is never taken from it.
    d.keyBindingRequest = [this] (const juce::String& id, const juce::KeyPress& key)
    {
        if (!shortcuts.hasCommand (id) || shortcuts.findBinding (id) == key)
            return;
        if (const auto holder = shortcuts.findConflict (key, id); holder.isNotEmpty())
        {
            Virodad::AppLog::write ("[Shortcuts] " + id + " keeps its key: " + key.getTextDescription() + " is bound to "
                                    + holder);
            return;
        }
        shortcuts.setBinding (id, key);
    };

    auto& g = d.get;
    auto& s = d.set;
    g.clipContentColor = [this] { return values.clipContentColor; };
    s.clipContentColor = [this] (const juce::String& v) { setClipContentColor (v, true); };
    g.sidebarColorMode = [this] { return values.sidebarColorMode; };
    s.sidebarColorMode = [this] (const juce::String& v) { setSidebarColorMode (v, true); };
    g.rackSidebarGlobalColor = [this] { return juce::Colour (values.rackSidebarGlobalColor); };
    s.rackSidebarGlobalColor = [this] (const juce::Colour& c) { setRackSidebarGlobalColor (c, true); };
    s.rackSidebarGlobalColorPreview = [this] (const juce::Colour& c) { setRackSidebarGlobalColor (c, false); };
    g.trackMixerColorTheme = [this] { return values.trackMixerColorTheme; };
    s.trackMixerColorTheme = [this] (const juce::String& v) { setTrackMixerColorTheme (v, true); };
    g.useProjectAbsoluteColors = [this] { return values.useProjectAbsoluteColors; };
    s.useProjectAbsoluteColors = [this] (const bool& on) { setUseProjectAbsoluteColors (on); };
    // Secrets: the credential store only, never the settings file or the log.
    g.openAiApiToken = [this] { return getAiServiceToken(); };
    s.openAiApiToken = [this] (const juce::String& token) { setAiServiceToken (token); };
    g.backupInterval = [this] { return values.backupInterval; };
    s.backupInterval = [this] (const juce::String& v) { setAutosaveInterval (v, true); };
    g.projectsFolder = [this] { return resolveProjectsFolder().getFullPathName(); };
    s.projectsFolder = [this] (const juce::String& v) { setProjectsFolder (v, true); };

    const std::pair<std::function<juce::Colour()>*, std::function<void (const juce::Colour&)>*> accents[]{
        {&g.themePrimaryColor, &s.themePrimaryColor},       {&g.themeSecondaryColor, &s.themeSecondaryColor},
        {&g.themeTertiaryColor, &s.themeTertiaryColor},     {&g.themeRackTopColor, &s.themeRackTopColor},
        {&g.themeRackBottomColor, &s.themeRackBottomColor}, {&g.themeRackTitlebarColor, &s.themeRackTitlebarColor}};
    for (int i = 0; i < themeColourCount; ++i)
    {
        *accents[i].first = [this, i] { return getThemeAccentColour (i); };
        *accents[i].second = [this, i] (const juce::Colour& c) { setThemeColour (i, c); };
    }
    s.themeAccentColorPreview = [this] (int slot, juce::Colour c) { previewThemeAccentColour (slot, c); };
    g.playheadColorSource = [this] { return values.playheadColorSource; };
    g.playheadCustomColor = [this] { return juce::Colour (values.playheadCustomColor); };
    g.shortcutRegistry = [this] { return &shortcuts; };
    s.playheadColor = [this] (int source, juce::Colour c) { setPlayheadColourPreference (source, c, true); };
    s.playheadColorPreview = [this] (int source, juce::Colour c) { setPlayheadColourPreference (source, c, false); };

    g.typographyPreset = [this] { return values.typographyPreset; };
    s.typographyPreset = [this] (const juce::String& v) { applyTypographyPreset (v, true); };
    g.themedDialogComboBoxTypographyPreset = [this] { return values.themedDialogComboBoxTypographyPreset; };
    s.themedDialogComboBoxTypographyPreset = [this] (const juce::String& v)
    { applyThemedDialogComboBoxTypographyPreset (v, true); };
    g.playbackTimeFont = [this] { return values.playbackTimeFont; };
    s.playbackTimeFont = [this] (const juce::String& v) { setPlaybackTimeFont (Virodad::resolveFontFamilyKey (v)); };
    g.octaveNumbering = [this] { return values.octaveNumbering; };
    s.octaveNumbering = [this] (const juce::String& v) { setOctaveNumbering (v); };

    const std::pair<AutoPreview, std::pair<std::function<bool()>*, std::function<void (const bool&)>*>> previews[]{
        {AutoPreview::samples, {&g.autoPreviewSamples, &s.autoPreviewSamples}},
        {AutoPreview::instruments, {&g.autoPreviewInstruments, &s.autoPreviewInstruments}},
        {AutoPreview::midi, {&g.autoPreviewMidi, &s.autoPreviewMidi}},
        {AutoPreview::trackPresets, {&g.autoPreviewTrackPresets, &s.autoPreviewTrackPresets}}};
    for (const auto& [which, pair] : previews)
    {
        *pair.first = [this, which = which] { return getAutoPreview (which); };
        *pair.second = [this, which = which] (const bool& on) { setAutoPreview (which, on); };
    }
    g.audioWorkerCountPreference = [this] { return values.audioWorkerCountPreference; };
    s.audioWorkerCountPreference = [this] (const int& n) { setAudioWorkerCountPreference (n); };
    g.recordingBitDepth = [this] { return values.recordingBitDepth; };
    s.recordingBitDepth = [this] (const int& bits) { setRecordingBitDepth (bits); };
    g.remoteEnabled = [this] { return values.remoteEnabled; };
    s.remoteEnabled = [this] (const bool& on) { setRemoteEnabled (on); };
    g.remoteAllowNetwork = [this] { return values.remoteAllowNetwork; };
    s.remoteAllowNetwork = [this] (const bool& on) { setRemoteAllowNetwork (on); };
    g.remotePort = [this] { return values.remotePort; };
    s.remotePort = [this] (const int& port) { setRemotePort (port); };
    g.remotePassword = [this] { return getRemotePassword(); };
    s.remotePassword = [this] (const juce::String& password)
    {
        // The control server always has a password; a short one never replaces it.
        if (password.length() >= Virodad::PreferenceRows::WebServerPasswordPropertyComponent::minimumLength)
            setRemotePassword (password);
    };
    g.uiScaleFactor = [this] { return (float) values.uiScaleFactor; };
    s.uiScaleFactor = [this] (const float& f) { setUiScaleFactor (f); };
    g.language = [this] { return values.language; };
    s.language = [this] (const juce::String& v) { setLanguage (v); };
    g.checkForUpdatesAtStartup = [this] { return values.checkForUpdatesAtStartup; };
    s.checkForUpdatesAtStartup = [this] (const bool& on) { setCheckForUpdatesAtStartup (on); };
    g.releaseChannel = [this] { return values.releaseChannel; };
    s.releaseChannel = [this] (const juce::String& v) { setReleaseChannel (v); };
    g.focusDimPercent = [this] { return values.focusDimPercent; };
    s.focusDimPercent = [this] (const int& p) { setFocusDimPercent (p); };
    g.trackLaneTintStrength = [this] { return values.trackLaneTintStrength; };
    s.trackLaneTintStrength = [this] (const int& p) { setTrackLaneTintStrength (p, true); };
    g.colorTrackHeaders = [this] { return values.colorTrackHeaders; };
    s.colorTrackHeaders = [this] (const bool& on) { setColorTrackHeaders (on, true); };
    g.showBackgroundLogo = [this] { return values.showBackgroundLogo; };
    s.showBackgroundLogo = [this] (const bool& on) { setShowBackgroundLogo (on, true); };
    g.showFps = [this] { return values.showFps; };
    s.showFps = [this] (const bool& on) { setShowFps (on); };
    g.knobValuePopup = [this] { return values.knobValuePopup; };
    s.knobValuePopup = [this] (const bool& on) { setKnobValuePopup (on, true); };
    g.pluginWindowsDetached = [this] { return values.pluginWindowsDetached; };
    s.pluginWindowsDetached = [this] (const bool& on) { setPluginWindowsDetached (on, true); };
    g.lv2EmbedGuis = [this] { return values.lv2EmbedGuis; };
    s.lv2EmbedGuis = [this] (const bool& on) { setLv2EmbedGuis (on, true); };
    g.clipLoopOnEdgeDrag = [this] { return values.clipLoopOnEdgeDrag; };
    s.clipLoopOnEdgeDrag = [this] (const bool& on) { setClipLoopOnEdgeDrag (on, true); };
    g.clipEdgeSnap = [this] { return values.clipEdgeSnap; };
    s.clipEdgeSnap = [this] (const bool& on) { setClipEdgeSnap (on, true); };
    g.clipAutoCrossfade = [this] { return values.clipAutoCrossfade; };
    s.clipAutoCrossfade = [this] (const bool& on) { setClipAutoCrossfade (on, true); };
    g.midiRecordOffsetMs = [this] { return values.midiRecordOffsetMs; };
    s.midiRecordOffsetMs = [this] (const int& ms) { setMidiRecordOffsetMs (ms, true); };
    g.pianoRollInteraction = [this] { return Virodad::interactionSettingsOf (values.pianoRollInteraction); };
    s.pianoRollInteraction = [this] (const Virodad::PianoRollInteractionSettings& p)
    { setPianoRollInteractionSettings (fromDialog (p)); };
    g.playheadClickSeekMode = [this] { return getPlayheadClickSeekMode(); };
    s.playheadClickSeekMode = [this] (const int& m) { setPlayheadClickSeekMode (m); };
    g.followPlayheadMode = [this] { return getFollowPlayheadMode(); };
    s.followPlayheadMode = [this] (const int& m) { setFollowPlayheadMode (m); };
    g.stopPlayheadMode = [this] { return getStopPlayheadMode(); };
    s.stopPlayheadMode = [this] (const int& m) { setStopPlayheadMode (m); };
    g.keyboardPianoEnabled = [this] { return values.keyboardPianoEnabled; };
    s.keyboardPianoEnabled = [this] (const bool& on) { setKeyboardPianoEnabled (on); };
    g.kbLayout = [this] { return values.kbLayout == "pianoRow" ? 1 : 0; };
    s.kbLayout = [this] (const int& layout) { setTypingKeyboardLayout (layout == 1 ? "pianoRow" : "twoRows"); };
    d.saveSettings = [this] { saveSettings(); };
    d.getPluginSearchPaths = [this] { return values.pluginPaths; };
    d.setPluginSearchPaths = [this] (const juce::StringArray& paths) { values.pluginPaths = paths; };
    d.pluginScanFinished = [this]
    {
        Virodad::PluginCatalog::invalidate();
        applyPluginSearchPaths();
        store.dispatch (VirodadStore::PluginRescanCompleteAction{
            VirodadStore::makeActionUndoInfo ("Plugin scan complete", false, false)});
        // A rack whose plug-in was missing before the scan may load it now,
        // and the browser offers what the scan found.
        refreshRackView();
        browserState->deviceCatalogue.refreshDeviceLists();
    };
    d.pluginScanStatus = [this] (const juce::String& text, bool stopped)
    { showToast ((stopped ? "Plugin scan stopped: " : "Plugin scan complete: ") + text); };
    // The plug-in list's stars are the browser's.
    d.getStarredPluginIds = [this]
    { return browserSlot != nullptr ? browserSlot->getStarredKeys() : std::set<juce::String>{}; };
    d.setPluginStarred = [this] (const juce::String& key, bool starred)
    {
        if (browserSlot != nullptr && browserSlot->isStarred (key) != starred)
            browserSlot->toggleStar (key);
    };
    dialogs->settingsDialogs = std::make_unique<Virodad::SettingsDialogsController> (std::move (d));
}

void AppShell::showWelcomeDialogOnFirstStart()
{
    // It is placed on the main window: a shell without one on screen (a test's) asks nothing.
    if (testMode || values.welcomeDialogShown || !isShowing())
        return;
    values.welcomeDialogShown = true;
    saveSettings();
    if (auto* settingsDialogs = dialogs->settingsDialogs.get())
        settingsDialogs->showWelcomeDialog ("Virodad first-time Setup");
}

void AppShell::checkCloudSessionExpiry()
{
    if (settings.cloudSessionToken.isEmpty())
        return;
    auto& client = CloudSamplesClient::instance();
    client.setSessionToken (settings.cloudSessionToken);
    client.fetchUserInfo (Virodad::getCloudBaseUrl(),
                          [safe = juce::WeakReference<AppShell> (this)] (const CloudSamplesClient::UserInfoResult& r)
                          {
                              auto* shell = safe.get();
                              if (shell == nullptr || !CloudSamplesClient::isExpiredSignIn (r))
                                  return;
                              shell->settings.cloudSessionToken = {};
                              CloudSamplesClient::instance().setSessionToken ({});
                              shell->browserSlot->setCloudAuthToken ({});
                              shell->saveSettings();
                              shell->refreshLobbyView();
                              shell->showToast ("Your Virodad sign-in has expired. Please sign in again.");
                          });
}

void AppShell::openMidiSettings()
{
    if (auto* settingsDialogs = dialogs->settingsDialogs.get())
        settingsDialogs->showMidiSettingsDialog();
}

void AppShell::showAudioSettingsDialog()
{
    if (auto* settingsDialogs = dialogs->settingsDialogs.get())
        settingsDialogs->showAudioSettingsDialog();
}

// The plug-in settings window, created once and kept; with scan, a search for new plug-ins from the default paths.
void AppShell::showPluginSettings (bool scan)
{
    auto* settingsDialogs = dialogs->settingsDialogs.get();
    if (settingsDialogs == nullptr)
        return;
    auto* dialog = settingsDialogs->ensurePluginSettingsWindow (true);
    if (dialog == nullptr)
        return;
    dialog->toFront (true);
    if (scan)
        dialog->startBackgroundScan (true); // restores the default paths, then searches for new plug-ins
}

void AppShell::showPreferencesDialog()
{
    if (auto* settingsDialogs = dialogs->settingsDialogs.get())
        settingsDialogs->showPreferencesDialog();
}
