/*
 * Matches a path against fixed words, then against its parts between slashes; text that fits no
 * form gives Kind::none.
 */
#include "mixer/panel/MixerUiPath.h"

namespace Virodad::Mixer
{
UiPathTarget parseMixerUiPath (const juce::String& path)
{
    using K = UiPathTarget::Kind;
    if (path.isEmpty())
        return {K::panel};
    if (path == "tracks")
        return {K::tracks};
    if (path == "lufs" || path == "loudness")
        return {K::loudness};
    const auto parts = juce::StringArray::fromTokens (path, "/", {});
    if (parts.size() == 1 && parts[0] == "master")
        return {K::master};
    if (parts.size() == 2 && parts[0] == "master" && parts[1].isNotEmpty())
        return {K::masterElement, -1, parts[1]};
    // Parts after the element are ignored for a track, while a master path must have exactly two.
    if (parts.size() >= 3 && parts[0] == "track" && parts[2].isNotEmpty())
    {
        const auto& number = parts[1];
        // Three digits at most rule out signs and overflow; "007" gives track 7.
        if (number.isEmpty() || number.length() > 3 || !number.containsOnly ("0123456789"))
            return {};
        const int index = number.getIntValue();
        if (index > 127)
            return {};
        return {K::trackElement, index, parts[2]};
    }
    return {};
}
} // namespace Virodad::Mixer
