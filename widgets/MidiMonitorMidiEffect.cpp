/*
 * Shows the MIDI passing through a slot, either as a keyboard with a table of sounding notes or as
 * a scrolling event log, and lets the mouse play notes, bend and modulation. Live levels arrive
 * through setLiveState and log events through appendRawEvents; both store what they get and ask
 * for a repaint, and painting reads the stored values. A mouse gesture runs from mouseDown to
 * mouseUp, and releaseHeldPreview ends it early when the panel is muted, folded, hidden or
 * switched to the log. View changes made by the user go out through publishViewState, while
 * setState takes them in without sending them back.
 */
#include "widgets/MidiMonitorMidiEffect.h"
#include "widgets/PianoKeyboardPainter.h"

#include "effects/editors/PanelControlValues.h"
#include "theme/ImageAdjust.h"
#include "theme/ResourceImages.h"
#include "theme/ThemePalette.h"
#include "theme/ThemedDrawing.h"
#include "widgets/NoteNaming.h"

#include <cmath>

namespace
{
// NaN and infinity become 0 rather than a limit. A stored NaN would differ from itself in
// takeValue and so ask for a repaint on each update.
float unitValue (float v, float lowest = 0.0f)
{
    return std::isfinite (v) ? juce::jlimit (lowest, 1.0f, v) : 0.0f;
}

// Sets the flag on a difference but does not clear it, so one flag can gather the result of many
// calls.
template <typename T> void takeValue (T& held, T value, bool& changed)
{
    if (held != value)
    {
        held = value;
        changed = true;
    }
}

// The log's type column, coloured by the event's kind.
juce::Colour logTypeColour (int type)
{
    // Indexed by the same type codes as the texts in eventTypeText, so the two tables must keep
    // the same order and length.
    static const juce::uint32 colours[] = {0xffffffff, 0xff8c8c8c, 0xffffb347, 0xffcca8ff,
                                           0xff78d4a0, 0xff78d4a0, 0xffddaa77, 0xffaa6699};
    return juce::Colour (type >= 0 && type < 8 ? colours[type] : 0xff666666);
}

juce::String channelText (int channel)
{
    return juce::String (channel);
}
} // namespace

MidiMonitorMidiEffect::MidiMonitorMidiEffect()
{
    accentColour = juce::Colour (0xff35c47e);
    viewBox.addItem ("Active Notes", 1);
    viewBox.addItem ("Raw Data", 2);
    viewBox.setSelectedId (1, juce::dontSendNotification);
    viewBox.setTooltip ("What the monitor displays - this is a view setting and does not change the MIDI passing "
                        "through.");
    // Combo ids start at 1 because JUCE reserves 0 for no selection; view modes start at 0, so id
    // 2 is mode 1.
    viewBox.onChange = [this] { selectViewMode (viewBox.getSelectedId() - 1); };
    addAndMakeVisible (viewBox);

    clearButton.setTooltip ("Clear the captured MIDI log.");
    clearButton.onClick = [this] { clearLog(); };
    copyButton.setTooltip ("Copy the captured MIDI log to the clipboard.");
    copyButton.onClick = [this] { juce::SystemClipboard::copyTextToClipboard (logText()); };
    captureButton.setTooltip ("Pause or resume capturing incoming MIDI.");
    captureButton.onClick = [this] { toggleCapture(); };
    updateCaptureImages();
    // The log's controls start hidden, as the panel opens in mode 0; updateControlVisibility shows
    // them when the log is chosen.
    addChildComponent (clearButton);
    addChildComponent (copyButton);
    addChildComponent (captureButton);

    logScrollBar.setSingleStepSize (1.0);
    logScrollBar.setAutoHide (false);
    logScrollBar.addListener (this);
    addChildComponent (logScrollBar);
    keyboardScrollBar.setSingleStepSize (1.0);
    keyboardScrollBar.setAutoHide (false);
    keyboardScrollBar.addListener (this);
    addChildComponent (keyboardScrollBar);

    // The item id is the channel number itself, 1 to 16.
    for (int c = 1; c <= 16; ++c)
        channelBox.addItem ("Ch " + juce::String (c), c);
    channelBox.setSelectedId (1, juce::dontSendNotification);
    channelBox.onChange = [this] { publishViewState(); };
    // setState does not report the change, so the reset has to publish the new view itself.
    onResetToDefaults = [this]
    {
        setState (getDefaultState());
        publishViewState();
    };
    // Folding releases a note or bend held with the mouse.
    onCollapsedChanged = [this] (bool isCollapsed)
    {
        if (isCollapsed)
            releaseHeldPreview();
        resized();
        repaint();
    };
    channelBox.setTooltip ("The MIDI channel that notes played on the keyboard are sent on.");
    addAndMakeVisible (channelBox);
    setSize (380, 320);
}

// Ends a gesture still in progress, so a held note gets its note-off. This may call onPreviewNote
// or onPitchBend, and whatever those callbacks capture must still exist at this point.
MidiMonitorMidiEffect::~MidiMonitorMidiEffect()
{
    logScrollBar.removeListener (this);
    keyboardScrollBar.removeListener (this);
    releaseHeldPreview();
}

int MidiMonitorMidiEffect::visibleNoteRows (float z)
{
    // Ties to even, as the rows were always rounded.
    const double rows = std::nearbyint (128.0 / juce::jmax ((double)z, 1.0));
    return juce::jlimit (8, 128, (int)rows);
}

// Places the two wheel strips side by side in the lowest 24 px of the 56 px column. At full width
// the inner 48 px split into 23 for modulation, a 2 px gap and 23 for the bend. A folded panel or
// a column under 42 px high gives empty areas, which contain no point and are not painted.
MidiMonitorMidiEffect::StripAreas MidiMonitorMidiEffect::getWheelStripBounds() const
{
    const auto content = collapsed ? juce::Rectangle<int>() : getContentBounds().reduced (4);
    StripAreas areas;
    const auto strip = content.withWidth (juce::jmin (content.getWidth(), 56));
    if (strip.getHeight() < 42)
        return areas;
    areas.strip = strip;
    const auto band = strip.withTop (strip.getBottom() - 24);
    const int inner = juce::jmax (0, strip.getWidth() - 8);
    const int y = band.getY() + 3;
    const int modWidth = juce::jmin (inner, juce::jmax (6, inner / 2 - 1));
    areas.modulation = {strip.getX() + 4, y, modWidth, 18};
    const int gap = juce::jmin (2, inner - modWidth);
    areas.pitchBend = {areas.modulation.getRight() + gap, y, juce::jmax (0, inner - modWidth - gap), 18};
    return areas;
}

// The 28 px cut off the bottom are the 24 px wheel band and a 4 px gap. The height test must agree
// with the one in getWheelStripBounds, or the keys and strips would overlap or leave a hole.
juce::Rectangle<int> MidiMonitorMidiEffect::getKeyboardBounds() const
{
    if (collapsed)
        return {};
    const auto content = getContentBounds().reduced (4);
    const auto column = content.withWidth (juce::jmin (content.getWidth(), 56));
    // Above the wheel strips when the column has room for them.
    return column.getHeight() > 41 ? column.withTrimmedBottom (28) : column;
}

juce::Rectangle<int> MidiMonitorMidiEffect::tableArea() const
{
    if (collapsed)
        return {};
    auto content = getContentBounds().reduced (4);
    // Skips the key column (56), a gap (2), the keyboard's scroll bar (10) and another gap (4).
    // updateKeyboardScrollBar places the bar by the same numbers.
    content.removeFromLeft (juce::jmin (content.getWidth(), 56 + 2 + 10 + 4));
    return content;
}

juce::Rectangle<int> MidiMonitorMidiEffect::listArea() const
{
    if (collapsed)
        return {};
    return getContentBounds().reduced (4).withTrimmedTop (listHeaderHeight);
}

// Whole rows that fit in the list. paintRawLog takes the same insets and header off its area; if
// the two differed, the oldest entries could not be scrolled fully into view.
int MidiMonitorMidiEffect::getVisibleLogRows() const
{
    // Below the list's 6 px inset and its column headers.
    const auto list = listArea();
    return juce::jmax (0, list.getHeight() - 12 - listHeaderHeight) / listRowHeight;
}

// Finds the note under a point, or -1 outside the keys. Rows count up from the bottom: with 256 px
// of keys and 64 rows a row is 4 px high, so 10 px above the bottom is row 2, and with scrollNote
// at 36 that is note 38.
int MidiMonitorMidiEffect::noteAtY (juce::Point<int> p) const
{
    const auto keys = getKeyboardBounds().reduced (4);
    if (keys.isEmpty() || !keys.contains (p))
        return -1;
    const int rows = visibleNoteRows (zoom);
    const float rowHeight = (float)keys.getHeight() / (float)rows;
    // On the topmost pixel line the division gives rows itself, one past the last row, so the
    // limit is needed.
    const int row = juce::jlimit (0, rows - 1, (int)((float)(keys.getBottom() - p.y) / rowHeight));
    return juce::jlimit (0, 127, scrollNote + row);
}

//==============================================================================
void MidiMonitorMidiEffect::setLiveState (const LiveState& live)
{
    if (isSlotMuted())
        return;
    bool changed = false;
    for (size_t n = 0; n < 128; ++n)
    {
        takeValue (noteLevels[n], unitValue (live.velocity[n]), changed);
        takeValue (noteAftertouch[n], unitValue (live.aftertouch[n]), changed);
        takeValue (noteChannels[n], live.channel[n], changed);
    }
    for (size_t c = 0; c < 16; ++c)
    {
        // The live arrays count channels from 0, the held ones from 1, so live index 0 lands in
        // slot 1. This also overwrites a value that a wheel drag has just put there.
        takeValue (pitchBendValues[c + 1], unitValue (live.pitchBend[c], -1.0f), changed);
        takeValue (modulationValues[c + 1], unitValue (live.modWheel[c]), changed);
        takeValue (slideValues[c + 1], unitValue (live.slide[c]), changed);
        takeValue (slideActive[c + 1], live.slideActive[c], changed);
    }
    if (changed)
        repaint();
}

juce::String MidiMonitorMidiEffect::eventTypeText (int typeCode)
{
    static const char* texts[] = {"Note On", "Note Off", "CC", "Pitch", "Poly AT", "Chan AT", "Prog", "SysEx"};
    return typeCode >= 0 && typeCode < 8 ? texts[typeCode] : "Other";
}

// Builds the log's data column from the fields that the event type uses. A type without a case
// shows its first data byte in hex, so 248 reads "0xF8".
juce::String MidiMonitorMidiEffect::describeEvent (const MidiMonitorEvent& e)
{
    using Virodad::NoteNaming::noteName;
    switch (e.type)
    {
    case MidiMonitorEvent::noteOn:
        return noteName (e.data1) + " vel " + juce::String (e.data2);
    case MidiMonitorEvent::noteOff:
        return noteName (e.data1);
    case MidiMonitorEvent::controller:
        return "CC" + juce::String (e.data1) + " = " + juce::String (e.data2);
    case MidiMonitorEvent::pitchBend:
        return juce::String (e.value);
    case MidiMonitorEvent::polyPressure:
        return noteName (e.data1) + " = " + juce::String (e.data2);
    case MidiMonitorEvent::channelPressure:
        return juce::String (e.data1);
    case MidiMonitorEvent::programChange:
        return "Pgm " + juce::String (e.data1);
    case MidiMonitorEvent::sysEx:
        return juce::String (e.size) + " bytes";
    default:
        return "0x" + juce::String::toHexString ((int)e.data1).toUpperCase();
    }
}

// Adds events to the end of the log and drops the oldest once maxLogEntries is passed. Events that
// arrive while the slot is muted or capture is paused are discarded, not queued for later.
void MidiMonitorMidiEffect::appendRawEvents (const std::vector<MidiMonitorEvent>& events)
{
    if (events.empty() || isSlotMuted() || !capturing)
        return;
    for (const auto& e : events)
    {
        // The texts are made once here, so painting and copying reuse them without the original
        // event.
        log.push_back ({e.type, e.channel, eventTypeText (e.type), describeEvent (e)});
        if ((int)log.size() > maxLogEntries)
            log.pop_front();
    }
    // The bar follows the log's length even when the list is not on view; the repaint below is
    // limited to the list and skipped when it cannot be seen.
    updateScrollBar();
    if (!collapsed && viewMode == 1 && isShowing())
        repaint (listArea());
}

void MidiMonitorMidiEffect::clearLog()
{
    log.clear();
    listScroll = 0;
    updateScrollBar();
    repaint();
}

// Pausing keeps the entries already captured and leaves the live keyboard and table running, as
// setLiveState does not look at this flag.
void MidiMonitorMidiEffect::toggleCapture()
{
    capturing = !capturing;
    updateCaptureImages();
    repaint();
}

// Rows are handed over oldest first, the reverse of the order in which the list is painted.
juce::String MidiMonitorMidiEffect::logText() const
{
    std::vector<PanelControlValues::MonitorRow> rows;
    rows.reserve (log.size());
    for (const auto& entry : log)
        rows.push_back ({entry.typeText, entry.dataText, channelText (entry.channel)});
    return PanelControlValues::monitorClipboardText (rows);
}

void MidiMonitorMidiEffect::updateCaptureImages()
{
    // Capturing shows "pause", paused shows "record".
    const auto image = Virodad::loadResourceImage (capturing ? "pause.png" : "rec.png");
    // The image is scaled to the button with its proportions kept, and the button keeps its size.
    // The three opacities are for the normal, hovered and pressed states.
    captureButton.setImages (false, true, true, image, 0.8f, {}, image, 1.0f, {}, image, 0.6f, {});
}

//==============================================================================
void MidiMonitorMidiEffect::selectViewMode (int mode)
{
    viewMode = juce::jlimit (0, 1, mode);
    listScroll = 0;
    // The log view has no keys or strips, so a gesture begun on them is ended here.
    if (viewMode != 0)
        releaseHeldPreview();
    resized();
    publishViewState();
    repaint();
}

void MidiMonitorMidiEffect::updateControlVisibility()
{
    const bool open = !collapsed;
    viewBox.setVisible (open);
    channelBox.setVisible (open && viewMode == 0);
    for (auto* c : std::initializer_list<juce::Component*>{&clearButton, &copyButton, &captureButton})
        c->setVisible (open && viewMode == 1);
}

void MidiMonitorMidiEffect::updateScrollBar()
{
    const int visible = getVisibleLogRows(), total = (int)log.size();
    // The log can shrink or the list grow taller, so the offset is brought back into range before
    // the bar's visibility is decided. With 100 entries and 20 visible rows the largest offset is
    // 80.
    listScroll = juce::jlimit (0, juce::jmax (0, total - visible), listScroll);
    const bool show = !collapsed && viewMode == 1 && visible > 0 && total > visible;
    logScrollBar.setVisible (show);
    if (!show)
        return;
    logScrollBar.setRangeLimits (0.0, (double)total, juce::dontSendNotification);
    // Without dontSendNotification the bar would call scrollBarMoved in answer to a change that
    // came from here.
    logScrollBar.setCurrentRange ((double)listScroll, (double)visible, juce::dontSendNotification);
    const auto c = getContentBounds();
    // Sits in the 12 px that paintRawLog keeps free to the right of its columns.
    logScrollBar.setBounds (c.getRight() - 20, c.getY() + 46, 10, juce::jmax (0, c.getHeight() - 56));
}

// Serves both scroll bars; a bar other than the keyboard's is taken as the log's. An unchanged
// position returns early, so small movements within one row cause no repaint or publishing.
void MidiMonitorMidiEffect::scrollBarMoved (juce::ScrollBar* bar, double newRangeStart)
{
    if (bar == &keyboardScrollBar)
    {
        const int n = visibleNoteRows (zoom);
        // The bar runs from the top down while notes rise from the bottom up, so the position is
        // mirrored. With 64 rows, bar position 0 gives first note 64 (127 at the top) and position
        // 64 gives first note 0.
        const int first = juce::jlimit (0, 128 - n, 128 - n - juce::roundToInt (newRangeStart));
        if (first == scrollNote)
            return;
        scrollNote = first;
        keyboardViewMoved();
        return;
    }
    const int largest = juce::jmax (0, (int)log.size() - getVisibleLogRows());
    const int offset = juce::jlimit (0, largest, juce::roundToInt (newRangeStart));
    if (offset == listScroll)
        return;
    listScroll = offset;
    repaint (listArea());
}

void MidiMonitorMidiEffect::updateEnabledStates()
{
    // A muted slot plays nothing from the keyboard or strips.
    if (isSlotMuted())
        releaseHeldPreview();
    repaint();
}

//==============================================================================
void MidiMonitorMidiEffect::startPreviewNote (int note)
{
    previewChannel = PanelControlValues::midiChannelFromComboId (channelBox.getSelectedId());
    previewNote = note;
    if (onPreviewNote)
        onPreviewNote (note, true, previewChannel);
    repaint();
}

void MidiMonitorMidiEffect::releaseHeldPreviewNote()
{
    if (previewNote < 0)
        return;
    // The held note is cleared before the callback runs, so a call that comes back in here finds
    // nothing held and sends no second note-off.
    const int note = previewNote, channel = previewChannel;
    previewNote = -1;
    previewChannel = 1;
    if (onPreviewNote)
        onPreviewNote (note, false, channel);
    repaint();
}

// Turns the pointer's height in the strip into a value and sends it. A pointer beyond the strip
// stays at the nearest end, so a drag may leave the strip. In an 18 px strip, 9 px below the top
// gives 0.5, which is modulation 0.5 or a centred bend of 0.
void MidiMonitorMidiEffect::updateWheelFromPointer (juce::Point<int> p)
{
    if (!controllerDrag)
        return;
    const auto areas = getWheelStripBounds();
    const auto r = controllerTarget == pitchBendTarget ? areas.pitchBend : areas.modulation;
    if (r.getHeight() < 2)
        return;
    const int k = juce::jlimit (1, 16, controllerChannel);
    const float g = juce::jlimit (0.0f, 1.0f, 1.0f - (float)(p.y - r.getY()) / (float)r.getHeight());
    if (controllerTarget == pitchBendTarget)
    {
        const float v = juce::jlimit (-1.0f, 1.0f, 2.0f * g - 1.0f);
        pitchBendValues[(size_t)k] = lastPitchBend = v;
        if (onPitchBend)
            onPitchBend (k, v);
    }
    else
    {
        modulationValues[(size_t)k] = lastModulation = g;
        if (onModWheel)
            onModWheel (k, g);
    }
    repaint();
}

// Starts a wheel drag or a keyboard gesture; other presses go to the base class. Events from child
// components are passed on too, as their positions are relative to the child and not to this
// panel.
void MidiMonitorMidiEffect::mouseDown (const juce::MouseEvent& e)
{
    const bool onChild = e.eventComponent != this;
    if (onChild || collapsed || viewMode != 0 || !e.mods.isLeftButtonDown())
    {
        InternalMidiEffectComponent::mouseDown (e);
        return;
    }
    const auto p = e.getPosition();
    const auto areas = getWheelStripBounds();
    const bool onMod = areas.modulation.contains (p), onBend = areas.pitchBend.contains (p);
    if (onMod || onBend)
    {
        controllerTarget = onMod ? modulationTarget : pitchBendTarget;
        // wheelChannel must be asked before controllerDrag is set, because during a drag it
        // returns controllerChannel, which would still be the old one. The channel then stays
        // fixed until the drag ends, whatever notes come and go.
        controllerChannel = wheelChannel();
        controllerDrag = true;
        updateWheelFromPointer (p);
        return;
    }
    if (getKeyboardBounds().contains (p))
    {
        // Set even when the press lands on the panel's 4 px border, where noteAtY gives -1;
        // dragging from there onto the keys then starts a note.
        keyboardHeld = true;
        if (const int note = noteAtY (p); note >= 0)
            startPreviewNote (note);
        return;
    }
    InternalMidiEffectComponent::mouseDown (e);
}

void MidiMonitorMidiEffect::mouseDrag (const juce::MouseEvent& e)
{
    if (controllerDrag)
    {
        updateWheelFromPointer (e.getPosition());
        return;
    }
    if (keyboardHeld)
    {
        const int note = noteAtY (e.getPosition());
        // Off the keys the last note keeps sounding. Moving to another key releases the old note
        // first, since just one preview note is remembered.
        if (note >= 0 && note != previewNote)
        {
            releaseHeldPreviewNote();
            startPreviewNote (note);
        }
        return;
    }
    InternalMidiEffectComponent::mouseDrag (e);
}

// Closes a wheel drag and does nothing when none is running. The channel is reset last because the
// bend's return to centre still has to go out on it.
void MidiMonitorMidiEffect::endControllerDrag()
{
    if (!controllerDrag)
        return;
    if (controllerTarget == pitchBendTarget)
    {
        // The bend springs back; the modulation keeps its value.
        const int k = juce::jlimit (1, 16, controllerChannel);
        lastPitchBend = 0.0f;
        pitchBendValues[(size_t)k] = 0.0f;
        if (onPitchBend)
            onPitchBend (k, 0.0f);
    }
    controllerDrag = false;
    controllerTarget = noTarget;
    controllerChannel = 1;
}

// Ends whichever mouse gesture is running, without waiting for mouseUp. With nothing held it sends
// nothing, so callers need not check first.
void MidiMonitorMidiEffect::releaseHeldPreview()
{
    endControllerDrag();
    if (keyboardHeld)
    {
        releaseHeldPreviewNote();
        keyboardHeld = false;
    }
}

void MidiMonitorMidiEffect::mouseUp (const juce::MouseEvent& e)
{
    if (controllerDrag)
    {
        endControllerDrag();
        return;
    }
    if (keyboardHeld)
    {
        releaseHeldPreviewNote();
        keyboardHeld = false;
        return;
    }
    InternalMidiEffectComponent::mouseUp (e);
}

// Keeps the top row at or below note 127: with 64 rows the first visible note can be at most 64,
// with 128 rows it can be only 0.
void MidiMonitorMidiEffect::limitScroll()
{
    scrollNote = juce::jlimit (0, 128 - visibleNoteRows (zoom), scrollNote);
}

// Offers the wheel to the modulator strip first, then zooms the keyboard or scrolls the log,
// depending on the view and on where the pointer is.
void MidiMonitorMidiEffect::mouseWheelMove (const juce::MouseEvent& e, const juce::MouseWheelDetails& wheel)
{
    if (handleModulatorWheel (e, wheel, collapsed, modStripOption))
    {
        repaint();
        return;
    }
    const auto p = e.getPosition();
    // A wheel the view does not use goes on to the rack around it.
    if (!collapsed && viewMode == 0 && getKeyboardBounds().contains (p) && std::abs (wheel.deltaY) >= 0.0001f)
    {
        const int before = visibleNoteRows (zoom);
        const int n = noteAtY (p);
        zoom = juce::jlimit (1.0f, 8.0f, zoom + (wheel.deltaY > 0.0f ? 0.25f : -0.25f));
        const int after = visibleNoteRows (zoom);
        // Keeps the note under the pointer at about the same height. Zooming from 2 to 2.25 goes
        // from 64 rows to 57: note 60 with scrollNote 36 is row 24, a fraction of 24/63, which
        // becomes row 21 of the new 57, so scrollNote turns to 39.
        if (after != before && n >= 0)
        {
            const float f =
                before < 2 ? 0.0f : (float)juce::jlimit (0, before - 1, n - scrollNote) / (float)(before - 1);
            scrollNote = n - juce::roundToInt ((float)juce::jmax (after - 1, 1) * f);
        }
        // The shift above can pass either end of the note range, so it is limited before the view
        // is published.
        limitScroll();
        keyboardViewMoved();
        return;
    }
    if (const int largest = (int)log.size() - getVisibleLogRows();
        !collapsed && viewMode == 1 && listArea().contains (p) && largest > 0)
    {
        // Offset 0 is the newest entry, so wheeling up lowers the offset.
        listScroll = juce::jlimit (0, largest, listScroll + (wheel.deltaY > 0.0f ? -3 : 3));
        updateScrollBar();
        repaint (listArea());
        return;
    }
    juce::Component::mouseWheelMove (e, wheel);
}

// A hidden panel may not get the mouseUp that would end the gesture, which would leave a note
// sounding or a bend held.
void MidiMonitorMidiEffect::visibilityChanged()
{
    if (!isVisible())
        releaseHeldPreview();
}

// Sets visibility, then places the controls for the current view, then both scroll bars. It also
// runs on a change of view or folding, when the size itself may stay the same.
void MidiMonitorMidiEffect::resized()
{
    updateControlVisibility();
    if (collapsed)
        layoutCollapsedHeader();
    else
    {
        auto content = getContentBounds();
        layoutHeader (content);
    }
    if (viewMode == 0)
    {
        // The table's top row: the view box, then the channel box at the right end.
        const auto table = tableArea();
        const auto inner = table.reduced (6, 0).withWidth (juce::jmax (0, table.getWidth() - 12));
        const int height = juce::jlimit (0, 18, getContentBounds().reduced (4).getHeight() - 12);
        // The band takes the rightmost 200 px, or less in a narrow table: 76 for the channel box,
        // 6 for the gap and the remaining 118 for the view box. paintActiveNotesTable leaves the
        // same 200 px free beside its label.
        auto band = juce::Rectangle<int> (inner.getRight() - juce::jmin (inner.getWidth(), 200), table.getY() + 6,
                                          juce::jmin (inner.getWidth(), 200), height);
        channelBox.setBounds (band.removeFromRight (juce::jmin (band.getWidth(), 76)));
        band.removeFromRight (juce::jmin (band.getWidth(), 6));
        viewBox.setBounds (band);
    }
    else
    {
        // Raw Data: the controls take the row above the log.
        auto row = getContentBounds().reduced (4);
        row = row.removeFromTop (juce::jmin (row.getHeight(), listHeaderHeight));
        // Taken from the right edge inwards, so the view box gets the width that is left.
        copyButton.setBounds (row.removeFromRight (36));
        row.removeFromRight (2);
        clearButton.setBounds (row.removeFromRight (36));
        row.removeFromRight (2);
        captureButton.setBounds (row.removeFromRight (18));
        row.removeFromRight (4);
        viewBox.setBounds (row);
    }
    updateScrollBar();
    updateKeyboardScrollBar();
}

// Zoom and first note are part of the saved view, so moving the keyboard publishes the state as
// well as repainting.
void MidiMonitorMidiEffect::keyboardViewMoved()
{
    updateKeyboardScrollBar();
    publishViewState();
    repaint();
}

void MidiMonitorMidiEffect::updateKeyboardScrollBar()
{
    const int n = visibleNoteRows (zoom);
    // At 128 rows the whole range is on view and there is nothing to scroll.
    const bool show = !collapsed && viewMode == 0 && n < 128;
    keyboardScrollBar.setVisible (show);
    if (!show)
        return;
    limitScroll();
    keyboardScrollBar.setRangeLimits (0.0, 128.0, juce::dontSendNotification);
    // The mirror of the sum in scrollBarMoved; both must change together.
    keyboardScrollBar.setCurrentRange ((double)(128 - n - scrollNote), (double)n, juce::dontSendNotification);
    const auto content = getContentBounds().reduced (4);
    keyboardScrollBar.setBounds (content.getX() + juce::jmin (content.getWidth(), 56) + 2, content.getY(), 10,
                                 content.getHeight());
}

void MidiMonitorMidiEffect::paintRawLog (juce::Graphics& g, juce::Rectangle<int> a)
{
    Virodad::fillThemedPanel (g, a.toFloat(), 4.0f);
    const int inner = juce::jmax (0, a.getWidth() - 12);
    const int width = inner - juce::jmin (inner, 12); // room for the scroll bar
    // Type and data take 30 and 50 percent and the channel gets the rest: a width of 300 gives 90,
    // 150 and 60. The minimum widths keep short texts readable in a narrow panel.
    const int typeWidth = juce::jmax (60, juce::roundToInt (0.3 * width));
    const int dataWidth = juce::jmax (80, juce::roundToInt (0.5 * width));
    const int channelWidth = juce::jmax (24, width - dataWidth - typeWidth);
    const int x = a.getX() + 6, top = a.getY() + 6;
    const int left[] = {x, x + typeWidth, x + typeWidth + dataWidth};
    const int widths[] = {typeWidth, dataWidth, channelWidth};

    g.setFont (juce::Font (10.0f));
    g.setColour (juce::Colour (0xff8f8f98));
    const char* headers[] = {"Type", "Data", "Ch"};
    for (int i = 0; i < 3; ++i)
        g.drawText (headers[i], left[i], top, widths[i], 16, juce::Justification::centredLeft, true);

    const int innerHeight = juce::jmax (0, a.getHeight() - 12);
    const int rowsTop = top + juce::jmin (listHeaderHeight, innerHeight);
    const auto rowsArea = juce::Rectangle<int> (x, rowsTop, width, juce::jmax (0, a.getBottom() - 6 - rowsTop));
    if (log.empty())
    {
        g.setFont (juce::Font (11.0f));
        g.setColour (juce::Colour (0xff555560));
        g.drawText ("No MIDI data yet", rowsArea, juce::Justification::centred, true);
        return;
    }
    const int rows = juce::jmin (rowsArea.getHeight() / listRowHeight, (int)log.size() - listScroll);
    for (int r = 0; r < rows; ++r)
    {
        // Entries are stored oldest first and drawn newest first. With 100 entries and an offset
        // of 3, the top row is log[96].
        const auto& entry = log[log.size() - 1 - (size_t)(listScroll + r)];
        const int y = rowsTop + r * listRowHeight;
        g.setColour (logTypeColour (entry.type));
        g.drawText (entry.typeText, left[0], y, widths[0], listRowHeight, juce::Justification::centredLeft, true);
        g.setColour (juce::Colour (0xffb4b4b4));
        g.drawText (entry.dataText, left[1], y, widths[1], listRowHeight, juce::Justification::centredLeft, true);
        g.setColour (juce::Colour (0xff909090));
        g.drawText (channelText (entry.channel), left[2], y, widths[2], listRowHeight, juce::Justification::centredLeft,
                    true);
    }
}

void MidiMonitorMidiEffect::paintKeyboard (juce::Graphics& g)
{
    if (viewMode == 1)
    {
        paintRawLog (g, listArea());
        return;
    }
    const auto& palette = ThemePalette::instance();
    const auto panel = getKeyboardBounds();
    if (!panel.isEmpty())
    {
        Virodad::fillThemedPanel (g, panel.toFloat(), 4.0f);
        const auto keys = panel.reduced (4);
        const int rows = visibleNoteRows (zoom);
        if (!keys.isEmpty())
            Virodad::drawVerticalPianoKeyboard (
                g, keys, scrollNote, rows,
                [this] (int note)
                {
                    // previewNote is -1 when nothing is held, which matches no key.
                    const bool held = note == previewNote;
                    return Virodad::KeyHighlight{PanelControlValues::monitorKeyLevel (
                                                     noteLevels[(size_t)note], noteAftertouch[(size_t)note], held),
                                                 held};
                },
                palette.accent.primary, true);
    }
    paintWheelStrips (g);
    paintActiveNotesTable (g, tableArea());
}

void MidiMonitorMidiEffect::paintActiveNotesTable (juce::Graphics& g, juce::Rectangle<int> a)
{
    if (a.isEmpty())
        return;
    Virodad::fillThemedPanel (g, a.toFloat(), 4.0f);
    const auto inner = juce::Rectangle<int> (a.getX() + 6, a.getY() + 6, juce::jmax (0, a.getWidth() - 12),
                                             juce::jmax (0, a.getHeight() - 12));
    const int W = inner.getWidth();
    g.setColour (juce::Colour (0xffd7d7db));
    g.setFont (juce::Font (11.0f, juce::Font::bold));
    g.drawText ("View mode", inner.getX(), inner.getY(), W - juce::jmin (W, 200), 18, juce::Justification::centredLeft,
                true);

    int widths[7] = {juce::jmax (40, juce::roundToInt (0.19 * W)),
                     juce::jmax (24, juce::roundToInt (0.12 * W)),
                     juce::jmax (24, juce::roundToInt (0.11 * W)),
                     juce::jmax (26, juce::roundToInt (0.12 * W)),
                     juce::jmax (32, juce::roundToInt (0.18 * W)),
                     juce::jmax (26, juce::roundToInt (0.14 * W)),
                     0};
    // The last column takes what the rounded widths leave: at 300 px the first six are 57, 36, 33,
    // 36, 54 and 42, so 42 remain.
    widths[6] = juce::jmax (16, W - (widths[0] + widths[1] + widths[2] + widths[3] + widths[4] + widths[5]));
    int lefts[7];
    // x must grow by the width of the column just placed before i moves on. The other order would
    // skip the first width and read past the array at the end.
    for (int i = 0, x = inner.getX(); i < 7; x += widths[i], ++i)
        lefts[i] = x;

    auto rest = inner;
    rest.removeFromTop (juce::jmin (18, rest.getHeight()));
    const auto header = rest.removeFromTop (juce::jmin (18, rest.getHeight()));
    g.setFont (juce::Font (10.0f));
    g.setColour (juce::Colour (0xff8f8f98));
    const char* const titles[] = {"Note", "Vel", "AT", "Mod", "Pitch", "Slide", "Ch"};
    for (int i = 0; i < 7; ++i)
        g.drawText (titles[i], lefts[i], header.getY(), widths[i], juce::jmin (16, header.getHeight()),
                    juce::Justification::centredLeft, true);

    int y = rest.getY();
    // Just as many rows are asked for as fit at 14 px each.
    for (const auto& row : activeNoteRows (rest.getHeight() / 14))
    {
        for (int column = 0; column < 7; ++column)
        {
            g.setColour (row[(size_t)column].colour);
            g.drawText (row[(size_t)column].text, lefts[column], y, widths[column], 14,
                        juce::Justification::centredLeft, true);
        }
        y += 14;
    }
}

// Makes one table row for each sounding note, from the lowest up, and stops at maxRows, so the
// highest notes are the ones left out. Mod, pitch and slide belong to the channel, so two notes on
// one channel show the same values there.
std::vector<std::array<MidiMonitorMidiEffect::TableCell, 7>> MidiMonitorMidiEffect::activeNoteRows (int maxRows) const
{
    const juce::Colour value (0xffb2b2bc), none (0xff606068);
    std::vector<std::array<TableCell, 7>> rows;
    for (int note = 0; note < 128 && (int)rows.size() < maxRows; ++note)
    {
        if (noteLevels[(size_t)note] <= 0.001f)
            continue;
        const int channel = juce::jmax (1, noteChannels[(size_t)note]);
        const auto c = (size_t)juce::jlimit (1, 16, channel);
        auto seven = [] (float v) { return juce::String (juce::roundToInt (v * 127.0f)); };
        const float aftertouch = noteAftertouch[(size_t)note];
        const float mod = modulationValues[c], bend = pitchBendValues[c], slide = slideValues[c];
        // An active slide is shown even at value 0, which tells it apart from no slide at all.
        const bool sliding = slide > 0.005f || slideActive[c] != 0;
        rows.push_back (
            {TableCell{Virodad::NoteNaming::noteName (note), juce::Colour (0xffd0d0d7)},
             TableCell{seven (noteLevels[(size_t)note]), value},
             TableCell{juce::roundToInt (aftertouch * 127.0f) < 1 ? juce::String ("-") : seven (aftertouch), value},
             mod > 0.005f ? TableCell{seven (mod), juce::Colour (0xff76c7ff)} : TableCell{"-", none},
             std::abs (bend) > 0.005f ? TableCell{juce::String (bend, 2), juce::Colour (0xffcca8ff)}
                                      : TableCell{"-", none},
             sliding ? TableCell{seven (slide), juce::Colour (0xff8ad4b8)} : TableCell{"-", none},
             TableCell{juce::String (channel), value}});
    }
    return rows;
}

// Picks the channel whose bend and modulation the strips show and change: the one being dragged,
// else that of the highest sounding note, else the one in the channel box. The result is limited
// to 1 to 16 in the first two cases, as it is used as an array index.
int MidiMonitorMidiEffect::wheelChannel() const
{
    if (controllerDrag)
        return juce::jlimit (1, 16, controllerChannel);
    for (int n = 127; n >= 0; --n)
        if (noteLevels[(size_t)n] > 0.001f)
            return juce::jlimit (1, 16, noteChannels[(size_t)n]);
    return PanelControlValues::midiChannelFromComboId (channelBox.getSelectedId());
}

void MidiMonitorMidiEffect::paintWheelStrips (juce::Graphics& g)
{
    const auto areas = getWheelStripBounds();
    if (areas.modulation.isEmpty() && areas.pitchBend.isEmpty())
        return;
    Virodad::fillThemedPanel (g, areas.strip.withTop (areas.strip.getBottom() - 24).toFloat(), 4.0f);
    const auto k = (size_t)wheelChannel();
    const float m = unitValue (modulationValues[k]), b = unitValue (pitchBendValues[k], -1.0f);
    const auto accent = ThemePalette::instance().accent.primary;
    const auto mod = areas.modulation.toFloat(), bend = areas.pitchBend.toFloat();
    g.setColour (juce::Colour (0xff23232b));
    g.fillRoundedRectangle (mod, 2.0f);
    g.fillRoundedRectangle (bend, 2.0f);
    g.setColour (accent);
    // The strip is 18 px high, so a modulation of 0.5 fills its lower 9 px.
    if (m > 0.0f)
        g.fillRoundedRectangle (mod.withTop (mod.getBottom() - 18.0f * m), 2.0f);
    // The bend grows up or down from the strip's centre.
    const float centre = bend.getCentreY();
    // Half the strip is 9 px. A bend of 0.5 fills 4.5 px upwards from the centre, -0.5 the same
    // amount downwards.
    if (b != 0.0f)
        g.fillRoundedRectangle (bend.getX(), b > 0.0f ? centre - 9.0f * b : centre, bend.getWidth(),
                                9.0f * std::abs (b), 2.0f);
    g.setColour (juce::Colour (0xff686874));
    g.drawHorizontalLine (juce::roundToInt (centre), bend.getX(), bend.getRight());
    g.setColour (juce::Colours::white);
    g.setFont (juce::Font (8.0f));
    g.drawText ("MW", areas.modulation, juce::Justification::centred, false);
    g.drawText ("PB", areas.pitchBend, juce::Justification::centred, false);
}

void MidiMonitorMidiEffect::paint (juce::Graphics& g)
{
    paintBackground (g);
    if (collapsed)
        return;
    // A panel without any area cannot have an image made for it, so it takes the direct path too.
    if (!isSlotMuted() || getWidth() <= 0 || getHeight() <= 0)
    {
        paintKeyboard (g);
        return;
    }
    // A muted slot shows its monitor greyed out.
    juce::Image body (juce::Image::ARGB, getWidth(), getHeight(), true);
    {
        // The inner block ends the image's graphics context before the pixels are changed below.
        juce::Graphics ig (body);
        paintKeyboard (ig);
    }
    Virodad::scaleImageSaturationAndBrightness (body, 0.16f, 0.9f);
    g.setOpacity (1.0f); // the frame's muted cover left its alpha as the current colour
    g.drawImageAt (body, 0, 0);
}

// Saves the view settings and the preview channel; the log and the live levels are not part of the
// state.
juce::var MidiMonitorMidiEffect::getState() const
{
    MidiMonitorState s;
    s.instanceId = instanceId;
    s.mode = viewMode;
    s.keyboardZoom = zoom;
    s.keyboardFirstVisibleNote = scrollNote;
    s.previewOutputChannel = PanelControlValues::midiChannelFromComboId (channelBox.getSelectedId());
    return s.toVar();
}

void MidiMonitorMidiEffect::setState (const juce::var& state)
{
    auto s = MidiMonitorState::fromVar (state);
    // A stored view without an id keeps this panel's: a fresh one would make
    // every such state look new.
    if (state["instanceId"].toString().isEmpty())
        s.instanceId = instanceId;
    const int channel = PanelControlValues::midiChannelFromComboId (channelBox.getSelectedId());
    // A state equal to the present one stops here, so a view that comes back after being published
    // causes no new layout.
    if (s.instanceId == instanceId && s.mode == viewMode && s.keyboardZoom == zoom &&
        s.keyboardFirstVisibleNote == scrollNote && s.previewOutputChannel == channel)
        return;
    instanceId = s.instanceId;
    // Tested before viewMode is overwritten. A change of zoom, first note or channel alone does
    // not interrupt a held note.
    if (s.mode != viewMode)
        releaseHeldPreview();
    viewMode = s.mode;
    zoom = s.keyboardZoom;
    scrollNote = s.keyboardFirstVisibleNote;
    // Both boxes are set silently; a notification would run their onChange handlers and publish
    // the state that is just being loaded.
    viewBox.setSelectedId (viewMode + 1, juce::dontSendNotification);
    channelBox.setSelectedId (s.previewOutputChannel, juce::dontSendNotification);
    // Needed here because updateKeyboardScrollBar limits the first note only while its bar is
    // shown.
    limitScroll();
    resized();
    repaint();
}

void MidiMonitorMidiEffect::publishViewState()
{
    if (onStateChanged)
        onStateChanged (getState());
}
