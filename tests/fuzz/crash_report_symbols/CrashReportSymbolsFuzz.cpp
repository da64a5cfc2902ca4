// The crash-report process's reader of crash logs on any bytes: naming the
// frames never crashes or hangs, keeps every line that is not a frame as it
// was, and keeps the number of lines.

#include "fuzz/FuzzInput.h"

#include "Common/OutsideText.h"
#include "app/CrashSymbolise.h"

extern "C" int LLVMFuzzerTestOneInput (const std::uint8_t* data, std::size_t size)
{
    const auto text = Virodad::wellFormedText (VirodadFuzz::textFromBytes (data, size));
    const auto named = CrashReporter::symboliseReport (text);
    const auto before = juce::StringArray::fromLines (text), after = juce::StringArray::fromLines (named);
    VirodadFuzz::check (before.size() == after.size(), "lines were added or lost");
    for (int i = 0; i < before.size(); ++i)
        if (!before[i].contains (": ") && !(before[i].isNotEmpty() && before[i][0] >= '0' && before[i][0] <= '9'))
            VirodadFuzz::check (before[i] == after[i], "a line that is no frame changed");
    return 0;
}
