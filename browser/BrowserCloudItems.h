#pragma once

// The Cloud tab's rows: the root with its status row, folder cards with
// their image, tags and link icons, and files with their waveform, download
// and preview progress. The items read the shared cloud model and ask the
// panel for everything else. Message thread.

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

// A cloud folder ("Kit/"): a card with its description, tag chips, play and
// link icons and cover image when the service tells of them; a plain row
// otherwise. The hit areas are where the last paint put the icons.
class CloudSampleFolderItem : public StarredToggleTreeItem
{
public:
    CloudSampleFolderItem (BrowserPanel* owner, std::shared_ptr<CloudSamplesModel> model, const juce::String& folderKey,
                           const juce::String& displayName);
    bool mightContainSubItems() override { return true; }
    juce::String getUniqueName() const override { return "cloud-folder-" + folderKey; }
    int getItemHeight() const override;
    juce::String getAccessibilityName() override { return displayName; }
    void paintItem (juce::Graphics&, int width, int height) override;
    void itemClicked (const juce::MouseEvent&) override;
    void itemOpennessChanged (bool isNowOpen) override;
    void rebuildChildren();

    const CloudFolderInfo* findFolderInfo() const;
    const juce::Image* findFolderImage() const; // a valid image only
    // The cover's height in a 128 px wide box: 64..128, 72 until it is loaded.
    int imageHeight() const;
    void paintTagChips (juce::Graphics&, int x, int y, int blockWidth, const juce::StringArray& tags);
    void paintLinkIcons (juce::Graphics&, int x, int y, bool hasPreview, bool playing, bool hasYouTube,
                         bool hasSoundCloud);

    const juce::String& getFolderKey() const noexcept { return folderKey; }
    juce::Rectangle<int> getPlayArea() const noexcept { return playArea; }
    juce::Rectangle<int> getYoutubeArea() const noexcept { return youtubeArea; }
    juce::Rectangle<int> getSoundcloudArea() const noexcept { return soundcloudArea; }

private:
    void askForImage();
    std::shared_ptr<CloudSamplesModel> model;
    juce::String folderKey, displayName;
    juce::Rectangle<int> playArea, youtubeArea, soundcloudArea;
};

// A cloud sample ("cloud-file-" + key): dragged as a "cloud_sample"; its
// waveform, when the service sent one, starts or seeks its preview.
class CloudSampleFileItem : public StarredTreeItem
{
public:
    CloudSampleFileItem (BrowserPanel* owner, CloudSampleEntry sample, std::shared_ptr<CloudSamplesModel> model);
    ~CloudSampleFileItem() override;
    bool mightContainSubItems() override { return false; }
    juce::String getUniqueName() const override { return "cloud-file-" + sample.key; }
    int getItemHeight() const override { return sample.waveform.empty() ? 22 : 50; }
    juce::String getAccessibilityName() override { return cloudKeyName (sample.key); }
    bool isPreviewableFile() const override { return true; }
    void itemSelectionChanged (bool) override {}
    void itemClicked (const juce::MouseEvent&) override;
    void itemDoubleClicked (const juce::MouseEvent&) override;
    void paintItem (juce::Graphics&, int width, int height) override;
    juce::var getDragSourceDescription() override;
    const juce::String& getKey() const noexcept { return sample.key; }
    // The file's name with its download state: "kick.wav (42%)".
    juce::String rowLabel() const;
    juce::Rectangle<int> getWaveformArea() const noexcept { return waveformArea; }

private:
    juce::Path waveformPath (int width) const;
    CloudSampleEntry sample;
    std::shared_ptr<CloudSamplesModel> model;
    juce::Rectangle<int> waveformArea;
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
} // namespace Virodad::Browser
