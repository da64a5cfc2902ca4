/*
 * Holds the rows of a drum kit track and keeps the active kit, the row values, the patterns and a
 * JSON settings object in step. loadKit decodes samples, swaps them in under voiceLock and rereads
 * the patterns; applyKitJson first loads the kit that a state names and then lays the state's rows
 * and samples over it. Edits change the live values and then go through storeRowsInSettings, while
 * toKitJson hands out a copy of those settings. Row values are atomics, and output routing and
 * MIDI out are built as new objects and published whole. Triggers and MIDI events pass through
 * FIFOs.
 */
#include "engine/beats/KitBeatsEngine.h"

#include "Common/AudioFormats.h"
#include "Common/BeatsMidiOutTarget.h"
#include "Common/DrumKitNames.h"
#include "Common/DrumRoutingNames.h"
#include "Common/JsonReaders.h"
#include "Common/OutsideText.h"

#include <algorithm>
#include <cmath>
#include <optional>

namespace
{
using Lock = juce::SpinLock::ScopedLockType;

// Keeps the first of each repeated id, in order, and never returns an empty list: {5, 5, 7}
// becomes {5, 7} and {} becomes {-1}, the track's own output.
std::vector<int64_t> sanitizeDrumOutputTargets (const std::vector<int64_t>& list)
{
    std::vector<int64_t> kept;
    for (const auto id : list)
        if (std::find (kept.begin(), kept.end(), id) == kept.end())
            kept.push_back (id);
    if (kept.empty())
        kept.push_back (-1);
    return kept;
}

template <typename T> T finiteOr (T value, T fallback)
{
    return std::isfinite (value) ? value : fallback;
}
} // namespace

KitBeatsEngine::KitBeatsEngine()
{
    Virodad::registerAudioFormats (formats);
    // In no track yet: nothing renders, so no lock is needed.
    publishOutputRouting (std::make_shared<BeatsEngine::OutputRoutingSnapshot>());
    publishMidiOut ({});
}

void KitBeatsEngine::setKitList (std::vector<DrumKitEntry> newKits)
{
    // The active entry describes the rows as they are, so it outlives the list.
    std::optional<DrumKitEntry> kept;
    // An active entry without a name can't be found again in the new list, so it is not carried
    // over.
    if (const auto* active = getActiveKitEntry(); active != nullptr && active->name.isNotEmpty())
        kept = *active;
    kits = std::move (newKits);
    // Runs on the new list before the kept entry is moved in below, so the snapshot is taken from
    // the kits as they were passed in.
    snapshotKitLayers();
    activeKit = -1;
    if (!kept)
        return;
    for (size_t i = 0; i < kits.size(); ++i)
        if (kits[i].name == kept->name)
        {
            // The kept entry replaces the newly read one of the same name, because the rows still
            // play what the kept one describes.
            kits[i] = std::move (*kept);
            activeKit = (int)i;
            return;
        }
    kits.push_back (std::move (*kept));
    // untouchedKitLayers runs parallel to kits, so adding a kit needs an element here too. With
    // three new kits, the kept one becomes index 3 in both.
    untouchedKitLayers.emplace_back();
    activeKit = (int)kits.size() - 1;
}

juce::StringArray KitBeatsEngine::getKitNames() const
{
    juce::StringArray names;
    for (const auto& kit : kits)
        names.add (kit.name);
    return names;
}

void KitBeatsEngine::prepare (double newRate, int32_t newBlockSize)
{
    // A rate or block size of zero or less is ignored and the last good value stays.
    if (newRate > 0.0)
        sampleRate = newRate;
    if (newBlockSize > 0)
        blockSize = newBlockSize;
}

void KitBeatsEngine::loadKit (int index)
{
    if (index < 0 || index >= (int)kits.size())
        return;
    // Decoded before the lock: the render only misses the swap itself.
    std::array<std::vector<DrumLayer>, rowCount> decoded;
    const auto& kit = kits[(size_t)index];
    // Rows the kit has no layers for keep an empty vector here, and swapping that in is what
    // clears their old samples.
    for (int i = 0; i < std::min ((int)kit.layers.size(), (int)rowCount); ++i)
        decoded[(size_t)i] = DrumSamples::decodeLayers (formats, kit.folder, kit.layers[(size_t)i]);
    // The index has to change first: rowsFromKit, takeUntouchedActiveLayers and reloadPatterns
    // work on the active kit and take no index.
    activeKit = index;
    rowsFromKit (decoded);
    takeUntouchedActiveLayers();
    reloadPatterns();
    // `decoded` now holds the replaced layers, freed here after the lock.
}

void KitBeatsEngine::rescanKits (std::vector<DrumKitEntry> newKits, const juce::String& wantedKit)
{
    setKitList (std::move (newKits));
    const auto wanted = DrumkitLibrary::currentKitName (wantedKit);
    const auto* active = getActiveKitEntry();
    // The tests run left to right, so loading is tried only for a named kit that is not active
    // yet. If nothing was loaded, the rows stay as they are, apart from a first kit being loaded
    // when none is active.
    if (wanted.isEmpty() || (active != nullptr && active->name == wanted) || !loadKitByName (wanted))
    {
        if (getActiveKitEntry() == nullptr)
            loadKit (0);
        return;
    }
    // loadKit has just reset the rows to the kit's own values, so the kept settings are laid over
    // them again, rows before samples.
    rowsFromState (settings);
    samplesFromState (settings);
    if (onChange)
        onChange();
}

void KitBeatsEngine::chooseKit (int index)
{
    if (index < 0 || index >= (int)kits.size())
        return;
    // Unlike rescanKits, the kit's own values are meant to stay here, so they overwrite the rows
    // in the settings.
    loadKit (index);
    storeRowsInSettings();
}

bool KitBeatsEngine::loadKitByName (const juce::String& name)
{
    // The name goes through currentKitName before the comparison, which is exact and
    // case-sensitive. The first match wins, and without one the loaded kit stays.
    const auto current = DrumkitLibrary::currentKitName (name);
    for (size_t i = 0; i < kits.size(); ++i)
        if (kits[i].name == current)
        {
            loadKit ((int)i);
            return true;
        }
    return false;
}

bool KitBeatsEngine::hasKitNamed (const juce::String& name) const
{
    const auto trimmed = name.trim();
    return std::any_of (kits.begin(), kits.end(), [&] (const DrumKitEntry& k) { return k.name == trimmed; });
}

bool KitBeatsEngine::hasStoredKitNamed (const juce::String& name) const
{
    const auto trimmed = name.trim();
    // The folder test leaves out entries such as "Empty Kit", which exist only in memory.
    return std::any_of (kits.begin(), kits.end(),
                        [&] (const DrumKitEntry& k) { return k.name == trimmed && k.folder.isNotEmpty(); });
}

const DrumKitEntry* KitBeatsEngine::getActiveKitEntry() const noexcept
{
    // The pointer leads into the kits vector, so it must not be held across setKitList, which can
    // move or replace the entries.
    return activeKit >= 0 && activeKit < (int)kits.size() ? &kits[(size_t)activeKit] : nullptr;
}

juce::var KitBeatsEngine::toKitJson() const
{
    // A deep copy, so no caller can edit the kept settings through it.
    auto json = settings.getDynamicObject() != nullptr ? settings.clone() : juce::var (new juce::DynamicObject());
    auto* object = json.getDynamicObject();
    // Before any state or edit wrote settings, the engine's rows are stated.
    if (object->getProperties().isEmpty())
        writeRows (*object);
    const auto* kit = getActiveKitEntry();
    if (kit == nullptr)
    {
        object->removeProperty ("kitName");
        object->removeProperty ("drumSamples");
        return json;
    }
    // The name keeps the place it had in the applied state, else goes first.
    if (!object->hasProperty ("kitName"))
    {
        // The properties are copied to a new object because a property set on the existing one
        // would be added at the end.
        auto* ordered = new juce::DynamicObject();
        const juce::var result (ordered);
        ordered->setProperty ("kitName", kit->name);
        for (const auto& property : object->getProperties())
            ordered->setProperty (property.name, property.value);
        // This assignment can free the object that `object` still points to, so the properties
        // were copied before it and the pointer is moved on right after it.
        json = result;
        object = ordered;
    }
    object->setProperty ("kitName", kit->name);
    if (hasCustomDrumSamples())
        object->setProperty ("drumSamples", drumSamplesJson());
    else
        object->removeProperty ("drumSamples");
    return json;
}

void KitBeatsEngine::samplesFromState (const juce::var& state)
{
    // A state counts as setting rows when it gives a positive "numTracks" or a "drumTracks" array.
    // One that carries only a gain, say, leaves the samples alone.
    const bool setsRows =
        Virodad::readJsonInt (state, "numTracks", 0) > 0 || state.getProperty ("drumTracks", {}).isArray();
    const auto* kit = getActiveKitEntry();
    const auto kitName = DrumkitLibrary::currentKitName (Virodad::readJsonString (state, "kitName", {}));
    // Layers stored for another kit are not this kit's rows.
    if (!setsRows || kit == nullptr || (kitName.isNotEmpty() && kitName != kit->name))
        return;
    const auto stored = state.getProperty ("drumSamples", {});
    if (stored.isArray())
        applyDrumSamples (stored);
    else
        // A state without its own samples (one from before a sample was
        // replaced, say, given back by an undo) plays the kit's.
        applyUntouchedLayers();
}

void KitBeatsEngine::applyKitJson (const juce::var& state)
{
    // juce::var counts an array as an object too.
    if (state.getDynamicObject() == nullptr)
        return;

    // The kit is loaded before any row is read, since loadKit overwrites the rows and would wipe
    // out the state's values. A name that matches no kit leaves the current kit in place.
    const auto kitName = DrumkitLibrary::currentKitName (Virodad::readJsonString (state, "kitName", {}));
    if (kitName.isNotEmpty())
        if (const auto* active = getActiveKitEntry(); active == nullptr || active->name != kitName)
            loadKitByName (kitName);

    // A deep copy, so later changes to the caller's var don't reach the settings.
    settings = state.clone();
    // Taken after a possible kit load, so the comparison below sees only the names that the state
    // itself changed.
    const auto namesBefore = getRowNames();
    rowsFromState (state);
    samplesFromState (state);
    // Patterns are keyed by row name: renamed rows take theirs along.
    if (getRowNames() != namesBefore)
        reloadPatterns();

    const bool setsRows =
        Virodad::readJsonInt (state, "numTracks", 0) > 0 || state.getProperty ("drumTracks", {}).isArray();
    // Listeners hear only of states that set rows; a new gain or MIDI target alone does not call
    // them.
    if (setsRows && onChange)
        onChange();
}

KitBeatsEngine::~KitBeatsEngine()
{
    *alive = false;
}

namespace
{
DrumRow fallbackInfo;

float dbToLinear (float db)
{
    // -100 dB and below count as silence, so the result is exactly 0 there. Otherwise 0 dB gives
    // 1.0, 20 dB gives 10.0 and -20 dB gives 0.1.
    return db <= -100.0f ? 0.0f : std::pow (10.0f, db / 20.0f);
}
} // namespace

const DrumRow& KitBeatsEngine::getRowInfo (int row) const noexcept
{
    // An index out of range gets the shared default row, not a neighbour's data.
    return row >= 0 && row < rowCount ? rowInfo[(size_t)row] : fallbackInfo;
}

DrumRowParams& KitBeatsEngine::getRowParams (int row) noexcept
{
    // A reference must be returned, so an index out of range is clamped to the nearest row: -1
    // gives row 0. Writing through it then changes that row, so callers check the index first.
    return rowParams[(size_t)juce::jlimit (0, rowCount - 1, row)];
}

const DrumRowParams& KitBeatsEngine::getRowParams (int row) const noexcept
{
    return rowParams[(size_t)juce::jlimit (0, rowCount - 1, row)];
}

// Puts the decoded layers and the active kit's values into the rows. `decoded` goes in with the
// new layers and comes back with the old ones, so their memory is freed by the caller and not
// while the lock is held.
void KitBeatsEngine::rowsFromKit (std::array<std::vector<DrumLayer>, rowCount>& decoded)
{
    const auto* kit = getActiveKitEntry();
    if (kit == nullptr)
        return;
    const int n = std::min (kit->drumNames.size(), (int)rowCount);
    auto valueOf = [] (const std::vector<float>& list, int i, float fallback)
    { return i < (int)list.size() ? finiteOr (list[(size_t)i], fallback) : fallback; };

    // Samples, voices and the row count change under one lock, so the render does not meet a voice
    // whose layers have already been exchanged.
    const Lock lock (voiceLock);
    for (int i = 0; i < rowCount; ++i)
    {
        // Rows past the kit lose only their samples (their voices go with
        // them, as they play those samples); their values stay.
        std::swap (rowLayers[(size_t)i].layers, decoded[(size_t)i]);
        rowLayers[(size_t)i].roundRobin = 0;
        for (auto& v : voices[(size_t)i])
            v = {};
        // The layers were swapped and the voices cleared above for all rows; from here on only the
        // rows that the kit names are filled.
        if (i >= n)
            continue;
        auto& info = rowInfo[(size_t)i];
        auto& p = rowParams[(size_t)i];
        info = {};
        info.name = kit->drumNames[i];
        // juce::StringArray gives an empty text past its end, so a kit with fewer categories needs
        // no check here, unlike the vectors below.
        info.category = kit->categories[i];
        info.midiNote = i < (int)kit->midiNotes.size() ? juce::jlimit (-1, 127, kit->midiNotes[(size_t)i]) : -1;
        // Non-finite volumes fall back to 0.8, but finite ones are taken without a range limit;
        // pan and pitch are clamped as well.
        p.volume.store (valueOf (kit->volumes, i, 0.8f), std::memory_order_relaxed);
        p.pan.store (juce::jlimit (-1.0f, 1.0f, valueOf (kit->pans, i, 0.0f)), std::memory_order_relaxed);
        p.pitch.store (juce::jlimit (-48.0f, 48.0f, valueOf (kit->pitches, i, 0.0f)), std::memory_order_relaxed);
        p.mute.store (false, std::memory_order_relaxed);
        p.solo.store (false, std::memory_order_relaxed);
        p.midiNote.store (info.midiNote, std::memory_order_relaxed);
    }
    numRows = n;
    // A kit starts with every row on the track's own output.
    publishOutputRouting (std::make_shared<BeatsEngine::OutputRoutingSnapshot>());
}

void KitBeatsEngine::reloadPatterns()
{
    auto* kit = activeEntry();
    if (kit == nullptr)
        return;
    // A kit without an absolute folder gives an empty file, so only the user's pattern file can
    // add patterns to it.
    const auto folder = juce::File::isAbsolutePath (kit->folder) ? juce::File (kit->folder) : juce::File();
    // Everything is read again from disk, so the old list has to go first; "patterns.json" is
    // appended and would otherwise double its patterns. Pointers from getPattern end here.
    kit->patterns.clear();
    if (folder.isDirectory())
    {
        readPatternFile (folder.getChildFile ("patterns.json"), false);
        readPatternFile (folder.getChildFile ("patterns_user.json"), true);
    }
    // For a user kit both paths can name the same file, which was already read above.
    if (const auto user = DrumkitLibrary::userPatternsFile (kit->name);
        user != juce::File() && user != folder.getChildFile ("patterns_user.json"))
        readPatternFile (user, true);
    // Keys under the kit's name for a drum follow a row that renamed it.
    for (const auto& [from, to] : DrumPatterns::orderRenames (rowRenames()))
        renamePatternRows (from, to);
}

DrumPatterns::DrumRenames KitBeatsEngine::rowRenames() const
{
    DrumPatterns::DrumRenames renames;
    if (const auto* kit = getActiveKitEntry())
        for (int i = 0; i < std::min (numRows, kit->drumNames.size()); ++i)
            renames.emplace_back (kit->drumNames[i], rowInfo[(size_t)i].name);
    return renames;
}

void KitBeatsEngine::readPatternFile (const juce::File& file, bool replace)
{
    if (auto* kit = activeEntry())
        // The engine's own reading leaves a nameless pattern nameless.
        DrumkitLibrary::loadPatternFile (file, kit->patterns, replace, {});
}

bool KitBeatsEngine::hasPattern (const juce::String& name) const
{
    const auto& patterns = activePatterns();
    return std::any_of (patterns.begin(), patterns.end(), [&] (const DrumPattern& p) { return p.name.equalsIgnoreCase (name); });
}

void KitBeatsEngine::renamePatternRows (const juce::String& oldName, const juce::String& newName)
{
    // An empty name can't serve as a key and equal names change nothing, so both end here.
    auto* kit = activeEntry();
    if (oldName == newName || oldName.isEmpty() || newName.isEmpty() || kit == nullptr)
        return;
    for (auto& pattern : kit->patterns)
        for (auto* map : {&pattern.steps, &pattern.velocities, &pattern.pans})
            if (auto found = map->find (oldName); found != map->end() && map->count (newName) == 0)
            {
                // The text is taken out first, because erase makes `found` invalid.
                auto text = found->second;
                map->erase (found);
                map->emplace (newName, std::move (text));
            }
}

DrumPatterns::SaveResult KitBeatsEngine::savePattern (const juce::String& name, const TrackContent::BeatsStepData& grid)
{
    const auto* kit = getActiveKitEntry();
    if (kit == nullptr)
        return {};
    const auto file = DrumkitLibrary::userPatternsFile (kit->name);
    if (file == juce::File())
        return {};
    auto result = DrumPatterns::savePattern (file, DrumPatterns::patternToVar (name, getRowNames(), grid, grid.numSteps));
    // The file on disk is the source of the list, so the saved pattern appears by reading it back.
    reloadPatterns();
    return result;
}

// Splits one JSON row in two: the atomics go straight into params, while the name, category and
// note are returned. A missing value gives the default and not the row's previous one, so a row
// without "volume" goes to 0.8.
DrumRow DrumRow::fromJson (const juce::var& row, DrumRowParams& params)
{
    DrumRow read;
    read.name = Virodad::readJsonString (row, "name", "Track");
    read.category = Virodad::readJsonString (row, "category", {});
    read.midiNote = juce::jlimit (-1, 127, Virodad::readJsonInt (row, "midiNote", -1));
    params.volume.store ((float)Virodad::readJsonDouble (row, "volume", 0.8), std::memory_order_relaxed);
    params.pan.store ((float)Virodad::readJsonDouble (row, "pan", 0.0), std::memory_order_relaxed);
    params.pitch.store ((float)Virodad::readJsonDouble (row, "pitch", 0.0), std::memory_order_relaxed);
    params.solo.store (Virodad::readJsonBool (row, "solo", false), std::memory_order_relaxed);
    params.mute.store (Virodad::readJsonBool (row, "mute", false), std::memory_order_relaxed);
    params.midiNote.store (read.midiNote, std::memory_order_relaxed);
    return read;
}

void KitBeatsEngine::rowsFromState (const juce::var& state)
{
    // A state without a gain keeps the current one, where missing row values fall back to
    // defaults.
    if (state.hasProperty ("outputGainDb"))
    {
        outputGainDb = (float)Virodad::readJsonDouble (state, "outputGainDb", 0.0);
        outputGainLinear.store (dbToLinear (outputGainDb), std::memory_order_relaxed);
    }
    // Has to come before the lock below: publishMidiOut takes voiceLock itself, and a
    // juce::SpinLock can't be taken twice by the same thread.
    midiOutFromState (state);
    const int count = Virodad::readJsonInt (state, "numTracks", 0);
    const auto rows = state.getProperty ("drumTracks", {});
    // Either the count or the list is enough to go on. Without a count, numRows stays and the list
    // fills at most that many rows.
    if (count <= 0 && !rows.isArray())
        return;
    const Lock lock (voiceLock);
    if (count > 0)
        numRows = std::min (count, (int)rowCount);
    // Rows past the end of the list keep their values: with "numTracks" 16 and 8 entries, rows 0
    // to 7 are read and 8 to 15 stay.
    if (const auto* array = rows.getArray())
        for (int i = 0; i < std::min (numRows, array->size()); ++i)
        {
            rowInfo[(size_t)i] = DrumRow::fromJson (array->getReference (i), rowParams[(size_t)i]);
        }
    // Called with the lock held, as publishOutputRouting requires, and after numRows is set, since
    // it limits how many lists are read.
    routingFromState (state);
}

void KitBeatsEngine::routingFromState (const juce::var& state)
{
    // Starts from an empty snapshot, so a state without "drumOutputTargets" puts every row back on
    // the track's own output.
    auto next = std::make_shared<BeatsEngine::OutputRoutingSnapshot>();
    if (const auto* lists = state.getProperty ("drumOutputTargets", {}).getArray())
        for (int i = 0; i < std::min (numRows, lists->size()); ++i)
        {
            std::vector<int64_t> ids;
            if (const auto* list = lists->getReference (i).getArray())
                for (const auto& id : *list)
                    if (const auto target = Virodad::routeTargetId (id))
                        ids.push_back ((int64_t)*target);
            next->rows[(size_t)i] = sanitizeDrumOutputTargets (ids);
        }
    publishOutputRouting (std::move (next));
}

void KitBeatsEngine::midiOutFromState (const juce::var& state)
{
    const auto target = Virodad::readBeatsMidiOutTarget (state);
    const BeatsCommon::BeatsMidiOutSettings next{target.kind, target.targetId, target.targetName, target.channel};
    // Applying a state with the same target does not take the lock or build a new target.
    if (!(next == midiOutSettings))
        publishMidiOut (next);
}

std::shared_ptr<BeatsEngine::OutputRoutingSnapshot> KitBeatsEngine::copyOutputRouting() const
{
    // Gives a copy to edit, because the current snapshot is shared with what was published and
    // must not change any more.
    return routingCopy != nullptr ? std::make_shared<BeatsEngine::OutputRoutingSnapshot> (*routingCopy)
                                  : std::make_shared<BeatsEngine::OutputRoutingSnapshot>();
}

void KitBeatsEngine::publishOutputRouting (std::shared_ptr<BeatsEngine::OutputRoutingSnapshot> next)
{
    // Each row leaves with at least one target, so a default snapshot means that all rows play on
    // the track's own output.
    for (auto& list : next->rows)
        if (list.empty())
            list.push_back (-1);
    // The same snapshot is kept here for getDrumOutputTargets and for the next edit, which then
    // need not read the published one.
    routingCopy = next;
    // The caller holds the engine lock (or the engine is in no track yet).
    routing.publish (std::move (next), {});
}

void KitBeatsEngine::publishMidiOut (const BeatsCommon::BeatsMidiOutSettings& settings)
{
    midiOutSettings = settings;
    // The target is built and filled before the lock is taken, so only the handover happens under
    // it.
    auto target = std::make_shared<MidiOutTarget>();
    target->kind = settings.kind;
    target->channel = juce::jlimit (1, 16, settings.channel);
    // The id goes into a fixed array, and the size passed along cuts off a longer one.
    settings.id.copyToUTF8 (target->device.data(), target->device.size());
    const Lock lock (voiceLock);
    midiOutTarget.publish (std::move (target), {});
}

void KitBeatsEngine::storeRowsInSettings()
{
    if (settings.getDynamicObject() == nullptr || settings.isArray())
        settings = juce::var (new juce::DynamicObject());
    // Writes into the existing object, so properties of an applied state that writeRows does not
    // handle stay in the settings.
    writeRows (*settings.getDynamicObject());
}

// Writes the live rows, gain, routing and MIDI target into the object given. storeRowsInSettings
// passes the settings themselves, while toKitJson passes its own copy when no settings exist yet.
void KitBeatsEngine::writeRows (juce::DynamicObject& object) const
{
    juce::Array<juce::var> rows;
    for (int i = 0; i < numRows; ++i)
    {
        const auto& info = rowInfo[(size_t)i];
        const auto& p = rowParams[(size_t)i];
        auto* row = new juce::DynamicObject();
        row->setProperty ("volume", p.volume.load (std::memory_order_relaxed));
        row->setProperty ("pan", p.pan.load (std::memory_order_relaxed));
        row->setProperty ("pitch", p.pitch.load (std::memory_order_relaxed));
        row->setProperty ("solo", p.solo.load (std::memory_order_relaxed));
        row->setProperty ("mute", p.mute.load (std::memory_order_relaxed));
        row->setProperty ("name", info.name);
        row->setProperty ("category", info.category);
        row->setProperty ("midiNote", info.midiNote);
        rows.add (juce::var (row));
    }
    object.setProperty ("numTracks", numRows);
    object.setProperty ("outputGainDb", outputGainDb);
    object.setProperty ("drumTracks", rows);
    juce::Array<juce::var> targets;
    for (int i = 0; i < numRows; ++i)
    {
        juce::Array<juce::var> ids;
        for (const auto id : getDrumOutputTargets (i))
            ids.add ((juce::int64)id);
        // Rows without a route of their own are written as [-1], so the outer list has one entry
        // per row and index i stays row i when it is read back.
        targets.add (ids);
    }
    object.setProperty ("drumOutputTargets", targets);
    const auto& m = midiOutSettings;
    // The keys are removed first, so a target that went back to the default leaves no old values
    // behind.
    for (const auto* key : {"midiOutTargetKind", "midiOutTargetId", "midiOutTargetName", "midiOutChannel"})
        object.removeProperty (key);
    // Kind 0 with empty texts and channel 10 is the default and writes nothing. Any difference
    // writes all four keys, so channel 9 alone does too.
    if (m.kind != 0 || m.id.isNotEmpty() || m.name.isNotEmpty() || m.channel != 10)
    {
        object.setProperty ("midiOutTargetKind", m.kind);
        object.setProperty ("midiOutTargetId", m.id);
        object.setProperty ("midiOutTargetName", m.name);
        object.setProperty ("midiOutChannel", m.channel);
    }
}

bool KitBeatsEngine::isDrumSampleMissing (int row) const
{
    const auto* kit = getActiveKitEntry();
    if (kit == nullptr || row < 0 || row >= numRows || row >= (int)kit->layers.size())
        return false;
    // One file that is not there is enough, even if the row's other layers have theirs. Empty
    // texts are no sample and don't count.
    for (const auto& layer : kit->layers[(size_t)row])
        for (const auto& file : layer.files)
            if (file.isNotEmpty() && !DrumkitLibrary::resolveSamplePath (kit->folder, file).existsAsFile())
                return true;
    return false;
}

void KitBeatsEngine::setMaxVoicesPerDrum (int n)
{
    n = juce::jlimit (1, (int)voicesPerRow, n);
    const Lock lock (voiceLock);
    // Voices above the new limit are cleared at once, under the same lock that sets the limit.
    // Without that they would stay filled in slots beyond it.
    for (auto& row : voices)
        for (int v = n; v < voicesPerRow; ++v)
            row[(size_t)v] = {};
    maxVoices = n;
}

std::vector<int64_t> KitBeatsEngine::getDrumOutputTargets (int row) const
{
    if (row < 0 || row >= rowCount || routingCopy == nullptr || routingCopy->rows[(size_t)row].empty())
        return {-1};
    return routingCopy->rows[(size_t)row];
}

int KitBeatsEngine::copyDrumOutputTargets (int row, int64_t* out, int capacity) const
{
    if (out == nullptr || capacity < 1)
        return 0;
    const auto list = getDrumOutputTargets (row);
    // A list longer than the buffer is cut: {5, 7, 9} with a capacity of 2 copies 5 and 7 and
    // returns 2.
    const int n = std::min (capacity, (int)list.size());
    std::copy_n (list.begin(), n, out);
    return n;
}

void KitBeatsEngine::setDrumOutputTargets (int row, std::vector<int64_t> targets)
{
    if (row < 0 || row >= rowCount)
        return;
    // The edit is made on a copy outside the lock, and only the publishing happens inside it.
    auto next = copyOutputRouting();
    next->rows[(size_t)row] = sanitizeDrumOutputTargets (targets);
    {
        const Lock lock (voiceLock);
        publishOutputRouting (std::move (next));
    }
    // Done after the lock is released, because building the JSON allocates memory and the render
    // may be waiting.
    storeRowsInSettings();
    if (onChange)
        onChange();
}

void KitBeatsEngine::setMidiOutTarget (int kind, const juce::String& id, const juce::String& name)
{
    auto next = midiOutSettings;
    // A target needs both a kind and an id; if one is missing, the target is cleared but the
    // channel is kept. A kind above 2 is taken as 2.
    if (kind != 0 && id.isNotEmpty())
        next = {juce::jlimit (1, 2, kind), id, name, midiOutSettings.channel};
    else
        next = {0, {}, {}, midiOutSettings.channel};
    if (next == midiOutSettings)
        return;
    // The old settings are copied before publishMidiOut overwrites them, since the check below
    // needs both sides.
    const auto old = midiOutSettings;
    publishMidiOut (next);
    storeRowsInSettings();
    const auto isTrack = [] (const BeatsCommon::BeatsMidiOutSettings& m) { return m.kind == 2 && m.id.isNotEmpty(); };
    // Leaving a track target matters as much as choosing one, so either side being a track calls
    // the listener. A change between two targets of kind 1 does not.
    if ((isTrack (old) || isTrack (next)) && onChange)
        onChange();
}

void KitBeatsEngine::setMidiOutChannel (int channel)
{
    auto next = midiOutSettings;
    next.channel = juce::jlimit (1, 16, channel);
    if (next == midiOutSettings)
        return;
    publishMidiOut (next);
    storeRowsInSettings();
}

void KitBeatsEngine::resetVoices() noexcept
{
    const Lock lock (voiceLock);
    silenceAllVoices();
}

const DrumVoice& KitBeatsEngine::getVoice (int row, int voice) const noexcept
{
    return voices[(size_t)juce::jlimit (0, rowCount - 1, row)][(size_t)juce::jlimit (0, voicesPerRow - 1, voice)];
}

void KitBeatsEngine::setRowValue (int row, const juce::String& key, float value)
{
    if (row < 0 || row >= numRows)
        return;
    auto& p = rowParams[(size_t)row];
    // Each value is limited to its key's range, and for mute and solo 0.5 or more means on. An
    // unknown key returns before the settings are written.
    if (key == "volume")
        p.volume.store (juce::jlimit (0.0f, 1.0f, value), std::memory_order_relaxed);
    else if (key == "pan")
        p.pan.store (juce::jlimit (-1.0f, 1.0f, value), std::memory_order_relaxed);
    else if (key == "pitch")
        p.pitch.store (juce::jlimit (-24.0f, 24.0f, value), std::memory_order_relaxed);
    else if (key == "mute")
        p.mute.store (value >= 0.5f, std::memory_order_relaxed);
    else if (key == "solo")
        p.solo.store (value >= 0.5f, std::memory_order_relaxed);
    else
        return;
    storeRowsInSettings();
}

// Only tests call this: the program names rows through the kit it loads.
void KitBeatsEngine::setRowName (int row, const juce::String& name)
{
    if (row < 0 || row >= numRows)
        return;
    rowInfo[(size_t)row].name = name;
    storeRowsInSettings();
}

void KitBeatsEngine::setRowMidiNote (int row, int note)
{
    if (row < 0 || row >= numRows)
        return;
    // A note outside 0 to 127 means no note and is not clamped, so 128 becomes -1. The row info
    // and the atomic are set together so that they agree.
    rowInfo[(size_t)row].midiNote = note >= 0 && note <= 127 ? note : -1;
    rowParams[(size_t)row].midiNote.store (rowInfo[(size_t)row].midiNote, std::memory_order_relaxed);
    storeRowsInSettings();
}

void KitBeatsEngine::setOutputGainDb (float gainDb)
{
    // The value in dB is kept for the settings, and the linear factor derived from it is stored
    // apart as an atomic.
    outputGainDb = juce::jlimit (-100.0f, 20.0f, gainDb);
    outputGainLinear.store (dbToLinear (outputGainDb), std::memory_order_relaxed);
    storeRowsInSettings();
}

void KitBeatsEngine::queueTrigger (int row, float gain, float pan) noexcept
{
    if (row < 0 || row >= rowCount)
        return;
    const auto scope = triggerFifo.write (1);
    // With a full queue blockSize1 is 0 and the trigger is dropped, not waited for. The slot is
    // filled before `scope` is destroyed, which is when the FIFO makes it visible to the reader.
    if (scope.blockSize1 > 0)
        triggerQueue[(size_t)scope.startIndex1] = {row, gain, pan};
}

void KitBeatsEngine::drainMidiEvents (const std::function<void (int note, float velocity)>& sink)
{
    // Takes what is ready now; events that arrive while the sink runs wait for the next call. The
    // slots are given back when `scope` is destroyed, so they can't be overwritten while the sink
    // reads them. Without a sink the events are still consumed.
    const auto scope = midiEventFifo.read (midiEventFifo.getNumReady());
    const auto hand = [&] (int start, int count)
    {
        for (int i = 0; i < count; ++i)
            if (sink)
                sink (midiEvents[(size_t)(start + i)].note, midiEvents[(size_t)(start + i)].velocity);
    };
    // The ready events may wrap around the end of the ring. In a ring of 16, five events from slot
    // 14 are slots 14 and 15, then 0 to 2, so this order hands them over oldest first.
    hand (scope.startIndex1, scope.blockSize1);
    hand (scope.startIndex2, scope.blockSize2);
}

int KitBeatsEngine::getHitCounter (int row) const noexcept
{
    return row >= 0 && row < rowCount ? hitCounters[(size_t)row].load (std::memory_order_relaxed) : 0;
}

float KitBeatsEngine::getOutputPeak (int channel) const noexcept
{
    return channel >= 0 && channel < 2 ? outputPeaks[(size_t)channel].load (std::memory_order_relaxed) : 0.0f;
}

juce::StringArray KitBeatsEngine::getPatternNames() const
{
    juce::StringArray names;
    for (const auto& p : activePatterns())
        names.add (p.name);
    return names;
}

const DrumPattern* KitBeatsEngine::getPattern (int index) const noexcept
{
    const auto& patterns = activePatterns();
    // The pointer holds only until the patterns are next reloaded, which savePattern and loadKit
    // do.
    return index >= 0 && index < (int)patterns.size() ? &patterns[(size_t)index] : nullptr;
}

const std::vector<DrumPattern>& KitBeatsEngine::activePatterns() const noexcept
{
    // A static empty list, so there is something to refer to after the return when no kit is
    // active.
    static const std::vector<DrumPattern> none;
    const auto* kit = getActiveKitEntry();
    return kit != nullptr ? kit->patterns : none;
}

juce::StringArray KitBeatsEngine::getRowNames() const
{
    juce::StringArray names;
    // Only the rows in use are named; values left in rows past numRows from a larger kit are not
    // included.
    for (int i = 0; i < numRows; ++i)
        names.add (rowInfo[(size_t)i].name);
    return names;
}
