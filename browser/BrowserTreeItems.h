#pragma once

// The browser's tree items. Every item keeps its panel and asks it for the
// search text, the match rules, the favourites and the hovered row; a folder
// builds its children each time it opens. Items never survive a rebuild:
// only their ids do. Message thread.

#include "browser/BrowserPanel.h"

#include <functional>

namespace Virodad::Browser
{
class StarredTreeItem : public juce::TreeViewItem
{
public:
    StarredTreeItem (BrowserPanel& panel, juce::String id, juce::String label, juce::String starKey,
                     bool isFolder = false);

    juce::String getUniqueName() const override { return id; }
    bool mightContainSubItems() override { return folder; }
    int getItemHeight() const override { return rowHeight; }
    void paintItem (juce::Graphics&, int width, int height) override;
    juce::var getDragSourceDescription() override { return makeDrag ? makeDrag() : drag; }
    void itemOpennessChanged (bool isNowOpen) override;
    void itemDoubleClicked (const juce::MouseEvent&) override;
    void itemSelectionChanged (bool isNowSelected) override;
    void itemClicked (const juce::MouseEvent&) override;

    const juce::String& getLabel() const noexcept { return label; }
    const juce::String& getStarKey() const noexcept { return starKey; }
    void setDragDescription (juce::var description) { drag = std::move (description); }
    // Made when a drag starts: a folder of thousands of files builds none up front.
    void setDragDescriptionMaker (std::function<juce::var()> make) { makeDrag = std::move (make); }
    // Builds the children of a folder (called each time it opens).
    std::function<void (StarredTreeItem&)> fill;
    std::function<void()> onDoubleClick, onSelected;
    // A row that acts on a plain left click (a history step).
    std::function<void()> onClick;
    // A right click shows this item's menu at the screen point.
    std::function<void (juce::Point<int>)> onContextMenu;
    // Marks the row as the current one (the undo history's position).
    bool emphasised = false;
    // A row of the current list without a star (status rows).
    bool showsStar = true;
    // Room left of the label for a picture the item draws itself.
    int labelIndent = 0;

    static constexpr int rowHeight = 22;

protected:
    BrowserPanel& panel;

private:
    juce::String id, label, starKey;
    bool folder;
    juce::var drag;
    std::function<juce::var()> makeDrag;
    juce::int64 lastClickMs = 0;
};

// A cloud file ("cloud-file-" + key): dragged as a "cloud_sample" with its
// key; shows its download and preview progress from the panel.
class CloudSampleFileItem : public StarredTreeItem
{
public:
    CloudSampleFileItem (BrowserPanel& panel, const juce::String& key);
    void paintItem (juce::Graphics&, int width, int height) override;
    const juce::String& getKey() const noexcept { return key; }

private:
    juce::String key;
};

// A cloud folder ("Kit/"): its image is asked for when it is made or opened.
class CloudSampleFolderItem : public StarredTreeItem
{
public:
    CloudSampleFolderItem (BrowserPanel& panel, std::shared_ptr<CloudSamplesModel> model, const juce::String& folderKey,
                           bool showAllFiles);
    void paintItem (juce::Graphics&, int width, int height) override;
    void itemOpennessChanged (bool isNowOpen) override;
    const juce::String& getFolderKey() const noexcept { return folderKey; }

private:
    void askForImage();
    std::shared_ptr<CloudSamplesModel> model;
    juce::String folderKey;
};

// The cloud tree below a folder key ("" for the root): sub-folders first,
// then files, each through the search and starred-only filters.
void fillCloudFolder (BrowserPanel& panel, const std::shared_ptr<CloudSamplesModel>& model, StarredTreeItem& parent,
                      const juce::String& folderKey, bool showAllFiles);

// The three roots, one per mode.
std::unique_ptr<StarredTreeItem> makeBrowserRootItem (BrowserPanel& panel);
std::unique_ptr<StarredTreeItem> makeProjectRootItem (BrowserPanel& panel);
std::unique_ptr<StarredTreeItem> makeCloudSamplesRootItem (BrowserPanel& panel);

// The star glyph: a five-pointed star in the square, filled or outlined.
void drawStarGlyph (juce::Graphics& g, juce::Rectangle<float> square, bool filled);

// The favourite key of a device: built-in ones by id alone, hosted ones by id
// and name, a device without an id by its name.
juce::String deviceStarKey (const juce::String& kind, const juce::String& name, const juce::String& id);
// Presets of one device are told apart by index: two may share a name.
juce::String presetUniqueName (const juce::String& kind, const juce::String& id, const juce::String& deviceName,
                               int presetIndex);

// File kinds the samples tree shows.
bool isBrowserAudioFile (const juce::File& file);
bool isBrowserMidiFile (const juce::File& file);
} // namespace Virodad::Browser
