/*
 * Connects the shortcut registry to a filtered command tree and a detail panel. refresh copies the
 * registry's list into entries, from which the tree rows and the detail panel are then filled.
 * Selecting a row stores its command id, and a recorded key is either bound at once or held as
 * pending until the user reassigns or cancels. After a registry change the code calls refresh,
 * because the tree and the panel show copies. Saving and loading run through asynchronous file
 * choosers whose results come back to saveToFile and applyLoadedFile.
 */
#include "widgets/KeyboardShortcutsEditor.h"

#include "widgets/KeyboardShortcutsTheme.h"
#include "widgets/ThemedDialog.h"

namespace Virodad
{
namespace
{
using Theme = KeyboardShortcutsTheme::Roles;

constexpr int rowHeight = 22;
constexpr int searchHeight = 26, gapBelowSearch = 8, bottomRowHeight = 22, bottomMargin = 8, gapAboveBottom = 10;
constexpr int loadWidth = 150, saveWidth = 172, buttonGap = 10, treeGap = 12;

// An unset key gives an empty text rather than a description of key code 0.
juce::String upperDescription (const juce::KeyPress& key)
{
    return key.getKeyCode() != 0 ? key.getTextDescription().toUpperCase() : juce::String();
}

// The tree needs a single root. This one is never drawn and only holds the category items.
class RootItem : public juce::TreeViewItem
{
public:
    bool mightContainSubItems() override { return true; }
};
} // namespace

// A heading that can be opened and closed but not selected, so the selected id comes from command
// rows alone.
class KeyboardShortcutsEditor::CategoryTreeItem : public juce::TreeViewItem
{
public:
    explicit CategoryTreeItem (juce::String c) : category (std::move (c)) {}

    bool mightContainSubItems() override { return true; }
    // The prefix keeps a heading's name apart from a command id with the same text.
    juce::String getUniqueName() const override { return "cat:" + category; }
    int getItemHeight() const override { return rowHeight; }
    bool canBeSelected() const override { return false; }
    void paintItem (juce::Graphics& g, int width, int height) override
    {
        g.setColour (KeyboardShortcutsTheme::roles().text);
        g.setFont (juce::Font (13.0f, juce::Font::bold));
        g.drawText (category, 4, 0, width - 4, height, juce::Justification::centredLeft, true);
    }

    const juce::String category;
};

// Holds its own copies of the entry's fields, because refresh replaces the entries while the old
// rows still exist.
class KeyboardShortcutsEditor::CommandTreeItem : public juce::TreeViewItem
{
public:
    CommandTreeItem (KeyboardShortcutsEditor& e, const ShortcutRegistry::Entry& entry)
        : editor (&e), commandId (entry.commandId), label (entry.label), category (entry.category),
          current (entry.current), defaultKey (entry.defaultKey), reserved (entry.reserved)
    {
    }

    bool mightContainSubItems() override { return false; }
    // findCommandItem and getShownCommandIds read the command id back through this name, so it
    // must stay the bare id.
    juce::String getUniqueName() const override { return commandId; }
    int getItemHeight() const override { return rowHeight; }
    bool canBeSelected() const override { return true; }

    void paintItem (juce::Graphics& g, int width, int height) override
    {
        const auto theme = KeyboardShortcutsTheme::roles();
        const bool selected = isSelected();
        if (selected)
        {
            // A theme with a transparent selection colour would leave the row unmarked, so a tint
            // of the accent colour takes its place.
            g.setColour (theme.selection.isTransparent() ? theme.accent.withAlpha (0.45f).brighter (1.2f)
                                                         : theme.selection);
            g.fillRect (0, 0, width, height);
            g.setColour (theme.accent);
            g.fillRect (0, 0, 2, height);
        }
        g.setColour (selected ? juce::Colour (0xffeaf4ff) : theme.text.withMultipliedAlpha (0.85f));
        g.setFont (juce::Font (13.0f));
        // In a row narrower than 140 pixels the label gets width 0, not a negative one.
        g.drawText (label, 6, 0, juce::jmax (0, width - 140), height, juce::Justification::centredLeft, true);
        if (current.getKeyCode() != 0)
        {
            g.setColour (selected ? juce::Colour (0xffbfe0ff) : theme.dimText);
            g.setFont (juce::Font (11.5f));
            g.drawText (upperDescription (current), width - 6 - 130, 0, 130, height, juce::Justification::centredRight,
                        true);
        }
    }

    void itemSelectionChanged (bool isNowSelected) override
    {
        // Changing rows also notifies the row that loses the selection; only the newly selected
        // one may act.
        if (!isNowSelected)
            return;
        editor->selectedCommandId = commandId;
        // A pending key belongs to the command it was recorded for. If it were kept, Reassign
        // would give it to the newly selected command.
        editor->pendingKey = {};
        editor->pendingConflictId = {};
        editor->updateDetail();
    }

    KeyboardShortcutsEditor* editor;
    const juce::String commandId, label, category;
    const juce::KeyPress current, defaultKey;
    const bool reserved;
};

KeyboardShortcutsEditor::KeyboardShortcutsEditor (ShortcutRegistry& r) : registry (r)
{
    applyThemeColours();
    searchBox.onTextChange = [this]
    {
        filter = searchBox.getText().trim().toLowerCase();
        rebuildTree();
    };
    searchBox.onEscapeKey = [this]
    {
        // Set without a change notification, so the filter is cleared and the tree rebuilt once,
        // right here.
        searchBox.setText ({}, false);
        filter = {};
        rebuildTree();
    };
    addAndMakeVisible (searchBox);

    tree.setRootItemVisible (false);
    tree.setDefaultOpenness (true);
    tree.setIndentSize (12);
    addAndMakeVisible (tree);

    detailPanel = std::make_unique<DetailPanel> (*this);
    addAndMakeVisible (*detailPanel);

    loadButton.onClick = [this] { loadConfiguration(); };
    saveButton.onClick = [this] { saveConfiguration(); };
    addAndMakeVisible (loadButton);
    addAndMakeVisible (saveButton);
    // Comes last because it fills the tree and calls the detail panel, which must exist by then.
    refresh();
}

// rootItem is declared after tree and so is destroyed before it, which would leave the tree
// holding a dangling root.
KeyboardShortcutsEditor::~KeyboardShortcutsEditor()
{
    // The tree must not refer to items while they go.
    tree.setRootItem (nullptr);
}

// The colours are copied into the child components, so they have to be applied again when the look
// changes.
void KeyboardShortcutsEditor::applyThemeColours()
{
    ThemedDialog::styleTextEditor (searchBox, false);
    searchBox.setFont (juce::Font (13.0f));
    searchBox.setTextToShowWhenEmpty (TRANS ("Search shortcuts by name, category, or key..."),
                                      KeyboardShortcutsTheme::roles().dimText);
    ThemedDialog::styleTreeView (tree);
}

void KeyboardShortcutsEditor::lookAndFeelChanged()
{
    applyThemeColours();
    repaint();
}

// The list is read first, as both following steps work from it. The first command is chosen only
// when none is selected. If the selected id is no longer listed, it is kept and the detail panel
// shows its hint.
void KeyboardShortcutsEditor::refresh()
{
    entries = registry.listCommands();
    if (selectedCommandId.isEmpty() && !entries.empty())
        selectedCommandId = entries.front().commandId;
    rebuildTree();
    updateDetail();
}

void KeyboardShortcutsEditor::selectCommand (const juce::String& commandId)
{
    if (auto* item = findCommandItem (commandId))
    {
        // The synchronous notification runs the row's itemSelectionChanged before this returns.
        item->setSelected (true, true, juce::sendNotificationSync);
        return;
    }
    // A command hidden by the filter has no row to select, so the same state is set directly.
    selectedCommandId = commandId;
    pendingKey = {};
    pendingConflictId = {};
    updateDetail();
}

// Looks exactly two levels down, categories and then commands. Gives null for an empty id, before
// the first build, and for a command the filter hides.
juce::TreeViewItem* KeyboardShortcutsEditor::findCommandItem (const juce::String& commandId) const
{
    if (rootItem != nullptr && commandId.isNotEmpty())
        for (int c = 0; c < rootItem->getNumSubItems(); ++c)
            for (int i = 0; i < rootItem->getSubItem (c)->getNumSubItems(); ++i)
                if (auto* item = rootItem->getSubItem (c)->getSubItem (i); item->getUniqueName() == commandId)
                    return item;
    return nullptr;
}

// The filter is already trimmed and in lower case, so lowering each field makes the match ignore
// case. Typing a modifier's name finds the commands whose key text contains it. The command id is
// not searched.
bool KeyboardShortcutsEditor::matchesFilter (const ShortcutRegistry::Entry& entry) const
{
    if (filter.isEmpty())
        return true;
    const auto keyText = entry.current.getKeyCode() != 0 ? entry.current.getTextDescription() : juce::String();
    return entry.label.toLowerCase().contains (filter) || entry.category.toLowerCase().contains (filter)
           || keyText.toLowerCase().contains (filter);
}

void KeyboardShortcutsEditor::rebuildTree()
{
    // The tree does not own its root, so it must let go before the next line deletes the old
    // items.
    tree.setRootItem (nullptr);
    rootItem = std::make_unique<RootItem>();
    CategoryTreeItem* group = nullptr;
    for (const auto& entry : entries)
    {
        if (!matchesFilter (entry))
            continue;
        // Only the latest group is compared, so a category's entries must be adjacent in the list:
        // categories A, B, A would give three headings. As filtered entries are skipped before
        // this, no heading is left empty.
        if (group == nullptr || group->category != entry.category)
        {
            // The parent item owns what is added to it, so deleting the root frees the whole tree.
            group = new CategoryTreeItem (entry.category);
            rootItem->addSubItem (group);
            group->setOpen (true);
        }
        group->addSubItem (new CommandTreeItem (*this, entry));
    }
    tree.setRootItem (rootItem.get());
    // Selected silently: a notification would clear the pending key and reset the detail panel at
    // every letter typed in the search box.
    if (auto* item = findCommandItem (selectedCommandId))
        item->setSelected (true, true, juce::dontSendNotification);
}

juce::StringArray KeyboardShortcutsEditor::getShownCommandIds() const
{
    juce::StringArray ids;
    if (rootItem != nullptr)
        for (int c = 0; c < rootItem->getNumSubItems(); ++c)
            for (int i = 0; i < rootItem->getSubItem (c)->getNumSubItems(); ++i)
                ids.add (rootItem->getSubItem (c)->getSubItem (i)->getUniqueName());
    return ids;
}

// The pointer leads into entries and is valid only until the next refresh.
const ShortcutRegistry::Entry* KeyboardShortcutsEditor::findEntry (const juce::String& id) const
{
    for (const auto& e : entries)
        if (e.commandId == id)
            return &e;
    return nullptr;
}

// An id not in the list is returned as it is, so messages still name something.
juce::String KeyboardShortcutsEditor::describeCommand (const juce::String& id) const
{
    const auto* e = findEntry (id);
    return e != nullptr ? e->category + " / " + e->label : id;
}

// Also ends a running recording and hides the conflict box, as show does both.
void KeyboardShortcutsEditor::updateDetail()
{
    detailPanel->show (findEntry (selectedCommandId));
}

void KeyboardShortcutsEditor::startCapture()
{
    // The same button starts and stops: while it reads "Stop", a click lands here and cancels.
    if (detailPanel->isListening())
    {
        stopCapture();
        return;
    }
    if (selectedCommandId.isEmpty())
        return;
    detailPanel->setListening (true);
    detailPanel->getCaptureBox().grabKeyboardFocus();
}

// Nothing has reached the registry at this point, so dropping the pending key is enough and no
// refresh is needed.
void KeyboardShortcutsEditor::stopCapture()
{
    pendingKey = {};
    pendingConflictId = {};
    detailPanel->setListening (false);
    detailPanel->clearConflict();
}

void KeyboardShortcutsEditor::onKeyCaptured (const juce::KeyPress& pressed)
{
    // Done before the early return, so the button reads "Record" again even when the key is
    // ignored.
    detailPanel->setListening (false);
    if (selectedCommandId.isEmpty() || pressed.getKeyCode() == 0)
        return;
    // Bindings keep no text character; a letter is its lower-case code.
    auto code = pressed.getKeyCode();
    // For example 'S', code 83, becomes 115. Shift stays in the modifiers, so S and Shift+S remain
    // different keys.
    if (code >= 'A' && code <= 'Z')
        code += 'a' - 'A';
    // The mask drops the mouse button flags. Otherwise a key pressed with a mouse button held
    // would be stored with modifiers the keyboard alone cannot produce.
    const juce::KeyPress key (
        code, juce::ModifierKeys (pressed.getModifiers().getRawFlags() & juce::ModifierKeys::allKeyboardModifiers), 0);

    const auto other = registry.findConflict (key, selectedCommandId);
    if (other.isEmpty())
    {
        pendingKey = {};
        pendingConflictId = {};
        registry.setBinding (selectedCommandId, key);
        refresh();
        return;
    }
    const auto* otherEntry = findEntry (other);
    // An owner missing from the list counts as not reserved, so reassigning is offered.
    const bool offered = otherEntry == nullptr || !otherEntry->reserved;
    // The registry is still unchanged here. For a reserved owner both pending values stay empty,
    // so reassign would bind nothing.
    pendingKey = offered ? key : juce::KeyPress();
    pendingConflictId = offered ? other : juce::String();
    const auto keyText = upperDescription (key), name = describeCommand (other);
    detailPanel->showConflict (offered ? keyText + " " + TRANS ("is used by") + " " + name
                                       : keyText + " " + TRANS ("is reserved by") + " " + name + " "
                                             + TRANS ("and can't be reassigned"),
                               offered);
}

void KeyboardShortcutsEditor::reassign()
{
    // Both values are needed. Without them only the refresh runs, which still hides the conflict
    // box.
    if (pendingConflictId.isNotEmpty() && pendingKey.getKeyCode() != 0)
    {
        // The old owner gives up the key before the selected command takes it, so the two never
        // hold it together.
        registry.clearBinding (pendingConflictId);
        registry.setBinding (selectedCommandId, pendingKey);
    }
    pendingKey = {};
    pendingConflictId = {};
    refresh();
}

// The status is drawn by paint and is not a child component, so it needs a repaint to appear.
void KeyboardShortcutsEditor::setStatus (const juce::String& text, bool isError)
{
    statusText = text;
    statusIsError = isError;
    repaint();
}

void KeyboardShortcutsEditor::saveConfiguration()
{
    // Kept in a member because the dialog outlives this call; a local chooser would be destroyed
    // while still open.
    chooser = std::make_unique<juce::FileChooser> (
        TRANS ("Save keyboard configuration"), ShortcutRegistry::keymapsFolder().getChildFile ("My Shortcuts.kelvykeys"),
        "*.kelvykeys", true);
    // The editor may be deleted while the dialog is open. The callback then finds a null reference
    // and does nothing, just as it does for the empty file that a cancelled dialog returns.
    juce::WeakReference<KeyboardShortcutsEditor> self (this);
    chooser->launchAsync (juce::FileBrowserComponent::saveMode | juce::FileBrowserComponent::canSelectFiles
                              | juce::FileBrowserComponent::warnAboutOverwriting,
                          [self] (const juce::FileChooser& fc)
                          {
                              const auto file = fc.getResult();
                              if (self != nullptr && file != juce::File())
                                  self->saveToFile (file);
                          });
}

void KeyboardShortcutsEditor::saveToFile (juce::File file)
{
    // An existing extension is replaced, not extended: "Keys.xml" becomes "Keys.kelvykeys".
    if (!file.hasFileExtension ("kelvykeys"))
        file = file.withFileExtension ("kelvykeys");
    const auto xml = registry.saveKeymapXml (file.getFileNameWithoutExtension());
    // A missing document and a failed write are reported in the same way.
    if (xml == nullptr || !xml->writeTo (file))
    {
        ThemedDialog::showMessage (TRANS ("Save configuration"),
                                   TRANS ("Could not write to") + " " + file.getFullPathName(), this);
        setStatus (TRANS ("Save failed."), true);
        return;
    }
    setStatus (TRANS ("Saved") + " " + juce::String (xml->getNumChildElements()) + " " + TRANS ("shortcuts to") + " "
                   + file.getFileName(),
               false);
}

void KeyboardShortcutsEditor::loadConfiguration()
{
    chooser = std::make_unique<juce::FileChooser> (TRANS ("Load keyboard configuration"),
                                                   ShortcutRegistry::keymapsFolder(), "*.kelvykeys;*.xml", true);
    juce::WeakReference<KeyboardShortcutsEditor> self (this);
    chooser->launchAsync (juce::FileBrowserComponent::openMode | juce::FileBrowserComponent::canSelectFiles,
                          [self] (const juce::FileChooser& fc)
                          {
                              const auto file = fc.getResult();
                              if (self != nullptr && file != juce::File())
                                  self->applyLoadedFile (file);
                          });
}

// Two failures end early with a message and no refresh: a file that does not parse, and one the
// registry turns down with its own error text.
void KeyboardShortcutsEditor::applyLoadedFile (const juce::File& file)
{
    const auto xml = ShortcutRegistry::readKeymapXml (file);
    if (xml == nullptr)
    {
        ThemedDialog::showMessage (TRANS ("Load configuration"),
                                   file.getFileName() + " " + TRANS ("is not a readable XML file."), this);
        setStatus (TRANS ("Load failed."), true);
        return;
    }
    const auto result = registry.loadKeymapXml (*xml);
    if (!result.ok)
    {
        ThemedDialog::showMessage (TRANS ("Load configuration"), result.error, this);
        setStatus (TRANS ("Load failed."), true);
        return;
    }
    // Runs before the report, so the new keys are in the tree when the message opens.
    refresh();
    showLoadReport (result);
}

void KeyboardShortcutsEditor::showLoadReport (const ShortcutRegistry::LoadResult& result)
{
    const auto name = result.name.isNotEmpty() ? result.name.quoted() : TRANS ("configuration");
    auto status = TRANS ("Loaded") + " " + name + ": " + juce::String (result.applied) + " " + TRANS ("shortcuts");
    // With nothing left out, the status line is enough and no dialog opens.
    if (result.unbound.isEmpty() && result.rejected == 0 && result.unknown == 0)
    {
        setStatus (status, false);
        return;
    }
    // One rejected entry, two unbound commands and three unknown ones give "6 need attention".
    status << " (" << (result.rejected + result.unbound.size() + result.unknown) << " " << TRANS ("need attention)");
    setStatus (status, true);

    juce::String text;
    text << TRANS ("Loaded") << " " << name << " " << TRANS ("and applied") << " " << result.applied << " "
         << TRANS ("shortcuts.") << "\n";
    if (!result.unbound.isEmpty())
    {
        text << "\n"
             << TRANS ("These commands were unbound because the configuration gave their shortcut to something else:")
             << "\n";
        for (const auto& id : result.unbound)
            text << "    " << describeCommand (id) << "\n";
    }
    if (result.unknown > 0)
        text << "\n"
             << result.unknown << " "
             << TRANS ("entries name commands this version of Virodad does not have, and were ignored.") << "\n";
    if (result.rejected > 0)
        text << "\n"
             << result.rejected << " "
             << TRANS ("entries were rejected (they claimed a reserved key, or two commands in one context asked for "
                       "the same key).")
             << "\n";
    ThemedDialog::showMessage (TRANS ("Keyboard configuration"), text, this);
}

void KeyboardShortcutsEditor::resized()
{
    auto area = getLocalBounds();
    searchBox.setBounds (area.removeFromTop (searchHeight));
    area.removeFromTop (gapBelowSearch);
    area.removeFromBottom (bottomMargin);
    auto bottom = area.removeFromBottom (bottomRowHeight);
    area.removeFromBottom (gapAboveBottom);
    bottom.removeFromLeft (4);
    loadButton.setBounds (bottom.removeFromLeft (loadWidth));
    bottom.removeFromLeft (buttonGap);
    saveButton.setBounds (bottom.removeFromLeft (saveWidth));

    // The tree takes 45 percent of the width, held between 250 and 360. At 700 it gets 315,
    // leaving 373 for the panel after the gap of 12. Below 250 the tree takes everything and the
    // panel shrinks to nothing.
    const auto treeWidth = juce::jmin (area.getWidth(), juce::jlimit (250, 360, juce::roundToInt (area.getWidth() * 0.45)));
    tree.setBounds (area.removeFromLeft (treeWidth));
    area.removeFromLeft (treeGap);
    detailPanel->setBounds (area);
}

void KeyboardShortcutsEditor::paint (juce::Graphics& g)
{
    const auto theme = KeyboardShortcutsTheme::roles();
    g.fillAll (theme.background);
    g.setColour (theme.border);
    // Drawn one pixel outside the tree, since children paint over their parent and would cover a
    // line inside their bounds.
    g.drawRect (tree.getBounds().expanded (1), 1);
    if (statusText.isEmpty())
        return;
    g.setColour (statusIsError ? juce::Colour (0xffd8a04a) : theme.dimText);
    g.setFont (juce::Font (11.5f));
    const auto left = saveButton.getRight() + 12;
    // The text gets what is left beside the buttons: they end at 336, so it starts at 348, and an
    // editor 700 wide leaves 348 pixels. A narrower one stops at 0.
    g.drawText (statusText, left, saveButton.getY(), juce::jmax (0, getWidth() - 4 - left), saveButton.getHeight(),
                juce::Justification::centredRight, true);
}
} // namespace Virodad
