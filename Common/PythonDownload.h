#pragma once

#include <juce_core/juce_core.h>

namespace Virodad
{
// A download the interpreter runs (pip's bootstrap script, say), as a fixed
// program that reads its address, checksum, destination and label from
// sys.argv, so no path or address ever becomes part of Python code. It
// accepts https only and a 64-digit SHA-256; the bytes land in
// "<destination>.part" and replace the destination only when they match;
// otherwise the part is deleted and the child prints "Download of <label>
// did not match its checksum." and exits with 1 (2 for a refused request).
juce::StringArray pythonCheckedDownloadCommand (const juce::File& python, const juce::String& url,
                                                const juce::String& sha256, const juce::File& destination,
                                                const juce::String& label);
} // namespace Virodad
