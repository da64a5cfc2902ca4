/*
 * Turns connection state reports into toasts and a delayed offer to save a local copy. A drop
 * raises a flag and starts a timer; the timer's callback checks again that the same loss still
 * lasts before it offers anything.
 */
#include "cloud/collab/ConnectionLossWatch.h"

#include <juce_events/juce_events.h>

namespace VirodadCollab
{
void ConnectionLossWatch::onConnectionStateChanged (ConnectionState state, bool active, std::function<ConnectionState()> currentState)
{
    sessionActive = active;
    stateNow = std::move (currentState);
    if (state == ConnectionState::disconnected)
    {
        // Presence is cleared on each disconnected report, even one that shows no toast.
        if (clearPresence)
            clearPresence();
        if (!active || connectionLostShown)
            return;
        connectionLostShown = true;
        if (pushToast)
            pushToast ("Connection lost - reconnecting...", juce::Colour (lossColour));
        // A timer keeps the number of its own loss. After a drop, a reconnect and a second drop,
        // the first timer holds 1 against a count of 2 and does nothing.
        const int generation = ++disconnectGeneration;
        // The timer can outlive this object, so it holds the shared flag and reads that before
        // touching any member.
        juce::Timer::callAfterDelay (delayMs, [this, token = alive, generation]
                                     {
                                         if (*token)
                                             maybeOfferLocalSaveAfterProlongedDisconnect (generation);
                                     });
    }
    else if (state == ConnectionState::live && connectionLostShown)
    {
        connectionLostShown = false;
        if (pushToast)
            pushToast ("Reconnected", juce::Colour (reconnectedColour));
    }
}

void ConnectionLossWatch::maybeOfferLocalSaveAfterProlongedDisconnect (int generation)
{
    if ((isShuttingDown && isShuttingDown()) || !sessionActive || !connectionLostShown || generation != disconnectGeneration
        || (stateNow && stateNow() == ConnectionState::live) || localCopyOfferShown || !offerLocalCopy)
        return;
    // Raised before the call, because done may run at once and lower it again.
    localCopyOfferShown = true;
    offerLocalCopy ([this, token = alive] (bool saveCopy)
                    {
                        if (!*token)
                            return;
                        localCopyOfferShown = false;
                        if (saveCopy && saveProjectAs)
                            saveProjectAs();
                    });
}
} // namespace VirodadCollab
