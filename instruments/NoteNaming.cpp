/*
 * Passes a naming change through one shared listener list to the callback of each subscription,
 * which adds and removes itself.
 */
#include "instruments/NoteNaming.h"

namespace NoteNaming
{
juce::ListenerList<Listener>& listeners()
{
    static juce::ListenerList<Listener> list;
    return list;
}

void notifyNamingChanged()
{
    listeners().call ([] (Listener& l) { l.noteNamingChanged(); });
}

ScopedSubscription::ScopedSubscription (std::function<void()> callback) : onChange (std::move (callback))
{
    listeners().add (this);
}

ScopedSubscription::~ScopedSubscription()
{
    listeners().remove (this);
}

void ScopedSubscription::noteNamingChanged()
{
    // An empty callback is allowed and ignores the notice.
    if (onChange)
        onChange();
}
} // namespace NoteNaming
