#pragma once

// The project's notes and beats clips kept as clip files in the storage's
// "Clips" folder: a signature over the archived fields skips passes where no
// clip changed, a per-clip fingerprint rewrites only changed clips, and each
// clip keeps its file and archive id until the storage is reset. Files are
// never deleted here.
//
// The pass runs after every state change on the message thread, which only
// finds the clips that changed: a clip table shared with the last pass has no
// change at all, and a clip whose archived fields are the very values seen
// before (the same texts and the same note lists) is not looked at again.
// Hashing, serialising and writing the changed clips run on the archive's
// own thread, so a clip of a million notes does not hold the window up.

#include "store/AppState.h"

#include <juce_core/juce_core.h>
#include <juce_events/juce_events.h>

#include <atomic>
#include <condition_variable>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <set>
#include <thread>
#include <unordered_map>

namespace Virodad
{
class ClipArchive : private juce::AsyncUpdater
{
public:
    ClipArchive() = default;
    // Writes what is still queued (nothing is lost at quit) and reports nothing more.
    ~ClipArchive() override;

    struct Written
    {
        juce::String archiveId, clipName, kindName;
        juce::int64 contentId = 0;
        juce::File file;
    };

    // The "Clips" folder, or an empty file when the storage cannot be prepared.
    std::function<juce::File()> clipsFolder;
    std::function<void (const Written&)> onWritten;
    // Code, summary, details, source of a failed write. Both reports come on
    // the message thread, after the write.
    std::function<void (const juce::String&, const juce::String&, const juce::String&, const juce::String&)> onWriteFailed;

    void persist (const VirodadStore::AppState& state);
    // Waits for the queued writes first.
    void reset();
    // Starts over from the archive files already in `folder` (a storage taken
    // up again): each keeps its file, archive id and what it holds, so a clip
    // that did not change since is not written again. Each file found is
    // handed to onWritten, as a write would. Returns how many were taken.
    int adoptFiles (const juce::File& folder);

    // Blocks until every queued write is on disk, then gives their reports.
    void waitForWrites();
    bool isWriting() const;

    int getWriteCount() const noexcept { return writes.load(); }
    // Known as soon as the clip is queued.
    // Kept for tests: they check where a clip's audio is written.
    juce::File fileFor (juce::int64 contentId) const;

private:
    // What the message thread saw of one clip in the last passes (its texts
    // and lists are shared, not copied), and whether the writer has it.
    struct Seen
    {
        VirodadStore::ContentState clip;
        bool sent = false;
        juce::uint64 pass = 0;
    };
    std::unordered_map<juce::int64, Seen> seen;
    std::shared_ptr<const void> lastTable; // the clip table of the last pass
    bool tableSeen = false;
    juce::uint64 passes = 0;

    struct Job
    {
        VirodadStore::ContentState clip;
        juce::File file;
        juce::String archiveId;
    };
    // What changed since the passes the writer has taken: the latest of each
    // changed clip, and the clips deleted or no longer archived.
    struct Pass
    {
        std::map<juce::int64, Job> changed;
        std::set<juce::int64> gone;
        bool empty() const { return changed.empty() && gone.empty(); }
    };
    struct Outcome
    {
        bool written = false;
        Written what;
        juce::String details;
    };
    void send (Seen& entry, const juce::File& folder);
    void writerLoop();
    void run (Pass pass);              // writer thread
    Outcome write (const Job& job);    // writer thread
    void handleAsyncUpdate() override;
    void deliverOutcomes();

    // Hand-off to the writer thread: the message thread adds to `pending`
    // (passes not yet taken merge, the latest clip standing); the writer
    // takes the whole of it, runs it and pushes the outcomes, which the
    // message thread takes in handleAsyncUpdate or waitForWrites. Both live
    // under `lock`. The writer's state below (`parts`, `waiting`,
    // `signature`, `fingerprints`) belongs to it while a pass is pending or
    // running; the message thread touches it only once waitForWrites has
    // returned. The thread starts with the first pass and ends in the
    // destructor, after the last pass has run.
    mutable std::mutex lock;
    std::condition_variable wake, done;
    Pass pending;
    std::vector<Outcome> outcomes;
    bool writing = false, stopping = false;
    std::thread writer;

    // Writer: each clip's part of the signature, the changed clips waiting
    // for the signature to change, and each clip's fingerprint.
    std::map<juce::int64, juce::uint64> parts;
    std::map<juce::int64, Job> waiting;
    juce::uint64 signature = 0;
    bool signatureValid = false;
    std::map<juce::int64, juce::String> fingerprints;

    // Message thread.
    std::map<juce::int64, juce::File> files;
    std::map<juce::int64, juce::String> archiveIds;
    std::atomic<int> writes {0};
};
} // namespace Virodad
