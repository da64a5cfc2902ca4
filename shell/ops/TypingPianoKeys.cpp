/*
 * Turns computer keys into note, octave and velocity callbacks. Presses arrive through keyDown and
 * keyUp or through pollHeldKeys, and for note keys both ways meet in setKeyDown. There held and
 * heldNote run parallel to the key table, while holds counts how many down keys share a note, so
 * the first one sends the note-on and the last one the note-off. Whatever rebuilds the table has
 * to release the held keys first, since these records go by table index.
 */
#include "shell/ops/TypingPianoKeys.h"

#include "platform/VirtualKeyCodes.h"
#include "remote/ComputerKeyboardNoteMap.h"

namespace Virodad
{
namespace
{
int upper (int keyCode)
{
    return (int)juce::CharacterFunctions::toUpperCase ((juce::juce_wchar)keyCode);
}
} // namespace

int TypingPianoKeys::modifierFlags (const juce::ModifierKeys& m)
{
    return (m.isShiftDown() ? shiftFlag : 0) | (m.isCtrlDown() || m.isCommandDown() ? ctrlFlag : 0)
           | (m.isAltDown() ? altFlag : 0);
}

TypingPianoKeys::TypingPianoKeys (int l) : layout (l == 1 ? 1 : 0) { rebuildKeyTable(); }

// Clears the hold records without sending note-offs, so sounding notes must have been ended before
// this runs.
void TypingPianoKeys::rebuildKeyTable()
{
    keys.clear();
    for (const auto& k : computerKeyboardNoteMap (layout))
        keys.push_back ({juceKeyCodeForVirtualKey (k.keyCode), k.keyCode, k.note});
    held.assign (keys.size(), false);
    heldNote.assign (keys.size(), 0);
    holds.fill (0);
}

int TypingPianoKeys::findKey (int keyCode) const
{
    const int code = upper (keyCode);
    for (size_t i = 0; i < keys.size(); ++i)
        if (keys[i].juceKeyCode == code)
            return (int)i;
    return -1;
}

bool TypingPianoKeys::isPianoKey (int keyCode, int modifiers) const
{
    if ((modifiers & (shiftFlag | ctrlFlag | altFlag)) != 0)
        return false;
    const int code = upper (keyCode);
    if (code == 'Z' || code == 'X' || (Virodad::isPianoRowKeyboardLayout (layout) && (code == 'C' || code == 'V')))
        return true;
    return findKey (keyCode) >= 0;
}

bool TypingPianoKeys::keyDown (int keyCode, int modifiers)
{
    if (modifiers != 0)
        return false;
    const int code = upper (keyCode);
    // True only for the first press: auto-repeat finds the flag already set, so holding X moves
    // one octave until keyUp, a poll or a release clears the flag.
    auto once = [] (bool& flag) { return !std::exchange (flag, true); };
    if (code == 'X' || code == 'Z')
    {
        if (once (code == 'X' ? xHeld : zHeld))
            shiftOctave (code == 'X' ? 1 : -1);
        return true;
    }
    if (Virodad::isPianoRowKeyboardLayout (layout) && (code == 'C' || code == 'V'))
    {
        if (once (code == 'C' ? cHeld : vHeld))
            changeVelocity (code == 'C' ? -20 : 20);
        return true;
    }
    const int key = findKey (keyCode);
    if (key < 0)
        return false;
    setKeyDown (key, true);
    return true;
}

// Kept for tests: the window polls held keys and releases them through setKeyDown.
bool TypingPianoKeys::keyUp (int keyCode)
{
    const int code = upper (keyCode);
    if (code == 'X' || code == 'Z' || code == 'C' || code == 'V')
    {
        (code == 'X' ? xHeld : code == 'Z' ? zHeld : code == 'C' ? cHeld : vHeld) = false;
        return true;
    }
    const int key = findKey (keyCode);
    if (key < 0)
        return false;
    setKeyDown (key, false);
    return true;
}

void TypingPianoKeys::setKeyDown (int k, bool down)
{
    if (k < 0 || k >= (int)keys.size() || held[(size_t)k] == down)
        return; // not a key, or auto-repeat
    const auto key = (size_t)k;
    held[key] = down;
    if (down)
    {
        // An offset of 48 at octave 3 with transpose 2 gives 48 + 36 + 2 - 24 = 62. Clamping to
        // 0..127 can bring two keys onto one note, which the count in holds allows for.
        const int note = heldNote[key] = juce::jlimit (0, 127, keys[key].offset + 12 * octave + transpose - 24);
        if (holds[(size_t)note]++ == 0 && onNoteOn)
            onNoteOn (note, velocity);
        return;
    }
    // Uses the note stored at the press, because octave or transpose may have changed since and a
    // fresh calculation could end the wrong note.
    const int note = heldNote[key];
    if (holds[(size_t)note] > 0 && --holds[(size_t)note] == 0 && onNoteOff)
        onNoteOff (note);
}

void TypingPianoKeys::releaseKeys()
{
    for (size_t i = 0; i < keys.size(); ++i)
        setKeyDown ((int)i, false);
}

void TypingPianoKeys::releaseAllHeldKeys()
{
    releaseKeys();
    zHeld = xHeld = cHeld = vHeld = false;
}

void TypingPianoKeys::shiftOctave (int delta)
{
    // Ends the notes of the old octave before the change; this happens even at the limits 0 and 6,
    // where the octave then stays as it is.
    releaseKeys();
    setOctave (octave + delta);
}

void TypingPianoKeys::setOctave (int next)
{
    next = juce::jlimit (0, 6, next);
    if (next == octave)
        return;
    octave = next;
    if (onOctaveChanged)
        onOctaveChanged (octave);
}

void TypingPianoKeys::setTranspose (int semitones) { transpose = juce::jlimit (-12, 12, semitones); }

void TypingPianoKeys::setVelocity (int v) { velocity = juce::jlimit (1, 127, v); }

void TypingPianoKeys::changeVelocity (int delta)
{
    int next = velocity + delta;
    // Steps stay within 10..120: from 20, a step of -20 gives 0 and becomes 10; from 120, a step
    // of +20 changes nothing and sends no callback.
    next = next <= 9 ? 10 : juce::jmin (next, 120);
    if (next == velocity)
        return;
    const int old = std::exchange (velocity, juce::jmin (next, 127));
    if (onVelocityChanged)
        onVelocityChanged (velocity, old);
}

void TypingPianoKeys::setLayout (int l)
{
    l = l == 1 ? 1 : 0;
    if (l == layout)
        return;
    // Must come before the rebuild, while the indices and stored notes still belong to the old
    // table.
    releaseKeys();
    layout = l;
    cHeld = vHeld = false;
    rebuildKeyTable();
}

bool TypingPianoKeys::pollCouldChange (const std::function<bool (int)>& isKeyDown) const
{
    if (zHeld || xHeld || cHeld || vHeld)
        return true;
    // A key marked as held is enough for true without asking the keyboard, since a poll may have
    // to release it.
    for (size_t i = 0; i < keys.size(); ++i)
        if (held[i] || (keys[i].virtualKey > 0 && isKeyDown && isKeyDown (keys[i].juceKeyCode)))
            return true;
    return false;
}

void TypingPianoKeys::pollHeldKeys (bool pollingWanted, int modifiers, const std::function<bool (int)>& isKeyDown)
{
    if (keys.empty())
        return;
    if (!pollingWanted || modifiers != 0 || !isKeyDown)
    {
        releaseAllHeldKeys();
        return;
    }
    // A poll can only end these four holds; they begin in keyDown, which also does the octave or
    // velocity step.
    for (auto [flag, code] : {std::pair{&zHeld, 'Z'}, {&xHeld, 'X'}, {&cHeld, 'C'}, {&vHeld, 'V'}})
        if (*flag && !isKeyDown (code))
            *flag = false;
    for (size_t i = 0; i < keys.size(); ++i)
    {
        // This can start notes as well as end them: a key found down but not yet held is pressed
        // here. A key without a positive virtual key code counts as up.
        setKeyDown ((int)i, keys[i].virtualKey > 0 && isKeyDown (keys[i].juceKeyCode));
    }
}
} // namespace Virodad
