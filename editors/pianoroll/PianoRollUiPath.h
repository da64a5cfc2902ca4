#pragma once

// The "pianoroll/..." paths that tutorials and scripted gestures use to point
// at the piano roll: a named control, a key, a grid point, a note, a note's
// edge or a velocity bar. Pure; any thread.

#include <juce_core/juce_core.h>

namespace Virodad
{
struct PianoRollUiPath
{
    enum Kind
    {
        anchor = 0,
        key = 1,
        gridPoint = 2,
        note = 3,
        noteEdge = 4,
        velocityBar = 5
    };

    bool valid = false;
    int kind = anchor;
    juce::String name;
    int pitch = 0;
    double beat = 0.0;
    double length = 1.0;
    int edgePart = 0; // 0 body, 1 left, 2 right
};

PianoRollUiPath parsePianoRollUiPath (const juce::String& path);
} // namespace Virodad
