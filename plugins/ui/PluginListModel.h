#pragma once

// The plug-in manager's list: every database row in sort order, the rows
// that pass the filter, row painting and clicks; and its column header.

#include "plugins/PluginInfo.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <vector>

class PluginListModel : public juce::ListBoxModel
{
public:
    using PluginInfo = ::PluginInfo;

    std::vector<PluginInfo> plugins;
    std::vector<int> visibleRows;
    juce::String filterText;
    std::function<void (const PluginInfo&)> onShowDetails;
    std::function<void (const PluginInfo&)> onShowContextMenu;
    std::function<void (PluginInfo&)> onToggleStar;
    int sortColumn = 1;
    bool sortDescending = false;

    int getNumRows() override { return (int)visibleRows.size(); }
    void paintListBoxItem (int row, juce::Graphics& g, int width, int height, bool rowIsSelected) override;
    void listBoxItemClicked (int row, const juce::MouseEvent& event) override;
    void listBoxItemDoubleClicked (int row, const juce::MouseEvent& event) override;

    void applyFilter();
    void sortAndFilter();

    PluginInfo* visibleRow (int row);

    // Column geometry shared by rows and header.
    static int nameWidthFor (int width) { return std::max (width - 385, 180); }
    // The column a header click at x picks, or -1 for the gap between "Fmt" and "Type".
    static int columnAt (int x, int width);
};

// The text shown for a type.
juce::String pluginTypeLabel (const juce::String& type);
// The format tag a row shows, from its path (or its stored format).
juce::String pluginFormatTag (const PluginListModel::PluginInfo& row);

void drawStarGlyph (juce::Graphics& g, float centreX, float centreY, float size, bool filled);
void drawCategoryText (juce::Graphics& g, const juce::String& text, int x, int width, int height);

class PluginListHeader : public juce::Component
{
public:
    PluginListModel* model = nullptr; // not owned
    juce::ListBox* list = nullptr;    // not owned

    void mouseDown (const juce::MouseEvent& event) override;
    void paint (juce::Graphics& g) override;
    void drawColumnHeader (juce::Graphics& g, int x, int width, const juce::String& title, int column,
                           juce::Justification justification);

private:
    int listWidth() const;
};
