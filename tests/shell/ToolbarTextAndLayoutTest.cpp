/*
 * Checks the toolbar's text conversions and the window's layout arithmetic as plain function
 * calls, with no window opened. The text tests feed numbers in and compare strings, then feed
 * typed strings back and compare the clamped numbers. The layout tests pass a window size and a
 * WorkAreaSplit and compare the rectangles that come back. The split is read and written by the
 * layout call, so where a test passes the same one twice, the order of the calls matters.
 */
#include "shell/ShellLayout.h"
#include "shell/ToolbarText.h"
#include "widgets/ValueTexts.h"

#include <gtest/gtest.h>

namespace Text = Virodad::ToolbarText;
namespace Layout = Virodad::ShellLayout;

TEST (ToolbarText, TempoTextsAndEntries)
{
    struct Case
    {
        double bpm;
        const char* text;
    };
    // The tempo is clamped to 30..240 before it is written, and trailing zeros are dropped: 300
    // gives "240", 97.5 stays "97.5", and 121.999 rounds up to "122".
    for (const auto& c : {Case{120.0, "120"}, Case{97.5, "97.5"}, Case{97.25, "97.25"}, Case{300.0, "240"},
                          Case{10.0, "30"}, Case{121.999, "122"}})
        EXPECT_EQ (Virodad::formatBpmText (c.bpm), c.text) << c.bpm;

    EXPECT_EQ (Text::tempoFromText ("300"), 240.0);
    EXPECT_EQ (Text::tempoFromText ("10"), 30.0);
    // Text without a number ends at the lower limit, while a leading space and a trailing unit do
    // not disturb the number.
    EXPECT_EQ (Text::tempoFromText ("abc"), 30.0);
    EXPECT_EQ (Text::tempoFromText (" 133.5 BPM"), 133.5);
}

TEST (ToolbarText, MasterVolumeTexts)
{
    EXPECT_EQ (Text::masterGainKnobText (0.0), "-inf dB");
    // A gain of 0.0000005 is about -126 dB, low enough for the knob to call it silence though it
    // is not zero.
    EXPECT_EQ (Text::masterGainKnobText (0.0000005), "-inf dB");
    EXPECT_EQ (Text::masterGainKnobText (1.0), "0.0 dB");
    EXPECT_EQ (Text::masterGainKnobText (1.5), "3.5 dB");
    EXPECT_EQ (Text::masterGainLabelText (0.0), juce::String (juce::CharPointer_UTF8 ("\xe2\x88\x92\xe2\x88\x9e")));
    EXPECT_EQ (Text::masterGainLabelText (1.0), "0");
    // 1.5 is about 3.52 dB: the knob shows one decimal, the label the nearest whole number with a
    // plus sign.
    EXPECT_EQ (Text::masterGainLabelText (1.5), "+4");
    EXPECT_EQ (Text::masterGainLabelText (0.5), "-6");
    EXPECT_EQ (Text::masterGainLabelText (0.000002), "-100") << "no lower than -100 dB";

    EXPECT_EQ (Text::masterGainFromText ("-inf"), 0.0);
    // Typing -100 gives a gain of exactly 0, not the 0.00001 that the decibel formula yields.
    EXPECT_EQ (Text::masterGainFromText ("-100"), 0.0);
    EXPECT_EQ (Text::masterGainFromText ("6"), 1.5); // about 1.995, capped
    EXPECT_NEAR (Text::masterGainFromText ("-6"), 0.501, 0.001);
}

TEST (ToolbarText, SignaturesAndModes)
{
    ASSERT_EQ (Text::signatures.size(), 11u);
    EXPECT_EQ (Text::signatureForItem (7)->numerator, 3);
    EXPECT_EQ (Text::signatureForItem (7)->denominator, 8);
    // There are 11 signatures and 12/8 is item 11, so 12 is one past the end. A signature not in
    // the list maps to item 0.
    EXPECT_FALSE (Text::signatureForItem (12).has_value());
    EXPECT_EQ (Text::itemForSignature (12, 8), 11);
    EXPECT_EQ (Text::itemForSignature (5, 8), 0);
    EXPECT_EQ (Text::automationModeName (3), "Write");
    EXPECT_EQ (Text::automationModeName (9), "Read");
}

TEST (ToolbarText, RetainedMemoryOfTheUndoHistory)
{
    EXPECT_EQ (Text::retainedMemoryText (0), "0 MB retained");
    // 50 KB is about 0.05 MB; the "<" form keeps a small non-zero amount from reading as zero.
    EXPECT_EQ (Text::retainedMemoryText (50 * 1024), "< 0.1 MB retained");
    EXPECT_EQ (Text::retainedMemoryText (3 * 1048576), "3.0 MB retained");
    EXPECT_EQ (Text::retainedMemoryText (1048576 + 1048576 / 2), "1.5 MB retained");
}

TEST (ShellLayout, RowsAndToolbarPositions)
{
    Layout::WorkAreaSplit split;
    const auto a = Layout::layout ({1400, 1200, true, 260, true}, split);
    EXPECT_EQ (a.titleBar, juce::Rectangle<int> (0, 0, 1400, 26));
    EXPECT_EQ (a.toolbar, juce::Rectangle<int> (0, 26, 1400, 44));
    // The title bar (26) and toolbar (44) end at 70, and the work area starts 7 pixels lower.
    EXPECT_EQ (a.work.getY(), 77);
    EXPECT_EQ (a.work.getBottom(), 1200 - 23);
    EXPECT_EQ (a.status, juce::Rectangle<int> (6, 1200 - 18, 1388, 13));
    EXPECT_EQ (a.browser.getWidth(), 260);
    EXPECT_EQ (a.verticalSplitter.getWidth(), 6);
    EXPECT_EQ (a.arrangement.getX(), 266);
    EXPECT_EQ (a.arrangement.getHeight(), 375);
    EXPECT_EQ (a.horizontalSplitter.getY(), a.arrangement.getBottom());
    EXPECT_EQ (a.bottom.getY(), a.horizontalSplitter.getBottom());
    EXPECT_EQ (a.bottom.getBottom(), a.work.getBottom());

    const auto slots = Layout::layoutToolbar (a.toolbar, false);
    const int xs[] = {8, 47, 86, 125, 164, 194};
    for (int i = 0; i < 6; ++i)
        EXPECT_EQ (slots[(size_t)i].getX(), xs[i]) << i;
    EXPECT_EQ (slots[Layout::keyboardSettings].getX(), slots[Layout::keyboard].getRight());
    EXPECT_EQ (slots[Layout::volumeColumn].getX(), slots[Layout::tempoColumn].getRight() + 10);
    EXPECT_TRUE (slots[Layout::remote].isEmpty());
    EXPECT_FALSE (Layout::layoutToolbar (a.toolbar, true)[Layout::remote].isEmpty());

    const auto column = Layout::layoutKnobColumn ({100, 26, 50, 44});
    // The knob is larger than its 50 by 44 column: it starts 2 pixels to the left and 6 above, so
    // the value and caption rows lie within its bounds.
    EXPECT_EQ (column.knob, juce::Rectangle<int> (98, 20, 54, 52));
    EXPECT_EQ (column.value.getY(), 26 + 13);
    EXPECT_EQ (column.caption.getY(), 26 + 30);
}

TEST (ShellLayout, EdgeCases)
{
    // A stored browser width of 1000 in a window 1200 wide gives 600.
    Layout::WorkAreaSplit split;
    EXPECT_EQ (Layout::layout ({1200, 900, true, 1000, true}, split).browser.getWidth(), 600);
    // A hidden browser leaves the splitter without bounds.
    EXPECT_TRUE (Layout::layout ({1200, 900, false, 260, true}, split).verticalSplitter.isEmpty());

    // After the view settings apply, the arrangement follows the window's height.
    Layout::WorkAreaSplit follow;
    follow.viewSettingsApplied = true;
    const int before = Layout::layout ({1400, 1000, true, 260, true}, follow).arrangement.getHeight();
    const int after = Layout::layout ({1400, 1100, true, 260, true}, follow).arrangement.getHeight();
    EXPECT_EQ (after - before, 100);
    // Less than 200 pixels of work area keeps the stored height (clamped).
    const int stored = follow.arrangementHeight;
    // The work area is now 200 - 23 - 77 = 100 high, which caps the kept height at 100 - 38 = 62.
    // The old height is copied first because this call writes to the split.
    Layout::layout ({1400, 200, true, 260, true}, follow);
    EXPECT_EQ (follow.arrangementHeight, juce::jlimit (0, juce::jmax (0, 200 - 23 - 77 - 38), stored));

    // A stored bottom height places the split before the view settings apply.
    Layout::WorkAreaSplit fromSettings;
    fromSettings.storedBottomHeight = 300;
    const auto a = Layout::layout ({1400, 1200, true, 260, true}, fromSettings);
    EXPECT_EQ (a.bottom.getHeight(), 300);

    // A 400-pixel headline gets 320; one that runs into the controls gets nothing.
    EXPECT_EQ (Layout::layoutNewsButton ({0, 26, 1400, 44}, 1400, 400, 700).getWidth(), 320);
    // The controls end at 1155, beyond the 800-pixel toolbar, so even a short headline has no
    // room.
    EXPECT_TRUE (Layout::layoutNewsButton ({0, 26, 800, 44}, 800, 100, 1155).isEmpty());
}
