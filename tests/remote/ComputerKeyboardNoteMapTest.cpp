/*
 * Compares the note tables of the two computer keyboard layouts with full copies kept here, then
 * checks rules that hold across a table and the text form of the layout setting. Layout 1 is the
 * piano row; other numbers fall back to the two-row layout, in the tables as well as in the text.
 * A deliberate change to a table therefore has to be made in the copy here too.
 */
#include "remote/ComputerKeyboardNoteMap.h"

#include <gtest/gtest.h>

#include <set>

// Both key tables whole, in order: a key moved or a note shifted by one is a
// piano that plays wrong notes under the user's fingers.
namespace Virodad
{
namespace
{
struct Key
{
    // Is 0 in entries such as key code 192, so there only the key code tells which key is meant.
    juce::juce_wchar character;
    int keyCode, note;
    juce::juce_wchar label;
};

const std::vector<Key> pianoRow {
    {'a', 65, 48, 'A'}, {'w', 87, 49, 'W'}, {'s', 83, 50, 'S'}, {'e', 69, 51, 'E'}, {'d', 68, 52, 'D'},
    {'f', 70, 53, 'F'}, {'t', 84, 54, 'T'}, {'g', 71, 55, 'G'}, {'y', 89, 56, 'Y'}, {'h', 72, 57, 'H'},
    {'u', 85, 58, 'U'}, {'j', 74, 59, 'J'}, {'k', 75, 60, 'K'}, {'o', 79, 61, 'O'}, {'l', 76, 62, 'L'},
    {'p', 80, 63, 'P'}, {0, 192, 64, 0x00D6}, {0, 222, 65, 0x00C4},
};

// The lower pair of rows comes first, from 37 to 52, and the upper pair starts again at 48 with Q.
// Notes are therefore not in rising order over the whole table, and 48 to 52 appear twice.
const std::vector<Key> twoRows {
    {'s', 83, 37, 'S'},  {'d', 68, 39, 'D'},  {'c', 67, 40, 'C'},   {'v', 86, 41, 'V'},      {'g', 71, 42, 'G'},
    {'b', 66, 43, 'B'},  {'h', 72, 44, 'H'},  {'n', 78, 45, 'N'},   {'j', 74, 46, 'J'},      {'m', 77, 47, 'M'},
    {',', 188, 48, ','}, {'l', 76, 49, 'L'},  {'.', 190, 50, '.'},  {0, 192, 51, 0x00D6},    {0, 189, 52, '-'},
    {'q', 81, 48, 'Q'},  {'2', 50, 49, '2'},  {'w', 87, 50, 'W'},   {'3', 51, 51, '3'},      {'e', 69, 52, 'E'},
    {'r', 82, 53, 'R'},  {'5', 53, 54, '5'},  {'t', 84, 55, 'T'},   {'6', 54, 56, '6'},      {'y', 89, 57, 'Y'},
    {'7', 55, 58, '7'},  {'u', 85, 59, 'U'},  {'i', 73, 60, 'I'},   {'9', 57, 61, '9'},      {'o', 79, 62, 'O'},
    {'0', 48, 63, '0'},  {'p', 80, 64, 'P'},  {0, 221, 65, 0x00C5}, {0, 186, 67, 0x00A8},
};

TEST (ComputerKeyboardNoteMap, BothLayoutsHoldTheirKeysInOrder)
{
    struct Case
    {
        int layout;
        const std::vector<Key>* expected;
    };
    for (const auto& c : {Case {0, &twoRows}, Case {1, &pianoRow}, Case {7, &twoRows}, Case {-1, &twoRows}})
    {
        SCOPED_TRACE (c.layout);
        const auto& table = computerKeyboardNoteMap (c.layout);
        // Must stop the test on a mismatch, since the loop below uses the same index for both
        // tables.
        ASSERT_EQ (table.size(), c.expected->size());
        for (size_t i = 0; i < table.size(); ++i)
        {
            const auto& want = (*c.expected)[i];
            EXPECT_EQ (table[i].character, want.character) << i;
            EXPECT_EQ (table[i].keyCode, want.keyCode) << i;
            EXPECT_EQ (table[i].note, want.note) << i;
            EXPECT_EQ (table[i].label, want.label) << i;
        }
        // Compares addresses and not contents: a second call has to return the very same table.
        EXPECT_EQ (&table, &computerKeyboardNoteMap (c.layout)) << "built once";
    }
}

TEST (ComputerKeyboardNoteMap, ThePianosOwnControlKeysAreInNoTable)
{
    for (const int layout : {0, 1})
        for (const auto& key : computerKeyboardNoteMap (layout))
        {
            EXPECT_NE (key.keyCode, 'Z') << layout;
            EXPECT_NE (key.keyCode, 'X') << layout;
            // C and V are barred from the piano row only; in the two-row layout they play 40 and
            // 41.
            if (layout == 1)
            {
                EXPECT_TRUE (key.keyCode != 'C' && key.keyCode != 'V') << key.keyCode;
            }
        }

    std::multiset<int> notes;
    for (const auto& key : computerKeyboardNoteMap (0))
        notes.insert (key.note);
    for (const int missing : {36, 38, 66})
        EXPECT_EQ (notes.count (missing), 0u) << missing;
    for (int note = 48; note <= 52; ++note)
        EXPECT_EQ (notes.count (note), 2u) << "both pairs of rows play " << note;
}

TEST (ComputerKeyboardNoteMap, TheSettingIsStoredAsText)
{
    struct Case
    {
        const char* text;
        int layout;
    };
    // The text is matched exactly, with no trimming or change of case, and anything unknown gives
    // layout 0 instead of an error.
    for (const auto& c : {Case {"pianoRow", 1}, Case {"twoRows", 0}, Case {"", 0}, Case {"PianoRow", 0},
                          Case {" pianoRow", 0}})
        EXPECT_EQ (keyboardLayoutFromText (c.text), c.layout) << c.text;
    EXPECT_EQ (keyboardLayoutToText (1), "pianoRow");
    for (const int layout : {0, 2, -1})
        EXPECT_EQ (keyboardLayoutToText (layout), "twoRows") << layout;
    EXPECT_TRUE (isPianoRowKeyboardLayout (1));
    EXPECT_FALSE (isPianoRowKeyboardLayout (0));
    EXPECT_FALSE (isPianoRowKeyboardLayout (7));
}
} // namespace
} // namespace Virodad
