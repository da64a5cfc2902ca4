#pragma once

// The headers the main window's declaration builds on. They change far less
// often than AppShell.h itself, so the shell's files and tests get them
// precompiled, and an edit of AppShell.h rebuilds only the files that include it.

#include "app/StartupOptions.h"
#include "app/settings/SettingsFile.h"
#include "theme/PlayheadColorSource.h"
#include "dialogs/SettingsDialogsController.h"
#include "theme/ThemeFileWatcher.h"
#include "rack/BrowserDeviceFeed.h"
#include "rack/RackIntent.h"
#include "engine/HostAudioProcessor.h"
#include "platform/CredentialStore.h"
#include "shell/ShellSmallComponents.h"
#include "shell/ContentEditorContainer.h"
#include "shell/FloatingPluginWindow.h"
#include "shell/InstrumentSelectorComponent.h"
#include "widgets/EffectSelectorComponent.h"
#include "shell/GuiLoadPolicies.h"
#include "shell/LiveMidiRecording.h"
#include "shell/PluginEditorGuards.h"
#include "shell/RecentProjectsList.h"
#include "shell/ShellLayout.h"
#include "shell/ShellTabStrip.h"
#include "widgets/PoppableTabSet.h"
#include "shell/ShellStateListener.h"
#include "shell/StateSyncShell.h"
#include "shell/StateUiApplier.h"
#include "ml/singer/SingerModelSet.h"
#include "ml/stems/StemSeparationCompletion.h"
#include "remote/ControlCommandHost.h"
#include "widgets/gestures/SyntheticPointerGesture.h"
#include "shell/AutomationWriteEngine.h"
#include "shell/ops/ClipTranscription.h"
#include "interchange/midi/MidiImportDialog.h"
#include "shell/ops/DrumPatternTexts.h"
#include "shell/ops/ShellKeyRouting.h"
#include "shell/ops/PlaySource.h"
#include "shell/ops/ProjectStorage.h"
#include "shell/ops/MidiRecorderVisitor.h"
#include "engine/notices/EngineNotices.h"
#include "store/StateStore.h"
#include "sync/EffectAutomationLaneKeeper.h"
#include "Common/TrackColourThemes.h"
#include "theme/CustomLookAndFeel.h"
#include "widgets/CommandSet.h"
#include "widgets/GuiLoadMonitor.h"
#include "widgets/GlyphButtons.h"
#include "widgets/Splitters.h"
#include "widgets/TooltipProvider.h"
#include "widgets/WidgetLooks.h"
#include "widgets/UiFrameClock.h"
#include "cloud/collab/CollabSocket.h"

#include <juce_audio_devices/juce_audio_devices.h>
#include <array>
#include <map>
#include <optional>
#include <set>
#include <juce_gui_basics/juce_gui_basics.h>
