#pragma once

// Where the stem runtime's installation downloads from: the pip bootstrap
// scripts with the SHA-256 each must match, and the index of CPU-only PyTorch
// wheels. Settings with built-in defaults; a download whose digest is not
// known is refused, not run.

#include <juce_core/juce_core.h>

#include <map>

namespace Virodad
{
struct StemRuntimeSources
{
    juce::String bootstrapUrl = "https://bootstrap.pypa.io/get-pip.py";
    juce::String bootstrapSha256; // lower-case hex; empty: not known, refused
    // The per-version scripts: this, "pip/", major.minor, "/get-pip.py".
    juce::String perVersionBaseUrl = "https://bootstrap.pypa.io/";
    std::map<juce::String, juce::String> perVersionSha256; // "3.8" -> hex
    juce::String torchIndexUrl = "https://download.pytorch.org/whl/cpu";
    // Where the private bootstrap folder is made; empty: the system's temporary folder.
    juce::File bootstrapParent;
    // Where pip installs; empty: the user packages folder.
    juce::File packagesFolder;

    juce::String perVersionUrl (const juce::String& version) const;
    juce::String perVersionDigest (const juce::String& version) const;
};

// The sources as the settings file gives them, before they are checked.
struct StemSourceSettings
{
    juce::String bootstrapUrl, bootstrapSha256, perVersionBaseUrl, torchIndexUrl;
    std::map<juce::String, juce::String> perVersionSha256; // "3.8" -> hex
};

// The built-in sources with what the settings may change: an address must be
// accepted below, a digest must be 64 hexadecimal digits and a version
// "major.minor"; an address without a valid digest is dropped with it (its
// download would run unchecked). Each refused value adds a line to refused.
StemRuntimeSources stemRuntimeSourcesFrom (const StemSourceSettings& settings, juce::StringArray& refused);

// Only https reaches the network; plain http is taken for the loopback
// interface alone (a local mirror).
bool isAcceptedDownloadAddress (const juce::String& address);

// Lower-case hex SHA-256 of a file; empty when it cannot be read.
juce::String sha256OfFile (const juce::File& file);
} // namespace Virodad
