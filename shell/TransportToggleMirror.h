#pragma once

#include "shell/DeferredCallbackGuard.h"
#include "store/StateStore.h"

#include <functional>

// Keeps the Loop and Metronome buttons in step with the project when the
// flags change from elsewhere (undo, remote control, a project load). It
// observes the store and calls a setter only when its flag moved since the
// last state it saw. Setters run on the message thread; a state notified on
// another thread is handed over by a posted call, which its guard turns into
// nothing once the mirror is gone (the retire rule: the destructor
// unsubscribes and invalidates the guard).
class TransportToggleMirror
{
public:
    TransportToggleMirror (VirodadStore::StateStore& store, std::function<void (bool)> setLoopButton,
                           std::function<void (bool)> setMetronomeButton);
    ~TransportToggleMirror();

    TransportToggleMirror (const TransportToggleMirror&) = delete;
    TransportToggleMirror& operator= (const TransportToggleMirror&) = delete;

    // Message thread: the setters for the flags of this state, where they moved.
    void follow (bool loopOn, bool metronomeOn);

private:
    VirodadStore::StateStore& store;
    std::function<void (bool)> setLoopButton, setMetronomeButton;
    int storeSubscription = 0;
    int lastLoop = -1, lastMetronome = -1; // -1: nothing shown yet
    Virodad::DeferredCallbackGuard guard;
};
