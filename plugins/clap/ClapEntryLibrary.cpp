/*
 * Loads CLAP modules, hands out their plug-in descriptors and finds module files on disk. Opening
 * resolves a path to a binary, loads it, initialises its entry point and fetches the plug-in
 * factory. A process-wide cache of weak references lets later opens of the same path share the
 * live module, and the last shared_ptr to go deinitialises and unloads it. One mutex covers both
 * opening and the teardown of cached modules. The path functions keep no state except the extra
 * folders, which have their own lock.
 */
#include "plugins/clap/ClapEntryLibrary.h"

#include "platform/UnloadedModules.h"

#include <atomic>
#include <map>
#include <mutex>
#include <set>

namespace Virodad::Clap
{
namespace
{
struct ModuleCache
{
    // Guards modules. The counter is atomic so that it can be read without this lock.
    std::mutex mutex;
    // Weak references, so the cache never keeps a module loaded by itself.
    std::map<juce::String, std::weak_ptr<EntryLibrary>> modules;
    std::atomic<int> loaded{0};
};

ModuleCache& moduleCache()
{
    // Built on first use, which C++ makes safe even when several threads get here at once.
    static ModuleCache cache;
    return cache;
}
} // namespace

// Holds the cache mutex from lookup to insertion, so two threads opening the same path cannot both
// load it. A module's init therefore runs under the lock and must not lead back into this
// function.
std::shared_ptr<EntryLibrary> EntryLibrary::open (const juce::File& path, juce::String& error)
{
    auto& cache = moduleCache();
    const std::lock_guard<std::mutex> lock (cache.mutex);

    // Keyed on the exact full path: file names are case-sensitive here, so two
    // paths differing in case are two different modules.
    const auto key = path.getFullPathName();
    if (auto found = cache.modules.find (key); found != cache.modules.end())
    {
        if (auto live = found->second.lock())
            return live;
        // The entry outlived its module, so it is dropped and the path is loaded afresh.
        cache.modules.erase (found);
    }

    const auto binary = resolveClapBinary (path);
    if (binary == juce::File())
    {
        error = "No loadable CLAP binary inside " + path.getFullPathName();
        return nullptr;
    }

    // Declared after the lock, so on a failed return the module is destroyed while the mutex is
    // still held. Its destructor must not lock again, and cached, still false, tells it so.
    std::shared_ptr<EntryLibrary> module (new EntryLibrary());
    module->path = path;
    module->cacheKey = key;
    if (!module->library.open (binary.getFullPathName()))
    {
        error = "Failed to load " + binary.getFullPathName();
        return nullptr;
    }
    // Counted as soon as the library is loaded, because the destructor subtracts one for any open
    // handle, including after the failures below.
    ++cache.loaded;

    auto* entry = static_cast<const clap_plugin_entry_t*> (module->library.getFunction ("clap_entry"));
    if (entry == nullptr)
    {
        error = "No clap_entry symbol in " + binary.getFullPathName();
        return nullptr;
    }

    if (entry->clap_version.major < 1)
    {
        error = "Incompatible CLAP version " + juce::String (entry->clap_version.major) + "."
                + juce::String (entry->clap_version.minor) + "." + juce::String (entry->clap_version.revision);
        return nullptr;
    }

    if (entry->init == nullptr || !entry->init (binary.getFullPathName().toRawUTF8()))
    {
        error = "clap_entry->init() failed for " + path.getFullPathName();
        return nullptr;
    }

    module->entry = entry;
    // Set only once init has succeeded, so that deinit is never called for a module whose init
    // failed.
    module->initialised = true;
    // A missing factory is not an error: the module opens and reports zero plug-ins.
    if (entry->get_factory != nullptr)
        module->factory = static_cast<const clap_plugin_factory_t*> (entry->get_factory (pluginFactoryId));

    cache.modules[key] = module;
    module->cached = true;
    return module;
}

EntryLibrary::~EntryLibrary()
{
    auto& cache = moduleCache();
    if (cached)
    {
        // Locked before deinit and unload, so neither overlaps an open on another thread.
        const std::lock_guard<std::mutex> lock (cache.mutex);
        // Another open may already have put a newer module under the key.
        if (auto found = cache.modules.find (cacheKey); found != cache.modules.end() && found->second.expired())
            cache.modules.erase (found);

        factory = nullptr;
        if (initialised && entry != nullptr && entry->deinit != nullptr)
            entry->deinit();
        initialised = false;
        entry = nullptr;
        // Must come before closeLibrary, since closing clears the handle tested here.
        if (library.getNativeHandle() != nullptr)
            --cache.loaded;
        closeLibrary();
        return;
    }

    // Uncached modules are dropped only inside open, which holds the mutex.
    if (library.getNativeHandle() != nullptr)
        --cache.loaded;
    closeLibrary();
}

// The symbol is looked up before closing because its address can only be found while the library
// is loaded.
void EntryLibrary::closeLibrary()
{
    // A crash report can still name the module when a stale pointer calls into it later.
    if (auto* symbol = library.getFunction ("clap_entry"))
        Virodad::Platform::recordModuleUnload (symbol);
    library.close();
}

int EntryLibrary::loadedModuleCount()
{
    return moduleCache().loaded.load();
}

uint32_t EntryLibrary::getPluginCount() const
{
    if (factory == nullptr || factory->get_plugin_count == nullptr)
        return 0;
    return factory->get_plugin_count (factory);
}

// The index is passed on unchecked, so it must be below getPluginCount().
const clap_plugin_descriptor_t* EntryLibrary::getDescriptor (uint32_t index) const
{
    if (factory == nullptr || factory->get_plugin_descriptor == nullptr)
        return nullptr;
    return factory->get_plugin_descriptor (factory, index);
}

// Linear search by exact id; descriptors that are null or have no id are skipped. The result
// belongs to the module, so keep the EntryLibrary alive while using it.
const clap_plugin_descriptor_t* EntryLibrary::findDescriptor (const juce::String& pluginId) const
{
    const auto count = getPluginCount();
    for (uint32_t i = 0; i < count; ++i)
        if (const auto* descriptor = getDescriptor (i))
            if (descriptor->id != nullptr && juce::String::fromUTF8 (descriptor->id) == pluginId)
                return descriptor;
    return nullptr;
}

//==============================================================================
juce::File findBinaryInFolder (const juce::File& folder, const juce::String& baseName, bool allowSingleFile)
{
    if (!folder.isDirectory())
        return {};

    for (const auto& name : {baseName, baseName + ".clap", baseName + ".so"})
    {
        const auto child = folder.getChildFile (name);
        if (child.existsAsFile())
            return child;
    }

    // A lone file is accepted whatever its name; with two or more the choice would be ambiguous,
    // so nothing is returned.
    if (allowSingleFile)
    {
        const auto files = folder.findChildFiles (juce::File::findFiles, false, "*");
        if (files.size() == 1)
            return files.getFirst();
    }
    return {};
}

juce::File resolveClapBinary (const juce::File& path)
{
    if (path.existsAsFile())
        return path;

    if (path.isDirectory())
    {
        // For "Foo.clap" this is "Foo", so each folder is tried for Foo, Foo.clap and Foo.so in
        // that order.
        const auto baseName = path.getFileNameWithoutExtension();
        // The per-architecture folders of a bundle, as this platform names them.
        for (const auto* sub : {"Contents/x86_64-linux", "Contents/aarch64-linux"})
        {
            const auto binary = findBinaryInFolder (path.getChildFile (sub), baseName, true);
            if (binary != juce::File())
                return binary;
        }
        // At the top of the bundle only a matching name counts, so a stray single file is not
        // taken for the binary.
        return findBinaryInFolder (path, baseName, false);
    }
    return {};
}

bool isClapFile (const juce::File& file)
{
    return file.getFileExtension().equalsIgnoreCase (".clap");
}

int clapPluginUid (const juce::String& pluginId)
{
    uint32_t hash = 2166136261u;
    for (const auto* p = pluginId.toRawUTF8(); *p != 0; ++p)
    {
        // The cast matters where char is signed: a byte such as 0xC3 would otherwise be
        // sign-extended and flip the upper 24 bits too.
        hash ^= (uint8_t)*p;
        hash *= 16777619u;
    }
    // Clearing the top bit keeps the result non-negative: the id "a" hashes to 0xE40C292C and
    // yields 0x640C292C.
    return (int)(hash & 0x7FFFFFFFu);
}

juce::StringArray defaultClapSearchPaths()
{
    return {juce::File::getSpecialLocation (juce::File::userHomeDirectory).getChildFile (".clap").getFullPathName(),
            "/usr/lib/clap"};
}

// For example, "/a: /b ::/c" gives "/a", "/b" and "/c". Quotes have no special meaning.
juce::StringArray splitClapPathVariable (const juce::String& value)
{
    juce::StringArray parts;
    parts.addTokens (value, ":", "");
    parts.trim();
    parts.removeEmptyStrings (true);
    return parts;
}

namespace
{
juce::CriticalSection extraFoldersLock;
juce::StringArray extraFolders;
} // namespace

void setExtraSearchFolders (const juce::StringArray& folders)
{
    const juce::ScopedLock sl (extraFoldersLock);
    extraFolders = folders;
}

juce::StringArray getExtraSearchFolders()
{
    const juce::ScopedLock sl (extraFoldersLock);
    // Returns a copy made under the lock, so the caller can use it while another thread replaces
    // the list.
    return extraFolders;
}

juce::StringArray clapSearchPaths()
{
    auto paths = defaultClapSearchPaths();
    // Not the user's own folders: the plug-in manager's "Defaults" is built from this list.
    paths.addArray (splitClapPathVariable (juce::SystemStats::getEnvironmentVariable ("CLAP_PATH", {})));
    // Exact comparison: folder names are case-sensitive here.
    paths.removeDuplicates (false);
    paths.removeEmptyStrings (true);
    return paths;
}

juce::FileSearchPath clapSearchPath()
{
    juce::FileSearchPath searchPath;
    for (const auto& folder : clapSearchPaths())
        searchPath.addIfNotAlreadyThere (juce::File (folder));
    return searchPath;
}

namespace
{
void collectInto (const juce::File& folder, juce::StringArray& results, std::set<juce::String>& visited)
{
    if (!folder.isDirectory())
        return;
    // Links can make cycles: each real folder is walked once.
    if (!visited.insert (folder.getLinkedTarget().getFullPathName()).second)
        return;

    for (const auto& entry :
         juce::RangedDirectoryIterator (folder, false, "*", juce::File::findFilesAndDirectories))
    {
        // The extension is tested before the folder check, so a ".clap" bundle is added as one
        // result and never searched inside.
        const auto child = entry.getFile();
        if (isClapFile (child))
            results.add (child.getFullPathName());
        else if (child.isDirectory())
            collectInto (child, results, visited);
    }
}
} // namespace

// Appends to results without clearing it. Visited folders are remembered for this call only, so
// calls on overlapping folders can add the same path twice.
void collectClapFiles (const juce::File& folder, juce::StringArray& results)
{
    std::set<juce::String> visited;
    collectInto (folder, results, visited);
}
} // namespace Virodad::Clap
