#pragma once

// The project's notes and beats clips kept as clip files in the storage's
// "Clips" folder: a signature over the archived fields skips passes where no
// clip changed, a per-clip fingerprint rewrites only changed clips, and each
// clip keeps its file and archive id until the storage is reset. Files are
// never deleted here. Message thread, but for the writes: a clip's text is
// made and written on the archive's own thread, so a clip of a million notes
// does not hold the window up.
//
// The pass runs after every state change, so it remembers what it saw: a
// clip table shared with the last pass has no change at all, and a clip
// whose archived fields are the very values seen before (the same texts and
// the same note lists) keeps its part of the signature and its fingerprint
// without being hashed or serialised again.

#include "store/AppState.h"

#include <juce_core/juce_core.h>
#include <juce_events/juce_events.h>

#include <atomic>
#include <condition_variable>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <thread>
#include <unordered_map>

namespace Virodad
{
// Over every notes and beats clip: id, name, start, length, kind, and the
// notes or the step texts, each clip's part mixed on its own and the parts
// summed. Only equality matters; the value is never stored.
juce::uint64 clipArchiveSignature (const VirodadStore::AppState& state);
// One clip's part of that signature.
juce::uint64 clipArchivePart (const VirodadStore::ContentState& clip);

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
    juce::File fileFor (juce::int64 contentId) const;

private:
    // What the last passes saw of one clip: the clip (its texts and lists
    // are shared, not copied), its signature part, and whether the stored
    // fingerprint was made from exactly this clip.
    struct Seen
    {
        VirodadStore::ContentState clip;
        juce::uint64 part = 0;
        bool fingerprinted = false;
        juce::uint64 pass = 0;
    };
    std::unordered_map<juce::int64, Seen> seen;
    std::shared_ptr<const void> lastTable; // the clip table of the last pass
    juce::uint64 passes = 0;

    // False when nothing was queued (not archived, or no storage).
    bool archiveClip (const VirodadStore::ContentState& clip);

    struct Job
    {
        VirodadStore::ContentState clip;
        juce::File file;
        juce::String archiveId;
    };
    struct Outcome
    {
        bool written = false;
        Written what;
        juce::String details;
    };
    void writerLoop();
    Outcome write (const Job& job); // writer thread
    void handleAsyncUpdate() override;
    void deliverOutcomes();

    // Hand-off to the writer thread: the message thread pushes jobs (a clip
    // queued again before its write starts only swaps the clip held); the
    // writer pops one, writes it and pushes its outcome, which the message
    // thread takes in handleAsyncUpdate or waitForWrites. Both lists live
    // under `lock`. `fingerprints` belongs to the writer while a job is queued
    // or running; the message thread touches it only once waitForWrites has
    // returned. The thread starts with the first job and ends in the
    // destructor, after the queue is empty.
    mutable std::mutex lock;
    std::condition_variable wake, done;
    std::deque<Job> queue;
    std::vector<Outcome> outcomes;
    bool writing = false, stopping = false;
    std::thread writer;

    std::map<juce::int64, juce::String> fingerprints;
    std::map<juce::int64, juce::File> files;
    std::map<juce::int64, juce::String> archiveIds;
    juce::uint64 signature = 0;
    bool signatureValid = false;
    std::atomic<int> writes {0};
};
} // namespace Virodad
