/*
 * Checks that bytes from outside become well-formed text. A table of byte strings goes through
 * wellFormedText and is compared byte for byte, then the result is checked again as strict UTF-8
 * and cut at each index. A second test writes files to disk and reads them back through
 * readTextFile.
 */
#include "Common/OutsideText.h"
#include "Common/StrictUtf8.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

namespace
{
using Virodad::wellFormedText;

// U+FFFD as its three UTF-8 bytes, so expected values can be joined together as raw bytes.
const std::string bad = "\xef\xbf\xbd";

struct TextCase
{
    const char* name;
    // A std::string and not a char pointer, because the input may hold a zero byte and its length
    // has to survive.
    std::string bytes;
    std::string expected;
};

// Each malformed byte is one replacement character; what is well formed
// stays, and the result's tail can be taken anywhere.
TEST (OutsideText, MalformedBytesBecomeReplacementCharactersAndTheRestStays)
{
    // Some literals are split, as in "\x80" "b", because a hex escape takes in all hex digits
    // after it: "\x80b" would be one escape. The last case passes its length of 4, so the bytes
    // from the zero on really reach the function.
    const TextCase cases[] = {
        {"well formed", "Gr\xc3\xbc\xc3\x9f" "e \xe2\x99\xab \xf0\x9f\x8e\xb9", "Gr\xc3\xbc\xc3\x9f" "e \xe2\x99\xab \xf0\x9f\x8e\xb9"},
        {"overlong zero", "a\xc0\x80" "b", "a" + bad + bad + "b"},
        {"overlong letter", "\xe0\x81\x81x", bad + bad + bad + "x"},
        {"stray continuation", "\x80q", bad + "q"},
        {"cut-off sequence at the end", "ok\xe2\x99", "ok" + bad + bad},
        {"surrogate", "\xed\xa0\x80!", bad + bad + bad + "!"},
        {"beyond U+10FFFF", "\xf4\x90\x80\x80", bad + bad + bad + bad},
        {"five-byte lead", "\xf8\x88\x80\x80\x80z", bad + bad + bad + bad + bad + "z"},
        {"ends at a zero byte", std::string ("ab\0\xc0", 4), "ab"},
    };
    for (const auto& c : cases)
    {
        const auto text = wellFormedText (c.bytes.data(), c.bytes.size());
        EXPECT_EQ (std::string (text.toRawUTF8()), c.expected) << c.name;
        const auto* raw = text.toRawUTF8();
        EXPECT_TRUE (Virodad::isStrictUtf8 (raw, std::strlen (raw)) || text.isEmpty()) << c.name;
        for (int i = 0; i <= text.length(); ++i)
            EXPECT_EQ (text.substring (i), text.substring (i, text.length())) << c.name << " at " << i;
        // A juce::String made from the raw bytes comes out the same.
        EXPECT_EQ (wellFormedText (juce::String::fromUTF8 (c.bytes.data(), (int) c.bytes.size())), text) << c.name;
    }
}

TEST (OutsideText, ATextFileIsReadWithItsByteOrderMarkAndMadeWellFormed)
{
    juce::TemporaryFile file;
    const char utf16[] = {'\xff', '\xfe', 'h', 0, 'i', 0};
    ASSERT_TRUE (file.getFile().replaceWithData (utf16, sizeof (utf16)));
    EXPECT_EQ (Virodad::readTextFile (file.getFile()), "hi");
    const char broken[] = "#name=\xc0\x80x";
    // One byte less than the array, so the literal's closing zero does not get into the file.
    ASSERT_TRUE (file.getFile().replaceWithData (broken, sizeof (broken) - 1));
    EXPECT_EQ (std::string (Virodad::readTextFile (file.getFile()).toRawUTF8()), "#name=" + bad + bad + "x");
}
} // namespace
