// What the note surface draws around the notes without editing them: the
// pitch curve of a rendered vocal, and the small lyric layer (syllable boxes,
// phoneme marks and the phoneme boundary drag) for cells its owner hands in.

#include "editors/PianoRollComponent.h"
#include "theme/SharedColours.h"

#include <algorithm>
#include <cmath>

namespace Virodad
{
namespace
{
// Turns overlay data into shapes placed by the roll's own beat and pitch scales. The setters
// replace the data and ask for a repaint; the pitch path and lyric boxes are worked out anew on
// each paint, with only text widths stored beforehand. Lyric and phoneme cells belong to notes by
// index, so their order must follow the note list, and a shorter list leaves later notes bare. A
// phoneme drag goes through begin, drag and end, which share the dragged note, boundary and
// position; it alters the phoneme cells and not the notes.
juce::Font lyricFont() { return juce::Font (10.0f); }

float textWidthIn (const juce::Font& font, const juce::String& text)
{
    if (text.isEmpty())
        return 0.0f;
    juce::GlyphArrangement glyphs;
    glyphs.addLineOfText (font, text, 0.0f, 0.0f);
    // The -1 takes in all glyphs, and true counts white space as part of the width.
    return glyphs.getBoundingBox (0, -1, true).getWidth();
}

// A cell is held over either by its flag or by the text "_", so code that lays out lyrics must
// check both.
bool isContinuation (const PianoRollComponent::LyricCell& c) { return c.continuation || c.text == "_"; }
} // namespace

// ---- sung pitch

void PianoRollComponent::setSungPitchOverlay (std::shared_ptr<const SungPitchTrack> track, double audioLength,
                                              double startBeat, double endBeat, double audioStart, double audioEnd,
                                              std::vector<ReferenceNote> referenceNotes)
{
    // The audio range from audioStart to audioEnd is stretched over startBeat to endBeat when the
    // curve is built. The track is shared and read-only, so its frames are not copied.
    sungPitch = std::move (track);
    sungAudioLength = audioLength;
    sungStartBeat = startBeat;
    sungEndBeat = endBeat;
    sungAudioStart = audioStart;
    sungAudioEnd = audioEnd;
    sungReferenceNotes = std::move (referenceNotes);
    repaint();
}

void PianoRollComponent::clearSungPitchOverlay()
{
    // Clearing an overlay that is already empty would only cost a repaint.
    if (sungPitch == nullptr && sungReferenceNotes.empty())
        return;
    setSungPitchOverlay (nullptr, 0.0, 0.0, 0.0, 0.0, 0.0, {});
}

juce::Path PianoRollComponent::sungPitchPath() const
{
    juce::Path path;
    if (sungPitch == nullptr || sungPitch->frames.empty() || sungAudioLength <= 0.0 || sungStartBeat >= sungEndBeat)
        return path;
    const auto& frames = sungPitch->frames;
    const int count = (int) frames.size();
    const double beatSpan = std::max (sungEndBeat - sungStartBeat, 0.001);
    // An audio end not after the start means the audio runs to its full length. The lower limits
    // here and on the beat span keep the mapping from dividing by zero.
    const double timeSpan = std::max ((sungAudioEnd > sungAudioStart ? sungAudioEnd : sungAudioLength) - sungAudioStart, 0.001);
    const double rowH = rowHeight(), ppb = pixelsPerBeat(), totalHeight = 128.0 * rowH;
    // The curve ends with the content, not with the (possibly wider) surface.
    const double right = (double) ((int) (ppb * contentLength) + keyboardWidth);
    const auto voiced = [&frames] (int i) { return frames[(size_t) i].frequency > 0.0f && frames[(size_t) i].confidence >= 0.55f; };
    const auto midiOf = [&frames] (int i) { return frequencyToMidiNote ((double) frames[(size_t) i].frequency); };
    // Set after each gap, so the next point starts a new piece and no line is drawn across silence
    // or a stretch outside the surface.
    bool broken = true;
    for (int i = 0; i < count; ++i)
    {
        if (! voiced (i))
        {
            broken = true;
            continue;
        }
        // The time of a frame is its centre. With a hop of 480, a frame size of 960 and a rate of
        // 48000, frame 10 lies at (4800 + 480) / 48000 = 0.11 seconds.
        const double t = sungPitch->sampleRate > 0.0
                             ? ((double) i * sungPitch->hopSize + sungPitch->frameSize * 0.5) / sungPitch->sampleRate
                             : 0.0;
        // If audio 0 to 2 seconds covers beats 4 to 8, then 0.5 seconds falls on beat 5.
        const double beat = (t - sungAudioStart) / timeSpan * beatSpan + sungStartBeat;
        const double x = beat * ppb + keyboardWidth;
        double m = midiOf (i);

        // A lone frame an octave off between two that agree is pulled back.
        int prev = -1, next = -1;
        // Finds the nearest voiced frame at most three frames back, and the loop below does the
        // same forward. If either is missing, the octave check is skipped.
        for (int k = i - 1; k >= std::max (0, i - 3) && prev < 0; --k)
            prev = voiced (k) ? k : -1;
        for (int k = i + 1; k <= i + 3 && k < count && next < 0; ++k)
            next = voiced (k) ? k : -1;
        if (prev >= 0 && next >= 0)
        {
            const double p = midiOf (prev), n = midiOf (next);
            // With neighbours at 60 and 60.5, a frame at 72.2 is 12.2 away and becomes 60.2.
            // Neighbours are read uncorrected, so when the one before has the same octave error
            // the difference is near 0 and the frame is left alone.
            if (std::abs (p - n) < 2.5 && std::abs (m - p) > 8.0 && std::abs (m - p) < 16.0)
                m = std::abs (m - 12.0 - p) < std::abs (m + 12.0 - p) ? m - 12.0 : m + 12.0;
        }
        // Over a written note, an octave error lands on the written octave.
        for (const auto& note : sungReferenceNotes)
            if (note.startBeat <= beat && beat <= note.endBeat)
            {
                const double d = m - note.pitch;
                // Over a note of pitch 60, a value of 71 is 11 away, within 2.5 of an octave, and
                // becomes 59. Smaller deviations such as vibrato stay visible.
                if (std::abs (std::abs (d) - 12.0) < 2.5)
                    m += d > 0.0 ? -12.0 : 12.0;
                // The first reference note covering the beat decides, even if others overlap it.
                break;
            }

        // Pitch 127 is the top row, and half a row is added to reach its middle: pitch 60 with
        // rows of 10 pixels gives 675. Fractional pitches fall between the row centres.
        const double y = (127.0 - m) * rowH + rowH * 0.5;
        if (x < 58.0 || x > right + 2.0 || y < -2.0 || y > totalHeight + 2.0)
        {
            broken = true;
            continue;
        }
        if (broken)
            path.startNewSubPath ((float) x, (float) y);
        else
            path.lineTo ((float) x, (float) y);
        broken = false;
    }
    return path;
}

void PianoRollComponent::paintSungPitch (juce::Graphics& g) const
{
    const auto path = sungPitchPath();
    if (path.isEmpty())
        return;
    // The wide dark stroke goes down first as an outline, so the thin white line on top stands out
    // against light notes as well.
    g.setColour (juce::Colours::black.withAlpha (0.45f));
    g.strokePath (path, juce::PathStrokeType (3.0f, juce::PathStrokeType::curved, juce::PathStrokeType::rounded));
    g.setColour (juce::Colours::white.withAlpha (0.92f));
    g.strokePath (path, juce::PathStrokeType (1.25f, juce::PathStrokeType::curved, juce::PathStrokeType::rounded));
}

// ---- lyrics and phonemes

void PianoRollComponent::setLyrics (std::vector<LyricCell>&& cells)
{
    if (cells.empty() && lyricCells.empty() && phonemeCells.empty())
        return;
    lyricCells = std::move (cells);
    // Has to follow the assignment, as it writes the widths into the stored cells.
    measureLyricWidths();
    // The old phonemes were matched by index to the previous cells and would mark the wrong notes.
    phonemeCells.clear();
    repaint();
}

// Only tests call it: the container's lyric display is the empty overlay for now.
void PianoRollComponent::setLyricsWithPhonemes (std::vector<LyricCell>&& cells, const std::vector<PhonemeCell>& phonemes)
{
    lyricCells = std::move (cells);
    measureLyricWidths();
    // Copied because a boundary drag changes these cells in place.
    phonemeCells = phonemes;
    repaint();
}

void PianoRollComponent::measureLyricWidths()
{
    const auto font = lyricFont();
    for (auto& c : lyricCells)
        c.textWidth = (int) std::ceil (textWidthIn (font, c.text));
}

// Returns the boxes from left to right. Each entry has either a text box or, for a held syllable,
// just a thin bar.
std::vector<PianoRollComponent::LyricBox> PianoRollComponent::layOutLyrics() const
{
    std::vector<LyricBox> boxes;
    const auto hasMark = [] (const LyricCell& c) { return c.text.isNotEmpty() || isContinuation (c); };
    if (std::none_of (lyricCells.begin(), lyricCells.end(), hasMark))
        return boxes;
    struct NoteRect
    {
        int index;
        juce::Rectangle<int> r;
    };
    std::vector<NoteRect> rects;
    const int n = std::min ((int) notes.size(), (int) lyricCells.size());
    for (int i = 0; i < n; ++i)
        if (hasMark (lyricCells[(size_t) i]))
            rects.push_back ({i, noteBounds (notes[(size_t) i])});
    // Each entry's successor is its right-hand neighbour, whatever the order in the note list. The
    // index breaks ties so that notes of a chord keep a stable order.
    std::sort (rects.begin(), rects.end(), [] (const NoteRect& a, const NoteRect& b)
               { return a.r.getX() != b.r.getX() ? a.r.getX() < b.r.getX() : a.index < b.index; });

    const auto font = lyricFont();
    const float dashWidth = textWidthIn (font, "-");
    for (size_t k = 0; k < rects.size(); ++k)
    {
        const auto& [index, r] = rects[k];
        const auto& c = lyricCells[(size_t) index];
        const double start = notes[(size_t) index].start;
        LyricBox box;
        box.noteIndex = index;
        // Only the start decides, and the loop end is exclusive: in a loop from 4 to 8, a note at
        // 4 is bright and one at 8 is dimmed.
        box.alpha = loopShown && (start < loopStart - 1e-9 || start >= loopEnd - 1e-9) ? 0.35f : 1.0f;
        const float x = (float) r.getX(), w = (float) r.getWidth(), top = (float) r.getY() - 1.0f; // the row's top
        if (isContinuation (c))
        {
            // The text box stays empty here, and paintLyrics recognises a held syllable by that.
            box.bar = {x + 1.0f, top - 3.0f, std::max (w - 2.0f, 2.0f), 2.0f};
            boxes.push_back (box);
            continue;
        }
        box.text = c.text;
        float width = (float) c.textWidth;
        const bool hasNext = k + 1 < rects.size();
        if (hasNext && c.wordIndex >= 0)
        {
            const auto& next = lyricCells[(size_t) rects[k + 1].index];
            // A hyphen is added only if the next cell carries another syllable of the same word; a
            // held or blank cell gets none.
            if (next.wordIndex == c.wordIndex && ! next.continuation && next.text.isNotEmpty() && next.text != "_")
            {
                box.text << "-";
                width += dashWidth;
            }
        }
        const float avail = hasNext ? std::min ((float) rects[k + 1].r.getX() - x - 3.0f, 160.0f) : 160.0f;
        // With x at 100 and the next note at 130, 27 pixels are free, so a text 40 wide gets 27
        // instead of 48 on a 25-pixel note. In a chord the next x is the same and the free space
        // is -3, so the note's width or 14 takes over.
        const float boxMax = std::max ({avail, w, 14.0f});
        const float wanted = std::min (std::ceil (width) + 8.0f, boxMax);
        // The box sits above the note's row; the limit at 0 keeps it on the surface for the
        // topmost row.
        box.box = {x, std::max (top - 12.0f, 0.0f), wanted >= 14.0f ? wanted : 14.0f, 13.0f};
        boxes.push_back (box);
    }
    return boxes;
}

void PianoRollComponent::paintLyrics (juce::Graphics& g) const
{
    const auto font = lyricFont();
    for (const auto& b : layOutLyrics())
    {
        if (b.box.isEmpty())
        {
            g.setColour (juce::Colours::white.withAlpha (b.alpha * 0.5f));
            g.fillRect (b.bar);
            continue;
        }
        g.setColour (juce::Colour (0xff111111).withAlpha (b.alpha * 0.9f));
        g.fillRoundedRectangle (b.box, 3.0f);
        if (isSelected (b.noteIndex))
        {
            g.setColour (pianoRollSelectionColour.withAlpha (b.alpha * 0.9f));
            // The half-pixel inset places the one-pixel outline inside the box instead of across
            // its edge.
            g.drawRoundedRectangle (b.box.getX() + 0.5f, b.box.getY() + 0.5f, b.box.getWidth() - 1.0f, 12.0f, 3.0f, 1.0f);
        }
        g.setColour (juce::Colours::white.withAlpha (b.alpha * 0.92f));
        g.setFont (font);
        g.drawFittedText (b.text, juce::Rectangle<float> (b.box.getX() + 4.0f, b.box.getY(), b.box.getWidth() - 7.0f, 12.0f).toNearestInt(),
                          juce::Justification::centredLeft, 1, 1.0f);
    }
}

// Guards the index for both phoneme painters, since the phoneme list may be shorter than the note
// list.
bool PianoRollComponent::hasPhonemes (int noteIndex) const
{
    return noteIndex >= 0 && noteIndex < (int) phonemeCells.size() && phonemeCells[(size_t) noteIndex].text.isNotEmpty();
}

void PianoRollComponent::paintPhonemeMarks (juce::Graphics& g, int noteIndex, int x, int w, int top, int rowH) const
{
    if (! hasPhonemes (noteIndex) || w <= 20)
        return;
    g.setColour (juce::Colours::white);
    // Boundaries are fractions of the note's width, so 0.25 of an 80-pixel note is drawn 20 pixels
    // in. Values at 0 or 1 would fall on the note's own edges and are skipped.
    for (const float f : phonemeCells[(size_t) noteIndex].boundaries)
        if (f > 0.0f && f < 1.0f)
            g.fillRect ((float) x + std::round ((float) w * f), (float) top + 2.0f, 1.0f, (float) rowH - 4.0f);
}

void PianoRollComponent::paintPhonemeText (juce::Graphics& g, int noteIndex, int x, int w, int top, int rowH) const
{
    // The text needs more room than the marks: a note 22 pixels wide shows its boundaries but no
    // text.
    if (! hasPhonemes (noteIndex) || rowH <= 17 || w <= 24)
        return;
    g.setColour (juce::Colours::white.withAlpha (0.7f));
    g.setFont (juce::Font (7.5f));
    g.drawFittedText (phonemeCells[(size_t) noteIndex].text, x + 2, top + 1, w - 4, 8, juce::Justification::centredTop, 1, 1.0f);
}

// Returns true when a boundary was grabbed, with the three drag fields set; otherwise the drag
// state is unchanged.
bool PianoRollComponent::beginPhonemeDrag (const juce::MouseEvent& e)
{
    const auto hit = hitTestNote (e.position);
    if (hit.index < 0 || hit.index >= (int) phonemeCells.size())
        return false;
    const auto& note = notes[(size_t) hit.index];
    const int width = (int) ((note.end - note.start) * pixelsPerBeat());
    const auto& boundaries = phonemeCells[(size_t) hit.index].boundaries;
    for (int b = 0; b < (int) boundaries.size(); ++b)
    {
        const int bx = (int) std::round ((float) width * boundaries[(size_t) b]) + xForBeat (note.start);
        // The first boundary within four pixels is taken, even if a later one is nearer.
        if (std::abs ((float) bx - e.position.x) <= 4.0f)
        {
            draggedPhonemeNote = hit.index;
            draggedPhonemeBoundary = b;
            draggedPhonemePosition = boundaries[(size_t) b];
            setMouseCursor (juce::MouseCursor::LeftRightResizeCursor);
            return true;
        }
    }
    return false;
}

void PianoRollComponent::dragPhonemeBoundary (const juce::MouseEvent& e)
{
    if (draggedPhonemeNote < 0 || draggedPhonemeNote >= (int) notes.size() || draggedPhonemeNote >= (int) phonemeCells.size())
        return;
    const auto& note = notes[(size_t) draggedPhonemeNote];
    const double noteWidth = (note.end - note.start) * pixelsPerBeat();
    // Dividing by a width this small would turn a tiny mouse movement into a jump over the whole
    // note.
    if (noteWidth <= 1.0)
        return;
    auto& boundaries = phonemeCells[(size_t) draggedPhonemeNote].boundaries;
    const int b = draggedPhonemeBoundary;
    if (b < 0 || b >= (int) boundaries.size())
        return;
    const float lo = b > 0 ? boundaries[(size_t) b - 1] : 0.0f;
    const float hi = b + 1 < (int) boundaries.size() ? boundaries[(size_t) b + 1] : 1.0f;
    const float p = (float) ((e.position.x - (note.start * pixelsPerBeat() + keyboardWidth)) / noteWidth);
    // Keeps 0.03 of the note's width to each neighbour, or to the note's edge, so boundaries stay
    // in order. Between 0.2 and 0.6 the range is 0.23 to 0.57, and a mouse position of 0.1 gives
    // 0.23.
    const float position = p < lo + 0.03f ? lo + 0.03f : p > hi - 0.03f ? hi - 0.03f : p;
    // Written straight into the cell so the mark follows the mouse; the owner hears of it when the
    // drag ends.
    boundaries[(size_t) b] = position;
    draggedPhonemePosition = position;
    repaint();
}

void PianoRollComponent::endPhonemeDrag()
{
    // Read before the reset so the callback gets the real values while the drag state is already
    // idle. Without any movement the position is the one stored when the drag began.
    const int note = draggedPhonemeNote, boundary = draggedPhonemeBoundary;
    const float position = draggedPhonemePosition;
    draggedPhonemeNote = draggedPhonemeBoundary = -1;
    setMouseCursor (juce::MouseCursor::NormalCursor);
    // The owner stores the new split; no undo step of the notes.
    if (onPhonemeBoundaryMoved)
        onPhonemeBoundaryMoved (note, boundary, position);
}
} // namespace Virodad
