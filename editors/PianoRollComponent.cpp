/*
 * Holds the state behind the piano roll (notes, selection, zoom, grid, loop range, meters,
 * harmony, playhead) and turns it into beats and pixel rectangles. Setters store a value,
 * recompute what depends on it, repaint and report through optional callbacks; many return early
 * when nothing changed. Changes to notes, loop range or meters pass through updateContentLength,
 * which rebuilds the harmony segments and resizes the roll when the length differs. Playhead and
 * clip placement choose the loop repeat on show, and that repeat shifts both the bar grid and the
 * harmony.
 */
#include "editors/PianoRollComponent.h"

#include "Common/ProjectScales.h"

#include <algorithm>
#include <cmath>

namespace Virodad
{
namespace
{
// Equal within one epsilon of the larger magnitude, so only rounding noise passes: near 4.0 the
// tolerance is about 8.9e-16. Infinities match only themselves. Two NaNs count as equal, otherwise
// a NaN would look like a change on each comparison.
bool sameValue (double a, double b) noexcept
{
    if (!std::isfinite (a) || !std::isfinite (b))
        return a == b || (std::isnan (a) && std::isnan (b));
    return std::abs (a - b) <= std::max (std::numeric_limits<double>::min(),
                                         std::max (std::abs (a), std::abs (b)) * std::numeric_limits<double>::epsilon());
}
// The four-iterator std::equal compares the lengths too, so a list that is merely the beginning of
// the other counts as different.
bool sameSegments (const std::vector<Harmony::HarmonySegment>& a, const std::vector<Harmony::HarmonySegment>& b)
{
    return std::equal (a.begin(), a.end(), b.begin(), b.end(), [] (const auto& x, const auto& y) {
        return sameValue (x.start, y.start) && sameValue (x.end, y.end) && x.context == y.context;
    });
}

bool sameLabels (const std::vector<Harmony::ChordLabel>& a, const std::vector<Harmony::ChordLabel>& b)
{
    return std::equal (a.begin(), a.end(), b.begin(), b.end(), [] (const auto& x, const auto& y) {
        return sameValue (x.start, y.start) && sameValue (x.end, y.end) && x.symbol == y.symbol &&
               x.numeral == y.numeral;
    });
}
} // namespace

PianoRollComponent::PianoRollComponent()
{
    setWantsKeyboardFocus (false);
    registerPianoRollCommands();
    updateContentLength();
    // updateContentLength returns early if the length already matches, so the segments and the
    // size are set up explicitly here.
    rebuildHarmonySegments();
    updateSize();
}

PianoRollComponent::~PianoRollComponent() = default;

void PianoRollComponent::setEngineAccess (PianoRollEngineAccess access)
{
    engine = std::move (access);
    // Without the callback the roll assumes 4 beats. This replaces the whole meter map, so a map
    // with several meters has to be set after the engine access.
    setBeatsPerBar (engine.getBeatsPerBar ? engine.getBeatsPerBar() : 4);
}

void PianoRollComponent::setNotes (PianoRollNoteList newNotes)
{
    // Ends a running gesture while the list it works on is still in place.
    cancelGesture();
    notes = std::move (newNotes);
    pasteRepeatCount = 0;
    // A shorter list must not leave indices behind that point past its end.
    std::erase_if (selected, [this] (int i) { return i < 0 || i >= (int)notes.size(); });
    // Set directly, so onHoveredNoteChanged does not fire; the full repaint below covers the old
    // highlight. The trimmed selection is not reported either, and the surviving indices may now
    // name other notes.
    if (hoveredNote >= (int)notes.size())
        hoveredNote = -1;
    updateContentLength();
    repaint();
}

// Clamps the start to 0 and the end to the start, so a reversed range such as 4 to 2 becomes the
// empty range 4 to 4. Dragging only the end takes the cheaper path, which repaints a strip instead
// of the whole roll.
void PianoRollComponent::setLoopRange (double startBeat, double endBeat)
{
    startBeat = std::max (startBeat, 0.0);
    endBeat = std::max (endBeat, startBeat);
    if (loopShown && std::abs (startBeat - loopStart) < 1e-9)
    {
        if (std::abs (endBeat - loopEnd) < 1e-9)
            return;
        // Only the band between the old and the new end changes.
        const double ppb = pixelsPerBeat(), low = std::min (loopEnd, endBeat), high = std::max (loopEnd, endBeat);
        // low and high already hold the old end; updateContentLength needs the new one, because
        // the loop end can extend the content.
        loopEnd = endBeat;
        updateContentLength();
        repaint ((int)(low * ppb) + keyboardWidth - 1, 0, (int)(high * ppb) - (int)(low * ppb) + 3, getHeight());
        return;
    }
    loopStart = startBeat;
    loopEnd = endBeat;
    loopShown = true;
    updateContentLength();
    repaint();
}

void PianoRollComponent::clearLoopRange()
{
    if (!loopShown)
        return;
    loopShown = false;
    loopStart = loopEnd = 0.0;
    updateContentLength();
    repaint();
}

void PianoRollComponent::setClipPlacement (double clipStart, double contentOffset, double clipLength,
                                           double loopLength)
{
    if (sameValue (clipStart, geometry.startBeat) && sameValue (contentOffset, geometry.offsetBeats) &&
        sameValue (clipLength, geometry.lengthBeats) && sameValue (loopLength, geometry.loopLengthBeats))
        return;
    // Taken before the geometry is replaced, since both depend on it and decide below whether
    // onLoopIterationChanged fires.
    const int repeatsBefore = loopRepeatCount(), iterationBefore = loopIteration;
    geometry = {clipStart, contentOffset, clipLength, loopLength};
    // Worked out again from the raw playhead, because the shown one has already had its repeat
    // subtracted. With offset 0, length 16 and loop length 4, a raw beat of 9 lies in repeat 2 and
    // is shown at beat 1.
    loopIteration = loopIterationAt (playheadRaw);
    playheadShown = playheadRaw;
    if (loopIteration > 0 && loops())
        playheadShown -= loopIteration * geometry.loopLengthBeats;
    rebuildHarmonySegments();
    repaint();
    if (onTimelineMappingChanged)
        onTimelineMappingChanged();
    if ((loopIteration != iterationBefore || loopRepeatCount() != repeatsBefore) && onLoopIterationChanged)
        onLoopIterationChanged();
}

// A partly played last repeat counts: length 10 over loop length 4 is 2.5, so 3. The 1e-9 stops
// rounding noise just above a whole number from adding a repeat. The result lies between 1 and
// 4096.
int PianoRollComponent::loopRepeatCount() const noexcept
{
    if (!loops())
        return 1;
    return juce::jlimit (1, 4096, (int)std::ceil (geometry.lengthBeats / geometry.loopLengthBeats - 1e-9));
}

// Zero-based repeat that holds a content beat, counted from the clip's offset: with offset 1, loop
// length 4 and length 16, beat 9 is 8 beats in, so repeat 2. Beats outside the clip give 0, the
// same as the first repeat.
int PianoRollComponent::loopIterationAt (double beat) const noexcept
{
    if (!loops())
        return 0;
    const double t = beat - geometry.offsetBeats;
    if (t < 0.0 || t >= geometry.lengthBeats)
        return 0;
    return juce::jlimit (0, loopRepeatCount() - 1, (int)std::floor (t / geometry.loopLengthBeats));
}

// Guards the divisions by the loop length: anything under 0.0625 beats, zero included, counts as
// no loop. A clip no longer than a single pass does not loop either.
bool PianoRollComponent::loops() const noexcept
{
    return geometry.loopLengthBeats >= 0.0625 && geometry.lengthBeats > geometry.loopLengthBeats + 1e-9;
}

// Drops indices outside the note list and merges duplicates. Unlike deselectAll it does not call
// the selection callbacks, so a caller that passes a selection in gets no echo.
void PianoRollComponent::setSelection (const std::vector<int>& indices)
{
    auto before = std::exchange (selected, {});
    for (const int i : indices)
        if (i >= 0 && i < (int)notes.size())
            selected.insert (i);
    if (selected == before)
        return;
    repaint();
    updateHarmonyContext();
}

bool PianoRollComponent::isSelected (int index) const noexcept
{
    return selected.contains (index);
}

// Only stores the set: no range check, repaint or callback. notifySelectionChanged does the
// reporting and redrawing.
void PianoRollComponent::selectOnly (std::set<int> indices)
{
    selected = std::move (indices);
}

void PianoRollComponent::deselectAll()
{
    selected.clear();
    notifySelectionChanged();
}

void PianoRollComponent::setGhostClips (std::vector<GhostClip>&& ghosts)
{
    ghostClips = std::move (ghosts);
    repaint();
}

// The harmony context is updated between the two callbacks because insertionBeat starts from the
// selected notes. A handler of onSelectionChanged therefore still sees the old context, one of
// onSelectionChangeComplete the new one.
void PianoRollComponent::notifySelectionChanged()
{
    if (onSelectionChanged)
        onSelectionChanged (selected);
    updateHarmonyContext();
    refresh();
    if (onSelectionChangeComplete)
        onSelectionChangeComplete();
}

void PianoRollComponent::refreshAfterNotesEdited()
{
    updateContentLength();
    if (onNotesChanged)
        onNotesChanged();
    // The notes may have moved under a resting mouse, so the hover is found again once the edit
    // has been reported.
    updateHoverFromMouse();
    repaint();
}

void PianoRollComponent::updateHoverFromMouse()
{
    const auto mouse = getMouseXYRelative();
    setHoveredNote (isMouseOver() ? hitTestNote (mouse.toFloat()).index : -1);
}

void PianoRollComponent::refresh()
{
    ++refreshCount;
    repaint();
}

void PianoRollComponent::setTool (int newTool)
{
    tool = juce::jlimit (0, 4, newTool);
    bandRect = {};
    repaint();
    if (onToolChanged)
        onToolChanged (tool);
}

// The lower limit lets the content shrink to a third of the width beside the keys. If 960 px are
// free and the content is 3200 px wide at zoom 1, the limit is 960 / 3200 / 3 = 0.1. It is never
// below 0.02, and the upper limit rises with it so that the range stays valid.
void PianoRollComponent::setHorizontalZoom (double zoom)
{
    double lower = 0.02;
    if (auto* parent = getParentComponent(); parent != nullptr && contentLength > 0.01)
        lower = std::max ((parent->getWidth() - keyboardWidth) / (contentLength * pixelsPerBeatAtZoom1) / 3.0, 0.02);
    zoomX = juce::jlimit (lower, std::max (lower, 10.0), zoom);
    updateSize();
    repaint();
    if (onHorizontalZoomChanged)
        onHorizontalZoomChanged();
}

double PianoRollComponent::minVerticalZoom() const
{
    auto* parent = getParentComponent();
    return parent != nullptr && parent->getHeight() > 0 ? juce::jlimit (0.25, 4.0, parent->getHeight() / 1024.0) : 0.25;
}

double PianoRollComponent::maxVerticalZoom() const
{
    auto* parent = getParentComponent();
    return parent != nullptr && parent->getHeight() > 0 ? juce::jlimit (0.25, 4.0, parent->getHeight() / 96.0) : 4.0;
}

void PianoRollComponent::setVerticalZoom (double zoom)
{
    const double low = minVerticalZoom();
    zoomY = juce::jlimit (low, std::max (maxVerticalZoom(), low), zoom);
    updateSize();
    repaint();
    if (onVerticalZoomChanged)
        onVerticalZoomChanged();
}

double PianoRollComponent::gridStepBeats() const
{
    // A stored step of -1 selects the adaptive grid below. Other values are returned unchanged,
    // including 0, which the snapping methods treat as no grid.
    if (std::abs (gridStep + 1.0) >= 1e-9)
        return gridStep;
    const double barBeats = getBarLengthBeats();
    const double ppb = pixelsPerBeat();
    if (ppb > 15.0)
    {
        // Picks the finest division whose cells stay wider than 10 px. At 50 px per beat, 2 and 4
        // pass but 8 would need more than 80, so the step is a quarter beat, 12.5 px.
        double e = 1.0;
        if (ppb > 20.0)
            for (const double c : {2.0, 4.0, 8.0, 16.0})
                if (ppb > c * 10.0)
                    e = c;
        return 1.0 / e;
    }
    if (ppb > 0.0)
    {
        // Zoomed out, the step is whole bars, doubled until a cell is at least 8 px wide: with
        // 4-beat bars at 1 px per beat it is two bars, 8 beats. The cap on k ends the loop at
        // extremely small zooms.
        double k = 1.0;
        while (barBeats * ppb * k < 8.0 && k < 1048576.0)
            k *= 2.0;
        return barBeats * k;
    }
    return barBeats;
}

// Song beat at which content beat 0 of the repeat on show would fall. Start 16, offset 1, loop
// length 4 and repeat 2 give 2 * 4 + 16 - 1 = 23. shownOrigin leaves the offset in, because the
// harmony functions take it as a separate argument.
double PianoRollComponent::displayedLoopOrigin() const
{
    const double effLen = loops() ? geometry.loopLengthBeats : geometry.lengthBeats;
    return loopIteration * effLen + geometry.startBeat - geometry.offsetBeats;
}

// With 4-beat bars, beat -1 gives floor (-0.25), so bar -1. The inner limit prevents a division by
// zero, the outer one keeps a far negative beat within the range of the cast.
std::int32_t PianoRollComponent::barAtTimelineBeat (double beat) const
{
    // Before the song's start the first meter runs backwards.
    if (beat < 0.0)
        return (std::int32_t) std::max (-2147483647.0, std::floor (beat / std::max (meters.beatsPerBarAt (0), 1e-3)));
    return meters.beatToBarPosition (beat).bar;
}

// Takes the meter at the first beat of the repeat on show and uses that one length for the whole
// roll, even if the meter changes later in the clip. It stays at 0.0625 or more because
// updateContentLength divides by it.
double PianoRollComponent::getBarLengthBeats() const
{
    return std::max (0.0625, meters.beatsPerBarAt (barAtTimelineBeat (displayedLoopOrigin() + geometry.offsetBeats)));
}

double PianoRollComponent::barPhaseOffset() const
{
    // Content beats from 0 to the first bar line at or after it.
    const double origin = displayedLoopOrigin();
    const auto bar = barAtTimelineBeat (origin);
    const double start = meters.barToBeat (bar);
    // An origin within rounding distance of its bar line counts as being on it; without the test
    // it could yield nearly a whole bar. An origin of 6 in 4-beat bars lies in the bar from 4 to
    // 8, so the result is 2.
    if (origin - start < 1e-9)
        return 0.0;
    const double phase = meters.barToBeat (bar + 1) - origin;
    return phase < 1e-9 ? 0.0 : phase;
}

// Snaps to lines aligned with the song's bars, not with content beat 0. A phase of 1.5 with step 1
// leaves q = 0.5, so beat 2.2 goes to round (1.7) + 0.5 = 2.5. The result is not clamped: beat 0
// there gives -0.5.
double PianoRollComponent::snapBeat (double beat) const
{
    const double step = gridStepBeats();
    if (step <= 0.0)
        return beat;
    const double q = std::fmod (barPhaseOffset(), step);
    return std::round ((beat - q) / step) * step + q;
}

double PianoRollComponent::minDragLength() const
{
    const double step = gridStepBeats();
    // With the grid off, drags may go down to 0.05 beats, whereas getEffectiveSnapBeats falls back
    // to a full beat.
    return step > 0.0 ? step : 0.05;
}

void PianoRollComponent::setBeatsPerBar (int beats)
{
    setMeterMap (MeterMap (std::max (beats, 1), 4));
}

void PianoRollComponent::setMeterMap (const MeterMap& map)
{
    if (map.getPoints() == meters.getPoints())
        return;
    meters = map;
    updateContentLength();
    // Needed even when the content length stays the same, because the bar lines move with the
    // meter.
    repaint();
}

void PianoRollComponent::setProjectScaleType (int type)
{
    if (type == projectScaleType)
        return;
    projectScaleType = type;
    rebuildHarmonySegments();
    repaint();
}

// Judges by the key in force at this beat, taken from keySegments, while isInKey tests against the
// project's one key and scale for the whole clip.
int PianoRollComponent::tonicOrDominantAt (int pitch, double beat) const noexcept
{
    if (auto* segment = Harmony::segmentAt (keySegments, beat))
        return Harmony::tonicOrDominant (pitch, segment->context);
    return 0; // no key there: no mark
}

bool PianoRollComponent::isInKey (int pitch) const noexcept
{
    return isPitchInProjectScale (pitch, keyRoot, projectScaleType);
}

void PianoRollComponent::setTrackColour (juce::Colour colour)
{
    if (colour == trackColour)
        return;
    trackColour = colour;
    if (onTrackColourChanged)
        onTrackColourChanged (colour);
    repaint();
}

void PianoRollComponent::setReadOnly (bool shouldBeReadOnly)
{
    // Only the switch to read-only cancels a gesture, not a repeated call, and it does so before
    // the flag is set. setInteractionLocked follows the same order with its own flag.
    if (shouldBeReadOnly && !readOnly)
        cancelGesture();
    readOnly = shouldBeReadOnly;
}

void PianoRollComponent::setInteractionLocked (bool locked)
{
    if (locked && !interactionLocked)
        cancelGesture();
    interactionLocked = locked;
}

void PianoRollComponent::setKeyActive (int pitch, bool on)
{
    // The range tests come first so that an invalid pitch never indexes activeKeys.
    if (pitch < 0 || pitch > 127 || activeKeys[(size_t)pitch] == on)
        return;
    activeKeys[(size_t)pitch] = on;
    const int h = std::max (rowBottom (pitch) - rowTop (pitch), 1);
    // Repaints three rows, from one above the key to one below, clipped to the component: a 10 px
    // row at y 100 gives 90 to 120.
    const int top = std::max (rowTop (pitch) - h, 0);
    repaint (0, top, getWidth(), std::min (rowTop (pitch) + 2 * h, getHeight()) - top);
}

void PianoRollComponent::clearActiveKeys()
{
    for (int p = 0; p < 128; ++p)
        setKeyActive (p, false);
}

std::vector<int> PianoRollComponent::getActiveKeys() const
{
    std::vector<int> lit;
    for (int p = 0; p < 128; ++p)
        if (activeKeys[(size_t)p])
            lit.push_back (p);
    return lit;
}

void PianoRollComponent::setPlayheadBeat (double beat)
{
    // The unfolded beat is kept because setClipPlacement has to fold it again when the loop
    // geometry changes.
    playheadRaw = beat;
    const int iteration = loopIterationAt (beat);
    if (iteration > 0 && loops())
        beat -= iteration * geometry.loopLengthBeats;
    if (iteration != loopIteration)
    {
        // The roll shows the repeat the playhead is in.
        loopIteration = iteration;
        rebuildHarmonySegments();
        repaint();
        if (onTimelineMappingChanged)
            onTimelineMappingChanged();
        if (onLoopIterationChanged)
            onLoopIterationChanged();
    }
    if (std::abs (playheadShown - beat) > 1e-6)
    {
        // A playhead that is negative or more than two beats past the content yields an empty
        // strip, which adds nothing to the union. For a jump the union also covers everything
        // between the two positions.
        auto strip = [this] (double pos) {
            return pos >= 0.0 && pos <= contentLength + 2.0
                       ? juce::Rectangle<int> (xForBeat (pos) - 2, 0, 5, getHeight())
                       : juce::Rectangle<int>();
        };
        repaint (strip (playheadShown).getUnion (strip (beat)));
        playheadShown = beat;
    }
    // While playing the readout follows the playhead; once more when it stops.
    const bool playing = engine.isPlaying && engine.isPlaying();
    if (playing || std::exchange (playedAtLastTick, playing))
        updateHarmonyContext();
    // The || above skips the exchange while playing, so the flag is set here; without this the one
    // update after a stop would not happen.
    playedAtLastTick = playing;
}

// Leaves one pixel free above and below, so a 20 px row holds an 18 px note. Notes narrower than 3
// px are given 2 px, which keeps even a zero-length one visible. Rows under 3 px leave a height of
// 0 or -1, which hitTestNote cannot hit.
juce::Rectangle<int> PianoRollComponent::noteBounds (const PianoRollNote& note) const noexcept
{
    const int left = xForBeat (note.start);
    int width = xForBeat (note.end) - left;
    if (width < 3)
        width = 2;
    const int top = rowTop (note.pitch), bottom = rowBottom (note.pitch);
    const int height = bottom - top < 2 ? -1 : bottom - top - 2;
    return {left, top + 1, width, height};
}

PianoRollComponent::Hit PianoRollComponent::hitTestNote (juce::Point<float> p) const noexcept
{
    const int pitch = pitchForY (p.y);
    if (p.x < keyboardWidth || pitch < 0 || pitch > 127)
        return {};
    // Searched from the end, so where notes overlap the later one in the list wins, as in
    // noteIndexAt.
    for (int i = (int)notes.size() - 1; i >= 0; --i)
    {
        const auto& n = notes[(size_t)i];
        if (n.pitch != pitch)
            continue;
        const auto r = noteBounds (n);
        if (p.x < (float)r.getX() || p.x >= (float)r.getRight() || p.y < (float)r.getY() ||
            p.y >= (float)(r.getY() + r.getHeight()))
            continue;
        // Each edge handle takes a third of the note, between 1 and 8 px: 4 px on a 12 px note, 8
        // px on a 60 px one. noteHandleBounds uses the same formula, and the two have to change
        // together.
        const int handle = juce::jlimit (1, 8, r.getWidth() / 3);
        const bool inLeft = p.x <= (float)(r.getX() + handle);
        const bool inRight = p.x >= (float)(xForBeat (n.end) - handle);
        // On very narrow notes both handles cover the point; the nearer edge is chosen, and a tie
        // goes to the start. The part is 1 for the start, 2 for the end and 0 for the body.
        if (inLeft && inRight)
            return {i, (p.x - (float)r.getX()) <= ((float)xForBeat (n.end) - p.x) ? 1 : 2};
        return {i, inLeft ? 1 : (inRight ? 2 : 0)};
    }
    return {};
}

juce::Rectangle<int> PianoRollComponent::keyBounds (int pitch) const noexcept
{
    pitch = std::max (pitch, 0);
    const int pc = pitch % 12;
    const bool black = pc == 1 || pc == 3 || pc == 6 || pc == 8 || pc == 10;
    // Starting at the scroll position keeps the keys at the left edge of the view while the notes
    // scroll past.
    return {scrollX(), rowTop (pitch), black ? blackKeyWidth : keyboardWidth,
            std::max (rowBottom (pitch) - rowTop (pitch), 1)};
}

// Only tests call the three geometry probes below: gestures and painting use the row and beat helpers.
juce::Point<int> PianoRollComponent::notePoint (int pitch, double beat) const noexcept
{
    pitch = juce::jlimit (0, 127, pitch);
    return {xForBeat (beat), (rowTop (pitch) + rowBottom (pitch)) / 2};
}

juce::Rectangle<int> PianoRollComponent::noteHandleBounds (int pitch, double beat, int part) const noexcept
{
    const int index = noteIndexAt (pitch, beat);
    if (index < 0)
        return {};
    const auto& n = notes[(size_t)index];
    const auto r = noteBounds (n);
    const int height = rowBottom (n.pitch) - rowTop (n.pitch) - 2;
    if (height <= 0)
        return {};
    const int handle = juce::jlimit (1, 8, r.getWidth() / 3);
    const int y = rowTop (n.pitch) + 1;
    if (part == 1)
        return {r.getX(), y, handle, height};
    if (part == 2)
        return {xForBeat (n.end) - handle, y, handle, height};
    // The body keeps one pixel clear of each handle: a 60 px note with 8 px handles leaves 42 px.
    // A note too narrow for that returns an empty rectangle.
    const int bodyWidth = r.getWidth() - 2 * handle - 2;
    return bodyWidth > 0 ? juce::Rectangle<int> (r.getX() + handle + 1, y, bodyWidth, height) : juce::Rectangle<int>();
}

juce::Rectangle<int> PianoRollComponent::newNoteBounds (int pitch, double beat, double length) const noexcept
{
    pitch = juce::jlimit (0, 127, pitch);
    // Lengths under a quarter beat count as a quarter: 0.1 beats at 100 px per beat gives 25 px.
    // The result is at least 6 px wide at any zoom.
    int width = (int)(std::max (length, 0.25) * pixelsPerBeat());
    if (width < 7)
        width = 6;
    return {xForBeat (beat), rowTop (pitch), width, std::max (rowBottom (pitch) - rowTop (pitch), 1)};
}

int PianoRollComponent::noteIndexAt (int pitch, double beat) const noexcept
{
    for (int i = (int)notes.size() - 1; i >= 0; --i)
    {
        const auto& n = notes[(size_t)i];
        // The end is exclusive, so where one note stops and the next begins on the same pitch, the
        // next is found.
        if (n.pitch == pitch && n.start <= beat && beat < n.end)
            return i;
    }
    return -1;
}

std::vector<int> PianoRollComponent::notesInRect (juce::Rectangle<float> r) const
{
    // A rectangle dragged leftwards or upwards can have a negative width or height; ordering the
    // edges first makes the intersection test work for it.
    const auto area = juce::Rectangle<float>::leftTopRightBottom (std::min (r.getX(), r.getRight()),
                                                                 std::min (r.getY(), r.getBottom()),
                                                                 std::max (r.getX(), r.getRight()),
                                                                 std::max (r.getY(), r.getBottom()));
    std::vector<int> hits;
    for (int i = 0; i < (int)notes.size(); ++i)
        if (area.intersects (noteBounds (notes[(size_t)i]).toFloat()))
            hits.push_back (i);
    return hits;
}

int PianoRollComponent::scrollX() const noexcept
{
    if (auto* viewport = findParentComponentOfClass<juce::Viewport>())
        return viewport->getViewPositionX();
    return 0;
}

void PianoRollComponent::updateContentLength()
{
    const double barBeats = getBarLengthBeats();
    double end = loopShown ? loopEnd : 0.0;
    for (const auto& n : notes)
        end = std::max (end, n.end);
    // Rounds up to whole bars with a minimum of eight. In 4-beat bars, notes ending at beat 33
    // need 8.25 bars, so 9 bars or 36 beats. The 1e-6 keeps an end that is only rounding noise
    // past a bar line from adding a bar.
    const double length = std::max (std::ceil (end / barBeats - 1e-6), 8.0) * barBeats;
    // An unchanged length skips the rebuild, the resize and the callback, so callers repaint for
    // themselves.
    if (std::abs (length - contentLength) <= 1e-6)
        return;
    contentLength = length;
    rebuildHarmonySegments();
    updateSize();
    if (onContentLengthChanged)
        onContentLengthChanged();
}

void PianoRollComponent::updateSize()
{
    auto* parent = getParentComponent();
    // Inside a viewport the direct parent is its internal content holder, so the viewport itself
    // gives the visible width that the roll has to fill.
    if (auto* viewport = findParentComponentOfClass<juce::Viewport>())
        parent = viewport;
    const int minWidth = parent != nullptr ? std::max (parent->getWidth(), 800) : 800;
    setSize (std::max ((int)(pixelsPerBeat() * contentLength) + keyboardWidth, minWidth),
             juce::roundToInt (128 * rowHeight()));
}

void PianoRollComponent::setHoveredNote (int index, bool notify)
{
    if (index >= (int)notes.size())
        index = -1;
    if (index == hoveredNote)
        return;
    // Checks the index again because the old hovered note may no longer exist after the list has
    // shrunk.
    auto area = [this] (int i)
    {
        if (i < 0 || i >= (int)notes.size())
            return juce::Rectangle<int>();
        const auto& n = notes[(size_t)i];
        return juce::Rectangle<int> (xForBeat (n.start) - 1, rowTop (n.pitch) - 1,
                                     std::max (xForBeat (n.end) - xForBeat (n.start) + 2, 4),
                                     std::max (rowBottom (n.pitch) - rowTop (n.pitch), 1) + 2);
    };
    // Has to precede the assignment, since the area to clear is that of the note hovered until
    // now.
    repaint (area (hoveredNote).getUnion (area (index)));
    hoveredNote = index;
    if (notify && onHoveredNoteChanged)
        onHoveredNoteChanged (index);
}

void PianoRollComponent::setChordKind (int kind)
{
    chordStampType = juce::jlimit (0, 23, kind);
    repaint();
}

void PianoRollComponent::setGuideMode (int mode)
{
    mode = juce::jlimit (0, 3, mode);
    // The exchange stores the new mode and returns the previous one, so equality means there is
    // nothing to rebuild.
    if (std::exchange (guideMode, mode) == mode)
        return;
    rebuildHarmonySegments();
    repaint();
}

double PianoRollComponent::shownOrigin() const noexcept
{
    const double effLen = loops() ? geometry.loopLengthBeats : geometry.lengthBeats;
    return loopIteration * effLen + geometry.startBeat;
}

void PianoRollComponent::setHarmony (const std::vector<HarmonyScaleEvent>& scaleEvents,
                                     const std::vector<HarmonyChordEvent>& chordEvents)
{
    // The last events are kept for this comparison, so handing over identical harmony again costs
    // no rebuild.
    if (harmonyScaleEventsEqual (scaleEvents, lastScaleEvents) && harmonyChordEventsEqual (chordEvents, lastChordEvents))
        return;
    lastScaleEvents = scaleEvents;
    lastChordEvents = chordEvents;
    harmony.setEvents (scaleEvents, chordEvents);
    rebuildHarmonySegments();
}

// Derives three lists from the harmony and replaces only those that differ, so repeated calls
// cause no needless repaints or callbacks. It reads the repeat on show, the clip geometry, the
// content length, the scale and the guide mode, so a change to one of these has to be followed by
// a call.
void PianoRollComponent::rebuildHarmonySegments()
{
    const auto origin = shownOrigin();
    const auto mode = (Harmony::GuideMode)guideMode;
    auto guide = Harmony::buildHarmonySegments (harmony, contentLength, origin, geometry.offsetBeats, keyRoot,
                                                projectScaleType, mode);
    // The key list is built in Scale mode whatever guide is chosen, unless the guide is off, so
    // tonicOrDominantAt does not depend on the type of guide.
    auto key = Harmony::buildHarmonySegments (harmony, contentLength, origin, geometry.offsetBeats, keyRoot,
                                              projectScaleType,
                                              mode == Harmony::GuideMode::Off ? mode : Harmony::GuideMode::Scale);
    auto labels = Harmony::chordLabelsInRange (harmony, contentLength, origin, geometry.offsetBeats, keyRoot,
                                               projectScaleType, mode);
    if (!sameSegments (guide, guideSegments))
    {
        guideSegments = std::move (guide);
        repaint();
    }
    if (!sameSegments (key, keySegments))
    {
        keySegments = std::move (key);
        repaint();
        if (onKeySegmentsChanged)
            onKeySegmentsChanged();
    }
    if (!sameLabels (labels, chordLabels))
    {
        chordLabels = std::move (labels);
        if (onHarmonyContextChanged)
            onHarmonyContextChanged();
    }
    // Runs even if all three lists are unchanged, because the insertion beat may have moved.
    // onHarmonyContextChanged can thus fire twice in one rebuild, for the labels and for the
    // context.
    updateHarmonyContext();
}

// Finds the song beat that the harmony readout refers to. The earliest start among the selected
// notes comes first, then the playhead if it is playing inside the loop range or content, then the
// first visible beat.
double PianoRollComponent::insertionBeat() const
{
    double beat = 0.0;
    bool found = false;
    for (const int i : validSelection())
    {
        beat = found ? std::min (beat, notes[(size_t)i].start) : notes[(size_t)i].start;
        found = true;
    }
    if (!found && engine.isPlaying && engine.isPlaying() && playheadShown >= 0.0 &&
        (loopShown ? (loopStart - 1e-9 <= playheadShown && playheadShown < loopEnd - 1e-9)
                   : playheadShown < contentLength))
    {
        beat = playheadShown;
        found = true;
    }
    if (!found)
    {
        // The first beat the viewport shows right of the keys, kept inside the loop range or the clip.
        const double lo = loopShown ? loopStart : 0.0, hi = loopShown ? loopEnd : contentLength;
        double firstVisible = lo;
        // The roll's own position: the viewport learns of a scroll only after moved().
        if (findParentComponentOfClass<juce::Viewport>() != nullptr)
            firstVisible = std::max (lo, -getX() / pixelsPerBeat());
        // Stays just below the end because the range excludes it: with a loop from 4 to 8 and the
        // view scrolled to beat 10, the result is 7.999999. The inner max returns the start when
        // the loop range is empty.
        beat = std::min (std::max (hi - 1e-6, lo), firstVisible);
    }
    return Harmony::localToTimelineBeat (beat, shownOrigin(), geometry.offsetBeats);
}

void PianoRollComponent::updateHarmonyContext()
{
    const double beat = insertionBeat();
    auto now = Harmony::harmonyContextAt (harmony, beat, keyRoot, projectScaleType, (Harmony::GuideMode)guideMode);
    // Stored before the early return, so the beat stays current even while the harmony around it
    // is the same.
    contextBeat = beat;
    if (now == context)
        return;
    context = std::move (now);
    repaint();
    if (onHarmonyContextChanged)
        onHarmonyContextChanged();
}

void PianoRollComponent::setShowGhostNotes (bool shown)
{
    if (std::exchange (ghostNotesShown, shown) != shown)
        repaint();
}

double PianoRollComponent::getEffectiveSnapBeats() const
{
    auto step = gridStepBeats();
    return step > 0.0 ? step : 1.0;
}

// Sets only the range; whether the band appears is decided separately by
// setPlaybackLoopBandVisible.
void PianoRollComponent::setPlaybackLoopBand (double startBeat, double endBeat)
{
    playbackBandStart = startBeat;
    playbackBandEnd = endBeat;
    repaint();
}

void PianoRollComponent::setPlaybackLoopBandVisible (bool active)
{
    if (std::exchange (playbackBandShown, active) != active)
        repaint();
}

// Only tests call it: the container hides the band with setPlaybackLoopBandVisible.
void PianoRollComponent::clearPlaybackLoopBand()
{
    playbackBandStart = 0.0;
    playbackBandEnd = -1.0;
    repaint();
}
} // namespace Virodad
