// Alpha Juno / MKS-50 SysEx files as the tone import reads them: never a
// crash, at most 128 bulk tones, values within what the formats carry.

#include "fuzz/FuzzInput.h"

#include "instruments/zezarezozo/ToneSysEx.h"

extern "C" int LLVMFuzzerTestOneInput (const std::uint8_t* data, std::size_t size)
{
    const auto result = Virodad::ZezarEzozo::parseToneSysEx (data, size);
    VirodadFuzz::check (result.tones.size() <= 128, "at most 128 bulk tones");
    VirodadFuzz::check (result.error.empty() == (result.hasEditBuffer || !result.tones.empty()), "an error exactly when nothing was found");
    for (const auto& tone : result.tones)
    {
        VirodadFuzz::check (tone.name.size() == 10, "bulk tone names of ten characters");
        for (const auto v : tone.values)
            VirodadFuzz::check (v <= 127, "7-bit values");
    }
    VirodadFuzz::check (result.editBuffer.name.size() == 0 || result.editBuffer.name.size() == 10, "APR names empty or ten long");
    return 0;
}
