#pragma once

// Where a take's steps begin in the store's undo history. The mark is the
// sequence the store gives the take's "Start recording" entry, not a count
// of entries, so a trim of the oldest steps meanwhile cannot move it; a
// discarded take cuts every entry from the mark on and nothing before it.
// Message thread.

#include "store/StateStore.h"

namespace Virodad
{
class TakeHistoryMark
{
public:
    // Before the take's transaction opens: every later entry carries a higher sequence.
    void markStart (const VirodadStore::StateStore& store);
    bool isMarked() const noexcept { return marked; }
    void clear() noexcept { marked = false; }

    // Removes the take's entries (those from the mark on); returns how many went.
    std::size_t cutBack (VirodadStore::StateStore& store);

private:
    juce::int64 lastSequenceBefore = -1; // newest sequence the history held at the start
    bool marked = false;
};
} // namespace Virodad
