// The browser's search rules, folder listings and favourites.

#include "browser/BrowserPanel.h"
#include "browser/BrowserTreeItems.h"
#include "browser/DeviceDescriptions.h"
#include "browser/SampleTreeItems.h"
#include "platform/FolderEntries.h"

#include <functional>

namespace
{
// The set is sorted, so keys with this prefix stand together from the lower bound on, and testing
// one key is enough. The closing colon matters: "star:track-preset:" does not match
// "star:track-preset-cat:" keys.
bool anyKeyStartsWith (const std::set<juce::String>& keys, const juce::String& prefix)
{
    const auto it = keys.lower_bound (prefix);
    return it != keys.end() && it->startsWith (prefix);
}

// The starting folder has depth 0, so folders up to 32 levels below it are still listed.
constexpr int maxFolderSearchDepth = 32;
} // namespace

// Tries the text as given and its translation, so a search works in either language.
bool BrowserPanel::matchesSearchText (const juce::String& text) const
{
    // An empty text never matches; an empty search takes every other text.
    if (text.isEmpty())
        return false;
    return text.toLowerCase().contains (searchText) || juce::translate (text).toLowerCase().contains (searchText);
}

bool BrowserPanel::deviceMatchesSearch (const DeviceEntry& entry) const
{
    if (searchText.isEmpty() || entry.name.toLowerCase().contains (searchText))
        return true;
    for (const auto& keyword : entry.keywords)
        if (keyword.toLowerCase().contains (searchText))
            return true;
    // A built-in is also found by what its description says it does.
    using Describe = juce::String (*) (const juce::String&);
    const std::pair<const char*, Describe> builtIns[] = {{"internal-instrument:", Virodad::Browser::instrumentDescription},
                                                         {"internal-effect:", Virodad::Browser::effectDescription},
                                                         {"internal-midi-effect:", Virodad::Browser::midiEffectDescription}};
    // The prefix is cut off before the lookup: "internal-effect:x" asks for the description of
    // "x". An empty description matches nothing.
    for (const auto& [prefix, describe] : builtIns)
        if (entry.id.startsWith (prefix) && matchesSearchText (describe (entry.id.fromFirstOccurrenceOf (prefix, false, false))))
            return true;
    for (const auto& preset : entry.presets)
        if (preset.presetName.toLowerCase().contains (searchText))
            return true;
    return false;
}

// Listings are cached by full path and reused while the folder's modification time is unchanged.
// The returned reference points into the cache, and listing the same path anew overwrites what it
// refers to.
const BrowserPanel::FolderListing& BrowserPanel::getFolderListing (const juce::File& folder)
{
    const auto key = folder.getFullPathName();
    const auto modified = folder.getLastModificationTime().toMilliseconds();
    // For a folder changed at 10000 ms, a listing made at 11000 is read again at the next call,
    // while one made at 12100 is kept until the folder changes.
    if (auto it = listingCache.find (key); it != listingCache.end())
        // A listing made within 2.1 s of the folder's change may have missed files still arriving.
        if (it->second.modified == modified && it->second.listedAt - it->second.modified >= 2100)
            return it->second;
    FolderListing listing;
    listing.modified = modified;
    // Taken before the folder is read, so the age of the listing is never overstated by a slow
    // read.
    listing.listedAt = juce::Time::currentTimeMillis();
    for (const auto& entry : Virodad::Platform::listFolderEntries (folder, true))
    {
        // File names are stored in lower case and without extension. The search compares them
        // directly, so an extension is not found through them.
        if (entry.isDirectory)
            listing.subfolders.add (entry.file);
        else
            listing.fileNames.add (entry.file.getFileNameWithoutExtension().toLowerCase());
    }
    return listingCache[key] = std::move (listing);
}

// The folder's own name is tested first, which spares the walk. Below it only file names count,
// not the names of subfolders.
bool BrowserPanel::folderMatchesSearch (const juce::File& folder)
{
    if (searchText.isEmpty() || folder.getFileName().toLowerCase().contains (searchText))
        return true;
    // Links may lead back up the tree: each real folder is walked once per search.
    std::set<juce::String> visited;
    std::function<bool (const juce::File&, int)> walk = [&] (const juce::File& dir, int depth)
    {
        if (depth > maxFolderSearchDepth)
            return false;
        // Keyed by the link's target, so a folder reached again through a link ends that branch
        // instead of looping.
        if (!visited.insert (dir.getLinkedTarget().getFullPathName()).second)
            return false;
        const auto& listing = getFolderListing (dir);
        for (const auto& name : listing.fileNames)
            if (name.contains (searchText))
                return true;
        for (const auto& sub : listing.subfolders)
            if (walk (sub, depth + 1))
                return true;
        return false;
    };
    return walk (folder, 0);
}

bool BrowserPanel::trackPresetsMatchSearch() const
{
    if (searchText.isEmpty())
        return true;
    for (const auto& entry : listTrackPresets())
        if (entry.name.toLowerCase().contains (searchText) || entry.category.toLowerCase().contains (searchText))
            return true;
    return false;
}

// Both filters must pass. A matching category lets all its presets through the search, and a
// starred one lets them through the star filter, but neither stands in for the other.
bool BrowserPanel::isTrackPresetVisible (const Virodad::TrackPresetManager::PresetEntry& entry, bool categoryMatched,
                                         bool categoryStarred) const
{
    if (searchText.isNotEmpty() && !categoryMatched && !entry.name.toLowerCase().contains (searchText))
        return false;
    if (starredOnly && !categoryStarred && !isStarred ("star:track-preset:" + entry.file.getFullPathName()))
        return false;
    return true;
}

bool BrowserPanel::pathMatchesSearch (const juce::String& key) const
{
    // Only the last path part counts: "kick" finds "a/kick.wav" but not "kicks/tom.wav".
    return searchText.isEmpty() || key.fromLastOccurrenceOf ("/", false, false).toLowerCase().contains (searchText);
}

bool BrowserPanel::passesStarFilter (bool starred, bool hasStarredContent) const noexcept
{
    return !starredOnly || starred || hasStarredContent;
}

void BrowserPanel::toggleStar (const juce::String& key)
{
    if (key.isEmpty())
        return;
    // Erasing returns 0 when the key was absent, and then it is inserted. The callback follows, so
    // it sees the changed set.
    if (!favourites.erase (key))
        favourites.insert (key);
    if (onStarsChanged)
        onStarsChanged();
    // With the star filter on, the change can add or remove rows, which a repaint alone would not
    // do.
    if (starredOnly)
        requestRebuild();
    else
        tree.repaint();
}

juce::Rectangle<int> BrowserPanel::starSquare (int rowWidth, int rowHeight)
{
    return Virodad::Browser::starArea (rowWidth, rowHeight);
}

// Returns true when the press was used for the star. Right clicks are left to the row.
bool BrowserPanel::handleStarClick (const juce::MouseEvent& e, int rowHeight, int rowWidth, const juce::String& key,
                                    juce::TreeViewItem* item)
{
    if (e.mods.isRightButtonDown())
        return false;
    // A row that has no width yet borrows that of its tree view, since the star's place is worked
    // out from the width.
    if (rowWidth < 1 && item != nullptr && item->getOwnerView() != nullptr)
        rowWidth = item->getOwnerView()->getWidth();
    if (!starSquare (rowWidth, rowHeight).contains (e.getPosition()))
        return false;
    // The tree calls the row before this panel hears of the press, so
    // mouseIsDown is not yet set: a button held down tells a real press
    // (whose release must then activate nothing) from an accessibility one.
    starClickHandled = juce::ModifierKeys::currentModifiers.isAnyMouseButtonDown();
    toggleStar (key);
    return true;
}

juce::String BrowserPanel::deviceStarKey (const juce::String& kind, const DeviceEntry& entry)
{
    return Virodad::Browser::deviceStarKey (kind, entry.name, entry.id);
}

// The index is part of the key, so two presets of one device with the same name keep separate
// stars.
juce::String BrowserPanel::presetStarKey (const juce::String& kind, const DeviceEntry& entry, const PresetRef& preset)
{
    return "star:" + kind + "-preset:" + entry.id + ":" + preset.presetName + ":" + juce::String (preset.presetIndex);
}

bool BrowserPanel::devicesHaveStarred (const std::vector<DeviceEntry>& list, const juce::String& kind) const
{
    // Any kind other than "instrument" or "effect" falls to the MIDI effects key.
    const auto folderKey = kind == "instrument" ? "star:folder:instruments"
                                                : kind == "effect" ? "star:folder:effects" : "star:folder:midi-effects";
    if (isStarred (folderKey))
        return true;
    for (const auto& entry : list)
    {
        if (isStarred (deviceStarKey (kind, entry)))
            return true;
        for (const auto& preset : entry.presets)
            if (isStarred (presetStarKey (kind, entry, preset)))
                return true;
    }
    return false;
}

// Cheap key lookups come first and the search below the folder last. A star on the category counts
// even if the folder does not exist.
bool BrowserPanel::samplesHaveStarred (const juce::File& folder) const
{
    if (isStarred ("star:folder:samples"))
        return true;
    if (!folder.isDirectory())
        return false;
    const auto path = folder.getFullPathName();
    if (isStarred ("star:sample-folder:" + path))
        return true;
    return Virodad::Browser::hasStarredSampleDescendant (*this, folder);
}

// The path is part of the category key, so each notes folder has its own star, valid even when the
// folder is missing.
bool BrowserPanel::notesCategoryHasStarred (const juce::File& folder) const
{
    const auto path = folder.getFullPathName();
    if (isStarred ("star:folder:notes:" + path))
        return true;
    if (!folder.isDirectory())
        return false;
    if (isStarred ("star:drumbeat-folder:" + path))
        return true;
    return Virodad::Browser::hasStarredDescendant (favourites, folder, "star:drumbeat:", "star:drumbeat-folder:");
}

// Looks only at the stored keys and never lists the presets.
bool BrowserPanel::trackPresetsHaveStarred() const
{
    return isStarred ("star:folder:track-presets") || anyKeyStartsWith (favourites, "star:track-preset:")
           || anyKeyStartsWith (favourites, "star:track-preset-cat:");
}
