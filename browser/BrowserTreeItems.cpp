#include "browser/BrowserTreeItems.h"

#include "browser/TrackPresetTreeItems.h"
#include "browser/TutorialTreeItems.h"

#include "Common/NaturalSortKey.h"
#include "platform/FolderEntries.h"
#include "theme/ThemePalette.h"

#include <algorithm>
#include <utility>
#include <vector>

namespace Virodad::Browser
{
namespace
{
juce::var describe (const juce::String& type, const juce::String& name, const char* pathKey, const juce::String& path)
{
    auto* o = new juce::DynamicObject();
    o->setProperty ("type", type);
    o->setProperty ("name", name);
    o->setProperty (pathKey, path);
    return juce::var (o);
}

StarredTreeItem* addItem (StarredTreeItem& parent, std::unique_ptr<StarredTreeItem> child)
{
    auto* raw = child.release();
    parent.addSubItem (raw);
    return raw;
}

// Whether some favourite begins with one of the prefixes followed by the folder
// and a separator: something starred anywhere below the folder.
bool hasStarredBelow (const BrowserPanel& panel, const juce::File& folder, std::initializer_list<const char*> prefixes)
{
    const auto keys = panel.getStarredKeys();
    for (const char* prefix : prefixes)
    {
        const auto start = juce::String (prefix) + folder.getFullPathName() + juce::File::getSeparatorString();
        auto it = keys.lower_bound (start);
        if (it != keys.end() && it->startsWith (start))
            return true;
    }
    return false;
}

// What a file-system folder shows: samples (audio files) or drum beats (MIDI files).
struct FolderFlavour
{
    const char* fileStar;
    const char* folderStar;
    const char* fileName; // unique-name prefixes
    const char* folderName;
    bool midi;
};
constexpr FolderFlavour samplesFlavour{"star:sample:", "star:sample-folder:", "sample-", "sample-folder-", false};
constexpr FolderFlavour notesFlavour{"star:drumbeat:", "star:drumbeat-folder:", "drumbeat-", "drumbeat-folder-", true};

void fillFolder (BrowserPanel& panel, StarredTreeItem& item, const juce::File& folder, const FolderFlavour& flavour);

std::unique_ptr<StarredTreeItem> makeFolderItem (BrowserPanel& panel, const juce::String& id, const juce::String& label,
                                                 const juce::String& starKey, const juce::File& folder,
                                                 const FolderFlavour& flavour)
{
    auto item = std::make_unique<StarredTreeItem> (panel, id, label, starKey, true);
    item->fill = [&panel, folder, flavour] (StarredTreeItem& self) { fillFolder (panel, self, folder, flavour); };
    item->onContextMenu = [&panel, folder] (juce::Point<int> at) { panel.showFileSystemContextMenu (at, folder); };
    return item;
}

std::unique_ptr<StarredTreeItem> makeFileItem (BrowserPanel& panel, const juce::File& file, const FolderFlavour& flavour)
{
    const auto path = file.getFullPathName();
    auto item = std::make_unique<StarredTreeItem> (panel, flavour.fileName + path,
                                                   file.getFileNameWithoutExtension(), flavour.fileStar + path);
    const bool midi = isBrowserMidiFile (file);
    item->setDragDescriptionMaker ([file, midi]
                                   { return describe (midi ? "browser_midi" : "browser_sample",
                                                      file.getFileNameWithoutExtension(), "path", file.getFullPathName()); });
    if (!midi)
        item->onDoubleClick = [&panel, file]
        {
            if (panel.onSampleDoubleClicked)
                panel.onSampleDoubleClicked (file);
        };
    item->onContextMenu = [&panel, file] (juce::Point<int> at) { panel.showFileSystemContextMenu (at, file); };
    return item;
}

void fillFolder (BrowserPanel& panel, StarredTreeItem& item, const juce::File& folder, const FolderFlavour& flavour)
{
    if (!folder.isDirectory())
        return;
    const auto& search = panel.getSearchText();
    const auto listed = [&] (const juce::File& file)
    {
        return (flavour.midi ? isBrowserMidiFile (file) : isBrowserAudioFile (file))
               && (search.isEmpty() || file.getFileNameWithoutExtension().toLowerCase().contains (search));
    };
    // Files that cannot be listed are dropped first, and sort keys are made
    // once: a folder of thousands of files is sorted on them.
    std::vector<std::pair<NaturalSortKey, juce::File>> folders, files;
    for (auto& entry : Platform::listFolderEntries (folder, false))
        if (entry.isDirectory || listed (entry.file))
            (entry.isDirectory ? folders : files).emplace_back (NaturalSortKey (entry.name), std::move (entry.file));
    const auto byName = [] (const auto& a, const auto& b) { return a.first < b.first; };
    std::sort (folders.begin(), folders.end(), byName);
    std::sort (files.begin(), files.end(), byName);

    for (const auto& [name, sub] : folders)
    {
        const auto key = flavour.folderStar + sub.getFullPathName();
        if (!panel.folderMatchesSearch (sub))
            continue;
        if (!panel.passesStarFilter (panel.isStarred (key), hasStarredBelow (panel, sub, {flavour.fileStar, flavour.folderStar})))
            continue;
        addItem (item, makeFolderItem (panel, flavour.folderName + sub.getFullPathName(), sub.getFileName(), key, sub, flavour));
    }
    for (const auto& [name, file] : files)
        if (panel.passesStarFilter (panel.isStarred (flavour.fileStar + file.getFullPathName()), false))
            addItem (item, makeFileItem (panel, file, flavour));
}

// ---- devices

struct DeviceKind
{
    const char* kind;     // star key kind
    const char* dragType; // drag description type
    const char* rootId;
    const char* label;
    const char* folderStar;
};
constexpr DeviceKind instrumentKind{"instrument", "instrument", "instruments-root", "Instruments", "star:folder:instruments"};
constexpr DeviceKind effectKind{"effect", "effect", "effects-root", "Audio Effects", "star:folder:effects"};
constexpr DeviceKind midiEffectKind{"midi-effect", "midi-effect", "midi-effects-root", "MIDI Effects",
                                    "star:folder:midi-effects"};

juce::var deviceDrag (const DeviceKind& kind, const BrowserPanel::DeviceEntry& d, const BrowserPanel::PresetRef* preset)
{
    auto description = describe (kind.dragType, d.name, "path", d.id);
    auto* o = description.getDynamicObject();
    o->setProperty ("uid", d.number);
    if (preset != nullptr)
    {
        o->setProperty ("presetIndex", preset->presetIndex);
        o->setProperty ("presetName", preset->presetName);
    }
    return description;
}

void addDeviceCategory (BrowserPanel& panel, StarredTreeItem& root, const std::vector<BrowserPanel::DeviceEntry>& list,
                        const DeviceKind& kind)
{
    const bool searching = panel.getSearchText().isNotEmpty();
    const bool categoryStarred = panel.isStarred (kind.folderStar);
    const auto visible = [&panel, &kind, categoryStarred] (const BrowserPanel::DeviceEntry& d)
    {
        if (!panel.deviceMatchesSearch (d))
            return false;
        bool presetStarred = false;
        for (const auto& p : d.presets)
            presetStarred = presetStarred || panel.isStarred (BrowserPanel::presetStarKey (kind.kind, d, p));
        return panel.passesStarFilter (categoryStarred || panel.isStarred (BrowserPanel::deviceStarKey (kind.kind, d)),
                                       presetStarred);
    };
    if ((searching || panel.isStarredOnly()) && std::none_of (list.begin(), list.end(), visible))
        return;

    auto category = std::make_unique<StarredTreeItem> (panel, kind.rootId, juce::translate (kind.label), kind.folderStar, true);
    category->fill = [&panel, list, kind, visible] (StarredTreeItem& self)
    {
        for (const auto& d : list)
        {
            if (!visible (d))
                continue;
            const bool hasPresets = !d.presets.empty();
            auto item = std::make_unique<StarredTreeItem> (panel, juce::String (kind.kind) + "-" + d.id + "-" + d.name,
                                                           d.name, BrowserPanel::deviceStarKey (kind.kind, d), hasPresets);
            item->setDragDescription (deviceDrag (kind, d, nullptr));
            const bool midi = juce::String (kind.kind) == "midi-effect";
            if (juce::String (kind.kind) == "instrument")
            {
                item->onSelected = [&panel, d] { panel.showInstrumentPreview (d.name, d.id, d.keywords, d.number); };
                item->onDoubleClick = [&panel, d]
                {
                    if (panel.onInstrumentDoubleClicked)
                        panel.onInstrumentDoubleClicked (d.id, d.name, -1, {}, d.number);
                };
            }
            else
                item->onSelected = [&panel, d, midi] { panel.showEffectPreview (d.name, d.id, d.keywords, midi); };
            if (hasPresets)
                item->fill = [&panel, d, kind] (StarredTreeItem& deviceItem)
                {
                    for (const auto& p : d.presets)
                    {
                        auto preset = std::make_unique<StarredTreeItem> (
                            panel, presetUniqueName (kind.kind, d.id, d.name, p.presetIndex),
                            p.presetName, BrowserPanel::presetStarKey (kind.kind, d, p));
                        preset->setDragDescription (deviceDrag (kind, d, &p));
                        if (juce::String (kind.kind) == "instrument")
                            preset->onDoubleClick = [&panel, d, p]
                            {
                                if (panel.onInstrumentDoubleClicked)
                                    panel.onInstrumentDoubleClicked (d.id, d.name, p.presetIndex, p.presetName, d.number);
                            };
                        addItem (deviceItem, std::move (preset));
                    }
                };
            addItem (self, std::move (item));
        }
    };
    addItem (root, std::move (category));
}

// ---- track presets

void addTrackPresetCategory (BrowserPanel& panel, StarredTreeItem& root)
{
    if (!panel.trackPresetsMatchSearch())
        return;
    if (!panel.passesStarFilter (panel.isStarred ("star:folder:track-presets"), panel.trackPresetsHaveStarred()))
        return;
    root.addSubItem (new TrackPresetsRootItem (panel));
}

// ---- samples and drum beats

void addSamplesCategory (BrowserPanel& panel, StarredTreeItem& root)
{
    const auto rootStar = juce::String ("star:folder:samples");
    const auto& samples = panel.getUserSamplesFolder();
    const auto& links = panel.getLinkedSampleFolders();
    const bool searching = panel.getSearchText().isNotEmpty();
    if (searching)
    {
        bool any = samples.isDirectory() && panel.folderMatchesSearch (samples);
        for (const auto& link : links)
            any = any || (link.isDirectory() && panel.folderMatchesSearch (link));
        if (!any && !(panel.getDrumKitsFolder().isDirectory() && panel.folderMatchesSearch (panel.getDrumKitsFolder())))
            return;
    }
    bool linkStarred = false;
    for (const auto& link : links)
        linkStarred = linkStarred || panel.isStarred ("star:sample-folder:" + link.getFullPathName())
                      || panel.isStarred ("star:sample-link:user:" + link.getFullPathName())
                      || hasStarredBelow (panel, link, {"star:sample:", "star:sample-folder:"});
    if (!panel.passesStarFilter (panel.isStarred (rootStar), panel.samplesHaveStarred (samples) || linkStarred))
        return;

    auto category = std::make_unique<StarredTreeItem> (panel, "samples-root", juce::translate ("Samples"), rootStar, true);
    category->onContextMenu = [&panel] (juce::Point<int> at)
    { panel.showSamplesRootContextMenu (at, panel.getUserSamplesFolder()); };
    category->fill = [&panel] (StarredTreeItem& self)
    {
        // A link is named by its folder and starred under its link id.
        const auto addLink = [&panel, &self] (const juce::File& link, const juce::String& label, const juce::String& linkId,
                                              bool removable)
        {
            if (!link.isDirectory())
                return;
            if (panel.getSearchText().isNotEmpty() && !panel.folderMatchesSearch (link))
                return;
            const auto key = "star:sample-link:" + linkId;
            if (!panel.passesStarFilter (panel.isStarred ("star:sample-folder:" + link.getFullPathName())
                                             || panel.isStarred (key),
                                         hasStarredBelow (panel, link, {"star:sample:", "star:sample-folder:"})))
                return;
            auto item = makeFolderItem (panel, "sample-link-" + link.getFullPathName(), label, key, link, samplesFlavour);
            if (removable)
                item->onContextMenu = [&panel, link] (juce::Point<int> at) { panel.showRemovableLinkContextMenu (at, link); };
            addItem (self, std::move (item));
        };
        addLink (panel.getDrumKitsFolder(), juce::translate ("Drumkits"), "beats-drumkits", false);
        for (const auto& link : panel.getLinkedSampleFolders())
            addLink (link, link.getFileName(), "user:" + link.getFullPathName(), true);
        // The samples folder is made on first opening; a failure just leaves it empty.
        if (const auto& samples = panel.getUserSamplesFolder(); samples != juce::File() && !samples.exists())
            samples.createDirectory();
        fillFolder (panel, self, panel.getUserSamplesFolder(), samplesFlavour);
    };
    addItem (root, std::move (category));
}

void addDrumBeatCategories (BrowserPanel& panel, StarredTreeItem& root)
{
    const auto& notes = panel.getNotesFolder();
    if (!notes.isDirectory())
        return;
    juce::Array<juce::File> folders;
    for (const auto& entry : juce::RangedDirectoryIterator (notes, false, "*", juce::File::findDirectories))
        folders.add (entry.getFile());
    std::sort (folders.begin(), folders.end(), [] (const juce::File& a, const juce::File& b)
               { return a.getFileName().compareNatural (b.getFileName()) < 0; });
    for (const auto& folder : folders)
    {
        const auto key = "star:folder:notes:" + folder.getFullPathName();
        if (panel.getSearchText().isNotEmpty() && !panel.folderMatchesSearch (folder))
            continue;
        if (!panel.passesStarFilter (panel.isStarred (key), panel.notesCategoryHasStarred (folder)))
            continue;
        addItem (root, makeFolderItem (panel, "notes-category-root-" + folder.getFullPathName(), folder.getFileName(), key, folder,
                                       notesFlavour));
    }
}

void addTutorials (BrowserPanel& panel, StarredTreeItem& root)
{
    if (panel.isStarredOnly())
        return;
    const auto& names = panel.getTutorials();
    if (std::any_of (names.begin(), names.end(), [&panel] (const auto& n) { return TutorialsRootItem::nameMatches (panel, n); }))
        root.addSubItem (new TutorialsRootItem (panel));
}
} // namespace

// ---- items

StarredTreeItem::StarredTreeItem (BrowserPanel& p, juce::String itemId, juce::String itemLabel, juce::String key,
                                  bool isFolder)
    : panel (p), id (std::move (itemId)), label (std::move (itemLabel)), starKey (std::move (key)), folder (isFolder)
{
    setDrawsInLeftMargin (false);
}

void StarredTreeItem::paintItem (juce::Graphics& g, int width, int height)
{
    const auto& palette = ThemePalette::instance();
    if (isSelected())
        g.fillAll (palette.accent.primary.withAlpha (0.22f));
    else if (panel.isHoveredItem (*this))
        g.fillAll (palette.button.backgroundHover.withAlpha (0.6f));

    auto area = juce::Rectangle<int> (0, 0, width, height);
    if (folder)
    {
        // The folder's open state as a small chevron.
        auto arrow = area.removeFromLeft (14).toFloat().withSizeKeepingCentre (8.0f, 8.0f);
        juce::Path p;
        if (isOpen())
            p.addTriangle (arrow.getX(), arrow.getY() + 1.5f, arrow.getRight(), arrow.getY() + 1.5f, arrow.getCentreX(),
                           arrow.getBottom() - 0.5f);
        else
            p.addTriangle (arrow.getX() + 1.5f, arrow.getY(), arrow.getX() + 1.5f, arrow.getBottom(), arrow.getRight() - 0.5f,
                           arrow.getCentreY());
        g.setColour (palette.text.muted);
        g.fillPath (p);
    }
    else
        area.removeFromLeft (14);
    area.removeFromLeft (labelIndent);

    const auto star = BrowserPanel::starSquare (width, height);
    const bool starred = starKey.isNotEmpty() && panel.isStarred (starKey);
    g.setColour (emphasised ? palette.accent.primary : palette.browser.text);
    g.setFont (juce::Font (getParentItem() != nullptr && getParentItem()->getParentItem() == nullptr && folder ? 14.0f : 13.0f,
                           getParentItem() != nullptr && getParentItem()->getParentItem() == nullptr && folder
                               ? juce::Font::bold
                               : juce::Font::plain));
    g.drawFittedText (label, area.withRight (star.getX() - 2), juce::Justification::centredLeft, 1, 0.9f);

    if (showsStar && starKey.isNotEmpty() && (starred || panel.isHoveredItem (*this)))
    {
        g.setColour (starred ? palette.accent.tertiary.brighter (0.2f) : palette.text.muted);
        drawStarGlyph (g, star.toFloat(), starred);
    }
}

void StarredTreeItem::itemOpennessChanged (bool isNowOpen)
{
    if (!isNowOpen || !fill)
        return;
    clearSubItems();
    fill (*this);
}

void StarredTreeItem::itemDoubleClicked (const juce::MouseEvent& e)
{
    // A row that loads something on a double click stays as the first click left it;
    // any other keeps the toolkit's toggle.
    if (onDoubleClick)
        onDoubleClick();
    else
        juce::TreeViewItem::itemDoubleClicked (e);
}

void StarredTreeItem::itemSelectionChanged (bool isNowSelected)
{
    if (!isNowSelected || panel.isRebuilding())
        return;
    if (onSelected)
        onSelected();
    else
        panel.hidePreviewsOnSelectionChange();
}

void StarredTreeItem::itemClicked (const juce::MouseEvent& e)
{
    if (e.mods.isPopupMenu())
    {
        if (onContextMenu)
            onContextMenu (e.getScreenPosition());
        return;
    }
    if (onClick)
    {
        if (e.mods.isLeftButtonDown() && !e.mods.isRightButtonDown())
            onClick();
        return;
    }
    // Folders open on a single click, away from the star. The tree hands the
    // click over measured from this row's top-left already.
    const auto pos = getItemPosition (false);
    if (folder && !BrowserPanel::starSquare (pos.getWidth(), pos.getHeight()).contains (e.getPosition())
        && BrowserPanel::acceptSingleClick (e, lastClickMs))
        setOpen (!isOpen());
}

std::unique_ptr<StarredTreeItem> makeBrowserRootItem (BrowserPanel& panel)
{
    auto root = std::make_unique<StarredTreeItem> (panel, "browser-root", "Library", "", true);
    root->fill = [&panel] (StarredTreeItem& self)
    {
        addDeviceCategory (panel, self, panel.getInstruments(), instrumentKind);
        addDeviceCategory (panel, self, panel.getEffects(), effectKind);
        addDeviceCategory (panel, self, panel.getMidiEffects(), midiEffectKind);
        addTrackPresetCategory (panel, self);
        addSamplesCategory (panel, self);
        addDrumBeatCategories (panel, self);
        addTutorials (panel, self);
    };
    return root;
}

std::unique_ptr<StarredTreeItem> makeProjectRootItem (BrowserPanel& panel)
{
    auto root = std::make_unique<StarredTreeItem> (panel, "project-root", "Project", "", true);
    root->fill = [&panel] (StarredTreeItem& self)
    {
        auto clips = std::make_unique<StarredTreeItem> (panel, "project-clips-root", juce::translate ("Clips"), "", true);
        clips->fill = [&panel, model = panel.getProjectClipsModel()] (StarredTreeItem& parent)
        {
            auto clips = model->clips;
            std::sort (clips.begin(), clips.end(), [] (const auto& a, const auto& b)
                       {
                           const auto byName = a.name.compareIgnoreCase (b.name);
                           return byName != 0 ? byName < 0 : a.clipId.compareIgnoreCase (b.clipId) < 0;
                       });
            for (const auto& clip : clips)
            {
                // A clip whose file went missing is left out.
                if (clip.path.isEmpty() || !juce::File (clip.path).existsAsFile())
                    continue;
                const bool beats = clip.clipType.equalsIgnoreCase ("beats");
                const auto label = "[" + juce::translate (beats ? "Drums" : "Piano") + "] " + clip.name;
                auto item = std::make_unique<StarredTreeItem> (panel, "project-clip-" + clip.clipId, label, "");
                item->showsStar = false;
                auto* o = new juce::DynamicObject();
                o->setProperty ("type", "project_clip");
                o->setProperty ("path", clip.path);
                o->setProperty ("name", clip.name);
                o->setProperty ("clipType", clip.clipType);
                o->setProperty ("clipId", clip.clipId);
                item->setDragDescription (juce::var (o));
                addItem (parent, std::move (item));
            }
        };
        addItem (self, std::move (clips));

        auto samples = std::make_unique<StarredTreeItem> (panel, "project-samples-root", juce::translate ("Samples"), "", true);
        samples->fill = [&panel, model = panel.getProjectSamplesModel()] (StarredTreeItem& parent)
        {
            auto files = model->samples;
            std::sort (files.begin(), files.end(), [] (const juce::File& a, const juce::File& b)
                       {
                           const auto byName = a.getFileName().compareIgnoreCase (b.getFileName());
                           return byName != 0 ? byName < 0 : a.getFullPathName().compareIgnoreCase (b.getFullPathName()) < 0;
                       });
            for (const auto& file : files)
                if (file.existsAsFile()
                    && panel.passesStarFilter (panel.isStarred (samplesFlavour.fileStar + file.getFullPathName()), false))
                    addItem (parent, makeFileItem (panel, file, samplesFlavour));
        };
        addItem (self, std::move (samples));

        auto history = std::make_unique<StarredTreeItem> (panel, "undo-history-root", juce::translate ("Undo History"), "", true);
        history->fill = [&panel, model = panel.getUndoHistoryModel()] (StarredTreeItem& parent)
        {
            for (int i = 0; i < model->labels.size(); ++i)
            {
                auto item = std::make_unique<StarredTreeItem> (panel, "history-event-" + juce::String (i), model->labels[i], "");
                item->emphasised = i == model->currentIndex;
                item->showsStar = false;
                item->onClick = [&panel, label = model->labels[i], i]
                {
                    if (panel.onUndoHistoryEventClicked)
                        panel.onUndoHistoryEventClicked (label, i);
                };
                addItem (parent, std::move (item));
            }
        };
        addItem (self, std::move (history));
    };
    return root;
}

void drawStarGlyph (juce::Graphics& g, juce::Rectangle<float> square, bool filled)
{
    const auto outer = square.getWidth() * 0.5f;
    const auto inner = outer * 0.5f;
    juce::Path star;
    star.addStar (square.getCentre(), 5, inner, outer, 0.0f);
    if (filled)
        g.fillPath (star);
    else
        g.strokePath (star, juce::PathStrokeType (1.0f));
}

juce::String deviceStarKey (const juce::String& kind, const juce::String& name, const juce::String& id)
{
    if (id.isEmpty())
        return "star:" + kind + "-name:" + name;
    if (id.startsWith ("internal-"))
        return "star:" + kind + ":" + id;
    return "star:" + kind + ":" + id + ":" + name;
}

juce::String presetUniqueName (const juce::String& kind, const juce::String& id, const juce::String& deviceName,
                               int presetIndex)
{
    return kind + "-preset-" + id + "-" + deviceName + "-" + juce::String (presetIndex);
}

bool isBrowserAudioFile (const juce::File& file)
{
    return file.hasFileExtension ("wav;mp3;flac;aiff;aif;ogg");
}

bool isBrowserMidiFile (const juce::File& file)
{
    return file.hasFileExtension ("mid;midi");
}
} // namespace Virodad::Browser
