#pragma once

#include <juce_core/juce_core.h>

#include <memory>

// An opened ".dawproject" archive: the ZIP, the text of "project.xml" and
// "metadata.xml", and the entry look-up and extraction the import uses.
// Archives are outside bytes: entry sizes are bounded, links are never
// extracted and nothing is written outside the target folder. One import
// thread owns it.
namespace Virodad
{
class DawProjectArchive
{
public:
    static constexpr juce::int64 maxDocumentBytes = (juce::int64) 256 * 1024 * 1024;
    static constexpr juce::int64 maxMediaBytes = (juce::int64) 4 * 1024 * 1024 * 1024;

    std::unique_ptr<juce::ZipFile> zip;
    juce::String projectXml;
    juce::String metadataXml;
    juce::String error;

    bool open (const juce::File& archive);
    int findEntry (const juce::String& name) const;
    // Empty when not found, stored as a link or larger than the limit.
    juce::MemoryBlock readEntry (const juce::String& name, juce::int64 limit = maxDocumentBytes) const;
    // The extracted file's full path, empty on failure; why it failed in `reason`.
    juce::String extractEntry (const juce::String& name, const juce::File& targetFolder,
                               juce::String* reason = nullptr) const;
};

// Whether the file, with every link resolved, lies inside the folder (also resolved).
bool resolvesInside (const juce::File& file, const juce::File& folder);
} // namespace Virodad
