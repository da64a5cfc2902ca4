/*
 * Exercises the sample editor's slider popups, some built by hand and some opened through a
 * fixture's editor. Hand-built popups get lambdas that record previews, applies and cancels in
 * locals, and those locals are declared before the popup because closing it can still call them.
 * Debounced previews and popups opened by the editor arrive through the message loop, so the tests
 * pump it before they look. A popup opened through the editor is closed again with
 * closeSamplePopupBoxes, so that the next search for an open popup cannot find an old one.
 */
#include "editors/sample/SampleOpsSliderPopup.h"
#include "editors/sample/SampleEditorFixture.h"
#include "editors/sample/SamplePopupBoxes.h"
#include "editors/sample/SampleSlicePopup.h"
#include "support/MouseEvents.h"

#include <gtest/gtest.h>

using SampleOpsSliderPopup = Virodad::SampleEditorContainer::SampleOpsSliderPopup;

namespace
{
// Timers and posted messages are delivered only while the dispatch loop runs. A plain sleep would
// leave a debounce timer or a posted click undelivered, however long it lasted.
void pump (int ms)
{
    juce::MessageManager::getInstance()->runDispatchLoopUntil (ms);
}

// Leaves the debounce, the mode selector and the reset value at the record's defaults. The initial
// value is therefore not the reset value, which the double-click test relies on.
SampleOpsSliderPopup::Config valueConfig (const char* label, double low, double high, double initial,
                                          const char* suffix)
{
    SampleOpsSliderPopup::Config c;
    c.label = label;
    c.minimum = low;
    c.maximum = high;
    c.interval = 0.1;
    c.initialValue = initial;
    c.suffix = suffix;
    c.decimals = 1;
    return c;
}

SampleOpsSliderPopup::Config debounced()
{
    auto c = valueConfig ("Pitch", -24.0, 24.0, 0.0, " st");
    // The tests pump for 400 ms, twice this time, to leave room for a late timer.
    c.debounceMs = 200;
    return c;
}
} // namespace

TEST (SampleOpsSliderPopup, ADebouncedPreviewWaitsForTheReleaseAndTheTime)
{
    std::vector<double> previews;
    // These live outside the block because a popup may call cancel as it is destroyed; the counts
    // are read only after that.
    int applies = 0, cancels = 0;
    {
        SampleOpsSliderPopup popup (debounced(), [&] (double v, int) { previews.push_back (v); },
                                [&] (double, int) { ++applies; }, [&] { ++cancels; });
        popup.setSize (260, 92);
        auto& slider = popup.getSlider();
        // The synchronous notification runs the slider's callback inside setValue. Both changes
        // thus fall into one debounce period, and only 3.0 may come out of it.
        slider.setValue (2.0, juce::sendNotificationSync);
        slider.setValue (3.0, juce::sendNotificationSync);
        EXPECT_TRUE (previews.empty()) << "not at once";
        pump (400);
        // Stops the test here on an empty vector, as the next line reads element 0.
        ASSERT_EQ (previews.size(), 1u) << "once, with the last value";
        EXPECT_DOUBLE_EQ (previews[0], 3.0);

        // Once applied, the popup must not also report a cancel when the block destroys it.
        popup.apply();
    }
    EXPECT_EQ (applies, 1);
    EXPECT_EQ (cancels, 0);

    // OK without any change commits nothing, and closing cancels.
    {
        // The counters carry on from the first block: applies has to stay at 1, while cancels goes
        // from 0 to 1 by the end of this block.
        SampleOpsSliderPopup popup (debounced(), nullptr, [&] (double, int) { ++applies; }, [&] { ++cancels; });
        popup.apply();
    }
    EXPECT_EQ (applies, 1);
    EXPECT_EQ (cancels, 1);

    // Without a debounce every change previews at once (the scale popup).
    previews.clear();
    SampleOpsSliderPopup scale (
        valueConfig ("Scale", -20.0, 20.0, 0.0, ""), [&] (double v, int) { previews.push_back (v); }, nullptr, nullptr);
    scale.getSlider().setValue (1.5, juce::sendNotificationSync);
    EXPECT_EQ (previews, std::vector<double> ({1.5}));
}

TEST (SampleOpsSliderPopup, ADoubleClickOrAltClickReturnsTheSliderToItsResetValue)
{
    // Playtime resets to the length it opened with, pitch to no shift.
    struct Case
    {
        const char* name;
        bool playtime;
        // The slider is put on moved before each gesture and has to stand on reset after it.
        double moved, reset;
    };
    for (const auto& c : std::vector<Case>{{"playtime", true, 2.5, 1.0}, {"pitch", false, 7.0, 0.0}})
    {
        VirodadTest::SampleEditorFixture f;
        c.playtime ? f.editor.showPlaytimePopup() : f.editor.showPitchPopup();
        pump (50);
        auto* popup = VirodadTest::openSamplePopup<SampleOpsSliderPopup>();
        ASSERT_NE (popup, nullptr) << c.name;
        auto& slider = popup->getSlider();
        // Both gestures run on the same popup. Each pass moves the slider away first, otherwise
        // the second would start on the reset value and prove nothing.
        for (const auto mods : {juce::ModifierKeys (juce::ModifierKeys::leftButtonModifier),
                                juce::ModifierKeys (juce::ModifierKeys::leftButtonModifier | juce::ModifierKeys::altModifier)})
        {
            slider.setValue (c.moved, juce::sendNotificationSync);
            // The click count is 1 for the alt-click, which the slider handles in mouseDown, and 2
            // for the double click, which has its own handler.
            const auto event = VirodadTest::mouseEventOn (slider, slider.getLocalBounds().getCentre().toFloat(), mods,
                                                          mods.isAltDown() ? 1 : 2);
            if (mods.isAltDown())
                slider.mouseDown (event);
            else
                slider.mouseDoubleClick (event);
            EXPECT_NEAR (slider.getValue(), c.reset, 1.0e-9) << c.name << (mods.isAltDown() ? " alt-click" : " double click");
            // The release is sent after the check, so the alt-click has to reset on the press
            // already. It then ends the press before the next pass or the closing of the box.
            if (mods.isAltDown())
                slider.mouseUp (event);
        }
        VirodadTest::closeSamplePopupBoxes();
    }

    // A record left at its defaults resets to 0.
    SampleOpsSliderPopup plain (valueConfig ("Scale", -20.0, 20.0, 3.0, ""), nullptr, nullptr, nullptr);
    // The popup opens at 3.0, so a reset that went back to the opening value would show here as
    // 3.0 instead of 0.
    plain.getSlider().mouseDoubleClick (VirodadTest::mouseEventOn (plain.getSlider(), {5.0f, 5.0f}, {}, 2));
    EXPECT_DOUBLE_EQ (plain.getSlider().getValue(), 0.0);
}

// The value popups label their slider in light grey, centred-left.
TEST (SampleOpsSliderPopup, LabelsAreLightGreyCentredLeft)
{
    Virodad::SampleEditorContainer::ScalePopup scale (nullptr, nullptr, nullptr);
    Virodad::SampleEditorContainer::DenoisePopup denoise (nullptr);
    // The casts give the braced list one element type; two pointers to different popup classes
    // would not deduce.
    for (juce::Component* popup : {(juce::Component*) &scale, (juce::Component*) &denoise})
    {
        int labels = 0;
        for (auto* child : popup->getChildren())
            if (auto* l = dynamic_cast<juce::Label*> (child); l != nullptr && l->getText().isNotEmpty())
            {
                ++labels;
                EXPECT_EQ (l->findColour (juce::Label::textColourId), juce::Colour (0xffd3d3d3)) << l->getText();
                EXPECT_EQ (l->getJustificationType(), juce::Justification::centredLeft) << l->getText();
            }
        // Keeps the test from passing on a popup where the loop found no label with text.
        EXPECT_GE (labels, 1);
    }
}

TEST (SampleOpsSliderPopup, TheScaleAndDenoisePopupsReportTheirValues)
{
    std::vector<float> live, committed;
    int cancels = 0;
    {
        // The callback order differs from the base test above: ScalePopup takes apply first, then
        // the preview, then cancel, while SampleOpsSliderPopup takes the preview before apply.
        Virodad::SampleEditorContainer::ScalePopup popup ([&] (float db) { committed.push_back (db); },
                                                          [&] (float db) { live.push_back (db); },
                                                          [&] { ++cancels; });
        EXPECT_DOUBLE_EQ (popup.getSlider().getMinimum(), -20.0);
        EXPECT_DOUBLE_EQ (popup.getSlider().getMaximum(), 20.0);
        popup.getSlider().setValue (-6.5, juce::sendNotificationSync);
        popup.apply();
    }
    // One entry means that the change previewed at once and that apply did not preview the same
    // value again. -6.5 is exact in a float, so plain equality holds.
    EXPECT_EQ (live, std::vector<float> {-6.5f});
    EXPECT_EQ (committed, std::vector<float> {-6.5f});
    EXPECT_EQ (cancels, 0);
    {
        // Nothing but construction and destruction happens here, so the cancel has to come from
        // closing alone.
        Virodad::SampleEditorContainer::ScalePopup popup (nullptr, nullptr, [&] { ++cancels; });
    }
    EXPECT_EQ (cancels, 1) << "closed without Apply";

    std::vector<float> strengths;
    {
        // The slider runs in percent and the callback gets a fraction: 80 on the slider arrives as
        // 0.8, the untouched 45 as 0.45.
        Virodad::SampleEditorContainer::DenoisePopup popup ([&] (float s) { strengths.push_back (s); });
        EXPECT_DOUBLE_EQ (popup.getSlider().getValue(), 45.0);
        popup.getSlider().setValue (80.0, juce::sendNotificationSync);
        popup.apply();
    }
    {
        // Applying an untouched denoise popup still reports its value, whereas
        // SampleOpsSliderPopup commits nothing without a change.
        Virodad::SampleEditorContainer::DenoisePopup popup ([&] (float s) { strengths.push_back (s); });
        popup.apply(); // unchanged: the default strength
    }
    // The outer parentheses keep the macro from splitting its arguments at the comma inside the
    // braces.
    EXPECT_EQ (strengths, (std::vector<float> {0.8f, 0.45f}));
}

// The playtime slider centres on the current length; a selection shorter than
// the slider's floor must still give a slider whose whole travel is usable.
TEST (SampleOpsSliderPopup, PlaytimeOfAVeryShortSelectionStaysUsable)
{
    struct Case
    {
        double seconds;
        // Set only where the length lies well inside the slider's range. For the short lengths the
        // midpoint is left open and only a finite travel within the limits is required.
        bool centredOnLength;
    };
    for (const auto& c : std::vector<Case>{{0.004, false}, {0.01, false}, {0.5, true}})
    {
        VirodadTest::SampleEditorFixture f;
        f.select (0.1, 0.1 + c.seconds);
        ASSERT_TRUE (f.editor.hasValidSelection()) << c.seconds;
        f.editor.getOperationButton (0).triggerClick();
        pump (50);
        auto* popup = VirodadTest::openSamplePopup<SampleOpsSliderPopup>();
        ASSERT_NE (popup, nullptr) << c.seconds;
        auto& slider = popup->getSlider();
        // JUCE derives a slider's skew from a logarithm of where the chosen midpoint lies in the
        // range. A midpoint at or below the minimum gives no usable skew, and that shows as
        // non-finite or out-of-range values along the travel.
        for (const double proportion : {0.0, 0.25, 0.5, 0.75, 1.0})
        {
            const double v = slider.proportionOfLengthToValue (proportion);
            EXPECT_TRUE (std::isfinite (v)) << c.seconds << " at " << proportion;
            EXPECT_GE (v, slider.getMinimum() - 1.0e-9) << c.seconds;
            EXPECT_LE (v, slider.getMaximum() + 1.0e-9) << c.seconds;
        }
        if (c.centredOnLength)
        {
            EXPECT_NEAR (slider.proportionOfLengthToValue (0.5), c.seconds, 1.0e-6);
        }
        VirodadTest::closeSamplePopupBoxes();
    }
}

// OK closes the call-out box first and then hands the value on, so what the
// value starts (an edit, a progress window) never runs under the popup.
TEST (SampleOpsSliderPopup, OkClosesTheBoxBeforeTheValueIsHandedOn)
{
    // Takes a factory rather than a popup, since the callback has to exist before the popup does
    // and the three popups have different types.
    const auto check = [] (auto makePopup, const char* what)
    {
        // Starts as true, so a callback that never ran cannot pass for a closed box.
        bool boxWasOpen = true;
        int calls = 0;
        // Filled in later: the box needs the popup and the popup needs the callback, so the
        // callback can only reach the box through this pointer.
        juce::Component* boxSeen = nullptr;
        auto popup = makePopup ([&]
        {
            ++calls;
            // Passing false asks whether the box is modal at all, not only whether it is the
            // foremost modal component.
            boxWasOpen = boxSeen != nullptr && boxSeen->isCurrentlyModal (false);
        });
        popup->setSize (240, 90);
        // The box refers to the popup without owning it. It is declared after the popup and so is
        // destroyed before it.
        juce::CallOutBox box (*popup, {10, 10, 20, 20}, nullptr);
        boxSeen = &box;
        box.enterModalState (false);
        // Without this, a box that never became modal would satisfy the check for a closed one.
        ASSERT_TRUE (box.isCurrentlyModal (false)) << what;
        // Moves the slider off its opening value, because an unchanged SampleOpsSliderPopup would
        // commit nothing and calls would stay at 0.
        popup->getSlider().setValue (popup->getSlider().getMinimum(), juce::sendNotificationSync);
        popup->apply();
        EXPECT_EQ (calls, 1) << what;
        EXPECT_FALSE (boxWasOpen) << what;
        box.exitModalState (0);
        // The unique_ptr keeps ownership of the popup, so it is taken out of the box before either
        // is destroyed.
        box.removeChildComponent (popup.get());
    };
    // Each factory adapts its popup's apply signature to the plain done callback.
    check ([] (std::function<void()> done)
           { return std::make_unique<Virodad::SampleEditorContainer::DenoisePopup> ([done] (float) { done(); }); },
           "denoise");
    check ([] (std::function<void()> done)
           { return std::make_unique<Virodad::SampleEditorContainer::ScalePopup> ([done] (float) { done(); }, nullptr, nullptr); },
           "scale");
    check ([] (std::function<void()> done)
           {
               // Apply follows the slider change without any pumping, so the 200 ms debounce is
               // still pending when the value is handed on.
               auto c = debounced();
               return std::make_unique<SampleOpsSliderPopup> (c, nullptr, [done] (double, int) { done(); }, nullptr);
           },
           "playtime");
}

namespace
{
// The popup's two buttons, in child order (apply first, then Cancel).
std::vector<juce::Button*> buttonsOf (juce::Component& popup)
{
    // Looks at direct children only. A third button, or another order of adding them, shifts the
    // indices that the layout test uses.
    std::vector<juce::Button*> found;
    for (auto* child : popup.getChildren())
        if (auto* b = dynamic_cast<juce::Button*> (child))
            found.push_back (b);
    return found;
}
} // namespace

// The value popups and the tempo-stretch popup lay their buttons from the
// left inside the 8-px margin: the apply button 60 wide, 8 apart, Cancel 70.
TEST (SampleOpsSliderPopup, ButtonsRunFromTheLeftEdge)
{
    VirodadTest::SampleEditorFixture f;
    std::vector<std::pair<const char*, juce::Component*>> popups;
    f.editor.getOperationButton (0).triggerClick();
    pump (50);
    popups.push_back ({"playtime", VirodadTest::openSamplePopup<SampleOpsSliderPopup>()});
    Virodad::SampleEditorContainer::ScalePopup scale (nullptr, nullptr, nullptr);
    // The layout is computed on a size change, so a popup built by hand needs a size before its
    // buttons have bounds to check.
    scale.setSize (220, 90);
    Virodad::SampleEditorContainer::DenoisePopup denoise (nullptr);
    denoise.setSize (220, 90);
    // The last argument is the first divided by the third, 100 / 120 = 0.833. No size is set here,
    // so the popup has to bring its own.
    Virodad::SampleEditorContainer::StretchToProjBpmPopup stretch (100.0, 0.0, 120.0, 100.0 / 120.0);
    popups.push_back ({"scale", &scale});
    popups.push_back ({"denoise", &denoise});
    popups.push_back ({"stretch", &stretch});
    for (const auto& [name, popup] : popups)
    {
        ASSERT_NE (popup, nullptr) << name;
        const auto buttons = buttonsOf (*popup);
        ASSERT_EQ (buttons.size(), 2u) << name;
        EXPECT_EQ (buttons[1]->getButtonText(), "Cancel") << name;
        EXPECT_EQ (buttons[0]->getBounds().getX(), 8) << name;
        EXPECT_EQ (buttons[0]->getWidth(), 60) << name;
        // Cancel starts at 76 and, being 70 wide, ends at 146.
        EXPECT_EQ (buttons[1]->getX(), 8 + 60 + 8) << name;
        EXPECT_EQ (buttons[1]->getWidth(), 70) << name;
        EXPECT_EQ (buttons[0]->getY(), buttons[1]->getY()) << name;
        // The same margin holds below: in a popup 90 high the buttons may reach down to 82 at
        // most.
        EXPECT_LE (buttons[0]->getBottom(), popup->getHeight() - 8) << name;
    }
    VirodadTest::closeSamplePopupBoxes();
}

// The pitch popup opens on the shift of the clip's own range: with a
// selection only a ranged shift over it counts, never a whole-clip one.
TEST (SampleOpsSliderPopup, ThePitchPopupStartsFromTheShiftOfItsScope)
{
    struct Case
    {
        const char* name;
        // A negative start and end stand for no selection.
        double selStart, selEnd;
        SampleEditOp op;
        double expected;
    };
    // An operation with start and end both 0 covers the whole clip, and its fourth field is the
    // shift in semitones. The tiny selection from 0 to 0.0005 s nearly equals that 0 to 0 range,
    // so a loose comparison would take the whole-clip shift for a ranged one and open on 3 instead
    // of 0.
    const std::vector<Case> cases{
        {"whole clip, no selection", -1.0, -1.0, {SampleEditOp::pitchShift, 0.0, 0.0, 3.0f, 1}, 3.0},
        {"whole clip, tiny selection at 0", 0.0, 0.0005, {SampleEditOp::pitchShift, 0.0, 0.0, 3.0f, 1}, 0.0},
        {"ranged over the selection", 0.25, 0.5, {SampleEditOp::pitchShift, 0.25, 0.5, -2.0f, 1}, -2.0},
        {"ranged elsewhere", 0.25, 0.5, {SampleEditOp::pitchShift, 0.1, 0.2, -2.0f, 1}, 0.0},
    };
    for (const auto& c : cases)
    {
        VirodadTest::SampleEditorFixture f;
        f.clip.sampleEditOps = {c.op};
        // The order matters: the operation is rendered into the clip first, the editor then
        // reloads it, and the selection is made on the reloaded content.
        f.clip.rebuildProcessedAudio();
        f.editor.reloadContent();
        f.select (c.selStart, c.selEnd);
        // Button 1 opens the pitch popup, button 0 the playtime popup.
        f.editor.getOperationButton (1).triggerClick();
        pump (50);
        auto* popup = VirodadTest::openSamplePopup<SampleOpsSliderPopup>();
        ASSERT_NE (popup, nullptr) << c.name;
        EXPECT_NEAR (popup->getSlider().getValue(), c.expected, 1.0e-6) << c.name;
        VirodadTest::closeSamplePopupBoxes();
    }
}

// A record the opening code has not changed steps by 0.01, resets to 0 and
// resamples; the playtime popup shows the mode selector and reports a
// stretch only while it shows "Stretch (retains pitch)".
TEST (SampleOpsSliderPopup, TheRecordsDefaultsAndTheStretchFlag)
{
    {
        SampleOpsSliderPopup plain (SampleOpsSliderPopup::Config{}, nullptr, nullptr, nullptr);
        EXPECT_DOUBLE_EQ (plain.getSlider().getInterval(), 0.01);
        EXPECT_FALSE (plain.getModeSelector().isVisible());
        EXPECT_FALSE (plain.isStretch());
    }
    // Only mode 2 is taken over as it is; 0 and 3 lie outside the selector's two entries and fall
    // back to entry 1.
    for (const int mode : {0, 1, 2, 3})
    {
        SampleOpsSliderPopup::Config c;
        c.showMode = true;
        c.mode = mode;
        SampleOpsSliderPopup popup (c, nullptr, nullptr, nullptr);
        EXPECT_EQ (popup.getModeSelector().getSelectedId(), mode == 2 ? 2 : 1) << mode;
    }

    VirodadTest::SampleEditorFixture f;
    f.editor.getOperationButton (0).triggerClick();
    pump (50);
    auto* playtime = VirodadTest::openSamplePopup<SampleOpsSliderPopup>();
    ASSERT_NE (playtime, nullptr);
    ASSERT_TRUE (playtime->getModeSelector().isVisible());
    // Entry 1 resamples and entry 2 stretches. The popup may open on either, so both are set
    // explicitly before the flag is read.
    playtime->getModeSelector().setSelectedId (1, juce::sendNotificationSync);
    EXPECT_FALSE (playtime->isStretch());
    playtime->getModeSelector().setSelectedId (2, juce::sendNotificationSync);
    EXPECT_TRUE (playtime->isStretch());
    VirodadTest::closeSamplePopupBoxes();

    // The level popup's value box shows the number alone.
    Virodad::SampleEditorContainer::ScalePopup scale (nullptr, nullptr, nullptr);
    scale.getSlider().setValue (-6.5, juce::dontSendNotification);
    EXPECT_EQ (scale.getSlider().getTextFromValue (-6.5), "-6.5");
}
