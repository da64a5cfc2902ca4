/*
 * Builds the sample and drum beat rows of the Library tree from folders on disk. Two functions at
 * the end add the root rows; opening a root or folder row then clears its children and reads one
 * more level, so the tree grows as the user goes down. Both kinds of content share one listing
 * routine, steered by a small table of prefixes. Stars are plain string keys made of such a prefix
 * and a full path, which lets the filter find starred items below a folder without touching the
 * disk. Rows keep a pointer to the panel for search text, stars and menus, and most uses of it
 * allow for null.
 */
#include "browser/SampleTreeItems.h"

#include "platform/FolderEntries.h"

#include <algorithm>
#include <utility>
#include <vector>

namespace Virodad::Browser
{
namespace
{
// The returned var holds a counted reference to the new object, so nobody deletes it by hand.
juce::var filePayload (const char* type, const juce::File& file)
{
    auto* o = new juce::DynamicObject();
    o->setProperty ("type", type);
    o->setProperty ("name", file.getFileNameWithoutExtension());
    o->setProperty ("path", file.getFullPathName());
    return juce::var (o);
}

// Where the cursor is now: context menus open there.
juce::Point<int> menuPosition() { return juce::Desktop::getMousePosition(); }

void paintFileRow (StarredTreeItem& item, juce::Graphics& g, int width, int height, const char* icon,
                   const juce::String& text)
{
    const bool hovered = item.isHovered();
    paintRowBackground (g, width, height, item.isSelected(), hovered);
    // When the icon did not load, the text offset drops from 24 to 6 and no gap is left in its
    // place.
    const auto image = loadTintedIcon (icon);
    drawRowIcon (g, height, image, 6, 14);
    drawRowText (g, width, height, text, rowTextColour (hovered), false, image.isValid() ? 24 : 6, 21, 13.0f);
    item.paintStar (g, width, height);
}

void paintRootRow (StarredTreeItem& item, juce::Graphics& g, int width, int height, const char* icon,
                   const juce::String& text)
{
    const bool hovered = item.isHovered();
    // False stands where ordinary folder rows pass isSelected(), so a root is not reported as
    // selected to the background painter.
    paintFolderRowBackground (g, item, width, height, false, hovered);
    drawRowIcon (g, height, loadTintedIcon (icon), 4, 16);
    drawRowText (g, width, height, text, rowTextColour (hovered), true, 24, 35, 13.0f);
    item.paintStar (g, width, height);
}

// What differs between the two kinds of listing. The prefixes go into the star keys and are
// searched for again in hasStarredDescendant(), so both uses have to take them from here. Neither
// prefix of a pair begins with the other: "star:sample:" and "star:sample-folder:" part at the
// character after "sample", so a file search cannot hit a folder key.
struct Flavour
{
    bool midi;
    const char* filePrefix;
    const char* folderPrefix;
};
constexpr Flavour samples{false, "star:sample:", "star:sample-folder:"};
constexpr Flavour drumbeats{true, "star:drumbeat:", "star:drumbeat-folder:"};

// Appends rows to the parent and removes none, so callers that refresh a row clear it first. An
// empty path, or one that is not a directory, adds nothing. Without an owner the search text
// counts as empty and the star filter is skipped.
void addFolderChildren (juce::TreeViewItem& parent, const juce::File& folder, BrowserPanel* owner, bool createIfMissing,
                        const Flavour& flavour)
{
    if (folder.getFullPathName().isEmpty())
        return;
    if (createIfMissing && !folder.exists())
        folder.createDirectory(); // a failure leaves the folder empty
    if (!folder.isDirectory())
        return;
    // File names are lower-cased before the comparison but this text is not, so a match relies on
    // getSearchText() giving lower case.
    const juce::String search = owner != nullptr ? owner->getSearchText() : juce::String();
    // Hidden entries are listed too. Files of other kinds and, while searching,
    // files whose names miss the search are dropped before sorting. Rows sort
    // by file name ignoring case.
    std::vector<std::pair<juce::String, juce::File>> folders, files;
    // The reference is not const because the File is moved out of the entry; the kind and name
    // tests need it and therefore run before the move.
    for (auto& entry : Platform::listFolderEntries (folder, true))
    {
        if (entry.isDirectory)
            folders.emplace_back (entry.name, std::move (entry.file));
        else if ((flavour.midi ? isBrowserMidiFile (entry.file) : isBrowserAudioFile (entry.file))
                 && (search.isEmpty() || entry.file.getFileNameWithoutExtension().toLowerCase().contains (search)))
            files.emplace_back (entry.name, std::move (entry.file));
    }
    // Names that differ only in case count as equal here, and std::sort may leave them in either
    // order.
    const auto byName = [] (const auto& a, const auto& b) { return a.first.compareIgnoreCase (b.first) < 0; };
    std::sort (folders.begin(), folders.end(), byName);
    std::sort (files.begin(), files.end(), byName);

    for (const auto& [name, sub] : folders)
    {
        const auto key = flavour.folderPrefix + sub.getFullPathName();
        if (owner != nullptr)
        {
            if (search.isNotEmpty() && !owner->folderMatchesSearch (sub))
                continue;
            // The second argument reports stars further down, so the filter can keep an unstarred
            // folder that leads to a starred file. It is worked out from the keys alone, before
            // any row for the folder exists.
            if (!owner->passesStarFilter (owner->isStarred (key),
                                          hasStarredDescendant (owner->starredKeys(), sub, flavour.filePrefix,
                                                                flavour.folderPrefix)))
                continue;
        }
        // The casts give both branches one common pointer type, which the conditional operator
        // needs. The row constructors set no star key, so it is set here, and addSubItem() then
        // hands ownership to the parent.
        FileFolderItem* item = flavour.midi ? (FileFolderItem*)new DrumbeatFolderItem (owner, sub)
                                            : (FileFolderItem*)new SampleFolderItem (owner, sub);
        item->setStarKey (key);
        parent.addSubItem (item);
    }
    for (const auto& [name, file] : files)
    {
        const auto key = flavour.filePrefix + file.getFullPathName();
        // A file has nothing below it, hence the plain false: its own star decides.
        if (owner != nullptr && !owner->passesStarFilter (owner->isStarred (key), false))
            continue;
        StarredTreeItem* item = flavour.midi ? (StarredTreeItem*)new DrumbeatFileItem (owner, file)
                                             : (StarredTreeItem*)new SampleFileItem (owner, file);
        item->setStarKey (key);
        parent.addSubItem (item);
    }
}
} // namespace

void addSampleFolderChildren (juce::TreeViewItem& parent, const juce::File& folder, BrowserPanel* owner,
                              bool createIfMissing)
{
    addFolderChildren (parent, folder, owner, createIfMissing, samples);
}

void addDrumbeatFolderChildren (juce::TreeViewItem& parent, const juce::File& folder, BrowserPanel* owner,
                                bool createIfMissing)
{
    addFolderChildren (parent, folder, owner, createIfMissing, drumbeats);
}

// The set is sorted, so keys that share a prefix stand side by side and lower_bound() lands on the
// first of them; one look per prefix is enough. The separator at the end matters: for the folder
// /a/Kit the search is for "star:sample:/a/Kit/", which finds "star:sample:/a/Kit/x.wav" but
// neither a key of /a/Kit itself nor one below its neighbour /a/Kit2.
bool hasStarredDescendant (const std::set<juce::String>& starred, const juce::File& folder, const juce::String& filePrefix,
                           const juce::String& folderPrefix)
{
    const auto below = folder.getFullPathName() + juce::File::getSeparatorString();
    for (const auto& prefix : {filePrefix + below, folderPrefix + below})
        if (auto it = starred.lower_bound (prefix); it != starred.end() && it->startsWith (prefix))
            return true;
    return false;
}

bool hasStarredSampleDescendant (const BrowserPanel& browser, const juce::File& folder)
{
    return hasStarredDescendant (browser.starredKeys(), folder, samples.filePrefix, samples.folderPrefix);
}

void addLinkedSampleFolder (StarredTreeItem& parent, const juce::File& folder, const juce::String& label,
                            const juce::String& linkId, bool removable)
{
    // A link whose folder is gone, say on an unplugged drive, gets no row; the folder is not
    // created.
    if (!folder.isDirectory())
        return;
    auto* owner = parent.getOwner();
    if (owner != nullptr)
    {
        // The filter looks at the folder and what is starred below it, not at the link's own key.
        const bool starred = owner->isStarred (samples.folderPrefix + folder.getFullPathName());
        if (owner->getSearchText().isNotEmpty() && !owner->folderMatchesSearch (folder))
            return;
        if (!owner->passesStarFilter (starred, hasStarredSampleDescendant (*owner, folder)))
            return;
    }
    auto* item = new LinkedSampleFolderItem (owner, folder, label, removable);
    // With the id "user:/a/Loops" the key becomes "star:sample-link:user:/a/Loops", distinct from
    // the "star:sample-folder:/a/Loops" that an ordinary row for the same folder carries.
    item->setStarKey ("star:sample-link:" + linkId);
    parent.addSubItem (item);
}

// ---- files

SampleFileItem::SampleFileItem (BrowserPanel* o, juce::File f) : StarredTreeItem (o), file (std::move (f)) {}

void SampleFileItem::itemClicked (const juce::MouseEvent& e)
{
    // A right click ends here and so cannot toggle the star.
    if (e.mods.isRightButtonDown())
    {
        if (owner != nullptr)
            owner->showFileSystemContextMenu (menuPosition(), file);
        return;
    }
    handleStarClick (e);
}

void SampleFileItem::itemDoubleClicked (const juce::MouseEvent&)
{
    // The callback is optional, and calling an empty std::function would throw.
    if (owner != nullptr && owner->onSampleDoubleClicked)
        owner->onSampleDoubleClicked (file);
}

void SampleFileItem::paintItem (juce::Graphics& g, int width, int height)
{
    lastRowWidth = width;
    paintFileRow (*this, g, width, height, "sample.png", file.getFileNameWithoutExtension());
}

juce::var SampleFileItem::getDragSourceDescription() { return filePayload ("browser_sample", file); }

DrumbeatFileItem::DrumbeatFileItem (BrowserPanel* o, juce::File f) : StarredTreeItem (o), file (std::move (f)) {}

void DrumbeatFileItem::itemClicked (const juce::MouseEvent& e)
{
    if (e.mods.isRightButtonDown())
    {
        if (owner != nullptr)
            owner->showFileSystemContextMenu (menuPosition(), file);
        return;
    }
    handleStarClick (e);
}

void DrumbeatFileItem::paintItem (juce::Graphics& g, int width, int height)
{
    lastRowWidth = width;
    paintFileRow (*this, g, width, height, "pianoroll.png", file.getFileNameWithoutExtension());
}

juce::var DrumbeatFileItem::getDragSourceDescription() { return filePayload ("browser_midi", file); }

// ---- folders

FileFolderItem::FileFolderItem (BrowserPanel* o, juce::File f, bool isMidi)
    : StarredToggleTreeItem (o), folder (std::move (f)), midi (isMidi)
{
    // Lifts the clipping at the row's indent, so the painting can reach into the margin on its
    // left.
    setDrawsInLeftMargin (true);
}

// JUCE matches rows by this name when it restores which ones were open, so siblings need different
// names. Links override it with a prefix of their own, because a linked folder can also appear as
// an ordinary row under the same root.
juce::String FileFolderItem::getUniqueName() const
{
    return (midi ? "drumbeat-folder-" : "sample-folder-") + folder.getFullPathName();
}

// Closing leaves the children in place; the next opening deletes them and reads the folder again,
// which is how changes on disk show up. Pointers to child rows do not outlive that. A folder
// deleted in the meantime opens empty, as false keeps it from being created.
void FileFolderItem::itemOpennessChanged (bool isNowOpen)
{
    if (!isNowOpen)
        return;
    clearSubItems();
    addFolderChildren (*this, folder, owner, false, midi ? drumbeats : samples);
}

void FileFolderItem::paintItem (juce::Graphics& g, int width, int height)
{
    lastRowWidth = width;
    const bool hovered = isHovered();
    paintFolderRowBackground (g, *this, width, height, isSelected(), hovered);
    drawFolderIcon (g, height);
    // The text comes from a virtual method, so links get their arrow and label without a paint
    // method of their own.
    drawRowText (g, width, height, rowText(), rowTextColour (hovered), false, 24, 35, 13.0f);
    paintStar (g, width, height);
}

void SampleFolderItem::itemClicked (const juce::MouseEvent& e)
{
    if (e.mods.isRightButtonDown())
    {
        if (owner != nullptr)
            owner->showFileSystemContextMenu (menuPosition(), folder);
        return;
    }
    StarredToggleTreeItem::itemClicked (e);
}

// The false marks the contents as audio, so opening a link lists sample files and uses the sample
// star keys further down.
LinkedSampleFolderItem::LinkedSampleFolderItem (BrowserPanel* o, juce::File f, juce::String text, bool canRemove)
    : FileFolderItem (o, std::move (f), false), label (std::move (text)), removable (canRemove)
{
}

void LinkedSampleFolderItem::itemClicked (const juce::MouseEvent& e)
{
    if (e.mods.isRightButtonDown())
    {
        if (owner != nullptr)
        {
            // Links of the user's own come with removable set and get a different menu; the
            // "Drumkits" link is added with false and gets the same menu as ordinary folders.
            if (removable)
                owner->showRemovableLinkContextMenu (menuPosition(), folder);
            else
                owner->showFileSystemContextMenu (menuPosition(), folder);
        }
        return;
    }
    StarredToggleTreeItem::itemClicked (e);
}

// ---- roots

SamplesRootItem::SamplesRootItem (BrowserPanel* o, juce::File f) : StarredToggleTreeItem (o), folder (std::move (f))
{
    // addSamplesRoot() tests this same literal before the row exists, so the two have to change
    // together.
    setStarKey ("star:folder:samples");
    setDrawsInLeftMargin (true);
}

void SamplesRootItem::itemOpennessChanged (bool isNowOpen)
{
    if (isNowOpen)
        rebuildChildren();
}

// Deletes the present child rows first, so it can be called repeatedly without doubling them.
// Without an owner there are no links to ask for, and just the samples folder is listed.
void SamplesRootItem::rebuildChildren()
{
    clearSubItems();
    if (owner != nullptr)
    {
        addLinkedSampleFolder (*this, owner->getDrumKitsFolder(), juce::translate ("Drumkits"), "beats-drumkits", false);
        // The label is the last part of the path, but the id holds all of it: /a/Loops and
        // /b/Loops look alike and still keep separate stars.
        for (const auto& link : owner->getLinkedSampleFolders())
            addLinkedSampleFolder (*this, link, link.getFileName(), "user:" + link.getFullPathName(), true);
    }
    // True creates the samples folder on opening if need be. The path test guards the case where
    // no folder is set.
    if (folder.getFullPathName().isNotEmpty())
        addSampleFolderChildren (*this, folder, owner, true);
}

void SamplesRootItem::itemClicked (const juce::MouseEvent& e)
{
    if (e.mods.isRightButtonDown())
    {
        if (owner != nullptr)
            owner->showSamplesRootContextMenu (menuPosition(), folder);
        return;
    }
    StarredToggleTreeItem::itemClicked (e);
}

void SamplesRootItem::paintItem (juce::Graphics& g, int width, int height)
{
    lastRowWidth = width;
    paintRootRow (*this, g, width, height, "sample_small.png", juce::translate ("Samples"));
}

NotesCategoryRootItem::NotesCategoryRootItem (BrowserPanel* o, juce::File f, juce::String text)
    : StarredToggleTreeItem (o), folder (std::move (f)), label (std::move (text))
{
    setStarKey ("star:folder:notes:" + folder.getFullPathName());
    setDrawsInLeftMargin (true);
}

void NotesCategoryRootItem::itemOpennessChanged (bool isNowOpen)
{
    if (isNowOpen)
        rebuildChildren();
}

// Unlike the samples root, this does not create its folder: a category that has vanished simply
// opens empty.
void NotesCategoryRootItem::rebuildChildren()
{
    clearSubItems();
    if (folder.getFullPathName().isNotEmpty())
        addDrumbeatFolderChildren (*this, folder, owner, false);
}

void NotesCategoryRootItem::paintItem (juce::Graphics& g, int width, int height)
{
    lastRowWidth = width;
    paintRootRow (*this, g, width, height, "pianoroll.png", label);
}

// ---- under the Library root

void addSamplesRoot (BrowserPanel& panel, juce::TreeViewItem& parent)
{
    const auto& samplesFolder = panel.getUserSamplesFolder();
    const auto& links = panel.getLinkedSampleFolders();
    // While searching, the root needs a match in the samples folder, a link or the drum kits, and
    // each must exist to count. Once one matches, the short-circuit spares the remaining folder
    // searches. Without a search a missing samples folder does not hide the root, since opening
    // the root creates it.
    if (panel.getSearchText().isNotEmpty())
    {
        bool any = samplesFolder.isDirectory() && panel.folderMatchesSearch (samplesFolder);
        for (const auto& link : links)
            any = any || (link.isDirectory() && panel.folderMatchesSearch (link));
        if (!any && !(panel.getDrumKitsFolder().isDirectory() && panel.folderMatchesSearch (panel.getDrumKitsFolder())))
            return;
    }
    // A star on a linked folder, or on something below it, counts for the root too; otherwise the
    // filter could hide the row that leads there.
    bool linkStarred = false;
    for (const auto& link : links)
        linkStarred = linkStarred || panel.isStarred (samples.folderPrefix + link.getFullPathName())
                      || hasStarredSampleDescendant (panel, link);
    if (!panel.passesStarFilter (panel.isStarred ("star:folder:samples"), panel.samplesHaveStarred (samplesFolder) || linkStarred))
        return;
    parent.addSubItem (new SamplesRootItem (&panel, samplesFolder));
}

void addNotesCategoryRoots (BrowserPanel& panel, juce::TreeViewItem& parent)
{
    const auto& notes = panel.getNotesFolder();
    // Without the notes folder there are no category roots, and it is not created. Files lying
    // directly in it get no row, as the loop takes directories alone.
    if (!notes.isDirectory())
        return;
    // Every sub-folder, hidden ones too, by file name ignoring case.
    std::vector<std::pair<juce::String, juce::File>> folders;
    for (auto& entry : Platform::listFolderEntries (notes, true))
        if (entry.isDirectory)
            folders.emplace_back (entry.name, std::move (entry.file));
    std::sort (folders.begin(), folders.end(),
               [] (const auto& a, const auto& b) { return a.first.compareIgnoreCase (b.first) < 0; });
    for (const auto& [name, folder] : folders)
    {
        if (panel.getSearchText().isNotEmpty() && !panel.folderMatchesSearch (folder))
            continue;
        // The key is spelled exactly as the NotesCategoryRootItem constructor builds it; if they
        // drifted apart, a starred category would no longer be recognised here.
        if (!panel.passesStarFilter (panel.isStarred ("star:folder:notes:" + folder.getFullPathName()),
                                     panel.notesCategoryHasStarred (folder)))
            continue;
        parent.addSubItem (new NotesCategoryRootItem (&panel, folder, folder.getFileName()));
    }
}
} // namespace Virodad::Browser
