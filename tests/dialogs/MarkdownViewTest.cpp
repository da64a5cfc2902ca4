/*
 * Checks the path from markdown text to a clickable view: tables turned into bullet lines, text
 * into styled pieces with link ranges, and a view that lays these out, paints them and finds the
 * link under a point. The text stages are compared as plain strings, with describe writing the
 * styles out as letters. The view is painted into an image and clicked without a window, and its
 * links go to a recording hook. The default opener is tried separately with a harmless program.
 */
#include "dialogs/MarkdownDocumentDialog.h"
#include "platform/DesktopOpen.h"
#include "support/MouseEvents.h"
#include "theme/ThemePalette.h"

#include <gtest/gtest.h>

namespace
{
using namespace Virodad::MarkdownText;

// Body text and accent have to differ, because describe recognises links and code by the accent
// colour.
const Colours colours{juce::Colour (0xffd2d2d2), juce::Colour (0xff00d4ff)};

// Neighbouring pieces of one style merge into one attribute.
// The text and, per attribute, its piece with a style letter: b bold, u
// underlined, a accent colour, m monospace.
juce::String describe (const Styled& s)
{
    juce::String out;
    const auto text = s.text.getText();
    for (int i = 0; i < s.text.getNumAttributes(); ++i)
    {
        const auto& a = s.text.getAttribute (i);
        juce::String flags;
        if (a.font.isBold())
            flags << "b";
        if (a.font.isUnderlined())
            flags << "u";
        if (a.colour == colours.accent)
            flags << "a";
        if (a.font.getTypefaceName() == "Monospace")
            flags << "m";
        // The range end is exclusive, as substring expects. A piece without any style has no bar,
        // so "a **bold**" reads [a ][bold|b].
        out << "[" << text.substring (a.range.getStart(), a.range.getEnd()) << (flags.isEmpty() ? "" : "|" + flags)
            << "]";
    }
    return out;
}

TEST (MarkdownText, InlineMarksAndLineKinds)
{
    // The letters come in the fixed order b, u, a, m, so a link is "ua" and code is "am". A target
    // that is neither web nor mail loses its marks and joins the text before it, as in [see
    // notes]. An empty link text is replaced by the address, a picture becomes a link with its
    // description, and marks that are never closed stay as written.
    const std::pair<const char*, const char*> cases[]{
        {"a **bold** b", "[a ][bold|b][ b]"},
        {"a **open", "[a **open]"},
        {"use `code` here", "[use ][code|am][ here]"},
        {"see [site](https://example.org) now", "[see ][site|ua][ now]"},
        {"see [notes](notes.md)", "[see notes]"},
        {"plain [web](http://example.org)", "[plain ][web|ua]"},
        {"mail [me](mailto:a@b.c)", "[mail ][me|ua]"},
        {"go <http://example.org>", "[go ][http://example.org|ua]"},
        {"[](https://example.org/x)", "[https://example.org/x|ua]"},
        {"pic ![logo](https://example.org/l.png)", "[pic ][logo|ua]"},
        {"go <https://example.org>", "[go ][https://example.org|ua]"},
        {"odd <httpish>", "[odd ][httpish|ua]"},
        {"#### four", "[#### four]"},
        {"#nospace", "[#nospace]"},
        {"* item", "[- item]"},
        {"[no close", "[[no close]"},
    };
    for (const auto& [markdown, expected] : cases)
        EXPECT_EQ (describe (style (markdown, colours)), expected) << markdown;

    const auto heading = style ("## Two", colours);
    ASSERT_EQ (heading.text.getNumAttributes(), 1);
    EXPECT_EQ (heading.text.getText(), "Two");
    EXPECT_FLOAT_EQ (heading.text.getAttribute (0).font.getHeight(), 17.0f);
    EXPECT_TRUE (heading.text.getAttribute (0).font.isBold());

    // Link ranges count characters of the displayed text, not of the markdown: "site" takes places
    // 2 to 5, and the end is one past the last.
    const auto linked = style ("x\n[site](https://example.org)", colours);
    ASSERT_EQ (linked.links.size(), 1u);
    EXPECT_EQ (linked.links[0].start, 2); // "x" and the line break come first
    EXPECT_EQ (linked.links[0].end, 6);

    const auto autolink = style ("<httpish>", colours);
    ASSERT_EQ (autolink.links.size(), 1u);
    // The angle brackets are not part of the address.
    EXPECT_EQ (autolink.links[0].url, "httpish");
}

TEST (MarkdownText, TablesBecomeBulletLines)
{
    // Headings become bold labels for the first two columns, and the third column is left out. The
    // colons in the separator row are accepted, and an empty line closes the table before the text
    // goes on.
    EXPECT_EQ (convertTables (juce::StringArray::fromLines ("| Key | Does | More |\n|---|:--:|---|\n| F1 | Help | x |\nafter")),
               juce::StringArray ({"- **Key:** F1    **Does:** Help", "", "after"}));
    // A row with a single cell has nothing to pair up, so it is given without its heading.
    EXPECT_EQ (convertTables (juce::StringArray::fromLines ("| A | B | C |\n| - | - | - |\n| only |")),
               juce::StringArray ({"- only", ""}));
    // Without a separator row below it, a line with bars is ordinary text and passes through
    // unchanged.
    EXPECT_EQ (convertTables (juce::StringArray::fromLines ("| not a table |\ntext")),
               juce::StringArray ({"| not a table |", "text"}));
}

TEST (MarkdownView, DrawsCodeInTheAccentAndFindsLinksOnlyWhereTheyAre)
{
    ThemePalette::resetToDefaultsForTesting();
    Virodad::MarkdownDocumentDialogContent::MarkdownView view;
    view.setMarkdown ("# Title\n`code` and [site](https://example.org)\n\nplain text");
    // Asking for the height also sizes the view to it, which the image below depends on.
    const int height = view.getHeightForWidth (400);
    EXPECT_EQ (view.getWidth(), 400);
    EXPECT_GT (height, 40);
    const int layouts = view.getLayoutCount();
    view.getHeightForWidth (400);
    EXPECT_EQ (view.getLayoutCount(), layouts); // the same width reuses the layout

    juce::Image image (juce::Image::ARGB, view.getWidth(), view.getHeight(), true);
    {
        juce::Graphics g (image);
        view.paintEntireComponent (g, true);
    }
    const auto accent = ThemePalette::instance().accent.primary;
    int accentPixels = 0;
    for (int y = 0; y < image.getHeight(); ++y)
        for (int x = 0; x < image.getWidth(); ++x)
        {
            const auto c = image.getPixelAt (x, y);
            // Smoothed letter edges blend the accent into the background, so a channel may be off
            // by up to 39.
            accentPixels += std::abs (c.getRed() - accent.getRed()) < 40 && std::abs (c.getGreen() - accent.getGreen()) < 40
                            && std::abs (c.getBlue() - accent.getBlue()) < 40;
        }
    EXPECT_GT (accentPixels, 20); // the code and the link
    // This corner is outside the text and shows the bare background.
    EXPECT_EQ (image.getPixelAt (2, 2), ThemePalette::instance().dialog.inputBg);

    ASSERT_EQ (view.getLinks().size(), 1u);
    // Walk the second line for the link's place.
    bool found = false;
    // Where the link falls depends on the font, so the view is searched in steps of 2 pixels
    // instead of trusting a fixed place.
    for (float x = 14.0f; x < 300.0f && !found; x += 2.0f)
        for (float y = 14.0f; y < (float) height && !found; y += 2.0f)
            found = view.getLinkAt ({x, y}) == "https://example.org";
    EXPECT_TRUE (found);
    EXPECT_TRUE (view.getLinkAt ({16.0f, 16.0f}).isEmpty()); // on the title
}

// A click opens web and mail links, whatever their text holds: the address
// reaches the desktop's opener as one argument, so no shell ever reads it.
TEST (MarkdownView, AClickHandsTheLinkToTheOpenerAsOneArgument)
{
    // Used for its unique name; a folder is made under that name.
    juce::TemporaryFile folderName;
    const auto folder = folderName.getFile();
    ASSERT_TRUE (folder.createDirectory());
    const auto planted = folder.getChildFile ("planted");
    const struct { juce::String target; bool opens; } cases[]{
        {"http://example.org/a", true},
        {"mailto:me@example.org", true},
        {"https://example.org/`touch " + planted.getFullPathName() + "`", true},
        {"notes.md", false},
    };
    for (const auto& c : cases)
    {
        Virodad::MarkdownDocumentDialogContent::MarkdownView view;
        juce::StringArray opened;
        // Replaces the real opener, so a click is recorded and no program starts.
        view.openLink = [&opened] (const juce::String& url) { opened.add (url); };
        view.setMarkdown ("[link](" + c.target + ")");
        view.getHeightForWidth (400);
        juce::Point<float> on;
        for (float x = 14.0f; x < 120.0f && on.isOrigin(); x += 2.0f)
            if (view.getLinkAt ({x, 20.0f}).isNotEmpty())
                on = {x, 20.0f};
        // An origin point means that the walk found no link. The click is then made where the text
        // should be, so that notes.md is really clicked and still opens nothing.
        view.mouseUp (VirodadTest::mouseEventOn (view, on.isOrigin() ? juce::Point<float> (20.0f, 20.0f) : on));
        // The whole target has to arrive as one entry, with its space and backticks.
        EXPECT_EQ (opened, c.opens ? juce::StringArray (c.target) : juce::StringArray()) << c.target;
    }

    // The default opener: the address is one argument of the program it runs,
    // so a name a shell would expand arrives as written.
    const auto literal = folder.getChildFile ("x`echo y`$HOME\"");
    // touch creates a file with exactly the name it is given, so the file can appear under this
    // name only if nothing expanded the backticks or $HOME on the way.
    ASSERT_TRUE (Virodad::Platform::openWithDesktop (literal.getFullPathName(), "/usr/bin/touch"));
    // The program runs on its own, so its file may come late; this waits up to 200 * 10 ms, two
    // seconds.
    for (int i = 0; i < 200 && ! literal.existsAsFile(); ++i)
        juce::Thread::sleep (10);
    EXPECT_TRUE (literal.existsAsFile());
    folder.deleteRecursively();
}

TEST (MarkdownDocument, LaysOutItsCardAndSizesTheView)
{
    Virodad::MarkdownDocumentDialogContent dialog ("About", "Version 1", "# About\n\nText.");
    EXPECT_EQ (dialog.getWidth(), 700);
    EXPECT_EQ (dialog.getHeight(), 520);
    // Gives 652 by 400 at (24, 94): 24 pixels stay free at each side, and 520 - 94 - 400 = 26
    // below.
    EXPECT_EQ (dialog.getDocumentArea(), juce::Rectangle<int> (24, 24 + 56 + 12 + 2, 652, 520 - 48 - 56 - 12 - 4));
    // The view is as wide as the visible part of the viewport, so nothing has to be scrolled
    // sideways.
    EXPECT_EQ (dialog.getView().getWidth(), dialog.getViewport().getMaximumVisibleWidth());
}
} // namespace
