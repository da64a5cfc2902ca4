/*
 * Converts remembered windows to and from XML; the reader takes the list element itself, the
 * writer its parent, and both must use the same attribute names.
 */
#include "Common/WindowPositionsElement.h"

#include <cstdint>

namespace Virodad
{
namespace
{
int readInt (const juce::XmlElement& e, const char* name)
{
    const auto v = e.getStringAttribute (name).trim();
    // Without this test "12.5" would read as 12, since the parse stops at the first non-digit;
    // here it gives 0.
    if (v.isEmpty() || !v.containsOnly ("-+0123456789"))
        return 0;
    // Clamped while still 64 bits wide, so 3000000000 becomes 2147483647 instead of wrapping
    // negative.
    return (int) juce::jlimit<juce::int64> (INT32_MIN, INT32_MAX, v.getLargeIntValue());
}
} // namespace

std::vector<WindowPosition> readWindowPositions (const juce::XmlElement& windowPositions)
{
    std::vector<WindowPosition> out;
    for (auto* w : windowPositions.getChildWithTagNameIterator ("Window"))
    {
        WindowPosition p{w->getStringAttribute ("key"), readInt (*w, "x"), readInt (*w, "y"), readInt (*w, "w"),
                         readInt (*w, "h"), w->getBoolAttribute ("parented", false)};
        // An unreadable w or h has become 0 and drops the entry; dropped entries don't count
        // towards the cap.
        if (p.key.isNotEmpty() && p.w > 0 && p.h > 0 && (int) out.size() < maxWindowPositions)
            out.push_back (p);
    }
    return out;
}

void writeWindowPositions (juce::XmlElement& root, const std::vector<WindowPosition>& positions)
{
    auto* list = root.createNewChildElement ("WindowPositions");
    for (const auto& p : positions)
    {
        auto* c = list->createNewChildElement ("Window");
        c->setAttribute ("key", p.key);
        c->setAttribute ("x", p.x);
        c->setAttribute ("y", p.y);
        c->setAttribute ("w", p.w);
        c->setAttribute ("h", p.h);
        c->setAttribute ("parented", p.parented ? "1" : "0");
    }
}
} // namespace Virodad
