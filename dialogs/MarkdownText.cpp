/*
 * Turns Markdown into one attributed string plus a list of character ranges that open a URL.
 * style() first sends the lines through convertTables, then chooses a font and a leading mark for
 * each line and lets a Builder scan it for inline marks. The Builder counts the characters it has
 * appended, so a link's range refers to the shown text and not to the Markdown source. That
 * Builder is local to the call, so calls share no state.
 */
#include "dialogs/MarkdownText.h"

namespace Virodad::MarkdownText
{
namespace
{
// Expects trimmed text. A lone "|" passes, because one character is both the first and the last.
bool isTableRow (const juce::String& t)
{
    return t.length() >= 1 && t.startsWithChar ('|') && t.endsWithChar ('|');
}

// "|:--|--:|" passes; "| |" does not, as it holds no dash.
bool isSeparatorRow (const juce::String& t)
{
    return isTableRow (t) && t.containsChar ('-') && t.containsOnly ("-:| \t");
}

// Drops the outer bars and splits at the inner ones, so "| a | b |" gives "a" and "b". "| |" gives
// one empty cell, while "|" and "||" give none; convertTables skips such a row.
juce::StringArray cellsOf (const juce::String& t)
{
    auto inner = t.substring (1);
    if (inner.endsWithChar ('|'))
        inner = inner.dropLastCharacters (1);
    juce::StringArray cells;
    if (inner.isEmpty())
        return cells;
    int start = 0;
    // Runs one step past the last character, because the last cell has no bar after it to close
    // it.
    for (int i = 0; i <= inner.length(); ++i)
        if (i == inner.length() || inner[i] == '|')
        {
            cells.add (inner.substring (start, i).trim());
            start = i + 1;
        }
    return cells;
}

struct Builder
{
    Styled out;
    // Equals the number of characters in out.text. Text must go in through append, or the link
    // ranges recorded after it would shift.
    int position = 0;
    const Colours& colours;

    void append (const juce::String& piece, const juce::Font& font, juce::Colour colour)
    {
        if (piece.isEmpty())
            return;
        out.text.append (piece, font, colour);
        position += piece.length();
    }

    void appendLink (const juce::String& shown, const juce::String& url, const juce::Font& regular)
    {
        if (shown.isEmpty())
            return;
        // A target that may not open leaves its label as ordinary text, so nothing is styled as a
        // link here without a range behind it.
        if (!isOpenableLink (url))
        {
            append (shown, regular, colours.text);
            return;
        }
        const int start = position;
        append (shown, regular.withStyle (juce::Font::underlined), colours.accent);
        out.links.push_back ({start, position, url});
    }

    // The first complete "[label](target)" at or after from: its "[" (or the
    // "!" before it) and the positions of "]" and ")"; -1 when there is none.
    static int findLink (const juce::String& text, int from, int& close, int& end)
    {
        for (int open = text.indexOfChar (from, '['); open >= 0; open = text.indexOfChar (open + 1, '['))
        {
            const int c = text.indexOfChar (open + 1, ']');
            // Without a "]" after this "[" there can be none after a later one either, so the
            // search ends.
            if (c < 0)
                return -1;
            if (c + 1 < text.length() && text[c + 1] == '(')
                if (const int e = text.indexOfChar (c + 2, ')'); e >= 0)
                {
                    close = c;
                    end = e;
                    // The "!" counts only when it lies at or after from; an earlier one has
                    // already been appended. In "a [b] [c](d)" the first bracket fails for want of
                    // "(", and the result is 6, with close 8 and end 11.
                    return open > from && text[open - 1] == '!' ? open - 1 : open;
                }
        }
        return -1;
    }

    // Takes the nearest mark, appends the text before it as plain, handles the mark and goes on
    // behind it. In "see **x** now" first is 4 and closing is 7, so "x" is bold and pos becomes 9.
    // Marks inside bold, code or a label are not read again. A mark without its closing partner
    // makes the rest of the line plain.
    void appendInline (const juce::String& text, const juce::Font& regular, const juce::Font& bold)
    {
        int pos = 0;
        while (pos < text.length())
        {
            const int boldAt = text.indexOf (pos, "**");
            const int codeAt = text.indexOfChar (pos, '`');
            const int autoAt = text.indexOf (pos, "<http");
            int linkClose = -1, linkEnd = -1;
            const int linkAt = findLink (text, pos, linkClose, linkEnd);
            int first = -1;
            // A position of -1 means not found. The four kinds begin with different characters, so
            // two found positions can't be equal and the comparisons below pick one branch.
            for (int at : {boldAt, codeAt, autoAt, linkAt})
                if (at >= 0 && (first < 0 || at < first))
                    first = at;
            if (first < 0)
            {
                append (text.substring (pos), regular, colours.text);
                return;
            }
            append (text.substring (pos, first), regular, colours.text);
            if (first == boldAt)
            {
                const int closing = text.indexOf (first + 2, "**");
                if (closing < 0)
                {
                    append (text.substring (first), regular, colours.text);
                    return;
                }
                append (text.substring (first + 2, closing), bold, colours.text);
                pos = closing + 2;
            }
            else if (first == codeAt)
            {
                const int closing = text.indexOfChar (first + 1, '`');
                if (closing < 0)
                {
                    append (text.substring (first), regular, colours.text);
                    return;
                }
                append (text.substring (first + 1, closing),
                        juce::Font ("Monospace", regular.getHeight(), juce::Font::plain), colours.accent);
                pos = closing + 1;
            }
            else if (first == autoAt)
            {
                const int closing = text.indexOfChar (first, '>');
                if (closing < 0)
                {
                    append (text.substring (first), regular, colours.text);
                    return;
                }
                // An autolink is always shown as one; only an openable target opens on a click.
                const auto url = text.substring (first + 1, closing);
                const int start = position;
                append (url, regular.withStyle (juce::Font::underlined), colours.accent);
                if (position > start)
                    out.links.push_back ({start, position, url});
                pos = closing + 1;
            }
            else
            {
                // An image is shown as a link: its "!" is skipped, so the label starts after the
                // "[".
                const int open = text[first] == '!' ? first + 1 : first;
                const auto label = text.substring (open + 1, linkClose);
                const auto target = text.substring (linkClose + 2, linkEnd).trim();
                // An empty label falls back to the target, which would otherwise leave nothing to
                // click.
                appendLink (label.isNotEmpty() ? label : target, target, regular);
                pos = linkEnd + 1;
            }
        }
    }
};
} // namespace

bool isOpenableLink (const juce::String& url)
{
    return url.startsWithIgnoreCase ("http://") || url.startsWithIgnoreCase ("https://")
        || url.startsWithIgnoreCase ("mailto:");
}

// A table starts only where a row is followed by a separator row; any other line with bars passes
// through. The rows "|Key|Action|", "|---|---|" and "|F1|Help|" become "- **Key:** F1
// **Action:** Help" and a blank line. The bold marks are Markdown again, which style() reads
// afterwards.
juce::StringArray convertTables (const juce::StringArray& lines)
{
    juce::StringArray out;
    for (int i = 0; i < lines.size(); ++i)
    {
        const auto t = lines[i].trim();
        if (!(isTableRow (t) && i + 1 < lines.size() && isSeparatorRow (lines[i + 1].trim())))
        {
            out.add (lines[i]);
            continue;
        }
        const auto header = cellsOf (t);
        int r = i + 2;
        for (; r < lines.size(); ++r)
        {
            const auto row = lines[r].trim();
            if (!isTableRow (row) || isSeparatorRow (row))
                break;
            const auto cells = cellsOf (row);
            if (cells.isEmpty())
                continue;
            if (header.size() >= 2 && cells.size() >= 2)
                out.add ("- **" + header[0] + ":** " + cells[0] + "    **" + header[1] + ":** " + cells[1]);
            else if (header.size() == 1 && cells.size() == 1)
                out.add ("- **" + header[0] + ":** " + cells[0]);
            else
                out.add ("- " + cells.joinIntoString (" | "));
        }
        // Sets the table apart from what follows, without doubling a blank line that is already
        // there.
        if (out.isEmpty() || out[out.size() - 1].isNotEmpty())
            out.add ({});
        // r is the first line the table did not take; the loop's own increment lands on it.
        i = r - 1;
    }
    return out;
}

Styled style (const juce::String& markdown, const Colours& colours)
{
    Builder b{{}, 0, colours};
    b.out.text.setJustification (juce::Justification::topLeft);
    b.out.text.setWordWrap (juce::AttributedString::byWord);
    const juce::Font body (13.0f);
    auto lines = convertTables (juce::StringArray::fromLines (markdown));
    if (lines.isEmpty())
        lines.add ({});
    for (int i = 0; i < lines.size(); ++i)
    {
        const auto t = lines[i].trim();
        auto font = body;
        auto text = t;
        // Four or more hashes stay body text, hashes included. So does "#word", since each prefix
        // needs its space.
        if (t.startsWithChar ('#') && !t.startsWith ("####"))
        {
            const std::pair<const char*, float> prefixes[]{{"# ", 20.0f}, {"## ", 17.0f}, {"### ", 15.0f}};
            for (const auto& [prefix, height] : prefixes)
                if (t.startsWith (prefix))
                {
                    font = juce::Font (height, juce::Font::bold);
                    text = t.substring ((int) strlen (prefix));
                    break;
                }
        }
        else if (t.startsWith ("- ") || t.startsWith ("* "))
            text = "- " + t.substring (2);
        b.appendInline (text, font, font.boldened());
        // The break goes through append so that it counts in position, and the last line gets
        // none.
        if (i + 1 < lines.size())
            b.append ("\n", body, colours.text);
    }
    // b.out is a member, not a whole local, so without the move it would be copied.
    return std::move (b.out);
}
} // namespace Virodad::MarkdownText
