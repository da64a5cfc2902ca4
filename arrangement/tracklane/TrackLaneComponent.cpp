/*
 * Keeps one lane's clips, display settings and pointer interactions consistent as new values are
 * pushed in. Many setters compare with the held value first and repaint only on a difference, and
 * the playhead and the recording overlay repaint just the areas they touch. Interactions remember
 * clips by id, so a new clip list can be checked against them and a drag whose clip is gone is
 * ended. In that case the state is reset before the callbacks run. Queries returning ClipVM
 * pointers point into the held list, so those last only until it changes.
 */
#include "arrangement/tracklane/TrackLaneComponent.h"

#include "Common/AppLog.h"
#include "theme/AppearanceChoices.h"
#include "theme/ThemePalette.h"

#include <algorithm>
#include <cmath>

TrackLaneComponent::TrackLaneComponent (int index) : trackIndex (index)
{
    trackColour = ThemePalette::instance().app.defaultTrackColor;
    waveCache.max_load_factor (1.0f);
    waveCache.reserve (8);
    // Track lanes select several automation points (Ctrl-click, rubber band).
    automationEditor.multiSelectEnabled = true;
    // JUCE paints nothing behind an opaque component, so paint must fill the whole bounds.
    setOpaque (true);
}

TrackLaneComponent::~TrackLaneComponent()
{
    // The cache outlives its lanes, so the lane signs off before its address goes stale.
    if (tileCache != nullptr)
        tileCache->forget (this);
}

const std::array<juce::Colour, 12>& TrackLaneComponent::trackColourCycle()
{
    return Virodad::currentTrackColours();
}

// ---- setters

void TrackLaneComponent::setClips (const std::vector<ClipVM>& list, juce::uint64 hash)
{
    // The hash counts only once a list has been applied; hasClips is false after clearClips, or
    // when setPreviewClip altered a clip, and the next list then gets through with any hash.
    if (hasClips && hash == clipsHash)
        return;
    if (drag.active || multiDrag.active)
        Virodad::AppLog::write ("[Drag][TrackLane] setClips during drag track=" + juce::String (trackIndex) + " incoming="
                                + juce::String ((int) list.size()) + " cacheEntries=" + juce::String ((int) waveCache.size()));
    // This invalidates pointers from findClip and selectedClips, so the checks below look the
    // clips up again by id.
    clips = list;
    clipsHash = hash;
    hasClips = true;
    bool dragEnded = false, groupDragEnded = false;
    // A drag survives a new list as long as its clip is still there.
    if (drag.active && findClip (drag.clipId) == nullptr)
    {
        drag = {};
        dragEnded = true;
    }
    if (gesture.active && findClip (gesture.clipId) == nullptr)
        gesture = {};
    if (fadeHandleClipId != 0 && findClip (fadeHandleClipId) == nullptr)
        fadeHandleClipId = 0;
    // Only this lane's items can be checked here. One missing clip, or an item with id 0, ends the
    // whole group drag and the single drag with it.
    if (multiDrag.active
        && std::any_of (multiDrag.items.begin(), multiDrag.items.end(), [this] (const SelectedDragItem& item)
                        { return item.trackIndex == trackIndex && (item.clipId == 0 || findClip (item.clipId) == nullptr); }))
    {
        multiDrag = {};
        drag = {};
        groupDragEnded = true;
    }
    pruneWaveCache();
    repaintLane();
    // A drag whose clips went meanwhile (a key, an undo, a collaborator) ends
    // as a release ends it, so the panel drops its ghosts and group state too.
    if (dragEnded || groupDragEnded)
    {
        copyDrag = aliasCopy = false;
        if (onClipDragPreview)
            onClipDragPreview (trackIndex, 0, -1, 0.0);
    }
    if (groupDragEnded && onMultiDragEnded)
        onMultiDragEnded();
}

void TrackLaneComponent::clearClips()
{
    // Read before endInteraction wipes the flags; the callbacks at the end depend on them.
    const bool dragEnded = drag.active || multiDrag.active, groupDragEnded = multiDrag.active;
    endInteraction();
    snapCandidates.clear();
    clips.clear();
    clipsHash = 0;
    hasClips = false;
    previewClip.reset();
    recordingOverlay.reset();
    repaintLane();
    // A drag running here ends as a release ends it (the panel drops its
    // ghosts and group state), also when the lane is about to go.
    if (dragEnded && onClipDragPreview)
        onClipDragPreview (trackIndex, 0, -1, 0.0);
    if (groupDragEnded && onMultiDragEnded)
        onMultiDragEnded();
}

// Resets silently: a caller that has to report the end of a drag must note it beforehand, as
// clearClips does. Beats of -1 and a clip id of 0 stand for none.
void TrackLaneComponent::endInteraction()
{
    gesture = {};
    drag = {};
    multiDrag = {};
    fadeHandleClipId = 0;
    automationDrag = {};
    automationHover = {};
    automationEditor.resetInteraction();
    copyDrag = aliasCopy = splitArmed = splitAll = emptyAreaPress = false;
    splitClipId = 0;
    splitBeat = locateBeat = splitHoverBeat = -1.0;
}

// Audio is compared by buffer pointer and notes by their signature, not by content, which keeps
// this cheap enough for each clock tick of a recording.
bool TrackLaneComponent::drawnAlike (const ClipVM& a, const ClipVM& b)
{
    const auto samples = [] (const ClipVM& c) { return c.audio != nullptr ? c.audio->getNumSamples() : -1; };
    return a.contentId == b.contentId && a.kind == b.kind && a.startBeat == b.startBeat && a.lengthBeats == b.lengthBeats
           && a.audio == b.audio && samples (a) == samples (b) && a.notesSignature == b.notesSignature
           && a.eventCount == b.eventCount && a.name == b.name;
}

// Rounds outwards, then adds a pixel. At 20.3 px per beat, a clip at 1.5 beats of length 2 spans
// 30.45 to 71.05, so the area runs from 29 to 73.
juce::Rectangle<int> TrackLaneComponent::clipAreaBounds (const ClipVM& clip) const
{
    const int x0 = (int) std::floor (clip.startBeat * pixelsPerBeat) - 1;
    const int x1 = (int) std::ceil ((clip.startBeat + clip.lengthBeats) * pixelsPerBeat) + 1;
    return {x0, 0, std::max (0, x1 - x0), effectiveClipAreaHeight()};
}

void TrackLaneComponent::setPreviewClip (std::optional<ClipVM> preview)
{
    // The comparison dereferences both optionals, which holds because it is reached only when both
    // are set or neither is, and then only with a new preview.
    const bool changed = previewClip.has_value() != preview.has_value()
                         || (preview.has_value() && ! drawnAlike (*previewClip, *preview));
    previewClip = std::move (preview);
    // The lane's own clip is lengthened to match, never shortened: with 4 beats held, a preview of
    // 6 makes it 6 and a preview of 3 leaves 4.
    if (previewClip)
        for (auto& c : clips)
            if (c.contentId == previewClip->contentId && c.lengthBeats < previewClip->lengthBeats)
            {
                c.lengthBeats = previewClip->lengthBeats;
                hasClips = false; // the next list applies even with an unchanged hash
            }
    if (changed)
        repaintLane();
}

void TrackLaneComponent::setRecordingOverlay (std::optional<ClipVM> overlay)
{
    // Called on every clock tick of a take: nothing happens unless it shows.
    if (recordingOverlay.has_value() == overlay.has_value()
        && (! overlay.has_value() || drawnAlike (*recordingOverlay, *overlay)))
        return;
    juce::Rectangle<int> area;
    const auto cover = [&] (const std::optional<ClipVM>& o)
    {
        if (! o)
            return;
        // getUnion treats an empty rectangle as a point at its position, so joining the initial
        // one would stretch the repaint to the lane's left edge.
        area = area.isEmpty() ? clipAreaBounds (*o) : area.getUnion (clipAreaBounds (*o));
        // The lane's own clip of that id shows again, or gives way, with its id.
        if (const auto* own = findClip (o->contentId))
            area = area.getUnion (clipAreaBounds (*own));
    };
    // The old bounds must be taken before the overlay is replaced, or the outgoing picture would
    // stay on screen.
    cover (recordingOverlay);
    cover (overlay);
    recordingOverlay = std::move (overlay);
    ++recordingOverlayRepaints;
    recordingOverlayRepaintArea = area;
    if (! area.isEmpty())
        repaint (area);
}

// Suspending drops the clips and ends a running drag. Resuming does not bring them back; the next
// setClips does.
void TrackLaneComponent::setSuspended (bool s)
{
    suspended = s;
    if (s)
        clearClips();
    repaintLane();
}

void TrackLaneComponent::setCollapsed (bool c)
{
    if (collapsed == c)
        return;
    collapsed = c;
    // Collapsed rows have no height, so a hovered row would no longer exist.
    resetAutomationHover();
    repaintLane();
}

void TrackLaneComponent::setGreyedOut (bool g)
{
    if (greyedOut != g)
    {
        greyedOut = g;
        repaintLane();
    }
}

void TrackLaneComponent::setGroupDragActive (bool a)
{
    if (groupDragActive != a)
    {
        groupDragActive = a;
        repaintLane();
    }
}

void TrackLaneComponent::setLoopRange (double start, double end)
{
    if (start == loopStartBeat && end == loopEndBeat)
        return;
    loopStartBeat = start;
    loopEndBeat = end;
    repaintLane();
}

void TrackLaneComponent::setSongEndBeat (double beat)
{
    if (beat == songEndBeat)
        return;
    songEndBeat = beat;
    repaintLane();
}

void TrackLaneComponent::setTempoBpm (double bpm)
{
    // The clamp turns a tempo of 0 or less into 1, so tempoBpm stays positive.
    bpm = juce::jlimit (1.0, 1000.0, bpm);
    if (std::abs (bpm - tempoBpm) < 1e-6)
        return;
    tempoBpm = bpm;
    repaintLane();
}

void TrackLaneComponent::setPlayheadBeat (double beat)
{
    if (beat == playheadBeat)
        return;
    // Two thin strips, never the lane: the playhead moves every frame.
    for (double b : {playheadBeat, beat})
        if (b >= 0.0)
            repaint ((int) (b * pixelsPerBeat) - 2, 0, 6, getHeight());
    // Stored after both strips are marked, since the first one needs the old position. At 20 px
    // per beat, beat 10 repaints x 198 to 203; a negative beat means no playhead and marks
    // nothing.
    playheadBeat = beat;
}

void TrackLaneComponent::setMeterMap (const Virodad::MeterMap& map)
{
    const auto& a = meters.getPoints();
    const auto& b = map.getPoints();
    // The sizes are compared first because this form of std::equal reads as many points from the
    // second list as the first one has.
    const bool same = a.size() == b.size()
                      && std::equal (a.begin(), a.end(), b.begin(), [] (const Virodad::MeterPoint& x, const Virodad::MeterPoint& y)
                                     { return x.bar == y.bar && x.numerator == y.numerator && x.denominator == y.denominator; });
    if (same)
        return; // the panel pushes it with every time change
    meters = map;
    repaintLane();
}

// Changes only the flags held here; onClipSelectionChanged is not called.
void TrackLaneComponent::selectAllClips()
{
    for (auto& c : clips)
        c.selected = true;
    repaintLane();
}

void TrackLaneComponent::selectClipsInRect (juce::Rectangle<int> area, bool replace)
{
    // An empty rectangle hits nothing, so with `replace` it deselects every clip and without it
    // changes nothing.
    const bool usable = area.getWidth() > 0 && area.getHeight() > 0;
    const float bodyHeight = (float) effectiveClipAreaHeight() - 6.0f;
    for (auto& c : clips)
    {
        // The body as tested leaves 3 px free above and below, so a band inside that margin
        // selects nothing.
        const juce::Rectangle<float> body ((float) (c.startBeat * pixelsPerBeat), 3.0f,
                                           (float) (c.lengthBeats * pixelsPerBeat), bodyHeight);
        const bool hit = usable && bodyHeight > 0.0f && body.intersects (area.toFloat());
        if (hit)
            c.selected = true;
        else if (replace)
            c.selected = false;
    }
    repaintLane();
}

// ---- queries

const TrackLaneComponent::ClipVM* TrackLaneComponent::findClip (juce::int64 id) const
{
    // Id 0 means no clip throughout the lane.
    if (id == 0)
        return nullptr;
    for (const auto& c : clips)
        if (c.contentId == id)
            return &c;
    return nullptr;
}

// Settles overlaps: a selected clip beats an unselected one, then the higher id wins.
bool TrackLaneComponent::topmostWins (const ClipVM& a, const ClipVM& b) const
{
    if (a.selected != b.selected)
        return a.selected;
    return a.contentId > b.contentId;
}

// The end is exclusive: where one clip ends and the next starts at beat 4, beat 4 belongs to the
// second.
juce::int64 TrackLaneComponent::clipIdAtBeat (double beat) const
{
    const ClipVM* best = nullptr;
    for (const auto& c : clips)
        if (c.startBeat <= beat && beat < c.startBeat + c.lengthBeats && (best == nullptr || topmostWins (c, *best)))
            best = &c;
    return best != nullptr ? best->contentId : 0;
}

// The tolerance moves both limits slightly earlier, so a beat just short of a boundary counts as
// past it: with clips at 0 to 4 and 4 to 8, beat 3.9999999 finds the second. Overlaps go to the
// first in the list, not to topmostWins.
const TrackLaneComponent::ClipVM* TrackLaneComponent::audioClipAtBeat (double beat) const
{
    for (const auto& c : clips)
        if (c.kind == audioKind && beat + 1e-6 >= c.startBeat && beat < c.startBeat + c.lengthBeats - 1e-6)
            return &c;
    return nullptr;
}

std::vector<const TrackLaneComponent::ClipVM*> TrackLaneComponent::selectedClips() const
{
    std::vector<const ClipVM*> out;
    for (const auto& c : clips)
        if (c.selected)
            out.push_back (&c);
    return out;
}

bool TrackLaneComponent::getDraggedClipStart (juce::int64 clipId, double& beat) const
{
    // A drag over another row has no position in this lane. `beat` is untouched when this returns
    // false.
    if (! drag.active || drag.rowOffset != 0 || drag.clipId != clipId)
        return false;
    beat = drag.startBeat + drag.delta;
    return true;
}

TrackLaneComponent::MeterGridUnits TrackLaneComponent::meterGridUnits (const Virodad::MeterMap& map, int beatsPerBar)
{
    const auto& points = map.getPoints();
    // With no meter change and quarter-note beats, the bar length comes from the argument, not
    // from the map.
    if (points.size() <= 1 && (points.empty() || points.front().denominator == 4))
        return {1.0, (double) std::max (1, beatsPerBar), false};
    const auto meter = map.meterAtBar (0);
    // A denominator below 2 counts as 1, which also rules out dividing by zero. An eighth-note
    // meter gives a unit of 4 / 8 = 0.5 beats.
    const int denominator = meter.denominator < 2 ? 1 : meter.denominator;
    return {4.0 / denominator, std::max (0.25, map.beatsPerBarAt (0)), true};
}

std::vector<juce::int64> TrackLaneComponent::selectedClipIds() const
{
    std::vector<juce::int64> ids;
    for (const auto& c : clips)
        if (c.selected)
            ids.push_back (c.contentId);
    return ids;
}

// Appends without clearing or sorting `out`; both range ends are inclusive, and edges shared by
// two clips appear twice.
void TrackLaneComponent::collectClipEdges (double from, double to, const std::vector<juce::int64>& excluded,
                                           std::vector<double>& out) const
{
    for (const auto& c : clips)
    {
        if (std::find (excluded.begin(), excluded.end(), c.contentId) != excluded.end())
            continue;
        for (double edge : {c.startBeat, c.startBeat + c.lengthBeats})
            if (edge >= from && edge <= to)
                out.push_back (edge);
    }
}

// ---- colours

juce::Colour TrackLaneComponent::clipBaseColour() const
{
    if (! greyedOut)
        return trackColour;
    // Greying removes the saturation and keeps 60 % of the brightness, so 0.8 becomes 0.48.
    return trackColour.withSaturation (0.0f).withBrightness (juce::jlimit (0.0f, 1.0f, 0.6f * trackColour.getBrightness()));
}

juce::Colour TrackLaneComponent::tintLaneColour (juce::Colour c) const
{
    // The master lane has index -1 and stays untinted.
    if (tintStrength <= 0 || trackIndex < 0)
        return c;
    const auto base = clipBaseColour();
    const auto toward = base.withSaturation (base.getSaturation() * 0.85f).withBrightness (base.getBrightness() * 0.5f);
    // Even full strength mixes in only 70 % of the tint; the default of 30 gives 0.3 * 0.7 = 0.21.
    return c.interpolatedWith (toward, juce::jlimit (0.0f, 1.0f, (float) tintStrength / 100.0f) * 0.7f);
}

juce::Colour TrackLaneComponent::contentColour() const
{
    const auto base = clipBaseColour();
    // Dark mode sets one fixed brightness whatever the track colour, while light mode mixes in 90
    // % white; both then mute the saturation.
    if (Virodad::isDarkColourMode())
    {
        const auto c = base.withBrightness (0.105f);
        return c.withSaturation (c.getSaturation() * 0.62f);
    }
    const auto c = base.interpolatedWith (juce::Colours::white, 0.9f);
    return c.withSaturation (c.getSaturation() * 0.45f);
}
