/*
 * Records parameter gestures of watched plug-ins and steps back and forth through them. A gesture
 * opens with the last known value, changes move its latest value, and its end pushes an entry if
 * the two differ enough. Undo and redo share one routine that pops an entry from one stack,
 * applies its value and pushes it with its two values swapped onto the other. Callbacks from a
 * processor that is not being watched are dropped, so watchProcessor must come first. One mutex
 * guards the stacks, the watched plug-ins and the open gestures; a per-thread flag marks changes
 * that must not be reported as the user's.
 */
#include "plugins/PluginGestureUndo.h"

#include "plugins/PluginInstanceLifetime.h"

#include <cmath>

namespace Virodad
{
namespace
{
// Per thread, so a change arriving on another thread during an undo is still reported.
thread_local bool applyingParameterChange = false;
}

// Remembers the earlier value so that scopes can nest: leaving an inner one keeps the flag raised
// until the outermost ends.
PluginGestureUndo::ApplyingScope::ApplyingScope() : previous (applyingParameterChange)
{
    applyingParameterChange = true;
}

PluginGestureUndo::ApplyingScope::~ApplyingScope()
{
    applyingParameterChange = previous;
}

bool PluginGestureUndo::isApplyingParameterChange() noexcept
{
    return applyingParameterChange;
}

PluginGestureUndo& PluginGestureUndo::instance()
{
    static PluginGestureUndo undo;
    return undo;
}

PluginGestureUndo::PluginGestureUndo()
{
    // A destroyed instance must not stay in the maps under an address that a new one may reuse.
    addPluginCrashListener ([this] (juce::AudioPluginInstance* plugin) {
        const std::lock_guard<std::mutex> lock (mutex);
        // Only the records go; a late callback from this instance finds no watched entry and
        // returns.
        forget (plugin);
    });
}

PluginGestureUndo::~PluginGestureUndo() = default;

juce::String PluginGestureUndo::gestureKey (const juce::AudioProcessor* plugin, int index)
{
    // Address in hex, then the index: address 0x7f00 and parameter 3 give "7f00_3". The underscore
    // is no hex digit, so two different pairs cannot share a key.
    return juce::String::toHexString ((juce::pointer_sized_int)plugin) + "_" + juce::String (index);
}

juce::String PluginGestureUndo::parameterNameOf (juce::AudioProcessor& plugin, int index)
{
    const auto& parameters = plugin.getParameters();
    return index >= 0 && index < parameters.size() ? parameters[index]->getName (64) : juce::String();
}

// Call with the mutex held. The undo and redo stacks stay as they are, since their entries name a
// track and slot, not an instance.
void PluginGestureUndo::forget (juce::AudioProcessor* plugin)
{
    watched.erase (plugin);
    for (auto it = openGestures.begin(); it != openGestures.end();)
        it = it->second.plugin == plugin ? openGestures.erase (it) : std::next (it);
}

void PluginGestureUndo::watchProcessor (juce::AudioPluginInstance* plugin, int trackIndex, bool instrument, int slot)
{
    if (plugin == nullptr)
        return;
    {
        const std::lock_guard<std::mutex> lock (mutex);
        auto found = watched.find (plugin);
        if (found != watched.end())
        {
            // A plug-in already watched only moves: its last values and any open gesture are kept.
            found->second.trackIndex = trackIndex;
            found->second.instrument = instrument;
            found->second.slot = slot;
        }
        else
        {
            WatchedPlugin w{trackIndex, instrument, slot, plugin->getName(), {}};
            const auto& parameters = plugin->getParameters();
            // Seeds the current values, so the first gesture on each parameter starts from its
            // real value and not from 0.
            for (int i = 0; i < parameters.size(); ++i)
                w.lastValues[i] = parameters[i]->getValue();
            watched.emplace (plugin, std::move (w));
        }
    }
    plugin->removeListener (this); // adding twice must have no effect
    // Added after the record exists, so the first callback finds it, and outside the mutex for the
    // reason given in reset.
    plugin->addListener (this);
}

void PluginGestureUndo::unwatchProcessor (juce::AudioPluginInstance* plugin)
{
    if (plugin == nullptr)
        return;
    plugin->removeListener (this);
    const std::lock_guard<std::mutex> lock (mutex);
    forget (plugin);
}

void PluginGestureUndo::audioProcessorParameterChangeGestureBegin (juce::AudioProcessor* processor, int index)
{
    if (dynamic_cast<juce::AudioPluginInstance*> (processor) == nullptr)
        return;
    // Read before locking, so the plug-in's own code does not run here with the mutex held.
    const auto name = parameterNameOf (*processor, index);
    const std::lock_guard<std::mutex> lock (mutex);
    auto found = watched.find (processor);
    if (found == watched.end())
        return;
    auto& last = found->second.lastValues[index]; // a missing value counts and is stored as 0
    // Start and latest begin equal, so a gesture without changes records nothing. An entry already
    // open for this parameter is replaced.
    openGestures[gestureKey (processor, index)] = {processor, index, name, last, last};
}

void PluginGestureUndo::audioProcessorParameterChanged (juce::AudioProcessor* processor, int index, float value)
{
    if (dynamic_cast<juce::AudioPluginInstance*> (processor) == nullptr)
        return;
    int trackIndex = 0;
    juce::String targetId;
    {
        const std::lock_guard<std::mutex> lock (mutex);
        auto found = watched.find (processor);
        if (found == watched.end())
            return;
        auto& w = found->second;
        const auto key = gestureKey (processor, index);
        if (auto open = openGestures.find (key); open != openGestures.end())
        {
            // Inside a gesture only the latest value moves; the start stays put, so a whole drag
            // becomes one undo entry.
            open->second.latestValue = value;
        }
        else
        {
            // A change with no begin opens an entry itself, without a name. With 0.25 as the last
            // value and 0.75 arriving, it runs from 0.25 to 0.75, and a later gesture end can
            // record it.
            auto& last = w.lastValues[index];
            openGestures[key] = {processor, index, {}, last, value};
            last = value;
        }

        // The flag suppresses only this report; the bookkeeping above runs for undo and redo as
        // well.
        if (onParameterChanged && !applyingParameterChange)
        {
            trackIndex = w.trackIndex;
            // For parameter 5: "instrument:5" for an instrument, "effect:1:5" for slot 1 of a
            // track, "master_effect:1:5" when the track index is -1.
            targetId = w.instrument ? "instrument:" + juce::String (index)
                                    : juce::String (w.trackIndex < 0 ? "master_effect:" : "effect:")
                                          + juce::String (w.slot) + ":" + juce::String (index);
        }
    }
    // A filled targetId doubles as the decision, made under the lock, to report the change.
    if (targetId.isNotEmpty())
        onParameterChanged (trackIndex, targetId, value);
}

void PluginGestureUndo::audioProcessorParameterChangeGestureEnd (juce::AudioProcessor* processor, int index)
{
    if (dynamic_cast<juce::AudioPluginInstance*> (processor) == nullptr)
        return;
    bool recorded = false;
    {
        const std::lock_guard<std::mutex> lock (mutex);
        auto found = watched.find (processor);
        if (found == watched.end())
            return;
        const auto key = gestureKey (processor, index);
        auto open = openGestures.find (key);
        if (open == openGestures.end())
            return;
        const auto& g = open->second;
        // Ignores jitter: 0.5 to 0.50005 leaves no entry, 0.5 to 0.51 does.
        if (std::abs (g.latestValue - g.startValue) > 1.0e-4f)
        {
            auto& w = found->second;
            const auto parameterName = g.parameterName.isNotEmpty() ? g.parameterName : parameterNameOf (*processor, index);
            // A new edit starts a new branch, so what was undone before can no longer be redone.
            redoStack.clear();
            // The start value goes in as the value to apply, which is what undo needs first.
            undoStack.push_back ({"[" + w.name + "] " + parameterName, juce::Time::currentTimeMillis(), w.trackIndex,
                                  w.instrument, w.slot, w.name, index, parameterName, g.startValue, g.latestValue});
            while ((int)undoStack.size() > maxUndoEntries)
                undoStack.pop_front();
            w.lastValues[index] = g.latestValue;
            recorded = true;
        }
        // g refers into this entry, so it may be erased only after the last use of g.
        openGestures.erase (open);
    }
    if (recorded)
        notifyHistoryChanged();
}

// True means that an entry moved between the stacks, not that a parameter changed: if the plug-in
// is gone or has no such parameter, the entry still moves and nothing is applied.
bool PluginGestureUndo::step (std::deque<Entry>& from, std::deque<Entry>& to, const ProcessorResolver& resolve)
{
    juce::AudioProcessor* target = nullptr;
    int index = 0;
    float value = 0.0f;
    {
        const std::lock_guard<std::mutex> lock (mutex);
        if (from.empty())
            return false;
        auto entry = from.back();
        from.pop_back();
        // Runs with the mutex held, so the resolver must not call back into methods of this object
        // that lock it.
        auto* plugin = resolve ? resolve (entry.trackIndex, entry.instrument, entry.slot) : nullptr;
        if (plugin != nullptr && entry.parameterIndex >= 0 && entry.parameterIndex < plugin->getParameters().size())
        {
            target = plugin;
            index = entry.parameterIndex;
            value = entry.valueToApply;
            // Set before the value is applied, so that the callback this causes sees no difference
            // and cannot become a new entry.
            if (auto w = watched.find (plugin); w != watched.end())
                w->second.lastValues[index] = value;
        }
        // For a gesture from 0.2 to 0.8, undo applies 0.2 and leaves 0.8 as the value to apply;
        // redo applies that and swaps back.
        std::swap (entry.valueToApply, entry.otherValue);
        to.push_back (std::move (entry));
    }
    if (target != nullptr)
    {
        const ApplyingScope applying;
        target->getParameters()[index]->setValueNotifyingHost (value);
    }
    notifyHistoryChanged();
    return true;
}

bool PluginGestureUndo::undo (const ProcessorResolver& resolve)
{
    return step (undoStack, redoStack, resolve);
}

bool PluginGestureUndo::redo (const ProcessorResolver& resolve)
{
    return step (redoStack, undoStack, resolve);
}

bool PluginGestureUndo::canUndo() const
{
    const std::lock_guard<std::mutex> lock (mutex);
    return !undoStack.empty();
}

bool PluginGestureUndo::canRedo() const
{
    const std::lock_guard<std::mutex> lock (mutex);
    return !redoStack.empty();
}

juce::int64 PluginGestureUndo::peekUndoSerial() const
{
    const std::lock_guard<std::mutex> lock (mutex);
    // The entry's time in milliseconds, or 0 when there is none. Moving between the stacks keeps
    // the time of the original gesture.
    return undoStack.empty() ? 0 : undoStack.back().time;
}

juce::int64 PluginGestureUndo::peekRedoSerial() const
{
    const std::lock_guard<std::mutex> lock (mutex);
    return redoStack.empty() ? 0 : redoStack.back().time;
}

juce::int64 PluginGestureUndo::oldestUndoSerial() const
{
    const std::lock_guard<std::mutex> lock (mutex);
    return undoStack.empty() ? 0 : undoStack.front().time;
}

int PluginGestureUndo::undoCount() const
{
    const std::lock_guard<std::mutex> lock (mutex);
    return (int)undoStack.size();
}

int PluginGestureUndo::redoCount() const
{
    const std::lock_guard<std::mutex> lock (mutex);
    return (int)redoStack.size();
}

// Returns how many were really dropped: asking for 5 of 3 gives 3, and a count of 0 or less drops
// none. It sends no history notification.
int PluginGestureUndo::trimOldest (int count)
{
    const std::lock_guard<std::mutex> lock (mutex);
    int dropped = 0;
    while (dropped < count && !undoStack.empty())
    {
        undoStack.pop_front();
        ++dropped;
    }
    return dropped;
}

std::vector<PluginGestureUndo::HistoryEvent> PluginGestureUndo::getHistoryEvents() const
{
    const std::lock_guard<std::mutex> lock (mutex);
    std::vector<HistoryEvent> events;
    events.push_back ({"Initial state", 0, true, false, false, 0});
    int position = 0;
    for (const auto& e : undoStack)
        events.push_back ({e.label, e.time, false, true, false, position++});
    // Numbering runs on from the undo stack. With A, B and C recorded and C, then B undone, A gets
    // 0, C gets 1 and B gets 2.
    for (const auto& e : redoStack)
        events.push_back ({e.label, e.time, false, true, true, position++});
    // The redo stack holds the latest gesture at its front, so sorting is what puts its entries in
    // time order. The initial state has time 0 and comes first.
    std::stable_sort (events.begin(), events.end(), [] (auto& a, auto& b) { return a.time < b.time; });
    return events;
}

void PluginGestureUndo::notifyHistoryChanged()
{
    // Posted, not called, because a gesture can end on any thread; the callback runs later on the
    // message thread.
    if (onHistoryChanged)
        juce::MessageManager::callAsync (onHistoryChanged);
}

void PluginGestureUndo::reset()
{
    std::vector<juce::AudioProcessor*> plugins;
    {
        const std::lock_guard<std::mutex> lock (mutex);
        undoStack.clear();
        redoStack.clear();
        openGestures.clear();
        // The pointers are copied out because the map is emptied before the listeners are removed.
        // Plug-ins must be watched again afterwards.
        for (auto& [plugin, w] : watched)
            plugins.push_back (plugin);
        watched.clear();
    }
    // Outside the mutex: a listener call in progress holds the processor's lock and wants ours.
    for (auto* plugin : plugins)
        plugin->removeListener (this);
}
} // namespace Virodad
