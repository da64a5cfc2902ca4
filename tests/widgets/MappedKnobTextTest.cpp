/*
 * Checks how a knob turns its value into text with a unit, reads typed text back, and passes both
 * through the "set value" dialog and the value read-out. Tables of small knob setups drive the
 * formatting, parsing and dialog tests, with a new knob for each row so that no setting carries
 * over. The dialog appears and disappears through the message loop, so its tests pump messages
 * until openNumericInput finds it or no longer does. At most one such dialog may be open at a
 * time, because that search returns the first one it meets.
 */
#include "widgets/KnobValueText.h"
#include "widgets/MappedKnob.h"
#include "widgets/ThemedDialog.h"

#include "support/DesktopWindows.h"
#include "support/MessagePump.h"

#include <gtest/gtest.h>

namespace
{
// What a table row needs to describe a knob's range and text settings.
struct KnobSetup
{
    const char* suffix;
    // A negative maximum asks for a range that begins at -60 and ends at the magnitude: -6 gives
    // -60..6. A positive one gives a range from 0.
    double maximum;
    int decimals; // -1: the slider's automatic choice
};

// Sets a continuous range, then the suffix, and leaves the decimal places untouched for -1, so
// that the automatic choice stays in force.
void setUp (MappedKnob& knob, const KnobSetup& s)
{
    knob.setRange (s.maximum < 0.0 ? -60.0 : 0.0, std::abs (s.maximum));
    knob.setTextValueSuffix (s.suffix);
    if (s.decimals >= 0)
        knob.setNumDecimalPlacesToDisplay (s.decimals);
}

// Walks the desktop's windows and returns the content of the first numeric input dialog, or null
// when none is open. The window is written just on a match, so a caller that passes a variable
// should start it at null.
Virodad::ThemedDialog::detail::NumericInputDialogContent* openNumericInput (juce::DialogWindow** window = nullptr)
{
    auto& desktop = juce::Desktop::getInstance();
    for (int i = 0; i < desktop.getNumComponents(); ++i)
        if (auto* w = dynamic_cast<juce::DialogWindow*> (desktop.getComponent (i)))
            if (auto* content =
                    dynamic_cast<Virodad::ThemedDialog::detail::NumericInputDialogContent*> (w->getContentComponent()))
            {
                if (window != nullptr)
                    *window = w;
                return content;
            }
    return nullptr;
}
} // namespace

TEST (KnobValueText, FormatsInTheUnitOfTheSuffix)
{
    VirodadTest::prepareDesktopForWindows(); // before the first control opens the display
    // Seconds and milliseconds change over at a magnitude of one second, so -0.5 s reads "-500 ms"
    // and 1500 ms reads "1.5 s". A percent knob whose maximum is 1 is scaled by 100, one whose
    // maximum is 100 is not. Decibels and plain numbers get three significant figures, such as
    // "-3.50" and "0.0500", unless the decimals are set: -3.46 with one decimal is "-3.5 dB". The
    // values are formatted without being set, so they may lie outside the knob's range.
    const struct
    {
        KnobSetup knob;
        double value;
        const char* text;
    } cases[] = {
        {{"s", 10.0, -1}, 0.25, "250 ms"},
        {{"s", 10.0, -1}, -0.5, "-500 ms"},
        {{"s", 10.0, -1}, 1.5, "1.5 s"},
        {{"s", 20.0, -1}, 12.345, "12.3 s"},
        {{"ms", 5000.0, -1}, 12.5, "12.5 ms"},
        {{"ms", 5000.0, -1}, 999.4, "999.4 ms"},
        {{"ms", 5000.0, -1}, 1500.0, "1.5 s"},
        {{" ms", 5000.0, -1}, 2000.0, "2 s"},
        {{"%", 1.0, -1}, 0.5, "50%"},
        {{"%", 1.0, -1}, 0.123, "12.3%"},
        {{"%", 100.0, -1}, 42.0, "42%"},
        {{"Hz", 20000.0, -1}, 440.0, "440 Hz"},
        {{"Hz", 20000.0, -1}, 1234.6, "1235 Hz"},
        {{"Hz", 20000.0, -1}, 99.5, "99.5 Hz"},
        {{"Hz", 20000.0, -1}, 5.25, "5.25 Hz"},
        {{"Hz", -20000.0, -1}, -150.4, "-150 Hz"}, // whole hertz from a magnitude of 100 on
        {{" dB", -6.0, -1}, -3.5, "-3.50 dB"},
        {{"dB", -6.0, -1}, 0.05, "0.0500 dB"},
        {{"dB", 200.0, -1}, 150.0, "150 dB"},
        {{"dB", -6.0, 1}, -3.46, "-3.5 dB"},
        {{"", 1.0, -1}, 0.5, "0.500"},
    };
    for (const auto& c : cases)
    {
        MappedKnob knob;
        setUp (knob, c.knob);
        EXPECT_EQ (knob.getTextFromValue (c.value), c.text) << c.knob.suffix << " " << c.value;
    }

    // A knob with its own text function is left to it: the unit formatting reports false and must
    // not touch the string passed in, while getTextFromValue returns the function's result.
    MappedKnob own;
    own.textFromValueFunction = [] (double v) { return "#" + juce::String (v); };
    juce::String untouched = "kept";
    EXPECT_FALSE (own.formatValueWithUnit (1.0, untouched));
    EXPECT_EQ (untouched, "kept");
    EXPECT_EQ (own.getTextFromValue (2.0), "#2");
}

// Below 100 the tens keep one decimal (12.34 is "12.3") and smaller numbers two, without trailing
// zeros. A number that rounds to nothing is "0" without a sign, as for -0.001, and 99.96 rounds up
// to "100".
TEST (KnobValueText, CompactNumbers)
{
    // From 100 on, six significant digits as a standard stream writes them.
    const std::pair<double, const char*> cases[] = {
        {1.0, "1"},        {1.25, "1.25"},         {1.2, "1.2"},          {-0.001, "0"},     {12.34, "12.3"},
        {99.96, "100"},    {150.4, "150.4"},       {0.0, "0"},            {250.0, "250"},    {123.456, "123.456"},
        {-999.4, "-999.4"}, {1234567.0, "1.23457e+06"}, {0.004, "0"},     {3.14159, "3.14"}, {0.5, "0.5"}};
    for (const auto& [value, text] : cases)
        EXPECT_EQ (Virodad::formatCompactNumber (value), text) << value;
}

TEST (KnobValueText, ParsesTypedUnits)
{
    VirodadTest::prepareDesktopForWindows(); // before the first control opens the display
    // A number typed without a unit is read in the unit the knob shows at that moment, so the same
    // kind of text depends on the current value. A milliseconds knob at 1500 shows seconds, and
    // "2" means 2000; a seconds knob at 0.25 shows milliseconds, and "300" means 0.3. A typed unit
    // overrides this.
    const struct
    {
        KnobSetup knob;
        double current;
        const char* text;
        double value;
    } cases[] = {
        {{"%", 1.0, -1}, 0.2, "50%", 0.5},          {{"%", 1.0, -1}, 0.2, "+12.5 %", 0.125},
        {{"%", 100.0, -1}, 20.0, "42", 42.0},       {{"ms", 5000.0, -1}, 250.0, "1.2 s", 1200.0},
        {{"ms", 5000.0, -1}, 250.0, "30", 30.0},                                         // shown in ms
        {{"ms", 5000.0, -1}, 1500.0, "2", 2000.0},                                       // shown in s
        {{"ms", 5000.0, -1}, 1500.0, "80ms", 80.0}, {{"s", 10.0, -1}, 0.25, "300", 0.3}, // shown in ms
        {{"s", 10.0, -1}, 0.25, "2 s", 2.0},        {{"s", 10.0, -1}, 2.0, "15 ms", 0.015},
        {{"s", 10.0, -1}, 2.0, "3", 3.0},
        {{"ms", 5000.0, -1}, 1500.0, "80 ms.", 80.0},  // a typed unit counts wherever it stands
        {{"ms", 5000.0, -1}, 250.0, "30 ms 5", 30.0}, // the number is the text's leading figures
        {{"s", 10.0, -1}, 0.25, "2 sec", 2.0},
    };
    for (const auto& c : cases)
    {
        MappedKnob knob;
        setUp (knob, c.knob);
        // Has to come before the parsing, since the current value decides the unit of a bare
        // number.
        knob.setValue (c.current, juce::dontSendNotification);
        // No row expects a negative result, so a parser that reports success without writing the
        // value fails the comparison.
        double value = -1.0;
        ASSERT_TRUE (knob.parseValueWithUnit (c.text, value)) << c.text;
        EXPECT_NEAR (value, c.value, 1e-9) << c.text;
        EXPECT_NEAR (knob.getValueFromText (c.text), c.value, 1e-9) << c.text;
    }

    MappedKnob hertz;
    setUp (hertz, {"Hz", 20000.0, -1});
    double value = -1.0;
    // Hertz texts are not taken by the unit parser; it answers false and getValueFromText falls
    // back to the slider.
    EXPECT_FALSE (hertz.parseValueWithUnit ("440 Hz", value));
    EXPECT_DOUBLE_EQ (hertz.getValueFromText ("440 Hz"), 440.0); // the slider's own reading

    // A knob that writes its own texts reads them back its own way too.
    MappedKnob own;
    setUp (own, {"%", 1.0, -1});
    own.textFromValueFunction = [] (double v) { return "#" + juce::String (v); };
    own.valueFromTextFunction = [] (const juce::String&) { return 0.7; };
    // Reset so that the check below can show that a refused text leaves the output variable as it
    // was.
    value = -1.0;
    EXPECT_FALSE (own.parseValueWithUnit ("25%", value));
    EXPECT_DOUBLE_EQ (value, -1.0);
    EXPECT_DOUBLE_EQ (own.getValueFromText ("25%"), 0.7);
}

// Makes sure that no dialog survives a test. One left open would be found first by the next test's
// openNumericInput and be taken for its own.
class SetValueDialog : public ::testing::Test
{
protected:
    void SetUp() override
    {
        if (!VirodadTest::prepareDesktopForWindows())
            GTEST_SKIP() << "no display";
    }
    void TearDown() override
    {
        if (auto* content = openNumericInput())
            content->cancel();
        // Cancelling does not have to remove the window at once; the messages are run until the
        // search comes back empty.
        VirodadTest::pumpMessagesUntil ([] { return openNumericInput() == nullptr; });
    }
};

TEST_F (SetValueDialog, OffersTheValueWithItsDecimalsAndStep)
{
    const struct
    {
        const char* name;
        KnobSetup knob;
        double interval, value;
        const char* title;
        const char* prompt;
        const char* initial;
        int decimals;
        double step;
    } cases[] = {
        {"gain", {" dB", -6.0, 3}, 0.0, -3.5, "Set Gain", "Enter gain:", "-3.500 dB", 3, 0.001},
        {"Voices", {"", 10.0, -1}, 1.0, 4.0, "Set Voices", "Enter voices:", "4", 0, 1.0},
        {"Depth", {"", 100.0, 0}, 0.0, 42.0, "Set Depth", "Enter depth:", "42", 0, 1.0},
        {"Mix", {"%", 1.0, -1}, 0.01, 0.5, "Set Mix", "Enter mix:", "50%", 0, 1.0},
        {"Q", {"", 10.0, 1}, 0.5, 2.5, "Set Q", "Enter q:", "2.5", 1, 0.5},
    };
    for (const auto& c : cases)
    {
        MappedKnob knob (c.name);
        // The range is set here and not through setUp because the interval belongs to it, and the
        // expected decimals and step depend on that interval.
        knob.setRange (c.knob.maximum < 0.0 ? -60.0 : 0.0, std::abs (c.knob.maximum), c.interval);
        knob.setTextValueSuffix (c.knob.suffix);
        if (c.knob.decimals >= 0)
            knob.setNumDecimalPlacesToDisplay (c.knob.decimals);
        knob.setValue (c.value, juce::dontSendNotification);
        knob.showSetValueDialog();
        juce::DialogWindow* window = nullptr;
        // showSetValueDialog returns before the dialog can be relied on to exist. The polling also
        // fills in the window whose title is checked below.
        ASSERT_TRUE (VirodadTest::pumpMessagesUntil ([&] { return openNumericInput (&window) != nullptr; })) << c.name;
        auto* content = openNumericInput();
        EXPECT_EQ (window->getName(), c.title);
        EXPECT_EQ (content->getPrompt().getText(), c.prompt);
        EXPECT_EQ (content->getEditor().getText(), c.initial);
        EXPECT_EQ (content->getDecimals(), c.decimals) << c.name;
        EXPECT_DOUBLE_EQ (content->getStep(), c.step) << c.name;
        content->cancel();
        // The next row opens its own dialog, and the search must not find this one again.
        VirodadTest::pumpMessagesUntil ([] { return openNumericInput() == nullptr; });
    }
}

TEST_F (SetValueDialog, ATypedValueReplacesTheGhostAndTheValue)
{
    auto knob = std::make_unique<MappedKnob> ("Time");
    knob->setRange (0.0, 5000.0);
    knob->setTextValueSuffix ("ms");
    knob->setValue (250.0, juce::dontSendNotification);
    // A ghost at 0.7 would stand at 3500 ms. The field must offer the knob's own 250 ms instead,
    // and accepting a value must remove the ghost.
    knob->setPendingDisplay (0.7f);

    knob->showSetValueDialog();
    ASSERT_TRUE (VirodadTest::pumpMessagesUntil ([] { return openNumericInput() != nullptr; }));
    auto* content = openNumericInput();
    EXPECT_EQ (content->getEditor().getText(), "250 ms");
    content->getEditor().setText ("1.5 s");
    content->submit();
    // Submitting sets the value directly, so it can be compared before any more messages run.
    EXPECT_DOUBLE_EQ (knob->getValue(), 1500.0);
    EXPECT_LT (knob->getPendingProportion(), 0.0f);
    ASSERT_TRUE (VirodadTest::pumpMessagesUntil ([] { return openNumericInput() == nullptr; }));

    // An empty answer changes nothing; an answer after the knob is gone goes nowhere.
    knob->showSetValueDialog();
    ASSERT_TRUE (VirodadTest::pumpMessagesUntil ([] { return openNumericInput() != nullptr; }));
    openNumericInput()->getEditor().setText ("   ");
    openNumericInput()->submit();
    EXPECT_DOUBLE_EQ (knob->getValue(), 1500.0);
    ASSERT_TRUE (VirodadTest::pumpMessagesUntil ([] { return openNumericInput() == nullptr; }));

    knob->showSetValueDialog();
    ASSERT_TRUE (VirodadTest::pumpMessagesUntil ([] { return openNumericInput() != nullptr; }));
    // The knob goes while its dialog is still open. There is nothing left to compare after the
    // answer; the test is that submitting it does not reach the destroyed knob.
    knob.reset();
    openNumericInput()->getEditor().setText ("10");
    openNumericInput()->submit();
}

TEST_F (SetValueDialog, TheWheelStepsTheFieldAndStopsAtZero)
{
    // The content is built without a window, with a step of 0.1 and two decimals. One wheel event
    // moves one step: 0.15 goes to 0.25, then down to 0.15 and 0.05. The next step would be -0.05
    // and stops at zero, still written with two decimals.
    Virodad::ThemedDialog::detail::NumericInputDialogContent content ("Enter tempo:", "0.15", 0.1, 2);
    juce::MouseWheelDetails up{}, down{};
    up.deltaY = 0.25f;
    down.deltaY = -0.25f;
    // Made by hand because no real mouse is involved; the content is both the event's component
    // and its original one.
    const auto e = juce::MouseEvent (juce::Desktop::getInstance().getMainMouseSource(), {}, {}, 0.0f, 0.0f, 0.0f, 0.0f,
                                     0.0f, &content, &content, juce::Time(), {}, juce::Time(), 1, false);
    content.mouseWheelMove (e, up);
    EXPECT_EQ (content.getEditor().getText(), "0.25");
    content.mouseWheelMove (e, down);
    content.mouseWheelMove (e, down);
    EXPECT_EQ (content.getEditor().getText(), "0.05");
    content.mouseWheelMove (e, down);
    EXPECT_EQ (content.getEditor().getText(), "0.00");
}

// The read-out takes a text only: the control's name (component name, id or
// the fallback, first letter upper case) and its unit-aware value.
TEST (KnobValueReadoutText, TheReadOutGetsNameAndValueAndNothingWithoutACallback)
{
    std::vector<juce::String> shown;
    MappedKnob knob;
    setUp (knob, {"%", 1.0, -1});
    knob.setValue (0.5, juce::dontSendNotification);
    MappedControlHelpers::showValueReadout (knob, "room"); // no read-out installed: nothing, no error
    // The callback is one shared slot for the whole process and refers to the local list, so it is
    // emptied again before this test returns.
    MappedControlHelpers::valueReadoutCallback() = [&shown] (const juce::String& text) { shown.push_back (text); };
    MappedControlHelpers::showValueReadout (knob, "room");
    // The sources of the name are added from weakest to strongest: the fallback "room" is used
    // first, the component id replaces it, and the component name replaces both.
    knob.setComponentID ("width");
    MappedControlHelpers::showValueReadout (knob, "room");
    knob.setName ("Mix");
    MappedControlHelpers::showValueReadout (knob, "room");
    juce::Slider plain;
    plain.setRange (0.0, 10.0, 1.0);
    plain.setValue (3.0, juce::dontSendNotification);
    // With no name, no id and an empty fallback the text is the bare value, without a colon. A
    // slider that is not a mapped knob is accepted too.
    MappedControlHelpers::showValueReadout (plain, {});
    MappedControlHelpers::valueReadoutCallback() = nullptr;
    EXPECT_EQ (shown, (std::vector<juce::String>{"Room: 50%", "Width: 50%", "Mix: 50%", "3"}));
}
