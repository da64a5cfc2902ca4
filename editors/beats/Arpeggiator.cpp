#include "editors/beats/Arpeggiator.h"

#include <algorithm>
#include <cmath>

namespace Virodad
{
PianoRollNoteList arpeggiateNotes (const PianoRollNoteList& notes, const std::set<int>& selected,
                                   const ArpParams& params)
{
    if (notes.empty())
        return notes;
    std::vector<int> sources;
    for (auto i : selected)
        if (i >= 0 && i < (int)notes.size())
            sources.push_back (i);
    const bool allNotes = sources.empty();
    if (allNotes)
        for (int i = 0; i < (int)notes.size(); ++i)
            sources.push_back (i);

    PianoRollNoteList result;
    for (int i = 0; i < (int)notes.size(); ++i)
        if (!allNotes && std::find (sources.begin(), sources.end(), i) == sources.end())
            result.push_back (notes[(size_t)i]);

    double from = notes[(size_t)sources.front()].start, to = notes[(size_t)sources.front()].end;
    std::vector<const PianoRollNote*> played;
    for (auto i : sources)
    {
        const auto& n = notes[(size_t)i];
        from = std::min (from, n.start);
        to = std::max (to, n.end);
        played.push_back (&n);
    }
    std::stable_sort (played.begin(), played.end(), [] (auto* a, auto* b) { return a->start < b->start; });

    // The pitch pool, across the octaves, in the pattern's order.
    std::vector<PianoRollNote> pool;
    const int octaves = juce::jlimit (1, 4, params.octaves);
    for (int o = 0; o < octaves; ++o)
        for (auto* n : played)
        {
            auto copy = *n;
            copy.noteNumber = juce::jlimit (0, 127, n->noteNumber + 12 * o);
            pool.push_back (copy);
        }
    if (params.pattern != 3)
        std::stable_sort (pool.begin(), pool.end(), [] (auto& a, auto& b) { return a.noteNumber < b.noteNumber; });
    if (params.pattern == 1)
        std::reverse (pool.begin(), pool.end());
    if (params.pattern == 2 && pool.size() > 2)
        for (size_t i = pool.size() - 2; i > 0; --i)
            pool.push_back (pool[i]);

    const auto rate = std::max (params.rateBeats, 1.0 / 64.0);
    const auto gate = juce::jlimit (0.05, 1.0, params.gate);
    const auto steps = std::max (1, (int)std::ceil ((to - from) / rate - 1e-9));
    for (int s = 0; s < steps && s < 65536; ++s)
    {
        auto n = pool[(size_t)s % pool.size()];
        n.start = from + s * rate;
        n.end = std::min (n.start + rate * gate, to);
        if (n.end > n.start)
            result.push_back (n);
    }
    return result;
}
} // namespace Virodad
