#pragma once

// One loaded CLAP module, shared by every user of the same path: the caller of
// open for its work and every plug-in instance made from it for its whole life.

#include "plugins/clap/ClapAbi.h"

#include <juce_core/juce_core.h>

#include <memory>

namespace Virodad::Clap
{
class EntryLibrary
{
public:
    // Null on failure, with error replaced by the reason; error is left alone on success.
    static std::shared_ptr<EntryLibrary> open (const juce::File& path, juce::String& error);

    ~EntryLibrary();

    uint32_t getPluginCount() const;
    const clap_plugin_descriptor_t* getDescriptor (uint32_t index) const;
    const clap_plugin_descriptor_t* findDescriptor (const juce::String& pluginId) const;

    const juce::File& getPath() const noexcept { return path; }
    const clap_plugin_factory_t* getFactory() const noexcept { return factory; }

    // How many modules are loaded in the process right now; for tests.
    static int loadedModuleCount();

private:
    EntryLibrary() = default;
    void closeLibrary();

    juce::File path;
    juce::String cacheKey;
    juce::DynamicLibrary library;
    const clap_plugin_entry_t* entry = nullptr;
    const clap_plugin_factory_t* factory = nullptr;
    bool initialised = false;
    bool cached = false;
};

// The binary to load for a ".clap" file or bundle folder; empty when there is none.
juce::File resolveClapBinary (const juce::File& path);
juce::File findBinaryInFolder (const juce::File& folder, const juce::String& baseName, bool allowSingleFile);
bool isClapFile (const juce::File& file);

// The stored identity of a CLAP plug-in: FNV-1a of the UTF-8 id, AND 0x7FFFFFFF.
// Projects and the plug-in database keep it, so it must never change.
int clapPluginUid (const juce::String& pluginId);

juce::StringArray defaultClapSearchPaths();
// The standard folders, then CLAP_PATH's.
juce::StringArray clapSearchPaths();

// The user's plug-in search folders, searched after the standard ones (message thread).
void setExtraSearchFolders (const juce::StringArray& folders);
juce::StringArray getExtraSearchFolders();
juce::FileSearchPath clapSearchPath();

// The folders of a CLAP_PATH value (':' separated), trimmed, blanks dropped.
juce::StringArray splitClapPathVariable (const juce::String& value);

void collectClapFiles (const juce::File& folder, juce::StringArray& results);
} // namespace Virodad::Clap
