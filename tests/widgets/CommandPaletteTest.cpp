/*
 * Checks the command palette from its scoring up to its painting: how well a query fits a text,
 * which items remain and in what order, how keys move the selection and run a command, and how a
 * row is drawn. Items come either from setItems or from a provider used on opening, and a match
 * refers to its item by index. The painting test loads a theme into the shared ThemePalette and
 * has to put the defaults back.
 */
#include "widgets/CommandPalette.h"
#include "theme/ThemePalette.h"

#include <gtest/gtest.h>

namespace
{
using Virodad::CommandPalette;
using Virodad::CommandPaletteItem;

TEST (CommandPalette, FuzzyScores)
{
    struct Case
    {
        const char* query;
        const char* text;
        bool matched;
        int score;
    };
    // The scores show the weights: "sa" gets 34 and two more adjacent letters bring 54, so such a
    // letter adds 10, while the v of "sv" after a gap adds 9 less than the adjacent a. A late
    // match can fall below zero and still count, as -4 does, so matched must be asked rather than
    // the sign of the score.
    for (const auto& c : {Case{"sv", "Save", true, 25}, Case{"", "anything", true, 0}, Case{"xyz", "Save", false, 0},
                          Case{"sa", "Save", true, 34}, Case{"p", "Show Command Palette", true, -4},
                          Case{"SAVE", "save", true, 1 + 8 + 30 + 15}})
    {
        const auto r = CommandPalette::fuzzyMatch (c.query, c.text);
        EXPECT_EQ (r.matched, c.matched) << c.query << " / " << c.text;
        if (c.matched)
        {
            EXPECT_EQ (r.score, c.score) << c.query << " / " << c.text;
        }
    }
}

TEST (CommandPalette, RanksLabelMatchesFirstThenShorterLabels)
{
    CommandPalette palette;
    palette.setSize (1000, 700);
    // The hidden entry has false in its last field and must stay out of the results, even for the
    // empty query, which lists the others in the given order.
    palette.setItems ({{"file.save", "Save Project", "File", "ctrl + S", true},
                       {"file.saveAs", "Save Project As", "File", "", true},
                       {"file.hidden", "Save Hidden", "File", "", false},
                       {"view.toggleBrowser", "Browser", "View", "", true},
                       {"edit.undo", "Undo", "Edit", "", true}});
    struct Case
    {
        const char* query;
        const char* expected;
    };
    for (const auto& c : {Case{"", "file.save,file.saveAs,view.toggleBrowser,edit.undo"},
                          Case{"save", "file.save,file.saveAs"},
                          Case{"view", "view.toggleBrowser"}, // only through the category
                          Case{"zzz", ""}})
    {
        palette.setQuery (c.query);
        juce::StringArray ids;
        for (const auto& m : palette.getMatches())
            ids.add (palette.getItems()[(size_t) m.item].id);
        EXPECT_EQ (ids.joinIntoString (","), c.expected) << c.query;
        // A new query puts the selection on the first match, or on -1 when there is none.
        EXPECT_EQ (palette.getSelectedIndex(), ids.isEmpty() ? -1 : 0);
    }
}

TEST (CommandPalette, ReturnClosesFirstThenRunsTheSelectedCommand)
{
    CommandPalette palette;
    palette.setSize (1000, 700);
    juce::String ran;
    bool closedBeforeRun = false;
    // open has to fetch the items from here, as setItems is not called before it.
    palette.itemsProvider = [] {
        return std::vector<CommandPaletteItem>{{"a.one", "One", "A", "", true}, {"a.two", "Two", "A", "", true}};
    };
    palette.onCommandChosen = [&] (const juce::String& id)
    {
        ran = id;
        // Visibility is noted inside the callback, because after handleKey the order of closing
        // and running could no longer be seen.
        closedBeforeRun = !palette.isVisible();
    };
    palette.open();
    EXPECT_TRUE (palette.isVisible());
    palette.handleKey (juce::KeyPress (juce::KeyPress::downKey));
    palette.handleKey (juce::KeyPress (juce::KeyPress::downKey)); // clamped, no wrap
    EXPECT_EQ (palette.getSelectedIndex(), 1);
    palette.handleKey (juce::KeyPress (juce::KeyPress::returnKey));
    EXPECT_EQ (ran, "a.two");
    EXPECT_TRUE (closedBeforeRun);

    palette.open();
    palette.handleKey (juce::KeyPress (juce::KeyPress::escapeKey));
    EXPECT_FALSE (palette.isVisible());
    // Escape closes without running anything, so the id from the earlier Return is still there.
    EXPECT_EQ (ran, "a.two");

    // The panel grows with the matches, 12 rows at most.
    palette.setItems ({});
    // An empty list keeps the height of one row: 56 + 18 = 74. Thirty items stop at twelve rows,
    // 56 + 12 x 18 = 272, and the 640 px panel is centred at (1000 - 640) / 2 = 180.
    EXPECT_EQ (palette.getPanelBounds().getHeight(), 74);
    std::vector<CommandPaletteItem> many;
    for (int i = 0; i < 30; ++i)
        many.push_back ({"c." + juce::String (i), "C" + juce::String (i), "", "", true});
    palette.setItems (many);
    EXPECT_EQ (palette.getPanelBounds(), juce::Rectangle<int> (180, 87, 640, 272));
}
// The category column is drawn in the theme's subdued text colour at alpha
// 0.8, whatever alpha the theme gives that colour.
TEST (CommandPalette, TheCategoryIsDrawnAtFourFifthsAlpha)
{
    const auto theme = juce::File::createTempFile (".json");
    ASSERT_TRUE (theme.replaceWithText (
        R"({"colors": {"dialog": {"subduedText": {"rgb": "#ffffff", "alpha": "#40"}}}})"));
    ASSERT_TRUE (ThemePalette::loadThemeFile (theme));
    theme.deleteFile();
    // Makes sure the theme really took effect: hex 40 is 64 of 255, about 0.25. With a strong
    // theme colour the last check would prove nothing.
    ASSERT_LT (ThemePalette::instance().dialog.subduedText.getFloatAlpha(), 0.3f);

    CommandPalette palette;
    palette.setItems ({{"view.zoom", "Zoom", "View", "", true}});
    juce::Image row (juce::Image::ARGB, 600, 18, true);
    {
        juce::Graphics g (row);
        palette.paintListBoxItem (0, g, 600, 18, false);
    }
    // The category stands right-aligned at the row's right end (12 px margin).
    juce::uint8 strongest = 0;
    for (int y = 0; y < 18; ++y)
        for (int x = 600 - 12 - 120; x < 600 - 12; ++x)
            strongest = std::max (strongest, row.getPixelAt (x, y).getAlpha());
    // The palette is shared by the whole process, so the loaded theme would otherwise colour later
    // tests.
    ThemePalette::resetToDefaultsForTesting();
    EXPECT_GT (strongest, 190) << "the category text is fainter than alpha 0.8";
}
} // namespace
