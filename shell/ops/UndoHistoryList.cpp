/*
 * Decides which of two histories the next undo or redo goes to, and merges both into one list of
 * rows. Each decision compares step times, so both sides must stamp their steps on the same clock.
 * The list is gathered, given an initial row if it lacks one, sorted, and only then marked with
 * its current row, because that mark depends on the final order.
 */
#include "shell/ops/UndoHistoryList.h"

#include <algorithm>

namespace Virodad
{
HistorySide chooseUndoSide (bool storeCanUndo, juce::int64 storeTimeMs, bool gesturesCanUndo, juce::int64 gestureTimeMs)
{
    // With the store's step at 500 and the gesture at 700, undo takes the gesture.
    if (storeCanUndo && (!gesturesCanUndo || storeTimeMs >= gestureTimeMs))
        return HistorySide::store;
    return gesturesCanUndo ? HistorySide::gestures : HistorySide::none;
}

HistorySide chooseRedoSide (bool storeCanRedo, juce::int64 storeTimeMs, bool gesturesCanRedo, juce::int64 gestureTimeMs)
{
    // The mirror of undo: with the store's step at 500 and the gesture at 700, redo takes the
    // store's, so steps return in the order they were made.
    if (storeCanRedo && (!gesturesCanRedo || gestureTimeMs >= storeTimeMs))
        return HistorySide::store;
    return gesturesCanRedo ? HistorySide::gestures : HistorySide::none;
}

std::vector<UndoHistoryEntry>
buildUndoHistoryList (const std::vector<VirodadStore::StateStore::HistoryItem>& undoEntries,
                      const std::vector<VirodadStore::StateStore::HistoryItem>& redoEntries,
                      const std::vector<PluginGestureUndo::HistoryEvent>& gestureRows, bool historyUntrimmed)
{
    std::vector<UndoHistoryEntry> rows;
    rows.reserve (undoEntries.size() + redoEntries.size() + gestureRows.size() + 1);
    auto addStore = [&rows] (const VirodadStore::StateStore::HistoryItem& item, bool redo)
    {
        UndoHistoryEntry row;
        row.label = item.label;
        row.timeMs = item.timeMs;
        row.isRedo = redo;
        row.sequence = (int)item.sequence;
        rows.push_back (row);
    };
    for (const auto& item : undoEntries)
        addStore (item, false);
    for (const auto& item : redoEntries)
        addStore (item, true);

    bool haveInitial = false;
    for (const auto& g : gestureRows)
    {
        UndoHistoryEntry row;
        row.label = g.label;
        row.timeMs = g.time;
        row.isRedo = g.isRedo;
        row.isPluginGesture = !g.isInitial;
        row.isInitialState = g.isInitial;
        row.sequence = g.position;
        haveInitial = haveInitial || g.isInitial;
        rows.push_back (row);
    }
    // The gesture rows may bring their own initial state; adding another would show two.
    if (!haveInitial)
    {
        UndoHistoryEntry initial;
        initial.label = initialStateLabel;
        initial.isInitialState = true;
        rows.push_back (initial);
    }
    for (auto& row : rows)
        if (row.isInitialState && !historyUntrimmed)
            row.label = trimmedInitialStateLabel;

    // Rows equal in time and sequence keep the order they were added in: store undo, store redo,
    // then gestures.
    std::stable_sort (rows.begin(), rows.end(),
                      [] (const UndoHistoryEntry& a, const UndoHistoryEntry& b)
                      {
                          if (a.isInitialState != b.isInitialState)
                              return a.isInitialState;
                          if (a.timeMs != b.timeMs)
                              return a.timeMs < b.timeMs;
                          return a.sequence < b.sequence;
                      });

    // The last match wins: with done steps at 10 and 20 and a redo step at 30, the row at 20 is
    // current. The pointer goes into the vector, so no row may be added after this.
    UndoHistoryEntry* current = nullptr;
    for (auto& row : rows)
        if (!row.isRedo && !row.isInitialState)
            current = &row;
    // With no done step, the front row is the initial state, which the sort has put there.
    if (current == nullptr && !rows.empty())
        current = &rows.front();
    if (current != nullptr)
        current->isCurrent = true;
    return rows;
}
} // namespace Virodad
