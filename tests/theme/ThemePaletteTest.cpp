/*
 * Changes the process-wide palette through setters and JSON theme files, then reads it back
 * through ThemePalette::instance() and compares ARGB values. A change publishes a new record with
 * the next generation number, so the tests call instance() again after it and copy what they need
 * from the old one. The palette outlives a test, so each test first creates a ScopedThemeFile,
 * which resets the palette before and after and owns the folder the JSON goes into.
 */
#include "theme/ThemePalette.h"
#include "Common/SlotColours.h"
#include "support/CapturingLogger.h"
#include "theme/SharedColours.h"
#include "theme/ThemeTestSupport.h"

#include <gtest/gtest.h>

namespace
{
using VirodadTest::ScopedThemeFile;

// Puts the argument in as raw JSON, without quoting it, so a case can supply an object, a number
// or an array; a JSON string must bring its own quotes.
juce::String textColour (const juce::String& colourObject)
{
    return R"({"colors": {"text": {"title": )" + colourObject + "}}}";
}

struct ColourCase
{
    const char* colourObject;
    juce::uint32 expected; // 0 means "left unchanged"
};

class ThemeColourParsing : public ::testing::TestWithParam<ColourCase>
{
};

TEST_P (ThemeColourParsing, ReadsOrKeepsTheField)
{
    const ScopedThemeFile theme;
    // A copy of the colour, taken after the reset and before the load, so it still holds the old
    // value once a new record is published.
    const auto before = ThemePalette::instance().text.title;
    // The load succeeds in the refused-colour cases too: the file is valid and has a colors
    // object, and just this one field stays as it was.
    ASSERT_TRUE (ThemePalette::loadThemeFile (theme.write (textColour (GetParam().colourObject))));
    const auto expected = GetParam().expected == 0 ? before : juce::Colour (GetParam().expected);
    EXPECT_EQ (ThemePalette::instance().text.title.getARGB(), expected.getARGB()) << GetParam().colourObject;
}

// An rgb of three digits, without # or not a string leaves the field alone, while extra digits are
// cut: #12345678 gives 123456. Skipping the bad digit in #1G3456 leaves 13456, read as 013456. An
// empty object is no refusal: it gives opaque black. Alpha works as "#80"; written as "#8", "80"
// or the number 5 it falls back to ff and the rgb still counts.
INSTANTIATE_TEST_SUITE_P (
    Colours, ThemeColourParsing,
    ::testing::Values (ColourCase{R"({"rgb": "#00D4FF"})", 0xff00d4ff},
                       ColourCase{R"({"rgb": "#00d4ff", "alpha": "#80"})", 0x8000d4ff},
                       ColourCase{R"({"rgb": "#123456", "alpha": "#8"})", 0xff123456},
                       ColourCase{R"({"rgb": "#123456", "alpha": "80"})", 0xff123456},
                       ColourCase{R"({"rgb": "#12345678"})", 0xff123456},
                       ColourCase{R"({"rgb": "#1G3456"})", 0xff013456}, // a bad digit is skipped
                       ColourCase{R"({"rgb": "#GG3456"})", 0xff003456}, ColourCase{R"({})", 0xff000000},
                       ColourCase{R"({"rgb": "#ABC", "alpha": "#80"})", 0}, ColourCase{R"({"rgb": "00D4FFAA"})", 0},
                       ColourCase{R"({"rgb": 123456789})", 0}, ColourCase{R"("#FF0000")", 0}, ColourCase{R"(42)", 0},
                       ColourCase{R"([1, 2, 3])", 0}, ColourCase{R"({"rgb": "#102030", "alpha": 5})", 0xff102030}));

// Pins the built-in values, then the playhead choice: mode 2 takes the secondary accent and
// ignores the custom colour, mode 4 takes the custom colour unless it is transparent, and mode 9
// falls back to 0xffbfbfbf even with an opaque one.
TEST (ThemePalette, BuiltInDefaultsAndPlayheadRule)
{
    const ScopedThemeFile theme;
    const auto& p = ThemePalette::instance();
    EXPECT_EQ (p.accent.primary.getARGB(), 0xff00d4ffu);
    EXPECT_EQ (p.accent.secondary.getARGB(), 0xffff006eu);
    EXPECT_EQ (p.rack.titleBar.getARGB(), 0xff2b2b2bu);
    EXPECT_EQ (p.app.grid.labelText.getARGB(), 0xff00d4ffu);
    EXPECT_EQ (p.zurozuvu.logLabelText.getARGB(), 0xffaaaaaau);
    EXPECT_EQ (p.dialog.rowSelected.getARGB(), 0x00000000u);
    EXPECT_EQ (p.masterTrackColor.getARGB(), 0xff353535u);
    EXPECT_EQ (ThemePalette::panelButtonBaseColour().getARGB(), 0xff0f0f10u);
    EXPECT_EQ (p.playheadColour().getARGB(), 0xffbfbfbfu);

    ThemePalette::setPlayheadColour (2, juce::Colour (0xff010203));
    EXPECT_EQ (ThemePalette::instance().playheadColour().getARGB(), 0xffff006eu);
    ThemePalette::setPlayheadColour (4, juce::Colour (0x00abcdef));
    EXPECT_EQ (ThemePalette::instance().playheadColour().getARGB(), 0xffbfbfbfu); // transparent custom colour
    ThemePalette::setPlayheadColour (4, juce::Colour (0xffabcdef));
    EXPECT_EQ (ThemePalette::instance().playheadColour().getARGB(), 0xffabcdefu);
    ThemePalette::setPlayheadColour (9, juce::Colour (0xffabcdef));
    EXPECT_EQ (ThemePalette::instance().playheadColour().getARGB(), 0xffbfbfbfu);
}

TEST (ThemePalette, EveryChangePublishesTheNextGeneration)
{
    const ScopedThemeFile theme;
    const auto g0 = ThemePalette::instance().generation;
    const auto* before = &ThemePalette::instance();

    ThemePalette::setAccentColours (juce::Colour (0xff112233), juce::Colour (0xff000000), juce::Colour (0xff445566));
    EXPECT_EQ (ThemePalette::instance().generation, g0 + 1);
    EXPECT_NE (&ThemePalette::instance(), before); // a new record, the old one untouched
    const auto& p = ThemePalette::instance();
    EXPECT_EQ (p.accent.secondaryLight.getARGB(), 0xff585858u); // black 35 % of the way to white
    // An accent change also reaches the visualizer: the left waveform takes the primary, the high
    // spectrum the secondary, and the middle one is none of the three passed in.
    EXPECT_EQ (p.app.visualizer.waveformLeft.getARGB(), 0xff112233u);
    EXPECT_EQ (p.app.visualizer.spectrumHigh.getARGB(), 0xff000000u);
    EXPECT_EQ (p.app.visualizer.spectrumMid.getARGB(), 0xff00ff88u);

    // The same accents again still publish; the same playhead does not.
    ThemePalette::setAccentColours (juce::Colour (0xff112233), juce::Colour (0xff000000), juce::Colour (0xff445566));
    EXPECT_EQ (ThemePalette::instance().generation, g0 + 2);
    // Must equal the playhead state left by the reset, or this call would publish too and the
    // count would be g0 + 3.
    ThemePalette::setPlayheadColour (0, juce::Colour (0x00000000));
    EXPECT_EQ (ThemePalette::instance().generation, g0 + 2);

    // A transparent title bar asks for one derived from top and bottom; the opaque one in the next
    // call is used as given.
    ThemePalette::setRackColours (juce::Colour (0xff646464), juce::Colour (0xff000000), juce::Colour (0x00ffffff));
    EXPECT_EQ (ThemePalette::instance().generation, g0 + 3);
    EXPECT_EQ (ThemePalette::instance().rack.titleBar.getARGB(), 0xff4e4e4eu); // 100 * 0.78 = 78
    ThemePalette::setRackColours (juce::Colour (0xff646464), juce::Colour (0xff000000), juce::Colour (0xff010101));
    EXPECT_EQ (ThemePalette::instance().rack.titleBar.getARGB(), 0xff010101u);

    // The store's slot colours follow the accents.
    EXPECT_EQ (Virodad::SlotColours::primaryAccent().getARGB(), 0xff112233u);
}

TEST (ThemePalette, FileOverlaysTheCurrentPaletteNotTheDefaults)
{
    const ScopedThemeFile theme;
    // Accents unlike the defaults: a loader that started from the built-in palette would bring
    // back 00d4ff and fail the primary check below.
    ThemePalette::setAccentColours (juce::Colour (0xff010101), juce::Colour (0xff020202), juce::Colour (0xff030303));
    // Gives the rack's top and bottom but no title bar, and two effect colours: one looked up
    // below in other case, one serving names that have no entry.
    const auto file = theme.write (R"({"colors": {"rack": {"top": {"rgb": "#646464"}, "bottom": {"rgb": "#000000"}},
        "internalEffects": {"eqCurve3": {"rgb": "#123456"}, "default": {"rgb": "#654321"}}}})");
    const auto g = ThemePalette::instance().generation;

    ASSERT_TRUE (ThemePalette::loadThemeFile (file));
    const auto& p = ThemePalette::instance();
    EXPECT_EQ (p.generation, g + 1);
    EXPECT_EQ (p.accent.primary.getARGB(), 0xff010101u); // not in the file: kept
    EXPECT_EQ (p.rack.titleBar.getARGB(), 0xff4e4e4eu);  // recomputed from the new top and bottom
    EXPECT_EQ (Virodad::SlotColours::effectColour ("eqcurve3").getARGB(), 0xff123456u);
    EXPECT_EQ (Virodad::SlotColours::effectColour ("no-such-effect").getARGB(), 0xff654321u);

    ASSERT_TRUE (ThemePalette::loadThemeFile (file));
    EXPECT_EQ (ThemePalette::instance().generation, g + 2);
    EXPECT_FALSE (ThemePalette::hasThemeFileChanged (file));
    // Moves the time instead of rewriting the file: the contents stay the same, so the check goes
    // by time, and ten seconds is clear of a coarse file clock.
    file.setLastModificationTime (juce::Time::getCurrentTime() + juce::RelativeTime::seconds (10));
    EXPECT_TRUE (ThemePalette::hasThemeFileChanged (file));
}

// An opaque title bar set by hand does not survive a load that names none: it is derived again,
// 0.78 * 48 + 0.22 * 28 = 43.6, which comes out as 0x2b = 43.
TEST (ThemePalette, EmptyColorsRecomputesOnlyTheTitleBar)
{
    const ScopedThemeFile theme;
    ThemePalette::setRackColours (juce::Colour (0xff303030), juce::Colour (0xff1c1c1c), juce::Colour (0xffff0000));
    ASSERT_TRUE (ThemePalette::loadThemeFile (theme.write (R"({"colors": {}})")));
    EXPECT_EQ (ThemePalette::instance().rack.titleBar.getARGB(), 0xff2b2b2bu);
    EXPECT_EQ (ThemePalette::instance().rack.top.getARGB(), 0xff303030u);
}

// Keys must match in case: Text and Title are passed over, so the title keeps its default. The
// harbinet group supplies app colours while the file has no app object.
TEST (ThemePalette, LegacyAppGroupAndCaseSensitiveKeys)
{
    const ScopedThemeFile theme;
    ASSERT_TRUE (ThemePalette::loadThemeFile (theme.write (
        R"({"colors": {"harbinet": {"tracks": {"laneBgEven": {"rgb": "#010203"}}, "sampleTrackTint": {"rgb": "#040506"}},
                       "Text": {"title": {"rgb": "#070809"}}, "text": {"Title": {"rgb": "#070809"}}}})")));
    const auto& p = ThemePalette::instance();
    EXPECT_EQ (p.app.tracks.laneBgEven.getARGB(), 0xff010203u);
    EXPECT_EQ (p.app.sampleTrackTint.getARGB(), 0xff040506u);
    EXPECT_EQ (p.text.title.getARGB(), 0xff00d4ffu);

    // With an "app" object the legacy group is not read.
    ASSERT_TRUE (ThemePalette::loadThemeFile (theme.write (
        R"({"colors": {"app": {"tracks": {"laneBgOdd": {"rgb": "#111111"}}},
                       "harbinet": {"tracks": {"laneBgOdd": {"rgb": "#222222"}}}}})")));
    EXPECT_EQ (ThemePalette::instance().app.tracks.laneBgOdd.getARGB(), 0xff111111u);
}

// A damaged or partial theme file never half-applies: the whole file is
// refused (palette untouched) or every readable colour is taken and the rest
// keep their value. Unknown keys and unreadable entries are ignored, silently.
struct DamagedFileCase
{
    // Becomes the end of the generated test's name, so it must be unique and fit googletest's rule
    // of letters, digits and underscores.
    const char* name;
    const char* text;
    // Also decides what is checked: a case that loads must contain text.muted as #010203, and no
    // case may set a valid text.label.
    bool loads;
};

// Deep enough to overflow the parser's stack if it were parsed.
const std::string nestedText = "{\"colors\": {\"x\": " + std::string (100000, '[') + std::string (100000, ']') + "}}";
// Points into nestedText, a constant defined above it in the same file, so the text is already
// built and stays in place while the cases use it.
const char* const nestedColors = nestedText.c_str();

class DamagedThemeFile : public ::testing::TestWithParam<DamagedFileCase>
{
};

TEST_P (DamagedThemeFile, KeepsWhatItCannotRead)
{
    const ScopedThemeFile theme;
    const VirodadTest::CapturingLogger log;
    const auto before = ThemePalette::instance();
    const auto file = theme.write (GetParam().text);

    EXPECT_EQ (ThemePalette::loadThemeFile (file), GetParam().loads);
    const auto& p = ThemePalette::instance();
    EXPECT_EQ (p.generation, before.generation + (GetParam().loads ? 1u : 0u));
    EXPECT_EQ (p.text.label.getARGB(), before.text.label.getARGB());
    if (GetParam().loads)
    {
        EXPECT_EQ (p.text.muted.getARGB(), 0xff010203u); // the good colour beside the bad one
    }
    else
    {
        EXPECT_TRUE (ThemePalette::hasThemeFileChanged (file)); // retried once it is written again
    }

    EXPECT_TRUE (log.linesContaining ("[Theme]").isEmpty()) << log.allLines().joinIntoString ("\n");
}

// The first four are refused as a whole: broken JSON, a root or colors value that is not an
// object, and excessive nesting. In the other three the damage stays within its entry; with knob
// as 7, for example, text is still read.
INSTANTIATE_TEST_SUITE_P (
    Files, DamagedThemeFile,
    ::testing::Values (
        DamagedFileCase{"truncated", R"({"colors": {"text": {"label": {"rgb": "#FF)", false},
        DamagedFileCase{"rootArray", R"([1, 2])", false}, DamagedFileCase{"colorsText", R"({"colors": "dark"})", false},
        DamagedFileCase{"deep", nestedColors, false},
        DamagedFileCase{"badColour", R"({"colors": {"text": {"label": {"rgb": "red"}, "muted": {"rgb": "#010203"}}}})",
                        true},
        DamagedFileCase{"groupNotObject", R"({"colors": {"knob": 7, "text": {"muted": {"rgb": "#010203"}}}})", true},
        DamagedFileCase{
            "unknownKeys",
            R"({"colors": {"text": {"lable": {"rgb": "#ffffff"}, "muted": {"rgb": "#010203"}}, "textt": {}}})", true}),
    [] (const auto& info) { return std::string (info.param.name); });

TEST (ThemePalette, EmptyOrMissingFileLoadsNothing)
{
    const ScopedThemeFile theme;
    const auto g = ThemePalette::instance().generation;
    EXPECT_FALSE (ThemePalette::loadThemeFile (theme.folder.getChildFile ("missing.json")));
    EXPECT_FALSE (ThemePalette::loadThemeFile (theme.write ("")));
    EXPECT_EQ (ThemePalette::instance().generation, g);
}

TEST (ThemePalette, DrumCategoriesMatchExactly)
{
    const ScopedThemeFile theme;
    EXPECT_EQ (ThemePalette::drumCategoryColour ("kick").getARGB(), 0xfff87171u);
    EXPECT_EQ (ThemePalette::drumCategoryColour ("percussion").getARGB(), 0xff2dd4bfu);
    // Names are compared with case, so Kick gets the colour for names that match no category.
    EXPECT_EQ (ThemePalette::drumCategoryColour ("Kick").getARGB(), 0xff94a3b8u);
}

TEST (SharedColours, OutlinesKeepTheBuiltInComboOutline)
{
    const ScopedThemeFile theme;
    ASSERT_TRUE (
        ThemePalette::loadThemeFile (theme.write (R"({"colors": {"combo": {"outline": {"rgb": "#FF0000"}}}})")));
    // Shows that the load did take effect; the loop below would pass even if the file had changed
    // nothing.
    EXPECT_EQ (ThemePalette::instance().combo.outline.getARGB(), 0xffff0000u);
    for (const auto c : {PanelColours::outline, AddTrackDialogColours::outline, SelectorColours::outline,
                         MidiImportDialogColours::outline})
        EXPECT_EQ (c.getARGB(), 0xff444444u);
}
} // namespace

#include "theme/RackColours.h"

namespace
{
// The rack colour accessors read the current theme's rack colours.
TEST (ThemePalette, RackColourAccessorsFollowTheTheme)
{
    const VirodadTest::ScopedThemeFile theme;
    // Three different colours, so an accessor that read the wrong field would be noticed.
    ThemePalette::setRackColours (juce::Colour (0xff123456), juce::Colour (0xff654321), juce::Colour (0xff0a0b0c));
    EXPECT_EQ (rackTopColour().getARGB(), 0xff123456u);
    EXPECT_EQ (rackBottomColour().getARGB(), 0xff654321u);
    EXPECT_EQ (rackTitleBarColour().getARGB(), 0xff0a0b0cu);
    ThemePalette::setRackColours (juce::Colour (0xff303030), juce::Colour (0xff1c1c1c), juce::Colour (0xff2b2b2b));
}
} // namespace
