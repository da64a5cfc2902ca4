/*
 * Builds and paints the rows of a project tree with folders for clips, samples and undo steps. The
 * root fetches three shared models from the panel and hands one to each folder; opening a folder
 * throws away its rows and makes new ones from the model as it then stands. Clips and samples are
 * sorted and filtered on a copy, while undo steps keep the model's order because their index is
 * their identity. Clicks on undo steps go out through the panel's callback, and clips are dragged
 * as a property object.
 */
#include "browser/ProjectTreeItems.h"

#include "browser/SampleTreeItems.h"
#include "theme/ThemePalette.h"

#include <algorithm>

namespace Virodad::Browser
{
namespace
{
// Acts only on a row becoming selected, and not while the panel is rebuilding, when a selection
// change need not come from the user.
void hidePreviewsOnSelect (BrowserPanel* owner, bool isNowSelected)
{
    if (isNowSelected && owner != nullptr && !owner->isRebuilding())
        owner->hideSampleAndTrackPresetPreviews();
}

bool hovering (BrowserPanel* owner, const juce::TreeViewItem& item)
{
    return owner != nullptr && owner->isHoveredItem (item);
}

// Shared look of the folder rows. With an icon the text starts at 24, past the 16 pixel image at
// 4; a null icon moves the text to 4.
void paintFolder (juce::TreeViewItem& item, BrowserPanel* owner, juce::Graphics& g, int width, int height,
                  const char* icon, const juce::String& text)
{
    const bool hovered = hovering (owner, item);
    paintFolderRowBackground (g, item, width, height, false, hovered);
    int x = 4;
    if (icon != nullptr)
    {
        drawRowIcon (g, height, loadTintedIcon (icon), 4, 16);
        x = 24;
    }
    drawRowText (g, width, height, text, rowTextColour (hovered), true, x, 35, 13.0f);
}
} // namespace

// The models are fetched once, here. A null panel gives null models, which the folders show as
// empty.
ProjectRootItem::ProjectRootItem (BrowserPanel* o)
    : owner (o), clips (o != nullptr ? o->getProjectClipsModel() : nullptr),
      samples (o != nullptr ? o->getProjectSamplesModel() : nullptr),
      history (o != nullptr ? o->getUndoHistoryModel() : nullptr)
{
}

void ProjectRootItem::itemOpennessChanged (bool isNowOpen)
{
    // Closing keeps the rows; the next opening replaces them.
    if (isNowOpen)
        rebuildChildren();
}

void ProjectRootItem::rebuildChildren()
{
    // clearSubItems deletes the old folders, so pointers to them must not be kept across a
    // rebuild. addSubItem takes ownership of the new ones.
    clearSubItems();
    addSubItem (new ProjectClipsRootItem (owner, clips));
    addSubItem (new ProjectSamplesRootItem (owner, samples));
    addSubItem (new UndoHistoryRootItem (owner, history));
}

// The caller owns the returned root, and the panel must outlive it, since the items keep a plain
// pointer to it.
std::unique_ptr<juce::TreeViewItem> makeProjectRootItem (BrowserPanel& panel)
{
    return std::make_unique<ProjectRootItem> (&panel);
}

// ---- clips

ProjectClipsRootItem::ProjectClipsRootItem (BrowserPanel* o, std::shared_ptr<ProjectClipsModel> m)
    : ToggleOnClickTreeItem (o), model (std::move (m))
{
    setDrawsInLeftMargin (true);
}

void ProjectClipsRootItem::itemOpennessChanged (bool isNowOpen)
{
    if (isNowOpen)
        rebuildChildren();
}

void ProjectClipsRootItem::itemSelectionChanged (bool isNowSelected) { hidePreviewsOnSelect (owner, isNowSelected); }

void ProjectClipsRootItem::rebuildChildren()
{
    clearSubItems();
    if (model == nullptr)
        return;
    // A copy, because sorting in place would reorder the model for everyone who shares it.
    auto list = model->clips;
    std::sort (list.begin(), list.end(), [] (const auto& a, const auto& b)
               {
                   // "Kick" and "kick" count as the same name, so the id decides between them.
                   // Without that, std::sort could put equal names in any order.
                   const auto byName = a.name.compareIgnoreCase (b.name);
                   return byName != 0 ? byName < 0 : a.clipId.compareIgnoreCase (b.clipId) < 0;
               });
    // The disk is checked on each rebuild, so a clip whose file has come back appears again the
    // next time the folder opens.
    for (const auto& clip : list)
        if (clip.path.isNotEmpty() && juce::File (clip.path).existsAsFile())
            addSubItem (new ProjectClipItem (owner, clip));
}

void ProjectClipsRootItem::paintItem (juce::Graphics& g, int width, int height)
{
    paintFolder (*this, owner, g, width, height, nullptr, juce::translate ("Clips"));
}

ProjectClipItem::ProjectClipItem (BrowserPanel* o, const ProjectClipsModel::Clip& c) : owner (o), clip (c) {}

juce::String ProjectClipItem::rowText() const
{
    // A type other than "beats", even an empty one, is labelled as piano.
    const bool beats = clip.clipType.equalsIgnoreCase ("beats");
    return "[" + juce::translate (beats ? "Drums" : "Piano") + "] " + clip.name;
}

void ProjectClipItem::itemSelectionChanged (bool isNowSelected) { hidePreviewsOnSelect (owner, isNowSelected); }

void ProjectClipItem::paintItem (juce::Graphics& g, int width, int height)
{
    const bool hovered = hovering (owner, *this);
    paintRowBackground (g, width, height, isSelected(), hovered);
    drawRowText (g, width, height, rowText(), rowTextColour (hovered), false, 6, 0, 13.0f);
}

juce::var ProjectClipItem::getDragSourceDescription()
{
    // The returned var holds a reference to the object, which is freed when the last var lets go
    // of it.
    auto* o = new juce::DynamicObject();
    o->setProperty ("type", "project_clip");
    o->setProperty ("path", clip.path);
    o->setProperty ("name", clip.name);
    o->setProperty ("clipType", clip.clipType);
    o->setProperty ("clipId", clip.clipId);
    return juce::var (o);
}

// ---- samples

ProjectSamplesRootItem::ProjectSamplesRootItem (BrowserPanel* o, std::shared_ptr<ProjectSamplesModel> m)
    : ToggleOnClickTreeItem (o), model (std::move (m))
{
    setDrawsInLeftMargin (true);
}

void ProjectSamplesRootItem::itemOpennessChanged (bool isNowOpen)
{
    if (isNowOpen)
        rebuildChildren();
}

void ProjectSamplesRootItem::itemSelectionChanged (bool isNowSelected) { hidePreviewsOnSelect (owner, isNowSelected); }

void ProjectSamplesRootItem::rebuildChildren()
{
    clearSubItems();
    if (model == nullptr)
        return;
    // Sorted on a copy for the same reason as the clips; files of the same name in different
    // folders are ordered by their full path.
    auto files = model->samples;
    std::sort (files.begin(), files.end(), [] (const juce::File& a, const juce::File& b)
               {
                   const auto byName = a.getFileName().compareIgnoreCase (b.getFileName());
                   return byName != 0 ? byName < 0 : a.getFullPathName().compareIgnoreCase (b.getFullPathName()) < 0;
               });
    for (const auto& file : files)
    {
        if (file.getFullPathName().isEmpty() || !file.existsAsFile())
            continue;
        // The full path is part of the key, so samples of the same name in different folders are
        // starred separately.
        const auto key = "star:sample:" + file.getFullPathName();
        // Rows the panel's star filter turns down are never created; without a panel nothing is
        // filtered.
        if (owner != nullptr && !owner->passesStarFilter (owner->isStarred (key), false))
            continue;
        auto* item = new SampleFileItem (owner, file);
        item->setStarKey (key);
        addSubItem (item);
    }
}

void ProjectSamplesRootItem::paintItem (juce::Graphics& g, int width, int height)
{
    paintFolder (*this, owner, g, width, height, "sample_small.png", juce::translate ("Samples"));
}

// ---- undo history

UndoHistoryRootItem::UndoHistoryRootItem (BrowserPanel* o, std::shared_ptr<UndoHistoryModel> m)
    : ToggleOnClickTreeItem (o), model (std::move (m))
{
    setDrawsInLeftMargin (true);
}

void UndoHistoryRootItem::itemOpennessChanged (bool isNowOpen)
{
    if (isNowOpen)
        rebuildChildren();
}

void UndoHistoryRootItem::itemSelectionChanged (bool isNowSelected) { hidePreviewsOnSelect (owner, isNowSelected); }

void UndoHistoryRootItem::rebuildChildren()
{
    clearSubItems();
    if (model == nullptr)
        return;
    // Kept in model order with no step left out: the index becomes the row's position, which
    // isCurrent compares with the model's currentIndex. Sorting or filtering here would highlight
    // the wrong step.
    for (int i = 0; i < (int) model->events.size(); ++i)
        addSubItem (new UndoHistoryEventItem (owner, model->events[(size_t) i], i, model));
}

juce::String UndoHistoryRootItem::getTooltip()
{
    auto first = juce::translate ("Undo history");
    // The memory text is read when the tooltip is asked for, so it follows the model without a
    // rebuild.
    if (model != nullptr && model->memoryText.isNotEmpty())
        first << ": " << model->memoryText;
    return first + "\n"
           + juce::translate ("Memory shown is retained beyond the live project - snapshots share unchanged data with it.")
           + "\n" + juce::translate ("Oldest steps are trimmed if history exceeds its memory budget.");
}

void UndoHistoryRootItem::paintItem (juce::Graphics& g, int width, int height)
{
    paintFolder (*this, owner, g, width, height, "undo_history_small.png", juce::translate ("Undo History"));
    // The memory text is drawn over the finished folder row, right-aligned and ending 8 pixels
    // before the edge.
    if (model != nullptr && model->memoryText.isNotEmpty())
    {
        g.setColour (ThemePalette::instance().browser.text.withAlpha (0.45f));
        g.setFont (11.0f);
        g.drawText (model->memoryText, juce::Rectangle<int> (0, 0, width - 8, height), juce::Justification::centredRight, true);
    }
}

UndoHistoryEventItem::UndoHistoryEventItem (BrowserPanel* o, UndoHistoryEvent e, int at, std::shared_ptr<UndoHistoryModel> m)
    : owner (o), event (std::move (e)), position (at), model (std::move (m))
{
}

juce::String UndoHistoryEventItem::rowText() const
{
    // The starting state is shown by its label, or by a standard text when that is empty; other
    // steps get their local time of day in front.
    if (event.initialState)
        return juce::translate (event.label.isNotEmpty() ? event.label : juce::String ("Initial state"));
    return "[" + juce::Time (event.timeMs).formatted ("%H:%M:%S") + "] " + juce::translate (event.label);
}

void UndoHistoryEventItem::itemClicked (const juce::MouseEvent& e)
{
    // Other buttons do nothing, and neither does a left press while the right button is down.
    if (!e.mods.isLeftButtonDown() || e.mods.isRightButtonDown())
        return;
    if (owner != nullptr && owner->onUndoHistoryEventClicked && model != nullptr)
    {
        // Copies: the callback may replace the model while it runs.
        const auto clicked = event;
        const auto events = model->events;
        // The call comes last, so no member is read once the callback has run.
        owner->onUndoHistoryEventClicked (clicked, position, events);
    }
}

void UndoHistoryEventItem::itemSelectionChanged (bool isNowSelected) { hidePreviewsOnSelect (owner, isNowSelected); }

void UndoHistoryEventItem::paintItem (juce::Graphics& g, int width, int height)
{
    const auto& palette = ThemePalette::instance();
    const bool hovered = hovering (owner, *this);
    const bool undone = event.undone;
    juce::Colour text;
    // The current step wins over hover, and hover wins over the darker background of an undone
    // step. The state comes from the shared model at paint time, so a repaint is enough to move
    // the highlight.
    if (isCurrent())
    {
        g.setColour (palette.accent.primary.withAlpha (0.25f));
        g.fillRect (0, 0, width, height);
        text = juce::Colours::white;
    }
    else
    {
        if (hovered)
        {
            g.setColour (palette.browser.background.brighter (0.18f));
            g.fillRect (0, 0, width, height);
        }
        else if (undone)
        {
            g.setColour (juce::Colours::black.withAlpha (0.2f));
            g.fillRect (0, 0, width, height);
        }
        // The starting state keeps its accent colour even under the mouse. Among the others,
        // undone steps are fainter, at 0.6 against 0.9.
        if (event.initialState)
            text = palette.accent.primary.withAlpha (0.8f);
        else
            text = hovered ? rowTextColour (true) : juce::Colours::white.withAlpha (undone ? 0.6f : 0.9f);
    }
    g.setColour (text);
    g.setFont (12.0f);
    g.drawText (rowText(), juce::Rectangle<int> (6, 0, width - 8, height), juce::Justification::centredLeft, true);
}
} // namespace Virodad::Browser
