#pragma once

#include <juce_core/juce_core.h>

// The process-wide octave numbering of note names (middle C named "C3",
// "C4" or "C5") and the views that follow it. Message thread.
namespace Virodad::NoteNaming
{
// -2 for "C3", 0 for "C5", -1 for anything else ("C4").
int octaveOffsetFor (const juce::String& octaveNumbering);
int getOctaveOffset();
// Stores the offset and tells every registered listener.
void setOctaveNumbering (const juce::String& octaveNumbering);

// Views that show note names subscribe while they exist.
class Listener
{
public:
    virtual ~Listener() = default;
    virtual void noteNamingChanged() = 0;
};
juce::ListenerList<Listener>& listenerRegistry();
} // namespace Virodad::NoteNaming
