/*
 * Runs each action through the middleware, the reducer and the normaliser, installs the result and
 * then tells the observers. Data shared between calls is read and changed under one non-recursive
 * mutex, while middleware and observers run after it is released, on copies taken under it.
 * dispatch is the path that records history; the replace and restore methods swap in state
 * directly and notify state listeners alone. installState keeps the last clean state in step for
 * both paths.
 */
#include "store/StateStore.h"

#include "Common/CrashBreadcrumbs.h"
#include "Common/RenderPathGuard.h"
#include "store/ActionKinds.h"
#include "store/Reducer.h"
#include "store/StateNormalizer.h"
#include "store/UndoHistory.h"

namespace VirodadStore
{
namespace
{
// Counts a dispatch in progress; every way out, an exception included, uncounts it.
class DepthCount
{
public:
    explicit DepthCount (std::atomic<int>& d) noexcept : depth (d) { ++depth; }
    ~DepthCount() { --depth; }

    DepthCount (const DepthCount&) = delete;
    DepthCount& operator= (const DepthCount&) = delete;

private:
    std::atomic<int>& depth;
};

// Sets bit 52 and fills bits 30 to 51 at random, leaving the low 30 bits zero for the counter in
// nextEntityId. The result lies from 2^52 up to 2^53, where a double still holds every integer
// exactly.
juce::int64 drawIdBase()
{
    const auto r = (std::uint32_t)juce::Random::getSystemRandom().nextInt();
    return (juce::int64) (((juce::uint64) (r & 0x3FFFFFu) | 0x400000u) << 30);
}

juce::int64 wallClock()
{
    return juce::Time::currentTimeMillis();
}

// Every record ends with its head; one table of readers, indexed by kind.
template <std::size_t Index> const ActionUndoInfo& headAt (const Action& action)
{
    // The reference points into the action, so it must not outlive it.
    return std::get<Index> (action).undo;
}

template <std::size_t... Indices> const ActionUndoInfo& headOf (const Action& action, std::index_sequence<Indices...>)
{
    using Reader = const ActionUndoInfo& (*)(const Action&);
    static constexpr Reader readers[] = {&headAt<Indices>...};
    // A valueless variant reports variant_npos as its index, which would read far outside the
    // table.
    if (action.valueless_by_exception())
        throw std::bad_variant_access();
    return readers[action.index()](action);
}

const ActionUndoInfo& getActionHead (const Action& action)
{
    return headOf (action, std::make_index_sequence<actionKindCount>{});
}
} // namespace

juce::String getActionLabel (const Action& action)
{
    return getActionHead (action).label;
}

bool recordsUndo (const Action& action)
{
    return getActionHead (action).recordsUndo;
}

bool isMergeable (const Action& action)
{
    // Both must agree: a flag set on an action whose kind cannot merge has no effect.
    return getActionHead (action).mergeable && getActionKindFacts (action.index()).mergeable;
}

// Snapshots and observer lists taken under the lock, used after it is released.
struct StateStore::Notification
{
    AppState before;
    AppState after;
    std::vector<std::pair<int, ActionSubscriber>> subscribers;
    HistoryCallback pushed;
    HistoryCallback merged;
    std::vector<StateListener> stateListeners;
};

StateStore::StateStore() : state (normalizeState (makeDefaultAppState (8))), idBase (drawIdBase())
{
    // A dirty start leaves savedState empty, as nothing is known yet to match a saved file.
    if (!state.isDirty)
        savedState = state;
}

StateStore::~StateStore() = default;

juce::int64 StateStore::now() const
{
    // Called with the lock held, so a custom clock must not call back into a locking method of the
    // store.
    return clock ? clock() : wallClock();
}

void StateStore::setClock (MillisecondClock newClock)
{
    const std::lock_guard<std::mutex> guard (lock);
    clock = std::move (newClock);
}

void StateStore::dispatch (const Action& action)
{
    Virodad::warnIfOnRenderPath ("StateStore::dispatch");
    const DepthCount counted (dispatchDepth);

    Middleware gate;
    {
        const std::lock_guard<std::mutex> guard (lock);
        // Copied so that the gate runs without the lock: it may call the store, and a
        // setMiddleware made meanwhile affects later dispatches only.
        gate = middleware;
    }
    if (gate && !gate (action))
    {
        ++vetoCount;
        return;
    }

    // Left after the gate, so refused actions leave no breadcrumb, but before reducing, so it is
    // there if the reducer crashes.
    CrashReporter::addBreadcrumb (getActionLabel (action));

    Notification note;
    {
        const std::lock_guard<std::mutex> guard (lock);
        if (!applyLocked (action, note))
            return;
    }

    // Observers hear in a fixed order: action subscribers, then the history callback, then state
    // listeners. They get the snapshots from this dispatch, so a nested dispatch by one of them
    // does not alter what the rest receive.
    for (const auto& subscriber : note.subscribers)
        subscriber.second (action, note.before, note.after);
    if (note.pushed)
        note.pushed (note.before, note.after);
    if (note.merged)
        note.merged (note.before, note.after);
    notifyListeners (note.stateListeners, note.after);
}

// Takes one of three routes: undo or redo, merging into the newest entry, or a plain change.
// Returns false when nothing changed, and then no observer is called. On true, note holds
// everything dispatch needs once the lock is gone.
bool StateStore::applyLocked (const Action& action, Notification& note)
{
    bool pushed = false;
    bool merged = false;

    if (std::holds_alternative<UndoAction> (action) || std::holds_alternative<RedoAction> (action))
    {
        note.before = state;
        const bool done = std::holds_alternative<UndoAction> (action) ? undo() : redo();
        if (!done)
            return false;
    }
    else if (transactionDepth == 0 && isMergeable (action) && canMergeWithLastEntry (action))
    {
        auto next = normalizeState (reduce (state, action));
        if (!next.differsFrom (state))
            return false;

        note.before = state;
        installState (std::move (next));

        // Needs a non-empty history, which canMergeWithLastEntry has to ensure. The entry keeps
        // its older state, so one undo goes back to before the first of the merged actions; only
        // its time and action move on.
        auto& newest = undoHistory.back();
        newest.timeMs = now();
        newest.action = action;
        ++historyRevision;
        // Redo entries lead on from the state just left behind, so they no longer fit after a new
        // change.
        redoHistory.clear();
        merged = true;
    }
    else
    {
        auto next = normalizeState (reduce (state, action));
        if (!next.differsFrom (state))
            return false;

        if (recordsUndo (action))
        {
            if (transactionDepth <= 0)
            {
                // Must come before installState: an undo entry holds the state before the action,
                // and that is still the current one here.
                pushUndoEntry (action);
                redoHistory.clear();
                pushed = true;
            }
            else if (documentPartsDiffer (state, next))
            {
                // Inside a transaction no entry is pushed per action; this only notes that the
                // document itself changed, not just something outside it.
                transactionChanged = true;
            }
        }

        note.before = state;
        installState (std::move (next));
    }

    note.after = state;
    for (const auto& subscriber : actionSubscribers)
        if (subscriber.second)
            note.subscribers.push_back (subscriber);
    if (pushed)
        note.pushed = onUndoEntryPushed;
    if (merged)
        note.merged = onUndoEntryMerged;
    note.stateListeners = collectListeners();
    return true;
}

void StateStore::installState (AppState next)
{
    state = std::move (next);
    // Whoever made this state is done with it: copies may share its parts.
    state.releaseEdits();
    // Runs after releaseEdits, so the saved copy can share parts with the current state. A dirty
    // state leaves the older clean one in place.
    if (!state.isDirty)
        savedState = state;
}

std::vector<StateStore::StateListener> StateStore::collectListeners() const
{
    std::vector<StateListener> result;
    result.reserve (listeners.size());
    for (const auto& entry : listeners)
        if (entry.second)
            result.push_back (entry.second);
    return result;
}

void StateStore::notifyListeners (const std::vector<StateListener>& targets, const AppState& snapshot) const
{
    for (const auto& listener : targets)
        listener (snapshot);
}

void StateStore::replaceState (const AppState& newState, bool clearHistory)
{
    std::vector<StateListener> targets;
    AppState snapshot;
    {
        const std::lock_guard<std::mutex> guard (lock);
        stateEpoch.fetch_add (1);
        if (clearHistory)
            clearHistories();

        auto next = newState;
        next.transport.playing = false;
        next.transport.recording = false;
        // Must precede installState, which fills it again if the new state is clean; a dirty one
        // leaves it empty.
        savedState.reset(); // a replaced state may be another project altogether
        installState (normalizeState (next));

        snapshot = state;
        targets = collectListeners();
    }
    notifyListeners (targets, snapshot);
}

void StateStore::resetState (const AppState& newState)
{
    replaceState (newState, true);
}

// Drops ids and indices that no longer exist, keeping the order. Adds no undo entry, and when the
// selection already matches, listeners are not called.
void StateStore::restoreSelection (const std::vector<juce::int64>& contentIds, const std::vector<int>& trackIndices)
{
    std::vector<StateListener> targets;
    AppState snapshot;
    {
        const std::lock_guard<std::mutex> guard (lock);

        std::vector<juce::int64> keptContents;
        for (const auto id : contentIds)
            if (state.contents.count (id) != 0)
                keptContents.push_back (id);

        std::vector<int> keptTracks;
        for (const auto index : trackIndices)
            if (index >= 0 && index < (int)state.tracks.size())
                keptTracks.push_back (index);

        if (keptContents == state.editorView.selectedContentIds && keptTracks == state.editorView.selectedTrackIndices)
            return;

        state.editorView.selectedContentIds = std::move (keptContents);
        state.editorView.selectedTrackIndices = std::move (keptTracks);
        snapshot = state;
        targets = collectListeners();
    }
    notifyListeners (targets, snapshot);
}

void StateStore::restoreArmedTracks (const std::vector<TrackArmedFlag>& flags)
{
    std::vector<StateListener> targets;
    AppState snapshot;
    {
        const std::lock_guard<std::mutex> guard (lock);

        bool changed = false;
        for (auto& track : state.tracks)
        {
            // Tracks missing from the list end up disarmed; if a track is listed twice, the first
            // flag counts.
            bool armed = false;
            for (const auto& flag : flags)
            {
                if (flag.trackId == track.trackId)
                {
                    armed = flag.armed;
                    break;
                }
            }
            if (track.armed != armed)
            {
                changed = true;
                track.armed = armed;
            }
        }
        // Comes before the early return because the loop above reaches the tracks by writable
        // reference even if no flag changes.
        state.releaseEdits();

        if (!changed)
            return;

        snapshot = state;
        targets = collectListeners();
    }
    notifyListeners (targets, snapshot);
}

int StateStore::subscribe (StateListener listener)
{
    const std::lock_guard<std::mutex> guard (lock);
    // Listener and subscriber tokens come from separate counters that both start at 1, so a token
    // is only good for the matching unsubscribe method.
    const auto token = nextListenerToken++;
    listeners[token] = std::move (listener);
    return token;
}

void StateStore::unsubscribe (int token)
{
    const std::lock_guard<std::mutex> guard (lock);
    // A notification that has already copied its list can still call the removed listener, so
    // whatever it captures must live that long. An unknown token does nothing.
    listeners.erase (token);
}

int StateStore::subscribeToActions (ActionSubscriber subscriber)
{
    const std::lock_guard<std::mutex> guard (lock);
    const auto token = nextSubscriberToken++;
    // A vector keeps subscribers in the order they registered; state listeners live in an
    // unordered map and have no such order.
    actionSubscribers.emplace_back (token, std::move (subscriber));
    return token;
}

void StateStore::unsubscribeFromActions (int token)
{
    const std::lock_guard<std::mutex> guard (lock);
    actionSubscribers.erase (std::remove_if (actionSubscribers.begin(), actionSubscribers.end(),
                                             [token] (const auto& entry) { return entry.first == token; }),
                             actionSubscribers.end());
}

void StateStore::setMiddleware (Middleware newMiddleware)
{
    const std::lock_guard<std::mutex> guard (lock);
    middleware = std::move (newMiddleware);
}

juce::int64 StateStore::nextEntityId()
{
    // The low 30 bits wrap after 2^30 ids; an id the current state already
    // uses is skipped so that a wrapped id never names two entities.
    const std::lock_guard<std::mutex> guard (lock);
    for (;;)
    {
        const auto n = idCounter.fetch_add (1);
        // The base has its low 30 bits clear, so OR works as addition: counter 5 gives idBase + 5,
        // and counter 2^30 starts again at idBase. The 32-bit counter itself wraps at a multiple
        // of 2^30, so the sequence has no jump there.
        const auto id = idBase | (juce::int64) (n & 0x3FFFFFFFu);
        if (state.findTrackIndex (id) < 0 && state.contents.count (id) == 0)
            return id;
    }
}
} // namespace VirodadStore
