/*
 * Placing the caret starts or stops the blink timer by keyboard focus; each tick then flips
 * visibility, or hides the caret for good once focus has gone.
 */
#include "theme/FocusCaret.h"

namespace Virodad
{
FocusCaret::FocusCaret (juce::Component* keyFocusOwner) : juce::CaretComponent (keyFocusOwner), owner (keyFocusOwner) {}

FocusCaret::~FocusCaret()
{
    blink.stopTimer();
}

bool FocusCaret::shouldBeShown() const
{
    return owner == nullptr || (owner->hasKeyboardFocus (false) && !owner->isCurrentlyBlockedByAnotherModalComponent());
}

void FocusCaret::setCaretPosition (const juce::Rectangle<int>& characterArea)
{
    // A blocking modal is deliberately not tested here: the timer keeps ticking, so toggle()
    // brings the caret back after the modal closes.
    const bool focused = owner == nullptr || owner->hasKeyboardFocus (false);
    if (focused)
        blink.startTimer (blinkIntervalMs);
    else
        blink.stopTimer();
    setVisible (shouldBeShown());
    setBounds (characterArea.withWidth (2));
}

void FocusCaret::toggle()
{
    // The keys left without the editor placing its caret again.
    if (owner != nullptr && !owner->hasKeyboardFocus (false))
    {
        blink.stopTimer();
        setVisible (false);
        return;
    }
    setVisible (shouldBeShown() && !isVisible());
}
} // namespace Virodad
