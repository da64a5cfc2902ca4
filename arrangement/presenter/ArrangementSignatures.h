#pragma once

// 64-bit signatures that let the view model skip what did not change; only
// equality is ever tested.

#include "arrangement/presenter/ArrangementViewModel.h"
#include "store/AppState.h"

#include <cstdint>
#include <cstring>

namespace Virodad::Arrangement
{
// Every input moves the result (FNV-1a over the bytes, then a final mix).
struct SignatureMixer
{
    uint64_t h = 1469598103934665603ull;

    void addBytes (const void* data, size_t size) noexcept
    {
        auto* bytes = static_cast<const unsigned char*> (data);
        for (size_t i = 0; i < size; ++i)
            h = (h ^ bytes[i]) * 1099511628211ull;
    }
    template <typename T>
    void add (T value) noexcept
    {
        addBytes (&value, sizeof (value));
    }
    void add (double value) noexcept
    {
        if (value == 0.0)
            value = 0.0; // -0.0 counts as 0
        addBytes (&value, sizeof (value));
    }
    void add (const juce::String& text) noexcept { add ((uint64_t) text.hash()); }
};

uint64_t notesSignature (const juce::MidiMessageSequence& notes);
uint64_t beatsStepSignature (const TrackContent::BeatsStepData& steps);
uint64_t automationLanesSignature (const std::vector<AutomationLane>& lanes);
uint64_t clipSignature (const ClipVM& clip);
uint64_t automationSignature (const VirodadStore::AppState& state);
MiniNotesVM buildMiniNotes (const juce::MidiMessageSequence& notes);
} // namespace Virodad::Arrangement
