/*
 * Exercises controller links without a MIDI device or a window. A test builds links, hands them to
 * a probe control, feeds it controller messages, key presses or sidechain levels, and reads back
 * the value, the mapping call and the gesture counts. Controls also affect each other through
 * shared state: the registry of living controls, and the loader and saver hooks, which the fixture
 * clears around its tests. The last test needs none of this and checks only the menu wording.
 */
#include "widgets/MappedControlHelpers.h"

#include <gtest/gtest.h>

#include <cmath>

namespace
{
using namespace MappedControlHelpers;
using Link = ControllerLinkUiState;

// A control with a plain 0..1 value, enough to watch what the links do.
class ProbeControl : public juce::Component, public KeyboardMappedControl
{
public:
    double value = 0.0;
    // Starts outside 0..1, so it cannot be mistaken for a mapped 0.
    double lastMappedValue = -1.0;
    bool lastUsedNormalised = false;
    int gestureBegins = 0, gestureEnds = 0;
    double rangeMin = 0.0, rangeMax = 1.0;

    ProbeControl()
    {
        onGestureBegin = [this] { ++gestureBegins; };
        onGestureEnd = [this] { ++gestureEnds; };
    }

    juce::Component* getComponent() override { return this; }
    // A percentage is taken of the whole range, not of the current value: 10 percent of 0..1 adds
    // 0.1 wherever the control stands. The sum is then clamped to the range.
    void applyRelativeChange (double amount, bool isPercent) override
    {
        value =
            juce::jlimit (rangeMin, rangeMax, value + (isPercent ? amount / 100.0 * (rangeMax - rangeMin) : amount));
    }
    // Stores what arrives without clamping, so a test sees exactly what the link worked out. With
    // output bounds of 20 to 20000 the value may therefore leave 0..1.
    void setValueFromMapping (double v, double normalised, bool useNormalised) override
    {
        lastMappedValue = v;
        lastUsedNormalised = useNormalised;
        value = useNormalised ? normalised : v;
    }
    // Returning the value unconverted is right only while the range is 0..1, as it is in these
    // tests.
    double getNormalisedValue() const override { return value; }
};

// channelCode is the link's channel setting, not a MIDI channel: 0 and 1 take any channel, and a
// higher code n listens to channel n - 1, so channel 4 needs code 5.
Link ccLink (int cc, int channelCode = 1)
{
    Link link;
    link.ccNumber = juce::String (cc);
    link.midiChannel = channelCode;
    return link;
}

class MappedControlTest : public ::testing::Test
{
protected:
    // The hooks outlive a single test, and the tests that set them capture their own locals by
    // reference. A hook left in place would be called with dead references, hence the reset on
    // both sides.
    void SetUp() override
    {
        linkLoader() = nullptr;
        linkSaver() = nullptr;
    }
    void TearDown() override
    {
        linkLoader() = nullptr;
        linkSaver() = nullptr;
    }
};

TEST_F (MappedControlTest, ChannelCodeOneMatchesEveryChannelOthersOnlyTheirOwn)
{
    ProbeControl any, four;
    any.applyLinksFromDialog ({ccLink (7, 1)});
    four.applyLinksFromDialog ({ccLink (7, 5)});

    EXPECT_TRUE (any.handleMidiCc (1, 7, 127));
    EXPECT_TRUE (any.handleMidiCc (16, 7, 0));
    EXPECT_FALSE (four.handleMidiCc (5, 7, 64));
    EXPECT_TRUE (four.handleMidiCc (4, 7, 64));
    EXPECT_FALSE (four.handleMidiCc (4, 8, 64));
}

TEST_F (MappedControlTest, AMappedControllerIsFoundForItsChannelSetting)
{
    // Controller 74 on channel 3: settings 0 and 1 take any channel, 4 channel 3.
    for (const auto& [code, taken] : std::vector<std::pair<int, bool>>{{0, true}, {1, true}, {4, true}, {3, false}})
    {
        // Lives for one pass of the loop, so its link is gone before the next code is tried.
        // Otherwise the link with code 0 would still match when code 3 expects no match.
        ProbeControl control;
        control.applyLinksFromDialog ({ccLink (74, code)});
        EXPECT_EQ (isMidiCcMapped (3, 74), taken) << code;
        EXPECT_FALSE (isMidiCcMapped (3, 75)) << code;
    }
    EXPECT_FALSE (isMidiCcMapped (3, 74)) << "the control is gone";
}

TEST_F (MappedControlTest, ShapesAndOutputRange)
{
    // expectedValue is the first argument that setValueFromMapping receives, and normalised is its
    // flag, which tells the control to use the 0..1 position instead of that value.
    struct Case
    {
        int formula;
        int value;
        const char* lo;
        const char* hi;
        double expectedValue;
        bool normalised;
    };
    // Bounds of 20 to 20000 are handed over in their own units with the flag off. Bounds of 0.0 to
    // 1.0 leave the flag on, and so does a bound that is empty or not a number.
    const Case cases[] = {
        {Link::linear, 127, "0.0", "1.0", 1.0, true},       {Link::inverted, 127, "0.0", "1.0", 0.0, true},
        {Link::logarithmic, 127, "0.0", "1.0", 1.0, true},  {Link::exponential, 0, "0.0", "1.0", 0.0, true},
        {Link::linear, 127, "20", "20000", 20000.0, false}, {Link::linear, 0, "20", "20000", 20.0, false},
        {Link::linear, 127, "", "500", 500.0, true}, // an empty bound keeps the control's own mapping
        {Link::linear, 127, "abc", "1.0", 1.0, true},
    };
    for (const auto& c : cases)
    {
        ProbeControl control;
        auto link = ccLink (1);
        link.formula = c.formula;
        link.outputMin = c.lo;
        link.outputMax = c.hi;
        control.applyLinksFromDialog ({link});
        ASSERT_TRUE (control.handleMidiCc (1, 1, c.value));
        EXPECT_NEAR (control.lastMappedValue, c.expectedValue, 1e-9) << c.formula << " " << c.lo << ".." << c.hi;
        EXPECT_EQ (control.lastUsedNormalised, c.normalised);
    }

    // sqrt and square of about a half.
    ProbeControl log, exp;
    auto l = ccLink (1);
    l.formula = Link::logarithmic;
    log.applyLinksFromDialog ({l});
    l.formula = Link::exponential;
    exp.applyLinksFromDialog ({l});
    // 32 / 127 is 0.252, so the logarithmic shape gives 0.502 and the exponential one 0.0635.
    log.handleMidiCc (1, 1, 32);
    exp.handleMidiCc (1, 1, 32);
    EXPECT_NEAR (log.value, std::sqrt (32.0 / 127.0), 1e-9);
    EXPECT_NEAR (exp.value, (32.0 / 127.0) * (32.0 / 127.0), 1e-9);
}

TEST_F (MappedControlTest, PickupWaitsUntilTheControllerCrossesTheControl)
{
    ProbeControl control;
    control.value = 0.5;
    auto link = ccLink (1);
    link.takeover = Link::pickup;
    control.applyLinksFromDialog ({link});

    // The controller starts at 1.0, above the control's 0.5. The next message is refused although
    // it is only 0.004 away, because both lie on the same side; 63 is the first one below 0.5.
    EXPECT_FALSE (control.handleMidiCc (1, 1, 127));
    EXPECT_FALSE (control.handleMidiCc (1, 1, 64)); // 0.504, still above
    EXPECT_DOUBLE_EQ (control.value, 0.5);
    EXPECT_TRUE (control.handleMidiCc (1, 1, 63)); // 0.496 catches
    EXPECT_NEAR (control.value, 63.0 / 127.0, 1e-9);
    // Once caught, the control follows freely, even on a jump from 0.496 to 0.079.
    EXPECT_TRUE (control.handleMidiCc (1, 1, 10));

    // A fresh control has seen no message yet, so closeness alone can catch it on the first one.
    ProbeControl near;
    near.value = 0.5;
    near.applyLinksFromDialog ({link});
    EXPECT_TRUE (near.handleMidiCc (1, 1, 65)); // 0.512 is within 0.02
}

TEST_F (MappedControlTest, ValueScalingMovesByTheRemainingRoom)
{
    ProbeControl control;
    control.value = 0.8;
    auto link = ccLink (1);
    link.takeover = Link::valueScaling;
    link.outputMin = "";
    control.applyLinksFromDialog ({link});

    // A movement needs two positions, so the first message is only remembered and the value stays
    // put.
    EXPECT_FALSE (control.handleMidiCc (1, 1, 0)); // primes only
    EXPECT_DOUBLE_EQ (control.value, 0.8);
    // Controller from 64/127 to 76/127: up by 0.2 x (12/127) / (63/127) = 0.2 x 12 / 63.
    ProbeControl second;
    // Room is measured in the direction of travel: 1 - 0.8 = 0.2 for the control and 127 - 64 = 63
    // steps for the controller. Control and controller thus reach the top together.
    second.value = 0.8;
    second.applyLinksFromDialog ({link});
    second.handleMidiCc (1, 1, 64);
    ASSERT_TRUE (second.handleMidiCc (1, 1, 76));
    EXPECT_NEAR (second.value, 0.838095238, 1e-6);
    EXPECT_FALSE (second.handleMidiCc (1, 1, 76)); // no movement

    ProbeControl down;
    down.value = 0.8;
    down.applyLinksFromDialog ({link});
    // Going down, the control's room is its own value of 0.8 and the controller has its full
    // travel left, so both arrive at 0.
    down.handleMidiCc (1, 1, 127);
    ASSERT_TRUE (down.handleMidiCc (1, 1, 0));
    EXPECT_NEAR (down.value, 0.0, 1e-9); // 0.8 x -1 / 1
}

TEST_F (MappedControlTest, HalfStrengthMovesHalfWayPerMessage)
{
    ProbeControl control;
    auto link = ccLink (1);
    link.strength = 0.5f;
    control.applyLinksFromDialog ({link});
    // Each message covers half of what is left to the target of 1.0: 0 to 0.5, then 0.75, then
    // 0.875. Repeating the same controller value therefore still moves the control.
    for (double expected : {0.5, 0.75, 0.875})
    {
        control.handleMidiCc (1, 1, 127);
        EXPECT_NEAR (control.value, expected, 1e-6);
    }

    link.strength = 0.0f;
    ProbeControl off;
    off.applyLinksFromDialog ({link});
    EXPECT_FALSE (off.handleMidiCc (1, 1, 127));
}

TEST_F (MappedControlTest, ToggleFlipsAroundTheMiddle)
{
    ProbeControl control;
    // 0.3 lies below the middle, so the first press goes to 1.0 and the second back to 0.0. The
    // final message of 0, as a button sends on release, must not flip it again.
    control.value = 0.3;
    auto link = ccLink (1);
    link.formula = Link::toggle;
    control.applyLinksFromDialog ({link});
    control.handleMidiCc (1, 1, 127);
    EXPECT_DOUBLE_EQ (control.value, 1.0);
    control.handleMidiCc (1, 1, 127);
    EXPECT_DOUBLE_EQ (control.value, 0.0);
    control.handleMidiCc (1, 1, 0);
    EXPECT_DOUBLE_EQ (control.value, 0.0);
}

TEST_F (MappedControlTest, TwoLinksOnOneCcBothApplyInOneGesture)
{
    ProbeControl control;
    // The links run in the order given, so the plain one sets 1.0 and the inverted one then sets
    // 0.0, which is where the control ends.
    auto inverted = ccLink (1);
    inverted.formula = Link::inverted;
    std::vector<double> seen;
    control.onMappedValue = [&] (float f) { seen.push_back (f); };
    control.applyLinksFromDialog ({ccLink (1), inverted});

    EXPECT_TRUE (control.handleMidiCc (1, 1, 127));
    EXPECT_EQ (seen, (std::vector<double>{1.0, 0.0}));
    EXPECT_EQ (control.gestureBegins, 1);
    // The idle timer holds the gesture open between messages, which is why the next one does not
    // begin another. The test ends the gesture by hand instead of waiting for the timer.
    EXPECT_TRUE (control.isCcIdleTimerRunning());
    control.handleMidiCc (1, 1, 100);
    EXPECT_EQ (control.gestureBegins, 1);
    control.endCcGesture();
    EXPECT_EQ (control.gestureEnds, 1);
}

TEST_F (MappedControlTest, DisabledControlIgnoresCc)
{
    ProbeControl control;
    control.applyLinksFromDialog ({ccLink (1)});
    control.setEnabled (false);
    EXPECT_FALSE (control.handleMidiCc (1, 1, 127));
}

TEST_F (MappedControlTest, DestroyedDuringGestureEndsIt)
{
    int ends = 0;
    {
        ProbeControl control;
        // Replaces the probe's own counter, which would die with the control; ends is declared
        // outside the inner scope and can still be read afterwards.
        control.onGestureEnd = [&] { ++ends; };
        control.applyLinksFromDialog ({ccLink (1)});
        control.handleMidiCc (1, 1, 10);
    }
    EXPECT_EQ (ends, 1);
}

TEST_F (MappedControlTest, KeyboardStepsNeedAShowingControl)
{
    Link key;
    key.linkType = Link::keyboardShortcut;
    key.shortcut = "Ctrl + K";
    key.formula = Link::increment;
    key.step = "0";

    // Never added to a window, so it is not showing and refuses a key press that matches its
    // shortcut.
    ProbeControl hidden;
    hidden.applyLinksFromDialog ({key});
    EXPECT_FALSE (hidden.handleKeyPress (juce::KeyPress ('k', juce::ModifierKeys::ctrlModifier, 0)));
}

TEST_F (MappedControlTest, SidechainFollowsTheLevelWithSensitivity)
{
    Link sc;
    sc.linkType = Link::sidechain;
    sc.sidechainTrackIndex = 2;
    sc.sidechainSensitivity = 2.0f;

    ProbeControl control;
    control.applyLinksFromDialog ({sc});
    EXPECT_FALSE (control.handleSidechainLevel (1, 0.6f, false));
    EXPECT_FALSE (control.handleSidechainLevel (2, 0.6f, true));
    // 0.6 x 2 is 1.2, which is limited to 1.0. The two refusals before it come from another track
    // number and from the last argument being true.
    EXPECT_TRUE (control.handleSidechainLevel (2, 0.6f, false));
    EXPECT_DOUBLE_EQ (control.value, 1.0);

    sc.formula = Link::inverted;
    control.applyLinksFromDialog ({sc});
    control.handleSidechainLevel (2, 0.6f, false);
    EXPECT_DOUBLE_EQ (control.value, 0.0);
}

TEST_F (MappedControlTest, AppliedLinksReachEveryControlOfTheSameId)
{
    std::vector<std::pair<juce::String, size_t>> saved;
    linkSaver() = [&] (const juce::String& id, const LinkList& l) { saved.emplace_back (id, l.size()); };

    ProbeControl a, b, other, unnamed;
    a.setControllerTargetId ("master/volume");
    b.setControllerTargetId ("master/volume");
    other.setControllerTargetId ("master/pan");

    // Applying on one control copies the links to the other with the same id, yet saves them once,
    // not once per control.
    a.applyLinksFromDialog ({ccLink (7), ccLink (8)});
    EXPECT_EQ (b.getLinks().size(), 2u);
    EXPECT_TRUE (other.getLinks().empty());
    EXPECT_TRUE (unnamed.getLinks().empty());
    ASSERT_EQ (saved.size(), 1u);
    EXPECT_EQ (saved[0].first, "master/volume");
    EXPECT_EQ (saved[0].second, 2u);
}

TEST_F (MappedControlTest, LoaderRunsOncePerIdAndAnEmptyResultKeepsLinks)
{
    int calls = 0;
    // Counting the calls tells a load per id from a load per message: two messages under id a give
    // one call, and the change to id b gives the second.
    linkLoader() = [&] (const juce::String& id)
    {
        ++calls;
        return id == "a" ? LinkList{ccLink (3)} : LinkList{};
    };

    ProbeControl control;
    control.setControllerTargetId ("a");
    control.handleMidiCc (1, 3, 1);
    control.handleMidiCc (1, 3, 2);
    EXPECT_EQ (calls, 1);
    EXPECT_EQ (control.getLinks().size(), 1u);

    control.setControllerTargetId ("b");
    EXPECT_FALSE (control.handleMidiCc (1, 3, 1));
    EXPECT_EQ (calls, 2);
}

TEST_F (MappedControlTest, PathIdNamesEveryLevelWithItsIndex)
{
    // The top level has no component ID, so its name is used, and with no parent it counts as
    // index 0. The spacer takes child index 0, which makes the control #1. Spaces around the ID
    // are trimmed.
    juce::Component top ("Panel"), spacer;
    ProbeControl control;
    control.setComponentID ("  cutoff ");
    top.addChildComponent (spacer);
    top.addChildComponent (control);
    EXPECT_EQ (control.getMappingId(), "Panel#0/cutoff#1");

    // An explicit target id replaces the whole path.
    control.setControllerTargetId ("instrument/sub/portamento");
    EXPECT_EQ (control.getMappingId(), "instrument/sub/portamento");
}

TEST_F (MappedControlTest, RegistryFollowsLifetime)
{
    // Compared with a starting count, so the test does not depend on the registry being empty.
    const auto before = mappedControls().size();
    {
        ProbeControl control;
        EXPECT_TRUE (isRegistered (&control));
        EXPECT_EQ (mappedControls().size(), before + 1);
    }
    EXPECT_EQ (mappedControls().size(), before);
    registerMappedControl (nullptr);
    EXPECT_EQ (mappedControls().size(), before);
}

TEST (ControllerLinkMenuText, NamesEachKind)
{
    Link cc = ccLink (74, 1);
    EXPECT_EQ (linkMenuText (cc), "MIDI CC 74 (Any Ch)");
    // The text shows the MIDI channel, not the setting: 5 - 1 = 4.
    cc.midiChannel = 5;
    EXPECT_EQ (linkMenuText (cc), "MIDI CC 74 (Ch 4)");
    Link key;
    key.linkType = Link::keyboardShortcut;
    key.shortcut = "Shift+Up";
    EXPECT_EQ (linkMenuText (key), "Key: Shift+Up");
    Link sc;
    sc.linkType = Link::sidechain;
    // Without a track name the text falls back to the word Track.
    EXPECT_EQ (linkMenuText (sc), "Sidechain: Track");
    sc.sidechainTrackName = "Kick";
    EXPECT_EQ (linkMenuText (sc), "Sidechain: Kick");
}
} // namespace
