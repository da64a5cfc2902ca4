// Drags over the arrangement: items from the browser and other panels over
// the panel and its two contents, files from the operating system below the
// rows. One hover state for all three targets; every drop leaves as one
// intent. Files dropped on a row belong to that row's lane.

#include "arrangement/view/TracksArrangementPanel.h"

#include "arrangement/view/ArrangementGrid.h"
#include "arrangement/view/TracksArrangementPanelParts.h"
#include "browser/BrowserDropController.h"

#include <algorithm>
#include <cmath>

namespace Arr = Virodad::Arrangement;

namespace
{
// These are kind codes to compare with rows.trackKindAt. A point over no row has index -1, and
// kindOf in handleItemDrop then returns -1, which equals neither of them.
constexpr int instrumentKind = 0, drumsKind = 2;

// Hover, previews and drops go through parseDragPayload, which tests this list first, so a type
// missing here is refused in all of them. A new type needs an entry here and a branch in
// handleItemDrop, whose last line returns false for a type it has no branch for.
const juce::StringArray& acceptedTypes()
{
    static const juce::StringArray types{"instrument",       "effect",        "midi-effect",
                                         "browser_sample",   "cloud_sample",  "browser_midi",
                                         "project_clip",     "chat_clip",     "chat_track",
                                         "chat_generated_midi_clip",          "harmony_chord_clip",
                                         "recorder_take",    "browser_track_preset"};
    return types;
}

// These payloads are found by an id or carry their notes inline, so an empty path is no reason to
// reject them. For the other accepted types an empty path ends the parse.
bool takesNoPath (const juce::String& type)
{
    return type == "chat_clip" || type == "chat_track" || type == "chat_generated_midi_clip"
           || type == "harmony_chord_clip" || type == "recorder_take";
}

bool isSampleType (const juce::String& type) { return type == "browser_sample" || type == "cloud_sample"; }

bool carriesNotes (const juce::String& type)
{
    return type == "chat_generated_midi_clip" || type == "harmony_chord_clip";
}

// Four beats stand in when the payload names no length. The value is not clamped here; the preview
// applies its own minimum of 0.25.
double payloadLengthBeats (const juce::var& d) { return (double) d.getProperty ("lengthBeats", 4.0); }

// Kept untranslated and passed through TRANS at the moment of the hover, because these constants
// are built during static initialisation.
const juce::String samplerLabel = "Load sample into Sampler", slicerLabel = "Load sample into Slicer";
} // namespace

//==============================================================================
bool TracksArrangementPanel::parseDragPayload (const juce::var& payload, juce::String& path, juce::String& name,
                                               juce::String& type, int& presetIndex, juce::String& presetName, int* uid)
{
    // A drag source may describe itself with a plain string, which is not an object and ends here.
    // The out parameters are written after the last check, so a false result leaves the caller's
    // values as they were.
    if (! payload.isObject())
        return false;
    const auto t = payload.getProperty ("type", {}).toString();
    if (! acceptedTypes().contains (t))
        return false;
    // For a cloud sample, path carries the "key" property from here on, and the intents for cloud
    // samples receive that key as their first or second value.
    const auto p = payload.getProperty (t == "cloud_sample" ? "key" : "path", {}).toString();
    if (p.isEmpty() && ! takesNoPath (t))
        return false;
    type = t;
    path = p;
    name = payload.getProperty ("name", {}).toString();
    // A payload without a preset gives index -1, so that 0 can still mean the first one.
    presetIndex = (int) payload.getProperty ("presetIndex", -1);
    presetName = payload.getProperty ("presetName", {}).toString();
    // The uid is wanted by the drop alone; the hover and preview calls leave the argument out.
    if (uid != nullptr)
        *uid = (int) payload.getProperty ("uid", 0);
    return true;
}

// The texts follow the outcome handleItemDrop has for a drop below the rows, so a change to one
// needs the same change in the other.
juce::String TracksArrangementPanel::newTrackDropHintText (const juce::String& type, bool overInfoColumn)
{
    if (type == "instrument" || type == "browser_midi")
        return TRANS ("Drop to create Instrument track");
    if (type == "chat_track")
        return TRANS ("Drop to add track");
    if (type == "browser_track_preset")
        return TRANS ("Drop to create track from preset");
    // For a sample the column decides. Over the lanes the drop has a beat and makes an audio
    // track; over the info column it has none and makes a sampler track.
    return overInfoColumn ? TRANS ("Drop to create SAMPLER track") : TRANS ("Drop to create Audio track");
}

//==============================================================================
bool TracksArrangementPanel::contentYForPanelPoint (juce::Point<int> point, int& contentY) const
{
    // Content y is the scroll offset plus the distance from the viewport's top edge. With the
    // viewport at y 100 and scrolled by 40, a panel y of 130 gives 40 + 130 - 100 = 70. When
    // neither viewport holds the point, contentY is left unwritten.
    if (lanesViewport.getBounds().contains (point))
    {
        contentY = lanesViewport.getViewPositionY() + point.y - lanesViewport.getY();
        return true;
    }
    if (infoViewport.getBounds().contains (point))
    {
        contentY = infoViewport.getViewPositionY() + point.y - infoViewport.getY();
        return true;
    }
    return false;
}

double TracksArrangementPanel::snappedBeatAtContentX (double x) const
{
    // Clamped before the snap and once more after it, so neither a point left of beat 0 nor the
    // snap itself can give a negative beat. At 20 pixels per beat, x = 50 goes into the snap as
    // 2.5 and x = -10 as 0.
    return std::max (0.0, snapBeat (std::max (0.0, x / pixelsPerBeat)));
}

// Finds the gap between rows that a point is close enough to, and gives the track index a new row
// would take there. The result -1 means no gap, so the caller goes on to treat the point as being
// on a row or below them.
int TracksArrangementPanel::insertionIndexAtY (int y) const
{
    const int n = rows.trackCount();
    // With no tracks there is nothing to insert between; the drop then takes the route for a point
    // below the rows.
    if (n == 0)
        return -1;
    // The top edge of the list is tested before the walk, so y from -8 to 7 means index 0
    // whichever row is shown first.
    if (y >= -8 && y <= 7)
        return 0;
    const auto order = rows.visibleDisplayOrder();
    int top = 0;
    // Walks the rows as displayed, with top as the running upper edge. Where the zones of two
    // neighbours overlap, the upper one wins because the first match returns.
    for (size_t p = 0; p < order.size(); ++p)
    {
        const int index = order[p], h = rows.rowHeight (index);
        if (index >= 0)
        {
            // The zone reaches 8 px into the row's lower end and 10 px past it. For track 0 at top
            // 0 with height 60, y from 52 to 69 gives index 1.
            if (y >= top + h - 8 && y < top + h + 10)
                return index + 1;
        }
        else if (p + 1 < order.size())
        {
            // A negative entry is not a track and has no index to add one to. Its whole height
            // counts as the gap, and the result is the entry displayed after it, or the track
            // count when it is the last.
            if (y >= top - 8 && y < top + h + 10)
                return order[p + 1];
        }
        else if (y >= top - 8 && y < top + h + 8)
            return n;
        top += h + Arr::rowGap;
    }
    return -1;
}

int TracksArrangementPanel::insertionLineY (int index) const
{
    // The limit includes trackCount(), the position after the last row. An index of -1, which
    // stands for no line, maps to position 0.
    return rows.displayPositionTop (juce::jlimit (0, rows.trackCount(), index));
}

//==============================================================================
void TracksArrangementPanel::updateDropTargetHover (const SourceDetails& details, bool inContentCoordinates)
{
    // The new state is built on a copy and compared with the current one at the end. The two drop
    // ghosts travel along in the copy unchanged, as they belong to the preview methods below.
    auto next = dragHover;
    const auto clearTargets = [&next]
    {
        next.newTrackHintVisible = false;
        next.newTrackHintType.clear();
        next.insertLineVisible = false;
        next.insertLineIndex = -1;
        next.instrumentTargetVisible = next.effectTargetVisible = next.samplerLoadTargetVisible = false;
        next.instrumentTargetTrack = next.effectTargetTrack = next.samplerLoadTargetTrack = -1;
        next.samplerLoadTargetLabel.clear();
    };
    // Each path out of this method ends here. Drag moves arrive in quick succession, and the panel
    // is repainted only when the overlay differs from the one shown. The comparison has to come
    // before the assignment, or it would compare the state with itself.
    const auto apply = [this, &next]
    {
        const bool changed = ! next.sameOverlay (dragHover);
        dragHover = next;
        if (changed)
            repaint();
    };
    const auto showNewTrackHint = [&next] (bool show, const juce::String& type)
    {
        next.newTrackHintVisible = show;
        // A hidden hint keeps no type, so a stale one cannot make two hidden states differ.
        next.newTrackHintType = show ? type : juce::String();
    };

    juce::String path, name, type, presetName;
    int presetIndex = -1;
    // Narrower than acceptedTypes: chat clips, recorder takes and the payloads that carry notes
    // have no overlay here and show only a ghost in the lanes.
    static const juce::StringArray hoverTypes{"instrument",   "browser_sample", "cloud_sample",
                                              "browser_midi", "project_clip",   "effect",
                                              "midi-effect",  "chat_track",     "browser_track_preset"};
    int y = 0;
    // The order matters: y is filled in by the last operand, which runs only for a type that can
    // hover. In content coordinates the comma expression copies y and always succeeds; in panel
    // coordinates the point must lie over one of the two viewports.
    if (! parseDragPayload (details.description, path, name, type, presetIndex, presetName)
        || ! hoverTypes.contains (type)
        || ! (inContentCoordinates ? (y = details.localPosition.y, true) : contentYForPanelPoint (details.localPosition, y)))
    {
        lanesContent->setNewTrackDropHint (false, {});
        clearTargets();
        apply();
        return;
    }
    const int rowsHeight = rows.rowsTotalHeight(), n = rows.trackCount();
    // A negative y also counts as inside, which is why the tests for a row check y >= 0 or the row
    // index as well.
    const bool inside = y < rowsHeight;

    if (type == "effect" || type == "midi-effect")
    {
        lanesContent->setNewTrackDropHint (false, {});
        clearTargets();
        // The same lookup as in the effect branches of handleItemDrop, so the row highlighted is
        // the row that receives the effect. An audio effect may go on any row found, a MIDI effect
        // only on an instrument row.
        const int t = rows.trackIndexAtY (y);
        if (y >= 0 && inside && t >= 0 && (type == "effect" || rows.trackKindAt (t) == instrumentKind))
        {
            next.effectTargetVisible = true;
            next.effectTargetTrack = t;
        }
        apply();
        return;
    }
    next.effectTargetVisible = false;
    next.effectTargetTrack = -1;

    const int r = rows.trackIndexOnRowAtY (y);
    if (type == "browser_track_preset")
    {
        next.insertLineVisible = false;
        next.insertLineIndex = -1;
        next.samplerLoadTargetVisible = false;
        next.samplerLoadTargetTrack = -1;
        next.samplerLoadTargetLabel.clear();
        // A preset has no highlight of its own and borrows the instrument target's fields. It is
        // dropped on a row or below the rows, never between two of them.
        next.instrumentTargetVisible = inside && y >= 0 && r >= 0;
        next.instrumentTargetTrack = next.instrumentTargetVisible ? r : -1;
        lanesContent->setNewTrackDropHint (! inside, type);
        showNewTrackHint (! inside, type);
        apply();
        return;
    }

    const bool instrument = type == "instrument", sample = isSampleType (type);
    // Instruments and samples are the types that can open a track between two rows; the others get
    // -1 and so no insert line.
    const int h = instrument || sample ? insertionIndexAtY (y) : -1;
    // A gap takes precedence over the row beneath it. The targets below test ! zone, in step with
    // handleItemDrop, which looks at the insertion index first.
    const bool zone = h >= 0 && h <= n;
    next.insertLineVisible = zone;
    next.insertLineIndex = zone ? h : -1;

    next.instrumentTargetVisible = instrument && ! zone && inside && r >= 0 && rows.trackKindAt (r) == instrumentKind;
    next.instrumentTargetTrack = next.instrumentTargetVisible ? r : -1;

    next.samplerLoadTargetVisible = false;
    next.samplerLoadTargetTrack = -1;
    next.samplerLoadTargetLabel.clear();
    // The label depends on the instrument, so without getTrackInstrumentId there is nothing to
    // show and no highlight appears.
    if (sample && ! zone && inside && getTrackInstrumentId && r >= 0 && rows.trackKindAt (r) == instrumentKind)
    {
        const auto id = getTrackInstrumentId (r);
        if (id == "sampler" || id == "slicer")
        {
            next.samplerLoadTargetVisible = true;
            next.samplerLoadTargetTrack = r;
            next.samplerLoadTargetLabel = TRANS (id == "sampler" ? samplerLabel : slicerLabel);
        }
    }

    // The two hints have different conditions. The lanes show theirs for everything that gets this
    // far except a project clip, while the panel's leaves out browser MIDI too.
    lanesContent->setNewTrackDropHint (! inside && type != "project_clip", type);
    showNewTrackHint (! inside && (instrument || sample || type == "chat_track"), type);
    apply();
}

void TracksArrangementPanel::updateMidiDropPreview (const SourceDetails& details, bool inContentCoordinates)
{
    const auto& d = details.description;
    juce::String path, name, type, presetName;
    int presetIndex = -1;
    // Starts inactive. Whichever condition below fails, setDropGhost receives this empty ghost and
    // removes the one from the previous move.
    Arr::DropGhost ghost;
    if (parseDragPayload (d, path, name, type, presetIndex, presetName))
    {
        // A chat clip without an isAudio flag counts as MIDI. updateSampleDropPreview tests the
        // opposite, so one chat clip never shows both ghosts.
        const bool candidate = type == "browser_midi" || type == "project_clip"
                               || (type == "chat_clip" && ! (bool) d.getProperty ("isAudio", false))
                               || (carriesNotes (type) && d.getProperty ("notes", {}).isArray());
        auto p = details.localPosition;
        // Converts p in place, so the row lookup and the beat below must come after it.
        const bool placed = toLanesContentPoint (p, inContentCoordinates);
        const int t = rows.trackIndexAtY (p.y);
        const int kind = rows.trackKindAt (t);
        // A drums row accepts project clips and chat clips, but not a browser MIDI file or a
        // payload carrying notes.
        const bool instrumentOnly = carriesNotes (type) || type == "browser_midi";
        if (candidate && placed && p.y < rows.rowsTotalHeight() && t >= 0
            && (kind == instrumentKind || (kind == drumsKind && ! instrumentOnly)))
        {
            ghost.active = true;
            ghost.track = t;
            ghost.startBeat = snappedBeatAtContentX (p.x);
            // The length comes from the best source there is: the payload itself, then the MIDI
            // file, then a placeholder. A payload length of 0 is shown as 0.25 beats, so the ghost
            // keeps some width.
            if (carriesNotes (type))
                ghost.lengthBeats = std::max (0.25, payloadLengthBeats (d));
            else if (type == "browser_midi" && juce::File::isAbsolutePath (path))
                ghost.lengthBeats = estimateMidiDropLengthBeats (juce::File (path));
            else
                ghost.lengthBeats = Arr::DropLengthEstimates::placeholderBeats;
        }
    }
    setDropGhost (dragHover.midiDropPreview, ghost);
}

void TracksArrangementPanel::updateSampleDropPreview (const SourceDetails& details, bool inContentCoordinates)
{
    const auto& d = details.description;
    juce::String path, name, type, presetName;
    int presetIndex = -1;
    Arr::DropGhost ghost;
    if (parseDragPayload (d, path, name, type, presetIndex, presetName))
    {
        const bool candidate = isSampleType (type) || type == "recorder_take"
                               || (type == "chat_clip" && (bool) d.getProperty ("isAudio", false));
        auto p = details.localPosition;
        const bool placed = toLanesContentPoint (p, inContentCoordinates);
        const int t = rows.trackIndexAtY (p.y);
        // The ghost appears on audio rows only; a sample over a sampler row is shown by the
        // overlay from updateDropTargetHover.
        if (candidate && placed && p.y < rows.rowsTotalHeight() && t >= 0 && rows.trackKindAt (t) == Arr::audioKind)
        {
            const double beat = snappedBeatAtContentX (p.x);
            ghost.active = true;
            ghost.track = t;
            // Over an existing clip the ghost covers that clip rather than starting at the
            // pointer. With a clip from beat 8 to 12, a pointer at 9.5 gives a ghost at 8 with
            // length 4. handleItemDrop makes the same lookup for browser and cloud samples.
            if (const auto* lane = getLane (t); lane != nullptr && lane->audioClipAtBeat (beat) != nullptr)
            {
                const auto* clip = lane->audioClipAtBeat (beat);
                ghost.startBeat = clip->startBeat;
                ghost.lengthBeats = clip->lengthBeats;
                ghost.replacesClip = true;
            }
            else
            {
                ghost.startBeat = beat;
                ghost.lengthBeats = estimateSampleDropLengthBeats (path, type);
            }
        }
    }
    setDropGhost (dragHover.sampleDropPreview, ghost);
}

bool TracksArrangementPanel::toLanesContentPoint (juce::Point<int>& p, bool inContentCoordinates) const
{
    if (inContentCoordinates)
        return true;
    // Tested before p is moved, because the bounds are in panel coordinates. With the viewport at
    // (200, 30) scrolled to (500, 0), the panel point (260, 50) becomes (560, 20). The conversion
    // happens even when the result is false.
    const bool overLanes = lanesViewport.getBounds().contains (p);
    p += lanesViewport.getViewPosition() - lanesViewport.getPosition();
    return overLanes;
}

void TracksArrangementPanel::setDropGhost (Arr::DropGhost& ghost, const Arr::DropGhost& next)
{
    // Moves within one snap step give an equal ghost and cost no repaint.
    if (ghost == next)
        return;
    // Only where the ghost was and where it goes.
    if (ghost.active)
        lanesContent->repaint (dropGhostArea (ghost).getSmallestIntegerContainer().expanded (2));
    // Sits between the two repaints because the first needs the area of the old ghost and the
    // second that of the new one.
    ghost = next;
    if (ghost.active)
        lanesContent->repaint (dropGhostArea (ghost).getSmallestIntegerContainer().expanded (2));
}

void TracksArrangementPanel::clearDragHover()
{
    // Asked before the reset below, which wipes the state this answer comes from.
    if (dragHover.showsPanelOverlay())
        repaint();
    // The ghosts are put back after the reset so that setDropGhost still finds them and repaints
    // their area. Were they cleared with the rest, it would see no change and the painted ghost
    // would stay in the lanes.
    const auto midi = dragHover.midiDropPreview, sample = dragHover.sampleDropPreview;
    dragHover = {};
    dragHover.midiDropPreview = midi;
    dragHover.sampleDropPreview = sample;
    setDropGhost (dragHover.midiDropPreview, {});
    setDropGhost (dragHover.sampleDropPreview, {});
}

//==============================================================================
bool TracksArrangementPanel::resolveDropPoint (const SourceDetails& details, DropOrigin origin, int& contentY,
                                               bool& hasBeat, double& beat, juce::Point<int>& pointInPanel) const
{
    const auto p = details.localPosition;
    // A beat exists only over the lanes. Over the info column hasBeat stays false and beat stays
    // 0.
    hasBeat = false;
    beat = 0.0;
    switch (origin)
    {
        // From the two contents the point arrives in content coordinates and needs no scroll
        // offset. It is mapped back to the panel as the place where a refusal is reported.
        case DropOrigin::Lanes:
            contentY = p.y;
            hasBeat = true;
            beat = snappedBeatAtContentX (p.x);
            pointInPanel = getLocalPoint (lanesContent.get(), p);
            return true;
        case DropOrigin::TrackInfo:
            contentY = p.y;
            pointInPanel = getLocalPoint (infoContent.get(), p);
            return true;
        case DropOrigin::Panel:
            pointInPanel = p;
            // From the panel itself both axes need the scroll offset. With the viewport at x 200
            // and scrolled by 500, a panel x of 260 is content x 560.
            if (lanesViewport.getBounds().contains (p))
            {
                contentY = lanesViewport.getViewPositionY() + p.y - lanesViewport.getY();
                hasBeat = true;
                beat = snappedBeatAtContentX (lanesViewport.getViewPositionX() + p.x - lanesViewport.getX());
                return true;
            }
            // Not over the lanes, so this succeeds only over the info column, and then without a
            // beat.
            return contentYForPanelPoint (p, contentY);
    }
    return false;
}

bool TracksArrangementPanel::handleItemDrop (const SourceDetails& details, DropOrigin origin)
{
    const auto& d = details.description;
    juce::String path, name, type, presetName;
    int presetIndex = -1, uid = 0;
    if (! parseDragPayload (d, path, name, type, presetIndex, presetName, &uid))
        return false;
    // Done before the first branch, so that the overlay and ghosts disappear whether the drop is
    // taken, refused or ignored.
    clearDragHover();

    // Sent only with someone to receive it; a refusal is sent but not taken.
    const auto take = [this] (const Arr::ArrangementIntent& intent)
    {
        if (! onIntent)
            return false;
        send (intent);
        return true;
    };
    // Reports the refusal but returns false, so the drop counts as not taken and the focus stays
    // where it is. Without a name the text after the last slash is shown: "kits/kick.wav" becomes
    // "kick.wav".
    const auto refuse = [&take, &name, &path] (bool sample, juce::Point<int> at)
    {
        const auto shown = name.isNotEmpty() ? name : path.fromLastOccurrenceOf ("/", false, false);
        if (sample)
            take (Arr::SampleDropRejectedIntent{shown, at});
        else
            take (Arr::InstrumentDropRejectedIntent{shown, at});
        return false;
    };
    // The panel takes the keyboard focus only for a drop that was really sent on, so a failed one
    // does not pull it from the browser.
    const auto finish = [this] (bool taken)
    {
        if (taken)
            grabKeyboardFocus();
        return taken;
    };

    // Handled before the point is resolved, as the position plays no part: the track is added or
    // selected wherever it lands.
    if (type == "chat_track")
        return finish (take (Arr::AddOrSelectTrackIntent{(juce::int64) d.getProperty ("trackId", 0), name,
                                                         d.getProperty ("trackType", {}).toString()}));

    int y = 0;
    bool hasBeat = false;
    double beat = 0.0;
    juce::Point<int> at;
    if (! resolveDropPoint (details, origin, y, hasBeat, beat, at))
        return false;
    const bool inside = y < rows.rowsTotalHeight();
    const int u = rows.trackIndexAtY (y), r = rows.trackIndexOnRowAtY (y);
    // Guards the lookup because -1 is also the master row's index; without it a point over no row
    // could be given the master's kind.
    const auto kindOf = [this] (int track) { return track >= 0 ? rows.trackKindAt (track) : -1; };
    const juce::var notes = d.getProperty ("notes", {});

    if (type == "chat_clip")
    {
        const auto id = (juce::int64) d.getProperty ("contentId", 0);
        // Any kind of row will do here, but an id of 0 names no clip.
        return finish (hasBeat && inside && u >= 0 && id != 0 && take (Arr::MoveProjectClipToTrackIntent{id, u, beat}));
    }
    if (type == "recorder_take")
    {
        const auto id = (juce::int64) d.getProperty ("documentId", 0);
        if (! hasBeat || id == 0)
            return false;
        // A selection counts only with both ends. With selStart 2 and no selEnd, both values
        // become -1 and the take goes out without a range.
        const bool range = d.hasProperty ("selStart") && d.hasProperty ("selEnd");
        const double from = range ? (double) d.getProperty ("selStart", -1.0) : -1.0;
        const double to = range ? (double) d.getProperty ("selEnd", -1.0) : -1.0;
        if (inside && kindOf (u) == Arr::audioKind)
            return finish (take (Arr::PlaceRecorderTakeIntent{id, u, beat, from, to}));
        if (inside)
            return refuse (true, at);
        // Below the rows there is no track to name, so the intent carries -1 in its place.
        return finish (take (Arr::PlaceRecorderTakeIntent{id, -1, beat, from, to}));
    }
    if (carriesNotes (type))
    {
        // Without notes there is no clip to make.
        if (! hasBeat || ! inside || kindOf (u) != instrumentKind || ! notes.isArray())
            return false;
        const double length = payloadLengthBeats (d);
        if (type == "chat_generated_midi_clip")
            return finish (take (Arr::DropGeneratedMidiClipIntent{u, beat, name, notes, length}));
        return finish (take (Arr::DropHarmonyChordClipIntent{u, beat, name, notes, length}));
    }
    if (type == "browser_track_preset")
    {
        if (inside)
            return finish (u >= 0 && take (Arr::DropTrackPresetIntent{u, juce::File (path), rows.trackIdAt (u)}));
        return finish (take (Arr::AddTrackFromPresetIntent{juce::File (path)}));
    }
    if (type == "browser_midi")
    {
        // No test of hasBeat here: over the info column the beat is 0, so the file starts at the
        // beginning.
        if (! inside)
            return finish (take (Arr::DropMidiFilesAsTracksIntent{juce::StringArray{path}, beat}));
        return finish (kindOf (u) == instrumentKind && take (Arr::DropMidiFileOnTrackIntent{u, path, beat}));
    }
    if (type == "project_clip")
        return finish (inside && (kindOf (u) == instrumentKind || kindOf (u) == drumsKind)
                       && take (Arr::DropClipPathOnTrackIntent{u, path, name, beat}));
    if (type == "effect")
        return finish (inside && u >= 0 && take (Arr::DropEffectOnTrackIntent{u, path, name, uid}));
    if (type == "midi-effect")
        return finish (inside && kindOf (u) == instrumentKind && take (Arr::DropMidiEffectOnTrackIntent{u, path, name, uid}));

    // Worked out once for samples and instruments, and checked first in both. With track 0 from y
    // 0 to 60, a drop at 55 opens a new track at index 1 instead of going onto track 0.
    const int insertAt = insertionIndexAtY (y);
    if (isSampleType (type))
    {
        const bool cloud = type == "cloud_sample";
        if (insertAt >= 0)
            return finish (cloud ? take (Arr::InsertTrackWithCloudSampleIntent{path, name, insertAt})
                                 : take (Arr::InsertTrackWithSampleIntent{path, name, insertAt}));
        if (! inside)
        {
            // The same split by column that newTrackDropHintText announces.
            if (hasBeat)
                return finish (cloud ? take (Arr::DropCloudSampleAsTrackIntent{path, name})
                                     : take (Arr::DropSampleAsTrackIntent{path, name}));
            return finish (cloud ? take (Arr::DropCloudSampleAsSamplerTrackIntent{path, name})
                                 : take (Arr::DropSampleAsSamplerTrackIntent{path, name}));
        }
        // Goes from the most exact target to the least: the clip under the beat, then the beat on
        // the row, then the row alone when the drop came over the info column.
        if (kindOf (u) == Arr::audioKind)
        {
            const auto* lane = getLane (u);
            const auto* clip = hasBeat && lane != nullptr ? lane->audioClipAtBeat (beat) : nullptr;
            if (clip != nullptr)
                return finish (cloud ? take (Arr::DropCloudSampleOnClipIntent{u, clip->contentId, path, name})
                                     : take (Arr::DropSampleOnClipIntent{u, clip->contentId, path, name}));
            if (hasBeat)
                return finish (cloud ? take (Arr::DropCloudSampleAtBeatIntent{u, path, name, beat})
                                     : take (Arr::DropSampleOnTrackIntent{u, path, beat}));
            return finish (cloud ? take (Arr::DropCloudSampleOnTrackIntent{u, path, name})
                                 : take (Arr::DropSampleOnAudioTrackIntent{u, path, name}));
        }
        if (kindOf (u) == instrumentKind)
        {
            const auto id = getTrackInstrumentId ? getTrackInstrumentId (u) : juce::String();
            // When nobody can tell which instrument the row holds, the sample is passed on and the
            // receiver decides. When it is known, it has to be the sampler or the slicer.
            if (! getTrackInstrumentId || id == "sampler" || id == "slicer")
                return finish (cloud ? take (Arr::DropCloudSampleOnInstrumentIntent{u, path, name})
                                     : take (Arr::DropSampleOnInstrumentIntent{u, path, name}));
        }
        // Over a row that cannot take the sample the user is told so; over no row the drop just
        // ends.
        return u >= 0 ? refuse (true, at) : false;
    }
    if (type == "instrument")
    {
        if (insertAt >= 0)
            return finish (take (Arr::InsertTrackWithInstrumentIntent{path, name, presetIndex, presetName, insertAt, uid}));
        // Uses r, the lookup the hover used for its instrument highlight, so the highlighted row
        // is the one that gets it.
        if (r >= 0 && kindOf (r) == instrumentKind)
            return finish (take (Arr::DropInstrumentOnTrackIntent{r, path, presetIndex, presetName, uid}));
        if (! inside)
            return finish (take (Arr::DropInstrumentAsTrackIntent{path, name, presetIndex, presetName, uid}));
        return u >= 0 ? refuse (false, at) : false;
    }
    return false;
}

void TracksArrangementPanel::handleFilesDroppedAtBeat (const juce::StringArray& files, double beat)
{
    // Works in two passes: folders are first replaced by the files directly inside them, then the
    // whole list is sorted into kinds. Subfolders are not searched.
    juce::StringArray expanded;
    for (const auto& path : files)
    {
        // A relative path is never handed to juce::File, which expects an absolute one. It stays
        // in the list as it is and is skipped below.
        const juce::File file (juce::File::isAbsolutePath (path) ? juce::File (path) : juce::File());
        if (file != juce::File() && file.isDirectory())
        {
            auto children = file.findChildFiles (juce::File::findFiles, false, "*", juce::File::FollowSymlinks::yes);
            // The file system gives no dependable order; sorting makes the new tracks come out in
            // the same order each time.
            children.sort();
            for (const auto& child : children)
                expanded.add (child.getFullPathName());
        }
        else
            expanded.add (path);
    }
    juce::Array<juce::File> audio;
    juce::StringArray midi, clips;
    for (const auto& path : expanded)
    {
        // Only absolute paths become files; anything else is not a file the user dropped.
        if (! juce::File::isAbsolutePath (path))
            continue;
        switch (Virodad::classifyDroppedFile (path))
        {
            case Virodad::DropFileKind::Audio: audio.add (juce::File (path)); break;
            case Virodad::DropFileKind::Midi: midi.add (path); break;
            case Virodad::DropFileKind::Clip: clips.add (path); break;
            case Virodad::DropFileKind::None: break;
        }
    }
    // One audio file and several use different intents, and several go out together in one. MIDI
    // and clip files get one intent each. A folder with three audio and two MIDI files sends three
    // intents, audio first.
    if (audio.size() == 1)
        send (Arr::DropSampleToNewTrackAtBeatIntent{audio.getFirst().getFullPathName(), beat});
    else if (audio.size() > 1)
        send (Arr::DropSampleFilesAsTracksIntent{audio, beat});
    for (const auto& path : midi)
        send (Arr::DropMidiFilesAsTracksIntent{juce::StringArray{path}, beat});
    for (const auto& path : clips)
        send (Arr::DropClipFileAsTrackIntent{juce::File (path), beat});
}
