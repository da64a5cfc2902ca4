/*
 * Keeps one octave offset and one listener list; a new numbering is stored, then announced to the
 * listeners, which can read it through getOctaveOffset.
 */
#include "widgets/NoteNaming.h"

#include "widgets/ValueTexts.h"

namespace Virodad::NoteNaming
{
namespace
{
int noteOctaveOffset = -1; // message thread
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
    return noteOctaveOffset;
}

juce::String noteName (int note)
{
    // One naming rule for the whole program.
    return noteNameWithOctave (note);
}

void setOctaveNumbering (const juce::String& numbering)
{
    // Stored first, because listeners may read it during the notification.
    noteOctaveOffset = octaveOffsetFor (numbering);
    notifyNamingChanged();
}

void notifyNamingChanged()
{
    listenerRegistry().call ([] (Listener& l) { l.noteNamingChanged(); });
}

ScopedSubscription::ScopedSubscription (std::function<void()> callback) : onChange (std::move (callback))
{
    // The list holds a bare pointer, so the destructor has to take it out again.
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

// Created on first use, so a subscriber built during static initialisation finds it ready.
juce::ListenerList<Listener>& listenerRegistry()
{
    static juce::ListenerList<Listener> listeners;
    return listeners;
}
} // namespace Virodad::NoteNaming
