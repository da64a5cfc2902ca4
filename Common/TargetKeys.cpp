/*
 * Builds and recognises the text keys by which automation lanes and router targets are stored. The
 * builders and the check have to agree on the prefixes.
 */
#include "Common/TargetKeys.h"

namespace Virodad
{
bool isMidiControllerAutomationTarget (const juce::String& id)
{
    if (id == "instrument:midi:modwheel")
        return true;
    const juce::String prefix ("instrument:midi:cc:");
    if (!id.startsWith (prefix))
        return false;
    const auto rest = id.substring (prefix.length());
    if (rest.isEmpty() || !rest.containsOnly ("0123456789"))
        return false;
    // Leading zeros still read as the number; the length check keeps the parse from overflowing.
    const auto digits = rest.trimCharactersAtStart ("0");
    // "007" becomes "7" and passes; "000" becomes empty, which reads as 0 and passes; "1000" fails
    // on length and "128" on value.
    return digits.length() <= 3 && digits.getIntValue() < 128;
}

juce::String midiControllerAutomationTarget (int controller)
{
    // Controller 1 never gets a "cc:" id from here, though the check above accepts
    // "instrument:midi:cc:1".
    if (controller == 1)
        return "instrument:midi:modwheel";
    return "instrument:midi:cc:" + juce::String (juce::jlimit (0, 127, controller));
}

juce::String routerTargetKey (int kind, const juce::String& targetId)
{
    // Every kind other than 1 counts as a track.
    return (kind == 1 ? "device:" : "track:") + targetId;
}

juce::Identifier routerTargetKeyProperty (int itemId)
{
    return juce::Identifier ("targetKey_" + juce::String (itemId));
}
} // namespace Virodad
