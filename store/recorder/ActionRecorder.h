#pragma once

// Records every action the store accepts into an action-trace file and plays
// such a trace back. A trace starts with the whole state, so a replay repeats
// the same edits from the same starting point.
//
// While recording, a writer thread of its own rewrites the whole trace into
// the file after each action (the stop writes it once more), so the file on
// disk is complete even when the program ends without a stop.

#include "store/ActionFwd.h"
#include "store/AppState.h"

#include <juce_core/juce_core.h>

#include <atomic>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

namespace VirodadStore
{
class StateStore;

class ActionRecorder
{
public:
    struct TraceEntry
    {
        juce::String type; // the action's type name, or initialStateType
        juce::var data;
        juce::int64 timestamp = 0;    // wall-clock ms since 1970
        juce::int64 relativeTime = 0; // ms since the recording started
    };

    using ProgressCallback = std::function<void (const Action& action, int index, int count)>;

    static constexpr const char* initialStateType = "__INITIAL_STATE__";

    explicit ActionRecorder (StateStore& store);
    // Saves a running recording, as stopRecording does.
    ~ActionRecorder();

    ActionRecorder (const ActionRecorder&) = delete;
    ActionRecorder& operator= (const ActionRecorder&) = delete;

    // False when already recording.
    bool startRecording (const juce::File& file);
    void recordInitialState();
    void recordAction (const Action& action, const AppState& before, const AppState& after);
    // The result of the final save; false when no recording was running.
    bool stopRecording();
    bool isRecording() const noexcept { return isRecording_.load(); }

    // Writes the whole trace synchronously.
    bool saveToFile (const juce::File& file);
    // Replaces the entries with the file's; false for a file that is not a trace.
    bool loadFromFile (const juce::File& file);
    // The same from the trace document's text; sourceName names it in the log.
    bool loadFromText (const juce::String& text, const juce::String& sourceName);

    // Plays the entries into the store on the calling thread, delayMs apart.
    // An entry of a type the decoder does not know plays as its fallback action.
    void replay (int delayMs);
    void replayWithProgress (int delayMs, const ProgressCallback& progress);

    std::vector<TraceEntry> getEntries() const;


    // The trace document; recordedAt is the local time of the call.
    static juce::String makeTraceText (const std::vector<TraceEntry>& traceEntries);

private:
    void startWriter();
    void stopWorker();
    void runWriter();

    StateStore& store;
    std::atomic<bool> isRecording_{false};
    juce::File recordingFile;
    juce::int64 recordingStartMs = 0;
    std::vector<TraceEntry> entries;
    int subscriptionToken = 0;
    mutable std::mutex entriesLock;
    std::condition_variable writerWake;
    std::atomic<bool> pendingWrite{false};
    std::atomic<bool> stopWriter{false};
    std::thread writer;
};
} // namespace VirodadStore
