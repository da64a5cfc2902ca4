#pragma once

// The anchor paths scripted gestures press on, in musical terms:
// "pianoroll/note/60/beat/4/right", "beats/step/Kick/3", "lanes/tempo/at/8".
// Pure text functions, any thread: an unusable text gives valid false; the
// editors that own the places turn a parsed anchor into a rectangle.
#include <juce_core/juce_core.h>

namespace Virodad
{
namespace PianoRollGesture
{
struct Anchor
{
    enum Kind
    {
        control = 0,
        key = 1,
        gridPoint = 2,
        note = 3, // a whole note: an area, not a press point
        notePart = 4,
        velocityBar = 5
    };
    bool valid = false;
    int kind = control;
    juce::String name; // control
    int pitch = 0;     // 0..127
    double beat = 0.0;
    double length = 1.0; // note, in beats
    int part = 0;        // note part: 0 body, 1 left edge, 2 right edge
};

Anchor parseAnchor (const juce::String& text);
} // namespace PianoRollGesture

namespace BeatsGesture
{
struct Anchor
{
    enum Kind
    {
        control = 0,
        stepCell = 1,
        stepValue = 2,
        wholeRow = 3, // an area, not a press point
        rowPart = 4
    };
    bool valid = false;
    int kind = control;
    juce::String name; // control
    juce::String row;  // a drum name or row number as written, trimmed
    int step = 0;
    juce::String part; // row part
};

Anchor parseAnchor (const juce::String& text);
} // namespace BeatsGesture

namespace LanesGesture
{
struct Anchor
{
    enum Kind
    {
        header = 0,
        wholeLane = 1, // an area, not a press point
        spot = 2,
        item = 3,
        itemPart = 4,
        markersStart = 5,
        markersEnd = 6
    };
    enum Lane
    {
        ruler = 0,
        markers,
        signatures,
        tempo,
        harmony,
        chords,
        scale
    };
    bool valid = false;
    int kind = header;
    int lane = ruler;
    double beat = 0.0;
    double bpm = -1.0;  // a tempo spot's value, -1 when none
    juce::String part;  // "start", "end" or "curve"
};

// The seven lane names, in Lane order.
const juce::StringArray& laneNames();
Anchor parseAnchor (const juce::String& text);
} // namespace LanesGesture
} // namespace Virodad
