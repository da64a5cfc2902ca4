#pragma once

#include <vector>

namespace Virodad
{
// One key of a computer-keyboard note layout: its key code (a JUCE key code,
// upper-case letters and punctuation), an optional second code and the note
// offset it plays.
struct KeyNoteRecord
{
    int keyCode = 0, secondKeyCode = 0, noteOffset = 0;
};

// The layouts: 0 QWERTY, 1 QWERTZ, 2 AZERTY; any other value reads as 0.
// Two rows: the home row plays the white keys, the row above the black keys.
inline std::vector<KeyNoteRecord> computerKeyboardNoteMap (int layout)
{
    std::vector<KeyNoteRecord> keys = {{'A', 0, 0},  {'W', 0, 1},  {'S', 0, 2},  {'E', 0, 3},  {'D', 0, 4},
                                       {'F', 0, 5},  {'T', 0, 6},  {'G', 0, 7},  {'Y', 0, 8},  {'H', 0, 9},
                                       {'U', 0, 10}, {'J', 0, 11}, {'K', 0, 12}, {'O', 0, 13}, {'L', 0, 14},
                                       {'P', 0, 15}, {';', 0, 16}};
    for (auto& k : keys)
    {
        if (layout == 1 && k.keyCode == 'Y')
            k.keyCode = 'Z';
        else if (layout == 2)
        {
            if (k.keyCode == 'A')
                k.keyCode = 'Q';
            else if (k.keyCode == 'W')
                k.keyCode = 'Z';
            else if (k.keyCode == ';')
                k.keyCode = 'M';
        }
    }
    return keys;
}
} // namespace Virodad
