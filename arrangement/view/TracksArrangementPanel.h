#pragma once

#include "Common/MusicalTime.h"
#include "arrangement/presenter/ArrangementPanelPort.h"
#include "arrangement/tracklane/TrackLaneComponent.h"
#include "arrangement/view/ArrangementDropState.h"
#include "arrangement/view/ArrangementRows.h"
#include "arrangement/view/CollabOverlayLayer.h"
#include "arrangement/view/DropLengthEstimates.h"
#include "arrangement/view/TrackRowSplitter.h"
#include "arrangement/view/WheelIgnoringViewport.h"
#include "arrangement/headers/TrackInfoComponent.h"
#include "browser/TrackPresetManager.h"
#include "widgets/CommandSet.h"
#include "widgets/GlyphButtons.h"
#include "widgets/GridSnapComboBox.h"
#include "widgets/Splitters.h"
#include "widgets/WidgetLooks.h"
#include "widgets/ZoomToFit.h"

#include <juce_gui_basics/juce_gui_basics.h>

class RulerLaneStack;

#include <functional>
#include <map>
#include <memory>
#include <set>
#include <vector>

// The arrangement: header bar, ruler, the track-info column and the lanes
// side by side, the master row and the zoom strip. It holds no document
// state: the presenter's view model is applied to it, and every gesture
// leaves as one arrangement intent; applying sends none. Message thread.
class TracksArrangementPanel : public juce::Component,
                               public Virodad::Arrangement::ArrangementPanelPort,
                               public juce::DragAndDropTarget,
                               private juce::ScrollBar::Listener
{
public:
    enum class TrackAreaView
    {
        Tracks = 0,
        Routing = 1,
        Synth = 2
    };

    TracksArrangementPanel();
    ~TracksArrangementPanel() override;

    // ---- the presenter's side
    int getTrackSlotCount() const override { return rows.trackCount(); }
    bool isRefreshSuspended() const override { return interactionSuspended; }
    // The presenter's state, applied without an intent going back.
    void setTimeline (const Virodad::Arrangement::TimelineInfo& timeline) override { applyTimelineSettings (timeline); }
    void setViewModel (const Virodad::Arrangement::ArrangementViewModel& model) override
    {
        applyArrangementViewModel (model);
    }
    void applyTimelineSettings (const Virodad::Arrangement::TimelineInfo& timeline);
    void applyArrangementViewModel (const Virodad::Arrangement::ArrangementViewModel& model);
    // The number of rows the project has (the presenter fills as many).
    void setTrackCount (int count);
    // Owner callback: the parameters a track offers for automation (empty: volume and pan).
    std::function<std::vector<Virodad::AutomatableParam> (int track)> getAutomatableParameters;
    // Owner callbacks the lanes' menus ask (missing: their items stay hidden):
    // a clip on the clipboard, a track whose instrument takes a modulator source,
    // a conversion of audio clips to notes or drums.
    std::function<bool()> hasClipInClipboard, canTranscribeAudio;
    // Whether a track is frozen, for the header and lane menus (false when unset).
    std::function<bool (int track)> isTrackFrozen;
    std::function<bool (int track)> hasModulatorSources;
    // Collaboration locks of a scope ("content/<id>", "track/<id>"): -1 outside a
    // session (unset too), 0 free, 1 held by this user, 2 by another; a request to
    // take or release one; whether this user may edit the scope now (true when unset).
    std::function<int (const juce::String& scope)> getResourceLockState;
    std::function<void (const juce::String& scope, bool acquire)> requestResourceLock;
    std::function<bool (const juce::String& scope)> canEditResource;
    // The routing view's "Open in window" button; the button is offered only while set.
    std::function<void()> onOpenInWindow;
    // A copied automation lane that a row's "Paste automation" can take.
    std::function<bool()> hasAutomationClipboard;
    // An automation value as the track's target names it, and typed text read
    // back as a value (none: not one); unset, the rows show percentages.
    std::function<juce::String (int track, const juce::String& parameterId, float value)> formatAutomationValue;
    std::function<std::optional<float> (int track, const juce::String& parameterId, const juce::String& text)>
        parseAutomationValue;
    // The process-wide automation row size (0 small, 1 medium, 2 large) the rows' menus tick.
    void setAutomationLaneSize (int size);
    // The selected tracks in row order (the menus act on them all).
    std::vector<int> selectedTrackIndexes() const;
    // The tracks a header click on that row acts on: the selection when the
    // row is one of two or more selected tracks, else the row alone.
    std::vector<int> gestureGroupFor (int track) const;
    // There is a track, and the master row and every track row are collapsed.
    bool allRowsCollapsed() const;
    // A click on a header or lane: flags bit 0 extends the range from the
    // anchor, bit 1 toggles the row; neither selects the row alone.
    static constexpr unsigned extendSelection = 1, toggleSelection = 2;
    void selectTrack (int track, unsigned flags);
    // No track selected: the master row is the selection (sent as an intent).
    void deselectAllTracks();
    // The selected clips of every lane in lane order (track, start, id, kind, length, alias).
    std::vector<TrackLaneComponent::SelectedDragItem> selectedClipEntries() const;
    // Every lane's clips deselected locally (no intent); the toolbar follows.
    void clearAllLaneClipSelections();
    // The lanes' selected clips published: SelectClipsIntent, or DeselectAllClipsIntent for none.
    void commitClipSelection();
    // After a drop intent: the panel, when it still exists, takes the keyboard
    // focus. The drop counts as handled either way (always true).
    static bool focusIfAlive (const juce::Component::SafePointer<TracksArrangementPanel>& panel);
    // A selection from the store, applied without an intent; empty selects track 0.
    void setSelectedTracks (const std::vector<int>& tracks, int anchor);
    // The clip shown in the bottom editor, or null.
    const TrackLaneComponent::ClipVM* getActiveClip() const;
    // The toolbar buttons that depend on the selection and the clipboard.
    void refreshToolbarState();
    // Both viewports back to the top left; the playhead follow starts afresh.
    void resetScroll();
    // The marquee below the rows, in lane-content coordinates: begun by a
    // left press there, grown by the drag, applied on release.
    void beginMarquee (juce::Point<float> at);
    void updateMarquee (juce::Point<float> at);
    void finishMarquee (const juce::MouseEvent& release);
    // Selects what the rectangle covers (a still click clears the clip selection) and hides it.
    void endMarquee();
    // Selects the clips under the rectangle on every lane, the others deselected.
    void applyMarqueeSelection (juce::Rectangle<float> area);
    bool isMarqueeActive() const noexcept { return marqueeActive; }
    // Every lane's clip selection and the active clip cleared; nothing when none is.
    void clearClipSelection (bool sendIntent);
    // 0 off, 1 a click on the empty lane area seeks, 2 clicks on clips too.
    void setClickSeekMode (int mode);
    void setInteractionSuspended (bool suspended);
    // The strip meter mode (0 Peak, 1 Peak + RMS, 2 VU) of every header, the
    // master's and those made later included.
    void setMeterMode (int mode);
    int getMeterMode() const noexcept { return meterMode; }
    // "trackLaneTintStrength" (0..100) of every lane, later ones included.
    void setLaneTintStrength (int percent);
    int getLaneTintStrength() const noexcept { return laneTintStrength; }
    // After a display preference the lanes or headers draw by: their cached
    // pictures are made again.
    void repaintAllLanes();
    void repaintHeaders();

    // ---- applying state (never echoed as intents)
    struct TrackRow
    {
        juce::int64 trackId = 0;
        juce::String name;
        juce::Colour colour;
        int kind = 0;
        bool solo = false, mute = false, dimmed = false, collapsed = false;
        bool armed = false, monitor = false, hasEffects = false;
        float volume = 1.0f, pan = 0.0f;
        juce::String iconFileName;
        int freezeState = 0;
        int height = 0; // 0: the default height
    };
    // A seam for tests: the rows set as a whole. The program sets the count and applies the view model.
    void setTrackRows (const std::vector<TrackRow>& rows);
    // One row's header and lane values from the store (no intent).
    void setTrackHeaderValues (int track, const TrackRow& row);
    // A seam for tests and the benchmark: the program hands a lane its clips through the view model.
    void setTrackClips (int track, const std::vector<TrackLaneComponent::ClipVM>& clips, juce::uint64 hash);
    void setMasterRow (bool collapsed, int height);
    void setTrackTypeFilter (int mask);
    // The visible track types as bits (1 instrument, 2 audio, 4 drums, 8 bus).
    int currentFilterBits() const { return rows.kindFilter; }
    // A type shown is hidden unless it is the last one shown; a hidden one is shown.
    void toggleTrackTypeFilter (int type);
    void showTrackFilterMenu();
    juce::PopupMenu makeTrackFilterMenu() const;
    // Row heights: mode 0 a user drag (the lane rescales its automation
    // area), 1 the view model while the lane's divider is dragged, 2 rows
    // changed. Track -1 is the master row. Heights are the clip area's,
    // 45..400; automation rows add their own below.
    void setTrackHeight (int track, int height, int mode, int automationHeight);
    // With applyToSelection and the row among two or more selected tracks, all of them.
    void setTrackCollapsed (int track, bool collapsed, bool applyToSelection);
    void setMasterCollapsed (bool collapsed);
    // The selected tracks go, all but one when every track is selected.
    void removeSelectedTracks();
    // Row operations made at once, the store told by their intent. The last
    // track is never removed; a move keeps the selection, the active clip and
    // the master row on the same tracks.
    void removeTrackRow (int track, bool sendIntent);
    void removeTrackAndReselect (int track);
    void reselectAfterRowChange (bool suppressUndoGroup);
    void moveTrackRow (int from, int to);
    // A header dragged to a display position (-1 is the master row).
    void moveRowToDisplayPosition (int track, int position);
    bool isTrackHiddenByFilter (int track) const { return rows.isTrackHiddenByFilter (track); }
    // Rows shown by the kind filter; a selection that became hidden moves to
    // the first visible track (as a user selection with selectWithUndo).
    void applyTrackFilter (bool selectWithUndo);
    // A volume or pan drag on a row among two or more selected tracks moves
    // them all by the same amount, in one undo group.
    void beginGroupSliderGesture (int track, bool isPan);
    void applyGroupSliderValue (int track, float value, bool isPan);
    void endGroupSliderGestures();
    // The same when the row count changes, sent even while the store's state is applied.
    void endGroupedEditsBeforeRowCountChange();
    void sendRowMixValue (int track, float value, bool isPan);
    // Header gestures on the row's group: icon on the selection and the row,
    // colour picker for one or several tracks, the row's automation shown or hidden.
    void setIconForSelection (int track, const juce::String& icon);
    void requestColourForGesture (int track, juce::Rectangle<int> area);
    void setRowAutomationShown (int track, bool shown);
    // Automation rows of a track (-1 the master): hidden by id, stale ones
    // dropped when the view model no longer lists them, the row's height and
    // the header's lists following.
    void hideAutomationRow (int track, const juce::String& parameterId);
    void hideClipAutomationRow (int track, const juce::String& parameterId);
    void removeStaleAutomationRows (int track, const std::set<juce::String>& keptParameterIds);
    void adjustHeightForAutomationRows (int track, int oldRows, int oldAutomationHeight);
    void applyAutomationRowsFromViewModel (int track, const Virodad::Arrangement::TrackAutomationVM& rowsOfTrack);
    void refreshAutomationLaneList (int track);
    void setSelectedTrack (int track);
    // No track selected: the master row is, and nothing is sent.
    void clearSelection();
    // Every clip of every lane selected; the store follows.
    void selectAllClips();
    // The clip shown in the bottom editor (0: none) and the first track lane
    // that holds it (-1 when none does).
    void setActiveContent (juce::int64 contentId);
    // The user scrolled away from a playing playhead, so the view no longer follows it.
    bool isFollowPlayheadSuspended() const noexcept { return userScrolledAway; }
    juce::int64 getActiveContentId() const noexcept { return activeContentId; }
    int getActiveContentTrack() const noexcept { return activeContentTrack; }
    void setTimeSignature (int numerator, int denominator, const std::vector<Virodad::MeterPoint>& points);
    void setTempoBpm (double bpm);
    void setLoopRange (double start, double end);
    void setSongEndBeat (double beat);
    // Where the last clip ends: the marker lane's automatic end flag stands there.
    void setContentEndBeat (double beat);
    void setPlayheadBeat (double beat, bool playing);
    void setGridSnapBeats (double beats);
    // The grid in effect (never negative, 0 no snapping), pushed to every lane and the ruler lanes.
    void setEffectiveSnap (double beats);
    // The snap combo's grid id, and a call after the user changed it (once the snap is sent).
    int getGridChoice() const { return snapComboBox.getSelectedId(); }
    std::function<void()> onGridChoiceChanged;
    // The collaborators' pointers, playheads and locks over the lanes, replaced whole.
    void setRemoteCursors (std::vector<Virodad::Arrangement::RemoteCursor> cursors);
    void setLockOverlays (std::vector<Virodad::Arrangement::LockOverlay> locks);
    const Virodad::Arrangement::CollabOverlayLayer& getCollabOverlay() const { return *collabOverlay; }
    // Where the pointer is over the lanes (beat, track index), for the others to see.
    bool getPointerBeatAndTrack (double& beat, int& track) const;

    // ---- geometry and zoom
    double setPixelsPerBeat (double ppb);
    double getPixelsPerBeat() const { return pixelsPerBeat; }
    void setZoomAndScroll (double ppb, int scrollX);
    // Fits the selected clips, or the whole song, into view; pressed again
    // while that view is unchanged, returns to the zoom and scroll before.
    void toggleZoomToFit();
    bool isZoomedToFit() const;
    // The whole content into the view, scrolled to its start.
    void zoomToFitAll();
    // "Reset" and "Fit to view", from a right click on the zoom slider or the scroll bar.
    void showZoomBarMenu();
    // Near either edge of the lanes while something is dragged: the lanes
    // scroll that way, faster the deeper the pointer; true when they moved.
    bool autoScrollAtScreenX (int screenX);
    void refreshZoomToFitToggle();
    // The selected clips' beat span; false without a selection, then the whole content.
    bool selectionOrSongRange (double& start, double& end) const;
    void zoomToBeatRange (double start, double end);
    double resolveGridBeats() const;
    double snapBeat (double beat) const;
    double getSnapBeats() const { return snapBeats; }
    double getSelectedSnapBeats() const { return selectedSnapBeats; }
    double fitFloor() const;
    double contentBeats() const;
    void setFollowMode (int mode);
    // The view below the header bar. The routing view is offered once the
    // owner makes it available and shows the component it attached.
    void setViewMode (TrackAreaView view);
    TrackAreaView getViewMode() const noexcept { return currentView; }
    void setRoutingViewAvailable (bool available);
    void setRoutingComponent (juce::Component* component);
    // UI automation: the Routing (or Tracks) tab and the header bar showing it.
    bool getHeaderTabTarget (bool routing, juce::Component*& component, juce::Rectangle<int>& bounds) const;
    // The ruler's length and playhead (-9999: unset), passed on when they change.
    void setRulerLength (double beats);
    void setRulerPlayhead (double beat);
    double getRulerLength() const noexcept { return rulerLength; }
    double getRulerPlayhead() const noexcept { return rulerPlayhead; }
    void scrollToFollowPlayhead (double beat);
    void updateContentLayout();
    int getScrollX() const;

    // ---- rows
    int getTrackCount() const { return rows.trackCount(); }
    const Virodad::Arrangement::ArrangementRows& getRows() const { return rows; }
    TrackLaneComponent* getLane (int track) const;
    TrackLaneComponent& getMasterLane() const { return *masterLane; }
    TrackInfoComponent* getHeader (int track) const;
    juce::Viewport& getLanesViewport() { return lanesViewport; }
    juce::Component& getLanesContent();
    // How often the lanes' watermark built its artwork's mask (a test hook).
    int getLaneWatermarkMaskBuilds() const;
    juce::Component& getInfoContent();
    int getSelectedTrack() const { return selectedTrack; }
    TrackRowSplitter* getInfoSplitter (int track) const;
    TrackRowSplitter* getLaneSplitter (int track) const;
    // The toolbar's buttons, for the owner's tests and hit checks.
    juce::Button& getToolbarButton (int index);
    enum ToolbarButton
    {
        addTrackTool, addInstrumentTrackTool, addAudioTrackTool, addDrumsTrackTool, addBusTrackTool, deleteTrackTool,
        filterTool, addClipTool, cutClipsTool, copyClipsTool, pasteClipsTool, pasteAliasClipsTool, deleteClipsTool,
        toolbarButtonCount
    };
    // The track-info column: dragged by the column splitter within 150..400.
    static constexpr int minInfoColumnWidth = 150, maxInfoColumnWidth = 400, defaultInfoColumnWidth = 280;
    int getInfoColumnWidth() const noexcept { return infoColumnWidth; }
    // Clamped, laid out and repainted; no owner callback (it is the owner asking).
    void setInfoColumnWidth (int width);
    // Owner callback: the user dragged the column to a new width.
    std::function<void (int width)> onInfoColumnWidthChanged;
    VerticalSplitter& getColumnSplitter() noexcept { return columnSplitter; }
    static constexpr int headerHeight = 30, rulerHeight = 20, zoomStripHeight = 16;

    // ---- ruler lanes (rows 0 ruler, 1 markers, 2 time signature, 3 tempo, 4 harmony)
    void setRulerLaneVisible (int row, bool visible);
    // The master row's mute button as the mixer's master mute shows it (no notification).
    void setMasterMuteLook (bool muted);
    bool isRulerLaneVisible (int row) const;
    void setTimeSignatureLaneVisible (bool visible);
    void setTempoLaneVisible (bool visible);
    void setMarkerLaneVisible (bool visible);
    void setHarmonyLaneVisible (bool visible);
    // A popup click on a ruler lane's label: its hide item and the "Lanes"
    // list. True when the position is on a visible lane's label.
    bool showLaneHeaderMenu (juce::Point<int> position);
    juce::PopupMenu makeLaneHeaderMenu (int hitLane) const;
    // A "Lanes" item: that lane shown or hidden, through the owner.
    void applyLaneHeaderMenuChoice (int lane);
    // The ruler lane whose label is at that point of the panel, or -1.
    int rulerLaneHeaderAt (juce::Point<int> position) const;
    void setTempoLaneHeight (int height);
    int getTempoLaneHeight() const;
    RulerLaneStack& getRulerLanes() noexcept { return *rulerLanes; }
    // A "lanes/" anchor: the component that shows it (a ruler lane, or the panel
    // for a row header), its area there and, when asked, its beat position in the
    // lanes' pixel scale; false when it is invalid, hidden or outside the view.
    bool getRulerLaneTarget (const juce::String& anchor, juce::Component*& component, juce::Rectangle<float>& area,
                                    double* beatX = nullptr);

    // First form of the automation question: an open lane of exactly that id.
    bool isAutomationLaneShown (int trackIndex, const juce::String& parameterId) const;
    bool hasAutomationLaneShown (int trackIndex, const juce::String& parameterId) const
    {
        return isAutomationLaneShown (trackIndex, parameterId);
    }
    // Shows a lane for a clip-automation target under the row, named and
    // filled from its baseline; the view's own (the store has no track lane
    // for it), kept by the track's id until that row's lanes are hidden.
    // Nothing for an index outside the rows or a lane already shown.
    void showAutomationLane (int trackIndex, const juce::String& parameterId, const juce::String& displayName,
                             float baseline);

    // The assumed length of a dragged MIDI file or sample: from the cache, or
    // 4 beats while its estimate runs on the panel's pool (repainted when it lands).
    double estimateMidiDropLengthBeats (const juce::File& file) { return dropLengths.estimateMidiDropLengthBeats (file); }
    double estimateSampleDropLengthBeats (const juce::String& path, const juce::String& type)
    {
        return dropLengths.estimateSampleDropLengthBeats (path, type);
    }

    // Adds a row of that kind and asks for the track; false at the limit.
    bool addTrack (int kind);

    // The menu of a popup click below the rows: "Add track...", "Load
    // preset..." (enabled with presets), collapse or expand all.
    juce::PopupMenu makeEmptyAreaAddTrackMenu (bool havePresets) const;
    void showEmptyAreaAddTrackMenu (juce::Rectangle<int> targetArea);
    void handleEmptyAreaMenuResult (int result, juce::Rectangle<int> targetArea,
                                    std::vector<Virodad::TrackPresetManager::PresetEntry> presets);
    // A chosen preset becomes a new track.
    void showTrackPresetPickerForNewTrack (juce::Rectangle<int> targetArea,
                                           std::vector<Virodad::TrackPresetManager::PresetEntry> presets);
    // A chosen preset replaces the track's set-up.
    void wireEmptyAreas();

    // ---- keyboard commands (the panel's own set, never published)
    bool keyboardPianoActive = false; // the letter keys play notes then
    std::function<bool()> isSampleEditorActive; // owner callback: Delete belongs to the sample editor then
    const Virodad::CommandSet& getCommands() const { return commands; }
    Virodad::CommandSet& getCommands() { return commands; } // the shortcut registry rebinds its keys
    void deleteSelectedClips();
    bool selectAdjacentTrack (bool previous);
    bool scrollByBar (bool left);
    bool nudgeClipsOrScroll (bool left);
    bool toggleSoloForCurrentTrack();
    bool toggleMuteForCurrentTrack();
    bool toggleArmForCurrentTrack();
    // A header's arm click: exclusive unless Shift or Ctrl is held; never a bus.
    void setArmForGesture (int track, bool armed, juce::ModifierKeys mods);
    // A header's monitor click: only an audio track monitors.
    void setMonitorForGesture (int track, bool on);
    bool keyPressed (const juce::KeyPress& key) override;

    // ---- juce::Component
    void resized() override;
    void paint (juce::Graphics&) override;
    void mouseWheelMove (const juce::MouseEvent&, const juce::MouseWheelDetails&) override;
    void mouseMagnify (const juce::MouseEvent&, float scale) override;
    void mouseDown (const juce::MouseEvent&) override;

    // ---- drag and drop (TracksArrangementPanelDrops.cpp)
    // Where a drop or hover arrived: the panel (panel coordinates), the
    // track-info column or the lanes (content coordinates: y 0 the first row's top, x 0 beat 0).
    enum class DropOrigin
    {
        Panel = 0,
        TrackInfo = 1,
        Lanes = 2
    };
    // Owner callback: the built-in instrument id of a track ("sampler", "slicer", ...);
    // unset, a sample over an instrument row is offered to it without asking.
    std::function<juce::String (int track)> getTrackInstrumentId;
    // False, and nothing written, for a payload this panel does not take.
    static bool parseDragPayload (const juce::var& payload, juce::String& path, juce::String& name, juce::String& type,
                                  int& presetIndex, juce::String& presetName, int* uid = nullptr);
    void updateDropTargetHover (const SourceDetails& details, bool inContentCoordinates);
    void updateMidiDropPreview (const SourceDetails& details, bool inContentCoordinates);
    void updateSampleDropPreview (const SourceDetails& details, bool inContentCoordinates);
    // Every hover target and ghost off; repaints only what was shown.
    void clearDragHover();
    bool resolveDropPoint (const SourceDetails& details, DropOrigin origin, int& contentY, bool& hasBeat, double& beat,
                           juce::Point<int>& pointInPanel) const;
    // True when the drop was taken (an intent other than a refusal went out).
    bool handleItemDrop (const SourceDetails& details, DropOrigin origin);
    // Files from the operating system below the rows: folders opened one level, new tracks made.
    void handleFilesDroppedAtBeat (const juce::StringArray& files, double beat);
    // The track index a drop at that content y inserts before, or -1 outside the insertion zones.
    int insertionIndexAtY (int contentY) const;
    // The content y of the top of that display position.
    int insertionLineY (int index) const;
    const Virodad::Arrangement::DragHoverState& getDragHover() const noexcept { return dragHover; }
    static juce::String newTrackDropHintText (const juce::String& type, bool overInfoColumn);
    bool isInterestedInDragSource (const SourceDetails& details) override;
    void itemDragEnter (const SourceDetails& details) override;
    void itemDragMove (const SourceDetails& details) override;
    void itemDragExit (const SourceDetails& details) override;
    void itemDropped (const SourceDetails& details) override;
    void paintOverChildren (juce::Graphics& g) override;
    void lookAndFeelChanged() override;
    void focusGained (FocusChangeType) override { repaint(); }
    void focusLost (FocusChangeType) override { repaint(); }
    void focusOfChildComponentChanged (FocusChangeType) override;

private:
    Virodad::Arrangement::DragHoverState dragHover;
    // A panel point moved into the lanes' content; true when it lies over the lanes (or was there already).
    bool toLanesContentPoint (juce::Point<int>& p, bool inContentCoordinates) const;
    bool contentYForPanelPoint (juce::Point<int> point, int& contentY) const;
    double snappedBeatAtContentX (double x) const;
    void drawDropHintBox (juce::Graphics& g, juce::Rectangle<int> area, const juce::String& text) const;
    void paintRowDropHighlight (juce::Graphics& g, int track, const juce::String& label, juce::Colour fill,
                                juce::Colour outline) const;
    void drawRowHighlight (juce::Graphics& g, juce::Rectangle<int> band, const juce::String& label, juce::Colour fill,
                           juce::Colour outline) const;
    void paintInsertionLine (juce::Graphics& g, int index) const;
    void paintDropOverlay (juce::Graphics& g);
    // The row's height with its lane's automation area and row count, for the store.
    void sendTrackHeight (int track);
    // A size the store kept for the automation area, when the lane shows the rows it was measured with.
    void applyStoredAutomationArea (int track, int automationSpace, int automationRows);
    void paintDropGhosts (juce::Graphics& g) const;
    void paintNewTrackStrip (juce::Graphics& g) const;
    // A multi-clip drag of a lane: the dragged clips, painted over the lanes
    // from these while it runs (every lane hides its selected clips meanwhile).
    struct MultiLaneDrag
    {
        bool active = false;
        std::vector<TrackLaneComponent::SelectedDragItem> items;
        double beatOffset = 0.0;
        int rowOffset = 0;
    } multiLaneDrag;
    void paintMultiLaneDrag (juce::Graphics& g);
    // One clip dragged over another row: where it would land, and whether
    // that row takes it (a refused row shows a red box instead of the clip).
    struct CrossLaneDrag
    {
        bool active = false, accepted = false;
        int targetTrack = -1;
        double beat = 0.0;
        TrackLaneComponent::ClipVM clip;
    } crossLaneDrag;
    void setCrossLaneDrag (const CrossLaneDrag& next);
    juce::Rectangle<int> crossLaneDragArea (const CrossLaneDrag& drag) const;
    void paintCrossLaneDrag (juce::Graphics& g);
    void setDropGhost (Virodad::Arrangement::DropGhost& ghost, const Virodad::Arrangement::DropGhost& next);
    juce::Rectangle<float> dropGhostArea (const Virodad::Arrangement::DropGhost& ghost) const;

private:
    class TracksHeaderBar;
    class TracksInfoContent;
    class TracksLanesContent;

    void scrollBarMoved (juce::ScrollBar*, double newRangeStart) override;
    void registerArrangementCommands();
    template <typename Record> void send (Record&& record)
    {
        // Applying the presenter's state must never send anything back.
        if (! applyingViewModel)
            sendIntent (std::forward<Record> (record));
    }
    template <typename Record> void sendDrop (Record&& record)
    {
        // The intent may end in a dialog or a rebuilt window: the panel takes the
        // keyboard focus afterwards only when it is still there.
        const juce::Component::SafePointer<TracksArrangementPanel> self (this);
        send (std::forward<Record> (record));
        focusIfAlive (self);
    }
    void wireLane (TrackLaneComponent& lane);
    void wireCommonLaneCallbacks (TrackLaneComponent& lane);
    void wireLaneMenus (TrackLaneComponent& lane);
    void wireHeader (TrackInfoComponent& header);
    void wireHeaderMenu (TrackInfoComponent& header);
    bool isTrackRow (int track) const;
    // Arms the row and disarms every other armed row, each change sent.
    void armOnlyTrack (int track);
    void resizeRowCount (int count);
    void createTrackComponents (int row);
    void applyRowCollapsed (int track, bool collapsed);
    // The master row's collapsed flag on its header, lane and splitters alike (no layout, no intent).
    void applyMasterCollapsed (bool collapsed);
    void applySplitterLimits (int track);
    void buildToolbar();
    void layoutToolbar (juce::Rectangle<int> header);
    void updateFilterButton();
    void setFilterButtonImages();
    void setSoloForGesture (int track, bool on);
    void setMuteForGesture (int track, bool on);
    // Solo or mute on the row's gesture group: one undo step for two or more rows.
    void setHeaderToggleForGesture (int track, bool on, const char* groupLabel, bool solo);
    void setHeaderToggles (const std::vector<int>& group, bool on, const char* groupLabel, bool solo);
    void layoutRows();
    // The content laid out at least this wide, while a zoom or an edge drag keeps a view past its end.
    void layOutContentAtLeast (int width);
    void pushTimeToLane (TrackLaneComponent& lane) const;
    void forEachLane (const std::function<void (TrackLaneComponent&)>& f);
    void collectSnapCandidates (const std::vector<juce::int64>& ids, std::vector<double>& edges);
    void syncZoomControls();
    void refreshAdaptiveGrid();
    int anchorX() const;
    bool wheelBelongsToControl (const juce::MouseEvent& e) const;

    // Before the rows: the lanes' callbacks ask it while they live.
    Virodad::Arrangement::DropLengthEstimates dropLengths{[this] { repaint(); }};
    Virodad::Arrangement::ArrangementRows rows;
    LaneTileCache laneTiles; // before the lanes, which forget their tiles when they go
    std::vector<std::unique_ptr<TrackInfoComponent>> headers;
    std::vector<std::unique_ptr<TrackLaneComponent>> lanes;
    // Removed rows, kept until the message loop comes round again: the lane or
    // header whose own menu removed its row is still on the call stack.
    std::vector<std::unique_ptr<juce::Component>> retiredRows;
    void retireRowComponents (int track);
    std::map<juce::int64, std::vector<TrackLaneComponent::AutomationRow>> shownClipLanes; // by track id
    void appendShownClipLanes (int trackIndex, std::vector<TrackLaneComponent::AutomationRow>& shown) const;
    void forgetShownClipLanes (int trackIndex);
    // Under every row, one in each column (owned beside the rows they follow).
    std::vector<std::unique_ptr<TrackRowSplitter>> infoSplitters, laneSplitters;
    std::unique_ptr<TrackInfoComponent> masterHeader;
    std::unique_ptr<TrackLaneComponent> masterLane;
    TrackRowSplitter masterInfoSplitter{-1}, masterLaneSplitter{-1};

    std::unique_ptr<TracksHeaderBar> headerBar;
    std::unique_ptr<RulerLaneStack> rulerLanes;
    void wireRulerLanes();
    // The loop bar spans the ruler length or the whole content, whichever is longer.
    void refreshLoopBarLength();
    void paintRulerLaneLabels (juce::Graphics& g);
    std::unique_ptr<TracksInfoContent> infoContent;
    std::unique_ptr<TracksLanesContent> lanesContent;
    std::unique_ptr<Virodad::Arrangement::CollabOverlayLayer> collabOverlay; // over the lanes, in lanesContent
    void placeCollabOverlay();
    WheelIgnoringViewport infoViewport, lanesViewport;
    juce::ScrollBar horizontalScrollBar{false};
    ZoomStripLookAndFeel zoomLook; // before the slider, which lets go of it first
    ZoomBarSlider zoomSlider;
    Virodad::ZoomToFitButton zoomToFitButton;
    Virodad::PopOutGlyphButton popOutButton; // the routing view's "Open in window"
    juce::Component* routingComponent = nullptr; // the owner's, never deleted here
    // A press on a child gives the panel the keys once it is released: taken
    // during the press it would cut a button's own click short. A listener of
    // its own, so the panel's wheel and pinch handlers see only their events.
    struct FocusAfterPress : juce::MouseListener
    {
        explicit FocusAfterPress (TracksArrangementPanel& p) : panel (p) {}
        void mouseUp (const juce::MouseEvent& e) override;
        TracksArrangementPanel& panel;
    } focusAfterPress{*this};
    TrackAreaView currentView = TrackAreaView::Tracks;
    double rulerLength = -9999.0, rulerPlayhead = -9999.0;
    // The grouped volume and pan drags: (track, value at the start) each.
    std::vector<std::pair<int, float>> volumeGesture, panGesture;
    bool keepAutomationHeights = false; // while the view model's rows apply
    int rowDropPosition = -1;           // where a dragged header would land, -1 none
    void layoutViews (juce::Rectangle<int> header);
    // The header bar's left group...
    Virodad::PlusGlyphButton addTrackButton;
    juce::ImageButton addInstrumentTrackButton, addAudioTrackButton, addDrumsTrackButton, addBusTrackButton,
        deleteTrackButton, filterButton;
    juce::Image filterIcon;
    std::set<int> visibleTrackTypes{0, 1, 2, 3};
    // ... and its right group.
    juce::TextButton addClipButton{"clip+"};
    juce::ImageButton cutClipsButton, copyClipsButton, pasteClipsButton, pasteAliasClipsButton, deleteClipsButton;
    juce::Label snapLabel;
    Virodad::GridSnapComboBox snapComboBox{Virodad::GridSnapComboBox::withAdaptiveEntry};
    VerticalSplitter columnSplitter;
    int infoColumnWidth = defaultInfoColumnWidth;

    double pixelsPerBeat = 20.0;
    int minimumContentWidth = 0; // set only inside layOutContentAtLeast
    double selectedSnapBeats = 1.0, snapBeats = 1.0;
    double barBeats = 4.0; // one bar of the song's signature in beats: the "1/1" grid
    Virodad::MeterMap meters;
    double tempoBpm = 120.0, songEndBeat = 16.0, loopStart = -1.0, loopEnd = -1.0;
    double playheadBeat = -1.0;
    bool playing = false;
    int followMode = 1;
    int meterMode = 0;
    int laneTintStrength = 30;
    int automationLaneSize = 1;
    int followReference = -1;
    bool userScrolledAway = false;
    int selectedTrack = -1, selectionAnchor = -1;
    // Set by a programmatic selection; the next selectTrack opens no undo group and arms nothing.
    bool suppressNextSelectionSideEffects = false;
    juce::int64 activeContentId = 0;
    int activeContentTrack = -1;
    bool applyingViewModel = false, interactionSuspended = false;
    bool syncingScroll = false, syncingZoom = false;
    juce::int64 lastWheelEvent = -1;
    // The fitted range (selection or song) and the views before and after.
    ::ZoomToFitMemory zoomToFitMemory;
    ::ZoomToFitMemory::Content zoomToFitContent() const;
    bool marqueeActive = false;
    juce::Point<float> marqueeStart;
    juce::Rectangle<float> marqueeRect;
    int clickSeekMode = 1; // the lanes' own default: a click on an empty area seeks
    bool laneHeaderMenuOpen = false;
    juce::ModifierKeys lastKeyModifiers;
    Virodad::CommandSet commands;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (TracksArrangementPanel)
};
