#pragma once

// The hash of the shared document (project settings, tracks, clips and
// controller mappings, through their project-file JSON forms) that peers
// compare to find a diverged copy. Local-only fields (mute, solo, selection,
// loop, metronome, master volume, ...) are left out.

#include <juce_core/juce_core.h>

#include <span>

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
juce::uint64 hashTrackState (const VirodadStore::TrackState& track);
juce::uint64 hashContentState (const VirodadStore::ContentState& clip);

void hashCombineInto (juce::uint64& seed, juce::uint64 value);
juce::uint64 hashText (const juce::String& text);
using ExcludedKeys = std::span<const juce::Identifier>;
void hashValueInto (juce::uint64& seed, const juce::var& value, ExcludedKeys excluded = {});
void hashEffectList (juce::uint64& seed, const juce::var& value);

constexpr juce::uint64 sharedHashSeed = 0xCBF29CE484222325ull;
} // namespace VirodadCollab
