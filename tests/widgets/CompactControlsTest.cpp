/*
 * Drives small controls and a few state helpers directly or through real windows, and compares
 * selections, callbacks, sizes and pixels with expected values. The wheel and pointer tests put a
 * component on the desktop, wait until it shows, and send events through its window peer, so that
 * JUCE's own routing to child components takes part. The drawing tests paint into an image and
 * read pixels, or paint the expected picture by hand and count differences. Tests that depend on
 * theme colours put the palette back to its defaults first, since it is shared by the whole
 * process.
 */
#include "Common/MidiRouterState.h"
#include "effects/processors/VinylState.h"
#include "widgets/RackCompactButton.h"
#include "widgets/SharpIconButton.h"
#include "widgets/ThemedComboBox.h"
#include "widgets/WheelComboBox.h"

#include "support/DesktopWindows.h"
#include "support/MessagePump.h"
#include "support/MouseEvents.h"
#include "support/PointerState.h"
#include "theme/ThemePalette.h"

#include <gtest/gtest.h>

namespace
{
using VirodadTest::mouseEventOn;

// One run of wheel notches with the step expected after each, so both lists have the same length.
// A positive delta gives -1, towards the earlier item, and a negative one gives 1.
struct WheelCase
{
    const char* name;
    std::vector<std::pair<float, juce::uint32>> notches; // delta, time
    std::vector<int> steps;
};

class WheelSteps : public ::testing::TestWithParam<WheelCase>
{
};

TEST_P (WheelSteps, NotchesSumIntoSteps)
{
    // The running sum and the time of the last notch belong to the caller and are updated by each
    // call, so they have to live across the loop. Making them inside it would lose the small
    // notches.
    float sum = 0.0f;
    juce::uint32 last = 0;
    std::vector<int> steps;
    for (const auto& [delta, time] : GetParam().notches)
        steps.push_back (Virodad::wheelStepFromDelta (delta, sum, last, time));
    EXPECT_EQ (steps, GetParam().steps) << GetParam().name;
}

// In the first case 0.1 + 0.1 = 0.2 is not enough and the third notch brings the sum to 0.3, which
// steps. With 400 ms between notches the sum starts over each time and stays at 0.1. In the last
// case 0.3 steps and clears the sum, so the 0.2 after it counts alone; carried over, it would make
// 0.5 and step again.
INSTANTIATE_TEST_SUITE_P (
    Widgets, WheelSteps,
    ::testing::Values (
        WheelCase{"three small notches step up once", {{0.1f, 1000}, {0.1f, 1100}, {0.1f, 1200}}, {0, 0, -1}},
        WheelCase{"the same notches 400 ms apart never step", {{0.1f, 1000}, {0.1f, 1400}, {0.1f, 1800}}, {0, 0, 0}},
        WheelCase{"one big notch down", {{-0.5f, 5000}}, {1}},
        WheelCase{"the sum starts again after a step", {{0.3f, 100000}, {0.2f, 100010}}, {-1, 0}}));

TEST (WheelComboBox, ArrowKeysSkipHeadingsAndDisabledItemsAndOthersAreNotHandled)
{
    Virodad::WheelComboBox box;
    box.addSectionHeading ("Heading");
    box.addItem ("Off", 1);
    // With a heading and one disabled item there is nothing to select. The arrow key is still
    // reported as handled, and the selected id stays 0, which is JUCE's value for no selection.
    box.setItemEnabled (1, false);
    EXPECT_TRUE (Virodad::handleComboArrowKey (box, juce::KeyPress (juce::KeyPress::downKey)));
    EXPECT_EQ (box.getSelectedId(), 0);
    box.addItem ("A", 2);
    box.addItem ("B", 3);
    box.setSelectedId (2, juce::dontSendNotification);
    EXPECT_TRUE (Virodad::handleComboArrowKey (box, juce::KeyPress (juce::KeyPress::rightKey)));
    EXPECT_EQ (box.getSelectedId(), 3);
    EXPECT_TRUE (Virodad::handleComboArrowKey (box, juce::KeyPress (juce::KeyPress::downKey)));
    EXPECT_EQ (box.getSelectedId(), 3); // no wrap
    // The first press goes from B to A. The second finds only the disabled item and the heading
    // above A, so the selection stays where it is.
    EXPECT_TRUE (Virodad::handleComboArrowKey (box, juce::KeyPress (juce::KeyPress::upKey)));
    EXPECT_TRUE (Virodad::handleComboArrowKey (box, juce::KeyPress (juce::KeyPress::upKey)));
    EXPECT_EQ (box.getSelectedId(), 2); // the disabled item and the heading are skipped
    EXPECT_FALSE (Virodad::handleComboArrowKey (box, juce::KeyPress ('a')));
}

// One notch of the wheel through a real window: over the box's text and over
// its arrow it steps once (the text's label hands each notch on twice).
TEST (WheelComboBox, OneNotchThroughTheWindowStepsOnceOverTheTextAndTheArrow)
{
    juce::Component window;
    window.setSize (300, 60);
    Virodad::WheelComboBox box;
    for (int id = 1; id <= 4; ++id)
        box.addItem ("Item " + juce::String (id), id);
    box.setSelectedId (1, juce::dontSendNotification);
    box.setBounds (10, 10, 200, 24);
    window.addAndMakeVisible (box);
    window.addToDesktop (juce::ComponentPeer::windowIsTemporary);
    window.setVisible (true);
    ASSERT_TRUE (VirodadTest::pumpMessagesUntil ([&] { return box.isShowing() && window.getPeer() != nullptr; }, 3000));
    int changes = 0;
    box.onChange = [&] { ++changes; };
    // The box is 200 wide, so x 40 lies on the text and x 192 on the arrow at the right end. The
    // selection carries on from one notch to the next: 1 to 2 over the text, then 2 to 3 over the
    // arrow.
    const struct
    {
        const char* where;
        juce::Point<float> at; // in the box
        int expectedId;
    } notches[] = {{"over the text", {40.0f, 12.0f}, 2}, {"over the arrow", {192.0f, 12.0f}, 3}};
    juce::int64 time = juce::Time::currentTimeMillis();
    for (const auto& n : notches)
    {
        SCOPED_TRACE (n.where);
        juce::MouseWheelDetails wheel{};
        wheel.deltaY = -0.5f;
        time += 1000; // a notch of its own, not summed with the one before
        // The peer expects a position in the window, so the box's top left corner is added: {40,
        // 12} in the box becomes {50, 22}. The peer then finds the child under that point by
        // itself.
        window.getPeer()->handleMouseWheel (juce::MouseInputSource::InputSourceType::mouse,
                                            box.getBounds().getTopLeft().toFloat() + n.at, time, wheel);
        EXPECT_EQ (box.getSelectedId(), n.expectedId);
    }
    // One change for each of the two notches. A notch counted twice on its way through the label
    // would raise this number as well as move the selection too far.
    EXPECT_EQ (changes, 2);
}

// A notch the box cannot use (one item or none) scrolls what holds it.
TEST (WheelComboBox, ANotchWithNothingToStepGoesToTheSurroundingView)
{
    // Stands in for a scrolling view: a wheel event that the box does not use is passed up to its
    // parent, and this one counts it.
    struct Holder : juce::Component
    {
        int notches = 0;
        void mouseWheelMove (const juce::MouseEvent&, const juce::MouseWheelDetails&) override { ++notches; }
    };
    // With 0 or 1 items the notch reaches the holder and nothing becomes selected, not even the
    // single item. With 3 items and no selection, the downward notch selects the first one, id 1,
    // and the holder sees nothing.
    for (const int items : {0, 1, 3})
    {
        SCOPED_TRACE (items);
        Holder window;
        window.setSize (300, 60);
        Virodad::WheelComboBox box;
        for (int id = 1; id <= items; ++id)
            box.addItem ("Item " + juce::String (id), id);
        box.setBounds (10, 10, 200, 24);
        window.addAndMakeVisible (box);
        window.addToDesktop (juce::ComponentPeer::windowIsTemporary);
        window.setVisible (true);
        ASSERT_TRUE (
            VirodadTest::pumpMessagesUntil ([&] { return box.isShowing() && window.getPeer() != nullptr; }, 3000));
        juce::MouseWheelDetails wheel{};
        wheel.deltaY = -0.5f;
        // The point {50, 22} is in window coordinates and falls on the box, which starts at {10,
        // 10}.
        window.getPeer()->handleMouseWheel (juce::MouseInputSource::InputSourceType::mouse, {50.0f, 22.0f},
                                            juce::Time::currentTimeMillis(), wheel);
        EXPECT_EQ (window.notches, items < 2 ? 1 : 0);
        EXPECT_EQ (box.getSelectedId(), items < 2 ? 0 : 1);
    }
}
// The pop-up's pick is told to the owner as the menu closes, not one message later.
TEST (WheelComboBox, APickFromThePopupIsToldAtOnce)
{
    juce::Component window;
    window.setSize (300, 60);
    Virodad::WheelComboBox box;
    for (int id = 1; id <= 3; ++id)
        box.addItem ("Item " + juce::String (id), id);
    box.setBounds (10, 10, 200, 24);
    window.addAndMakeVisible (box);
    window.addToDesktop (juce::ComponentPeer::windowIsTemporary);
    window.setVisible (true);
    ASSERT_TRUE (VirodadTest::pumpMessagesUntil ([&] { return box.isShowing() && window.getPeer() != nullptr; }, 3000));
    int changes = 0;
    box.onChange = [&] { ++changes; };

    box.showPopup();
    // The menu is a desktop component of its own and the box gives no handle to it, so it is found
    // as the showing desktop component that is not the test's window. It may take some messages to
    // appear, hence the wait.
    juce::Component* menu = nullptr;
    ASSERT_TRUE (VirodadTest::pumpMessagesUntil (
        [&]
        {
            auto& desktop = juce::Desktop::getInstance();
            for (int i = 0; i < desktop.getNumComponents(); ++i)
                if (auto* c = desktop.getComponent (i); c != &window && c->isShowing())
                    menu = c;
            return menu != nullptr;
        },
        3000));
    // Runs as the menu closes, before the box hears of the pick: a message
    // posted here comes before any notification the box posts later.
    int changesAfterClose = -1;
    // The modal manager takes ownership of the callback. The count is read in a posted message and
    // not in the callback itself, because at that point the box has not yet been told of the pick.
    // The starting value of -1 tells the wait below that the message has not run.
    juce::ModalComponentManager::getInstance()->attachCallback (
        menu, juce::ModalCallbackFunction::create (
                  [&] (int) { juce::MessageManager::callAsync ([&] { changesAfterClose = changes; }); }));
    // With nothing highlighted, the down key moves to the first item and return picks it, which
    // closes the menu.
    menu->keyPressed (juce::KeyPress (juce::KeyPress::downKey));
    menu->keyPressed (juce::KeyPress (juce::KeyPress::returnKey));
    ASSERT_TRUE (VirodadTest::pumpMessagesUntil ([&] { return changesAfterClose >= 0; }, 3000));
    EXPECT_NE (box.getSelectedId(), 0);
    EXPECT_EQ (changesAfterClose, 1) << "the change is told in the same message as the pick";
    // Messages run a little longer so that a second, late notification would still be counted.
    VirodadTest::pumpMessages (30);
    EXPECT_EQ (changes, 1);
}

// The round style shows its text only under the pointer, so entering,
// pressing, releasing and leaving each draw the button again.
TEST (RackCompactButton, EveryPointerChangeDrawsItAgain)
{
    ASSERT_TRUE (VirodadTest::prepareDesktopForWindows());
    // The parent is drawn behind the button, so its paint count rises when the button's area is
    // drawn again. This observes the repaint without changing the button.
    struct CountingParent : juce::Component
    {
        int paints = 0;
        void paint (juce::Graphics&) override { ++paints; }
    };
    CountingParent parent;
    RackCompactButton button ("M");
    button.style = 1;
    parent.addAndMakeVisible (button);
    button.setBounds (20, 20, 24, 24);
    juce::DocumentWindow window ("buttons", juce::Colours::black, 0, true);
    // The parent and the button live on the stack, so the window may only borrow them. The content
    // is taken out again at the end of the test.
    window.setContentNonOwned (&parent, false);
    window.setBounds (100, 100, 120, 120);
    window.setVisible (true);
    VirodadTest::liftPointer (window);
    VirodadTest::pumpMessages (30);
    const auto centre = button.getScreenBounds().getCentre();
    // Messages are pumped before the count is taken, so that a repaint left over from the previous
    // step is not credited to this one. After the change it waits up to 500 ms for the parent to
    // be painted.
    const auto repaintedBy = [&] (const char* step, const std::function<void()>& change)
    {
        VirodadTest::pumpMessages (10);
        const int before = parent.paints;
        change();
        VirodadTest::pumpMessagesUntil ([&] { return parent.paints > before; }, 500);
        EXPECT_GT (parent.paints, before) << step;
    };
    auto* peer = window.getPeer();
    ASSERT_NE (peer, nullptr);
    // The desktop's pointer position and the global modifiers are set before the event is sent, so
    // code that asks for them sees the same state as the event carries. The screen point is
    // converted into the peer component's coordinates for the peer.
    const auto event = [&] (juce::Point<int> at, juce::ModifierKeys mods)
    {
        juce::Desktop::setMousePosition (at);
        juce::ModifierKeys::currentModifiers = mods;
        peer->handleMouseEvent (juce::MouseInputSource::InputSourceType::mouse,
                                peer->getComponent().getLocalPoint (nullptr, at.toFloat()), mods,
                                juce::MouseInputSource::defaultPressure, 0.0f, juce::Time::currentTimeMillis());
    };
    repaintedBy ("enter", [&] { event (centre, {}); });
    EXPECT_TRUE (button.isMouseOver());
    repaintedBy ("press", [&] { event (centre, juce::ModifierKeys::leftButtonModifier); });
    repaintedBy ("release", [&] { event (centre, {}); });
    // A point far outside any window makes the pointer leave the button.
    repaintedBy ("exit", [&] { event ({-100000, -100000}, {}); });
    EXPECT_FALSE (button.isMouseOver());
    VirodadTest::liftPointer (window);
    window.setContentNonOwned (nullptr, false);
}

// Pressed, the round button's fill darkens by 0.2; its letter stays the fill colour darkened by 0.9.
TEST (RackCompactButton, ThePressedRoundButtonsLetterIsTheFillDarkenedOnce)
{
    ASSERT_TRUE (VirodadTest::prepareDesktopForWindows());
    juce::Component parent;
    RackCompactButton button ("M");
    button.style = 1;
    // A light grey keeps the possible results apart. Its brightness is 208 / 255, about 0.82.
    // Darkened by 0.9 it is divided by 1.9, giving about 0.43. Darkened by 0.2 first and then by
    // 0.9 it would be about 0.36, which is well outside the 0.02 tolerance used below.
    button.offBackground = juce::Colour (0xffd0d0d0);
    parent.addAndMakeVisible (button);
    button.setBounds (20, 20, 24, 24);
    juce::DocumentWindow window ("buttons", juce::Colours::black, 0, true);
    window.setContentNonOwned (&parent, false);
    window.setBounds (100, 100, 120, 120);
    window.setVisible (true);
    VirodadTest::liftPointer (window);
    VirodadTest::pumpMessages (30);
    auto* peer = window.getPeer();
    ASSERT_NE (peer, nullptr);
    const auto centre = button.getScreenBounds().getCentre();
    const auto event = [&] (juce::Point<int> at, juce::ModifierKeys mods)
    {
        juce::Desktop::setMousePosition (at);
        juce::ModifierKeys::currentModifiers = mods;
        peer->handleMouseEvent (juce::MouseInputSource::InputSourceType::mouse,
                                peer->getComponent().getLocalPoint (nullptr, at.toFloat()), mods,
                                juce::MouseInputSource::defaultPressure, 0.0f, juce::Time::currentTimeMillis());
    };
    // The pointer enters before it presses, as with a real mouse. The assertion after it makes
    // sure the picture is really taken in the pressed state.
    event (centre, {});
    event (centre, juce::ModifierKeys::leftButtonModifier);
    ASSERT_TRUE (button.isMouseButtonDown());
    juce::Image image (juce::Image::ARGB, 24, 24, true);
    {
        juce::Graphics g (image);
        g.fillAll (juce::Colours::black);
        button.paintEntireComponent (g, false);
    }
    // The letter is the darkest thing inside the circle, so the minimum brightness finds it
    // without knowing its shape. The search is kept to the middle 12 by 12 pixels, since the black
    // backdrop in the corners would otherwise win with 0.
    float darkest = 1.0f;
    for (int y = 6; y < 18; ++y)
        for (int x = 6; x < 18; ++x)
            darkest = std::min (darkest, image.getPixelAt (x, y).getBrightness());
    // If the environment variable names a folder, the picture is also saved there at four times
    // its size for a person to look at. The outcome of the test does not depend on it.
    if (const auto dir = juce::SystemStats::getEnvironmentVariable ("VIRODAD_SHOT_DIR", {}); dir.isNotEmpty())
    {
        juce::FileOutputStream out (juce::File (dir).getChildFile ("round-compact-button-pressed.png"));
        if (out.openedOk())
            juce::PNGImageFormat().writeImageToStream (image.rescaled (96, 96, juce::Graphics::lowResamplingQuality),
                                                       out);
    }
    const float letter = button.offBackground.darker (0.9f).getBrightness();
    EXPECT_NEAR (darkest, letter, 0.02f) << "pressed fill " << button.offBackground.darker (0.2f).getBrightness();
    // The release and the exit clear the global modifiers and the pressed state, which would
    // otherwise reach later tests.
    event (centre, {});
    event ({-100000, -100000}, {});
    VirodadTest::liftPointer (window);
    window.setContentNonOwned (nullptr, false);
}

TEST (RackCompactButton, ReleaseInsideTogglesAndClicks)
{
    RackCompactButton button ("M");
    button.setBounds (0, 0, 20, 16);
    button.toggleable = true;
    int clicks = 0;
    button.onClick = [&clicks] { ++clicks; };
    // The handler is called directly, so no window is needed. The point {5, 5} is inside the 20 by
    // 16 button, so the release flips the toggle and clicks once; x 50 is beyond its width, and
    // that release does neither.
    button.mouseUp (mouseEventOn (button, {5, 5}));
    EXPECT_TRUE (button.toggledOn);
    EXPECT_EQ (clicks, 1);
    button.mouseUp (mouseEventOn (button, {50, 5})); // released outside
    EXPECT_TRUE (button.toggledOn);
    EXPECT_EQ (clicks, 1);
}

TEST (RackCompactButton, AButtonDeletedByItsClickIsLeftAlone)
{
    auto* button = new RackCompactButton ("x");
    button->setBounds (0, 0, 20, 16);
    bool deleted = false;
    // The button owns this callback, so deleting the button destroys the lambda and its captures
    // too. That is why the flag is set before the delete and nothing is read after it.
    button->onClick = [&deleted, button]
    {
        deleted = true;
        delete button;
    };
    button->mouseUp (mouseEventOn (*button, {5, 5})); // must not touch the deleted button (ASan)
    EXPECT_TRUE (deleted);
}

TEST (RackCompactButton, PaintsOnAndOffColours)
{
    ThemePalette::resetToDefaultsForTesting();
    RackCompactButton button ("S");
    button.setBounds (0, 0, 20, 16);
    button.toggleable = true;
    // The pixel read is at x 2, half way down, to the left of the letter, so it shows the
    // background colour alone. Each call paints into a new transparent image, so nothing is left
    // from the state before.
    auto centre = [&button]
    {
        juce::Image image (juce::Image::ARGB, 20, 16, true);
        juce::Graphics g (image);
        button.paint (g);
        return image.getPixelAt (2, 8).getARGB();
    };
    EXPECT_EQ (centre(), button.offBackground.getARGB());
    button.toggledOn = true;
    EXPECT_EQ (centre(), button.onBackground.getARGB());
    button.setEnabled (false);
    // Only the alpha is compared for the disabled button. JUCE stores ARGB pixels premultiplied,
    // so the colour channels of a half transparent pixel can come back slightly rounded.
    EXPECT_EQ (juce::Colour (centre()).getAlpha(), button.onBackground.withMultipliedAlpha (0.5f).getAlpha());
}

TEST (SharpIconButton, PaintRendersTheIconForItsSize)
{
    Virodad::SharpIconButton button;
    juce::Image source (juce::Image::ARGB, 64, 64, true);
    source.clear (source.getBounds(), juce::Colours::white);
    button.setSourceImage (source, {}, {}, {});
    button.setBounds (0, 0, 24, 24);
    juce::Image image (juce::Image::ARGB, 24, 24, true);
    juce::Graphics g (image);
    button.paint (g);
    // The image has a scale of 1, so the 64 pixel source is rendered at exactly the button's 24 by
    // 24.
    EXPECT_EQ (button.renderedPixelSize(), juce::Point<int> (24, 24));
}
} // namespace

namespace
{
TEST (VinylLayout, EqualSeedsGiveEqualLayoutsWithinTheirRanges)
{
    // Two layouts from one seed must agree value for value, while the neighbouring seed 43 must
    // give something else.
    const auto a = VinylRecordLayout::fromSeed (42), b = VinylRecordLayout::fromSeed (42),
               c = VinylRecordLayout::fromSeed (43);
    for (size_t i = 0; i < a.scratches.size(); ++i)
    {
        EXPECT_EQ (a.scratches[i].angle, b.scratches[i].angle);
        EXPECT_LE (a.scratches[i].outerRadius, 0.96f);
        EXPECT_GE (a.scratches[i].triggerPhase, 0.0f);
        EXPECT_LT (a.scratches[i].triggerPhase, 1.0f);
    }
    // Index 47 needs at least 48 specks. Comparing one this late also shows that both layouts
    // stayed in step up to there.
    EXPECT_EQ (a.specks[47].size, b.specks[47].size);
    EXPECT_NE (a.specks[0].angle, c.specks[0].angle);
}

TEST (MidiRouterOutputs, DuplicatesAreRefused)
{
    MidiRouterState state;
    // With no name given, the target's id serves as its name, which is checked below as "t1".
    EXPECT_TRUE (addRouterOutput (state, MidiRouterState::Output::track, "t1", {}));
    EXPECT_FALSE (addRouterOutput (state, MidiRouterState::Output::track, "t1", "Again"));
    EXPECT_FALSE (addRouterOutput (state, MidiRouterState::Output::device, "", "Empty"));
    // The kind is part of a target's identity, so a device may share its id with a track.
    EXPECT_TRUE (addRouterOutput (state, MidiRouterState::Output::device, "t1", "Same id, other kind"));
    ASSERT_EQ (state.outputs.size(), 2u);
    EXPECT_EQ (state.outputs[0].targetName, "t1");
    // The last argument is a row to leave out of the search, with -1 for none. With row 0 left out
    // nothing is found, although row 1 also has the id "t1", because that row is a device and kind
    // 0 is a track.
    EXPECT_TRUE (hasOutputTarget (state.outputs, 0, "t1", -1));
    EXPECT_FALSE (hasOutputTarget (state.outputs, 0, "t1", 0));  // its own row
    EXPECT_FALSE (hasOutputTarget (state.outputs, 0, "T1", -1)); // exact ids only

    // Retargeting a row: to a free target it moves; onto another row's target it stays.
    EXPECT_TRUE (retargetRouterOutput (state, 0, "track:t2", "Bass"));
    // The target text is a kind and an id joined by a colon, so "track:t2" sets the id to "t2".
    EXPECT_EQ (state.outputs[0].targetId, "t2");
    EXPECT_EQ (state.outputs[0].targetName, "Bass");
    // Row 1 already holds this target. A refusal must leave the row as it was, so its kind is
    // still track.
    EXPECT_FALSE (retargetRouterOutput (state, 0, "device:t1", "Taken"));
    EXPECT_EQ (state.outputs[0].type, MidiRouterState::Output::track);
    EXPECT_FALSE (retargetRouterOutput (state, 0, "", "Empty"));
    EXPECT_FALSE (retargetRouterOutput (state, 0, "bus:x", "Unknown kind"));
    EXPECT_TRUE (retargetRouterOutput (state, 1, "device:t1", {})); // its own target is no duplicate
}
} // namespace

#include "widgets/NewsHeadlineButton.h"

namespace
{
// Paints the component with its children into a transparent image of its own size, so it needs
// bounds before the call. Areas it leaves unpainted stay transparent and take part in the
// comparison.
juce::Image paintedImage (juce::Component& c)
{
    juce::Image image (juce::Image::ARGB, c.getWidth(), c.getHeight(), true);
    juce::Graphics g (image);
    c.paintEntireComponent (g, false);
    return image;
}

// Walks the area of the first image, so a result of 0 means equal pictures only if both have the
// same size.
int differingPixels (const juce::Image& a, const juce::Image& b)
{
    int n = 0;
    for (int y = 0; y < a.getHeight(); ++y)
        for (int x = 0; x < a.getWidth(); ++x)
            n += a.getPixelAt (x, y) != b.getPixelAt (x, y) ? 1 : 0;
    return n;
}

// The round compact button as its drawing rules give it: the circle in the
// fill colour (half alpha when disabled), outlined 0.6 px in the fill colour
// darkened by 0.4 at alpha 1 (0.5 when disabled); no text unless hovered.
TEST (RackCompactButton, TheRoundStyleDrawsAsItsRulesSay)
{
    ThemePalette::resetToDefaultsForTesting();
    for (const bool enabled : {true, false})
    {
        RackCompactButton button ("M");
        button.style = 1;
        button.setBounds (0, 0, 22, 18);
        button.setEnabled (enabled);
        juce::Image expected (juce::Image::ARGB, 22, 18, true);
        {
            juce::Graphics g (expected);
            // The diameter is the smaller side less 2, here 18 - 2 = 16, centred in the 22 by 18
            // button. The fill and then the outline are drawn in the button's own order, since
            // they overlap at the rim.
            const auto circle = juce::Rectangle<float> (16.0f, 16.0f).withCentre ({11.0f, 9.0f});
            g.setColour (enabled ? button.offBackground : button.offBackground.withMultipliedAlpha (0.5f));
            g.fillEllipse (circle);
            g.setColour (button.offBackground.darker (0.4f).withAlpha (enabled ? 1.0f : 0.5f));
            g.drawEllipse (circle, 0.6f);
        }
        EXPECT_EQ (differingPixels (paintedImage (button), expected), 0) << (enabled ? "enabled" : "disabled");
    }
}

// A headline longer than the button is drawn on one line shrunk to fit, not cut short.
TEST (NewsHeadlineButton, ALongHeadlineIsShrunkToFitOnOneLine)
{
    ThemePalette::resetToDefaultsForTesting();
    NewsHeadlineButton button;
    button.headline = "Virodad 1.5 is out with a new reverb and faster loads";
    button.setBounds (0, 0, 160, 24);
    juce::Image expected (juce::Image::ARGB, 160, 24, true);
    {
        juce::Graphics g (expected);
        const auto base = ThemePalette::instance().accent.primary;
        // Pulling the box in by half a pixel puts the 1 px outline fully inside the image, from 0
        // to 160, where it would otherwise be cut at the edges.
        const auto box = juce::Rectangle<float> (160.0f, 24.0f).reduced (0.5f);
        g.setColour (base);
        g.fillRoundedRectangle (box, 5.0f);
        g.setColour (base.contrasting (0.35f).withAlpha (0.4f));
        g.drawRoundedRectangle (box, 5.0f, 1.0f);
        g.setColour (base.contrasting (0.82f));
        g.setFont (juce::Font (10.5f));
        // The text area leaves 10 pixels at each side, 160 - 20 = 140. The limit of one line makes
        // drawFittedText squeeze the long headline instead of wrapping it.
        g.drawFittedText (button.headline, 10, 0, 140, 24, juce::Justification::centredLeft, 1);
    }
    EXPECT_EQ (differingPixels (paintedImage (button), expected), 0);
}

// Laid out, and again when put into a window, the icon is rendered for its
// size before any paint.
TEST (SharpIconButton, ANewParentRendersTheIcon)
{
    Virodad::SharpIconButton button;
    juce::Image source (juce::Image::ARGB, 64, 64, true);
    source.clear (source.getBounds(), juce::Colours::white);
    button.setSourceImage (source, {}, {}, {});
    button.setBounds (0, 0, 20, 20);
    EXPECT_EQ (button.renderedPixelSize(), juce::Point<int> (20, 20));
    juce::Component parent;
    parent.addAndMakeVisible (button);
    EXPECT_EQ (button.renderedPixelSize(), juce::Point<int> (20, 20));
    parent.removeChildComponent (&button);
}
} // namespace

namespace
{
// On a display scaled by 3 the icon is rendered at least three times the
// button's size, and the button keeps its own bounds: painting again does
// not grow it.
TEST (SharpIconButton, AScaledDisplayRendersSharperWithoutResizingTheButton)
{
    // The scale factor belongs to the whole desktop, so it is saved here and put back as soon as
    // the painting is done, before the checks.
    auto& desktop = juce::Desktop::getInstance();
    const float before = desktop.getGlobalScaleFactor();
    desktop.setGlobalScaleFactor (3.0f);
    Virodad::SharpIconButton button;
    juce::Image source (juce::Image::ARGB, 64, 64, true);
    source.clear (source.getBounds(), juce::Colours::white);
    button.setSourceImage (source, {}, {}, {});
    button.setBounds (0, 0, 24, 26);
    // Painting repeatedly shows growth that a single paint could hide. At scale 3 the 24 by 26
    // button needs an icon of at least 72 by 78 pixels.
    for (int i = 0; i < 3; ++i)
    {
        juce::Image image (juce::Image::ARGB, 24, 26, true);
        juce::Graphics g (image);
        button.paint (g);
    }
    desktop.setGlobalScaleFactor (before);
    EXPECT_EQ (button.getBounds(), juce::Rectangle<int> (0, 0, 24, 26));
    EXPECT_GE (button.renderedPixelSize().x, 72) << "rendered at least at the global scale";
    EXPECT_GE (button.renderedPixelSize().y, 78);
}
} // namespace
