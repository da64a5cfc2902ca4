// Whatever JSON is read, our faster writer gives the very bytes the
// framework's writer does, on one line and indented.

#include "fuzz/FuzzInput.h"

#include "Common/FrameworkJsonText.h"

extern "C" int LLVMFuzzerTestOneInput (const std::uint8_t* data, std::size_t size)
{
    const auto value = VirodadFuzz::jsonFromBytes (data, size);
    for (const bool oneLine : {true, false})
        VirodadFuzz::check (Virodad::frameworkJsonText (value, oneLine) == juce::JSON::toString (value, oneLine, 15),
                            "the same text as the framework's writer");
    return 0;
}
