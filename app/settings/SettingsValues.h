#pragma once

#include "Common/ConfiguredMidiPort.h"
#include "Common/QuantizeSettings.h"
#include "widgets/WindowPositionMemory.h"

#include <juce_core/juce_core.h>

#include <memory>
#include <vector>

namespace Virodad
{

// The piano roll's interaction preferences, shared by every piano roll.
struct PianoRollInteraction
{
    int defaultTool = 0;      // 0 multitool, 1 pencil
    int bareClickEmpty = 0;   // 0 draw, 1 select, 2 nothing
    int dragEmpty = 0;        // 0 marquee, 1 draw
    bool momentaryPencilB = false;
    int doubleClickEmpty = 1; // 0 create, 1 createDragLength, 2 nothing
    int doubleClickNote = 0;  // 0 properties, 1 delete, 2 nothing
    juce::String activePreset = "virodad";
    bool showVelocityLine = true;
    bool dimNotesByVelocity = true;
    bool showNoteNames = true;
};

struct InputChannelSettingsEntry
{
    juce::String device;
    juce::String channel;
    juce::String name;
    double trimDb = 0.0;
    juce::uint32 colour = 0;
};

struct KeyBindingEntry
{
    juce::String command;
    juce::String key; // empty: the command has no key
};

// What the components that exist at load and save time are; parts of the
// file are read and written only while their owner exists.
struct SettingsContext
{
    bool midiDeviceHandler = false;
    bool pianoRoll = false;
    bool browser = false;
    bool arrangement = false;
    bool testMode = false;
};

// Every preference the settings file holds, with the values a fresh program
// starts from. Loading changes a "kept" value only when its attribute is present.
struct SettingsValues
{
    // Transport, audio and engine.
    double volume = 1.0; // the master knob's own starting gain
    bool countInEnabled = false;
    bool loopEnabled = false;
    juce::String stopPlayheadMode = "TwoStage";
    juce::String playheadClickSeekMode = "EmptySpaceOnly";
    juce::String followPlayheadMode = "Page";
    int audioWorkerCountPreference = -1;
    int recordingBitDepth = 24;
    int midiRecordOffsetMs = 0;
    juce::String monitorMode = "StereoFold";
    juce::String masterMeterMode = "LUFS";
    double masterMeterVuRef = -18.0;
    juce::String stripMeterMode = "Peak";

    // Remote control.
    bool remoteEnabled = false;
    bool remoteAllowNetwork = false;
    bool remoteScopeSeeded = false;
    int remotePort = 5555;

    // MIDI devices and the typing keyboard piano.
    std::vector<ConfiguredMidiPort> midiInputs;
    std::vector<ConfiguredMidiPort> midiOutputs;
    int kbOctave = 3;
    int kbTransposeSemitones = 0;
    int kbVelocity = 100;
    juce::String kbLayout = "twoRows";
    bool keyboardPianoEnabled = false;

    // Plug-ins.
    juce::StringArray pluginPaths;
    bool clapPathsSeeded = false;
    bool lv2PathsSeeded = false;
    bool lv2EmbedGuis = true;
    bool pluginWindowsDetachedSeeded = false;
    bool pluginWindowsDetached = true;
    juce::String effectMenuHiddenPluginTypes, midiEffectMenuHiddenPluginTypes, instrumentMenuHiddenPluginTypes;
    bool effectMenuShowStarredOnly = false, midiEffectMenuShowStarredOnly = false,
         instrumentMenuShowStarredOnly = false, sfzMenuShowStarredOnly = false;

    // Window, panels and layout.
    int windowWidth = 0, windowHeight = 0;
    double uiScaleFactor = 1.0;
    int browserPanelWidth = 260;
    bool browserPanelVisible = true;
    bool bottomPanelVisible = true;
    int tracksPanelHeight = 400;
    int bottomPanelHeight = 300;
    int trackInfoWidth = 280;
    juce::StringArray hiddenBottomTabs;
    int focusDimPercent = 5;
    bool showFps = false;
    bool knobValuePopup = false;
    bool showBackgroundLogo = true;
    bool welcomeDialogShown = false;
    juce::String firstSongLoadedForVersion;
    juce::String licenseAcceptedFingerprint;
    juce::String lastCrashReportOffered;

    // Arrangement and editors.
    bool timeSignatureLaneVisible = false;
    bool rulerLaneVisible = true;
    bool markerLaneVisible = false, tempoLaneVisible = false, harmonyLaneVisible = false;
    int tempoLaneHeight = 44;
    juce::String automationLaneSize = "Medium";
    int trackLaneTintStrength = 30;
    bool colorTrackHeadersSeeded = false;
    bool colorTrackHeaders = false;
    bool clipLoopOnEdgeDrag = true, clipEdgeSnap = true, clipAutoCrossfade = true;
    bool snapAdaptiveDefaultSeeded = false;
    int arrangementSnapPreset = 14, pianoRollSnapPreset = 14;
    double hZoom = 1.0, vZoom = 1.0;
    juce::String pianoRollHarmonyGuide = "scale";
    juce::String octaveNumbering = "C4";
    PianoRollInteraction pianoRollInteraction;
    QuantizeSettings pianoRollQuantize;

    // Browser, pickers and previews.
    bool browserShowFavourites = false;
    bool autoPreviewSamples = true, autoPreviewInstruments = false, autoPreviewMidi = true,
         autoPreviewTrackPresets = false;
    int pickerColumns = 0;
    bool pickerSortAlphabetical = false;
    bool trackPresetPickerStyleSeeded = false;
    juce::String trackPresetPickerStyle = "list";
    bool trackPresetPickerStarredOnly = false;
    juce::StringArray browserStars; // sorted, no duplicates
    juce::StringArray userSampleFolderLinks;
    juce::StringArray recentTrackPresets; // at most 12

    // Colours and typography.
    juce::String clipContentColor = "Dark";
    juce::String sidebarColorMode = "Global";
    juce::uint32 rackSidebarGlobalColor = 0xff3a3f4b;
    juce::String trackMixerColorTheme = "It's Logical";
    bool useProjectAbsoluteColors = true;
    bool useThemeAccentOverrides = false;
    juce::uint32 themePrimaryColor = 0xff4f8cff, themeSecondaryColor = 0xffff9f43, themeTertiaryColor = 0xff2ed573,
                 themeRackTopColor = 0xff2a2d35, themeRackBottomColor = 0xff1c1e24, themeRackTitlebarColor = 0xff272a31;
    int playheadColorSource = 0;
    juce::uint32 playheadCustomColor = 0;
    juce::String typographyPreset = "defaultSans";
    juce::String themedDialogComboBoxTypographyPreset = "inherit";
    juce::String playbackTimeFont = "interface";

    // Files, folders, services and language.
    juce::String projectsFolder; // empty: Documents/Virodad/Projects
    juce::String backupInterval = "Never";
    juce::String language = "English";
    bool checkForUpdatesAtStartup = true;
    juce::String releaseChannel = "stable";
    juce::String cloudAccountEmail;
    juce::String cloudAccountCoverHash;
    juce::String duRedivLastSysExFile, duRedivLastRomDirectory, zezarEzozoLastProfileFile, zezarEzozoLastSysExFile;
    bool gpuAcceleration = false;
    // Where the stem runtime's installation downloads from ("StemRuntimeSources");
    // empty texts keep the built-in values. Checked where they are used.
    struct StemDownloads
    {
        juce::String bootstrapUrl, bootstrapSha256, perVersionBaseUrl, torchIndexUrl;
        juce::StringPairArray perVersionSha256; // "3.8" -> hex
    } stemDownloads;

    // Lists of other owners, kept as the file holds them.
    std::vector<KeyBindingEntry> keyBindings;
    WindowPositionMemory windowPositions;
    juce::StringArray poppedOutTabs; // "bottom:" or "tracks:" and the tab name
    std::vector<InputChannelSettingsEntry> inputChannels;
    std::shared_ptr<juce::XmlElement> deviceSetup; // "DEVICESETUP"; null when none

    // Credentials found in an older file; moved into the credential store by the load.
    juce::String legacyRemotePassword, legacyCloudSessionToken, legacyAiServiceToken;
};

// A flag's text: true when its first non-blank character is 1, t, T, y or Y.
bool readSettingsFlag (const juce::String& text);
} // namespace Virodad
