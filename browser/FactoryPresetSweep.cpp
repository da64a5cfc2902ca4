/*
 * Moves old factory presets out of the user's presets folder into a backup, with a marker file
 * that keeps later calls from repeating the work. runFactoryPresetSweep checks the guards, calls
 * the sweeper it is given, and writes the log and the marker only if the sweeper reports that it
 * ran. sweepFactoryPresets does the file work in passes that build on each other: factory files
 * leave first, then one device folder is merged into another, then favourites are remapped, and
 * last the empty folders are deleted.
 */
#include "browser/FactoryPresetSweep.h"

#include "Common/OutsideText.h"
#include "effects/editors/InternalEffectPresetManager.h"
#include "effects/editors/PresetFileReading.h"
#include "platform/DurableFileReplace.h"

#include <juce_cryptography/juce_cryptography.h>

#include <algorithm>
#include <vector>

namespace Virodad
{
FactoryPresetSweepFolders defaultFactoryPresetSweepFolders()
{
    const auto data = juce::File::getSpecialLocation (juce::File::userDocumentsDirectory).getChildFile ("Virodad");
    return {data.getChildFile ("Presets"), Virodad::getPresetsRootFolder(),
            data.getChildFile ("Backup").getChildFile ("pre-2.0-migration")};
}

juce::File factoryPresetSweepMarker (const juce::File& userPresetsRoot)
{
    // The marker lies inside the folder being swept, so sweepFactoryPresets has to pass over this
    // same name.
    return userPresetsRoot.getChildFile (".pre20_factory_preset_sweep");
}

FactoryPresetSweepResult runFactoryPresetSweep (const FactoryPresetSweepFolders& folders,
                                                const FactoryPresetSweeper& sweeper)
{
    const auto marker = factoryPresetSweepMarker (folders.userPresetsRoot);
    if (!folders.userPresetsRoot.isDirectory() || marker.exists())
        return {};
    // No marker is written on these early returns, so a later start tries again once the digest
    // list is there. The test of the sweeper matters because calling an empty std::function
    // throws.
    if (folders.installedPresetsRoot == juce::File()
        || !folders.installedPresetsRoot.getChildFile ("factory_preset_hashes.txt").existsAsFile() || !sweeper)
        return {};

    auto result = sweeper (folders);
    // A sweeper that did not run leaves neither log nor marker and gets another chance at the next
    // call.
    if (!result.ran)
        return result;
    const auto time = juce::Time::getCurrentTime().toISO8601 (true);
    if (!result.log.isEmpty())
    {
        folders.backupRoot.createDirectory();
        folders.backupRoot.getChildFile ("migration_log.txt")
            .appendText ("== Factory preset sweep " + time + "\n" + result.log.joinIntoString ("\n") + "\n",
                         false, false, "\n");
    }
    const auto counts = "hashMatched=" + juce::String (result.hashMatched) + " factoryScope="
                        + juce::String (result.factoryScope) + " zezarEzozoMerged="
                        + juce::String (result.zezarEzozoMerged) + " favoritesRemapped="
                        + juce::String (result.favoritesRemapped);
    // The marker comes last, after the sweeper has returned, so a sweep that is cut short is
    // started again next time. It is also written when the log holds failed moves, since ran does
    // not depend on them.
    marker.replaceWithText ("Pre-2.0 factory preset sweep ran " + time + "\n" + counts + "\n" + "Moved files are under "
                                + folders.backupRoot.getFullPathName()
                                + " - delete this marker file to re-run the (hash-gated, re-run-safe) sweep." + "\n",
                            false, false, "\r\n");
    return result;
}

FactoryPresetSweepResult runPre20FactoryPresetSweep()
{
    return runFactoryPresetSweep (defaultFactoryPresetSweepFolders(), sweepFactoryPresets);
}

juce::String factoryPresetSweepLogLine (const FactoryPresetSweepResult& r)
{
    if (!r.ran)
        return {};
    return "[MIGRATE] Pre-2.0 factory preset sweep: " + juce::String (r.hashMatched) + " hash-matched, "
           + juce::String (r.factoryScope) + " factory-scope, " + juce::String (r.zezarEzozoMerged)
           + " zezar-ezozo merged, " + juce::String (r.favoritesRemapped) + " favorites remapped";
}

namespace
{
constexpr juce::int64 maxDigestBytes = 8 * 1024 * 1024;

juce::String relativeWithSlashes (const juce::File& file, const juce::File& root)
{
    return file.getRelativePathFrom (root).replace (juce::File::getSeparatorString(), "/");
}

// Collects the whole list before the caller moves anything, so the moves cannot disturb a
// directory walk in progress. Sorting gives the log a stable order.
std::vector<juce::File> filesBelow (const juce::File& folder)
{
    std::vector<juce::File> files;
    for (const auto& entry : juce::RangedDirectoryIterator (folder, true, "*", juce::File::findFiles,
                                                            juce::File::FollowSymlinks::no))
        files.push_back (entry.getFile());
    std::sort (files.begin(), files.end());
    return files;
}


bool hasAnyChild (const juce::File& folder)
{
    // The first entry found settles the answer. Hidden files count too, so a folder holding just a
    // dot file is not treated as empty.
    for (const auto& entry : juce::RangedDirectoryIterator (folder, false, "*",
                                                            juce::File::findFilesAndDirectories))
    {
        juce::ignoreUnused (entry);
        return true;
    }
    return false;
}

int remapFavourites (const FactoryPresetSweepFolders& folders)
{
    int remapped = 0;
    for (const auto& entry : juce::RangedDirectoryIterator (folders.userPresetsRoot, false, "internal-*",
                                                            juce::File::findDirectories))
    {
        const auto device = entry.getFile();
        const auto favouritesFile = device.getChildFile ("favorites.txt");
        if (!favouritesFile.existsAsFile())
            continue;
        // The trailing separator keeps a sibling such as "Factory Old" from matching, and leaves a
        // relative rest: ".../Factory/Bass/Lead.json" gives "Bass/Lead.json", which getChildFile
        // can append to the new folder. With a leading separator the rest would count as an
        // absolute path.
        const auto oldPrefix = device.getChildFile ("Factory").getFullPathName() + juce::File::getSeparatorString();
        const auto newFolder = folders.installedPresetsRoot.getChildFile (device.getFileName()).getChildFile ("Factory");
        auto lines = Virodad::parsePresetFavourites (Virodad::readTextFile (favouritesFile));
        bool changed = false;
        for (auto& line : lines)
        {
            if (!line.startsWith (oldPrefix))
                continue;
            const auto target = newFolder.getChildFile (line.substring (oldPrefix.length()));
            // A favourite is changed only if the installed file exists; otherwise the line keeps
            // its old path. The child test rejects lines whose ".." parts lead out of the
            // installed Factory folder.
            if (target.existsAsFile() && target.isAChildOf (newFolder))
            {
                line = target.getFullPathName();
                ++remapped;
                changed = true;
            }
        }
        // Favourites files without a remapped line are not rewritten.
        if (changed)
        {
            const auto text = Virodad::presetFavouritesText (lines).toStdString();
            Virodad::replaceFileDurably (favouritesFile, text.data(), text.size());
        }
    }
    return remapped;
}
} // namespace

std::set<juce::String> readFactoryPresetHashes (const juce::File& file)
{
    return file.existsAsFile() ? Virodad::parseFactoryPresetHashes (Virodad::readTextFile (file)) : std::set<juce::String>();
}

juce::File backupPathFor (const juce::File& backupRoot, const juce::String& relativePath)
{
    const auto target = backupRoot.getChildFile ("Presets").getChildFile (relativePath);
    target.getParentDirectory().createDirectory();
    if (!target.exists())
        return target;
    // Numbering starts at 2 because the plain name counts as the first copy. Nothing is created at
    // the returned path, so a caller must put its file there before asking again, or it gets the
    // same path twice.
    for (int n = 2;; ++n)
    {
        const auto sibling = target.getSiblingFile (target.getFileNameWithoutExtension() + " (" + juce::String (n) + ")"
                                                    + target.getFileExtension());
        if (!sibling.exists())
            return sibling;
    }
}

juce::String factoryPresetDigest (const juce::File& file)
{
    // Checking the size first avoids loading a huge file; the check after loading covers a file
    // that grew in between. A file of exactly 8388608 bytes is still hashed.
    const auto size = file.getSize();
    if (size > maxDigestBytes)
        return {};
    juce::MemoryBlock bytes;
    if (!file.loadFileAsData (bytes) || (juce::int64) bytes.getSize() > maxDigestBytes)
        return {};
    auto* data = static_cast<char*> (bytes.getData());
    // Carriage returns are squeezed out of the memory copy, not the file, so copies with either
    // line ending share a digest: the 4 bytes of "a\r\nb" become the 3 of "a\nb". The hash must
    // stop at end, because std::remove leaves old bytes behind it.
    const auto end = std::remove (data, data + bytes.getSize(), '\r');
    return juce::SHA256 (data, (size_t) (end - data)).toHexString().toLowerCase();
}

FactoryPresetSweepResult sweepFactoryPresets (const FactoryPresetSweepFolders& folders)
{
    FactoryPresetSweepResult result;
    const auto digests = readFactoryPresetHashes (folders.installedPresetsRoot.getChildFile ("factory_preset_hashes.txt"));
    // With no digests nothing is touched and ran stays false, so the runner leaves no marker.
    if (digests.empty())
        return result;
    result.ran = true;
    const auto& root = folders.userPresetsRoot;

    for (const auto& file : filesBelow (root))
    {
        const auto relative = relativeWithSlashes (file, root);
        // The runner stops early when the marker exists, so this matters to code that calls the
        // sweep directly.
        if (relative == ".pre20_factory_preset_sweep")
            continue;
        bool listed = false, factoryScope = file.getFileName() == ".presets_installed";
        if (!factoryScope)
        {
            const auto digest = factoryPresetDigest (file);
            // An empty digest means the file was too large or unreadable; it is never a match, but
            // the folder rule below can still claim the file.
            listed = digest.isNotEmpty() && digests.count (digest) > 0;
            const auto parts = juce::StringArray::fromTokens (relative, "/", {});
            // Three parts are the least for a file inside the folder:
            // "internal-x/Factory/Lead.json" qualifies even when its content was edited, while
            // "internal-x/Lead.json" goes only if its digest is listed. A listed file is not
            // factory scope as well, so each moved file raises one counter.
            factoryScope = !listed && parts.size() >= 3 && parts[0].startsWith ("internal-") && parts[1] == "Factory";
        }
        if (!listed && !factoryScope)
            continue;
        if (file.moveFileTo (backupPathFor (folders.backupRoot, relative)))
        {
            result.log.add ("moved " + relative);
            ++(listed ? result.hashMatched : result.factoryScope);
        }
        else
            result.log.add ("FAILED to move " + relative);
    }

    // The first pass has already taken the factory files away, so what is merged here is what it
    // left, mostly files that matched no rule.
    const auto oldFolder = root.getChildFile ("internal-zezar-ezozo");
    if (oldFolder.isDirectory())
    {
        const auto newFolder = root.getChildFile ("internal-verezureviv");
        for (const auto& file : filesBelow (oldFolder))
        {
            const auto r = relativeWithSlashes (file, oldFolder);
            auto destination = newFolder.getChildFile (r);
            // The file already in the new folder wins. If "Bass/Lead.json" exists there, the old
            // one goes to "Presets/internal-zezar-ezozo/Bass/Lead.json" under the backup root, and
            // it still counts in zezarEzozoMerged.
            const bool collision = destination.exists();
            if (collision)
                destination = backupPathFor (folders.backupRoot, "internal-zezar-ezozo/" + r);
            else
                destination.getParentDirectory().createDirectory();
            if (file.moveFileTo (destination))
            {
                ++result.zezarEzozoMerged;
                result.log.add (collision ? "zezar-ezozo collision, backed up internal-zezar-ezozo/" + r
                                               : "merged internal-zezar-ezozo/" + r + " -> internal-verezureviv/" + r);
                }
            else
                result.log.add ("FAILED to merge internal-zezar-ezozo/" + r);
        }
    }

    // Runs after the merge, so a favorites.txt that was just moved into the new device folder is
    // read as well.
    if (folders.installedPresetsRoot.isDirectory())
        result.favoritesRemapped = remapFavourites (folders);

    // Every empty folder below the root goes, deepest first, so a chain of
    // empty folders goes in one pass; the root itself stays.
    std::vector<juce::File> candidates;
    for (const auto& entry : juce::RangedDirectoryIterator (root, true, "*", juce::File::findDirectories,
                                                            juce::File::FollowSymlinks::no))
        candidates.push_back (entry.getFile());
    // A folder's path is longer than that of any folder holding it, so sorting by length puts
    // children before parents.
    std::sort (candidates.begin(), candidates.end(), [] (const juce::File& a, const juce::File& b)
               { return a.getFullPathName().length() > b.getFullPathName().length(); });
    // Emptiness is tested at the moment of deletion, not when the list was made, so a parent
    // passes once its last child is gone. A folder whose file failed to move still has content and
    // stays.
    for (const auto& folder : candidates)
        if (folder.isDirectory() && !folder.isSymbolicLink() && !hasAnyChild (folder))
            folder.deleteFile();
    return result;
}
} // namespace Virodad
