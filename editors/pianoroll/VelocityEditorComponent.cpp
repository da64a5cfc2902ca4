/*
 * Shows and edits the lane of per-note values or automation under the piano roll. In the velocity
 * and pan modes a mouse position is turned into a value and written straight into the shared note
 * list, with callbacks announcing the edit; in the controller modes mouse and paint calls go to
 * laneEditor, which reports changes through callbacks bound to the current target id. Horizontal
 * positions follow the roll's zoom, or a fallback zoom while no roll is set. A note gesture runs
 * mouseDown(), mouseDrag(), mouseUp(), and the flags carried between them make the edit label and
 * the finish callback fire at most once.
 */
#include "editors/pianoroll/VelocityEditorComponent.h"

#include "editors/PianoRollComponent.h"
#include "editors/pianoroll/HiddenVelocityBars.h"
#include "theme/ThemePalette.h"

#include <algorithm>
#include <cmath>

namespace Virodad
{
namespace
{
// Indexed by mode minus aftertouchMode in currentTargetId(), so the order must match that of the
// mode constants.
const char* const targetIds[] = {"instrument:midi:aftertouch", "instrument:midi:modwheel", "instrument:midi:pitch"};
} // namespace

VelocityEditorComponent::VelocityEditorComponent()
{
    laneEditor.multiSelectEnabled = false;
    laneEditor.curveHandlesEnabled = true;
    laneEditor.rightClickDeletesPoint = true;
    laneEditor.sCurveOffered = true;
}

// The list is kept by pointer and edited in place, so it must outlive its use here. The length is
// read once, with 1 beat for null, and later changes have to come through setClipLength(). Raising
// notesVersion makes barWidth() measure the note gaps again.
void VelocityEditorComponent::setNotes (PianoRollNoteList* list, const double* length, std::function<void()> changed)
{
    notes = list;
    clipLength = length != nullptr ? *length : 1.0;
    onNotesChanged = std::move (changed);
    ++notesVersion;
}

void VelocityEditorComponent::setClipLength (double beats)
{
    clipLength = beats;
    ++notesVersion;
    updateWidth();
    repaint();
}

void VelocityEditorComponent::setSelection (std::set<int> indices)
{
    selection = std::move (indices);
    repaint();
}

// Unlike mouseMove(), this does not report the hover to the roll.
void VelocityEditorComponent::setHoveredNote (int index)
{
    if (std::exchange (hovered, index) != index)
        repaint();
}

void VelocityEditorComponent::setFallbackZoom (double zoom)
{
    fallbackZoom = zoom;
    updateWidth();
    repaint();
}

void VelocityEditorComponent::updateWidth()
{
    auto* parent = getParentComponent();
    auto base = parent != nullptr ? std::max (parent->getWidth(), 800) : 800;
    // Bounded so that no clip length overflows the width.
    const auto contentWidth = juce::jlimit (0.0, (double)(1 << 30), pixelsPerBeat() * clipLength);
    // The width covers the parent, or 800 pixels if that is more, so a short clip still fills the
    // view.
    setSize (std::max (base, originX + (int)contentWidth), getHeight());
}

void VelocityEditorComponent::setMode (int newMode)
{
    newMode = juce::jlimit (0, 5, newMode);
    if (std::exchange (mode, newMode) == newMode)
        return;
    // Drops any lane interaction and the hovered note, since neither carries over to the new
    // mode's content.
    laneEditor.resetAll();
    hovered = -1;
    repaint();
}

void VelocityEditorComponent::setControllerTargetId (const juce::String& id)
{
    controllerTarget = id;
    if (mode == controllerMode)
        repaint();
}

// Gives an empty string in the velocity and pan modes, which have no automation target.
juce::String VelocityEditorComponent::currentTargetId() const
{
    if (mode >= aftertouchMode && mode <= pitchBendMode)
        return targetIds[mode - aftertouchMode];
    return mode == controllerMode ? controllerTarget : juce::String();
}

void VelocityEditorComponent::setLaneColour (juce::Colour colour)
{
    if (colour == laneColour)
        return;
    laneColour = colour;
    repaint();
}

void VelocityEditorComponent::setAutomationPointHandlers (
    std::function<void (const juce::String&, double, float)> add,
    std::function<void (const juce::String&, int, double, float)> move,
    std::function<void (const juce::String&, double, int)> remove)
{
    onAddAutomationPoint = std::move (add);
    onMoveAutomationPoint = std::move (move);
    onRemoveAutomationPoint = std::move (remove);
}

double VelocityEditorComponent::pixelsPerBeat() const
{
    return PianoRollComponent::pixelsPerBeatAtZoom1 * (roll != nullptr ? roll->getHorizontalZoom() : fallbackZoom);
}

// Fits the bars to the smallest gap between different note starts, less 2 pixels, within 4 to 12.
// A gap of 0.25 beats at 40 pixels per beat is 10 pixels and gives 8. The result is cached because
// painting and hit tests ask for it often, and it is measured again only when notesVersion or the
// zoom changes.
int VelocityEditorComponent::barWidth() const
{
    const auto ppb = pixelsPerBeat();
    if (cachedBarVersion == notesVersion && std::abs (cachedBarZoom - ppb) <= 1e-9)
        return cachedBarWidth;
    std::vector<double> starts;
    if (notes != nullptr)
        for (const auto& n : *notes)
            starts.push_back (n.start);
    std::sort (starts.begin(), starts.end());
    double smallest = 0.0;
    for (size_t i = 1; i < starts.size(); ++i)
    {
        auto d = starts[i] - starts[i - 1];
        // Notes of a chord start together, and their zero gaps must not count as the smallest.
        if (d > 0.0 && (smallest == 0.0 || d < smallest))
            smallest = d;
    }
    cachedBarWidth = smallest > 0.0 ? juce::jlimit (4, 12, (int)std::floor (smallest * ppb) - 2) : 4;
    cachedBarVersion = notesVersion;
    cachedBarZoom = ppb;
    return cachedBarWidth;
}

bool VelocityEditorComponent::getVelocityHandleBounds (int index, juce::Rectangle<int>& out) const
{
    if (notes == nullptr || index < 0 || index >= (int)notes->size())
        return false;
    const auto& n = (*notes)[(size_t)index];
    // Two pixels right of the note start is the middle of a bar of the minimum width, 4.
    auto centre = juce::Point<int> (xForBeat (n.start) + 2, (int)velocityToY (n.velocity));
    out = juce::Rectangle<int> (10, 10).withCentre (centre);
    return true;
}

juce::Rectangle<int> VelocityEditorComponent::barBounds (int index) const
{
    if (notes == nullptr || index < 0 || index >= (int)notes->size())
        return {};
    const auto& n = (*notes)[(size_t)index];
    const auto f =
        mode == panMode ? juce::jlimit (0.0, 1.0, (n.pan + 1.0) / 2.0) : juce::jlimit (0.0, 1.0, n.velocity / 127.0);
    const int h = getHeight();
    // At height 102, velocity 64 gives 50 pixels. A value of zero still gets one pixel, so the
    // rectangle is never empty for a valid index.
    const int barHeight = std::max (h < 3 ? 0 : (int)((h - 2) * f), 1);
    return {xForBeat (n.start), h - barHeight, barWidth() + 1, barHeight};
}

// Leaves 2 pixels free at the top: at height 102, velocity 127 lies at y = 2 and velocity 1 at
// about 101.2. applyValueAt() does the reverse, so both must use the same margin.
float VelocityEditorComponent::velocityToY (int velocity) const
{
    return (1.0f - (float)juce::jlimit (1, 127, velocity) / 127.0f) * (float)std::max (getHeight() - 2, 1) + 2.0f;
}

AutomationLaneEditor::LaneArea VelocityEditorComponent::makeLaneArea() const
{
    AutomationLaneEditor::LaneArea area;
    area.pixelsPerBeat = pixelsPerBeat();
    area.right = getWidth();
    area.top = 0;
    area.height = getHeight();
    area.originX = originX;
    area.colour = laneColour;
    area.baselineValue = 0.0f;
    area.contentEndX = -1.0f;
    area.laneKey = 0;
    return area;
}

// The target id is copied into the lambdas, so a set of callbacks keeps reporting to the target it
// was made for. The mouse handlers build a new set for each event and so pick up a changed target.
AutomationLaneEditor::Callbacks VelocityEditorComponent::makeAutomationCallbacks()
{
    AutomationLaneEditor::Callbacks c;
    const auto id = currentTargetId();
    c.onAddPoint = [this, id] (double beat, float value)
    {
        if (onAddAutomationPoint)
            onAddAutomationPoint (id, beat, value);
    };
    c.onMovePoint = [this, id] (int index, double beat, float value)
    {
        if (onMoveAutomationPoint)
            onMoveAutomationPoint (id, index, beat, value);
    };
    c.onRemovePoint = [this, id] (double beat, int index)
    {
        if (onRemoveAutomationPoint)
            onRemoveAutomationPoint (id, beat, index);
    };
    c.onPointMoveFinished = [this, id] (int index, double beat)
    {
        if (onAutomationPointMoveFinished)
            onAutomationPointMoveFinished (id, index, beat);
    };
    c.onSetSegmentCurve = [this, id] (int segment, float curve)
    {
        if (onSetAutomationCurve)
            onSetAutomationCurve (id, segment, curve);
    };
    c.onSetSegmentShape = [this, id] (int segment, int shape)
    {
        if (onSetAutomationShape)
            onSetAutomationShape (id, segment, shape);
    };
    c.onLaneMenu = [this] (juce::Point<float>, int) { showContextMenu(); };
    // Looked up on each call rather than captured, so no lane pointer is held between calls.
    c.getLane = [this] { return currentLane(); };
    auto start = [this]
    {
        if (onAutomationGestureStart)
            onAutomationGestureStart();
    };
    auto end = [this]
    {
        if (onAutomationGestureEnd)
            onAutomationGestureEnd();
    };
    // Gestures and batches share one pair of handlers, so the owner cannot tell them apart.
    c.onGestureStart = start;
    c.onBeginBatch = start;
    c.onGestureEnd = end;
    c.onEndBatch = end;
    // Set only when a handler exists, because the lambda calls it without a check and calling an
    // empty std::function throws.
    if (formatAutomationValue)
        c.formatValue = [this, id] (float v) { return formatAutomationValue (id, v); };
    if (parseAutomationValue)
        c.parseValue = [this, id] (const juce::String& text) { return parseAutomationValue (id, text); };
    return c;
}

// Null in the note modes and while no lane provider is set, so callers must expect null.
const AutomationLane* VelocityEditorComponent::currentLane() const
{
    if (!isControllerMode() || !getAutomationLane)
        return nullptr;
    return getAutomationLane (currentTargetId());
}

bool VelocityEditorComponent::locked() const
{
    return roll != nullptr && (roll->isReadOnly() || roll->isInteractionLocked());
}

// Both edges count as hits. Where bars overlap, as in a chord, the note that comes first in the
// list wins.
int VelocityEditorComponent::noteAtX (int x) const
{
    if (notes == nullptr)
        return -1;
    const auto width = barWidth();
    for (int i = 0; i < (int)notes->size(); ++i)
    {
        auto left = xForBeat ((*notes)[(size_t)i].start);
        if (x >= left && x <= left + width)
            return i;
    }
    return -1;
}

// Writes the value at p's height into each note whose bar spans p's x, so a chord changes as a
// whole. It does nothing while the roll is locked, or without a change callback to report the edit
// to.
void VelocityEditorComponent::applyValueAt (juce::Point<float> p)
{
    if (notes == nullptr || notes->empty() || !onNotesChanged || clipLength < 0.01 || locked() || p.x < originX)
        return;
    // At height 102, y = 52 gives 0.5, which is velocity 64 or centred pan.
    const auto f = juce::jlimit (0.0f, 1.0f, 1.0f - (p.y - 2.0f) / (float)std::max (getHeight() - 2, 1));
    const auto width = barWidth();
    bool any = false;
    for (auto& n : *notes)
    {
        auto left = xForBeat (n.start);
        if (p.x < left || p.x > left + width)
            continue;
        if (mode == panMode)
            n.pan = (float)juce::jlimit (-1.0, 1.0, 2.0 * f - 1.0);
        else
            n.velocity = juce::jlimit (1, 127, juce::roundToInt (f * 127.0f));
        any = true;
    }
    if (!any)
        return;
    // True only until the first change after mouseDown(), so a drag over many notes sends one
    // label, ahead of its first onNotesChanged().
    if (std::exchange (firstChange, false))
    {
        changedInGesture = true;
        if (onEditLabel)
            onEditLabel (mode == panMode ? "Edit Pan" : "Edit Velocity");
    }
    onNotesChanged();
    repaint();
}

void VelocityEditorComponent::mouseDown (const juce::MouseEvent& e)
{
    if (isControllerMode())
    {
        if (e.position.x < originX)
            return;
        auto callbacks = makeAutomationCallbacks();
        laneEditor.mouseDown (e, makeLaneArea(), currentLane(), gridStep(), callbacks, this);
        repaint();
        return;
    }
    if (e.mods.isPopupMenu())
    {
        showContextMenu();
        return;
    }
    // Armed here and used up in applyValueAt(), so a press that hits no bar leaves it set for the
    // drag that follows.
    firstChange = true;
    applyValueAt (e.position);
}

void VelocityEditorComponent::mouseDrag (const juce::MouseEvent& e)
{
    if (isControllerMode())
    {
        auto callbacks = makeAutomationCallbacks();
        laneEditor.mouseDrag (e, makeLaneArea(), currentLane(), gridStep(), callbacks);
        repaint();
        return;
    }
    if (!e.mods.isPopupMenu())
        applyValueAt (e.position);
}

void VelocityEditorComponent::mouseUp (const juce::MouseEvent&)
{
    if (isControllerMode())
    {
        auto callbacks = makeAutomationCallbacks();
        laneEditor.mouseUp (callbacks, currentLane());
        repaint();
        return;
    }
    firstChange = false;
    // A click or drag that changed no note finishes silently.
    if (std::exchange (changedInGesture, false) && onEditFinished)
        onEditFinished();
}

void VelocityEditorComponent::mouseMove (const juce::MouseEvent& e)
{
    if (isControllerMode())
    {
        if (laneEditor.mouseMove (e.position, makeLaneArea(), currentLane(), gridStep(), this))
            repaint();
        return;
    }
    if (notes == nullptr || notes->empty() || clipLength < 0.01)
        return;
    auto index = noteAtX ((int)e.position.x);
    // The roll is told only when the hovered note changes, not on each mouse move.
    if (index != hovered)
    {
        hovered = index;
        repaint();
        if (roll != nullptr)
            roll->showHoveredNote (index);
    }
}

void VelocityEditorComponent::mouseExit (const juce::MouseEvent&)
{
    if (isControllerMode())
    {
        if (laneEditor.resetInteraction())
            repaint();
        return;
    }
    if (hovered != -1)
    {
        hovered = -1;
        repaint();
        if (roll != nullptr)
            roll->showHoveredNote (-1);
    }
}

void VelocityEditorComponent::showContextMenu()
{
    juce::PopupMenu menu;
    if (mode == velocityMode)
        menu.addItem (1, "Reset velocity to default (100)");
    else if (mode == panMode)
        menu.addItem (2, "Reset pan to center");
    else
    {
        auto* lane = currentLane();
        const bool hasPoints = lane != nullptr && !lane->points.empty();
        // Greyed out without points or without a grid step to quantize to.
        menu.addItem (5, "Quantize", hasPoints && gridStep() > 0.0);
        menu.addItem (4, "Simplify", lane != nullptr && lane->points.size() > 2);
        menu.addItem (3, "Delete automation", hasPoints);
        menu.addSeparator();
        menu.addItem (6, "Copy automation", hasPoints);
        menu.addItem (7, "Paste automation", canPasteAutomation && canPasteAutomation());
    }
    // The menu returns at once and its result comes later, when this component may already be
    // deleted.
    juce::Component::SafePointer<VelocityEditorComponent> safe (this);
    menu.showMenuAsync (juce::PopupMenu::Options(),
                        [safe] (int result)
                        {
                            if (safe != nullptr)
                                safe->handleMenuResult (result);
                        });
}

// The numbers are the item ids from showContextMenu(); a dismissed menu gives 0 and falls through
// to the default. The target and the lock are read now, not when the menu was opened.
void VelocityEditorComponent::handleMenuResult (int result)
{
    const auto id = currentTargetId();
    auto resetNotes = [this] (auto&& change, const char* label)
    {
        if (notes == nullptr || locked())
            return;
        bool any = false;
        for (auto& n : *notes)
            any = change (n) || any;
        if (!any)
            return;
        if (onEditLabel)
            onEditLabel (label);
        if (onNotesChanged)
            onNotesChanged();
        repaint();
    };
    switch (result)
    {
    case 1:
        // Sets the velocity and reports whether it differed, so a clip already at 100 throughout
        // produces no edit.
        resetNotes ([] (PianoRollNote& n) { return std::exchange (n.velocity, 100) != 100; }, "Reset velocity");
        break;
    case 2:
        resetNotes (
            [] (PianoRollNote& n)
            {
                if (std::abs (n.pan) <= 0.000001)
                    return false;
                n.pan = 0.0f;
                return true;
            },
            "Reset pan");
        break;
    case 3:
        if (onDeleteAutomation)
            onDeleteAutomation (id);
        break;
    case 4:
        if (onSimplifyAutomation)
            onSimplifyAutomation (id);
        break;
    case 5:
        if (onQuantizeAutomation)
            onQuantizeAutomation (id, gridStep());
        break;
    case 6:
        if (onCopyAutomation)
            onCopyAutomation (id);
        break;
    case 7:
        if (onPasteAutomation)
            onPasteAutomation (id);
        repaint();
        break;
    default:
        break;
    }
}

void VelocityEditorComponent::paintGrid (juce::Graphics& g)
{
    const auto& tracks = ThemePalette::instance().app.tracks;
    const auto ppb = pixelsPerBeat();
    // A bar shorter than a beat (1/8, 2/16) is shaded as a whole beat.
    const double m = std::max (1.0, roll != nullptr ? roll->getBarLengthBeats() : 4.0);
    const double o = roll != nullptr ? roll->barPhaseOffset() : 0.0;
    if (!(ppb > 0.0) || !(m > 0.0))
        return;
    // Only the bars and lines in view are visited, whatever the clip's length.
    const auto clip = g.getClipBounds();
    const double visibleStart = std::max (0.0, (clip.getX() - originX) / ppb);
    const double visibleEnd = std::min (clipLength, (clip.getRight() - originX) / ppb);
    if (!(visibleEnd >= visibleStart))
        return;
    g.setColour (tracks.editorGridBgAlt);
    // Shades odd-numbered bars, counted from the phase offset. With 4-beat bars and an offset of
    // 1, bar -1 runs from -3 to 1 and is shaded from 0 to 1. The abs() is needed because fmod() of
    // a negative number is negative.
    for (auto k = std::floor ((visibleStart - o) / m); k * m + o < visibleEnd; k += 1.0)
    {
        const auto start = k * m + o;
        if (std::fmod (std::abs (k), 2.0) == 1.0)
            g.fillRect (juce::Rectangle<int>::leftTopRightBottom (
                xForBeat (std::max (start, 0.0)), 0, xForBeat (std::min (start + m, clipLength)), getHeight()));
    }

    // Lines closer than 6 pixels are thinned out, going from grid step to beat to bar to groups of
    // bars. With 4-beat bars at 0.5 pixels per beat a bar is 2 pixels wide, so the step becomes
    // three bars, 12 beats or 6 pixels.
    double step = gridStep() > 0.0 ? gridStep() : 1.0;
    if (step * ppb < 6.0)
        step = 1.0;
    if (step * ppb < 6.0)
        step = m;
    if (step * ppb < 6.0)
        step = m * std::ceil (6.0 / std::max (m * ppb, 1.0));

    // The offset modulo the step, kept from going negative: an offset of -1 with step 4 gives 3. A
    // result that rounding leaves at a full step is the same as 0.
    auto first = o - std::floor (o / step) * step;
    if (std::abs (first - step) <= 1e-9)
        first = 0.0;
    // Jumps to the first line at or after the left edge: with step 1 and the view starting at
    // 10.3, that is 11. The 1e-9 keeps a line lying exactly on the edge.
    const auto firstInView = first + std::max (0.0, std::ceil ((visibleStart - first) / step - 1e-9)) * step;
    for (auto i = 0.0;; i += 1.0)
    {
        // Multiplied from the start rather than summed, so rounding errors do not build up along a
        // long clip.
        const auto beat = firstInView + i * step;
        if (beat > clipLength + 0.01)
            break;
        const int x = xForBeat (beat);
        if (x > std::min (getWidth(), clip.getRight()))
            break;
        auto rel = beat - o;
        float brighten = 0.05f;
        if (std::abs (rel - std::round (rel)) < 0.01)
        {
            const double inBar = std::fmod (rel, m);
            // Bar lines are brightest, then beats, then finer steps. The remainder is compared
            // with both 0 and m because rounding can leave it just below a full bar.
            brighten = std::abs (inBar) < 0.01 || std::abs (std::abs (inBar) - m) < 0.01 ? 0.15f : 0.08f;
        }
        g.setColour (tracks.editorGridBg.brighter (brighten));
        g.fillRect (x, 0, 1, getHeight());
    }
}

void VelocityEditorComponent::paintNoteBars (juce::Graphics& g)
{
    const int h = getHeight();
    g.setColour (juce::Colour (0xff353535));
    g.fillRect (originX, h / 2, getWidth() - originX, 1);
    g.setColour (juce::Colour (0xff444444));
    g.fillRect (originX, 0, 1, h);
    if (notes == nullptr)
        return;

    const auto width = barWidth();
    const auto base = laneColour.withMultipliedSaturation (0.87f);
    const auto barFraction = [this] (const PianoRollNote& n)
    {
        const auto velocityFraction = juce::jlimit (0.0f, 1.0f, (float)n.velocity / 127.0f);
        return mode == panMode ? juce::jlimit (0.0f, 1.0f, (float)(n.pan + 1.0) / 2.0f) : velocityFraction;
    };
    // A fitted long clip stacks many bars in each column: those painted over
    // entirely by later ones are left out (the selected colour is opaque, the
    // lane's may not be).
    std::vector<VelocityBarSpan> spans;
    spans.reserve (notes->size());
    // One span per note in list order, so spans and hiddenBars share the notes' indices in the
    // loop below.
    for (const auto& n : *notes)
        spans.push_back (
            {xForBeat (n.start), width, h < 3 ? 0 : (int)((float)(h - 2) * barFraction (n)), base.isOpaque()});
    const auto clip = g.getClipBounds().getIntersection (getLocalBounds());
    const auto hiddenBars = findHiddenVelocityBars (spans, clip.getX(), clip.getRight());
    for (int i = 0; i < (int)notes->size(); ++i)
    {
        // The hovered bar is painted even when later bars cover it, so its highlight is not
        // skipped.
        if (hiddenBars[(size_t)i] && i != hovered)
            continue;
        const auto& n = (*notes)[(size_t)i];
        const auto velocityFraction = juce::jlimit (0.0f, 1.0f, (float)n.velocity / 127.0f);
        const auto f = barFraction (n);
        const int barHeight = spans[(size_t)i].height;
        auto colour = base;
        // Velocity maps to a brightness of 0.15 to 0.7 and pan to 0.3 to 0.7, so even the lowest
        // value keeps some colour.
        float brightness = mode == panMode ? f * 0.4f + 0.3f : velocityFraction * 0.55f + 0.15f;
        if (mode != panMode && roll != nullptr)
        {
            auto role = roll->tonicOrDominantAt (n.pitch, n.start);
            if (role == 1)
                brightness += 0.15f;
            else if (role == 2)
            {
                brightness += 0.1f;
                colour = colour.interpolatedWith (juce::Colour (0xff44cc88), 0.3f);
            }
        }
        auto bar = colour.withBrightness (juce::jlimit (0.0f, 1.0f, brightness));
        // Selection wins over hover and replaces the computed colour entirely; a hovered selected
        // bar is still marked by the outline below.
        if (selection.count (i) != 0)
            bar = juce::Colour (0xffffc077);
        else if (i == hovered)
            bar = bar.brighter (0.4f);

        const int x = spans[(size_t)i].x;
        if (barHeight > 0)
        {
            // Darkening towards the floor.
            g.setGradientFill (
                juce::ColourGradient::vertical (bar, (float)(h - barHeight), bar.darker (0.6f), (float)h));
            g.fillRect (x, h - barHeight, width, barHeight);
        }
        if (i == hovered)
        {
            g.setColour (juce::Colour (0xffd0d0d0));
            // Drawn at least one pixel high, so a hovered note with a zero-height bar stays
            // visible.
            g.drawRect (x, h - barHeight, width, std::max (barHeight, 1), 1);
        }
    }
}

void VelocityEditorComponent::paint (juce::Graphics& g)
{
    const auto& tracks = ThemePalette::instance().app.tracks;
    g.fillAll (tracks.editorGridBg);
    // Without a roll only the background is painted, even if notes are set.
    if (roll == nullptr || clipLength < 0.01)
        return;
    paintGrid (g);
    const int contentEnd = xForBeat (clipLength);
    if (isControllerMode())
    {
        auto area = makeLaneArea();
        // Value text is offered to the lane painter only while a point is hovered.
        if (laneEditor.getHoveredPoint() >= 0 && formatAutomationValue)
        {
            const auto id = currentTargetId();
            area.formatValue = [this, id] (float v) { return formatAutomationValue (id, v); };
        }
        laneEditor.paint (g, area, currentLane(), true, false);
        g.setColour (tracks.editorEmptyAreaBg);
        g.fillRect (contentEnd, 0, std::max (getWidth() - std::max (contentEnd, 0), 0), getHeight());
        // paintNoteBars() draws this left edge in the note modes; this branch returns before it
        // and needs its own.
        g.setColour (juce::Colour (0xff444444));
        g.fillRect (originX, 0, 1, getHeight());
        return;
    }
    paintNoteBars (g);
    // Painted last so that it covers grid lines and bars running past the clip's end.
    g.setColour (tracks.editorEmptyAreaBg);
    g.fillRect (contentEnd, 0, std::max (getWidth() - std::max (contentEnd, 0), 0), getHeight());
}
} // namespace Virodad
