#pragma once

// The project's notes and beats clips kept as clip files in the storage's
// "Clips" folder: a signature over the archived fields skips passes where no
// clip changed, a per-clip fingerprint rewrites only changed clips, and each
// clip keeps its file and archive id until the storage is reset. Files are
// never deleted here. Message thread.
//
// The pass runs after every state change, so it remembers what it saw: a
// clip table shared with the last pass has no change at all, and a clip
// whose archived fields are the very values seen before (the same texts and
// the same note lists) keeps its part of the signature and its fingerprint
// without being hashed or serialised again.

#include "store/AppState.h"

#include <juce_core/juce_core.h>

#include <functional>
#include <map>
#include <unordered_map>
#include <memory>

namespace Virodad
{
// Over every notes and beats clip: id, name, start, length, kind, and the
// notes or the step texts, each clip's part mixed on its own and the parts
// summed. Only equality matters; the value is never stored.
juce::uint64 clipArchiveSignature (const VirodadStore::AppState& state);
// One clip's part of that signature.
juce::uint64 clipArchivePart (const VirodadStore::ContentState& clip);

class ClipArchive
{
public:
    struct Written
    {
        juce::String archiveId, clipName, kindName;
        juce::int64 contentId = 0;
        juce::File file;
    };

    // The "Clips" folder, or an empty file when the storage cannot be prepared.
    std::function<juce::File()> clipsFolder;
    std::function<void (const Written&)> onWritten;
    // Code, summary, details, source of a failed write.
    std::function<void (const juce::String&, const juce::String&, const juce::String&, const juce::String&)> onWriteFailed;

    void persist (const VirodadStore::AppState& state);
    void persistClip (const VirodadStore::ContentState& clip);
    void reset();
    // Starts over from the archive files already in `folder` (a storage taken
    // up again): each keeps its file, archive id and what it holds, so a clip
    // that did not change since is not written again. Each file found is
    // handed to onWritten, as a write would. Returns how many were taken.
    int adoptFiles (const juce::File& folder);

    int getWriteCount() const noexcept { return writes; }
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

    // False when no fingerprint was taken (not archived, or no storage).
    bool archiveClip (const VirodadStore::ContentState& clip);

    std::map<juce::int64, juce::String> fingerprints;
    std::map<juce::int64, juce::File> files;
    std::map<juce::int64, juce::String> archiveIds;
    juce::uint64 signature = 0;
    bool signatureValid = false;
    int writes = 0;
};
} // namespace Virodad
