/*
 * Remembers the highest sequence in the store's history before a take and later cuts the undo side
 * back to it; one mark serves one cut.
 */
#include "shell/ops/TakeHistoryMark.h"

#include <algorithm>

namespace Virodad
{
void TakeHistoryMark::markStart (const VirodadStore::StateStore& store)
{
    lastSequenceBefore = -1;
    for (const auto& item : store.getUndoHistory())
        lastSequenceBefore = std::max (lastSequenceBefore, item.sequence);
    for (const auto& item : store.getRedoHistory())
        lastSequenceBefore = std::max (lastSequenceBefore, item.sequence);
    marked = true;
}

std::size_t TakeHistoryMark::cutBack (VirodadStore::StateStore& store)
{
    if (!marked)
        return 0;
    marked = false;
    // The undo side is kept in sequence order, oldest first.
    const auto undos = store.getUndoHistory();
    // With undo entries 1 to 5 and redo entries 6 and 7 the mark is 7; the take adds 8 and 9, so
    // five stay and two go.
    const auto keep = (std::size_t)std::count_if (undos.begin(), undos.end(),
                                                  [this] (const auto& item) { return item.sequence <= lastSequenceBefore; });
    if (keep >= undos.size())
        return 0;
    store.truncateUndoHistory (keep);
    return undos.size() - keep;
}
} // namespace Virodad
