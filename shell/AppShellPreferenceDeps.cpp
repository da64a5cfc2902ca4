// The settings dialogs' record: every preference the windows show is read
// from the shell's values and applied through the shell's setters, each of
// which saves "settings.xml" before it returns.

#include "app/settings/SettingsFile.h"
#include "remote/ComputerKeyboardNoteMap.h"
#include "shell/AppShell.h"
#include "shell/editors/PianoRollEngineAccessFactory.h"
#include "shell/ops/AutoPreview.h"
#include "shell/state/BrowserState.h"
#include "shell/state/DialogState.h"
#include "shell/state/MidiState.h"
#include "shell/state/SettingsOps.h"
#include "shell/state/WindowOps.h"
#include "store/StateStore.h"
#include "widgets/NoteNaming.h"
#include "widgets/ShortcutRegistry.h"

#include "Common/AppLog.h"
#include "Common/TrackColourThemes.h"
#include "app/audio/StartupMarkers.h"
#include "browser/BrowserDropController.h"
#include "browser/BrowserPanel.h"
#include "cloud/CloudBaseUrl.h"
#include "cloud/CloudSamplesClient.h"
#include "dialogs/preferences/PreferenceRows.h"
#include "dialogs/preferences/RemoteRows.h"
#include "plugins/PluginCatalog.h"
#include "rack/RackPresenter.h"
#include "rack/RackTabComponent.h"
#include "rack/controllers/ControllerRuntimeManager.h"
#include "remote/server/ControlServerStart.h"
#include "shell/ContentEditorPresenter.h"
#include "store/actions/SelectionTransportProjectActions.h"
#include "theme/ThemePalette.h"
#include "theme/Typography.h"
#include "widgets/ThemedDialog.h"

namespace
{
// Copies the dialog's record into the type the engine keeps, field by field, so a field added to
// both types must also be added here or the choice made in the dialog is lost on the way to
// setPianoRollInteractionSettings.
Virodad::PianoRollInteraction fromDialog (const Virodad::PianoRollInteractionSettings& s)
{
    Virodad::PianoRollInteraction p;
    p.defaultTool = s.defaultTool;
    p.bareClickEmpty = s.bareClickEmpty;
    p.dragEmpty = s.dragEmpty;
    // The dialog's value is compared with zero: 0 gives false, while 1 or any other number gives
    // true.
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

// Fills one record of functions and hands it to a new settings controller. Nothing is read or
// applied while it is being built: each getter looks at the shell when a dialog calls it, so a
// window opened later shows the value of that moment. The functions hold the shell by reference,
// so the shell must outlive the controller.
void ShellWindowOps::buildSettingsDialogs (AppShell& shell)
{
    Virodad::SettingsDialogsController::Dependencies d;
    // These are plain pointers to the shell and to things it holds; the record owns none of them.
    d.shell = &shell;
    d.deviceManager = &shell.devices;
    d.themeWatcher = &shell.dialogs->themeWatcher;
    // The dialog's content changes hands twice by move, from the caller to this function and on to
    // the shell, so the caller must not touch it afterwards.
    d.launchDialog = [&shell] (std::unique_ptr<juce::Component> content, const juce::String& title, bool resizable,
                               juce::Component* around)
    { return shell.launchDialog (std::move (content), title, resizable, around); };
    // The colours are copied into a vector, so the caller's list does not depend on the theme
    // table it came from.
    d.themeColours = [] (const juce::String& name)
    {
        const auto colours = Virodad::trackColorThemeColours (name);
        return std::vector<juce::Colour> (colours.begin(), colours.end());
    };
    // The rate the engine runs at; 0 until it has been prepared.
    d.deviceSampleRate = [&shell] { return shell.engine.getSampleRate(); };

    // The marker functions and the safe mode flag belong to the whole process and not to one
    // shell, which is why these functions capture nothing.
    d.audioSafeMode.armMarker = [] { Virodad::markAudioDeviceOpenInProgress(); };
    d.audioSafeMode.clearMarker = [] { Virodad::clearAudioDeviceOpenMarker(); };
    // Lowers the flag only. The start marker is separate and goes away through clearMarker.
    d.audioSafeMode.endSafeMode = [] { Virodad::audioSafeModeActive = false; };
    d.audioSafeMode.isActive = [] { return Virodad::audioSafeModeActive.load(); };
    d.audioSafeMode.log = [] (const juce::String& line) { Virodad::AppLog::write (line); };

    // Turns the stored ports into the dialog's rows. The row is filled by position, so the order
    // id, name, enabled, port, driver must match the order of the members in DeviceSelection;
    // members of the same type that swap places would still compile and carry the wrong value.
    const auto toSelections = [] (const std::vector<Virodad::ConfiguredMidiPort>& list)
    {
        std::vector<MidiSettingsDialog::DeviceSelection> out;
        for (const auto& e : list)
            out.push_back ({e.id, e.name, e.enabled, e.port, e.driver});
        return out;
    };
    // The way back from toSelections, with the same order. Just these five values survive a pass
    // through the dialog, so anything more a port should remember has to be added to both
    // converters.
    const auto toEntries = [] (const std::vector<MidiSettingsDialog::DeviceSelection>& list)
    {
        std::vector<Virodad::ConfiguredMidiPort> out;
        for (const auto& s : list)
            out.push_back ({s.identifier, s.name, s.enabled, s.port, s.driverId});
        return out;
    };
    // The converter is captured by value because it is a local of this function, while the getter
    // is called long after the function has returned.
    d.getMidiInputs = [&shell, toSelections] { return toSelections (shell.midiState->configuredMidiInputs); };
    d.getMidiOutputs = [&shell, toSelections] { return toSelections (shell.midiState->configuredMidiOutputs); };
    // Inputs and outputs are handed over in one call, so the shell gets the complete new choice at
    // once. A port the user switched off is still in the list, with enabled false.
    d.applyMidiSelections = [&shell, toEntries] (const auto& inputs, const auto& outputs)
    { shell.applyConfiguredMidiPorts (toEntries (inputs), toEntries (outputs)); };
    // The scripts are looked for once; later openings reuse what was found.
    // A script from the user-writable folder is never preselected for a new
    // device by its name: the user picks it by hand.
    d.getMidiDrivers = [&shell]
    {
        std::vector<MidiSettingsDialog::DriverOption> out;
        // Without controller runtimes the dialog gets an empty list and offers no drivers.
        if (shell.controllerRuntimes == nullptr)
            return out;
        // The match words of a driver from the user's folder are replaced by an empty list, while
        // its id, name and vendor ids are passed on as they are. It therefore still appears among
        // the choices.
        for (const auto& driver : shell.controllerRuntimes->getDrivers())
            out.push_back (
                {driver.id, driver.name, driver.inUserFolder ? juce::StringArray() : driver.tokens, driver.vendorIds});
        return out;
    };
    d.getControllersFolder = [] { return ShellSettingsOps::getControllerScriptsFolder().getFullPathName(); };
    // The same value is offered again as g.remoteEnabled further down. Both read shell.values, so
    // the two cannot disagree.
    d.getRemoteEnabled = [&shell] { return shell.values.remoteEnabled; };
    // True only if a password is set and this run has no local client token. With both present the
    // answer is false, because the drivers then sign in with the token. syncControllerRuntime
    // works out hasPassword in the same way, so the two should change together.
    d.getRemoteHasPassword = [&shell]
    { return shell.hasRemotePassword() && Virodad::localClientTokenForThisRun().isEmpty(); };
    d.log = [] (const juce::String& line) { Virodad::AppLog::write (line); };
    // A familiar DAW's keys: a key another command holds is never taken from it.
    d.keyBindingRequest = [&shell] (const juce::String& id, const juce::KeyPress& key)
    {
        // An unknown command, or one that already has this key, is left alone without a log line.
        // Asking for the same set of keys a second time therefore changes nothing.
        if (!shell.shortcuts.hasCommand (id) || shell.shortcuts.findBinding (id) == key)
            return;
        // The conflict is looked up before anything is bound. If another command holds the key,
        // this one keeps its present binding and the log names the holder.
        if (const auto holder = shell.shortcuts.findConflict (key, id); holder.isNotEmpty())
        {
            Virodad::AppLog::write ("[Shortcuts] " + id + " keeps its key: " + key.getTextDescription() +
                                    " is bound to " + holder);
            return;
        }
        shell.shortcuts.setBinding (id, key);
    };

    // Short names for two parts of d, not copies: what is assigned through them lands in the
    // record that is moved into the controller at the end. They must not be used after that move.
    auto& g = d.get;
    auto& s = d.set;
    g.clipContentColor = [&shell] { return shell.values.clipContentColor; };
    // Several setters take a second argument, which is true for a value the user has settled on.
    // Where the same setter also serves a preview, the preview passes false, as with the rack
    // sidebar colour below.
    s.clipContentColor = [&shell] (const juce::String& v) { shell.setClipContentColor (v, true); };
    g.sidebarColorMode = [&shell] { return shell.values.sidebarColorMode; };
    s.sidebarColorMode = [&shell] (const juce::String& v) { shell.setSidebarColorMode (v, true); };
    g.rackSidebarGlobalColor = [&shell] { return juce::Colour (shell.values.rackSidebarGlobalColor); };
    s.rackSidebarGlobalColor = [&shell] (const juce::Colour& c) { shell.setRackSidebarGlobalColor (c, true); };
    // Runs the same setter as the final choice but with false, so the colour can be tried out
    // before it is settled.
    s.rackSidebarGlobalColorPreview = [&shell] (const juce::Colour& c) { shell.setRackSidebarGlobalColor (c, false); };
    g.trackMixerColorTheme = [&shell] { return shell.values.trackMixerColorTheme; };
    s.trackMixerColorTheme = [&shell] (const juce::String& v) { shell.setTrackMixerColorTheme (v, true); };
    g.useProjectAbsoluteColors = [&shell] { return shell.values.useProjectAbsoluteColors; };
    s.useProjectAbsoluteColors = [&shell] (bool on) { shell.setUseProjectAbsoluteColors (on); };
    // Secrets: the credential store only, never the settings file or the log.
    g.openAiApiToken = [&shell] { return shell.getAiServiceToken(); };
    s.openAiApiToken = [&shell] (const juce::String& token) { shell.setAiServiceToken (token); };
    g.backupInterval = [&shell] { return shell.values.backupInterval; };
    s.backupInterval = [&shell] (const juce::String& v) { shell.setAutosaveInterval (v, true); };
    // Gives the full path of the folder the shell resolves, not the stored text, so what the
    // dialog shows can differ from what was last typed in.
    g.projectsFolder = [&shell] { return shell.resolveProjectsFolder().getFullPathName(); };
    s.projectsFolder = [&shell] (const juce::String& v) { shell.setProjectsFolder (v, true); };

    // The row number is the colour's slot in getThemeAccentColour and setThemeColour, so the rows
    // must stay in slot order: row 0 is the primary colour, row 3 the rack top. A new slot needs a
    // new row here, since the loop below runs to themeColourCount and reads one row for each.
    const std::pair<std::function<juce::Colour()>*, std::function<void (const juce::Colour&)>*> accents[]{
        {&g.themePrimaryColor, &s.themePrimaryColor},       {&g.themeSecondaryColor, &s.themeSecondaryColor},
        {&g.themeTertiaryColor, &s.themeTertiaryColor},     {&g.themeRackTopColor, &s.themeRackTopColor},
        {&g.themeRackBottomColor, &s.themeRackBottomColor}, {&g.themeRackTitlebarColor, &s.themeRackTitlebarColor}};
    // Each pass assigns through the row's pointers and captures the slot by value. With i = 4,
    // themeRackBottomColor reads and writes slot 4 for good, whatever the loop does next.
    for (int i = 0; i < AppShell::themeColourCount; ++i)
    {
        *accents[i].first = [&shell, i] { return shell.getThemeAccentColour (i); };
        *accents[i].second = [&shell, i] (const juce::Colour& c) { shell.setThemeColour (i, c); };
    }
    // One function previews all the accents, so the slot comes from the caller here instead of
    // being bound as in the loop above.
    s.themeAccentColorPreview = [&shell] (int slot, juce::Colour c) { shell.previewThemeAccentColour (slot, c); };
    g.playheadColorSource = [&shell] { return shell.values.playheadColorSource; };
    g.playheadCustomColor = [&shell] { return juce::Colour (shell.values.playheadCustomColor); };
    g.shortcutRegistry = [&shell] { return &shell.shortcuts; };
    // The source is handed on as the plain number. The preview below turns it into the enum itself
    // and limits it to 0 to 4 first, because the cast checks no range: 7 becomes 4 and -1 becomes
    // 0. A further colour source needs that upper limit raised.
    s.playheadColor = [&shell] (int source, juce::Colour c) { shell.setPlayheadColourPreference (source, c, true); };
    // A preview is shown, never stored: only the chosen colour is the preference.
    s.playheadColorPreview = [&shell] (int source, juce::Colour c)
    { shell.setPlayheadColour (static_cast<Virodad::PlayheadColorSource> (juce::jlimit (0, 4, source)), c); };

    g.typographyPreset = [&shell] { return shell.values.typographyPreset; };
    s.typographyPreset = [&shell] (const juce::String& v) { shell.applyTypographyPreset (v, true); };
    g.themedDialogComboBoxTypographyPreset = [&shell] { return shell.values.themedDialogComboBoxTypographyPreset; };
    s.themedDialogComboBoxTypographyPreset = [&shell] (const juce::String& v)
    { shell.applyThemedDialogComboBoxTypographyPreset (v, true); };
    g.playbackTimeFont = [&shell] { return shell.values.playbackTimeFont; };
    s.playbackTimeFont = [&shell] (const juce::String& v) { shell.setPlaybackTimeFont (v); };
    g.octaveNumbering = [&shell] { return shell.values.octaveNumbering; };
    s.octaveNumbering = [&shell] (const juce::String& v) { shell.setOctaveNumbering (v); };

    // Each row names its own kind, so unlike the accent table these rows may stand in any order. A
    // new kind of preview needs a row here, or its getter and setter stay empty.
    const std::pair<AppShell::AutoPreview, std::pair<std::function<bool()>*, std::function<void (bool)>*>> previews[]{
        {AppShell::AutoPreview::samples, {&g.autoPreviewSamples, &s.autoPreviewSamples}},
        {AppShell::AutoPreview::instruments, {&g.autoPreviewInstruments, &s.autoPreviewInstruments}},
        {AppShell::AutoPreview::midi, {&g.autoPreviewMidi, &s.autoPreviewMidi}},
        {AppShell::AutoPreview::trackPresets, {&g.autoPreviewTrackPresets, &s.autoPreviewTrackPresets}}};
    // The kind is copied into each function under its own name because C++17 does not let a lambda
    // capture a structured binding directly. The pointers in the pair are used during the loop
    // only and are not kept.
    for (const auto& [which, pair] : previews)
    {
        *pair.first = [&shell, which = which] { return ShellSettingsOps::getAutoPreview (shell, which); };
        *pair.second = [&shell, which = which] (bool on) { shell.setAutoPreview (which, on); };
    }
    g.audioWorkerCountPreference = [&shell] { return shell.values.audioWorkerCountPreference; };
    s.audioWorkerCountPreference = [&shell] (int n) { shell.setAudioWorkerCountPreference (n); };
    g.recordingBitDepth = [&shell] { return shell.values.recordingBitDepth; };
    s.recordingBitDepth = [&shell] (int bits) { shell.setRecordingBitDepth (bits); };
    g.remoteEnabled = [&shell] { return shell.values.remoteEnabled; };
    s.remoteEnabled = [&shell] (bool on) { shell.setRemoteEnabled (on); };
    g.remoteAllowNetwork = [&shell] { return shell.values.remoteAllowNetwork; };
    s.remoteAllowNetwork = [&shell] (bool on) { shell.setRemoteAllowNetwork (on); };
    g.remotePort = [&shell] { return shell.values.remotePort; };
    s.remotePort = [&shell] (int port) { shell.setRemotePort (port); };
    // The password is fetched through the shell, not from shell.values like the other remote
    // settings around it.
    g.remotePassword = [&shell] { return shell.getRemotePassword(); };
    // A password of exactly minimumLength characters is accepted. A shorter one is dropped and the
    // old one stays in force; the caller gets no result, so it has to read g.remotePassword to see
    // which one holds.
    s.remotePassword = [&shell] (const juce::String& password)
    {
        // The control server always has a password; a short one never replaces it.
        if (password.length() >= Virodad::PreferenceRows::WebServerPasswordPropertyComponent::minimumLength)
            shell.setRemotePassword (password);
    };
    g.uiScaleFactor = [&shell] { return (float)shell.values.uiScaleFactor; };
    s.uiScaleFactor = [&shell] (float f) { shell.setUiScaleFactor (f); };
    g.language = [&shell] { return shell.values.language; };
    s.language = [&shell] (const juce::String& v) { shell.setLanguage (v); };
    g.checkForUpdatesAtStartup = [&shell] { return shell.values.checkForUpdatesAtStartup; };
    s.checkForUpdatesAtStartup = [&shell] (bool on) { shell.setCheckForUpdatesAtStartup (on); };
    g.releaseChannel = [&shell] { return shell.values.releaseChannel; };
    s.releaseChannel = [&shell] (const juce::String& v) { shell.setReleaseChannel (v); };
    g.focusDimPercent = [&shell] { return shell.values.focusDimPercent; };
    s.focusDimPercent = [&shell] (int p) { shell.setFocusDimPercent (p); };
    g.trackLaneTintStrength = [&shell] { return shell.values.trackLaneTintStrength; };
    s.trackLaneTintStrength = [&shell] (int p) { shell.setTrackLaneTintStrength (p, true); };
    g.colorTrackHeaders = [&shell] { return shell.values.colorTrackHeaders; };
    s.colorTrackHeaders = [&shell] (bool on) { shell.setColorTrackHeaders (on, true); };
    g.showBackgroundLogo = [&shell] { return shell.values.showBackgroundLogo; };
    s.showBackgroundLogo = [&shell] (bool on) { shell.setShowBackgroundLogo (on, true); };
    g.showFps = [&shell] { return shell.values.showFps; };
    s.showFps = [&shell] (bool on) { shell.setShowFps (on); };
    g.knobValuePopup = [&shell] { return shell.values.knobValuePopup; };
    s.knobValuePopup = [&shell] (bool on) { shell.setKnobValuePopup (on, true); };
    g.pluginWindowsDetached = [&shell] { return shell.values.pluginWindowsDetached; };
    s.pluginWindowsDetached = [&shell] (bool on) { shell.setPluginWindowsDetached (on, true); };
    g.lv2EmbedGuis = [&shell] { return shell.values.lv2EmbedGuis; };
    s.lv2EmbedGuis = [&shell] (bool on) { shell.setLv2EmbedGuis (on, true); };
    g.clipLoopOnEdgeDrag = [&shell] { return shell.values.clipLoopOnEdgeDrag; };
    s.clipLoopOnEdgeDrag = [&shell] (bool on) { shell.setClipLoopOnEdgeDrag (on, true); };
    g.clipEdgeSnap = [&shell] { return shell.values.clipEdgeSnap; };
    s.clipEdgeSnap = [&shell] (bool on) { shell.setClipEdgeSnap (on, true); };
    g.clipAutoCrossfade = [&shell] { return shell.values.clipAutoCrossfade; };
    s.clipAutoCrossfade = [&shell] (bool on) { shell.setClipAutoCrossfade (on, true); };
    g.midiRecordOffsetMs = [&shell] { return shell.values.midiRecordOffsetMs; };
    s.midiRecordOffsetMs = [&shell] (int ms) { shell.setMidiRecordOffsetMs (ms, true); };
    // Read from the engine, which holds the settings in use, and not from shell.values. On the way
    // back the dialog's record goes through fromDialog first.
    g.pianoRollInteraction = [&shell] { return shell.engine.pianoRollInteraction; };
    s.pianoRollInteraction = [&shell] (const Virodad::PianoRollInteractionSettings& p)
    { shell.setPianoRollInteractionSettings (fromDialog (p)); };
    g.playheadClickSeekMode = [&shell] { return shell.getPlayheadClickSeekMode(); };
    s.playheadClickSeekMode = [&shell] (int m) { shell.setPlayheadClickSeekMode (m); };
    g.followPlayheadMode = [&shell] { return shell.getFollowPlayheadMode(); };
    s.followPlayheadMode = [&shell] (int m) { shell.setFollowPlayheadMode (m); };
    g.stopPlayheadMode = [&shell] { return shell.getStopPlayheadMode(); };
    s.stopPlayheadMode = [&shell] (int m) { shell.setStopPlayheadMode (m); };
    g.keyboardPianoEnabled = [&shell] { return shell.values.keyboardPianoEnabled; };
    s.keyboardPianoEnabled = [&shell] (bool on) { shell.setKeyboardPianoEnabled (on); };
    // The layout is stored as text but the dialog works with a number. The two conversions must
    // stay each other's inverse, or the dialog would show a different layout from the one just
    // chosen.
    g.kbLayout = [&shell] { return Virodad::keyboardLayoutFromText (shell.values.kbLayout); };
    s.kbLayout = [&shell] (int layout) { shell.setTypingKeyboardLayout (Virodad::keyboardLayoutToText (layout)); };
    d.saveSettings = [&shell] { shell.saveSettings(); };
    d.getPluginSearchPaths = [&shell] { return shell.values.pluginPaths; };
    // Replaces the list in memory and does nothing else. The shell applies the paths in
    // pluginScanFinished, and writing them to disk is left to saveSettings.
    d.setPluginSearchPaths = [&shell] (const juce::StringArray& paths) { shell.values.pluginPaths = paths; };
    // Brings the shell up to date after a scan. The order matters: the catalogue is invalidated
    // and the search paths applied first, so that the rack and the browser, refreshed last, do not
    // work from what was known before the scan.
    d.pluginScanFinished = [&shell]
    {
        Virodad::PluginCatalog::invalidate();
        shell.applyPluginSearchPaths();
        shell.store.dispatch (VirodadStore::PluginRescanCompleteAction{
            VirodadStore::makeActionUndoInfo ("Plugin scan complete", false, false)});
        // A rack whose plug-in was missing before the scan may load it now,
        // and the browser offers what the scan found.
        shell.refreshRackView();
        shell.browserState->deviceCatalogue.refreshDeviceLists();
    };
    // The brackets around the choice are needed: without them the text would be joined to the
    // second wording only, and a stopped scan would lose its details. With stopped true and the
    // text "3 found", the toast reads "Plugin scan stopped: 3 found".
    d.pluginScanStatus = [&shell] (const juce::String& text, bool stopped)
    { shell.showToast ((stopped ? "Plugin scan stopped: " : "Plugin scan complete: ") + text); };
    // The plug-in list's stars are the browser's.
    d.getStarredPluginIds = [&shell]
    { return shell.browserSlot != nullptr ? shell.browserSlot->getStarredKeys() : std::set<juce::String>{}; };
    d.setPluginStarred = [&shell] (const juce::String& key, bool starred)
    {
        // The browser offers a toggle, not a set, so it is called only when the wanted state
        // differs from the present one. Starring a key that already has its star would otherwise
        // remove it. Without a browser nothing is changed, just as the getter above then gives an
        // empty set.
        if (shell.browserSlot != nullptr && shell.browserSlot->isStarred (key) != starred)
            shell.toggleBrowserStar (key);
    };
    // The record is moved, so d, g and s are finished here. Calling the function again would
    // destroy the earlier controller and put a new one in its place.
    shell.dialogs->settingsDialogs = std::make_unique<Virodad::SettingsDialogsController> (std::move (d));
}

// Asks at most once for each settings file, and needs buildSettingsDialogs to have run, since the
// controller made there shows the dialog.
void AppShell::showWelcomeDialogOnFirstStart()
{
    // It is placed on the main window: a shell without one on screen (a test's) asks nothing.
    if (testMode || values.welcomeDialogShown || !isShowing())
        return;
    // Noted and saved before the dialog opens, so a program that ends while it is on screen does
    // not ask again at the next start.
    values.welcomeDialogShown = true;
    saveSettings();
    if (auto* settingsDialogs = dialogs->settingsDialogs.get())
        settingsDialogs->showWelcomeDialog ("Virodad first-time Setup");
}

// Asks the cloud service about the stored sign-in and signs the user out only if the answer says
// it has expired. Any other result, including a failure not counted as expiry, leaves the sign-in
// as it is.
void AppShell::checkCloudSessionExpiry()
{
    if (settings.cloudSessionToken.isEmpty())
        return;
    auto& client = CloudSamplesClient::instance();
    // The request below takes only the address and a callback, so the client must have the token
    // before it is sent.
    client.setSessionToken (settings.cloudSessionToken);
    client.fetchUserInfo (Virodad::getCloudBaseUrl(),
                          [safe = juce::WeakReference<AppShell> (this)] (const CloudSamplesClient::UserInfoResult& r)
                          {
                              // The answer comes later and the shell may be gone by then, so the
                              // callback holds a weak reference and gives up when it is empty.
                              auto* shell = safe.get();
                              if (shell == nullptr || !CloudSamplesClient::isExpiredSignIn (r))
                                  return;
                              // The token is kept in three places: the settings, the cloud client
                              // and the browser. All are cleared, so none goes on using the
                              // expired one. Saving comes after that, so the old token is not
                              // written back, and the lobby is redrawn once the user counts as
                              // signed out.
                              shell->settings.cloudSessionToken = {};
                              CloudSamplesClient::instance().setSessionToken ({});
                              if (shell->browserSlot != nullptr)
                                  shell->browserSlot->setCloudAuthToken ({});
                              shell->saveSettings();
                              shell->refreshLobbyView();
                              shell->showToast ("Your Virodad sign-in has expired. Please sign in again.");
                          });
}

// Like the other openers below, this does nothing until buildSettingsDialogs has made the
// controller.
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
    // The window remains the controller's; the pointer is used only within this call and may be
    // null.
    auto* dialog = settingsDialogs->ensurePluginSettingsWindow (true);
    if (dialog == nullptr)
        return;
    // The window may already be open behind others, so it is raised and given the keyboard focus
    // each time. Without scan, that is all that happens to an open window.
    dialog->toFront (true);
    if (scan)
        dialog->startBackgroundScan (true); // restores the default paths, then searches for new plug-ins
}

void AppShell::showPreferencesDialog()
{
    if (auto* settingsDialogs = dialogs->settingsDialogs.get())
        settingsDialogs->showPreferencesDialog();
}
