#pragma once

// The lane under the piano roll's notes: one bar per note for velocity or pan
// that the user paints, or one of the clip's controller lanes edited with the
// automation lane editor. It changes the bound note list in place and reports
// through its hooks; it never dispatches. Message thread.

#include "editors/PianoRollNotes.h"
#include "widgets/AutomationLaneEditor.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <set>

namespace Virodad
{
class PianoRollComponent;

class VelocityEditorComponent : public juce::Component
{
public:
    enum Mode
    {
        velocityMode = 0,
        panMode = 1,
        aftertouchMode = 2,
        modWheelMode = 3,
        pitchBendMode = 4,
        controllerMode = 5
    };

    static constexpr int originX = 60;

    VelocityEditorComponent();

    void setNoteSurface (PianoRollComponent* surface) noexcept { roll = surface; }
    void setNotes (PianoRollNoteList* list, const double* length, std::function<void()> changed);
    void setClipLength (double beats);
    double getClipLength() const noexcept { return clipLength; }
    void setSelection (std::set<int> indices);
    void setHoveredNote (int index);
    int getHoveredNote() const noexcept { return hovered; }
    void setFallbackZoom (double zoom);
    void updateWidth();
    void setMode (int mode);
    int getMode() const noexcept { return mode; }
    void setControllerTargetId (const juce::String& id);
    juce::String currentTargetId() const;
    void setLaneColour (juce::Colour colour);
    void bumpChangeCounter() noexcept { ++changeCounter; }
    int getChangeCounter() const noexcept { return changeCounter; }
    void setAutomationPointHandlers (std::function<void (const juce::String&, double, float)> add,
                                     std::function<void (const juce::String&, int, double, float)> move,
                                     std::function<void (const juce::String&, double, int)> remove);

    double pixelsPerBeat() const;
    int barWidth() const;
    bool getVelocityHandleBounds (int index, juce::Rectangle<int>& out) const;
    float velocityToY (int velocity) const;
    // The note's bar as painted (at least a pixel high); empty for an index outside the list.
    juce::Rectangle<int> barBounds (int index) const;
    AutomationLaneEditor::LaneArea makeLaneArea() const;
    AutomationLaneEditor::Callbacks makeAutomationCallbacks();
    const AutomationLane* currentLane() const;
    void showContextMenu();
    bool isControllerMode() const noexcept { return mode >= aftertouchMode; }

    std::function<void()> onNotesChanged;
    // A drag's first change names the edit; its release ends it, so the drag is one step.
    std::function<void (const juce::String& label)> onEditLabel;
    std::function<void()> onEditFinished;
    std::function<const AutomationLane*(const juce::String& id)> getAutomationLane;
    std::function<void (const juce::String& id, double beat, float value)> onAddAutomationPoint;
    std::function<void (const juce::String& id, int index, double beat, float value)> onMoveAutomationPoint;
    std::function<void (const juce::String& id, double beat, int index)> onRemoveAutomationPoint;
    std::function<void (const juce::String& id, int segment, float curve)> onSetAutomationCurve;
    std::function<void (const juce::String& id, int segment, int shape)> onSetAutomationShape;
    std::function<juce::String (const juce::String& id, float value)> formatAutomationValue;
    std::function<std::optional<float> (const juce::String& id, const juce::String& text)> parseAutomationValue;
    std::function<void()> onAutomationGestureStart;
    std::function<void()> onAutomationGestureEnd;
    std::function<void (const juce::String& id, int index, double beat)> onAutomationPointMoveFinished;
    std::function<void (const juce::String& id)> onDeleteAutomation;
    std::function<void (const juce::String& id)> onSimplifyAutomation;
    std::function<void (const juce::String& id, double gridBeats)> onQuantizeAutomation;
    std::function<void (const juce::String& id)> onCopyAutomation;
    std::function<void (const juce::String& id)> onPasteAutomation;
    std::function<bool()> canPasteAutomation;
    std::function<double()> getGridStep;

    void paint (juce::Graphics&) override;
    void mouseDown (const juce::MouseEvent&) override;
    void mouseDrag (const juce::MouseEvent&) override;
    void mouseUp (const juce::MouseEvent&) override;
    void mouseMove (const juce::MouseEvent&) override;
    void mouseExit (const juce::MouseEvent&) override;

    // The menu's results, also reached by tests.
    void handleMenuResult (int result);

private:
    // Held inside int: a clip can be longer than any pixel range.
    int xForBeat (double beat) const { return (int) juce::jlimit (-2.0e9, 2.0e9, originX + beat * pixelsPerBeat()); }
    int noteAtX (int x) const;
    void applyValueAt (juce::Point<float> p);
    void paintGrid (juce::Graphics& g);
    void paintNoteBars (juce::Graphics& g);
    double gridStep() const { return getGridStep ? getGridStep() : 0.0; }
    bool locked() const;

    PianoRollComponent* roll = nullptr;
    PianoRollNoteList* notes = nullptr;
    double clipLength = 1.0;
    std::set<int> selection;
    double fallbackZoom = 1.0;
    int mode = velocityMode;
    int hovered = -1;
    bool firstChange = false, changedInGesture = false;
    AutomationLaneEditor laneEditor;
    juce::String controllerTarget;
    juce::Colour laneColour{0xff4488ff};
    int changeCounter = 0;
    int notesVersion = 0;
    mutable int cachedBarWidth = 4, cachedBarVersion = -1;
    mutable double cachedBarZoom = -1.0;
};
} // namespace Virodad
