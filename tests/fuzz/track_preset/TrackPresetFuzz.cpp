// Track preset files: the bytes read as a preset's text, listed and read as
// the browser and the loader read them.

#include "fuzz/FuzzInput.h"

#include "browser/TrackPresetManager.h"

extern "C" int LLVMFuzzerTestOneInput (const std::uint8_t* data, std::size_t size)
{
    using Virodad::TrackPresetManager;
    const auto text = VirodadFuzz::textFromBytes (data, size);
    const juce::File file ("/presets/tracks/Leads/Fuzz.json");
    const auto entry = TrackPresetManager::readEntryFromText (file, text);
    VirodadFuzz::check (entry.file == file, "the entry names its file");
    const auto track = TrackPresetManager::readTrackFromText (text);
    VirodadFuzz::check (track.isVoid() || track.isObject(), "a track is an object or nothing");
    for (const auto& [kind, label] : TrackPresetManager::describeDevices (track))
        VirodadFuzz::check (kind == "inst" || kind == "midi-fx" || kind == "int-fx" || kind == "fx", "known device kinds");
    return 0;
}
