/*
 * Turns the source settings into the addresses and digests that the installation downloads with.
 * It starts from the built-in defaults and replaces a value only when the configured one passes
 * its check; a refused value leaves the default standing and adds a line for the caller to report.
 * The per-version lookups then answer from the accepted values, and the file hash yields text in
 * the same form as the stored digests.
 */
#include "ml/stems/StemRuntimeSources.h"

#include <juce_cryptography/juce_cryptography.h>

namespace Virodad
{
juce::String StemRuntimeSources::perVersionUrl (const juce::String& version) const
{
    auto base = perVersionBaseUrl;
    // A base ending in "mirror" with version "3.8" gives "mirror/pip/3.8/get-pip.py"; without the
    // added slash the two names would run together.
    if (!base.endsWithChar ('/'))
        base << "/";
    return base + "pip/" + version + "/get-pip.py";
}

juce::String StemRuntimeSources::perVersionDigest (const juce::String& version) const
{
    // The key must match exactly: stored keys were trimmed, this argument is not. An empty result
    // means that no digest is known.
    const auto it = perVersionSha256.find (version);
    return it != perVersionSha256.end() ? it->second : juce::String();
}

bool isAcceptedDownloadAddress (const juce::String& address)
{
    const auto text = address.trim();
    const auto scheme = text.upToFirstOccurrenceOf ("://", false, false).toLowerCase();
    // Empty when there is no "://", so an address without a scheme fails the empty check below.
    const auto rest = text.fromFirstOccurrenceOf ("://", false, false);
    // With no path, query or fragment the index is -1; the clamp makes that an empty string and
    // the next statement takes the whole rest. "localhost:80/x" becomes "localhost:80".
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
    // Drops the port before the exact comparison. An IPv6 host has colons of its own, so it is cut
    // after its bracket: "[::1]:8080" gives "[::1]".
    const auto host = location.startsWithChar ('[') ? location.upToFirstOccurrenceOf ("]", true, false)
                                                    : location.upToFirstOccurrenceOf (":", false, false);
    return host == "127.0.0.1" || host.equalsIgnoreCase ("localhost") || host == "[::1]";
}

namespace
{
bool isSha256Text (const juce::String& text)
{
    return text.length() == 64 && text.containsOnly ("0123456789abcdefABCDEF");
}

bool isMajorMinorVersion (const juce::String& text)
{
    // Splits at the first dot only: "3.12" passes, while "3.8.1" leaves "8.1" as the minor part
    // and fails the digit test.
    const auto major = text.upToFirstOccurrenceOf (".", false, false);
    const auto minor = text.fromFirstOccurrenceOf (".", false, false);
    return text.contains (".") && major.isNotEmpty() && minor.isNotEmpty() && major.length() <= 2 && minor.length() <= 3
           && major.containsOnly ("0123456789") && minor.containsOnly ("0123456789");
}
} // namespace

StemRuntimeSources stemRuntimeSourcesFrom (const StemSourceSettings& settings, juce::StringArray& refused)
{
    StemRuntimeSources sources;
    const auto bootstrap = settings.bootstrapUrl.trim();
    const auto digest = settings.bootstrapSha256.trim();
    // Address and digest are taken or refused as a pair. A digest alone is allowed and then
    // applies to the built-in address.
    if (bootstrap.isNotEmpty() && !isAcceptedDownloadAddress (bootstrap))
        refused.add ("bootstrapUrl \"" + bootstrap + "\" is not an https address");
    else if (digest.isNotEmpty() && !isSha256Text (digest))
        refused.add ("bootstrapSha256 is not a SHA-256 (64 hexadecimal digits)");
    else if (bootstrap.isNotEmpty() && digest.isEmpty())
        refused.add ("bootstrapUrl \"" + bootstrap + "\" has no bootstrapSha256");
    else
    {
        if (bootstrap.isNotEmpty())
            sources.bootstrapUrl = bootstrap;
        sources.bootstrapSha256 = digest.toLowerCase();
    }

    const auto base = settings.perVersionBaseUrl.trim();
    const bool baseAccepted = base.isEmpty() || isAcceptedDownloadAddress (base);
    if (!baseAccepted)
        refused.add ("perVersionBaseUrl \"" + base + "\" is not an https address");
    else if (base.isNotEmpty())
        sources.perVersionBaseUrl = base;
    // Entries are judged one by one, so a bad version or digest costs only its own entry.
    for (const auto& [version, sha] : settings.perVersionSha256)
    {
        if (!baseAccepted)
            break; // the digests belong to the refused address
        if (!isMajorMinorVersion (version.trim()))
            refused.add ("pip bootstrap version \"" + version + "\" is not major.minor");
        else if (!isSha256Text (sha.trim()))
            refused.add ("pip bootstrap " + version.trim() + " has no SHA-256 (64 hexadecimal digits)");
        else
            sources.perVersionSha256[version.trim()] = sha.trim().toLowerCase();
    }

    const auto torch = settings.torchIndexUrl.trim();
    if (torch.isNotEmpty() && !isAcceptedDownloadAddress (torch))
        refused.add ("torchIndexUrl \"" + torch + "\" is not an https address");
    else if (torch.isNotEmpty())
        sources.torchIndexUrl = torch;
    return sources;
}

juce::String sha256OfFile (const juce::File& file)
{
    juce::FileInputStream in (file);
    if (!in.openedOk())
        return {};
    // Lower case like the stored digests, so the two can be compared as plain strings.
    return juce::SHA256 (in).toHexString().toLowerCase();
}
} // namespace Virodad
