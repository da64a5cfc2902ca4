#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

// The drawing every on-screen piano keyboard shares: banded black keys in
// whole-pixel fills that stay crisp at any zoom, flat white keys, and the
// vertical keyboard of the piano roll and MIDI views. Message thread.
namespace Virodad
{
struct PianoKeyColours
{
    juce::Colour bodyTop, bodyBottom, bodyEdge, shadowStart, shadowEnd, sideHighlight, outline, flat;
    float shadowProportion = 0.22f;

    static PianoKeyColours defaults();
    static PianoKeyColours fromBase (juce::Colour base);
    static PianoKeyColours fromAccent (juce::Colour accent);
};

struct KeyHighlight
{
    float level = 0.0f;
    bool outlined = false;
};

juce::Colour whiteKeyColour (bool isC);
int keyLabelDetailLevel (float keySize);

// One band of a key: where it starts along the key and its colour.
struct KeyBand
{
    int start;
    juce::Colour colour;
};
// The bands of a key of the given length and the body length (for the edge line).
std::vector<KeyBand> keyBands (int length, const PianoKeyColours& colours, int detail, int& bodyLength);

// orientation 1: the key's length runs down; otherwise it runs right.
void paintPianoKeyVariant1 (juce::Graphics& g, juce::Rectangle<int> key, int orientation,
                            const PianoKeyColours& colours, int detail);
void paintPianoKeyVariant0 (juce::Graphics& g, juce::Rectangle<int> key, int orientation,
                            const PianoKeyColours& colours, int detail);

// Lowest note at the bottom; keyState gives each note's activity.
void drawVerticalPianoKeyboard (juce::Graphics& g, juce::Rectangle<int> area, int lowestNote, int noteCount,
                                const std::function<KeyHighlight (int note)>& keyState, juce::Colour highlight,
                                bool octaveLabels);
} // namespace Virodad
