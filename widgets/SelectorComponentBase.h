#pragma once

#include "widgets/ThemedButtons.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <memory>
#include <vector>

// The body of every searchable picker shown in a call-out: search box, star
// filter, sort menu, a grid of 280-px cells under header rows, the edge that
// changes the column count, and the sizing that grows the pop-up with its
// content. Subclasses fill the entries and answer per-item questions. The
// two picker preferences (A-Z sorting, columns) are shared by all pickers.
// Message thread only.
class SelectorComponentBase : public juce::Component, public juce::TextEditor::Listener, private juce::Timer
{
public:
    struct Entry
    {
        int kind = 2; // 0 section header, 1 group header, 2 item, 3 separator
        int itemIndex = -1;
        juce::String label;
    };

    struct Row
    {
        int y = 0, height = 0, firstEntry = 0, entryCount = 1;
    };

    static constexpr int cellWidth = 280;
    static constexpr int searchPauseMs = 200;

    ~SelectorComponentBase() override;

    void paint (juce::Graphics&) override;
    void resized() override;

    void textEditorTextChanged (juce::TextEditor&) override;
    void textEditorReturnKeyPressed (juce::TextEditor&) override;
    void textEditorEscapeKeyPressed (juce::TextEditor&) override;

    virtual int getHeaderExtraWidth() { return 0; }
    virtual void layoutHeaderExtra (juce::Rectangle<int>) {}
    virtual bool hasFilterRow() { return false; }
    virtual void layoutFilterRow (juce::Rectangle<int>) {}
    virtual void rebuildEntries() = 0;
    virtual bool isItemEmphasised (int item) = 0;
    virtual bool isItemStarred (int item) = 0;
    virtual void itemChosen (int item) = 0;
    // Returns the item's new starred state.
    virtual bool toggleItemStar (int) { return false; }
    virtual bool canStarItem (int) { return false; }
    virtual juce::String getItemBadge (int) { return {}; }
    virtual juce::String getItemTag (int) { return {}; }
    virtual bool isItemAccented (int) { return false; }

    void resetLayoutAndRebuild();
    void setColumnCount (int count);
    void showSortMenuPopup();

    // The search text as subclasses match it: trimmed, lower case.
    juce::String getSearchText() const;
    void setSearchText (const juce::String& text);
    int findEntryByName (const juce::String& lowerCaseQuery) const;
    // Picks an entry as a typed name would (the control commands' menu pick).
    bool chooseEntryByName (const juce::String& lowerCaseQuery);
    bool getEntryBoundsByName (const juce::String& lowerCaseQuery, juce::Rectangle<int>& out);
    bool getSearchBoxBounds (juce::Rectangle<int>& out) const;

    // Layout and hit tests (list coordinates).
    int entryAt (int x, int y) const;
    juce::Rectangle<int> entryBounds (int entry) const;
    int getColumnsUsed() const noexcept { return columnsUsed; }
    // The room kept right of the list for its scroll bar; the picker's width
    // includes it.
    int getExtraMargin() const noexcept { return scrollbarAllowance(); }
    int getContentHeight() const noexcept { return contentHeight; }
    int getVisibleHeight() const noexcept { return visibleHeight; }
    int getHoveredEntry() const noexcept { return hoveredEntry; }
    const std::vector<Entry>& getEntries() const noexcept { return entries; }
    juce::TextEditor& getSearchBox() noexcept { return searchBox; }
    juce::Component& getListComponent() noexcept { return list; }
    juce::Component& getStarFilterComponent() noexcept { return starFilter; }
    juce::Component& getResizeEdgeComponent() noexcept { return resizeEdge; }
    juce::Viewport& getViewport() noexcept { return viewport; }
    bool isStarFilterOn() const noexcept { return starFilterOn; }
    // Display width the column limit is taken from (tests set it).
    static void setDisplayWidthForTesting (int width);

    // Shows a picker: over the area inside the parent, or anchored on screen.
    static void launchCallOut (std::unique_ptr<juce::Component> content, juce::Rectangle<int> area,
                               juce::Component* parent);
    // Shows a picker or dialog modal and centred over a screen area, no arrow.
    static juce::CallOutBox& launchCentredCallOut (std::unique_ptr<juce::Component> content,
                                                   juce::Rectangle<int> area);
    static void styleSearchBox (juce::TextEditor& editor, const juce::String& placeholder);

    static bool isSortAlphabetical();
    static void setSortAlphabetical (bool on);
    static int getColumnsPreference();
    static void setColumnsPreference (int columns);
    static void setPreferencesChangedCallback (std::function<void()> callback);

protected:
    SelectorComponentBase (bool showStarFilter, bool starFilterOn, std::function<void (bool)> onStarFilterChanged,
                           bool showSortMenu);

    void updateColumnCount();
    // Fixes that room until the next explicit relayout (a filter or column change).
    void setExtraMargin (int pixels);

    std::vector<Entry> entries;
    bool starFilterOn;

private:
    struct ListComp : juce::Component
    {
        explicit ListComp (SelectorComponentBase& o) : owner (o) {}
        void paint (juce::Graphics&) override;
        void mouseMove (const juce::MouseEvent&) override;
        void mouseExit (const juce::MouseEvent&) override;
        void mouseDown (const juce::MouseEvent&) override;
        SelectorComponentBase& owner;
    };
    struct StarFilter : juce::Component, juce::SettableTooltipClient
    {
        explicit StarFilter (SelectorComponentBase& o) : owner (o) {}
        void paint (juce::Graphics&) override;
        void mouseDown (const juce::MouseEvent&) override;
        void mouseEnter (const juce::MouseEvent&) override { hovered = true; repaint(); }
        void mouseExit (const juce::MouseEvent&) override { hovered = false; repaint(); }
        SelectorComponentBase& owner;
        bool hovered = false;
    };
    struct ResizeEdge : juce::Component, juce::SettableTooltipClient
    {
        explicit ResizeEdge (SelectorComponentBase& o) : owner (o) {}
        void paint (juce::Graphics&) override;
        void mouseDown (const juce::MouseEvent&) override;
        void mouseDrag (const juce::MouseEvent&) override;
        void mouseDoubleClick (const juce::MouseEvent&) override;
        void mouseEnter (const juce::MouseEvent&) override { hovered = true; repaint(); }
        void mouseExit (const juce::MouseEvent&) override { hovered = false; repaint(); }
        SelectorComponentBase& owner;
        int dragStartX = 0, startColumns = 1;
        bool hovered = false;
    };

    void timerCallback() override;
    int buildRows (int columns);
    int scrollbarAllowance() const;
    bool filterRowExists();
    void paintItem (juce::Graphics& g, int entry, int x, int y);
    static int maxColumns();

    juce::Viewport viewport;
    ResizeEdge resizeEdge{*this};
    StarFilter starFilter{*this};
    ListComp list{*this};
    std::vector<juce::Point<int>> cellPositions;
    std::vector<Row> rows;
    bool showStarFilter;
    std::function<void (bool)> onStarFilterChanged;
    int hoveredEntry = -1;
    int contentHeight = 0;
    int columnsUsed = 1;
    int visibleHeight = 60;
    int lockedColumns = -1;
    int lockedScrollbarWidth = -1;
    bool relayoutRunning = false;
    int layoutColumns = 1;
    juce::Colour accentColour, sectionFillColour, groupFillColour;
    juce::TextEditor searchBox;
    bool showSortMenu;
    std::unique_ptr<Virodad::ThemedControls::MenuButton> sortButton;
};

// Dismisses the first call-out box above the component.
void dismissEnclosingCallOutBox (juce::Component* component);

// The plug-in type pill: its width for a tag (0 when empty) and its painter.
int pluginTypeTagWidth (const juce::String& tag);
void drawPluginTypeTag (juce::Graphics& g, const juce::String& tag, int x, int y, int height, int width,
                        bool highlighted);
