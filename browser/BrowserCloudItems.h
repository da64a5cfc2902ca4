#pragma once

// The Cloud tab's rows: the root with its status row, folders with their
// images and files with their download and preview progress. The items read
// the shared cloud model and ask the panel for everything else.

#include "browser/BrowserTreeItems.h"

namespace Virodad::Browser
{
class CloudSamplesRootItem : public StarredToggleTreeItem
{
public:
    CloudSamplesRootItem (BrowserPanel* owner, std::shared_ptr<CloudSamplesModel> model);
    bool mightContainSubItems() override { return true; }
    juce::String getUniqueName() const override { return "cloud-samples-root"; }
    int getItemHeight() const override { return 24; }
    juce::String getAccessibilityName() override { return juce::translate ("Cloud"); }
    void itemOpennessChanged (bool isNowOpen) override;
    void paintItem (juce::Graphics&, int width, int height) override;
    // "Loading...", the error, "No cloud samples found." or the top level.
    void rebuildChildren();

private:
    std::shared_ptr<CloudSamplesModel> model;
};

// A cloud file ("cloud-file-" + key): dragged as a "cloud_sample" with its
// key; shows its download and preview progress from the panel.
class CloudSampleFileItem : public StarredTreeItem
{
public:
    CloudSampleFileItem (BrowserPanel& panel, const juce::String& key);
    bool mightContainSubItems() override { return false; }
    juce::String getUniqueName() const override { return "cloud-file-" + key; }
    int getItemHeight() const override { return 22; }
    juce::String getAccessibilityName() override;
    bool isPreviewableFile() const override { return true; }
    void itemSelectionChanged (bool) override {}
    void itemDoubleClicked (const juce::MouseEvent&) override;
    void paintItem (juce::Graphics&, int width, int height) override;
    juce::var getDragSourceDescription() override;
    const juce::String& getKey() const noexcept { return key; }

private:
    juce::String key;
};

// A cloud folder ("Kit/"): its image is asked for when it is made or opened.
class CloudSampleFolderItem : public StarredToggleTreeItem
{
public:
    CloudSampleFolderItem (BrowserPanel& panel, std::shared_ptr<CloudSamplesModel> model, const juce::String& folderKey,
                           bool showAllFiles);
    bool mightContainSubItems() override { return true; }
    juce::String getUniqueName() const override { return "cloud-folder-" + folderKey; }
    int getItemHeight() const override { return 22; }
    juce::String getAccessibilityName() override;
    void paintItem (juce::Graphics&, int width, int height) override;
    void itemOpennessChanged (bool isNowOpen) override;
    const juce::String& getFolderKey() const noexcept { return folderKey; }

private:
    void askForImage();
    std::shared_ptr<CloudSamplesModel> model;
    juce::String folderKey;
    bool showAllFiles;
};

// A row that only tells the library's state.
class CloudStatusItem : public juce::TreeViewItem
{
public:
    CloudStatusItem (BrowserPanel* owner, juce::String text) : owner (owner), text (std::move (text)) {}
    bool mightContainSubItems() override { return false; }
    juce::String getUniqueName() const override { return "cloud-status-" + text; }
    int getItemHeight() const override { return 20; }
    juce::String getAccessibilityName() override { return text; }
    void itemSelectionChanged (bool isNowSelected) override;
    void paintItem (juce::Graphics&, int width, int height) override;

private:
    BrowserPanel* owner;
    juce::String text;
};

// The cloud tree below a folder key ("" for the root): sub-folders first,
// then files, each through the search and starred-only filters.
void fillCloudFolder (BrowserPanel& panel, const std::shared_ptr<CloudSamplesModel>& model, juce::TreeViewItem& parent,
                      const juce::String& folderKey, bool showAllFiles);
} // namespace Virodad::Browser
