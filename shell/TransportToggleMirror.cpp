/*
 * Passes the store's loop and metronome flags to two button setters, first from the constructor
 * and then on each store notification. Both paths end in follow, which compares each flag with the
 * last one it passed on.
 */
#include "shell/TransportToggleMirror.h"

TransportToggleMirror::TransportToggleMirror (VirodadStore::StateStore& s, std::function<void (bool)> loop,
                                              std::function<void (bool)> metronome)
    : store (s), setLoopButton (std::move (loop)), setMetronomeButton (std::move (metronome))
{
    const auto& project = store.getState().project;
    // The last values start at -1, neither 0 nor 1, so this call runs both setters if set.
    follow (project.isLoopingEnabled, project.metronomeEnabled);
    storeSubscription = store.subscribe (
        [this, alive = guard.aliveFlag()] (const VirodadStore::AppState& state)
        {
            // Copied out as bools, since a posted call runs after this callback's state reference
            // may have ended.
            const bool loopOn = state.project.isLoopingEnabled, metronomeOn = state.project.metronomeEnabled;
            // Off the message thread nothing of the mirror is touched until the posted call checks its flag.
            if (juce::MessageManager::existsAndIsCurrentThread())
                follow (loopOn, metronomeOn);
            else
                juce::MessageManager::callAsync (
                    [self = this, alive, loopOn, metronomeOn]
                    {
                        if (alive->load())
                            self->follow (loopOn, metronomeOn);
                    });
        });
}

TransportToggleMirror::~TransportToggleMirror()
{
    store.unsubscribe (storeSubscription);
    guard.invalidate();
}

void TransportToggleMirror::follow (bool loopOn, bool metronomeOn)
{
    if ((int) loopOn != lastLoop)
    {
        // Stored before the setter runs, so a setter that leads back here with the same flag stops
        // at the comparison.
        lastLoop = (int) loopOn;
        if (setLoopButton)
            setLoopButton (loopOn);
    }
    if ((int) metronomeOn != lastMetronome)
    {
        lastMetronome = (int) metronomeOn;
        if (setMetronomeButton)
            setMetronomeButton (metronomeOn);
    }
}
