#pragma once

#include "editors/ContentEditorBase.h"
#include "editors/sample/ClipExportParams.h"
#include "editors/sample/SampleHandleDrag.h"
#include "editors/sample/SampleInfoView.h"
#include "editors/sample/SampleLoudness.h"
#include "editors/sample/SamplePaste.h"
#include "editors/sample/ZoomableViewport.h"
#include "effects/dsp/SampleEditOp.h"
#include "engine/PitchRenderPlan.h"
#include "engine/pitch/PitchAnalysisJob.h"
#include "theme/CustomLookAndFeel.h"
#include "widgets/CommandSet.h"
#include "widgets/EditableClipNameLabel.h"
#include "widgets/GlyphButtons.h"
#include "widgets/LoopMarkerBar.h"
#include "widgets/ThemedButtons.h"
#include "widgets/ThemedComboBox.h"
#include "widgets/UiFrameClock.h"
#include "widgets/WidgetLooks.h"
#include "widgets/ZoomToFit.h"

#include <juce_audio_basics/juce_audio_basics.h>

#include <array>
#include <functional>
#include <memory>
#include <optional>

struct TrackContent;
class Track;

namespace Virodad
{
// A note edited by hand: a target, an offset, or a strength, drift or vibrato of its own.
bool noteHasPitchEdits (const PitchRenderPlan::Note& note);

// The sample editor ("sampleeditor") of the bottom content area: one audio
// clip's processed audio with its toolbar, operations side panel and pitch
// knobs. Every edit is an operation appended to the engine clip's list,
// re-rendered at once and then reported whole through a callback; the shell
// turns reports into store actions. It dispatches nothing itself. Message
// thread only, apart from its loudness worker (see SampleLoudnessWorker).
class SampleEditorContainer : public ContentEditorBase,
                              public juce::FileDragAndDropTarget,
                              public juce::DragAndDropTarget,
                              private juce::ScrollBar::Listener
{
public:
    static constexpr int toolbarHeight = 32;
    static constexpr int rulerHeight = 32;
    static constexpr int scrollRowHeight = 16;
    static constexpr int sidePanelWidth = 240;
    static constexpr int meterWidth = 34;
    static constexpr int backgroundLoudnessSamples = 250000;

    // A thin line between toolbar groups, drawn as the piano roll's.
    class ToolbarDivider : public juce::Component
    {
    public:
        ToolbarDivider() { setInterceptsMouseClicks (false, false); }
        void paint (juce::Graphics& g) override;
    };

    // The side panel body: a palette background with a 1-pixel outline; the
    // owner lays its controls out (a measuring pass moves nothing).
    class SampleOperationsPanel : public juce::Component
    {
    public:
        std::function<int (juce::Rectangle<int> area, bool place)> layout;
        void paint (juce::Graphics&) override;
        void resized() override;
    };

    // What the shell places beside the editor: the panel in its viewport.
    class SampleOperationsSidebarHost : public juce::Component
    {
    public:
        SampleOperationsSidebarHost (juce::Viewport& viewport, SampleOperationsPanel& panel);
        std::function<int()> contentHeight;
        void resized() override;

    private:
        juce::Viewport& viewport;
        SampleOperationsPanel& panel;
    };

    // The drawing and mouse surface (WaveformComponent.h).
    class WaveformComponent;
    // The operation popups (SampleOpsSliderPopup.h).
    class SampleOpsSliderPopup;
    class ScalePopup;
    class DenoisePopup;
    // The slicing and tempo-stretch popups (SampleSlicePopup.h).
    class SlicePopupContent;
    // The RMS and peak meter beside the view (SampleLevelMeter.h).
    class SampleLevelMeter;
    class StretchToProjBpmPopup;

    SampleEditorContainer();
    ~SampleEditorContainer() override;

    //==============================================================================
    // The shell's callbacks; an empty one is skipped.
    std::function<void (juce::int64 contentId, float gain)> onSampleGainCommitted;
    std::function<void (juce::int64 contentId, double fadeInBeats, double fadeOutBeats, float fadeInCurve,
                        float fadeOutCurve)>
        onClipFadesCommitted;
    std::function<void (juce::int64 contentId, float gain)> onLivePreviewGain;
    std::function<void (juce::int64 contentId, const juce::var& ops, const juce::String& description,
                        double lengthSeconds)>
        onSampleBufferModified;
    std::function<void (juce::int64 contentId, bool reverse, bool removeDc, bool invertPolarity, bool normalize)>
        onPlaybackFlagsChanged;
    std::function<Track* (juce::int64 contentId)> trackProvider;
    std::function<void()> onPreviewAudioChanged;
    // In the pitch view, each time the pitch controls go from disabled to enabled.
    std::function<void()> onPitchControlsEnabled;
    // Runs `then` once the clips' pitch renders are done: at once, or after a
    // job renders them (not after a cancel).
    std::function<void (std::function<void()> then)> onSettlePitchRenders;
    // Maps the shown clip's stored sample path to the file to use; empty: none.
    std::function<juce::File (const juce::File& stored)> samplePathResolver;
    std::function<void (juce::int64 contentId)> onShownAudioChanged;
    std::function<void (const juce::String&)> onStatusMessage;
    std::function<void (juce::int64 contentId, const juce::AudioBuffer<float>&, double sampleRate,
                        const juce::String& name)>
        onCreateSampleClip;
    std::function<void (juce::int64 contentId, const std::vector<int>& markers)> onSliceMarkersChanged;
    std::function<void (const SampleReplaceRequest&)> onReplaceSampleSource;
    // An audio file dropped on the editor or chosen with "Open..." for the shown clip.
    std::function<void (juce::int64 contentId, const juce::File& file)> onAudioFileDropped;
    // The file menu offers "New (clear)" only while this is set.
    std::function<void()> onClearRequested;
    std::function<void()> onPlaySample;
    // A host that keeps the operations panel beside the editor shows it when asked.
    std::function<void()> onToolsRequested;
    std::function<void (const juce::String& label, std::function<void()> step)> onRunUndoableEdit;
    std::function<double()> projectTempoProvider;
    std::function<int()> beatsPerBarProvider;
    // The tempo at a clip's start as seconds per beat (exports place the fades with it).
    std::function<double (juce::int64 contentId)> secondsPerBeatProvider;
    std::function<TrackContent* (juce::int64 contentId)> contentProvider;
    std::function<bool()> onUndo;
    std::function<bool()> onRedo;

    //==============================================================================
    // Showing a clip.
    void reloadContent();
    // A clip being recorded grew: the view takes the longer audio and keeps
    // to its end when it showed the end already.
    void refreshGrowingClip (juce::int64 sourceId);
    // Whether the shown clip's audio changed (or the clip went) without a notice.
    bool needsContentRevalidation() const;
    // The view's paint found stale audio: the look-up runs once, after the paint.
    void requestDeferredContentRevalidation();
    int getReloadCount() const noexcept { return reloads; }
    void clipAudioReplaced (juce::int64 contentId);
    int getAdoptedRenderCount() const noexcept { return adoptedRenders; }
    void layoutSidePanel();
    int getSidePanelLayoutCount() const noexcept { return sidePanelLayouts; }
    const std::shared_ptr<const juce::AudioBuffer<float>>& getShownAudio() const noexcept { return shownAudio; }
    double getShownLengthSeconds() const noexcept { return shownLengthSeconds; }
    TrackContent* getShownClip (bool onlyWithAudio = true);
    bool rebuildShownAudio();

    //==============================================================================
    // Zoom in pixels per hundredth of a second; a new clip, and a resize while
    // the automatic fit holds, fit the whole clip to the width.
    double getZoom() const noexcept { return waveViewport.getZoom(); }
    double getFitZoom() const noexcept { return waveViewport.getFitZoom(); }
    double getScrollSeconds() const noexcept { return waveViewport.getScrollSeconds(); }
    bool isAutoFit() const noexcept { return autoFit; }
    // Leaves the fit, clamps to the minimum zoom and 1000, keeps the scroll.
    void setZoom (double zoom);
    void setZoomFromStrip (double position);
    void setView (double zoom, double scrollSeconds);
    void resetZoom();
    // Zooms by a factor about an x in the viewport (its middle when outside).
    void zoomBy (double factor, float anchorX);
    // The wheel over the view: zoom, or scroll with Shift or a sideways wheel.
    bool handleViewportWheel (const juce::MouseEvent& e, const juce::MouseWheelDetails& wheel);
    // Lets the next resize fit the clip again while the whole clip is in view.
    void markFitPending();
    void fitToView();
    // For a clip (none: 0.1 and the current zoom): its fit zoom, the lowest
    // zoom of the view and the zoom a fit gives (between those two and the maximum).
    double fitZoomFor (const TrackContent* clip) const;
    double minimumZoomFor (const TrackContent* clip) const;
    double zoomToFitFor (const TrackContent* clip) const;
    void toggleZoomToSelection();
    void showZoomBarMenu();
    void handleZoomBarMenu (int item);
    struct ZoomSelection
    {
        juce::int64 contentId = 0;
        bool hasSelection = false;
        double start = 0.0, end = 0.0;
    };
    ZoomSelection getZoomSelection();
    bool isShowingZoomToSelection();
    LoopMarkerBar::TimeRuler makeTimeRuler();
    juce::Slider& getZoomStrip() noexcept { return zoomStrip; }
    juce::Button& getZoomToFitButton() noexcept { return zoomToFitButton; }
    juce::ScrollBar& getScrollBar() noexcept { return scrollBar; }
    LoopMarkerBar& getLoopBar() noexcept { return loopBar; }
    ZoomableViewport& getWaveViewport() noexcept { return waveViewport; }

    //==============================================================================
    // Edits (each does nothing without a shown clip with audio).
    bool applySampleEditOp (const SampleEditOp& op, const juce::String& label);
    void beginUndoableSampleEdit (const juce::String& label);
    bool commitOperationList (TrackContent& clip, const SampleEditOpList& newList, const SampleEditOpList& oldList,
                              const juce::String& label);
    void applyPlaybackFlags();
    void applyProjectBpmStretch (double newLengthSeconds);
    void applyDenoise (float strength);
    void applyScale (float gainDb);
    void previewScale (float gainDb);
    void undoScalePreview();
    void cancelScalePreview();
    bool copySelection();
    void cutSelection();
    void deleteSelection();
    void trimToSelection();
    bool pasteClipboardAudio();
    void createSampleClipFromSelection();
    void clearSlices();
    void commitSliceMarkers();

    // Slice detection: the popup previews its settings live; Apply keeps the
    // markers and the settings for the next opening, Cancel puts the markers
    // and the tool from before the opening back. Modes: 1 beat detection,
    // 2..6 fixed grids (quarter, eighth, sixteenth, 1/12, 1/24), 7 manual
    // (clear), 8 keep the current markers.
    struct SliceSettings
    {
        int mode = 1;
        float sensitivity = 0.0f, minimumLength = 0.1f;
    };
    void showSlicePopup();
    // The markers for a mode (set on the editor and the view); their count.
    // Mode 8 puts back the markers the popup opened with.
    int applySliceMode (int mode, float sensitivity, float minimumLength);
    int placeSliceMarkers (int mode, float sensitivity, float minimumLength);
    void applySlicePopup (int mode, float sensitivity, float minimumLength);
    void cancelSlicePopup();
    const SliceSettings& getSliceSettings() const noexcept { return sliceSettings; }
    bool isSlicePopupOpen() const noexcept { return slicePopupOpen; }

    // Stretch to the project tempo: the sample's own tempo is detected (0
    // when none), and the popup offers the stretch to the project's.
    double detectSampleTempo();
    void stretchToProjectBpm();
    // Tells the user something; a test replaces it.
    std::function<void (const juce::String& title, const juce::String& message)> showNotice;
    // A labelled edit handed to the owner's edit wrapper, or run directly
    // without one.
    void performEdit (const juce::String& label, std::function<void()> step);

    // Selection in seconds; -1/-1 = none.
    // The selection set, drawn, described and the toolbar refreshed, without
    // loudness work and without telling the host; a call made while one is
    // being applied is dropped.
    void setSelectionRange (double startSec, double endSec);
    void setSelectionAndNotify (double startSec, double endSec);
    // The host's way to select a range: a running drag on the waveform ends
    // first; the range is measured but not reported back.
    void selectRangeFromHost (double startSec, double endSec);
    // Forgets the shown clip: no audio, no selection, no title or status.
    void showNothing();
    // The shown sample clip as the look-up gives it, without re-reading it.
    const TrackContent* findShownContent() const;
    std::pair<double, double> getSelection() const noexcept { return {selectionStart, selectionEnd}; }
    bool hasValidSelection() const noexcept { return selectionStart >= 0.0 && selectionStart < selectionEnd; }
    int getEditGeneration() const noexcept { return editGeneration; }

    //==============================================================================
    // Playtime and pitch previews: the list is rebuilt from the one the popup
    // opened with while its slider moves; Apply makes it one edit, Cancel puts
    // the old list back.
    struct OpsPreviewState
    {
        bool active = false;
        juce::int64 contentId = 0;
        SampleEditOpList base, shown;
        double clipLength = 0.0;
        bool hasSelection = false;
        double start = -1.0, end = -1.0;
    };
    bool beginOpsPreview();
    void endOpsPreview (bool restore);
    bool applyPreviewOps (const SampleEditOpList& list);
    void previewPitchShift (double semitones);
    void previewPlaytime (double newLength, bool stretch);
    void commitPitchShift (double semitones);
    void commitPlaytime (double newLength, bool stretch);
    static SampleEditOpList withPitchShift (SampleEditOpList list, bool hasSelection, double start, double end,
                                            double semitones);
    static SampleEditOpList withPlaytime (SampleEditOpList list, double clipLength, bool hasSelection, double start,
                                          double end, double newLength, bool stretch);
    const OpsPreviewState& getOpsPreview() const noexcept { return opsPreview; }
    int getLastPlaytimeMode() const noexcept { return lastPlaytimeMode; }
    void showPlaytimePopup();
    void showPitchPopup();

    //==============================================================================
    // Pitch analysis of the shown clip: one job at a time, started when the
    // pitch view shows a clip the shared cache has no contour for.
    void startPitchAnalysisIfNeeded();
    bool isPitchAnalysisRunning() const noexcept;
    float getPitchProgress() const noexcept { return pitchProgress; }
    int getPitchRequest() const noexcept { return pitchRequest; }
    const std::shared_ptr<const PitchContour>& getShownContour() const noexcept { return shownContour; }
    // Only tests call it: a new clip makes a running analysis stale instead.
    void cancelPitchAnalysis();

    // Pitch correction of the analysed notes; a commit reports the clip's
    // whole pitch-edit record.
    struct PitchMidiNoteSpec
    {
        double startSeconds = 0.0, endSeconds = 0.0;
        int midiNote = 60;
    };
    std::function<void (juce::int64 contentId, const juce::var& record)> onPitchEditsChanged;
    std::function<void (juce::int64 contentId, const std::vector<PitchMidiNoteSpec>& notes)> onCreateMidiTrack;
    std::vector<PitchRenderPlan::Note>& getPitchNotes() noexcept { return pitchNotes; }
    void selectAllNotes();
    // Whether the notes are of a finished analysis of the audio now shown.
    bool pitchNotesAreCurrent() const;
    void setSelectedPitchNotes (std::vector<int> ids);
    const std::vector<int>& getSelectedPitchNotes() const noexcept { return selectedPitchNotes; }
    // Gives the lane the notes as the render would move them: each note's
    // shown pitch and the corrected line from the correction curve.
    void refreshPitchLane();
    void applyToSelectedPitchNotes (const std::function<void (PitchRenderPlan::Note&)>& change, bool commit);
    void applyPitchStylePreset (float strength, float flatten, float vibratoKeep, float retuneMs);
    int currentScaleMask() const;
    juce::var makePitchEditsRecord (const juce::String& signature) const;
    void commitPitchEdits();
    bool hasPitchEditsToCommit() const;
    void createMidiTrackFromSelectedNotes();
    // Every selected note 100 cents up (+1) or down (-1), committed; false
    // when nothing was nudged (outside the pitch view, no analysis, no selection).
    bool nudgeSelectedPitchNotes (int direction);
    // The selected notes back to their detected pitch; with every note
    // selected the clip's whole correction is cleared.
    void resetPitchChanges();
    // A note's own edits gone; under an active correct-all it is held at
    // strength 0, so it stays as sung.
    void resetPitchNote (PitchRenderPlan::Note& note) const;
    bool correctAllIsActive() const;
    // A vertical drag of the selected notes: offsets follow the cents from
    // the drag's start; its end commits when an offset moved.
    void dragSelectedPitchNotes (float cents, bool stillDragging);
    void abortPitchNoteDrag();
    // The menu of a pitch note, and what its items do (ids as the menu's).
    void showPitchNoteContextMenu (int noteId, juce::Point<int> screenPoint);
    // `targets`: the notes the menu was opened for; without them, as pitchMenuTargets gives.
    void handlePitchNoteMenu (int noteId, int item, std::optional<std::vector<int>> targets = std::nullopt);
    // The selection when it holds the note, else the note alone.
    std::vector<int> pitchMenuTargets (int noteId) const;
    // The notes' own edits gone, committed only when one had edits (or correct-all holds them).
    void resetNotes (const std::vector<int>& ids);
    // The lane's own menu: 1 "Re-detect notes (keeps matching edits)".
    void showPitchLaneContextMenu (juce::Point<int> screenPoint);
    void handlePitchLaneMenu (int item);
    // Each note to its nearest scale tone, committed when one moved; the
    // status line says how many moved.
    void snapNotesToScale (const std::vector<int>& ids);
    // Each note an octave up (+1) or down (-1), committed when one moved.
    void shiftNotesOctave (const std::vector<int>& ids, int delta);
    // Splits a note at a sample, keeping at least 50 ms each side; commits.
    bool splitNoteAt (int noteId, juce::int64 sample);
    // What the tuner label reads for the selected notes (empty: hidden).
    juce::String makeTunerReadoutText() const;
    void updateTunerReadout();
    juce::Label& getTunerReadout() noexcept { return tunerReadout; }
    // "Auto" names the tone of scaleMask nearest the clicked note's detected pitch.
    static juce::PopupMenu makePitchNoteMenu (const PitchRenderPlan::Note& clicked, int selectedCount,
                                              bool laterNoteExists, int scaleMask);
    bool isPitchKnobDragging() const noexcept { return pitchKnobDragging; }
    juce::Slider& getPitchKnob (int index) { return *pitchKnobs[(size_t)juce::jlimit (0, 3, index)]; }
    juce::ComboBox& getKeySelector() noexcept { return keySelector; }
    juce::ComboBox& getScaleSelector() noexcept { return scaleSelector; }
    juce::Button& getPitchActionButton (int index) { return *pitchActionButtons[(size_t)juce::jlimit (0, 2, index)]; }
    juce::Button& getStyleButton (int index) { return *styleButtons[(size_t)juce::jlimit (0, 2, index)]; }

    //==============================================================================
    // Loudness of the selection: short ranges at once, long ones on the worker.
    static float measureLoudness (const juce::AudioBuffer<float>& buffer, double sampleRate, juce::int64 firstSample,
                                  juce::int64 sampleCount, const std::atomic<bool>* cancel);
    void refreshCachedLufsForSelection();
    float getSelectionLoudness() const noexcept { return cachedLufs; }
    bool isLoudnessWorkerRunning() const noexcept { return loudnessWorker.isRunning(); }
    // Tests stop the worker to hold a measurement mid-way; the editor stops it when it goes.
    void stopLoudnessWorker() { loudnessWorker.stop(); }
    // The message-thread end of a measurement; stale requests are dropped.
    void handleLoudnessResult (float lufs, double startSec, double endSec, int request);
    int getLoudnessRequest() const noexcept { return loudnessRequest; }

    //==============================================================================
    // Export and saving (the file chooser's answer onward).
    enum class WriteKind
    {
        exportClip,
        exportSelection,
        saveSample,
        saveSelection
    };
    // A name ending .wav, .flac, .ogg or .mp3 (any case) stays; any other gets .wav.
    static juce::File exportFileWithExtension (const juce::File& chosen);
    ClipExportParams makeClipExportParams (const TrackContent& clip) const;
    // Renders the clip as it plays over a range in seconds (equal ends: the
    // whole clip) and writes it; an empty render is reported.
    void exportRange (const juce::File& target, double startSec, double endSec);
    // Writes a buffer by the file's extension and reports a failure.
    void writeAudioFile (const juce::File& target, const juce::AudioBuffer<float>& audio, double rate);
    // The export choosers' answer: the name rule, the overwrite question, then exportRange.
    void exportChosenFile (const juce::File& chosen, double startSec, double endSec);
    void exportClip();
    void exportSelection();
    void saveSample();
    void saveSelection();
    // The chooser result handler of each write; the selection is the one the
    // chooser opened with.
    void handleChosenFile (WriteKind kind, const juce::File& chosen, double startSec, double endSec);

    // The file menu: 1 "Open...", 2 "Save...", 3 "Save selection...",
    // 4 "Export...", 5 "Export selection...", 6 "New (clear)".
    juce::PopupMenu makeFileMenu();
    void showFileMenu();
    void handleFileMenu (int item);
    void openAudioFile();
    // A chosen file's checks (readable, not empty, within the length limit);
    // a good one goes to onReplaceSampleSource, undecoded, a bad one to a "Load Error" notice.
    void loadAudioFile (const juce::File& file);
    // A shown clip, or an owner that lets a file in without one.
    bool canTakeAFile();
    // Ten minutes at 48 kHz, counted in frames whatever the file's rate.
    static constexpr juce::int64 maxOpenedFrames = 28800000;
    bool enforceLengthLimit = true;
    // Where the file choosers start: the resolved sample file of the shown
    // clip, else the fallback.
    juce::File resolveSamplePath (const juce::File& fallback);
    // Asks for a file to open, starting at a file or folder; a test replaces it.
    std::function<void (const juce::File& start, std::function<void (const juce::File&)> chosen)> chooseFileToOpen;
    // Asks where to write, offering a default file; a test replaces it.
    std::function<void (const juce::String& title, const juce::File& suggested,
                        std::function<void (const juce::File&)> chosen)>
        chooseFileToSave;
    // The one file chooser the default ways above keep open: a new one replaces it, a removed clip drops it.
    const juce::FileChooser* getOpenFileChooser() const noexcept { return openChooser.get(); }
    bool isInterestedInFileDrag (const juce::StringArray& files) override;
    void fileDragEnter (const juce::StringArray& files, int x, int y) override;
    void fileDragExit (const juce::StringArray& files) override;
    void filesDropped (const juce::StringArray& files, int x, int y) override;
    // A sample dragged from the browser replaces the shown clip's audio.
    bool isInterestedInDragSource (const SourceDetails& details) override;
    void itemDragEnter (const SourceDetails& details) override;
    void itemDragExit (const SourceDetails& details) override;
    void itemDropped (const SourceDetails& details) override;
    // A file or browser sample is being dragged over the editor.
    bool isDragHovering() const noexcept { return dragHovering; }
    // What the editor says over its empty area: empty while a clip is shown.
    juce::String getEmptyStateText();
    // Asks before replacing a file; a test replaces it.
    std::function<void (const juce::File&, std::function<void (bool)>)> confirmOverwrite;
    // Reports write failures; a test replaces it.
    std::function<void (const juce::String& title, const juce::String& message)> showWriteError;

    //==============================================================================
    // Controls, for the layout, the shell and tests.
    WaveformComponent& getWaveformView() noexcept { return *waveform; }
    SampleOperationsSidebarHost& getSidebarHost() noexcept { return sidebarHost; }
    SampleInfoView& getInfoView() noexcept { return infoView; }
    juce::Button& getOperationButton (int index) { return *operationButtons[(size_t)juce::jlimit (0, 11, index)]; }
    juce::Button& getPlaybackToggle (int index) { return *playbackToggles[(size_t)juce::jlimit (0, 3, index)]; }
    juce::Button& getRectTool() noexcept { return rectTool; }
    juce::Button& getSliceTool() noexcept { return sliceTool; }
    juce::Button& getPlayButton() noexcept { return playButton; }
    juce::Button& getFileButton() noexcept { return fileButton; }
    juce::Button& getCutButton() noexcept { return cutButton; }
    juce::Button& getCopyButton() noexcept { return copyButton; }
    juce::Button& getPasteButton() noexcept { return pasteButton; }
    juce::ComboBox& getViewSelector() noexcept { return viewSelector; }
    juce::ComboBox& getSnapSelector() noexcept { return snapSelector; }
    juce::Component& getPitchGroupTitle() noexcept { return pitchTitle; }
    juce::Component& getOpsTitle() noexcept { return opsTitle; }
    // The read-out last sent to the status line.
    const juce::String& getInfoText() const noexcept { return infoText; }
    juce::Component& getClipNameLabel() noexcept { return clipName; }
    juce::Component& getToolbarDivider (int i) noexcept { return dividers[(size_t) juce::jlimit (0, 2, i)]; }
    int getSnapMode() const noexcept { return snapMode; }
    // An embedding panel's texts over the view and its background colour.
    void setOverlayTexts (const juce::String& empty, const juce::String& status, const juce::String& context);
    void setViewBackground (juce::Colour colour);
    // An embedding panel's own empty state: the text said while no clip is
    // shown, and the compact look (a darker fill, a smaller, lighter text).
    void setEmptyStateText (const juce::String& text);
    void setCompactStyle (bool compact);
    bool isCompactStyle() const noexcept { return compactStyle; }
    // An embedding panel's words before the default file names ("Lead - Vox.wav").
    void setFileNamePrefix (const juce::String& prefix) { fileNamePrefix = prefix; }
    juce::String prefixedFileName (const juce::String& base) const
    {
        return fileNamePrefix.isNotEmpty() ? fileNamePrefix + " - " + base : base;
    }
    // The selected span over the view's picture in a deeper shade of the
    // accent; stronger while a new selection is being dragged.
    static void drawSelectionHighlight (juce::Graphics& g, juce::Rectangle<float> span, juce::Colour accent,
                                        bool darkColourMode, bool dragging);
    // An embedding panel with controls of its own: no preview button in the
    // toolbar, no fade and gain handles on the view.
    void setShowPlayButton (bool shown);
    void setShowClipHandles (bool shown);
    // Lets a file be opened or dropped while no clip is shown; the request then names clip 0.
    void setOpeningWithoutClipAllowed (bool allowed) noexcept { openingWithoutClip = allowed; }
    // Whether the view selector offers "Pitch"; taking it away leaves the pitch view.
    void setPitchViewAllowed (bool allowed);
    // After the view mode changed: the sidebar's controls for the mode, the toolbar and the tuner.
    void applyViewMode();
    // The toolbar's and sidebar's enabled states (after clip, selection, clipboard, marker or mode changes).
    void updateToolbarState();
    // "Playtime" and "Pitch", which need a clip with a length; then the file information.
    void updateClipButtons();
    // The four playback toggles show the clip's flags, without writing back.
    void updateToggleStates();
    // The toolbar's read-out: the selection with its loudness, else the time under the pointer.
    void publishInfoText();
    std::pair<double, double> snapSelection (double start, double end) const;

    // IContentEditor. The loop setter takes seconds; a negative end means none.
    juce::String getEditorId() const override { return "sampleeditor"; }
    bool handlesKind (int kind) const override { return kind == 2; }
    void setContent (juce::int64 contentId) override;
    // The title is shown boxed at the top left of the waveform.
    void setTitle (const juce::String& text) override;
    juce::int64 getContent() const override { return contentId; }
    void clearLoopRange() override;
    // The host's loop range is the selection.
    std::pair<double, double> getLoopRange() const override { return {selectionStart, selectionEnd}; }
    void setLoopRange (double startSeconds, double endSeconds) override;
    bool hasLoopRange() const override { return selectionEnd >= 0.0 && selectionEnd > selectionStart; }
    int getKindCode() const override { return 2; }
    void contentRemoved (juce::int64 removedId) override;
    // Lets go of the clip (its audio included) when it is the one shown.
    void detachIfShowing (juce::int64 contentId);
    void setTrackColour (juce::Colour colour) override;
    // A position of 0 or more moves the line and feeds the level meter from
    // the shown audio; a negative one hides the line and puts the meter to rest.
    void setPlayheadPosition (double seconds) override { setPlayheadPosition (seconds, true); }
    // Without the feed the meter rests while the line still shows (a stopped transport).
    void setPlayheadPosition (double seconds, bool feedMeter);
    SampleLevelMeter& getLevelMeter() noexcept { return *levelMeter; }
    // The transport's play and stop images, handed over once by the host.
    void setPlaySampleIcons (const juce::Image& play, const juce::Image& stop);
    // Whether the shown clip is being previewed: the play button shows stop then.
    void setPreviewing (bool isPreviewing);
    bool isPreviewing() const noexcept { return previewing; }

    void paint (juce::Graphics& g) override;
    void paintOverChildren (juce::Graphics& g) override;
    void resized() override;
    void focusOfChildComponentChanged (FocusChangeType) override { repaint(); }
    void focusGained (FocusChangeType) override { repaint(); }
    void focusLost (FocusChangeType) override { repaint(); }
    bool keyPressed (const juce::KeyPress& key) override;
    void mouseDown (const juce::MouseEvent&) override;
    void lookAndFeelChanged() override;
    // The clipboard or the clip may have changed while the editor was hidden.
    void visibilityChanged() override;

    // The editor's commands ("sample.copy" and the rest) with their keys.
    CommandSet& getCommands() noexcept { return commands; }

private:
    void registerSampleEditorCommands();
    void scrollBarMoved (juce::ScrollBar*, double newRangeStart) override;
    void visibleRangeChanged (double start, double end);
    void updateZoomSlider();
    void updateViewSize();
    void updateScrollBar();
    void handleRulerRange (double start, double end, bool dragging);
    int beatsPerBar() const;
    void pitchAnalysisFinished (int request, const juce::String& key);
    // The key, scale, retune and correct-all settings from the shown clip's stored edits.
    void syncPitchControlsFromClip();
    // After an undo or redo the clip's stored pitch edits are the truth: the
    // notes are taken from them again when they no longer match.
    void resyncPitchNotesFromClip();
    // The pitch controls work only on an analysis of the shown audio, in the pitch view.
    void updatePitchSelectionControls();
    void showSelectedNoteOnKnobs();
    bool pitchKeyFor (const TrackContent& clip, juce::int64& identity, juce::String& signature) const;
    void buildToolbar();
    // The toolbar's icons in the palette's colours (again after a theme change).
    void applyToolbarIcons();
    void refreshPlaySampleButton();
    void buildOperationsPanel();
    void buildPitchGroup();
    void wirePitchKnobs();
    void wirePitchLane();
    void styleKnobs();
    bool pitchEditsBlocked() const;
    int layoutOperationsPanel (juce::Rectangle<int> area, bool place);
    void showViewModeControls();
    void readShownClip();
    // Reload or a replaced render: reads the clip again and tells the owner when its audio changed.
    void readShownClipAndTell();
    std::unique_ptr<juce::FileChooser> openChooser;
    void refreshSampleInfo();
    void reportEdit (TrackContent& clip);
    void handleDragged (int mode, const ClipHandleValues& values, bool final);
    double secondsPerBeat() const;
    void showDenoisePopup();
    void restorePreviewedOperations (const OpsPreviewState& state);
    bool takePreviewFor (TrackContent*& clip, OpsPreviewState& taken);
    void showScalePopup();

    SampleOperationsPanel operationsPanel;
    juce::Viewport opsViewport;
    SampleOperationsSidebarHost sidebarHost{opsViewport, operationsPanel};
    juce::Component toolbarStrip;
    EditableClipNameLabel clipName;
    // Icon buttons; a missing icon shows the button's name instead.
    ThemedControls::ToolButton playButton{"Play"};
    juce::Image playImage, stopImage;
    bool previewing = false;
    ThemedControls::ToolButton rectTool{"Select"}, sliceTool{"Slices"};
    ThemedControls::MenuIconButton fileButton{"File"};
    ThemedControls::ToolButton cutButton{"Cut"}, copyButton{"Copy"}, pasteButton{"Paste"};
    juce::String infoText, badgeText;
    std::array<ToolbarDivider, 3> dividers;
    ThemedControls::ComboBox viewSelector, snapSelector;
    int snapMode = 3;
    std::array<std::unique_ptr<ThemedControls::Button>, 12> operationButtons;
    std::array<std::unique_ptr<ThemedControls::Checkbox>, 4> playbackToggles;
    SampleInfoView infoView;
    juce::Label pitchTitle, pitchHint, tunerReadout;
    std::array<std::unique_ptr<ThemedControls::Button>, 3> styleButtons;
    ThemedControls::ComboBox keySelector, scaleSelector;
    CustomLookAndFeel knobLook; // the pitch knobs' own, outliving them
    std::array<std::unique_ptr<juce::Slider>, 4> pitchKnobs;
    std::array<std::unique_ptr<juce::Label>, 4> pitchKnobLabels;
    std::array<std::unique_ptr<ThemedControls::Button>, 3> pitchActionButtons;
    juce::Label opsTitle;
    std::unique_ptr<WaveformComponent> waveform;
    ZoomStripLookAndFeel zoomStripLook;
    ZoomBarSlider zoomStrip{juce::Slider::LinearBar, juce::Slider::NoTextBox};
    ZoomToFitButton zoomToFitButton;
    LoopMarkerBar loopBar;
    ZoomableViewport waveViewport;
    std::unique_ptr<SampleLevelMeter> levelMeter;
    juce::ScrollBar scrollBar{false};
    bool autoFit = true;
    ZoomToFitMemory zoomMemory;

    juce::int64 contentId = 0;
    bool applyingSelection = false;
    std::pair<double, double> hostRange{-1.0, -1.0}; // the loop range the host last had from or gave to this editor
    // The engine replaces a clip's processed buffer and never writes into
    // it, so holding the old one here is safe until the next read.
    std::shared_ptr<const juce::AudioBuffer<float>> shownAudio;
    double shownLengthSeconds = 0.0;
    double shownRate = 0.0;
    int reloads = 0, adoptedRenders = 0, sidePanelLayouts = 0;

    double selectionStart = -1.0, selectionEnd = -1.0;
    bool pendingReport = false;
    juce::String pendingLabel;
    int editGeneration = 0;
    double lufsStart = -1.0, lufsEnd = -1.0;
    bool dragHovering = false;
    void setDragHovering (bool hovering);
    float cachedLufs;
    int loudnessRequest = 0;
    bool scalePreviewActive = false;
    juce::int64 scalePreviewId = 0;
    double scalePreviewStart = -1.0, scalePreviewEnd = -1.0;
    bool loadingToggles = false;
    bool pitchViewAllowed = true;
    bool revalidationPending = false;
    std::vector<int> sliceMarkers;
    OpsPreviewState opsPreview;
    double hoverSeconds = -1.0, hoverFrequency = 0.0;
    ClipHandleValues handlesAtDrag;
    bool handleDragActive = false;
    int lastPlaytimeMode = 2;
    juce::File lastFolder;
    juce::String fileNamePrefix;
    bool showPlayButton = true, openingWithoutClip = false;
    juce::String emptyStateText;
    bool compactStyle = false;
    juce::String shownInfoKey;

    CommandSet commands;
    std::unique_ptr<PitchAnalysisJob> pitchJob; // its thread is joined when it goes
    int pitchRequest = 0;
    float pitchProgress = 0.0f;
    juce::StringArray pitchInFlight;
    std::shared_ptr<const PitchContour> shownContour;
    juce::String analysedSignature;
    std::vector<PitchRenderPlan::Note> pitchNotes;
    std::vector<int> selectedPitchNotes;
    bool loadingPitchControls = false;
    bool pitchControlsEnabled = true; // as built; the first refresh settles it
    bool pitchKnobDragging = false;
    std::array<double, 4> pitchKnobDragStart{};
    std::vector<std::pair<int, float>> pitchDragStartOffsets; // note id, offset at the drag's start
    bool correctAll = false;
    bool redetectRequested = false;
    bool dropPitchNotes = false; // the next analysis starts from the stored edits only
    SampleLoudnessWorker loudnessWorker;
    SliceSettings sliceSettings;
    std::vector<int> slicesBeforePopup;
    bool sliceSelectBeforePopup = false, slicePopupOpen = false;
};
} // namespace Virodad
