#pragma once

// The key bindings of every command set of the main window, by context: the
// defaults each set was built with, the bindings now in force, the reserved
// keys the application handles itself, key-binding files ("VirodadKeymap",
// ".kelvykeys") and the user's changes in the settings file. It holds the
// sets by pointer; they outlive it. Message thread only.

#include "widgets/CommandSet.h"

#include <functional>
#include <map>
#include <memory>
#include <vector>

namespace Virodad
{
// "Ctrl+Shift+Z"; empty for an invalid key press.
juce::String keyPressDisplayText (const juce::KeyPress& key);
// The parts of the key's description split at " + " (so a key named "+"
// stays whole), trimmed, empty parts dropped.
juce::StringArray keyDescriptionParts (const juce::KeyPress& key);

class ShortcutRegistry
{
public:
    struct Entry
    {
        juce::String commandId, label, category;
        juce::KeyPress current, defaultKey;
        bool reserved = false;
    };

    struct LoadResult
    {
        bool ok = false;
        juce::String error, name;
        int applied = 0, unknown = 0, rejected = 0;
        juce::StringArray unbound;
    };

    std::function<void()> onChanged;

    void registerSet (CommandSet* set, const juce::String& contextName);
    void captureDefaults();
    void addReservedKey (const juce::String& commandId, const juce::KeyPress& key);

    bool hasCommand (const juce::String& id) const;
    juce::String contextOf (const juce::String& id) const;
    CommandSet* ownerSetOf (const juce::String& id) const;
    juce::KeyPress findBinding (const juce::String& id) const;
    juce::KeyPress getBinding (const juce::String& id) const { return findBinding (id); }
    juce::KeyPress getKeyForCommand (const juce::String& id) const;
    bool isReserved (const juce::String& id) const { return reservedKeys.count (id) > 0; }
    juce::String findConflict (const juce::KeyPress& key, const juce::String& id) const;
    std::vector<Entry> listCommands() const;

    void setBinding (const juce::String& id, const juce::KeyPress& key);
    void clearBinding (const juce::String& id);
    void resetToDefault (const juce::String& id);
    void applyBinding (const juce::String& id, const juce::KeyPress& key);

    LoadResult loadKeymapXml (const juce::XmlElement& root);
    std::unique_ptr<juce::XmlElement> saveKeymapXml (const juce::String& name) const;
    void loadFromSettings (const juce::XmlElement& keyBindings);
    std::unique_ptr<juce::XmlElement> saveToSettings() const;

    // A key-binding file from disk: checked as outside text before parsing.
    // Only tests call it and saveKeymapFile: the editor reads and writes in two
    // steps so it can tell an unreadable file from a foreign one.
    LoadResult loadKeymapFile (const juce::File& file);
    // The file's XML, or null when it is no readable XML file (too big, not
    // UTF-8, not well formed).
    static std::unique_ptr<juce::XmlElement> readKeymapXml (const juce::File& file);
    // Kept for tests and the fuzz target: the same checks on text already in memory.
    LoadResult loadKeymapText (const juce::String& text);
    bool saveKeymapFile (const juce::File& file, const juce::String& name) const;
    // Documents/"Virodad"/"Keymaps", created when missing.
    static juce::File keymapsFolder();

private:
    void removeEverywhere (const juce::String& id);

    std::vector<CommandSet*> sets;
    juce::StringArray setNames;
    std::vector<std::vector<CommandSet::KeyBinding>> defaults;
    std::map<juce::String, juce::KeyPress> reservedKeys;
};
} // namespace Virodad
