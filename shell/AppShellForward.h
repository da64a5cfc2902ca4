/*
 * Introduces type names without their definitions, so that code including it can form pointers,
 * references and function signatures from them while pulling in only juce_core. Each name sits in
 * the namespace that has to hold its definition, because the same name in another namespace is a
 * separate type. Creating an object, reading a member or deleting through a pointer still needs
 * the full definition at that point. A class that owns one of these through std::unique_ptr
 * therefore needs its destructor defined where the type is complete.
 */
#pragma once

// The types the shell's header names without needing them whole; the files
// that use one include its own header.

#include <juce_core/juce_core.h>

// Keep struct or class the same as in the definition: the language accepts a mismatch, but MSVC
// encodes the keyword in symbol names, so two files that differ can fail to link.
struct AddTrackConfig;
struct ArrangementEditController;
class BeatsEditorContainer;
// Naming something nested, as showUndoHistory does with BrowserPanel::Project, needs the complete
// class, so AppShellHistory.cpp includes its header.
class BrowserPanel;
class ClipMoveController;
class ColorPickerButton;
class CustomLookAndFeel;
class EffectSelectionHost;
struct EffectSelectorSelection;
class EffectSlot;
// Distinct from Virodad::FloatingPluginWindow below; inside namespace Virodad the unqualified name
// finds that one, so this one needs a leading ::.
class FloatingPluginWindow;
class HorizontalSplitter;
class HostAudioProcessor;
struct InstrumentSelectorSelection;
class LoadingOverlay;
class MidiController;
class MidiDeviceListWatcher;
struct MidiImportResult;
class PresetBar;
class RawFontLookAndFeel;
class RecentProjectsList;
class RoutingGraphPanel;
class SoftwareUpdateChecker;
class SongwritingPartnerPanel;
class SongwritingPartnerWindow;
class ThemeFileWatcher;
class ToastNotification;
class Track;
struct TrackContent;
class TrackLaneComponent;
class TracksArrangementPanel;
class TransportCoordinator;
class VerticalSplitter;
namespace ProjectPersistence
{
struct LoadIssue;
} // namespace ProjectPersistence
namespace Virodad
{
struct ArrangementClipAnchor;
class ArrangementPresenter;
class AudioSafeModeWatch;
struct AutomatableParam;
class AutomationRecordBuffer;
class AutomationWriteEngine;
// An enum declared with its underlying type has a known size, so it can be held and passed by
// value even though its enumerators are not yet visible. The definition must repeat the same type
// or it will not compile.
enum class AutoPreview : int;
class AutosaveBackups;
struct BeatsEditorChoices;
class BeatsEditorStoreBinding;
struct BottomBarButtonPlaces;
class BottomBarButtonSet;
class BottomPanelClipWrapper;
class BrowserDropController;
class BrowserPreviewController;
class ClaimedControllerTable;
class ClipArchive;
class ClipDropFilter;
class ClipInfoPanel;
struct CloudAccountFacts;
class CloudLibrarySamples;
class CloudProjectWorkflow;
struct CommandInfo;
class CommandPalette;
struct CommandPaletteItem;
class CommandSet;
struct ConfiguredMidiPort;
class ContentEditorContainer;
class ContentEditorPresenter;
class ContentSidePanels;
class ContentStateApplier;
class ControllerRuntimeManager;
class DragFlyoutPill;
struct DrumPattern;
class EffectDetailTabHost;
class EffectDetailView;
class ExportManager;
class FileCredentialStore;
class FloatingPluginWindow;
class FreezeStatusCache;
enum class GpuStartupOverride : int;
struct GuiLoadSnapshot;
// Enough for jumpToHistoryEntry to take the entry by const reference; reading event.isInitialState
// in its body needs the definition.
struct UndoHistoryEntry;
class IContentEditor;
struct InputChannelEntry;
class KbSettingsPopup;
class LiveAudioTakePreview;
class LiveMidiRecording;
class LobbyPanel;
class LobbyViewState;
class MainToolbar;
class MidiRecorderService;
class ModelCacheCheck;
struct ModulatorSourceEntry;
class MonitorStreamDrainTimer;
struct OutputTarget;
class OutputVisualizerFeed;
class PendingInstrumentPrograms;
class PianoRollContainer;
struct PianoRollEngineAccess;
struct PianoRollInteraction;
class PianoRollStoreBinding;
// The fixed-width type here is the one use of JUCE in this header, and the reason for the
// juce_core include.
enum class PlayheadColorSource : juce::int32;
enum class PlaySource : int;
struct PluginEditorWindows;
class PluginWindowTypingKeys;
struct PreparedSampleImport;
enum class ProjectImportKind : int;
struct ProjectLifecycleCallbacks;
class ProjectLifecycleController;
class ProjectSampleFiles;
class ProjectStorage;
class RackRuntimeReadings;
class SampleEditorContainer;
class SampleEditorStoreBinding;
struct SampleSourceReplacement;
struct SettingsContext;
class SettingsDialogsController;
class SettingsFile;
struct SettingsValues;
struct ShellAutosaveState;
class ShellBackgroundTask;
struct ShellBrowserState;
struct ShellClipEditorsState;
struct ShellClipFilesState;
struct ShellClockState;
struct ShellCloudState;
struct ShellCommandsState;
class ShellControlHost;
class ShellControlServer;
struct ShellDialogState;
struct ShellEditorWindowsState;
struct ShellEqTabState;
struct ShellGridSnapState;
// With no type given, a scoped enum is int, so a definition that picks, say, juce::uint8 would
// conflict with this line.
enum class ShellKeyStage;
class ShellLobby;
struct ShellMidiState;
class ShellMixer;
struct ShellPreferencesState;
struct ShellRackState;
struct ShellRenderState;
class ShellStateListener;
struct ShellStateListenerHooks;
struct ShellStatusLineState;
struct ShellStemsSingerState;
struct ShellTabSetsState;
class ShellTabStrip;
class ShellTitleBar;
struct ShellTransportState;
struct ShellTutorialState;
class ShortcutRegistry;
class SingerRenderProgressBar;
struct SingerRenderState;
struct SingerRenderWorkerState;
struct SingerVoiceProbe;
class SoulXLocalRuntimeController;
class StateUiApplier;
struct StateUiApplierHooks;
struct StemRuntimeSources;
class StemSeparationController;
class SyntheticPointerGesture;
struct SysExFile;
class TakeRecorder;
class TestStateServer;
class ToolbarBpmKnob;
class TooltipProvider;
class TrackHeaderMeterFeed;
class TutorialControlBar;
struct TutorialGestureFeedback;
struct TutorialGestureRequest;
class TutorialInputShield;
class TutorialOverlay;
class TutorialPlayer;
class TypingPianoKeys;
class UiFrameClock;
class UndoMaintenance;
namespace GesturePhases
{
// Unlike a scoped enum, a plain enum can be declared ahead only with an explicit underlying type,
// so the : int cannot be dropped.
enum Phase : int;
} // namespace GesturePhases
namespace InstrumentOptions
{
struct PluginMenuEntry;
} // namespace InstrumentOptions
namespace Rack
{
struct CopyEffectSlotsIntent;
struct RackIntent;
struct RackOwner;
class RackPresenter;
class RackTabComponent;
} // namespace Rack
namespace ShellLayout
{
struct WorkAreaSplit;
} // namespace ShellLayout
namespace WhatsAppChat
{
struct Attachment;
} // namespace WhatsAppChat
} // namespace Virodad
namespace VirodadCollab
{
class CollabBlockFlash;
class CollabToastStack;
// Also int by default, under the same matching rule as the other scoped enums.
enum class ConnectionState;
} // namespace VirodadCollab
namespace VirodadStore
{
class ActionRecorder;
struct AppState;
struct ContentState;
class EffectAutomationLaneKeeper;
class StateStore;
class StateStoreSync;
struct TrackState;
} // namespace VirodadStore
