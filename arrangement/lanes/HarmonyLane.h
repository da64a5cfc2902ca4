#pragma once

// The ruler lane of the project's harmony: a chord row (top 20 pixels) of
// chips from each chord's start to its end, and a scale row of markers at
// each scale change. The lane edits its own copies of both lists and reports
// every edit as the whole normalised list (onChordEventsChanged,
// onScaleEventsChanged); the store's state comes back through
// setHarmonyEvents, which does nothing when nothing differs. Message thread.

#include "Common/MusicalTime.h"
#include "arrangement/lanes/HarmonyLaneNaming.h"
#include "editors/pianoroll/harmony/HarmonyChips.h"
#include "editors/pianoroll/harmony/HarmonyTimeline.h"

#include "Common/gestures/GestureAnchors.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <vector>

class HarmonyLane : public juce::Component, public juce::TooltipClient
{
public:
    static constexpr int chordRowHeight = 20;

    HarmonyLane();

    Virodad::HarmonyLaneNaming naming;
    std::function<void (const std::vector<Virodad::HarmonyChordEvent>&)> onChordEventsChanged;
    std::function<void (const std::vector<Virodad::HarmonyScaleEvent>&)> onScaleEventsChanged;
    std::function<void()> onHideRequested;

    void setHarmonyEvents (const std::vector<Virodad::HarmonyScaleEvent>& scales,
                           const std::vector<Virodad::HarmonyChordEvent>& chords);
    void setProjectScale (int root, int scaleTypeIndex);
    void setPixelsPerBeat (double ppb);
    void setPlayheadBeat (double beat);
    void setSnapBeats (double beats) { snapBeats = beats > 0.0 ? beats : 0.0; }
    void setMeterMap (const Virodad::MeterMap& map) { meterMap = map; }

    const std::vector<Virodad::HarmonyChordEvent>& getChords() const noexcept { return chords; }
    const std::vector<Virodad::HarmonyScaleEvent>& getScaleChanges() const noexcept { return scales; }
    const std::vector<juce::int64>& getSelection() const noexcept { return selection; }
    juce::int64 getAnchor() const noexcept { return anchor; }
    int getSelectedScaleChange() const noexcept { return selectedScale; }
    int getRepaintRequestCount() const noexcept { return repaintRequests; }

    juce::Rectangle<int> chordBlockBounds (const Virodad::HarmonyChordEvent& chord) const;
    int chordIndexAtPoint (juce::Point<int> p) const;
    int chordGrabZone (juce::Point<int> p, int chordIndex) const; // 0 none, 1 body, 2 left edge, 3 right edge
    juce::Rectangle<int> scaleChangeBounds (int index) const;
    int scaleChangeIndexAtPoint (juce::Point<int> p) const;
    // Where a scripted gesture presses: the lane or one of its rows, a free
    // spot, the chord (or its start or end) or the scale change at a beat;
    // false when there is none (lane coordinates).
    bool findGestureTarget (const Virodad::LanesGesture::Anchor& target, juce::Rectangle<float>& area,
                            float& anchorX) const;
    double snapBeat (double beat) const;
    Virodad::HarmonyScaleEvent scaleAt (double beat) const;
    double newChordLength (double beat) const;

    // Edit operations of the menus and popups.
    void applyChordEdit (juce::int64 id, const Virodad::HarmonyChordEvent& edited);
    void applyScaleEdit (double beat, const Virodad::HarmonyScaleEvent& edited);
    void pasteChordsAt (double beat);
    // The chords go to the lane's clipboard, their beats relative to the earliest.
    void copyChordsForClipboard (const std::vector<int>& indices);
    void duplicateChords (const std::vector<int>& indices);
    void deleteChords (std::vector<int> indices);
    void deleteChordById (juce::int64 id);
    void clearAllChords();
    void deleteScaleChangeAt (double beat);
    void splitChordAt (juce::int64 id, double beat);
    // Drags the chord out of the lane as a "harmony_chord_clip" (a MIDI clip
    // of its voicing); only under a drag container with no drag running.
    bool startChordClipDrag (int index);
    static juce::var chordClipDescription (const Virodad::HarmonyChordEvent& chord);
    std::vector<int> chordTargetIndices (int index) const;
    std::vector<int> selectedChordIndices() const;
    void selectOnlyChord (juce::int64 id); // 0 clears the selection
    void clearChordSelection();

    // What a chord-row menu was opened on; its answer is handled against it.
    struct ChordMenuContext
    {
        juce::int64 clickedId = 0; // 0: no chord clicked
        double clickBeat = 0.0;
        std::vector<juce::int64> targetIds;
    };
    // The chord-row menu for the chord at index (or -1) and a press at position.
    juce::PopupMenu buildChordMenu (int index, juce::Point<int> position, ChordMenuContext& context) const;
    // Chord-row menu choices: 1 add, 2 paste, 3 hide, 4 edit, 5 duplicate, 6 copy, 7 split, 8 delete, 9 clear.
    void handleChordMenuResult (int itemId, const ChordMenuContext& context);
    // Scale-row menu choices: 1 add, 2 hide, 3 edit, 4 delete.
    void handleScaleMenuResult (int itemId, double scaleBeat, double clickBeat);

    // A seam for tests: when set, what a double-click or a menu would open goes
    // here instead of a popup; the lane applies only on the editor's answer.
    std::function<void (juce::int64 id, const Virodad::HarmonyChordEvent&)> onOpenChordEditor;
    std::function<void (double beat, const Virodad::HarmonyScaleEvent&)> onOpenScaleEditor;

    void paint (juce::Graphics&) override;
    void mouseMove (const juce::MouseEvent&) override;
    void mouseExit (const juce::MouseEvent&) override;
    void mouseDown (const juce::MouseEvent&) override;
    void mouseDrag (const juce::MouseEvent&) override;
    void mouseUp (const juce::MouseEvent&) override;
    void mouseDoubleClick (const juce::MouseEvent&) override;
    juce::String getTooltip() override;

private:
    using ChipLabel = Virodad::Harmony::ChipLabel; // text: the symbol, detail: the numeral

    void commitChords();
    void commitScaleChanges();
    void rebuildLabelCache();
    void resetGesture();
    void setChordSelection (std::vector<juce::int64> ids, juce::int64 preferredAnchor);
    bool isSelected (juce::int64 id) const;
    int indexOfId (juce::int64 id) const;
    juce::int64 nextId(); // the first fresh id, from the process-wide chord id counter
    double minimumChordStep() const { return snapBeats > 0.0 ? snapBeats : 0.25; }
    void addChordAt (double beat);
    void addScaleChangeAt (double beat);
    void openChordEditor (juce::int64 id, const Virodad::HarmonyChordEvent& chord);
    void openScaleEditor (double beat, const Virodad::HarmonyScaleEvent& scale);
    void showChordMenu (int index, juce::Point<int> position);
    void showScaleMenu (int index, juce::Point<int> position);
    Virodad::Harmony::ChipStyle makeChipStyle() const;
    Virodad::Harmony::ChipLabel measureChordChip (const Virodad::HarmonyChordEvent& chord) const;
    void paintChordRow (juce::Graphics& g);
    void paintScaleRow (juce::Graphics& g);
    void paintChordBlock (juce::Graphics& g, const Virodad::HarmonyChordEvent& chord, const ChipLabel& label,
                          bool preview);
    void previewMove (double beat);
    // Gesture rules: the ids from one index to another inclusive, in list
    // order; the shift a moved group may take without crossing the chords
    // that stay or beat 0; where a single copy lands near beat m; and the
    // limits of a dragged start or end against the neighbours.
    std::vector<juce::int64> chordIdsBetween (int fromIndex, int toIndex) const;
    double clampGroupMoveDelta (double wantedShift) const;
    double placeSingleChordCopy (const Virodad::HarmonyChordEvent& chord, double m) const;
    double clampChordStart (double beat) const;
    double clampChordEnd (double beat) const;
    void placeCopies (const std::vector<Virodad::HarmonyChordEvent>& copies);

    std::vector<Virodad::HarmonyChordEvent> chords;
    std::vector<Virodad::HarmonyScaleEvent> scales;
    // The scale changes as the harmony look-ups take them, renewed with the labels.
    Virodad::Harmony::Timeline scaleTimeline;
    std::vector<ChipLabel> chordLabels;
    std::vector<std::pair<juce::String, int>> scaleLabels;
    int projectRoot = 0, projectScaleType = 0;
    double pixelsPerBeat = 20.0, playheadBeat = -1.0, snapBeats = 1.0;
    Virodad::MeterMap meterMap;
    juce::Font hintFont{10.0f}, labelFont{11.0f};
    std::vector<juce::int64> selection;
    juce::int64 anchor = 0;
    int selectedScale = -1;
    std::vector<Virodad::HarmonyChordEvent> clipboard;

    // Gesture state.
    bool pressed = false, dragging = false, copying = false;
    int kind = 0, grabZone = 0, grabbedIndex = -1;
    float pressX = 0.0f;
    double grabOffset = 0.0;
    std::vector<int> draggedIndices;
    std::vector<Virodad::HarmonyChordEvent> previews;
    // While copies are dragged: the chords as the copies will cut them, with
    // their labels (drawn in place of the list).
    std::vector<Virodad::HarmonyChordEvent> underlay;
    std::vector<ChipLabel> underlayLabels;
    double previewStart = 0.0, scaleDragBeat = 0.0;
    int pendingClick = 0;
    juce::int64 pendingId = 0;
    int hoveredChord = -1, hoveredScale = -1;
    int repaintRequests = 0;
};
