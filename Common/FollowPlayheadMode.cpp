/*
 * Converts between follow modes and their names, falling back to Page in both directions.
 */
#include "Common/FollowPlayheadMode.h"

namespace Virodad
{
juce::String followPlayheadModeName (int mode)
{
    return mode == followOff ? "Off" : mode == followContinuous ? "Continuous" : "Page";
}

int parseFollowPlayheadMode (const juce::String& text)
{
    if (text.equalsIgnoreCase ("Off"))
        return followOff;
    if (text.equalsIgnoreCase ("Continuous"))
        return followContinuous;
    return followPage;
}

bool isFollowPlayheadModeName (const juce::String& text)
{
    // The round trip exposes the fallback: "foo" parses as page, whose name differs from it, so it
    // is refused.
    return followPlayheadModeName (parseFollowPlayheadMode (text)).equalsIgnoreCase (text);
}
} // namespace Virodad
