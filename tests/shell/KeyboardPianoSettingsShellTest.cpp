// The typing piano's settings call-out, opened from the running window's
// toolbar arrow: a heading and three choosers whose choices become the
// Settings menu's own values.

#include "shell/KbSettingsPopup.h"
#include "shell/ProjectWindowFixture.h"
#include "shell/ops/TypingPianoKeys.h"
#include "shell/MainToolbar.h"

#include <gtest/gtest.h>

namespace
{
using VirodadTest::pumpMessages;
using VirodadTest::pumpMessagesUntil;
using Virodad::KbSetting;

// Call-out boxes sit on the desktop as components of their own, so the search goes through the
// desktop rather than the shell's children, and finds the popup as a direct child of its box. Null
// means none is open. The pointer is only borrowed: it must not be used once the box is dismissed.
Virodad::KbSettingsPopup* openPopup()
{
    auto& desktop = juce::Desktop::getInstance();
    for (int i = 0; i < desktop.getNumComponents(); ++i)
        if (auto* box = dynamic_cast<juce::CallOutBox*> (desktop.getComponent (i)))
            for (auto* child : box->getChildren())
                if (auto* popup = dynamic_cast<Virodad::KbSettingsPopup*> (child))
                    return popup;
    return nullptr;
}

// Each entry joins id and text, so one string comparison pins the ids, the wording and the order
// together: octave 0 under id 1 reads "1=0".
juce::StringArray itemTexts (juce::ComboBox& box)
{
    juce::StringArray texts;
    for (int i = 0; i < box.getNumItems(); ++i)
        texts.add (juce::String (box.getItemId (i)) + "=" + box.getItemText (i));
    return texts;
}

class KeyboardPianoSettings : public VirodadTest::ProjectWindowFixture
{
protected:
    // Null covers two cases, an arrow that never showed and a call-out that never opened, so
    // callers check the result before using it.
    Virodad::KbSettingsPopup* clickArrow()
    {
        auto& arrow = shell->getToolbar().keyboardSettingsArrow;
        if (! pumpMessagesUntil ([&] { return arrow.isShowing(); }, 3000))
            return nullptr;
        click (arrow);
        pumpMessagesUntil ([] { return openPopup() != nullptr; }, 3000);
        return openPopup();
    }
    // Dismissing a call-out box only posts a message, so the loop runs until the box is really
    // gone; otherwise the next openPopup() could return the old one. With nothing open this does
    // nothing and returns at once.
    void closePopup()
    {
        if (auto* popup = openPopup())
            popup->findParentComponentOfClass<juce::CallOutBox>()->dismiss();
        pumpMessagesUntil ([] { return openPopup() == nullptr; }, 3000);
    }
};

TEST_F (KeyboardPianoSettings, TheToolbarArrowOffersTheThreeChoosersWithTheirTexts)
{
    ASSERT_TRUE (openWindow ({}));
    struct Start
    {
        int octave, transpose, velocity;
        const char *octaveText, *transposeText, *velocityText;
    };
    // Velocities below 10 show "10", above 120 show "120".
    const Start starts[]{{3, 0, 5, "3", "Off", "10"}, {6, -12, 127, "6", "-12", "120"}, {0, 7, 64, "0", "+7", "60"}};
    // Every round sets the values first and then opens a new call-out, so the texts checked are
    // those it opens with. The third start has a velocity between two choices: 64 shows as "60".
    for (const auto& s : starts)
    {
        SCOPED_TRACE (s.velocityText);
        shell->getTypingPiano().setOctave (s.octave);
        shell->getTypingPiano().setTranspose (s.transpose);
        shell->getTypingPiano().setVelocity (s.velocity);
        auto* popup = clickArrow();
        ASSERT_NE (popup, nullptr) << "no call-out from the arrow";
        EXPECT_EQ (popup->getHeading().getText(), "Keyboard piano settings");
        EXPECT_EQ (popup->getBox (KbSetting::octave).getText(), s.octaveText);
        EXPECT_EQ (popup->getBox (KbSetting::transpose).getText(), s.transposeText);
        EXPECT_EQ (popup->getBox (KbSetting::velocity).getText(), s.velocityText);
        closePopup();
    }

    auto* popup = clickArrow();
    ASSERT_NE (popup, nullptr);
    EXPECT_EQ (popup->getWidth(), 210);
    EXPECT_EQ (popup->getHeight(), 140);
    // A ComboBox keeps id 0 for "nothing selected", so ids start at 1 and an octave's id is the
    // octave plus one.
    EXPECT_EQ (itemTexts (popup->getBox (KbSetting::octave)).joinIntoString (" "), "1=0 2=1 3=2 4=3 5=4 6=5 7=6");
    const auto shifts = itemTexts (popup->getBox (KbSetting::transpose));
    // From -12 to +12 with zero in the middle makes 25 entries. The id is the shift plus 13, so
    // "Off" is id 13 at index 12.
    ASSERT_EQ (shifts.size(), 25);
    EXPECT_EQ (shifts[0], "1=-12");
    EXPECT_EQ (shifts[11], "12=-1");
    EXPECT_EQ (shifts[12], "13=Off");
    EXPECT_EQ (shifts[13], "14=+1");
    EXPECT_EQ (shifts[24], "25=+12");
    EXPECT_EQ (itemTexts (popup->getBox (KbSetting::velocity)).joinIntoString (" "),
               "1=10 2=20 3=30 4=40 5=50 6=60 7=70 8=80 9=90 10=100 11=110 12=120");
    EXPECT_EQ (popup->getBox (KbSetting::octave).getTooltip(), "Which octave the typing-keyboard piano plays in.");
    EXPECT_EQ (popup->getBox (KbSetting::transpose).getTooltip(), "Shifts every typed note by this many semitones.");
    EXPECT_EQ (popup->getBox (KbSetting::velocity).getTooltip(), "How hard typed notes are played, from 10 (soft) to 120 (hard).");

    // Choices reach the typing piano as the Settings menu's values.
    popup->getBox (KbSetting::transpose).setSelectedId (13, juce::sendNotificationSync);
    // Id 3 is octave 2, and id 9 below is velocity 90. The last start left octave 0, transpose 7
    // and velocity 64, so all three choices are real changes, and reselecting the current id would
    // notify nobody.
    popup->getBox (KbSetting::octave).setSelectedId (3, juce::sendNotificationSync);
    popup->getBox (KbSetting::velocity).setSelectedId (9, juce::sendNotificationSync);
    pumpMessages (5);
    EXPECT_EQ (shell->getTypingPiano().getTranspose(), 0);
    EXPECT_EQ (shell->getTypingPiano().getOctave(), 2);
    EXPECT_EQ (shell->getTypingPiano().getVelocity(), 90);
    // The picture has to be taken before closePopup(), which ends the popup's life.
    screenshotOf (*popup, "keyboard_piano_settings_popup");
    closePopup();
}

// The toolbar's arrows open their menus without taking the keys from the
// window, whose Space and Return run the transport.
TEST_F (KeyboardPianoSettings, PressingAToolbarArrowLeavesTheKeyboardFocusWhereItWas)
{
    ASSERT_TRUE (openWindow ({}));
    auto& t = shell->getToolbar();
    // The casts give both arrows one pointer type, which the braced list needs.
    for (auto* arrow : {static_cast<juce::Button*> (&t.keyboardSettingsArrow), static_cast<juce::Button*> (&t.automationModeArrow)})
    {
        SCOPED_TRACE (arrow->getName());
        ASSERT_TRUE (pumpMessagesUntil ([&] { return arrow->isShowing(); }, 3000));
        // The focus starts in the shell, so an arrow that holds it later can only have taken it
        // through the press.
        shell->grabKeyboardFocus();
        pumpMessages (5);
        const auto centre = arrow->getLocalBounds().getCentre().toFloat();
        press (*arrow, centre);
        // Checked with the button still down, since a component normally takes focus on mouse
        // down, and again after the release, when the menu may have opened.
        EXPECT_FALSE (arrow->hasKeyboardFocus (false));
        release (*arrow, centre);
        pumpMessages (20);
        EXPECT_FALSE (arrow->hasKeyboardFocus (false));
        // One cleanup serves both arrows, whether a popup menu or a call-out came up.
        juce::PopupMenu::dismissAllActiveMenus();
        closePopup();
        time += 600;
    }
}
} // namespace

// The Settings menu's ids for octave and transpose lead back to their values,
// clamped to the ranges the ids were made from.
TEST (KeyboardPianoSettingsItems, ItemIdsLeadBackToTheirValues)
{
    using Virodad::kbSettingFromMenuItem;
    using Virodad::kbSettingsMenuItem;
    // Octave ids are 1200 plus the octave, clamped to 0 to 6 first: -3 becomes 0 and gives 1200, 9
    // becomes 6 and gives 1206.
    EXPECT_EQ (kbSettingsMenuItem (KbSetting::octave, -3), 1200);
    EXPECT_EQ (kbSettingsMenuItem (KbSetting::octave, 9), 1206);
    EXPECT_EQ (kbSettingFromMenuItem (KbSetting::octave, 1203), 3);
    // The way back clamps too: 1210 would be octave 10 and gives 6, 1190 lies below the first id
    // and gives 0.
    EXPECT_EQ (kbSettingFromMenuItem (KbSetting::octave, 1210), 6);
    EXPECT_EQ (kbSettingFromMenuItem (KbSetting::octave, 1190), 0);
    // Transpose ids are 922 plus the shift, so -12 to 12 fill 910 to 934, and 925 leads back to 3.
    EXPECT_EQ (kbSettingsMenuItem (KbSetting::transpose, -20), 910);
    EXPECT_EQ (kbSettingsMenuItem (KbSetting::transpose, 20), 934);
    EXPECT_EQ (kbSettingFromMenuItem (KbSetting::transpose, 910), -12);
    EXPECT_EQ (kbSettingFromMenuItem (KbSetting::transpose, 925), 3);
    EXPECT_EQ (kbSettingFromMenuItem (KbSetting::transpose, 940), 12);
    for (int octave = 0; octave <= 6; ++octave)
        EXPECT_EQ (kbSettingFromMenuItem (KbSetting::octave, kbSettingsMenuItem (KbSetting::octave, octave)), octave);
    for (int shift = -12; shift <= 12; ++shift)
        EXPECT_EQ (kbSettingFromMenuItem (KbSetting::transpose, kbSettingsMenuItem (KbSetting::transpose, shift)), shift);
    // Velocity is checked only as a round trip, on a value that is itself one of the choices; its
    // id is not pinned here.
    EXPECT_EQ (kbSettingFromMenuItem (KbSetting::velocity, kbSettingsMenuItem (KbSetting::velocity, 70)), 70);
}
