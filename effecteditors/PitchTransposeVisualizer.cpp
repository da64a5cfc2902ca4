#include "effecteditors/PitchTransposeVisualizer.h"

#include "Common/EditorRoutines.h"
#include "theme/ThemePalette.h"

namespace
{
constexpr float keyboardGap = 6.0f;

bool sameRange (const WidenedKeyRange& a, const WidenedKeyRange& b) noexcept
{
    return a.low == b.low && a.high == b.high;
}

bool sameKeyboards (const PitchKeyboards& a, const PitchKeyboards& b) noexcept
{
    return a.count == b.count && sameRange (a.first, b.first) && (a.count < 2 || sameRange (a.second, b.second));
}

bool inRanges (const PitchKeyboards& k, int note) noexcept
{
    const auto holds = [note] (const WidenedKeyRange& r) { return note >= r.low && note <= r.high; };
    return holds (k.first) || (k.count == 2 && holds (k.second));
}
}

PitchTransposeVisualizer::PitchTransposeVisualizer()
{
    for (auto& l : levels)
        l.store (0.0f, std::memory_order_relaxed);
    recomputeNotes();
    takePendingRanges();
}

void PitchTransposeVisualizer::setShift (int semitones)
{
    if (shift == semitones)
        return;
    shift = semitones;
    recomputeNotes();
    takePendingRanges();
    repaint();
}

void PitchTransposeVisualizer::setNoteLevel (int note, float level) noexcept
{
    if (note >= 0 && note < 128)
        levels[(size_t) note].store (level, std::memory_order_relaxed);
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
    if (changed)
        rebuildNotes();
    else if (settleRanges())
        repaint();
    return changed;
}

void PitchTransposeVisualizer::rebuildNotes()
{
    recomputeNotes();
    settleRanges();
    repaint();
}

void PitchTransposeVisualizer::recomputeNotes()
{
    std::array<float, 128> now{};
    for (size_t i = 0; i < now.size(); ++i)
        now[i] = levels[i].load (std::memory_order_relaxed);
    notes = EditorDisplay::buildPitchPreview (shift, now);
    std::vector<PitchMapping> mappings;
    for (const auto& n : notes)
        mappings.push_back ({n.sourceNote, n.playedNote, n.outOfRange});
    pendingKeyboards = pitchEffectKeyRanges (mappings);
}

bool PitchTransposeVisualizer::heldNoteOutsideShownRanges() const
{
    for (const auto& n : notes)
        if (n.level > 0.0f && (!inRanges (keyboards, n.sourceNote) || (!n.outOfRange && !inRanges (keyboards, n.playedNote))))
            return true;
    return false;
}

bool PitchTransposeVisualizer::settleRanges()
{
    if (sameKeyboards (pendingKeyboards, keyboards))
    {
        settleCount = 0;
        return false;
    }
    if (!heldNoteOutsideShownRanges() && ++settleCount < settleChecks)
        return false;
    takePendingRanges();
    return true;
}

void PitchTransposeVisualizer::takePendingRanges()
{
    keyboards = pendingKeyboards;
    settleCount = 0;
    layoutKeyboards();
}

juce::Rectangle<float> PitchTransposeVisualizer::keyboardArea() const
{
    auto inner = getLocalBounds().toFloat().reduced (5.0f, 4.0f);
    return inner.removeFromBottom (juce::jmin (inner.getHeight(), juce::jlimit (18.0f, 32.0f, inner.getHeight() * 0.44f)));
}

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
    if (whites <= 0 || area.getWidth() <= 0.0f)
        return;
    const float gaps = keyboardGap * (float) (ranges.size() - 1);
    const float keyWidth = juce::jmax (0.0f, area.getWidth() - gaps) / (float) whites;
    float left = area.getX();
    for (const auto& r : ranges)
    {
        drawn.push_back ({r.low, r.high, left, keyWidth});
        left += keyWidth * (float) Virodad::countWhiteKeys (r.low, r.high) + keyboardGap;
    }
}

bool PitchTransposeVisualizer::keyPosition (int note, float& x) const
{
    for (const auto& r : drawn)
        if (note >= r.low && note <= r.high)
        {
            const float whitesBefore = (float) Virodad::countWhiteKeys (r.low, note - 1);
            x = (whitesBefore + (isBlackKey (note) ? 0.0f : 0.5f)) * r.keyWidth + r.left;
            return true;
        }
    return false;
}

void PitchTransposeVisualizer::paintPicture (juce::Graphics& g)
{
    if (getWidth() < 8 || getHeight() < 8)
        return;
    paintKeys (g);
    paintArrows (g);
}

void PitchTransposeVisualizer::paintKeys (juce::Graphics& g)
{
    const auto& palette = ThemePalette::instance();
    const auto keysArea = keyboardArea();
    for (const auto& r : drawn)
    {
        // White keys first, then the black ones over the lines between them.
        for (int n = r.low; n <= r.high; ++n)
            if (!isBlackKey (n))
            {
                float cx = 0.0f;
                keyPosition (n, cx);
                const juce::Rectangle<float> key (cx - r.keyWidth * 0.5f, keysArea.getY(), r.keyWidth, keysArea.getHeight());
                g.setColour (palette.text.bright);
                g.fillRect (key.reduced (0.5f, 0.0f));
            }
        for (int n = r.low; n <= r.high; ++n)
            if (isBlackKey (n))
            {
                float cx = 0.0f;
                keyPosition (n, cx);
                const float w = r.keyWidth * 0.6f;
                g.setColour (palette.background.gradientStart);
                g.fillRect (juce::Rectangle<float> (cx - w * 0.5f, keysArea.getY(), w, keysArea.getHeight() * 0.6f));
            }
    }
}

// Arrows above the keys: from the source key to the played one, dim for the demonstration notes.
void PitchTransposeVisualizer::paintArrows (juce::Graphics& g)
{
    const auto keysArea = keyboardArea();
    const auto accent = ThemePalette::instance().accent.primary;
    const float bottom = keysArea.getY() - 1.0f;
    const float top = juce::jmax ((float) getLocalBounds().reduced (5, 4).getY(), bottom - 18.0f);
    for (const auto& n : notes)
    {
        float s = 0.0f, t = 0.0f;
        if (!keyPosition (n.sourceNote, s))
            continue;
        const bool landed = !n.outOfRange && keyPosition (n.playedNote, t);
        const auto colour = accent.withAlpha (n.level > 0.0f ? 0.95f : 0.55f);
        g.setColour (colour);
        g.drawEllipse (s - 2.2f, bottom - 4.4f, 4.4f, 4.4f, 1.1f);
        if (!landed)
            continue;
        juce::Path arc;
        arc.startNewSubPath (s, bottom - 4.4f);
        arc.quadraticTo ((s + t) * 0.5f, top, t, bottom);
        g.strokePath (arc, juce::PathStrokeType (1.2f));
        juce::Path head;
        head.addTriangle (t - 3.0f, bottom - 5.0f, t + 3.0f, bottom - 5.0f, t, bottom);
        g.fillPath (head);
    }
}
