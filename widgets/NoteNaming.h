#pragma once

#include <juce_core/juce_core.h>

#include <functional>

// The process-wide octave numbering of note names (middle C named "C3",
// "C4" or "C5") and the views that follow it. Message thread.
namespace Virodad::NoteNaming
{
// -2 for "C3", 0 for "C5", -1 for anything else ("C4").
int octaveOffsetFor (const juce::String& octaveNumbering);
int getOctaveOffset();
// Stores the offset and tells every registered listener.
void setOctaveNumbering (const juce::String& octaveNumbering);
// A MIDI note's name under the current numbering ("C4"), "--" outside 0..127.
juce::String noteName (int note);

// Views that show note names subscribe while they exist.
class Listener
{
public:
    virtual ~Listener() = default;
    virtual void noteNamingChanged() = 0;
};
// The one process-wide list; a listener already in it is not added twice,
// and one may leave while a notification runs.
juce::ListenerList<Listener>& listenerRegistry();
void notifyNamingChanged();

// Subscribed from construction to destruction.
class ScopedSubscription : public Listener
{
public:
    explicit ScopedSubscription (std::function<void()> onChange);
    ~ScopedSubscription() override;
    void noteNamingChanged() override;

private:
    std::function<void()> onChange;
};
} // namespace Virodad::NoteNaming
