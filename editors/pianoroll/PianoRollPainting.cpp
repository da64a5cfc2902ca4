// Painting of PianoRollComponent, back to front: background and bar shading,
// guide rows, lit, hovered and moved key rows, the playback band, row lines,
// the grid, the empty area past the content, ghost notes, notes, overlays,
// the loop range, rubber band, knife and stretch grips, the playhead, and the
// keyboard strip with the chord fit marks. Only what lies in the clip region
// is drawn, so a small repaint stays cheap.
#include "editors/PianoRollComponent.h"
#include "editors/pianoroll/harmony/ChordStamps.h"
#include "widgets/NoteNaming.h"
#include "theme/AppearanceChoices.h"
#include "theme/SharedColours.h"
#include "theme/ThemePalette.h"
#include "theme/Typefaces.h"
#include "widgets/PianoKeyboardPainter.h"
#include "widgets/RulerPainters.h"

#include <algorithm>
#include <array>
#include <cmath>

namespace Virodad
{
// Turns the clip rectangle into a range of pitches and beats, then paints each layer over the
// last, so the order of the blocks decides what covers what. Beats become x through xForBeat and
// pitches become y through rowTop and rowBottom, which keeps grid, notes and overlays aligned.
// Layers may spill past the content or under the keyboard strip, because the empty area and the
// strip are filled later and hide the excess. The drag state (dragMode, anchorNote, selected,
// bandRect) decides which highlights and overlays appear.
void PianoRollComponent::paint (juce::Graphics& g)
{
    ++paints;
    const auto clip = g.getClipBounds();
    const int width = getWidth();
    const auto& palette = ThemePalette::instance();
    const auto& tracks = palette.app.tracks;
    const double rowH = rowHeight(), ppb = pixelsPerBeat();
    const int totalHeight = juce::roundToInt (128.0 * rowH);
    const int contentRight = (int) (ppb * contentLength) + keyboardWidth;
    // Pitch 127 is the top row, so y runs against pitch. With 16 px rows and a clip from y 160 to
    // 320, the lowest pitch is 127 - 20 = 107 and the highest 128 - 10 = 118, one row above the
    // one holding y 160. The limits 0 and 127 let the loops below index the 128-entry key arrays
    // directly.
    const int lowestPitch = std::max (127 - (int) std::floor ((clip.getBottom() + 0.5) / rowH), 0);
    const int highestPitch = std::min (128 - (int) std::floor ((clip.getY() + 0.5) / rowH), 127);
    const int firstPitch = lowestPitch, lastPitch = highestPitch;
    // The bar length in quarter notes where the clip starts; bar lines follow the meter map.
    const double barBeats = getBarLengthBeats();
    // Where the first bar line falls when the clip starts inside a bar; the grid steps are counted
    // from here, not from beat 0.
    const double phase = barPhaseOffset();
    // The timeline beat shown at the clip's beat 0: the meter map works in timeline beats, so
    // origin is added before asking it and subtracted from its answers.
    const double origin = displayedLoopOrigin();
    // Rows are at least one pixel high, so a row whose rounded top and bottom coincide still
    // shows.
    auto rowOf = [this] (int p) { return std::pair<int, int>{rowTop (p), std::max (rowBottom (p) - rowTop (p), 1)}; };
    auto fillRows = [&] (int p, int x0, int x1) {
        const auto [top, h] = rowOf (p);
        g.fillRect (juce::Rectangle<int>::leftTopRightBottom (x0, top, x1, top + h));
    };

    // 1-2: the background, every other bar a shade lighter.
    g.setColour (tracks.editorGridBg);
    g.fillRect (clip);
    g.setColour (tracks.editorGridBgAlt);
    {
        // With a phase, the clip opens on the tail of an earlier bar, so counting starts one bar
        // back with i at -1.
        const std::int32_t firstBar = barAtTimelineBeat (origin + phase) - (phase > 0.0 ? 1 : 0);
        for (std::int32_t bar = firstBar, i = phase > 0.0 ? -1 : 0; bar < firstBar + 1000000; ++bar, ++i)
        {
            const double start = meters.barToBeat (bar) - origin;
            // This is the normal way out; the bar limit in the loop header only bounds the count.
            if (start >= contentLength)
                break;
            const double end = meters.barToBeat (bar + 1) - origin;
            // In C++ -1 % 2 is -1, so 2 is added before the second modulo: i = -1 gives 1 and is
            // shaded, 0 stays plain, 1 is shaded. The partial opening bar therefore keeps the
            // alternation.
            if (((i % 2) + 2) % 2 != 1)
                continue;
            const int x0 = xForBeat (std::max (start, 0.0)), x1 = xForBeat (std::min (end, contentLength));
            // Bars come in ascending order, so those left of the clip are passed over and the
            // first one beyond its right edge ends the loop.
            if (x1 < clip.getX())
                continue;
            if (x0 > clip.getRight())
                break;
            g.fillRect (juce::Rectangle<int>::leftTopRightBottom (x0, 0, x1, totalHeight));
        }
    }

    // 3-4: the harmony guide: each stretch of constant harmony lights its chord or scale rows.
    const auto mode = (Harmony::GuideMode) guideMode;
    // Only the mode showing both gives chord rows the accent colour; otherwise they get the same
    // faint grey as ordinary scale rows.
    const auto chordTone = mode == Harmony::GuideMode::Both
                               ? palette.accent.primary.withMultipliedSaturation (0.7f).withAlpha (0.16f)
                               : juce::Colour (0x10808080);
    for (const auto& segment : guideSegments)
    {
        const int x0 = std::max (xForBeat (segment.start), keyboardWidth);
        const int xe = xForBeat (segment.end);
        const int x1 = xe >= contentRight ? contentRight : xe;
        // Also drops segments left empty by the clamping to the keyboard edge and the content's
        // end.
        if (x0 >= x1 || x1 < clip.getX() || x0 > clip.getRight())
            continue;
        for (int p = lowestPitch; p <= highestPitch; ++p)
        {
            // 0 leaves the row alone and 2 marks a chord row; other values take the scale greys, a
            // little stronger on the key's root.
            const int h = Harmony::guideRowHighlight (p, segment.context, mode);
            if (h == 0)
                continue;
            g.setColour (h == 2 ? chordTone
                                : juce::Colour (Harmony::isKeyRootPitch (p, segment.context) ? 0x18a8a8a8u : 0x10808080u));
            fillRows (p, x0, x1);
        }
    }
    if (guideSegments.size() >= 2)
    {
        g.setColour (palette.accent.primary.withAlpha (0.22f));
        // Starts at 1 because a divider marks the change between two segments, and the first has
        // none before it.
        for (size_t i = 1; i < guideSegments.size(); ++i)
        {
            const int x = xForBeat (guideSegments[i].start);
            if (x > keyboardWidth && x <= contentRight && x >= clip.getX() && x < clip.getRight())
                g.fillRect (x, 0, 1, totalHeight);
        }
    }

    // 5-7: rows of lit keys, the hovered key and the notes being moved.
    g.setColour (trackColour.withAlpha (0.2f));
    for (int p = lowestPitch; p <= highestPitch; ++p)
        if (activeKeys[(size_t) p])
            fillRows (p, keyboardWidth, contentRight);
    // While notes are moved, resized or stretched the hover row is left out; other drags keep it.
    if (hoveredKeyRow >= 0 && hoveredKeyRow <= 127 && dragMode != moveDrag && dragMode != resizeDrag
        && dragMode != stretchDrag)
    {
        g.setColour (juce::Colour (0x18ffffff));
        fillRows (hoveredKeyRow, keyboardWidth, contentRight);
    }
    if (dragMode == moveDrag && anchorNote >= 0 && anchorNote < (int) notes.size())
    {
        g.setColour (juce::Colour (0xff333333));
        // Several rows light up only if the grabbed note belongs to the selection; otherwise just
        // its own row does.
        const bool many = selected.size() >= 2 && isSelected (anchorNote);
        // One flag per pitch, so notes sharing a pitch fill their row once. Pitches are clamped
        // before they index the array.
        std::array<bool, 128> moved{};
        if (many)
        {
            for (const int i : selected)
                if (i >= 0 && i < (int) notes.size())
                    moved[(size_t) juce::jlimit (0, 127, notes[(size_t) i].pitch)] = true;
        }
        else
            moved[(size_t) juce::jlimit (0, 127, notes[(size_t) anchorNote].pitch)] = true;
        for (int p = lowestPitch; p <= highestPitch; ++p)
            if (moved[(size_t) p])
                fillRows (p, keyboardWidth, contentRight);
    }

    // 8: the transport's playback loop over the clip.
    if (playbackBandShown && playbackBandEnd > 0.0 && playbackBandStart < playbackBandEnd)
    {
        // The band is not cut to the content here: what runs past contentRight is covered by the
        // empty area, and what lies under the strip by the keyboard.
        g.setColour (loopRegionTint());
        g.fillRect (juce::Rectangle<int>::leftTopRightBottom (xForBeat (playbackBandStart), 0, xForBeat (playbackBandEnd),
                                                              totalHeight));
    }

    // 9: a line at the top of every row.
    g.setColour (tracks.editorGridBg.brighter (0.05f));
    for (int p = lowestPitch; p <= highestPitch; ++p)
        g.fillRect (keyboardWidth, rowTop (p), width - keyboardWidth, 1);

    // 10: the grid, never denser than 6 px; bar lines brightest, then beats, then steps.
    {
        double step = gridStepBeats();
        // A step of zero or less would break the division below and never advance the loop, so
        // whole beats stand in.
        if (step <= 0.0)
            step = 1.0;
        if (step * ppb < 6.0)
            step = 1.0;
        if (step * ppb < 6.0)
            step = barBeats;
        // The step grows from the chosen grid to a beat, a bar, then several bars. At 10 px per
        // beat a 0.25 step is 2.5 px, so it becomes one beat. At 1 px per beat in 4-beat bars,
        // beat and bar are both too dense, and ceil(6 / 4) = 2 bars gives 8 px.
        if (step * ppb < 6.0)
            step = barBeats * std::max (std::ceil (6.0 / std::max (barBeats * ppb, 1.0)), 1.0);
        const auto barLine = tracks.editorGridBg.brighter (0.15f), beatLine = tracks.editorGridBg.brighter (0.08f),
                   subLine = tracks.editorGridBg.brighter (0.05f);
        const double q = phase;
        // The last grid position at or before the clip's left edge. With step 1, phase 0.5 and the
        // edge at beat 3.2, floor(2.7) gives 2 and the line falls on 2.5. At the clip's start the
        // result can be negative, hence the loop that follows.
        double beat = std::floor ((std::max ((clip.getX() - keyboardWidth) / ppb, 0.0) - q) / step) * step + q;
        while (beat < 0.0)
            beat += step;
        auto onBar = [&] (double b) {
            // The added 0.01 puts a beat that rounding left just short of a bar line into the bar
            // starting there; the next line then checks that the bar really starts within 0.01 of
            // it.
            const auto bar = barAtTimelineBeat (b + origin + 0.01);
            return std::abs (meters.barToBeat (bar) - (b + origin)) < 0.01;
        };
        for (; beat <= contentLength + 0.01 && xForBeat (beat) <= clip.getRight(); beat += step)
        {
            // Whole beats are counted from the phase too: with a phase of 0.5, beat 2.5 is a whole
            // beat and 3.0 is not.
            const double k = std::round (beat - q);
            const bool whole = std::abs (beat - q - k) < 0.01;
            g.setColour (onBar (beat) ? barLine : (whole ? beatLine : subLine));
            g.fillRect (xForBeat (beat), 0, 1, totalHeight);
        }
        // A meter change can start a bar between steps: every bar line shows while steps are finer than a bar.
        if (step <= barBeats + 1e-9)
        {
            g.setColour (barLine);
            const double fromBeat = std::max (beatForX (clip.getX()), 0.0);
            // The tiny step back includes the bar before when the clip begins exactly on a bar
            // line. The 64-bit counter keeps firstBar + 100000 from overflowing, and the second
            // limit keeps the cast to 32 bits valid.
            const std::int64_t firstBar = barAtTimelineBeat (fromBeat + origin - 1e-6);
            for (auto bar = firstBar; bar < firstBar + 100000 && bar < 2147483647; ++bar)
            {
                const double b = meters.barToBeat ((std::int32_t) bar) - origin;
                if (b > contentLength + 0.01 || xForBeat (b) > clip.getRight())
                    break;
                // The first bar may start before the clip does; its line is skipped, but the loop
                // goes on.
                if (b >= 0.0)
                    g.fillRect (xForBeat (b), 0, 1, totalHeight);
            }
        }
    }

    // 11: beyond the content the roll is the empty area's colour.
    if (contentRight < width)
    {
        // Must follow the band, row lines and grid, which may extend past the content, and precede
        // the notes, which stay visible there.
        g.setColour (tracks.editorEmptyAreaBg);
        g.fillRect (contentRight, 0, width - contentRight, getHeight());
    }

    // Ghost clips only while their option is on: one faint grey for all of them.
    if (ghostNotesShown && !ghostClips.empty())
    {
        const auto ghostFill = juce::Colour (0xffc8c8c8).withAlpha (0.12f);
        const auto ghostOutline = ghostFill.darker (0.2f);
        for (const auto& ghost : ghostClips)
            for (const auto& n : ghost.notes)
            {
                const int x1 = xForBeat (n.end);
                if (x1 <= keyboardWidth)
                    continue;
                // Ghost notes that begin under the keyboard strip are cut at its edge, so their
                // outline closes there.
                const int x0 = std::max (xForBeat (n.start), keyboardWidth);
                const int top = rowTop (n.pitch), h = std::max (rowBottom (n.pitch) - top, 1);
                const juce::Rectangle<int> r (x0, top + 1, std::max (x1 - x0, 2), h - 2);
                // Tested with the full row height, since h - 2 is zero or less in very low rows
                // and an empty rectangle intersects nothing.
                if (!r.withHeight (std::max (h, 1)).intersects (clip))
                    continue;
                g.setColour (ghostFill);
                g.fillRect (r);
                g.setColour (ghostOutline);
                g.drawRect (r, 1);
            }
    }

    // Notes, in index order: the track colour lit by velocity, the key's tonic
    // and dominant lifted, a gradient body, the velocity line and the name.
    {
        const auto prefs = interactionPrefs();
        // A single lyric or continuation mark anywhere hides the pitch names on all notes but the
        // hovered one.
        const bool anyLyric = std::any_of (lyricCells.begin(), lyricCells.end(),
                                           [] (const LyricCell& c) { return c.text.isNotEmpty() || c.continuation; });
        const bool dark = Virodad::isDarkAppearance();
        const auto base = trackColour.withMultipliedSaturation (0.87f);
        // Flags by note index spare a search of the selection for every note; indexes outside the
        // note list are ignored.
        std::vector<char> selectedMask (notes.size(), 0);
        for (const int i : selected)
            if (i >= 0 && i < (int) notes.size())
                selectedMask[(size_t) i] = 1;
        for (int i = 0; i < (int) notes.size(); ++i)
        {
            const auto& n = notes[(size_t) i];
            const int p = n.pitch;
            const int x = xForBeat (n.start);
            // Anything under 3 px, even a zero-length note, becomes exactly 2 px wide, and that
            // value selects the thin-bar path further down.
            int w = xForBeat (n.end) - x;
            if (w < 3)
                w = 2;
            // This integer rowH hides the outer fractional one: it is the height of this
            // particular row in whole pixels.
            const int top = rowTop (p), rowH = std::max (rowBottom (p) - top, 1);
            if (x + w < clip.getX() || x > clip.getRight() || top + rowH < clip.getY() || top > clip.getBottom())
                continue;
            const bool sel = selectedMask[(size_t) i] != 0, hovered = i == hoveredNote;
            const float v = (float) n.velocity / 127.0f;
            auto body = base;
            // Velocity spans 0.15 to 0.70: 64 gives about 0.43. With dimming off every note starts
            // at 0.70, and the lifts below take it to 0.85 or 0.80.
            float brightness = (prefs.dimNotesByVelocity ? v : 1.0f) * 0.55f + 0.15f;
            const int fit = tonicOrDominantAt (p, n.start);
            if (fit == 1)
                brightness += 0.15f;
            else if (fit == 2)
            {
                body = body.interpolatedWith (juce::Colour (0xff44cc88), 0.3f);
                brightness += 0.10f;
            }
            const auto fill = body.withBrightness (juce::jlimit (0.0f, 1.0f, brightness));
            // Selection wins over hover for the fill; a selected note under the pointer still gets
            // the light hover outline.
            auto c = sel ? pianoRollSelectionColour : (hovered ? fill.brighter (0.4f) : fill);
            // Only the start counts: with a loop from 4 to 8, a note from 3 to 5 is dimmed and one
            // from 7 to 9 is not. The tolerance keeps a start at 4 bright and dims one at 8.
            const bool dimmed = loopShown && (n.start < loopStart - 1e-9 || n.start >= loopEnd - 1e-9);
            if (dimmed)
                c = c.withMultipliedAlpha (0.35f);
            if (w == 2 && !n.muted && !dimmed)
            {
                // Two pixels leave no room for a body inside an outline, so a single bar in the
                // outline colour replaces both and skips marks and text. A translucent colour
                // falls through to the normal drawing.
                const auto bar = hovered ? juce::Colour (0xffd0d0d0) : c.darker (0.5f);
                if (bar.isOpaque())
                {
                    g.setColour (bar);
                    g.fillRect (x, top + 1, w, rowH - 2);
                    continue;
                }
            }
            const float a = dimmed ? 0.4f : (n.muted ? 0.6f : 1.0f);
            // Text and outline colours are taken before the next step fades a muted note's fill;
            // taken afterwards they would derive from the washed-out colour.
            const auto textColour = c.contrasting (0.8f).withAlpha (a * 0.75f);
            const auto mutedOutline = c.withMultipliedSaturation (0.5f).withAlpha (dimmed ? 0.45f : 0.85f);
            if (n.muted)
                c = c.withMultipliedSaturation (0.2f).withMultipliedAlpha (0.22f);
            const juce::Rectangle<int> r (x, top + 1, w, rowH - 2);
            g.setGradientFill (juce::ColourGradient::vertical (c, (float) (top + 1), c.withMultipliedBrightness (0.7f),
                                                               (float) (top + rowH - 1)));
            g.fillRect (r);
            g.setColour (hovered ? juce::Colour (0xffd0d0d0).withAlpha (dimmed ? 0.35f : 1.0f)
                                 : (n.muted ? mutedOutline : c.darker (0.5f)));
            g.drawRect (r, 1);
            const bool names = prefs.showNoteNames && rowH >= 14 && (!anyLyric || hovered);
            if (prefs.showVelocityLine && w > 4 && rowH > 5)
            {
                // The line is thinner when a name shares the row: 20 px gives 16 / 8 = 2 px with a
                // name and 16 / 3 = 5 px without.
                const int thickness = names ? juce::jlimit (1, 3, (rowH - 4) / 8) : juce::jlimit (1, 6, (rowH - 4) / 3);
                // The full inner width stands for velocity 127: a 44 px note at velocity 64 gets
                // round(40 * 0.504) = 20 px. Velocity 0 keeps one pixel.
                const int length = std::max ((int) std::round ((float) (w - 4) * v), 1);
                g.setColour ((dark ? juce::Colours::black : juce::Colours::white).withAlpha (0.8f * a));
                g.fillRect (x + 2, top + rowH - thickness - 3, length, thickness);
            }
            paintPhonemeMarks (g, i, x, w, top, rowH);
            if (names)
            {
                // With phonemes and a row of at least 22 px, the name area starts 6 px lower.
                const bool phonemes = hasPhonemes (i);
                g.setColour (textColour);
                g.setFont (smallUiFont().withHeight (juce::jlimit (8.0f, 13.0f, (float) rowH * 0.7f)));
                // The octave follows the "Display middle C as" preference.
                const auto area = phonemes && rowH >= 22 ? juce::Rectangle<int> (x + 2, top + 7, w - 4, rowH - 10)
                                                         : juce::Rectangle<int> (x + 2, top + 1, w - 4, rowH - 2);
                g.drawText (NoteNaming::noteName (p), area, juce::Justification::centredLeft, false);
            }
            paintPhonemeText (g, i, x, w, top, rowH);
        }
    }

    paintSungPitch (g);
    paintLyrics (g);

    // The loop range: what lies outside it is darkened, its ends marked.
    if (loopShown)
    {
        // Shade and markers go over the finished notes, so notes outside the loop are darkened on
        // top of their own dimming. An end at or past the right edge gets neither.
        const int x0 = xForBeat (loopStart), x1 = xForBeat (loopEnd);
        g.setColour (juce::Colours::black.withAlpha (0.35f));
        if (x0 > keyboardWidth)
            g.fillRect (keyboardWidth, 0, x0 - keyboardWidth, getHeight());
        if (x1 < width)
            g.fillRect (x1, 0, width - x1, getHeight());
        g.setColour (juce::Colours::white.withAlpha (0.22f));
        if (x0 > keyboardWidth)
            g.fillRect (x0, 0, 1, getHeight());
        if (x1 > keyboardWidth && x1 < width)
            g.fillRect (x1, 0, 1, getHeight());
    }

    if (dragMode == bandDrag && !bandRect.isEmpty())
    {
        g.setColour (juce::Colour (0x55d8d8d8));
        g.fillRect (bandRect);
        g.setColour (juce::Colour (0xffd8d8d8));
        g.drawRect (bandRect, 1.0f);
    }
    if (dragMode == knifeDrag)
    {
        g.setColour (juce::Colour (0x88ffffff));
        g.drawLine ({knifeFrom, knifeTo}, 1.5f);
        // Where the knife would cut each note it crosses.
        if (pixelsPerBeat() > 0.0)
        {
            // One entry per note, in note order: a beat inside the note, or a negative value where
            // the knife misses it.
            const auto cuts = computeKnifeCuts();
            g.setColour (juce::Colours::white);
            for (size_t i = 0; i < cuts.size() && i < notes.size(); ++i)
                if (cuts[i] >= 0.0)
                {
                    const auto& n = notes[i];
                    const int top = rowTop (n.pitch), h = std::max (rowBottom (n.pitch) - top, 1);
                    const float x = (float) (cuts[i] * pixelsPerBeat()) + (float) keyboardWidth;
                    g.drawLine (x, (float) top, x, (float) (top + h), 2.0f);
                }
        }
    }
    if (dragMode != bandDrag)
        paintStretchGrips (g, clip.getX(), clip.getRight());

    // 20: the playhead, under the keyboard strip.
    if (playheadShown >= 0.0 && playheadShown <= contentLength + 2.0)
    {
        // A negative position means no playhead; it may run up to two beats past the content
        // before it disappears.
        g.setColour (palette.playheadColour());
        g.fillRect (xForBeat (playheadShown), 0, 1, totalHeight);
    }

    // 21-22: the keyboard strip, kept at the visible left edge, with the chord-fit marks.
    const int kx = scrollX();
    // The strip moves with the scroll position in component coordinates, so it is painted last,
    // over whatever has scrolled beneath it, and skipped when the clip lies wholly to its right.
    if (clip.getX() < kx + keyboardWidth)
    {
        drawVerticalPianoKeyboard (
            g, {kx, 0, keyboardWidth - 2, totalHeight}, 0, 128,
            [this] (int note) {
                KeyHighlight h;
                // The range check comes before the array access; the previewed key lights up even
                // when it is not active.
                if (note == previewKey || (note >= 0 && note < 128 && activeKeys[(size_t) note]))
                    h.level = 1.0f;
                return h;
            },
            palette.accent.primary, true);
        // How a chord stamped on each key would fit the song's key.
        if (chordStampType != 0 && context.hasScale)
            for (int p = firstPitch; p <= lastPitch; ++p)
            {
                // The intervals are fetched anew for each key because they depend on the pitch and
                // the context, not on the stamp type alone.
                const auto fit =
                    Harmony::classifyChordFit (p, Harmony::stampIntervalsAt (chordStampType, p, context), context);
                if (fit == Harmony::ChordFit::None)
                    continue;
                const auto [top, h] = rowOf (p);
                g.setColour (fit == Harmony::ChordFit::InKey     ? palette.harmony.fitDiatonic
                             : fit == Harmony::ChordFit::Borrowed ? palette.harmony.fitBorrowed
                                                                  : palette.harmony.fitOutOfScale);
                g.fillRect (kx + 54, top, 4, std::max (h - 1, 1));
            }
    }
}
} // namespace Virodad
