// Audio file information: any bytes, saved under one of the extensions the
// sample editor reads, described as the side panel describes a clip's file.
// Reading must not crash, and the rows must come out whole.

#include "editors/sample/SampleInfo.h"

#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput (const std::uint8_t* data, std::size_t size)
{
    static const char* const extensions[] = {".wav", ".flac", ".ogg", ".mp3", ".aiff"};
    if (size < 1)
        return 0;
    const auto extension = extensions[data[0] % 5];
    const juce::TemporaryFile temporary (extension);
    temporary.getFile().replaceWithData (data + 1, size - 1);

    const auto info = Virodad::readSampleInfo (temporary.getFile().getFullPathName(), 44100.0, 2, 1.0);
    const auto rows = Virodad::makeSampleInfoRows (info);
    if (rows.size() != 7 || info.status == Virodad::SampleInfo::noFile)
        std::abort();
    for (const auto& row : rows)
        if (row.second.isEmpty())
            std::abort();
    return 0;
}
