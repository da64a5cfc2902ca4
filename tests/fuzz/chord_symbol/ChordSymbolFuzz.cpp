// Chord names from outside text (MIDI file markers, pasted symbols): whatever
// the bytes, parsing either fails and leaves its outputs alone or gives a
// chord in range whose symbol reads back as the same chord.

#include "fuzz/FuzzInput.h"

#include "store/HarmonyTables.h"

extern "C" int LLVMFuzzerTestOneInput (const std::uint8_t* data, std::size_t size)
{
    using namespace Virodad::Harmony;
    const auto text = VirodadFuzz::textFromBytes (data, size);
    int root = -100, bass = -100;
    juce::String quality ("unset");
    if (!parseChordName (text, root, quality, bass))
    {
        if (root != -100 || bass != -100 || quality != "unset")
            VirodadFuzz::fail ("a failed parse wrote its outputs");
        return 0;
    }
    if (root < 0 || root > 11 || bass < -1 || bass > 11 || findChordType (quality) == nullptr)
        VirodadFuzz::fail ("parsed chord out of range");

    Virodad::HarmonyChordEvent chord;
    chord.root = root;
    chord.qualityId = quality;
    chord.bass = bass == root ? -1 : bass;
    for (auto flats : {false, true})
    {
        int root2 = -1, bass2 = -1;
        juce::String quality2;
        if (!parseChordName (chordSymbol (chord, flats), root2, quality2, bass2))
            VirodadFuzz::fail ("a written symbol does not parse");
        if (root2 != root || quality2 != quality || bass2 != chord.bass)
            VirodadFuzz::fail ("a written symbol reads back as another chord");
    }
    for (auto pitch : chordVoicing (chord, 48))
        if (pitch < 0 || pitch > 127)
            VirodadFuzz::fail ("voicing outside MIDI range");
    return 0;
}
