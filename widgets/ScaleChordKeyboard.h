#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <array>

// The scale-and-chord panel's live keyboard: which notes the effect plays,
// over a range that follows them, with the key's roots marked. The model is
// fed on every rack refresh; a range that would shrink or shift waits a while
// so the keyboard does not jump with each chord. Message thread.
struct ScaleChordKeyboard
{
    static constexpr int idleFirstNote = 36, idleKeyCount = 36;
    static constexpr int holdRefreshes = 30;

    std::array<float, 128> levels{};
    bool lit = false;
    int firstNote = idleFirstNote, keyCount = idleKeyCount;
    int holdCounter = 0;

    struct Range
    {
        int first, count;
        bool operator== (const Range& o) const noexcept { return first == o.first && count == o.count; }
    };
    // The range that shows the lit notes lo..hi (whole octaves, at least two).
    static Range wantedRange (int lo, int hi) noexcept;

    // Takes the slot's 128 output levels (0..1); true when they changed.
    // Bypassed, a lit keyboard goes dark and back to the idle range at once.
    bool setNoteLevels (const float* newLevels, bool bypassed) noexcept;
    // Moves the shown range toward the lit notes (at once for notes outside
    // it, else after the hold); true when it moved.
    bool updateRange() noexcept;
};

namespace Virodad
{
// Draws the keyboard into rect: lit notes in the accent, unlit roots with a
// dot, octave labels on C keys when they fit ("C-1".."C9" by the offset).
void paintScaleChordKeyboard (juce::Graphics& g, juce::Rectangle<int> rect, const ScaleChordKeyboard& keyboard,
                              int rootKey, juce::Colour accent, int octaveOffset);
// White key i of the shown keys (counting white keys only) and its width.
juce::Rectangle<float> scaleChordWhiteKey (juce::Rectangle<int> rect, int whiteIndex, int whiteCount) noexcept;
} // namespace Virodad
