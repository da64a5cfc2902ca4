// Painting of PianoRollComponent, back to front: key rows, grid, the empty
// area past the content and the preview's loop band, ghost notes, notes, the
// loop range, the rubber band and knife, the keyboard strip with the chord
// fit marks, and the playhead. Only what lies in the clip region is drawn, so
// a small repaint stays cheap.
#include "editors/PianoRollComponent.h"
#include "editors/pianoroll/harmony/ChordStamps.h"
#include "widgets/NoteNaming.h"
#include "theme/AppearanceChoices.h"
#include "theme/SharedColours.h"
#include "theme/ThemePalette.h"
#include "theme/Typefaces.h"
#include "widgets/RulerPainters.h"

#include <algorithm>
#include <array>
#include <cmath>

namespace Virodad
{
namespace
{
bool isBlackKey (int pitch) noexcept
{
    const int pc = pitch % 12;
    return pc == 1 || pc == 3 || pc == 6 || pc == 8 || pc == 10;
}
} // namespace

void PianoRollComponent::paint (juce::Graphics& g)
{
    namespace C = PianoRollColours;
    if (segmentsKeyRoot != keyRoot)
        rebuildHarmonySegments();
    const auto clip = g.getClipBounds();
    const int width = getWidth();
    const auto chordRowColour = ThemePalette::instance().harmony.fitDiatonic.withAlpha (0.16f);
    // Each segment's light per pitch class, worked out once per paint: 3 root, 2 chord tone, 1 scale tone.
    struct SegmentLight
    {
        int from, to;
        std::array<int, 12> lightOf;
    };
    std::vector<SegmentLight> guideLights;
    guideLights.reserve (guideSegments.size());
    {
        const auto mode = (Harmony::GuideMode)guideMode;
        for (const auto& segment : guideSegments)
        {
            SegmentLight light{xForBeat (segment.start), xForBeat (segment.end), {}};
            const bool chromatic = segment.context.scalePitchClasses.size() >= 12;
            for (int pc = 0; pc < 12; ++pc)
            {
                const auto l = Harmony::guideRowHighlight (pc, segment.context, mode);
                if (Harmony::isKeyRootPitch (pc, segment.context) && mode != Harmony::GuideMode::Chords)
                    light.lightOf[(size_t)pc] = 3;
                else
                    light.lightOf[(size_t)pc] = (l == 1 && chromatic) ? 0 : l;
            }
            guideLights.push_back (light);
        }
    }
    // Every row fills its own opaque base below, so the background shows
    // only where no row lies: no pixel of the grid is filled twice.
    const int rowsTop = rowTop (127), rowsBottom = rowBottom (0);
    g.setColour (C::background);
    g.fillRect (clip.withRight (std::min (clip.getRight(), keyboardWidth)));
    if (clip.getY() < rowsTop)
        g.fillRect (clip.withBottom (rowsTop));
    if (clip.getBottom() > rowsBottom)
        g.fillRect (clip.withTop (rowsBottom));

    // Rows: in-key rows lighter, black-key rows darker, the key's root marked.
    // A light lies on its row's opaque base, so it is filled as the opaque
    // colour it blends to there: the same picture without blending each pixel.
    const std::array<juce::Colour, 2> bases{C::background, C::blackKeyRow};
    std::array<std::array<juce::Colour, 4>, 2> lit{};
    for (size_t b = 0; b < bases.size(); ++b)
        lit[b] = {bases[b], bases[b].overlaidWith (C::inKeyRow), bases[b].overlaidWith (chordRowColour),
                  bases[b].overlaidWith (C::rootRow)};
    const int firstPitch = juce::jlimit (0, 127, pitchForY (clip.getBottom()));
    const int lastPitch = juce::jlimit (0, 127, pitchForY (clip.getY()));
    const bool lines = rowHeight() >= 4.0;
    for (int p = firstPitch; p <= lastPitch; ++p)
    {
        const int top = rowTop (p), h = std::max (rowBottom (p) - top, 1);
        const auto& shade = lit[isBlackKey (p) ? 1 : 0];
        int rowLight = 0;
        if (guideSegments.empty() && projectScaleType != 12) // a chromatic key lights every row: none
        {
            const bool root = ((p - keyRoot) % 12 + 12) % 12 == 0;
            if (root || isInKey (p))
                rowLight = root ? 3 : 1;
        }
        g.setColour (shade[(size_t)rowLight]);
        g.fillRect (keyboardWidth, top, width - keyboardWidth, h);
        // The guide: each stretch of constant harmony lights its scale or chord
        // rows; neighbours with the same light join into one rectangle.
        int runFrom = 0, runTo = 0, runLight = 0;
        auto flush = [&] {
            if (runLight != 0 && runTo > runFrom)
            {
                g.setColour (shade[(size_t)runLight]);
                g.fillRect (runFrom, top, runTo - runFrom, h);
            }
        };
        for (size_t i = 0; i < guideSegments.size(); ++i)
        {
            const int from = std::max (guideLights[i].from, std::max (keyboardWidth, clip.getX()));
            const int to = std::min (guideLights[i].to, clip.getRight());
            if (to <= from)
                continue;
            const int light = guideLights[i].lightOf[(size_t)(p % 12)];
            if (light != runLight || from > runTo)
            {
                flush();
                runFrom = from;
                runLight = light;
            }
            runTo = to;
        }
        flush();
        if (lines)
        {
            g.setColour (p % 12 == 0 ? C::octaveLine : C::rowLine);
            g.fillRect (keyboardWidth, rowBottom (p) - 1, width - keyboardWidth, 1);
        }
    }

    // Grid: step lines, beat lines and bar lines, placed by the project's meter on the timeline.
    const double step = gridStepBeats();
    const double phase = barPhaseOffset();
    const double origin = displayedLoopOrigin();
    const double firstBeat = std::max (beatForX (clip.getX()), 0.0);
    const double lastBeat = std::min (beatForX (clip.getRight()), contentLength);
    if (step > 0.0 && step * pixelsPerBeat() >= 4.0)
    {
        const double q = std::fmod (phase, step);
        for (double b = std::floor ((firstBeat - q) / step) * step + q; b <= lastBeat; b += step)
        {
            if (b < 0.0)
                continue;
            const auto bar = barAtTimelineBeat (b + origin);
            const double fromBar = b + origin - meters.barToBeat (bar);
            const double toNext = meters.barToBeat (bar + 1) - (b + origin);
            // Beats count in the meter's own note value, as the ruler ticks them.
            const double inBeats = fromBar * meters.meterAtBar (bar).denominator / 4.0;
            const bool onBar = std::abs (fromBar) < 1e-6 || toNext < 1e-6;
            const bool onBeat = std::abs (inBeats - std::round (inBeats)) < 1e-6;
            g.setColour (onBar ? C::barLine : (onBeat ? C::beatLine : C::gridLine));
            g.fillRect (xForBeat (b), clip.getY(), 1, clip.getHeight());
        }
    }
    g.setColour (C::barLine);
    const std::int64_t firstBar = barAtTimelineBeat (firstBeat + origin - 1e-6);
    for (auto bar = firstBar; bar < firstBar + 100000 && bar < 2147483647; ++bar)
    {
        const double b = meters.barToBeat ((std::int32_t) bar) - origin;
        if (b > lastBeat)
            break;
        if (b >= 0.0)
            g.fillRect (xForBeat (b), clip.getY(), 1, clip.getHeight());
    }

    // Beyond the content the roll is the empty area's colour.
    const auto& palette = ThemePalette::instance();
    const int contentRight = (int) (pixelsPerBeat() * contentLength) + keyboardWidth;
    if (contentRight < width)
    {
        g.setColour (palette.app.tracks.editorEmptyAreaBg);
        g.fillRect (contentRight, 0, width - contentRight, getHeight());
    }
    if (playbackBandShown && playbackBandEnd > playbackBandStart)
    {
        g.setColour (loopRegionTint());
        g.fillRect (juce::Rectangle<int>::leftTopRightBottom (xForBeat (playbackBandStart), 0, xForBeat (playbackBandEnd),
                                                              getHeight()));
    }

    // Ghost clips only while their option is on: one faint grey for all of them.
    if (ghostNotesShown && !ghostClips.empty())
    {
        const auto ghostFill = juce::Colour (0xffc8c8c8).withAlpha (0.12f);
        const auto ghostOutline = ghostFill.darker (0.2f);
        for (const auto& ghost : ghostClips)
            for (const auto& n : ghost.notes)
            {
                const int x1 = xForBeat (n.start + ghost.offsetBeats + (n.end - n.start));
                if (x1 <= keyboardWidth)
                    continue;
                const int x0 = std::max (xForBeat (n.start + ghost.offsetBeats), keyboardWidth);
                const int top = rowTop (n.noteNumber), h = std::max (rowBottom (n.noteNumber) - top, 1);
                const juce::Rectangle<int> r (x0, top + 1, std::max (x1 - x0, 2), h - 2);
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
        const bool anyLyric = std::any_of (lyricCells.begin(), lyricCells.end(),
                                           [] (const LyricCell& c) { return c.text.isNotEmpty() || c.continuation; });
        const bool dark = Virodad::isDarkAppearance();
        const auto base = trackColour.withMultipliedSaturation (0.87f);
        std::vector<char> selectedMask (notes.size(), 0);
        for (const int i : selected)
            if (i >= 0 && i < (int) notes.size())
                selectedMask[(size_t) i] = 1;
        for (int i = 0; i < (int) notes.size(); ++i)
        {
            const auto& n = notes[(size_t) i];
            const int p = n.noteNumber;
            const int x = xForBeat (n.start);
            int w = xForBeat (n.end) - x;
            if (w < 3)
                w = 2;
            const int top = rowTop (p), rowH = std::max (rowBottom (p) - top, 1);
            if (x + w < clip.getX() || x > clip.getRight() || top + rowH < clip.getY() || top > clip.getBottom())
                continue;
            const bool sel = selectedMask[(size_t) i] != 0, hovered = i == hoveredNote;
            const float v = (float) n.velocity / 127.0f;
            auto body = base;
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
            auto c = sel ? pianoRollSelectionColour : (hovered ? fill.brighter (0.4f) : fill);
            const bool dimmed = loopShown && (n.start < loopStart - 1e-9 || n.start >= loopEnd - 1e-9);
            if (dimmed)
                c = c.withMultipliedAlpha (0.35f);
            if (w == 2 && !n.muted && !dimmed)
            {
                const auto bar = hovered ? juce::Colour (0xffd0d0d0) : c.darker (0.5f);
                if (bar.isOpaque())
                {
                    g.setColour (bar);
                    g.fillRect (x, top + 1, w, rowH - 2);
                    continue;
                }
            }
            const float a = dimmed ? 0.4f : (n.muted ? 0.6f : 1.0f);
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
                const int thickness = names ? juce::jlimit (1, 3, (rowH - 4) / 8) : juce::jlimit (1, 6, (rowH - 4) / 3);
                const int length = std::max ((int) std::round ((float) (w - 4) * v), 1);
                g.setColour ((dark ? juce::Colours::black : juce::Colours::white).withAlpha (0.8f * a));
                g.fillRect (x + 2, top + rowH - thickness - 3, length, thickness);
            }
            if (names)
            {
                const bool phonemes = i < (int) phonemeCells.size() && phonemeCells[(size_t) i].text.isNotEmpty();
                g.setColour (textColour);
                g.setFont (smallUiFont().withHeight (juce::jlimit (8.0f, 13.0f, (float) rowH * 0.7f)));
                // The octave follows the "Display middle C as" preference.
                const auto area = phonemes && rowH >= 22 ? juce::Rectangle<int> (x + 2, top + 7, w - 4, rowH - 10)
                                                         : juce::Rectangle<int> (x + 2, top + 1, w - 4, rowH - 2);
                g.drawText (NoteNaming::noteName (p), area, juce::Justification::centredLeft, false);
            }
        }
    }

    paintPhonemeMarks (g);
    paintSungPitch (g);
    paintLyrics (g);

    // The loop range: what lies outside it is darkened, its ends marked.
    if (loopShown)
    {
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
        g.setColour (C::band);
        g.fillRect (bandRect);
        g.setColour (C::bandOutline);
        g.drawRect (bandRect, 1.0f);
    }
    if (dragMode == knifeDrag)
    {
        g.setColour (C::knife);
        g.drawLine ({knifeFrom, knifeTo}, 1.5f);
        // Where the knife would cut each note it crosses.
        if (pixelsPerBeat() > 0.0)
        {
            const auto cuts = computeKnifeCuts();
            g.setColour (juce::Colours::white);
            for (size_t i = 0; i < cuts.size() && i < notes.size(); ++i)
                if (cuts[i] >= 0.0)
                {
                    const auto& n = notes[i];
                    const int top = rowTop (n.noteNumber), h = std::max (rowBottom (n.noteNumber) - top, 1);
                    const float x = (float) (cuts[i] * pixelsPerBeat()) + (float) keyboardWidth;
                    g.drawLine (x, (float) top, x, (float) (top + h), 2.0f);
                }
        }
    }
    if (dragMode != bandDrag)
        paintStretchGrips (g, clip.getX(), clip.getRight());

    // Keyboard strip, kept at the visible left edge.
    const int kx = scrollX();
    if (clip.getX() < kx + keyboardWidth)
    {
        g.setColour (C::whiteKey);
        g.fillRect (kx, clip.getY(), keyboardWidth - 2, clip.getHeight());
        for (int p = firstPitch; p <= lastPitch; ++p)
        {
            const int top = rowTop (p), h = std::max (rowBottom (p) - top, 1);
            if (isBlackKey (p))
            {
                g.setColour (activeKeys[(size_t)p] ? C::litKey : C::blackKey);
                g.fillRect (kx, top, blackKeyWidth, h);
            }
            else
            {
                if (activeKeys[(size_t)p])
                {
                    g.setColour (C::litKey);
                    g.fillRect (kx, top, keyboardWidth - 2, h);
                }
                if (p % 12 == 4 || p % 12 == 11)
                {
                    g.setColour (C::keyOutline);
                    g.fillRect (kx, top, keyboardWidth - 2, 1);
                }
            }
            if (p % 12 == 0 && h >= 6)
            {
                g.setColour (C::keyLabel);
                g.setFont (smallUiFont().withHeight (std::min ((float)h + 2.0f, 11.0f)));
                g.drawText (NoteNaming::noteName (p), kx + blackKeyWidth, top - 2, keyboardWidth - blackKeyWidth - 4,
                            h + 3, juce::Justification::centredRight, false);
            }
        }
        g.setColour (C::keyOutline);
        g.fillRect (kx + keyboardWidth - 2, clip.getY(), 2, clip.getHeight());
        // How a chord stamped on each key would fit the song's key.
        if (chordKind != 0 && context.hasScale)
            for (int p = firstPitch; p <= lastPitch; ++p)
            {
                const auto fit = Harmony::classifyChordFit (p, Harmony::stampIntervalsAt (chordKind, p, context), context);
                if (fit == Harmony::ChordFit::None)
                    continue;
                const int top = rowTop (p), h = std::max (rowBottom (p) - top, 1);
                g.setColour (fit == Harmony::ChordFit::InKey     ? palette.harmony.fitDiatonic
                             : fit == Harmony::ChordFit::Borrowed ? palette.harmony.fitBorrowed
                                                                  : palette.harmony.fitOutOfScale);
                g.fillRect (kx + 54, top, 4, std::max (h - 1, 1));
            }
    }

    if (playheadShown >= 0.0 && playheadShown <= contentLength + 2.0)
    {
        g.setColour (palette.playheadColour());
        g.fillRect (xForBeat (playheadShown), 0, 1, getHeight());
    }
}
} // namespace Virodad
