#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <vector>

namespace Virodad
{
// The visual mixer's call-out for hiding tracks: a search box, "Select all" /
// "Select none" and a ticked list of tracks. It owns copies of the rows and
// reports every change through its two callbacks; it never sees the panel.
// Message thread.
class TrackVisibilityPopup : public juce::Component, public juce::ListBoxModel
{
public:
    struct Row
    {
        juce::int64 trackId = 0;
        juce::String name;
        juce::Colour colour;
        int number = 0; // position in the track list plus one
        bool visible = true;
    };

    static constexpr int width = 268;
    static constexpr int rowHeight = 22;
    static constexpr int maxShownRows = 12;

    explicit TrackVisibilityPopup (std::vector<Row> rows);
    ~TrackVisibilityPopup() override;

    std::function<void (juce::int64 trackId, bool visible)> onVisibilityToggled;
    std::function<void (const std::vector<juce::int64>& trackIds, bool visible)> onVisibilitySet;

    int getNumRows() override { return (int)filteredRows.size(); }
    void paintListBoxItem (int row, juce::Graphics&, int width, int height, bool selected) override;
    void listBoxItemClicked (int row, const juce::MouseEvent&) override;
    void paint (juce::Graphics&) override;
    void resized() override;

    void applySearch();
    void setAllFiltered (bool visible);

    // Read-only views for tests and the call-out.
    const std::vector<Row>& getRows() const noexcept { return rows; }
    const std::vector<int>& getFilteredRows() const noexcept { return filteredRows; }
    juce::TextEditor& getSearchBox() noexcept { return searchBox; }
    juce::TextButton& getSelectAllButton() noexcept { return selectAllButton; }
    juce::TextButton& getSelectNoneButton() noexcept { return selectNoneButton; }
    juce::ListBox& getList() noexcept { return list; }

    // The height for a number of listed rows: at least one row, at most twelve.
    static int heightForRows (int count);

private:
    std::vector<Row> rows;
    std::vector<int> filteredRows;
    juce::TextEditor searchBox;
    juce::TextButton selectAllButton{"Select all"}, selectNoneButton{"Select none"};
    juce::ListBox list;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (TrackVisibilityPopup)
};
} // namespace Virodad
