// A new empty kit, and saving the rows as a user kit. Message thread.

#include "engine/beats/KitBeatsEngine.h"

#include "Common/OutsideText.h"
#include "platform/DurableFileReplace.h"

namespace
{
using Lock = juce::SpinLock::ScopedLockType;

// A pattern file copied into a saved kit, whose drums take the rows' names:
// keys under the old kit's names move to them, or the rows would lose their
// steps. A file that does not read as patterns is copied as it is.
void copyPatterns (const juce::File& from, const juce::File& to, const DrumPatterns::DrumRenames& renames)
{
    // A missing source is no error, since a kit may have no patterns. When the kit is saved onto
    // its own folder both paths name one file, which stays as it is.
    if (!from.existsAsFile() || from == to)
        return;
    // An empty text leads to the plain copy below, whether there is nothing to rename or the
    // renaming gave nothing back.
    const auto text = renames.empty() ? juce::String() : DrumPatterns::renamePatternFileKeys (Virodad::readTextFile (from), renames);
    if (text.isEmpty())
    {
        from.copyFileTo (to);
        return;
    }
    const auto bytes = text.toStdString();
    Virodad::replaceFileDurably (to, bytes.data(), bytes.size());
}
} // namespace

void KitBeatsEngine::newKit (const juce::String& name)
{
    // The old layers leave the rows under the lock and are freed after it.
    std::array<std::vector<DrumLayer>, rowCount> freed;
    // Allocated before the lock, so the render finds it held only for the row swaps.
    auto routes = std::make_shared<BeatsEngine::OutputRoutingSnapshot>();
    {
        const Lock lock (voiceLock);
        for (int i = 0; i < numRows; ++i)
        {
            resetRowLocked (i);
            // resetRowLocked leaves the layers alone. The swap gives the row an empty list and
            // hands its samples to `freed`, which dies at the end of the method.
            std::swap (rowLayers[(size_t)i].layers, freed[(size_t)i]);
        }
        numRows = 0;
        publishOutputRouting (std::move (routes));
    }
    if (auto* kit = activeEntry())
    {
        DrumKitEntry empty;
        empty.name = name;
        *kit = std::move (empty);
    }
    untouchedActiveLayers.clear();
    storeRowsInSettings();
}

// Names, categories, notes, volumes, pans and pitches come from the live rows; sends, files and
// layers come from the active entry at the same index. The entry's lists must therefore stay in
// row order. A row the entry does not cover gets 0.0f, an empty path or no layers, so each list
// ends up numRows long.
DrumKitEntry KitBeatsEngine::makeKitEntry (const juce::String& name) const
{
    DrumKitEntry entry;
    entry.name = name;
    const auto* kit = getActiveKitEntry();
    if (kit != nullptr)
    {
        entry.folder = kit->folder;
        entry.patterns = kit->patterns;
    }
    auto floatAt = [] (const std::vector<float>* list, int i)
    { return list != nullptr && i < (int)list->size() ? (*list)[(size_t)i] : 0.0f; };

    for (int i = 0; i < numRows; ++i)
    {
        const auto& info = rowInfo[(size_t)i];
        const auto& p = rowParams[(size_t)i];
        entry.drumNames.add (info.name);
        entry.categories.add (info.category);
        entry.midiNotes.push_back (info.midiNote);
        entry.volumes.push_back (p.volume.load (std::memory_order_relaxed));
        entry.pans.push_back (p.pan.load (std::memory_order_relaxed));
        entry.pitches.push_back (p.pitch.load (std::memory_order_relaxed));
        entry.ambienceSends.push_back (floatAt (kit != nullptr ? &kit->ambienceSends : nullptr, i));
        entry.delaySends.push_back (floatAt (kit != nullptr ? &kit->delaySends : nullptr, i));
        entry.drumFiles.add (kit != nullptr && i < kit->drumFiles.size() ? kit->drumFiles[i] : juce::String());
        entry.layers.push_back (kit != nullptr && i < (int)kit->layers.size() ? kit->layers[(size_t)i]
                                                                               : std::vector<DrumLayerSpec>());
    }
    return entry;
}

// Returns an empty string on success, else the message to show. The checks before writeKitFolder
// leave the disk untouched; a failure after it leaves the written folder in place.
juce::String KitBeatsEngine::saveDrumkit (const juce::String& name, juce::StringArray& missingFiles)
{
    const auto trimmed = name.trim();
    if (trimmed.isEmpty())
        return "The drumkit needs a name.";
    const auto entry = makeKitEntry (trimmed);
    if (entry.drumNames.isEmpty())
        return "The drumkit has no drums to save.";
    const auto target = DrumkitLibrary::userKitFolder (trimmed);
    if (target == juce::File())
        return "\"" + trimmed + "\" cannot be a drumkit folder name.";

    if (const auto message = DrumkitLibrary::writeKitFolder (entry, target, missingFiles); message.isNotEmpty())
        return message;

    // Only an absolute path becomes a file. Anything else gives an empty File, which is no
    // directory, so patterns.json is not copied.
    const auto source = juce::File::isAbsolutePath (entry.folder) ? juce::File (entry.folder) : juce::File();
    const auto renames = rowRenames();
    if (source.isDirectory())
        copyPatterns (source.getChildFile ("patterns.json"), target.getChildFile ("patterns.json"), renames);
    const auto* previous = getActiveKitEntry();
    // The user patterns stored under the old kit's name come first; patterns_user.json in its
    // folder is only the fallback.
    auto userPatterns = previous != nullptr ? DrumkitLibrary::userPatternsFile (previous->name) : juce::File();
    if (!userPatterns.existsAsFile() && source != juce::File())
        userPatterns = source.getChildFile ("patterns_user.json");
    copyPatterns (userPatterns, target.getChildFile ("patterns_user.json"), renames);

    // Scanned into a local list, so a kit that is not found leaves `kits` and `activeKit` as they
    // were.
    auto fresh = DrumkitLibrary::listKits();
    int found = -1;
    for (size_t i = 0; i < fresh.size() && found < 0; ++i)
        if (fresh[i].name == trimmed)
            found = (int)i;
    if (found < 0)
        return "The drumkit was written but could not be re-scanned from " + target.getFullPathName();

    // The rows already play what was saved: only the list and the active entry change.
    kits = std::move (fresh);
    // The index belongs to the fresh list and must change together with it: in the old list it
    // could name another kit. The calls below then work on the saved kit.
    activeKit = found;
    snapshotKitLayers();
    takeUntouchedActiveLayers();
    reloadPatterns();
    storeRowsInSettings();
    return {};
}
