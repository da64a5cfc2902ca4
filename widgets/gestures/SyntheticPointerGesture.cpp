/*
 * Plays a scripted pointer gesture by calling a component's mouse callbacks directly. A 60 Hz
 * timer passes the time since the start to step, a state machine that runs from approach through
 * arrived, pressed, moving and released, with an optional key press, to finished. What is due
 * follows from the elapsed time alone, so late ticks lose nothing and an enormous elapsed time
 * completes the gesture in one call. The deliver methods build the events and wrap each callback
 * in a SyntheticMouseDispatch scope. Callbacks may delete the target, so it is checked again
 * before each use.
 */
#include "widgets/gestures/SyntheticPointerGesture.h"

#include "widgets/gestures/SyntheticMouseDispatch.h"

#include <cmath>
#include <limits>

namespace Virodad
{
namespace
{
constexpr int mouseButtonFlags = 0x1f0;
// Measured from the press point: 3 pixels away is still a click, 4 is a drag.
constexpr float dragThresholdPx = 4.0f;

double nonNegative (int ms)
{
    // Negative times count as zero. The result is a double so that sums of large times don't
    // overflow an int.
    return ms < 0 ? 0.0 : (double) ms;
}

bool usesDuration (int kind)
{
    // The other kinds go straight from the press to the settling time, and their durationMs is
    // ignored.
    return kind == SyntheticPointerGesture::drag || kind == SyntheticPointerGesture::wheel
           || kind == SyntheticPointerGesture::type;
}

// Quadratic ease-in-out.
float ease (double t)
{
    if (t < 0.0)
        return 0.0f;
    t = juce::jmin (1.0, t);
    // Gives 0.125 at a quarter of the time, 0.5 at half and 0.875 at three quarters.
    return (float) (t < 0.5 ? 2.0 * t * t : 1.0 - (2.0 - 2.0 * t) * (2.0 - 2.0 * t) / 2.0);
}
} // namespace

// An empty name means drag. On failure kind is left untouched; the double-click and type kinds
// can't be reached by name.
bool SyntheticPointerGesture::kindFromName (const juce::String& name, bool wheelAllowed, int& kind)
{
    if (name.isEmpty() || name == "drag")
        kind = drag;
    else if (name == "click")
        kind = click;
    else if (name == "hover")
        kind = hover;
    else if (name == "wheel" && wheelAllowed)
        kind = wheel;
    else
        return false;
    return true;
}

SyntheticPointerGesture::SyntheticPointerGesture() = default;

SyntheticPointerGesture::~SyntheticPointerGesture()
{
    abandon();
}

int SyntheticPointerGesture::totalDurationMs (const Spec& s)
{
    // The hold is counted a second time when a key follows. A click with approach 300, hold 100,
    // settle 200 and a key takes 300 + 100 + 200 + 100 = 700 ms. Must stay in line with the times
    // worked out in step.
    const auto hold = nonNegative (s.holdMs);
    return (int) (nonNegative (s.approachMs) + hold + (usesDuration (s.kind) ? nonNegative (s.durationMs) : 0.0)
                  + nonNegative (s.settleMs) + (s.hasKey ? hold : 0.0));
}

bool SyntheticPointerGesture::isRunning() const noexcept
{
    return target != nullptr && phase != finished;
}

void SyntheticPointerGesture::start (juce::Component& newTarget, const Spec& newSpec)
{
    // The running gesture is completed first, so its target gets the mouse-up it is owed before
    // the state below is overwritten.
    if (isRunning())
        finishNow();

    target = &newTarget;
    button = dynamic_cast<juce::Button*> (&newTarget);
    spec = newSpec;
    // Button bits are taken out of the caller's modifiers: moves and wheel turns then carry no
    // button, and a press adds just the one from buttonFlag.
    spec.modifiers &= ~mouseButtonFlags;

    phase = approach;
    buttonDown = arrivedAtFrom = dragged = false;
    notchesSent = charactersTyped = 0;
    keySent = onArriveCalled = false;
    startMs = juce::Time::getMillisecondCounterHiRes();

    // A gesture without any duration plays completely inside this call and never starts the timer.
    if (totalDurationMs (spec) < 1)
    {
        step (std::numeric_limits<double>::max());
        return;
    }
    // The first step runs at once, so the pointer shows up without waiting for a tick.
    if (! step (0.0))
        startTimerHz (60);
}

void SyntheticPointerGesture::finishNow()
{
    if (! isRunning())
        return;
    stopTimer();
    // The largest time makes each remaining phase due, in order, so a held button is released and
    // an unsent key is still sent.
    step (std::numeric_limits<double>::max());
}

void SyntheticPointerGesture::cancel()
{
    // A held button can't just be forgotten, since the target would stay in its drag. It is
    // dragged back to the start and released there, marked as dragged so that the release doesn't
    // pass for a click.
    if (buttonDown && target != nullptr)
    {
        dragged = true;
        deliverDrag (spec.from);
        deliverRelease (spec.from, 1);
    }
    reset();
}

void SyntheticPointerGesture::abandon()
{
    // Cleared first so that reset doesn't touch the button's state. Unlike cancel, this sends the
    // target no events at all, which suits the destructor.
    button = nullptr;
    reset();
}

void SyntheticPointerGesture::stepAtForTesting (double elapsedMs)
{
    if (phase != finished && step (elapsedMs))
        stopTimer();
}

void SyntheticPointerGesture::timerCallback()
{
    // No catching up: the step works out what is due from the elapsed time alone.
    if (step (juce::Time::getMillisecondCounterHiRes() - startMs))
        stopTimer();
}

void SyntheticPointerGesture::reset()
{
    stopTimer();
    // Fetched before the pointer is cleared. The highlight is taken back only if the button still
    // shows it and the real mouse isn't over it.
    auto* b = button.getComponent();
    button = nullptr;
    if (b != nullptr && b->getState() == juce::Button::buttonOver && ! b->isMouseOver (false))
        b->setState (juce::Button::buttonNormal);
    phase = finished;
    buttonDown = false;
    target = nullptr;
}

void SyntheticPointerGesture::report (Phase p, juce::Point<float> point)
{
    if (observer)
        observer (p, point);
}

void SyntheticPointerGesture::applyButtonHover()
{
    // Only a normal button is highlighted, so one that is shown as down keeps that state.
    if (auto* b = button.getComponent(); b != nullptr && b->isEnabled() && b->getState() == juce::Button::buttonNormal)
        b->setState (juce::Button::buttonOver);
}

juce::Point<float> SyntheticPointerGesture::endPoint() const noexcept
{
    return spec.kind == drag ? spec.to : spec.from;
}

int SyntheticPointerGesture::buttonFlag() const noexcept
{
    return spec.rightButton ? juce::ModifierKeys::rightButtonModifier : juce::ModifierKeys::leftButtonModifier;
}

// Returns true once the gesture has ended and the timer can stop, false while it waits for a later
// time. The sums are phase ends: with approach 300, hold 100, a drag of 600 and settle 200, t1 is
// 400, t2 is 1000 and t3 is 1200.
bool SyntheticPointerGesture::step (double elapsed)
{
    const auto hold = nonNegative (spec.holdMs);
    const auto a = nonNegative (spec.approachMs);
    const auto t1 = a + hold;
    const auto d = usesDuration (spec.kind) ? nonNegative (spec.durationMs) : 0.0;
    const auto t2 = t1 + d;
    const auto t3 = t2 + nonNegative (spec.settleMs);
    const auto t4 = t3 + (spec.hasKey ? hold : 0.0);

    // A break below leaves only the switch, so the loop goes straight on to the next phase. One
    // late tick can thus pass through several phases without skipping their events.
    for (;;)
    {
        // A callback in the previous pass may have deleted the target or cancelled the gesture.
        if (target == nullptr)
        {
            reset();
            return true;
        }
        switch (phase)
        {
            case approach:
            {
                if (elapsed < a)
                {
                    // Without a separate starting point the pointer rests at from during the
                    // approach.
                    const auto s = spec.hasApproachFrom ? spec.approachFrom : spec.from;
                    const auto p = s + (spec.from - s) * ease (elapsed / a);
                    // The path may begin outside the target. Such points are reported to the
                    // observer, but the component gets no mouse move for them.
                    if (p.x >= 0.0f && p.y >= 0.0f && p.x < (float) target->getWidth() && p.y < (float) target->getHeight())
                    {
                        deliverMove (p, false);
                        applyButtonHover();
                    }
                    report (approach, p);
                    return false;
                }
                phase = arrived;
                break;
            }
            case arrived:
            {
                // The hold usually spans several ticks; the flag keeps the arrival move and its
                // report to one.
                if (! arrivedAtFrom)
                {
                    arrivedAtFrom = true;
                    deliverMove (spec.from, true);
                    applyButtonHover();
                    report (arrived, spec.from);
                    if (spec.onArrive && ! onArriveCalled)
                    {
                        onArriveCalled = true;
                        spec.onArrive();
                    }
                }
                if (elapsed < t1)
                    return false;
                phase = pressed;
                break;
            }
            case pressed:
            {
                // Hover and wheel pass through this phase without pressing a button.
                if (spec.kind == hover)
                    phase = released;
                else if (spec.kind == wheel)
                    phase = moving;
                else if (spec.kind == doubleClick)
                {
                    report (pressed, spec.from);
                    deliverDoubleClick();
                    report (released, spec.from);
                    phase = released;
                }
                else if ((spec.kind == click || spec.kind == type) && spec.pressAction)
                {
                    report (pressed, spec.from);
                    // The action stands in for both mouse-down and mouse-up, yet the observer
                    // still hears of a press and a release.
                    spec.pressAction();
                    report (released, spec.from);
                    phase = spec.kind == type ? moving : released;
                }
                else
                {
                    deliverPress (1);
                    report (pressed, spec.from);
                    // Clicks and typing release within the same step. A drag leaves the button
                    // down for the moving phase.
                    if (spec.kind == click || spec.kind == type)
                    {
                        deliverRelease (spec.from, 1);
                        report (released, spec.from);
                        phase = spec.kind == type ? moving : released;
                    }
                    else
                        phase = moving;
                }
                break;
            }
            case moving:
            {
                if (spec.kind == type || spec.kind == wheel)
                {
                    const auto n = spec.kind == type ? spec.text.length() : std::abs (spec.wheelNotches);
                    const auto done = spec.kind == type ? charactersTyped : notchesSent;
                    auto deliver = [this] (int count) {
                        if (spec.kind == type)
                            typeCharacters (count);
                        else
                            turnWheel (count);
                    };
                    if (elapsed < t2 && d > 0.0)
                    {
                        // Counts what should have been sent by now, rounded to nearest. Ten
                        // characters over 1000 ms: after 250 ms it is floor (2.5 + 0.5) = 3, and
                        // the last one falls due at 950 ms. Only the difference to what was
                        // already sent goes out, so a late tick makes up for lost ones.
                        const auto k = juce::jlimit (0, n, (int) std::floor ((elapsed - t1) * n / d + 0.5));
                        deliver (k - done);
                        if (spec.kind == wheel)
                            report (moving, spec.from);
                        return false;
                    }
                    // Sends whatever rounding or an early finish has left, or the whole amount
                    // when there is no duration.
                    deliver (n - done);
                    if (spec.kind == wheel)
                        report (moving, spec.from);
                    phase = released;
                    break;
                }
                // drag
                if (elapsed < t2)
                {
                    const auto p = spec.from + (spec.to - spec.from) * ease ((elapsed - t1) / d);
                    deliverDrag (p);
                    report (moving, p);
                    return false;
                }
                if (d <= 0.0)
                {
                    // An instant drag still passes through the path in 3-pixel steps.
                    const auto m = juce::jlimit (4, 512, (int) std::ceil (spec.from.getDistanceFrom (spec.to) / 3.0f));
                    for (int i = 1; i < m && target != nullptr; ++i)
                        deliverDrag (spec.from + (spec.to - spec.from) * ((float) i / (float) m));
                }
                // The last drag lands exactly on the end point, so the mouse-up comes where the
                // target last saw the pointer.
                deliverDrag (spec.to);
                deliverRelease (spec.to, 1);
                report (released, spec.to);
                phase = released;
                break;
            }
            case released:
            {
                if (elapsed < t3)
                {
                    // Repeated while settling, so a button that has fallen back to normal is
                    // highlighted again.
                    applyButtonHover();
                    return false;
                }
                if (spec.hasKey)
                {
                    phase = keyPressed;
                    break;
                }
                deliverMove (endPoint(), false);
                // Reported before the reset, because reset clears the phase and the target.
                report (finished, endPoint());
                reset();
                return true;
            }
            case keyPressed:
            {
                if (! keySent)
                {
                    report (keyPressed, endPoint());
                    // Set before the key is handed over, so the waiting ticks that follow don't
                    // send it again.
                    keySent = true;
                    if (target != nullptr && spec.hasKey)
                    {
                        if (spec.keyHandler)
                            spec.keyHandler (spec.key);
                        else
                            target->keyPressed (spec.key);
                    }
                }
                // Holds the finished picture for one more hold time after the key.
                if (elapsed < t4)
                {
                    applyButtonHover();
                    return false;
                }
                deliverMove (endPoint(), false);
                report (finished, endPoint());
                reset();
                return true;
            }
            case finished:
                reset();
                return true;
        }
    }
}

juce::MouseEvent SyntheticPointerGesture::makeEvent (juce::Point<float> position, int mods, int clicks,
                                                     bool wasDragged) const
{
    // Press time and event time are the same, so the press length reads as 0. The press position
    // is from, which makes drag offsets count from there. The source is the real main mouse, hence
    // the dispatch scope around each callback for the dragged answer.
    const auto now = juce::Time::getCurrentTime();
    return juce::MouseEvent (juce::Desktop::getInstance().getMainMouseSource(), position, juce::ModifierKeys (mods),
                             0.0f, 0.0f, 0.0f, 0.0f, 0.0f, target.getComponent(), target.getComponent(), now,
                             spec.from, now, juce::jlimit (1, 3, clicks), wasDragged);
}

void SyntheticPointerGesture::deliverMove (juce::Point<float> p, bool withModifiers)
{
    if (target == nullptr)
        return;
    // A move is its own origin, with p as both position and press point. The spec's modifiers are
    // sent only for the arrival.
    const auto now = juce::Time::getCurrentTime();
    const juce::MouseEvent e (juce::Desktop::getInstance().getMainMouseSource(), p,
                              juce::ModifierKeys (withModifiers ? spec.modifiers : 0), 0.0f, 0.0f, 0.0f, 0.0f, 0.0f,
                              target.getComponent(), target.getComponent(), now, p, now, 1, false);
    const SyntheticMouseDispatch::Scope scope (false);
    target->mouseMove (e);
}

void SyntheticPointerGesture::deliverPress (int clicks)
{
    if (target == nullptr)
        return;
    // Set before the callback, so a cancel from inside mouseDown already knows there is a button
    // to release.
    buttonDown = true;
    dragged = false;
    const auto e = makeEvent (spec.from, spec.modifiers | buttonFlag(), clicks, false);
    const SyntheticMouseDispatch::Scope scope (false);
    target->mouseDown (e);
}

void SyntheticPointerGesture::deliverDrag (juce::Point<float> p)
{
    if (target == nullptr || ! buttonDown)
        return;
    // Once set, this stays for the rest of the press: a drag that returns to its start still ends
    // as a drag.
    if (p.getDistanceFrom (spec.from) >= dragThresholdPx)
        dragged = true;
    const auto e = makeEvent (p, spec.modifiers | buttonFlag(), 1, dragged);
    const SyntheticMouseDispatch::Scope scope (dragged);
    target->mouseDrag (e);
}

void SyntheticPointerGesture::deliverRelease (juce::Point<float> p, int clicks)
{
    if (target == nullptr || ! buttonDown)
        return;
    // Cleared before the callback, so a cancel from inside mouseUp doesn't send a second release.
    buttonDown = false;
    const auto e = makeEvent (p, spec.modifiers | buttonFlag(), clicks, dragged);
    const SyntheticMouseDispatch::Scope scope (dragged);
    target->mouseUp (e);
}

void SyntheticPointerGesture::deliverDoubleClick()
{
    // Two full clicks with click counts 1 and 2 come before the double-click callback. The target
    // is checked in between, as either click may delete it.
    deliverPress (1);
    deliverRelease (spec.from, 1);
    if (target == nullptr)
        return;
    deliverPress (2);
    deliverRelease (spec.from, 2);
    if (target == nullptr)
        return;
    const auto e = makeEvent (spec.from, spec.modifiers | buttonFlag(), 2, false);
    const SyntheticMouseDispatch::Scope scope (false);
    target->mouseDoubleClick (e);
}

void SyntheticPointerGesture::turnWheel (int n)
{
    juce::MouseWheelDetails details;
    details.deltaX = 0.0f;
    // The direction comes from the sign of wheelNotches; n is a plain count, and a count of 0 or
    // less sends nothing.
    details.deltaY = spec.wheelNotches >= 0 ? 0.25f : -0.25f;
    details.isReversed = false;
    details.isSmooth = false;
    details.isInertial = false;
    for (int i = 0; i < n && target != nullptr; ++i)
    {
        ++notchesSent;
        const auto e = makeEvent (spec.from, spec.modifiers, 1, false);
        const SyntheticMouseDispatch::Scope scope (false);
        target->mouseWheelMove (e, details);
    }
}

void SyntheticPointerGesture::typeCharacters (int n)
{
    // Without a typeCharacter function nothing is typed and the gesture simply runs on. The
    // running index resumes where the last tick stopped.
    for (int i = 0; i < n && charactersTyped < spec.text.length() && target != nullptr && spec.typeCharacter; ++i)
    {
        spec.typeCharacter (spec.text.substring (charactersTyped, charactersTyped + 1));
        ++charactersTyped;
    }
}
} // namespace Virodad
