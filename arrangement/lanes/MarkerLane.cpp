/*
 * Turns the song start, the markers and the song end into one list of items, then paints, hit
 * tests and drags against that list. The list is rebuilt at each use, so an item index holds only
 * while the markers stay unchanged. A press records what was grabbed, dragging moves just the
 * preview in dragX and dragBeat, and the release writes the result into the lane's state. Edits
 * from the mouse, menu, editor and colour picker end in sortAndReportMarkers or reportSongRange. A
 * negative songEndBeat stands for an end that follows the content.
 */
#include "arrangement/lanes/MarkerLane.h"
#include "widgets/AutomationLanePopups.h"

#include "arrangement/lanes/MarkerEditPopup.h"
#include "widgets/ColourSwatch.h"
#include "arrangement/lanes/RulerLaneSupport.h"
#include "theme/ThemePalette.h"
#include "widgets/CallOutBoxes.h"
#include "widgets/tutorial/TutorialPopupHost.h"

#include <algorithm>
#include <cmath>

using VirodadStore::MarkerState;

namespace
{
// Compares position by position, so the same markers in another order count as different. Beats
// less than 0.0001 apart count as equal; texts and colours must match exactly.
bool sameMarkers (const std::vector<MarkerState>& a, const std::vector<MarkerState>& b)
{
    if (a.size() != b.size())
        return false;
    for (size_t i = 0; i < a.size(); ++i)
        if (std::abs (a[i].beat - b[i].beat) >= 0.0001 || a[i].name != b[i].name || a[i].comment != b[i].comment
            || a[i].color != b[i].color)
            return false;
    return true;
}
} // namespace

void MarkerLane::setMarkers (const std::vector<MarkerState>& newMarkers, double songStart, double songEnd)
{
    // When the lane's own edit comes back with equal values, nothing is stored and no second
    // repaint is requested.
    if (sameMarkers (newMarkers, markers) && std::abs (songStart - songStartBeat) < 1e-9
        && std::abs (songEnd - songEndBeat) < 1e-9)
        return;
    markers = newMarkers;
    songStartBeat = songStart;
    songEndBeat = songEnd;
    ++repaintRequests;
    repaint();
}

void MarkerLane::setContentEndBeat (double beat)
{
    if (std::abs (beat - contentEndBeat) < 1e-9)
        return;
    contentEndBeat = beat;
    // The content end is drawn only while the song end is automatic; with a fixed end the value is
    // just kept for later.
    if (songEndBeat < 0.0)
    {
        ++repaintRequests;
        repaint();
    }
}

void MarkerLane::setPixelsPerBeat (double ppb)
{
    // The lower limit keeps the scale above zero, because the mouse handlers divide x positions by
    // it.
    const double v = juce::jmax (ppb, 0.0001);
    if (v != pixelsPerBeat)
    {
        pixelsPerBeat = v;
        ++repaintRequests;
        repaint();
    }
}

void MarkerLane::setPlayheadBeat (double beat)
{
    if (beat == playheadBeat)
        return;
    // Needs both the old and the new beat, so it has to run before playheadBeat is overwritten.
    Virodad::RulerLane::repaintPlayheadMove (*this, playheadBeat, beat, pixelsPerBeat);
    playheadBeat = beat;
}

// The order is fixed: start flag first, markers in list order, end flag last. Marker i is
// therefore item i + 1, and findGestureTarget relies on the first and last places. Later items are
// painted over earlier ones.
std::vector<MarkerLaneItem> MarkerLane::buildItems() const
{
    std::vector<MarkerLaneItem> items;
    items.push_back ({0, -1, juce::jmax (0.0, songStartBeat), "Start", {}, 0, false});
    for (int i = 0; i < (int) markers.size(); ++i)
    {
        const auto& m = markers[(size_t) i];
        // An unnamed marker gets the label "Marker" for display only; its stored name stays empty.
        items.push_back ({1, i, juce::jmax (0.0, m.beat), m.name.isEmpty() ? juce::String ("Marker") : m.name, m.comment,
                          (juce::uint32) m.color, false});
    }
    // With songEndBeat at -1 and content ending at beat 64, the end flag sits at 64 and is marked
    // automatic. A fixed end of 32 is shown at 32 whatever the content does.
    items.push_back ({2, -1, songEndBeat >= 0.0 ? songEndBeat : juce::jmax (0.0, contentEndBeat), "End", {}, 0,
                      songEndBeat < 0.0});
    return items;
}

// The left edge marks the beat and the label extends to the right of it. A label 30.2 pixels wide
// gives a chip of 31 + 12 = 43 pixels, and a lane 20 pixels high gives a chip height of 16.
juce::Rectangle<int> MarkerLane::itemBounds (const MarkerLaneItem& item) const
{
    const int width = (int) std::ceil (labelFont.getStringWidthFloat (item.label)) + 12;
    return {Virodad::RulerLane::beatToX (item.beat, pixelsPerBeat), 2, width, juce::jmax (0, getHeight() - 4)};
}

int MarkerLane::itemIndexAt (juce::Point<int> p) const
{
    // Searches from the back because paint draws from the front, so where chips overlap the one on
    // top is hit.
    const auto items = buildItems();
    for (int i = (int) items.size() - 1; i >= 0; --i)
        if (itemBounds (items[(size_t) i]).contains (p))
            return i;
    return -1;
}

double MarkerLane::snapped (double beat) const
{
    // A snap of 0 turns snapping off. With a snap of 0.25, beat 3.4 becomes 13.6 steps, rounds to
    // 14 and gives 3.5.
    return snapBeats > 0.0 ? std::round (beat / snapBeats) * snapBeats : beat;
}

double MarkerLane::snapBeat (double beat) const
{
    return juce::jmax (0.0, snapped (juce::jmax (0.0, beat)));
}

void MarkerLane::paint (juce::Graphics& g)
{
    Virodad::RulerLane::paintBackground (g, getLocalBounds());
    const auto& palette = ThemePalette::instance();
    const auto items = buildItems();
    g.setFont (labelFont);
    for (int i = 0; i < (int) items.size(); ++i)
    {
        const auto& item = items[(size_t) i];
        auto chip = itemBounds (item);
        // A flag is identified by its kind alone, while a marker needs its index too. The chip
        // follows the pointer without snapping; the line drawn after the loop shows the snapped
        // beat where it will land.
        if (dragging && item.kind == dragKind && (item.kind != 1 || item.markerIndex == dragIndex))
            chip.setX ((int) (dragX - grabOffset));
        // Colour 0 means that the marker has none of its own, so it follows the theme's accent.
        auto c = item.kind == 1 ? (item.colour != 0 ? juce::Colour (item.colour) : palette.accent.primary)
                                : palette.accent.secondary;
        if (item.automatic)
            c = c.withAlpha (0.45f);
        g.setColour (c);
        g.fillRoundedRectangle (chip.toFloat(), 3.0f);
        // hoveredItem is an index into the same item order that this loop walks. The outline is
        // left out during a drag.
        if (! dragging && i == hoveredItem)
        {
            g.setColour (juce::Colours::white.withAlpha (0.6f));
            g.drawRoundedRectangle (chip.toFloat().reduced (0.5f), 3.0f, 1.0f);
        }
        g.setColour (c.contrasting (0.9f).withAlpha (item.automatic ? 0.7f : 1.0f));
        g.drawText (item.label, chip, juce::Justification::centred, false);
        g.setColour (c.brighter (0.3f));
        // The line down the chip's left edge spans the whole lane height, so the exact beat stays
        // readable beside the label.
        g.fillRect (chip.getX(), 0, 2, getHeight());
    }
    if (dragging)
    {
        g.setColour (palette.accent.primary.withAlpha (0.9f));
        g.fillRect (Virodad::RulerLane::beatToX (dragBeat, pixelsPerBeat) - 1, 0, 2, getHeight());
    }
    Virodad::RulerLane::paintPlayhead (g, playheadBeat, pixelsPerBeat, getHeight());
}

void MarkerLane::mouseMove (const juce::MouseEvent& e)
{
    const int hovered = itemIndexAt (e.getPosition());
    if (hovered != hoveredItem)
    {
        hoveredItem = hovered;
        repaint();
    }
}

void MarkerLane::mouseExit (const juce::MouseEvent&)
{
    if (hoveredItem != -1)
    {
        hoveredItem = -1;
        repaint();
    }
}

void MarkerLane::mouseDown (const juce::MouseEvent& e)
{
    const auto items = buildItems();
    const int i = itemIndexAt (e.getPosition());
    if (e.mods.isPopupMenu())
    {
        // A click on free space leaves the marker index at -1, which handleMenuResult treats as no
        // marker.
        const int kind = i >= 0 ? items[(size_t) i].kind : 1;
        const int markerIndex = i >= 0 ? items[(size_t) i].markerIndex : -1;
        const double beat = juce::jmax (0.0, snapped (e.x / pixelsPerBeat));
        juce::PopupMenu menu;
        if (i < 0)
        {
            menu.addItem (1, "Insert marker");
            menu.addItem (2, "Hide marker lane");
        }
        else if (kind == 1)
        {
            menu.addItem (3, "Edit...");
            menu.addItem (4, "Set color...");
            menu.addItem (5, "Delete");
        }
        else if (kind == 2)
            menu.addItem (6, "Automatic (follow content)", true, songEndBeat < 0.0);
        else
            menu.addItem (7, "Reset to start", songStartBeat > 0.0);
        // The menu answers later, when the lane may already be gone, so the callback holds a
        // pointer that becomes null on deletion.
        juce::Component::SafePointer<MarkerLane> self (this);
        const auto at = e.getScreenPosition();
        menu.showMenuAsync (Virodad::TutorialPopupHost::adjustPopupMenuOptions (
                            Virodad::AutomationLanePopups::popupMenuOptionsAt (this, at)),
                            [self, markerIndex, beat] (int result)
                            {
                                if (self != nullptr)
                                    self->handleMenuResult (result, markerIndex, beat);
                            });
        return;
    }
    // Clears the earlier press first, so a press on free space leaves pressed false and the
    // following drag and release do nothing.
    pressed = dragging = false;
    dragIndex = -1;
    if (i < 0)
        return;
    const auto& item = items[(size_t) i];
    pressed = true;
    dragKind = item.kind;
    dragIndex = item.markerIndex;
    mouseDownX = dragX = (float) e.x;
    // Keeps the distance from the chip's left edge to the pointer, so the chip doesn't jump to the
    // pointer when the drag starts.
    grabOffset = (float) e.x - (float) itemBounds (item).getX();
    // Starting from the item's own beat lets a plain click seek exactly there, since mouseUp takes
    // its target from dragBeat.
    dragBeat = item.beat;
}

void MarkerLane::mouseDrag (const juce::MouseEvent& e)
{
    if (e.mods.isPopupMenu() || ! pressed)
        return;
    if (! dragging)
    {
        // Small movements still count as a click. Once the threshold has been passed, going back
        // towards the press point doesn't end the drag.
        if (std::abs ((float) e.x - mouseDownX) < (float) Virodad::RulerLane::dragThresholdPixels)
            return;
        dragging = true;
    }
    // The pointer limit keeps the chip's left edge from going below 0. With a grab offset of 10,
    // 20 pixels per beat and the pointer at 95, the edge is at 85, which is beat 4.25 and snaps to
    // 4 with a snap of 1.
    dragX = juce::jmax ((float) e.x, grabOffset);
    dragBeat = juce::jmax (0.0, snapped (juce::jmax (0.0, (double) (dragX - grabOffset) / pixelsPerBeat)));
    repaint();
    Virodad::RulerLane::followAutoScroll (*this, onDragAutoScroll, e);
}

void MarkerLane::mouseUp (const juce::MouseEvent& e)
{
    // An interval of 0 switches off JUCE's repeated drag events.
    beginDragAutoRepeat (0);
    // The gesture is copied and then cleared before any callback runs, so code called from here,
    // such as setMarkers, finds no drag in progress.
    const bool wasPressed = pressed, wasDragging = dragging;
    const int index = dragIndex, kind = dragKind;
    const double target = juce::jmax (0.0, dragBeat);
    pressed = dragging = false;
    dragIndex = -1;
    if (e.mods.isPopupMenu() || ! wasPressed)
        return;
    if (! wasDragging)
    {
        if (onSeekRequested)
            onSeekRequested (target);
        return;
    }
    if (kind == 1)
    {
        // setMarkers can replace the list while the button is held, so the index is checked
        // against the current size.
        if (juce::isPositiveAndBelow (index, (int) markers.size()))
        {
            markers[(size_t) index].beat = target;
            sortAndReportMarkers();
        }
    }
    else if (kind == 2)
    {
        // Keeps the song at least one beat or one snap step long, whichever is larger. With the
        // start at 8 and a snap of 4, dropping the end at 6 gives 12. The result isn't negative,
        // so dragging an automatic end makes it fixed.
        songEndBeat = juce::jmax (dragBeat, songStartBeat + juce::jmax (1.0, snapBeats));
        reportSongRange();
    }
    else
    {
        songStartBeat = target;
        // Only a fixed end limits the start. With the end at 16 and a snap of 1, dropping the
        // start at 20 moves it back to 15.
        if (songEndBeat >= 0.0 && songStartBeat >= songEndBeat)
            songStartBeat = juce::jmax (0.0, songEndBeat - juce::jmax (1.0, snapBeats));
        reportSongRange();
        if (onSeekRequested)
            onSeekRequested (songStartBeat);
    }
}

void MarkerLane::mouseDoubleClick (const juce::MouseEvent& e)
{
    if (e.mods.isPopupMenu())
        return;
    pressed = dragging = false;
    dragIndex = -1;
    const auto items = buildItems();
    const int i = itemIndexAt (e.getPosition());
    if (i < 0)
    {
        // Index -1 asks for a new marker; it joins the list only when the editor applies.
        openEditor (-1, snapBeat (e.x / pixelsPerBeat), {}, {}, 0);
        return;
    }
    const auto& item = items[(size_t) i];
    if (item.kind == 1)
    {
        if (juce::isPositiveAndBelow (item.markerIndex, (int) markers.size()))
        {
            const auto& m = markers[(size_t) item.markerIndex];
            openEditor (item.markerIndex, m.beat, m.name, m.comment, (juce::uint32) m.color);
        }
    }
    else if (onSeekRequested)
    {
        onSeekRequested (juce::jmax (0.0, item.beat));
    }
}

void MarkerLane::handleMenuResult (int itemId, int markerIndex, double beat)
{
    // The list may have changed while the menu was open. The beat matters only for inserting; a
    // dismissed menu returns 0 and falls through to the default case.
    const bool valid = juce::isPositiveAndBelow (markerIndex, (int) markers.size());
    switch (itemId)
    {
        case 1: openEditor (-1, beat, {}, {}, 0); break;
        case 2:
            if (onHideRequested)
                onHideRequested();
            break;
        case 3:
            if (valid)
            {
                const auto& m = markers[(size_t) markerIndex];
                openEditor (markerIndex, m.beat, m.name, m.comment, (juce::uint32) m.color);
            }
            break;
        case 4:
            if (valid)
                openColorPicker (markerIndex);
            break;
        case 5:
            if (valid)
            {
                markers.erase (markers.begin() + markerIndex);
                sortAndReportMarkers();
            }
            break;
        case 6:
            // Any negative end means automatic; buildItems then places the flag at the content
            // end.
            songEndBeat = -1.0;
            reportSongRange();
            break;
        case 7:
            songStartBeat = 0.0;
            reportSongRange();
            if (onSeekRequested)
                onSeekRequested (0.0);
            break;
        default: break;
    }
}

void MarkerLane::openEditor (int index, double beat, const juce::String& name, const juce::String& comment,
                             juce::uint32 colour)
{
    auto popup = std::make_unique<MarkerEditPopup> (name, comment, colour);
    juce::Component::SafePointer<MarkerLane> self (this);
    popup->onApply = [self, index, beat] (const juce::String& n, const juce::String& c, juce::uint32 col)
    {
        if (self != nullptr)
            self->applyMarkerEdit (index, beat, n, c, col);
    };
    // A new marker has no chip yet, so the call-out points at a strip 40 pixels wide at its beat.
    // An existing marker replaces this with its chip.
    juce::Rectangle<int> anchor (Virodad::RulerLane::beatToX (juce::jmax (0.0, beat), pixelsPerBeat), 0, 40, getHeight());
    if (index >= 0)
        for (const auto& item : buildItems())
            if (item.kind == 1 && item.markerIndex == index)
                anchor = itemBounds (item);
    // When the lane isn't on screen nothing is launched, and the unused popup is freed on return.
    if (isShowing())
        Virodad::launchAnchoredCallOut (std::move (popup), localAreaToGlobal (anchor), nullptr, 12.0f);
}

void MarkerLane::openColorPicker (int index)
{
    if (! juce::isPositiveAndBelow (index, (int) markers.size()))
        return;
    juce::Rectangle<int> anchor;
    for (const auto& item : buildItems())
        if (item.kind == 1 && item.markerIndex == index)
            anchor = itemBounds (item);
    juce::Component::SafePointer<MarkerLane> self (this);
    Virodad::showSwatchColourPicker (localAreaToGlobal (anchor), (juce::uint32) markers[(size_t) index].color,
                                     [self, index] (juce::uint32 argb)
                                     {
                                         // The choice can arrive after the lane was deleted or the
                                         // list became shorter, so both are checked again before
                                         // writing.
                                         if (self == nullptr || ! juce::isPositiveAndBelow (index, (int) self->markers.size()))
                                             return;
                                         self->markers[(size_t) index].color = (juce::int64) argb;
                                         self->sortAndReportMarkers();
                                     });
}

void MarkerLane::applyMarkerEdit (int index, double beat, const juce::String& name, const juce::String& comment,
                                  juce::uint32 colour)
{
    // A negative index appends a new marker at the given beat. For an existing marker the beat is
    // ignored, since editing changes only its texts and colour.
    if (index < 0)
        markers.push_back ({juce::jmax (0.0, beat), name, comment, (juce::int64) colour});
    else if (juce::isPositiveAndBelow (index, (int) markers.size()))
    {
        auto& m = markers[(size_t) index];
        m.name = name;
        m.comment = comment;
        m.color = (juce::int64) colour;
    }
    sortAndReportMarkers();
}

void MarkerLane::sortAndReportMarkers()
{
    // Marker indices can change here: with beats 4, 8 and 12, moving the first to 10 makes it
    // index 1. The stable sort keeps markers on the same beat in their previous order.
    std::stable_sort (markers.begin(), markers.end(),
                      [] (const MarkerState& a, const MarkerState& b) { return a.beat < b.beat; });
    repaint();
    if (onMarkersChanged)
        onMarkersChanged (markers);
}

// The end is passed on as stored, so receivers get a negative value while it is automatic.
void MarkerLane::reportSongRange()
{
    repaint();
    if (onSongRangeChanged)
        onSongRangeChanged (songStartBeat, songEndBeat);
}

juce::String MarkerLane::getTooltip()
{
    const auto items = buildItems();
    // hoveredItem is -1 without a hover and can also outlast a shorter list, so it is checked
    // before use.
    if (! juce::isPositiveAndBelow (hoveredItem, (int) items.size()))
        return {};
    const auto& item = items[(size_t) hoveredItem];
    return item.kind == 1 && item.comment.isNotEmpty() ? item.label + "\n" + item.comment : item.label;
}
