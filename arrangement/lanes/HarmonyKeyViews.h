#pragma once

// The two pictures of the chord and scale editors: a circle of fifths whose
// keys can be clicked, and a small keyboard that shows notes. Neither
// sounds anything. Message thread.

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <vector>

namespace Virodad::HarmonyEditors
{
class CircleOfFifths : public juce::Component
{
public:
    CircleOfFifths();

    struct Key
    {
        int position = -1; // 0..11 clockwise from the top, -1 none
        bool minor = false;
        bool operator== (const Key& o) const noexcept { return position == o.position && minor == o.minor; }
    };

    std::function<void (int pitchClass, bool minor)> onKeyClicked;

    // Set by the owning popup, which repaints.
    bool hasSelection = false;
    int selectedPitchClass = 0;
    bool selectedMinor = false;
    std::vector<int> majorHighlights, minorHighlights;

    float radius() const noexcept;
    Key keyAtPoint (juce::Point<float> p) const;
    static int pitchClassAt (int position, bool minor) noexcept;
    static int positionOf (int pitchClass, bool minor) noexcept;
    // A 12 x 12 square centred on the key's label; empty when the circle is too small.
    juce::Rectangle<int> keyMarkerBounds (int pitchClass, bool minor) const;
    Key getHoveredKey() const noexcept { return hovered; }

    void paint (juce::Graphics&) override;
    void mouseMove (const juce::MouseEvent&) override;
    void mouseExit (const juce::MouseEvent&) override;
    void mouseUp (const juce::MouseEvent&) override;

private:
    juce::Point<float> labelCentre (int position, bool minor) const;
    Key hovered;
};

class MiniKeyboard : public juce::Component
{
public:
    // Set by the owning popup, which repaints. With notes, those notes light
    // (rootNote the root); otherwise every key of a listed pitch class does.
    std::vector<int> pitchClasses, notes;
    int rootPitchClass = -1, rootNote = -1;
    int octaves = 1;

    void paint (juce::Graphics&) override;
};

// "F#m", "gbm", "C": a pitch-class name with sharps or flats, any case; a
// trailing "m" on a name of two or more characters means the minor ring.
bool parseCircleKeyName (const juce::String& name, int& pitchClass, bool& minor);
} // namespace Virodad::HarmonyEditors
