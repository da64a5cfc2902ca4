#pragma once

// The hash of the shared document (project settings, tracks, clips and
// controller mappings, through their project-file JSON forms) that peers
// compare to find a diverged copy. Local-only fields (mute, solo, selection,
// loop, metronome, master volume, ...) are left out.

#include <juce_core/juce_core.h>

#include <span>
#include <unordered_map>

namespace VirodadStore
{
struct AppState;
struct TrackState;
struct ContentState;
} // namespace VirodadStore

namespace VirodadCollab
{
struct SharedDocHash
{
    juce::uint64 combined = 0, global = 0, tracks = 0, contents = 0, mappings = 0;

    // Lower-case hexadecimal without leading zeros; the parts joined by ",".
    juce::String docHashText() const;
    juce::String partsText() const;
};

SharedDocHash computeSharedDocHash (const VirodadStore::AppState& state);

// The same hash, reusing the chain a clip's notes array gave last time. The
// notes dominate the work and are rarely edited: an edit installs a new array,
// and copies of a state share the old one, so the array's identity (with its
// size, as the engine sync checks) names its contents. An entry keeps its array
// alive, so its address cannot be reused by another while it is cached; entries
// not met by a pass are dropped after it. Message thread only, like the session.
class SharedDocHasher
{
public:
    SharedDocHash compute (const VirodadStore::AppState& state);
    void clear() { notes.clear(); }
    // Kept for tests: they check the note cache follows the clips.
    size_t cachedArrays() const { return notes.size(); }

private:
    struct Key
    {
        const void* array;
        juce::uint64 seedIn;
        bool operator== (const Key&) const = default;
    };
    struct KeyHash
    {
        size_t operator() (const Key& k) const noexcept;
    };
    struct Entry
    {
        juce::var keep;
        int size = 0;
        juce::uint64 seedOut = 0;
        juce::uint32 pass = 0;
    };
    std::unordered_map<Key, Entry, KeyHash> notes;
    juce::uint32 pass = 0;

    friend struct NotesChainCache;
};

juce::uint64 hashTrackState (const VirodadStore::TrackState& track);
juce::uint64 hashContentState (const VirodadStore::ContentState& clip);

void hashCombineInto (juce::uint64& seed, juce::uint64 value);
juce::uint64 hashText (const juce::String& text);
using ExcludedKeys = std::span<const juce::Identifier>;
void hashValueInto (juce::uint64& seed, const juce::var& value, ExcludedKeys excluded = {});
void hashEffectList (juce::uint64& seed, const juce::var& value);

constexpr juce::uint64 sharedHashSeed = 0xCBF29CE484222325ull;
} // namespace VirodadCollab
