// A child's output on any bytes, cut into pieces at points the input picks:
// lines never exceed the limit, progress stays 0..100, and the lines put
// together give back the text without its line endings.

#include "fuzz/FuzzInput.h"

#include "Common/ChildOutputLines.h"
#include "Common/PythonChildProcess.h"

extern "C" int LLVMFuzzerTestOneInput (const std::uint8_t* data, std::size_t size)
{
    if (size < 1)
        return 0;
    const auto cut = (int) data[0];
    const auto text = Virodad::childOutputText (reinterpret_cast<const char*> (data + 1), size - 1);

    juce::String joined;
    Virodad::ChildOutputLines lines (
        [&] (const Virodad::ChildOutputLines::Line& line) {
            VirodadFuzz::check (line.text.length() <= 32, "a line beyond the limit");
            VirodadFuzz::check (! line.progress || (*line.progress >= 0 && *line.progress <= 100), "progress out of range");
            VirodadFuzz::check (line.status.has_value() == Virodad::parseStatusLine (line.text).has_value(), "status disagrees");
            joined += line.text;
        },
        32);
    const auto step = juce::jmax (1, cut);
    for (int i = 0; i < text.length(); i += step)
        lines.addPiece (text.substring (i, i + step));
    lines.finish();

    const auto expected = text.removeCharacters ("\r\n");
    VirodadFuzz::check (joined == expected, "lines lost or added text");
    return 0;
}
