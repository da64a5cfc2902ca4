#include "widgets/NoteNaming.h"

namespace Virodad::NoteNaming
{
namespace
{
int octaveOffset = -1; // message thread
}

int octaveOffsetFor (const juce::String& numbering)
{
    if (numbering == "C3")
        return -2;
    if (numbering == "C5")
        return 0;
    return -1;
}

int getOctaveOffset()
{
    return octaveOffset;
}

juce::String noteName (int note)
{
    if (note < 0 || note > 127)
        return "--";
    static const char* const names[] = {"C", "C#", "D", "D#", "E", "F", "F#", "G", "G#", "A", "A#", "B"};
    return juce::String (names[note % 12]) + juce::String (octaveOffset + note / 12);
}

void setOctaveNumbering (const juce::String& numbering)
{
    octaveOffset = octaveOffsetFor (numbering);
    notifyNamingChanged();
}

void notifyNamingChanged()
{
    listenerRegistry().call ([] (Listener& l) { l.noteNamingChanged(); });
}

ScopedSubscription::ScopedSubscription (std::function<void()> callback) : onChange (std::move (callback))
{
    listenerRegistry().add (this);
}

ScopedSubscription::~ScopedSubscription()
{
    listenerRegistry().remove (this);
}

void ScopedSubscription::noteNamingChanged()
{
    if (onChange)
        onChange();
}

juce::ListenerList<Listener>& listenerRegistry()
{
    static juce::ListenerList<Listener> listeners;
    return listeners;
}
} // namespace Virodad::NoteNaming
