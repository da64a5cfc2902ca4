// Our JSON reader on any bytes: it never crashes, hangs or runs out of stack,
// and whatever it reads, JUCE's parser reads to the same tree, types and
// property order included. JUCE's parser only gets what ours took: on some
// broken text (a lone minus at the end, deep nesting) it reads past the end
// or overflows the stack. One difference is ours: a zero with a huge
// exponent reads as zero, where JUCE makes it infinite.

#include "fuzz/FuzzInput.h"
#include "support/StrictVarDifference.h"

#include "Common/JsonTextReader.h"

extern "C" int LLVMFuzzerTestOneInput (const std::uint8_t* data, std::size_t size)
{
    const auto text = VirodadFuzz::textFromBytes (data, size);

    juce::var ours;
    const auto read = Virodad::readJsonText (text, ours);
    if (read.failed())
    {
        VirodadFuzz::check (ours.isVoid(), "a failed read leaves a value");
        return 0;
    }

    // The same through a cache kept across inputs, as a control connection reads.
    static Virodad::JsonNameCache kept;
    juce::var throughKept;
    VirodadFuzz::check (Virodad::readJsonText (text, throughKept, kept).wasOk(), "the kept cache refuses what a fresh one read");
    if (const auto difference = VirodadTest::firstDifference (throughKept, ours); !difference.empty())
        VirodadFuzz::fail ("the kept cache reads differently at " + juce::String (difference));

    juce::var theirs;
    if (const auto parsed = juce::JSON::parse (text, theirs); parsed.failed())
        VirodadFuzz::fail ("JUCE refuses what we read: " + parsed.getErrorMessage());
    VirodadTest::takeOurZeros (ours, theirs);
    if (const auto difference = VirodadTest::firstDifference (ours, theirs); !difference.empty())
        VirodadFuzz::fail ("trees differ at " + juce::String (difference));
    return 0;
}
