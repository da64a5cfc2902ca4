/*
 * Draws a strip of piano keys with an arrow from each sounding or demonstration note to the key it
 * is moved to. Levels and shift feed buildArrows, which refills the arrows and works out the key
 * ranges they would like, held as pending. updateKeyRange decides when the pending ranges replace
 * the shown ones, so the keyboard does not jump with each note. takePendingRanges makes that swap
 * and lays the keys out into drawn, from which painting takes its key positions.
 */
#include "effecteditors/PitchTransposeVisualizer.h"

#include "Common/EditorRoutines.h"
#include "theme/ThemePalette.h"
#include "theme/ThemedDrawing.h"
#include "widgets/NoteNaming.h"

#include <algorithm>

namespace
{
constexpr float keyboardGap = 9.0f;

bool sameRange (const WidenedKeyRange& a, const WidenedKeyRange& b) noexcept
{
    return a.low == b.low && a.high == b.high;
}

// The second range counts only when there are two keyboards, so whatever a single one leaves in it
// cannot make equal layouts differ.
bool sameKeyboards (const PitchKeyboards& a, const PitchKeyboards& b) noexcept
{
    return a.count == b.count && sameRange (a.first, b.first) && (a.count < 2 || sameRange (a.second, b.second));
}

// Both ends of a range belong to it.
bool inRanges (const PitchKeyboards& k, int note) noexcept
{
    const auto holds = [note] (const WidenedKeyRange& r) { return note >= r.low && note <= r.high; };
    return holds (k.first) || (k.count == 2 && holds (k.second));
}
} // namespace

PitchTransposeVisualizer::PitchTransposeVisualizer()
{
    // The levels are atomics, so each is set to silence by hand before buildArrows reads them.
    for (auto& l : levels)
        l.store (0.0f, std::memory_order_relaxed);
    buildArrows();
    // Takes the ranges without the settling wait, as there is no earlier picture to hold steady.
    takePendingRanges();
}

// A new shift moves the targets together, so the ranges are swapped at once instead of through
// updateKeyRange. An unchanged shift returns early and costs no repaint.
void PitchTransposeVisualizer::setShift (int semitones)
{
    if (shift == semitones)
        return;
    shift = semitones;
    buildArrows();
    takePendingRanges();
    repaint();
}

// Stores the level and nothing more: arrows, ranges and picture stay as they are until buildArrows
// next reads the levels. Notes outside 0 to 127 are ignored. Relaxed order is enough for a value
// that guards no other data.
void PitchTransposeVisualizer::setNoteLevel (int note, float level) noexcept
{
    if (note >= 0 && note < 128)
        levels[(size_t)note].store (level, std::memory_order_relaxed);
}

bool PitchTransposeVisualizer::setNoteLevels (const std::array<float, 128>& next)
{
    bool changed = false;
    for (size_t i = 0; i < next.size(); ++i)
        if (levels[i].load (std::memory_order_relaxed) != next[i])
        {
            levels[i].store (next[i], std::memory_order_relaxed);
            changed = true;
        }
    // Unchanged levels still go through updateKeyRange, because its settling count advances by
    // calls; without this a held chord would never get its better fitting range.
    if (changed)
        rebuildNotes();
    else if (updateKeyRange())
        repaint();
    return changed;
}

bool PitchTransposeVisualizer::clearNoteLevels()
{
    static const std::array<float, 128> silence{};
    return setNoteLevels (silence);
}

// Counts as one settling check, just like a feed of unchanged levels.
void PitchTransposeVisualizer::refreshKeyRange()
{
    if (updateKeyRange())
        repaint();
}

void PitchTransposeVisualizer::rebuildNotes()
{
    buildArrows();
    // The result can be dropped, since the repaint follows either way.
    updateKeyRange();
    repaint();
}

// Copies the levels into a plain array first, so one fixed set of values feeds the whole build.
// The pending ranges are renewed with the arrows and so match them; the keys on screen are not
// touched.
void PitchTransposeVisualizer::buildArrows()
{
    std::array<float, 128> now{};
    for (size_t i = 0; i < now.size(); ++i)
        now[i] = levels[i].load (std::memory_order_relaxed);
    notes = EditorDisplay::buildPitchPreview (shift, now);
    computeKeyRange();
}

void PitchTransposeVisualizer::computeKeyRange()
{
    std::vector<PitchMapping> mappings;
    for (const auto& n : notes)
        mappings.push_back ({n.sourceNote, n.playedNote, n.outOfRange});
    pendingKeyboards = pitchEffectKeyRanges (mappings);
}

// The demonstration arrows count too: once the notes stop, C, E and G are shown at once.
bool PitchTransposeVisualizer::arrowOutsideShownRanges() const
{
    // A source key has to be visible for its arrow to start. A target counts only when it is in
    // range, because the others are drawn to the edge and need no key.
    for (const auto& n : notes)
        if (!inRanges (keyboards, n.sourceNote) || (!n.outOfRange && !inRanges (keyboards, n.playedNote)))
            return true;
    return false;
}

// Returns true when the shown ranges were replaced and a repaint is due. A difference must last
// for settleChecks calls in a row, unless an arrow already falls outside the shown keys, which
// swaps at once. The count starts over when pending and shown agree, but not when the pending
// ranges change to yet another layout.
bool PitchTransposeVisualizer::updateKeyRange()
{
    if (sameKeyboards (pendingKeyboards, keyboards))
    {
        settleCount = 0;
        return false;
    }
    if (!arrowOutsideShownRanges() && ++settleCount < settleChecks)
        return false;
    takePendingRanges();
    return true;
}

// The shown ranges, the count and the key layout change together here, so drawn does not lag
// behind keyboards.
void PitchTransposeVisualizer::takePendingRanges()
{
    keyboards = pendingKeyboards;
    settleCount = 0;
    layoutKeyboards();
}

juce::Rectangle<float> PitchTransposeVisualizer::innerArea() const
{
    return getLocalBounds().toFloat().reduced (5.0f, 4.0f);
}

// The strip takes 44% of the inner height, held between 18 and 32 px and never more than there is.
// At a height of 82 the inner area is 74, and 32.56 is cut to 32.
juce::Rectangle<float> PitchTransposeVisualizer::keyboardArea() const
{
    auto inner = innerArea();
    return inner.removeFromBottom (
        juce::jmin (inner.getHeight(), juce::jlimit (18.0f, 32.0f, inner.getHeight() * 0.44f)));
}

juce::Rectangle<float> PitchTransposeVisualizer::arrowArea() const
{
    auto inner = innerArea();
    // What the keys leave, less a 2 px gap: 74 - 32 - 2 = 40 px in the same example.
    inner.removeFromBottom (keyboardArea().getHeight());
    inner.removeFromBottom (juce::jmin (inner.getHeight(), 2.0f));
    return inner;
}

// Turns the shown ranges into a left edge and key width for each keyboard. The result depends on
// the current bounds as well as on the ranges.
void PitchTransposeVisualizer::layoutKeyboards()
{
    drawn.clear();
    const auto area = keyboardArea();
    std::vector<WidenedKeyRange> ranges{keyboards.first};
    if (keyboards.count == 2)
        ranges.push_back (keyboards.second);
    int whites = 0;
    for (const auto& r : ranges)
        whites += Virodad::countWhiteKeys (r.low, r.high);
    // Avoids a division by zero. With drawn left empty, keyPosition finds nothing, so neither keys
    // nor arrows are painted.
    if (whites <= 0 || area.getWidth() <= 0.0f)
        return;
    const float gaps = keyboardGap * (float)(ranges.size() - 1);
    // Both keyboards share one key width, at most 16 px. In a strip 150 px wide, 7 white keys
    // would get 21.4 and are cut to 16, leaving 38 px, or 19 on each side; two keyboards of 7 get
    // (150 - 9) / 14, about 10.
    const float keyWidth = juce::jmin (16.0f, juce::jmax (0.0f, area.getWidth() - gaps) / (float)whites);
    // The keys are centred in the strip.
    float left = area.getX() + juce::jmax (0.0f, (area.getWidth() - gaps - keyWidth * (float)whites) * 0.5f);
    for (const auto& r : ranges)
    {
        drawn.push_back ({r.low, r.high, left, keyWidth});
        left += keyWidth * (float)Virodad::countWhiteKeys (r.low, r.high) + keyboardGap;
    }
}

// Gives the centre of a key in x, counted in white keys. In a range starting at C, that C lies at
// 0.5 key widths, C sharp at 1.0, on the line between its neighbours, and D at 1.5. For a note on
// no keyboard x is left alone, so callers set it beforehand.
bool PitchTransposeVisualizer::keyPosition (int note, float& x) const
{
    for (const auto& r : drawn)
        if (note >= r.low && note <= r.high)
        {
            const float whitesBefore = (float)Virodad::countWhiteKeys (r.low, note - 1);
            x = (whitesBefore + (isBlackKey (note) ? 0.0f : 0.5f)) * r.keyWidth + r.left;
            return true;
        }
    return false;
}

void PitchTransposeVisualizer::paintPicture (juce::Graphics& g)
{
    if (getWidth() < 8 || getHeight() < 8)
        return;
    Virodad::fillThemedPanel (g, getLocalBounds().toFloat(), 4.0f, 1.0f, 1.0f, 1.0f);
    // The panel is drawn even when too small for a picture; keys and arrows need 24 by 22 px
    // inside the margins of innerArea.
    if (getWidth() - 10 < 24 || getHeight() - 8 < 22)
        return;
    paintKeys (g);
    paintArrows (g);
}

// The highest level among the arrows landing on the note (not outside), -1 when none lands there.
float PitchTransposeVisualizer::targetLevel (int note) const
{
    // Starting at -1 keeps "no arrow" apart from an arrow at level 0, which still tints its key.
    float level = -1.0f;
    for (const auto& n : notes)
        if (!n.outOfRange && n.playedNote == note)
            level = juce::jmax (level, n.level);
    return level;
}

bool PitchTransposeVisualizer::isSource (int note) const
{
    return std::any_of (notes.begin(), notes.end(), [note] (const auto& n) { return n.sourceNote == note; });
}

void PitchTransposeVisualizer::paintKeys (juce::Graphics& g)
{
    const auto& palette = ThemePalette::instance();
    const auto& synth = palette.synth;
    const auto accent = palette.accent.primary;
    const auto keysArea = keyboardArea();
    const auto labelColour = juce::Colour (0xff606066);
    const auto whiteKeyRect = [&] (const DrawnKeyRange& r, int n)
    {
        float cx = 0.0f;
        // The notes passed in come from the range being drawn, so the lookup finds them and its
        // result is not checked.
        keyPosition (n, cx);
        return juce::Rectangle<float> (cx - r.keyWidth * 0.5f, keysArea.getY(), r.keyWidth, keysArea.getHeight());
    };
    const auto blackKeyRect = [&] (const DrawnKeyRange& r, int n)
    {
        float cx = 0.0f;
        keyPosition (n, cx);
        const float w = r.keyWidth * 0.62f;
        return juce::Rectangle<float> (cx - w * 0.5f, keysArea.getY(), w, keysArea.getHeight() * 0.6f);
    };
    for (const auto& r : drawn)
    {
        // White keys first, then the black ones over the lines between them.
        for (int n = r.low; n <= r.high; ++n)
            if (!isBlackKey (n))
            {
                const auto key = whiteKeyRect (r, n);
                // Each C is a little darker, to mark the octaves.
                g.setColour (n % 12 == 0 ? synth.whiteKey.darker (0.14f) : synth.whiteKey);
                g.fillRect (key);
                if (const float l = targetLevel (n); l >= 0.0f)
                {
                    // Level 0.5 gives an alpha of 0.65. Levels up to 0.01 get a fixed 0.55, so the
                    // target of a silent arrow can still be seen.
                    g.setColour (accent.withAlpha (l > 0.01f ? juce::jlimit (0.45f, 0.95f, 0.35f + 0.6f * l) : 0.55f));
                    g.fillRect (key);
                }
                g.setColour (synth.keySeparator);
                g.drawRect (key, 0.5f);
                // Outlined after the separator, which would otherwise cover the mark.
                if (isSource (n))
                {
                    g.setColour (accent.withAlpha (0.95f));
                    g.drawRect (key, 1.0f);
                }
            }
        for (int n = r.low; n <= r.high; ++n)
            if (isBlackKey (n))
            {
                const auto key = blackKeyRect (r, n);
                g.setColour (synth.blackKey);
                g.fillRect (key);
                if (const float l = targetLevel (n); l >= 0.0f)
                {
                    // Black keys need a stronger tint to show: the alpha runs from 0.85 to 1, with
                    // 0.9 for silent arrows.
                    g.setColour (accent.darker (0.4f).withAlpha (
                        l > 0.01f ? juce::jlimit (0.85f, 1.0f, 0.85f + 0.15f * l) : 0.9f));
                    g.fillRect (key);
                }
                if (isSource (n))
                {
                    g.setColour (accent.brighter (0.35f));
                    g.drawRect (key, 1.0f);
                }
            }
        // Each keyboard's lowest key named, where the keys are wide enough to read.
        if (r.keyWidth >= 9.5f)
        {
            const auto key = whiteKeyRect (r, r.low);
            g.setColour (labelColour);
            // The text grows with the key up to 9 px, reached at a key width of 12.
            g.setFont (juce::jmin (0.75f * r.keyWidth, 9.0f));
            g.drawText (Virodad::NoteNaming::noteName (r.low),
                        juce::Rectangle<float> (key.getX(), keysArea.getBottom() - 10.0f - 9.0f, key.getWidth(), 9.0f),
                        juce::Justification::centred, false);
        }
    }
    // The break between two keyboards: two short slanted lines across the strip.
    if (drawn.size() == 2)
    {
        // The right edge of the first keyboard, found from its white keys just as layoutKeyboards
        // placed the second one.
        const float gapLeft =
            drawn[0].left + drawn[0].keyWidth * (float)Virodad::countWhiteKeys (drawn[0].low, drawn[0].high);
        const float mid = gapLeft + keyboardGap * 0.5f;
        g.setColour (labelColour);
        for (const float dx : {-1.5f, 1.5f})
            g.drawLine (mid + dx - 1.5f, keysArea.getBottom() - 2.0f, mid + dx + 1.5f, keysArea.getY() + 2.0f, 1.1f);
    }
}

// Arrows above the keys, from each source key to the key it is moved to; a
// target off the keys points to the edge on its side and ends in an X.
void PitchTransposeVisualizer::paintArrows (juce::Graphics& g)
{
    const auto accent = ThemePalette::instance().accent.primary;
    const auto grey = juce::Colour (0xff606066).brighter (0.3f);
    const auto area = arrowArea();
    const auto inner = innerArea();
    // Base line for the arrows; the heights below are measured upwards from it.
    const float b = area.getBottom() - 1.0f;
    for (const auto& n : notes)
    {
        float s = 0.0f;
        if (!keyPosition (n.sourceNote, s))
            continue;
        g.setColour (accent.withAlpha (0.95f));
        g.drawEllipse (juce::Rectangle<float> (4.4f, 4.4f).withCentre ({s, b - 2.2f}), 1.1f);
        float t = 0.0f;
        const bool shown = !n.outOfRange && keyPosition (n.playedNote, t);
        // Used for targets out of range and for those without a key on screen. The sign of the
        // shift picks the side, and the 2 px keep the end inside the panel.
        if (!shown)
            t = shift <= 0 ? inner.getX() + 2.0f : inner.getRight() - 2.0f;
        const float intensity = n.level > 0.01f ? juce::jlimit (0.55f, 1.0f, 0.55f + 0.45f * n.level) : 0.55f;
        // With source and target at the same spot, as with a shift of 0, an arc would collapse, so
        // a short stem with a dot stands for "stays here".
        if (std::abs (t - s) < 1.5f)
        {
            g.setColour (accent.withAlpha (0.85f * intensity));
            g.drawLine (s, b - 5.0f, s, b - 11.0f, 1.3f);
            g.fillEllipse (juce::Rectangle<float> (3.6f, 3.6f).withCentre ({s, b - 11.0f - 1.8f}));
            continue;
        }
        // Wider jumps rise higher, up to the room available. This sets the control point, and a
        // quadratic curve reaches half its height: over 40 px the lift is 1.4 * 28 = 39.2, the
        // clamp to the top of a 40 px area leaves 32, and the arc peaks 16 px above its ends.
        const float lift = 1.4f * juce::jmin (0.55f * std::abs (t - s) + 6.0f, area.getHeight() - 4.0f);
        juce::Path arc;
        arc.startNewSubPath (s, b - 5.0f);
        arc.quadraticTo ((s + t) * 0.5f, juce::jmax (area.getY() + 2.0f, b - 5.0f - lift), t, b - 5.0f);
        g.setColour ((shown ? accent : grey).withAlpha (0.8f * intensity));
        g.strokePath (arc, juce::PathStrokeType (1.3f, juce::PathStrokeType::curved, juce::PathStrokeType::rounded));
        if (shown)
        {
            juce::Path head;
            head.addTriangle (t - 3.2f, b - 8.0f, t + 3.2f, b - 8.0f, t, b - 2.0f);
            g.setColour (accent.withAlpha (intensity));
            g.fillPath (head);
        }
        else
        {
            // The cross is centred on the end of the arc, 5 px above the base line.
            g.setColour (grey.withAlpha (0.95f));
            g.drawLine (t - 3.0f, b - 8.0f, t + 3.0f, b - 2.0f, 1.2f);
            g.drawLine (t + 3.0f, b - 8.0f, t - 3.0f, b - 2.0f, 1.2f);
        }
    }
}
