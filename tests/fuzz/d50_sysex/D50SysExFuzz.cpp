// D-50 / D-550 SysEx files as the DU Rediv import reads them: either a fixed
// error or patches whose decoded fields agree with their raw bytes.

#include "fuzz/FuzzInput.h"

#include "instruments/durediv/D50Patch.h"
#include "instruments/durediv/DuRedivError.h"

extern "C" int LLVMFuzzerTestOneInput (const std::uint8_t* data, std::size_t size)
{
    try
    {
        const auto result = Virodad::DURediv::importPatches (data, size);
        VirodadFuzz::check (result.patches.size() == (result.isBank ? 64u : 1u), "one patch or a bank of 64");
        VirodadFuzz::check (result.deviceId >= 0 && result.deviceId <= 15, "device ID within 0..15");
        for (const auto& p : result.patches)
        {
            VirodadFuzz::check (p.upper.structure >= 1 && p.upper.structure <= 7, "a documented structure");
            VirodadFuzz::check (p.toneBalance == p.raw[417], "tone balance from its raw byte");
            VirodadFuzz::check (p.name.size() <= 18, "names of at most 18 characters");
        }
    }
    catch (const Virodad::DURediv::Error&)
    {
    }
    return 0;
}
