// D-50 ROM images: one input split in three (program ROM, PCM A, PCM B) at
// points named by its first eight bytes, decoded as the ROM loader decodes the
// files it read. Either a fixed error or a library whose waveforms lie inside
// its samples.

#include "fuzz/FuzzInput.h"

#include "instruments/durediv/DuRedivError.h"
#include "instruments/durediv/PcmLibrary.h"

#include <cmath>

extern "C" int LLVMFuzzerTestOneInput (const std::uint8_t* data, std::size_t size)
{
    if (size < 8)
        return 0;
    auto word = [&] (int at) { return (std::size_t)data[at] << 24 | (std::size_t)data[at + 1] << 16 | (std::size_t)data[at + 2] << 8 | data[at + 3]; };
    const std::uint8_t* body = data + 8;
    const std::size_t length = size - 8;
    const std::size_t first = length == 0 ? 0 : word (0) % (length + 1);
    const std::size_t second = first + (length - first == 0 ? 0 : word (4) % (length - first + 1));
    const std::vector<std::uint8_t> rom (body, body + first), a (body + first, body + second), b (body + second, body + length);
    try
    {
        const auto parts = Virodad::DURediv::decodePcmLibrary (rom, a, b);
        VirodadFuzz::check (parts.samples.size() == Virodad::DURediv::PcmLibrary::sampleCount, "262144 samples");
        for (const auto& w : parts.waveforms)
            VirodadFuzz::check (w.length > 0 && w.start + w.length <= parts.samples.size(), "waveforms inside the samples");
        for (const float s : parts.samples)
            VirodadFuzz::check (std::isfinite (s) && std::abs (s) <= 1.0f, "samples within -1..1");
    }
    catch (const Virodad::DURediv::Error&)
    {
    }
    return 0;
}
