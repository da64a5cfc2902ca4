#pragma once

// What every browser row shares: the starrable base, the bases that open on
// a single click, the favourite keys and the row drawing. Items ask only
// their panel, which may be null (then nothing is starred, hovered or
// called). Items never survive a rebuild: only their ids do. Message thread.

#include "browser/BrowserPanel.h"

namespace Virodad::Browser
{
class StarredTreeItem : public juce::TreeViewItem
{
public:
    explicit StarredTreeItem (BrowserPanel* owner);

    bool mightContainSubItems() override = 0;
    int getItemHeight() const override { return 20; }
    void itemSelectionChanged (bool isNowSelected) override;
    void itemClicked (const juce::MouseEvent&) override;
    juce::var getDragSourceDescription() override { return {}; }
    // Sample rows keep the sample preview when they are selected.
    virtual bool isPreviewableFile() const { return false; }

    bool isHovered() const;
    // A star click toggles the key and ends the click's handling.
    bool handleStarClick (const juce::MouseEvent&);
    // The same for a row whose star sits in its top rowHeight pixels.
    bool handleStarClick (const juce::MouseEvent&, int rowHeight);
    void paintStar (juce::Graphics&, int width, int height);

    void setStarKey (juce::String key) { starKey = std::move (key); }
    const juce::String& getStarKey() const noexcept { return starKey; }
    BrowserPanel* getOwner() const noexcept { return owner; }

protected:
    BrowserPanel* owner;
    juce::String starKey;
    int lastRowWidth = 0;
};

// A starrable row that opens and closes on a single click away from its star.
class StarredToggleTreeItem : public StarredTreeItem
{
public:
    using StarredTreeItem::StarredTreeItem;
    void itemClicked (const juce::MouseEvent&) override;

protected:
    juce::uint32 lastToggleTime = 0;
};

// A root without a star that only opens and closes.
class ToggleOnClickTreeItem : public juce::TreeViewItem
{
public:
    explicit ToggleOnClickTreeItem (BrowserPanel* owner) : owner (owner) {}
    void itemClicked (const juce::MouseEvent&) override;

protected:
    BrowserPanel* owner;
    juce::uint32 lastToggleTime = 0;
};

// ---- drawing shared by every row

juce::Rectangle<int> starArea (int rowWidth, int rowHeight);
void drawStarMark (juce::Graphics&, int rowWidth, int rowHeight, bool starred);
void paintRowBackground (juce::Graphics&, int width, int height, bool selected, bool hovered);
// The open/close chevron sits in the top chevronRowHeight pixels (the whole row when 0).
void paintFolderRowBackground (juce::Graphics&, juce::TreeViewItem& item, int width, int height, bool selected,
                               bool hovered, int chevronRowHeight = 0);
void drawRowIcon (juce::Graphics&, int rowHeight, const juce::Image& image, int x, int size);
void drawFolderIcon (juce::Graphics&, int rowHeight);
void drawRowText (juce::Graphics&, int width, int height, const juce::String& text, juce::Colour colour, bool bold,
                  int x, int rightMargin, float fontHeight);
// The text colour of every row: the browser's, lighter under the pointer.
juce::Colour rowTextColour (bool hovered);
// A browser icon in the theme's accent (null when there is none).
juce::Image loadTintedIcon (const juce::String& name);
// The browser's starred set when there is a panel, else false.
bool ownerStarred (const BrowserPanel* owner, const juce::String& key);

// ---- keys

// The favourite key of a device: built-in ones by id alone, hosted ones by id
// and name, a device without an id by its name.
juce::String deviceStarKey (const juce::String& kind, const juce::String& name, const juce::String& id);
// Presets of one device are told apart by index: two may share a name.
juce::String presetUniqueName (const juce::String& kind, const juce::String& id, const juce::String& deviceName,
                               int presetIndex);

// The Library tab's hidden root: the device roots, track presets, samples,
// the notes categories and the tutorials, each only when something in it
// passes the search and the star filter.
class BrowserRootItem : public juce::TreeViewItem
{
public:
    explicit BrowserRootItem (BrowserPanel* owner) : owner (owner) {}
    bool mightContainSubItems() override { return true; }
    juce::String getUniqueName() const override { return "browser-root"; }
    int getItemHeight() const override { return 0; } // never shown
    void itemOpennessChanged (bool isNowOpen) override;
    void rebuildChildren();

private:
    BrowserPanel* owner;
};

// The three roots, one per mode.
std::unique_ptr<juce::TreeViewItem> makeBrowserRootItem (BrowserPanel& panel);
std::unique_ptr<juce::TreeViewItem> makeProjectRootItem (BrowserPanel& panel);
std::unique_ptr<juce::TreeViewItem> makeCloudSamplesRootItem (BrowserPanel& panel);

// File kinds the samples tree shows.
bool isBrowserAudioFile (const juce::File& file);
bool isBrowserMidiFile (const juce::File& file);
} // namespace Virodad::Browser
