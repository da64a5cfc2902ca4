#pragma once

#include <juce_graphics/juce_graphics.h>

#include <vector>

// The small Markdown subset of the help documents and news cards, turned into
// one attributed text: headings "# " to "### ", bullets, bold, code, links
// and autolinks, and tables shown as bullet lines. Pure; any thread.
namespace Virodad::MarkdownText
{
struct Link
{
    int start = 0, end = 0; // characters of the laid-out text, end exclusive
    juce::String url;
};

struct Styled
{
    juce::AttributedString text;
    std::vector<Link> links;
};

struct Colours
{
    juce::Colour text{0xffd2d2d2};
    juce::Colour accent{0xff00d4ff};
};

// Tables become bullet lines; every other line is kept as it is.
juce::StringArray convertTables (const juce::StringArray& lines);
// Only these open: the program hands nothing else from a document to the system.
bool isOpenableLink (const juce::String& url);
Styled style (const juce::String& markdown, const Colours& colours);
} // namespace Virodad::MarkdownText
