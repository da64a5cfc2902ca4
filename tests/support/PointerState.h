#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace VirodadTest
{
// Where a fresh display has its pointer: the middle of the main screen.
inline juce::Point<int> restingPointerPosition()
{
    if (const auto* display = juce::Desktop::getInstance().getDisplays().getPrimaryDisplay())
        return display->totalArea.getCentre();
    return {};
}

// Tells the framework the pointer is at a screen point with no button held.
// It replays the remembered point as a hover whenever windows change, and
// simulated events of earlier tests leave it (and a held button) wherever
// they were. `window` is any component on the desktop, through whose peer
// the move is told; a point outside every window leaves nothing hovered.
inline void rememberPointerAt (juce::Point<int> onScreen, juce::Component& window)
{
    juce::ModifierKeys::currentModifiers = {};
    if (auto* peer = window.getPeer())
        peer->handleMouseEvent (juce::MouseInputSource::InputSourceType::mouse,
                                peer->getComponent().getLocalPoint (nullptr, onScreen.toFloat()), {},
                                juce::MouseInputSource::defaultPressure, 0.0f, juce::Time::currentTimeMillis());
}

// The window system's pointer and the framework's memory of it, both at a screen point.
inline void movePointerTo (juce::Point<int> onScreen, juce::Component& window)
{
    juce::Desktop::setMousePosition (onScreen);
    rememberPointerAt (onScreen, window);
}

// The pointer as a window finds it on a fresh display, whatever ran before.
inline void restPointer (juce::Component& window) { movePointerTo (restingPointerPosition(), window); }

// Before a window goes: the framework's pointer off every window, no button
// held, so nothing of this test's pointer is replayed in the next one's.
inline void liftPointer (juce::Component& window) { rememberPointerAt ({-100000, -100000}, window); }
} // namespace VirodadTest
