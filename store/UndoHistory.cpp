/*
 * Keeps undo and redo as two stacks of whole-state snapshots, with the next entry to use at the
 * back. An undo entry holds the state before its step, a redo entry the state after it, and undo
 * and redo exchange the live state with the back entry. Transactions fold several edits into one
 * entry. The lock is a non-recursive std::mutex, so methods that take it must not be called while
 * it is held; undo, redo, pushUndoEntry and clearHistories use the same data without taking it
 * themselves.
 */
#include "store/UndoHistory.h"

#include "store/StateNormalizer.h"
#include "store/StateStore.h"

namespace VirodadStore
{
juce::String StateStore::entryLabel (const UndoEntry& entry)
{
    return entry.groupLabel.isNotEmpty() ? entry.groupLabel : getActionLabel (entry.action);
}

StateStore::HistoryItem StateStore::itemOf (const UndoEntry& entry)
{
    return {entryLabel (entry), entry.timeMs, entry.sequence};
}

// Has to run before the action changes the state, since the copy stored here is what undo brings
// back. Past entryLimit the oldest entries go, and historyTrimmed remembers that the start was
// lost.
void StateStore::pushUndoEntry (const Action& action)
{
    const auto sequence = nextSequence++;
    undoHistory.push_back ({state, action, now(), sequence, {}});
    while (undoHistory.size() > entryLimit)
    {
        undoHistory.pop_front();
        historyTrimmed = true;
    }
    ++historyRevision;
}

// A negative window turns merging off. An entry exactly mergeWindowMs old still merges.
bool StateStore::canMergeWithLastEntry (const Action& action) const
{
    if (undoHistory.empty() || mergeWindowMs < 0)
        return false;

    const auto& newest = undoHistory.back();
    if (now() - newest.timeMs > mergeWindowMs)
        return false;

    // A grouped step holds an UndoAction, which never matches an edit.
    return newest.action.index() == action.index() && actionsShareMergeTarget (newest.action, action);
}

void StateStore::keepSaveFacts (AppState& restored) const
{
    // The file the project lives in and the time it was last written are facts
    // about the disk, not steps of the history; dirty means "differs from the file".
    restored.filePath = state.filePath;
    restored.lastSavedTime = state.lastSavedTime;
    // With nothing saved yet there is no file to compare with, so the dirty flag of the snapshot
    // stays.
    if (savedState.has_value())
        restored.isDirty = !matchesSavedDocument (restored, *savedState);
}

AppState StateStore::restoredFromSnapshot (const AppState& snapshot) const
{
    auto restored = snapshot;
    restored.transport = state.transport; // playback goes on where it is
    keepSaveFacts (restored);
    return normalizeState (restored);
}

// With S0 changed to S1 by action A, the undo entry is {S0, A}. Undo pushes {S1, A} for redo and
// installs S0; redo does the reverse. Time, sequence and label travel along, so a step keeps its
// identity on either stack.
bool StateStore::undo()
{
    if (undoHistory.empty())
        return false;

    const auto& entry = undoHistory.back();
    // The live state has to be copied before installState replaces it. The entry is a reference
    // into the deque, so it is popped only after its last use.
    redoHistory.push_back ({state, entry.action, entry.timeMs, entry.sequence, entry.groupLabel});
    installState (restoredFromSnapshot (entry.state));
    undoHistory.pop_back();
    ++historyRevision;
    return true;
}

bool StateStore::redo()
{
    if (redoHistory.empty())
        return false;

    const auto& entry = redoHistory.back();
    undoHistory.push_back ({state, entry.action, entry.timeMs, entry.sequence, entry.groupLabel});
    installState (restoredFromSnapshot (entry.state));
    redoHistory.pop_back();
    ++historyRevision;
    return true;
}

void StateStore::clearHistories()
{
    undoHistory.clear();
    redoHistory.clear();
    // Numbering restarts so that sequence 0 marks the first entry of the new history, which
    // isInitialStateReachable relies on.
    nextSequence = 0;
    historyTrimmed = false;
    ++historyRevision;
}

void StateStore::beginTransaction (const juce::String& label)
{
    const std::lock_guard<std::mutex> guard (lock);
    // Only the outermost call sets label and snapshot; nested transactions just raise the depth
    // and end up in the same undo step.
    if (transactionDepth == 0)
    {
        transactionLabel = label;
        transactionSnapshot = state;
        transactionChanged = false;
    }
    ++transactionDepth;
}

void StateStore::endTransaction()
{
    HistoryCallback callback;
    AppState before;
    AppState after;
    {
        const std::lock_guard<std::mutex> guard (lock);
        // The depth drops first in every case, so each call must pair with one beginTransaction.
        // Inner ends, and an outer end without a change, leave no entry.
        if (--transactionDepth != 0 || !transactionChanged)
            return;

        const auto sequence = nextSequence++;
        UndoAction grouped;
        grouped.undo.label = "Undo";
        grouped.undo.timestampMs = now();
        grouped.undo.recordsUndo = false;
        grouped.undo.mergeable = false;

        undoHistory.push_back ({transactionSnapshot, grouped, now(), sequence, transactionLabel});
        while (undoHistory.size() > entryLimit)
        {
            undoHistory.pop_front();
            historyTrimmed = true;
        }
        redoHistory.clear();
        ++historyRevision;

        if (!onUndoEntryPushed)
            return;

        callback = onUndoEntryPushed;
        before = transactionSnapshot;
        after = state;
    }
    // Called on copies after the lock is released, so the callback may use the store's locking
    // methods without deadlock.
    callback (before, after);
}

StateStore::ScopedTransaction::ScopedTransaction (StateStore& s, const juce::String& label) : store (s)
{
    store.beginTransaction (label);
}

StateStore::ScopedTransaction::~ScopedTransaction()
{
    store.endTransaction();
}

bool StateStore::canUndo() const
{
    const std::lock_guard<std::mutex> guard (lock);
    return !undoHistory.empty();
}

bool StateStore::canRedo() const
{
    const std::lock_guard<std::mutex> guard (lock);
    return !redoHistory.empty();
}

std::size_t StateStore::getUndoCount() const
{
    const std::lock_guard<std::mutex> guard (lock);
    return undoHistory.size();
}

std::size_t StateStore::getRedoCount() const
{
    const std::lock_guard<std::mutex> guard (lock);
    return redoHistory.size();
}

juce::StringArray StateStore::getUndoLabels() const
{
    const std::lock_guard<std::mutex> guard (lock);
    juce::StringArray labels;
    for (auto it = undoHistory.rbegin(); it != undoHistory.rend(); ++it)
        labels.add (entryLabel (*it));
    return labels;
}

// Next redo step first, read from the back. getRedoHistory lists the same entries in stored order,
// where that step comes last.
juce::StringArray StateStore::getRedoLabels() const
{
    const std::lock_guard<std::mutex> guard (lock);
    juce::StringArray labels;
    for (auto it = redoHistory.rbegin(); it != redoHistory.rend(); ++it)
        labels.add (entryLabel (*it));
    return labels;
}

std::vector<StateStore::HistoryItem> StateStore::getUndoHistory() const
{
    const std::lock_guard<std::mutex> guard (lock);
    std::vector<HistoryItem> items;
    for (const auto& entry : undoHistory)
        items.push_back (itemOf (entry));
    return items;
}

std::vector<StateStore::HistoryItem> StateStore::getRedoHistory() const
{
    const std::lock_guard<std::mutex> guard (lock);
    std::vector<HistoryItem> items;
    for (const auto& entry : redoHistory)
        items.push_back (itemOf (entry));
    return items;
}

bool StateStore::isInTransaction() const
{
    const std::lock_guard<std::mutex> guard (lock);
    return transactionDepth > 0;
}

// The oldest known step decides: the front of the undo stack or, when everything is undone, the
// back of the redo stack. Its sequence is 0 only if no earlier step was numbered before it.
bool StateStore::isInitialStateReachable() const
{
    const std::lock_guard<std::mutex> guard (lock);
    if (!undoHistory.empty())
        return undoHistory.front().sequence == 0;
    if (!redoHistory.empty())
        return redoHistory.back().sequence == 0;
    return !historyTrimmed;
}

juce::int64 StateStore::getOldestUndoTime() const
{
    const std::lock_guard<std::mutex> guard (lock);
    return undoHistory.empty() ? 0 : undoHistory.front().timeMs;
}

StateStore::HistoryFootprint StateStore::getHistoryFootprint() const
{
    const std::lock_guard<std::mutex> guard (lock);
    StateMemoryEstimate estimate;
    // The live state is counted first, so blocks it shares with snapshots fall into the baseline
    // and are not charged to the history.
    estimate.addState (state);
    const auto baseline = estimate.getTotal();

    for (const auto* history : {&undoHistory, &redoHistory})
    {
        for (const auto& entry : *history)
        {
            estimate.addBytes (sizeof (UndoEntry));
            estimate.addState (entry.state);
        }
    }

    return {(juce::uint64) (undoHistory.size() + redoHistory.size()), estimate.getTotal() - baseline};
}

std::size_t StateStore::trimOldestUndoEntries (std::size_t n)
{
    const std::lock_guard<std::mutex> guard (lock);
    std::size_t dropped = 0;
    while (dropped < n && !undoHistory.empty())
    {
        undoHistory.pop_front();
        ++dropped;
    }
    if (dropped > 0)
    {
        historyTrimmed = true;
        ++historyRevision;
    }
    return dropped;
}

// Drops the oldest undo entries until the history fits maxBytes, but keeps at least minEntries
// even if it then stays over budget. Redo entries count towards the total and are never dropped
// here.
std::size_t StateStore::trimUndoToMemoryBudget (juce::uint64 maxBytes, juce::uint64 minEntries)
{
    const std::lock_guard<std::mutex> guard (lock);
    if (undoHistory.size() <= minEntries)
        return 0;

    StateMemoryEstimate estimate;
    estimate.addState (state);
    const auto baseline = estimate.getTotal();
    for (const auto& entry : redoHistory)
    {
        estimate.addBytes (sizeof (UndoEntry));
        estimate.addState (entry.state);
    }

    // Newest first, so that an old entry is charged only for what it alone holds.
    std::vector<juce::uint64> charges (undoHistory.size());
    for (std::size_t i = undoHistory.size(); i-- > 0;)
    {
        const auto before = estimate.getTotal();
        estimate.addBytes (sizeof (UndoEntry));
        estimate.addState (undoHistory[i].state);
        charges[i] = estimate.getTotal() - before;
    }

    // With charges of 5, 3 and 2 from oldest to newest, 1 for redo, a budget of 6 and minEntries
    // 1, used starts at 11. Dropping the oldest leaves 6, so the loop stops and returns 1.
    auto used = estimate.getTotal() - baseline;
    std::size_t dropped = 0;
    while (used > maxBytes && undoHistory.size() > minEntries)
    {
        undoHistory.pop_front();
        historyTrimmed = true;
        ++historyRevision;
        const auto charge = charges[dropped++];
        // The subtraction stops at 0 because an unsigned value would wrap to a huge one and keep
        // the loop dropping entries.
        used = used > charge ? used - charge : 0;
    }
    return dropped;
}

// Keeps the oldest entries and drops the newest, the opposite end from the trim methods. The live
// state stays, so the next undo steps back over the removed edits as well.
void StateStore::truncateUndoHistory (juce::uint64 keep)
{
    const std::lock_guard<std::mutex> guard (lock);
    if (undoHistory.size() <= keep)
        return;
    undoHistory.erase (undoHistory.begin() + (std::ptrdiff_t)keep, undoHistory.end());
    ++historyRevision;
}

void StateStore::rewindToInitialState (const AppState& initial)
{
    std::vector<StateListener> targets;
    AppState snapshot;
    {
        const std::lock_guard<std::mutex> guard (lock);

        auto current = state;
        std::deque<UndoEntry> rewound;
        // Undo entries hold states before a step, redo needs those after it, so each snapshot is
        // shifted by one. From {S0, A}, {S1, B} and live S2 come {S2, B}, then {S1, A}; redo takes
        // A first and arrives at S1.
        for (auto it = undoHistory.rbegin(); it != undoHistory.rend(); ++it)
        {
            rewound.push_back ({current, it->action, it->timeMs, it->sequence, it->groupLabel});
            current = it->state;
        }

        // Redo takes from the back: the oldest undone step comes back first, then
        // the former undo history forward, then the former redo entries.
        std::deque<UndoEntry> redo (redoHistory.begin(), redoHistory.end());
        redo.insert (redo.end(), rewound.begin(), rewound.end());
        redoHistory = std::move (redo);
        undoHistory.clear();
        ++historyRevision;

        auto next = initial;
        next.transport.playing = false;
        next.transport.recording = false;
        keepSaveFacts (next);
        installState (normalizeState (next));

        snapshot = state;
        targets = collectListeners();
    }
    // Listeners run outside the lock, on a copy, so that they can call back into the store.
    notifyListeners (targets, snapshot);
}
} // namespace VirodadStore
