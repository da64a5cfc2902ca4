#pragma once

#include "widgets/UiFrameClock.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

// Plays one scripted pointer gesture on one component in real time: it builds
// the mouse events itself and calls the target's callbacks directly, never
// the operating system's input queue. The visible pointer is the observer's
// business (the tutorial overlay). Paced by the UI frame clock at 60 Hz.
// Message thread only; owns a copy of the Spec it plays.
namespace Virodad
{
// The stages a gesture reports, at namespace level so that a header can name
// them without this one.
namespace GesturePhases
{
enum Phase : int
{
    approach = 0,
    arrived = 1,
    pressed = 2,
    moving = 3,
    released = 4,
    keyPressed = 5,
    finished = 6
};
} // namespace GesturePhases

class SyntheticPointerGesture : private UiClockedTimer
{
public:
    enum Kind
    {
        drag = 0,
        click = 1,
        hover = 2,
        wheel = 3,
        type = 4,
        doubleClick = 5
    };

    // A builder's "kind" parameter: empty means a drag; "wheel" only where the anchor takes one.
    // False for any other name.
    static bool kindFromName (const juce::String& name, bool wheelAllowed, int& kind);

    using Phase = GesturePhases::Phase;
    using enum GesturePhases::Phase;

    struct Spec
    {
        int kind = drag;
        juce::Point<float> from, to; // target coordinates
        int modifiers = 0;           // shift 1, ctrl/command 2, alt 4
        juce::Point<float> approachFrom;
        bool hasApproachFrom = false;
        int wheelNotches = 0; // positive turns up
        juce::String text;
        std::function<void (const juce::String&)> typeCharacter;
        std::function<void()> pressAction; // stands in for a click's press and release
        std::function<void()> onArrive;
        bool rightButton = false;
        juce::KeyPress key;
        bool hasKey = false;
        std::function<void (const juce::KeyPress&)> keyHandler;
        int approachMs = 0, holdMs = 0, durationMs = 0, settleMs = 0;
    };

    // Told of every stage with a point in the target's coordinates; set before start.
    std::function<void (Phase, juce::Point<float>)> observer;

    SyntheticPointerGesture();
    ~SyntheticPointerGesture() override;

    // A gesture still running is finished at once first. A gesture without
    // any duration is delivered entirely inside this call.
    void start (juce::Component& target, const Spec& spec);
    // Delivers what is left of a running gesture at once, observer reports included.
    void finishNow();
    // Stops; a held button is dragged back to the press point and released.
    void cancel();
    // Stops without delivering anything (the owner is going away).
    void abandon();
    bool isRunning() const noexcept;
    Phase getPhase() const noexcept { return phase; }

    static int totalDurationMs (const Spec& spec);

    // Runs one step as if elapsedMs had passed since the start (tests pace
    // gestures with it instead of the clock).
    void stepAtForTesting (double elapsedMs);

private:
    void timerCallback() override;
    bool step (double elapsedMs);
    void reset();
    void report (Phase p, juce::Point<float> point);
    void applyButtonHover();

    juce::MouseEvent makeEvent (juce::Point<float> position, int mods, int clicks, bool dragged) const;
    void deliverMove (juce::Point<float> p, bool withModifiers);
    void deliverPress (int clicks);
    void deliverDrag (juce::Point<float> p);
    void deliverRelease (juce::Point<float> p, int clicks);
    void deliverDoubleClick();
    void turnWheel (int n);
    void typeCharacters (int n);
    int buttonFlag() const noexcept;
    juce::Point<float> endPoint() const noexcept;

    Spec spec;
    juce::Component::SafePointer<juce::Component> target;
    juce::Component::SafePointer<juce::Button> button;
    Phase phase = finished;
    double startMs = 0.0;
    bool buttonDown = false, arrivedAtFrom = false, dragged = false;
    int notchesSent = 0, charactersTyped = 0;
    bool keySent = false, onArriveCalled = false;
};
} // namespace Virodad
