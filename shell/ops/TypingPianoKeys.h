#pragma once

// The computer-keyboard piano's key-down side: the layout's keys play notes
// (semitone offset + 12 x octave + transpose - 24), Z and X shift the octave,
// C and V (piano-row layout only) change the velocity. A note sounds while
// any key holding it is down. Message thread.

#include <juce_gui_basics/juce_gui_basics.h>

#include <array>
#include <functional>
#include <vector>

namespace Virodad
{
class TypingPianoKeys
{
public:
    // Modifier flags as the key routing passes them.
    static constexpr int shiftFlag = 1, ctrlFlag = 2, altFlag = 4;
    static int modifierFlags (const juce::ModifierKeys& m);

    explicit TypingPianoKeys (int layout = 0);

    bool isPianoKey (int keyCode, int modifiers) const;
    // Plays or acts; true when it was one of the piano's keys.
    bool keyDown (int keyCode, int modifiers);
    // A released key ends its note (the key-up side).
    bool keyUp (int keyCode);
    void shiftOctave (int delta);
    void changeVelocity (int delta);
    // 0..6; a change reaches onOctaveChanged. Held notes keep the octave they started in.
    void setOctave (int octave);
    void setTranspose (int semitones); // -12..12
    void setVelocity (int velocity);   // 1..127
    // Presses or releases key k of the layout's table (repeats of either do
    // nothing); a note sounds while any key holding it is down.
    void setKeyDown (int key, bool down);
    void setLayout (int layout);
    int getLayout() const noexcept { return layout; }
    // Ends every held note and forgets the Z, X, C and V holds.
    void releaseAllHeldKeys();
    // Follows the keys' physical state: with polling wanted and no modifier
    // held, keys no longer down are released; otherwise everything is.
    void pollHeldKeys (bool pollingWanted, int modifiers, const std::function<bool (int juceKeyCode)>& isKeyDown);
    // False when no note or Z/X/C/V hold is held and none of the layout's keys
    // is down: a poll would then change nothing.
    bool pollCouldChange (const std::function<bool (int juceKeyCode)>& isKeyDown) const;

    int getOctave() const noexcept { return octave; }
    int getVelocity() const noexcept { return velocity; }
    int getTranspose() const noexcept { return transpose; }
    int heldCount (int note) const { return note >= 0 && note < 128 ? holds[(size_t)note] : 0; }

    std::function<void (int note, int velocity)> onNoteOn;
    std::function<void (int note)> onNoteOff;
    std::function<void (int octave)> onOctaveChanged;
    std::function<void (int newVelocity, int oldVelocity)> onVelocityChanged;

private:
    struct Key
    {
        int juceKeyCode = 0, virtualKey = 0, offset = 0;
    };
    int findKey (int keyCode) const;
    void releaseKeys();
    void rebuildKeyTable();

    int layout = 0, octave = 3, velocity = 100, transpose = 0;
    std::vector<Key> keys;
    std::vector<bool> held;
    std::vector<int> heldNote; // the note a down key started, so a later transpose cannot strand it
    std::array<int, 128> holds{};
    bool zHeld = false, xHeld = false, cHeld = false, vHeld = false;
};
} // namespace Virodad
