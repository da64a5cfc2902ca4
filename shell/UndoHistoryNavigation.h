#pragma once

#include "store/StateStore.h"

#include <functional>

namespace Virodad
{
// One row of the undo history list: a store entry, a plug-in parameter
// gesture (ordered by time with the store's entries) or the project's
// initial state.
struct UndoHistoryEntry
{
    juce::String label;
    juce::int64 timeMs = 0;
    bool isRedo = false;
    bool isCurrent = false;
    bool isPluginGesture = false;
    bool isInitialState = false;
    int sequence = 0;
};

// What the walk needs of the shell: the store's history, the plug-in
// gesture history and the shell's undo and redo steps (which pick between
// the two by time).
struct HistoryWalkHost
{
    VirodadStore::StateStore& store;
    std::function<bool()> gestureCanUndo, gestureCanRedo;
    std::function<juce::int64()> gestureUndoSerial, gestureRedoSerial;
    std::function<bool()> undoStep, redoStep;
    std::function<void()> restoreBaseline;
};

// Brings the project to the state the event stands for, one undo or redo
// step at a time and at most `maxHistoryWalkSteps` steps; stops where a step
// fails. Returns the number of steps made.
constexpr int maxHistoryWalkSteps = 1000;
int walkHistoryToEvent (const UndoHistoryEntry& event, const HistoryWalkHost& host);
} // namespace Virodad
