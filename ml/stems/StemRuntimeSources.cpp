#include "ml/stems/StemRuntimeSources.h"

#include <juce_cryptography/juce_cryptography.h>

namespace Virodad
{
juce::String StemRuntimeSources::perVersionUrl (const juce::String& version) const
{
    auto base = perVersionBaseUrl;
    if (!base.endsWithChar ('/'))
        base << "/";
    return base + "pip/" + version + "/get-pip.py";
}

juce::String StemRuntimeSources::perVersionDigest (const juce::String& version) const
{
    const auto it = perVersionSha256.find (version);
    return it != perVersionSha256.end() ? it->second : juce::String();
}

bool isAcceptedDownloadAddress (const juce::String& address)
{
    const auto text = address.trim();
    const auto scheme = text.upToFirstOccurrenceOf ("://", false, false).toLowerCase();
    const auto rest = text.fromFirstOccurrenceOf ("://", false, false);
    auto location = rest.substring (0, juce::jmax (0, rest.indexOfAnyOf ("/?#")));
    if (rest.indexOfAnyOf ("/?#") < 0)
        location = rest;
    // No user part: "http://localhost:80@elsewhere/" goes elsewhere.
    if (location.isEmpty() || location.containsAnyOf ("@ \\\t"))
        return false;
    if (scheme == "https")
        return true;
    if (scheme != "http")
        return false;
    const auto host = location.startsWithChar ('[') ? location.upToFirstOccurrenceOf ("]", true, false)
                                                    : location.upToFirstOccurrenceOf (":", false, false);
    return host == "127.0.0.1" || host.equalsIgnoreCase ("localhost") || host == "[::1]";
}

juce::String sha256OfFile (const juce::File& file)
{
    juce::FileInputStream in (file);
    if (!in.openedOk())
        return {};
    return juce::SHA256 (in).toHexString().toLowerCase();
}
} // namespace Virodad
