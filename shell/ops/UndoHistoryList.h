#pragma once

// The user's one history over two: the store's steps and the hosted plug-ins'
// parameter gestures. Which side an undo or redo takes, and the rows of the
// history list, oldest first after the initial state. Message thread.

#include "plugins/PluginGestureUndo.h"
#include "shell/UndoHistoryNavigation.h"
#include "store/StateStore.h"

#include <vector>

namespace Virodad
{
enum class HistorySide
{
    none,
    store,
    gestures
};

// Undo takes the newer step, redo the older one; ties go to the store.
HistorySide chooseUndoSide (bool storeCanUndo, juce::int64 storeTimeMs, bool gesturesCanUndo,
                            juce::int64 gestureTimeMs);
HistorySide chooseRedoSide (bool storeCanRedo, juce::int64 storeTimeMs, bool gesturesCanRedo,
                            juce::int64 gestureTimeMs);

inline const char* const initialStateLabel = "Initial state";
inline const char* const trimmedInitialStateLabel = "Initial state (older steps trimmed - redo from here skips them)";

// Rows ordered by time, equal times by sequence, the initial state first;
// the current row is the newest done step, else the initial state.
std::vector<UndoHistoryEntry>
buildUndoHistoryList (const std::vector<VirodadStore::StateStore::HistoryItem>& undoEntries,
                      const std::vector<VirodadStore::StateStore::HistoryItem>& redoEntries,
                      const std::vector<PluginGestureUndo::HistoryEvent>& gestureRows, bool historyUntrimmed);
} // namespace Virodad
