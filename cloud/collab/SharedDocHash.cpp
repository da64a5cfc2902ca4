/*
 * Folds the project settings, tracks, clips and controller mappings of a state into four separate
 * 64-bit hashes, then folds those four into a combined one. Each fold depends on order, so clips
 * and a track's clip ids are sorted first, while tracks and mappings count in the order they
 * stand. The plain and the caching route share the same functions and differ only in whether a
 * notes array is walked again or its earlier result is reused. Peers compare the results, so a
 * change to a seed, a tag, a rounding step or a list of left-out keys makes equal documents look
 * different between old and new code.
 */
#include "cloud/collab/SharedDocHash.h"

#include "store/AppState.h"
#include "store/json/ContentJson.h"
#include "store/json/ControllerMappingJson.h"
#include "store/json/ProjectJson.h"
#include "store/json/TrackJson.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <array>
#include <cstdint>

namespace VirodadCollab
{
namespace
{
// Identifiers compare by their pooled address, so a linear scan of these short lists costs little.
bool isExcluded (const juce::Identifier& key, ExcludedKeys excluded)
{
    for (const auto& name : excluded)
        if (key == name)
            return true;
    return false;
}

// Keys are pooled identifiers: their text hash is worked out once per key.
// A slot holds its identifier, so the pool cannot free that text and hand
// its address to another key while the slot still names it.
juce::uint64 hashKey (const juce::Identifier& key)
{
    struct Slot
    {
        juce::Identifier key;
        juce::uint64 hash = 0;
    };
    // One table per thread, so no lock is needed.
    thread_local std::array<Slot, 1024> known{};
    const char* address = key.getCharPointer().getAddress();
    // The shift drops low address bits that vary little, and the mask works as a modulo because
    // 1024 is a power of two. Two keys that land in one slot push each other out; that costs a new
    // text hash but gives no wrong one, since the key itself is compared.
    auto& slot = known[(reinterpret_cast<std::uintptr_t> (address) >> 4) & (known.size() - 1)];
    if (slot.key != key)
        slot = {key, hashText (key.toString())};
    return slot.hash;
}

juce::String hexOf (juce::uint64 v)
{
    return juce::String::toHexString ((juce::int64)v);
}
} // namespace

// The old seed goes into the mix, so folding a and then b gives another result than b and then a.
// Unsigned overflow wraps and is part of the calculation.
void hashCombineInto (juce::uint64& seed, juce::uint64 value)
{
    seed ^= value + 0x9E3779B97F4A7C15ull + (seed << 6) + (seed >> 2);
}

// Works on whole characters rather than UTF-8 bytes, so an accented letter stored as one code
// point is one step.
juce::uint64 hashText (const juce::String& text)
{
    juce::uint64 h = 0x14650FB0739D0383ull;
    for (auto p = text.getCharPointer(); !p.isEmpty();)
    {
        h ^= (juce::uint64)(juce::uint32)p.getAndAdvance();
        h *= 0x100000001B3ull;
    }
    return h;
}

// The left-out keys apply to the outermost object only: nested calls pass none, so a key of the
// same name deeper down still counts. Properties are taken in their stored order, so two objects
// with equal properties in a different order hash differently.
void hashValueInto (juce::uint64& seed, const juce::var& value, ExcludedKeys excluded)
{
    // The kinds exclude each other; the common ones are asked first.
    if (value.isDouble() || value.isInt() || value.isInt64())
    {
        // Integers and doubles take the same path, so 1 and 1.0 hash alike whichever kind the JSON
        // reader chose.
        const double x = (double)value;
        // Rounding NaN or an infinity to an integer has no defined result, so they all share one
        // mark.
        if (!std::isfinite (x))
            hashCombineInto (seed, 0xBADu);
        else
        {
            // Below 4e9 the value is kept to nine decimals: 0.5 becomes 500000000, and
            // 0.5000000001 rounds to the same. The largest product is about 4e18, which fits in 64
            // bits. Larger values are rounded to whole numbers instead.
            const double scaled = std::abs (x) < 4e9 ? x * 1e9 : x;
            // Past the 64-bit range the value saturates rather than wrapping unspecified.
            const double limited = juce::jlimit (-9.2e18, 9.2e18, scaled);
            hashCombineInto (seed, (juce::uint64)(juce::int64)std::llround (limited));
        }
    }
    else if (value.isString())
        hashCombineInto (seed, hashText (value.toString()));
    else if (value.isBool())
        hashCombineInto (seed, (bool)value ? 9u : 7u);
    else if (auto* array = value.getArray())
    {
        // The size goes in first so that nesting shows: [[1], 2] folds 2, 1, 1, 2 while [[1, 2]]
        // folds 1, 2, 1, 2.
        hashCombineInto (seed, (juce::uint64)array->size());
        for (const auto& element : *array)
            hashValueInto (seed, element);
    }
    else if (auto* object = value.getDynamicObject())
    {
        for (const auto& property : object->getProperties())
        {
            if (isExcluded (property.name, excluded))
                continue;
            hashCombineInto (seed, hashKey (property.name));
            hashValueInto (seed, property.value);
        }
    }
    else if (value.isVoid())
        hashCombineInto (seed, 5u);
    else
        hashCombineInto (seed, 3u);
}

// Hashes a chain of effects without the fields that may differ between equal copies. A value that
// is no array folds in 0, just as an empty list does.
void hashEffectList (juce::uint64& seed, const juce::var& value)
{
    auto* array = value.getArray();
    hashCombineInto (seed, array != nullptr ? (juce::uint64)array->size() : 0u);
    if (array == nullptr)
        return;
    for (const auto& element : *array)
    {
        auto* object = element.getDynamicObject();
        if (object == nullptr)
        {
            hashValueInto (seed, element);
            continue;
        }
        for (const auto& property : object->getProperties())
        {
            const auto key = property.name.toString();
            // Two effects that differ only in these two fields hash alike.
            if (key == "uid" || key == "pluginStateBase64")
                continue;
            hashCombineInto (seed, hashText (key));
            if (key == "state")
            {
                // Only an instanceId directly inside the state is left out, not one nested deeper.
                static const juce::Identifier instanceId[] = {"instanceId"};
                hashValueInto (seed, property.value, instanceId);
            }
            else
                hashValueInto (seed, property.value);
        }
    }
}

// The two effect lists stand among the left-out keys not because they are local but because
// hashEffectList handles them afterwards; contentIds is there because it is sorted first.
juce::uint64 hashTrackState (const VirodadStore::TrackState& track)
{
    const auto object = VirodadStore::trackStateToVar (track);
    juce::uint64 seed = sharedHashSeed;
    static const juce::Identifier localOnly[] = {"mute", "solo", "armed", "monitor", "frozen", "freezeFilePath",
                                                 "freezeSampleRate", "freezeLengthSeconds", "freezeSignature",
                                                 "instrumentPluginStateBase64", "contentIds", "effects", "midiEffects"};
    hashValueInto (seed, object, localOnly);
    // The tag tells the two lists apart, so moving an effect from one to the other changes the
    // hash.
    hashCombineInto (seed, hashText ("effects"));
    hashEffectList (seed, object.getProperty ("effects", {}));
    hashCombineInto (seed, hashText ("midiEffects"));
    hashEffectList (seed, object.getProperty ("midiEffects", {}));
    // Sorting a copy leaves the track as it is and makes the ids 7, 3 and 3, 7 hash alike.
    auto ids = track.contentIds;
    std::sort (ids.begin(), ids.end());
    hashCombineInto (seed, (juce::uint64)ids.size());
    for (auto id : ids)
        hashCombineInto (seed, (juce::uint64)id);
    return seed;
}

// The chain a notes array leaves, looked up in the hasher's cache when there is one.
struct NotesChainCache
{
    // The result depends on the seed that comes in as well as on the notes, so the key holds both.
    // A change to a property hashed before the notes therefore misses the cache, while one hashed
    // after them still hits.
    static void hashNotesInto (juce::uint64& seed, const juce::var& value, SharedDocHasher* hasher)
    {
        auto* array = value.getArray();
        if (hasher == nullptr || array == nullptr || array->isEmpty())
        {
            hashValueInto (seed, value);
            return;
        }
        const SharedDocHasher::Key key{array, seed};
        // A miss creates a blank entry whose keep holds no array, so the next test fails and the
        // entry is filled.
        auto& entry = hasher->notes[key];
        // The size test catches an array that grew or shrank in place. A change in place that
        // keeps the size would go unseen, so an edit has to install a new array.
        if (entry.keep.getArray() != array || entry.size != array->size())
        {
            entry.keep = value;
            entry.size = array->size();
            hashValueInto (seed, value);
            entry.seedOut = seed;
        }
        else
            seed = entry.seedOut;
        // Stamped on a hit as well as on a miss, or compute would drop an entry that is still in
        // use.
        entry.pass = hasher->pass;
    }
};

namespace
{
// Without a hasher the notes are walked in full; the result is the same either way.
juce::uint64 hashContentWith (const VirodadStore::ContentState& clip, SharedDocHasher* hasher)
{
    static const juce::Identifier localOnly[] = {"selected", "sampleFilePath", "sampleLoaded", "singerRenderedAudioPath",
                                                 "singerRenderedSignature"};
    static const juce::Identifier notesKey ("notesData");
    juce::uint64 seed = sharedHashSeed;
    const auto object = VirodadStore::contentStateToVar (clip);
    // The walk of hashValueInto over an object, with the notes through the cache.
    for (const auto& property : object.getDynamicObject()->getProperties())
    {
        if (isExcluded (property.name, localOnly))
            continue;
        hashCombineInto (seed, hashKey (property.name));
        if (property.name == notesKey)
            NotesChainCache::hashNotesInto (seed, property.value, hasher);
        else
            hashValueInto (seed, property.value);
    }
    return seed;
}

SharedDocHash computeWith (const VirodadStore::AppState& state, SharedDocHasher* hasher);
} // namespace

juce::uint64 hashContentState (const VirodadStore::ContentState& clip)
{
    return hashContentWith (clip, nullptr);
}

// Mixing in the seed spreads entries that share one array but were reached with different seeds.
size_t SharedDocHasher::KeyHash::operator() (const Key& k) const noexcept
{
    return std::hash<const void*>() (k.array) ^ (size_t)(k.seedIn * 0x9E3779B97F4A7C15ull);
}

SharedDocHash SharedDocHasher::compute (const VirodadStore::AppState& state)
{
    // Entries met from here on carry the new number. If a clip is removed after pass 4, its entry
    // still says 4 at the end of pass 5 and is erased, which also lets go of its notes.
    ++pass;
    auto h = computeWith (state, this);
    std::erase_if (notes, [this] (const auto& entry) { return entry.second.pass != pass; });
    return h;
}

SharedDocHash computeSharedDocHash (const VirodadStore::AppState& state)
{
    return computeWith (state, nullptr);
}

namespace
{
SharedDocHash computeWith (const VirodadStore::AppState& state, SharedDocHasher* hasher)
{
    SharedDocHash h;
    {
        const auto global = VirodadStore::projectStateToVar (state.project);
        juce::uint64 seed = sharedHashSeed;
        hashCombineInto (seed, hashText ("global"));
        // masterEffects is left out here only to be hashed as an effect list below.
        static const juce::Identifier localOnly[] = {"isLoopingEnabled", "loopStartBeat", "loopEndBeat", "loopOwnerContentId",
                                                     "metronomeEnabled", "metronomeVolume", "metronomeAccentEnabled",
                                                     "automationMode", "lastPluginScanTime", "masterVolume", "masterEffects",
                                                     "appVersion"};
        hashValueInto (seed, global, localOnly);
        hashCombineInto (seed, hashText ("masterEffects"));
        hashEffectList (seed, global.getProperty ("masterEffects", {}));
        h.global = seed;
    }
    {
        juce::uint64 seed = sharedHashSeed;
        hashCombineInto (seed, hashText ("tracks"));
        hashCombineInto (seed, (juce::uint64)state.tracks.size());
        // Tracks are not sorted, so swapping two of them changes the hash.
        for (const auto& track : state.tracks)
            hashCombineInto (seed, hashTrackState (track));
        h.tracks = seed;
    }
    {
        // Pointers are sorted instead of clips, which saves copying them. The order of the table
        // must not reach the hash, since two equal tables may list their clips differently.
        std::vector<const VirodadStore::ContentState*> clips;
        clips.reserve (state.contents.size());
        for (const auto& entry : state.contents)
            clips.push_back (&entry.second);
        std::sort (clips.begin(), clips.end(), [] (auto* a, auto* b) { return a->id < b->id; });
        juce::uint64 seed = sharedHashSeed;
        hashCombineInto (seed, hashText ("contents"));
        hashCombineInto (seed, (juce::uint64)clips.size());
        for (auto* clip : clips)
            hashCombineInto (seed, hashContentWith (*clip, hasher));
        h.contents = seed;
    }
    {
        juce::uint64 seed = sharedHashSeed;
        hashCombineInto (seed, hashText ("mappings"));
        hashCombineInto (seed, (juce::uint64)state.controllerMappings.size());
        for (const auto& mapping : state.controllerMappings)
            hashValueInto (seed, VirodadStore::controllerMappingToVar (mapping));
        h.mappings = seed;
    }
    juce::uint64 seed = sharedHashSeed;
    // The same order as in partsText, where comparing the texts of two peers shows which part
    // differs.
    for (auto part : {h.global, h.tracks, h.contents, h.mappings})
        hashCombineInto (seed, part);
    h.combined = seed;
    return h;
}
} // namespace

juce::String SharedDocHash::docHashText() const
{
    return hexOf (combined);
}

juce::String SharedDocHash::partsText() const
{
    return hexOf (global) + "," + hexOf (tracks) + "," + hexOf (contents) + "," + hexOf (mappings);
}
} // namespace VirodadCollab
