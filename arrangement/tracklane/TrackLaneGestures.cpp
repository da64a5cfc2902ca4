/*
 * Turns mouse and modifier input on one lane into clip edits: trims, stretches, fades, gain,
 * splits, moves and copies. mouseDown hit-tests the press and records either a gesture on one
 * clip, a single drag, a group drag, an armed split or a press on empty space, keeping clip ids
 * and starting values instead of pointers. mouseDrag recomputes the result from those starting
 * values on each event, and mouseUp clears the state and reports the outcome through callbacks.
 * The hit tests, snapping and cursor choice work from the same clips and pixelsPerBeat, so what
 * hovering shows has to stay in step with what a press does.
 */
#include "arrangement/tracklane/TrackLaneComponent.h"
#include "arrangement/presenter/ArrangementFlags.h"

#include "Common/AppLog.h"

#include <algorithm>
#include <cmath>

namespace
{
// Limits clip edge candidates only; the grid pulls from any distance. Because it is in pixels, the
// reach in beats shrinks as the view zooms in: 0.2 beats at 40 pixels per beat, 0.02 at 400.
constexpr float snapThresholdPx = 8.0f;
// Takes the place of the grid step as the lower length limit for trims and stretches when
// gridBeats is zero, so that limit does not fall to zero as well.
constexpr double minimumLengthWithoutGrid = 1.0 / 1024.0;

// The grab zone at each end of a clip, inside it.
float edgeZoneWidth (float clipWidth)
{
    // A third of the width keeps the middle third of a narrow clip free for moving it: 12 pixels
    // give two zones of 4, and from 24 pixels upwards the zone stays at 8.
    return std::min (clipWidth / 3.0f, 8.0f);
}

// Tells a drag from a click by JUCE's own movement threshold, so a slight wobble during a press
// still counts as a click. Splitting and locating in mouseUp depend on that.
bool movedSincePress (const juce::MouseEvent& e)
{
    return e.mouseWasDraggedSinceMouseDown();
}
} // namespace

// ---- snapping

TrackLaneComponent::SnapResult TrackLaneComponent::snapBeats (const double* values, int count, bool shiftHeld) const
{
    // Finds one shift that can be applied to all the values together. The grid is tested against
    // values[0] alone, while edge candidates are tested against each value, so a moved clip can
    // catch on its end as well as its start. Example at 40 pixels per beat, grid 1, values 3.9 and
    // 5.9, candidate 5.95: the grid is 4 pixels away, the candidate 2, so the candidate wins with
    // a delta of 0.05 and a value of 3.95.
    SnapResult r;
    const double z = pixelsPerBeat;
    if (z <= 0.0 || count < 1)
        return r;
    r.value = values[0];
    // Shift turns off both the grid and the edge candidates, which leaves the delta at its initial
    // value.
    const double grid = shiftHeld ? 0.0 : gridBeats;
    const bool useCandidates = ! shiftHeld && Virodad::clipEdgeSnapEnabled.load() && ! snapCandidates.empty();
    double gridValue = values[0], gridDistance = 1e300;
    if (grid > 0.0)
    {
        gridValue = std::round (values[0] / grid) * grid;
        gridDistance = std::abs (gridValue - values[0]) * z;
    }
    double bestDistance = 1e300, bestCandidate = 0.0;
    int bestValue = -1;
    if (useCandidates)
        for (int i = 0; i < count; ++i)
            for (double c : snapCandidates)
            {
                const double d = std::abs (c - values[i]) * z;
                // The strict comparison keeps the first match when two are equally near, so
                // values[0] has priority over later values.
                if (d <= snapThresholdPx && d < bestDistance)
                {
                    bestDistance = d;
                    bestCandidate = c;
                    bestValue = i;
                }
            }
    // With a grid in use, a candidate has to be strictly nearer than the grid line; on a tie the
    // grid wins. Without a grid, a candidate within the threshold is enough.
    if (bestValue >= 0 && (grid <= 0.0 || gridDistance > bestDistance))
    {
        r.delta = bestCandidate - values[bestValue];
        // When the first value is the one that matched, the candidate is used as it is, because
        // adding the delta back could miss it by a rounding error.
        r.value = bestValue == 0 ? bestCandidate : values[0] + r.delta;
        r.toCandidate = true;
    }
    else if (grid > 0.0)
    {
        r.delta = gridValue - values[0];
        r.value = gridValue;
    }
    return r;
}

// Snaps a pointer position for splitting and locating. It uses the grid alone, with no edge
// candidates and no Shift override. At 50 pixels per beat and a grid of 0.25, x = 118 is beat
// 2.36, or 9.44 steps, which rounds to 9 and gives 2.25.
double TrackLaneComponent::snapBeatAtX (float x) const
{
    const double beat = std::max (0.0, (double) x / pixelsPerBeat);
    if (gridBeats > 0.0)
        return std::max (0.0, std::round (beat / gridBeats) * gridBeats);
    return beat;
}

// ---- hit tests

const TrackLaneComponent::ClipVM* TrackLaneComponent::clipAt (juce::Point<float> p) const
{
    // Reaches 10 pixels past both ends of a clip, so a press just beside it still finds it. Where
    // several clips qualify, topmostWins decides. The result points into clips and is usable only
    // until that container changes, which is why the mouse code looks clips up again by id after
    // callbacks.
    const float z = (float) pixelsPerBeat, bottom = (float) effectiveClipAreaHeight() - 3.0f;
    if (p.y < 3.0f || p.y >= bottom)
        return nullptr;
    const ClipVM* best = nullptr;
    for (const auto& c : clips)
    {
        const float x0 = (float) c.startBeat * z - 10.0f, x1 = (float) (c.startBeat + c.lengthBeats) * z + 10.0f;
        if (p.x >= x0 && p.x < x1 && (best == nullptr || topmostWins (c, *best)))
            best = &c;
    }
    return best;
}

// A pending ratio other than 1 rules a clip out, so a second stretch can't begin on top of one
// that is still pending.
bool TrackLaneComponent::isStretchable (const ClipVM& c) const
{
    return c.kind == audioKind && c.sampleLoaded && c.sampleLengthSeconds > 0.0 && ! c.recording
           && c.pendingStretchRatio == 1.0;
}

// Maps a handle to its on-screen area, in lane coordinates. The kinds here are not those of
// EdgeHit: for edges, fades, curves and gain, the number is one higher than the one
// hitTestClipHandle returns, so the left edge is 2 here and 1 there. The area is written only when
// the result is true. The positions repeat the formulas in hitTestClipHandle, and the two must be
// changed together.
bool TrackLaneComponent::getClipHandleBounds (juce::int64 clipId, const ClipHandle& handle, juce::Rectangle<float>& area) const
{
    const auto* c = findClip (clipId);
    const float z = (float) pixelsPerBeat, b = (float) effectiveClipAreaHeight() - 6.0f;
    const float x = c != nullptr ? (float) c->startBeat * z : 0.0f, w = c != nullptr ? (float) c->lengthBeats * z : 0.0f;
    if (c == nullptr || ! handle.valid || b <= 0.0f || w <= 0.0f)
        return false;
    const float right = x + w, bottom = 3.0f + b;
    const auto square = [&area] (float cx, float cy)
    {
        area = juce::Rectangle<float> (14.0f, 14.0f).withCentre ({cx, cy});
        return true;
    };
    const float fadeIn = (float) c->fadeInBeats * z, fadeOut = (float) c->fadeOutBeats * z;
    // A curve value of 0 to 1 covers the middle half of the clip's height, from 0.25 to 0.75, so
    // 0.5 sits halfway up. updateGesture applies the inverse when the handle is dragged.
    const juce::Point<float> inCurve (x + fadeIn / 2.0f, bottom - (c->fadeInCurveY * 0.5f + 0.25f) * b);
    const juce::Point<float> outCurve (right - fadeOut / 2.0f, bottom - (c->fadeOutCurveY * 0.5f + 0.25f) * b);
    switch (handle.kind)
    {
        case 0: area = {x, 3.0f, w, b}; return true;
        case 1:
        {
            // In a low lane the centre moves up to 35 percent, further from the gain handle near
            // the bottom: with b = 20 it lies at y = 10 rather than 13, while the gain handle is
            // at 18.
            juce::Point<float> centre (x + w / 2.0f, b < 28.0f ? 3.0f + 0.35f * b : 3.0f + b / 2.0f);
            // Off a fade curve handle that sits on the same spot.
            for (const auto& [curve, shown] : {std::pair (inCurve, c->fadeInBeats > 0.0), std::pair (outCurve, c->fadeOutBeats > 0.0)})
                if (shown && std::abs (curve.x - centre.x) <= 12.0f && std::abs (curve.y - centre.y) <= 12.0f)
                    centre.y = 3.0f + std::max (0.3f * b, 16.0f);
            return square (centre.x, centre.y);
        }
        // A sixth of the width is the middle of the third that edgeZoneWidth allows, so on a
        // narrow clip the point still falls in the edge zone: 12 pixels wide gives 2 pixels in,
        // within a zone of 4.
        case 2: return square (x + std::min (w / 6.0f, 3.0f), 3.0f + b / 2.0f);
        case 3: return square (right - std::min (w / 6.0f, 3.0f), 3.0f + b / 2.0f);
        // Exactly on the fade ends, so a drag of n beats gives a fade of n beats.
        case 4: return square (x + fadeIn, 6.0f);
        case 5: return square (right - fadeOut, 6.0f);
        case 6: return c->fadeInBeats > 0.0 && square (inCurve.x, inCurve.y);
        case 7: return c->fadeOutBeats > 0.0 && square (outCurve.x, outCurve.y);
        case 8: return square (x + w / 2.0f, bottom - 5.0f);
        case 9:
        {
            // A spot inside the clip only.
            const float spot = (float) handle.beat * z;
            // The handle's beat is a position on the lane, not an offset from the clip's start, so
            // it is compared directly with the clip's two ends.
            return spot >= x && spot <= right && square (spot, 3.0f + b * (float) juce::jlimit (0.0, 1.0, handle.yFraction));
        }
        default: return false;
    }
}

// Finds the clip end nearest to the point and reports 1 for a left end or 2 for a right end. The
// zone is 8 pixels outside a clip and edgeZoneWidth inside it. With stretchableOnly, clips that
// fail isStretchable are passed over, so they can't hide a stretchable neighbour.
TrackLaneComponent::EdgeHit TrackLaneComponent::hitTestClipEdge (juce::Point<float> p, bool stretchableOnly) const
{
    EdgeHit hit;
    const float z = (float) pixelsPerBeat, bottom = (float) effectiveClipAreaHeight() - 3.0f;
    if (p.y < 3.0f || p.y > bottom)
        return hit;
    bool bestInside = false;
    float bestDistance = 0.0f;
    for (const auto& c : clips)
    {
        const float x0 = (float) c.startBeat * z, x1 = (float) (c.startBeat + c.lengthBeats) * z;
        // The 18 pixels are just a quick rejection; the zone test below sets the real reach.
        if (p.x < x0 - 18.0f || p.x > x1 + 18.0f || (stretchableOnly && ! isStretchable (c)))
            continue;
        const bool inside = p.x >= x0 && p.x <= x1;
        const float zone = inside ? edgeZoneWidth (x1 - x0) : 8.0f;
        const float dl = std::abs (p.x - x0), dr = std::abs (p.x - x1);
        const float d = std::min (dl, dr);
        if (d > zone)
            continue;
        bool better = hit.clip == nullptr;
        if (! better)
        {
            // A clip that contains the point beats one that is merely close. For clips at 0 to 100
            // and 100 to 200 pixels, a press at 98 is 2 pixels from an end of both, yet it takes
            // the right end of the first. Distances within half a pixel count as equal and leave
            // the choice to topmostWins.
            if (inside != bestInside)
                better = inside;
            else if (std::abs (d - bestDistance) > 0.5f)
                better = d < bestDistance;
            else
                better = topmostWins (c, *hit.clip);
        }
        if (better)
        {
            hit.clip = &c;
            // On a clip so narrow that both ends are equally far, the left end wins.
            hit.kind = dr >= dl ? 1 : 2;
            bestInside = inside;
            bestDistance = d;
        }
    }
    return hit;
}

// Tries the handles from the most specific to the most general: fade curves, fade ends along the
// top, the gain handle, then the plain edges. The first group with a hit ends the search, so this
// order settles overlaps. The resulting kinds are used as gesture kinds: 1 and 2 edges, 3 and 4
// fade ends, 5 and 6 fade curves, 7 gain.
TrackLaneComponent::EdgeHit TrackLaneComponent::hitTestClipHandle (juce::Point<float> p) const
{
    EdgeHit hit;
    const float z = (float) pixelsPerBeat, bottom = (float) effectiveClipAreaHeight() - 3.0f, body = bottom - 3.0f;
    if (p.y < 3.0f || p.y > bottom)
        return hit;

    // Curve handles answer on one clip only, the one mouseMove last stored as being under the
    // pointer.
    if (const auto* c = findClip (fadeHandleClipId); c != nullptr && c->kind == audioKind)
    {
        const float x0 = (float) c->startBeat * z, x1 = (float) (c->startBeat + c->lengthBeats) * z;
        float best = 8.0f;
        const auto consider = [&] (juce::Point<float> handle, int kind)
        {
            if (const float d = handle.getDistanceFrom (p); d <= best)
            {
                best = d;
                hit = {c, kind};
            }
        };
        if (c->fadeInBeats > 0.0)
            consider ({x0 + (float) c->fadeInBeats * z / 2.0f, bottom - (c->fadeInCurveY * 0.5f + 0.25f) * body}, 5);
        if (c->fadeOutBeats > 0.0)
            consider ({x1 - (float) c->fadeOutBeats * z / 2.0f, bottom - (c->fadeOutCurveY * 0.5f + 0.25f) * body}, 6);
        if (hit.clip != nullptr)
            return hit;
    }

    // The top 14 pixels of the clip area belong to the fade ends. A clip without fades has these
    // handles at its upper corners, so a press there starts a fade, while the same x further down
    // trims the edge.
    if (p.y <= 17.0f)
    {
        if (clips.empty())
            return hitTestClipEdge (p, false);
        bool bestInside = false;
        float bestDistance = 0.0f;
        for (const auto& c : clips)
        {
            const float x0 = (float) c.startBeat * z, x1 = (float) (c.startBeat + c.lengthBeats) * z;
            if (c.kind != audioKind || p.x < x0 - 10.0f || p.x >= x1 + 10.0f)
                continue;
            const float din = std::abs (p.x - (x0 + (float) c.fadeInBeats * z));
            const float dout = std::abs (p.x - (x1 - (float) c.fadeOutBeats * z));
            const float d = std::min (din, dout);
            if (d > 10.0f)
                continue;
            const bool inside = p.x >= x0 && p.x <= x1;
            bool better = hit.clip == nullptr;
            if (! better)
            {
                // Same ranking as in hitTestClipEdge: containing the point first, then distance,
                // then stacking order.
                if (inside != bestInside)
                    better = inside;
                else if (std::abs (d - bestDistance) > 0.5f)
                    better = d < bestDistance;
                else
                    better = topmostWins (c, *hit.clip);
            }
            if (better)
            {
                // If both fades end at the same x, the fade-in is picked.
                hit = {&c, din <= dout ? 3 : 4};
                bestInside = inside;
                bestDistance = d;
            }
        }
        if (hit.clip != nullptr)
            return hit;
    }

    float bestGain = 9.0f;
    for (const auto& c : clips)
    {
        const float x0 = (float) c.startBeat * z, w = (float) c.lengthBeats * z;
        // Clips with sampleNormalize set offer no gain handle, so a press at that spot goes on to
        // the edge test.
        if (c.kind != audioKind || c.sampleNormalize || p.x < x0 - 10.0f || p.x >= x0 + w + 10.0f)
            continue;
        if (const float d = p.getDistanceFrom ({x0 + w / 2.0f, bottom - 5.0f}); d <= bestGain)
        {
            bestGain = d;
            hit = {&c, 7};
        }
    }
    if (hit.clip != nullptr)
        return hit;
    // Edges come last and are open to every clip kind, whereas the handles above are limited to
    // audio clips.
    return hitTestClipEdge (p, false);
}

// A double-headed arrow under a small clock, drawn once at twice the size.
const juce::MouseCursor& TrackLaneComponent::stretchCursor()
{
    // A local static is built on the first call and then reused, so the hover code can ask for the
    // cursor on each move without drawing it again.
    static const juce::MouseCursor cursor = []
    {
        juce::Image image (juce::Image::ARGB, 64, 64, true);
        juce::Graphics g (image);
        g.addTransform (juce::AffineTransform::scale (2.0f));
        juce::Path arrow;
        arrow.startNewSubPath (3.0f, 16.0f);
        for (const auto& q : {juce::Point<float> (9, 11), {9, 15}, {23, 15}, {23, 11}, {29, 16}, {23, 21}, {23, 17},
                              {9, 17}, {9, 21}})
            arrow.lineTo (q);
        arrow.closeSubPath();
        // The wide white stroke goes down before the black fill, leaving a light rim that keeps
        // the arrow visible on dark backgrounds.
        g.setColour (juce::Colours::white);
        g.strokePath (arrow, juce::PathStrokeType (2.0f));
        g.setColour (juce::Colours::black);
        g.fillPath (arrow);
        g.setColour (juce::Colours::white);
        g.fillEllipse (10.0f, 0.5f, 12.0f, 12.0f);
        g.setColour (juce::Colours::black);
        g.fillEllipse (11.0f, 1.5f, 10.0f, 10.0f);
        g.setColour (juce::Colours::white);
        g.fillEllipse (12.3f, 2.8f, 7.4f, 7.4f);
        juce::Path hands;
        hands.startNewSubPath (16.0f, 3.8f);
        hands.lineTo (16.0f, 6.5f);
        hands.lineTo (18.0f, 7.5f);
        g.setColour (juce::Colours::black);
        g.strokePath (hands, juce::PathStrokeType (1.2f));
        // The hotspot is the middle of the arrow, given in the unscaled 32 by 32 drawing
        // coordinates.
        return juce::MouseCursor (juce::ScaledImage (image, 2.0), {16, 16});
    }();
    return cursor;
}

// ---- mouse

void TrackLaneComponent::mouseDown (const juce::MouseEvent& e)
{
    // Decides what a press means, in a fixed order: automation area, Alt actions, clip handles,
    // clip body, empty lane. Each stage that accepts the press returns, so moving a stage changes
    // which one wins where they overlap.
    if (suspended)
        return;
    // Clears what the previous press may have left behind, because a press can end early without
    // its flags being used up. A locateBeat below zero means there is nothing to locate.
    copyDrag = aliasCopy = splitArmed = splitAll = false;
    splitClipId = 0;
    locateBeat = -1.0;
    if (splitHoverBeat >= 0.0)
    {
        splitHoverBeat = -1.0;
        repaintLane();
    }
    const auto p = e.position;
    const auto mods = e.mods;
    const bool shift = mods.isShiftDown(), ctrl = mods.isCtrlDown() || mods.isCommandDown();

    // The divider and the automation rows below the clips take their own presses.
    if (automationMouseDown (e))
        return;

    const auto beginGesture = [&] (const ClipVM& c, int kind) { beginClipGesture (c, kind, p); };

    // Runs after beginGesture, which has by then copied what it needs. The clear callback may
    // change the clip list, so the clip is found again by id, and wasSelected has to be read by
    // the caller beforehand.
    const auto selectForGesture = [&] (juce::int64 id, bool wasSelected)
    {
        if (! shift && ! ctrl && ! wasSelected && onClearClipSelection)
            onClearClipSelection();
        if (auto* c = const_cast<ClipVM*> (findClip (id)))
            c->selected = true;
        if (onClipPressed)
            onClipPressed (trackIndex, id);
        repaintLane();
    };

    if (mods.isAltDown() && mods.isLeftButtonDown() && ! mods.isRightButtonDown())
    {
        // Alt on a stretchable end starts a stretch, kind 8 for the left end and 9 for the right.
        // This is tested before the split so that the ends of a clip remain reachable.
        if (const auto edge = hitTestClipEdge (p, true); edge.clip != nullptr)
        {
            const auto id = edge.clip->contentId;
            const bool wasSelected = edge.clip->selected;
            beginGesture (*edge.clip, edge.kind == 1 ? 8 : 9);
            selectForGesture (id, wasSelected);
            return;
        }
        if (const auto* c = clipAt (p); c != nullptr && ! c->recording && c->pendingStretchRatio == 1.0)
        {
            const double beat = snapBeatAtX (p.x);
            // The snapped beat must lie strictly inside the clip, or one half would be empty. For
            // a clip from 4 to 6 with a grid of 1, a press at 4.3 snaps to 4 and arms nothing.
            if (c->startBeat + 1e-6 < beat && beat < c->startBeat + c->lengthBeats - 1e-6)
            {
                splitArmed = true;
                splitClipId = c->contentId;
                splitBeat = beat;
                size_t selectedCount = 0;
                if (getSelectedDragItems)
                {
                    // Items with a clip id of 0 are not counted, since there is no clip to split
                    // behind them.
                    for (const auto& item : getSelectedDragItems())
                        selectedCount += item.clipId != 0 ? 1 : 0;
                }
                else
                    selectedCount = selectedClipIds().size();
                // The split extends to the whole selection only if the pressed clip belongs to it
                // and at least one other clip does too.
                splitAll = c->selected && selectedCount > 1;
            }
            // Dragged instead of clicked, the same press sets an audio clip's gain.
            if (c->kind == audioKind)
                beginGesture (*c, 7);
            repaintLane();
        }
        return;
    }

    if (mods.isLeftButtonDown())
        if (const auto handle = hitTestClipHandle (p); handle.clip != nullptr && handle.kind != 0)
        {
            // A recording clip or one with a pending stretch swallows the press here; it does not
            // go on to the selection and move code below.
            if (handle.clip->recording || handle.clip->pendingStretchRatio != 1.0)
                return;
            const auto id = handle.clip->contentId;
            const bool wasSelected = handle.clip->selected;
            beginGesture (*handle.clip, handle.kind);
            selectForGesture (id, wasSelected);
            return;
        }

    if (const auto* hit = clipAt (p))
    {
        const auto id = hit->contentId;
        auto* c = const_cast<ClipVM*> (hit);
        if (mods.isRightButtonDown())
        {
            // A right press on a clip that is already selected leaves the selection alone, so the
            // menu can apply to the whole group. Otherwise this clip becomes the selection first.
            if (! c->selected)
            {
                if (onClearClipSelection)
                    onClearClipSelection();
                if ((c = const_cast<ClipVM*> (findClip (id))) != nullptr)
                    c->selected = true;
                if (onClipPressed)
                    onClipPressed (trackIndex, id);
                repaintLane();
            }
            if (const auto* clicked = findClip (id))
                showClipContextMenu (*clicked, e.getScreenPosition());
            return;
        }
        // Ctrl could mean a copy drag or a selection toggle, and that is not known until release.
        // The selection is left as it is here, and mouseUp toggles it if the clip hasn't moved.
        // Shift in addition makes the copy an alias.
        if (ctrl && ! c->recording && c->pendingStretchRatio == 1.0)
        {
            copyDrag = true;
            aliasCopy = shift;
        }
        else
        {
            if (! shift && ! ctrl)
            {
                // On a clip, a click locates only in mode 2; on the empty lane any mode other than
                // 0 does.
                if (clickLocateMode == 2 && mods.isLeftButtonDown())
                    locateBeat = snapBeatAtX (p.x);
                // A plain press on a selected clip keeps the selection, because it may be the
                // start of a group drag.
                if (! c->selected && onClearClipSelection)
                    onClearClipSelection();
            }
            if ((c = const_cast<ClipVM*> (findClip (id))) == nullptr)
                return;
            // Shift adds to the selection. Ctrl reaches this point only for a clip that can't be
            // copied because it is recording or has a pending stretch, and toggles it at once.
            c->selected = ctrl ? ! c->selected : true;
            repaintLane();
            if ((shift || ctrl) && onClipSelectionChanged)
                onClipSelectionChanged();
            if (! c->selected)
                return;
            if (c->recording || c->pendingStretchRatio != 1.0)
            {
                if (! shift && ! ctrl && onClipPressed)
                    onClipPressed (trackIndex, id);
                return;
            }
        }
        // A clip a collaborator holds is selected but stays where it is.
        if (canEditCollabItem && ! canEditCollabItem ("content/" + juce::String (id)))
        {
            if (! shift && ! ctrl && onClipPressed)
                onClipPressed (trackIndex, id);
            return;
        }
        // Filled in for group drags too: mouseDrag takes the press point and the pressed clip's
        // start from here in both cases. Only the active flag is kept for the single drag.
        drag = {};
        drag.press = p;
        drag.clipId = id;
        drag.startBeat = c->startBeat;
        drag.lengthBeats = c->lengthBeats;
        std::vector<SelectedDragItem> items;
        if (c->selected && getSelectedDragItems)
            items = getSelectedDragItems();
        // If the callback is absent or returns nothing, the pressed clip stands for the selection,
        // so the code below has one item to work with.
        if (items.empty() && c->selected)
            items.push_back ({trackIndex, c->startBeat, id, c->kind, c->lengthBeats,
                              c->sourceContentId != 0 && c->sourceContentId != id});
        double groupStart = c->startBeat, groupEnd = c->startBeat + c->lengthBeats;
        std::vector<juce::int64> ids;
        if (! items.empty())
        {
            groupStart = items.front().startBeat;
            for (const auto& item : items)
            {
                // Builds the span from the earliest start to the latest end, which then snaps as
                // one block. Items at 2 to 4 and 3 to 7 give 2 to 7.
                groupStart = std::min (groupStart, item.startBeat);
                groupEnd = std::max (groupEnd, item.startBeat + item.lengthBeats);
                if (item.clipId != 0)
                    ids.push_back (item.clipId);
            }
        }
        else
            ids.push_back (id);
        // Candidates are gathered at the press, with the dragged clips' ids passed along, and are
        // not collected again by the drag handler.
        snapCandidates.clear();
        if (Virodad::clipEdgeSnapEnabled.load() && collectSnapBeats)
            collectSnapBeats (ids, snapCandidates);
        if (items.size() >= 2)
        {
            multiDrag = {true, items, id, groupStart, groupEnd};
            Virodad::AppLog::write ("[Drag][TrackLane] start multi clipCount=" + juce::String ((int) items.size())
                                    + " track=" + juce::String (trackIndex));
            if (onMultiDragStarted)
                onMultiDragStarted (multiDrag.items);
            return;
        }
        drag.active = true;
        Virodad::AppLog::write ("[Drag][TrackLane] start single contentId=" + juce::String (id) + " track="
                                + juce::String (trackIndex) + " sample=" + (c->kind == audioKind ? "yes" : "no")
                                + " sampleLoaded=" + (c->sampleLoaded ? "yes" : "no") + " sampleCount="
                                + juce::String (c->audio != nullptr ? c->audio->getNumSamples() : 0));
        if (! shift && ! ctrl && onClipPressed)
            onClipPressed (trackIndex, id);
        return;
    }

    // A right press on a lane that is already selected opens the menu without reporting a track
    // press.
    if (onTrackPressed && ! (mods.isRightButtonDown() && selected))
        onTrackPressed (trackIndex, mods);
    if (mods.isRightButtonDown())
    {
        showTrackContextMenu (p.x, e.getScreenPosition());
        return;
    }
    if (mods.isLeftButtonDown())
    {
        emptyAreaPress = true;
        if (clickLocateMode != 0)
            locateBeat = snapBeatAtX (p.x);
        // Empty-area positions are given in the parent's coordinates, so they stay meaningful when
        // the pointer leaves this lane.
        if (auto* parent = getParentComponent(); parent != nullptr && onEmptyAreaPressed)
            onEmptyAreaPressed (trackIndex, e.getEventRelativeTo (parent).position);
    }
}

// Copies everything later steps need from the clip, so the gesture survives a rebuild of the clip
// list. The initial values stay fixed as the base for each update and for the comparison on
// release, while live holds the current result.
void TrackLaneComponent::beginClipGesture (const ClipVM& c, int kind, juce::Point<float> press)
{
    gesture = {};
    gesture.active = true;
    gesture.kind = kind;
    gesture.clipId = c.contentId;
    gesture.initial = {c.startBeat, c.lengthBeats, c.contentStartOffset, c.fadeInBeats, c.fadeOutBeats,
                       c.fadeInCurveY, c.fadeOutCurveY, c.sampleGain, c.loopLengthBeats};
    gesture.live = gesture.initial;
    gesture.audio = c.kind == audioKind;
    gesture.sampleLoaded = c.sampleLoaded;
    gesture.loopDisabled = c.loopDisabled;
    gesture.sampleLengthSeconds = c.sampleLengthSeconds;
    gesture.press = press;
    snapCandidates.clear();
    if (Virodad::clipEdgeSnapEnabled.load() && collectSnapBeats)
        collectSnapBeats ({c.contentId}, snapCandidates);
}

// Gives the number of rows between this lane and the pointer, negative above it. If the lookup is
// missing or finds no row, all lanes are assumed to be as tall as this one. The floor matters
// above the lane: y = -5 with a height of 80 gives -1, where a plain cast would give 0.
int TrackLaneComponent::trackOffsetAt (const juce::MouseEvent& e) const
{
    if (trackIndexAtY)
        if (const int row = trackIndexAtY (e.y); row >= 0)
            return row - trackIndex;
    return (int) std::floor ((float) e.y / (float) std::max (1, getHeight()));
}

// Completes a Ctrl press that turned out to be a click. mouseUp calls it for single and group
// drags when nothing moved.
void TrackLaneComponent::toggleClipSelection (juce::int64 clipId)
{
    if (auto* c = const_cast<ClipVM*> (findClip (clipId)))
    {
        c->selected = ! c->selected;
        repaintLane();
        if (onClipSelectionChanged)
            onClipSelectionChanged();
    }
}

void TrackLaneComponent::autoScrollForDrag (const juce::MouseEvent& e)
{
    if (! onDragAutoScroll)
        return;
    // With the pointer held still at the border no new mouse events would arrive. JUCE's
    // auto-repeat sends mouseDrag again every 30 ms, which keeps scrolling and clip position
    // advancing together; 0 switches it off.
    if (onDragAutoScroll (e.getScreenPosition()))
        beginDragAutoRepeat (30);
    else
        beginDragAutoRepeat (0);
}

// Works out the live values from the initial ones and the total pointer offset, so rounding and
// snapping don't add up over many events. Apart from stretches, each update is passed on as a
// preview.
void TrackLaneComponent::updateGesture (const juce::MouseEvent& e)
{
    const double z = pixelsPerBeat;
    const double d = (e.position.x - gesture.press.x) / z;
    const double g = gridBeats > 0.0 ? gridBeats : minimumLengthWithoutGrid;
    const bool shift = e.mods.isShiftDown();
    auto& live = gesture.live;
    const auto& init = gesture.initial;
    // Source length in beats at the current tempo: 8 seconds at 120 BPM are 16 beats.
    const double sourceBeats = gesture.sampleLengthSeconds / (60.0 / tempoBpm);
    if (gesture.kind == 2)
    {
        const double end = init.startBeat + init.lengthBeats + d;
        const double snapped = end + snapBeats (&end, 1, shift).delta;
        double q = 0.0;
        if (gesture.audio && gesture.sampleLoaded && gesture.sampleLengthSeconds > 0.0)
            q = std::max (0.0, sourceBeats - std::max (0.0, live.contentStartOffset));
        else if (! gesture.audio)
            q = init.lengthBeats;
        // Length of one repeat if the clip is extended past its content. A clip that already
        // repeats keeps its loop length; otherwise the content length is used, provided it is at
        // least a sixteenth of a beat. Zero means looping is not possible.
        double autoLoop = 0.0;
        if (init.loopLengthBeats >= 1.0 / 16.0 && init.lengthBeats > init.loopLengthBeats + 1e-9)
            autoLoop = init.loopLengthBeats;
        else if (const double content = q > 0.0 ? q : init.lengthBeats; content >= 1.0 / 16.0)
            autoLoop = content;
        const bool looping = Virodad::clipLoopOnEdgeDragEnabled.load() && ! gesture.loopDisabled && autoLoop > 0.0;
        double length = std::max (snapped - init.startBeat, g);
        if (gesture.audio && gesture.sampleLoaded && ! looping)
        {
            // Without looping, a loaded audio clip can't run past its source. With 16 source beats
            // and a content offset of 4, the end stops at 12 beats. If less than one grid step is
            // left, that remainder becomes the lower limit.
            const double r = std::max (0.0, sourceBeats - live.contentStartOffset);
            if (r > 0.0)
                length = juce::jlimit (std::min (r, g), r, length);
        }
        // Snapping must not work against the hand. A 4.4-beat clip starting at beat 0, dragged
        // right by 0.05 on a grid of 1, would snap back to 4; this holds it at 4.4. The mirrored
        // case applies when dragging left.
        if (d > 0.0)
            length = std::max (length, init.lengthBeats);
        else if (d < 0.0)
            length = std::min (length, init.lengthBeats);
        live.lengthBeats = length;
        if (looping && length > autoLoop + 1e-9)
            live.loopLengthBeats = autoLoop;
        else if (looping)
            live.loopLengthBeats = init.loopLengthBeats;
    }
    else if (gesture.kind == 1)
    {
        const double start = init.startBeat + d;
        const double snapped = start + snapBeats (&start, 1, shift).delta;
        const double end = init.startBeat + init.lengthBeats;
        // From here c is how far the start moves. The start stays at or after beat 0 and at least
        // one minimum length before the fixed end.
        double c = std::min (end - g, std::max (0.0, snapped)) - init.startBeat;
        // Limits the shift to material that exists in the source. With a content offset of 1,
        // dragging left by 3 would need an offset of -2, so the shift is cut to -1.
        if (gesture.audio && gesture.sampleLoaded)
            c = juce::jlimit (0.0, std::max (0.0, sourceBeats - g), init.contentStartOffset + c) - init.contentStartOffset;
        if (d > 0.0)
            c = std::max (0.0, c);
        if (d < 0.0)
            c = std::min (0.0, c);
        // The content offset moves by the same amount as the start, so the material keeps its
        // place on the timeline while the edge uncovers or hides it.
        live.contentStartOffset = std::max (0.0, init.contentStartOffset + c);
        live.startBeat = init.startBeat + c;
        live.lengthBeats = end - live.startBeat;
    }
    else if (gesture.kind == 8 || gesture.kind == 9)
    {
        updateStretchGesture (d, shift);
        return;
    }
    else if (gesture.kind == 3)
    {
        const double f = (e.position.x - live.startBeat * z) / z;
        // Taken from the pointer position, not from the distance dragged, and without snapping.
        // The other fade limits it so the two can't overlap: in a 4-beat clip with a 1-beat
        // fade-out, the fade-in ends at 3.
        live.fadeInBeats = f < 0.0 ? 0.0 : std::max (0.0, std::min (f, live.lengthBeats - live.fadeOutBeats));
    }
    else if (gesture.kind == 4)
    {
        const double f = ((live.startBeat + live.lengthBeats) * z - e.position.x) / z;
        live.fadeOutBeats = f < 0.0 ? 0.0 : std::max (0.0, std::min (f, live.lengthBeats - live.fadeInBeats));
    }
    else if (gesture.kind == 5 || gesture.kind == 6)
    {
        const float bottom = (float) effectiveClipAreaHeight() - 3.0f, body = bottom - 3.0f;
        // Inverse of the handle position formula. A value of 0.8 is drawn at 0.65 of the height,
        // and 0.65 * 2 - 0.5 gives 0.8 again. Beyond the middle half of the clip the value stays
        // at 0 or 1.
        const float v = body > 0.0f ? juce::jlimit (0.0f, 1.0f, juce::jlimit (0.0f, 1.0f, (bottom - e.position.y) / body) * 2.0f - 0.5f)
                                    : 0.5f;
        (gesture.kind == 5 ? live.fadeInCurveY : live.fadeOutCurveY) = v;
    }
    else if (gesture.kind == 7)
    {
        // The drag works in decibels from -30 to +30, a quarter decibel per pixel or a sixteenth
        // with Shift. From a gain of 1, 24 pixels upwards give +6 dB, about 2.0. A gain of zero
        // has no logarithm, so it starts at -30.
        const double startDb = init.sampleGain > 0.0f ? std::max (-30.0, 20.0 * std::log10 ((double) init.sampleGain)) : -30.0;
        const double perPixel = shift ? 0.0625 : 0.25;
        const double db = startDb - (e.position.y - gesture.press.y) * perPixel;
        live.sampleGain = (float) (db < -30.0 ? std::pow (10.0, -30.0 / 20.0) : std::pow (10.0, std::min (db, 30.0) / 20.0));
    }
    // A loop length is kept only while the clip is longer than one repeat. Shortening a clip with
    // a 4-beat loop from 10 beats to 3 sets it to 0.
    if (live.loopLengthBeats > 0.0 && (live.loopLengthBeats < 1.0 / 16.0 || live.lengthBeats <= live.loopLengthBeats + 1e-9))
        live.loopLengthBeats = 0.0;
    if (onClipGesturePreview)
        onClipGesturePreview (trackIndex, gesture.clipId, live);
}

// Scales the clip from one end while the other stays put. The length is held between an eighth, or
// the minimum length if that is larger, and eight times the original, then expressed as a ratio
// that mouseUp hands on.
void TrackLaneComponent::updateStretchGesture (double d, bool shift)
{
    const auto& init = gesture.initial;
    auto& live = gesture.live;
    const double a = init.lengthBeats;
    // The ratio below divides by this length.
    if (a <= 0.0)
        return;
    const bool right = gesture.kind == 9;
    const double target = right ? init.startBeat + a + d : init.startBeat + d;
    // For the left end this also caps growth: a 4-beat clip starting at beat 2 can reach 6 beats,
    // not 32.
    const double most = right ? 8.0 * a : std::min (8.0 * a, init.startBeat + a); // the start stays at or after beat 0
    const double snapped = target + snapBeats (&target, 1, shift).delta;
    double length = right ? snapped - init.startBeat : init.startBeat + a - snapped;
    const double m = gridBeats > 0.0 ? gridBeats : minimumLengthWithoutGrid;
    // The inner min keeps the lower limit from exceeding the upper one, which jlimit requires.
    length = juce::jlimit (std::min (std::max (a / 8.0, m), most), most, length);
    // As with trims, snapping may not shorten a clip that is being pulled longer, or the reverse.
    if (const double towards = right ? d : -d; towards > 0.0)
        length = std::max (length, a);
    else if (towards < 0.0)
        length = std::min (length, a);
    const double ratio = length / a;
    gesture.ratio = ratio;
    // Offset and fades scale with the length, so they stay at the same points of the material. At
    // a ratio of 0.5, a 1-beat fade becomes half a beat.
    live.contentStartOffset = init.contentStartOffset * ratio;
    live.fadeInBeats = init.fadeInBeats * ratio;
    live.fadeOutBeats = init.fadeOutBeats * ratio;
    live.lengthBeats = ratio * a;
    live.startBeat = right ? init.startBeat : init.startBeat + a - ratio * a;
}

void TrackLaneComponent::mouseDrag (const juce::MouseEvent& e)
{
    if (suspended)
        return;
    if (automationMouseDrag (e))
        return;
    if (gesture.active)
    {
        updateGesture (e);
        autoScrollForDrag (e);
        repaintLane();
        return;
    }
    if (drag.active || multiDrag.active)
    {
        // Until the pointer has really moved, the delta stays at its initial value, so snapping
        // can't shift an off-grid clip on a mere click.
        if (! movedSincePress (e))
            return;
        double d = (e.position.x - drag.press.x) / pixelsPerBeat;
        const double start = multiDrag.active ? multiDrag.groupStart : drag.startBeat;
        const double end = multiDrag.active ? multiDrag.groupEnd : drag.startBeat + drag.lengthBeats;
        const double values[2]{start + d, end + d};
        // Both ends are offered for snapping, unless the span has no length and they would
        // coincide.
        d += snapBeats (values, end > start ? 2 : 1, e.mods.isShiftDown()).delta;
        // Applied after snapping so that the earliest item can't land before beat 0. For a group
        // starting at 2, a delta of -5 becomes -2 and the spacing within the group is preserved.
        drag.delta = std::max (d, -start);
        drag.rowOffset = trackOffsetAt (e);
        if (onClipDragPreview && drag.clipId != 0)
            onClipDragPreview (trackIndex, drag.clipId, trackIndex + drag.rowOffset, drag.startBeat + drag.delta);
        if (multiDrag.active && onMultiDragMoved)
            onMultiDragMoved (drag.delta);
        autoScrollForDrag (e);
        repaintLane();
        return;
    }
    if (emptyAreaPress && onEmptyAreaDragged)
        if (auto* parent = getParentComponent())
            onEmptyAreaDragged (trackIndex, e.getEventRelativeTo (parent).position);
}

// Ends whatever the press began. A split is settled first because it may share the press with a
// gain gesture. State is cleared before the commit callbacks run, so code they trigger doesn't
// find the finished gesture or drag still active.
void TrackLaneComponent::mouseUp (const juce::MouseEvent& e)
{
    if (suspended)
        return;
    if (automationMouseUp (e))
        return;
    const bool dragged = movedSincePress (e);
    if (splitArmed)
    {
        splitArmed = false;
        if (! dragged)
        {
            // It was a click, so the gain gesture begun by the same Alt press is dropped without a
            // commit. Had it been a drag, control would go on to the gesture code below and commit
            // the gain.
            gesture = {};
            if (splitClipId != 0 && onSplitClip)
                onSplitClip (trackIndex, splitClipId, splitBeat, splitAll);
            locateBeat = -1.0;
            repaintLane();
            return;
        }
        splitClipId = 0;
    }
    if (locateBeat >= 0.0)
    {
        const double beat = locateBeat;
        locateBeat = -1.0;
        // A locate needs a click without a drag. There is no return here, since the same press may
        // also have begun a clip drag or an empty-area press.
        if (! dragged && onLocateClick)
            onLocateClick (beat);
    }
    if (gesture.active)
    {
        const auto g = gesture;
        gesture = {};
        const auto& a = g.initial;
        const auto& b = g.live;
        // An unchanged gesture commits nothing. The callback receives the values from before the
        // edit; the new ones have already gone out through the preview callback.
        if ((g.kind == 1 || g.kind == 2)
            && (a.startBeat != b.startBeat || a.lengthBeats != b.lengthBeats || a.contentStartOffset != b.contentStartOffset
                || a.loopLengthBeats != b.loopLengthBeats)
            && onClipGeometryCommitted)
            onClipGeometryCommitted (trackIndex, g.clipId, a.startBeat, a.lengthBeats, a.contentStartOffset);
        if (g.kind == 7 && std::abs (b.sampleGain - a.sampleGain) > 1e-5f && onClipGainCommitted)
            onClipGainCommitted (trackIndex, g.clipId, a.sampleGain);
        if (g.kind >= 3 && g.kind <= 6
            && (a.fadeInBeats != b.fadeInBeats || a.fadeOutBeats != b.fadeOutBeats || a.fadeInCurveY != b.fadeInCurveY
                || a.fadeOutCurveY != b.fadeOutCurveY)
            && onClipFadesCommitted)
            onClipFadesCommitted (trackIndex, g.clipId);
        // Stretches send no previews, so the ratio and the flag for the left end carry the whole
        // result.
        if ((g.kind == 8 || g.kind == 9) && std::abs (g.ratio - 1.0) > 1e-6 && onClipStretchCommitted)
            onClipStretchCommitted (trackIndex, g.clipId, g.ratio, g.kind == 8);
        repaintLane();
        return;
    }
    if (drag.active)
    {
        const auto d = drag;
        drag = {};
        const bool moved = d.rowOffset != 0 || std::abs (d.delta) > 0.01;
        const double newStart = std::max (0.0, d.startBeat + d.delta);
        const int target = trackIndex + d.rowOffset;
        // If the target track refuses the clip, the whole move is dropped, including its shift in
        // time. As the clip did count as moved, a refused copy doesn't toggle the selection
        // either.
        if (moved && ! (d.rowOffset != 0 && canMoveClipBetweenTracks && ! canMoveClipBetweenTracks (trackIndex, target)))
        {
            if (copyDrag && onCopyClipTo)
                onCopyClipTo (trackIndex, d.clipId, target, newStart, aliasCopy);
            else if (! copyDrag && onMoveClip)
                onMoveClip (trackIndex, d.clipId, target, newStart);
        }
        else if (copyDrag && ! moved)
            toggleClipSelection (d.clipId);
        copyDrag = aliasCopy = false;
        // Clip id 0 with track -1 names no clip, marking the end of the preview.
        if (onClipDragPreview)
            onClipDragPreview (trackIndex, 0, -1, 0.0);
        repaintLane();
        return;
    }
    if (multiDrag.active)
    {
        const auto m = std::move (multiDrag);
        const auto d = drag;
        // Needed even after the move, because moving from a struct leaves its plain active flag
        // set.
        multiDrag = {};
        drag = {};
        bool allowed = d.rowOffset != 0;
        // One refusal keeps the entire group on its own rows, which preserves its layout. Unlike a
        // single clip, the group still takes its shift in time.
        if (allowed && canMoveClipBetweenTracks)
            for (const auto& item : m.items)
                allowed = allowed && canMoveClipBetweenTracks (item.trackIndex, item.trackIndex + d.rowOffset);
        const bool moved = std::abs (d.delta) > 0.01 || allowed;
        const auto each = [&] (const std::function<void (const SelectedDragItem&, int, double)>& f)
        {
            // Items without a clip id are skipped, so each callback gets a real clip together with
            // its target row and new start.
            for (const auto& item : m.items)
                if (item.clipId != 0)
                    f (item, allowed ? item.trackIndex + d.rowOffset : item.trackIndex,
                       std::max (0.0, item.startBeat + d.delta));
        };
        if (copyDrag && moved)
        {
            // The begin and end callbacks enclose the per-clip calls, letting the receiver handle
            // the group as one operation.
            if (onCopyClipsBegin)
                onCopyClipsBegin();
            each ([this] (const SelectedDragItem& item, int target, double start)
                  {
                      if (onCopySelectionClip)
                          onCopySelectionClip (item.trackIndex, item.clipId, target, start, aliasCopy);
                  });
            if (onCopyClipsEnd)
                onCopyClipsEnd();
        }
        else if (copyDrag)
            toggleClipSelection (m.pressedClipId);
        else if (moved)
        {
            if (onMoveClipsBegin)
                onMoveClipsBegin();
            // Uses the first of the three callbacks that is set. If none is, the loop does
            // nothing, but the begin and end callbacks still run.
            const auto& move = onMoveSelectionClip ? onMoveSelectionClip : onMoveGroupClip ? onMoveGroupClip : onMoveClip;
            each ([&move] (const SelectedDragItem& item, int target, double start)
                  {
                      if (move)
                          move (item.trackIndex, item.clipId, target, start);
                  });
            if (onMoveClipsEnd)
                onMoveClipsEnd();
        }
        copyDrag = aliasCopy = false;
        if (onClipDragPreview)
            onClipDragPreview (trackIndex, 0, -1, 0.0);
        if (onMultiDragEnded)
            onMultiDragEnded();
        repaintLane();
        return;
    }
    if (emptyAreaPress)
    {
        emptyAreaPress = false;
        if (auto* parent = getParentComponent(); parent != nullptr && onEmptyAreaReleased)
            onEmptyAreaReleased (trackIndex, e.getEventRelativeTo (parent).position);
    }
}

void TrackLaneComponent::mouseDoubleClick (const juce::MouseEvent& e)
{
    if (suspended)
        return;
    if (isOverAutomationDivider (e.position))
    {
        // Opens the automation area far enough for all rows at 50 pixels each, leaving at least 44
        // for the clips. At a height of 200 with two rows that is 100; at 120 it is 76. Lanes
        // lower than 45 pixels get none.
        const int h = getHeight() < 45 ? 0 : std::min (getHeight() - 44, 50 * (int) automationRows.size());
        setAutomationAreaHeight (h);
        // Read back from the member after the setter has run, instead of reusing h.
        divider.fixedAtPress = automationAreaHeight;
        if (onAutomationAreaHeightChanged)
            onAutomationAreaHeightChanged (trackIndex);
        return;
    }
    if (automationRowAt ((int) e.position.y) >= 0)
        return;
    if (const auto* c = clipAt (e.position))
    {
        if (onClipDoubleClicked)
            onClipDoubleClicked (trackIndex, c->contentId);
        return;
    }
    // New clips start on the nearest quarter beat whatever the grid is: at 50 pixels per beat, x =
    // 118 is beat 2.36 and becomes 2.25.
    if (onAddClipAt)
        onAddClipAt (trackIndex, std::max (0.0, std::round (e.position.x / pixelsPerBeat * 4.0) / 4.0));
}

// Updates the split line and returns whether Alt is held over a clip. The result can be true with
// no line shown, near a stretchable end or where the beat snaps onto a clip boundary, so callers
// must not take it to mean a split is possible there.
bool TrackLaneComponent::updateSplitHover (juce::Point<float> p, juce::ModifierKeys mods)
{
    double hover = -1.0;
    const bool alt = mods.isAltDown() && ! mods.isRightButtonDown();
    const auto* c = alt ? clipAt (p) : nullptr;
    if (c != nullptr && hitTestClipEdge (p, true).clip == nullptr)
    {
        const double beat = snapBeatAtX (p.x);
        if (c->startBeat + 1e-6 < beat && beat < c->startBeat + c->lengthBeats - 1e-6)
            hover = beat;
    }
    if (hover != splitHoverBeat)
    {
        splitHoverBeat = hover;
        repaint(); // an overlay: the pictures stay
    }
    return c != nullptr;
}

void TrackLaneComponent::mouseMove (const juce::MouseEvent& e)
{
    if (automationMouseMove (e))
        return;
    const bool alt = e.mods.isAltDown() && ! e.mods.isRightButtonDown();
    const bool overClip = updateSplitHover (e.position, e.mods);
    // Checked in the order mouseDown uses under Alt, so the stretch cursor appears where a press
    // would stretch and the split cursor elsewhere on the clip.
    const auto stretchEdge = alt ? hitTestClipEdge (e.position, true) : EdgeHit{};
    if (stretchEdge.clip != nullptr)
        setMouseCursor (stretchCursor());
    else if (alt && overClip)
        setMouseCursor (juce::MouseCursor::IBeamCursor);
    else if (const int kind = hitTestClipHandle (e.position).kind; kind >= 1 && kind <= 4)
        setMouseCursor (juce::MouseCursor::LeftRightResizeCursor);
    else if (kind >= 5 && kind <= 7)
        setMouseCursor (juce::MouseCursor::UpDownResizeCursor);
    else
        setMouseCursor (juce::MouseCursor::NormalCursor);

    juce::int64 fadeClip = 0;
    const float z = (float) pixelsPerBeat, bottom = (float) effectiveClipAreaHeight() - 3.0f;
    if (e.position.y >= 3.0f && e.position.y <= bottom)
    {
        // Picks the topmost audio clip exactly under the pointer, without the 10-pixel margin of
        // clipAt. The stored id decides whose curve handles hitTestClipHandle will accept.
        const ClipVM* top = nullptr;
        for (const auto& clip : clips)
            if (clip.kind == audioKind && e.position.x >= (float) clip.startBeat * z
                && e.position.x <= (float) (clip.startBeat + clip.lengthBeats) * z && (top == nullptr || topmostWins (clip, *top)))
                top = &clip;
        fadeClip = top != nullptr ? top->contentId : 0;
    }
    if (fadeClip != fadeHandleClipId)
    {
        fadeHandleClipId = fadeClip;
        repaint(); // the handles are an overlay
    }
}

// Dropping the stored id also stops the curve handles from taking hits until the pointer returns.
void TrackLaneComponent::mouseExit (const juce::MouseEvent&)
{
    setMouseCursor (juce::MouseCursor::NormalCursor);
    if (splitHoverBeat >= 0.0 || fadeHandleClipId != 0)
    {
        splitHoverBeat = -1.0;
        fadeHandleClipId = 0;
        repaint();
    }
    automationMouseExit();
}

// Pressing or releasing Alt with the pointer at rest sends no mouseMove, so the split line and
// cursor are refreshed here.
void TrackLaneComponent::modifierKeysChanged (const juce::ModifierKeys& mods)
{
    if (isMouseOver())
    {
        const auto p = getMouseXYRelative().toFloat();
        // Must be read before updateSplitHover, which may clear the line. It shows that the split
        // cursor may still be set and has to be reset.
        const bool hadSplitLine = splitHoverBeat >= 0.0;
        const bool overClip = updateSplitHover (p, mods);
        const bool alt = mods.isAltDown() && ! mods.isRightButtonDown();
        if (alt && hitTestClipEdge (p, true).clip != nullptr)
            setMouseCursor (stretchCursor());
        else if (alt && overClip)
            setMouseCursor (juce::MouseCursor::IBeamCursor);
        else if (hadSplitLine)
            setMouseCursor (juce::MouseCursor::NormalCursor);
    }
    // JUCE's base version passes the change on to the parent component, so leaving this out would
    // cut the parents off from it.
    juce::Component::modifierKeysChanged (mods);
}
