/*
 * Draws a clip's pitch lane and finds the notes under a point or inside a rectangle.
 * PitchLaneGeometry maps contour frames to x, pitches to y and notes to boxes, and painting and
 * hit testing both go through it, so they share one scale. paintPitchLane() recovers the visible
 * pitch range from that geometry and then paints from back to front, from the key rows up to the
 * gutter and the status messages. Notes, selection, contour and audio are read through pointers,
 * and a null one leaves its part of the picture out.
 */
#include "editors/sample/SamplePitchLane.h"

#include "engine/pitch/PitchContourAnalyzer.h"
#include "theme/ThemePalette.h"

#include <algorithm>
#include <cmath>

namespace Virodad
{
namespace
{
constexpr float gutterWidth = 34.0f;

bool isBlackKey (int midi)
{
    // The second modulo keeps negative pitches in 0..11: -1 % 12 is -1 in C++, and becomes 11.
    const int pc = ((midi % 12) + 12) % 12;
    return pc == 1 || pc == 3 || pc == 6 || pc == 8 || pc == 10;
}

// The waveform colour turned to the secondary accent's hue, or away from its
// own when the two are too alike to tell apart.
juce::Colour editColour (juce::Colour wave, juce::Colour accent)
{
    // Hue is a circle from 0 to 1, so the shorter way round counts: 0.95 and 0.05 are 0.1 apart,
    // not 0.9.
    float d = std::abs (wave.getHue() - accent.getHue());
    d = std::min (d, 1.0f - d);
    auto c = d < 0.08f ? wave.withRotatedHue (0.18f) : wave.withHue (accent.getHue());
    // A greyish waveform would hide the change of hue, so a weak saturation is raised.
    return c.getSaturation() < 0.5f ? c.withSaturation (0.7f) : c;
}

// The ids must be in ascending order, as notesIn() returns them, or the binary search misses some.
// A null list means nothing is selected.
bool contains (const std::vector<int>* ids, int id)
{
    return ids != nullptr && std::binary_search (ids->begin(), ids->end(), id);
}

void paintRows (juce::Graphics& g, const PitchLaneGeometry& geo, double top, double bottom, float left, float right)
{
    // Row n spans the pitches n to n + 1, and rows cut by an edge are included: a view from 47.3
    // to 60.5 paints rows 47 to 60.
    for (int n = (int)std::floor (bottom); n <= (int)std::ceil (top) - 1; ++n)
    {
        const float y0 = geo.yOf (n + 1), y1 = geo.yOf (n);
        g.setColour (juce::Colour (isBlackKey (n) ? 0xff0c0c0c : 0xff121212));
        g.fillRect (juce::Rectangle<float>::leftTopRightBottom (left, y0, right, y1));
        // The line at the lower edge of each C row is brighter, which marks the octaves.
        g.setColour (juce::Colour (n % 12 == 0 ? 0xff2e2e2e : 0xff1b1b1b));
        g.fillRect (left, std::round (y1) - 1.0f, right - left, 1.0f);
    }
}

// Channel 0 faintly behind the notes, so onsets can be seen.
void paintFaintWave (juce::Graphics& g, const PitchLanePicture& in, const std::function<double (float)>& xToSeconds)
{
    if (in.audio == nullptr || in.audio->getNumSamples() == 0)
        return;
    const float* data = in.audio->getReadPointer (0);
    const int n = in.audio->getNumSamples();
    const float mid = in.height * 0.5f, amp = in.height * 0.45f;
    juce::Path p;
    for (int x = 0; x < in.width; ++x)
    {
        // The samples under one pixel column. Both ends are clamped to the audio, so a column
        // before its start or after its end comes out empty and is skipped.
        const int a = juce::jlimit (0, n, (int)std::floor (xToSeconds ((float)x) * in.sampleRate));
        const int b = juce::jlimit (a, n, (int)std::ceil (xToSeconds ((float)x + 1.0f) * in.sampleRate));
        if (b <= a)
            continue;
        // Bounds the work per column when zoomed out: 6400 samples are read in steps of 100, and a
        // column never takes more than 127 reads. Peaks between the steps may be missed, which is
        // acceptable for a faint backdrop.
        const int step = std::max (1, (b - a) / 64);
        float lo = data[a], hi = data[a];
        for (int i = a; i < b; i += step)
        {
            lo = std::min (lo, data[i]);
            hi = std::max (hi, data[i]);
        }
        p.startNewSubPath ((float)x + 0.5f, mid - juce::jlimit (-1.0f, 1.0f, hi) * amp);
        // The extra half pixel gives a silent column, where both ends meet, a stroke with some
        // length.
        p.lineTo ((float)x + 0.5f, mid - juce::jlimit (-1.0f, 1.0f, lo) * amp + 0.5f);
    }
    g.setColour (in.waveColour.withAlpha (0.1f));
    g.strokePath (p, juce::PathStrokeType (1.0f));
}

// The detected line and, over corrected notes, the line the render moves it to.
void paintContour (juce::Graphics& g, const PitchLaneGeometry& geo, const PitchLanePicture& in)
{
    const auto& palette = ThemePalette::instance();
    const auto* contour = geo.getContour();
    if (contour == nullptr || contour->frames.empty())
        return;
    const int count = (int)contour->frames.size();
    // The index of the note that owns each frame, or -1 between notes. Frame ranges are clamped to
    // the contour, and where notes overlap the later one wins.
    std::vector<int> noteOf ((size_t)count, -1);
    if (in.notes != nullptr)
        for (size_t i = 0; i < in.notes->size(); ++i)
            for (int f = std::max (0, (*in.notes)[i].firstFrame); f < std::min (count, (*in.notes)[i].endFrame); ++f)
                noteOf[(size_t)f] = (int)i;
    // The curve is indexed by frame, so it is used only when it has exactly one value for each
    // frame; stale edits show no correction at all.
    const bool corrections = in.retuneCurve != nullptr && (int)in.retuneCurve->size() == count && !in.stale;
    juce::Path detected, corrected;
    bool detectedOpen = false, correctedOpen = false;
    for (int f = 0; f < count; ++f)
    {
        const float x = geo.frameX (f);
        // Frames well outside the view are skipped and end the current line, so that coming back
        // into view starts a new one. The margin of 4 pixels lets the line run out over the edge.
        if (x < -4.0f || x > (float)in.width + 4.0f)
        {
            detectedOpen = correctedOpen = false;
            continue;
        }
        const float hz = contour->frames[(size_t)f].f0Hz;
        // A frame without a pitch breaks both lines, so no stroke bridges the gap between two sung
        // parts.
        if (hz <= 0.0f)
        {
            detectedOpen = correctedOpen = false;
            continue;
        }
        const int note = noteOf[(size_t)f];
        // Hertz to MIDI pitch, with 440 Hz at 69: 220 Hz gives 57, and an octave shift of 1 lifts
        // that to 69.
        const double midi = 12.0 * std::log2 (hz / 440.0) + 69.0 + (note >= 0 ? 12.0 * (*in.notes)[(size_t)note].octaveShift : 0.0);
        const float y = geo.yOf (midi);
        detectedOpen ? detected.lineTo (x, y) : detected.startNewSubPath (x, y);
        detectedOpen = true;
        if (corrections && note >= 0 && (*in.notes)[(size_t)note].corrected)
        {
            // The curve is in cents on top of the shifted pitch, so 50 draws the line half a
            // semitone higher.
            const float yc = geo.yOf (midi + (*in.retuneCurve)[(size_t)f] / 100.0);
            correctedOpen ? corrected.lineTo (x, yc) : corrected.startNewSubPath (x, yc);
            correctedOpen = true;
        }
        else
            correctedOpen = false;
    }
    g.setColour (juce::Colours::white.withAlpha (in.stale ? 0.25f : 0.45f));
    g.strokePath (detected, juce::PathStrokeType (1.2f));
    if (!corrected.isEmpty())
    {
        g.setColour (palette.accent.primary.withAlpha (0.95f));
        g.strokePath (corrected, juce::PathStrokeType (1.6f));
    }
}

void paintNoteLabels (juce::Graphics& g, const PitchLaneGeometry& geo, const PitchLanePicture& in);

void paintNotes (juce::Graphics& g, const PitchLaneGeometry& geo, const PitchLanePicture& in)
{
    const auto& palette = ThemePalette::instance();
    if (in.notes == nullptr)
        return;
    const auto edit = editColour (in.waveColour, palette.accent.secondary);
    for (size_t i = 0; i < in.notes->size(); ++i)
    {
        const auto& note = (*in.notes)[i];
        const auto box = geo.noteBox (*in.notes, i);
        if (box.getRight() < 0.0f || box.getX() > (float)in.width)
            continue;
        const bool selected = contains (in.selected, note.id);
        // A note moved by more than a cent keeps a dashed mark at the pitch it was detected at.
        if (std::abs (note.shownMidi - note.detectedMidi) > 0.01 && !in.stale)
        {
            juce::Path dash;
            const float y = geo.yOf (note.detectedMidi);
            dash.startNewSubPath (box.getX() + 2.0f, y);
            dash.lineTo (box.getRight() - 2.0f, y);
            const float lengths[] = {3.0f, 2.5f};
            juce::PathStrokeType (1.0f).createDashedStroke (dash, dash, lengths, 2);
            g.setColour (juce::Colours::white.withAlpha (0.55f));
            // createDashedStroke() yields the outline of the dashes, so the path is filled and not
            // stroked.
            g.fillPath (dash);
        }
        auto fill = note.corrected ? edit : in.waveColour;
        if (selected)
            fill = fill.brighter (0.2f);
        // The opacity adds up from the note's state: a corrected and selected note reaches 0.45 +
        // 0.15 + 0.2 = 0.8. Hovering counts only while the note is not selected.
        float alpha = (in.stale ? 0.2f : 0.45f) + (note.corrected ? 0.15f : 0.0f);
        alpha += selected ? 0.2f : ((int)i == in.hovered ? 0.12f : 0.0f);
        g.setColour (fill.withAlpha (std::min (1.0f, alpha)));
        g.fillRoundedRectangle (box, 3.0f);
        if (selected)
        {
            g.setColour (juce::Colours::white.withAlpha (0.9f));
            g.drawRoundedRectangle (box, 3.0f, 1.4f);
        }
        else
        {
            g.setColour (fill.brighter (0.4f).withAlpha (in.stale ? 0.3f : 0.8f));
            g.drawRoundedRectangle (box, 3.0f, 1.0f);
        }
    }
}

// Labels and the drag badge last, so no line runs over their text.
void paintNoteLabels (juce::Graphics& g, const PitchLaneGeometry& geo, const PitchLanePicture& in)
{
    const auto& palette = ThemePalette::instance();
    if (in.notes == nullptr)
        return;
    for (size_t i = 0; i < in.notes->size(); ++i)
    {
        const auto& note = (*in.notes)[i];
        const auto box = geo.noteBox (*in.notes, i);
        if (box.getRight() < 0.0f || box.getX() > (float)in.width)
            continue;
        // Narrower boxes have no room for a name.
        if (box.getWidth() > 34.0f)
        {
            g.setColour (juce::Colours::white.withAlpha (0.85f));
            g.setFont (9.5f);
            g.drawText (pitchLaneNoteName ((int)std::lround (note.shownMidi)) + (note.edited ? " *" : ""),
                        box.reduced (4.0f, 0.0f), juce::Justification::centredLeft, true);
        }
        if (note.id == in.draggedNote)
        {
            // Cents to semitones: 150 reads "+1.50 st". A negative number brings its own sign, so
            // only the plus is added.
            const double st = in.dragCents / 100.0;
            const auto text = pitchLaneNoteName ((int)std::lround (note.shownMidi)) + "  " + (st >= 0.0 ? "+" : "") +
                              juce::String (st, 2) + " st";
            const juce::Font font (10.5f);
            // The badge is 17 high and starts 22 above the box, which leaves a gap of 5 pixels. It
            // is shown for narrow notes too.
            const auto badge = juce::Rectangle<float> (box.getX(), box.getY() - 22.0f,
                                                       (float)font.getStringWidth (text) + 24.0f, 17.0f);
            g.setColour (juce::Colour (0xf0111111));
            g.fillRoundedRectangle (badge, 3.0f);
            g.setColour (palette.accent.primary);
            g.drawRoundedRectangle (badge, 3.0f, 1.0f);
            g.setFont (font);
            g.drawText (text, badge.withTrimmedLeft (6.0f), juce::Justification::centredLeft, false);
        }
    }
}

// Key names at the left: C always, other white keys only where rows are tall enough.
void paintGutter (juce::Graphics& g, const PitchLaneGeometry& geo, double top, double bottom, int height)
{
    g.setColour (juce::Colour (0xf01a1a1a));
    g.fillRect (0.0f, 0.0f, gutterWidth, (float)height);
    g.setColour (juce::Colour (0xff2a2a2a));
    g.fillRect (gutterWidth - 1.0f, 0.0f, 1.0f, (float)height);
    g.setFont (8.5f);
    const bool tall = geo.pixelsPerSemitone() >= 7.0;
    // The same row range as in paintRows(), so each name sits in its own row.
    for (int n = (int)std::floor (bottom); n <= (int)std::ceil (top) - 1; ++n)
    {
        if (isBlackKey (n) || (!tall && n % 12 != 0))
            continue;
        const float y0 = geo.yOf (n + 1), y1 = geo.yOf (n);
        g.setColour (juce::Colour (n % 12 == 0 ? 0xff5588bb : 0xff555555));
        g.drawText (pitchLaneNoteName (n), juce::Rectangle<float>::leftTopRightBottom (2.0f, y0, 30.0f, y1),
                    juce::Justification::centredRight, false);
    }
}

void paintStatus (juce::Graphics& g, const PitchLaneGeometry& geo, const PitchLanePicture& in)
{
    const auto& palette = ThemePalette::instance();
    const float cx = in.width * 0.5f, cy = in.height * 0.5f;
    // Progress from 0 up to but not including 1 means that an analysis is running; a negative
    // value or 1 shows no bar.
    if (in.progress >= 0.0f && in.progress < 1.0f)
    {
        g.setColour (palette.accent.primary);
        g.setFont (13.0f);
        g.drawText ("Analyzing pitch... " + juce::String (juce::roundToInt (in.progress * 100.0f)) + "%",
                    juce::Rectangle<float> (240.0f, 20.0f).withCentre ({cx, cy}), juce::Justification::centred, false);
        const auto track = juce::Rectangle<float> (cx - 120.0f, cy + 14.0f, 240.0f, 6.0f);
        g.setColour (juce::Colours::white.withAlpha (0.12f));
        g.fillRoundedRectangle (track, 3.0f);
        if (in.progress > 0.0f)
        {
            g.setColour (palette.accent.primary);
            // The bar is at least 6 pixels wide, twice its corner radius: 1% would be only 2.4
            // pixels.
            g.fillRoundedRectangle (track.withWidth (std::max (in.progress * 240.0f, 6.0f)), 3.0f);
        }
    }
    const bool analysing = in.progress >= 0.0f && in.progress < 1.0f;
    const auto* contour = geo.getContour();
    const bool hasContour = contour != nullptr && !contour->frames.empty();
    // The hint appears only when there is neither a contour nor an analysis on its way.
    if (!analysing && !hasContour)
    {
        g.setColour (juce::Colours::white.withAlpha (0.5f));
        g.setFont (12.0f);
        g.drawText ("Press Analyze in the PITCH panel to detect the clip's pitch.",
                    juce::Rectangle<float> (440.0f, 20.0f).withCentre ({cx, cy}), juce::Justification::centred, false);
    }
    const auto banner = [&] (float top, const juce::String& text)
    {
        const float x = 42.0f; // from the gutter's left, which is the view's left
        // At least 280 wide, so in a narrow view the banner runs past the right edge instead of
        // shrinking further.
        const auto box = juce::Rectangle<float> (x, top, std::max ((float)in.width - x - 12.0f, 280.0f), 24.0f);
        const juce::Colour warn (0xffffaa00);
        g.setColour (juce::Colour (0xee1a1408));
        g.fillRoundedRectangle (box, 4.0f);
        g.setColour (warn);
        g.drawRoundedRectangle (box, 4.0f, 1.0f);
        g.setFont (11.5f);
        g.drawText (text, box.reduced (8.0f, 0.0f), juce::Justification::centredLeft, true);
    };
    // Both banners can be up together: the first ends at 8 + 24 = 32, and the second then moves
    // down from 8 to 38.
    if (in.stale)
        banner (8.0f, "Pitch edits no longer match the audio (the clip was edited). Right-click > Re-detect notes, or "
                      "Reset changes - the correction is not applied.");
    // One pass over the frames, as the contour line itself takes.
    if (!analysing && hasContour && !summarizePitchContour (*contour).looksPitched)
        banner (in.stale ? 38.0f : 8.0f,
                "Low tracking confidence: this does not sound like a solo voice or instrument. The pitch editor is "
                "monophonic - corrections on mixed/polyphonic audio may misbehave.");
}
} // namespace

// Middle C, 60, is "C4" here, since 60 / 12 - 1 is 4; 69 is "A4".
juce::String pitchLaneNoteName (int midi)
{
    static const char* names[] = {"C", "C#", "D", "D#", "E", "F", "F#", "G", "G#", "A", "A#", "B"};
    return juce::String (names[((midi % 12) + 12) % 12]) + juce::String (midi / 12 - 1);
}

// Keeps only the pointer to the contour, which must therefore outlive this object. It may be null.
PitchLaneGeometry::PitchLaneGeometry (const PitchContour* c, std::function<float (double)> secondsToX, int h,
                                      double topMidi, double bottomMidi)
    : contour (c), toX (std::move (secondsToX)), height (h), top (topMidi), bottom (bottomMidi)
{
}

float PitchLaneGeometry::frameX (int frame) const
{
    if (contour == nullptr || !(contour->sampleRate > 0.0))
        return 0.0f;
    // A frame is placed at the middle of its analysis window, not at its start: with a hop of 512,
    // a window of 2048 and 48000 Hz, frame 10 lies at (5120 + 1024) / 48000 = 0.128 s.
    return toX (((double)contour->hopSize * frame + contour->windowSize * 0.5) / contour->sampleRate);
}

float PitchLaneGeometry::yOf (double midi) const noexcept
{
    // Higher pitches have a smaller y: with 72 at the top, 48 at the bottom and a height of 240,
    // pitch 60 lies at 120. The range counts as at least one semitone, which rules out a division
    // by zero.
    return (float)((top - midi) / std::max (top - bottom, 1.0) * height);
}

double PitchLaneGeometry::pixelsPerSemitone() const noexcept
{
    return height / std::max (top - bottom, 1.0);
}

// The box runs from the first frame to the last one inside the note, since endFrame is exclusive.
// The notes must be in order of their start for the cut against the next one to work.
juce::Rectangle<float> PitchLaneGeometry::noteBox (const std::vector<PitchLaneNote>& notes, size_t i) const
{
    const auto& n = notes[i];
    const float x0 = frameX (n.firstFrame), x1 = frameX (std::max (n.endFrame - 1, n.firstFrame));
    float right = std::max (x1, x0 + minimumNoteWidth);
    if (i + 1 < notes.size())
    {
        // Never over the next note's start, and never under a pixel wide.
        const float next = frameX (notes[i + 1].firstFrame);
        // With this note at x 100 and the next at 103, the box ends at 102. A next note that
        // starts at the same x does not cut it.
        if (next > x0)
            right = std::max (x0 + 1.0f, std::min (right, next - 1.0f));
    }
    return juce::Rectangle<float>::leftTopRightBottom (x0, 0.0f, right, noteHeight)
        .withCentre ({(x0 + right) * 0.5f, yOf (n.shownMidi)});
}

// Searches from the last note back, so where two overlap the one painted on top is hit. The width
// is not cut at the next note and gets 3 pixels more on each side, which makes short notes easier
// to grab. Returns an index, not an id, or -1.
int PitchLaneGeometry::noteAt (const std::vector<PitchLaneNote>& notes, juce::Point<float> p) const
{
    for (int i = (int)notes.size() - 1; i >= 0; --i)
    {
        const auto& n = notes[(size_t)i];
        const float x0 = frameX (n.firstFrame), x1 = frameX (std::max (n.endFrame - 1, n.firstFrame));
        if (p.x >= x0 - 3.0f && p.x <= std::max (x1, x0 + minimumNoteWidth) + 3.0f &&
            std::abs (p.y - yOf (n.shownMidi)) <= 11.0f)
            return i;
    }
    return -1;
}

std::vector<int> PitchLaneGeometry::notesIn (const std::vector<PitchLaneNote>& notes, juce::Rectangle<float> r) const
{
    std::vector<int> ids;
    // A plain click leaves a rectangle without area, which selects nothing.
    if (r.getWidth() <= 0.0f || r.getHeight() <= 0.0f)
        return ids;
    for (size_t i = 0; i < notes.size(); ++i)
    {
        const auto box = noteBox (notes, i);
        const float y = yOf (notes[i].shownMidi);
        // The test uses a band of 16 pixels around the note's pitch and a width of at least 6, so
        // a note squeezed to one pixel can still be caught.
        if (juce::Rectangle<float>::leftTopRightBottom (box.getX(), y - 8.0f, box.getX() + std::max (box.getWidth(), 6.0f), y + 8.0f)
                .intersects (r))
            ids.push_back (notes[i].id);
    }
    // contains() looks ids up by binary search and needs them sorted.
    std::sort (ids.begin(), ids.end());
    return ids;
}

void paintPitchLane (juce::Graphics& g, const PitchLaneGeometry& geo, const PitchLanePicture& in)
{
    const auto [a, b] = in.visibleSeconds;
    // The copies a = a and b = b are needed because structured bindings cannot be captured
    // directly before C++20. A view without width maps to its start time instead of dividing by
    // zero.
    const auto xToSeconds = [&in, a = a, b = b] (float x) { return in.width > 0 ? a + (b - a) * x / in.width : a; };
    double top = 0.0, bottom = 0.0;
    {
        // The axis back from the geometry: y 0 is the top pitch, y height the bottom.
        const double perSemitone = geo.pixelsPerSemitone();
        // yOf (0) is the top pitch times the pixels per semitone: 720 / 10 gives 72, and a height
        // of 240 puts the bottom at 72 - 24 = 48.
        top = geo.yOf (0.0) / perSemitone;
        bottom = top - in.height / perSemitone;
    }
    paintRows (g, geo, top, bottom, 0.0f, (float)in.width);
    paintFaintWave (g, in, xToSeconds);
    // The lines over the boxes: the corrected line is drawn only inside
    // corrected notes, and a box over it would hide it.
    paintNotes (g, geo, in);
    paintContour (g, geo, in);
    paintNoteLabels (g, geo, in);
    // A negative x means that there is no split preview.
    if (in.splitPreviewX >= 0.0f)
    {
        // Under the gutter and the banners, which stay readable.
        g.setColour (juce::Colours::white.withAlpha (0.75f));
        g.fillRect (juce::Rectangle<float> (in.splitPreviewX - 0.5f, 0.0f, 1.0f, (float)in.height));
    }
    if (!in.marquee.isEmpty())
    {
        const auto accent = ThemePalette::instance().accent.primary;
        g.setColour (accent.withAlpha (0.1f));
        g.fillRect (in.marquee);
        g.setColour (accent.withAlpha (0.55f));
        g.drawRect (in.marquee, 1.0f);
    }
    // Painted after the notes and lines, so those that reach under the left edge do not cover the
    // key names.
    paintGutter (g, geo, top, bottom, in.height);
    paintStatus (g, geo, in);
}
} // namespace Virodad
