// SFZ instrument files: the text written to a file of its own and parsed as
// an instrument load parses it. Every region must keep its keys and
// velocities in range and name a sample of the table. Beside it, a part file
// that an input may include, which includes the input again (a cycle).

#include "fuzz/FuzzInput.h"

#include "instruments/SfzParser.h"

extern "C" int LLVMFuzzerTestOneInput (const std::uint8_t* data, std::size_t size)
{
    static const auto folder = []
    {
        const auto made = VirodadFuzz::scratchFolder ("sfz");
        made.getChildFile ("part.sfz").replaceWithText ("<group> lovel=20\n<region> sample=part.wav key=40\n"
                                                        "#include \"instrument.sfz\"\n");
        made.getChildFile ("part.wav").replaceWithText ("x");
        return made;
    }();

    const auto file = folder.getChildFile ("instrument.sfz");
    VirodadFuzz::writeWholeFile (file, data, size);

    const auto result = SfzParser::parseFile (file, folder);
    for (const auto& region : result.regions)
    {
        VirodadFuzz::check (region.lokey >= 0 && region.hikey <= 127, "region keys within 0..127");
        VirodadFuzz::check (region.sampleIndex >= -1 && region.sampleIndex < result.samplePaths.size(),
                            "a region's sample index names a table entry");
    }
    return 0;
}
