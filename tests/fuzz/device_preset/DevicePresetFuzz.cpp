// Device preset files, "favorites.txt" and the installed digest list: the
// bytes read by each reader. A preset's comparison text is stable once
// stripped, favourites survive their own format, and every digest kept is
// 64 lower-case characters.

#include "fuzz/FuzzInput.h"

#include "effects/editors/PresetFileReading.h"

extern "C" int LLVMFuzzerTestOneInput (const std::uint8_t* data, std::size_t size)
{
    const auto text = VirodadFuzz::textFromBytes (data, size);

    const auto preset = Virodad::parsePresetFileText (text);
    const auto device = Virodad::presetStateForDevice (preset);
    const auto stripped = Virodad::stripPresetMetadata (device);
    VirodadFuzz::check (Virodad::presetComparisonText (stripped) == Virodad::presetComparisonText (device),
                        "stripping twice changes nothing");
    if (!preset.isVoid())
        VirodadFuzz::check (Virodad::presetFileComparisonText (preset).isNotEmpty(), "a parsed preset has a text");

    const auto favourites = Virodad::parsePresetFavourites (text);
    for (const auto& line : favourites)
        VirodadFuzz::check (line.isNotEmpty(), "no blank favourites");
    // Lines that hold no line break of their own come back as written.
    if (!text.containsAnyOf ("\r\n"))
        VirodadFuzz::check (Virodad::parsePresetFavourites (Virodad::presetFavouritesText (favourites)) == favourites,
                            "favourites read back");

    for (const auto& digest : Virodad::parseFactoryPresetHashes (text))
        VirodadFuzz::check (digest.length() == 64 && digest == digest.toLowerCase() && !digest.startsWithChar ('#'),
                            "digest shape");
    return 0;
}
