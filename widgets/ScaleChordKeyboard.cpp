/*
 * Keeps 128 note levels and a range of keys to show, and paints that range as a piano keyboard.
 * setNoteLevels stores new levels and updateRange then fits the range to them, so the two are
 * meant to be called in that order; each returns whether it changed something. Painting only reads
 * the model, drawing the white keys first and the black keys over them.
 */
#include "widgets/ScaleChordKeyboard.h"

#include "theme/ThemePalette.h"
#include "widgets/PianoKeyboardPainter.h"

#include <algorithm>
#include <cmath>

namespace
{
// Shared by the range search and the painter, so a note that moves the range is also one that is
// painted as lit.
constexpr float litThreshold = 0.01f;

bool isBlack (int note) noexcept
{
    const int pc = note % 12;
    return pc == 1 || pc == 3 || pc == 6 || pc == 8 || pc == 10;
}

// The lowest and highest lit note; false when none is lit.
bool litSpan (const std::array<float, 128>& levels, int& lo, int& hi) noexcept
{
    lo = 128;
    hi = -1;
    for (int n = 0; n < 128; ++n)
        if (levels[(size_t)n] > litThreshold)
        {
            lo = juce::jmin (lo, n);
            hi = n;
        }
    return hi >= 0;
}
} // namespace

// Leaves two semitones of room on either side, then widens to whole octaves. Notes 60 to 67 start
// from 58, which rounds down to 48, and need (69 - 48 + 12) / 12 = 2 octaves, so keys 48 to 71
// show. The start is a multiple of 12, so the first key is a white C.
ScaleChordKeyboard::Range ScaleChordKeyboard::wantedRange (int lo, int hi) noexcept
{
    int first = 12 * (juce::jmax (lo - 2, 0) / 12);
    int octaves = (juce::jmin (hi + 2, 127) - first + 12) / 12;
    if (octaves < 3)
        octaves = 2;
    if (first + 12 * octaves > 124 && first + 12 * octaves != 128)
        while (first > 11 && first + 12 * octaves > 128)
            first -= 12;
    const int count = first + 12 * octaves > 128 ? 12 * ((128 - first) / 12) : 12 * octaves;
    return {first, count};
}

bool ScaleChordKeyboard::setNoteLevels (const float* newLevels, bool bypassed) noexcept
{
    // newLevels is not read while bypassed. Without a lit note there is nothing to darken, so the
    // call reports no change.
    if (bypassed)
    {
        if (!lit)
            return false;
        levels.fill (0.0f);
        lit = false;
        firstNote = idleFirstNote;
        keyCount = idleKeyCount;
        holdCounter = 0;
        return true;
    }
    bool differs = false;
    // An exact comparison, so even a change below the lit threshold is stored and reported.
    for (int n = 0; n < 128 && !differs; ++n)
        differs = levels[(size_t)n] != newLevels[n];
    if (!differs)
        return false;
    std::copy (newLevels, newLevels + 128, levels.begin());
    int lo, hi;
    lit = litSpan (levels, lo, hi);
    return true;
}

// The hold counts calls, not time. A chord of 60 to 67 inside the idle range 36 to 71 wants 48 to
// 71, and gets it on the 30th call in a row whose wanted range differs from the shown one. A call
// where both agree restarts the count. With no lit note the idle range is wanted, under the same
// hold.
bool ScaleChordKeyboard::updateRange() noexcept
{
    int lo = 0, hi = 0;
    const bool any = litSpan (levels, lo, hi);
    const Range wanted = any ? wantedRange (lo, hi) : Range{idleFirstNote, idleKeyCount};
    const Range shown{firstNote, keyCount};
    const bool outside = any && (lo < firstNote || hi >= firstNote + keyCount);
    bool show = outside;
    if (!outside)
    {
        if (wanted == shown)
            holdCounter = 0;
        else
            show = ++holdCounter >= holdRefreshes;
    }
    if (!show || wanted == shown)
        return false;
    firstNote = wanted.first;
    keyCount = wanted.count;
    holdCounter = 0;
    return true;
}

namespace Virodad
{
// whiteIndex counts from the left of the shown range. A 176 px rect with 14 keys gives (176 - 8) /
// 14 = 12 px per key, of which 11 are filled, leaving a 1 px gap. The zero check prevents a
// division by zero.
juce::Rectangle<float> scaleChordWhiteKey (juce::Rectangle<int> rect, int whiteIndex, int whiteCount) noexcept
{
    const float kw = whiteCount > 0 ? (float)(rect.getWidth() - 8) / (float)whiteCount : 0.0f;
    return {(float)rect.getX() + 4.0f + (float)whiteIndex * kw + 0.5f, (float)rect.getY() + 4.0f, kw - 1.0f,
            (float)rect.getHeight() - 8.0f};
}

void paintScaleChordKeyboard (juce::Graphics& g, juce::Rectangle<int> rect, const ScaleChordKeyboard& keyboard,
                              int rootKey, juce::Colour accent, int octaveOffset)
{
    if (rect.isEmpty())
        return;
    const auto& palette = ThemePalette::instance();
    const auto area = rect.toFloat();
    g.setColour (palette.background.gradientStart.withSaturation (0.03f));
    g.fillRoundedRectangle (area, 4.0f);
    g.setColour (palette.combo.outline);
    g.drawRoundedRectangle (area, 4.0f, 1.0f);
    // The 4 px margins on both sides need at least 9 px to leave anything for the keys.
    if (rect.getWidth() < 9 || rect.getHeight() < 9)
        return;

    // Clamped because these notes index the 128 levels.
    const int first = juce::jlimit (0, 127, keyboard.firstNote);
    const int last = juce::jlimit (first, 127, first + keyboard.keyCount - 1);
    int whites = 0;
    for (int n = first; n <= last; ++n)
        whites += isBlack (n) ? 0 : 1;
    if (whites == 0)
        return;
    const float kw = (float)(rect.getWidth() - 8) / (float)whites;
    const float keyHeight = (float)rect.getHeight() - 8.0f;
    // The second modulo brings negative keys into 0 to 11: -1 becomes 11.
    const int root = ((rootKey % 12) + 12) % 12;
    const juce::Colour rootDot (0xff4ec9d6);
    auto levelOf = [&] (int n) { return juce::jlimit (0.0f, 1.0f, keyboard.levels[(size_t)n]); };
    auto lightAndMark = [&] (juce::Rectangle<float> key, int n, bool black)
    {
        const float l = levelOf (n);
        if (l > litThreshold)
        {
            // The floor of 0.35 keeps faint notes visible: level 0.05 would give about 0.33, while
            // level 0.5 gives 0.625.
            g.setColour (accent.withAlpha (juce::jlimit (0.35f, 0.95f, 0.3f + 0.65f * l)));
            g.fillRect (key);
        }
        else if (n % 12 == root)
        {
            const float d = black ? juce::jmin (0.4f * key.getWidth(), 3.5f) : juce::jmin (0.3f * kw, 4.0f);
            g.setColour (rootDot.withAlpha (black ? 0.85f : 0.7f));
            g.fillEllipse (key.getCentreX() - d / 2.0f, key.getY() + 2.0f, d, d);
        }
    };

    const auto whiteBase = whiteKeyColour (false);
    const auto whiteColours = PianoKeyColours::fromAccent (whiteBase);
    const auto rootColours = PianoKeyColours::fromAccent (whiteBase.darker (0.06f));
    const int detail = keyLabelDetailLevel (kw);
    int index = 0;
    for (int n = first; n <= last; ++n)
    {
        if (isBlack (n))
            continue;
        const auto key = scaleChordWhiteKey (rect, index++, whites);
        paintPianoKeyVariant0 (g, key.toNearestInt(), 1, n % 12 == root ? rootColours : whiteColours, detail);
        lightAndMark (key, n, false);
        if (kw >= 12.0f && n % 12 == 0)
        {
            g.setColour (juce::Colour (0xff555560));
            g.setFont (juce::Font (juce::jlimit (7.0f, 10.0f, 0.5f * kw)));
            g.drawText ("C" + juce::String (n / 12 + octaveOffset),
                        juce::Rectangle<float> (key.getX(), (float)rect.getY() + 4.0f + keyHeight - 12.0f, kw, 11.0f),
                        juce::Justification::centred, false);
        }
    }

    const auto blackColours = PianoKeyColours::defaults();
    const float bw = 0.62f * kw, bh = 0.6f * keyHeight;
    // In this pass index is the number of white keys already passed, which is also the boundary
    // the next black key sits on: C sharp after the first C sits at 1 * kw.
    index = 0;
    for (int n = first; n <= last; ++n)
    {
        if (!isBlack (n))
        {
            ++index;
            continue;
        }
        if (index == 0)
            continue; // a range never starts on a black key; nothing to sit on
        // Centred on the boundary after the white key to its left.
        const float boundary = (float)rect.getX() + 4.0f + (float)index * kw;
        const juce::Rectangle<float> key (boundary - bw / 2.0f, (float)rect.getY() + 4.0f, bw, bh);
        paintPianoKeyVariant1 (g, key.toNearestInt(), 1, blackColours, detail);
        lightAndMark (key, n, true);
    }
}
} // namespace Virodad
