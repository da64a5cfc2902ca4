/*
 * Checks the attribute's characters before parsing, so malformed text never reaches the number
 * parser.
 */
#include "Common/StrictIntAttribute.h"

namespace Virodad
{
int readStrictIntAttribute (const juce::XmlElement& element, const char* name, int fallback)
{
    const auto text = element.getStringAttribute (name).trim();
    if (text.isEmpty() || !text.containsOnly ("-0123456789") || text.lastIndexOfChar ('-') > 0 || text == "-")
        return fallback;
    // Clamps instead of wrapping: "3000000000" gives 2147483647.
    return (int) juce::jlimit<juce::int64> (INT32_MIN, INT32_MAX, text.getLargeIntValue());
}
} // namespace Virodad
