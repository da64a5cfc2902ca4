#pragma once

// What the user is told about a lost collaboration connection: one toast when
// it drops during a session, "Reconnected" when it comes back, and once per
// loss, after 45 s still down, the offer to save a local copy. The shell fills
// the callbacks (toasts, the dialog, the save-as chooser). Message thread only.

#include "cloud/collab/CollabTypes.h"

#include <juce_graphics/juce_graphics.h>

#include <functional>
#include <memory>

namespace VirodadCollab
{
class ConnectionLossWatch
{
public:
    std::function<void (const juce::String& text, juce::Colour colour)> pushToast;
    // Shows the offer; done (true) when the user chose to save a copy.
    std::function<void (std::function<void (bool saveCopy)> done)> offerLocalCopy;
    std::function<void()> saveProjectAs;
    std::function<void()> clearPresence;
    std::function<bool()> isShuttingDown;

    explicit ConnectionLossWatch (int offerDelayMs = 45000) : delayMs (offerDelayMs) {}
    ~ConnectionLossWatch() { *alive = false; }

    // sessionActive: the session still runs (stopping it clears that before it disconnects).
    void onConnectionStateChanged (ConnectionState state, bool sessionActive, std::function<ConnectionState()> currentState);
    void reset() { connectionLostShown = false; }

    bool isLossShown() const { return connectionLostShown; }
    int getGeneration() const { return disconnectGeneration; }

    static constexpr juce::uint32 lossColour = 0xffe06c4f, reconnectedColour = 0xff4caf50;

private:
    void maybeOfferLocalSaveAfterProlongedDisconnect (int generation);

    const int delayMs;
    bool connectionLostShown = false, localCopyOfferShown = false, sessionActive = false;
    int disconnectGeneration = 0;
    std::function<ConnectionState()> stateNow;
    std::shared_ptr<bool> alive = std::make_shared<bool> (true);
};
} // namespace VirodadCollab
