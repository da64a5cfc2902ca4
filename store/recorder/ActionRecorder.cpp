/*
 * Captures the actions a store dispatches as a JSON trace and feeds such a trace back into a
 * store. A recording subscribes to the store; the callback appends an entry under entriesLock,
 * raises pendingWrite and wakes the writer thread, which copies the entries and rewrites the file
 * outside the lock. Stopping unsubscribes, joins the writer and then saves once more on the
 * calling thread. Loading swaps in the entries of a file, and a replay walks over a copy of them,
 * resetting the state at an initial-state entry and dispatching the rest.
 */
#include "store/recorder/ActionRecorder.h"

#include "Common/OutsideText.h"
#include "Common/JsonReaders.h"
#include "Common/SafeJson.h"
#include "store/Action.h"
#include "store/ActionKinds.h"
#include "store/StateStore.h"
#include "store/codec/ActionJson.h"
#include "store/json/ProjectJson.h"

#include <cstdio>

namespace VirodadStore
{
namespace
{
juce::int64 wallClockMs()
{
    return juce::Time::currentTimeMillis();
}

void printLine (const juce::String& text)
{
    // Flushed line by line, because stdout is usually block-buffered when it goes to a pipe or
    // file and the last lines would be lost in a crash.
    std::fputs ((text + "\n").toRawUTF8(), stdout);
    std::fflush (stdout);
}

juce::var entryToVar (const ActionRecorder::TraceEntry& entry)
{
    // The var returned below takes a counted reference to the object, so nothing here deletes it.
    auto* object = new juce::DynamicObject();
    object->setProperty ("type", entry.type);
    object->setProperty ("data", entry.data);
    object->setProperty ("timestamp", entry.timestamp);
    object->setProperty ("relativeTime", entry.relativeTime);
    return juce::var (object);
}
} // namespace

ActionRecorder::ActionRecorder (StateStore& storeToUse) : store (storeToUse) {}

ActionRecorder::~ActionRecorder()
{
    // After a recording this has already joined the writer, and stopWorker then returns at once.
    // The join matters because destroying a joinable std::thread ends the program.
    stopRecording();
    stopWorker();
}

bool ActionRecorder::startRecording (const juce::File& file)
{
    if (isRecording_)
    {
        printLine ("[ActionRecorder] Already recording, returning false");
        return false;
    }

    recordingFile = file;
    printLine ("[ActionRecorder] Recording file set to: " + file.getFullPathName());

    // The writer keeps the file itself current, so a run that ends without a
    // stop still leaves its trace where the user asked for it.
    file.deleteFile();
    printLine ("[ActionRecorder] Deleted existing file (if any)");

    // Started after recordingFile is set, since the thread takes its target from there.
    startWriter();

    // The callback holds a bare this, so the subscription has to end before the recorder does;
    // stopRecording sees to that. Actions arriving before isRecording_ turns true are dropped by
    // the check in recordAction.
    subscriptionToken =
        store.subscribeToActions ([this] (const Action& action, const AppState& before, const AppState& after)
                                  { recordAction (action, before, after); });
    printLine ("[ActionRecorder] Middleware added (token=" + juce::String (subscriptionToken) + ")");

    {
        const std::lock_guard<std::mutex> guard (entriesLock);
        entries.clear();
    }
    // Set before the flag, because recordAction subtracts it as soon as the flag lets actions
    // through.
    recordingStartMs = wallClockMs();
    isRecording_ = true;
    printLine ("[ActionRecorder] isRecording_ set to true, recording started at " + juce::String (recordingStartMs));

    recordInitialState();

    printLine ("[ActionRecorder] startRecording complete, returning true");
    return true;
}

void ActionRecorder::recordInitialState()
{
    printLine ("[ActionRecorder] recordInitialState called");

    TraceEntry entry;
    entry.type = initialStateType;
    entry.data = appStateToVar (store.getState());
    entry.timestamp = recordingStartMs;
    entry.relativeTime = 0;

    {
        const std::lock_guard<std::mutex> guard (entriesLock);
        // Goes to the front, not the back, so that a replay resets the state before it dispatches
        // any action already recorded.
        entries.insert (entries.begin(), std::move (entry));
        // Raised under the lock the writer waits with. The writer therefore sees either the flag
        // or the notification, and cannot fall asleep between the two.
        pendingWrite = true;
        printLine ("[ActionRecorder] Initial state added, size now: " + juce::String ((juce::int64)entries.size()));
    }
    writerWake.notify_all();
}

void ActionRecorder::recordAction (const Action& action, const AppState&, const AppState&)
{
    if (!isRecording_)
        return;

    printLine ("[ActionRecorder] Middleware captured action, calling recordAction");

    TraceEntry entry;
    // With a start at 1000 ms, an action at 1250 ms gets a relativeTime of 250. Replay ignores
    // both times and spaces entries by its own delay.
    entry.timestamp = wallClockMs();
    entry.relativeTime = entry.timestamp - recordingStartMs;
    entry.type = getActionTypeName (action);
    entry.data = encodeActionPayload (action);

    {
        const std::lock_guard<std::mutex> guard (entriesLock);
        entries.push_back (std::move (entry));
        pendingWrite = true;
    }
    writerWake.notify_all();
}

// The order matters: the flag turns new actions away, the subscription ends, the writer is joined,
// and only then is the file written. The writer leaves without a last write, so this save is what
// brings in actions it had not yet reached.
bool ActionRecorder::stopRecording()
{
    if (!isRecording_)
        return false;

    isRecording_ = false;
    // Zero stands for no subscription.
    if (subscriptionToken != 0)
    {
        store.unsubscribeFromActions (subscriptionToken);
        subscriptionToken = 0;
    }
    stopWorker();

    return saveToFile (recordingFile);
}

// Writes the trace on one line with up to 15 decimal places. Of the four root properties
// loadFromText reads only "actions"; the others serve whoever opens the file.
juce::String ActionRecorder::makeTraceText (const std::vector<TraceEntry>& traceEntries)
{
    juce::Array<juce::var> actions;
    actions.ensureStorageAllocated ((int)traceEntries.size());
    for (const auto& entry : traceEntries)
        actions.add (entryToVar (entry));

    auto* root = new juce::DynamicObject();
    root->setProperty ("version", "1.0");
    root->setProperty ("recordedAt", juce::Time::getCurrentTime().toString (true, true, true, true));
    root->setProperty ("actionCount", (int)traceEntries.size());
    root->setProperty ("actions", actions);
    return juce::JSON::toString (juce::var (root), true, 15);
}

bool ActionRecorder::saveToFile (const juce::File& file)
{
    printLine ("[ActionRecorder] saveToFile called for: " + file.getFullPathName());

    const auto text = makeTraceText (entries);
    printLine ("[ActionRecorder] JSON size: " + juce::String ((juce::int64)text.getNumBytesAsUTF8()) +
               " bytes, actions: " + juce::String ((juce::int64)entries.size()));

    // The two false arguments select UTF-8 without a byte order mark. JUCE writes a temporary file
    // first and then swaps it in, so a failed write does not leave half a trace.
    const auto written = file.replaceWithText (text, false, false, "\r\n");
    printLine (juce::String ("[ActionRecorder] file.replaceWithText returned: ") + (written ? "true" : "false"));
    if (!written)
        printLine ("[ActionRecorder] ERROR: Failed to write file! Check permissions.");
    return written;
}

bool ActionRecorder::loadFromFile (const juce::File& file)
{
    return loadFromText (Virodad::readTextFile (file), file.getFullPathName());
}

// Text that does not parse, or whose root is no object, leaves the current entries alone. An
// object without an "actions" array returns false too, but empties them.
bool ActionRecorder::loadFromText (const juce::String& text, const juce::String& sourceName)
{
    juce::var root;
    if (const auto parsed = Virodad::parseJsonSafely (text, root); parsed.failed())
    {
        printLine ("[ActionRecorder] Cannot read trace " + sourceName + ": " + parsed.getErrorMessage());
        return false;
    }

    // An array also counts as an object to var, so ask for the object itself.
    if (root.getDynamicObject() == nullptr)
        return false;

    std::vector<TraceEntry> loaded;
    const auto actions = root.getProperty ("actions", {});
    const auto* list = actions.getArray();
    if (list != nullptr)
    {
        for (const auto& element : *list)
        {
            // Elements that are not objects are skipped; the remaining ones keep their order.
            if (!element.isObject())
                continue;

            TraceEntry entry;
            entry.type = Virodad::readJsonString (element, "type", {});
            entry.data = element.getProperty ("data", {});
            entry.timestamp = Virodad::readJsonInt64 (element, "timestamp", 0);
            entry.relativeTime = Virodad::readJsonInt64 (element, "relativeTime", 0);
            loaded.push_back (std::move (entry));
        }
    }

    const std::lock_guard<std::mutex> guard (entriesLock);
    entries = std::move (loaded);
    return list != nullptr;
}

void ActionRecorder::replay (int delayMs)
{
    replayWithProgress (delayMs, {});
}

void ActionRecorder::replayWithProgress (int delayMs, const ProgressCallback& progress)
{
    // A copy: a recording of this store appends to entries while the replay dispatches,
    // which would otherwise feed the replay its own output without end.
    const auto trace = getEntries();
    const auto count = (int)trace.size();

    for (int index = 0; index < count; ++index)
    {
        // An initial-state entry resets the store wherever it stands, without a progress call or a
        // delay. It still counts: with one such entry and three actions, the callback sees indexes
        // 1, 2 and 3 of 4.
        const auto& entry = trace[(size_t)index];
        if (entry.type == initialStateType)
        {
            store.resetState (appStateFromVar (entry.data));
            continue;
        }

        // A type this version does not know plays as the decoder's fallback
        // (a deselect), and the trace goes on.
        const auto action = decodeAction (entry.type, entry.data);
        if (progress)
            progress (action, index, count);
        store.dispatch (action);

        // No wait after the last entry. In that example a delay of 100 ms gives two sleeps, 200 ms
        // in all.
        if (delayMs > 0 && index < count - 1)
            juce::Thread::sleep (delayMs);
    }
}

std::vector<ActionRecorder::TraceEntry> ActionRecorder::getEntries() const
{
    const std::lock_guard<std::mutex> guard (entriesLock);
    return entries;
}

void ActionRecorder::startWriter()
{
    if (writer.joinable())
        return;

    // Cleared before the thread exists; a stop flag left from the previous recording would end the
    // new writer at once.
    stopWriter = false;
    pendingWrite = false;
    writer = std::thread ([this] { runWriter(); });
}

// Must not be called with entriesLock held: the writer needs that lock to see the flag, and the
// join would wait forever.
void ActionRecorder::stopWorker()
{
    if (!writer.joinable())
        return;

    {
        const std::lock_guard<std::mutex> guard (entriesLock);
        stopWriter = true;
    }
    writerWake.notify_all();
    writer.join();
}

void ActionRecorder::runWriter()
{
    for (;;)
    {
        std::unique_lock<std::mutex> guard (entriesLock);
        writerWake.wait (guard, [this] { return pendingWrite.load() || stopWriter.load(); });
        // Stop wins over a pending write, which is left to the save in stopRecording.
        if (stopWriter)
            return;

        // Lowered before the entries are copied and still under the lock. An action that arrives
        // during the file write raises it again and causes another round, while several such
        // actions share one write.
        if (!pendingWrite.exchange (false))
            continue;

        auto snapshot = entries;
        auto target = recordingFile;
        guard.unlock();

        // A failed write is retried with the full trace after the next action.
        if (target != juce::File())
            target.replaceWithText (makeTraceText (snapshot), false, false, "\r\n");
    }
}
} // namespace VirodadStore
