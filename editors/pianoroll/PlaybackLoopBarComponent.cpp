/*
 * Draws the ruler above the notes, with its loop markers and optional chord strip, and turns mouse
 * gestures into a loop range. The engine holds the range in seconds, while drawing, snapping and
 * clamping work in beats, so values are converted with the tempo on each crossing. A press picks a
 * mode, drags act on that mode and write to the engine at once, and the release reports the
 * finished range and returns to idle. A negative end stands for an open loop that has only a
 * start. After each change the note surface is told, so that its band matches the markers here.
 */
#include "editors/pianoroll/PlaybackLoopBarComponent.h"

#include "editors/PianoRollComponent.h"
#include "editors/pianoroll/harmony/HarmonyChips.h"
#include "theme/ThemePalette.h"
#include "widgets/RulerPainters.h"

#include <cmath>

namespace Virodad
{
namespace
{
constexpr int keys = PianoRollComponent::keyboardWidth;
// Pixels the mouse must travel before a press counts as a drag, so a slightly shaky click draws no
// range.
constexpr float dragThreshold = 3.0f;

// Chips are measured in setChordRegions() and painted in paintChordStrip(); both must use this one
// style or the text would not fit its measured size.
Harmony::ChipStyle compactChipStyle()
{
    return {0.0f, juce::Font (10.0f), juce::Font (10.0f), 0};
}
} // namespace

PlaybackLoopBarComponent::PlaybackLoopBarComponent (PianoRollEngineAccess access, PianoRollComponent& surface)
    : engine (std::move (access)), roll (surface)
{
    setMouseCursor (juce::MouseCursor::PointingHandCursor);
}

// Without a tempo callback, or with a tempo near zero, this assumes 2 beats a second (120 bpm).
// The result is therefore always above zero and can be divided by.
double PlaybackLoopBarComponent::beatsPerSecond() const
{
    auto bpm = engine.getTempo ? engine.getTempo() : 0.0;
    return bpm > 1e-6 ? bpm / 60.0 : 2.0;
}

double PlaybackLoopBarComponent::pixelsPerBeat() const
{
    return roll.pixelsPerBeat();
}

double PlaybackLoopBarComponent::surfaceLength() const
{
    return roll.getContentLength();
}

std::pair<double, double> PlaybackLoopBarComponent::loopBeats() const
{
    auto [start, end] = engine.engineRange();
    auto bps = beatsPerSecond();
    // At 120 bpm a range of 1 to 4 seconds becomes beats 2 to 8. An open end is passed on as
    // exactly -1, not scaled by the tempo.
    return {start * bps, end >= 0.0 ? end * bps : -1.0};
}

// Positions over the keyboard column count as beat 0. Elsewhere the beat is held to the content
// and then rounded to the nearest snap step: 1.1 at a step of 0.25 is 4.4 steps, which gives 1.0.
double PlaybackLoopBarComponent::beatAtX (float x) const
{
    if (x <= (float)keys)
        return 0.0;
    auto beat = juce::jlimit (0.0, surfaceLength(), (x - keys) / pixelsPerBeat());
    auto snap = roll.getEffectiveSnapBeats();
    return std::round (beat / snap) * snap;
}

// Returns 1 for the start marker, 2 for the end marker and 0 for neither. The positions are
// floored just as in paint(), so the hit area sits on the drawn handles.
int PlaybackLoopBarComponent::hitTestMarkers (float x) const
{
    if (!showLoop || surfaceLength() <= 0.01)
        return 0;
    auto [start, end] = loopBeats();
    auto startX = (float)(std::floor (start * pixelsPerBeat()) + keys);
    std::optional<float> endX;
    if (end >= 0.0)
        endX = (float)(std::floor (end * pixelsPerBeat()) + keys);
    return hitLoopEdge (x, startX, endX, 5.0f);
}

void PlaybackLoopBarComponent::updateCursor (float x)
{
    setMouseCursor (loopEdgeCursor (hitTestMarkers (x), loopBeats().second >= 0.0));
}

void PlaybackLoopBarComponent::setLoopIterations (int shown, int count)
{
    // The count is clamped before the comparison, so repeated calls with the same out-of-range
    // count cause no repaint.
    count = juce::jlimit (1, 4096, count);
    if (shown == loopIteration && count == loopIterationCount)
        return;
    loopIteration = shown;
    loopIterationCount = count;
    repaint();
}

// Measures the chip texts once here, so painting need not. chordChips stays parallel to
// chordRegions, index by index.
void PlaybackLoopBarComponent::setChordRegions (std::vector<ChordRegion> regions)
{
    const bool hadStrip = hasChordStrip();
    chordRegions = std::move (regions);
    chordChips.clear();
    const auto style = compactChipStyle();
    for (const auto& region : chordRegions)
        chordChips.push_back (Harmony::measureChip (region.name, region.detail, style));
    // Reported only when the strip appears or disappears, since that is when the bar's height has
    // to change; new chords in an existing strip need just a repaint.
    if (hadStrip != hasChordStrip() && onChordStripChanged)
        onChordStripChanged();
    repaint();
}

void PlaybackLoopBarComponent::setLoopStart (double seconds)
{
    auto current = engine.engineRange().first;
    // Moving the start while playing, with the engine flag set, raises the engine request and
    // restarts the transport before the new start is written. Differences up to 1e-9 count as no
    // move, so setting the same start again does not interrupt playback.
    if (std::abs (seconds - current) > 1e-9 && engine.isPlaying && engine.isPlaying() && engine.getEngineFlag &&
        engine.getEngineFlag())
    {
        if (engine.raiseEngineRequest)
            engine.raiseEngineRequest();
        if (onRestartTransport)
            onRestartTransport();
    }
    if (engine.setRangeStart)
        engine.setRangeStart (seconds);
}

// Hands the range to the note surface in beats. The band shows only for a visible, closed loop of
// positive length.
void PlaybackLoopBarComponent::updateNoteSurfaceOverlay()
{
    auto [start, end] = engine.engineRange();
    auto bps = beatsPerSecond();
    roll.setPlaybackLoopBand (start * bps, end < 0.0 ? -1.0 : end * bps);
    roll.setPlaybackLoopBandVisible (showLoop && end > 0.0 && end > start);
}

// Called on release only, so listeners hear of a gesture once, in seconds, while drags refresh
// just the overlay.
void PlaybackLoopBarComponent::notifyLoopChanged()
{
    updateNoteSurfaceOverlay();
    if (onLoopChanged)
    {
        auto [start, end] = engine.engineRange();
        onLoopChanged (start, end);
    }
}

void PlaybackLoopBarComponent::setLoopStartAt (float x)
{
    if (surfaceLength() <= 0.01)
        return;
    auto beat = beatAtX (x);
    auto [start, end] = loopBeats();
    // Only a closed loop limits its start; with an open end the start may go anywhere in the
    // content.
    if (end >= 0.0)
        beat = clampLoopStart (beat, start, end, roll.getEffectiveSnapBeats());
    setLoopStart (beat / beatsPerSecond());
    repaint();
    updateNoteSurfaceOverlay();
}

void PlaybackLoopBarComponent::setRangeFromPixels (float x1, float x2)
{
    if (surfaceLength() <= 0.01)
        return;
    auto range = makeLoopRange (beatAtX (x1), beatAtX (x2), roll.getEffectiveSnapBeats());
    auto bps = beatsPerSecond();
    setLoopStart (range.first / bps);
    if (engine.setRangeEnd)
        engine.setRangeEnd (range.second < 0.0 ? -1.0 : range.second / bps);
    repaint();
    updateNoteSurfaceOverlay();
}

// During a drag the cursor stays as the press set it, even when the mouse passes the other marker.
void PlaybackLoopBarComponent::mouseMove (const juce::MouseEvent& e)
{
    if (mode == idle)
        updateCursor (e.position.x);
}

void PlaybackLoopBarComponent::mouseDown (const juce::MouseEvent& e)
{
    if (e.mods.isRightButtonDown())
        return;
    // Pressing while the loop is hidden shows it as an open loop from 0. The same press then
    // carries on below and is tested against that new marker.
    if (!showLoop)
    {
        showLoop = true;
        setLoopStart (0.0);
        if (engine.setRangeEnd)
            engine.setRangeEnd (-1.0);
        roll.setPlaybackLoopBandVisible (false);
    }
    if (surfaceLength() <= 0.01)
        return;

    pressX = e.position.x;
    auto hit = hitTestMarkers (pressX);
    updateCursor (pressX);
    auto [start, end] = loopBeats();
    if (hit == 1)
    {
        // An open loop's start has two uses: released in place it switches the loop off, dragged
        // it draws a range. The anchor is the marker's own position, not the press, so the range
        // starts exactly at the marker.
        mode = end >= 0.0 ? movingStart : pressedOpenStart;
        anchorX = (int)(std::floor (start * pixelsPerBeat()) + keys);
    }
    else if (hit == 2)
    {
        mode = movingEnd;
    }
    else
    {
        // The end is opened first, because setLoopStartAt() would otherwise clamp the new start
        // against the old range.
        if (engine.setRangeEnd)
            engine.setRangeEnd (-1.0);
        setLoopStartAt (pressX);
        mode = drawingRange;
        anchorX = (int)pressX;
    }
}

void PlaybackLoopBarComponent::mouseDrag (const juce::MouseEvent& e)
{
    auto x = e.position.x;
    switch (mode)
    {
        case movingStart:
            setLoopStartAt (x);
            break;
        case pressedOpenStart:
            if (std::abs (x - pressX) >= dragThreshold)
            {
                // From here on the gesture is a range drag, so the release no longer switches the
                // loop off.
                mode = drawingRange;
                setRangeFromPixels ((float)anchorX, x);
            }
            break;
        case movingEnd:
        {
            auto proposed = beatAtX (x);
            auto [start, end] = loopBeats();
            // With no end set yet, the proposed beat stands in for the current end.
            auto newEnd = clampLoopEnd (proposed, end >= 0.0 ? end : proposed, start, roll.getEffectiveSnapBeats(),
                                        surfaceLength());
            if (engine.setRangeEnd)
                engine.setRangeEnd (newEnd / beatsPerSecond());
            repaint();
            updateNoteSurfaceOverlay();
            break;
        }
        case drawingRange:
            // Until the mouse is far enough from the anchor nothing is written, so a plain click
            // leaves an open loop starting at the pressed beat.
            if (std::abs (x - (float)anchorX) >= dragThreshold)
                setRangeFromPixels ((float)anchorX, x);
            break;
        default:
            break;
    }
}

void PlaybackLoopBarComponent::mouseUp (const juce::MouseEvent& e)
{
    // The start marker was clicked without a drag. showLoop goes false before the notification, so
    // the overlay update made there keeps the band hidden.
    if (mode == pressedOpenStart)
    {
        showLoop = false;
        setLoopStart (0.0);
        if (engine.setRangeEnd)
            engine.setRangeEnd (-1.0);
        roll.setPlaybackLoopBandVisible (false);
        notifyLoopChanged();
        repaint();
        roll.repaint();
    }
    else if (mode != idle)
    {
        notifyLoopChanged();
    }
    mode = idle;
    updateCursor (e.position.x);
}

// Paints back to front: backgrounds, loop fill, bar ruler, chord strip, then the loop handles,
// which stay visible over everything else.
void PlaybackLoopBarComponent::paint (juce::Graphics& g)
{
    const auto& palette = ThemePalette::instance().app.loopMarkers;
    const int w = getWidth(), h = getHeight();
    const int strip = hasChordStrip() ? chordStripHeight : 0;
    g.setColour (palette.margin);
    g.fillRect (0, 0, keys, h);
    auto base = palette.background;
    auto light = base.brighter (0.09f);
    if (strip > 0)
    {
        g.setColour (base);
        g.fillRect (keys, 0, w - keys, strip);
    }
    g.setGradientFill (juce::ColourGradient (light, 0.0f, (float)strip, base, 0.0f, (float)h, false));
    g.fillRect (keys, strip, w - keys, h - strip);
    if (w - keys <= 1 || surfaceLength() <= 0.01)
        return;

    const auto ppb = pixelsPerBeat();
    auto [start, end] = loopBeats();
    if (showLoop && end >= 0.0 && end > start)
    {
        // Keeps the fill within the content when the loop runs past the clip's end.
        auto from = juce::jlimit (0.0, surfaceLength(), start), to = juce::jlimit (0.0, surfaceLength(), end);
        g.setColour (loopRegionFill());
        g.fillRect (juce::Rectangle<int>::leftTopRightBottom (keys + (int)(from * ppb), 0, keys + (int)(to * ppb), h));
    }

    // The roll's meter, so the ruler's bars sit on the roll's bar lines.
    drawBarRuler (g, {keys, w, ppb, roll.displayedLoopOrigin(), &roll.getMeterMap()}, {strip, h - strip});

    if (strip > 0)
    {
        paintChordStrip (g, strip);
        if (loopIterationCount > 1)
        {
            g.setColour (ThemePalette::instance().app.toolbar.labelText);
            g.setFont (10.0f);
            // The iteration counts from 0, so 1 of 4 reads "2/4". It is right-aligned in a box at
            // the left edge, and a single pass shows no counter.
            g.drawText (juce::String (loopIteration + 1) + "/" + juce::String (loopIterationCount), 0, 0, 56,
                        strip - 1, juce::Justification::centredRight, false);
        }
    }

    if (showLoop)
    {
        auto colour = loopMarkerColour();
        // Handles shrink with the ruler part of a low bar, so they do not hang below it.
        auto size = std::min (h - strip, 10);
        auto startX = (int)std::floor (start * ppb) + keys;
        if (end >= 0.0)
        {
            auto endX = (int)std::floor (end * ppb) + keys;
            drawLoopLine (g, startX, endX, strip, colour);
            drawLoopHandle (g, endX, strip, size, true, colour);
        }
        drawLoopHandle (g, startX, strip, size, false, colour);
    }
}

void PlaybackLoopBarComponent::paintChordStrip (juce::Graphics& g, int stripHeight)
{
    const auto style = compactChipStyle();
    const auto ppb = pixelsPerBeat();
    // The clip's part of the strip that this paint covers; a chord cut by its edge has no separator there.
    const auto clip = g.getClipBounds();
    const int left = std::max (keys, clip.getX());
    // Drawing ends at the content's end or the repainted area, whichever comes first.
    const int right = std::min ((int)(keys + surfaceLength() * ppb), clip.getRight());
    for (size_t i = 0; i < chordRegions.size() && i < chordChips.size(); ++i)
    {
        const auto& region = chordRegions[i];
        // Both edges are truncated the same way, so a chord ending on the beat where the next
        // begins shares its pixel: beat 4 at 33.3 pixels is 133 for both, with no gap.
        auto x1 = keys + (int)(region.start * ppb), x2 = keys + (int)(region.end * ppb);
        if (x2 <= left || x1 >= right)
            continue;
        juce::Rectangle<int> box (x1, 0, x2 - x1, stripHeight);
        Harmony::paintChipBackground (g, box, style, false, x1 >= left, x2 <= right);
        Harmony::paintChipText (g, box, chordChips[i], style, false, true);
    }
    // Drawn last, so that the chip backgrounds do not cover the line dividing the strip from the
    // ruler.
    g.setColour (juce::Colour (0xff666666));
    g.fillRect (keys, stripHeight - 1, getWidth() - keys, 1);
}
} // namespace Virodad
