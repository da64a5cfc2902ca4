#pragma once

// The Library tab's samples and drum beats, read from disk one level each
// time a folder opens: audio files under the samples folder and its links,
// MIDI files under the notes folder's categories. Message thread.

#include "browser/BrowserTreeItems.h"

#include <set>

namespace Virodad::Browser
{
// Dragged as "browser_sample"; its selection keeps the sample preview.
class SampleFileItem : public StarredTreeItem
{
public:
    SampleFileItem (BrowserPanel* owner, juce::File file);
    bool mightContainSubItems() override { return false; }
    juce::String getUniqueName() const override { return "sample-" + file.getFullPathName(); }
    int getItemHeight() const override { return 22; }
    juce::String getAccessibilityName() override { return file.getFileNameWithoutExtension(); }
    bool isPreviewableFile() const override { return true; }
    void itemSelectionChanged (bool) override {}
    void itemClicked (const juce::MouseEvent&) override;
    void itemDoubleClicked (const juce::MouseEvent&) override;
    void paintItem (juce::Graphics&, int width, int height) override;
    juce::var getDragSourceDescription() override;
    const juce::File& getFile() const noexcept { return file; }

private:
    juce::File file;
};

// Dragged as "browser_midi".
class DrumbeatFileItem : public StarredTreeItem
{
public:
    DrumbeatFileItem (BrowserPanel* owner, juce::File file);
    bool mightContainSubItems() override { return false; }
    juce::String getUniqueName() const override { return "drumbeat-" + file.getFullPathName(); }
    int getItemHeight() const override { return 22; }
    juce::String getAccessibilityName() override { return file.getFileNameWithoutExtension(); }
    void itemSelectionChanged (bool) override {}
    void itemClicked (const juce::MouseEvent&) override;
    void paintItem (juce::Graphics&, int width, int height) override;
    juce::var getDragSourceDescription() override;
    const juce::File& getFile() const noexcept { return file; }

private:
    juce::File file;
};

// A folder row: "sample-folder-" or "drumbeat-folder-" + its path.
class FileFolderItem : public StarredToggleTreeItem
{
public:
    FileFolderItem (BrowserPanel* owner, juce::File folder, bool midi);
    bool mightContainSubItems() override { return true; }
    juce::String getUniqueName() const override;
    int getItemHeight() const override { return 22; }
    juce::String getAccessibilityName() override { return folder.getFileName(); }
    void itemOpennessChanged (bool isNowOpen) override;
    void paintItem (juce::Graphics&, int width, int height) override;
    const juce::File& getFolder() const noexcept { return folder; }

protected:
    virtual juce::String rowText() const { return folder.getFileName(); }
    juce::File folder;
    bool midi;
};

class SampleFolderItem : public FileFolderItem
{
public:
    SampleFolderItem (BrowserPanel* owner, juce::File folder) : FileFolderItem (owner, std::move (folder), false) {}
    void itemClicked (const juce::MouseEvent&) override;
};

class DrumbeatFolderItem : public FileFolderItem
{
public:
    DrumbeatFolderItem (BrowserPanel* owner, juce::File folder) : FileFolderItem (owner, std::move (folder), true) {}
};

// A folder linked into the Samples root ("→ " + its label), starred under its link id.
class LinkedSampleFolderItem : public FileFolderItem
{
public:
    LinkedSampleFolderItem (BrowserPanel* owner, juce::File folder, juce::String label, bool removable);
    juce::String getUniqueName() const override { return "sample-link-" + folder.getFullPathName(); }
    juce::String getAccessibilityName() override { return label; }
    void itemClicked (const juce::MouseEvent&) override;
    bool isRemovable() const noexcept { return removable; }

protected:
    juce::String rowText() const override { return juce::String::fromUTF8 ("\xe2\x86\x92 ") + label; }

private:
    juce::String label;
    bool removable;
};

class SamplesRootItem : public StarredToggleTreeItem
{
public:
    SamplesRootItem (BrowserPanel* owner, juce::File folder);
    bool mightContainSubItems() override { return true; }
    juce::String getUniqueName() const override { return "samples-root"; }
    int getItemHeight() const override { return 24; }
    juce::String getAccessibilityName() override { return juce::translate ("Samples"); }
    void itemOpennessChanged (bool isNowOpen) override;
    void itemClicked (const juce::MouseEvent&) override;
    void paintItem (juce::Graphics&, int width, int height) override;
    // The "Drumkits" link, the user's links, then the samples folder (made when missing).
    void rebuildChildren();

private:
    juce::File folder;
};

class NotesCategoryRootItem : public StarredToggleTreeItem
{
public:
    NotesCategoryRootItem (BrowserPanel* owner, juce::File folder, juce::String label);
    bool mightContainSubItems() override { return true; }
    juce::String getUniqueName() const override { return "notes-category-root-" + folder.getFullPathName(); }
    int getItemHeight() const override { return 24; }
    juce::String getAccessibilityName() override { return label; }
    void itemOpennessChanged (bool isNowOpen) override;
    void paintItem (juce::Graphics&, int width, int height) override;
    void rebuildChildren();

private:
    juce::File folder;
    juce::String label;
};

// The folder's sub-folders, then its files of the kind, through the owner's
// search and star filter (none without an owner).
void addSampleFolderChildren (juce::TreeViewItem& parent, const juce::File& folder, BrowserPanel* owner,
                              bool createIfMissing);
void addDrumbeatFolderChildren (juce::TreeViewItem& parent, const juce::File& folder, BrowserPanel* owner,
                                bool createIfMissing);
void addLinkedSampleFolder (StarredTreeItem& parent, const juce::File& folder, const juce::String& label,
                            const juce::String& linkId, bool removable);
// Whether a starred key names something below the folder (not the folder itself).
bool hasStarredDescendant (const std::set<juce::String>& starred, const juce::File& folder, const juce::String& filePrefix,
                           const juce::String& folderPrefix);
bool hasStarredSampleDescendant (const BrowserPanel& browser, const juce::File& folder);

// The Samples root and one root per notes category, when they pass the filters.
void addSamplesRoot (BrowserPanel& panel, juce::TreeViewItem& parent);
void addNotesCategoryRoots (BrowserPanel& panel, juce::TreeViewItem& parent);
} // namespace Virodad::Browser
