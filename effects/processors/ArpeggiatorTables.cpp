/*
 * Holds the arpeggiator's step lengths and groove patterns. The grooves are written as compact
 * text rows and parsed once, during static initialisation, into fixed-size templates, so a later
 * lookup is only a range check and an index. The order of both tables matters to saved settings,
 * which store positions in them rather than names.
 */
#include "effects/processors/ArpeggiatorTables.h"

#include <cstdlib>
#include <cstring>

// Lengths are in quarter-note beats, so "1/4" is 1.0 and a triplet eighth is 1/3, three to a beat.
// The triplets come after the straight values, so a larger index does not mean a shorter step:
// index 6 (1/3) is longer than index 5 (0.125).
const std::array<ArpSyncDivision, 8> arpSyncDivisions{{{4.0, "1/1"},
                                                       {2.0, "1/2"},
                                                       {1.0, "1/4"},
                                                       {0.5, "1/8"},
                                                       {0.25, "1/16"},
                                                       {0.125, "1/32"},
                                                       {1.0 / 3.0, "1/8T"},
                                                       {1.0 / 6.0, "1/16T"}}};

namespace
{
// The written form of one groove. The gate here becomes the template's gateScale for the whole
// pattern and is separate from the gate factors inside the steps text.
struct Row
{
    const char* name;
    bool chord;
    float gate;
    int division;
    const char* steps; // "velocity/gate" per step, "." a rest
};

// clang-format off
const Row rows[arpGrooveCount] = {
    {"Trance Gate", true, 0.8f, 4, "1/1 0.8/1 . 0.9/1 0.7/1 . 1/1 0.8/1 . 0.9/1 0.7/1 . 1/1 0.9/1 0.8/1 1.1/1"},
    {"Trance Pluck", true, 0.3f, 4, "1.1/1 . . . 0.9/1 . . . 1/1 . . . 1.1/1 . 0.8/0.7 ."},
    {"House Stab", true, 0.4f, 3, ". 1/1 . 0.9/1 . . 1.1/1 ."},
    {"Synthwave Pulse", false, 0.9f, 3, "1/1 0.7/1 0.9/1 0.6/1 1/1 0.7/1 0.9/1 0.8/1"},
    {"Acid Roll", false, 0.6f, 4, "1.2/1.6 . 0.7/0.8 0.9/0.8 . 1/0.9 . 1.2/1.6 0.8/0.8 . 1/0.9 . 1.2/1.6 0.7/0.8 . 0.9/0.8"},
    {"Psy Roller", false, 0.5f, 4, "1.1/1 0.7/1 0.8/1 0.7/1 1/1 0.7/1 0.85/1 0.7/1 1/1 0.7/1 0.85/1 0.7/1 1.1/1 0.7/1 0.9/1 0.8/1"},
    {"Berlin Techno", false, 0.6f, 4, "1/1 . . 0.7/1 . . 0.9/1 . 1/1 . . 0.7/1 . . 0.9/1 ."},
    {"Power Gallop", false, 0.8f, 4, "1.1/1.5 . 0.8/0.8 0.8/0.8 1/1.5 . 0.75/0.8 0.8/0.8 1/1.5 . 0.8/0.8 0.8/0.8 1.1/1.5 . 0.85/0.8 0.9/0.9"},
    {"Tresillo", true, 0.6f, 4, "1.1/1 . . 0.9/1 . . 1/1.2 . 1.05/1 . . 0.85/1 . . 0.95/1.2 ."},
    {"Eurodance Bounce", false, 0.55f, 3, ". 1/1 . 0.9/1 . 1/1 . 1.1/1.2"},
    {"DnB Chop", false, 0.6f, 4, "1.1/1 . . 0.9/1 . 1/1 . . . 1.1/1 . 0.8/1 . . 1/1 ."},
    {"Garage Shuffle", false, 0.5f, 6, "1/1.2 . 0.8/0.8 1/1.2 . 0.7/0.8"},
    {"Big Room Pump", true, 0.7f, 4, "0.5/1 0.7/1 0.85/1 1/1 0.5/1 0.7/1 0.85/1 1/1 0.5/1 0.7/1 0.85/1 1/1 0.5/1 0.7/1 0.9/1 1.15/1"},
    {"Future Bass Chop", true, 0.25f, 4, "1/1 . 0.7/1 . 1/1 . . 0.8/1 1/1 . 0.9/1 . . 1.1/1 . 0.8/1"},
    {"Dubstep Wobble", true, 0.55f, 3, "1.1/1.4 . 0.6/0.7 0.85/0.9 1/1.2 0.7/0.7 . 1.15/0.9"},
    {"Hardstyle Hoover", true, 0.7f, 3, "1.1/1 0.6/0.6 . 1/1 . 0.8/0.7 1/1 0.85/0.8"},
    {"Tech House Groove", false, 0.5f, 4, "1/1 . . 0.8/1 . 0.9/1 . 0.7/1 1/1 . 0.8/1 . . 0.9/1 . 1.1/1"},
    {"Trap Hat Roll", false, 0.4f, 4, "1.1/1 . 0.6/0.8 0.65/0.7 . 0.8/0.9 0.55/0.6 0.6/0.6 1/1 0.65/0.7 0.7/0.7 0.65/0.6 0.85/0.8 0.7/0.6 0.7/0.5 0.6/0.4"},
    {"Phonk Swing", false, 0.6f, 6, "1/1.2 . 0.7/0.8 0.95/1.1 . 0.6/0.8 1/1.2 . 0.8/0.8 0.7/0.9 . 0.9/0.8"},
    {"DnB Roller", false, 0.5f, 4, "1/1 . 0.7/1 1/1 . . 0.9/1 . 1/1 . 0.7/1 1/1 . 0.85/1 . 0.9/1"},
    {"Dembow", true, 0.5f, 4, "1.1/1 . . 0.85/0.7 0.9/0.9 . 0.7/0.7 . 1/1 . . 0.85/0.7 0.9/0.9 . 0.75/0.7 0.6/0.6"},
    {"Footwork Stutter", false, 0.5f, 7, "1.1/1 0.7/0.8 . 0.9/1 . 0.8/0.8 1/1 . 0.7/0.8 0.9/1 0.8/0.8 ."},
    {"Lo-Fi Hop", false, 0.7f, 6, "1/1.2 . 0.6/0.7 0.85/1 . 0.65/0.7 1/1.2 . 0.7/0.7 0.8/1 0.55/0.6 ."},
    {"Breakbeat Chop", false, 0.55f, 4, "1.1/1 . . 0.7/0.8 1/1 . 0.85/1 . . 0.9/1 . 0.7/0.8 1/1 . 0.85/0.9 0.95/0.8"},
    {"Hyperpop Glitch", false, 0.4f, 5, "1.2/1 0.4/0.5 1/0.9 0.5/0.5 . 1.1/1 0.4/0.4 0.9/0.8 0.5/0.5 . 1/0.9 0.4/0.4 1.2/1 . 0.6/0.7 0.4/0.4"},
    {"Reggae Skank", true, 0.4f, 3, ". 1/1 . 0.9/1 . 1/1 . 1.1/1"},
    {"Industrial Pulse", true, 0.55f, 4, "1.15/1 0.7/0.9 0.9/1 0.7/0.9 1.05/1 0.7/0.9 0.9/1 0.7/0.9 1.05/1 0.7/0.9 0.9/1 0.7/0.9 1.15/1 0.75/0.9 1/1 0.85/0.9"},
    {"Ambient Bell", true, 1.5f, 2, "1/1.5 . 0.75/1.5 . . 0.9/1.5 . 0.65/1.2"},
    {"Clave 3:2", true, 0.5f, 4, "1.1/1 . . 0.9/1 . . 0.9/1 . . . 0.95/1 . 0.9/1 . . ."},
    {"Amapiano Roll", false, 0.45f, 4, "1/1 . . 0.8/1 . 0.95/1 . 0.7/0.8 . . 1.05/1.2 . . 0.85/1 . 0.7/0.8"},
    {"Dub Echo", true, 0.4f, 3, ". 1.1/1 . 0.75/0.9 . 0.55/0.8 . 0.4/0.7 . 1/1 . 0.7/0.9 . 0.5/0.8 . 0.4/0.7"},
    {"Funk Strut", true, 0.35f, 4, "1.15/1.2 . 0.5/0.6 0.55/0.6 . 0.6/0.6 0.95/1 . . 0.6/0.6 1.05/1 . 0.55/0.6 . 0.9/0.8 0.5/0.6"},
    {"Waltz Pulse", true, 0.7f, 2, "1.1/1.1 0.7/1 0.75/1"},
    {"Samba Telecoteco", false, 0.5f, 4, "1/1 . . 0.85/1 0.9/1 . 0.7/0.8 . . 0.8/1 . 0.75/0.8 1.05/1 . 0.7/0.8 ."},
    {"Drill Slide", false, 0.5f, 6, "1.05/1.2 . . 0.9/1 . 0.7/0.8 . . 0.95/1 . . 0.75/0.8"},
    {"Poly 3:4", false, 0.6f, 4, "1.1/1 . . 0.8/1 . . 0.9/1 . . 0.8/1 . ."},
};
// clang-format on

ArpGrooveTemplate parse (const Row& row)
{
    // Example: "1.1/1 . 0.8/0.7" gives a stepCount of 3: a step with factors 1.1 and 1, a rest,
    // and a step with 0.8 and 0.7. Entries from stepCount on keep their defaults, so readers must
    // stop at stepCount.
    ArpGrooveTemplate t;
    // Only the pointer is kept; the names are string literals, which live as long as the program.
    t.name = row.name;
    t.chord = row.chord;
    t.gateScale = row.gate;
    t.suggestedDivision = row.division;
    const char* p = row.steps;
    // The limit is the size of t.steps. Patterns may be shorter: "Waltz Pulse" has three steps.
    while (*p != 0 && t.stepCount < 16)
    {
        while (*p == ' ')
            ++p;
        // Without this second test, spaces at the end of a row would add an extra step.
        if (*p == 0)
            break;
        auto& step = t.steps[(size_t)t.stepCount++];
        if (*p == '.')
        {
            // A rest holds no factors.
            step.on = false;
            step.velocityScale = step.gateScale = 0.0f;
            ++p;
            continue;
        }
        char* end = nullptr;
        step.on = true;
        step.velocityScale = std::strtof (p, &end);
        // strtof leaves end on the first character it cannot use, here the slash. Nothing checks
        // for it, so a step that is not a rest must be written with both numbers.
        p = end + 1; // past the '/'
        step.gateScale = std::strtof (p, &end);
        // Unlike above, nothing is skipped: end may be on the terminating zero, and stepping over
        // it would read beyond the string.
        p = end;
    }
    return t;
}

std::array<ArpGrooveTemplate, arpGrooveCount> parseAll()
{
    std::array<ArpGrooveTemplate, arpGrooveCount> all;
    // rows and arpGrooveCount must change together: a row left out would be zero-filled, and parse
    // would dereference its null steps pointer.
    for (int i = 0; i < arpGrooveCount; ++i)
        all[(size_t)i] = parse (rows[i]);
    return all;
}
} // namespace

const std::array<ArpGrooveTemplate, arpGrooveCount> arpGrooveTemplates = parseAll(); // built before anything can play

const ArpGrooveTemplate* arpGrooveTemplate (int groove) noexcept
{
    // The check comes before the subtraction because groove 0 would turn into index -1, a huge
    // value once cast to size_t. Groove 1 gives entry 0 and groove 36 entry 35.
    if (groove < 1 || groove > arpGrooveCount)
        return nullptr;
    return &arpGrooveTemplates[(size_t)(groove - 1)];
}
