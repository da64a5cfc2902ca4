#pragma once

#include <juce_core/juce_core.h>

#include <vector>

namespace Virodad
{
namespace TypingKeyboard
{
// Which keys play: two rows ("twoRows") or one piano row ("pianoRow", with velocity keys).
enum Layout : int
{
    twoRows = 0,
    pianoRow = 1
};
} // namespace TypingKeyboard

// One key of the computer-keyboard piano: its lower-case character (0 for a
// key matched only by its code), its Windows virtual-key code (for letters
// and digits the upper-case character), the MIDI note it stands for and the
// character drawn on it.
struct KeyNoteRecord
{
    juce::juce_wchar character = 0;
    int keyCode = 0;
    int note = 0;
    juce::juce_wchar label = 0;
};

// Layout 0 "twoRows": the two lower letter rows and the number row with the
// row below it; layout 1 "pianoRow": one letter row of white keys, the row
// above it black. Z and X (and C and V in the piano row) are the piano's own
// controls, so no table holds them.
const std::vector<KeyNoteRecord>& computerKeyboardNoteMap (int layout);
inline bool isPianoRowKeyboardLayout (int layout) { return layout == 1; }
inline int keyboardLayoutFromText (const juce::String& text) { return text == "pianoRow" ? 1 : 0; }
inline juce::String keyboardLayoutToText (int layout) { return layout == 1 ? "pianoRow" : "twoRows"; }
} // namespace Virodad
