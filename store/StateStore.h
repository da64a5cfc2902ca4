#pragma once

// The one owner of the application state. Every change arrives as an action
// through dispatch; the store reduces, normalises, keeps the undo history and
// tells its observers after releasing its lock, so observers may dispatch again.

#include "store/Action.h"
#include "store/AppState.h"

#include <juce_core/juce_core.h>

#include <atomic>
#include <cstdint>
#include <deque>
#include <functional>
#include <mutex>
#include <optional>
#include <unordered_map>
#include <utility>
#include <vector>

namespace VirodadStore
{
// Head accessors of whichever alternative the action holds.
juce::String getActionLabel (const Action& action);
bool recordsUndo (const Action& action);
// The head's flag, and the kind is one of the merge-capable kinds.
bool isMergeable (const Action& action);

class StateStore
{
public:
    using StateListener = std::function<void (const AppState&)>;
    using ActionSubscriber = std::function<void (const Action&, const AppState& before, const AppState& after)>;
    using HistoryCallback = std::function<void (const AppState& before, const AppState& after)>;
    using Middleware = std::function<bool (const Action&)>;
    // Milliseconds since 1970; replaceable so that merge timing can be driven by tests.
    using MillisecondClock = std::function<juce::int64()>;

    struct TrackArmedFlag
    {
        juce::int64 trackId = 0;
        bool armed = false;
    };

    struct UndoEntry
    {
        AppState state; // undo: the state before the action; redo: the state the undo left
        Action action;
        juce::int64 timeMs = 0;
        juce::int64 sequence = 0;
        juce::String groupLabel; // the transaction's label for a grouped step
    };

    struct HistoryItem
    {
        juce::String label;
        juce::int64 timeMs = 0;
        juce::int64 sequence = 0;
    };

    struct HistoryFootprint
    {
        juce::uint64 entryCount = 0;
        juce::uint64 estimatedBytes = 0;
    };

    // Groups the actions dispatched during its lifetime into one undo step.
    class ScopedTransaction
    {
    public:
        ScopedTransaction (StateStore& store, const juce::String& label);
        ~ScopedTransaction();

        ScopedTransaction (const ScopedTransaction&) = delete;
        ScopedTransaction& operator= (const ScopedTransaction&) = delete;

    private:
        StateStore& store;
    };

    StateStore();
    ~StateStore();

    StateStore (const StateStore&) = delete;
    StateStore& operator= (const StateStore&) = delete;

    // Message thread only; read without the lock.
    const AppState& getState() const noexcept { return state; }

    void dispatch (const Action& action);

    // Replacements without an action: no middleware, no subscribers, no entry.
    void replaceState (const AppState& newState, bool clearHistory);
    void resetState (const AppState& newState);
    void rewindToInitialState (const AppState& initial);
    void restoreSelection (const std::vector<juce::int64>& contentIds, const std::vector<int>& trackIndices);
    void restoreArmedTracks (const std::vector<TrackArmedFlag>& flags);

    int subscribe (StateListener listener);
    void unsubscribe (int token);
    int subscribeToActions (ActionSubscriber subscriber);
    void unsubscribeFromActions (int token);
    void setMiddleware (Middleware newMiddleware);

    // A fresh id for a track or a clip, between 2^52 and 2^53, never one the current state uses.
    juce::int64 nextEntityId();

    int getDispatchDepth() const noexcept { return dispatchDepth.load(); }
    juce::uint64 getHistoryRevision() const noexcept { return historyRevision.load(); }
    // Counts actions the middleware refused, so a caller can tell a refusal
    // from an action that only left the state as it was.
    juce::uint64 getVetoCount() const noexcept { return vetoCount.load(); }
    // Moves whenever replaceState puts a whole new state in place (any thread may read it).
    juce::uint64 getStateEpoch() const noexcept { return stateEpoch.load(); }
    std::size_t getEntryLimit() const noexcept { return entryLimit; }
    juce::int64 getMergeWindowMs() const noexcept { return mergeWindowMs; }

    // An empty clock restores the wall clock.
    // Kept for tests: they give the store a clock they step.
    void setClock (MillisecondClock clock);

    // History queries.
    bool canUndo() const;
    bool canRedo() const;
    std::size_t getUndoCount() const;
    std::size_t getRedoCount() const;
    juce::StringArray getUndoLabels() const;
    juce::StringArray getRedoLabels() const;
    std::vector<HistoryItem> getUndoHistory() const;
    std::vector<HistoryItem> getRedoHistory() const;
    bool isInTransaction() const;
    bool isInitialStateReachable() const;
    juce::int64 getOldestUndoTime() const;
    HistoryFootprint getHistoryFootprint() const;

    void beginTransaction (const juce::String& label);
    void endTransaction();

    std::size_t trimOldestUndoEntries (std::size_t n);
    std::size_t trimUndoToMemoryBudget (juce::uint64 maxBytes, juce::uint64 minEntries);
    void truncateUndoHistory (juce::uint64 keep);

    HistoryCallback onUndoEntryPushed;
    HistoryCallback onUndoEntryMerged;

private:
    struct Notification;

    // Everything below runs with the lock held.
    bool applyLocked (const Action& action, Notification& note);
    void pushUndoEntry (const Action& action);
    bool canMergeWithLastEntry (const Action& action) const;
    bool undo();
    bool redo();
    void clearHistories();
    void installState (AppState next);
    void keepSaveFacts (AppState& restored) const;
    AppState restoredFromSnapshot (const AppState& snapshot) const;
    std::vector<StateListener> collectListeners() const;
    juce::int64 now() const;
    static juce::String entryLabel (const UndoEntry& entry);
    static HistoryItem itemOf (const UndoEntry& entry);

    void notifyListeners (const std::vector<StateListener>& targets, const AppState& snapshot) const;

    mutable std::mutex lock;
    AppState state;
    juce::int64 idBase = 0;
    std::atomic<std::uint32_t> idCounter{0};
    std::atomic<int> dispatchDepth{0};
    std::deque<UndoEntry> undoHistory;
    std::deque<UndoEntry> redoHistory;
    std::atomic<juce::uint64> historyRevision{0};
    std::atomic<juce::uint64> vetoCount{0};
    std::atomic<juce::uint64> stateEpoch{0};
    const std::size_t entryLimit = 50;
    const juce::int64 mergeWindowMs = 500;
    juce::int64 nextSequence = 0;
    bool historyTrimmed = false;
    int transactionDepth = 0;
    juce::String transactionLabel;
    AppState transactionSnapshot;
    bool transactionChanged = false;
    std::unordered_map<int, StateListener> listeners;
    int nextListenerToken = 1;
    std::vector<std::pair<int, ActionSubscriber>> actionSubscribers;
    int nextSubscriberToken = 1;
    Middleware middleware;

    MillisecondClock clock;
    // The last state known to match the file on disk (the newest clean state);
    // undo and redo judge their dirty flag against it.
    std::optional<AppState> savedState;
};
} // namespace VirodadStore
