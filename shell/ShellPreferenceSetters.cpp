// The preference setters the settings load feeds and the preferences change:
// each stores the value, publishes it where others read it, repaints and
// saves when asked.

#include "theme/RackColours.h"
#include "shell/AppShell.h"
#include "shell/state/WindowOps.h"
#include "shell/state/EffectWindowOps.h"

#include "Common/StopPlayheadMode.h"
#include "app/settings/SettingsFile.h"
#include "theme/CustomLookAndFeel.h"
#include "shell/state/TabSetsState.h"
#include "store/StateStore.h"
#include "engine/HostAudioProcessor.h"
#include "shell/PluginEditorGuards.h"
#include "theme/PlayheadColorSource.h"
#include "shell/state/MidiState.h"
#include "rack/FloatingPluginWindow.h"
#include "shell/FloatingPluginWindow.h"
#include "widgets/NoteNaming.h"

#include "arrangement/presenter/ArrangementFlags.h"
#include "Common/RackTitleBarBlend.h"
#include "Common/TrackColourThemes.h"
#include "shell/ShellMeterModes.h"
#include "shell/ShellTitleBar.h"
#include "shell/TranslationFiles.h"
#include "shell/ops/ProjectStorage.h"

#include "Common/AppLog.h"
#include "theme/AppearanceChoices.h"
#include "theme/ThemePalette.h"
#include "theme/Typography.h"
#include "widgets/BackgroundLogo.h"
#include "widgets/ThemedDialogStyles.h"
#include "widgets/MappedKnob.h"
#include "shell/ShellMixer.h"
#include "arrangement/view/TracksArrangementPanel.h"
#include "shell/state/SettingsOps.h"

#include <cmath>

namespace
{
juce::String oneOf (const juce::String& text, std::initializer_list<const char*> names, const char* fallback)
{
    for (const auto* name : names)
        if (text.equalsIgnoreCase (name))
            return name;
    return fallback;
}

void repaintDesktopWindows()
{
    // Through the top-level windows: asking the desktop would open the
    // display, which a settings load without windows must not do.
    for (int i = 0; i < juce::TopLevelWindow::getNumTopLevelWindows(); ++i)
        if (auto* window = juce::TopLevelWindow::getTopLevelWindow (i))
            window->repaint();
}
} // namespace

// The flag preferences' one setter and the look-and-feel refresh, which only
// this file's setters call.
struct AppShell::PreferenceSteps
{
    enum class FlagPreference
    {
        clipLoopOnEdgeDrag,
        clipEdgeSnap,
        clipAutoCrossfade,
        colorTrackHeaders,
        knobValuePopup,
        lv2EmbedGuis,
        showBackgroundLogo
    };

    static void setFlagPreference (AppShell& shell, FlagPreference which, bool on, bool save)
    {
        switch (which)
        {
        case FlagPreference::clipLoopOnEdgeDrag:
            shell.values.clipLoopOnEdgeDrag = on;
            Virodad::clipLoopOnEdgeDragEnabled = on; // what the lanes' edge drags read
            break;
        case FlagPreference::clipEdgeSnap:
            shell.values.clipEdgeSnap = on;
            Virodad::clipEdgeSnapEnabled = on; // what the lanes' snapping reads
            break;
        case FlagPreference::clipAutoCrossfade:
            shell.values.clipAutoCrossfade = on;
            Virodad::clipAutoCrossfadeEnabled = on; // what the clip edits read
            break;
        case FlagPreference::colorTrackHeaders:
            shell.values.colorTrackHeaders = on;
            Virodad::colourTrackHeaders = on; // what the headers paint by
            shell.arrangementPanel->repaintHeaders();
            break;
        case FlagPreference::lv2EmbedGuis:
            shell.values.lv2EmbedGuis = on;
            break;
        case FlagPreference::showBackgroundLogo:
            shell.values.showBackgroundLogo = on;
            setBackgroundLogoEnabled (on);
            break;
        case FlagPreference::knobValuePopup:
            shell.values.knobValuePopup = on;
            MappedKnob::valuePopupEnabled() = on;
            break;
        }
        shell.repaint();
        ShellSettingsOps::saveIf (shell, save);
    }

    static void refreshLookAndFeelEverywhere (AppShell& shell)
    {
        // Fonts are read when components are laid out, so every window hears of the change.
        shell.sendLookAndFeelChange();
        for (int i = 0; i < juce::TopLevelWindow::getNumTopLevelWindows(); ++i)
            if (auto* window = juce::TopLevelWindow::getTopLevelWindow (i); window != nullptr && !window->isParentOf (&shell))
                window->sendLookAndFeelChange();
        repaintDesktopWindows();
    }
};

void ShellSettingsOps::saveIf (AppShell& shell, bool save)
{
    if (save)
        shell.saveSettings();
}

// Preference setters: store, publish where others read it, repaint, and
// save when asked. The settings load calls them without saving.
void AppShell::setAutomationLaneSize (const juce::String& size, bool save)
{
    values.automationLaneSize = oneOf (size, {"Small", "Medium", "Large"}, "Medium");
    arrangementPanel->setAutomationLaneSize (juce::StringArray {"Small", "Medium", "Large"}.indexOf (values.automationLaneSize));
    repaint();
    ShellSettingsOps::saveIf (*this, save);
}

void AppShell::setClipLoopOnEdgeDrag (bool on, bool save)
{
    PreferenceSteps::setFlagPreference (*this, PreferenceSteps::FlagPreference::clipLoopOnEdgeDrag, on, save);
}
void AppShell::setClipEdgeSnap (bool on, bool save)
{
    PreferenceSteps::setFlagPreference (*this, PreferenceSteps::FlagPreference::clipEdgeSnap, on, save);
}
void AppShell::setClipAutoCrossfade (bool on, bool save)
{
    PreferenceSteps::setFlagPreference (*this, PreferenceSteps::FlagPreference::clipAutoCrossfade, on, save);
}
void AppShell::setColorTrackHeaders (bool on, bool save)
{
    PreferenceSteps::setFlagPreference (*this, PreferenceSteps::FlagPreference::colorTrackHeaders, on, save);
}
void AppShell::setKnobValuePopup (bool on, bool save)
{
    PreferenceSteps::setFlagPreference (*this, PreferenceSteps::FlagPreference::knobValuePopup, on, save);
}
void AppShell::setLv2EmbedGuis (bool on, bool save)
{
    PreferenceSteps::setFlagPreference (*this, PreferenceSteps::FlagPreference::lv2EmbedGuis, on, save);
}
void AppShell::setShowBackgroundLogo (bool on, bool save)
{
    PreferenceSteps::setFlagPreference (*this, PreferenceSteps::FlagPreference::showBackgroundLogo, on, save);
}

// "LUFS", "RMS" or "VU" (any other text "LUFS"): the master loudness
// columns of the mixer and the visual mixer.
void AppShell::setMasterMeterMode (const juce::String& mode, bool save)
{
    const int index = Virodad::meterModeIndex (mode, Virodad::masterMeterModeNames);
    values.masterMeterMode = Virodad::meterModeName (index, Virodad::masterMeterModeNames);
    if (mixer != nullptr)
        mixer->setMasterMeterMode (index);
    ShellSettingsOps::saveIf (*this, save);
}

void AppShell::setMasterMeterVuReference (double db, bool save)
{
    values.masterMeterVuRef = db;
    if (mixer != nullptr)
        mixer->setMasterMeterVuReference ((float) db);
    ShellSettingsOps::saveIf (*this, save);
}

void AppShell::setStripMeterMode (const juce::String& mode, bool save)
{
    const int index = Virodad::meterModeIndex (mode, Virodad::stripMeterModeNames);
    values.stripMeterMode = Virodad::meterModeName (index, Virodad::stripMeterModeNames);
    applyStripMeterMode (index);
    ShellSettingsOps::saveIf (*this, save);
}

void AppShell::applyStripMeterMode (int index)
{
    index = juce::jlimit (0, 2, index);
    arrangementPanel->setMeterMode (index);
    if (mixer != nullptr)
        mixer->setStripMeterMode (static_cast<Virodad::StripMeterMode> (index));
}

void AppShell::setPlayheadColourPreference (int source, juce::Colour custom, bool save)
{
    values.playheadColorSource = juce::jlimit (0, 4, source);
    values.playheadCustomColor = custom.getARGB();
    setPlayheadColour (static_cast<Virodad::PlayheadColorSource> (values.playheadColorSource), custom);
    ShellSettingsOps::saveIf (*this, save);
}

// The palette takes source and colour (a new palette only when they
// differ) and every top-level window repaints.
void AppShell::setPlayheadColour (Virodad::PlayheadColorSource source, juce::Colour colour)
{
    ThemePalette::setPlayheadColour (static_cast<juce::int32> (source), colour);
    repaintDesktopWindows();
}

void AppShell::setPluginWindowsDetached (bool on, bool save)
{
    const bool changed = values.pluginWindowsDetached != on;
    values.pluginWindowsDetached = on;
    // Every editor window made from now on floats or sits in the main window by this.
    ::FloatingPluginWindow::setDetachedMode (on);
    // Windows made under the old choice go; they open again under the new one.
    if (changed)
    {
        ShellEffectWindowOps::closePluginEditorWindows (*this);
        bool docked = false;
        for (const auto& name : tabSets->bottomTabs.poppedOutTabNames())
            docked = tabSets->bottomTabs.dock (name) || docked;
        for (const auto& name : tabSets->tracksTabSet.getPoppedOutNames())
            docked = tabSets->tracksTabSet.dockTab (name) || docked;
        if (docked)
            resized();
    }
    ShellSettingsOps::saveIf (*this, save);
}

void AppShell::setTrackLaneTintStrength (int percent, bool save)
{
    values.trackLaneTintStrength = juce::jlimit (0, 100, percent);
    arrangementPanel->setLaneTintStrength (values.trackLaneTintStrength);
    ShellSettingsOps::saveIf (*this, save);
}

void AppShell::setProjectsFolder (const juce::String& path, bool save)
{
    // Blank means the default root, stored as its full path so the setting is never empty.
    const auto trimmed = path.trim();
    values.projectsFolder =
        trimmed.isNotEmpty() ? trimmed : Virodad::ProjectStorage::defaultProjectsFolder().getFullPathName();
    ShellSettingsOps::saveIf (*this, save);
}

juce::File AppShell::resolveProjectsFolder() const
{
    if (values.projectsFolder.isNotEmpty() && juce::File::isAbsolutePath (values.projectsFolder))
        return juce::File (values.projectsFolder);
    return Virodad::ProjectStorage::defaultProjectsFolder();
}

void AppShell::setMidiRecordOffsetMs (int milliseconds, bool save)
{
    values.midiRecordOffsetMs = juce::jlimit (-500, 500, milliseconds);
    midiState->liveMidiRecording.setMidiRecordOffsetMs (values.midiRecordOffsetMs);
    if (!save)
        return;
    Virodad::AppLog::write ("[MIDI TIMING] recording userOffsetMs=" + juce::String (values.midiRecordOffsetMs) +
                            " effectiveEarlierSamples=" + juce::String (midiState->liveMidiRecording.getEffectiveEarlierSamples()));
    saveSettings();
}

// The loaded values through their setters, without saving.
void ShellWindowOps::applyLoadedPreferences (AppShell& shell)
{
    shell.setProjectsFolder (shell.values.projectsFolder, false);
    shell.setLanguage (shell.values.language, false);
    shell.setAutosaveInterval (shell.values.backupInterval, false);
    shell.setOctaveNumbering (shell.values.octaveNumbering, false);
    shell.setMasterMeterMode (shell.values.masterMeterMode, false);
    shell.setMasterMeterVuReference (shell.values.masterMeterVuRef, false);
    shell.setStripMeterMode (shell.values.stripMeterMode, false);
    shell.setSurroundMonitorMode (shell.getSurroundMonitorMode(), false);
    shell.setAutomationLaneSize (shell.values.automationLaneSize, false);
    shell.setMidiRecordOffsetMs (shell.values.midiRecordOffsetMs, false);
    shell.setTrackLaneTintStrength (shell.values.trackLaneTintStrength, false);
    shell.setColorTrackHeaders (shell.values.colorTrackHeaders, false);
    shell.setShowBackgroundLogo (shell.values.showBackgroundLogo, false);
    if (shell.titleBar != nullptr)
        shell.titleBar->setFpsShown (shell.values.showFps);
    shell.setKnobValuePopup (shell.values.knobValuePopup, false);
    shell.setPluginWindowsDetached (shell.values.pluginWindowsDetached, false);
    shell.setLv2EmbedGuis (shell.values.lv2EmbedGuis, false);
    shell.setPlayheadColourPreference (shell.values.playheadColorSource, juce::Colour (shell.values.playheadCustomColor), false);
    shell.setClipLoopOnEdgeDrag (shell.values.clipLoopOnEdgeDrag, false);
    shell.setClipEdgeSnap (shell.values.clipEdgeSnap, false);
    shell.setClipAutoCrossfade (shell.values.clipAutoCrossfade, false);
    shell.engine.stopMode = Virodad::stopPlayheadModeFromText (shell.values.stopPlayheadMode);
    shell.arrangementPanel->setClickSeekMode (shell.getPlayheadClickSeekMode());
    shell.arrangementPanel->setFollowMode (shell.getFollowPlayheadMode());
    shell.setClipContentColor (shell.values.clipContentColor, false);
    shell.setSidebarColorMode (shell.values.sidebarColorMode, false);
    shell.setRackSidebarGlobalColor (juce::Colour (shell.values.rackSidebarGlobalColor), false);
    shell.setTrackMixerColorTheme (shell.values.trackMixerColorTheme, false);
    shell.reapplyCustomThemeColours (false);
    shell.applyTypographyPreset (shell.values.typographyPreset, false);
    shell.applyThemedDialogComboBoxTypographyPreset (shell.values.themedDialogComboBoxTypographyPreset, false);
}

// The interface's typography preset and the themed dialogs' combo-box
// typography, applied to every window and saved when asked.
void AppShell::applyTypographyPreset (const juce::String& name, bool save)
{
    values.typographyPreset = Virodad::normaliseFontFamilyKey (name);
    lookAndFeel.applyUiTypography (values.typographyPreset);
    PreferenceSteps::refreshLookAndFeelEverywhere (*this);
    ShellSettingsOps::saveIf (*this, save);
}

void AppShell::applyThemedDialogComboBoxTypographyPreset (const juce::String& preset, bool save)
{
    values.themedDialogComboBoxTypographyPreset = Virodad::ThemedDialog::normaliseTypographyChoice (preset);
    Virodad::ThemedDialog::setComboBoxTypography (values.themedDialogComboBoxTypographyPreset);
    PreferenceSteps::refreshLookAndFeelEverywhere (*this);
    ShellSettingsOps::saveIf (*this, save);
}

//==============================================================================
namespace
{
enum ThemeColourIndex
{
    primaryIndex,
    secondaryIndex,
    tertiaryIndex,
    rackTopIndex,
    rackBottomIndex,
    rackTitleBarIndex
};

// Takes the new colour at `index`; a title bar that equalled the old
// gradient's blend is moved with the new pair.
void replaceThemeColour (std::array<juce::Colour, AppShell::themeColourCount>& colours, int index, juce::Colour colour)
{
    const bool followed = colours[rackTitleBarIndex] == Virodad::blendRackTitleBarColour (colours[rackTopIndex], colours[rackBottomIndex]);
    colours[(size_t)index] = colour;
    if (followed && (index == rackTopIndex || index == rackBottomIndex))
        colours[rackTitleBarIndex] = Virodad::blendRackTitleBarColour (colours[rackTopIndex], colours[rackBottomIndex]);
}
} // namespace

namespace
{
// The overrides when they are on, else the theme's colours.
std::array<juce::Colour, AppShell::themeColourCount> currentThemeColours (const Virodad::SettingsValues& values)
{
    if (values.useThemeAccentOverrides)
        return {juce::Colour (values.themePrimaryColor),   juce::Colour (values.themeSecondaryColor),
                juce::Colour (values.themeTertiaryColor),  juce::Colour (values.themeRackTopColor),
                juce::Colour (values.themeRackBottomColor), juce::Colour (values.themeRackTitlebarColor)};
    const auto& palette = ThemePalette::instance();
    return {palette.accent.primary, palette.accent.secondary, palette.accent.tertiary,
            rackTopColour(),        rackBottomColour(),       rackTitleBarColour()};
}
} // namespace

// The six custom theme colours in this order: primary, secondary,
// tertiary, rack top, rack bottom, rack title bar. The getter gives the
// override when overrides are on, else the theme's colour.
juce::Colour AppShell::getThemeAccentColour (int index) const
{
    return index >= 0 && index < themeColourCount ? currentThemeColours (values)[(size_t)index] : juce::Colours::black;
}

void AppShell::reapplyCustomThemeColours (bool save)
{
    if (!values.useThemeAccentOverrides)
        return;
    applyCustomThemeColours (currentThemeColours (values));
    ShellSettingsOps::saveIf (*this, save);
}

void AppShell::applyCustomThemeColours (const std::array<juce::Colour, themeColourCount>& c)
{
    ThemePalette::setAccentColours (c[primaryIndex], c[secondaryIndex], c[tertiaryIndex]);
    ThemePalette::setRackColours (c[rackTopIndex], c[rackBottomIndex], c[rackTitleBarIndex]);
    lookAndFeel.applyThemePalette();
    if (titleBar != nullptr)
        titleBar->setMenuColours (ThemePalette::instance().app.pluginWindow.background, juce::Colour (0xff888888),
                                  c[primaryIndex].withAlpha (0.25f), juce::Colours::white);
    sendLookAndFeelChange();
    // Views that draw track colours take them again with the new accents.
    Virodad::setCurrentTrackColours (Virodad::trackColorThemeColours (values.trackMixerColorTheme));
    refreshArrangementAndMixerViews();
    syncEditorTrackColour();
    repaintDesktopWindows();
}

// Stores the override, turns overrides on, applies and saves. A title bar
// that followed the rack gradient keeps following it.
void AppShell::setThemeColour (int index, juce::Colour colour)
{
    if (index < 0 || index >= themeColourCount)
        return;
    auto colours = currentThemeColours (values);
    replaceThemeColour (colours, index, colour);
    values.useThemeAccentOverrides = true;
    values.themePrimaryColor = colours[primaryIndex].getARGB();
    values.themeSecondaryColor = colours[secondaryIndex].getARGB();
    values.themeTertiaryColor = colours[tertiaryIndex].getARGB();
    values.themeRackTopColor = colours[rackTopIndex].getARGB();
    values.themeRackBottomColor = colours[rackBottomIndex].getARGB();
    values.themeRackTitlebarColor = colours[rackTitleBarIndex].getARGB();
    applyCustomThemeColours (colours);
    saveSettings();
}

void AppShell::previewThemeAccentColour (int index, juce::Colour colour)
{
    if (index < 0 || index >= themeColourCount)
        return;
    auto colours = currentThemeColours (values);
    replaceThemeColour (colours, index, colour);
    applyCustomThemeColours (colours);
}
