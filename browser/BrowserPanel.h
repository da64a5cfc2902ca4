#pragma once

// The browser column of the main window: "Library" and "Project" tabs, a
// refresh button, the starred-only toggle, a search box and the tree. The
// shell gives it its data through setters and fills its callbacks; the panel
// never touches the store or the engine. Message thread only.

#include "browser/BrowserModels.h"
#include "browser/BrowserPreviews.h"
#include "browser/CloudFolderImageDecoder.h"
#include "browser/EffectPreviewPanel.h"
#include "browser/InstrumentPreviewPanel.h"
#include "browser/MidiPreviewPanel.h"
#include "browser/TrackPresetManager.h"
#include "browser/TrackPresetPreviewPanel.h"
#include "cloud/CloudSamplesClient.h"
#include "widgets/ThemedButtons.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <map>
#include <memory>
#include <set>
#include <vector>

class BrowserPanel : public juce::Component, public juce::ChangeListener
{
public:
    enum Mode
    {
        Library = 0,
        Project = 1,
        Cloud = 2
    };

    struct PresetRef
    {
        int presetIndex = 0;
        juce::String presetName;
    };

    struct DeviceEntry
    {
        juce::String name, id;
        std::vector<PresetRef> presets;
        juce::StringArray keywords;
        int number = 0;
    };

    struct FolderListing
    {
        juce::int64 modified = 0, listedAt = 0;
        juce::StringArray fileNames;
        juce::Array<juce::File> subfolders;
    };

    struct ViewState
    {
        int scrollY = 0;
        std::set<juce::String> openIds;
    };

    BrowserPanel();
    ~BrowserPanel() override;

    void lookAndFeelChanged() override;
    void paint (juce::Graphics&) override;
    void resized() override;
    void changeListenerCallback (juce::ChangeBroadcaster*) override;

    // ---- setters from the shell
    void setInstruments (std::vector<DeviceEntry> list);
    void setEffects (std::vector<DeviceEntry> list);
    void setMidiEffects (std::vector<DeviceEntry> list);
    void setUserSamplesFolder (const juce::File& folder);
    void setDrumKitsFolder (const juce::File& folder);
    void setNotesFolder (const juce::File& folder);
    void setLinkedSampleFolders (std::vector<juce::File> folders);
    void setStarredOnly (bool on);
    void setStarredKeys (std::set<juce::String> keys);
    void setProjectClips (std::vector<Virodad::Browser::ProjectClipsModel::Clip> clips);
    void setProjectSamples (std::vector<juce::File> samples);
    // The current step: the last one neither undone nor the initial state,
    // else the first initial state, else none.
    void setUndoHistoryEvents (std::vector<Virodad::Browser::UndoHistoryEvent> events);
    // The undo history's memory use ("12.3 MB", or empty), shown on its root row.
    void setUndoHistoryMemoryText (const juce::String& text);
    void setTutorials (juce::StringArray names);
    // Kept for tests: the program lists the installed and user preset folders; tests give folders of their own.
    void setTrackPresetFolders (const juce::File& factory, const juce::File& user);
    void setPreviewLooping (bool looping, bool notify);
    void setAutoPreview (bool samples, bool instruments, bool midi, bool trackPresets);

    const std::vector<juce::File>& getLinkedSampleFolders() const noexcept { return linkedFolders; }
    const juce::File& getUserSamplesFolder() const noexcept { return userSamplesFolder; }
    const juce::File& getDrumKitsFolder() const noexcept { return drumKitsFolder; }
    const juce::File& getNotesFolder() const noexcept { return notesFolder; }
    const std::vector<DeviceEntry>& getInstruments() const noexcept { return instruments; }
    const std::vector<DeviceEntry>& getEffects() const noexcept { return effects; }
    const std::vector<DeviceEntry>& getMidiEffects() const noexcept { return midiEffects; }
    const juce::StringArray& getTutorials() const noexcept { return tutorials; }
    std::vector<Virodad::TrackPresetManager::PresetEntry> listTrackPresets() const;
    std::shared_ptr<Virodad::Browser::ProjectClipsModel> getProjectClipsModel() const { return projectClips; }
    std::shared_ptr<Virodad::Browser::ProjectSamplesModel> getProjectSamplesModel() const { return projectSamples; }
    std::shared_ptr<Virodad::Browser::UndoHistoryModel> getUndoHistoryModel() const { return undoHistory; }

    // ---- callbacks (each tested before use)
    std::function<void()> onLinkedSampleFoldersChanged, onStarsChanged, onRefreshRequested, onSamplePreviewClosed,
        onStopPreview;
    std::function<void (const juce::File&)> onSampleClicked, onMidiClicked, onSampleDoubleClicked;
    std::function<void (const juce::String&)> onCloudSampleClicked, onTutorialClicked;
    // The clicked step, its position and the whole list it was shown in.
    std::function<void (const Virodad::Browser::UndoHistoryEvent& event, int position,
                        const std::vector<Virodad::Browser::UndoHistoryEvent>& events)>
        onUndoHistoryEventClicked;
    std::function<void (bool)> onPreviewLoopChanged;
    std::function<void (const juce::String& key, const juce::String& name)> onCloudSampleDoubleClicked;
    std::function<void (const juce::String& id, const juce::String& name, int presetIndex, const juce::String& presetName,
                        int number)>
        onInstrumentDoubleClicked;
    std::function<void (double seconds)> onPreviewSeek;
    // "Show in OS" hands the file or folder here; the default shows a file
    // selected in its folder, or opens a folder, without waiting.
    std::function<void (const juce::File&)> openInFileManager;
    // A checked web link of a cloud folder; the default runs xdg-open with it as one argument.
    std::function<void (const juce::String& url)> openWebLink;

    // ---- modes, rebuilds, activation
    int getMode() const noexcept { return mode; }
    void setMode (int newMode);
    void requestRebuild();
    void rebuildTree();
    void beginRebuildSuspension() noexcept { ++suspension; }
    void endRebuildSuspension();
    bool isRebuilding() const noexcept { return rebuilding; }
    int getRebuildCount() const noexcept { return rebuildCount; }
    void activateItem (juce::TreeViewItem* item);
    void activateSelectedItem();
    void setHoveredItem (juce::TreeViewItem* item);
    bool isHoveredItem (const juce::TreeViewItem& item) const;
    // A row that is not a sample was selected: the sample and track preset
    // previews go (a running track preset audition stops first).
    void hideSampleAndTrackPresetPreviews();
    void showSamplePreview (const juce::File& file, const juce::String& displayName);
    void showSamplePreviewStatus (const juce::String& title);
    void showSampleInPreview (const juce::File& file, const juce::String& title) { showSamplePreview (file, title); }
    void showSamplePreviewPlaceholder (const juce::String& title, const juce::String& cloudKey);
    // ---- the cloud sample library (BrowserPanelCloud.cpp)
    // The service, the account from the environment and the cache folder;
    // in Cloud mode the list is asked for at once.
    void setCloudCredentials (const juce::String& baseUrl, const juce::String& userName, const juce::String& password,
                              const juce::File& cacheFolder);
    void setCloudAuthToken (const juce::String& token);
    void requestCloudSamplesRefresh();
    void requestCloudFolderImage (const juce::String& folderKey, const juce::String& imageKey);
    // Through the panel's list client; both callbacks come on the message thread.
    void downloadCloudSample (const juce::String& key, const juce::File& destinationFolder,
                              std::function<void (const CloudSamplesClient::DownloadResult&)> onDone,
                              std::function<void (float)> onProgress);
    // The cloud rows' states, kept by key so they outlive a rebuild.
    void setCloudSampleDownloading (const juce::String& key, bool downloading);
    // A failed cloud sample download, told in the download indicator.
    void showCloudSampleError (const juce::String& sampleName, const juce::String& message);
    void setCloudSampleProgress (const juce::String& key, float progress);
    bool isCloudSampleDownloading (const juce::String& key) const;
    // Kept for tests: they read a download's progress as the row draws it.
    float cloudSampleProgressFor (const juce::String& key) const; // -2: not downloading
    void setCloudPreviewState (const juce::String& key, bool playing);
    void setCloudPreviewPosition (double seconds);
    void clearPreviewPositions();
    juce::String getPlayingCloudSample() const { return cloudPreviewPlaying ? cloudPreviewKey : juce::String(); }
    double cloudPreviewProgressFor (const juce::String& key) const;
    void requestCloudPreviewSeek (const juce::String& key, double fraction);
    void setPendingCloudSeek (const juce::String& key, double fraction);
    bool isCloudFolderPreviewActive (const juce::String& folderKey, const juce::String& fileName) const;
    void previewCloudFolderFile (const juce::String& folderKey, const juce::String& fileName);
    // Stops the sample preview (a cloud one too) when one plays.
    void stopPreviewIfPlaying();
    // Opens a folder's YouTube or SoundCloud link; anything but an http(s) address is ignored.
    void openCloudLink (const juce::String& link);
    // A cloud row being destroyed: the remembered row of the playing preview forgets it.
    void forgetCloudPreviewItem (const juce::TreeViewItem* item) noexcept;
    // Whether the press on the tree has moved far enough to be a drag.
    bool isTreeDragStarted() const noexcept { return dragStarted; }
    // A waveform took this press as a seek: its release activates nothing.
    void setWaveformClickHandled() noexcept { waveformClickHandled = true; }
    std::shared_ptr<Virodad::Browser::CloudSamplesModel> getCloudSamplesModel();
    const juce::String& getPendingCloudSeekKey() const noexcept { return pendingSeekKey; }
    double getPendingCloudSeekPosition() const noexcept { return pendingSeekPosition; }
    int getCloudImageClientCount() const noexcept { return (int) cloudImageClients.size(); }
    void showEffectPreview (const juce::String& name, const juce::String& id, const juce::StringArray& keywords,
                            bool midiEffect);
    void showInstrumentPreview (const juce::String& name, const juce::String& id, const juce::StringArray& keywords,
                                int number);
    void showFileSystemContextMenu (juce::Point<int> screen, const juce::File& file);
    void showRemovableLinkContextMenu (juce::Point<int> screen, const juce::File& folder);
    void showSamplesRootContextMenu (juce::Point<int> screen, const juce::File& folder);
    void promptForUserSampleFolderLink();
    void addLinkedSampleFolder (const juce::File& folder);
    void removeLinkedSampleFolder (const juce::File& folder);
    void showInOS (const juce::File& file);
    juce::StringArray showCollapsedTree();
    juce::StringArray resetView();
    bool revealItem (const juce::String& text);
    bool getItemBounds (const juce::String& text, juce::Rectangle<int>& out);
    juce::String getSelectedItemName() const;
    // A plain single left click at least 220 ms after the row's last toggle
    // (stored on success; the counter may wrap).
    static bool acceptSingleClick (const juce::MouseEvent& e, juce::uint32& lastToggleTime);

    // ---- search and favourites
    const juce::String& getSearchText() const noexcept { return searchText; }
    bool matchesSearchText (const juce::String& text) const;
    bool deviceMatchesSearch (const DeviceEntry& entry) const;
    bool folderMatchesSearch (const juce::File& folder);
    bool trackPresetsMatchSearch() const;
    bool isTrackPresetVisible (const Virodad::TrackPresetManager::PresetEntry& entry, bool categoryMatched,
                               bool categoryStarred) const;
    bool pathMatchesSearch (const juce::String& key) const;
    bool cloudFolderMatchesSearch (const Virodad::Browser::CloudSamplesModel& model, const juce::String& folderKey,
                                   const juce::String& displayName) const;
    bool cloudFolderHasStarred (const Virodad::Browser::CloudSamplesModel* model, const juce::String& folderKey) const;
    bool passesStarFilter (bool starred, bool hasStarredContent) const noexcept;
    bool isStarredOnly() const noexcept { return starredOnly; }
    bool isStarred (const juce::String& key) const { return favourites.count (key) > 0; }
    std::set<juce::String> getStarredKeys() const { return favourites; }
    const std::set<juce::String>& starredKeys() const noexcept { return favourites; }
    void toggleStar (const juce::String& key);
    bool handleStarClick (const juce::MouseEvent& e, int rowHeight, int rowWidth, const juce::String& key,
                          juce::TreeViewItem* item);
    static juce::Rectangle<int> starSquare (int rowWidth, int rowHeight);
    static juce::String deviceStarKey (const juce::String& kind, const DeviceEntry& entry);
    static juce::String presetStarKey (const juce::String& kind, const DeviceEntry& entry, const PresetRef& preset);
    // Whether the device root has something starred: itself, a device or one of its presets.
    bool instrumentsHaveStarred (const std::vector<DeviceEntry>& list) const { return devicesHaveStarred (list, "instrument"); }
    bool effectsHaveStarred (const std::vector<DeviceEntry>& list) const { return devicesHaveStarred (list, "effect"); }
    bool midiEffectsHaveStarred (const std::vector<DeviceEntry>& list) const { return devicesHaveStarred (list, "midi-effect"); }
    bool samplesHaveStarred (const juce::File& folder) const;
    bool notesCategoryHasStarred (const juce::File& folder) const;
    bool trackPresetsHaveStarred() const;
    const FolderListing& getFolderListing (const juce::File& folder);
    void clearFolderListingCache() { listingCache.clear(); }

    // The parts, for tests and the control server.
    juce::TreeView& getTree() noexcept { return tree; }
    juce::TextEditor& getSearchBox() noexcept { return searchBox; }
    juce::Button& getStarToggle() noexcept { return starToggle; }
    juce::Button& getRefreshButton() noexcept { return refreshButton; }
    juce::TabbedButtonBar& getTabs() noexcept { return tabs; }
    Virodad::Browser::SamplePreviewPanel& getSamplePreview() noexcept { return samplePreview; }
    Virodad::Browser::MidiPreviewPanel& getMidiPreview() noexcept { return midiPreview; }
    Virodad::Browser::TrackPresetPreviewPanel& getTrackPresetPreview() noexcept { return trackPresetPreview; }
    Virodad::Browser::EffectPreviewPanel& getEffectPreview() noexcept { return effectPreview; }
    Virodad::Browser::InstrumentPreviewPanel& getInstrumentPreview() noexcept { return instrumentPreview; }
    juce::TreeViewItem* findItem (const juce::String& text, bool openAlongPath);

    // The search rebuild waits this long after the last keystroke.
    static constexpr int searchDebounceMs = 120;

private:
    bool devicesHaveStarred (const std::vector<DeviceEntry>& list, const juce::String& kind) const;
    class TreeHoverListener;
    friend class TreeHoverListener;

    void scheduleSearchRebuild();
    void clearSearchNow();
    void hideAllPreviews (bool sample, bool midi, bool trackPreset, bool device);
    void stopDevicePreviews();
    void layoutIfPreviewsChanged (bool before);
    bool anyPreviewVisible() const;
    std::unique_ptr<juce::TreeViewItem> makeRoot();
    void treeMouseMove (const juce::MouseEvent& e);
    void treeMouseDown (const juce::MouseEvent& e);
    void treeMouseDrag (const juce::MouseEvent& e);
    void treeMouseUp (const juce::MouseEvent& e);
    static void sortDevices (std::vector<DeviceEntry>& list, const juce::String& prefix);

    juce::TabbedButtonBar tabs{juce::TabbedButtonBar::TabsAtTop};
    juce::ImageButton refreshButton{"refresh"};
    Virodad::ThemedControls::ToggleButton starToggle; // controller links can switch it
    juce::TreeView tree;
    std::unique_ptr<TreeHoverListener> hoverListener;

    std::vector<DeviceEntry> instruments, effects, midiEffects;
    juce::File userSamplesFolder, drumKitsFolder, notesFolder, factoryPresetsFolder, userPresetsFolder;
    bool presetFoldersGiven = false;
    std::vector<juce::File> linkedFolders;
    juce::StringArray tutorials;

    std::shared_ptr<Virodad::Browser::ProjectClipsModel> projectClips;
    std::shared_ptr<Virodad::Browser::ProjectSamplesModel> projectSamples;
    std::shared_ptr<Virodad::Browser::UndoHistoryModel> undoHistory;

    Virodad::Browser::SamplePreviewPanel samplePreview;
    Virodad::Browser::TrackPresetPreviewPanel trackPresetPreview;
    Virodad::Browser::EffectPreviewPanel effectPreview;
    Virodad::Browser::InstrumentPreviewPanel instrumentPreview;
    Virodad::Browser::MidiPreviewPanel midiPreview;

    std::unique_ptr<juce::TreeViewItem> root;
    std::set<juce::String> favourites;
    juce::String hoveredId;
    // Cloud: the client of the list and of sample downloads (made on first
    // use), one client per folder image in flight, and the preview state.
    // Clients are retired, never joined here: a stalled request must not
    // hold the message thread (see CloudSamplesClient::retire).
    void retireCloudImageClients();
    void repaintCloudFileItem (const juce::String& key);
    void repaintCloudPreviewRows (const juce::String& key);
    void decodeCloudFolderImage (const juce::String& imageKey, const juce::File& file);
    void cloudFolderImageArrived (const juce::String& imageKey, const juce::Image& image);
    CloudSamplesClient& cloudListClient();
    juce::String cloudBaseUrl, cloudUserName, cloudPassword, cloudAuthToken;
    juce::File cloudCacheFolder;
    std::shared_ptr<Virodad::Browser::CloudSamplesModel> cloudModel;
    std::unique_ptr<CloudSamplesClient> cloudClient;
    std::map<juce::String, std::unique_ptr<CloudSamplesClient>> cloudImageClients; // by image key
    std::map<juce::String, std::vector<juce::String>> cloudImageWaiters;          // image key -> folder keys
    bool cloudListRequested = false;
    juce::String cloudPreviewKey, pendingSeekKey;
    bool cloudPreviewPlaying = false;
    double cloudPreviewProgress = -1.0, pendingSeekPosition = -1.0;
    juce::TreeViewItem* cloudPreviewItem = nullptr; // until the next rebuild, key change or the row's end
    // Images of an older list that arrive late are dropped by this count.
    juce::uint64 cloudListGeneration = 0;
    std::unique_ptr<Virodad::Browser::CloudFolderImageDecoder> cloudImageDecoder;

    juce::Point<int> mouseDownPos;
    bool mouseIsDown = false, dragStarted = false;
    // Set when a row took the press as a star click: its release activates nothing.
    bool starClickHandled = false, waveformClickHandled = false;

    bool previewLooping = false, starredOnly = false;
    int mode = Library;
    bool rebuilding = false, restoreView = false, collapseNext = false, rebuildPending = false;
    std::map<int, ViewState> savedViews;
    int suspension = 0;
    int rebuildCount = 0;

    juce::TextEditor searchBox;
    juce::String searchText;
    std::map<juce::String, FolderListing> listingCache;
    juce::uint64 searchGeneration = 0;

    bool autoPreviewSamples = true, autoPreviewInstruments = false, autoPreviewMidi = true,
         autoPreviewTrackPresets = false;

    JUCE_DECLARE_WEAK_REFERENCEABLE (BrowserPanel)
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (BrowserPanel)
};
