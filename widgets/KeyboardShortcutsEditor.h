#pragma once

// The keyboard shortcuts editor: every command of the shortcut registry in a
// searchable tree by category, and for the selected one its key, a recorder
// for a new key with conflict resolution, remove and reset, and key-binding
// files saved and loaded. It holds no bindings of its own: every change goes
// to the registry and the editor reads it back. Message thread only.

#include "widgets/ShortcutRegistry.h"
#include "widgets/ThemedButtons.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>
#include <vector>

namespace Virodad
{
class KeyboardShortcutsEditor : public juce::Component
{
public:
    class DetailPanel;

    explicit KeyboardShortcutsEditor (ShortcutRegistry& registry);
    ~KeyboardShortcutsEditor() override;

    void refresh();
    // Only tests call it: it picks a command's row as a click on it would.
    void selectCommand (const juce::String& commandId);
    void applyLoadedFile (const juce::File& file);
    // The save chooser's result: the extension added, the file written, the status set.
    void saveToFile (juce::File file);
    void loadConfiguration();
    void saveConfiguration();

    // For tests.
    const juce::String& getSelectedCommandId() const noexcept { return selectedCommandId; }
    const juce::String& getStatusText() const noexcept { return statusText; }
    bool isStatusError() const noexcept { return statusIsError; }
    const juce::KeyPress& getPendingKey() const noexcept { return pendingKey; }
    juce::TextEditor& getSearchBox() noexcept { return searchBox; }
    juce::TreeView& getTree() noexcept { return tree; }
    DetailPanel& getDetailPanel() noexcept { return *detailPanel; }
    juce::TextButton& getLoadButton() noexcept { return loadButton; }
    juce::TextButton& getSaveButton() noexcept { return saveButton; }
    // The command ids the tree shows, in order.
    juce::StringArray getShownCommandIds() const;

    void paint (juce::Graphics&) override;
    void resized() override;
    // A theme change restyles the search box and the tree.
    void lookAndFeelChanged() override;

private:
    class CategoryTreeItem;
    class CommandTreeItem;

    void applyThemeColours();
    void rebuildTree();
    bool matchesFilter (const ShortcutRegistry::Entry& entry) const;
    void updateDetail();
    void startCapture();
    void stopCapture();
    void onKeyCaptured (const juce::KeyPress& key);
    void reassign();
    void showLoadReport (const ShortcutRegistry::LoadResult& result);
    juce::TreeViewItem* findCommandItem (const juce::String& commandId) const;
    const ShortcutRegistry::Entry* findEntry (const juce::String& id) const;
    juce::String describeCommand (const juce::String& id) const;
    void setStatus (const juce::String& text, bool isError);

    ShortcutRegistry& registry;
    std::vector<ShortcutRegistry::Entry> entries;
    juce::String selectedCommandId;
    juce::String filter;
    juce::KeyPress pendingKey;
    juce::String pendingConflictId;
    juce::TextEditor searchBox;
    juce::TreeView tree;
    std::unique_ptr<juce::TreeViewItem> rootItem;
    std::unique_ptr<DetailPanel> detailPanel;
    ThemedControls::Button saveButton{"Save configuration as..."}, loadButton{"Load configuration..."};
    std::unique_ptr<juce::FileChooser> chooser;
    juce::String statusText;
    bool statusIsError = false;

    JUCE_DECLARE_WEAK_REFERENCEABLE (KeyboardShortcutsEditor)
    JUCE_DECLARE_NON_COPYABLE (KeyboardShortcutsEditor)
};

// The right side of the editor: the selected command, its key caps, the
// recorder, the conflict box and the buttons.
class KeyboardShortcutsEditor::DetailPanel : public juce::Component
{
public:
    class CaptureBox;

    explicit DetailPanel (KeyboardShortcutsEditor& editor);
    ~DetailPanel() override;

    void show (const ShortcutRegistry::Entry* entry);
    void setListening (bool listening);
    bool isListening() const noexcept;
    void showConflict (const juce::String& message, bool offerReassign);
    void clearConflict();

    KeyboardShortcutsEditor& editor;
    bool hasEntry = false, reserved = false;
    ShortcutRegistry::Entry entry;
    std::unique_ptr<CaptureBox> captureBox;
    ThemedControls::Button recordButton{"Record"}, removeButton{"Remove"}, resetButton{"Reset to default"},
        reassignButton{"Reassign"}, cancelButton{"Cancel"};
    bool conflictShown = false;
    juce::String conflictMessage;

    juce::Component& getCaptureBox() noexcept;

    void paint (juce::Graphics&) override;
    void resized() override;

    // The rows of the panel, each cut to what is left of the bounds.
    struct Rows
    {
        juce::Rectangle<int> category, label, commandId, separator, currentCaption, keyRow, pianoNote, assignCaption,
            captureRow, conflict, buttonRow, resetRow;
    };
    static Rows layoutRows (juce::Rectangle<int> bounds);
};
} // namespace Virodad
