// The cloud sample tree: the root with its status row, folders with their
// images and files with their download and preview progress. The items read
// the shared cloud model and ask the panel for everything else.

#include "browser/BrowserTreeItems.h"
#include "browser/CloudFolderListing.h"

#include "theme/ThemePalette.h"

namespace Virodad::Browser
{
namespace
{
std::unique_ptr<StarredTreeItem> statusRow (BrowserPanel& panel, const juce::String& text)
{
    auto row = std::make_unique<StarredTreeItem> (panel, "cloud-status", text, "");
    row->showsStar = false;
    return row;
}
} // namespace

// ---- files

CloudSampleFileItem::CloudSampleFileItem (BrowserPanel& p, const juce::String& k)
    : StarredTreeItem (p, "cloud-file-" + k, cloudKeyName (k), "star:cloud:" + k), key (k)
{
    auto* o = new juce::DynamicObject();
    o->setProperty ("type", "cloud_sample");
    o->setProperty ("name", cloudKeyName (k));
    o->setProperty ("key", k);
    setDragDescription (juce::var (o));
    onDoubleClick = [&p, k]
    {
        if (p.onCloudSampleDoubleClicked)
            p.onCloudSampleDoubleClicked (k, cloudKeyName (k));
    };
}

void CloudSampleFileItem::paintItem (juce::Graphics& g, int width, int height)
{
    StarredTreeItem::paintItem (g, width, height);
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
    if (const auto played = panel.cloudPreviewProgressFor (key); played >= 0.0)
    {
        g.setColour (palette.accent.primary.withAlpha (0.8f));
        const auto x = bar.getX() + bar.getWidth() * (float) juce::jlimit (0.0, 1.0, played);
        g.fillRect (juce::Rectangle<float> (x - 0.5f, 2.0f, 1.5f, (float) height - 4.0f));
    }
}

// ---- folders

CloudSampleFolderItem::CloudSampleFolderItem (BrowserPanel& p, std::shared_ptr<CloudSamplesModel> m,
                                              const juce::String& key, bool showAllFiles)
    : StarredTreeItem (p, "cloud-folder-" + key, cloudKeyName (key), "star:cloud-folder:" + key, true),
      model (std::move (m)), folderKey (key)
{
    labelIndent = 20;
    fill = [&p, mm = model, key, showAllFiles] (StarredTreeItem& self) { fillCloudFolder (p, mm, self, key, showAllFiles); };
    askForImage();
}

void CloudSampleFolderItem::askForImage()
{
    if (const auto it = model->folders.find (folderKey); it != model->folders.end())
        panel.requestCloudFolderImage (folderKey, it->second.image);
}

void CloudSampleFolderItem::itemOpennessChanged (bool isNowOpen)
{
    StarredTreeItem::itemOpennessChanged (isNowOpen);
    if (isNowOpen)
        askForImage();
}

void CloudSampleFolderItem::paintItem (juce::Graphics& g, int width, int height)
{
    StarredTreeItem::paintItem (g, width, height);
    const auto square = juce::Rectangle<float> (16.0f, 2.0f, (float) height - 4.0f, (float) height - 4.0f);
    if (const auto it = model->images.find (folderKey); it != model->images.end())
        g.drawImage (it->second, square, juce::RectanglePlacement::centred);
    else
    {
        g.setColour (ThemePalette::instance().text.muted.withAlpha (0.4f));
        g.drawRoundedRectangle (square.reduced (1.5f), 2.0f, 1.0f);
    }
}

void fillCloudFolder (BrowserPanel& panel, const std::shared_ptr<CloudSamplesModel>& model, StarredTreeItem& parent,
                      const juce::String& folderKey, bool showAllFiles)
{
    const auto listing = listCloudFolder (model->files, model->folders, folderKey);
    const auto& search = panel.getSearchText();
    for (const auto& key : listing.folders)
    {
        const auto label = cloudKeyName (key);
        if (!showAllFiles && !panel.cloudFolderMatchesSearch (*model, key, label))
            continue;
        if (!panel.passesStarFilter (panel.isStarred ("star:cloud-folder:" + key), panel.cloudFolderHasStarred (model.get(), key)))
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
        if ((showAllFiles || panel.pathMatchesSearch (key)) && panel.passesStarFilter (panel.isStarred ("star:cloud:" + key), false))
            parent.addSubItem (new CloudSampleFileItem (panel, key));
}

std::unique_ptr<StarredTreeItem> makeCloudSamplesRootItem (BrowserPanel& panel)
{
    auto root = std::make_unique<StarredTreeItem> (panel, "cloud-samples-root", "Cloud", "star:folder:cloud-samples", true);
    root->fill = [&panel, model = panel.getCloudSamplesModel()] (StarredTreeItem& self)
    {
        if (model->loading)
            self.addSubItem (statusRow (panel, juce::translate ("Loading...")).release());
        else if (model->status.isNotEmpty())
            self.addSubItem (statusRow (panel, juce::translate ("Error") + ": " + model->status).release());
        else if (model->files.isEmpty())
            self.addSubItem (statusRow (panel, juce::translate ("No cloud samples found.")).release());
        else
            fillCloudFolder (panel, model, self, {}, false);
    };
    return root;
}
} // namespace Virodad::Browser
