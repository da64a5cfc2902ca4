/*
 * Replaces chords with arpeggios. The chosen notes are sorted and split into groups by start time,
 * and each group is then filled with steps from its earliest start to its latest end. A valid
 * preset index lets a factory pattern decide rests, velocities and lengths; otherwise the pattern
 * and velocity mode in the parameters shape the steps. One counter runs through all groups, so the
 * pitch order can carry on from one single-pitch group to the next.
 */
#include "editors/beats/Arpeggiator.h"

#include "effects/processors/ArpeggiatorTables.h"

#include <algorithm>
#include <cmath>

namespace Virodad
{
namespace
{
// The list order of the factory patterns; the arpeggiator effect keeps the
// same patterns (and their values) in an order of its own.
const char* const factoryOrder[] = {
    "Trance Gate",      "Trance Pluck",      "House Stab",      "Synthwave Pulse",  "DnB Chop",
    "Garage Shuffle",   "Big Room Pump",     "Future Bass Chop", "Dubstep Wobble",  "Acid Roll",
    "Psy Roller",       "Hardstyle Hoover",  "Tech House Groove", "Trap Hat Roll",  "Phonk Swing",
    "DnB Roller",       "Dembow",            "Footwork Stutter", "Lo-Fi Hop",       "Breakbeat Chop",
    "Hyperpop Glitch",  "Reggae Skank",      "Industrial Pulse", "Berlin Techno",   "Ambient Bell",
    "Clave 3:2",        "Tresillo",          "Eurodance Bounce", "Power Gallop",    "Amapiano Roll",
    "Dub Echo",         "Funk Strut",        "Waltz Pulse",      "Samba Telecoteco", "Drill Slide",
    "Poly 3:4",
};
// The array takes its size from the names, so adding or dropping one without changing the groove
// count stops the build.
static_assert (std::size (factoryOrder) == arpGrooveCount);

const std::vector<ArpPreset>& factoryPresets()
{
    // Built once, on first use, and kept for the run (thread-safe static).
    static const std::vector<ArpPreset> presets = getFactoryArpPresets();
    return presets;
}

struct Group
{
    // Pointers into the caller's note list, which must stay unchanged while groups exist. A group
    // needs at least one note, since its first one is read and the averages divide by the count.
    std::vector<const PianoRollNote*> notes;
};

void arpeggiateGroup (const Group& group, const ArpParams& params, double step, const ArpPreset* preset,
                      PianoRollNoteList& result, int& counter)
{
    double a = group.notes.front()->start, b = group.notes.front()->end;
    std::vector<int> pitches;
    int velocitySum = 0;
    float panSum = 0.0f;
    for (const auto* n : group.notes)
    {
        a = std::min (a, n->start);
        b = std::max (b, n->end);
        pitches.push_back (n->pitch);
        velocitySum += n->velocity;
        panSum += (float)n->pan;
    }
    // A doubled pitch is played once per pass, though both notes still weigh in the velocity and
    // pan averages.
    std::sort (pitches.begin(), pitches.end());
    pitches.erase (std::unique (pitches.begin(), pitches.end()), pitches.end());

    std::vector<int> expanded;
    const int octaves = std::max (params.octaves, 1);
    // Presets run each pitch through its octaves first: 60 and 64 over two octaves give 60, 72,
    // 64, 76. The other branch finishes an octave before the next: 60, 64, 72, 76. Pitches above
    // 127 are left out, not folded down.
    if (preset != nullptr)
    {
        for (const int p : pitches)
            for (int k = 0; k < octaves; ++k)
                if (p + 12 * k <= 127)
                    expanded.push_back (p + 12 * k);
    }
    else
    {
        for (int k = 0; k < params.octaves; ++k)
            for (const int p : pitches)
                if (p + 12 * k <= 127)
                    expanded.push_back (p + 12 * k);
    }
    if (expanded.empty())
        return;
    // Presets keep the expanded order. A pattern number outside 0 to 4 gives an empty order, and
    // the group then adds no notes.
    const auto order = orderArpPitches (expanded, preset != nullptr ? 0 : params.pattern);
    if (order.empty())
        return;

    const int count = (int)group.notes.size();
    const int v = velocitySum / count;
    const float pan = panSum / (float)count;
    // A chord restarts the order at its first pitch; a group with a single pitch continues where
    // the last one stopped.
    if (pitches.size() >= 2)
        counter = 0;

    // Far more steps than a clip can hold means a rate the grid cannot show.
    constexpr int maxSteps = 1 << 16;
    // The margin of a hundredth of a step keeps rounding from adding a step at the very end: a
    // span from 0 to 1 with step 0.25 starts notes at 0, 0.25, 0.5 and 0.75.
    double t = a;
    for (int i = 0; t < b - 0.01 * step && i < maxSteps; ++i, t += step)
    {
        float velocityFactor = 1.0f, lengthFactor = 1.0f;
        if (preset != nullptr)
        {
            // Indexed by the group's own step number, so the pattern starts afresh with each group
            // and wraps when the span is longer.
            const auto& s = preset->steps[(size_t)i % preset->steps.size()];
            // A rest takes up its time but leaves the counter alone, so no pitch is skipped.
            if (!s.on)
                continue;
            velocityFactor = s.velocity;
            lengthFactor = s.length;
        }
        // Position within the span, from 0 towards 1, for the ramps. With an average of 80, mode 2
        // climbs from 40 towards 120 and mode 3 falls from 120 towards 40. Mode 1 accents the
        // first step of each pass through the order: an average of 90 gives 120 there and 70
        // elsewhere.
        const double u = b > a ? (t - a) / (b - a) : 0.0;
        int velocity = v;
        if (preset != nullptr)
            velocity = juce::jlimit (1, 127, (int)((float)v * velocityFactor));
        else if (params.velocityMode == 1)
            velocity = i % (int)order.size() == 0 ? std::min (v + 30, 127) : std::max (v - 20, 1);
        else if (params.velocityMode == 2)
            velocity = juce::jlimit (1, 127, (int)(v * u + v * 0.5));
        else if (params.velocityMode == 3)
            velocity = juce::jlimit (1, 127, (int)(v * (1.0 - u) + v * 0.5));
        // Cut at the group's end, but kept at least 0.001 long even when the gate is zero.
        const double end = std::max (std::min (b, t + params.gate * step * lengthFactor), t + 0.001);

        auto add = [&] (int pitch)
        {
            PianoRollNote n;
            n.pitch = pitch;
            n.velocity = velocity;
            n.pan = pan;
            n.start = t;
            n.end = end;
            n.muted = false;
            result.push_back (n);
        };
        // Chord presets sound every expanded pitch on each active step and do not advance the
        // counter.
        if (preset != nullptr && preset->chordMode)
            for (const int pitch : expanded)
                add (pitch);
        else
            add (order[(size_t)(counter++ % (int)order.size())]);
    }
}
} // namespace

double arpStepsPerBeat (int rateIndex) noexcept
{
    // Steps per beat, so index 4 makes a step of 0.25 beats; the last two entries divide a beat
    // into triplets. The bound below must match the table's length.
    constexpr double table[] = {0.25, 0.5, 1.0, 2.0, 4.0, 8.0, 3.0, 6.0};
    return rateIndex >= 0 && rateIndex < 8 ? table[rateIndex] : 4.0;
}

std::vector<ArpPreset> getFactoryArpPresets()
{
    std::vector<ArpPreset> presets;
    // The outer loop fixes the order, as presetIndex counts positions in this result. A name
    // without a matching template is skipped, which would move later presets down by one.
    for (const auto* name : factoryOrder)
        for (int g = 1; g <= arpGrooveCount; ++g)
            if (const auto* t = arpGrooveTemplate (g); t != nullptr && juce::String (t->name) == name)
            {
                ArpPreset p;
                p.name = t->name;
                p.chordMode = t->chord;
                p.gate = t->gateScale;
                // The effect numbers its divisions from 0, the Rate list from 1.
                p.rateId = t->suggestedDivision + 1;
                for (int s = 0; s < t->stepCount; ++s)
                {
                    const auto& step = t->steps[(size_t)s];
                    p.steps.push_back (step.on ? ArpStep{true, step.velocityScale, step.gateScale} : ArpStep{});
                }
                presets.push_back (std::move (p));
                break;
            }
    return presets;
}

std::vector<int> orderArpPitches (const std::vector<int>& e, int pattern)
{
    const int n = (int)e.size();
    std::vector<int> order;
    switch (pattern)
    {
        case 0:
            return e;
        case 1:
            return {e.rbegin(), e.rend()};
        case 2:
            order = e;
            // The way back leaves out both ends, so they do not sound twice when the order
            // repeats: 60, 64, 67 becomes 60, 64, 67, 64.
            for (int i = n - 2; i >= 1; --i)
                order.push_back (e[(size_t)i]);
            return order;
        case 3:
            order.assign (e.rbegin(), e.rend());
            // The same in reverse: 60, 64, 67 becomes 67, 64, 60, 64.
            for (int i = 1; i <= n - 2; ++i)
                order.push_back (e[(size_t)i]);
            return order;
        case 4:
        {
            order = e;
            // The fixed seed makes the shuffle repeatable: the same pitches come out in the same
            // order each time.
            juce::Random random (42);
            for (int i = n - 1; i >= 1; --i)
                std::swap (order[(size_t)i], order[(size_t)random.nextInt (i + 1)]);
            return order;
        }
        default:
            return {};
    }
}

PianoRollNoteList arpeggiateNotes (const PianoRollNoteList& notes, const std::set<int>& selected,
                                   const ArpParams& params)
{
    if (notes.empty())
        return notes;
    std::vector<const PianoRollNote*> chosen;
    // Indexes outside the list are ignored. If none is left, the notes come back unchanged,
    // whereas an empty selection means all notes.
    for (const int i : selected)
        if (i >= 0 && i < (int)notes.size())
            chosen.push_back (&notes[(size_t)i]);
    if (selected.empty())
        for (const auto& n : notes)
            chosen.push_back (&n);
    if (chosen.empty())
        return notes;

    const double step = 1.0 / arpStepsPerBeat (params.rateIndex);
    const auto& presets = factoryPresets();
    // An index out of range or a preset without steps falls back to the parameters, which also
    // keeps the wrap over the steps from dividing by zero.
    const ArpPreset* preset = params.presetIndex >= 0 && params.presetIndex < (int)presets.size()
                                      && !presets[(size_t)params.presetIndex].steps.empty()
                                  ? &presets[(size_t)params.presetIndex]
                                  : nullptr;

    PianoRollNoteList result;
    // Notes outside the selection go first, in their old order, and the generated ones follow, so
    // the result is not sorted by start.
    if (!selected.empty())
        for (int i = 0; i < (int)notes.size(); ++i)
            if (selected.count (i) == 0)
                result.push_back (notes[(size_t)i]);

    // Grouping compares a note with the latest group alone, so it relies on this order; the stable
    // sort keeps notes with equal starts in list order.
    std::stable_sort (chosen.begin(), chosen.end(), [] (auto* x, auto* y) { return x->start < y->start; });
    std::vector<Group> groups;
    for (const auto* n : chosen)
    {
        // Measured from the group's first note, so a slow strum cannot chain into one group: with
        // step 0.25 the limit is 0.125, and of notes at 0, 0.1 and 0.2 the third opens a new
        // group.
        if (groups.empty() || n->start - groups.back().notes.front()->start > step / 2.0)
            groups.push_back ({});
        groups.back().notes.push_back (n);
    }
    int counter = 0;
    for (const auto& g : groups)
        arpeggiateGroup (g, params, step, preset, result, counter);
    return result;
}
} // namespace Virodad
