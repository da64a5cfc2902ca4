/*
 * Exercises the musical settings popup without opening a window. Two tests run the free functions
 * that split a beat count into groups and read a signature text; the others build the popup around
 * three combo boxes it borrows. Changing a box with a synchronous notification updates the popup's
 * keyboard and rhythm views, which the tests then read back. The popup gives the boxes up when it
 * is destroyed, so they have to outlive it. The picture tests paint the popup into an image and
 * look at single pixels or compare the whole with a stored picture.
 */
#include "dialogs/MusicalSettingsPopup.h"

#include "support/GoldenImages.h"
#include "theme/ThemePalette.h"

#include <gtest/gtest.h>

namespace
{
// The shell's three boxes as the toolbar fills them.
struct Boxes
{
    juce::ComboBox key, scale, signature;
    Boxes()
    {
        // Item ids run one above the array index because a JUCE combo box keeps id 0 for "nothing
        // selected". C is id 1 and D is id 3, so a key's pitch class is its id minus one.
        const char* keys[] = {"C", "C#", "D", "D#", "E", "F", "F#", "G", "G#", "A", "A#", "B"};
        for (int i = 0; i < 12; ++i)
            key.addItem (keys[i], i + 1);
        const char* scales[] = {"Major",  "Natural Minor", "Harmonic Minor", "Melodic Minor", "Pentatonic Maj",
                                "Pentatonic Min", "Blues", "Dorian", "Phrygian", "Lydian", "Mixolydian", "Locrian",
                                "Chromatic", "Custom"};
        for (int i = 0; i < 14; ++i)
            scale.addItem (scales[i], i + 1);
        const char* signatures[] = {"2/4", "3/4", "4/4", "5/4", "6/4", "7/4", "3/8", "6/8", "7/8", "9/8", "12/8"};
        for (int i = 0; i < 11; ++i)
            signature.addItem (signatures[i], i + 1);
        // Starts on C, Major and the third signature, 4/4.
        key.setSelectedId (1);
        scale.setSelectedId (1);
        signature.setSelectedId (3);
    }
};

juce::File goldenFolder()
{
    return juce::File (VIRODAD_SOURCE_DIR).getChildFile ("tests/dialogs/golden");
}

TEST (MusicalSettingsPopup, BeatGroupsFollowTheSignature)
{
    // Eighths go in threes with the remainder last (8/8 is 3+3+2, 4/8 is 3+1), but 7/8 is 2+2+3.
    // Quarters go in twos, 9/4 ending in a 1, except 5/4 as 3+2 and 7/4 as 4+3. A numerator of
    // zero or below gives the single group 1, not an empty list.
    const struct
    {
        int numerator, denominator;
        std::vector<int> groups;
    } cases[] = {
        {7, 8, {2, 2, 3}}, {6, 8, {3, 3}},       {8, 8, {3, 3, 2}},      {4, 8, {3, 1}},  {12, 8, {3, 3, 3, 3}},
        {4, 4, {2, 2}},    {5, 4, {3, 2}},       {7, 4, {4, 3}},         {9, 4, {2, 2, 2, 2, 1}}, {0, 4, {1}},
        {-3, 8, {1}},      {1, 4, {1}},
    };
    for (const auto& c : cases)
        EXPECT_EQ (beatGroupsFor (c.numerator, c.denominator), c.groups) << c.numerator << "/" << c.denominator;
}

TEST (MusicalSettingsPopup, SignatureTextsWithoutALeadingNumberReadAsFourFour)
{
    // A missing slash or numerator gives plain 4/4, as with "44" and "/8". A zero is replaced on
    // its own side: "0/8" becomes 4/8 and "3/0" becomes 3/4.
    const struct
    {
        const char* text;
        int numerator, denominator;
    } cases[] = {{"7/8", 7, 8}, {"12/8", 12, 8}, {"44", 4, 4}, {"/8", 4, 4}, {"0/8", 4, 8}, {"3/0", 3, 4}, {"", 4, 4}};
    for (const auto& c : cases)
    {
        int n = 0, d = 0;
        parseSignatureText (c.text, n, d);
        EXPECT_EQ (n, c.numerator) << c.text;
        EXPECT_EQ (d, c.denominator) << c.text;
    }
}

TEST (MusicalSettingsPopup, FollowsTheBoxesAndHandsThemBackWhenItGoes)
{
    ThemePalette::resetToDefaultsForTesting();
    Boxes boxes;
    juce::Component toolbar;
    // The key box starts with a parent, so the check after the block shows that the popup detaches
    // it and does not put it back in the toolbar.
    toolbar.addChildComponent (boxes.key);
    {
        // The inner block ends the popup's life while the boxes and the toolbar still exist, which
        // lets the lines after it look at what the destructor left.
        MusicalSettingsPopupContent popup (boxes.key, boxes.scale, boxes.signature, true);
        EXPECT_EQ (boxes.key.getParentComponent(), &popup);
        EXPECT_EQ (popup.getWidth(), 250);
        EXPECT_EQ (popup.getHeight(), 290);
        EXPECT_EQ (popup.getLanesButton().getButtonText(), "Hide tempo / time signature lanes");

        // The synchronous notification runs the popup's listener before the call returns, so the
        // checks need no message loop.
        boxes.key.setSelectedId (3, juce::sendNotificationSync);   // D
        boxes.scale.setSelectedId (8, juce::sendNotificationSync); // Dorian
        const auto& keyboard = popup.getKeyboard();
        EXPECT_EQ (keyboard.getLabel(), "D Dorian");
        EXPECT_EQ (keyboard.getRoot(), 2);
        // D Dorian holds D E F G A B C, which are exactly the white keys.
        for (int pc : {0, 2, 4, 5, 7, 9, 11})
            EXPECT_TRUE (keyboard.isLit (pc)) << pc;
        for (int pc : {1, 3, 6, 8, 10})
            EXPECT_FALSE (keyboard.isLit (pc)) << pc;

        // Past the table: the box's own text names it, the keys light as major.
        boxes.key.setSelectedId (1, juce::sendNotificationSync);
        boxes.scale.setSelectedId (14, juce::sendNotificationSync);
        EXPECT_EQ (keyboard.getLabel(), "C Custom");
        // Pitch class 4 (E) lit and 3 (D#) dark is what tells C major from C minor.
        EXPECT_TRUE (keyboard.isLit (4));
        EXPECT_FALSE (keyboard.isLit (3));

        boxes.signature.setSelectedId (9, juce::sendNotificationSync); // 7/8
        EXPECT_EQ (popup.getRhythm().getNumerator(), 7);
        EXPECT_EQ (popup.getRhythm().getDenominator(), 8);

        // Shorter than its content: later rows get nothing, never a negative height.
        popup.setSize (250, 120);
        EXPECT_GE (popup.getKeyboard().getHeight(), 0);
        EXPECT_EQ (popup.getRhythm().getHeight(), 0);
    }
    EXPECT_EQ (boxes.key.getParentComponent(), nullptr);
    EXPECT_EQ (boxes.scale.getParentComponent(), nullptr);
    // No listener left behind: a later change reaches nothing that is gone.
    boxes.scale.setSelectedId (2, juce::sendNotificationSync);
}

TEST (MusicalSettingsPopup, TheLanesButtonCallsTheToggleAndSaysWhatItWillDo)
{
    Boxes boxes;
    MusicalSettingsPopupContent popup (boxes.key, boxes.scale, boxes.signature, false);
    EXPECT_EQ (popup.getLanesButton().getButtonText(), "Show tempo / time signature lanes");
    int calls = 0;
    popup.onToggleLanes = [&] { ++calls; };
    // triggerClick only posts a message; the count stays 0 until the dispatch loop has run.
    popup.getLanesButton().triggerClick();
    juce::MessageManager::getInstance()->runDispatchLoopUntil (20);
    EXPECT_EQ (calls, 1);
}

TEST (MusicalSettingsPopup, Picture)
{
    // The palette is shared state, so it is reset first; otherwise the colours would depend on
    // what an earlier test left in it.
    ThemePalette::resetToDefaultsForTesting();
    Boxes boxes;
    boxes.key.setSelectedId (3);
    boxes.scale.setSelectedId (8);
    boxes.signature.setSelectedId (9);
    MusicalSettingsPopupContent popup (boxes.key, boxes.scale, boxes.signature, true);
    juce::Image image (juce::Image::ARGB, 250, 290, true);
    {
        juce::Graphics g (image);
        // The image starts fully transparent, so the dialog background goes down first and the
        // popup is painted over it.
        g.fillAll (ThemePalette::instance().dialog.background);
        popup.paintEntireComponent (g, true);
    }
    // The root key (D, the second white key) is lit in the accent; a black key is not.
    const auto keyboard = popup.getKeyboard().getBounds();
    // An octave has seven white keys. The centre of the second one lies 1.5 key widths in: for a
    // keyboard 210 wide, a key is 30 and D is sampled 45 from the left edge.
    const float kw = keyboard.getWidth() / 7.0f;
    const auto rootPixel = image.getPixelAt ((int)(keyboard.getX() + 1.5f * kw), keyboard.getBottom() - 20);
    EXPECT_GT (rootPixel.getBlue(), rootPixel.getRed() + 40) << rootPixel.toDisplayString (true);
    // Setting the variable saves the picture before the comparison below, so it is there to look
    // at even when that comparison fails.
    if (const auto dir = juce::SystemStats::getEnvironmentVariable ("VIRODAD_SCREENSHOT_DIR", {}); dir.isNotEmpty())
    {
        juce::FileOutputStream out (juce::File (dir).getChildFile ("musical_settings.png"));
        // A JUCE file stream opens an existing file at its end. Without going back to 0 and
        // truncating, the new picture would be appended to the old one.
        out.setPosition (0);
        out.truncate();
        juce::PNGImageFormat().writeImageToStream (image, out);
    }
    EXPECT_TRUE (VirodadTest::matchesGolden (image, goldenFolder().getChildFile ("musical_settings.png")));
}
} // namespace

namespace
{
// Every white key stands on one base colour: an unlit C looks like any other unlit white key.
TEST (MusicalSettingsPopup, UnlitWhiteKeysShareOneBaseColour)
{
    ThemePalette::resetToDefaultsForTesting();
    Boxes boxes;
    boxes.key.setSelectedId (3); // D major: C and F are not in it
    MusicalSettingsPopupContent popup (boxes.key, boxes.scale, boxes.signature, true);
    // The pixel comparison says something about unlit keys only if both are unlit, hence ASSERT
    // and not EXPECT.
    ASSERT_FALSE (popup.getKeyboard().isLit (0));
    ASSERT_FALSE (popup.getKeyboard().isLit (5));
    juce::Image image (juce::Image::ARGB, 250, 290, true);
    {
        juce::Graphics g (image);
        popup.paintEntireComponent (g, true);
    }
    const auto keyboard = popup.getKeyboard().getBounds();
    const float kw = keyboard.getWidth() / 7.0f;
    const int y = keyboard.getBottom() - 12;
    // C is the first white key and F the fourth, so their centres lie 0.5 and 3.5 key widths in.
    const auto c = image.getPixelAt (keyboard.getX() + (int)(0.5f * kw), y);
    const auto f = image.getPixelAt (keyboard.getX() + (int)(3.5f * kw), y);
    EXPECT_EQ (c.toDisplayString (true), f.toDisplayString (true));
}
} // namespace
