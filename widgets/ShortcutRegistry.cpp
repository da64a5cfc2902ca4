/*
 * Keeps the keyboard shortcuts of several command sets, found by command id and grouped by context
 * name. The sets are registered first, then captureDefaults() copies their bindings, so that later
 * edits can be compared with the defaults and undone. Lookups read the bindings straight from the
 * sets, while rebinding goes through applyBinding(), which the loaders share. Keymap text and
 * files are checked before parsing and end in loadKeymapXml(); the settings hold just the
 * differences from the defaults. Reserved keys live in a map of their own, and the loaders,
 * setBinding(), clearBinding() and resetToDefault() leave those commands alone.
 */
#include "widgets/ShortcutRegistry.h"

#include "Common/RegularFile.h"
#include "Common/StrictUtf8.h"
#include "Common/XmlTextGuard.h"

#include <algorithm>
#include <set>

namespace Virodad
{
namespace
{
// Key-binding files are small; a bigger file is not read.
constexpr juce::int64 maxKeymapFileBytes = 4 * 1024 * 1024;

bool isValidKey (const juce::KeyPress& key) { return key.getKeyCode() != 0; }

// Blank text gives an invalid key press, which the callers take as "no shortcut".
juce::KeyPress parseKey (const juce::String& text)
{
    return text.trim().isEmpty() ? juce::KeyPress() : juce::KeyPress::createFromDescription (text);
}
} // namespace

juce::StringArray keyDescriptionParts (const juce::KeyPress& key)
{
    juce::StringArray parts;
    if (!isValidKey (key))
        return parts;
    // addTokens() splits at single characters, so " + " is first turned into one control
    // character. Splitting at "+" or at spaces would tear apart keys whose names contain them:
    // "ctrl + +" becomes "ctrl" and "+".
    const auto separator = juce::String::charToString ((juce::juce_wchar) 0x1f);
    parts.addTokens (key.getTextDescription().replace (" + ", separator), separator, {});
    parts.trim();
    parts.removeEmptyStrings();
    return parts;
}

juce::String keyPressDisplayText (const juce::KeyPress& key)
{
    const auto parts = keyDescriptionParts (key);
    if (parts.isEmpty())
        return {};
    juce::String text;
    for (int i = 0; i < parts.size() - 1; ++i)
    {
        // Modifier names are compared in lower case; a name not known here is shown as it stands.
        const auto p = parts[i].toLowerCase();
        if (p == "ctrl" || p == "command" || p == "cmd")
            text << "Ctrl+";
        else if (p == "shift")
            text << "Shift+";
        else if (p == "alt" || p == "option")
            text << "Alt+";
        else
            text << parts[i] << "+";
    }
    // The last part is the key itself. A single letter is raised, so "z" shows as "Z", while
    // longer names keep their case.
    auto last = parts[parts.size() - 1];
    return text + (last.length() == 1 ? last.toUpperCase() : last);
}

// A null set or one already registered is ignored. sets and setNames grow together, so index i in
// one belongs to index i in the other. Several sets may share a context name, and findConflict()
// then treats them as one group.
void ShortcutRegistry::registerSet (CommandSet* set, const juce::String& contextName)
{
    if (set == nullptr || std::find (sets.begin(), sets.end(), set) != sets.end())
        return;
    sets.push_back (set);
    setNames.add (contextName);
}

// Run this after the sets are registered and before user changes are loaded, since whatever is
// bound now becomes the default. The copies are matched to the sets by index.
void ShortcutRegistry::captureDefaults()
{
    defaults.clear();
    for (auto* set : sets)
        defaults.push_back (set->getBindings());
}

void ShortcutRegistry::addReservedKey (const juce::String& commandId, const juce::KeyPress& key)
{
    reservedKeys[commandId] = key;
}

bool ShortcutRegistry::hasCommand (const juce::String& id) const
{
    return std::any_of (sets.begin(), sets.end(), [&id] (CommandSet* s) { return s->contains (id); });
}

// The first registered set that contains the command decides its context; an unknown command gives
// an empty name.
juce::String ShortcutRegistry::contextOf (const juce::String& id) const
{
    for (size_t i = 0; i < sets.size(); ++i)
        if (sets[i]->contains (id))
            return setNames[(int) i];
    return {};
}

// A command that no set contains falls to the first registered set. The result is null when no set
// is registered.
CommandSet* ShortcutRegistry::ownerSetOf (const juce::String& id) const
{
    for (auto* set : sets)
        if (set->contains (id))
            return set;
    return sets.empty() ? nullptr : sets.front();
}

// With several keys for one command, the first one in registration order is returned.
juce::KeyPress ShortcutRegistry::findBinding (const juce::String& id) const
{
    for (auto* set : sets)
        for (const auto& b : set->getBindings())
            if (b.commandId == id)
                return b.keyPress;
    return {};
}

juce::KeyPress ShortcutRegistry::getKeyForCommand (const juce::String& id) const
{
    // A valid key in a set wins over the reserved key of the same command.
    const auto bound = findBinding (id);
    if (isValidKey (bound))
        return bound;
    const auto it = reservedKeys.find (id);
    return it != reservedKeys.end() ? it->second : juce::KeyPress();
}

// Returns the id of another command that uses the key in the same context, or an empty string. The
// same key in two different contexts is no conflict, and neither is the command's own present key.
juce::String ShortcutRegistry::findConflict (const juce::KeyPress& key, const juce::String& id) const
{
    if (!isValidKey (key))
        return {};
    const auto ctx = contextOf (id);
    for (size_t i = 0; i < sets.size(); ++i)
    {
        if (setNames[(int) i] != ctx)
            continue;
        for (const auto& b : sets[i]->getBindings())
            if (b.commandId != id && b.keyPress == key)
                return b.commandId;
    }
    for (const auto& [reservedId, reservedKey] : reservedKeys)
        if (reservedId != id && reservedKey == key && contextOf (reservedId) == ctx)
            return reservedId;
    return {};
}

std::vector<ShortcutRegistry::Entry> ShortcutRegistry::listCommands() const
{
    std::vector<Entry> list;
    std::set<juce::String> seen;
    for (auto* set : sets)
        for (const auto& info : set->getCommands())
        {
            // A command found in several sets is listed once, with the label and category from the
            // first.
            if (!seen.insert (info.id).second)
                continue;
            Entry e{info.id, info.label, info.category, findBinding (info.id), {}, false};
            for (const auto& bindings : defaults)
            {
                const auto it = std::find_if (bindings.begin(), bindings.end(),
                                              [&info] (const CommandSet::KeyBinding& b) { return b.commandId == info.id; });
                if (it != bindings.end())
                {
                    e.defaultKey = it->keyPress;
                    break;
                }
            }
            if (const auto r = reservedKeys.find (info.id); r != reservedKeys.end())
            {
                e.reserved = true;
                // The reserved key stands in when no set binds the command. It fills both fields,
                // so saveToSettings() sees no difference and writes nothing for it.
                if (!isValidKey (e.current))
                    e.current = e.defaultKey = r->second;
            }
            list.push_back (std::move (e));
        }
    // Sorted by category, then by label, ignoring case; equal entries keep their registration
    // order.
    std::stable_sort (list.begin(), list.end(),
                      [] (const Entry& a, const Entry& b)
                      {
                          if (const auto c = a.category.compareIgnoreCase (b.category); c != 0)
                              return c < 0;
                          return a.label.compareIgnoreCase (b.label) < 0;
                      });
    return list;
}

void ShortcutRegistry::removeEverywhere (const juce::String& id)
{
    for (auto* set : sets)
        set->removeBindingsFor (id);
}

// Replaces the command's bindings in the sets that had one, keeping argument and priority. It
// neither looks for conflicts or reserved commands nor calls onChanged; that is left to the
// callers.
void ShortcutRegistry::applyBinding (const juce::String& id, const juce::KeyPress& key)
{
    if (!isValidKey (key))
    {
        removeEverywhere (id);
        return;
    }
    struct Kept
    {
        CommandSet* set;
        juce::var argument;
        bool priority;
    };
    // Argument and priority are gathered before the removal, as they would be lost with the old
    // bindings. One record per set is enough: two old keys in a set become one new key.
    std::vector<Kept> kept;
    for (auto* set : sets)
        for (const auto& b : set->getBindings())
            if (b.commandId == id)
            {
                kept.push_back ({set, b.argument, b.priority});
                break;
            }
    removeEverywhere (id);
    if (kept.empty())
    {
        // The command was unbound so far, so there is no argument or priority to carry over.
        if (auto* owner = ownerSetOf (id))
            owner->addKeyBinding (key, id, {}, false);
        return;
    }
    for (const auto& k : kept)
        k.set->addKeyBinding (key, id, k.argument, k.priority);
}

void ShortcutRegistry::setBinding (const juce::String& id, const juce::KeyPress& key)
{
    if (isReserved (id))
        return;
    applyBinding (id, key);
    if (onChanged)
        onChanged();
}

void ShortcutRegistry::clearBinding (const juce::String& id)
{
    if (isReserved (id))
        return;
    removeEverywhere (id);
    if (onChanged)
        onChanged();
}

void ShortcutRegistry::resetToDefault (const juce::String& id)
{
    if (isReserved (id))
        return;
    removeEverywhere (id);
    // Unlike applyBinding(), this restores all the default keys of a command, not just one. A set
    // registered after the capture has no copy, hence the second bound. A command without defaults
    // ends up unbound.
    for (size_t i = 0; i < sets.size() && i < defaults.size(); ++i)
        for (const auto& b : defaults[i])
            if (b.commandId == id)
                sets[i]->addKeyBinding (b.keyPress, id, b.argument, b.priority);
    if (onChanged)
        onChanged();
}

// Works in two passes: the file is scanned into accepted and claimed, then the accepted bindings
// are applied. A wrong root tag or version returns before anything has changed.
ShortcutRegistry::LoadResult ShortcutRegistry::loadKeymapXml (const juce::XmlElement& root)
{
    LoadResult result;
    if (!root.hasTagName ("VirodadKeymap"))
    {
        result.error = "This is not a Virodad keyboard configuration file.";
        return result;
    }
    // A file without a version counts as version 1.
    if (root.getIntAttribute ("version", 1) >= 2)
    {
        result.error = "This configuration was saved by a newer version of Virodad.";
        return result;
    }
    result.name = root.getStringAttribute ("name");
    std::vector<std::pair<juce::String, juce::KeyPress>> accepted;
    // The context and key pairs the file has taken so far. The first binding to name a pair gets
    // it, and a later one is counted as rejected.
    std::vector<std::pair<juce::String, juce::KeyPress>> claimed;
    const auto isClaimed = [&claimed] (const juce::String& ctx, const juce::KeyPress& key)
    {
        return std::any_of (claimed.begin(), claimed.end(),
                            [&] (const auto& c) { return c.first == ctx && c.second == key; });
    };
    for (auto* child : root.getChildIterator())
    {
        // A missing key attribute skips the entry, whereas an empty one unbinds the command.
        if (!child->hasTagName ("Binding") || !child->hasAttribute ("key"))
            continue;
        const auto id = child->getStringAttribute ("command");
        if (id.isEmpty())
            continue;
        if (!hasCommand (id))
        {
            ++result.unknown;
            continue;
        }
        if (isReserved (id))
        {
            ++result.rejected;
            continue;
        }
        const auto ctx = contextOf (id);
        const auto key = parseKey (child->getStringAttribute ("key"));
        if (isValidKey (key))
        {
            const bool reservedKey = std::any_of (reservedKeys.begin(), reservedKeys.end(), [&] (const auto& r)
                                                  { return r.second == key && contextOf (r.first) == ctx; });
            if (reservedKey || isClaimed (ctx, key))
            {
                ++result.rejected;
                continue;
            }
            claimed.emplace_back (ctx, key);
        }
        accepted.emplace_back (id, key);
        ++result.applied;
    }
    for (const auto& [id, key] : accepted)
        applyBinding (id, key);
    // Commands the file doesn't mention keep their keys unless the file gave the key away. If it
    // binds Ctrl+S to one command and an unmentioned one in that context still holds Ctrl+S, the
    // latter is unbound and reported. The list is built after applying, so it shows the new keys.
    for (const auto& e : listCommands())
    {
        if (e.reserved || !isValidKey (e.current)
            || std::any_of (accepted.begin(), accepted.end(), [&e] (const auto& a) { return a.first == e.commandId; }))
            continue;
        if (isClaimed (contextOf (e.commandId), e.current))
        {
            removeEverywhere (e.commandId);
            result.unbound.add (e.commandId);
        }
    }
    result.ok = true;
    if (onChanged)
        onChanged();
    return result;
}

// Unbound commands are written with an empty key, so loading the file clears them as well.
std::unique_ptr<juce::XmlElement> ShortcutRegistry::saveKeymapXml (const juce::String& name) const
{
    auto root = std::make_unique<juce::XmlElement> ("VirodadKeymap");
    root->setAttribute ("version", 1);
    root->setAttribute ("name", name);
    root->setAttribute ("created", juce::Time::getCurrentTime().toISO8601 (true));
    for (const auto& e : listCommands())
        if (!e.reserved)
        {
            auto* b = root->createNewChildElement ("Binding");
            b->setAttribute ("command", e.commandId);
            b->setAttribute ("key", isValidKey (e.current) ? e.current.getTextDescription() : juce::String());
        }
    return root;
}

// Entries are applied in order, without a conflict check or a call to onChanged. An empty key is a
// shortcut the user removed; text that can't be parsed leaves the present binding.
void ShortcutRegistry::loadFromSettings (const juce::XmlElement& keyBindings)
{
    for (auto* child : keyBindings.getChildIterator())
    {
        if (!child->hasTagName ("Binding"))
            continue;
        const auto id = child->getStringAttribute ("command");
        if (id.isEmpty() || !hasCommand (id) || isReserved (id) || !child->hasAttribute ("key"))
            continue;
        const auto text = child->getStringAttribute ("key");
        if (text.trim().isEmpty())
            removeEverywhere (id);
        else if (const auto key = parseKey (text); isValidKey (key))
            applyBinding (id, key);
    }
}

std::unique_ptr<juce::XmlElement> ShortcutRegistry::saveToSettings() const
{
    auto root = std::make_unique<juce::XmlElement> ("KeyBindings");
    // A command whose default key was cleared differs too and is saved with an empty key. Without
    // that entry the default would be back after the next load.
    for (const auto& e : listCommands())
        if (e.current != e.defaultKey || isValidKey (e.current) != isValidKey (e.defaultKey))
        {
            auto* b = root->createNewChildElement ("Binding");
            b->setAttribute ("command", e.commandId);
            b->setAttribute ("key", isValidKey (e.current) ? e.current.getTextDescription() : juce::String());
        }
    return root;
}

ShortcutRegistry::LoadResult ShortcutRegistry::loadKeymapText (const juce::String& text)
{
    LoadResult result;
    // Set beforehand so that the early returns carry it; loadKeymapXml() starts a result of its
    // own.
    result.error = "This is not a Virodad keyboard configuration file.";
    if (!xmlParserCanFinish (text) || !xmlNestsNoDeeperThan (text))
        return result;
    const auto xml = juce::parseXML (text);
    if (xml == nullptr)
        return result;
    return loadKeymapXml (*xml);
}

std::unique_ptr<juce::XmlElement> ShortcutRegistry::readKeymapXml (const juce::File& file)
{
    // The size is tested before loading, so a file over 4 MiB never gets into memory.
    if (!isRegularFile (file) || file.getSize() > maxKeymapFileBytes)
        return {};
    juce::MemoryBlock bytes;
    // The raw bytes are checked before they are turned into a string.
    if (!file.loadFileAsData (bytes) || !isStrictUtf8 (bytes.getData(), bytes.getSize()))
        return {};
    const auto text = juce::String::fromUTF8 (static_cast<const char*> (bytes.getData()), (int) bytes.getSize());
    if (!xmlParserCanFinish (text) || !xmlNestsNoDeeperThan (text))
        return {};
    return juce::parseXML (text);
}

ShortcutRegistry::LoadResult ShortcutRegistry::loadKeymapFile (const juce::File& file)
{
    if (const auto xml = readKeymapXml (file))
        return loadKeymapXml (*xml);
    LoadResult result;
    result.error = "This is not a Virodad keyboard configuration file.";
    return result;
}

bool ShortcutRegistry::saveKeymapFile (const juce::File& file, const juce::String& name) const
{
    // saveKeymapXml() never returns null, so the result can be used directly; false means the file
    // could not be written.
    return saveKeymapXml (name)->writeTo (file);
}

juce::File ShortcutRegistry::keymapsFolder()
{
    auto folder = juce::File::getSpecialLocation (juce::File::userDocumentsDirectory).getChildFile ("Virodad").getChildFile ("Keymaps");
    folder.createDirectory();
    return folder;
}
} // namespace Virodad
