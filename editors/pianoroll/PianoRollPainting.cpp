// Painting of PianoRollComponent, back to front: key rows, grid, clip bounds
// and loop band, ghost notes, notes with their velocity lines, the rubber
// band and knife line, the keyboard strip and the playhead. Only what lies in
// the clip region is drawn, so a small repaint stays cheap.
#include "editors/PianoRollComponent.h"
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

    // Outside the clip's material the roll is shaded.
    if (geometry.lengthBeats > 0.0)
    {
        const double shownLength = loops() ? geometry.loopLengthBeats : geometry.lengthBeats;
        const int from = xForBeat (geometry.offsetBeats), to = xForBeat (geometry.offsetBeats + shownLength);
        g.setColour (C::outsideClip);
        if (from > keyboardWidth)
            g.fillRect (keyboardWidth, 0, from - keyboardWidth, getHeight());
        if (to < width)
            g.fillRect (to, 0, width - to, getHeight());
    }
    if (loopShown && loopEnd > loopStart)
    {
        g.setColour (C::loopBand);
        g.fillRect (juce::Rectangle<int>::leftTopRightBottom (xForBeat (loopStart), 0, xForBeat (loopEnd), 3));
    }
    if (playbackBandShown && playbackBandEnd > playbackBandStart)
    {
        g.setColour (loopRegionTint());
        g.fillRect (juce::Rectangle<int>::leftTopRightBottom (xForBeat (playbackBandStart), 0, xForBeat (playbackBandEnd),
                                                              getHeight()));
    }

    // Ghost clips only while their option is on.
    for (const auto& ghost : ghostClips)
    {
        if (!ghostNotesShown)
            break;
        g.setColour (ghost.colour);
        for (const auto& n : ghost.notes)
        {
            auto shifted = n;
            shifted.start += ghost.offsetBeats;
            shifted.end += ghost.offsetBeats;
            const auto r = noteBounds (shifted);
            if (r.getHeight() > 0 && r.intersects (clip))
                g.fillRect (r);
        }
    }

    // Notes: track colour dimmed by velocity, selected ones framed, muted grey.
    const bool drawNames = rowHeight() >= 10.0;
    const auto nameFont = drawNames ? smallUiFont().withHeight (std::min ((float)rowHeight() - 2.0f, 11.0f)) : juce::Font();
    // The body colour by velocity, made once per paint for the velocities met.
    std::array<juce::Colour, 128> bodies{};
    std::array<bool, 128> bodyMade{};
    auto bodyForVelocity = [&] (int velocity)
    {
        const auto v = (size_t)juce::jlimit (0, 127, velocity);
        if (!bodyMade[v])
        {
            bodies[v] = trackColour.withMultipliedBrightness (0.45f + 0.55f * (float)v / 127.0f);
            bodyMade[v] = true;
        }
        return bodies[v];
    };
    std::vector<char> selectedMask (notes.size(), 0);
    for (const int i : selected)
        if (i >= 0 && i < (int)notes.size())
            selectedMask[(size_t)i] = 1;
    for (int i = 0; i < (int)notes.size(); ++i)
    {
        const auto& n = notes[(size_t)i];
        auto r = noteBounds (n);
        if (r.getHeight() <= 0)
            r.setHeight (1);
        if (!r.intersects (clip))
            continue;
        const bool sel = selectedMask[(size_t)i] != 0;
        auto body = n.muted ? C::mutedNote : bodyForVelocity (n.velocity);
        if (i == hoveredNote)
            body = body.brighter (0.25f);
        if (r.getWidth() < 5 || r.getHeight() < 4)
        {
            // Too small for a frame: the fill alone says what the note is.
            g.setColour (sel ? pianoRollSelectionColour : body);
            g.fillRect (r);
            continue;
        }
        g.setColour (body);
        g.fillRect (r);
        g.setColour (sel ? pianoRollSelectionColour : C::noteOutline);
        g.drawRect (r, sel ? 2 : 1);
        if (r.getWidth() > 6 && r.getHeight() >= 4)
        {
            // Velocity line: its length is the note's velocity; black in the
            // dark appearance, white in the light one.
            g.setColour (Virodad::isDarkAppearance() ? C::velocityLineDark : C::velocityLine);
            const int len = (int)((r.getWidth() - 4) * n.velocity / 127.0f);
            g.fillRect (r.getX() + 2, r.getBottom() - 2, std::max (len, 1), 1);
        }
        if (drawNames && r.getWidth() > 24)
        {
            g.setColour (body.contrasting (0.8f));
            g.setFont (nameFont);
            // The octave follows the "Display middle C as" preference.
            g.drawText (NoteNaming::noteName (n.noteNumber), r.reduced (3, 0).withTrimmedTop (1),
                        juce::Justification::centredLeft, false);
        }
    }

    paintPhonemeMarks (g);
    paintSungPitch (g);
    paintLyrics (g);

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
    }

    if (playheadShown >= 0.0 && playheadShown <= contentLength + 2.0)
    {
        g.setColour (C::playhead);
        g.fillRect (xForBeat (playheadShown), 0, 1, getHeight());
    }
}
} // namespace Virodad
