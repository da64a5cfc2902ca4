/*
 * Builds favourites keys from a device's kind, name and id, and maps type words to kinds.
 */
#include "Common/DeviceStarKey.h"

namespace Virodad
{
juce::String deviceStarKey (const juce::String& kind, const juce::String& name, const juce::String& id)
{
    // An effect "Reverb" without an id gives "star:effect-name:Reverb"; the "-name" keeps it apart
    // from keys built on ids.
    if (id.isEmpty())
        return "star:" + kind + "-name:" + name;
    if (id.startsWith ("internal-"))
        return "star:" + kind + ":" + id;
    return "star:" + kind + ":" + id + ":" + name;
}

juce::String deviceStarKind (const juce::String& typeWord)
{
    if (typeWord == "Instrument")
        return "instrument";
    if (typeWord == "Effect")
        return "effect";
    if (typeWord == "MidiEffect")
        return "midi-effect";
    return {};
}
} // namespace Virodad
