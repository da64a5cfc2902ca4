#include "Common/XmlTextGuard.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>

namespace
{
struct GuardCase
{
    const char* name;
    std::string text;
    bool canFinish;
};

std::string repeated (const char* piece, int times)
{
    std::string text;
    for (int i = 0; i < times; ++i)
        text += piece;
    return text;
}

// The parser loops for ever on text right after a processing instruction
// inside an element, however the comments and instructions between them are
// dressed, and it expands a DOCTYPE's entities wherever the DOCTYPE stands.
TEST (XmlTextGuard, RefusesEveryShapeTheParserCannotFinishAndPassesTheRest)
{
    const GuardCase cases[] = {
        {"plain document", "<a b=\"1\"><c/>text</a>", true},
        {"declaration and comments", "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<!-- x -->\n<a/>", true},
        {"instruction before a tag", "<a><?p x?>  <!-- c --> <b/></a>", true},
        {"instruction at the very end", "<a/><?p?>", true},
        {"unclosed instruction", "<a><?p never closed", true},
        {"text after an instruction", "<a><?p?>t</a>", false},
        {"text after instruction, comments and blanks", "<a> <!-- c --> <?p?> <!-- d --><?q?> t</a>", false},
        {"instruction hidden from context by an attribute", "<a x=\"<!--\"><?p?>t<b y=\"-->\"/></a>", false},
        {"instruction after CDATA that holds a comment opener", "<a><![CDATA[<!--]]><?p?>t--></a>", false},
        {"instruction inside another one", "<a><?p <?q?>t</a>", false},
        {"DOCTYPE with entities", "<!DOCTYPE s [<!ENTITY a \"&b;&b;\"><!ENTITY b \"&a;&a;\">]><s x=\"&a;\"/>", false},
        {"DOCTYPE inside a comment", "<a><!-- <!DOCTYPE s [<!ENTITY e \"x\">]> -->&e;</a>", false},
        {"long chain of instructions then a tag", "<a>" + repeated ("<?p?> ", 100000) + "<b/></a>", true},
        {"long chain of instructions then text", "<a>" + repeated ("<?p?><!---->", 100000) + "t</a>", false},
        {"many unclosed openers", "<a>" + repeated ("<?", 200000), true},
        {"whole character references", "<a b=\"&#65;&#x42;\">&#x1F600;&#9;&#X43;&amp;&lt;</a>", true},
        {"unfinished hexadecimal reference at the end", "<X>&#X", false},
        {"unfinished hexadecimal reference with digits", "<X>&#x4", false},
        {"bare reference opener at the end", "<a>&#", false},
        {"reference without digits", "<a>&#x;</a>", false},
        {"decimal reference without digits", "<a>&#;</a>", false},
        {"reference with a stray letter", "<a>&#12a;</a>", false},
        {"hexadecimal reference with a stray letter", "<a>&#x4g;</a>", false},
        {"reference in an attribute, unfinished", "<a b=\"&#x\"/>", false},
        {"reference to the zero character", "<a>&#0;</a>", false},
        {"control character as the writer escapes it", "<a b=\"x&#x19;y\"/>", true},
        {"an unknown named entity", "<a>&foo;&x.y-z;</a>", true},
        {"a bare ampersand", "<a>fish & chips</a>", false},
        {"an ampersand at the very end", "<a>x&", false},
        {"an entity name holding markup and a reference", "<a>&<.b>c&#x41;</a>", false},
        {"an entity name cut by a blank", "<a>&am p;</a>", false},
        {"reference to a surrogate", "<a>&#xD800;</a>", false},
        {"reference beyond the last character", "<a>&#x110000;</a>", false},
        {"reference with too many digits", "<a>&#0000000000065;</a>", false},
        {"unfinished reference inside a comment", "<a><!-- &#x --></a>", false},
    };
    for (const auto& c : cases)
    {
        const auto text = juce::String (c.text);
        EXPECT_EQ (Virodad::xmlParserCanFinish (text), c.canFinish) << c.name;
        // What the guard lets through, the parser finishes.
        if (c.canFinish && c.text.size() < 1000)
        {
            juce::XmlDocument document (text);
            document.getDocumentElement();
        }
    }
}
// Whatever JUCE's writer makes of any text, the guard lets through: the
// settings the program saves must read back.
TEST (XmlTextGuard, PassesWhatTheWriterWrites)
{
    juce::String every;
    for (juce::juce_wchar c = 1; c < 0x250; ++c)
        every += juce::String::charToString (c);
    every += juce::String::charToString ((juce::juce_wchar) 0x1F600);
    juce::XmlElement element ("S");
    element.setAttribute ("v", every);
    element.addTextElement (every);
    EXPECT_TRUE (Virodad::xmlParserCanFinish (element.toString()));
}
} // namespace

namespace
{
// The deepest element of the tree the parser builds (the root is level 1).
int treeDepth (const juce::XmlElement& e)
{
    int deepest = 0;
    for (auto* child : e.getChildIterator())
        if (!child->isTextElement())
            deepest = std::max (deepest, treeDepth (*child));
    return deepest + 1;
}

std::string nested (int levels, const char* open = "<a>", const char* close = "</a>")
{
    return repeated (open, levels) + repeated (close, levels);
}

struct NestingCase
{
    const char* name;
    std::string text;
    int depth; // as the parser nests it
};

// The parser reads each level one call deeper: nesting is judged as the
// parser reads the text, so what it would nest is counted wherever the text
// hides it, and what it skips is not.
TEST (XmlTextGuard, NestingIsJudgedAsTheParserNests)
{
    const NestingCase cases[] = {
        {"plain", "<?xml version=\"1.0\"?>\n" + nested (40), 40},
        {"siblings do not nest", "<r>" + repeated ("<a x=\"1\"/><b></b>", 3000) + "</r>", 2},
        {"in a comment", "<r><!--" + repeated ("<a>", 3000) + "--></r>", 1},
        {"in an attribute", "<r x=\"" + repeated ("<a>", 3000) + "\" y='</r>'/>", 1},
        {"in CDATA", "<r><![CDATA[" + repeated ("<a>", 3000) + "]]></r>", 1},
        {"escaped", "<r>" + repeated ("&lt;a&gt;", 3000) + "</r>", 1},
        {"closing names are not matched", "<r>" + repeated ("<a>", 30) + repeated ("</zz>", 30) + "<b/></r>", 31},
        {"comments between tags", repeated ("<a><!-- x -->", 30) + repeated ("</a>", 30), 30},
        {"blanks inside tags", repeated ("<a  x = '1' >", 30) + repeated ("</a >", 30), 30},
    };
    for (const auto& c : cases)
    {
        const auto text = juce::String (c.text);
        EXPECT_TRUE (Virodad::xmlNestsNoDeeperThan (text, c.depth)) << c.name;
        EXPECT_FALSE (Virodad::xmlNestsNoDeeperThan (text, c.depth - 1)) << c.name;
        juce::XmlDocument document (text);
        const auto root = document.getDocumentElement();
        ASSERT_NE (root, nullptr) << c.name << ": " << document.getLastParseError();
        EXPECT_EQ (treeDepth (*root), c.depth) << c.name;
    }
}

// Thirty thousand levels in a file of a few kilobytes overflowed the reading
// thread's stack; the parser goes on nesting after a fault in a tag and reads
// an unknown entity's name as elements, so those are counted too.
TEST (XmlTextGuard, DeepNestingIsRefusedBeforeTheParserSeesIt)
{
    const auto limit = Virodad::maxOutsideXmlDepth;
    const GuardCase cases[] = {
        {"at the limit", nested (limit), true},
        {"one past the limit", nested (limit + 1), false},
        {"thirty thousand levels", repeated ("<a>", 30000), false},
        {"unclosed tags after a fault in a tag", "<r><b =\">" + repeated ("<a>", 30000), false},
        {"elements in an unknown entity's name", "<r>&" + repeated ("<a>", 30000) + ";</r>", false},
        {"levels closed as they open", repeated ("<a></a>", 30000), true},
        {"closers without their end", repeated ("<a>", limit) + repeated ("</a", 30000), true},
        {"a DOCTYPE", "<!DOCTYPE r><r/>", false},
        {"empty", "", true},
    };
    for (const auto& c : cases)
        EXPECT_EQ (Virodad::xmlNestsNoDeeperThan (juce::String (c.text)), c.canFinish) << c.name;
}
} // namespace
