// The preferences the settings dialogs change that the shell keeps itself:
// each setter validates, applies at once and saves.

#include "Common/StopPlayheadMode.h"
#include "app/settings/SettingsFile.h"
#include "editors/PianoRollComponent.h"
#include "editors/PianoRollContainer.h"
#include "engine/HostAudioProcessor.h"
#include "shell/AppShell.h"
#include "shell/MainToolbar.h"
#include "shell/ShellTitleBar.h"
#include "shell/editors/PianoRollEngineAccessFactory.h"
#include "shell/ops/AutoPreview.h"
#include "shell/ops/TypingPianoKeys.h"
#include "shell/state/AutosaveState.h"
#include "shell/state/ClipEditorsState.h"
#include "shell/state/RackState.h"
#include "store/StateStore.h"
#include "theme/Typography.h"
#include "widgets/BackgroundLogo.h"
#include "widgets/NoteNaming.h"
#include "widgets/OutputVisualizer.h"

#include "remote/ComputerKeyboardNoteMap.h"

#include "Common/AppLog.h"
#include "Common/FollowPlayheadMode.h"
#include "Common/TrackColourThemes.h"
#include "app/FramePacing.h"
#include "app/settings/SettingsFormat.h"
#include "arrangement/view/TracksArrangementPanel.h"
#include "browser/BrowserPanel.h"
#include "editors/beats/BeatsEditorContainer.h"
#include "editors/sample/SampleEditorContainer.h"
#include "engine/master/MasterLayoutTable.h"
#include "rack/RackTabComponent.h"
#include "shell/DiscreteMonitorOutputs.h"
#include "shell/ShellControlServer.h"
#include "shell/ShellMixer.h"
#include "shell/TranslationFiles.h"
#include "shell/ops/DrumKitColours.h"
#include "shell/state/SettingsOps.h"
#include "shell/state/ViewOps.h"
#include "theme/AppearanceChoices.h"
#include "theme/BackgroundArtwork.h"

// The preferences dialogs' setters of the shell's own values (ShellPreferenceCallbacks.cpp);
// each clamps or canonicalises, applies and saves.
void AppShell::setUiScaleFactor (double factor)
{
    // The limited value is what gets stored and what the desktop receives, so a request for 3.0
    // both saves and shows 2.0.
    values.uiScaleFactor = juce::jlimit (0.5, 2.0, factor);
    juce::Desktop::getInstance().setGlobalScaleFactor ((float)values.uiScaleFactor);
    Virodad::FramePacing::rateUnratedDisplays();
    saveSettings();
}

void AppShell::setFocusDimPercent (int percent)
{
    // Held to 0 to 50, so 80 becomes 50. The repaint that follows makes the new dimming visible at
    // once.
    values.focusDimPercent = juce::jlimit (0, 50, percent);
    repaint();
    saveSettings();
}

void AppShell::setAudioWorkerCountPreference (int count)
{
    // Every negative count folds to -1, 0 to 32 pass unchanged and larger ones stop at 32: -5
    // gives -1, 0 stays 0, 100 gives 32. The engine is handed the stored result, not the raw
    // argument.
    values.audioWorkerCountPreference = count < -1 ? -1 : juce::jmin (count, 32);
    engine.setRenderWorkerCount (values.audioWorkerCountPreference);
    saveSettings();
}

void AppShell::setRecordingBitDepth (int bits)
{
    // Only 16, 24 and 32 are kept; anything else, such as 20, is stored as 24.
    values.recordingBitDepth = (bits == 16 || bits == 24 || bits == 32) ? bits : 24;
    saveSettings();
}

void AppShell::setRemotePort (int port)
{
    // Limited before the comparison below, so asking for port 80 while 1025 is stored counts as no
    // change and leaves a running server alone.
    port = juce::jlimit (1025, 65535, port);
    if (port == values.remotePort)
        return;
    // Stored before the restart because the start call takes no port argument. With remote control
    // off, the number is only kept.
    values.remotePort = port;
    if (values.remoteEnabled)
    {
        // Stop comes before start, so the old server has ended before its replacement is brought
        // up on the changed port.
        ShellSettingsOps::stopWebSocketControlServer (*this);
        startWebSocketControlServer();
    }
    updateRemoteWebButtonState();
    saveSettings();
}

void AppShell::setRemoteEnabled (bool on)
{
    // Setting the state it already has must do nothing: a second "on" would otherwise start the
    // server again and a second "off" would save for no reason.
    if (on == values.remoteEnabled)
        return;
    values.remoteEnabled = on;
    if (on)
        startWebSocketControlServer();
    else if (controlServer != nullptr)
    {
        ShellSettingsOps::stopWebSocketControlServer (*this);
        Virodad::AppLog::write ("[WS CONTROL] Server stopped (disabled in preferences)");
    }
    updateRemoteWebButtonState();
    saveSettings();
    // Called for both on and off, after the server has been started or stopped. The port, network
    // and password setters do not make this call.
    syncControllerRuntime();
}

void AppShell::setRemoteAllowNetwork (bool on)
{
    if (on == values.remoteAllowNetwork)
        return;
    values.remoteAllowNetwork = on;
    // Only a server that exists is restarted to pick up the choice. Otherwise the flag is just
    // stored and saved.
    if (values.remoteEnabled && controlServer != nullptr)
    {
        ShellSettingsOps::stopWebSocketControlServer (*this);
        startWebSocketControlServer();
    }
    updateRemoteWebButtonState();
    saveSettings();
}

void AppShell::setOctaveNumbering (const juce::String& naming, bool save)
{
    // The match is exact and case-sensitive: "C3" and "C5" are kept, while "c3", an empty string
    // or any other text becomes "C4".
    values.octaveNumbering = (naming == "C3" || naming == "C5") ? naming : juce::String ("C4");
    // Every note name of the program follows it.
    Virodad::NoteNaming::setOctaveNumbering (values.octaveNumbering);
    repaint();
    // With `save` false the change is live in the program but not written here, which lets a
    // caller apply a value without touching the settings file. The other setters that take `save`
    // end the same way.
    ShellSettingsOps::saveIf (*this, save);
}

void AppShell::setAutosaveInterval (const juce::String& interval, bool save)
{
    // These texts are also the stored form, so changing one makes an interval saved under the old
    // wording fall through to "Never" when it is passed in again.
    static const juce::StringArray offered{"Every 1 minutes", "Every 5 minutes", "Every 10 minutes",
                                           "Every 15 minutes"};
    // Blanks around the text and letter case are ignored, and the table's own spelling is stored:
    // " every 5 MINUTES " finds index 1 and is kept as "Every 5 minutes". "Every 2 minutes" finds
    // -1 and becomes "Never".
    const int index = offered.indexOf (interval.trim(), true);
    values.backupInterval = index >= 0 ? offered[index] : juce::String ("Never");
    autosaveState->lastAutosaveMs = juce::Time::currentTimeMillis(); // a new interval counts from now
    if (save)
        saveSettings();
}

void AppShell::setCheckForUpdatesAtStartup (bool on)
{
    values.checkForUpdatesAtStartup = on;
    saveSettings();
}

void AppShell::setReleaseChannel (const juce::String& channel)
{
    // Blank text means "stable". Any other name is kept as given apart from its outer blanks, with
    // no check against a list of channels.
    values.releaseChannel = channel.trim().isEmpty() ? juce::String ("stable") : channel.trim();
    refreshNewsHeadline();
    saveSettings();
}

void AppShell::setUseProjectAbsoluteColors (bool on)
{
    values.useProjectAbsoluteColors = on;
    saveSettings();
}

void AppShell::setShowFps (bool on)
{
    values.showFps = on;
    // The preference is stored and saved even while there is no title bar to show it.
    if (titleBar != nullptr)
        titleBar->setFpsShown (on);
    saveSettings();
}

// Returns a reference to the stored string, so a caller that needs the old password after a change
// has to copy it first.
const juce::String& AppShell::getRemotePassword() const noexcept
{
    return settings.remotePassword;
}

bool AppShell::hasRemotePassword() const noexcept
{
    return settings.remotePassword.isNotEmpty();
}

void AppShell::setRemotePassword (const juce::String& password)
{
    // Compared and stored exactly as typed, blanks included, unlike the service token below, which
    // is trimmed.
    if (password == settings.remotePassword)
        return;
    settings.remotePassword = password;
    // A running server signs clients in with the new one at once.
    if (controlServer != nullptr)
        controlServer->getServer().setPassword (password);
    updateRemoteWebButtonState();
    saveSettings();
}

const juce::String& AppShell::getAiServiceToken() const noexcept
{
    return settings.aiServiceToken;
}

void AppShell::setAiServiceToken (const juce::String& token)
{
    // A pasted key often brings a line break or blanks along.
    settings.aiServiceToken = token.trim();
    saveSettings();
}

namespace
{
// A mode number and the name the settings file keeps for it; names outside
// the table read as `fallback`.
int modeOf (const juce::String& name, const juce::StringArray& names, int fallback)
{
    // The search is case-sensitive and the position found is the mode: "Binaural" in the monitor
    // names gives 1, while "binaural" gives -1 and so the fallback.
    const int i = names.indexOf (name);
    return i >= 0 ? i : fallback;
}

// The order is the mode number, so entries can't be moved freely. setPlayheadClickSeekMode spells
// the same three names itself; a name changed in one place only would read back as the fallback.
const juce::StringArray clickSeekNames{"Off", "EmptySpaceOnly", "Anywhere"};
// setSurroundMonitorMode indexes this list with the same number it gives the engine, so the order
// has to match the engine's output modes.
const juce::StringArray monitorNames{"Discrete", "Binaural", "StereoFold"};
} // namespace

int AppShell::getPlayheadClickSeekMode() const
{
    // An unknown stored name reads as 1, "EmptySpaceOnly".
    return modeOf (values.playheadClickSeekMode, clickSeekNames, 1);
}

void AppShell::setPlayheadClickSeekMode (int mode)
{
    // Every number other than 0 and 1 is stored as "Anywhere". Reading the mode back for the panel
    // turns a 7 into 2, so the panel only ever gets 0, 1 or 2.
    values.playheadClickSeekMode = mode == 0 ? "Off" : (mode == 1 ? "EmptySpaceOnly" : "Anywhere");
    arrangementPanel->setClickSeekMode (getPlayheadClickSeekMode());
    saveSettings();
}

int AppShell::getFollowPlayheadMode() const
{
    return Virodad::parseFollowPlayheadMode (values.followPlayheadMode);
}

void AppShell::setFollowPlayheadMode (int mode)
{
    // The panel is given the mode parsed back from the stored name, so what it follows is what a
    // reload of the settings would give.
    values.followPlayheadMode = Virodad::followPlayheadModeName (mode);
    arrangementPanel->setFollowMode (getFollowPlayheadMode());
    saveSettings();
}

int AppShell::getStopPlayheadMode() const
{
    return Virodad::stopPlayheadModeFromText (values.stopPlayheadMode);
}

void AppShell::setStopPlayheadMode (int mode)
{
    // The range test relies on stopReturnToStart being the lowest mode and stopReturnToPlayStart
    // the highest. A mode added outside them would be replaced by the two-stage one.
    if (mode < HostAudioProcessor::stopReturnToStart || mode > HostAudioProcessor::stopReturnToPlayStart)
        mode = HostAudioProcessor::stopTwoStage;
    values.stopPlayheadMode = Virodad::stopPlayheadModeText (mode);
    engine.stopMode = mode; // read by stop() on this thread
    saveSettings();
}

bool ShellSettingsOps::getAutoPreview (const AppShell& shell, Virodad::AutoPreview which)
{
    switch (which)
    {
    case AppShell::AutoPreview::samples:
        return shell.values.autoPreviewSamples;
    case AppShell::AutoPreview::instruments:
        return shell.values.autoPreviewInstruments;
    case AppShell::AutoPreview::midi:
        return shell.values.autoPreviewMidi;
    case AppShell::AutoPreview::trackPresets:
        return shell.values.autoPreviewTrackPresets;
    }
    // Reached only by a value outside the four kinds. The switch has no default, so compilers that
    // check enum switches can point out a kind added later.
    return false;
}

void AppShell::setAutoPreview (AutoPreview which, bool on)
{
    switch (which)
    {
    case AutoPreview::samples:
        values.autoPreviewSamples = on;
        break;
    case AutoPreview::instruments:
        values.autoPreviewInstruments = on;
        break;
    case AutoPreview::midi:
        values.autoPreviewMidi = on;
        break;
    case AutoPreview::trackPresets:
        values.autoPreviewTrackPresets = on;
        break;
    }
    // The browser takes all four flags together, whichever one changed. Without a browser the
    // choice is still stored and saved.
    if (browserSlot != nullptr)
        browserSlot->setAutoPreview (values.autoPreviewSamples, values.autoPreviewInstruments, values.autoPreviewMidi,
                                     values.autoPreviewTrackPresets);
    saveSettings();
}

void AppShell::setLanguage (const juce::String& language, bool save)
{
    // Blank text means "English". The trimmed name then drives both the translations and the
    // faces, which are set before the typography preset is applied again.
    values.language = language.trim().isEmpty() ? juce::String ("English") : language.trim();
    Virodad::installTranslationsFor (values.language, findTranslationsDirectory);
    Virodad::applyLanguageFaces (values.language);
    // A language may bring its own script faces.
    applyTypographyPreset (values.typographyPreset, false);
    ShellSettingsOps::saveIf (*this, save);
}

void AppShell::setTypingKeyboardLayout (const juce::String& layout)
{
    // Anything but the exact text "pianoRow" becomes "twoRows", so the parser below sees just
    // these two names.
    values.kbLayout = layout == "pianoRow" ? "pianoRow" : "twoRows";
    typingPiano.setLayout (Virodad::keyboardLayoutFromText (values.kbLayout));
    menuItemsChanged(); // the layout ticks
    saveSettings();
}

int AppShell::getSurroundMonitorMode() const
{
    return modeOf (values.monitorMode, monitorNames, 2);
}

void AppShell::setSurroundMonitorMode (int mode, bool save)
{
    // Folds every other number to 2, "StereoFold", which also keeps the index into monitorNames in
    // range: 5 and -1 both give 2. The getter falls back to the same mode for an unknown name.
    mode = mode == 0 || mode == 1 ? mode : 2;
    values.monitorMode = monitorNames[mode];
    engine.setMasterOutputMode (mode);
    // Discrete: every channel of the layout needs an output (not while an export renders).
    if (mode == 0 && !engine.offlineRendering.load())
        Virodad::widenOutputsForDiscreteMonitoring (
            devices, Virodad::masterLayoutInfo (store.getState().project.masterLayout).channelCount);
    ShellSettingsOps::saveIf (*this, save);
}

juce::File ShellSettingsOps::getControllerScriptsFolder()
{
    // Only builds the path, Virodad/Controllers under the user's documents. Nothing is created
    // here, so a caller can't assume that the folder exists.
    return juce::File::getSpecialLocation (juce::File::userDocumentsDirectory)
        .getChildFile ("Virodad")
        .getChildFile ("Controllers");
}

void AppShell::setPlaybackTimeFont (const juce::String& font, bool save)
{
    // Stored as the family key, whatever spelling or unknown name the caller gave.
    values.playbackTimeFont = Virodad::resolveFontFamilyKey (font);
    toolbar.playbackTime->setFontFamily (values.playbackTimeFont);
    ShellSettingsOps::saveIf (*this, save);
}

// The piano roll's interaction preferences: kept on the engine (which the
// piano rolls read) and in the settings, the roll's tool set from the
// default tool (0 multitool, 1 pencil), saved.
const Virodad::PianoRollInteraction& AppShell::getPianoRollInteractionSettings() const noexcept
{
    return values.pianoRollInteraction;
}

void AppShell::setPianoRollInteractionSettings (const Virodad::PianoRollInteraction& settings)
{
    values.pianoRollInteraction = settings;
    // The engine holds its own converted copy, so both have to be set together; otherwise the
    // getter would report settings that the piano rolls don't follow.
    engine.pianoRollInteraction = Virodad::interactionSettingsOf (settings);
    auto& roll = pianoRoll.getRoll();
    // The preference counts multitool 0 and pencil 1; the roll its own way.
    roll.setTool (settings.defaultTool == 1 ? Virodad::PianoRollComponent::pencilTool
                                            : Virodad::PianoRollComponent::multiTool);
    roll.repaint();
    saveSettings();
}

// Appearance: each stores its normalised value, applies it and saves when asked
// ("dark" in any case gives "Dark", else "Light"; "global" gives "Global", else "Individual").
void AppShell::setClipContentColor (const juce::String& text, bool save)
{
    // Stored in one spelling, which is what lets the exact comparison with "Dark" on the next line
    // work: "DARK" is kept as "Dark" and turns the dark mode on.
    values.clipContentColor = text.equalsIgnoreCase ("dark") ? "Dark" : "Light";
    Virodad::setDarkColourMode (values.clipContentColor == "Dark");
    arrangementPanel->repaint();
    pianoRoll.repaint();
    clipEditors->sampleEditor->repaint();
    repaint();
    ShellSettingsOps::saveIf (*this, save);
}

void AppShell::setSidebarColorMode (const juce::String& text, bool save)
{
    values.sidebarColorMode = text.equalsIgnoreCase ("global") ? "Global" : "Individual";
    Virodad::setSlotSidebarColourMode (values.sidebarColorMode);
    repaint();
    ShellSettingsOps::saveIf (*this, save);
}

void AppShell::setRackSidebarGlobalColor (juce::Colour colour, bool save)
{
    // Kept as a packed ARGB number, alpha included. It is stored and applied whichever sidebar
    // mode is set.
    values.rackSidebarGlobalColor = colour.getARGB();
    Virodad::setSlotSidebarGlobalColour (colour);
    repaint();
    ShellSettingsOps::saveIf (*this, save);
}

// The theme's twelve colours become the track colours every view draws
// (the beats editor's rows too); "Halloween" alone brings its tracks background.
void AppShell::setTrackMixerColorTheme (const juce::String& name, bool save)
{
    // The normalised name is used for the colours and the background alike, so the two can't come
    // from different themes.
    values.trackMixerColorTheme = Virodad::normaliseTrackColorThemeName (name);
    const auto colours = Virodad::trackColorThemeColours (values.trackMixerColorTheme);
    trackColourTheme = colours;
    if (clipEditors->beatsEditor != nullptr)
        clipEditors->beatsEditor->setRowPalette (colours);
    // The palettes are replaced before the views are refreshed below; refreshing first would draw
    // them with the previous theme's colours.
    Virodad::setCurrentTrackColours (colours);
    Virodad::applyDrumKitColours (rackState->rackTab->getChain(), colours);
    setBackgroundLogoName (Virodad::backgroundArtworkForTheme (values.trackMixerColorTheme));
    refreshArrangementAndMixerViews();
    syncEditorTrackColour();
    // Only a selected track with an engine slot has a rack whose colours moved.
    if (currentTrackIndex >= 0 && currentTrackIndex < HostAudioProcessor::maxTracks &&
        engine.getTrack (currentTrackIndex) != nullptr)
        refreshRackView();
    repaint();
    ShellSettingsOps::saveIf (*this, save);
}

// The arrangement rebuilt from the store and the mixer's views repainted,
// after the track colours changed.
void AppShell::refreshArrangementAndMixerViews()
{
    // The rebuild comes first and the selection is sent to the views last, so the refreshed views
    // show the store's selected tracks and the current one.
    ShellViewOps::refreshArrangement (*this);
    arrangementPanel->repaint();
    // Without a mixer only its three views are skipped; the arrangement and the selection are
    // still brought up to date.
    if (mixer != nullptr)
    {
        mixer->getPanel().refreshChannels();
        mixer->getRoutingPanel().repaint();
        mixer->getVisualMixer().repaint();
    }
    syncTrackSelectionViews (store.getState().editorView.selectedTrackIndices, currentTrackIndex);
}
