/*
 * Draws the lane in two layers. paint first lays down the timeline picture, from cached tiles or
 * directly through paintTimeline, and then puts on top what moves or follows the mouse. Clips go
 * from drawClip through drawClipBody to drawClipContent, which picks a drawing by clip kind. Tiles
 * are reused as long as tileKey stays the same, so whatever paintTimeline reads has to be mixed
 * into that key or announced through repaintLane. Drawing is limited to the clip bounds in many
 * places, because a zoomed lane can be far wider than the view.
 */
#include "arrangement/tracklane/TrackLaneComponent.h"
#include "arrangement/tracklane/LaneBorder.h"

#include "resources/BinaryData.h"
#include "theme/AppearanceChoices.h"
#include "theme/ThemePalette.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace
{
// The grid paints at most this many bars, however far out the lane is zoomed.
constexpr int maxPaintedBars = 100000;

// Subdivisions of a beat of p pixels (see the grid rules of the lane).
int subdivisions (double p, bool adaptive)
{
    // Doubles the division while each part stays wider than 10 px. The adaptive grid gives 2 above
    // 20 px per beat, 4 above 40, 8 above 80 and 16 above 160, so 100 px gives 8 parts of 12.5 px.
    // The fixed grid knows just 4, above 40 px. A result of 1 means no subdivision lines.
    int k = adaptive ? 2 : 4;
    const int maximum = adaptive ? 16 : 4;
    int s = 1;
    while (p > k * 10.0)
    {
        s = k;
        if (2 * k > maximum)
            break;
        k *= 2;
    }
    return s;
}

void vline (juce::Graphics& g, float x, float h)
{
    // Rounding down to a whole pixel keeps the line one crisp column wide instead of smearing it
    // over two.
    g.fillRect ((int) std::floor (x), 0, 1, (int) std::ceil (h));
}

juce::Image decodeLaneImage (const char* resource)
{
    int size = 0;
    // A resource that is missing or empty gives an invalid image, which drawCornerMark then skips.
    if (const auto* data = BinaryData::getBinaryResource (resource, size); data != nullptr && size > 0)
        return juce::ImageFileFormat::loadFrom (data, (size_t) size);
    return {};
}

// A clip's mark in its top right corner.
void drawCornerMark (juce::Graphics& g, const juce::Image& image, float right, float opacity)
{
    if (! image.isValid())
        return;
    // Restores the opacity and the resampling quality afterwards, so the mark does not affect what
    // the caller draws next.
    const juce::Graphics::ScopedSaveState state (g);
    g.setOpacity (opacity);
    g.setImageResamplingQuality (juce::Graphics::highResamplingQuality);
    // The mark is 12 px wide and leaves 4 px to the clip's right edge: for an edge at 200 it
    // covers 184 to 196.
    g.drawImage (image, juce::Rectangle<float> (right - 16.0f, 5.0f, 12.0f, 12.0f), juce::RectanglePlacement::centred);
}
} // namespace

const TrackLaneComponent::LaneImages& TrackLaneComponent::loadLaneImages()
{
    // Decoded on the first call and then shared by all lanes. The three initialisers must stay in
    // the member order of LaneImages: mono, stereo, alias.
    static const LaneImages images{decodeLaneImage ("mono_png"), decodeLaneImage ("stereo_png"),
                                   decodeLaneImage ("alias_png")};
    return images;
}

// Later steps cover earlier ones: timeline, recording, split marker, fade and gain handles,
// automation, playhead, drop hint and finally the borders. What changes often is kept out of the
// timeline picture, so that it does not make the tiles stale.
void TrackLaneComponent::paint (juce::Graphics& g)
{
    const auto& theme = ThemePalette::instance();
    const auto& tracks = theme.app.tracks;
    const float w = (float) getWidth(), h = (float) getHeight();
    const double z = pixelsPerBeat;

    // A gesture redraws its clips every step: those paint directly.
    const bool live = drag.active || gesture.active || previewClip.has_value() || groupDragActive;
    if (tileCache != nullptr && ! live)
        paintTiles (g);
    else
        paintTimeline (g);

    // Over the pictures: the take changes it every tick while the rest stays.
    if (recordingOverlay && ! suspended)
    {
        // The overlay carries its own selected flag, which may lag behind the clip in the list.
        // The list wins, and the overlay is copied only when the two differ, which spares a copy
        // on each tick.
        const auto* own = findClip (recordingOverlay->contentId);
        if (own != nullptr && own->selected != recordingOverlay->selected)
        {
            auto shown = *recordingOverlay;
            shown.selected = own->selected;
            drawClip (g, shown, shown.startBeat);
        }
        else
            drawClip (g, *recordingOverlay, recordingOverlay->startBeat);
    }

    // A negative beat means that no split position is being shown. The playhead below follows the
    // same convention.
    if (splitHoverBeat >= 0.0)
    {
        const float x = (float) (splitHoverBeat * z);
        if (x >= 0.0f && x <= w)
        {
            // Within the clip area: the automation rows below have no clips to split.
            const float f = std::max ((float) effectiveClipAreaHeight() - 3.0f, 4.0f);
            g.setColour (juce::Colours::white.withAlpha (0.85f));
            g.fillRect (x - 0.5f, 3.0f, 1.0f, f - 3.0f);
            g.fillRect (x - 2.5f, 3.0f, 5.0f, 2.0f);
            g.fillRect (x - 2.5f, f - 2.0f, 5.0f, 2.0f);
        }
    }

    if (const auto* c = findClip (fadeHandleClipId); c != nullptr && c->kind == audioKind)
    {
        // While this clip is being edited, the list still holds its old values. The live ones are
        // put into a copy so that the handles stay on the edges being dragged.
        const bool ownGesture = gesture.active && gesture.clipId == c->contentId;
        auto shown = *c;
        if (ownGesture)
        {
            shown.startBeat = gesture.live.startBeat;
            shown.lengthBeats = gesture.live.lengthBeats;
            shown.fadeInBeats = gesture.live.fadeInBeats;
            shown.fadeOutBeats = gesture.live.fadeOutBeats;
            shown.fadeInCurveY = gesture.live.fadeInCurveY;
            shown.fadeOutCurveY = gesture.live.fadeOutCurveY;
        }
        drawFadeHandles (g, shown, shown.startBeat);
        const float z2 = (float) z;
        drawGainLabel (g, shown, {(float) shown.startBeat * z2, 3.0f, (float) shown.lengthBeats * z2,
                                  (float) effectiveClipAreaHeight() - 6.0f});
    }
    else if (gesture.active && gesture.kind == 7)
        if (const auto* gained = findClip (gesture.clipId))
        {
            // A gain gesture shows its label even when the clip is not the hovered one. Only the
            // gain is replaced by its live value, as position and length stay put.
            auto shown = *gained;
            shown.sampleGain = gesture.live.sampleGain;
            drawGainLabel (g, shown, {(float) (shown.startBeat * z), 3.0f, (float) (shown.lengthBeats * z),
                                      (float) effectiveClipAreaHeight() - 6.0f});
        }

    drawAutomationLanes (g);

    if (playheadBeat >= 0.0)
    {
        // Drawn on each paint and not part of the tiles, so a moving playhead costs no redrawing
        // of grid and clips.
        const int x = (int) (playheadBeat * z);
        if (x >= 0 && x < getWidth())
        {
            g.setColour (theme.playheadColour());
            vline (g, (float) x, h);
        }
    }

    drawFileDropOverlay (g);

    g.setColour (theme.app.splitter.background.darker (0.65f));
    g.fillRect (0.0f, h - 1.0f, w, 1.0f);
    if (selected)
    {
        // The selection frame comes last so that nothing drawn before can cover it.
        g.setColour (tracks.selectionBorder);
        drawVisibleBorder (g, getLocalBounds(), 1);
    }
}

// The grid, the loop and song-end marks and the clips: what the tiles hold.
void TrackLaneComponent::paintTimeline (juce::Graphics& g)
{
    // Works in lane coordinates for both targets, the screen and a shifted tile image. Width and
    // height are therefore those of the lane, and what can be seen has to be asked from the
    // graphics context's clip bounds.
    const auto& theme = ThemePalette::instance();
    const auto& tracks = theme.app.tracks;
    const float w = (float) getWidth(), h = (float) getHeight();
    const double z = pixelsPerBeat;

    // A song end of 0 or less means that there is none, and the song area fills the lane.
    // Otherwise, with the end at beat 64 and 10 px per beat in a lane 1000 px wide, the area ends
    // at 640 and the dark part runs from there to 1000.
    const float songEnd = songEndBeat > 0.0 ? (float) (songEndBeat * z) : w;
    const float right = std::min (w, songEnd);
    if (right < w)
    {
        g.setColour (tintLaneColour (tracks.laneBgDark));
        g.fillRect (right, 0.0f, w - right, h);
    }
    const auto base = selected ? tracks.laneBgSelected : ((trackIndex & 1) != 0 ? tracks.laneBgOdd : tracks.laneBgEven);
    const auto tinted = tintLaneColour (base);
    auto songArea = tinted.withMultipliedBrightness (0.7f);
    if (trackKind == 3)
        songArea = songArea.darker (0.35f);
    // Has to be set before drawGrid, which reads this member for its plain bars and gets only the
    // tinted colour as an argument.
    songAreaColour = songArea;

    drawGrid (g, tinted, right);

    if (loopEndBeat >= 0.0 && loopEndBeat > loopStartBeat)
    {
        // Both edges are rounded down to whole pixels and then cut to the lane, so a loop that
        // starts or ends outside still tints its visible part.
        const float x0 = std::floor ((float) (loopStartBeat * z)), x1 = std::floor ((float) (loopEndBeat * z));
        if (x1 > 0.0f && x0 < w)
        {
            g.setColour (Virodad::loopRegionTint());
            g.fillRect (juce::jmax (0.0f, x0), 0.0f, juce::jmin (w, x1) - juce::jmax (0.0f, x0), h);
        }
    }

    if (songEndBeat > 0.0 && right < w)
    {
        g.setColour (theme.app.transport.songEndLine);
        vline (g, right, h);
    }

    if (trackKind == 3)
        drawBusInputs (g);

    if (! suspended)
    {
        // 0 stands for no overlay, which is why the test in the loop asks for a non-zero id first.
        const juce::int64 overlaid = recordingOverlay ? recordingOverlay->contentId : 0;
        // Two passes over the same list: unselected clips first, selected ones second, so a
        // selected clip lies on top where clips overlap.
        for (int pass = 0; pass < 2; ++pass)
            for (const auto& c : clips)
            {
                if (c.selected != (pass == 1))
                    continue;
                if (overlaid != 0 && c.contentId == overlaid)
                    continue; // paint draws the overlay in its place
                // A clip being moved within this lane is left out here and drawn at its new place
                // after the loop. When copying, the original stays visible.
                if (drag.active && drag.clipId == c.contentId && drag.rowOffset == 0 && ! copyDrag)
                    continue;
                if (c.selected && (groupDragActive || multiDrag.active) && ! copyDrag)
                    continue;
                // The cases are checked in this order: a preview replaces its clip, then a pending
                // stretch shades it, then a running gesture shows its live values, and otherwise
                // the clip is drawn as it is.
                if (previewClip && previewClip->contentId == c.contentId)
                    drawClip (g, *previewClip, previewClip->startBeat);
                else if (c.pendingStretchRatio != 1.0)
                {
                    drawClip (g, c, c.startBeat);
                    drawStretchOverlay (g, c);
                }
                else if (gesture.active && gesture.clipId == c.contentId)
                {
                    // The clip in the list stays untouched during the gesture; the picture is made
                    // from a copy with the live position, length, offset, fades, gain and loop
                    // length.
                    auto live = c;
                    live.startBeat = gesture.live.startBeat;
                    live.lengthBeats = gesture.live.lengthBeats;
                    live.contentStartOffset = gesture.live.contentStartOffset;
                    live.fadeInBeats = gesture.live.fadeInBeats;
                    live.fadeOutBeats = gesture.live.fadeOutBeats;
                    live.fadeInCurveY = gesture.live.fadeInCurveY;
                    live.fadeOutCurveY = gesture.live.fadeOutCurveY;
                    live.sampleGain = gesture.live.sampleGain;
                    live.loopLengthBeats = gesture.live.loopLengthBeats;
                    drawClip (g, live, live.startBeat);
                    if (gesture.kind == 8 || gesture.kind == 9)
                    {
                        // Kind 8 puts the percentage box 4 px inside the left edge, kind 9 inside
                        // the right one, where 52 is the box width of 48 plus the same 4 px. A
                        // ratio of 1.25 reads "125.0%".
                        const float x = gesture.kind == 8 ? (float) (live.startBeat * z) + 4.0f
                                                          : (float) ((live.startBeat + live.lengthBeats) * z) - 52.0f;
                        const juce::Rectangle<float> box (x, 19.0f, 48.0f, 16.0f);
                        g.setColour (juce::Colours::black.withAlpha (0.6f));
                        g.fillRoundedRectangle (box, 3.0f);
                        g.setColour (juce::Colours::white);
                        g.setFont (11.0f);
                        g.drawText (juce::String (gesture.ratio * 100.0, 1) + "%", box, juce::Justification::centred, false);
                    }
                }
                else
                    drawClip (g, c, c.startBeat);
            }
        // A preview for a clip in the list was drawn in the loop. One without an id, or whose clip
        // is not in this lane, is drawn here.
        if (previewClip && (previewClip->contentId == 0 || findClip (previewClip->contentId) == nullptr))
            drawClip (g, *previewClip, previewClip->startBeat);
        if (drag.active && drag.rowOffset == 0)
            if (const auto* c = findClip (drag.clipId))
            {
                // The layer fades the finished clip as a whole. Drawing each part at 70 % instead
                // would let the body shine through its notes and name.
                g.beginTransparencyLayer (0.7f);
                drawClip (g, *c, c->startBeat + drag.delta);
                g.endTransparencyLayer();
            }
    }
}

// Paints only the tile columns that the dirty area touches, and draws a column anew when the cache
// has no picture for the current key. If tiles were 512 px wide, an area from 600 to 1100 would
// need columns 1 and 2. The cut with the local bounds also keeps x from being negative, which the
// division relies on.
void TrackLaneComponent::paintTiles (juce::Graphics& g)
{
    const auto area = g.getClipBounds().getIntersection (getLocalBounds());
    if (area.isEmpty())
        return;
    const int tw = LaneTileCache::tileWidth;
    const auto key = tileKey();
    const auto behind = ThemePalette::instance().app.tracks.laneBgDark; // what the panel paints under a lane
    for (int column = area.getX() / tw; column * tw < area.getRight(); ++column)
    {
        const auto* image = tileCache->find (this, column, key);
        if (image == nullptr)
        {
            auto& fresh = tileCache->store (this, column, key, getHeight());
            juce::Graphics tg (fresh);
            // The last tile usually reaches past the lane's right edge, where paintTimeline draws
            // nothing, so the image gets the surrounding colour first.
            tg.fillAll (behind);
            // Shifts the drawing so that the column's first lane pixel lands at x = 0 of the
            // image. paintTimeline then sees clip bounds in lane coordinates and draws just this
            // column's share.
            tg.setOrigin ({-column * tw, 0});
            paintTimeline (tg);
            image = &fresh;
        }
        // Drawing an image uses the current opacity, so it is set back to full before each tile.
        g.setOpacity (1.0f);
        g.drawImageAt (*image, column * tw, 0);
    }
}

// Folds the state behind the timeline picture into one number. The order of the values matters to
// the result, so swapping two of them, such as loop start and loop end, gives another key. A state
// left out here would keep showing an old tile until something else changes.
juce::uint64 TrackLaneComponent::tileKey() const
{
    juce::uint64 h = 1469598103934665603ull;
    const auto mix = [&h] (juce::uint64 v)
    {
        h ^= v + 0x9e3779b97f4a7c15ull + (h << 6) + (h >> 2);
        h *= 1099511628211ull;
    };
    const auto real = [&mix] (double v)
    {
        juce::uint64 bits;
        // Hashes the exact bits of the value, so even the smallest change of zoom or position
        // leads to a new picture.
        std::memcpy (&bits, &v, sizeof bits);
        mix (bits);
    };
    // Stands in for changes that are not hashed one by one; repaintLane raises it.
    mix (laneGeneration);
    mix (clipsHash);
    mix (ThemePalette::instance().generation);
    mix (Virodad::appearanceGeneration());
    // Packs two 32-bit values into one. The cast to an unsigned type keeps a negative lower value
    // from spreading its sign bits over the upper half, which matters for the index and kind
    // below.
    mix ((juce::uint64) getWidth() << 32 | (juce::uint32) getHeight());
    real (pixelsPerBeat);
    real (tempoBpm);
    real (songEndBeat);
    real (loopStartBeat);
    real (loopEndBeat);
    mix ((juce::uint64) (juce::uint32) trackIndex << 32 | (juce::uint32) trackKind);
    mix ((juce::uint64) (juce::uint32) tintStrength);
    for (const auto& m : meters.getPoints())
        mix ((juce::uint64) (juce::uint32) m.bar << 32 | (juce::uint32) (m.numerator << 8 | m.denominator));
    mix (trackColour.getARGB());
    // Each flag has its own bit, so any combination of them gives a different number.
    mix ((selected ? 1u : 0u) | (adaptiveGrid ? 2u : 0u) | (suspended ? 4u : 0u) | (collapsed ? 8u : 0u)
         | (greyedOut ? 16u : 0u));
    mix ((juce::uint64) effectiveClipAreaHeight());
    // A bus lane's summary of its inputs; its label gives way to a drop hint.
    for (const auto& name : busInputNames)
        mix ((juce::uint64) name.hashCode64());
    for (const auto& [a, b] : busInputRanges)
    {
        real (a);
        real (b);
    }
    mix ((fileDrag.active ? 1u : 0u) | (dropFlash.active ? 2u : 0u));
    // The pictures leave out the clip a recording overlay covers.
    mix (recordingOverlay ? (juce::uint64) recordingOverlay->contentId : 0u);
    // A recording grows its buffer under the same clip list.
    for (const auto& c : clips)
        if (c.audio != nullptr)
            mix ((juce::uint64) c.audio->getNumSamples());
    return h;
}

void TrackLaneComponent::repaintLane()
{
    // A plain repaint would show the cached tiles again if the key is unchanged. Raising the
    // generation first makes the old ones miss, so this is the call for changes that tileKey does
    // not see.
    ++laneGeneration;
    repaint();
}

// Paints the song area up to right and the lines over it, from bar lines to subdivisions. Bars are
// looked up through the meter list, because their length can change along the song.
void TrackLaneComponent::drawGrid (juce::Graphics& g, juce::Colour r, float right)
{
    const double z = pixelsPerBeat;
    // Pixels are turned into beats by dividing by the zoom below, so without a positive zoom just
    // the plain area is filled.
    if (z <= 0.0)
    {
        g.setColour (songAreaColour);
        g.fillRect (juce::Rectangle<float> (0.0f, 0.0f, right, (float) getHeight()));
        return;
    }
    const auto clip = g.getClipBounds();
    const float h = (float) getHeight();
    // The visible span, cut to the song area on the right. Both loops start at the bar under its
    // left edge and stop at its right edge, so the work depends on the view and not on the song's
    // length.
    const double left = std::max (0, clip.getX()), visibleRight = std::min ((double) right, (double) clip.getRight());
    const double leftBeat = left / z;
    const int firstBar = std::max (0, meters.beatToBarPosition (leftBeat).bar);
    // Bars narrower than 8 px: every second, fourth, ... bar line only, counted
    // from the first bar's length so the thinning holds still while scrolling.
    int thinning = 1;
    // A bar of 4 beats at 0.5 px per beat is 2 px wide; doubling gives 2, then 4, and at 4 the
    // lines are 8 px apart, so each fourth bar keeps its line. The lower limit of 0.25 beats and
    // the cap on the factor make sure the loop ends.
    if (const double bar = std::max (0.25, meters.beatsPerBarAt (0)); bar * z < 8.0)
        while (bar * z * thinning < 8.0 && thinning < (1 << 20))
            thinning *= 2;

    // The song area in one pass: even bars plain, odd bars shaded.
    const auto shaded = r.brighter (0.01f);
    for (int index = firstBar; index < firstBar + maxPaintedBars; ++index)
    {
        const double b = meters.barToBeat (index);
        if (b * z >= visibleRight)
            break;
        // A bar's right edge is rounded from the same position as the next bar's left edge, so
        // neighbours meet without a gap or an overlap.
        const int x0 = std::max ((int) std::round (b * z), (int) left);
        const int x1 = std::min ((int) std::round (std::min ((double) right, meters.barToBeat (index + 1) * z)),
                                 (int) std::ceil (visibleRight));
        // When zoomed far out, a bar can round to no width at all; it is skipped and its
        // neighbours fill the space.
        if (x1 <= x0)
            continue;
        g.setColour ((index & 1) == 1 ? shaded : songAreaColour);
        g.fillRect (x0, 0, x1 - x0, getHeight());
    }
    if (visibleRight <= left)
    {
        g.setColour (songAreaColour);
        g.fillRect (juce::Rectangle<float> (0.0f, 0.0f, right, h));
    }

    // Per bar: its line, the meter's beats (in its own note value, as the
    // ruler ticks them) when 15 px apart, and the subdivisions of that beat.
    const auto barColour = r.brighter (0.15f), beatColour = r.brighter (0.08f), subColour = r.brighter (0.05f);
    for (int index = firstBar; index < firstBar + maxPaintedBars; ++index)
    {
        const double start = meters.barToBeat (index);
        if (start * z >= visibleRight)
            break;
        const double end = meters.barToBeat (index + 1);
        if (end * z < left)
            continue;
        // Counting by the bar's own index, not from the first visible one, keeps the same lines in
        // place while scrolling.
        if (thinning == 1 || index % thinning == 0)
        {
            g.setColour (barColour);
            vline (g, (float) (start * z), h);
        }
        // Length of one beat of the meter in quarter notes: a denominator of 4 gives 1.0 and 8
        // gives 0.5. The lower limit keeps a denominator of 0 from dividing by zero.
        const double beat = 4.0 / std::max (1, (int) meters.meterAtBar (index).denominator);
        const bool beatsShown = beat * z > 15.0;
        // Two or more parts mean that the beat is wider than 20 px, so the beat lines skipped in
        // this loop are sure to be drawn by the next one.
        if (const int s = subdivisions (beat * z, adaptiveGrid); s >= 2)
        {
            g.setColour (subColour);
            const double sub = beat / s;
            // Each position is computed from the bar's start, so rounding errors do not add up.
            // The small margin before the end keeps a line from falling on the next bar's line.
            for (int j = 1; start + j * sub < end - 1e-6; ++j)
            {
                const double pos = start + j * sub;
                // With 4 parts per beat, j = 4, 8 and so on are the beats themselves; they are
                // left for the stronger beat colour.
                if (j % s != 0 && pos * z >= left && pos * z < visibleRight)
                    vline (g, (float) (pos * z), h);
            }
        }
        if (beatsShown)
        {
            g.setColour (beatColour);
            for (double pos = start + beat; pos < end - 1e-6; pos += beat)
                if (pos * z >= left && pos * z < visibleRight)
                    vline (g, (float) (pos * z), h);
        }
    }
}

// Takes the start as its own argument so that a dragged clip can be drawn elsewhere without being
// changed. Unselected clips are drawn straight to the target; selected ones take the way through
// an image.
void TrackLaneComponent::drawClip (juce::Graphics& g, const ClipVM& clip, double startBeat)
{
    if (! clip.selected)
    {
        drawClipBody (g, clip, startBeat, true);
        return;
    }
    // Selected: the body (without its name) brightened by 1.2 through an
    // offscreen image the size of its visible part, the name over it.
    const float z = (float) pixelsPerBeat;
    // Must match the body rectangle of drawClipBody, since the name is placed by this one and the
    // body by the other.
    const juce::Rectangle<float> body ((float) startBeat * z, 3.0f, (float) clip.lengthBeats * z,
                                       (float) effectiveClipAreaHeight() - 6.0f);
    // Cut to the view first: a long clip's body can lie far outside the int range.
    // A little past the view's sides, so its edge columns are drawn as inside the body.
    const auto visible =
        body.getIntersection (g.getClipBounds().toFloat().expanded (2.0f, 0.0f)).getSmallestIntegerContainer();
    if (visible.isEmpty())
        return;
    // Created cleared, so pixels outside the rounded corners stay transparent and are left alone
    // by the loop below.
    juce::Image image (juce::Image::ARGB, visible.getWidth(), visible.getHeight(), true);
    {
        juce::Graphics ig (image);
        // Moves the origin so that drawClipBody can go on using lane coordinates while drawing
        // into the small image.
        ig.setOrigin (-visible.getPosition());
        drawClipBody (ig, clip, startBeat, false);
    }
    {
        juce::Image::BitmapData data (image, juce::Image::BitmapData::readWrite);
        // Remembers the last colour and its brightened form. Clip bodies have long runs of equal
        // pixels, and the conversion to brightness and back is the expensive part.
        juce::PixelARGB last{}, replaced{};
        bool haveLast = false;
        for (int y = 0; y < data.height; ++y)
            for (int x = 0; x < data.width; ++x)
            {
                auto* p = (juce::PixelARGB*) data.getPixelPointer (x, y);
                if (p->getAlpha() == 0)
                    continue;
                if (! haveLast || p->getNativeARGB() != last.getNativeARGB())
                {
                    last = *p;
                    // The image stores premultiplied colours, so the alpha is divided out before
                    // the brightness is changed and multiplied back in by getPixelARGB. A
                    // brightness of 0.7 becomes 0.84, and 0.9 stops at 1.0.
                    auto c = juce::Colour (p->getUnpremultiplied());
                    c = c.withBrightness (std::min (1.0f, c.getBrightness() * 1.2f));
                    replaced = c.getPixelARGB();
                    haveLast = true;
                }
                *p = replaced;
            }
    }
    // Images take the opacity of the colour last set (a loop's faint fill, say).
    g.setOpacity (1.0f);
    g.drawImageAt (image, visible.getX(), visible.getY());
    drawClipName (g, clip, body);
}

// Draws from the bottom up: fill, outline, alias marks, content, loop seams, corner mark, fades,
// name. The caller passes withName as false when it brightens the result and wants the name on top
// untouched.
void TrackLaneComponent::drawClipBody (juce::Graphics& g, const ClipVM& clip, double startBeat, bool withName)
{
    const float z = (float) pixelsPerBeat, w = (float) clip.lengthBeats * z;
    const float x = (float) startBeat * z, b = (float) effectiveClipAreaHeight() - 6.0f, right = x + w;
    const auto visible = g.getClipBounds().toFloat();
    // Leaves early for a clip outside the lane or the dirty area, and for one without width or
    // height, so the code below can count on a real rectangle.
    if (right < 0.0f || x > (float) getWidth() || x >= visible.getRight() || w <= 0.0f || b <= 0.0f
        || right < visible.getX())
        return;
    const juce::Rectangle<float> body (x, 3.0f, w, b);
    // Rows and edges are drawn within a few pixels of the view only, so a
    // clip far longer than the view never reaches int or float limits.
    const float drawnLeft = std::max (x, visible.getX() - 8.0f), drawnRight = std::min (right, visible.getRight() + 8.0f);
    const auto baseColour = clipBaseColour();
    auto c1 = baseColour.withAlpha (0.7f);
    if (clip.selected)
        c1 = c1.brighter (0.5f);
    const auto c2 = c1.darker (0.25f);
    // Only the part near the view is drawn; corners past its ends stay unseen.
    const juce::Rectangle<float> drawn (drawnLeft, 3.0f, std::max (drawnRight - drawnLeft, 0.0f), b);
    // The gradient runs vertically over the full body height, so cutting the rectangle at the
    // sides does not change its colours.
    g.setGradientFill (juce::ColourGradient (c1, 0.0f, 3.0f, c2, 0.0f, 3.0f + b, false));
    g.fillRoundedRectangle (drawn, 3.0f);
    if (clip.selected)
    {
        g.setColour (juce::Colours::white.withAlpha (0.92f));
        // The selected outline lies 1 px further in than the normal one.
        g.drawRoundedRectangle (drawn.getX() + 1.0f, 4.0f, std::max (drawn.getWidth() - 2.0f, 0.0f),
                                std::max (b - 2.0f, 0.0f), 2.5f, 1.0f);
    }
    else
    {
        g.setColour (baseColour.brighter (0.2f));
        g.drawRoundedRectangle (drawn, 3.0f, 1.0f);
    }

    if (clip.aliasCount > 1)
    {
        g.setColour (juce::Colours::white.withAlpha (0.3f));
        // Every 8 px from the clip's start, the ones in view only.
        const double first = std::max (0.0, std::floor ((drawnLeft - x) / 8.0)), last = std::max (w - 3.0f, 0.0f) / 8.0;
        for (double i = first; i < last && x + 1.5f + (float) (i * 8.0) <= drawnRight; i += 1.0)
        {
            const auto a = x + 1.5f + (float) (i * 8.0);
            g.drawLine (a, 7.0f, a + 4.0f, 3.0f, 1.0f);
        }
        drawCornerMark (g, loadLaneImages().alias, right, 0.9f);
    }

    // The content area leaves room for the outline: 2 px at the sides and 4 px at the top.
    const juce::Rectangle<float> k (x + 2.0f, 7.0f, std::max (w - 4.0f, 0.0f), std::max (b - 8.0f, 0.0f));
    const double length = clip.lengthBeats, loop = clip.loopLengthBeats;
    // Repetitions are drawn only for a loop of at least a sixteenth of a beat that is shorter than
    // the clip and not switched off. Other clips show their content once.
    if (loop >= 1.0 / 16.0 && length > loop + 1e-9 && ! clip.loopDisabled)
    {
        // A length of 10 with a loop of 4 gives 3 rounds of 4, 4 and 2 beats. The tiny amount
        // taken off keeps a length of 8 at 2 rounds when the division comes out slightly high. The
        // cap of 4096 limits the work for very short loops.
        const int n = std::max (1, (int) std::min (4096.0, std::ceil (length / loop - 1e-9)));
        for (int i = 0; i < n; ++i)
        {
            const double segStart = i * loop, segLength = std::min (loop, length - segStart);
            if (segLength <= 0.0)
                break;
            drawClipContentSegment (g, clip, k, segStart, segLength);
        }
        // The seams would run together into a grey area if they were closer than 4 px.
        if (loop * z >= 4.0)
        {
            g.setColour (juce::Colours::white.withAlpha (0.22f));
            for (int i = 1; i < n; ++i)
            {
                const float lx = x + (float) (i * loop) * z;
                if (lx > x + 1.0f && lx < right - 1.0f && lx >= visible.getX() - 1.0f && lx <= visible.getRight() + 1.0f)
                    g.fillRect (lx, 4.0f, 1.0f, b - 2.0f);
            }
        }
    }
    else
        drawClipContent (g, clip, k);

    if (clip.kind == audioKind && clip.sampleLoaded)
    {
        // A loaded clip without its audio buffer at hand gets the mono mark.
        const bool stereo = clip.audio != nullptr && clip.audio->getNumChannels() >= 2;
        drawCornerMark (g, stereo ? loadLaneImages().stereo : loadLaneImages().mono, right, 0.8f);
    }
    // Fades belong to the whole clip, so they are drawn once over the full body and not for each
    // repetition.
    if (clip.kind == audioKind)
        drawFades (g, clip, body);
    if (withName)
        drawClipName (g, clip, body);
}

// One repetition of a looped clip: its content from the clip's offset on,
// cut to the repetition's length.
void TrackLaneComponent::drawClipContentSegment (juce::Graphics& g, const ClipVM& clip, juce::Rectangle<float> k,
                                                 double segmentStart, double segmentLength)
{
    const float z = (float) pixelsPerBeat;
    const juce::Rectangle<float> seg (k.getX() + (float) segmentStart * z, k.getY(),
                                      std::max (0.0f, (float) segmentLength * z), k.getHeight());
    // Repetitions out of view are dropped before the clip is copied, which matters with thousands
    // of them.
    if (! seg.intersects (g.getClipBounds().toFloat()))
        return;
    juce::Graphics::ScopedSaveState save (g);
    // Content may reach past the end of a repetition; the clip region keeps it from running into
    // the next one.
    g.reduceClipRegion (seg.getSmallestIntegerContainer());
    // The copy keeps the content offset, so each round starts at the same point of the content.
    // The fades are cleared because they do not apply to a single round.
    auto part = clip;
    part.lengthBeats = segmentLength;
    part.fadeInBeats = part.fadeOutBeats = 0.0;
    drawClipContent (g, part, seg);
}

void TrackLaneComponent::drawGainLabel (juce::Graphics& g, const ClipVM& clip, juce::Rectangle<float> body)
{
    if (clip.kind != audioKind || body.getWidth() <= 0.0f || body.getHeight() <= 0.0f)
        return;
    const bool live = gesture.active && gesture.kind == 7 && gesture.clipId == clip.contentId;
    const juce::Rectangle<float> handle (body.getCentreX() - 3.0f, body.getBottom() - 8.0f, 6.0f, 6.0f);
    // A normalized clip shows a dimmed handle; the handle being dragged is a little stronger than
    // one at rest.
    g.setColour (juce::Colours::white.withAlpha (clip.sampleNormalize ? 0.25f : live ? 0.95f : 0.85f));
    g.fillRect (handle);
    g.setColour (juce::Colours::white.withAlpha (clip.sampleNormalize ? 0.35f : 1.0f));
    g.drawRect (handle, 1.0f);
    juce::String text;
    // A gain within 0.001 of 1 counts as unchanged and shows a fixed text. Otherwise it is
    // converted to decibels: 0.5 gives "-6.0 dB". The gain is held at 0.0001 or more, so the
    // logarithm gets no zero and silence reads "-80.0 dB".
    if (std::abs (clip.sampleGain - 1.0f) <= 0.001f)
        text = clip.sampleNormalize ? "Normalized" : "0.0 dB";
    else
        text = juce::String (std::max (-100.0, 20.0 * std::log10 (std::max ((double) clip.sampleGain, 0.0001))), 1) + " dB";
    g.setColour (juce::Colours::white.withAlpha (0.9f));
    g.setFont (9.0f);
    g.drawText (text, juce::Rectangle<float> (body.getX() + 4.0f, body.getY(), std::max (body.getWidth() - 8.0f, 0.0f),
                                              std::max (body.getHeight() - 12.0f, 0.0f)),
                juce::Justification::centredBottom, false);
}

// A clip whose stretch job is still running: shaded, with the span it will take.
void TrackLaneComponent::drawStretchOverlay (juce::Graphics& g, const ClipVM& clip)
{
    const float z = (float) pixelsPerBeat, b = (float) effectiveClipAreaHeight() - 6.0f;
    const float x = (float) clip.startBeat * z, w = (float) clip.lengthBeats * z;
    if (w <= 0.0f || b <= 0.0f)
        return;
    // Inside a viewport only the part scrolled into view counts. The viewport's area is converted
    // to this lane's coordinates, so lines and text can be placed where they are visible.
    auto view = getLocalBounds().toFloat();
    if (auto* viewport = findParentComponentOfClass<juce::Viewport>())
        view = getLocalArea (viewport->getViewedComponent(), viewport->getViewArea()).toFloat().getIntersection (view);
    const juce::Rectangle<float> body (x, 3.0f, w, b);
    g.setColour (juce::Colours::black.withAlpha (0.45f));
    g.fillRect (body);
    const double ratio = clip.pendingStretchRatio;
    // The new span keeps either the clip's start or its end. A clip at beat 8 with length 4 and
    // ratio 1.5 will take 8 to 14, or 6 to 12 when its end is kept.
    const float a = clip.pendingStretchKeepsEnd ? (float) ((clip.startBeat + clip.lengthBeats - clip.lengthBeats * ratio) * z) : x;
    const float e = a + (float) (clip.lengthBeats * ratio) * z;
    g.setColour (juce::Colours::white.withAlpha (0.75f));
    const float l = std::max (view.getX(), a), r = std::min (view.getRight(), e);
    if (r > l)
    {
        g.drawHorizontalLine ((int) 3.5f, l, r);
        g.drawHorizontalLine ((int) (b + 2.5f), l, r);
    }
    // The two sides are drawn only when they are in view, so a span that goes on past the view
    // shows no false edge there.
    for (const float vx : {a + 0.5f, e - 0.5f})
        if (vx >= view.getX() && vx <= view.getRight())
            g.drawVerticalLine ((int) vx, 3.0f, b + 3.0f);
    // The part of the body that is in view both ways. The label is centred in it, not in the whole
    // clip, and left out below 8 px of width.
    const auto shown = body.withTop (std::max (3.0f, view.getY())).withBottom (std::min (b + 3.0f, view.getBottom()))
                           .getIntersection (view.withY (body.getY()).withHeight (body.getHeight()));
    if (shown.getWidth() >= 8.0f)
    {
        g.setColour (juce::Colours::white.withAlpha (0.9f));
        g.setFont (12.0f);
        g.drawText (TRANS ("Stretching..."), shown.reduced (4.0f, 0.0f), juce::Justification::centred, true);
    }
}

juce::String TrackLaneComponent::busInputsLabel() const
{
    // Empty for other track kinds, which drawBusInputs takes as nothing to draw. A bus without
    // inputs reads "Unused", and five inputs A to E read "In: A,B,C +2".
    if (trackKind != 3 || trackIndex < 0)
        return {};
    if (busInputNames.empty())
        return TRANS ("Unused");
    juce::String text ("In:");
    for (size_t i = 0; i < std::min<size_t> (3, busInputNames.size()); ++i)
        text << (i == 0 ? " " : ",") << busInputNames[i];
    if (busInputNames.size() > 3)
        text << " +" << (int) (busInputNames.size() - 3);
    return text;
}

// A bus lane: where it receives clips, and which tracks feed it.
void TrackLaneComponent::drawBusInputs (juce::Graphics& g)
{
    const int c = effectiveClipAreaHeight(), w = getWidth();
    if (c <= 0 || w <= 0)
        return;
    const float z = (float) pixelsPerBeat;
    // Only what is in view: text and paths far outside it overflow the renderer's coordinates.
    const auto view = g.getClipBounds().toFloat();
    g.setColour (juce::Colours::black.withAlpha (0.25f));
    for (const auto& [start, end] : busInputRanges)
    {
        // Each range is cut to the lane and to the view with 4 px to spare, so the rounded ends of
        // a cut range stay out of sight.
        const float x0 = std::max ({0.0f, (float) start * z, view.getX() - 4.0f});
        const float x1 = std::min ({(float) w, (float) end * z, view.getRight() + 4.0f});
        if (x1 - x0 < 0.5f)
            continue;
        // The band sits in the middle of the clip area: with a height of 100 it starts at 30 and
        // is 34 high. The minimums keep it visible in very low lanes.
        g.fillRoundedRectangle (x0, std::max (2.0f, 0.3f * (float) c), x1 - x0, std::max (3.0f, 0.34f * (float) c), 2.0f);
    }
    // The label starts 4 px from the lane's left edge and is at most 400 px wide, so a view that
    // begins beyond 412 cannot show it.
    if (fileDrag.active || dropFlash.active || view.getX() > 412.0f)
        return;
    const auto text = busInputsLabel();
    if (text.isEmpty())
        return;
    const juce::Font font (10.0f);
    // The reference points into the layout cache, and a further layoutText call may empty that
    // cache. It has to be used up before then.
    const auto& line = layoutText (font, text, (float) juce::jlimit (1, 400, w - 8));
    const float y = ((float) c - font.getHeight()) / 2.0f;
    g.setColour (juce::Colours::black.withAlpha (0.35f));
    g.fillRect (3.0f, y - 1.0f, std::min ((float) w, line.second + 5.0f) - 3.0f, font.getHeight() + 2.0f);
    g.setColour (juce::Colours::white);
    line.first.draw (g, juce::AffineTransform::translation (4.0f, y + font.getAscent()));
}

void TrackLaneComponent::drawClipContent (juce::Graphics& g, const ClipVM& clip, juce::Rectangle<float> k)
{
    // Clips without loaded data match no case and show an empty body. The checks here also guard
    // drawMiniNotes, which uses the notes without testing the pointer.
    if (clip.kind == notesKind && clip.miniNotes != nullptr && ! clip.miniNotes->notes.empty())
        drawMiniNotes (g, clip, k);
    else if (clip.kind == drumStepsKind)
        drawDrumSteps (g, clip, k);
    else if (clip.kind == audioKind && clip.sampleLoaded)
        drawWaveform (g, clip, k);
}

void TrackLaneComponent::drawMiniNotes (juce::Graphics& g, const ClipVM& clip, juce::Rectangle<float> k)
{
    // 12 px at the top are kept for the clip's name and 2 px at the bottom. With less than 4 px
    // left, no notes are drawn.
    const float d = k.getHeight() - 14.0f;
    const auto& m = *clip.miniNotes;
    if (d < 4.0f || m.notes.empty())
        return;
    const float z = (float) pixelsPerBeat;
    // The rows cover just the pitches in use. Pitches 60 to 71 give 12 rows; in 48 px each takes 4
    // px, and the lowest note lies 44 px below the top. The minimum of 1 keeps the division valid.
    const float span = (float) std::max (1, m.highestPitch - m.lowestPitch + 1);
    const float noteHeight = std::min (3.0f, std::max (1.0f, d / span));
    const double o = clip.contentStartOffset, length = clip.lengthBeats;
    g.setColour (contentColour().withAlpha (0.78f));
    for (const auto& n : m.notes)
    {
        const double s = n.start, l = n.length;
        // Skips notes that end before the clip's content offset or start after its end.
        if (s + l - o <= 0.0 || s - o >= length)
            continue;
        const float x = k.getX() + (float) std::max (0.0, s - o) * z;
        if (x >= k.getRight())
            continue;
        // Cuts the note at both ends of the clip. With an offset of 2, a note from 1 to 3 starts
        // at the clip's left edge and shows 1 beat. Very short notes stay 1 px wide.
        const float width = std::max (1.0f, std::min (k.getRight() - x, (float) (std::min (s + l - o, length) - std::max (0.0, s - o)) * z));
        const float y = k.getY() + 12.0f + (float) (m.highestPitch - n.pitch) / span * d;
        g.fillRect (x, y, width, std::max (noteHeight - 0.5f, 1.0f));
    }
}

void TrackLaneComponent::drawDrumSteps (juce::Graphics& g, const ClipVM& clip, juce::Rectangle<float> k)
{
    if (clip.beatsSteps == nullptr || clip.beatsSteps->numSteps <= 0)
        return;
    const auto& grid = *clip.beatsSteps;
    // The step count comes with the data, so it is limited to the size of the arrays before they
    // are indexed.
    const int count = std::min (grid.numSteps, TrackContent::BeatsStepData::maxSteps);
    // Ends up as the highest row in use plus one, so unused rows at the end take no space. It
    // starts at 1, which also keeps an empty grid from dividing by zero.
    int used = 1;
    for (int r = 0; r < TrackContent::BeatsStepData::rowCount; ++r)
        for (int s = 0; s < count; ++s)
            if (grid.steps[(size_t) r][(size_t) s])
                used = r + 1;
    // A tall enough clip keeps 12 px free for its name; a low one gives all its height to the
    // steps.
    const float top = k.getHeight() >= 20.0f ? k.getY() + 12.0f : k.getY();
    const float v = k.getY() + k.getHeight() - top;
    if (v < 1.0f)
        return;
    // One step is a quarter of a beat: at 40 px per beat it takes 10 px, of which 9 are filled and
    // 1 is the gap.
    const float z = (float) pixelsPerBeat, t = z * 0.25f, cell = std::max (t - 1.0f, 1.0f);
    const float shift = (float) std::max (0.0, clip.contentStartOffset) * z;
    const float rowHeight = v / (float) used;
    const auto colour = contentColour();
    if (rowHeight >= 1.0f)
    {
        for (int r = 0; r < used; ++r)
            for (int s = 0; s < count; ++s)
            {
                if (! grid.steps[(size_t) r][(size_t) s])
                    continue;
                const float x = k.getX() + (float) s * t - shift;
                // Steps run from left to right, so after the first one past the edge the rest of
                // the row can be skipped.
                if (x >= k.getRight())
                    break;
                // The small tolerance keeps a step that lies exactly on the left edge from being
                // lost to rounding.
                if (x < k.getX() - 0.001f)
                    continue;
                // Even a step of velocity 0 stays visible at 30 % opacity; full velocity is fully
                // opaque.
                g.setColour (colour.withAlpha (grid.velocity[(size_t) r][(size_t) s] * 0.7f + 0.3f));
                g.fillRect (x + 0.5f, top + (float) r * rowHeight + 0.5f, cell, std::max (rowHeight - 1.0f, 1.0f));
            }
        return;
    }
    // The rows are thinner than a pixel here, so all of them are merged into one column per step,
    // shaded by the loudest row. The start value of -1 marks a step that no row plays.
    for (int s = 0; s < count; ++s)
    {
        float velocity = -1.0f;
        for (int r = 0; r < used; ++r)
            if (grid.steps[(size_t) r][(size_t) s])
                velocity = std::max (velocity, grid.velocity[(size_t) r][(size_t) s]);
        const float x = k.getX() + (float) s * t - shift;
        if (velocity < 0.0f || x < k.getX() - 0.001f || x >= k.getRight())
            continue;
        g.setColour (colour.withAlpha (velocity * 0.7f + 0.3f));
        g.fillRect (x + 0.5f, top, cell, v);
    }
}

void TrackLaneComponent::drawFades (juce::Graphics& g, const ClipVM& clip, juce::Rectangle<float> body)
{
    const float z = (float) pixelsPerBeat, x = body.getX(), y = body.getY(), h = body.getHeight(), b = body.getBottom();
    const auto shade = [&] (juce::Path& curve, juce::Path& area)
    {
        // The shaded area is the part above the curve, which the fade takes away; the line over it
        // shows the curve itself.
        g.setColour (juce::Colours::black.withAlpha (0.35f));
        g.fillPath (area);
        g.setColour (juce::Colours::white.withAlpha (0.7f));
        g.strokePath (curve, juce::PathStrokeType (1.2f));
    };
    const auto visible = g.getClipBounds().toFloat();
    const auto inView = [&visible] (float from, float to) { return to >= visible.getX() && from <= visible.getRight(); };
    // Fades of 1 px or less are not drawn, nor are those outside the view.
    if (const float f = z * (float) clip.fadeInBeats; f > 1.0f && inView (x, x + f))
    {
        juce::Path curve, area;
        // Rises from the bottom at the clip's start to the top at the fade's end. The curve value
        // moves the control point: 0.5 gives a straight line, lower values sag and higher ones
        // bulge upwards.
        curve.startNewSubPath (x, b);
        curve.quadraticTo (x + f / 2.0f, b - h * clip.fadeInCurveY, x + f, y);
        area = curve;
        area.lineTo (x, y);
        area.closeSubPath();
        shade (curve, area);
    }
    if (const float f = z * (float) clip.fadeOutBeats; f > 1.0f && inView (body.getRight() - f, body.getRight()))
    {
        const float r = body.getRight();
        juce::Path curve, area;
        // The mirror image of the fade in: from the top down to the bottom at the clip's right
        // edge, with the area closed over the top right corner.
        curve.startNewSubPath (r - f, y);
        curve.quadraticTo (r - f / 2.0f, b - h * clip.fadeOutCurveY, r, b);
        area = curve;
        area.lineTo (r, y);
        area.closeSubPath();
        shade (curve, area);
    }
}

// The hovered audio clip's fade handles: the fade-length squares at the top
// and, for a fade that is there, its round curve handle on the curve.
void TrackLaneComponent::drawFadeHandles (juce::Graphics& g, const ClipVM& clip, double startBeat)
{
    // The same 3 px margins as the clip body, so the handles sit on its edges.
    const float z = (float) pixelsPerBeat, y = 3.0f, h = (float) effectiveClipAreaHeight() - 6.0f, bottom = y + h;
    if (h <= 0.0f)
        return;
    const float x0 = (float) startBeat * z, x1 = (float) (startBeat + clip.lengthBeats) * z;
    const auto lengthHandle = [&] (float left)
    {
        const juce::Rectangle<float> r (left, y, 6.0f, 6.0f);
        g.setColour (juce::Colours::white.withAlpha (0.85f));
        g.fillRect (r);
        g.setColour (juce::Colours::white);
        g.drawRect (r, 1.0f);
    };
    const auto curveHandle = [&] (float cx, float curve)
    {
        // The middle of the curve that drawFades draws. At its midpoint a quadratic curve takes
        // half of the control point and a quarter of each end, which gives 0.5 times the curve
        // value plus 0.25 of the height. If the control point there changes, this formula has to
        // follow.
        const auto r = juce::Rectangle<float> (8.0f, 8.0f).withCentre ({cx, bottom - (curve * 0.5f + 0.25f) * h});
        g.setColour (juce::Colours::white.withAlpha (0.9f));
        g.fillEllipse (r);
        g.setColour (juce::Colours::white);
        g.drawEllipse (r, 1.0f);
    };
    const float fadeIn = (float) clip.fadeInBeats * z, fadeOut = (float) clip.fadeOutBeats * z;
    // The squares are centred on the point where the fade ends. Without a fade they straddle the
    // clip's edge, so there is still something to take hold of.
    lengthHandle (x0 + fadeIn - 3.0f);
    lengthHandle (x1 - fadeOut - 3.0f);
    if (clip.fadeInBeats > 0.0)
        curveHandle (x0 + fadeIn / 2.0f, clip.fadeInCurveY);
    if (clip.fadeOutBeats > 0.0)
        curveHandle (x1 - fadeOut / 2.0f, clip.fadeOutCurveY);
}

void TrackLaneComponent::drawClipName (juce::Graphics& g, const ClipVM& clip, juce::Rectangle<float> r)
{
    if (clip.name.isEmpty())
        return;
    const juce::Font font (10.0f);
    const float maxWidth = std::max (1.0f, r.getWidth() - 8.0f);
    // The name sits at the clip's start; out of view it is not laid out at all.
    const auto view = g.getClipBounds().toFloat();
    // Tests the widest the name could be, before its real width is known, so that clips out of
    // view cost no layout.
    if (r.getX() > view.getRight() || r.getX() + 5.0f + std::min (maxWidth, 4096.0f) < view.getX())
        return;
    const auto* it = &layoutText (font, clip.name, std::min (maxWidth, 4096.0f));
    // The stored layout width can differ a little from the limit it was given, so the backing box
    // is cut to the clip again.
    const float textWidth = std::min (it->second, maxWidth);
    if (it->second <= 0.0f)
        return;
    // Drawn from a whole-pixel origin at the clip's start: far along the
    // timeline a float position keeps too few bits for the glyphs' spacing.
    juce::Graphics::ScopedSaveState save (g);
    // For a clip at 100000.4 the origin moves to 100000 and the name is drawn from 0.4, where
    // floats are still fine enough.
    const auto originX = std::floor (r.getX());
    g.setOrigin ({(int) originX, 0});
    const auto x = r.getX() - originX, right = std::min (r.getRight() - originX, x + 5.0f + textWidth);
    // A dark box behind the text keeps it readable over notes and waveforms.
    g.setColour (juce::Colours::black.withAlpha (0.35f));
    g.fillRect (juce::Rectangle<float>::leftTopRightBottom (x + 3.0f, r.getY() + 1.0f, right,
                                                          std::min (r.getBottom(), r.getY() + 3.0f + font.getHeight())));
    g.setColour (juce::Colours::white);
    // Glyphs are laid out on a baseline at y 0.
    it->first.draw (g, juce::AffineTransform::translation (x + 4.0f, r.getY() + 2.0f + font.getAscent()));
}

const std::pair<juce::GlyphArrangement, float>& TrackLaneComponent::layoutText (const juce::Font& font,
                                                                                const juce::String& text, float maxWidth)
{
    // A control character between the parts keeps different inputs from forming the same key, such
    // as a name that ends in digits next to the width that follows it.
    const auto separator = juce::String::charToString (0x1f);
    const auto key = text + separator + juce::String (maxWidth) + separator + juce::String (font.getHeight(), 1) + separator
                     + font.getTypefaceName() + (font.isBold() ? "b" : "") + (font.isItalic() ? "i" : "");
    auto it = textLayouts.find (key);
    if (it == textLayouts.end())
    {
        // The whole cache is emptied once it holds more than 512 entries, which can happen on any
        // call with a new text. A reference returned earlier is then invalid, so callers finish
        // with one layout before asking for the next.
        if (textLayouts.size() > 512)
            textLayouts.clear();
        juce::GlyphArrangement glyphs;
        // Laid out at the origin, so one layout serves every position; callers move it into place
        // when drawing. Text wider than maxWidth is shortened with an ellipsis.
        glyphs.addCurtailedLineOfText (font, text, 0.0f, 0.0f, maxWidth, true);
        const float width = glyphs.getBoundingBox (0, -1, true).getWidth();
        it = textLayouts.emplace (key, std::make_pair (std::move (glyphs), width)).first;
    }
    return it->second;
}
