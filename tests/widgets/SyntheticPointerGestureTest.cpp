/*
 * Drives synthetic mouse and keyboard gestures against small JUCE components and checks which
 * callbacks arrive, in what order and with what positions. A recording component turns its
 * callbacks into a list of short words, so that a whole gesture can be compared with a single
 * string. Gestures without timings finish inside start, while timed ones are moved on by hand
 * through stepAtForTesting, which takes the time since start and not the time since the last step.
 * The later tests cover the ways a gesture can end early: a second start, a cancel and a deleted
 * target.
 */
#include "widgets/gestures/SyntheticMouseDispatch.h"
#include "widgets/gestures/SyntheticPointerGesture.h"

#include "support/MouseEvents.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace
{
using Gesture = Virodad::SyntheticPointerGesture;

// Records every callback a gesture delivers, with what a mouse-up handler would decide.
struct Recorder : juce::Component
{
    juce::StringArray calls;
    std::vector<juce::MouseEvent> drags, ups;
    std::vector<float> wheelDeltas;
    std::vector<bool> upWasDragged;
    std::function<void()> onDrag;

    Recorder() { setSize (400, 300); }
    // With three drags in a row the first adds "drag", the second turns it into "drag*" and the
    // third finds "drag*" already last and changes nothing. A different callback in between starts
    // a new entry, so the order of the runs is kept.
    void add (const juce::String& name)
    {
        // Runs of one callback are folded, so paths of any length read alike.
        if (calls.isEmpty() || calls[calls.size() - 1] != name + "*")
        {
            if (! calls.isEmpty() && calls[calls.size() - 1] == name)
                calls.set (calls.size() - 1, name + "*");
            else
                calls.add (name);
        }
    }
    void mouseMove (const juce::MouseEvent&) override { add ("move"); }
    void mouseDown (const juce::MouseEvent& e) override { add ("down" + juce::String (e.getNumberOfClicks())); }
    void mouseDrag (const juce::MouseEvent& e) override
    {
        drags.push_back (e);
        add ("drag");
        if (onDrag)
            onDrag();
    }
    // Asks the dispatcher while the callback is still running, because that is when a real
    // mouse-up handler would need the answer. The tests read the stored result after the gesture
    // is over.
    void mouseUp (const juce::MouseEvent& e) override
    {
        ups.push_back (e);
        upWasDragged.push_back (Virodad::SyntheticMouseDispatch::mouseWasDragged (e));
        add ("up" + juce::String (e.getNumberOfClicks()));
    }
    void mouseDoubleClick (const juce::MouseEvent&) override { add ("double"); }
    void mouseWheelMove (const juce::MouseEvent&, const juce::MouseWheelDetails& w) override
    {
        wheelDeltas.push_back (w.deltaY);
        add ("wheel");
    }
    bool keyPressed (const juce::KeyPress& key) override
    {
        add ("key " + key.getTextDescription());
        return true;
    }
};

// Sets no timings, so a gesture built from this alone runs to its end inside start. The second
// point counts only for a drag; for the other kinds the end is the start point, which lets one
// table pass the same two points for every kind.
Gesture::Spec instant (int kind, juce::Point<float> from, juce::Point<float> to = {})
{
    Gesture::Spec s;
    s.kind = kind;
    s.from = from;
    s.to = kind == Gesture::drag ? to : from;
    return s;
}

TEST (SyntheticPointerGesture, EachKindDeliversItsCallbacksInOrder)
{
    struct Case
    {
        int kind;
        bool withKey;
        const char* expected;
    };
    // A star means at least two callbacks of that name in a row, as with the two wheel notches set
    // below. Typing shows only the click that comes before it, since no typeCharacter is given
    // here and the text reaches no callback of the target.
    const Case cases[] = {
        {Gesture::drag, false, "move down1 drag* up1 move"},
        {Gesture::click, false, "move down1 up1 move"},
        {Gesture::hover, false, "move*"},
        {Gesture::wheel, false, "move wheel* move"},
        {Gesture::type, false, "move down1 up1 move"},
        {Gesture::doubleClick, false, "move down1 up1 down2 up2 double move"},
        {Gesture::click, true, "move down1 up1 key ctrl + Z move"},
    };
    for (const auto& c : cases)
    {
        Recorder target;
        auto spec = instant (c.kind, {50, 50}, {150, 60});
        spec.wheelNotches = 2;
        spec.text = "ab";
        spec.hasKey = c.withKey;
        spec.key = juce::KeyPress ('z', juce::ModifierKeys::ctrlModifier, 0);
        Gesture gesture;
        gesture.start (target, spec);
        EXPECT_FALSE (gesture.isRunning()) << "an instant gesture is delivered inside start";
        EXPECT_EQ (target.calls.joinIntoString (" "), c.expected) << "kind " << c.kind;
    }
}

// The phases follow one another: approach 0 to 100 ms, hold to 150, drag to 350 and settling to
// 400. Each step below picks a time inside or on the edge of one of them.
TEST (SyntheticPointerGesture, ObserverHearsThePhasesOfATimedDrag)
{
    Recorder target;
    auto spec = instant (Gesture::drag, {20, 20}, {120, 20});
    // Lies outside the 400 by 300 target, so the first part of the glide can be seen only by the
    // observer.
    spec.approachFrom = {820, 620};
    spec.hasApproachFrom = true;
    spec.approachMs = 100;
    spec.holdMs = 50;
    spec.durationMs = 200;
    spec.settleMs = 50;
    EXPECT_EQ (Gesture::totalDurationMs (spec), 400);

    std::vector<std::pair<Gesture::Phase, juce::Point<float>>> reports;
    Gesture gesture;
    gesture.observer = [&] (Gesture::Phase p, juce::Point<float> at) { reports.emplace_back (p, at); };
    gesture.start (target, spec);
    ASSERT_TRUE (gesture.isRunning());
    ASSERT_EQ (reports.size(), 1u);
    EXPECT_EQ (reports[0].first, Gesture::approach);
    EXPECT_EQ (reports[0].second, juce::Point<float> (820, 620)) << "the glide starts at the approach point";

    gesture.stepAtForTesting (50.0); // half-way: eased to exactly the middle
    // The middle of (820, 620) and (20, 20), still beyond the target's right and lower edges.
    EXPECT_EQ (reports.back().second, juce::Point<float> (420, 320));
    EXPECT_TRUE (target.calls.isEmpty()) << "no move while the glide is outside the target";
    // The approach ended at 100 ms and the press is due at 150, so this falls in the hold: the
    // pointer has arrived and the target gets its first move, but no button is down yet.
    gesture.stepAtForTesting (120.0);
    EXPECT_EQ (reports.back().first, Gesture::arrived);
    EXPECT_EQ (target.calls.joinIntoString (" "), "move");
    gesture.stepAtForTesting (150.0);
    ASSERT_GE (reports.size(), 2u);
    EXPECT_EQ (reports[reports.size() - 2].first, Gesture::pressed);
    EXPECT_EQ (reports.back().first, Gesture::moving) << "the drag starts moving in the same step";
    // 100 of the drag's 200 ms have passed, so x is half-way between 20 and 120.
    gesture.stepAtForTesting (250.0);
    EXPECT_EQ (reports.back().first, Gesture::moving);
    EXPECT_EQ (reports.back().second, juce::Point<float> (70, 20));
    // Past the drag's end at 350 ms. The release is reported at the exact end point although no
    // step fell on 350 itself.
    gesture.stepAtForTesting (360.0);
    EXPECT_EQ (reports.back().first, Gesture::released);
    EXPECT_EQ (reports.back().second, spec.to);
    EXPECT_TRUE (gesture.isRunning()) << "settling";
    gesture.stepAtForTesting (400.0);
    EXPECT_EQ (reports.back().first, Gesture::finished);
    EXPECT_FALSE (gesture.isRunning());
    EXPECT_EQ (target.calls.joinIntoString (" "), "move down1 drag* up1 move");
}

// The distances give 30 / 3 = 10 drags, 3 / 3 = 1 and ceil (4 / 3) = 2, both raised to 4, and 1950
// / 3 = 650, cut to 512. The count and the click limit are separate: 3 px and 4 px both send four
// drags, but only the second counts as dragged. The last end point is far outside the target,
// which still receives the whole path.
TEST (SyntheticPointerGesture, InstantDragsStepThroughThePathAndTellDraggedFromClicked)
{
    struct Case
    {
        juce::Point<float> to;
        size_t drags;
        bool dragged;
    };
    // ceil(distance / 3) drags, at least 4 and at most 512; under 4 px is a click.
    const Case cases[] = {{{80, 50}, 10, true}, {{53, 50}, 4, false}, {{54, 50}, 4, true}, {{2000, 50}, 512, true}};
    for (const auto& c : cases)
    {
        Recorder target;
        Gesture gesture;
        gesture.start (target, instant (Gesture::drag, {50, 50}, c.to));
        EXPECT_EQ (target.drags.size(), c.drags) << c.to.x;
        ASSERT_EQ (target.ups.size(), 1u);
        EXPECT_EQ (target.ups[0].position, c.to);
        EXPECT_EQ (target.ups[0].mouseDownPosition, juce::Point<float> (50, 50));
        EXPECT_EQ (target.ups[0].mouseWasDraggedSinceMouseDown(), c.dragged);
        EXPECT_EQ (target.upWasDragged[0], c.dragged) << "SyntheticMouseDispatch answers for the gesture";
        // In JUCE a mouse-up event carries the buttons as they were before the release, so
        // handlers can tell which one was let go.
        EXPECT_TRUE (target.ups[0].mods.isLeftButtonDown());
    }
    // The depth must be back at zero once the gestures are over, and an ordinary event that was
    // not dragged must then answer false.
    EXPECT_EQ (Virodad::SyntheticMouseDispatch::depth, 0);
    Recorder idle;
    EXPECT_FALSE (Virodad::SyntheticMouseDispatch::mouseWasDragged (VirodadTest::mouseEventOn (idle, {1, 1})));
}

// Three characters share 300 ms, 100 ms each, so they are due at 50, 150 and 250. The times
// checked just before, 49 and 149, show that none comes early.
TEST (SyntheticPointerGesture, TypingAndWheelTurnsSpreadOverTheDuration)
{
    Recorder target;
    juce::StringArray typed;
    auto spec = instant (Gesture::type, {10, 10});
    spec.text = "abc";
    spec.durationMs = 300;
    spec.typeCharacter = [&] (const juce::String& c) { typed.add (c); };
    Gesture gesture;
    gesture.start (target, spec);
    // Each character is due half-way through its share of the time.
    const std::pair<double, int> due[] = {{0.0, 0}, {49.0, 0}, {50.0, 1}, {149.0, 1}, {150.0, 2}, {250.0, 3}};
    for (const auto& [at, count] : due)
    {
        gesture.stepAtForTesting (at);
        EXPECT_EQ (typed.size(), count) << at;
    }
    EXPECT_EQ (typed.joinIntoString ("|"), "a|b|c");

    // Each notch is one wheel event of 0.25, and the sign of the notch count gives the direction.
    Recorder wheelTarget;
    auto wheel = instant (Gesture::wheel, {10, 10});
    wheel.wheelNotches = -3;
    Gesture turning;
    turning.start (wheelTarget, wheel);
    EXPECT_EQ (wheelTarget.wheelDeltas, (std::vector<float> {-0.25f, -0.25f, -0.25f}));
}

// Starting again half-way must not leave the first target with a button that is never released.
// The rest of its drag is delivered up to the planned end point, and the second target gets a
// complete click of its own.
TEST (SyntheticPointerGesture, ASecondStartFinishesTheFirstDragFirst)
{
    Recorder first, second;
    auto spec = instant (Gesture::drag, {10, 10}, {110, 10});
    spec.durationMs = 1000;
    Gesture gesture;
    gesture.start (first, spec);
    gesture.stepAtForTesting (500.0);
    ASSERT_EQ (first.ups.size(), 0u);
    gesture.start (second, instant (Gesture::click, {5, 5}));
    ASSERT_EQ (first.ups.size(), 1u);
    EXPECT_EQ (first.drags.back().position, juce::Point<float> (110, 10));
    EXPECT_EQ (first.ups[0].position, juce::Point<float> (110, 10));
    EXPECT_EQ (second.calls.joinIntoString (" "), "move down1 up1 move");
}

// Unlike a second start, a cancel takes the drag back to where it began before releasing, so a
// dragged item lands where it was. The release still counts as dragged although it is at the press
// point, so a handler does not mistake it for a click.
TEST (SyntheticPointerGesture, CancelReleasesAtThePressPointAndTellsNoFinish)
{
    Recorder target;
    auto spec = instant (Gesture::drag, {10, 10}, {110, 10});
    spec.durationMs = 1000;
    bool finished = false;
    Gesture gesture;
    // Remembers whether a finish was ever reported, however many other phases follow it.
    gesture.observer = [&] (Gesture::Phase p, juce::Point<float>) { finished = finished || p == Gesture::finished; };
    gesture.start (target, spec);
    gesture.stepAtForTesting (500.0);
    gesture.cancel();
    EXPECT_FALSE (gesture.isRunning());
    EXPECT_FALSE (finished);
    EXPECT_EQ (target.drags.back().position, spec.from);
    ASSERT_EQ (target.ups.size(), 1u);
    EXPECT_EQ (target.ups[0].position, spec.from);
    EXPECT_TRUE (target.ups[0].mouseWasDraggedSinceMouseDown());
}

// The step at 2000 ms lies past the end of the drag, where a living target would get its release.
// With the target gone the gesture has to stop without touching it and without reporting a finish.
TEST (SyntheticPointerGesture, ATargetDeletedMidwayGetsNothingMore)
{
    auto target = std::make_unique<Recorder>();
    bool finished = false;
    auto spec = instant (Gesture::drag, {10, 10}, {110, 10});
    spec.durationMs = 1000;
    Gesture gesture;
    gesture.observer = [&] (Gesture::Phase p, juce::Point<float>) { finished = finished || p == Gesture::finished; };
    gesture.start (*target, spec);
    gesture.stepAtForTesting (300.0);
    target.reset();
    gesture.stepAtForTesting (2000.0);
    EXPECT_FALSE (gesture.isRunning());
    EXPECT_FALSE (finished);
}

// The hold lasts to 100 ms and settling to 200, so the step at 150 is after the press with the
// pointer still over the button, and the one at 250 is after the end. The count of one also
// catches a click delivered twice.
TEST (SyntheticPointerGesture, AButtonTargetShowsItsHoverOnlyDuringTheGesture)
{
    juce::TextButton button ("b");
    button.setSize (80, 30);
    int clicks = 0;
    button.onClick = [&] { ++clicks; };
    Gesture::Spec spec;
    spec.kind = Gesture::click;
    spec.from = spec.to = {40, 15};
    spec.holdMs = 100;
    spec.settleMs = 100;
    spec.pressAction = [&] { button.triggerClick(); };
    Gesture gesture;
    gesture.start (button, spec);
    EXPECT_EQ (button.getState(), juce::Button::buttonOver);
    gesture.stepAtForTesting (150.0);
    EXPECT_EQ (button.getState(), juce::Button::buttonOver);
    gesture.stepAtForTesting (250.0);
    EXPECT_EQ (button.getState(), juce::Button::buttonNormal);
    juce::MessageManager::getInstance()->runDispatchLoopUntil (50); // triggerClick posts its click
    EXPECT_EQ (clicks, 1);
}

// A click adds 900 + 450 + 350 and leaves out the duration, which a drag includes. A key adds a
// further 450, as long as the hold. A negative approach counts as zero: 3550 - 900 = 2650, not
// 2645.
TEST (SyntheticPointerGesture, TotalDurationCountsOnlyWhatTheKindUses)
{
    Gesture::Spec s;
    s.approachMs = 900;
    s.holdMs = 450;
    s.durationMs = 1400;
    s.settleMs = 350;
    s.kind = Gesture::click;
    EXPECT_EQ (Gesture::totalDurationMs (s), 1700);
    s.kind = Gesture::drag;
    EXPECT_EQ (Gesture::totalDurationMs (s), 3100);
    s.hasKey = true;
    EXPECT_EQ (Gesture::totalDurationMs (s), 3550);
    s.approachMs = -5;
    EXPECT_EQ (Gesture::totalDurationMs (s), 2650);
}
} // namespace
