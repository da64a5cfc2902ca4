#include "Common/XmlDoctype.h"
#include "Common/XmlTextGuard.h"

#include <gtest/gtest.h>

namespace
{
using Virodad::XmlDoctype;

// Where JUCE's parser reads a DOCTYPE, and what a plain one leaves behind:
// the same text with the DOCTYPE's characters as spaces, which the guards let
// through and the parser reads as before.
TEST (XmlDoctype, OnlyAPlainDoctypeIsTakenOutAndTheRestSaysWhatItDeclares)
{
    const struct
    {
        const char* name;
        const char* text;
        XmlDoctype kind;
    } cases[] = {
        {"no DOCTYPE", "<?xml version=\"1.0\"?><r/>", XmlDoctype::none},
        {"a name only", "<?xml version=\"1.0\"?>\n<!DOCTYPE r>\n<r/>", XmlDoctype::plain},
        {"after a comment and an instruction", "<!-- a --> <?p x?>\r\n<!DOCTYPE r ><r/>", XmlDoctype::plain},
        {"element declarations", "<!DOCTYPE r [<!ELEMENT r ANY><!ATTLIST r a CDATA #IMPLIED>]><r a=\"1\"/>", XmlDoctype::plain},
        {"an entity", "<!DOCTYPE r [<!ENTITY e \"x\">]><r>&e;</r>", XmlDoctype::entities},
        {"an entity in lower case", "<!DOCTYPE r [<!entity e \"x\">]><r/>", XmlDoctype::entities},
        {"a parameter entity reference", "<!DOCTYPE r [%p;]><r/>", XmlDoctype::entities},
        {"SYSTEM", "<!DOCTYPE r SYSTEM \"r.dtd\"><r/>", XmlDoctype::outsideDtd},
        {"public", "<!DOCTYPE r public \"-//a//b\" \"r.dtd\"><r/>", XmlDoctype::outsideDtd},
        {"SYSTEM quoted in the subset only", "<!DOCTYPE r [<!ELEMENT r ANY>]><r a=\"SYSTEM\"/>", XmlDoctype::plain},
        {"unfinished", "<!DOCTYPE r [<!ELEMENT r ANY>", XmlDoctype::unfinished},
        // The parser reads no DOCTYPE inside the document: the guards refuse it there.
        {"inside the root", "<r><!DOCTYPE r></r>", XmlDoctype::none},
        {"behind an unclosed comment", "<!-- <!DOCTYPE r>", XmlDoctype::none},
    };
    for (const auto& c : cases)
    {
        juce::String text (juce::CharPointer_UTF8 (c.text));
        const auto before = text;
        EXPECT_EQ (Virodad::takeOutPlainDoctype (text), c.kind) << c.name;
        if (c.kind != XmlDoctype::plain)
        {
            EXPECT_EQ (text, before) << c.name;
            continue;
        }
        EXPECT_EQ (text.length(), before.length()) << c.name;
        EXPECT_FALSE (text.contains ("<!DOCTYPE")) << c.name;
        EXPECT_TRUE (Virodad::xmlParserCanFinish (text) && Virodad::xmlNestsNoDeeperThan (text)) << c.name;
        const auto parsed = juce::parseXML (text);
        ASSERT_NE (parsed, nullptr) << c.name;
        EXPECT_EQ (parsed->getTagName(), "r") << c.name;
    }
}
} // namespace
