// Clip files (".kelvclip") as a drop reads them: any text parsed as JSON and
// read as a clip, written again and read back, then turned into a beats
// clip. A read clip's lengths are finite and within their limits, a round
// trip keeps them, and the beats clip has 4..64 steps on 24 rows.

#include "fuzz/FuzzInput.h"

#include "interchange/midi/ClipFileJson.h"

#include <cmath>

extern "C" int LLVMFuzzerTestOneInput (const std::uint8_t* data, std::size_t size)
{
    const auto clip = Virodad::clipFromJson (VirodadFuzz::jsonFromBytes (data, size), "dropped");
    if (! clip.has_value())
        return 0;
    VirodadFuzz::check (std::isfinite (clip->lengthBeats) && clip->lengthBeats >= 0.25, "length at least 0.25");
    VirodadFuzz::check (std::isfinite (clip->contentStartOffset) && clip->contentStartOffset >= 0.0, "offset from 0");
    VirodadFuzz::check (std::isfinite (clip->loopLengthBeats) && clip->loopLengthBeats >= 0.0, "loop from 0");
    VirodadFuzz::check (clip->name.isNotEmpty(), "a clip has a name");

    const auto again = Virodad::clipFromJson (Virodad::clipToJson (*clip), "again");
    VirodadFuzz::check (again.has_value() && again->lengthBeats == clip->lengthBeats
                            && again->type == clip->type && again->name == clip->name,
                        "a written clip reads back the same");

    Virodad::DrumRowNotes map;
    map.fill (-1);
    map[0] = 36;
    const auto beats = Virodad::convertNotesClipToBeats (*clip, map);
    VirodadFuzz::check (beats.beatsNumSteps >= 4 && beats.beatsNumSteps <= 64, "4..64 steps");
    VirodadFuzz::check (juce::StringArray::fromTokens (beats.beatsGridData, "|", "").size() == 24, "24 rows");
    return 0;
}
