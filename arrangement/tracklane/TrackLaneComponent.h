#pragma once

#include "Common/MusicalTime.h"
#include "Common/PeakPyramid.h"
#include "arrangement/tracklane/LaneTileCache.h"
#include "arrangement/presenter/ArrangementViewModel.h"
#include "arrangement/presenter/ArrangementModes.h"
#include "widgets/RulerPainters.h"
#include "widgets/AutomationLaneEditor.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <map>
#include <optional>
#include <set>
#include <unordered_map>
#include <vector>

// One track row of the arrangement timeline. It holds no document state:
// it draws the clips it was handed, runs the mouse gestures on them and
// reports every edit through its callback members (an empty member does
// nothing). Message thread only.
class TrackLaneComponent : public juce::Component, public juce::FileDragAndDropTarget
{
public:
    using ClipVM = Virodad::Arrangement::ClipVM;
    static constexpr int notesKind = 0, audioKind = 1, drumStepsKind = 3;
    using PeakLevel = Virodad::PeakLevel;
    using PeakPyramid = Virodad::PeakPyramid;

    explicit TrackLaneComponent (int trackIndex = 0);
    ~TrackLaneComponent() override;

    // ---- state the panel drives
    int trackIndex = 0;  // -1 for the master lane
    int trackKind = 0;   // 0 instrument, 1 audio, 2 drums, 3 bus
    bool selected = false;
    juce::Colour trackColour;
    double pixelsPerBeat = 20.0;
    // The project's meter: bar and beat lines stand where the ruler puts them.
    Virodad::MeterMap meters;
    double gridBeats = 1.0; // 0 = no snap
    bool adaptiveGrid = false;
    int clickLocateMode = 1;
    int tintStrength = 30; // "trackLaneTintStrength", 0..100
    // Where the lane keeps pictures of its grid and clips (the panel's; it
    // outlives its lanes). None: every paint draws them.
    LaneTileCache* tileCache = nullptr;

    // Tracks feeding a bus and the beat ranges where it receives clips (bus lanes only).
    std::vector<juce::String> busInputNames;
    std::vector<std::pair<double, double>> busInputRanges;
    // What a bus lane's label reads: "Unused", or "In:" and its feeders. The
    // master lane takes every track and reads nothing.
    juce::String busInputsLabel() const;

    void setClips (const std::vector<ClipVM>& list, juce::uint64 hash);
    void clearClips();
    void setPreviewClip (std::optional<ClipVM> preview);
    // A running take's clip as it grows, drawn with the clips in place of the
    // one with its id; none clears it. Only its old and new bounds repaint.
    void setRecordingOverlay (std::optional<ClipVM> overlay);
    const std::optional<ClipVM>& getRecordingOverlay() const noexcept { return recordingOverlay; }
    // How often a change of it repainted, and the area it repainted last.
    int getRecordingOverlayRepaintCount() const noexcept { return recordingOverlayRepaints; }
    juce::Rectangle<int> getRecordingOverlayRepaintArea() const noexcept { return recordingOverlayRepaintArea; }
    void setSuspended (bool shouldBeSuspended);
    void setCollapsed (bool shouldBeCollapsed);
    void setGreyedOut (bool shouldBeGreyedOut);
    void setGroupDragActive (bool active);
    void setLoopRange (double start, double end);
    void setSongEndBeat (double beat);
    void setTempoBpm (double bpm);
    void setPlayheadBeat (double beat);
    void setMeterMap (const Virodad::MeterMap& map);
    // The bars the grid is drawn from.
    const Virodad::MeterMap& getMeterMap() const noexcept { return meters; }
    void selectAllClips();
    void selectClipsInRect (juce::Rectangle<int> area, bool replace);

    double getTempoBpm() const { return tempoBpm; }
    double getPlayheadBeat() const { return playheadBeat; }
    bool isSuspended() const { return suspended; }
    bool isCollapsed() const { return collapsed; }
    const std::vector<ClipVM>& getClips() const { return clips; }

    // ---- queries
    const ClipVM* findClip (juce::int64 id) const;
    juce::int64 clipIdAtBeat (double beat) const;
    // The first audio clip that holds the beat (1e-6 inside either end).
    const ClipVM* audioClipAtBeat (double beat) const;
    std::vector<const ClipVM*> selectedClips() const;
    std::vector<juce::int64> selectedClipIds() const;
    void collectClipEdges (double from, double to, const std::vector<juce::int64>& excluded,
                           std::vector<double>& out) const;
    // Where a single-clip drag within this lane has the clip now; false otherwise.
    bool getDraggedClipStart (juce::int64 clipId, double& beat) const;
    // The clip area above the automation rows; the full height when collapsed or without rows.
    int effectiveClipAreaHeight() const;
    // The grid's beat unit and bar length, and whether they come from the meter map.
    struct MeterGridUnits
    {
        double beatUnit = 1.0, barLength = 4.0;
        bool fromMap = false;
    };
    static MeterGridUnits meterGridUnits (const Virodad::MeterMap& map, int beatsPerBar);
    int beatsPerBar = 4;

    // ---- automation rows below the clip area: track lanes, or a target's curve inside each clip
    struct AutomationRow
    {
        juce::String parameterId, displayName; // an empty name shows the id
        std::optional<::AutomationLane> lane;  // none for clip rows and targets without a lane yet
        float defaultValue = 0.5f;
        bool isClipAutomation = false;
    };
    void setAutomationRows (std::vector<AutomationRow> rows);
    const std::vector<AutomationRow>& getAutomationRows() const { return automationRows; }
    void showAutomationRow (const juce::String& parameterId, const juce::String& displayName,
                            std::optional<::AutomationLane> lane, float defaultValue);
    void showClipAutomationRow (const juce::String& parameterId, const juce::String& displayName, float defaultValue);
    void updateAutomationRowLane (const juce::String& parameterId, std::optional<::AutomationLane> lane);
    void removeAutomationRows (const juce::String& parameterId);
    void removeClipAutomationRows (const juce::String& parameterId);
    void clearAutomationRows();
    bool hasAutomationRow (const juce::String& parameterId) const;
    bool hasClipAutomationRow (const juce::String& parameterId) const;
    std::set<juce::String> trackRowParameterIds() const;
    std::set<juce::String> clipRowParameterIds() const;
    const ::AutomationLane* findClipAutomation (juce::int64 clipId, const juce::String& parameterId) const;

    // -1: the rows share the lane by the process-wide size; else the automation area's fixed height.
    int automationAreaHeight = -1;
    void setAutomationAreaHeight (int h);
    void rescaleAutomationArea (int oldHeight, int change);
    int clampAutomationAreaHeight (int h) const;
    static Virodad::AutomationLaneSize automationLaneSize; // one for every lane

    int clipAreaHeight() const;
    int automationRowHeight() const;
    int automationRowTop (int row) const;
    int automationRowAt (int y) const;
    juce::Colour automationRowColour (int row) const;
    bool isOverAutomationDivider (juce::Point<float> p) const;
    bool isDraggingAutomationDivider() const { return divider.dragging; }
    struct AutomationHit
    {
        bool valid = false;
        int row = -1;
        juce::int64 clipId = 0; // 0 for track rows
        juce::String parameterId;
        const ::AutomationLane* lane = nullptr;
        Virodad::AutomationLaneEditor::LaneArea view;
    };
    AutomationHit hitTestAutomation (juce::Point<float> p) const;
    AutomationHit automationHitFor (int row, juce::int64 clipId) const;
    Virodad::AutomationLaneEditor::Callbacks makeAutomationCallbacks (int row, juce::int64 clipId,
                                                                      const juce::String& parameterId);
    // The 14 px square where the row's editor draws that beat and value; false
    // without such a row or when collapsed.
    bool getAutomationPointBounds (const juce::String& parameterId, double beat, float value,
                                   juce::Rectangle<float>& area) const;
    bool isAutomationDragActive() const noexcept { return automationDrag.active; }

    // ---- colours
    juce::Colour clipBaseColour() const;
    juce::Colour tintLaneColour (juce::Colour c) const;
    juce::Colour contentColour() const;

    // ---- the waveform cache
    struct ColumnSummary
    {
        float minimum = 0.0f, maximum = 0.0f, rms = 0.0f, sustainedNegative = 0.0f, sustainedPositive = 0.0f;
    };
    struct WaveCacheEntry
    {
        PeakPyramid pyramid;
        std::shared_ptr<const juce::AudioBuffer<float>> buffer;
    };
    std::unordered_map<juce::int64, WaveCacheEntry> waveCache;
    static ColumnSummary summariseSamples (const Virodad::PeakAudio& audio, juce::int64 first, juce::int64 last);
    static ColumnSummary summariseBuckets (const PeakLevel& level, juce::int64 first, juce::int64 last);
    // Among usable levels, the largest bucket size not above max(v, 1) / 0.75,
    // else the smallest; null when none has buckets.
    static const PeakLevel* chooseLevel (const PeakPyramid& pyramid, double samplesPerColumn);
    static Virodad::PeakAudio peakAudioOf (const juce::AudioBuffer<float>* buffer);
    void pruneWaveCache();

    // ---- snapping
    struct SnapResult
    {
        double delta = 0.0, value = 0.0;
        bool toCandidate = false;
    };
    SnapResult snapBeats (const double* values, int count, bool shiftHeld) const;
    double snapBeatAtX (float x) const;
    std::vector<double> snapCandidates;

    // ---- hit tests
    const ClipVM* clipAt (juce::Point<float> p) const;
    struct EdgeHit
    {
        const ClipVM* clip = nullptr;
        int kind = 0; // 1 left, 2 right
    };
    // With stretchableOnly, only audio clips with their sample ready, not
    // recording and without a pending stretch count.
    EdgeHit hitTestClipEdge (juce::Point<float> p, bool stretchableOnly = false) const;
    // Fade curve handles of the hovered audio clip (5, 6), fade lengths near
    // the top (3, 4), the gain handle (7), else the edges (1, 2).
    EdgeHit hitTestClipHandle (juce::Point<float> p) const;
    // Where a scripted gesture presses a part of a clip: 0 the body, else a
    // 14 px square on 1 the body centre, 2 the left edge, 3 the right edge, 4
    // and 5 the fade lengths, 6 and 7 the fade curves, 8 the gain handle, 9 the
    // spot at beat and the body height fraction yFraction. False for a part the
    // clip does not show.
    struct ClipHandle
    {
        int kind = 0;
        double beat = 0.0, yFraction = 0.5;
        bool valid = true;
    };
    bool getClipHandleBounds (juce::int64 clipId, const ClipHandle& handle, juce::Rectangle<float>& area) const;
    juce::int64 getFadeHandleClipId() const noexcept { return fadeHandleClipId; }
    // Gesture kinds: 1 left edge, 2 right edge, 3 fade-in, 4 fade-out, 5 fade-in
    // curve, 6 fade-out curve, 7 gain, 8 stretch from the left, 9 from the right.

    struct ClipGestureGeometry
    {
        double startBeat = 0.0, lengthBeats = 0.0, contentStartOffset = 0.0, fadeInBeats = 0.0, fadeOutBeats = 0.0;
        float fadeInCurveY = 0.5f, fadeOutCurveY = 0.5f, sampleGain = 1.0f;
        double loopLengthBeats = 0.0;
    };

    // ---- callbacks (an empty member does nothing)
    struct SelectedDragItem
    {
        int trackIndex = 0;
        double startBeat = 0.0;
        juce::int64 clipId = 0; // 0: no clip
        int clipKind = 0;
        double lengthBeats = 0.0;
        bool alias = false;
    };
    std::function<void (int track, juce::ModifierKeys)> onTrackPressed;
    std::function<void (int track, juce::int64 clipId)> onClipPressed, onClipDoubleClicked;
    std::function<void()> onClipSelectionChanged, onClearClipSelection;
    std::function<void (int track, double beat)> onAddClipAt;
    std::function<void (double beat)> onLocateClick;
    std::function<void (int track, juce::Point<float> inParent)> onEmptyAreaPressed, onEmptyAreaDragged,
        onEmptyAreaReleased;
    std::function<void (int track, juce::int64 clipId, double beat, bool allSelected)> onSplitClip;
    std::function<void (int track, juce::int64 clipId, const ClipGestureGeometry&)> onClipGesturePreview;
    std::function<void (int track, juce::int64 clipId, double oldStart, double oldLength, double oldOffset)>
        onClipGeometryCommitted;
    std::function<void (int track, juce::int64 clipId)> onClipFadesCommitted;
    std::function<void (int track, juce::int64 clipId, float oldGain)> onClipGainCommitted;
    std::function<void (int track, juce::int64 clipId, double ratio, bool fromLeftEdge)> onClipStretchCommitted;
    std::function<void (int sourceTrack, juce::int64 clipId, int targetTrack, double startBeat)> onClipDragPreview,
        onMoveClip, onMoveGroupClip, onMoveSelectionClip;
    std::function<void (int sourceTrack, juce::int64 clipId, int targetTrack, double startBeat, bool asAlias)>
        onCopyClipTo, onCopySelectionClip;
    // Around the items of one multi-clip move or copy.
    std::function<void()> onMoveClipsBegin, onMoveClipsEnd, onCopyClipsBegin, onCopyClipsEnd;
    std::function<void (const std::vector<SelectedDragItem>& items)> onMultiDragStarted;
    std::function<void (double beatOffset)> onMultiDragMoved;
    std::function<void()> onMultiDragEnded;
    std::function<std::vector<SelectedDragItem>()> getSelectedDragItems;
    std::function<void (const std::vector<juce::int64>& excluded, std::vector<double>& edges)> collectSnapBeats;
    std::function<bool (int fromTrack, int toTrack)> canMoveClipBetweenTracks;
    std::function<int (int dy)> trackIndexAtY;
    std::function<bool (juce::Point<int> screenPosition)> onDragAutoScroll;
    // False for a key a collaborator holds ("content/" + clip id): the clip is not dragged.
    std::function<bool (const juce::String& key)> canEditCollabItem;

    // ---- automation rows (track rows, then the same with the clip id for clip rows)
    std::function<void (int track, const juce::String& parameterId, double beat, float value)> onAutomationPointAdded;
    std::function<void (int track, const juce::String& parameterId, int index, double beat, float value)>
        onAutomationPointMoved;
    std::function<void (int track, const juce::String& parameterId, int index, double beat)> onAutomationPointDragFinished;
    std::function<void (int track, const juce::String& parameterId, double beat, int index)> onAutomationPointDeleted;
    std::function<void (int track, const juce::String& parameterId, int index, float curve)> onAutomationCurveChanged;
    std::function<void (int track, const juce::String& parameterId, int index, int shape)> onAutomationPointShapeChanged;
    std::function<void (int track, const juce::String& parameterId, const std::vector<AutomationPoint>& points)>
        onAutomationPointsReplaced;
    std::function<void (int track, const juce::String& parameterId)> onAutomationLaneHidden, onAutomationLaneCleared,
        onAutomationLaneDeleted, onAutomationCopy, onAutomationPaste, onAutomationSimplify;
    std::function<void (int track, const juce::String& parameterId, double gridBeats)> onAutomationQuantize;
    std::function<void (int track, juce::int64 clipId, const juce::String& parameterId, double beat, float value)>
        onClipAutomationPointAdded;
    std::function<void (int track, juce::int64 clipId, const juce::String& parameterId, int index, double beat, float value)>
        onClipAutomationPointMoved;
    std::function<void (int track, juce::int64 clipId, const juce::String& parameterId, int index, double beat)>
        onClipAutomationPointDragFinished;
    std::function<void (int track, juce::int64 clipId, const juce::String& parameterId, double beat, int index)>
        onClipAutomationPointDeleted;
    std::function<void (int track, juce::int64 clipId, const juce::String& parameterId, int index, float curve)>
        onClipAutomationCurveChanged;
    std::function<void (int track, juce::int64 clipId, const juce::String& parameterId, int index, int shape)>
        onClipAutomationPointShapeChanged;
    std::function<void (int track, juce::int64 clipId, const juce::String& parameterId,
                        const std::vector<AutomationPoint>& points)>
        onClipAutomationPointsReplaced;
    std::function<void (int track, juce::int64 clipId, const juce::String& parameterId)> onClipAutomationCleared,
        onClipAutomationDeleted, onClipAutomationHidden, onClipAutomationSimplify, onClipAutomationCopy,
        onClipAutomationPaste;
    std::function<void (int track, juce::int64 clipId, const juce::String& parameterId, double gridBeats)>
        onClipAutomationQuantize;
    std::function<bool()> hasAutomationClipboard;
    std::function<juce::String (int track, const juce::String& parameterId, float value)> formatAutomationValue;
    std::function<std::optional<float> (int track, const juce::String& parameterId, const juce::String& text)>
        parseAutomationValue;
    std::function<void (Virodad::AutomationLaneSize size)> onAutomationLaneSizeChanged;
    std::function<void (int track)> onAutomationAreaHeightChanged;

    // ---- context menus (a missing provider hides its items, a missing callback turns its item into nothing)
    std::function<bool()> hasClipboardClip, canTranscribeAudio;
    std::function<bool (int track)> isTrackFrozen, canChooseModulatorSource;
    std::function<int()> getSelectedTrackCount;
    std::function<std::vector<int>()> getSelectedTrackIndices;
    std::function<int (const juce::String& key)> getCollabLockState; // -1 no session, 0 free, 1 mine, 2 another's
    std::function<void (int track, juce::Rectangle<int> screenArea)> onReplaceInstrument, onChooseModulatorSource;
    std::function<void (int track, double beat)> onPasteClip, onPasteClipAsAlias, onLoadClipFromFile;
    std::function<void (int track)> onExportTrackAsAudio, onDeleteTrack, onMergeClips;
    std::function<void (const std::vector<int>& tracks)> onFreezeTracks, onUnfreezeTracks;
    std::function<void (int track, bool toNewTrack)> onBounceTrack;
    std::function<void()> onDeleteSelectedTracks, onDeleteSelectedClips, onSplitSelectedClips;
    std::function<void (const juce::String& key, bool lock)> onSetCollabLock;
    std::function<void (int track, juce::int64 clipId)> onDeleteClip, onCutClip, onCopyClip, onExtractStems, onSaveClipAs,
        onRenameClip, onFitClipToContent, onCreatePianoRollTrack, onDetectChords, onExportClipAsMidi, onShowClipInfo;
    std::function<void (const std::vector<juce::int64>& clipIds)> onConvertAliasClips;
    std::function<void (int track, juce::int64 clipId, double contentBeats, bool loopWasDisabled)> onToggleClipLoop;

    // One item of a context menu as built from the lane's state.
    struct MenuItem
    {
        int id = 0;
        juce::String text;
        bool enabled = true, ticked = false, separatorBefore = false;
        int action = 0; // what the track menu's item does (its id is handed out by position)
        juce::String subMenu; // items with the same name in a row form one sub-menu
    };
    struct TrackMenuContext
    {
        double beat = 0.0;
        bool multi = false;
        std::vector<int> tracks;
        juce::Point<int> screenPosition;
    };
    struct ClipMenuContext
    {
        juce::int64 clipId = 0;
        bool multi = false, canSplit = false;
        std::vector<juce::int64> aliasIds;
    };
    TrackMenuContext trackMenuContext (float x, juce::Point<int> screenPosition) const;
    std::vector<MenuItem> trackMenuItems (const TrackMenuContext& context) const;
    void handleTrackMenuResult (int result, const TrackMenuContext& context);
    ClipMenuContext clipMenuContext (const ClipVM& clip) const;
    std::vector<MenuItem> clipMenuItems (const ClipVM& clip, const ClipMenuContext& context) const;
    void handleClipMenuResult (int result, const ClipMenuContext& context);
    std::vector<MenuItem> automationMenuItems (int row, juce::int64 clipId) const;
    void handleAutomationMenuResult (int result, juce::int64 clipId, const juce::String& parameterId);
    void showAutomationContextMenu (int row, juce::Point<float> position, juce::int64 clipId);
    static juce::PopupMenu makePopupMenu (const std::vector<MenuItem>& items);
    void showTrackContextMenu (float x, juce::Point<int> screenPosition);
    void showClipContextMenu (const ClipVM& clip, juce::Point<int> screenPosition);

    // ---- files from the operating system
    std::function<void (int track, const juce::File& file, double beat)> onAudioFileDropped, onMidiFileDropped,
        onClipFileDropped;
    // Several files at once (the panel makes tracks of them); the beat is unsnapped.
    std::function<void (const juce::StringArray& paths, double beat)> onFilesDropped;
    void updateFileDragHint (const juce::StringArray& paths, int x);
    void clearFileDragHint();
    // Shows why a drop was refused, for 900 ms.
    void flashDropRejected (const juce::String& text);
    bool isDropFlashActive() const noexcept { return dropFlash.active; }
    int getFileDragMode() const noexcept { return fileDrag.mode; }
    const juce::String& getFileDragText() const noexcept { return fileDrag.text; }
    bool isInterestedInFileDrag (const juce::StringArray& files) override;
    void fileDragEnter (const juce::StringArray& files, int x, int y) override;
    void fileDragMove (const juce::StringArray& files, int x, int y) override;
    void fileDragExit (const juce::StringArray& files) override;
    void filesDropped (const juce::StringArray& files, int x, int y) override;
    bool isFileDragActive() const { return fileDrag.active; }

    // Items dragged from the browser and other panels are the panel's (its
    // lanes content takes them over every row).

    // ---- juce::Component
    void paint (juce::Graphics&) override;
    void mouseDown (const juce::MouseEvent&) override;
    void mouseDrag (const juce::MouseEvent&) override;
    void mouseUp (const juce::MouseEvent&) override;
    void mouseMove (const juce::MouseEvent&) override;
    void mouseExit (const juce::MouseEvent&) override;
    void mouseDoubleClick (const juce::MouseEvent&) override;
    void modifierKeysChanged (const juce::ModifierKeys&) override;

    // Pointer helpers of the gestures.
    int trackOffsetAt (const juce::MouseEvent& e) const;
    bool updateSplitHover (juce::Point<float> p, juce::ModifierKeys mods);
    void toggleClipSelection (juce::int64 clipId);
    void beginClipGesture (const ClipVM& clip, int kind, juce::Point<float> press);
    static const juce::MouseCursor& stretchCursor();

    // The drawing of one clip at a start beat; public for the goldens.
    void drawClip (juce::Graphics& g, const ClipVM& clip, double startBeat);
    void drawWaveform (juce::Graphics& g, const ClipVM& clip, juce::Rectangle<float> k);

    // One line of text curtailed with an ellipsis to the width, and its drawn
    // width; kept per text, width and font (emptied past 512 entries).
    const std::pair<juce::GlyphArrangement, float>& layoutText (const juce::Font& font, const juce::String& text,
                                                                float maxWidth);

    // The twelve track colours of the chosen colour theme (the shell sets them).
    static const std::array<juce::Colour, 12>& trackColourCycle();

    // The clips' corner marks, decoded once on first need and kept for the run;
    // a missing resource leaves its image empty.
    struct LaneImages
    {
        juce::Image mono, stereo, alias;
    };
    static const LaneImages& loadLaneImages();

private:
    void paintTimeline (juce::Graphics& g);
    void paintTiles (juce::Graphics& g);
    // Everything the timeline's picture depends on, hashed.
    juce::uint64 tileKey() const;
    // Every change of state but the playhead's: the pictures are stale.
    void repaintLane();
    juce::uint64 laneGeneration = 0;
    void drawGrid (juce::Graphics& g, juce::Colour songBase, float right);
    void drawClipBody (juce::Graphics& g, const ClipVM& clip, double startBeat, bool withName);
    void drawClipContent (juce::Graphics& g, const ClipVM& clip, juce::Rectangle<float> k);
    void drawMiniNotes (juce::Graphics& g, const ClipVM& clip, juce::Rectangle<float> k);
    void drawDrumSteps (juce::Graphics& g, const ClipVM& clip, juce::Rectangle<float> k);
    void drawFades (juce::Graphics& g, const ClipVM& clip, juce::Rectangle<float> body);
    void drawClipName (juce::Graphics& g, const ClipVM& clip, juce::Rectangle<float> body);
    struct WaveColumn
    {
        int x = 0, peakTop = 0, peakBottom = 0, rmsTop = 0, rmsBottom = 0;
    };
    WaveColumn drawWaveformColumn (const ClipVM& clip, juce::Rectangle<float> k, int column, const ColumnSummary& s,
                                   Virodad::ClipMarkPainter& clipMarks) const;
    bool topmostWins (const ClipVM& a, const ClipVM& b) const;
    void updateGesture (const juce::MouseEvent& e);
    void updateStretchGesture (double d, bool shift);
    void drawFadeHandles (juce::Graphics& g, const ClipVM& clip, double startBeat);
    bool isStretchable (const ClipVM& c) const;
    void endInteraction();

    std::vector<ClipVM> clips;
    juce::uint64 clipsHash = 0;
    bool hasClips = false;
    std::optional<ClipVM> previewClip;
    std::optional<ClipVM> recordingOverlay;
    int recordingOverlayRepaints = 0;
    juce::Rectangle<int> recordingOverlayRepaintArea;
    // Whether two models of a clip draw alike (what a preview's setter compares).
    static bool drawnAlike (const ClipVM& a, const ClipVM& b);
    // The clip area a clip's body covers, with a pixel to spare each side.
    juce::Rectangle<int> clipAreaBounds (const ClipVM& clip) const;
    bool suspended = false, collapsed = false, greyedOut = false, groupDragActive = false;
    double tempoBpm = 120.0, playheadBeat = -1.0, songEndBeat = -1.0, loopStartBeat = -1.0, loopEndBeat = -1.0;
    double splitHoverBeat = -1.0;

    struct Gesture
    {
        bool active = false;
        int kind = 0;
        juce::int64 clipId = 0;
        ClipGestureGeometry initial, live;
        bool audio = false, sampleLoaded = false, loopDisabled = false;
        double sampleLengthSeconds = 0.0;
        double ratio = 1.0;
        juce::Point<float> press;
    } gesture;
    juce::int64 fadeHandleClipId = 0;

    struct Drag
    {
        bool active = false;
        juce::int64 clipId = 0;
        juce::Point<float> press;
        double delta = 0.0, startBeat = 0.0, lengthBeats = 0.0;
        int rowOffset = 0;
    } drag;

    bool copyDrag = false, aliasCopy = false;
    bool splitArmed = false, splitAll = false;
    juce::int64 splitClipId = 0;
    double splitBeat = -1.0, locateBeat = -1.0;
    bool emptyAreaPress = false;

    struct FileDrag
    {
        bool active = false;
        int mode = 2, x = 0;
        juce::String text;
    } fileDrag;
    void drawFileDropOverlay (juce::Graphics& g);
    void drawAutomationLanes (juce::Graphics& g);
    void drawBusInputs (juce::Graphics& g);
    void drawGainLabel (juce::Graphics& g, const ClipVM& clip, juce::Rectangle<float> body);
    void drawStretchOverlay (juce::Graphics& g, const ClipVM& clip);
    void drawClipContentSegment (juce::Graphics& g, const ClipVM& clip, juce::Rectangle<float> k, double segmentStart,
                                 double segmentLength);
    void autoScrollForDrag (const juce::MouseEvent& e);
    std::vector<AutomationRow> automationRows;

    // The automation rows' shared point editor and what the pointer does on them.
    Virodad::AutomationLaneEditor automationEditor;
    struct AutomationDrag
    {
        bool active = false;
        int row = -1;
        juce::int64 clipId = 0;
    } automationDrag, automationHover;
    struct DividerState
    {
        bool hovered = false, dragging = false;
        int pressY = 0, heightAtPress = 0, fixedAtPress = -1;
    } divider;
    double automationAreaCarry = 0.0;
    void repaintDivider();
    bool automationMouseDown (const juce::MouseEvent& e);
    bool automationMouseDrag (const juce::MouseEvent& e);
    bool automationMouseUp (const juce::MouseEvent& e);
    bool automationMouseMove (const juce::MouseEvent& e);
    void automationMouseExit();
    void resetAutomationHover();

    struct MultiDrag
    {
        bool active = false;
        std::vector<SelectedDragItem> items;
        juce::int64 pressedClipId = 0;
        double groupStart = 0.0, groupEnd = 0.0;
    } multiDrag;

    struct DropFlash
    {
        bool active = false;
        juce::String text;
    } dropFlash;

    std::map<juce::String, std::pair<juce::GlyphArrangement, float>> textLayouts;
    juce::Colour songAreaColour; // of the paint call running

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (TrackLaneComponent)
};
