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
    void setLayout (int layout);
    int getLayout() const noexcept { return layout; }
    // Ends every held note and forgets the Z, X, C and V holds.
    void releaseAllHeldKeys();
    // Follows the keys' physical state: with polling wanted and no modifier
    // held, keys no longer down are released; otherwise everything is.
    void pollHeldKeys (bool pollingWanted, int modifiers, const std::function<bool (int juceKeyCode)>& isKeyDown);

    int getOctave() const noexcept { return octave; }
    int getVelocity() const noexcept { return velocity; }
    int heldCount (int note) const { return note >= 0 && note < 128 ? holds[(size_t)note] : 0; }
    int transpose = 0;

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
    void press (size_t key);
    void release (size_t key);
    void rebuild();

    int layout = 0, octave = 3, velocity = 100;
    std::vector<Key> keys;
    std::vector<bool> held;
    std::vector<int> heldNote; // the note a down key started, so a later transpose cannot strand it
    std::array<int, 128> holds{};
    bool zHeld = false, xHeld = false, cHeld = false, vHeld = false;
};
} // namespace Virodad
