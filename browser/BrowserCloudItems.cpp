// The cloud sample tree: the root with its status row, folder cards and
// sample rows with their waveforms. The items read the shared cloud model
// and ask the panel for everything else.

#include "browser/BrowserCloudItems.h"

#include "theme/ResourceImages.h"
#include "theme/ThemePalette.h"

namespace Virodad::Browser
{
namespace
{
// Rows are made lazily: a folder or the root fills itself from the shared model when it is opened,
// through one common routine that applies the panel's filters. Painting and clicking are tied
// together, since each paint records where the icons or the waveform ended up and the click
// handlers test against those areas. A folder row's height is worked out apart from its painting,
// so the two sets of offsets have to be changed together. The panel pointer may be null, in which
// case rows still paint but do without stars, previews and filters.
constexpr int titleRowHeight = 22;
// Icons are 21 pixels wide and start 27 apart, which leaves a gap of 6.
constexpr int iconSize = 21, iconStep = 27;

// Folders first, then samples, each through the search and starred-only
// filters when there is a panel.
void appendCloudChildren (BrowserPanel* owner, const std::shared_ptr<CloudSamplesModel>& model, juce::TreeViewItem& parent,
                          const juce::String& prefix)
{
    const auto listing = model->listFolder (prefix);
    const bool searching = owner != nullptr && owner->getSearchText().isNotEmpty();
    for (const auto& name : listing.folders)
    {
        // Folder keys end in a slash, so a child's key is plain joining: "drums/" and "kicks" give
        // "drums/kicks/". The root passes an empty prefix. The model's folder, image and failure
        // lookups use the same form.
        const auto childKey = prefix + name + "/";
        if (searching && !owner->cloudFolderMatchesSearch (*model, childKey, name))
            continue;
        // A folder is judged by its own star and by whether it holds something starred. Samples
        // below pass false for the second, having nothing beneath them.
        if (owner != nullptr
            && !owner->passesStarFilter (owner->isStarred ("star:cloud-folder:" + childKey),
                                         owner->cloudFolderHasStarred (model.get(), childKey)))
            continue;
        // The parent item owns the new row and deletes it when its children are cleared.
        parent.addSubItem (new CloudSampleFolderItem (owner, model, childKey, name));
    }
    for (const auto& sample : listing.samples)
    {
        if (searching && !owner->pathMatchesSearch (sample.key))
            continue;
        if (owner != nullptr && !owner->passesStarFilter (owner->isStarred ("star:cloud:" + sample.key), false))
            continue;
        parent.addSubItem (new CloudSampleFileItem (owner, sample, model));
    }
}

void drawIcon (juce::Graphics& g, const juce::Image& image, juce::Rectangle<int> box)
{
    g.setImageResamplingQuality (juce::Graphics::highResamplingQuality);
    // Images are drawn with the opacity of the current colour, so a translucent colour set earlier
    // would otherwise fade the icon.
    g.setOpacity (1.0f);
    g.drawImage (image, box.toFloat(), juce::RectanglePlacement::centred);
}
} // namespace

// ---- folders

CloudSampleFolderItem::CloudSampleFolderItem (BrowserPanel* o, std::shared_ptr<CloudSamplesModel> m,
                                              const juce::String& key, const juce::String& name)
    : StarredToggleTreeItem (o), model (std::move (m)), folderKey (key), displayName (name)
{
    // Must be spelt as in appendCloudChildren(), which looks up the star before the row exists.
    setStarKey ("star:cloud-folder:" + key);
    setDrawsInLeftMargin (true);
    askForImage();
}

// The pointer leads into the model's map, so use it at once and do not keep it. Null means the
// model has no details for this folder, and the row is then only a title.
const CloudFolderInfo* CloudSampleFolderItem::findFolderInfo() const
{
    if (model == nullptr)
        return nullptr;
    const auto it = model->folders.find (folderKey);
    return it != model->folders.end() ? &it->second : nullptr;
}

// An entry holding an invalid image counts as missing, so the row shows its placeholder.
const juce::Image* CloudSampleFolderItem::findFolderImage() const
{
    if (model == nullptr)
        return nullptr;
    const auto it = model->images.find (folderKey);
    return it != model->images.end() && it->second.isValid() ? &it->second : nullptr;
}

// Height of the picture when scaled to 128 pixels wide, kept within 64 to 128: 400 x 300 gives 96,
// and 200 x 600 would give 384 and is cut to 128. Until the image is there the answer is 72, so
// the row can change height when it arrives.
int CloudSampleFolderItem::imageHeight() const
{
    if (const auto* image = findFolderImage(); image != nullptr && image->getWidth() > 0)
        return juce::jlimit (64, 128, juce::roundToInt (128.0f / (float) image->getWidth() * (float) image->getHeight()));
    return 72;
}

// Adds up the blocks that paintItem() draws. With a description, tags, links and a picture 96 high
// it is 72 + 16 + 18 + 100 = 206.
int CloudSampleFolderItem::getItemHeight() const
{
    const auto* info = findFolderInfo();
    if (info == nullptr)
        return titleRowHeight;
    // 72 is the title's 18 plus the 54 of the description box.
    int h = info->description.isNotEmpty() ? 72 : 18;
    if (!info->tags.isEmpty())
        h += 16;
    if (!info->previewAudioFiles.isEmpty() || info->youtubeLink.isNotEmpty() || info->soundcloudLink.isNotEmpty())
        h += 18;
    // With no text blocks this gives 18 + 4 + the picture's height, which fits a picture drawn
    // from y = 22.
    if (info->image.isNotEmpty())
        h += imageHeight() + 4;
    return juce::jmax (titleRowHeight, h);
}

// Called when the row is made and again on each opening, and does nothing if the details name no
// image.
void CloudSampleFolderItem::askForImage()
{
    if (const auto* info = findFolderInfo(); info != nullptr && info->image.isNotEmpty() && owner != nullptr)
        owner->requestCloudFolderImage (folderKey, info->image);
}

// Closing keeps the children; the next opening replaces them, so changes in the model show up
// then.
void CloudSampleFolderItem::itemOpennessChanged (bool isNowOpen)
{
    if (!isNowOpen)
        return;
    askForImage();
    rebuildChildren();
}

void CloudSampleFolderItem::rebuildChildren()
{
    // Deletes the old rows, so pointers to them must not be kept across a rebuild.
    clearSubItems();
    if (model != nullptr)
        appendCloudChildren (owner, model, *this, folderKey);
}

// Draws at most five chips on one line and stops at the first that does not fit, even if a later,
// shorter tag would. Empty tags are skipped and not counted.
void CloudSampleFolderItem::paintTagChips (juce::Graphics& g, int x, int y, int blockWidth,
                                           const juce::StringArray& tags)
{
    const auto& palette = ThemePalette::instance();
    const auto chip = palette.accent.primary.interpolatedWith (palette.browser.background, 0.35f);
    const juce::Font font (10.0f);
    g.setFont (font);
    const int right = x + blockWidth;
    int shown = 0;
    for (const auto& tag : tags)
    {
        if (tag.isEmpty())
            continue;
        if (shown == 5)
            break;
        const auto textWidth = font.getStringWidthFloat (tag);
        const int chipWidth = (int) textWidth + 12;
        if (x + chipWidth > right)
            break;
        const auto box = juce::Rectangle<int> (x, y, chipWidth, 16);
        g.setColour (chip);
        g.fillRoundedRectangle (box.toFloat(), 8.0f);
        g.setColour (juce::Colours::black);
        g.drawText (tag, box, juce::Justification::centred, true);
        // The chip is the text width plus 12, so a step of 18 leaves 6 pixels between chips.
        x += (int) textWidth + 18;
        ++shown;
    }
}

void CloudSampleFolderItem::paintLinkIcons (juce::Graphics& g, int x, int y, bool hasPreview, bool playing,
                                            bool hasYouTube, bool hasSoundCloud)
{
    // An icon that cannot be drawn leaves its area empty: the click then
    // falls through to opening the folder.
    const auto place = [&] (const char* name, juce::Rectangle<int>& area)
    {
        const auto image = Virodad::loadResourceImage (name);
        const auto box = juce::Rectangle<int> (x, y, iconSize, iconSize);
        if (image.isValid())
        {
            drawIcon (g, image, box);
            area = box;
        }
        // Moves on even when the image could not be loaded, so the icons after it keep their
        // places.
        x += iconStep;
    };
    if (hasPreview)
        place (playing ? "stop.png" : "play.png", playArea);
    if (hasYouTube)
        place ("youtube.png", youtubeArea);
    if (hasSoundCloud)
        place ("soundcloud.png", soundcloudArea);
}

void CloudSampleFolderItem::paintItem (juce::Graphics& g, int width, int height)
{
    lastRowWidth = width;
    const bool hovered = isHovered();
    const auto& palette = ThemePalette::instance();
    // The chevron keeps to the title row, level with the name and the star.
    paintFolderRowBackground (g, *this, width, height, isSelected(), hovered, titleRowHeight + 2);
    drawFolderIcon (g, titleRowHeight);

    const bool failed = model != nullptr && model->failedImages.count (folderKey) > 0;
    // A failed image costs the title 16 more pixels, which make room for the warning mark.
    const int w1 = width - (failed ? 75 : 59);
    g.setColour (rowTextColour (hovered));
    g.setFont (juce::Font (13.0f).withHorizontalScale (0.9f));
    g.drawText (displayName, juce::Rectangle<int> (24, 0, w1, 18), juce::Justification::centredLeft, true);

    // Cleared on every paint, so an icon that is no longer shown cannot be clicked at its old
    // place.
    playArea = youtubeArea = soundcloudArea = {};
    if (failed)
    {
        if (const auto warning = Virodad::loadResourceImage ("warning.png"); warning.isValid())
            drawIcon (g, warning, {width - 49, 3, 12, 12});
        else
        {
            juce::Path triangle;
            // Fills the same 12 by 12 box as the warning image would.
            triangle.addTriangle ((float) width - 49.0f, 15.0f, (float) width - 43.0f, 3.0f, (float) width - 37.0f, 15.0f);
            g.setColour (juce::Colour (0xffffa64d));
            g.fillPath (triangle);
        }
    }

    if (const auto* info = findFolderInfo())
    {
        const bool hasImage = info->image.isNotEmpty();
        // Text starts at 162 beside a picture: its left edge at 24, its width of 128 and a gap of
        // 10.
        const int x0 = hasImage ? 162 : 24;
        // Puts the right edge of the text at w1 + 24, level with the end of the title, with or
        // without a picture.
        const int bw = w1 - x0 + 24;
        const bool hasPreview = !info->previewAudioFiles.isEmpty();
        const bool playing =
            owner != nullptr && hasPreview && owner->isCloudFolderPreviewActive (folderKey, info->previewAudioFiles[0]);
        int y = 18;
        if (info->description.isNotEmpty())
        {
            g.setColour (palette.browser.text.withAlpha (0.75f));
            g.setFont (13.0f);
            g.drawFittedText (info->description, {x0, 18, bw, 54}, juce::Justification::centredLeft, 3);
            y = 72;
        }
        const bool hasTags = !info->tags.isEmpty();
        if (hasTags)
        {
            paintTagChips (g, x0, y, bw, info->tags);
            y += 16;
        }
        // The extra 4 pixels separate the icons from the chips above them.
        if (hasPreview || info->youtubeLink.isNotEmpty() || info->soundcloudLink.isNotEmpty())
            paintLinkIcons (g, x0, hasTags ? y + 4 : y, hasPreview, playing, info->youtubeLink.isNotEmpty(),
                            info->soundcloudLink.isNotEmpty());
        if (hasImage)
        {
            const auto box = juce::Rectangle<int> (24, 22, 128, imageHeight());
            if (const auto* image = findFolderImage())
                drawIcon (g, *image, box);
            else
            {
                g.setColour (palette.browser.background.darker (0.15f));
                g.fillRoundedRectangle (box.toFloat(), 6.0f);
                g.setColour (palette.browser.text.withAlpha (0.4f));
                g.setFont (10.0f);
                g.drawText (juce::translate ("Loading..."), box, juce::Justification::centred, true);
            }
        }
    }
    // Placed by the title row and not the full height; itemClicked() passes the same height to its
    // star test, so the two must agree.
    if (owner != nullptr)
        drawStarMark (g, width, titleRowHeight, owner->isStarred (starKey));
    g.setColour (juce::Colour (0xff3a3a3a));
    g.fillRect (0, height - 1, width, 1);
}

// The first match wins: star, play, the two links, and only then opening or closing the folder. An
// icon click therefore never toggles the row.
void CloudSampleFolderItem::itemClicked (const juce::MouseEvent& e)
{
    if (handleStarClick (e, titleRowHeight))
        return;
    if (const auto* info = findFolderInfo())
    {
        const auto at = e.getPosition();
        if (owner != nullptr && playArea.contains (at) && !info->previewAudioFiles.isEmpty())
        {
            // Only the first preview file is played from the row; a second click while it is
            // active stops it.
            const auto& first = info->previewAudioFiles[0];
            if (!owner->isCloudFolderPreviewActive (folderKey, first))
                owner->previewCloudFolderFile (folderKey, first);
            else
                owner->stopPreviewIfPlaying();
            return;
        }
        if (youtubeArea.contains (at) && info->youtubeLink.isNotEmpty())
        {
            if (owner != nullptr)
                owner->openCloudLink (info->youtubeLink);
            return;
        }
        if (soundcloudArea.contains (at) && info->soundcloudLink.isNotEmpty())
        {
            if (owner != nullptr)
                owner->openCloudLink (info->soundcloudLink);
            return;
        }
    }
    if (BrowserPanel::acceptSingleClick (e, lastToggleTime))
        setOpen (!isOpen());
}

// ---- samples

CloudSampleFileItem::CloudSampleFileItem (BrowserPanel* o, CloudSampleEntry entry, std::shared_ptr<CloudSamplesModel> m)
    : StarredTreeItem (o), sample (std::move (entry)), model (std::move (m))
{
    setStarKey ("star:cloud:" + sample.key);
}

CloudSampleFileItem::~CloudSampleFileItem()
{
    // Rows are deleted whenever their parent rebuilds, so the panel has to drop any reference to
    // this one.
    if (owner != nullptr)
        owner->forgetCloudPreviewItem (this);
}

juce::var CloudSampleFileItem::getDragSourceDescription()
{
    auto* o = new juce::DynamicObject();
    o->setProperty ("type", "cloud_sample");
    o->setProperty ("name", cloudSampleName (sample.key));
    // The full key identifies the sample; the name beside it is derived from the key.
    o->setProperty ("key", sample.key);
    return juce::var (o);
}

void CloudSampleFileItem::itemDoubleClicked (const juce::MouseEvent&)
{
    if (owner != nullptr && owner->onCloudSampleDoubleClicked)
        owner->onCloudSampleDoubleClicked (sample.key, cloudSampleName (sample.key));
}

// The last part of the key, followed by the progress if the model has an entry for it. A negative
// value reads as starting, and 0.426 shows as 42% because the fraction is cut off.
juce::String CloudSampleFileItem::rowLabel() const
{
    auto label = sample.key.fromLastOccurrenceOf ("/", false, false);
    if (model != nullptr)
        if (const auto it = model->progress.find (sample.key); it != model->progress.end())
            label << " ("
                  << (it->second < 0.0f ? juce::translate ("starting...") : juce::String ((int) (it->second * 100.0f)) + "%")
                  << ")";
    return label;
}

// A closed shape standing on y = 48, where a value of 255 reaches up to 24 and 128 to about 36. At
// width 235 with 100 values the points lie 2 pixels apart from x = 10 to 208, and the baseline
// ends at 210. The waveform must not be empty, since its size is the divisor; paintItem() checks
// that first.
juce::Path CloudSampleFileItem::waveformPath (int width) const
{
    const auto n = sample.waveform.size();
    const auto span = (float) (width - 35);
    const auto xAt = [&] (size_t i) { return 10.0f + span * (float) i / (float) n; };
    juce::Path path;
    path.startNewSubPath (xAt (0), 48.0f);
    for (size_t i = 0; i < n; ++i)
        path.lineTo (xAt (i), 48.0f - (float) sample.waveform[i] / 255.0f * 24.0f);
    path.lineTo ((float) width - 25.0f, 48.0f);
    path.closeSubPath();
    return path;
}

void CloudSampleFileItem::paintItem (juce::Graphics& g, int width, int height)
{
    lastRowWidth = width;
    const bool hovered = isHovered();
    paintRowBackground (g, width, height, isSelected(), hovered);

    drawRowText (g, width, titleRowHeight, rowLabel(), rowTextColour (hovered), false, 6, 21, 13.0f);
    if (owner != nullptr)
        drawStarMark (g, width, titleRowHeight, owner->isStarred (starKey));

    // Reset before the early return, so a row without a waveform has no area to click.
    waveformArea = {};
    if (sample.waveform.empty() || width - 35 <= 0)
        return;
    waveformArea = {10, 24, width - 35, 24};
    const auto path = waveformPath (width);
    g.setGradientFill (juce::ColourGradient (juce::Colour (0xff4a9eff).withAlpha (0.6f), 0.0f, 24.0f,
                                             juce::Colour (0xff2a5eff).withAlpha (0.3f), 0.0f, 48.0f, false));
    g.fillPath (path);
    if (owner != nullptr)
    {
        const auto pos = owner->cloudPreviewProgressFor (sample.key);
        const int played = juce::roundToInt ((width - 35) * pos);
        // A position outside 0 to 1 draws no played part. At width 235, a position of 0.25
        // highlights the first 50 pixels.
        if (pos >= 0.0 && pos <= 1.0 && played > 0)
        {
            // Restores the clip at the end of the block; otherwise the outline below would cover
            // only the played part.
            const juce::Graphics::ScopedSaveState save (g);
            g.reduceClipRegion (10, 24, played, 24);
            g.setColour (juce::Colour (0xff8fc7ff).withAlpha (0.9f));
            g.fillPath (path);
        }
    }
    g.setColour (juce::Colour (0xff6ab7ff).withAlpha (0.8f));
    g.strokePath (path, juce::PathStrokeType (1.0f));
}

void CloudSampleFileItem::itemClicked (const juce::MouseEvent& e)
{
    if (handleStarClick (e, titleRowHeight))
        return;
    if (owner == nullptr || owner->isRebuilding() || owner->isTreeDragStarted())
        return;
    // Clicks outside the drawn waveform are not seeks.
    if (!waveformArea.contains (e.getPosition()))
        return;
    // With the area starting at x = 10 and 200 wide, a click at x = 60 gives 0.25.
    const auto fraction = (double) (e.getPosition().x - waveformArea.getX()) / (double) juce::jmax (waveformArea.getWidth(), 1);
    // If this sample is already playing, the position moves at once. Otherwise the fraction is
    // left with the panel as a pending seek for this key.
    if (sample.key.isNotEmpty() && owner->getPlayingCloudSample() == sample.key)
    {
        // The release is this seek's, not a click that starts the row's preview
        // (an accessibility press has no release to skip).
        if (juce::ModifierKeys::currentModifiers.isAnyMouseButtonDown())
            owner->setWaveformClickHandled();
        owner->requestCloudPreviewSeek (sample.key, fraction);
    }
    else
        owner->setPendingCloudSeek (sample.key, fraction);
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

// The order of the tests matters: while loading, files already in the model are not listed, and an
// error also hides them. When filters remove every file the root stays empty, because the "none
// found" row depends on the model's list and not on the rows made.
void CloudSamplesRootItem::rebuildChildren()
{
    clearSubItems();
    if (model == nullptr)
        return;
    if (model->loading)
        addSubItem (new CloudStatusItem (owner, juce::translate ("Loading...")));
    else if (model->status.isNotEmpty())
        addSubItem (new CloudStatusItem (owner, juce::translate ("Error") + ": " + model->status));
    else if (!model->files.empty())
        appendCloudChildren (owner, model, *this, {});
    else
        addSubItem (new CloudStatusItem (owner, juce::translate ("No cloud samples found.")));
}

void CloudSamplesRootItem::paintItem (juce::Graphics& g, int width, int height)
{
    lastRowWidth = width;
    const bool hovered = isHovered();
    // Passes false for the selected state, so the root never looks selected.
    paintFolderRowBackground (g, *this, width, height, false, hovered);
    drawRowText (g, width, height, juce::translate ("Cloud"), rowTextColour (hovered), true, 4, 35, 13.0f);
    paintStar (g, width, height);
}

void CloudStatusItem::itemSelectionChanged (bool isNowSelected)
{
    // A selection change during a rebuild is ignored, so that the previews do not vanish because
    // of it.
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

// The root shares the panel's model and has no children until it is first opened or rebuilt. The
// caller owns it.
std::unique_ptr<juce::TreeViewItem> makeCloudSamplesRootItem (BrowserPanel& panel)
{
    return std::make_unique<CloudSamplesRootItem> (&panel, panel.getCloudSamplesModel());
}
} // namespace Virodad::Browser
