/*
 * Gives browser rows their shared click, star and painting behaviour, and fills the Library root.
 * Rows store only a star key and ask the panel for starred and hover state, so a null panel reads
 * as neither. A click is offered to the star first, and only an unclaimed one goes on to open or
 * close a starrable row. The drawing helpers work in row-local pixels from the width and height
 * passed in. Opening the root throws its children away and builds them again from the panel's
 * current search and star filter.
 */
#include "browser/BrowserTreeItems.h"
#include "Common/DeviceStarKey.h"
#include "browser/BrowserFileKinds.h"

#include "browser/DeviceTreeItems.h"
#include "theme/ResourceImages.h"
#include "browser/SampleTreeItems.h"
#include "browser/TrackPresetTreeItems.h"
#include "browser/TutorialTreeItems.h"

#include "theme/ControlDrawing.h"
#include "theme/ThemePalette.h"
#include "widgets/StarIcon.h"

#include <algorithm>
#include <cmath>

namespace Virodad::Browser
{
// ---- bases

StarredTreeItem::StarredTreeItem (BrowserPanel* o) : owner (o) {}

bool StarredTreeItem::isHovered() const { return owner != nullptr && owner->isHoveredItem (*this); }

bool StarredTreeItem::handleStarClick (const juce::MouseEvent& e) { return handleStarClick (e, getItemHeight()); }

bool StarredTreeItem::handleStarClick (const juce::MouseEvent& e, int rowHeight)
{
    // lastRowWidth starts at 0 and this class's own code never updates it, so a derived row has to
    // keep it current for the panel to receive a usable width.
    return owner != nullptr && owner->handleStarClick (e, rowHeight, lastRowWidth, starKey, this);
}

void StarredTreeItem::paintStar (juce::Graphics& g, int width, int height)
{
    if (owner != nullptr)
        drawStarMark (g, width, height, owner->isStarred (starKey));
}

void StarredTreeItem::itemSelectionChanged (bool isNowSelected)
{
    // Deselection and selections made while the panel rebuilds leave the previews alone. A row
    // answering true to isPreviewableFile is exempt too, otherwise selecting it would hide the
    // previews.
    if (isNowSelected && owner != nullptr && !owner->isRebuilding() && !isPreviewableFile())
        owner->hideSampleAndTrackPresetPreviews();
}

void StarredTreeItem::itemClicked (const juce::MouseEvent& e) { handleStarClick (e); }

void StarredToggleTreeItem::itemClicked (const juce::MouseEvent& e)
{
    // The star goes first and ends the handling, otherwise starring a folder would also open or
    // close it.
    if (handleStarClick (e))
        return;
    if (BrowserPanel::acceptSingleClick (e, lastToggleTime))
        setOpen (!isOpen());
}

void ToggleOnClickTreeItem::itemClicked (const juce::MouseEvent& e)
{
    if (BrowserPanel::acceptSingleClick (e, lastToggleTime))
        setOpen (!isOpen());
}

// ---- drawing

juce::Rectangle<int> starArea (int rowWidth, int rowHeight)
{
    // The side is the row height less 4, held between 6 and 11. A 200 by 20 row gets an 11 px star
    // at x 185, y 4.
    const int size = std::max (6, std::min (rowHeight - 4, 11));
    return {rowWidth - size - 4, (rowHeight - size) / 2, size, size};
}

void drawStarMark (juce::Graphics& g, int rowWidth, int rowHeight, bool starred)
{
    const auto& palette = ThemePalette::instance();
    g.setColour (starred ? palette.accent.primary.brighter (0.15f) : palette.browser.text.withAlpha (0.45f));
    drawStarIcon (g, starArea (rowWidth, rowHeight), starred);
}

void paintRowBackground (juce::Graphics& g, int width, int height, bool selected, bool hovered)
{
    // Selection wins over hover. With neither, nothing is filled and whatever was painted before
    // stays visible.
    if (selected)
        g.setColour (juce::Colour (0xff1c2733));
    else if (hovered)
        g.setColour (ThemePalette::instance().browser.background.brighter (0.18f));
    else
        return;
    g.fillRect (0, 0, width, height);
}

void paintFolderRowBackground (juce::Graphics& g, juce::TreeViewItem& item, int width, int height, bool selected,
                               bool hovered, int chevronRowHeight)
{
    // The 2 px left at the bottom part one folder row from the next.
    auto area = g.getClipBounds();
    // The min stops the height at 0 when the clip is under 2 px tall, and the empty test below
    // then returns.
    area.setHeight (area.getHeight() - std::min (area.getHeight(), 2));
    if (width <= 0 || height <= 0 || area.isEmpty())
        return;
    // The reduced clip also binds paintRowBackground, which fills the full height and would
    // otherwise cover the gap. It is restored on return, so the caller's later drawing is not cut.
    const juce::Graphics::ScopedSaveState save (g);
    g.reduceClipRegion (area);
    g.setColour (juce::Colour (0xff191919));
    g.fillRect (area);
    paintRowBackground (g, width, height, selected, hovered);
    if (item.mightContainSubItems())
    {
        const auto grey = juce::Colour (0xff6b6b6b);
        // A 60 px row with a chevron height of 20 gets an 18 px tall chevron box at its top. The
        // box ends 19 px from the right edge, which clears the star of a 20 px row, starting 15 px
        // from it.
        const auto rowHeight = chevronRowHeight > 0 ? std::min (chevronRowHeight, height) : height;
        drawChevron (g, juce::Rectangle<float> ((float)(width - 33), 0.0f, 14.0f, (float)(rowHeight - 2)),
                               hovered ? grey.brighter (0.4f) : grey, !item.isOpen());
    }
}

void drawRowIcon (juce::Graphics& g, int rowHeight, const juce::Image& image, int x, int size)
{
    if (!image.isValid() || size <= 0)
        return;
    // Restores the resampling quality on return, so the setting does not leak into later drawing.
    const juce::Graphics::ScopedSaveState save (g);
    g.setImageResamplingQuality (juce::Graphics::highResamplingQuality);
    g.drawImage (image, juce::Rectangle<float> ((float)x, (float)((rowHeight - size) / 2), (float)size, (float)size),
                 juce::RectanglePlacement::centred);
}

void drawFolderIcon (juce::Graphics& g, int rowHeight)
{
    // Centres a 13 px box in the row less its 2 px gap: a 20 px row gives 2.5. The lambda maps
    // 0..1 coordinates into that box, whose left edge is at x 6.
    const float y0 = (float)(rowHeight - 2 - 13) * 0.5f;
    const auto at = [y0] (float u, float v) { return juce::Point<float> (6.0f + 13.0f * u, y0 + 13.0f * v); };
    juce::Path outline;
    outline.startNewSubPath (at (0.08f, 0.86f));
    // Runs up the left side, along the tab, down its slope to the body's top edge and down the
    // right side. Closing the path adds the bottom edge.
    for (const auto& [u, v] : {std::pair{0.08f, 0.14f}, {0.30f, 0.14f}, {0.44f, 0.30f}, {0.92f, 0.30f}, {0.92f, 0.86f}})
        outline.lineTo (at (u, v));
    outline.closeSubPath();
    const auto accent = ThemePalette::instance().accent.primary;
    g.setColour (accent.withSaturation (accent.getSaturation() * 0.7f).withMultipliedBrightness (0.8f));
    g.strokePath (outline, juce::PathStrokeType (1.17f, juce::PathStrokeType::curved, juce::PathStrokeType::rounded));
}

void drawRowText (juce::Graphics& g, int width, int height, const juce::String& text, juce::Colour colour, bool bold,
                  int x, int rightMargin, float fontHeight)
{
    g.setColour (colour);
    g.setFont (juce::Font (fontHeight, bold ? juce::Font::bold : juce::Font::plain).withHorizontalScale (0.9f));
    // The text box loses rightMargin so that text can stay clear of marks at the right edge. The
    // final true shortens text that does not fit with an ellipsis.
    g.drawText (text, juce::Rectangle<int> (x, 0, width - x - rightMargin, height), juce::Justification::centredLeft, true);
}

juce::Colour rowTextColour (bool hovered)
{
    const auto text = ThemePalette::instance().browser.text;
    return hovered ? text.brighter (0.35f) : text;
}

juce::Image loadTintedIcon (const juce::String& name) { return Virodad::loadTintedBrowserIcon (name); }

bool ownerStarred (const BrowserPanel* owner, const juce::String& key) { return owner != nullptr && owner->isStarred (key); }

// ---- keys

juce::String deviceStarKey (const juce::String& kind, const juce::String& name, const juce::String& id)
{
    // The qualification is needed: the bare name would find this function itself and recurse
    // without end.
    return Virodad::deviceStarKey (kind, name, id);
}

juce::String presetUniqueName (const juce::String& kind, const juce::String& id, const juce::String& deviceName,
                               int presetIndex)
{
    return kind + "-preset-" + id + "-" + deviceName + "-" + juce::String (presetIndex);
}

bool isBrowserAudioFile (const juce::File& file) { return isImportedAs (file, audioSampleKind); }

bool isBrowserMidiFile (const juce::File& file) { return isImportedAs (file, midiFileKind); }

// ---- the Library root

void BrowserRootItem::itemOpennessChanged (bool isNowOpen)
{
    // Closing keeps the children, and the next opening replaces them.
    if (isNowOpen)
        rebuildChildren();
}

void BrowserRootItem::rebuildChildren()
{
    // Deletes the old rows, so pointers to them must not be kept across this call. It runs before
    // the null test, which leaves an ownerless root empty.
    clearSubItems();
    if (owner == nullptr)
        return;
    auto& panel = *owner;
    addDeviceRoots (panel, *this);

    if (panel.trackPresetsMatchSearch()
        && panel.passesStarFilter (panel.isStarred ("star:folder:track-presets"), panel.trackPresetsHaveStarred()))
        addSubItem (new TrackPresetsRootItem (panel));

    // Rows appear in the order they are added, so the sequence of these calls is the order on
    // screen.
    addSamplesRoot (panel, *this);
    addNotesCategoryRoots (panel, *this);

    // Tutorials are left out entirely while only starred rows are shown. Otherwise one matching
    // name is enough to add the root, and an empty list adds none.
    if (!panel.isStarredOnly())
    {
        const auto& names = panel.getTutorials();
        if (std::any_of (names.begin(), names.end(), [&panel] (const auto& n) { return TutorialsRootItem::nameMatches (panel, n); }))
            addSubItem (new TutorialsRootItem (panel));
    }
}

std::unique_ptr<juce::TreeViewItem> makeBrowserRootItem (BrowserPanel& panel)
{
    return std::make_unique<BrowserRootItem> (&panel);
}
} // namespace Virodad::Browser
