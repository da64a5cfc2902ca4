/*
 * Clicks that hitTest keeps here restart a fade held in flashAlpha; the timer lowers it, paint
 * turns it into a dimmed window around the spared area, and the timer stops itself at zero.
 */
#include "widgets/tutorial/TutorialInputShield.h"

namespace Virodad
{
TutorialInputShield::TutorialInputShield() : UiClockedTimer (this)
{
    setInterceptsMouseClicks (true, true);
    setWantsKeyboardFocus (true);
    setAlwaysOnTop (true);
}

TutorialInputShield::~TutorialInputShield() { stopTimer(); }

// Without a passesThrough callback every point is caught.
bool TutorialInputShield::hitTest (int x, int y) { return ! passesThrough || ! passesThrough ({x, y}); }

void TutorialInputShield::flash()
{
    flashAlpha = 1.0f;
    if (! isTimerRunning())
        startTimerHz (60);
    repaint();
}

void TutorialInputShield::mouseDown (const juce::MouseEvent&) { flash(); }

void TutorialInputShield::mouseDoubleClick (const juce::MouseEvent&) { flash(); }

void TutorialInputShield::timerCallback()
{
    // At 60 Hz the fade lasts about 20 ticks, a third of a second.
    flashAlpha -= 0.05f;
    if (flashAlpha <= 0.0f)
    {
        flashAlpha = 0.0f;
        stopTimer();
    }
    repaint();
}

void TutorialInputShield::paint (juce::Graphics& g)
{
    if (flashAlpha <= 0.001f)
        return;
    g.setColour (juce::Colours::black.withAlpha (flashAlpha * 0.5f));
    const auto spared = sparedAreaProvider ? sparedAreaProvider() : juce::Rectangle<int>();
    if (spared.getWidth() > 0 && spared.getHeight() > 0 && spared.intersects (getLocalBounds()))
    {
        juce::RectangleList<int> dimmed (getLocalBounds());
        // The hole is 3 pixels wider than the outline drawn below, so the outline sits on undimmed
        // ground.
        dimmed.subtract (spared.expanded (8));
        g.fillRectList (dimmed);
        g.setColour (juce::Colour (0xff4fa3ff).withAlpha (flashAlpha));
        g.drawRoundedRectangle (spared.expanded (5).toFloat(), 11.0f, 2.0f);
    }
    else
        g.fillAll();
}

bool TutorialInputShield::keyPressed (const juce::KeyPress& key)
{
    if (key.isKeyCode (juce::KeyPress::escapeKey) && onEscape)
        onEscape();
    // Reports even unused keys as handled, so they go no further.
    return true;
}

void TutorialInputShield::visibilityChanged()
{
    // Keys arrive only with focus, which a component can take only while showing.
    if (isShowing())
        grabKeyboardFocus();
}
} // namespace Virodad
