/*
 * Pins the language table's names and order, then checks that the welcome dialog's box lists the
 * same rows and reports the stored name of the one chosen.
 */
#include "Common/InterfaceLanguages.h"
#include "dialogs/WelcomeDialog.h"

#include <gtest/gtest.h>

// Every language choice shows the one language table: its display names in its
// order, each storing the row's name.
TEST (InterfaceLanguageChoices, TheWelcomeDialogListsTheLanguageTable)
{
    const auto& table = Virodad::interfaceLanguages();
    ASSERT_EQ (table.size(), 6u);
    const char* names[] = {"English", "Spanish", "Portuguese", "German", "Korean", "ChineseSimplified"};
    for (size_t i = 0; i < table.size(); ++i)
        EXPECT_STREQ (table[i].name, names[i]);
    // The escapes are the two UTF-8 bytes of the accented letter, so the check does not depend on
    // the encoding of the source.
    EXPECT_EQ (table[1].shownName(), juce::String::fromUTF8 ("Spanish (Espa\xc3\xb1ol)"));
    EXPECT_EQ (Virodad::findInterfaceLanguage ("Korean")->fileBase, juce::String ("ko"));
    EXPECT_EQ (Virodad::findInterfaceLanguage ("korean"), nullptr) << "stored names match exactly";

    Virodad::WelcomeDialogContent::QuickSettings q;
    q.language = "Portuguese";
    std::vector<juce::String> chosen;
    // Captures the list by reference; it is declared before the dialog and so outlives it.
    q.onLanguageChanged = [&chosen] (const juce::String& l) { chosen.push_back (l); };
    Virodad::WelcomeDialogContent d ("Welcome", std::move (q));
    auto& box = d.languageBox();
    ASSERT_EQ (box.getNumItems(), (int)table.size());
    for (int i = 0; i < box.getNumItems(); ++i)
        EXPECT_EQ (box.getItemText (i), table[(size_t)i].shownName());
    // Portuguese is the third row, so index 2 is selected from the start.
    EXPECT_EQ (box.getSelectedItemIndex(), 2);
    box.setSelectedItemIndex (5, juce::sendNotificationSync);
    // Exactly one call: showing the initial language must not be reported as a change.
    ASSERT_EQ (chosen.size(), 1u);
    EXPECT_EQ (chosen[0], "ChineseSimplified");
}
