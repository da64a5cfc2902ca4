#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <array>
#include <functional>
#include <utility>

// The orchestra panel's keyboard strip: a range of keys, the keys the layer's
// SFZ maps and the keys that sound; mouse presses report note on and off.
// Repaints only the keys whose look changed. Message thread only.
class PianoKeyboardView : public juce::Component
{
public:
    std::function<void (int note, bool down)> onNote;

    // The range the owner shows for a set of mapped keys: whole octaves, at
    // least three of them, inside 0..120; 48..84 without a mapped key.
    static std::pair<int, int> visibleRangeForMappedKeys (const std::array<bool, 128>& mapped);

    void applyMappedKeyRange (int low, int high);
    void setMapped (const std::array<bool, 128>& keys);
    // Stores the flags; repaints the keys that changed. False when none did.
    bool setLit (const std::array<bool, 128>& keys);

    int noteAt (int x, int y) const;
    int getLowNote() const noexcept { return lowNote; }
    int getHighNote() const noexcept { return highNote; }
    int getMouseNote() const noexcept { return mouseNote; }
    const std::array<bool, 128>& getLit() const noexcept { return lit; }
    const std::array<bool, 128>& getMapped() const noexcept { return mapped; }

    void paint (juce::Graphics&) override;
    void mouseDown (const juce::MouseEvent&) override;
    void mouseDrag (const juce::MouseEvent&) override;
    void mouseUp (const juce::MouseEvent&) override;

    static bool isBlack (int note) noexcept;

private:
    float keyWidth() const;
    int whiteKeysBefore (int note) const;
    juce::Rectangle<int> keyBounds (int note) const;
    void setKeyLit (int note, bool on);

    int lowNote = 48, highNote = 84, mouseNote = -1;
    std::array<bool, 128> mapped{}, lit{};
};
