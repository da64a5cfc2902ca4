#pragma once

// Stands between the arrangement panel and the store and engine: turns each
// arrangement intent into store actions with their undo labels (or a shell
// service call), keeps the batch depth, builds the view model on refresh and
// runs the sample-stretch jobs. Message thread only, except the stretch
// worker (see StretchWorker). Owned by the shell; store and engine never
// know it.

#include "Common/OptionalService.h"
#include "arrangement/presenter/ArrangementClipVM.h"
#include "arrangement/presenter/ArrangementIntent.h"
#include "arrangement/presenter/ArrangementPanelPort.h"
#include "arrangement/presenter/ArrangementViewModel.h"
#include "editors/ContentEditorIntents.h"
#include "store/StateStore.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <memory>
#include <optional>
#include <unordered_map>
#include <vector>

class HostAudioProcessor;
class Track;
struct TrackContent;
class TransportCoordinator;

namespace Virodad
{
class BrowserDropController;
class StretchWorker;

class ArrangementPresenter
{
public:
    template <typename Signature>
    using Service = OptionalService<Signature>;
    using Rect = juce::Rectangle<int>;

    // What the shell lends the presenter. A service the shell has not set
    // does nothing when called.
    struct Dependencies
    {
        HostAudioProcessor& engine;
        VirodadStore::StateStore& store;
        TransportCoordinator* transport = nullptr;
        Service<void (int)> selectTrack;
        Service<void()> refreshRackTab;
        Service<void (const VirodadStore::AppState&)> publishControlState;
        Service<void()> showMasterRack;
        Service<void()> showRackTab;
        Service<void()> selectMasterInMixer;
        Service<void()> toggleMasterMute;
        Service<bool()> isMasterMuted;
        Service<void (bool)> setMasterMuteButton;
        Service<void (bool)> setMasterSelected;
        Service<void (int, Rect)> showMidiInputMenu;
        Service<void (int, Rect)> showAudioInputMenu;
        Service<void (int, Rect)> showModulatorSourceMenu;
        Service<void (int, Rect)> showTrackColourPicker;
        Service<void (std::vector<int>, Rect)> showMultiTrackColourPicker;
        Service<void (Rect)> showMasterColourPicker;
        Service<void (const juce::String&, int holdMs)> showStatusMessage;
        Service<void()> showAddTrackDialog;
        Service<void (VirodadStore::TrackState::Type)> notifyTrackHiddenByFilter;
        Service<void (Rect, int)> showInstrumentChooser;
        Service<void (int, Rect)> showTrackPresetSavePopup;
        Service<void (int, const juce::File&)> loadTrackPreset;
        Service<void (const juce::File&)> addTrackFromPreset;
        Service<void()> showInstrumentSelectionPopup;
        Service<void (int)> beforeTrackRemoved;
        Service<void()> beforeTrackMoved;
        Service<bool()> ensureTrackCapacity;
        Service<void()> syncTrackCount;
        Service<void (int)> openBeatsEditor;
        Service<void (int, TrackContent*, int, double)> moveClipToTrack;
        Service<void (int, TrackContent*, int, double)> moveClip;
        Service<void (int, int64_t, int, double)> moveClipById;
        Service<void (int, TrackContent*, int, double, bool)> cloneClip;
        Service<void (int, int64_t, int, double, bool)> cloneClipById;
        Service<void()> deleteSelectedClips;
        Service<void (const ContentEditor::ContentEditorIntent&)> sendContentEditorIntent;
        Service<void (int, double)> addClipAtBeat;
        Service<void (int)> addClipAtLoopOrPlayhead;
        Service<void (int, TrackContent*)> deleteClip;
        Service<void (int, double)> loadClipFromFile;
        Service<void (int, TrackContent*)> saveClipAs;
        Service<void (int64_t)> exportClipsAsMidi;
        Service<void (int, TrackContent*)> attachClipToSongwritingPartner;
        Service<void (int, TrackContent*)> extractStems;
        Service<void (int, TrackContent*)> convertClipToNotes;
        Service<void (int, TrackContent*)> detectChords;
        Service<void (int)> mergeSelectedClips;
        Service<void()> splitSelectedClips;
        Service<void (int)> openExportDialog;
        Service<void (const std::vector<int>&)> freezeTracks;
        Service<void (const std::vector<int>&)> unfreezeTracks;
        Service<void (int, bool inPlace)> bounceTrack;
        juce::Component* shell = nullptr; // dialogs are shown relative to it
        Service<void()> refreshViews;
        Service<void (int64_t)> reloadSampleEditor;
        Service<void (int64_t, float)> setSampleGain;
        Service<void (int, bool)> toggleAutomationLanes;
        Service<void (int, const juce::String&)> showAutomationLane;
        Service<void (int, const juce::String&, const juce::String&, double, std::optional<float>)> showAutomationPointStatus;
        Service<void()> refreshClipAutomationParameters;
        Service<void (int, const juce::String&)> revealAutomationLane;
        BrowserDropController* browserDrop = nullptr;
        Service<void (int, const juce::File&, double)> importClipFileOnTrack;
        Service<void (int, const juce::String&, const juce::String&, double)> importClipPathOnTrack;
        Service<void (int64_t, int, double)> moveClipToTrackById;
        Service<void (int64_t, int, double, double, double)> placeRecorderTake;
        Service<void (int, double, const juce::String&, const juce::var&, double)> importMidiNotes;
        Service<void (int64_t, const juce::String&, const juce::String&)> addOrSelectTrack;
        Service<void (const juce::String&, juce::Point<int>)> flashInstrumentDropRejected;
        Service<void (const juce::Array<juce::File>&, double)> addSampleFilesAsTracks;
        Service<void (const juce::File&, double)> createTrackFromClipFile;
        Service<void (const juce::String&, juce::Point<int>)> flashSampleDropRejected;
        Service<void (int, Rect)> showSurroundPanPopup;
        Service<void (Arrangement::LaneRow, bool)> setLaneVisible;
        Service<void (StripMeterMode)> setStripMeterMode;
        Service<void (AutomationLaneSize)> setAutomationLaneSize;
        Service<void()> refreshOpenEditors;
        Service<juce::Colour (int, const juce::String&)> trackColour;
        Service<int (const VirodadStore::TrackState&)> freezeState;
        Service<juce::String (int, const juce::String&)> automationParameterName;
        Service<float (int, const juce::String&)> automationDefaultValue;
        Service<uint64_t()> documentGeneration;
        Service<void()> repaintAutomationEditor;
        Service<void (int, const juce::String&, float)> recordParameterAutomation;
        // Services of the clip info panel and the clip automation rows.
        Service<void (int, TrackContent*)> showClipInfo;
        Service<void (int, const juce::String&)> showClipAutomationLane; // the selected clip's lane
        Service<void (int, const juce::String&)> toggleClipAutomationLane; // a track's clip rows of a target
    };

    explicit ArrangementPresenter (Dependencies deps);
    ~ArrangementPresenter();

    ArrangementPresenter (const ArrangementPresenter&) = delete;
    ArrangementPresenter& operator= (const ArrangementPresenter&) = delete;

    // Installs the presenter as the panel's intent receiver.
    void attach (Arrangement::ArrangementPanelPort& panel);
    void handleIntent (const Arrangement::ArrangementIntent& intent);

    // Hands the panel the timeline, then (unless its refresh is suspended) a
    // fresh view model for its slot count.
    void refresh (Arrangement::ArrangementPanelPort& panel);
    Arrangement::ArrangementViewModel buildViewModel (const VirodadStore::AppState& state, int slotCount);

    // The index of the first state track with this id; the fallback when the
    // id is 0 or names no track.
    int trackIndexForId (int64_t trackId, int fallbackIndex) const;
    std::vector<int> tracksOfSelectedClips() const;
    void queueAutoCrossfade (const std::vector<int>& trackIndices);
    void applyAutoCrossfades();
    std::optional<float> findAutomationPointValue (int trackIndex, const juce::String& parameterId, double beat) const;

    // Sample stretch: renders a copy of the clip on the worker and commits the
    // result as one undo step. A clip changed meanwhile drops the result.
    void startSampleStretch (int trackIndex, int64_t contentId, double ratio, bool keepEnd);
    // Applies finished jobs, waiting at most timeoutMs for running ones;
    // false when some job was still unfinished.
    bool flushSampleStretches (int timeoutMs = 20000);
    int pendingStretchCount() const;
    // Commits the stretches that finished already, without waiting for the rest.
    void drainFinishedStretches();

    // A copied automation lane waits to be pasted.
    bool hasAutomationClipboard() const noexcept { return automationClipboardParameterId.isNotEmpty(); }
    int getTransactionDepth() const noexcept { return transactionDepth; }
    const std::vector<int>& getPendingCrossfadeTracks() const noexcept { return pendingCrossfadeTracks; }
    int getCrossfadePassCount() const noexcept { return crossfadePasses; }
    size_t getMiniNotesCacheSize() const noexcept { return miniNotesCache.size(); }

    // Shared rules of the handlers: the engine track of a slot (null when
    // empty or out of range) and the clip with that id on it.
    Track* engineTrack (int index) const;
    TrackContent* engineClip (int trackIndex, int64_t contentId) const;
    // Runs the work inside one store transaction, closed also on exceptions.
    template <typename Fn>
    void inTransaction (const juce::String& label, Fn&& work);
    // The engine's play position as a beat, at least 0.
    double playheadBeat() const;
    void stopLoopPreviewOf (int64_t contentId);

private:
    friend struct ArrangementIntentVisitor;

    // One pending render, keyed in stretchJobs by the content id it was started for.
    struct StretchJob
    {
        int64_t jobId = 0;
        double ratio = 1.0;
        bool keepEnd = false;
        int64_t sourceId = 0;
        uint64_t epoch = 0; // the store's state epoch at the start
        int timeMode = 8;   // the sample edit operation: 7 resample, 8 time stretch
        juce::var editOps;  // the rendered copy's whole edit-operation list
        juce::String signature;
    };

    // The way back from the worker: posted completions and the export retry
    // reach the presenter only through it. Retire rule: the destructor sets
    // `presenter` to null before it stops the worker, so anything that arrives
    // later finds nobody. Message thread only.
    struct StretchCompletionGate
    {
        ArrangementPresenter* presenter = nullptr;
    };

    void applyFinishedStretch (int64_t contentId, int64_t jobId, TrackContent& rendered);
    // Jobs started in this state epoch, keyed by source id.
    Arrangement::PendingStretches pendingStretchesBySource (uint64_t epoch) const;

    int resolveTrack (int trackIndex, int64_t trackId) const { return trackIndexForId (trackId, trackIndex); }
    void dispatch (const VirodadStore::Action& action);
    void seekTo (double beat);
    void pasteClips (int trackIndex, double beat, bool asAlias);
    void splitClip (const Arrangement::SplitClipIntent& intent);
    void previewClipEdit (const Arrangement::PreviewClipEditIntent& intent);
    void commitClipResize (const Arrangement::CommitClipResizeIntent& intent);
    void commitClipFades (const Arrangement::CommitClipFadesIntent& intent);
    void commitSampleClipEdit (const Arrangement::CommitSampleClipEditIntent& intent);
    void addTrack (const Arrangement::AddTrackIntent& intent);
    void promptTrackTiming (const Arrangement::PromptTrackTimingIntent& intent);
    void promptRenameClip (const Arrangement::PromptRenameClipIntent& intent);
    void promptMidiCcLane (int trackIndex);
    void setLoopRange (double startBeat, double endBeat);
    // Without recordsUndo the edit rides on the newest undo step (the later moves of a point drag).
    void editClipAutomation (int64_t contentId, const std::function<void (std::vector<AutomationLane>&)>& edit,
                             bool recordsUndo = true);
    void copyAutomationLane (int trackIndex, const juce::String& parameterId);
    void pasteAutomationLane (int trackIndex, const juce::String& parameterId);
    void editAutomationPoints (const Arrangement::EditAutomationPointsIntent& intent);
    void maybeOfferUnfreezeOnArm (int trackIndex, bool armed);
    void buildBusActivity (const VirodadStore::AppState& state, Arrangement::ArrangementViewModel& model, int slotCount);

public:
    Dependencies deps;

private:
    std::shared_ptr<bool> aliveFlag;
    Arrangement::MiniNotesCache miniNotesCache;
    Arrangement::AliasCounts aliasCountsScratch; // kept so its buckets stay between builds
    uint64_t viewModelBuilds = 0;
    uint64_t automationSignature = 0;
    bool automationSignatureValid = false;
    AutomationLane automationClipboard;
    juce::String automationClipboardParameterId;
    std::vector<int> pendingCrossfadeTracks;
    // The clip lane whose point is being dragged: the drag's first move records
    // the undo step, later moves of that lane ride on it. Cleared by the drag's
    // end and by any other intent, so a lost drag end never swallows an edit.
    struct ClipPointDrag
    {
        int64_t contentId = 0;
        juce::String parameterId;
        juce::uint64 historyRevision = 0; // the history as the drag's step left it
        bool active = false;
    } clipPointDrag;
    int transactionDepth = 0;
    int crossfadePasses = 0;
    std::unordered_map<int64_t, StretchJob> stretchJobs;
    int64_t nextStretchJobId = 0; // incremented before use: the first job is 1
    std::shared_ptr<StretchCompletionGate> completionGate;
    std::unique_ptr<StretchWorker> stretchWorker; // made with the first job, kept until destruction
};
} // namespace Virodad
