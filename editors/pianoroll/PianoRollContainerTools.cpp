// The piano roll container's tool work beyond the toolbar: stretching, the
// arpeggiator preview, zoom-to-fit with its restore, MIDI file drops, the
// overlay and the UI paths of tutorials and scripted gestures.
#include "editors/PianoRollContainer.h"

#include "Common/gestures/GestureAnchors.h"
#include "editors/pianoroll/StretchDialogContent.h"
#include "engine/TrackContent.h"
#include "theme/ThemePalette.h"
#include "widgets/GuardableDialogWindow.h"
#include "widgets/ThemedDialog.h"

namespace Virodad
{
namespace
{
// Width of the key strip, which takes up the left edge of the roll's view and is cut off wherever
// only the grid counts.
constexpr int keys = PianoRollComponent::keyboardWidth;

struct StretchPreset
{
    const char* label;
    double factor;
};
// Entry i has menu id i + 1, and handleStretchMenuResult maps it back. The count of six is written
// out in the menu loop and again in that method's range check, so a preset added or removed means
// changing both.
const StretchPreset stretchPresetTable[] = {{"x2 (double time)", 2.0}, {"x1.5 (dotted)", 1.5},
                                        {"x4/3", 4.0 / 3.0},       {"x3/4", 0.75},
                                        {"x2/3 (triplet feel)", 2.0 / 3.0}, {"x1/2 (half time)", 0.5}};

// Looks at the name only, in lower case so that "Song.MID" passes; whether the file exists is
// tested on the drop.
bool isMidiFileName (const juce::String& path)
{
    const auto extension = juce::File (path).getFileExtension().toLowerCase();
    return extension == ".mid" || extension == ".midi";
}
} // namespace

// Stretch ------------------------------------------------------------------

void PianoRollContainer::showStretchMenu()
{
    // The span is needed here only as a test that there is something to stretch; the values are
    // not used.
    double start = 0.0, end = 0.0;
    if (!roll.getSelectionSpan (start, end))
    {
        ThemedDialog::showMessage ("Stretch Notes", "Select at least two notes first.", this);
        return;
    }
    juce::PopupMenu menu;
    for (int i = 0; i < 6; ++i)
        menu.addItem (i + 1, stretchPresetTable[i].label);
    menu.addSeparator();
    menu.addItem (100, "Custom...");
    // The menu is answered after this method has returned, and the container may be deleted by
    // then. The safe pointer turns null in that case, where a plain this would dangle.
    juce::Component::SafePointer<PianoRollContainer> safe (this);
    menu.showMenuAsync (juce::PopupMenu::Options().withTargetComponent (&stretchButton), [safe] (int r) {
        if (safe != nullptr)
            safe->handleStretchMenuResult (r);
    });
}

void PianoRollContainer::handleStretchMenuResult (int r)
{
    // JUCE reports 0 for a menu closed without a choice, which matches neither branch.
    if (r >= 1 && r <= 6)
        roll.stretchSelectionByRatio (stretchPresetTable[r - 1].factor, PianoRollComponent::stretchFromStart);
    else if (r == 100)
        showStretchDialog();
}

void PianoRollContainer::showStretchDialog()
{
    double start = 0.0, end = 0.0;
    // Tested again because the selection can have changed while the menu was open.
    if (!roll.getSelectionSpan (start, end))
    {
        ThemedDialog::showMessage ("Stretch Notes",
                                   "Select at least two notes first.\n\nStretching time-scales a selection about a "
                                   "fixed anchor - a single note is just a resize, which you can do by dragging its "
                                   "edge.",
                                   this);
        return;
    }
    auto content = std::make_unique<StretchDialogContent> ((int)roll.getSelectedNotes().size(), end - start);
    juce::Component::SafePointer<PianoRollContainer> safe (this);
    // The stretch goes to the selection at the moment the dialog reports back; the note count and
    // length passed above are those from when it opened.
    content->onStretch = [safe] (double factor, PianoRollComponent::StretchAnchor anchor) {
        if (safe != nullptr)
            safe->roll.stretchSelectionByRatio (factor, anchor);
    };
    ThemedDialog::launchWindow (std::move (content), "Stretch Notes", false, this);
}

// Arpeggiator ----------------------------------------------------------------

void PianoRollContainer::openArp()
{
    if (onSidePanelToggled)
        onSidePanelToggled (false);
    // The arpeggiator works as a live preview inside the roll. The notes and selection are copied
    // before anything is generated, because the applyArpParams call at the end already overwrites
    // them. Editing stays suspended until commitArp, closeArp or discardArp ends the preview, so
    // the copies cannot fall behind the user's own edits.
    arpSnapshotNotes = roll.getNotes();
    arpSnapshotSelection.assign (roll.getSelectedNotes().begin(), roll.getSelectedNotes().end());
    roll.setEditingSuspended (true);
    arpOpen = true;
    arpPanel = std::make_unique<ArpeggiatorPanel>();
    arpPanel->onParamsChanged = [this] (const ArpParams& p) { applyArpParams (p); };
    arpPanel->onApply = [this] { commitArp(); };
    arpPanel->onCancel = [this] { closeArp(); };
    arpToggle.setToggleState (true, juce::dontSendNotification);
    if (onShowSidePanel)
        onShowSidePanel (arpPanel.get(), true);
    // Shows a first result with the panel's initial values, before any control is touched.
    applyArpParams (arpPanel->getParams());
}

// Generates from the snapshot, not from the roll's present notes; otherwise each parameter change
// would arpeggiate the previous result again. The result replaces the roll's notes without being
// committed as an edit.
void PianoRollContainer::applyArpParams (const ArpParams& params)
{
    const std::set<int> selection (arpSnapshotSelection.begin(), arpSnapshotSelection.end());
    auto notes = arpeggiateNotes (arpSnapshotNotes, selection, params);
    const auto count = (int)notes.size();
    roll.setNotes (std::move (notes));
    // Counts the selected indexes that point at a note, to find where the generated notes begin.
    // With 10 notes and the selection {2, 5, 40}, two are valid, so 8 notes stay and the generated
    // ones start at index 8.
    int valid = 0;
    for (auto i : selection)
        valid += (i >= 0 && i < (int)arpSnapshotNotes.size()) ? 1 : 0;
    // The generated notes follow the unselected ones; with no selection they are all generated.
    const int first = selection.empty() ? 0 : (int)arpSnapshotNotes.size() - valid;
    std::vector<int> generated;
    for (int i = first; i < count; ++i)
        generated.push_back (i);
    roll.setSelection (generated);
    // The lane holds its own selection and clip length, so it has to follow the roll after each
    // new result.
    lane.setSelection ({generated.begin(), generated.end()});
    lane.setClipLength (roll.getContentLength());
    lane.repaint();
    if (onNotesReplaced)
        onNotesReplaced();
}

// Keeps the preview: the roll already holds the generated notes, so they only need to be committed
// as one edit. The snapshots are dropped, as there is nothing left to go back to.
void PianoRollContainer::commitArp()
{
    roll.setEditingSuspended (false);
    arpOpen = false;
    roll.commitNotesEdit ("Arpeggiator");
    arpSnapshotNotes.clear();
    arpSnapshotSelection.clear();
    dismissArpPanel();
}

// Cancels the preview by putting the snapshot back. The notes go in before the selection, whose
// indexes refer to them. The lane then copies the selection from the roll, so both show the same
// one.
void PianoRollContainer::closeArp()
{
    arpOpen = false;
    roll.setNotes (std::move (arpSnapshotNotes));
    roll.setSelection (arpSnapshotSelection);
    // The vector was moved from above; clear brings it to a known empty state.
    arpSnapshotNotes.clear();
    const auto& selected = roll.getSelectedNotes();
    lane.setSelection ({selected.begin(), selected.end()});
    lane.repaint();
    roll.setEditingSuspended (false);
    if (onNotesReplaced)
        onNotesReplaced();
    dismissArpPanel();
}

// Ends the preview without restoring the snapshot, unlike closeArp: the roll keeps whatever notes
// it holds at this moment, and nothing is committed.
void PianoRollContainer::discardArp()
{
    arpOpen = false;
    roll.setEditingSuspended (false);
    arpSnapshotNotes.clear();
    arpSnapshotSelection.clear();
    if (onNotesReplaced)
        onNotesReplaced();
    dismissArpPanel();
}

void PianoRollContainer::dismissArpPanel()
{
    // Without a notification, so that the change does not come back as if the user had clicked the
    // toggle.
    arpToggle.setToggleState (false, juce::dontSendNotification);
    // The side panel is told to let go of the arpeggiator panel while that still exists; its
    // deletion comes after.
    if (onShowSidePanel)
        onShowSidePanel (nullptr, false);
    // The panel may be closing itself from its own button: delete it after that returns.
    if (arpPanel != nullptr)
        juce::MessageManager::callAsync ([panel = std::shared_ptr<ArpeggiatorPanel> (arpPanel.release())] {});
}

// Zoom to fit ----------------------------------------------------------------

PianoRollContainer::FitRange PianoRollContainer::computeFitRange() const
{
    // Picks the range to fit in order of preference: the selected notes, then the loop range, then
    // the end of the last note, then the content length. The content value built along the way
    // identifies what was fitted, so that zoomFitRestorable can later tell whether it is still the
    // same.
    FitRange r;
    const auto& notes = roll.getNotes();
    // The fitted notes' identity: the clip and which of its notes are selected.
    std::uint64_t identity = (std::uint64_t) contentId * 0x9E3779B97F4A7C15ull;
    double start = 0.0, end = 0.0;
    bool any = false;
    // Starts inverted, so the first note sets both bounds.
    int low = 127, high = 0;
    for (auto i : roll.getSelectedNotes())
    {
        // Indexes that no longer point at a note count neither for the range nor for the identity.
        if (i < 0 || i >= (int)notes.size())
            continue;
        const auto& n = notes[(size_t)i];
        start = any ? std::min (start, n.start) : n.start;
        end = any ? std::max (end, n.end) : n.end;
        low = std::min (low, n.pitch);
        high = std::max (high, n.pitch);
        // Unsigned arithmetic, so the product may wrap.
        identity = (identity ^ (std::uint64_t) (i + 1)) * 0x100000001B3ull;
        any = true;
    }
    // A selection without length cannot be fitted and falls through to the whole clip; its notes
    // remain part of the identity.
    if (any && end > start)
    {
        r.selection = true;
        r.start = start;
        r.end = end;
        r.low = low;
        r.high = high;
        r.content = {(std::int64_t) identity, true, start, end, low, high};
        return r;
    }
    if (!notes.empty())
    {
        r.low = 127;
        r.high = 0;
        for (const auto& n : notes)
        {
            r.low = std::min (r.low, n.pitch);
            r.high = std::max (r.high, n.pitch);
        }
    }
    const auto [loopStart, loopEnd] = roll.getLoopRange();
    double latest = 0.0;
    for (const auto& n : notes)
        latest = std::max (latest, n.end);
    // A clip looping from beat 4 to 8 is fitted to those beats even when its notes run to 12.
    // Without a usable loop the end is 12, and a clip without notes takes its content length, at
    // least 0.01 so that the range is not empty.
    if (roll.getClipGeometry().lengthBeats > 0.0 && loopStart < loopEnd)
        r.start = loopStart, r.end = loopEnd;
    else
        r.end = latest > 0.0 ? latest : std::max (roll.getContentLength(), 0.01);
    r.content = {(std::int64_t) identity, false, r.start, r.end, r.low, r.high};
    return r;
}

// Works out the range afresh and compares it with the remembered one, so editing the fitted notes
// or changing either zoom ends the chance to go back. Scrolling alone does not, as the view
// position is not compared.
bool PianoRollContainer::zoomFitRestorable() const
{
    // Still the fitted view of the same notes.
    return zoomFit.matches (computeFitRange().content, roll.getHorizontalZoom(), roll.getVerticalZoom());
}

void PianoRollContainer::toggleZoomFit()
{
    if (zoomFitRestorable())
    {
        // Copied out before forget drops the memory. In a view, x and y are the two zooms and i
        // and j the scroll position, which was taken at those zooms and therefore is set after
        // them.
        const auto before = zoomFit.previousView;
        zoomFit.forget();
        roll.setHorizontalZoom (before.x);
        roll.setVerticalZoom (before.y);
        viewport.setViewPosition (before.i, before.j);
        syncHorizontalViewports();
        updateScrollBars();
        updateZoomFitButton();
        return;
    }
    const auto range = computeFitRange();
    const auto view = [this] {
        const auto at = viewport.getViewPosition();
        return ZoomToFitMemory::View{roll.getHorizontalZoom(), roll.getVerticalZoom(), at.x, at.y};
    };
    // Read before the fit moves anything. The view is read a second time afterwards, so the zooms
    // the roll really ended up with are remembered, not the ones asked for.
    const auto before = view();
    if (range.selection)
    {
        zoomToBeatRange (range.start, range.end, 0.05);
        fitVertical (range.low, range.high);
    }
    else
    {
        fitHorizontal();
        fitVerticalToNotes();
    }
    // A fit that changed nothing is not remembered, so the button stays out.
    zoomFit.store (range.content, before, view());
    updateZoomFitButton();
}

void PianoRollContainer::updateZoomFitButton()
{
    // The button shows a state derived from the view, so this has to run after whatever may change
    // the answer.
    zoomFitButton.setToggleState (zoomFitRestorable(), juce::dontSendNotification);
}

// Puts the request in order and applies it at once if the viewport has room for a grid; otherwise
// it stays pending, and a newer request replaces it. The pitches may come in either order. Beats
// -1 to 0 become 0 to 0.25, since the start is held at 0 and the end at least a quarter beat after
// it.
void PianoRollContainer::requestZoom (double startBeat, double endBeat, int pitchA, int pitchB)
{
    pendingZoom.start = std::max (startBeat, 0.0);
    pendingZoom.end = std::max (endBeat, pendingZoom.start + 0.25);
    pendingZoom.low = juce::jlimit (0, 127, std::min (pitchA, pitchB));
    pendingZoom.high = juce::jlimit (0, 127, std::max (pitchA, pitchB));
    pendingZoom.pending = true;
    if (viewport.getWidth() > keys && viewport.getHeight() > 0)
        applyPendingZoom();
}

void PianoRollContainer::applyPendingZoom()
{
    // Cleared first, so that code reached from the zooming below finds no request waiting.
    pendingZoom.pending = false;
    zoomToBeatRange (pendingZoom.start, pendingZoom.end, 0.0);
    fitVertical (pendingZoom.low, pendingZoom.high);
    updateZoomFitButton();
}

void PianoRollContainer::showZoomBarMenu (bool horizontal)
{
    juce::PopupMenu menu;
    menu.addItem (1, "Reset");
    menu.addItem (2, "Fit to view");
    juce::Component::SafePointer<PianoRollContainer> safe (this);
    auto* target = horizontal ? static_cast<juce::Component*> (&hZoomSlider) : &vZoomSlider;
    menu.showMenuAsync (juce::PopupMenu::Options().withTargetComponent (target), [safe, horizontal] (int r) {
        if (safe != nullptr)
            safe->handleZoomBarMenuResult (horizontal, r);
    });
}

void PianoRollContainer::handleZoomBarMenuResult (bool horizontal, int r)
{
    if (r == 1)
    {
        // A reset returns one axis to zoom 1 and to its origin and leaves the other where it was.
        // Only the horizontal one moves the view sideways, so only it has to bring the other
        // viewports along.
        if (horizontal)
        {
            roll.setHorizontalZoom (1.0);
            viewport.setViewPosition (0, viewport.getViewPositionY());
            syncHorizontalViewports();
        }
        else
        {
            roll.setVerticalZoom (1.0);
            viewport.setViewPosition (viewport.getViewPositionX(), 0);
        }
        updateScrollBars();
    }
    else if (r == 2)
    {
        if (horizontal)
            fitHorizontal();
        else
            fitVerticalToNotes();
    }
}

// Drops and overlay ------------------------------------------------------------

bool PianoRollContainer::showsNotesClip() const
{
    // Both kinds of drag ask this first, so a clip of another type or no clip at all turns them
    // away before any highlight appears.
    auto* record = resolveShownContent();
    return record != nullptr && record->type == TrackContent::notesKind;
}

bool PianoRollContainer::isInterestedInFileDrag (const juce::StringArray& files)
{
    // One MIDI file among the dragged ones is enough; filesDropped passes over the others.
    return showsNotesClip() && std::any_of (files.begin(), files.end(), isMidiFileName);
}

void PianoRollContainer::fileDragEnter (const juce::StringArray&, int, int)
{
    dropHighlight = true;
    repaint();
}

void PianoRollContainer::fileDragExit (const juce::StringArray&)
{
    dropHighlight = false;
    repaint();
}

void PianoRollContainer::filesDropped (const juce::StringArray& files, int, int)
{
    // Cleared ahead of the early returns, so the highlight goes away even when nothing is
    // imported.
    dropHighlight = false;
    repaint();
    auto* record = resolveShownContent();
    if (record == nullptr || !onMidiFileDropped)
        return;
    // Only the first existing MIDI file is handed on: dropping a.txt, b.mid and c.mid delivers
    // b.mid alone, as the clip can be replaced by one file only.
    for (const auto& path : files)
    {
        if (isMidiFileName (path) && juce::File (path).existsAsFile())
        {
            onMidiFileDropped (record->uniqueId, juce::File (path));
            return;
        }
    }
}

bool PianoRollContainer::isInterestedInDragSource (const SourceDetails& details)
{
    // Drags from inside the application carry an object with "type" and "path" instead of a file
    // list.
    return showsNotesClip() && details.description.isObject() &&
           details.description.getProperty ("type", {}).toString() == "browser_midi";
}

void PianoRollContainer::itemDragEnter (const SourceDetails&)
{
    dropHighlight = true;
    repaint();
}

void PianoRollContainer::itemDragExit (const SourceDetails&)
{
    dropHighlight = false;
    repaint();
}

void PianoRollContainer::itemDropped (const SourceDetails& details)
{
    dropHighlight = false;
    repaint();
    auto* record = resolveShownContent();
    // The drop checks the description and the clip again and does not rely on the answer given
    // while hovering.
    if (!details.description.isObject() || record == nullptr ||
        details.description.getProperty ("type", {}).toString() != "browser_midi")
        return;
    const juce::File file (details.description.getProperty ("path", {}).toString());
    if (file.existsAsFile() && onMidiFileDropped)
        onMidiFileDropped (record->uniqueId, file);
}

void PianoRollContainer::paintOverChildren (juce::Graphics& g)
{
    // Everything below the toolbar, which is 32 high; resolveUiPath uses the same height for
    // "toolbar". The toolbar thus stays visible above the notice and the drop tint.
    const auto body = getLocalBounds().withTrimmedTop (32);
    if (!isActive() || contentId == 0)
    {
        g.setColour (juce::Colour (0xdd0d1117));
        g.fillRect (body);
        g.setColour (juce::Colour (0xff888899));
        g.setFont (18.0f);
        g.drawText ("Select a clip to edit notes", body, juce::Justification::centred, false);
    }
    if (dropHighlight)
    {
        g.setColour (juce::Colour (0x30ffffff));
        g.fillRect (body);
        g.setColour (juce::Colour (0xff4aa8ff));
        // Two pixels inside the body on each side: in a container 400 high the frame runs from 34
        // to 398. The max calls keep the size from going negative in a tiny container.
        g.drawRect (2, 34, std::max (getWidth() - 4, 0), std::max (getHeight() - 36, 0), 2);
        g.setColour (juce::Colours::white);
        g.setFont (14.0f);
        g.drawText ("Drop MIDI file to replace clip", body, juce::Justification::centred, false);
    }
    // True also when a child such as the roll has the focus, so the outline marks the whole
    // container.
    if (hasKeyboardFocus (true))
    {
        g.setColour (ThemePalette::instance().focus.outline.withAlpha (0.35f));
        g.drawRect (1, 1, std::max (getWidth() - 2, 0), std::max (getHeight() - 2, 0), 1);
    }
}
} // namespace Virodad

namespace Virodad
{
// UI paths -------------------------------------------------------------------

juce::Component* PianoRollContainer::findAnchorComponent (const juce::String& name)
{
    // The indexes must follow the order in which the tool and clipboard buttons are created. Both
    // quantize names lead to the same button; resolveUiPath splits it into its two parts.
    const std::pair<const char*, juce::Component*> anchors[] = {
        {"tool/pencil", toolButtons[0].get()},
        {"tool/multitool", toolButtons[1].get()},
        {"tool/knife", toolButtons[2].get()},
        {"tool/erase", toolButtons[3].get()},
        {"tool/mute", toolButtons[4].get()},
        {"cut", clipboardButtons[0].get()},
        {"copy", clipboardButtons[1].get()},
        {"paste", clipboardButtons[2].get()},
        {"chord", &chordCombo},
        {"snap", &snapCombo},
        {"quantize", &quantizeButton},
        {"quantize/options", &quantizeButton},
        {"stretch", &stretchButton},
        {"arp", &arpToggle},
        {"ghost", &ghostToggle},
        {"harmony", &harmonyCombo},
        {"play", &playButton},
        {"zoomfit", &zoomFitButton},
        {"lane", &laneSelector},
    };
    for (const auto& [anchorName, component] : anchors)
        if (name == anchorName)
            return component;
    return nullptr;
}

// Finds the component and the area, in that component's own coordinates, that a textual anchor
// means. Each failure leaves component null and area untouched, so area may be read only after
// true.
bool PianoRollContainer::resolveUiPath (const juce::String& text, juce::Component*& component,
                                        juce::Rectangle<float>& area)
{
    component = nullptr;
    const auto path = PianoRollGesture::parseAnchor (text);
    if (!path.valid)
        return false;
    const auto view = viewport.getViewArea();
    const auto laneView = laneViewport.getViewArea();
    // The view areas are in content coordinates and the key strip stays at the view's left edge
    // while scrolling. With a strip 60 wide, a view 800 wide scrolled to 200 leaves a grid from
    // 260 to 1000.
    const juce::Rectangle<int> grid (view.getX() + keys, view.getY(), std::max (view.getWidth() - keys, 0),
                                     view.getHeight());
    const juce::Rectangle<int> bars (laneView.getX() + keys, laneView.getY(), std::max (laneView.getWidth() - keys, 0),
                                     laneView.getHeight());
    // Only the centre has to be visible: a note partly scrolled out still resolves, with its full
    // area, as long as its middle can be reached.
    auto accept = [&] (juce::Component& c, juce::Rectangle<float> r, juce::Rectangle<int> visible) {
        if (!visible.toFloat().contains (r.getCentre()))
            return false;
        component = &c;
        area = r;
        return true;
    };

    switch (path.kind)
    {
        case PianoRollGesture::Anchor::control:
        {
            if (path.name == "toolbar")
            {
                component = this;
                area = {0.0f, 0.0f, (float)getWidth(), 32.0f};
                return true;
            }
            if (path.name == "grid" || path.name == "keys" || path.name == "velocity")
            {
                const auto r = path.name == "grid"   ? grid
                               : path.name == "keys" ? view.withWidth (keys)
                                                     : bars;
                // A viewport no wider than the key strip has no grid or bars to point at.
                if (r.getWidth() <= 0 || r.getHeight() <= 0)
                    return false;
                component = path.name == "velocity" ? static_cast<juce::Component*> (&lane) : &roll;
                area = r.toFloat();
                return true;
            }
            auto* c = findAnchorComponent (path.name);
            // Known controls that are hidden or not yet laid out fail like unknown names.
            if (c == nullptr || !c->isVisible() || c->getWidth() <= 0 || c->getHeight() <= 0)
                return false;
            auto bounds = c->getLocalBounds();
            // Removing the chevron zone leaves the main part in bounds, while the options branch
            // keeps the removed strip. If the zone were 20 wide, a button of 90 would give 70 for
            // "quantize" and the right-hand 20 for "quantize/options".
            if (path.name == "quantize")
                bounds.removeFromRight (ThemedControls::chevronZoneWidth);
            else if (path.name == "quantize/options")
                bounds = bounds.removeFromRight (ThemedControls::chevronZoneWidth);
            component = c;
            area = bounds.toFloat();
            return true;
        }
        case PianoRollGesture::Anchor::key:
            // The key as the strip draws it: a black key is the narrower one.
            return accept (roll, roll.keyBounds (path.pitch).toFloat(), view);
        case PianoRollGesture::Anchor::gridPoint:
        {
            const auto x = (float)roll.xForBeat (path.beat);
            const auto y = (roll.rowTop (path.pitch) + roll.rowBottom (path.pitch)) / 2.0f;
            // A square of 14 around the point, so the centre that accept tests is the point
            // itself: the beat's x and the middle of the pitch's row.
            return accept (roll, {x - 7.0f, y - 7.0f, 14.0f, 14.0f}, grid);
        }
        case PianoRollGesture::Anchor::note:
        {
            // The area comes from a temporary note built from the path, so it resolves where such
            // a note would lie, whether or not one exists there or is scrolled into view.
            PianoRollNote n;
            n.pitch = path.pitch;
            n.start = path.beat;
            n.end = path.beat + path.length;
            component = &roll;
            area = roll.noteBounds (n).toFloat();
            return true;
        }
        case PianoRollGesture::Anchor::notePart:
        {
            // The body or edge the roll's own hit test gives that part of the note.
            const auto r = roll.noteHandleBounds (path.pitch, path.beat, path.part);
            return !r.isEmpty() && accept (roll, r.toFloat(), grid);
        }
        default:
        {
            // The remaining kind means the lane bar of the note at that pitch and beat, so here
            // the note must exist. A new anchor kind without its own case would end up here too.
            const auto index = roll.noteIndexAt (path.pitch, path.beat);
            if (index < 0)
                return false;
            return accept (lane, lane.barBounds (index).toFloat(), bars);
        }
    }
}
} // namespace Virodad
