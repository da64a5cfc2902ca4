// Drum kits and stored kit states: the bytes read as a kit's "drumkit.json"
// and as the kit state of a drums track. A kit read never has more rows than
// a kit may have; a state applied, written and applied again comes back the
// same, and the active kit is always one of the list.

#include "fuzz/FuzzInput.h"

#include "Common/DrumKitNames.h"
#include "Common/VarDeepEquals.h"
#include "engine/beats/KitBeatsEngine.h"

#include <algorithm>

// The user's own patterns for a kit are looked for under the home folder.
extern "C" int LLVMFuzzerInitialize (int*, char***)
{
    VirodadFuzz::useEmptyHome();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput (const std::uint8_t* data, std::size_t size)
{
    const auto text = VirodadFuzz::textFromBytes (data, size);

    DrumKitEntry kit;
    if (DrumkitLibrary::readKitDocument (text, "folder", kit))
    {
        VirodadFuzz::check (kit.drumNames.size() <= DrumkitLibrary::maxKitDrums, "a kit has at most 24 drums");
        const auto drums = (size_t)kit.drumNames.size();
        VirodadFuzz::check (kit.layers.size() == drums && kit.volumes.size() == drums
                                && (size_t)kit.drumFiles.size() == drums && kit.midiNotes.size() == drums,
                            "every drum has its entry in each list");
        for (const auto& layers : kit.layers)
            VirodadFuzz::check (!layers.empty() && std::is_sorted (layers.begin(), layers.end(),
                                                                    [] (const DrumLayerSpec& a, const DrumLayerSpec& b)
                                                                    { return a.minVelocity < b.minVelocity; }),
                                "a drum has its layers, lowest velocity first");
    }

    std::vector<DrumKitEntry> kits{{"808 kit", "/kits/808", {"Kick"}}, {"Brushes", "/kits/b", {}}};
    // A kit listed under an older kit name cannot be loaded by its name.
    if (kit.name.isNotEmpty() && DrumkitLibrary::currentKitName (kit.name) == kit.name)
        kits.push_back (kit);

    KitBeatsEngine beats;
    beats.setKitList (kits);
    beats.loadKit (0);
    beats.applyKitJson (VirodadFuzz::jsonFromBytes (data, size));
    VirodadFuzz::check (beats.getActiveKitEntry() != nullptr, "a kit stays active");

    const auto written = beats.toKitJson();
    KitBeatsEngine again;
    again.setKitList (kits);
    again.applyKitJson (written);
    VirodadFuzz::check (again.getActiveKitEntry() != nullptr &&
                            again.getActiveKitEntry()->name == beats.getActiveKitEntry()->name,
                        "the written state names the same kit");
    VirodadFuzz::check (Virodad::varDeepEquals (again.toKitJson(), written), "a written state reads back the same");
    return 0;
}
