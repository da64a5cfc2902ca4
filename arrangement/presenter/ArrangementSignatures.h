#pragma once

// 64-bit signatures that let the view model skip what did not change; only
// equality is ever tested.

#include "arrangement/presenter/ArrangementViewModel.h"
#include "store/AppState.h"

#include <cstdint>
#include <cstring>
#include <type_traits>

namespace Virodad::Arrangement
{
// Every input moves the result: each value is widened to one 64-bit word and
// mixed in whole (a multiply-xorshift step per word).
struct SignatureMixer
{
    uint64_t h = 0x9e3779b97f4a7c15ull;

    void addWord (uint64_t word) noexcept
    {
        h = (h ^ word) * 0xbf58476d1ce4e5b9ull;
        h ^= h >> 29;
    }
    template <typename T>
    void add (T value) noexcept
    {
        static_assert (std::is_integral_v<T> || std::is_enum_v<T>);
        addWord ((uint64_t) value);
    }
    void add (float value) noexcept
    {
        uint32_t bits = 0;
        value = value == 0.0f ? 0.0f : value;
        std::memcpy (&bits, &value, sizeof (bits));
        addWord (bits);
    }
    void add (double value) noexcept
    {
        uint64_t bits = 0;
        value = value == 0.0 ? 0.0 : value; // -0.0 counts as 0
        std::memcpy (&bits, &value, sizeof (bits));
        addWord (bits);
    }
    void add (const void* pointer) noexcept { addWord ((uint64_t) (uintptr_t) pointer); }
    void add (const juce::String& text) noexcept { addWord ((uint64_t) text.hash()); }
};

uint64_t notesSignature (const juce::MidiMessageSequence& notes);
uint64_t beatsStepSignature (const TrackContent::BeatsStepData& steps);
uint64_t automationLanesSignature (const std::vector<AutomationLane>& lanes);
uint64_t clipSignature (const ClipVM& clip);
uint64_t automationSignature (const VirodadStore::AppState& state);
// With a signature pointer it also receives notesSignature (notes), in the same pass.
MiniNotesVM buildMiniNotes (const juce::MidiMessageSequence& notes, uint64_t* signature = nullptr);
} // namespace Virodad::Arrangement
