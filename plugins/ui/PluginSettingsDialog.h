#pragma once

// The plug-in manager: the folders searched for plug-ins, the scans of those
// folders (one scanner process per file, on the "Virodad plugin scan"
// worker), the list of scanned plug-ins and the edits made to it. It owns the
// editable copy of "plugins.json" and writes it after every change.
//
// Threads: everything runs on the message thread except backgroundScan
// (the worker) and postScanResults (called by it). The worker reads only
// what is fixed before it starts, writes scanIndex and the counters
// (atomics) and hands rows over through pendingResults under
// pendingResultsMutex; its end reaches the message thread through callAsync,
// guarded by a safe pointer and the scan generation.

#include "plugins/PluginDatabase.h"
#include "plugins/ui/PluginListModel.h"
#include "plugins/PluginScannerProcess.h"
#include "widgets/ThemedButtons.h"
#include "widgets/UiFrameClock.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <atomic>
#include <functional>
#include <map>
#include <mutex>
#include <set>

class ScanWorkerThread;

class PluginSettingsDialog : public juce::Component, private juce::ListBoxModel, private Virodad::UiClockedTimer
{
public:
    explicit PluginSettingsDialog (const juce::StringArray& searchPaths);
    ~PluginSettingsDialog() override;

    juce::StringArray searchPaths;
    std::function<void (const juce::StringArray&)> onSearchPathsChanged;
    std::function<void (const juce::String&, bool)> onScanFinished;
    std::function<std::set<juce::String>()> starredKeysProvider;
    std::function<void (const juce::String&, bool)> starredKeySetter;

    void setStarCallbacks (std::function<std::set<juce::String>()> provider,
                           std::function<void (const juce::String&, bool)> setter);
    void syncStarsFromProvider();
    void restoreDefaultPaths();
    void addPath();
    void removePluginFromList (const juce::String& path);
    void setPluginTypeOverride (const juce::String& path, int uid, const juce::String& typeOverride);
    void setPluginDisabled (const juce::String& path, int uid, bool disabled);
    void togglePluginStar (PluginListModel::PluginInfo& row);
    void showPluginDetails (const PluginListModel::PluginInfo& row);
    void showPluginContextMenu (const PluginListModel::PluginInfo& row);
    void closeManager();
    void refreshPluginList();
    // Puts a window back on the desktop (default style) when it left it, shows it and raises it with focus.
    static void showAndRaiseWindow (juce::Component& window);

    // The database (the manager's copy of "plugins.json").
    void loadDatabase();
    bool saveDatabase (const Virodad::PluginRows& rows);

    // Scans.
    void scanPlugins();
    void scanSinglePlugin (const juce::String& path);
    void startBackgroundScan (bool resetPaths);
    void stopScan();
    void postScanResults (const juce::String& path, const Virodad::PluginRows& rows);
    std::map<juce::String, Virodad::PluginRows> takePendingResults();
    void applyPendingResults();
    void saveCheckpoint();
    void finishScan (bool stopped);
    void refreshListAndSelect (const juce::String& rowKey);

    // For the scan's file facts and the tests.
    static juce::File mainBinaryOf (const juce::String& path);
    static void collectPluginFiles (const juce::File& folder, const juce::StringArray& endings,
                                    juce::StringArray& results);
    // The scanner the scans use; found beside the program unless set (tests, portable setups).
    void setScannerFile (const juce::File& file) { scannerOverride = file; }
    // How long a scanner may stay in one phase before it counts as hung, and
    // how often a running scan saves the list. Kept for tests: they shorten both.
    void setScanStallTimeout (int milliseconds) { stallTimeoutMs = milliseconds; }
    void setCheckpointInterval (int milliseconds) { checkpointIntervalMs = milliseconds; }

    bool isScanning() const noexcept { return scanning.load(); }
    bool isDatabaseDirty() const noexcept { return databaseDirty; }
    bool isDatabaseStale() const noexcept { return databaseState.databaseStale; }
    juce::String getStatusText() const { return statusLabel.getText(); }
    PluginListModel& getListModel() noexcept { return listModel; }
    // Kept for tests: they tick the scan options as a user would.
    juce::ToggleButton& rescanValidToggle() noexcept { return rescanValidButton; }
    juce::ToggleButton& rescanErrorsToggle() noexcept { return rescanErrorsButton; }
    juce::ToggleButton& searchNewToggle() noexcept { return searchNewButton; }
    const Virodad::ScanCounters& getCounters() const noexcept { return counters; }
    juce::File getScanLogFile() const { return scanLogFile; }

    void paint (juce::Graphics& g) override;
    void resized() override;

private:
    class PaneSplitter;

    int getNumRows() override { return searchPaths.size(); }
    void paintListBoxItem (int row, juce::Graphics& g, int width, int height, bool selected) override;
    void timerCallback() override;

    void saveList();
    void setStatus (const juce::String& text, juce::Colour colour);
    void beginWorker();
    void backgroundScan (juce::Component::SafePointer<PluginSettingsDialog> self, int generation);
    juce::File findScanner() const;
    juce::String scannerSignature() const;
    PluginListModel::PluginInfo templateRowFor (const juce::String& path) const;
    void prepareScanLog();
    void rebuildPreviousEntries();
    static bool rowMatches (const PluginListModel::PluginInfo& row, const juce::String& path, int uid);

    PluginListModel listModel;
    std::unique_ptr<PluginListHeader> header;
    std::unique_ptr<PaneSplitter> splitter;
    int leftPaneWidth = 0;
    bool databaseDirty = false;
    Virodad::PluginDatabaseState databaseState;

    juce::Label searchPathsLabel{{}, "Search Paths"}, scannedLabel{{}, "Scanned Plugins"}, statusLabel,
        searchLabel{{}, "Search:"};
    juce::TextEditor filterBox;
    juce::ListBox pathList, pluginList;
    juce::TextButton addButton{"Add..."}, removeButton{"Remove"}, defaultsButton{"Defaults"}, scanButton{"Scan Plugins"},
        closeButton{"Close"};
    Virodad::ThemedControls::Checkbox rescanValidButton{"Rescan valid plugins"},
        rescanErrorsButton{"Rescan plugins with errors"}, searchNewButton{"Search for new plugins"};
    std::unique_ptr<juce::FileChooser> chooser;

    // Scan state.
    std::atomic<bool> scanning{false};
    bool rescanValid = false, rescanErrors = false, searchNew = true, singlePluginScan = false;
    int scanMode = 3;
    juce::File scannerFile, scannerOverride, scanLogFile;
    juce::StringArray pendingFiles;
    std::atomic<int> scanIndex{0};
    Virodad::ScanCounters counters;
    std::map<juce::String, Virodad::PluginRows> previousEntries;
    std::set<juce::String> knownPaths, missingPaths;
    std::map<juce::String, Virodad::PluginRows> pendingResults;
    std::mutex pendingResultsMutex;
    std::atomic<int> scanGeneration{0};
    std::unique_ptr<ScanWorkerThread> scanThread;
    juce::uint32 lastCheckpointTime = 0;
    int spinnerFrame = 0;
    bool listNeedsRefresh = false;
    bool wasShowing = false;
    int stallTimeoutMs = 30000;
    int checkpointIntervalMs = 15000;

    JUCE_DECLARE_NON_COPYABLE (PluginSettingsDialog)
};

// The top-level window of the manager; closing it only hides it.
class PluginSettingsWindow : public juce::DocumentWindow
{
public:
    PluginSettingsWindow (const juce::StringArray& searchPaths,
                          std::function<void (const juce::StringArray&)> onSearchPathsChanged, bool show);
    ~PluginSettingsWindow() override;

    PluginSettingsDialog* getDialog() const;
    void closeButtonPressed() override;
};
