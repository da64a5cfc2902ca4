#pragma once

#include "effects/editors/InternalEffectPresetManager.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <vector>

// All presets of one device in two columns, categories and presets, with a
// search field, favourite stars and a menu to star, unstar or delete. It
// reports choices to its bar through three callbacks and touches no file.
// Owned by its call-out box, which may outlive the bar for a moment (its
// dismissal is asynchronous), so it keeps copies of the device and the
// favourites; the bar sends it every change of the favourites. Message thread.
class PresetBrowser : public juce::Component, public juce::ListBoxModel
{
public:
    using Entry = InternalEffectPresetManager::PresetEntry;

    PresetBrowser (const InternalEffectPresetManager& manager, const juce::StringArray& favourites);
    ~PresetBrowser() override;

    std::function<void (const juce::File&)> onPresetChosen, onDeletePreset, onToggleFavourite;

    void refresh();
    void setFavourites (const juce::StringArray& newFavourites);
    void rebuildCategories();
    void applyFilter();

    // The category list's model.
    int getNumRows() override;
    void paintListBoxItem (int row, juce::Graphics&, int width, int height, bool selected) override;
    void selectedRowsChanged (int lastRowSelected) override;

    const std::vector<Entry>& getVisibleEntries() const noexcept { return visible; }
    const juce::StringArray& getCategoryRows() const noexcept { return categories; }
    bool isCategoryAvailable (int row) const;
    juce::TextEditor& getSearchField() noexcept { return searchField; }
    juce::ListBox& getCategoryList() noexcept { return categoryList; }
    juce::ListBox& getPresetList() noexcept { return presetList; }
    // A click on a visible preset row at x within the row (right: the menu).
    void clickPreset (int row, int x, bool rightClick, bool doubleClick = false);
    // The right-click menu's items for a preset row: 2 (un)star, 1 delete.
    juce::PopupMenu presetMenu (int row) const;
    void handleMenuResult (const juce::File& file, int result);

    void paint (juce::Graphics&) override;
    void paintOverChildren (juce::Graphics&) override;
    void resized() override;
    void parentHierarchyChanged() override;

    static const juce::String favouritesRow;

    class HoverListBox : public juce::ListBox
    {
    public:
        HoverListBox();
        ~HoverListBox() override;
        int hoverRow = -1, hoverX = -1;
        void pointerAt (juce::Point<int> local);

    private:
        struct Tracker : juce::MouseListener
        {
            explicit Tracker (HoverListBox& o) : owner (o) {}
            void mouseMove (const juce::MouseEvent& e) override { track (e); }
            void mouseEnter (const juce::MouseEvent& e) override { track (e); }
            void mouseExit (const juce::MouseEvent& e) override { track (e); }
            void mouseDrag (const juce::MouseEvent& e) override { track (e); }
            void track (const juce::MouseEvent& e);
            HoverListBox& owner;
        } tracker{*this};
    };

    class PresetListModel : public juce::ListBoxModel
    {
    public:
        explicit PresetListModel (PresetBrowser* b) : browser (b) {}
        int getNumRows() override;
        void paintListBoxItem (int row, juce::Graphics&, int width, int height, bool selected) override;
        void listBoxItemClicked (int row, const juce::MouseEvent&) override;
        void listBoxItemDoubleClicked (int row, const juce::MouseEvent&) override;

    private:
        PresetBrowser* browser;
    };

private:
    bool isFavourite (const Entry& e) const { return favourites.contains (e.file); }
    bool matchesSearch (const Entry& e) const;
    bool matchesRow (const Entry& e, const juce::String& row) const;
    void paintPresetRow (int row, juce::Graphics&, int width, int height, bool selected);
    void paintRowGround (juce::Graphics&, int row, int width, int height, bool selected, bool hovered) const;

    const InternalEffectPresetManager manager;
    juce::StringArray favourites;
    std::vector<Entry> all, visible;
    juce::StringArray categories;
    juce::Label categoriesLabel{{}, "Categories"}, presetsLabel{{}, "Presets"};
    juce::TextEditor searchField;
    juce::String searchText;
    std::vector<bool> available;
    bool filtering = false;
    HoverListBox categoryList;
    PresetListModel presetModel{this};
    HoverListBox presetList;
};
