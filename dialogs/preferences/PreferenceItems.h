#pragma once

#include "Common/PianoRollInteractionSettings.h"

#include <juce_graphics/juce_graphics.h>

#include <functional>
#include <type_traits>
#include <vector>

namespace Virodad
{
class ShortcutRegistry;

// Every preference the preferences window edits with one value and one hook:
// type, settings name, the name with its first letter raised, and the value
// the window starts from when the shell gives none. The one table the
// controller's record, the window's members and the forwarders are made from.
#define VIRODAD_PREFERENCE_ITEMS(X)                                                                                    \
    X (juce::String, clipContentColor, ClipContentColor, "Dark")                                                       \
    X (juce::String, sidebarColorMode, SidebarColorMode, "Global")                                                     \
    X (juce::Colour, rackSidebarGlobalColor, RackSidebarGlobalColor, juce::Colour (0xff111111))                        \
    X (juce::String, trackMixerColorTheme, TrackMixerColorTheme, "It's Logical")                                       \
    X (bool, useProjectAbsoluteColors, UseProjectAbsoluteColors, true)                                                 \
    X (juce::String, openAiApiToken, OpenAiApiToken, {})                                                               \
    X (juce::String, backupInterval, BackupInterval, "Never")                                                          \
    X (juce::String, projectsFolder, ProjectsFolder, {})                                                               \
    X (juce::Colour, themePrimaryColor, ThemePrimaryColor, juce::Colour (0xff87ceeb))                                  \
    X (juce::Colour, themeSecondaryColor, ThemeSecondaryColor, juce::Colour (0xffadd8e6))                              \
    X (juce::Colour, themeTertiaryColor, ThemeTertiaryColor, juce::Colour (0xff00bfff))                                \
    X (juce::Colour, themeRackTopColor, ThemeRackTopColor, juce::Colour (0xff2c3138))                                  \
    X (juce::Colour, themeRackBottomColor, ThemeRackBottomColor, juce::Colour (0xff181b20))                            \
    X (juce::Colour, themeRackTitlebarColor, ThemeRackTitlebarColor, juce::Colour (0xff273037))                        \
    X (juce::String, typographyPreset, TypographyPreset, "defaultSans")                                                \
    X (juce::String, themedDialogComboBoxTypographyPreset, ThemedDialogComboBoxTypographyPreset, "inherit")            \
    X (juce::String, playbackTimeFont, PlaybackTimeFont, "interface")                                                  \
    X (juce::String, octaveNumbering, OctaveNumbering, "C4")                                                           \
    X (bool, autoPreviewSamples, AutoPreviewSamples, false)                                                            \
    X (bool, autoPreviewInstruments, AutoPreviewInstruments, false)                                                    \
    X (bool, autoPreviewMidi, AutoPreviewMidi, false)                                                                  \
    X (bool, autoPreviewTrackPresets, AutoPreviewTrackPresets, false)                                                  \
    X (int, audioWorkerCountPreference, AudioWorkerCountPreference, -1)                                                \
    X (int, recordingBitDepth, RecordingBitDepth, 24)                                                                  \
    X (bool, remoteEnabled, RemoteEnabled, false)                                                                      \
    X (bool, remoteAllowNetwork, RemoteAllowNetwork, false)                                                            \
    X (int, remotePort, RemotePort, 5555)                                                                              \
    X (juce::String, remotePassword, RemotePassword, {})                                                               \
    X (float, uiScaleFactor, UiScaleFactor, 1.0f)                                                                      \
    X (juce::String, language, Language, "English")                                                                    \
    X (bool, checkForUpdatesAtStartup, CheckForUpdatesAtStartup, true)                                                 \
    X (juce::String, releaseChannel, ReleaseChannel, "stable")                                                         \
    X (int, focusDimPercent, FocusDimPercent, 5)                                                                       \
    X (int, trackLaneTintStrength, TrackLaneTintStrength, 30)                                                          \
    X (bool, colorTrackHeaders, ColorTrackHeaders, false)                                                              \
    X (bool, showBackgroundLogo, ShowBackgroundLogo, true)                                                             \
    X (bool, showFps, ShowFps, false)                                                                                  \
    X (bool, knobValuePopup, KnobValuePopup, false)                                                                    \
    X (bool, pluginWindowsDetached, PluginWindowsDetached, true)                                                       \
    X (bool, lv2EmbedGuis, Lv2EmbedGuis, true)                                                                         \
    X (bool, clipLoopOnEdgeDrag, ClipLoopOnEdgeDrag, true)                                                             \
    X (bool, clipEdgeSnap, ClipEdgeSnap, true)                                                                         \
    X (bool, clipAutoCrossfade, ClipAutoCrossfade, true)                                                               \
    X (int, midiRecordOffsetMs, MidiRecordOffsetMs, 0)                                                                 \
    X (PianoRollInteractionSettings, pianoRollInteraction, PianoRollInteraction, pianoRollDefaultInteraction())        \
    X (int, playheadClickSeekMode, PlayheadClickSeekMode, 1) /* 0 Off, 1 EmptySpaceOnly, 2 Anywhere */                 \
    X (int, followPlayheadMode, FollowPlayheadMode, 1)       /* 0 Off, 1 Page, 2 Continuous */                         \
    X (int, stopPlayheadMode, StopPlayheadMode, 0) /* 0 TwoStage, 1 ReturnToStart, 2 StayWhereStopped, 3 ... */        \
    X (bool, keyboardPianoEnabled, KeyboardPianoEnabled, true)                                                         \
    X (int, kbLayout, KbLayout, 0) /* 0 two rows, 1 piano row */

// The shell's getters and hooks of those preferences (any may be empty).
struct PreferenceGetters
{
#define VIRODAD_PREFERENCE_GETTER(Type, name, Name, fallback) std::function<Type()> name;
    VIRODAD_PREFERENCE_ITEMS (VIRODAD_PREFERENCE_GETTER)
#undef VIRODAD_PREFERENCE_GETTER
    // 0 theme, 1..3 an accent, 4 the custom colour.
    std::function<int()> playheadColorSource;
    std::function<juce::Colour()> playheadCustomColor;
    // The shell's key bindings; with one the window shows the shortcuts editor.
    std::function<ShortcutRegistry*()> shortcutRegistry;
};

// A hook takes numbers and flags by value, texts and records by reference.
template <typename Type>
using PreferenceHookArgument =
    std::conditional_t<std::is_arithmetic_v<Type> || std::is_enum_v<Type>, Type, const Type&>;

struct PreferenceHooks
{
#define VIRODAD_PREFERENCE_HOOK(Type, name, Name, fallback) std::function<void (PreferenceHookArgument<Type>)> name;
    VIRODAD_PREFERENCE_ITEMS (VIRODAD_PREFERENCE_HOOK)
#undef VIRODAD_PREFERENCE_HOOK
    // Previews apply without storing or saving.
    std::function<void (const juce::Colour&)> rackSidebarGlobalColorPreview;
    std::function<void (int slot, juce::Colour)> themeAccentColorPreview;
    std::function<void (int source, juce::Colour)> playheadColor, playheadColorPreview;
};

// What the preferences window starts from: every current value and the
// forwarders to the shell's hooks, plus its providers.
struct PreferenceSettings
{
#define VIRODAD_PREFERENCE_VALUE(Type, name, Name, fallback) Type name = fallback;
    VIRODAD_PREFERENCE_ITEMS (VIRODAD_PREFERENCE_VALUE)
#undef VIRODAD_PREFERENCE_VALUE
    int playheadColorSource = 0;
    juce::Colour playheadCustomColor{0x00000000};
    // Outlives the window (the shell's own); may be null.
    ShortcutRegistry* shortcutRegistry = nullptr;

    PreferenceHooks hooks;
    std::function<std::vector<juce::Colour> (const juce::String& themeName)> themeColoursProvider;
    std::function<double()> deviceSampleRateProvider;
};

// The window's settings from the getters (each empty one giving its default),
// with forwarders that hold copies of the hooks taken now.
PreferenceSettings readPreferenceSettings (const PreferenceGetters& getters, const PreferenceHooks& hooks);
} // namespace Virodad
