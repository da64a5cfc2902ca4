// The cloud sample tree: the root with its status row, folders with their
// images and files with their download and preview progress. The items read
// the shared cloud model and ask the panel for everything else.

#include "browser/BrowserCloudItems.h"
#include "browser/CloudFolderListing.h"

#include "theme/ThemePalette.h"

namespace Virodad::Browser
{
// ---- files

CloudSampleFileItem::CloudSampleFileItem (BrowserPanel& p, const juce::String& k) : StarredTreeItem (&p), key (k)
{
    setStarKey ("star:cloud:" + k);
}

juce::String CloudSampleFileItem::getAccessibilityName() { return cloudKeyName (key); }

juce::var CloudSampleFileItem::getDragSourceDescription()
{
    auto* o = new juce::DynamicObject();
    o->setProperty ("type", "cloud_sample");
    o->setProperty ("name", cloudKeyName (key));
    o->setProperty ("key", key);
    return juce::var (o);
}

void CloudSampleFileItem::itemDoubleClicked (const juce::MouseEvent&)
{
    if (owner != nullptr && owner->onCloudSampleDoubleClicked)
        owner->onCloudSampleDoubleClicked (key, cloudKeyName (key));
}

void CloudSampleFileItem::paintItem (juce::Graphics& g, int width, int height)
{
    lastRowWidth = width;
    const bool hovered = isHovered();
    paintRowBackground (g, width, height, isSelected(), hovered);
    drawRowText (g, width, height, cloudKeyName (key), rowTextColour (hovered), false, 6, 21, 13.0f);
    paintStar (g, width, height);
    auto& panel = *owner;
    const auto& palette = ThemePalette::instance();
    const auto bar = juce::Rectangle<float> (14.0f, (float) height - 3.0f, juce::jmax (0.0f, (float) width - 30.0f), 2.0f);
    if (const auto progress = panel.cloudSampleProgressFor (key); progress > -2.0f)
    {
        // Unknown progress shows as a faint full bar.
        g.setColour (palette.text.muted.withAlpha (0.35f));
        g.fillRect (bar);
        if (progress >= 0.0f)
        {
            g.setColour (palette.accent.primary);
            g.fillRect (bar.withWidth (bar.getWidth() * juce::jlimit (0.0f, 1.0f, progress)));
        }
    }
    if (const auto played = panel.cloudPreviewPosition (key); played >= 0.0)
    {
        g.setColour (palette.accent.primary.withAlpha (0.8f));
        const auto x = bar.getX() + bar.getWidth() * (float) juce::jlimit (0.0, 1.0, played);
        g.fillRect (juce::Rectangle<float> (x - 0.5f, 2.0f, 1.5f, (float) height - 4.0f));
    }
}

// ---- folders

CloudSampleFolderItem::CloudSampleFolderItem (BrowserPanel& p, std::shared_ptr<CloudSamplesModel> m,
                                              const juce::String& key, bool all)
    : StarredToggleTreeItem (&p), model (std::move (m)), folderKey (key), showAllFiles (all)
{
    setStarKey ("star:cloud-folder:" + key);
    setDrawsInLeftMargin (true);
    askForImage();
}

juce::String CloudSampleFolderItem::getAccessibilityName() { return cloudKeyName (folderKey); }

void CloudSampleFolderItem::askForImage()
{
    if (const auto it = model->folders.find (folderKey); it != model->folders.end() && owner != nullptr)
        owner->requestCloudFolderImage (folderKey, it->second.image);
}

void CloudSampleFolderItem::itemOpennessChanged (bool isNowOpen)
{
    if (!isNowOpen)
        return;
    askForImage();
    clearSubItems();
    if (owner != nullptr)
        fillCloudFolder (*owner, model, *this, folderKey, showAllFiles);
}

void CloudSampleFolderItem::paintItem (juce::Graphics& g, int width, int height)
{
    lastRowWidth = width;
    const bool hovered = isHovered();
    paintFolderRowBackground (g, *this, width, height, isSelected(), hovered);
    drawFolderIcon (g, height);
    drawRowText (g, width, height, cloudKeyName (folderKey), rowTextColour (hovered), false, 24 + height, 35, 13.0f);
    paintStar (g, width, height);
    // The folder's image as a thumbnail between the folder icon and the name.
    const auto square = juce::Rectangle<float> (24.0f, 2.0f, (float) height - 6.0f, (float) height - 6.0f);
    if (const auto it = model->images.find (folderKey); it != model->images.end())
        g.drawImage (it->second, square, juce::RectanglePlacement::centred);
    else
    {
        g.setColour (ThemePalette::instance().text.muted.withAlpha (0.4f));
        g.drawRoundedRectangle (square.reduced (1.5f), 2.0f, 1.0f);
    }
}

void fillCloudFolder (BrowserPanel& panel, const std::shared_ptr<CloudSamplesModel>& model, juce::TreeViewItem& parent,
                      const juce::String& folderKey, bool showAllFiles)
{
    const auto listing = listCloudFolder (model->files, model->folders, folderKey);
    const auto& search = panel.getSearchText();
    for (const auto& key : listing.folders)
    {
        const auto label = cloudKeyName (key);
        if (!showAllFiles && !panel.cloudFolderMatchesSearch (*model, key, label))
            continue;
        if (!panel.passesStarFilter (panel.isStarred ("star:cloud-folder:" + key), panel.hasStarredCloudContent (model.get(), key)))
            continue;
        // A folder found by its own name, description or tags shows all it holds.
        bool ownMatch = showAllFiles || search.isEmpty() || label.toLowerCase().contains (search);
        if (const auto it = model->folders.find (key); !ownMatch && it != model->folders.end())
        {
            ownMatch = it->second.description.toLowerCase().contains (search);
            for (const auto& tag : it->second.tags)
                ownMatch = ownMatch || tag.toLowerCase().contains (search);
        }
        parent.addSubItem (new CloudSampleFolderItem (panel, model, key, ownMatch && search.isNotEmpty()));
    }
    for (const auto& key : listing.files)
        if ((showAllFiles || panel.cloudFileMatchesSearch (key)) && panel.passesStarFilter (panel.isStarred ("star:cloud:" + key), false))
            parent.addSubItem (new CloudSampleFileItem (panel, key));
}

// ---- the root and its status row

CloudSamplesRootItem::CloudSamplesRootItem (BrowserPanel* o, std::shared_ptr<CloudSamplesModel> m)
    : StarredToggleTreeItem (o), model (std::move (m))
{
    setStarKey ("star:folder:cloud-samples");
    setDrawsInLeftMargin (true);
}

void CloudSamplesRootItem::itemOpennessChanged (bool isNowOpen)
{
    if (isNowOpen)
        rebuildChildren();
}

void CloudSamplesRootItem::rebuildChildren()
{
    clearSubItems();
    if (model == nullptr)
        return;
    if (model->loading)
        addSubItem (new CloudStatusItem (owner, juce::translate ("Loading...")));
    else if (model->status.isNotEmpty())
        addSubItem (new CloudStatusItem (owner, juce::translate ("Error") + ": " + model->status));
    else if (model->files.isEmpty())
        addSubItem (new CloudStatusItem (owner, juce::translate ("No cloud samples found.")));
    else if (owner != nullptr)
        fillCloudFolder (*owner, model, *this, {}, false);
}

void CloudSamplesRootItem::paintItem (juce::Graphics& g, int width, int height)
{
    lastRowWidth = width;
    const bool hovered = isHovered();
    paintFolderRowBackground (g, *this, width, height, false, hovered);
    drawRowText (g, width, height, juce::translate ("Cloud"), rowTextColour (hovered), true, 4, 35, 13.0f);
    paintStar (g, width, height);
}

void CloudStatusItem::itemSelectionChanged (bool isNowSelected)
{
    if (isNowSelected && owner != nullptr && !owner->isRebuilding())
        owner->hideSampleAndTrackPresetPreviews();
}

void CloudStatusItem::paintItem (juce::Graphics& g, int width, int height)
{
    const bool hovered = owner != nullptr && owner->isHoveredItem (*this);
    paintRowBackground (g, width, height, false, hovered);
    g.setColour (rowTextColour (hovered));
    g.setFont (12.0f);
    g.drawText (text, juce::Rectangle<int> (6, 0, width - 8, height), juce::Justification::centredLeft, true);
}

std::unique_ptr<juce::TreeViewItem> makeCloudSamplesRootItem (BrowserPanel& panel)
{
    return std::make_unique<CloudSamplesRootItem> (&panel, panel.getCloudSamplesModel());
}
} // namespace Virodad::Browser
