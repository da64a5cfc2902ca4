/*
 * Shows a take in a locked piano roll inside a viewport, and adds its own panning, zooming,
 * seeking and text labels. setTake, setRecording and setCursorBeat feed the roll, and while
 * autoFit is on they also choose zoom and scroll. A drag or wheel move turns autoFit off so that
 * later updates leave the user's view alone; a double-click, a change of recording state or the
 * first notes after an empty take turn it on again. Code that changes scroll must end in
 * applyScroll, which limits it and moves the viewport.
 */
#include "effecteditors/MidiRecorderNoteView.h"

#include "theme/ThemePalette.h"

#include <cmath>

namespace
{
bool sameDouble (double a, double b) noexcept
{
    // The tolerance grows with the values, so positions that differ by rounding alone don't cause
    // another update.
    return a == b || std::abs (a - b) <= std::numeric_limits<double>::epsilon() * std::max (std::abs (a), std::abs (b));
}

constexpr int keys = Virodad::PianoRollComponent::keyboardWidth;
} // namespace

MidiRecorderNoteView::MidiRecorderNoteView() : take (std::make_shared<const Virodad::MidiRecorder::Take>())
{
    // take is never null from here on: it starts as an empty list, and setTake replaces null with
    // one.
    roll.setEngineAccess (Virodad::makeRecorderRollAccess());
    // Nothing here edits the take: locked as the roll is under the arpeggiator's preview.
    roll.setEditingSuspended (true);
    roll.setWantsKeyboardFocus (false);
    roll.setPlayheadBeat (-1.0);
    roll.setTrackColour (noteColour);
    // true includes the roll's child components, so presses on any of them reach this view as
    // well.
    roll.addMouseListener (this, true);
    viewport.setScrollBarsShown (false, false, false, false);
    // false leaves ownership with this class; the roll is a member and must not be deleted by the
    // viewport.
    viewport.setViewedComponent (&roll, false);
    addAndMakeVisible (viewport);
}

MidiRecorderNoteView::~MidiRecorderNoteView() { roll.removeMouseListener (this); }

void MidiRecorderNoteView::setTake (Virodad::MidiRecorder::SharedTake next)
{
    if (next == nullptr)
        next = std::make_shared<const Virodad::MidiRecorder::Take>();
    // Must be read before the take is replaced, as it detects the step from no notes to some.
    const bool wasEmpty = take->empty();
    take = std::move (next);
    takeEnd = Virodad::MidiRecorder::takeEndBeat (*take);
    Virodad::PianoRollNoteList notes;
    notes.reserve (take->size());
    for (const auto& n : *take)
    {
        Virodad::PianoRollNote note;
        // Pitch and velocity are held to the MIDI ranges, with velocity at least 1 since 0 stands
        // for a note-off.
        note.pitch = juce::jlimit (0, 127, (int) n.note);
        note.velocity = juce::jlimit (1, 127, (int) n.velocity);
        note.start = n.start;
        note.end = n.start + n.length;
        notes.push_back (note);
    }
    roll.setNotes (std::move (notes));
    roll.setSelection ({});
    updateVisibleRange();
    if (wasEmpty && !take->empty())
        autoFit = true;
    if (autoFit)
    {
        // During a recording only the rows are fitted; the horizontal scale set at its start
        // stays, and the cursor does the scrolling.
        if (recording)
            fitNoteRange();
        else
            fitAll();
    }
    repaint();
}

void MidiRecorderNoteView::setRecording (bool shouldRecord)
{
    if (recording == shouldRecord)
        return;
    recording = shouldRecord;
    autoFit = true;
    updateVisibleRange();
    if (recording)
    {
        fitNoteRange();
        // The recording scale makes 800 px of the roll at zoom 1 fill the space beside the
        // keyboard.
        setZoom ((viewport.getWidth() - keys) / 800.0, roll.getVerticalZoom());
        scroll.x = 0.0;
        applyScroll();
    }
    else
    {
        fitAll();
    }
    repaint();
}

void MidiRecorderNoteView::setCursorBeat (double beat)
{
    if (sameDouble (beat, cursorBeat))
        return;
    cursorBeat = beat;
    roll.setPlayheadBeat (beat);
    // Outside a recording the cursor merely moves. During one it also lengthens the shown range
    // and may scroll the view.
    if (!recording)
        return;
    updateVisibleRange();
    if (autoFit && beat >= 0.0)
        keepCursorInView();
}

void MidiRecorderNoteView::setLoopEndBeat (double beat)
{
    if (sameDouble (beat, loopEndBeat))
        return;
    loopEndBeat = beat;
    updateVisibleRange();
}

// Marks the stretch from 0 to the end in use. A recording follows the cursor past the last note; a
// finished take ending at 7.5 with a loop of 8 is marked to 8. The cursor's -1 does no harm,
// because the take's end is the larger.
void MidiRecorderNoteView::updateVisibleRange()
{
    double end = takeEnd;
    if (recording)
        end = std::max (takeEnd, cursorBeat);
    else if (takeEnd > 0.0 && loopEndBeat > takeEnd)
        end = loopEndBeat;
    if (end > 0.0)
        roll.setLoopRange (0.0, end);
    else
        roll.clearLoopRange();
}

void MidiRecorderNoteView::setFaded (bool shouldFade)
{
    if (faded != shouldFade)
    {
        faded = shouldFade;
        applyNoteColour();
        repaint (statusBox (statusText));
    }
}

void MidiRecorderNoteView::setNoteColour (juce::uint32 argb)
{
    if (noteColour.getARGB() != argb)
    {
        noteColour = juce::Colour (argb);
        applyNoteColour();
    }
}

void MidiRecorderNoteView::applyNoteColour()
{
    roll.setTrackColour (faded ? noteColour.withMultipliedSaturation (0.16f).withMultipliedBrightness (0.9f)
                               : noteColour);
}

void MidiRecorderNoteView::setPlaceholderText (const juce::String& text)
{
    if (placeholderText != text)
    {
        placeholderText = text;
        // The placeholder is painted only over an empty take, so otherwise there is nothing to
        // redraw.
        if (take->empty())
            repaint();
    }
}

void MidiRecorderNoteView::setStatusText (const juce::String& text)
{
    if (statusText == text)
        return;
    // Only the label's old and new boxes change.
    const auto area = statusBox (statusText).getUnion (statusBox (text));
    statusText = text;
    repaint (area);
}

double MidiRecorderNoteView::getVisibleBeats() const noexcept
{
    return std::max (0, viewport.getWidth() - keys) / std::max (pixelsPerBeat(), 1.0e-9);
}

double MidiRecorderNoteView::getStartBeat() const noexcept { return scroll.x / std::max (pixelsPerBeat(), 1.0e-9); }

void MidiRecorderNoteView::setZoom (double horizontal, double vertical)
{
    // The roll keeps its own limits; the view reads back what it took.
    if (!sameDouble (horizontal, roll.getHorizontalZoom()))
        roll.setHorizontalZoom (horizontal);
    if (!sameDouble (vertical, roll.getVerticalZoom()))
        roll.setVerticalZoom (vertical);
}

void MidiRecorderNoteView::fitNoteRange()
{
    const int height = viewport.getHeight();
    if (height <= 0)
        return;
    int low = 60, high = 72;
    Virodad::MidiRecorder::noteRange (*take, low, high);
    low = std::max (low - 1, 0);
    high = std::min (high + 1, 127);
    // Few notes would give huge rows, so at least 18 are shown: 60..72 widens to 59..73 and then
    // to 58..75.
    if (high - low < 17)
    {
        low -= (17 - (high - low)) / 2;
        high = low + 17;
    }
    fittedLow = low;
    fittedHigh = high;
    const int rows = std::min (high - low + 1, 128);
    setZoom (roll.getHorizontalZoom(), height / (rows * Virodad::PianoRollComponent::rowHeightAtZoom1));
    // The widened range can pass the ends of the keyboard: a single note 0 gives -8..9. Limiting
    // both ends keeps the centre on a real row.
    const int middle = (juce::jlimit (0, 127, low) + juce::jlimit (0, 127, high)) / 2;
    // Row 0 is pitch 127, so the distance from the top counts downwards, and the half row aims at
    // the row's middle. The row height has to be read after setZoom.
    scroll.y = (127 - middle + 0.5) * rowHeight() - height / 2.0;
    applyScroll();
}

void MidiRecorderNoteView::fitAll()
{
    autoFit = true;
    fitNoteRange();
    if (viewport.getWidth() > keys)
    {
        // Rounds up to whole groups of four beats, with eight as the least: 7.5 gives 8 and 9
        // gives 12. The small subtraction stops an end a rounding error past 8 from jumping to 12.
        const double beats = std::max (std::ceil (takeEnd / 4.0 - 0.000001) * 4.0, 8.0);
        setZoom ((viewport.getWidth() - keys) / (beats * Virodad::PianoRollComponent::pixelsPerBeatAtZoom1),
                 roll.getVerticalZoom());
        scroll.x = 0.0;
        applyScroll();
    }
}

void MidiRecorderNoteView::keepCursorInView()
{
    // The view follows once the cursor passes 82% of the width. With 16 beats visible that is
    // 13.12, so a cursor at beat 20 puts the left edge at 6.88. It never scrolls back to the left.
    const double v = getVisibleBeats() * 0.82;
    if (cursorBeat > getStartBeat() + v)
    {
        scroll.x = std::max (0.0, (cursorBeat - v) * pixelsPerBeat());
        applyScroll();
    }
}

void MidiRecorderNoteView::applyScroll()
{
    // scroll keeps its fractions and only the viewport gets whole pixels, so small movements add
    // up instead of being lost.
    scroll.x = std::max (0.0, scroll.x);
    const double rollHeight = 128.0 * rowHeight();
    scroll.y = juce::jlimit (0.0, std::max (0.0, rollHeight - viewport.getHeight()), scroll.y);
    viewport.setViewPosition (juce::roundToInt (scroll.x), juce::roundToInt (scroll.y));
}

double MidiRecorderNoteView::beatAt (float x) const noexcept
{
    // Takes away the keyboard strip before dividing; positions left of beat 0 count as 0.
    return std::max ((x + scroll.x - keys) / std::max (pixelsPerBeat(), 0.000000001), 0.0);
}

void MidiRecorderNoteView::resized()
{
    viewport.setBounds (getLocalBounds()); // the roll lays itself out again as its holder moves
    // After the user has panned or zoomed, a resize keeps their scale and position.
    if (!autoFit)
        return;
    if (recording)
        fitNoteRange();
    else
        fitAll();
}

// ---- Mouse ---------------------------------------------------------------------------------------------------------
// Events come from the view and, through its listener, from the roll: each is
// read in the view's own space.

void MidiRecorderNoteView::mouseDown (const juce::MouseEvent& event)
{
    const auto e = event.getEventRelativeTo (this);
    if (e.mods.isLeftButtonDown() && !e.mods.isRightButtonDown() && e.x >= keys)
    {
        dragging = true;
        panned = false;
        scrollAtDown = scroll;
    }
}

void MidiRecorderNoteView::mouseDrag (const juce::MouseEvent& event)
{
    const auto e = event.getEventRelativeTo (this);
    if (!dragging || (!e.mouseWasDraggedSinceMouseDown() && e.getDistanceFromDragStart() <= 3))
        return;
    // Measured from the scroll at the press and not from the last event, so limits applied along
    // the way leave no lasting offset.
    scroll = scrollAtDown - juce::Point<double> ((double) e.getDistanceFromDragStartX(), (double) e.getDistanceFromDragStartY());
    applyScroll();
    autoFit = false;
    panned = true;
}

void MidiRecorderNoteView::mouseUp (const juce::MouseEvent& event)
{
    const auto e = event.getEventRelativeTo (this);
    // A press that panned is no click, even when it ends near where it began.
    if (dragging && !panned && e.getDistanceFromDragStart() < 4 && seekEnabled && onSeek)
        onSeek (beatAt ((float) e.x));
    // Reset on each release, including those that began on the keyboard strip or didn't seek.
    dragging = panned = false;
}

void MidiRecorderNoteView::zoomRows (double factor, float y)
{
    // Remembers which row lies at y and puts it back there after the zoom. With 10-px rows, a
    // scroll of 100 and y = 50 it is row 15; at 12 px the scroll becomes 130. The caller applies
    // the limits.
    const double row = (y + scroll.y) / rowHeight();
    setZoom (roll.getHorizontalZoom(), roll.getVerticalZoom() * factor);
    scroll.y = row * rowHeight() - y;
}

void MidiRecorderNoteView::mouseDoubleClick (const juce::MouseEvent&) { fitAll(); }

void MidiRecorderNoteView::mouseWheelMove (const juce::MouseEvent& event, const juce::MouseWheelDetails& wheel)
{
    const auto e = event.getEventRelativeTo (this);
    double d = wheel.deltaY;
    // The larger axis decides. The sign is turned so that a sideways wheel with Shift moves the
    // view the same way as it does without.
    if (std::abs (wheel.deltaX) > std::abs (wheel.deltaY))
        d = -wheel.deltaX;
    // One event zooms by at most 1.2, and zooming out divides by the same factor, so equal steps
    // in and out cancel.
    const double factor = 1.0 + 0.2 * std::abs (juce::jlimit (-1.0, 1.0, d));
    const bool zooms = std::abs (d) > 0.0001;
    const bool overNotes = e.x >= keys && e.x < viewport.getRight();

    if (e.mods.isCtrlDown() && e.mods.isShiftDown())
    {
        if (zooms)
            zoomRows (d > 0 ? factor : 1.0 / factor, (float) e.y);
    }
    else if (e.mods.isCtrlDown())
    {
        if (zooms)
        {
            // Over the keyboard there is no beat under the pointer, so the zoom holds the middle
            // of the note area still.
            const float x = overNotes ? (float) e.x : (float) (keys + (viewport.getWidth() - keys) / 2);
            const double beat = beatAt (x);
            const double zoom = roll.getHorizontalZoom();
            setZoom (d > 0 ? zoom * factor : zoom / factor, roll.getVerticalZoom());
            // Uses the scale the roll accepted, so the beat stays under x even when the zoom was
            // limited.
            scroll.x = beat * pixelsPerBeat() - (x - keys);
        }
    }
    else if (e.mods.isShiftDown())
    {
        scroll.x += d * 160.0;
    }
    else if (overNotes)
    {
        scroll.x -= wheel.deltaX * 160.0;
        scroll.y -= wheel.deltaY * 160.0;
    }
    else if (zooms)
        zoomRows (d > 0 ? factor : 1.0 / factor, (float) e.y);
    applyScroll();
    autoFit = false;
}

// ---- Painting ------------------------------------------------------------------------------------------------------

juce::Rectangle<int> MidiRecorderNoteView::noteArea() const { return viewport.getBounds().withTrimmedLeft (keys); }

juce::Rectangle<int> MidiRecorderNoteView::statusBox (const juce::String& text) const
{
    // An empty text has an empty box, so setStatusText's union is then just the other label's box.
    if (text.isEmpty())
        return {};
    const auto notes = noteArea();
    // A long text is capped at the note area less 4 px on each side, and drawText shortens what
    // doesn't fit.
    const int width = std::min (juce::Font (11.0f).getStringWidth (text) + 10, notes.getWidth() - 8);
    return {notes.getRight() - 4 - width, notes.getBottom() - 3 - 14, width, 14};
}

// Drawn after the children because the viewport fills the whole view and would cover anything
// painted beneath it.
void MidiRecorderNoteView::paintOverChildren (juce::Graphics& g)
{
    const auto notes = noteArea();
    if (notes.getWidth() < 9 || notes.getHeight() < 9)
        return;
    const auto& palette = ThemePalette::instance();
    if (take->empty() && placeholderText.isNotEmpty())
    {
        const auto box = juce::Rectangle<int> (notes.getX() + 10, notes.getCentreY() - 18, notes.getWidth() - 20, 36);
        g.setColour (palette.border.panel.withAlpha (0.7f));
        g.fillRoundedRectangle (box.toFloat(), 4.0f);
        g.setColour (palette.text.bright.withAlpha (0.7f));
        g.setFont (juce::Font (12.0f));
        g.drawFittedText (placeholderText, box.reduced (6, 2), juce::Justification::centred, 2);
    }
    if (statusText.isNotEmpty())
    {
        const auto box = statusBox (statusText);
        g.setColour (palette.border.panel.withAlpha (0.82f));
        g.fillRect (box);
        g.setColour (palette.text.bright.withAlpha (faded ? 0.45f : 0.8f));
        g.setFont (juce::Font (11.0f));
        g.drawText (statusText, box.reduced (4, 0), juce::Justification::centredRight, true);
    }
}
