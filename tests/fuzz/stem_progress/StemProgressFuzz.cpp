// Lines a separation child or pip writes, on any bytes: pip lines give an
// empty status or one of the known shapes, and the extraction bar stays in
// -1 or 0.02..0.88 and never moves back.

#include "fuzz/FuzzInput.h"

#include "Common/PythonChildProcess.h"
#include "ml/stems/PipProgressLines.h"
#include "ml/stems/StemExtractionProgress.h"

extern "C" int LLVMFuzzerTestOneInput (const std::uint8_t* data, std::size_t size)
{
    const auto text = Virodad::childOutputText (reinterpret_cast<const char*> (data), size);
    Virodad::StemExtractionProgress bar;
    double last = bar.progress;
    for (const auto& line : juce::StringArray::fromLines (text))
    {
        const auto status = Virodad::describePipProgressLine (line);
        VirodadFuzz::check (status.isEmpty() || (status.endsWith ("...")
                                                 && (status.startsWith ("Downloading ") || status.startsWith ("Resolving ")
                                                     || status == "Installing packages..." || status == "Building packages...")),
                            "an unknown pip status");
        if (const auto value = Virodad::parseProgressLine (line.trim()))
            bar.applyProgress ((int) juce::jlimit<juce::int64> (-1000, 1000, *value));
        else if (const auto s = Virodad::parseStatusLine (line.trim()))
            bar.applyStatus (*s);
        VirodadFuzz::check (bar.progress >= last, "the bar moved back");
        VirodadFuzz::check (bar.progress == -1.0 || (bar.progress >= 0.02 && bar.progress <= 0.88), "the bar left its range");
        last = bar.progress;
    }
    return 0;
}
