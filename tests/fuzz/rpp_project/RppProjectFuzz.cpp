// Reaper project texts: the bytes read as a ".rpp" file's text and parsed
// into chunks. A parsed tree numbers the lines and children of every chunk
// 0, 1, 2 ... in file order, and a failure names its line.

#include "fuzz/FuzzInput.h"

#include "interchange/rpp/ReaperItems.h"
#include "interchange/rpp/ReaperProjectMapping.h"
#include "interchange/rpp/ReaperTempoMap.h"

#include <cmath>

namespace
{
void checkOrders (const Virodad::ReaperChunk& chunk, int depth)
{
    VirodadFuzz::check (depth <= Virodad::maxReaperChunkDepth, "nesting stays within the limit");
    std::vector<bool> seen (chunk.attributes.size() + chunk.children.size(), false);
    for (const auto& a : chunk.attributes)
        seen.at ((size_t) a.order) = true;
    for (const auto& c : chunk.children)
    {
        seen.at ((size_t) c.order) = true;
        checkOrders (c, depth + 1);
    }
    for (const bool s : seen)
        VirodadFuzz::check (s, "order numbers cover the chunk's lines and children");
}

// Every item and MIDI source is read as the import reads it.
void readItems (const Virodad::ReaperChunk& chunk, Virodad::ReaperImportCounters& counters)
{
    for (const auto& child : chunk.children)
    {
        if (child.tag == "ITEM")
        {
            juce::StringArray warnings;
            const auto item = Virodad::mapReaperItem (child, counters, warnings);
            if (item.valid && item.isMidi)
            {
                const auto notes = Virodad::parseReaperMidiEvents (*item.source, 16.0, counters);
                for (const auto& n : *notes.getArray())
                    VirodadFuzz::check ((double) n["duration"] >= 0.03125 && (int) n["velocity"] >= 1 && (int) n["velocity"] <= 127
                                            && (int) n["note"] >= 0 && (int) n["note"] <= 127,
                                        "notes are sane");
            }
        }
        readItems (child, counters);
    }
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput (const std::uint8_t* data, std::size_t size)
{
    const auto result = Virodad::parseReaperChunks (VirodadFuzz::textFromBytes (data, size));
    if (result.ok)
    {
        checkOrders (result.root, 1);
        Virodad::ReaperImportCounters counters;
        readItems (result.root, counters);
        const auto tempo = Virodad::readReaperTempo (result.root);
        VirodadFuzz::check (std::isfinite (tempo.map.secondsToBeats (60.0)), "beats are finite");

        // The whole mapping: a document the JSON writer can write, with values in range.
        const auto mapped = Virodad::mapReaperProject (VirodadFuzz::textFromBytes (data, size), "Fuzz");
        VirodadFuzz::check (mapped.ok == (result.root.tag == "REAPER_PROJECT"), "only the root tag refuses a parsed text");
        if (mapped.ok)
        {
            for (const auto& t : *mapped.project["tracks"].getArray())
                VirodadFuzz::check ((double) t["volume"] >= 0.0 && (double) t["volume"] <= 2.0, "volume within 0..2");
            for (const auto& c : *mapped.project["contents"].getArray())
                VirodadFuzz::check (std::isfinite ((double) c["startBeat"]) && (double) c["lengthBeats"] > 0.0,
                                    "clips have a finite place and a length");
            juce::JSON::toString (mapped.project, false, 15);
        }
    }
    else
        VirodadFuzz::check (result.error.startsWith ("Line "), "a failure names its line");
    return 0;
}
