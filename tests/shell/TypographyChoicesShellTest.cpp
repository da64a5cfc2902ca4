// The interface typography choices of the Preferences window follow the
// language: their names go through the translation, and "Default" names the
// face the language draws the interface with.

#include "dialogs/preferences/PreferenceRows.h"
#include "dialogs/preferences/PreferencesDialog.h"
#include "shell/PreferencesFromMenu.h"
#include "shell/ProjectWindowFixture.h"
#include "theme/Typefaces.h"

#include <gtest/gtest.h>

namespace
{
using VirodadTest::pumpMessages;

constexpr const char* project = R"({
  "version": 1, "projectTitle": "Faces", "global": {"bpm": 104.0, "beatsPerBar": 4, "beatUnit": 4},
  "nextContentId": 19, "nextTrackId": 44,
  "tracks": [{"trackId": 43, "index": 0, "type": 0, "name": "Keys", "internalInstrumentId": "sub",
              "effectOutputBusTargets": [0], "effectOutputBusSendLevels": [1.0], "contentIds": []}],
  "contents": []
})";

class TypographyChoicesShell : public VirodadTest::ProjectWindowFixture
{
protected:
    void TearDown() override
    {
        // JUCE keeps the current mapping process-wide and owns it, so passing nullptr deletes the
        // test's translation. Without this, later tests in the same process would still see the
        // translated names.
        juce::LocalisedStrings::setCurrentMappings (nullptr);
        ProjectWindowFixture::TearDown();
    }
    // Reads the item texts of the typography combo from a newly opened Preferences dialog. An
    // empty array means the dialog or its row was not found; the test compares the count before it
    // looks at single items.
    juce::StringArray shownChoices()
    {
        auto [preferences, dialog] = VirodadTest::openPreferencesFromMenu (*shell, "fonts");
        if (dialog == nullptr)
            return {};
        auto* row = dialog->findRow<Virodad::PreferenceRows::TypographyPresetPropertyComponent>();
        if (row == nullptr)
            return {};
        // The texts are copied out while the dialog is open, because row and combo point into it
        // and must not be used after preferences.reset().
        juce::StringArray texts;
        auto& combo = row->getCombo();
        for (int i = 0; i < combo.getNumItems(); ++i)
            texts.add (combo.getItemText (i));
        screenshotOf (*preferences, "typography_choices_translated");
        preferences.reset();
        pumpMessages (10);
        return texts;
    }
};

TEST_F (TypographyChoicesShell, TheChoicesAreTranslatedAndDefaultNamesTheFaceInUse)
{
    ASSERT_TRUE (openWindow (project));
    // A translation as a language file gives it.
    juce::LocalisedStrings::setCurrentMappings (
        new juce::LocalisedStrings ("language: Testisch\n"
                                    "\"Default\" = \"Vorgabe\"\n"
                                    "\"Fira Sans (Embedded)\" = \"Fira Sans (eingebettet)\"\n"
                                    "\"Monospace\" = \"Festbreite\"\n",
                                    false));
    // The dialog is opened only now, with the mapping already set, so its row is built under the
    // translation.
    const auto texts = shownChoices();
    ASSERT_EQ (texts.size(), Virodad::uiFontFamilyKeys().size());
    // The indexes are positions in the combo, so a choice inserted earlier shifts those after it.
    // The face in brackets is expected exactly as faceNameForFamilyKey returns it.
    EXPECT_EQ (texts[0], "Vorgabe (" + Virodad::faceNameForFamilyKey ("defaultSans") + ")");
    EXPECT_EQ (texts[1], "Fira Sans (eingebettet)");
    EXPECT_EQ (texts[3], "System UI") << "a name the file leaves out stays as it is";
    EXPECT_EQ (texts[7], "Festbreite");
}
} // namespace
