/*
 * Turns stored or displayed font text into canonical keys, and keys into typefaces that are
 * embedded or installed on the machine. The global preset and the language fonts set by
 * setScriptFallbackFonts are state shared across tests, so the tests that change them put them
 * back before they end. Many expected face names are asked for at run time, as they depend on the
 * installed fonts.
 */
#include "theme/Typography.h"
#include "theme/CustomLookAndFeel.h"
#include "theme/Typefaces.h"

#include <gtest/gtest.h>

namespace
{
// One input text and what three functions make of it. They differ in their fallback: the family is
// defaultSans, the display key is interface, and the preset is inherit for an empty text but
// defaultSans for an unknown name.
struct KeyCase
{
    const char* text;
    const char* family;
    const char* preset;
    const char* display;
};

class TypographyKeys : public ::testing::TestWithParam<KeyCase>
{
};

TEST_P (TypographyKeys, NormaliseToCanonicalKeys)
{
    const auto& c = GetParam();
    EXPECT_EQ (Virodad::normaliseFontFamilyKey (c.text), c.family) << c.text;
    EXPECT_EQ (Virodad::normaliseTypographyPreset (c.text), c.preset) << c.text;
    EXPECT_EQ (Virodad::resolveFontFamilyKey (c.text), c.display) << c.text;
}

// Case and outer spaces are ignored, so " monospaceui " gives monospaceUi in all three columns.
// The display column accepts keys but not labels: firaSans is found, "Fira Sans (Embedded)" is
// not. ORBITRON is the reverse, a display key that is no family or preset.
INSTANTIATE_TEST_SUITE_P (Texts, TypographyKeys,
                          ::testing::Values (KeyCase{"", "defaultSans", "inherit", "interface"},
                                             KeyCase{"  fira sans  ", "firaSans", "firaSans", "interface"},
                                             KeyCase{"Fira Sans (Embedded)", "firaSans", "firaSans", "interface"},
                                             KeyCase{"firaSans", "firaSans", "firaSans", "firaSans"},
                                             KeyCase{"SERIF", "editorialSerif", "editorialSerif", "interface"},
                                             KeyCase{"Inter (Embedded)", "interSans", "interSans", "interface"},
                                             KeyCase{"System UI", "systemUi", "systemUi", "interface"},
                                             KeyCase{"Comic Whatever", "defaultSans", "defaultSans", "interface"},
                                             KeyCase{"follow global ui typography", "defaultSans", "inherit",
                                                     "interface"},
                                             KeyCase{"Inherit", "defaultSans", "inherit", "interface"},
                                             KeyCase{"ORBITRON", "defaultSans", "defaultSans", "orbitron"},
                                             KeyCase{" monospaceui ", "monospaceUi", "monospaceUi", "monospaceUi"},
                                             KeyCase{"Monospace", "monospaceUi", "monospaceUi", "interface"}));

TEST (Typography, GlobalPresetStoresNormalisedKeys)
{
    // Holds while no earlier test has left another preset set; the last call below brings inherit
    // back.
    EXPECT_EQ (Virodad::getGlobalTypographyPreset(), "inherit");
    Virodad::setGlobalTypographyPreset ("  Inter (Embedded) ");
    EXPECT_EQ (Virodad::getGlobalTypographyPreset(), "interSans");
    Virodad::setGlobalTypographyPreset ("Follow Global Typography");
    EXPECT_EQ (Virodad::getGlobalTypographyPreset(), "inherit");
}

TEST (Typefaces, EmbeddedFacesLoad)
{
    for (auto face : {Virodad::firaSansTypeface(), Virodad::interTypeface(), Virodad::orbitronTypeface(),
                      Virodad::sixtyfourTypeface(), Virodad::silkscreenTypeface(),
                      Virodad::cjkFallbackTypeface ("KOREAN"), Virodad::cjkFallbackTypeface ("chinese")})
    {
        // Stops the test on null, as the next line calls getName on the face.
        ASSERT_NE (face, nullptr);
        EXPECT_TRUE (face->getName().isNotEmpty());
    }
    // A script without an embedded face gives null, not a substitute.
    EXPECT_EQ (Virodad::cjkFallbackTypeface ("japanese"), nullptr);
    EXPECT_TRUE (Virodad::firaSansTypeface()->getName().containsIgnoreCase ("Fira"));
    EXPECT_TRUE (Virodad::cjkFallbackTypeface ("korean")->getName().containsIgnoreCase ("Noto"));
    EXPECT_EQ (Virodad::fallbackUiTypeface(), nullptr); // this machine has installed fonts
}

TEST (Typefaces, CandidateListsPickTheInstalledSpelling)
{
    const auto installed = juce::Font::findAllTypefaceNames();
    ASSERT_FALSE (installed.isEmpty());
    const auto any = installed[0];
    // The query is in capitals and follows a miss: the search goes on to the next entry, ignores
    // case and returns the installed spelling, not the text asked for.
    EXPECT_EQ (Virodad::firstInstalledFace ({"No Such Face", any.toUpperCase()}, "fallback"), any);
    EXPECT_EQ (Virodad::firstInstalledFace ({"No Such Face"}, "fallback"), "fallback");
    EXPECT_TRUE (Virodad::defaultSansFaceName().isNotEmpty());
}

TEST (Typefaces, LanguageFacesOverrideEveryPreset)
{
    const auto installed = juce::Font::findAllTypefaceNames();
    CustomLookAndFeel lookAndFeel;

    // A preferred face that is installed wins for every family key.
    const auto installedFace = installed[0];
    // The first entry is a miss, so the installed second one becomes the override and the embedded
    // script face stays unset.
    Virodad::setScriptFallbackFonts ({"Not Installed Face", installedFace}, "korean");
    EXPECT_EQ (Virodad::typographyFontCache().overrideFaceName, installedFace);
    EXPECT_EQ (Virodad::typographyFontCache().scriptTypeface, nullptr);
    for (const auto* key : {"firaSans", "monospaceUi", "defaultSans"})
    {
        EXPECT_EQ (Virodad::faceNameForFamilyKey (key), installedFace);
        lookAndFeel.applyUiTypography (key);
        EXPECT_EQ (lookAndFeel.getUiFaceName(), installedFace);
        // The chosen key is kept although the override supplies the face, so the choice is not
        // lost while a language face is in use.
        EXPECT_EQ (lookAndFeel.getUiFontFamilyKey(), key);
    }

    // None installed: the embedded subset of the script.
    Virodad::setScriptFallbackFonts ({"Not Installed Face"}, "korean");
    ASSERT_NE (Virodad::typographyFontCache().scriptTypeface, nullptr);
    // Compares pointers, so cjkFallbackTypeface must hand out the same object again for this
    // script.
    EXPECT_EQ (Virodad::typographyFontCache().scriptTypeface, Virodad::cjkFallbackTypeface ("korean"));
    lookAndFeel.applyUiTypography ("interSans");
    EXPECT_EQ (lookAndFeel.getUiFaceName(), Virodad::cjkFallbackTypeface ("korean")->getName());

    // The same list again changes nothing; English clears both.
    Virodad::setScriptFallbackFonts ({"Not Installed Face"}, "korean");
    EXPECT_EQ (Virodad::typographyFontCache().scriptTypeface, Virodad::cjkFallbackTypeface ("korean"));
    // Also the cleanup: the cache is shared, and the checks below and in other tests need ordinary
    // faces.
    Virodad::setScriptFallbackFonts ({}, {});
    EXPECT_TRUE (Virodad::typographyFontCache().overrideFaceName.isEmpty());
    EXPECT_EQ (Virodad::typographyFontCache().scriptTypeface, nullptr);

    // Without a language face, the embedded Fira Sans serves its preset.
    lookAndFeel.applyUiTypography ("Fira Sans (Embedded)");
    // applyUiTypography was given the label, not the key, and still found the face that belongs to
    // firaSans.
    EXPECT_EQ (lookAndFeel.getUiFaceName(), Virodad::firaSansTypeface()->getName());
    EXPECT_EQ (Virodad::makeUiFont ("firaSans", 13.0f).getTypefacePtr()->getName(),
               Virodad::firaSansTypeface()->getName());
}

TEST (Typefaces, DisplayFonts)
{
    EXPECT_EQ (Virodad::makeDisplayFont ("Orbitron", 32.0f).getTypefacePtr()->getName(),
               Virodad::orbitronTypeface()->getName());
    EXPECT_FLOAT_EQ (Virodad::makeDisplayFont ("orbitron", 32.0f).getHeight(), 32.0f);
    struct Case
    {
        const char* key;
        juce::String face;
    };
    for (const auto& c :
         {Case{"monospaceUi", Virodad::monospaceFaceName()}, Case{"sixtyfour", Virodad::sixtyfourTypeface()->getName()},
          Case{"silkscreen", Virodad::silkscreenTypeface()->getName()},
          Case{"interface", juce::Font (20.0f).getTypefaceName()}})
    {
        const auto font = Virodad::makeDisplayFont (c.key, 20.0f);
        EXPECT_FLOAT_EQ (font.getHeight(), 20.0f) << c.key;
        // A font may have no typeface object, in which case its name stands in. Either name may
        // match below, as JUCE's default font carries a placeholder name that differs from the
        // face it resolves to.
        const auto face = font.getTypefacePtr() != nullptr ? font.getTypefacePtr()->getName() : font.getTypefaceName();
        EXPECT_TRUE (face == c.face || font.getTypefaceName() == c.face) << c.key << ": " << face;
    }
    // An unknown key counts as interface, in line with the display column of the key table.
    EXPECT_TRUE (Virodad::isInterfaceTypography ("no such display font"));
    EXPECT_FALSE (Virodad::isInterfaceTypography ("silkscreen"));
    // Keys and labels are separate lists, so their sizes must agree for each key to have its
    // label.
    EXPECT_EQ (Virodad::uiFontFamilyKeys().size(), Virodad::uiFontFamilyChoices().size());
    EXPECT_TRUE (Virodad::uiFontFamilyChoices()[0].startsWith ("Default ("));
    EXPECT_EQ (Virodad::displayTypographyKeys().size(), Virodad::displayTypographyNames().size());
}
} // namespace
