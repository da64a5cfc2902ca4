/*
 * Keeps its state in layers: the items as given, the matches as positions in the items, and the
 * selected and hovered rows as positions in the matches. A change in one layer makes the later
 * ones stale, so refilter() rebuilds matches and selection, and syncList() then carries them to
 * the list box. The palette is the list's own model, and two small helper classes bring it the
 * search field's keys and the list's mouse events.
 */
#pragma once

// The command palette: an overlay over the main window that lists the
// enabled commands with their category and key, narrows them by a fuzzy
// match on the typed text and runs the chosen one. Message thread only.

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <vector>

namespace Virodad
{
struct CommandPaletteItem
{
    juce::String id, label, category, shortcut;
    // A snapshot taken when the items are provided; refilter() leaves out items where it is false.
    bool enabled = true;
};

struct CommandPaletteMatch
{
    // `item` is a position in the palette's items, so a match is valid just until they are
    // replaced.
    int item = 0, score = 0;
};

class CommandPalette : public juce::Component, public juce::ListBoxModel
{
public:
    struct FuzzyResult
    {
        bool matched = false;
        int score = 0;
    };

    CommandPalette();
    ~CommandPalette() override;

    // Called on each open(), so enabled states are as fresh as the opening; without it the items
    // from setItems() stay in use.
    std::function<std::vector<CommandPaletteItem>()> itemsProvider;
    // Called after the palette has closed, with an id that is never empty.
    std::function<void (const juce::String& id)> onCommandChosen;
    std::function<void()> onClosed;

    void setItems (std::vector<CommandPaletteItem> items);
    void setQuery (const juce::String& query);
    void open();
    void dismiss();
    void executeSelected();
    bool handleKey (const juce::KeyPress& key);
    void moveSelection (int delta);

    static FuzzyResult fuzzyMatch (const juce::String& query, const juce::String& text);
    // Depends on the number of matches as well as on the component's size.
    juce::Rectangle<int> getPanelBounds() const;

    const std::vector<CommandPaletteMatch>& getMatches() const noexcept { return matches; }
    const std::vector<CommandPaletteItem>& getItems() const noexcept { return items; }
    int getSelectedIndex() const noexcept { return selectedIndex; }
    juce::TextEditor& getSearchField() noexcept { return search; }

    void paint (juce::Graphics&) override;
    void resized() override;
    void mouseDown (const juce::MouseEvent&) override;
    bool keyPressed (const juce::KeyPress&) override;

    int getNumRows() override { return (int) matches.size(); }
    void paintListBoxItem (int row, juce::Graphics&, int width, int height, bool selected) override;
    void listBoxItemClicked (int row, const juce::MouseEvent&) override;
    void returnKeyPressed (int) override { executeSelected(); }

private:
    // Offers each key to the palette first and falls back to normal editing when it is refused.
    class SearchBox : public juce::TextEditor
    {
    public:
        std::function<bool (const juce::KeyPress&)> onKeyPress;
        bool keyPressed (const juce::KeyPress& key) override
        {
            return (onKeyPress && onKeyPress (key)) || juce::TextEditor::keyPressed (key);
        }
    };

    // Needed because the list's children receive the mouse events, not the palette.
    class HoverTracker : public juce::MouseListener
    {
    public:
        explicit HoverTracker (CommandPalette& p) : palette (p) {}
        void mouseMove (const juce::MouseEvent& e) override { palette.updateHover (e); }
        void mouseEnter (const juce::MouseEvent& e) override { palette.updateHover (e); }
        void mouseDrag (const juce::MouseEvent& e) override { palette.updateHover (e); }
        void mouseExit (const juce::MouseEvent&) override { palette.setHover (-1); }

    private:
        CommandPalette& palette;
    };

    void refilter();
    void syncList();
    void updateHover (const juce::MouseEvent& e);
    void setHover (int row);
    void drawShortcutChips (juce::Graphics& g, juce::Rectangle<int>& area, const juce::String& shortcut, bool selected);

    std::vector<CommandPaletteItem> items;
    std::vector<CommandPaletteMatch> matches;
    juce::String query;
    // Rows in `matches`, not in `items`; -1 means none.
    int selectedIndex = -1, hoverIndex = -1;
    SearchBox search;
    juce::ListBox list{"commandPaletteList", this};
    // Must stay after `list`: the destructor's removeMouseListener() needs both alive.
    HoverTracker hover{*this};
};
} // namespace Virodad
