#pragma once

#include "browser/TrackPresetDialogModel.h"
#include "browser/TrackPresetPicker.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>
#include <utility>
#include <vector>

namespace Virodad
{
// The browser style of the track preset picker, 960 x 580 in a centred
// call-out: categories, the presets of the chosen one, and a preview of the
// selected preset; search, stars, keyboard browsing, "Load Preset". It loads
// nothing itself: the chosen entry goes to onLoad after the call-out closed,
// and its file joins the recent list. Message thread only.
class TrackPresetDialog : public juce::Component, public juce::TextEditor::Listener, public juce::KeyListener
{
public:
    using PresetEntry = TrackPresetManager::PresetEntry;
    using Category = TrackPresetDialogModel::Category;

    // The right-hand column: what the selected preset holds (name, category,
    // type, factory origin, description, tags and the device chain read from
    // its file), or a hint when nothing is selected. It keeps copies only.
    class PreviewPane : public juce::Component
    {
    public:
        // Where each section goes for the current content and size.
        struct Layout
        {
            juce::Rectangle<int> inner, name, chipLine, rule, description, tags, heading, chain;
        };

        explicit PreviewPane (TrackPresetDialog& owner);
        void setEntry (const PresetEntry* entry);
        bool hasEntry() const noexcept { return shown; }
        const juce::String& getName() const noexcept { return name; }
        const juce::String& getCategoryText() const noexcept { return categoryText; }
        const juce::String& getTypeText() const noexcept { return typeText; }
        bool isFactoryPreset() const noexcept { return isFactory; }
        const juce::StringArray& getTags() const noexcept { return tags; }
        const std::vector<std::pair<juce::String, juce::String>>& getChain() const noexcept { return chain; }
        Layout layout() const;
        // The colour of a chain chip of the given kind.
        static juce::Colour chainColour (const juce::String& kind);
        // Draws the first count of the pane's tags as chips flowing into the
        // area, whose top then moves down past the rows used.
        static void drawTagChips (juce::Graphics& g, juce::Rectangle<int>& area, const PreviewPane& pane, int count);
        void paint (juce::Graphics&) override;

    private:
        TrackPresetDialog& owner;
        bool shown = false, isFactory = false;
        juce::String name, categoryText, typeText, description;
        juce::StringArray tags;
        std::vector<std::pair<juce::String, juce::String>> chain;
    };

    TrackPresetDialog (std::vector<PresetEntry> entries, TrackPresetPicker::ChosenCallback onLoad,
                       TrackPresetPicker::StyleCallback onStyle);
    ~TrackPresetDialog() override;

    void mouseMove (const juce::MouseEvent&) override;
    void mouseExit (const juce::MouseEvent&) override;
    void parentHierarchyChanged() override;
    void paint (juce::Graphics&) override;
    bool keyPressed (const juce::KeyPress&) override;
    void resized() override;

    void textEditorTextChanged (juce::TextEditor&) override;
    void textEditorReturnKeyPressed (juce::TextEditor&) override;
    void textEditorEscapeKeyPressed (juce::TextEditor&) override;
    bool keyPressed (const juce::KeyPress& key, juce::Component*) override { return keyPressed (key); }

    void selectPresetRow (int row);
    const PresetEntry* getSelectedEntry() const;
    void loadSelectedPreset();
    void closeWithResult (int result);
    void selectCategory (int index);
    // A click at x in a preset row of the given width (star or plain choice).
    void clickPresetRow (int row, int x, int rowWidth);

    const std::vector<Category>& getCategories() const noexcept { return categories; }
    const std::vector<int>& getRows() const noexcept { return rows; }
    int getSelectedCategory() const noexcept { return selectedCategory; }
    int getSelectedRow() const noexcept { return selectedRow; }
    juce::TextEditor& getSearchBox() noexcept { return searchBox; }
    juce::ListBox& getCategoryList() noexcept { return categoryList; }
    juce::ListBox& getPresetList() noexcept { return presetList; }
    juce::Label& getCountLabel() noexcept { return countLabel; }
    juce::TextButton& getLoadButton() noexcept { return loadButton; }
    TrackPresetPicker::StyleSwitch* getStyleSwitch() noexcept { return styleSwitch.get(); }
    PreviewPane& getPreviewPane() noexcept { return previewPane; }

    static constexpr int defaultWidth = 960, defaultHeight = 580;
    // The default size, shrunk to leave 48 pixels of the display's user area free.
    static juce::Point<int> sizeForDisplay (juce::Rectangle<int> userArea);

private:
    struct CategoryListModel;
    struct PresetListModel;

    void rebuildModel (bool keepSelection);
    bool isFavourite (const PresetEntry& entry) const;
    void styleChosen (TrackPresetPicker::Style style);
    void paintCategoryRow (juce::Graphics&, int row, int w, int h, bool selected, bool hovered);
    void paintPresetRow (juce::Graphics&, int row, int w, int h, bool selected, bool hovered);
    void paintHints (juce::Graphics&);

    std::vector<PresetEntry> entries;
    TrackPresetPicker::ChosenCallback onLoad;
    TrackPresetPicker::StyleCallback onStyle;
    juce::String searchText;
    std::vector<Category> categories;
    int selectedCategory = 0;
    std::vector<int> rows;
    int selectedRow = -1;
    std::vector<juce::String> recentPaths;
    std::unique_ptr<CategoryListModel> categoryModel;
    std::unique_ptr<PresetListModel> presetModel;
    PreviewPane previewPane;
    juce::TextEditor searchBox;
    juce::Label titleLabel, categoriesHeading, presetsHeading, previewHeading;
    juce::ListBox categoryList, presetList;
    juce::Label countLabel;
    juce::TextButton loadButton, cancelButton;
    std::unique_ptr<TrackPresetPicker::StyleSwitch> styleSwitch;
    juce::Point<int> hintOrigin;
};
} // namespace Virodad
