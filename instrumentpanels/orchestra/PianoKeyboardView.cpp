/*
 * Draws a range of MIDI notes as piano keys and turns mouse presses into note on and off calls.
 * Layout, painting and hit testing all rest on two numbers: how many white keys lie before a note,
 * and the width of one white key. The owner sets the range, the mapped keys and the lit keys; a
 * press lights its key here at once and then reports it through onNote.
 */
#include "instrumentpanels/orchestra/PianoKeyboardView.h"

#include "theme/ThemePalette.h"
#include "widgets/NoteNaming.h"
#include "widgets/PianoKeyboardPainter.h"

#include <cmath>

bool PianoKeyboardView::isBlack (int note) noexcept
{
    // The second modulo keeps negative notes in 0..11: -1 gives -1, then 11, which is a white B.
    switch (((note % 12) + 12) % 12)
    {
        case 1: case 3: case 6: case 8: case 10: return true;
        default: return false;
    }
}

std::pair<int, int> PianoKeyboardView::visibleRangeForMappedKeys (const std::array<bool, 128>& keys)
{
    int a = -1, b = -1;
    for (int n = 0; n < 128; ++n)
        if (keys[(size_t) n])
        {
            if (a < 0)
                a = n;
            b = n;
        }
    if (a < 0)
        return {48, 84};
    // Low rounds down and high rounds up to a C: mapped keys 50 to 70 give 48..72. That is two
    // octaves, so the loop below takes low down to 36.
    int low = (a / 12) * 12;
    int high = ((b + 11) / 12) * 12;
    while (high - low < 36)
    {
        // The range grows downwards first; once low has reached 0 it grows upwards instead. Keys 0
        // to 5 start as 0..12 and end as 0..36.
        if (low < 12)
        {
            if (high >= 120)
                break;
            high = juce::jmin (120, high + 12);
        }
        else
            low -= 12;
    }
    return {juce::jmax (low, 0), juce::jmin (high, 120)};
}

void PianoKeyboardView::applyMappedKeyRange (int low, int high)
{
    // Low stops at 126 so that high can still lie at least one note above it.
    const int l = juce::jlimit (0, 126, low);
    const int h = juce::jmax (l + 1, juce::jmin (high, 127));
    // An unchanged range leaves here, so lit keys and a press in progress survive a repeated call.
    if (l == lowNote && h == highNote)
        return;
    lowNote = l;
    highNote = h;
    lit.fill (false);
    mouseNote = -1;
    repaint();
}

void PianoKeyboardView::setMapped (const std::array<bool, 128>& keys)
{
    if (keys == mapped)
        return;
    mapped = keys;
    repaint();
}

bool PianoKeyboardView::setLit (const std::array<bool, 128>& keys)
{
    bool changed = false;
    for (int n = 0; n < 128; ++n)
        if (keys[(size_t) n] != lit[(size_t) n])
        {
            lit[(size_t) n] = keys[(size_t) n];
            // Notes outside the range are stored and count as a change too, but have no key to
            // repaint.
            if (n >= lowNote && n <= highNote)
                repaint (keyBounds (n));
            changed = true;
        }
    return changed;
}

// For a white key this is its position from the left, for a black key the boundary it sits on.
// From 48 on, note 49 and note 50 both give 1, and note 52 gives 2.
int PianoKeyboardView::whiteKeysBefore (int note) const
{
    int count = 0;
    for (int n = lowNote; n < note; ++n)
        if (!isBlack (n))
            ++count;
    return count;
}

float PianoKeyboardView::keyWidth() const
{
    const int whites = highNote >= lowNote ? whiteKeysBefore (highNote + 1) : 0;
    // The range 48..84 holds 22 white keys, so a strip 660 pixels wide has keys of 30. Without
    // white keys the result is 1, which callers can divide by.
    return whites > 0 ? (float) getWidth() / (float) whites : 1.0f;
}

juce::Rectangle<int> PianoKeyboardView::keyBounds (int note) const
{
    const float w = keyWidth();
    const float f = (float) whiteKeysBefore (note);
    // A black key is centred on the boundary between two white ones: with a width of 30, note 49
    // in a range from 48 covers 21 to 39.
    if (isBlack (note))
        return {(int) std::round (f * w - 0.3f * w), 0, juce::jmax (1, (int) std::round (0.6f * w)),
                (int) (0.62f * (float) getHeight())};
    // Both edges are rounded from the exact position, so rounding errors do not add up along the
    // strip; the pixel taken off leaves a gap between neighbours.
    const int left = (int) std::round (f * w), right = (int) std::round ((f + 1.0f) * w);
    return {left, 0, juce::jmax (1, right - left - 1), getHeight()};
}

int PianoKeyboardView::noteAt (int x, int y) const
{
    if (highNote < lowNote)
        return -1;
    const float w = keyWidth();
    // Black keys are tested first because they lie over the white ones; a point between them falls
    // through to the white keys.
    if ((float) y < 0.62f * (float) getHeight())
        for (int n = lowNote; n <= highNote; ++n)
            if (isBlack (n))
            {
                const float f = (float) whiteKeysBefore (n);
                if ((float) x >= f * w - 0.3f * w && (float) x < f * w + 0.3f * w)
                    return n;
            }
    // Truncated towards zero: a point just left of the first key still finds it.
    const int k = (int) ((float) x / w);
    int counter = 0;
    // The counter advances on white keys alone, as isBlack is tested first. With a width of 30, x
    // = 65 gives k = 2, the third white key.
    for (int n = lowNote; n <= highNote; ++n)
        if (!isBlack (n) && counter++ == k)
            return n;
    return -1;
}

void PianoKeyboardView::setKeyLit (int note, bool on)
{
    if (note < 0 || note > 127)
        return;
    lit[(size_t) note] = on;
    if (onNote)
        onNote (note, on);
}

void PianoKeyboardView::mouseDown (const juce::MouseEvent& e)
{
    const int n = noteAt (e.x, e.y);
    if (n < 0)
        return;
    mouseNote = n;
    setKeyLit (n, true);
    repaint();
}

void PianoKeyboardView::mouseDrag (const juce::MouseEvent& e)
{
    const int n = noteAt (e.x, e.y);
    if (n == mouseNote)
        return;
    // The old note goes off before the new one goes on. Dragging off the keys stores -1, so coming
    // back onto a key starts a note again.
    if (mouseNote >= 0)
        setKeyLit (mouseNote, false);
    mouseNote = n;
    if (n >= 0)
        setKeyLit (n, true);
    repaint();
}

void PianoKeyboardView::mouseUp (const juce::MouseEvent&)
{
    if (mouseNote < 0)
        return;
    // mouseNote is cleared before onNote runs, so a handler that asks for it already sees no
    // pressed key.
    setKeyLit (std::exchange (mouseNote, -1), false);
    repaint();
}

void PianoKeyboardView::paint (juce::Graphics& g)
{
    g.fillAll (juce::Colour (0xff1a2230));
    if (highNote < lowNote || whiteKeysBefore (highNote + 1) == 0)
        return;
    const auto accent = ThemePalette::instance().accent.primary;
    const float w = keyWidth();
    const int h = getHeight();
    const int whiteDetail = Virodad::keyLabelDetailLevel (w), blackDetail = Virodad::keyLabelDetailLevel (0.6f * w);
    // White keys go first, since the black ones of the second loop overlap them. In both loops lit
    // wins over mapped.
    for (int n = lowNote; n <= highNote; ++n)
    {
        if (isBlack (n))
            continue;
        const auto key = keyBounds (n);
        const auto base = lit[(size_t) n]      ? accent
                          : mapped[(size_t) n] ? accent.withAlpha (0.45f).interpolatedWith (juce::Colours::white, 0.45f)
                                               : juce::Colour (0xffd5d9e0);
        Virodad::paintPianoKeyVariant0 (g, key, 1, Virodad::PianoKeyColours::fromBase (base), whiteDetail);
        if (n % 12 == 0)
        {
            g.setColour (juce::Colour (0xff556677));
            g.setFont (7.0f);
            g.drawText ("C" + juce::String (n / 12 + Virodad::NoteNaming::getOctaveOffset()),
                        juce::Rectangle<int> (key.getX() + 1, h - 9, (int) w - 2, 8), juce::Justification::centredBottom,
                        false);
        }
    }
    for (int n = lowNote; n <= highNote; ++n)
    {
        if (!isBlack (n))
            continue;
        const auto colours = lit[(size_t) n] ? Virodad::PianoKeyColours::fromBase (accent.darker (0.4f))
                             : mapped[(size_t) n]
                                 ? Virodad::PianoKeyColours::fromBase (
                                     accent.withAlpha (0.6f).interpolatedWith (juce::Colours::black, 0.45f))
                                 : Virodad::PianoKeyColours::defaults();
        Virodad::paintPianoKeyVariant1 (g, keyBounds (n), 1, colours, blackDetail);
    }
}
