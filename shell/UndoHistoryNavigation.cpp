/*
 * Takes one of three routes to a history row: the baseline callback, a walk by time for a gesture,
 * or a walk by sequence number for a store entry. Both walks read the histories afresh before each
 * step, because a step changes them.
 */
#include "shell/UndoHistoryNavigation.h"

#include <algorithm>

namespace Virodad
{
namespace
{
// An unset function counts as false, or 0 in the overload below, so a missing step function ends
// the walk.
bool call (const std::function<bool()>& f)
{
    return f && f();
}
juce::int64 call (const std::function<juce::int64()>& f)
{
    return f ? f() : 0;
}

int walkByTime (juce::int64 eventTime, const HistoryWalkHost& host)
{
    int steps = 0;
    while (steps < maxHistoryWalkSteps)
    {
        const auto undos = host.store.getUndoHistory();
        const auto redos = host.store.getRedoHistory();
        const bool gestureUndo = call (host.gestureCanUndo), gestureRedo = call (host.gestureCanRedo);

        const bool canUndo = !undos.empty() || gestureUndo;
        juce::int64 undoTime = 0;
        if (!undos.empty())
            undoTime = undos.back().timeMs;
        // The newest undo is the later of the two histories' last entries, so serials must share a
        // scale with timeMs.
        if (gestureUndo)
            undoTime = std::max (undoTime, call (host.gestureUndoSerial));

        // The next redo is the earlier of the two histories' next entries.
        const bool canRedo = !redos.empty() || gestureRedo;
        juce::int64 redoTime = !redos.empty() ? redos.back().timeMs : 0;
        if (gestureRedo)
        {
            // With no store redo, redoTime is still 0 and a positive serial would never be below
            // it, hence the empty test.
            const auto serial = call (host.gestureRedoSerial);
            if (redos.empty() || serial < redoTime)
                redoTime = serial;
        }

        bool stepped = false;
        // The event itself stays applied: with undo times 10, 20 and 30 and event time 20, only 30
        // is undone, as 20 < 20 fails.
        if (canUndo && eventTime < undoTime)
            stepped = call (host.undoStep);
        else if (canRedo && eventTime >= redoTime)
            stepped = call (host.redoStep);
        if (!stepped)
            break;
        ++steps;
    }
    return steps;
}

bool holdsSequence (const std::vector<VirodadStore::StateStore::HistoryItem>& items, juce::int64 sequence)
{
    return std::any_of (items.begin(), items.end(),
                        [sequence] (const auto& item) { return item.sequence == sequence; });
}

int walkBySequence (juce::int64 sequence, const HistoryWalkHost& host)
{
    int steps = 0;
    while (steps < maxHistoryWalkSteps)
    {
        const auto undos = host.store.getUndoHistory();
        // The target is reached when it is the newest undo entry: from 1, 2, 3, going to 1 undoes
        // 3 and 2. A sequence in neither history makes no step.
        if (!undos.empty() && undos.back().sequence == sequence)
            break;
        bool stepped = false;
        if (holdsSequence (host.store.getRedoHistory(), sequence))
            stepped = host.store.canRedo() && call (host.redoStep);
        else if (holdsSequence (undos, sequence))
            stepped = host.store.canUndo() && call (host.undoStep);
        if (!stepped)
            break;
        ++steps;
    }
    return steps;
}
} // namespace

int walkHistoryToEvent (const UndoHistoryEntry& event, const HistoryWalkHost& host)
{
    if (event.isInitialState)
    {
        if (host.restoreBaseline)
            host.restoreBaseline();
        // Restoring the baseline doesn't count as a step.
        return 0;
    }
    if (event.isPluginGesture)
        return walkByTime (event.timeMs, host);
    return walkBySequence (event.sequence, host);
}
} // namespace Virodad
