// Adding, replacing, removing and moving drum rows. Message thread; files are
// decoded before the engine lock, which is held only for the swaps.

#include "engine/beats/KitBeatsEngine.h"

#include <algorithm>

namespace
{
using Lock = juce::SpinLock::ScopedLockType;

// An index outside the list is ignored, since a kit's lists may be shorter than the rows.
template <typename List> void eraseAt (List& list, int index)
{
    if (index >= 0 && index < (int)list.size())
        list.erase (list.begin() + index);
}

// Preferred over the template for StringArray, whose remove ignores an index out of range as well.
void eraseAt (juce::StringArray& list, int index)
{
    list.remove (index);
}

// `to` is the final index: moving 0 to 2 in A B C D gives B C A D. It still fits after the erase,
// because it was below the old size.
template <typename List> void moveWithin (List& list, int from, int to)
{
    if (from < 0 || to < 0 || from >= (int)list.size() || to >= (int)list.size())
        return;
    auto item = std::move (list[(size_t)from]);
    list.erase (list.begin() + from);
    list.insert (list.begin() + to, std::move (item));
}

void moveWithin (juce::StringArray& list, int from, int to)
{
    // StringArray::move would send an item with an invalid target to the end; the check makes both
    // overloads do nothing instead.
    if (from >= 0 && to >= 0 && from < list.size() && to < list.size())
        list.move (from, to);
}

// Every per-drum list of a kit entry, for the edits that treat them alike.
template <typename Fn> void forEachDrumList (DrumKitEntry& kit, Fn&& fn)
{
    // A per-drum list that is left out here would keep its old order while the rows move, and its
    // values would go to the wrong drums.
    fn (kit.drumNames);
    fn (kit.drumFiles);
    fn (kit.categories);
    fn (kit.volumes);
    fn (kit.pans);
    fn (kit.pitches);
    fn (kit.ambienceSends);
    fn (kit.delaySends);
    fn (kit.midiNotes);
    fn (kit.layers);
}
} // namespace

// The pointer leads into `kits` and is not valid after that list is replaced or grows. Null means
// no kit is active.
DrumKitEntry* KitBeatsEngine::activeEntry() noexcept
{
    return activeKit >= 0 && activeKit < (int)kits.size() ? &kits[(size_t)activeKit] : nullptr;
}

// The caller holds voiceLock. Settings and voices are copied, but the layers are swapped, so
// `from` ends up with the old layers of `to`. removeDrum relies on this to carry the removed
// samples to the last row.
void KitBeatsEngine::copyRowLocked (int to, int from)
{
    rowInfo[(size_t)to] = rowInfo[(size_t)from];
    auto& a = rowParams[(size_t)to];
    const auto& b = rowParams[(size_t)from];
    a.volume.store (b.volume.load (std::memory_order_relaxed), std::memory_order_relaxed);
    a.pan.store (b.pan.load (std::memory_order_relaxed), std::memory_order_relaxed);
    a.pitch.store (b.pitch.load (std::memory_order_relaxed), std::memory_order_relaxed);
    a.mute.store (b.mute.load (std::memory_order_relaxed), std::memory_order_relaxed);
    a.solo.store (b.solo.load (std::memory_order_relaxed), std::memory_order_relaxed);
    a.midiNote.store (b.midiNote.load (std::memory_order_relaxed), std::memory_order_relaxed);
    std::swap (rowLayers[(size_t)to], rowLayers[(size_t)from]);
    voices[(size_t)to] = voices[(size_t)from];
}

// The caller holds voiceLock. The layers stay in place, because freeing samples belongs after the
// lock: callers swap them out themselves.
void KitBeatsEngine::resetRowLocked (int row)
{
    rowInfo[(size_t)row] = {};
    auto& p = rowParams[(size_t)row];
    p.volume.store (0.8f, std::memory_order_relaxed);
    p.pan.store (0.0f, std::memory_order_relaxed);
    p.pitch.store (0.0f, std::memory_order_relaxed);
    p.mute.store (false, std::memory_order_relaxed);
    p.solo.store (false, std::memory_order_relaxed);
    p.midiNote.store (-1, std::memory_order_relaxed);
    rowLayers[(size_t)row].roundRobin = 0;
    for (auto& v : voices[(size_t)row])
        v = {};
}

// A name counts as taken if a row or the active entry has it, since the two can differ after a
// sample is replaced. With "Kick" and "Kick 2" in use the result is "Kick 3"; when all numbers to
// 999 are taken, the base comes back as it is. `exceptRow` leaves out the row being renamed, -1
// leaves out none.
juce::String KitBeatsEngine::makeUniqueDrumName (const juce::String& base, int exceptRow) const
{
    const auto name = base.isEmpty() ? juce::String ("Drum") : base;
    const auto* kit = getActiveKitEntry();
    auto taken = [&] (const juce::String& candidate)
    {
        for (int i = 0; i < numRows; ++i)
            if (i != exceptRow
                && (rowInfo[(size_t)i].name == candidate || (kit != nullptr && kit->drumNames[i] == candidate)))
                return true;
        return false;
    };
    if (!taken (name))
        return name;
    for (int k = 2; k <= 999; ++k)
        if (const auto candidate = name + " " + juce::String (k); !taken (candidate))
            return candidate;
    return name;
}

bool KitBeatsEngine::addDrum (const juce::File& file)
{
    DrumSample sample;
    // A full kit is refused before the file is decoded. On false nothing has changed.
    if (numRows >= rowCount || !DrumSamples::decode (formats, file, sample))
        return false;
    const auto name = makeUniqueDrumName (file.getFileNameWithoutExtension(), -1);
    int note = -1;
    // Takes the lowest free note from 36 up: with 36, 37 and 39 in use it is 38. If none is free,
    // the drum stays at -1, without a note.
    for (int candidate = 36; candidate <= 127 && note < 0; ++candidate)
    {
        bool used = false;
        for (int i = 0; i < numRows; ++i)
            used = used || rowInfo[(size_t)i].midiNote == candidate;
        if (!used)
            note = candidate;
    }

    std::vector<DrumLayer> layers (1);
    layers[0].samples.push_back (std::move (sample));
    auto routes = copyOutputRouting();
    {
        const Lock lock (voiceLock);
        const int row = numRows;
        resetRowLocked (row);
        rowInfo[(size_t)row] = {name, "custom", note};
        rowParams[(size_t)row].midiNote.store (note, std::memory_order_relaxed);
        std::swap (rowLayers[(size_t)row].layers, layers);
        routes->rows[(size_t)row] = {-1};
        // Published under the lock, so a render that gets the lock finds routes that match the
        // rows.
        publishOutputRouting (std::move (routes));
        numRows = row + 1;
    }
    // `layers` holds the replaced ones: freed here, after the lock.

    if (auto* kit = activeEntry())
    {
        const auto path = file.getFullPathName();
        // The values repeat those that resetRowLocked gave the row, so the entry and the live row
        // start out alike.
        kit->drumNames.add (name);
        kit->drumFiles.add (path);
        kit->categories.add ("custom");
        kit->volumes.push_back (0.8f);
        kit->pans.push_back (0.0f);
        kit->pitches.push_back (0.0f);
        kit->ambienceSends.push_back (0.0f);
        kit->delaySends.push_back (0.0f);
        kit->midiNotes.push_back (note);
        kit->layers.push_back ({DrumLayerSpec{0.0f, {path}}});
    }
    storeRowsInSettings();
    return true;
}

// Volume, pan, pitch, note, category and route stay; only the samples and the row's name change.
bool KitBeatsEngine::replaceDrumSample (int row, const juce::File& file)
{
    DrumSample sample;
    if (row < 0 || row >= numRows || !DrumSamples::decode (formats, file, sample))
        return false;
    const auto oldName = rowInfo[(size_t)row].name;
    // The row itself is left out, so loading the same file again does not add a number to its
    // name.
    const auto newName = makeUniqueDrumName (file.getFileNameWithoutExtension(), row);
    std::vector<DrumLayer> layers (1);
    layers[0].samples.push_back (std::move (sample));
    {
        const Lock lock (voiceLock);
        std::swap (rowLayers[(size_t)row].layers, layers);
        rowLayers[(size_t)row].roundRobin = 0;
        // Playing voices hold layer and sample indices of the old set, so they are stopped with
        // the swap.
        for (auto& v : voices[(size_t)row])
            v = {};
        rowInfo[(size_t)row].name = newName;
    }
    if (auto* kit = activeEntry())
    {
        const auto path = file.getFullPathName();
        // A name the entry already has is kept; only an empty one is filled.
        if (row < kit->drumNames.size() && kit->drumNames[row].isEmpty())
            kit->drumNames.set (row, newName);
        if (row < kit->drumFiles.size())
            kit->drumFiles.set (row, path);
        if (row < (int)kit->layers.size())
            kit->layers[(size_t)row] = {DrumLayerSpec{0.0f, {path}}};
    }
    // Steps are filed under the drum's name and must follow it to the new one.
    if (oldName != newName && oldName.isNotEmpty() && newName.isNotEmpty())
        renamePatternRows (oldName, newName);
    storeRowsInSettings();
    return true;
}

bool KitBeatsEngine::removeDrum (int row)
{
    // The last drum cannot be removed; newKit is the way to an empty kit.
    if (row < 0 || row >= numRows || numRows <= 1)
        return false;
    auto routes = copyOutputRouting();
    std::vector<DrumLayer> freed;
    {
        const Lock lock (voiceLock);
        // Runs upwards so that each row is read before it is overwritten. Removing row 1 of 4
        // passes its layers through row 2 to row 3, where `freed` takes them.
        for (int i = row; i + 1 < numRows; ++i)
        {
            copyRowLocked (i, i + 1);
            routes->rows[(size_t)i] = routes->rows[(size_t)(i + 1)];
        }
        const int last = numRows - 1;
        resetRowLocked (last);
        std::swap (rowLayers[(size_t)last].layers, freed);
        routes->rows[(size_t)last] = {-1};
        publishOutputRouting (std::move (routes));
        numRows = last;
    }
    if (auto* kit = activeEntry())
        forEachDrumList (*kit, [row] (auto& list) { eraseAt (list, row); });
    storeRowsInSettings();
    return true;
}

void KitBeatsEngine::moveDrum (int from, int to)
{
    if (from < 0 || to < 0 || from >= numRows || to >= numRows || from == to)
        return;
    auto routes = copyOutputRouting();
    {
        const Lock lock (voiceLock);
        // The lifted row walks to its place by neighbour swaps, so nothing is allocated under the lock.
        const int step = to > from ? 1 : -1;
        // Moving 0 to 2 turns A B C into B A C and then B C A, the same order moveWithin gives the
        // entry's lists.
        for (int i = from; i != to; i += step)
        {
            const int j = i + step;
            // Swap rows i and j: both records, layers, voices and routes.
            DrumRow info = rowInfo[(size_t)i];
            rowInfo[(size_t)i] = rowInfo[(size_t)j];
            rowInfo[(size_t)j] = info;
            auto& a = rowParams[(size_t)i];
            auto& b = rowParams[(size_t)j];
            // Atomics cannot be moved, so std::swap does not take them. The exchange is not one
            // atomic step; the lock keeps the render from seeing it half done.
            auto swapAtomic = [] (auto& x, auto& y)
            {
                const auto t = x.load (std::memory_order_relaxed);
                x.store (y.load (std::memory_order_relaxed), std::memory_order_relaxed);
                y.store (t, std::memory_order_relaxed);
            };
            swapAtomic (a.volume, b.volume);
            swapAtomic (a.pan, b.pan);
            swapAtomic (a.pitch, b.pitch);
            swapAtomic (a.mute, b.mute);
            swapAtomic (a.solo, b.solo);
            swapAtomic (a.midiNote, b.midiNote);
            std::swap (rowLayers[(size_t)i], rowLayers[(size_t)j]);
            // The voices go along with their layers, so a hit that is sounding plays on through
            // the move.
            std::swap (voices[(size_t)i], voices[(size_t)j]);
            std::swap (routes->rows[(size_t)i], routes->rows[(size_t)j]);
        }
        publishOutputRouting (std::move (routes));
    }
    if (auto* kit = activeEntry())
        forEachDrumList (*kit, [from, to] (auto& list) { moveWithin (list, from, to); });
    storeRowsInSettings();
}

void KitBeatsEngine::setRowCategory (int row, const juce::String& category)
{
    if (row < 0 || row >= numRows)
        return;
    // Needs no lock, since the render does not read rowInfo. makeKitEntry takes the category from
    // here when the kit is saved.
    rowInfo[(size_t)row].category = category;
    storeRowsInSettings();
}
