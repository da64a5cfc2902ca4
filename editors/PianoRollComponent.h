#pragma once

#include "Common/MusicalTime.h"
#include "editors/PianoRollNotes.h"
#include "editors/pianoroll/PianoRollEngineAccess.h"
#include "editors/pianoroll/QuantizeSettings.h"
#include "editors/pianoroll/harmony/HarmonyGuides.h"
#include "widgets/CommandSet.h"
#include "widgets/NoteNaming.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <functional>
#include <map>
#include <memory>
#include <set>
#include <vector>

namespace Virodad
{
// The note grid of the piano roll: the edited notes with their selection, the
// clip's placement and loop, the ghost notes of other clips behind them, and
// the tools that turn mouse gestures into note edits. It never talks to the
// store: every edit is reported through the hooks with the label the owner
// records it under. Message thread only.
class PianoRollComponent : public juce::Component
{
public:
    enum Tool
    {
        pencilTool = 0,
        multiTool = 1,
        knifeTool = 2,
        eraseTool = 3,
        muteTool = 4
    };

    static constexpr int keyboardWidth = 60;
    static constexpr int blackKeyWidth = 36;
    static constexpr double pixelsPerBeatAtZoom1 = 50.0;
    static constexpr double rowHeightAtZoom1 = 8.0;

    struct ClipGeometry
    {
        double startBeat = 0.0;
        double offsetBeats = 0.0;
        double lengthBeats = 0.0;
        double loopLengthBeats = 0.0;
    };

    struct Hit
    {
        int index = -1;
        int part = 0; // 0 body, 1 left edge, 2 right edge
    };

    // Another clip's notes drawn faintly behind the edited ones, in beats of
    // the edited clip.
    struct GhostClip
    {
        juce::int64 contentId = 0;
        juce::Colour colour;
        PianoRollNoteList notes;
    };
    // The note-on/off pairs of a sequence timed in beats, moved by `shift` into
    // the edited clip; a note-on left open lasts a quarter beat.
    static GhostClip makeGhostClip (juce::int64 contentId, const juce::MidiMessageSequence& events, double shift);

    PianoRollComponent();
    ~PianoRollComponent() override;

    // Takes the notes as they are; the selection keeps its valid indices.
    void setNotes (PianoRollNoteList notes);
    const PianoRollNoteList& getNotes() const noexcept { return notes; }
    // A clip's JSON note array, clamped as it loads. The selection is cleared,
    // or, with keepSelectionOnReload set, kept for notes whose pitch and start
    // survive (the flag is cleared again).
    void setNotesFromJson (const juce::var& array);
    // Note-on/off pairs timed in beats; a note-on left open lasts a quarter beat.
    // Only tests call it: clips arrive as JSON; kept as the sequence door for importers.
    void setNotesFromMidi (const juce::MidiMessageSequence& sequence);
    bool keepSelectionOnReload = false;

    // Loop bracket in beats of the clip's material.
    void setLoopRange (double startBeat, double endBeat);
    void clearLoopRange();
    std::pair<double, double> getLoopRange() const noexcept { return {loopStart, loopEnd}; }

    void setClipPlacement (double clipStart, double contentOffset, double clipLength, double loopLength);
    // Repeats of a looped clip (1 when it does not loop), and the repeat a
    // playhead beat (clip beats, unrolled) falls in.
    int loopRepeatCount() const noexcept;
    int loopIterationAt (double beat) const noexcept;
    int getLoopIteration() const noexcept { return loopIteration; }
    const ClipGeometry& getClipGeometry() const noexcept { return geometry; }

    // Indices into the note list; those out of range are dropped.
    // Sends no selection notification; the harmony readout follows.
    void setSelection (const std::vector<int>& indices);
    const std::set<int>& getSelectedNotes() const noexcept { return selected; }
    bool isSelected (int index) const noexcept;
    void deselectAll();

    void setGhostClips (std::vector<GhostClip>&& ghosts);
    const std::vector<GhostClip>& getGhostClips() const noexcept { return ghostClips; }

    // A rendered vocal's pitch drawn over the notes. The track is shared with
    // its producer; an empty track clears the overlay.
    struct SungPitchFrame
    {
        float frequency = 0.0f, confidence = 0.0f;
    };
    struct SungPitchTrack
    {
        double sampleRate = 44100.0;
        int hopSize = 256, frameSize = 1024;
        std::vector<SungPitchFrame> frames;
    };
    struct ReferenceNote
    {
        double startBeat = 0.0, endBeat = 0.0;
        int pitch = 60;
    };
    void setSungPitchOverlay (std::shared_ptr<const SungPitchTrack> track, double audioLength, double startBeat,
                              double endBeat, double audioStart, double audioEnd, std::vector<ReferenceNote> referenceNotes);
    void clearSungPitchOverlay();
    // The curve in component coordinates, broken at unvoiced frames.
    juce::Path sungPitchPath() const;

    // Lyric and phoneme cells, one per note index (the list may be shorter).
    struct LyricCell
    {
        juce::String text;
        int wordIndex = -1;
        bool continuation = false;
        int textWidth = 0; // measured by the component
    };
    struct PhonemeCell
    {
        juce::String text;
        std::vector<float> boundaries; // 0..1 along the note
    };
    void setLyrics (std::vector<LyricCell>&& cells);
    // Only tests call it: the container sets lyrics and phonemes apart; kept for one-step overlays.
    void setLyricsWithPhonemes (std::vector<LyricCell>&& cells, const std::vector<PhonemeCell>& phonemes);
    void measureLyricWidths();
    const std::vector<LyricCell>& getLyrics() const noexcept { return lyricCells; }
    const std::vector<PhonemeCell>& getPhonemes() const noexcept { return phonemeCells; }
    struct LyricBox
    {
        int noteIndex = -1;
        juce::String text;
        juce::Rectangle<float> box; // empty for a continuation bar
        juce::Rectangle<float> bar;
        float alpha = 1.0f;
    };
    // Where the lyric layer draws each syllable (or continuation bar).
    std::vector<LyricBox> layOutLyrics() const;
    std::function<void (int note, int boundary, float position)> onPhonemeBoundaryMoved;

    // Tells the selection hook, updates the harmony readout, then tells onSelectionChangeComplete.
    void notifySelectionChanged();
    // After notes were edited: content length, onNotesChanged, hover, repaint.
    void refreshAfterNotesEdited();
    void updateHoverFromMouse();
    void refresh();
    int getRefreshCount() const noexcept { return refreshCount; }
    int getPaintCount() const noexcept { return paints; }

    void setTool (int tool);
    int getTool() const noexcept { return tool; }
    void setHorizontalZoom (double zoom);
    void setVerticalZoom (double zoom);
    double getHorizontalZoom() const noexcept { return zoomX; }
    double getVerticalZoom() const noexcept { return zoomY; }
    // From all 128 rows to one octave in the parent's height.
    double minVerticalZoom() const;
    double maxVerticalZoom() const;

    // -1 asks for the step that suits the zoom; 0 or less is no grid.
    double gridStep = 0.0;
    double gridStepBeats() const;
    double barPhaseOffset() const;
    double snapBeat (double beat) const;
    // The project's meter: bar lines, the bar grid and the content length follow it,
    // placed on the timeline the way the arrangement ruler places them.
    void setMeterMap (const MeterMap& map);
    const MeterMap& getMeterMap() const noexcept { return meters; }
    // A single meter of that many quarter notes.
    void setBeatsPerBar (int beats);
    // Quarter notes in the bar the clip starts in (at least 1), and that rounded.
    double getBarLengthBeats() const;
    int beatsPerBar() const { return std::max (1, (int) std::lround (getBarLengthBeats())); }
    // Content beat 0 on the project's timeline (the loop pass shown included).
    double displayedLoopOrigin() const;
    static double frequencyToMidiNote (double hz) { return 12.0 * std::log2 (hz / 440.0) + 69.0; }

    // Project key: root pitch class and scale-type number (0 major, 1 minor, ...).
    int keyRoot = 0;
    void setProjectScaleType (int type);
    bool isInKey (int pitch) const noexcept;
    // 1 the key's tonic, 2 its dominant when in key, else 0.
    int tonicOrDominantAt (int pitch, double beat) const noexcept;
    bool isReadOnly() const noexcept { return readOnly; }
    bool isInteractionLocked() const noexcept { return interactionLocked; }

    void setTrackColour (juce::Colour colour);
    juce::Colour getTrackColour() const noexcept { return trackColour; }
    void setReadOnly (bool shouldBeReadOnly);
    void setInteractionLocked (bool locked);
    void setKeyActive (int pitch, bool on);
    void clearActiveKeys();
    std::vector<int> getActiveKeys() const;
    void setPlayheadBeat (double beat);
    double getPlayheadBeat() const noexcept { return playheadShown; }
    double getContentLength() const noexcept { return contentLength; }

    // The chord the selected notes form when they start together.
    struct SelectedChord
    {
        bool found = false;
        int root = 0, bass = 0;
        juce::String quality, symbol, numeral;
        Harmony::ChordFit fit = Harmony::ChordFit::None;
    };
    SelectedChord detectSelectedChord() const;
    // A themed message with the note's pitch, velocity, start, end and length
    // (also in ms at the engine's tempo, 120 BPM without one); returns at once.
    void showNoteProperties (const PianoRollNote& note);
    // That message's text at a tempo.
    static juce::String notePropertiesText (const PianoRollNote& note, double bpm);

    // The project's harmony behind the notes: guide rows, note tints, chord labels.
    void setHarmony (const std::vector<HarmonyScaleEvent>& scaleEvents,
                     const std::vector<HarmonyChordEvent>& chordEvents);
    void rebuildHarmonySegments();
    const std::vector<Harmony::HarmonySegment>& getGuideSegments() const noexcept { return guideSegments; }
    const std::vector<Harmony::HarmonySegment>& getKeySegments() const noexcept { return keySegments; }
    const std::vector<Harmony::ChordLabel>& getChordLabels() const noexcept { return chordLabels; }
    std::function<void()> onHarmonyContextChanged;

    // Toolbar state the surface owns and the toolbar mirrors.
    void setChordKind (int kind);
    int getChordKind() const noexcept { return chordStampType; }
    void setGuideMode (int mode);
    int getGuideMode() const noexcept { return guideMode; }
    // The clip beat the harmony readout follows, as a timeline beat: the first
    // selected note, else the playhead while playing, else the first visible beat.
    double insertionBeat() const;
    void updateHarmonyContext();
    const Harmony::HarmonyContext& getHarmonyContext() const noexcept { return context; }
    double getContextBeat() const noexcept { return contextBeat; }
    void setShowGhostNotes (bool shown);
    bool areGhostNotesShown() const noexcept { return ghostNotesShown; }
    // The snap the lane and loop bar use: the grid step, 1 beat when none.
    double getEffectiveSnapBeats() const;

    // The clip-preview loop in beats of the clip (end -1 for none).
    void setPlaybackLoopBand (double startBeat, double endBeat);
    void setPlaybackLoopBandVisible (bool active);
    // Only tests call it: the container hides the band with setPlaybackLoopBandVisible; kept to reset the range.
    void clearPlaybackLoopBand();
    std::pair<double, double> getPlaybackLoopBand() const noexcept { return {playbackBandStart, playbackBandEnd}; }
    bool isPlaybackLoopBandVisible() const noexcept { return playbackBandShown; }

    // Note edits the commands run; each answers false when it needs a
    // selection (paste: clipboard notes) and finds none, else an empty value.
    juce::var shiftSelectionByBar (const juce::var& direction);
    juce::var nudgeSelectionPitch (const juce::var& direction);
    juce::var nudgeSelectionByGrid (const juce::var& direction);
    juce::var transposeSelectionOctave (const juce::var& direction);
    juce::var selectAllNotes();
    juce::var copySelectedNotes();
    juce::var cutSelectedNotes();
    juce::var pasteNotes();
    juce::var deleteSelectedNotes();
    // The selection, or all notes without one, quantized on the grid with the options.
    juce::var quantizeNotes (double stepBeats);
    // quantizeNotes on the options' grid value, or the effective snap when it follows the snap.
    juce::var quantizeWithOptions();
    void setQuantizeOptions (const QuantizeSettings& settings) { quantizeSettings = Quantize::sanitize (settings); }
    const QuantizeSettings& getQuantizeSettings() const noexcept { return quantizeSettings; }
    static bool clipboardHasNotes();
    // Fills the process's note clipboard (copies of the records and their reference beat).
    static void setClipboardNotes (const std::vector<PianoRollNote>& records, double referenceBeat);

    enum StretchAnchor
    {
        stretchFromStart = 0,
        stretchFromCentre = 1,
        stretchFromEnd = 2
    };
    // Earliest start and latest end of the valid selected notes; false with fewer than two or no span.
    bool getSelectionSpan (double& start, double& end) const;
    bool getSelectionSpanLength (double* length) const;
    // Starts and ends scale about the anchor as one edit "Stretch Notes"
    // (at least one grid step long); a ratio that would put the first note
    // before beat 0 is lowered to put it on 0. Nothing during a gesture.
    void stretchSelectionByRatio (double ratio, StretchAnchor anchorMode);
    // While suspended (the arpeggiator's preview) no gesture or edit changes notes.
    void setEditingSuspended (bool suspended);
    bool isEditingSuspended() const noexcept { return editingSuspended; }
    // Reports the current notes as one edit under the label.
    void commitNotesEdit (const juce::String& label);
    const CommandSet& getCommands() const noexcept { return commands; }
    CommandSet& getCommands() noexcept { return commands; }
    bool keyPressed (const juce::KeyPress& key) override;
    // The owner answers a finer or coarser grid request and writes the step back.
    std::function<void (bool coarser)> onGridStepRequest;

    // Previews sound through onPreviewNote when set, else the engine's note hooks; none while playing.
    // Also takes the engine's beats per bar (4 without a provider) until the project's meter arrives.
    void setEngineAccess (PianoRollEngineAccess access);
    // A note of fixed length, its stop posted after the duration (50..2000 ms).
    void playNotePreview (int pitch, int velocity, int durationMs);
    // The pressed note, or up to four selected notes with it; stops on release or after 5 s.
    void playClickPreview (int noteIndex);
    void stopClickPreview();
    // A dragged note's new pitch for 150 ms; a newer one replaces it.
    void playDragPreview (int pitch, int velocity);
    void stopDragPreview();

    // The lane edits velocity and pan of these notes in place.
    PianoRollNoteList& notesForLane() noexcept { return notes; }
    void setPendingUndoLabel (const juce::String& label) { pendingUndoLabel = label; }

    // The lane below hovers a note here without being told back.
    void showHoveredNote (int index) { setHoveredNote (index, false); }

    juce::String takePendingUndoLabel() { return std::exchange (pendingUndoLabel, {}); }
    const juce::String& getPendingUndoLabel() const noexcept { return pendingUndoLabel; }
    juce::int64 contentId = 0;
    int lastVelocity = 100;
    double lastLength = -1.0; // 0 or less: two beats

    // Geometry: beat 0 at the keyboard's right edge, pitch 127 at the top.
    double pixelsPerBeat() const noexcept { return pixelsPerBeatAtZoom1 * zoomX; }
    double rowHeight() const noexcept { return std::max (rowHeightAtZoom1 * zoomY, 1.0); }
    int xForBeat (double beat) const noexcept { return (int)(pixelsPerBeat() * beat) + keyboardWidth; }
    double beatForX (double x) const noexcept { return (x - keyboardWidth) / pixelsPerBeat(); }
    int rowTop (int pitch) const noexcept { return juce::roundToInt ((127 - pitch) * rowHeight()); }
    int rowBottom (int pitch) const noexcept { return juce::roundToInt ((128 - pitch) * rowHeight()); }
    int pitchForY (double y) const noexcept { return 127 - (int)std::floor ((y + 0.5) / rowHeight()); }
    juce::Rectangle<int> noteBounds (const PianoRollNote& note) const noexcept;
    Hit hitTestNote (juce::Point<float> p) const noexcept;
    int noteIndexAt (int pitch, double beat) const noexcept;
    std::vector<int> notesInRect (juce::Rectangle<float> r) const;
    int scrollX() const noexcept;
    // A key of the strip: white keys are the strip's width, black keys 36 px.
    juce::Rectangle<int> keyBounds (int pitch) const noexcept;
    // These three geometry queries are only called by tests, which place gestures with them.
    // Centre of a pitch's row at a beat.
    juce::Point<int> notePoint (int pitch, double beat) const noexcept;
    // Body (0), left (1) or right (2) handle of the note at the pitch and beat; empty for none.
    juce::Rectangle<int> noteHandleBounds (int pitch, double beat, int part) const noexcept;
    // Where a new note of that length would be drawn.
    juce::Rectangle<int> newNoteBounds (int pitch, double beat, double length) const noexcept;
    // The tool bodies of "Add Note" and "Slice notes": they leave the label and
    // change notes and selection; the caller reports.
    void addNotesAt (int basePitch, const std::vector<int>& intervals, double start, double length);
    void sliceNotes (const std::vector<double>& cuts);
    // One cut beat per note along the knife line (-1 for none).
    std::vector<double> computeKnifeCuts() const;

    // Gesture state shown by the painter.
    juce::Rectangle<float> getRubberBand() const noexcept { return bandRect; }
    std::pair<juce::Point<float>, juce::Point<float>> getKnifeLine() const noexcept { return {knifeFrom, knifeTo}; }
    bool isKnifeActive() const noexcept { return dragMode == knifeDrag; }
    int getHoveredNote() const noexcept { return hoveredNote; }
    void cancelGesture();

    std::function<void (const std::set<int>& selectedNotes)> onSelectionChanged;
    std::function<void()> onSelectionChangeComplete;
    std::function<void()> onNotesChanged;
    std::function<void()> onLoopIterationChanged, onTimelineMappingChanged, onKeySegmentsChanged, onContentLengthChanged;
    std::function<void (juce::Colour)> onTrackColourChanged;
    std::function<void()> onNotesDragged;
    std::function<void (const juce::String& label)> onBeginUndoTransaction;
    std::function<void()> onEndUndoTransaction;
    std::function<void (int pitch, int velocity, bool on)> onPreviewNote;
    std::function<bool (juce::int64 contentId)> canEditContent;
    std::function<void (int tool)> onToolChanged;
    std::function<void()> onHorizontalZoomChanged, onVerticalZoomChanged;
    std::function<void (int index)> onHoveredNoteChanged;
    // A note was double-clicked; true means the owner handled it.
    std::function<bool (int index)> onNoteDoubleClicked;

    // Stretch grips beside a selection with a span: 1 left, 2 right.
    juce::Rectangle<int> stretchGripBounds (int grip) const;
    int hitTestStretchGrip (juce::Point<float> p) const;
    double getStretchRatio() const noexcept { return stretchRatio; }
    int getActiveGrip() const noexcept { return activeGrip; }
    // Starts and ends of the snapshot scaled about the anchor; a drag calls it again and again.
    void stretchSnapshotAbout (double anchor, double ratio);
    // The preferences read at every press (the defaults without a provider).
    PianoRollInteractionSettings interactionPrefs() const;
    bool barePressDraws() const;
    void updateMouseCursor (juce::Point<float> p);

    void mouseMove (const juce::MouseEvent& e) override;
    void mouseExit (const juce::MouseEvent& e) override;
    void mouseDown (const juce::MouseEvent& e) override;
    void mouseDrag (const juce::MouseEvent& e) override;
    void mouseUp (const juce::MouseEvent& e) override;
    // The framework reports a double-click at the second release; the roll
    // acts at the second press instead (see mouseDown), so a held press can drag.
    void mouseDoubleClick (const juce::MouseEvent&) override {}
    void modifierKeysChanged (const juce::ModifierKeys& modifiers) override;
    void paint (juce::Graphics& g) override;
    void parentSizeChanged() override { updateSize(); }
    // The viewport scrolled the roll: the first visible beat moved.
    void moved() override { updateHarmonyContext(); }

private:
    enum DragMode
    {
        noDrag,
        moveDrag,
        resizeDrag,
        bandDrag,
        eraseDrag,
        muteDrag,
        newNoteDrag,
        stretchDrag,
        knifeDrag
    };

    struct Snapshot
    {
        double start, end;
        int pitch;
    };

    void updateContentLength();
    void updateSize();
    bool loops() const noexcept;
    double minDragLength() const;
    void setHoveredNote (int index, bool notify = true);
    void registerPianoRollCommands();
    double shownOrigin() const noexcept; // the timeline beat of the shown repeat's start
    bool locked() const noexcept { return readOnly || interactionLocked || editingSuspended; }
    std::vector<int> validSelection() const;
    juce::var shiftSelection (double step, bool earlier, const char* label);
    bool beginEditTransaction (const juce::String& label);
    void removeSelectedNotes();
    void removeNoteAt (int index);
    void applyRubberBand (juce::Rectangle<float> rect);
    void selectOnly (std::set<int> indices);
    void takeSnapshotOfSelection (int pressed);
    void beginNoteMove (int index, const juce::MouseEvent& e);
    void beginNoteResize (int index, int edge, const juce::MouseEvent& e);
    void beginRubberBand (const juce::MouseEvent& e);
    void addNoteAt (juce::Point<float> p);
    void addNoteAndDragLength (juce::Point<float> p);
    void deleteNoteAt (int index);
    void applyMuteGestureTo (int index);
    void dragSelectedNotes (float dx, float dy);
    void applyKnifeCut();
    void commitGestureLabel();
    void updateKeyboardPreview (juce::Point<float> p);
    void paintSungPitch (juce::Graphics& g) const;
    // Per note, inside the note pass: top and rowH are the note's row.
    bool hasPhonemes (int noteIndex) const;
    void paintPhonemeMarks (juce::Graphics& g, int noteIndex, int x, int w, int top, int rowH) const;
    void paintPhonemeText (juce::Graphics& g, int noteIndex, int x, int w, int top, int rowH) const;
    void paintLyrics (juce::Graphics& g) const;
    bool beginPhonemeDrag (const juce::MouseEvent& e);
    void dragPhonemeBoundary (const juce::MouseEvent& e);
    void endPhonemeDrag();
    void stopKeyPreview();
    void preview (int pitch, int velocity, bool on);

    PianoRollNoteList notes;
    std::set<int> selected;
    std::vector<GhostClip> ghostClips;
    std::shared_ptr<const SungPitchTrack> sungPitch;
    double sungAudioLength = 0.0, sungStartBeat = 0.0, sungEndBeat = 0.0, sungAudioStart = 0.0, sungAudioEnd = 0.0;
    std::vector<ReferenceNote> sungReferenceNotes;
    std::vector<LyricCell> lyricCells;
    std::vector<PhonemeCell> phonemeCells;
    int draggedPhonemeNote = -1, draggedPhonemeBoundary = -1;
    float draggedPhonemePosition = 0.0f;
    ClipGeometry geometry;
    double loopStart = 0.0, loopEnd = 0.0;
    bool loopShown = false;
    int refreshCount = 0, paints = 0;

    int tool = multiTool;
    double zoomX = 1.0, zoomY = 1.0;
    MeterMap meters;
    std::int32_t barAtTimelineBeat (double beat) const;
    int projectScaleType = 0;
    double contentLength = 1.0;
    int loopIteration = 0;
    // The shown one starts at 0; the owner hides it (a negative beat) on its first feed.
    double playheadRaw = -1.0, playheadShown = 0.0;
    bool playedAtLastTick = false;
    Harmony::HarmonyContext context;
    double contextBeat = 0.0;
    std::array<bool, 128> activeKeys{};
    juce::Colour trackColour{0xff4488ff};
    bool readOnly = false, interactionLocked = false;
    int hoveredNote = -1;
    int hoveredKeyRow = -1; // the keyboard-strip row under the pointer
    void setHoveredKeyRow (int pitch);
    juce::String pendingUndoLabel;
    int chordStampType = 0, guideMode = 1;
    Harmony::Timeline harmony;
    std::vector<HarmonyScaleEvent> lastScaleEvents;
    std::vector<HarmonyChordEvent> lastChordEvents;
    std::vector<Harmony::HarmonySegment> guideSegments, keySegments;
    std::vector<Harmony::ChordLabel> chordLabels;
    bool ghostNotesShown = false;
    double playbackBandStart = 0.0, playbackBandEnd = -1.0;
    bool playbackBandShown = false;
    int pasteRepeatCount = 0;
    PianoRollEngineAccess engine;
    bool editingSuspended = false;
    QuantizeSettings quantizeSettings;
    CommandSet commands{false};
    // Note names follow the octave numbering preference; a change repaints.
    NoteNaming::ScopedSubscription namingSubscription{[this] { repaint(); }};

    // Gesture state, cleared when a gesture ends.
    int dragMode = noDrag;
    int anchorNote = -1, anchorEdge = 0, anchorPitch = 60;
    double anchorStart = 0.0, anchorEnd = 0.0;
    juce::Point<float> downPos;
    std::map<int, Snapshot> snapshot;
    juce::String gestureLabel;
    bool clickPending = false, dragMoved = false, clickDrawsPending = false, dragDrawsPending = false,
         ctrlDuplicate = false;
    juce::Rectangle<float> bandRect;
    int bandMode = 0;
    std::set<int> bandStartSelection;
    juce::Point<float> knifeFrom, knifeTo;
    bool muteTarget = true;
    int previewKey = -1;
    // Calls `stop` after the delay unless a newer preview moved `generation` on meanwhile.
    void stopPreviewAfter (int delayMs, int PianoRollComponent::*generation, void (PianoRollComponent::*stop)());
    // Each delayed stop carries the generation it belongs to; a newer preview makes it a no-op.
    std::vector<int> clickPreviewPitches;
    int clickPreviewGeneration = 0, dragPreviewPitch = -1, dragPreviewGeneration = 0, lastDragPreviewPitch = -1;
    bool eraseTransaction = false, muteTransaction = false, addTransaction = false;
    int justCreatedNote = -1, multiAnchor = -1;
    int activeGrip = 0;
    double stretchAnchor = 0.0, stretchGrabbed = 0.0, stretchRatio = 1.0;
    juce::Image stretchGripImage;
    bool stretchGripImageLoaded = false;
    void autoScrollForDrag (const juce::MouseEvent& e);
    void press (const juce::MouseEvent& e);
    void doubleClickAt (const juce::MouseEvent& e);
    void beginStretch (int grip, const juce::MouseEvent& e);
    void dragStretch (const juce::MouseEvent& e, bool moved);
    void paintStretchGrips (juce::Graphics& g, int clipLeft, int clipRight);
};
} // namespace Virodad
