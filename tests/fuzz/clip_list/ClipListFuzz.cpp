// A project's clip list ("contents") from anywhere: each clip as the store
// reads it, and its notes as the engine gets them, collected and sorted once.
// The notes come out in time order whatever order the list gives them in.

#include "fuzz/FuzzInput.h"

#include "Common/NotesJson.h"
#include "store/json/ContentJson.h"

#include <cmath>

extern "C" int LLVMFuzzerTestOneInput (const std::uint8_t* data, std::size_t size)
{
    const auto document = VirodadFuzz::jsonFromBytes (data, size);
    const auto* list = document.getArray();
    if (list == nullptr)
        return 0;

    for (const auto& element : *list)
    {
        const auto clip = VirodadStore::contentStateFromVar (element);
        juce::MidiMessageSequence notes;
        Virodad::notesFromJson (clip.notesData, notes, 1);
        for (int i = 1; i < notes.getNumEvents(); ++i)
            VirodadFuzz::check (notes.getEventTime (i - 1) <= notes.getEventTime (i), "notes in time order");
        for (int i = 0; i < notes.getNumEvents(); ++i)
            VirodadFuzz::check (std::isfinite (notes.getEventTime (i)), "finite note times");
    }
    return 0;
}
