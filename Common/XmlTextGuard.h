#pragma once

// Checks text from outside before JUCE's XML parser (7.0.5) sees it. Two shapes
// keep that parser busy without end: a processing instruction followed by text
// inside an element (the parser skips the instruction as white space, finds no
// tag, steps back to before it and starts over), and a DOCTYPE whose entities
// expand into themselves or into each other many times over. Both are found
// wherever they stand, since the parser finds them inside attributes, comments
// and CDATA too. A reference that is unfinished or malformed (a character
// reference without its digits or ';', naming no character, or an '&' not
// followed by a name and ';') makes the parser read past the text's end or
// build text that is not text, so every one must be whole. Any thread; linear in the
// text's length.

#include <juce_core/juce_core.h>

namespace Virodad
{
// False for text the parser could not finish safely; a document without a
// DOCTYPE, without text right after a processing instruction and with whole
// references always passes, whatever the comments and instructions
// between the two.
bool xmlParserCanFinish (const juce::String& text);
} // namespace Virodad

// ---- Element nesting
namespace Virodad
{
// JUCE's parser reads each nested element one call deeper, so a small file
// nesting tens of thousands of elements overflows the reading thread's stack.
// Outside XML nests no deeper than this.
constexpr int maxOutsideXmlDepth = 1000;

// False when the parser would read elements nested deeper than `maxDepth`
// levels (the root is level 1).
// It follows the parser's own reading of the text (comments, CDATA, quoted
// attributes, an unknown entity's name read as elements), so nothing the
// parser would nest is missed; a DOCTYPE, whose entities it cannot follow,
// is refused. Any thread; linear in the text's length.
bool xmlNestsNoDeeperThan (const juce::String& text, int maxDepth = maxOutsideXmlDepth);
} // namespace Virodad
