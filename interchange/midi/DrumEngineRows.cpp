/*
 * Asks a kit engine for its row notes and gives nothing for any other kind of engine.
 */
#include "interchange/midi/DrumEngineRows.h"

#include "engine/beats/KitBeatsEngine.h"

#include <algorithm>

namespace Virodad
{
std::optional<DrumRowNotes> drumEngineRowNotes (const BeatsEngine* engine)
{
    const auto* kit = dynamic_cast<const KitBeatsEngine*> (engine);
    if (kit == nullptr || kit->getNumRows() <= 0)
        return std::nullopt;
    DrumRowNotes notes;
    notes.fill (-1);
    // Rows past the engine's own count keep -1, meaning no note.
    for (int row = 0; row < std::min (drumRowCount, kit->getNumRows()); ++row)
        notes[(size_t) row] = juce::jlimit (-1, 127, kit->getRowInfo (row).midiNote);
    return notes;
}
} // namespace Virodad
