#pragma once

#include <juce_core/juce_core.h>

#include <optional>

// A "beats/" anchor path of scripted gestures and the remote control, as
// the beats editor resolves it.
struct BeatsAnchor
{
    enum Kind
    {
        element = 0,    // "toolbar", "grid", "rows" or a toolbar element
        stepCell = 1,   // "step/<row>/<step>"
        stepValue = 2,  // "step/<row>/<step>/value"
        row = 3,        // "row/<row>"
        rowPart = 4     // "row/<row>/<part>"
    };
    int kind = element;
    juce::String name;    // element or row part
    juce::String rowText; // a row index or a drum name
    int step = 0;

    // The text after "beats/"; none for any other shape (an empty part, a
    // step that is not one to three digits).
    static std::optional<BeatsAnchor> parse (const juce::String& path);
};
